// The display configured the way the game configures its own (its menu, presets, view and minimum size,
// the flags it owns) for the tests and benchmarks that bring the display up without the game.
#pragma once

#include "app_menu_res.h"
#include "kx_dsp.h"
#include "kx_input.h"
#include "win_types.h"

#include <cstdint>

struct kx_display_setup {
    kx_dsp_preset presets[5] = {
        {320, 200, KX_PRESET_LOWRES}, {640, 480, KX_PRESET_HIRES}, {800, 600, 0}, {1024, 768, 0}, {0, 0, 0}};
    std::int32_t language = 1, active = 0, ready = 0, fullscreen = 0, lowres = 0, hires = 0;
    kx_dsp_config config{};

    // What the game's window procedure does with the messages the input and the display handle.
    static plat_lresult proc(plat_window* w, unsigned m, plat_wparam wp, plat_lparam lp)
    {
        kx_inp_wndproc(w, m, wp, lp);
        return kx_dsp_wndproc(w, m, wp, lp);
    }

    // The game's menu resources are registered; the names and the language table must outlive the display.
    void configure(const char* class_name, const char* title, const kx_dsp_language* languages)
    {
        app_register_menu_resources();
        config.class_name = class_name;
        config.title = title;
        config.menu_name = app_menu_resource_name;
        config.presets = presets;
        config.window_x = config.window_y = -1;
        config.view_width = config.min_width = 320;
        config.view_height = config.min_height = 200;
        config.display_menu_pos = 1;
        config.preset_menu_pos = 7;
        config.language = &language;
        config.languages = languages;
        config.active = &active;
        config.ready = &ready;
        config.fullscreen = &fullscreen;
        config.lowres_in_use = &lowres;
        config.hires_in_use = &hires;
        config.show_command = PLAT_SW_SHOWNORMAL;
        config.window_proc = proc;
    }
};
