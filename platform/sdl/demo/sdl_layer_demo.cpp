// Demonstration of the SDL layer: a window with a menu bar showing a generated 8-bit picture, windowed or full screen.
// Options: --fullscreen starts in full screen, --open-menu drops the Display menu, --toggle-after N presses F4
// after N seconds, --seconds N ends after N seconds.
#include "dx_video.h"
#include "win_menu.h"
#include "win_queue.h"
#include "win_timer.h"
#include "win_vkeys.h"
#include "win_window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Shows moving rings of palette colours in a window with a menu, or on the full screen. main
// creates the window, has set_video build the display objects, then loops: waiting messages go to
// demo_proc first, and a frame is drawn only when the queue is empty. Switching modes means
// building everything again, so demo_proc calls set_video and draw_frame picks up the new surfaces
// from the globals. The window must exist before set_video, which ties the display to it.
enum : unsigned { ID_EXIT = 40005, ID_LOWRES = 50001, ID_FULLSCREEN = 50003, ID_256 = 50004 };

// A tree written flat: the first number is the depth, so each entry belongs to the nearest one
// above it with a smaller depth, as 320x200 does to Change Resolution. The entry with a null text
// ends the list.
const plat_menu_template_item k_menu[] = {
    {0, PLAT_MF_POPUP, 0, "&Game"},
    {1, 0, 40004, "&Back to Game"},
    {1, PLAT_MF_SEPARATOR, 0, ""},
    {1, 0, ID_EXIT, "E&xit\tAlt+F4"},
    {0, PLAT_MF_POPUP, 0, "&Display"},
    {1, 0, ID_LOWRES, "&Low-res Fullscreen"},
    {1, PLAT_MF_GRAYED, 50002, "&High-res Fullscreen"},
    {1, PLAT_MF_SEPARATOR, 0, ""},
    {1, 0, ID_FULLSCREEN, "&Fullscreen\tF4"},
    {1, PLAT_MF_CHECKED, ID_256, "256 &Colors (Faster)"},
    {1, 0, 50005, "Default &Size"},
    {1, PLAT_MF_SEPARATOR, 0, ""},
    {1, PLAT_MF_POPUP, 0, "Change &Resolution"},
    {2, PLAT_MF_CHECKED, 50100, "320x200"},
    {2, 0, 50101, "640x480"},
    {0, PLAT_MF_POPUP, 0, "&Help"},
    {1, 0, 41001, "&Help Topics\tF1"},
    {1, PLAT_MF_SEPARATOR, 0, ""},
    {1, 0, 41002, "&About"},
    {0, 0, 0, nullptr},
};

plat_window* g_window = nullptr;
dd_object* g_dd = nullptr;
dd_surface* g_primary = nullptr;
// What draw_frame paints into: the primary's attached back buffer in full screen, a separate
// surface in system memory in a window.
dd_surface* g_back = nullptr;
dd_palette* g_palette = nullptr;
bool g_fullscreen = false;
// Added to each pixel's palette index. It grows by 2 a frame, which moves the rings one pixel
// towards the centre.
int g_phase = 0;

// Can be called at any time, also twice. The pointers are cleared because their objects go with
// g_dd, and draw_frame tests them before it draws.
void release_video()
{
    if (g_dd)
        dd_release(g_dd); // takes the surfaces, palette and clipper with it
    g_dd = nullptr;
    g_primary = g_back = nullptr;
    g_palette = nullptr;
}

