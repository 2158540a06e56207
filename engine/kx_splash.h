// The display module's small services: the splash window shown while the game loads, and the snapshot.
#pragma once

#include "kx_dsp.h"
#include "win_types.h"

// Shows the picture (and the optional line of text) of a section of a string file: keys "Bitmap",
// "Text", "PosX", "PosY", "ColorR", "ColorG", "ColorB". 1 when the splash window is up; 0 when it could
// not be shown (no "Bitmap", an unreadable picture, no window), and then the program goes on without it.
int kx_splash_show(const char* file_name, const char* section, kx_dsp_config* config);
// Removes the splash, frees what it held and shows the main window with the configured show command.
void kx_splash_close();
// Paints the picture and the text into the splash window (nothing in full screen).
void kx_splash_paint(plat_window* window);
plat_lresult kx_splash_wndproc(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam);
// 1 while the splash window shows.
int kx_splash_showing();

// Writes the view as the first free "Snap%04d.pcx" of the current directory; 1 when written. With all
// 10000 names taken it says so in a box and writes nothing.
int kx_dsp_snapshot();
