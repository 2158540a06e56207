// Icon resources of the falling-block game's platform layer: compiled-in pictures by name, window icons.
#pragma once

#include "win_types.h"

#include <cstdint>

// A picture of width x height pixels, 0xAARRGGBB, rows top-down (kept by pointer: it must outlive its use).
struct plat_icon {
    int width, height;
    const std::uint32_t* argb;
};

// Registers an icon under a name (case-insensitive); a second icon of the same name replaces the first.
void plat_register_icon_resource(const char* name, const plat_icon* icon);
// The named icon, null when there is none. instance is not used (every resource is in the program).
const plat_icon* plat_load_icon(void* instance, const char* name);
// Shows the icon as the window's icon on the desktop (task bar, title bar). false for a dead window or no icon.
bool plat_set_window_icon(plat_window* window, const plat_icon* icon);
// Draws the icon into the window's client picture at (x, y), blended by its alpha.
void plat_paint_icon(plat_window* window, int x, int y, const plat_icon* icon);