// Tears the old display down and builds the new one. After a false return some objects may be
// left; the next call or the window's end releases them, and draw_frame does nothing while a
// surface is missing.
bool set_video(bool fullscreen)
{
    release_video();
    if (dd_create(&g_dd) != DD_OK ||
        dd_set_cooperative_level(g_dd, g_window, DD_SCL_EXCLUSIVE | DD_SCL_FULLSCREEN | DD_SCL_ALLOWMODEX) != DD_OK)
        return false;
    static dd_surface_desc desk{}; // the desktop's mode, as it was before we changed it
    // A width of 0 means not read yet. Reading it again after a mode change could give 320x200
    // instead of the desktop's size.
    if (desk.width == 0)
        dd_get_display_mode(g_dd, &desk);
    // Both modes use 8 bits per pixel; a window keeps the desktop's size, full screen takes
    // 320x200.
    int w = fullscreen ? 320 : desk.width, h = fullscreen ? 200 : desk.height;
    if (dd_set_display_mode(g_dd, w, h, 8, 0, 0) != DD_OK)
        return false;
    dd_surface_desc d{};
    d.flags = DD_SD_CAPS | (fullscreen ? DD_SD_BACKBUFFERCOUNT : 0u);
    d.caps = DD_CAPS_PRIMARYSURFACE | (fullscreen ? DD_CAPS_FLIP | DD_CAPS_COMPLEX : 0u);
    // Filled in for both modes, but only full screen sets the flag that announces it.
    d.back_buffer_count = 1;
    if (dd_create_surface(g_dd, &d, &g_primary) != DD_OK)
        return false;
    if (fullscreen) {
        dd_surface_get_attached(g_primary, DD_CAPS_BACKBUFFER, &g_back);
    } else {
        // In a window the primary is the whole screen, so a clipper keeps the copying inside our
        // window.
        dd_clipper* c = nullptr;
        dd_create_clipper(g_dd, 0, &c);
        dd_clipper_set_window(c, 0, g_window);
        dd_surface_set_clipper(g_primary, c);
        dd_clipper_release(c);
        dd_surface_desc o{};
        o.flags = DD_SD_CAPS | DD_SD_WIDTH | DD_SD_HEIGHT;
        o.caps = DD_CAPS_OFFSCREENPLAIN | DD_CAPS_SYSTEMMEMORY;
        // As large as the desktop, so the window can be resized without a new surface.
        o.width = w;
        o.height = h;
        dd_create_surface(g_dd, &o, &g_back);
    }
    dd_color colours[256];
    // Entry 0 is (255, 0, 0), 127 is (128, 254, 127), 128 is (127, 255, 128) and 255 is (0, 1,
    // 255). Red falls and blue rises all the way, while green peaks in the middle.
    for (int i = 0; i < 256; ++i) // a warm-to-cold ramp
        colours[i] = {static_cast<std::uint8_t>(i < 128 ? 255 - i : 127 - (i - 128)),
                      static_cast<std::uint8_t>(i < 128 ? 2 * i : 255 - 2 * (i - 128)), static_cast<std::uint8_t>(i),
                      0};
    dd_create_palette(g_dd, DD_PCAPS_8BIT | DD_PCAPS_ALLOW256, colours, &g_palette);
    dd_surface_set_palette(g_primary, g_palette);
    g_fullscreen = fullscreen;
    // Back in a window, it gets this fixed place and size, not the ones it had before full screen.
    if (!fullscreen)
        plat_set_window_pos(g_window, PLAT_Z_KEEP, 60, 40, 640, 400 + 23, PLAT_SWP_NOZORDER);
    return true;
}

void draw_frame()
{
    if (!g_primary || !g_back)
        return;
    plat_rect client{};
    plat_get_client_rect(g_window, &client);
    const int w = g_fullscreen ? 320 : client.right, h = g_fullscreen ? 200 : client.bottom;
    dd_surface_desc l{};
    // A failed lock is taken as a lost surface: restore, then try once more. If that fails too,
    // this frame is dropped and the next one tries again.
    if (dd_surface_lock(g_back, nullptr, &l, DD_LOCK_WAIT) != DD_OK) {
        if (dd_surface_restore(g_primary) != DD_OK)
            return;
        if (dd_surface_lock(g_back, nullptr, &l, DD_LOCK_WAIT) != DD_OK)
            return;
    }
    auto* p = static_cast<std::uint8_t*>(l.pixels);
    // Bounded by the surface as well as the client area, so a window larger than the surface
    // cannot cause writes past its end. Rows are pitch bytes apart, which may be more than the
    // width.
    for (int y = 0; y < h && y < l.height; ++y)
        for (int x = 0; x < w && x < l.width; ++x) {
            // Twice the distance from the centre plus the phase, kept to 0..255: at distance 10
            // and phase 4 the index is 24. The colours repeat every 128 pixels.
            double dx = x - w / 2.0, dy = y - h / 2.0;
            p[y * l.pitch + x] =
                static_cast<std::uint8_t>(static_cast<int>(std::sqrt(dx * dx + dy * dy) * 2 + g_phase) & 0xFF);
        }
    dd_surface_unlock(g_back, nullptr);
    if (g_fullscreen) {
        dd_surface_flip(g_primary, nullptr, DD_FLIP_WAIT);
    } else {
        // The primary is addressed in screen coordinates. With the client origin at (60, 80) and a
        // width of 640, the target runs from x 60 to 700. Source and target have the same size, so
        // nothing is stretched.
        plat_point o{0, 0};
        plat_client_to_screen(g_window, &o);
        plat_rect dst{o.x, o.y, o.x + w, o.y + h};
        dd_surface_blt(g_primary, &dst, g_back, &client, DD_BLT_WAIT, nullptr);
    }
}

