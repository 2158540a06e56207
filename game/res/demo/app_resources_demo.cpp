// Shows the program's compiled-in resources: the menu bar in one language with a menu dropped, or the About box.
// Options: --lang 1033|1034|1036 picks the menu language, --open C drops the bar menu whose mnemonic is C,
// --about runs the About dialog over the window (ended by Enter, Escape, its close box or its button).
#include "app_about_res.h"
#include "app_menu_res.h"
#include "win_dialog.h"
#include "win_icon.h"
#include "win_menu.h"
#include "win_queue.h"
#include "win_timer.h"
#include "win_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Set once in main. about_proc reads it because its own parameters carry only the dialog.
plat_window* g_window = nullptr;

void paint_client(plat_window* w)
{
    plat_begin_paint(w);
    plat_rect r{};
    plat_get_client_rect(w, &r);
    // Four-pixel bands; the divisor bottom + 1 keeps both ratios below one. At height 400, y = 200
    // adds 9600 / 401 = 23 to the second byte (0x08 to 0x1F) and 19200 / 401 = 47 to the low byte
    // (0x20 to 0x4F).
    for (int y = 0; y < r.bottom; y += 4) // a dark blue sky, lighter toward the bottom
        plat_paint_fill(w, {0, y, r.right, y + 4},
                        static_cast<std::uint32_t>(0x08 + y * 0x30 / (r.bottom + 1)) << 8 |
                            (0x20 + y * 0x60 / (r.bottom + 1)));
    // Drawn after the bands, which would otherwise cover it.
    plat_paint_icon(w, r.right - 40, r.bottom - 40, plat_load_icon(nullptr, app_icon_name));
    plat_end_paint(w);
}

plat_lresult demo_proc(plat_window* w, unsigned m, plat_wparam wp, plat_lparam lp)
{
    if (m == PLAT_WM_PAINT) {
        paint_client(w);
        return 0;
    }
    // The command number is in the low 16 bits of wp. The close request is posted, so it is
    // handled on a later pass of the message loop, and the command itself still goes on to the
    // default procedure below.
    if (m == PLAT_WM_COMMAND && (wp & 0xFFFF) == 40005)
        plat_post_message(w, PLAT_WM_CLOSE, 0, 0);
    return plat_def_window_proc(w, m, wp, lp);
}

// Fills the box as the game does from its texts file, then centres it on the main window.
plat_lresult about_proc(plat_window* dialog, unsigned m, plat_wparam wp, plat_lparam)
{
    if (m == PLAT_WM_INITDIALOG) {
        plat_set_window_text(dialog, "About Kxfalrok 1.0");
        plat_set_dlg_item_text(dialog, APP_ABOUT_TITLE, "Kxfalrok 1.0");
        plat_set_dlg_item_text(dialog, APP_ABOUT_VERSION, "Version 1.0 for Linux");
        plat_set_dlg_item_text(dialog, APP_ABOUT_LICENSE, "Free to copy and share");
        plat_set_dlg_item_text(dialog, APP_ABOUT_COPYRIGHT1, "Copyright (c) the Kxfalrok team");
        plat_set_dlg_item_text(dialog, APP_ABOUT_COPYRIGHT2, "Music and sound by the team");
        plat_set_dlg_item_text(dialog, APP_ABOUT_RESERVED, "All rights reserved");
        plat_set_dlg_item_text(dialog, APP_ABOUT_MEMORY, "Memory in use: 123456 bytes");
        plat_rect main{}, box{};
        plat_get_window_rect(g_window, &main);
        plat_get_window_rect(dialog, &box);
        // The size is taken from the box itself and handed back unchanged, so the move below only
        // shifts it.
        const int w = box.right - box.left, h = box.bottom - box.top;
        // Half the difference in size is the margin: a main window from 20 to 660 and a box 300
        // wide give 20 + (640 - 300) / 2 = 190. A box 700 wide gives -10, which the move below
        // raises to 0 so that the left and top edges stay reachable.
        int x = main.left + (main.right - main.left - w) / 2, y = main.top + (main.bottom - main.top - h) / 2;
        plat_move_window(dialog, x < 0 ? 0 : x, y < 0 ? 0 : y, w, h, false);
        return 1;
    }
    // 1 and 2 are the usual OK and Cancel numbers. Both end the box with 1, so the printed result
    // does not tell them apart.
    if (m == PLAT_WM_COMMAND && ((wp & 0xFFFF) == 1 || (wp & 0xFFFF) == 2)) {
        plat_end_dialog(dialog, 1);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned lang = APP_MENU_LANG_ENGLISH;
    char open = 0;
    bool about = false;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but stands last matches no branch and is ignored. The ++i
        // takes the value, so it is not read as an option itself.
        if (!std::strcmp(argv[i], "--lang") && i + 1 < argc)
            lang = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--open") && i + 1 < argc)
            open = argv[++i][0];
        else if (!std::strcmp(argv[i], "--about"))
            about = true;
    }
    // Registration comes first because the menu and the dialog are looked up by name afterwards.
    app_register_menu_resources();
    app_register_about_resources();
    const plat_window_class c{0, demo_proc, "kx_resources_demo", nullptr};
    plat_register_class(&c);
    plat_menu* menu = plat_load_menu(app_menu_resource_name, lang);
    if (!menu) {
        std::fprintf(stderr, "no menu in language %u\n", lang);
        return 1;
    }
    // The wanted client area is widened to the outer size, menu bar included. The adjusted left
    // and top need not stay 0, hence the differences in the call below.
    plat_rect r{0, 0, 640, 400};
    plat_adjust_window_rect(&r, PLAT_WS_OVERLAPPEDWINDOW, true);
    g_window = plat_create_window("kx_resources_demo", "Kxfalrok resources", PLAT_WS_OVERLAPPEDWINDOW, 20, 20,
                                  r.right - r.left, r.bottom - r.top, nullptr, menu);
    if (!g_window)
        return 1;
    plat_set_window_icon(g_window, plat_load_icon(nullptr, app_icon_name));
    plat_show_window(g_window, PLAT_SW_SHOW);
    const std::uint32_t start = plat_tick_count();
    for (;;) {
        plat_msg m;
        while (plat_peek_message(&m, nullptr, 0, 0, PLAT_PM_REMOVE)) {
            if (m.message == PLAT_WM_QUIT)
                return static_cast<int>(m.wparam);
            plat_translate_message(&m);
            plat_dispatch_message(&m);
        }
        // Both options are cleared as they are carried out, so each acts once although this test
        // holds on every later pass.
        if (plat_tick_count() - start > 300) { // once the window has shown
            if (open) {
                plat_post_message(g_window, PLAT_WM_SYSCOMMAND, PLAT_SC_KEYMENU, open);
                open = 0;
            }
            if (about) {
                about = false;
                // The call stays here until about_proc ends the dialog; the value printed is the
                // one given to plat_end_dialog.
                std::printf("About box returned %ld\n",
                            static_cast<long>(plat_dialog_box(nullptr, app_about_dialog_name, g_window, about_proc)));
                std::fflush(stdout);
            }
        }
        // The wait is short because the delayed options above must be checked even when no input
        // arrives.
        plat_wait_message(10);
    }
}
