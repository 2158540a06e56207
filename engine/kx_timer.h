// The engine's multimedia timer: one periodic callback on its own thread at the device's finest resolution.
#pragma once

#include "win_timer.h"

// Called on the timer's thread every period: (id, 0, 0, 0, 0).
using kx_timer_callback = plat_timer_callback;

// Starts a periodic timer of period ms; its id, or 0 after the fatal box
// "Timer Init failed. You should restart Windows and try again".
unsigned kx_timer_start(kx_timer_callback callback, unsigned period);
// Stops the timer when *id is not 0 (waiting for a callback that is running) and sets *id to 0.
void kx_timer_stop(unsigned* id);

// Shows a fatal text and asks the main window to close; the display module installs its kx_dsp_fatal.
// Until then (and with null) the text shows in a plain box.
using kx_timer_fatal_handler = int (*)(const char* text);
void kx_timer_set_fatal(kx_timer_fatal_handler handler);