// Messages handled here still go on to the default procedure. F4 switches both ways, while Escape
// only leaves full screen.
plat_lresult demo_proc(plat_window* w, unsigned m, plat_wparam wp, plat_lparam lp)
{
    switch (m) {
    case PLAT_WM_KEYDOWN:
        if (wp == PLAT_VK_F4)
            set_video(!g_fullscreen);
        else if (wp == PLAT_VK_ESCAPE && g_fullscreen)
            set_video(false);
        break;
    case PLAT_WM_COMMAND:
        // The command's number is in the low 16 bits, so the rest is masked off before comparing.
        if ((wp & 0xFFFF) == ID_EXIT)
            plat_post_message(w, PLAT_WM_CLOSE, 0, 0);
        else if ((wp & 0xFFFF) == ID_FULLSCREEN || (wp & 0xFFFF) == ID_LOWRES)
            set_video(!g_fullscreen);
        else if ((wp & 0xFFFF) == ID_256)
            plat_check_menu_item(
                plat_get_menu(w), ID_256,
                (plat_get_menu_state(plat_get_menu(w), ID_256, 0) & PLAT_MF_CHECKED) ? 0u : unsigned{PLAT_MF_CHECKED});
        break;
    case PLAT_WM_DESTROY:
        // The display goes before the quit message ends the loop in main, whose exit code is the 0
        // posted here.
        release_video();
        plat_post_quit_message(0);
        break;
    default: break;
    }
    return plat_def_window_proc(w, m, wp, lp);
}

} // namespace

int main(int argc, char** argv)
{
    bool fullscreen = false, open_menu = false;
    double seconds = 0, toggle_after = 0;
    // Unknown options are ignored, and so is an option that lacks its number at the end of the
    // line.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--fullscreen"))
            fullscreen = true;
        else if (!std::strcmp(argv[i], "--open-menu"))
            open_menu = true;
        else if (!std::strcmp(argv[i], "--toggle-after") && i + 1 < argc)
            toggle_after = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
    }
    plat_window_class c{PLAT_CS_DBLCLKS, demo_proc, "sdl_layer_demo", nullptr};
    plat_register_class(&c);
    plat_rect r{0, 0, 640, 400};
    // Grows the rectangle by the frame and the menu bar, so that 640x400 is left for the picture.
    plat_adjust_window_rect(&r, PLAT_WS_OVERLAPPEDWINDOW, true);
    g_window = plat_create_window("sdl_layer_demo", "SDL layer demo", PLAT_WS_OVERLAPPEDWINDOW | PLAT_WS_THICKFRAME, 60,
                                  40, r.right - r.left, r.bottom - r.top, nullptr, plat_load_menu_template(k_menu));
    if (!g_window) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    plat_show_window(g_window, PLAT_SW_SHOW);
    if (!set_video(fullscreen)) {
        std::fprintf(stderr, "no video\n");
        return 1;
    }
    const std::uint32_t start = plat_tick_count();
    for (;;) {
        plat_msg m;
        // One message per round, then back to the top, so the queue is emptied before time is
        // spent on drawing.
        if (plat_peek_message(&m, nullptr, 0, 0, PLAT_PM_REMOVE)) {
            if (m.message == PLAT_WM_QUIT)
                return static_cast<int>(m.wparam);
            plat_translate_message(&m);
            plat_dispatch_message(&m);
            continue;
        }
        if (open_menu && plat_tick_count() - start > 500) { // after a few frames, so the picture shows behind it
            open_menu = false;
            // The letter is the one marked in the Display entry of k_menu. Clearing the flag first
            // makes this happen once.
            plat_post_message(g_window, PLAT_WM_SYSCOMMAND, PLAT_SC_KEYMENU, 'd');
        }
        // Zero means the option was not given. With 2, the key is posted once more than 2000 ms
        // have passed.
        if (toggle_after > 0 && plat_tick_count() - start > toggle_after * 1000) { // as if F4 were pressed
            toggle_after = 0;
            plat_post_message(g_window, PLAT_WM_KEYDOWN, PLAT_VK_F4, 0);
        }
        if (seconds > 0 && plat_tick_count() - start > seconds * 1000)
            plat_post_message(g_window, PLAT_WM_CLOSE, 0, 0);
        // The picture and its phase stand still while a menu is open.
        if (!plat_menu_is_open(g_window)) {
            g_phase += 2;
            draw_frame();
        }
        // Keeps the loop from using a whole processor and holds it to about 60 frames a second.
        plat_sleep(16);
    }
}
