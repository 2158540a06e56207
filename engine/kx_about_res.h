// The program's About dialog resource "AboutBox" and its icon "KXFALROK", compiled in.
#pragma once

#include <cstdint>

inline constexpr const char* kx_about_dialog_name = "AboutBox";
inline constexpr const char* kx_about_icon_name = "KXFALROK"; // also the main window's icon

// Item ids of the About dialog: seven lines of text, the icon and the button.
enum : int {
    KX_ABOUT_TITLE = 101,
    KX_ABOUT_VERSION = 102,
    KX_ABOUT_LICENSE = 103,
    KX_ABOUT_COPYRIGHT1 = 104,
    KX_ABOUT_COPYRIGHT2 = 105,
    KX_ABOUT_RESERVED = 106,
    KX_ABOUT_MEMORY = 107,
    KX_ABOUT_ICON = 108,
    KX_ABOUT_OK = 1,
};

// Registers the dialog template and the icon with the platform layer; the game runs it at start-up,
// before the main window is made (again is harmless).
void kx_about_register_resources();

// The icon's 32 x 32 picture, 0xAARRGGBB, rows top-down.
const std::uint32_t* kx_about_icon_pixels();
