// The display module's menu bar and its handler of the window messages that concern the display.
#pragma once

#include "kx_dsp.h"
#include "win_types.h"

// Ids of the menu items the module handles, and of the items it adds itself.
enum : unsigned {
    KX_DSP_CMD_LOWRES = 50001,
    KX_DSP_CMD_HIRES = 50002,
    KX_DSP_CMD_FULLSCREEN = 50003,
    KX_DSP_CMD_256COLOURS = 50004,
    KX_DSP_CMD_DEFAULT_SIZE = 50005,
    KX_DSP_CMD_CURRENT_SIZE = 50006, // "(Default)": the current size when no preset has it
    KX_DSP_CMD_PRESET = 50100,       // + preset index
    KX_DSP_CMD_LANGUAGE = 50300,     // + language index
    KX_DSP_MENU_PLACEHOLDER = 59999, // stands where the module adds items; removed
};

// The module's message handler: the game's window procedure hands it every message last and returns
// its result.
plat_lresult kx_dsp_wndproc(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam);

// Loads the menu of the current language (language ids 1 English, 2 French, 3 Spanish, 4 German,
// 5 Italian) and builds its dynamic items; then the language callback runs.
void kx_dsp_set_menu_language(kx_dsp_config* config);
// Called once per resource language of the menu; loads and sets the wanted one (context: its
// kx_dsp_menu_search) and answers false to stop.
struct kx_dsp_menu_search {
    unsigned wanted;
    int found;
};
bool kx_dsp_load_menu_cb(unsigned language, void* context);
void kx_dsp_build_mode_menus();
void kx_dsp_build_language_menu();
// The Display menu's checks, texts and greying after a mode set.
void kx_dsp_update_menu();
