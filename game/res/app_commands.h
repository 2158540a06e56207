// The command ids of the falling-block game's menu, by name: the game's own (Game and Help menus) and
// those the display and sound modules handle. The menu resource, the window procedure and the tests use these.
#pragma once

#include "kx_dsp_menu.h" // KX_DSP_CMD_*: the Display menu and the items the display module adds
#include "kx_snd.h"      // KX_SND_CMD_*: the Sound menu

enum : unsigned {
    APP_CMD_BACK_TO_GAME = 40004,
    APP_CMD_EXIT = 40005,
    APP_CMD_HELP_TOPICS = 41001,
    APP_CMD_ABOUT = 41002,
};

// Positions in the menu bar and its menus that the game hands to the engine's modules.
enum : int {
    APP_MENU_GAME = 0, // the Game menu; its Language submenu is its first item
    APP_MENU_LANGUAGE = 0,
    APP_MENU_DISPLAY = 1, // the Display menu; Change Resolution is its item 7
    APP_MENU_PRESETS = 7,
    APP_MENU_SOUND = 2, // the Sound menu; Music Quality is its item 3
    APP_MENU_QUALITY = 3,
};
