// The program's About dialog resource "AboutBox" and its icon "KXFALROK", compiled in.
#pragma once

#include <cstdint>

inline constexpr const char* app_about_dialog_name = "AboutBox";
inline constexpr const char* app_icon_name = "KXFALROK"; // also the main window's icon

// Item ids of the About dialog: seven lines of text, the icon and the button.
enum : int {
    APP_ABOUT_TITLE = 101,
    APP_ABOUT_VERSION = 102,
    APP_ABOUT_LICENSE = 103,
    APP_ABOUT_COPYRIGHT1 = 104,
    APP_ABOUT_COPYRIGHT2 = 105,
    APP_ABOUT_RESERVED = 106,
    APP_ABOUT_MEMORY = 107,
    APP_ABOUT_ICON = 108,
    APP_ABOUT_OK = 1,
};

// Registers the dialog template and the icon with the platform layer; the game runs it at start-up,
// before the main window is made (again is harmless).
void app_register_about_resources();

// The icon's 32 x 32 picture, 0xAARRGGBB, rows top-down.
const std::uint32_t* app_icon_pixels();
