// The engine's one message box: every box of the engine, the mixer, the board engine and the game goes through it.
#pragma once

#include "msgbox.h"

// Shows text in a modal box; a null title shows the default title. The result is one of PLAT_ID*.
// Around the box the display leaves full screen, the game's window stops being active and the input
// devices are given back; afterwards all three are as they were. The box runs a loop of its own: window
// messages that arrive meanwhile wait in the queue and reach their procedures once it is answered.
int kx_msgbox(const char* text, const char* title, unsigned flags);

// The window that owns the boxes (the splash window while it shows, else the main window); null for none.
void kx_msgbox_set_owner(void* owner);
void* kx_msgbox_owner();
