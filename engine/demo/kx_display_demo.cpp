// Demonstration of the display module: a generated PCX picture shown in the window, then in full screen.
// Options: --fullscreen N switches to high-res full screen after N seconds, --seconds N ends after N seconds.
#include "kx_bitmap.h"
#include "kx_dsp.h"
#include "kx_error.h"
#include "kx_io.h"
#include "kx_list.h"
#include "kx_mem.h"
#include "kx_str.h"
#include "win_menu.h"
#include "win_queue.h"
#include "win_timer.h"
#include "win_window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

const kx_dsp_preset k_presets[] = {
    {320, 200, KX_PRESET_LOWRES}, {640, 480, KX_PRESET_HIRES}, {800, 600, 0}, {1024, 768, 0}, {0, 0, 0}};
// The menu bar the game's resource gives the window (the menu code builds the real one).
const plat_menu_template_item k_menu[] = {
    {0, PLAT_MF_POPUP, 0, "&Game"},
    {1, 0, 40005, "E&xit\tAlt+F4"},
    {0, PLAT_MF_POPUP, 0, "&Display"},
    {1, 0, 50003, "&Fullscreen\tF4"},
    {0, 0, 0, nullptr},
};
std::int32_t g_active, g_ready, g_fullscreen, g_lowres, g_highres, g_language = 1;

plat_lresult demo_proc(plat_window* w, unsigned m, plat_wparam wp, plat_lparam lp)
{
    if (m == PLAT_WM_ACTIVATE)
        kx_dsp_activate(wp ? 1 : 0);
    return plat_def_window_proc(w, m, wp, lp);
}

// A 320 x 200 picture of rings over a sunset ramp, written as a PCX file with its palette.
bool write_picture(const char* path)
{
    kx_bitmap picture{0, 0, 320, 200, 320, 200, nullptr, nullptr};
    static std::uint8_t pixels[320 * 200];
    static std::uint8_t palette[768];
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<std::uint8_t>(i < 128 ? 40 + i : 168 + (i - 128) * 87 / 127);
        palette[3 * i + 1] = static_cast<std::uint8_t>(i < 128 ? i / 2 : 64 + (i - 128));
        palette[3 * i + 2] = static_cast<std::uint8_t>(i < 128 ? 160 - i : 32);
    }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const double dx = x - 160, dy = (y - 100) * 1.4;
            const double r = std::sqrt(dx * dx + dy * dy);
            int v = static_cast<int>(r * 1.8) & 0xFF;
            if (static_cast<int>(r) % 24 < 3)
                v = 255; // bright rings
            if (x < 4 || y < 4 || x >= 316 || y >= 196)
                v = 250; // a frame marks the picture's edges
            pixels[y * 320 + x] = static_cast<std::uint8_t>(v);
        }
    picture.pixels = pixels;
    picture.palette = palette;
    return kx_pcx_save(&picture, path, nullptr) == 1;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 6, full_after = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--fullscreen"))
            full_after = std::atof(argv[++i]);
    }
    char dir[] = "/tmp/kx_display_demo.XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    kx_module_config quiet{0};
    kx_error_init(&quiet);
    kx_list_init(&quiet);
    kx_mem_init(&quiet);
    kx_str_init(&quiet);
    kx_io_config io{0, nullptr, "demo.ini", dir};
    kx_io_init(&io);
    const std::string path = std::string(dir) + "/rings.pcx";
    kx_bitmap picture{};
    if (!write_picture(path.c_str()) || !kx_pcx_load(&picture, "rings.pcx", KX_PCX_PALETTE)) {
        std::fprintf(stderr, "no picture\n");
        return 1;
    }

    plat_register_menu_resource("kx_display_demo", 1033, k_menu);
    kx_dsp_config config{};
    config.menu_name = "kx_display_demo";
    config.class_name = "kx_display_demo";
    config.title = "Display demo";
    config.presets = k_presets;
    config.window_x = config.window_y = -1;
    config.view_width = config.min_width = 320;
    config.view_height = config.min_height = 200;
    config.language = &g_language;
    config.active = &g_active;
    config.ready = &g_ready;
    config.fullscreen = &g_fullscreen;
    config.lowres_in_use = &g_lowres;
    config.hires_in_use = &g_highres;
    config.window_proc = demo_proc;
    kx_video_mode mode{};
    kx_bitmap view{};
    kx_dsp_start_config start{0, &mode, &view, nullptr, 1, 1};
    if (!kx_dsp_init(&config)) {
        std::fprintf(stderr, "display init failed\n");
        return 1;
    }
    plat_show_window(config.main_window, PLAT_SW_SHOW);
    if (!kx_dsp_start(&start)) {
        std::fprintf(stderr, "display start failed\n");
        return 1;
    }
    kx_pal_set(picture.palette);
    const std::uint32_t begin = plat_tick_count();
    bool switched = false;
    for (;;) {
        plat_msg m;
        while (plat_peek_message(&m, nullptr, 0, 0, PLAT_PM_REMOVE)) {
            if (m.message == PLAT_WM_QUIT)
                goto done;
            plat_translate_message(&m);
            plat_dispatch_message(&m);
        }
        const std::uint32_t now = plat_tick_count() - begin;
        if (full_after > 0 && !switched && now > full_after * 1000) {
            switched = true;
            kx_dsp_hires_fullscreen(); // 640 x 480 at 8 bits, the view grown to the whole mode
            kx_pal_set(picture.palette);
        }
        if (now > seconds * 1000)
            break;
        // The picture centred in the view, as large as it fits; stretched to twice its size when the view allows.
        kx_bitmap& v = *start.view;
        kx_bitmap_clear(&v);
        if (v.buffer_width >= 640 && v.buffer_height >= 400) {
            const kx_rect16 to{static_cast<std::int16_t>((v.buffer_width - 640) / 2),
                               static_cast<std::int16_t>((v.buffer_height - 400) / 2), 640, 400};
            kx_bitmap_blit(&v, &picture, &to, nullptr, KX_BLIT_STRETCH);
        } else {
            kx_bitmap_blit(&v, &picture, nullptr, nullptr, KX_BLIT_CENTER);
        }
        kx_pal_set_entry(250, (now / 4) & 0xFF, 255, 255 - ((now / 4) & 0xFF)); // the frame's colour cycles
        kx_dsp_show_bitmap(&v, 0);
        kx_dsp_present();
        plat_sleep(16);
    }
done:
    kx_dsp_shutdown();
    if (plat_is_window(config.main_window))
        plat_destroy_window(config.main_window); // while the configuration it reports to still exists
    kx_bitmap_free(&picture);
    kx_io_shutdown();
    kx_str_shutdown();
    kx_mem_shutdown();
    kx_list_shutdown();
    kx_error_shutdown();
    std::remove(path.c_str());
    std::remove((std::string(dir) + "/demo.ini").c_str());
    rmdir(dir);
    return 0;
}
