// The base layer's boxes: the error registry, the memory tracker, the file layer and the timer show them
// through one handler. The display module installs its box when it starts; until then the platform
// layer's plain box shows them.
#pragma once

#include "msgbox.h"

// The same arguments and result as the platform's box (PLAT_MB_* flags, PLAT_ID* results).
using kx_report_handler = int (*)(const char* text, const char* title, unsigned flags);

// Null puts the plain box back.
void kx_report_set_handler(kx_report_handler handler);
kx_report_handler kx_report_get_handler();
// Shows text in the installed box; a null title shows the default title.
int kx_report_box(const char* text, const char* title, unsigned flags);
