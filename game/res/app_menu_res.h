// The program's menu resource "kxfalrok" in its three languages, compiled in.
#pragma once

// Resource languages of the menu.
enum : unsigned { APP_MENU_LANG_ENGLISH = 1033, APP_MENU_LANG_SPANISH = 1034, APP_MENU_LANG_FRENCH = 1036 };

// The name the display module's configuration gives for the menu.
inline constexpr const char* app_menu_resource_name = "kxfalrok";

// Registers the menu resource in every language with the platform layer; run it before the main window
// is made or a menu loaded (again is harmless).
void app_register_menu_resources();
