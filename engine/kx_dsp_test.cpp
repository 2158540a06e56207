// Tests of the display module: pixel routines per depth, settings, window geometry, modes, presenting.
#include "kx_dsp.h"

#include "kx_dsp_internal.h"
#include "kx_strfile.h"
#include "kx_test_support.h"
#include "win_menu.h"
#include "win_queue.h"
#include "win_window.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// --- Pixel routines on a plain buffer ---

struct fake_surface {
    // The constructor also selects the module's pixel routines for this format. That choice is
    // shared, since calls such as kx_pix_rgb16 take no surface, so the surface built last decides
    // what they do. Every byte starts as 0xEE, which lets a test tell untouched memory from
    // written memory.
    fake_surface(int w, int h, int bits, std::uint32_t r, std::uint32_t g, std::uint32_t b)
        : memory(static_cast<std::size_t>(w * (bits / 8) + 4) * static_cast<std::size_t>(h), 0xEE)
    {
        desc.width = w;
        desc.height = h;
        desc.pitch = w * (bits / 8) + 4; // a pitch longer than the row, as surfaces have
        desc.format = {DD_PF_RGB, bits, r, g, b};
        desc.pixels = memory.data();
        EXPECT_EQ(kx_pix_select(&desc.format), 1);
    }
    // Rows are a pitch apart, not a width apart: at 16 bits and width 8 the pitch is 20, so pixel
    // (2, 1) starts at byte 24.
    const std::uint8_t* at(int x, int y) const { return memory.data() + y * desc.pitch + x * (desc.format.bits / 8); }
    std::vector<std::uint8_t> memory;
    dd_surface_desc desc{};
};

// The second row mirrors the first, so swapped rows or columns show up. No index is 0, so each
// pixel has a palette entry that the depth test fills.
std::uint8_t g_pixels[5 * 2] = {1, 2, 3, 4, 5, 5, 4, 3, 2, 1};
kx_bitmap small_bitmap(int x, int y)
{
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 5, 2, 5, 2, nullptr, g_pixels};
}

// A palette is 256 entries of three bytes, red first, so index must be 0 to 255. Index 5 fills
// bytes 15 to 17 and all other entries stay black.
bytes palette_with(int index, int r, int g, int b)
{
    bytes p(768, 0);
    p[3 * index] = static_cast<std::uint8_t>(r);
    p[3 * index + 1] = static_cast<std::uint8_t>(g);
    p[3 * index + 2] = static_cast<std::uint8_t>(b);
    return p;
}

TEST(PixelRoutines, SixteenBitChannelsFillTheirMasks)
{
    struct layout {
        std::uint32_t r, g, b;
        std::uint16_t white, red, blue, grey132;
    };
    // 132 is 16 in five bits and 33 in six. In 555 that gives 0x4000 | 0x0200 | 0x0010 = 0x4210;
    // in 565 the wider green gives 0x8000 | 0x0420 | 0x0010 = 0x8430.
    const layout layouts[] = {
        {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x7C00, 0x001F, 0x4210}, // 555
        {0xF800, 0x07E0, 0x001F, 0xFFFF, 0xF800, 0x001F, 0x8430}, // 565
    };
    for (const layout& l : layouts) {
        // Nothing is drawn on this surface; it is built because its constructor selects the format
        // kx_pix_rgb16 packs for.
        fake_surface s(4, 1, 16, l.r, l.g, l.b);
        EXPECT_EQ(kx_pix_rgb16(255, 255, 255), l.white);
        EXPECT_EQ(kx_pix_rgb16(255, 0, 0), l.red);
        EXPECT_EQ(kx_pix_rgb16(0, 0, 255), l.blue);
        EXPECT_EQ(kx_pix_rgb16(132, 132, 132), l.grey132); // only the channel's top bits are kept
    }
}

TEST(PixelRoutines, EachDepthStoresTheTableValueLowByteFirst)
{
    // The three channels of an entry differ, so a routine that mixes them up is caught. Entry 3,
    // for example, is 0x30, 0x23, 0x33.
    const bytes palette = [] {
        bytes p(768, 0);
        for (int i = 1; i <= 5; ++i) {
            p[3 * i] = static_cast<std::uint8_t>(0x10 * i);     // red
            p[3 * i + 1] = static_cast<std::uint8_t>(0x20 + i); // green
            p[3 * i + 2] = static_cast<std::uint8_t>(0x30 + i); // blue
        }
        return p;
    }();
    for (int bits : {8, 16, 24, 32}) {
        fake_surface s(8, 4, bits, bits == 16 ? 0xF800 : 0xFF0000, bits == 16 ? 0x07E0 : 0xFF00,
                       bits == 16 ? 0x1F : 0xFF);
        // Set again for each depth, after the surface has selected its format, so the test does
        // not rely on a table surviving a change of format.
        kx_pix_set_palette(palette.data());
        const kx_bitmap b = small_bitmap(2, 1);
        kx_pix_copy_view(&s.desc, &b);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x) {
                const int i = g_pixels[y * 5 + x];
                const std::uint8_t* p = s.at(2 + x, 1 + y);
                const int r = 0x10 * i, g = 0x20 + i, bl = 0x30 + i;
                if (bits == 8) {
                    EXPECT_EQ(p[0], i);
                } else if (bits == 16) {
                    // The low byte comes first. Entry 3 packs to 6 << 11 | 8 << 5 | 6 = 0x3106 and
                    // so lies in memory as 0x06, 0x31.
                    EXPECT_EQ(p[0] | p[1] << 8, ((r >> 3) << 11) | ((g >> 2) << 5) | (bl >> 3));
                } else {
                    // At 24 and 32 bits blue is the first byte in memory. The fourth byte of a
                    // 32-bit pixel is not compared.
                    EXPECT_EQ((bytes{p[0], p[1], p[2]}),
                              (bytes{static_cast<std::uint8_t>(bl), static_cast<std::uint8_t>(g),
                                     static_cast<std::uint8_t>(r)}))
                        << bits << " bits at " << x << "," << y;
                }
            }
        // Nothing outside the picture was touched.
        EXPECT_EQ(*s.at(1, 1), 0xEE);
        // The picture covers columns 2 to 6 and rows 1 to 2, so the four probes sit one pixel
        // beyond its left, right, top and bottom edges.
        EXPECT_EQ(*s.at(7, 1), 0xEE);
        EXPECT_EQ(*s.at(2, 0), 0xEE);
        EXPECT_EQ(*s.at(2, 3), 0xEE);

        // A picture hanging over the edge is cut at the surface.
        const kx_bitmap over = small_bitmap(6, 3);
        // At (6, 3) only two of the ten pixels fit: columns 6 and 7 of row 3. The buffer ends with
        // that row, so an uncut second row would be written past its end.
        kx_pix_copy_view(&s.desc, &over);
        kx_pix_put_pixel(&s.desc, 8, 0, 1);
        // Index 5 has a first byte other than 0xEE at each depth: 5 at 8 bits, 0x26 at 16 and 0x35
        // at 24 and 32.
        kx_pix_put_pixel(&s.desc, 0, 0, 5);
        EXPECT_NE(*s.at(0, 0), 0xEE);
        kx_pix_clear(&s.desc, 0);
        // Palette entry 0 is black, so clearing with index 0 leaves zero bytes at every depth. The
        // last pixel shows that the clear reached the end of the surface.
        EXPECT_EQ(*s.at(7, 3), 0);
    }
}

TEST(PixelRoutines, MaskedDrawLeavesColourZeroOut)
{
    // The masks are 0 because an 8-bit pixel is a palette index and has no channels.
    fake_surface s(4, 1, 8, 0, 0, 0);
    std::uint8_t px[4] = {0, 7, 0, 9};
    const kx_bitmap b{0, 0, 4, 1, 4, 1, nullptr, px};
    kx_dsp_draw_masked(&s.desc, &b);
    // Source pixels 0 and 2 are colour 0, so the fill value 0xEE must still show there.
    EXPECT_EQ((bytes{*s.at(0, 0), *s.at(1, 0), *s.at(2, 0), *s.at(3, 0)}), (bytes{0xEE, 7, 0xEE, 9}));
    EXPECT_EQ(kx_dsp_count_bits(0xF81F), 10);
}

TEST(Sprites, BounceTurnsAndHoldStops)
{
    kx_dsp_sprite s{};
    s.x = 9;
    s.vx = 2;
    s.max_x = 10;
    s.max_y = 10;
    s.mode = KX_SPRITE_BOUNCE;
    s.frames = 2;
    s.delay = 1;
    // 9 + 2 would pass max_x = 10, so this step only turns the speed round and leaves x at 9. With
    // a delay of 1 the frame advances on each step.
    kx_dsp_sprite_step(&s);
    EXPECT_EQ(s.x, 9);
    EXPECT_EQ(s.vx, -2);
    EXPECT_EQ(s.frame, 1);
    // Now the sprite moves, 9 - 2 = 7, and old_x keeps the place it left. Frame 1 was the last of
    // two, so it wraps to 0.
    kx_dsp_sprite_step(&s);
    EXPECT_EQ(s.x, 7);
    EXPECT_EQ(s.old_x, 9);
    EXPECT_EQ(s.frame, 0);
    s.mode = KX_SPRITE_HOLD;
    s.vx = -20;
    // 7 - 20 would be -13. Unlike a bounce, hold puts the sprite on the limit, 0, and takes its
    // speed away.
    kx_dsp_sprite_step(&s);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.vx, 0);
}

// --- The module with its window on the dummy video driver ---

const plat_menu_template_item k_menu[] = {
    {0, PLAT_MF_POPUP, 0, "&Game"},
    {1, 0, 40005, "E&xit"},
    {0, 0, 0, nullptr},
};
// The list is passed without a count, so the entry of zeros has to stay last.
const kx_dsp_preset k_presets[] = {
    {320, 200, KX_PRESET_LOWRES}, {640, 480, KX_PRESET_HIRES}, {800, 600, 0}, {1024, 768, 0}, {0, 0, 0}};

plat_lresult test_proc(plat_window* w, unsigned m, plat_wparam wp, plat_lparam lp)
{
    return plat_def_window_proc(w, m, wp, lp);
}

// The config structures point at members of the fixture, and the module writes its state there.
// Tests can therefore compare kx_dsp_g with what the game would see, in fullscreen, mode or view.
// The module keeps the address of config, so it must outlive the run.
class DisplayTest : public kx_engine_test {
protected:
    void SetUp() override
    {
        kx_engine_test::SetUp();
        new_class();
        plat_register_menu_resource("kxdsp_test_menu", 1033, k_menu);
        config.title = "Display test";
        config.menu_name = "kxdsp_test_menu";
        config.presets = k_presets;
        config.window_x = config.window_y = -1;
        // The starting view equals the minimum, so a test can grow the window from here, while any
        // smaller request must come back as 320 x 200.
        config.view_width = config.min_width = 320;
        config.view_height = config.min_height = 200;
        config.display_menu_pos = 1;
        config.preset_menu_pos = 7;
        config.language = &language;
        config.active = &active;
        config.ready = &ready;
        config.fullscreen = &fullscreen;
        config.lowres_in_use = &lowres;
        config.hires_in_use = &hires;
        config.window_proc = test_proc;
        start_config.mode = &mode;
        start_config.view = &view;
        plat_set_capture(true);
    }
    void TearDown() override
    {
        // The flag stays set when a test has already called kx_dsp_shutdown itself, so in those
        // tests this is a second call and shutdown has to accept it. It runs before the window is
        // destroyed.
        if (initialised)
            kx_dsp_shutdown();
        end_window();
        plat_set_capture(false);
        kx_engine_test::TearDown();
    }

    // Tests run side by side, and a class once claimed stays claimed by the process: every run has its own.
    void new_class()
    {
        static int serial = 0;
        class_name = "kxdsp_test_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
        // config holds a pointer into class_name, so it has to be renewed whenever the string is
        // assigned.
        config.class_name = class_name.c_str();
    }
    // What closing the window does after shutdown; the next start is a new run.
    void end_window()
    {
        if (plat_is_window(config.main_window))
            plat_destroy_window(config.main_window);
        config.main_window = nullptr;
        // The old name is unregistered before new_class() replaces it, and queued messages are
        // flushed so that none is left for the next run's window.
        plat_unregister_class(class_name.c_str());
        plat_flush_messages();
        new_class();
    }
    void settings(const std::string& display) { dir.write("settings.ini", "[Display]\r\n" + display); }
    std::string setting(const char* key)
    {
        char text[130];
        kx_io_get_string("Display", key, text, sizeof text, kx_io_settings_path());
        return text;
    }

    // Start-up as the game does it: init, the window shown (the splash closing does it), start.
    void start()
    {
        ASSERT_EQ(kx_dsp_init(&config), 1);
        // Set before kx_dsp_start, so that TearDown still shuts the module down when a later step
        // of the start fails.
        initialised = true;
        plat_show_window(config.main_window, PLAT_SW_SHOW);
        kx_dsp_activate(1);
        ASSERT_EQ(kx_dsp_start(&start_config), 1);
    }

    // The index is looked up at each call. A reference kept across a mode change would still name
    // the earlier mode.
    const kx_video_mode& current() { return kx_dsp_g.modes[kx_dsp_g.current]; }
    const kx_video_mode& desktop() { return kx_dsp_g.modes[kx_dsp_g.desktop]; }
    int client_width() { return kx_dsp_g.client_rect.right - kx_dsp_g.client_rect.left; }
    int client_height() { return kx_dsp_g.client_rect.bottom - kx_dsp_g.client_rect.top; }

    // The view filled with one index, the palette applied, drawn and presented.
    void show_index(int index, int r, int g, int b)
    {
        // The palette is applied before the view is drawn, because above 8 bits the copy turns
        // indexes into colours. The view holds one byte per pixel with no gap between rows, so one
        // memset fills it.
        const bytes p = palette_with(index, r, g, b);
        kx_pal_set(p.data());
        std::memset(kx_dsp_g.view.pixels, index,
                    static_cast<std::size_t>(kx_dsp_g.view.buffer_width) *
                        static_cast<std::size_t>(kx_dsp_g.view.buffer_height));
        kx_dsp_show_bitmap(&kx_dsp_g.view, 0);
        kx_dsp_present();
    }
    // The colour shown in the middle of the view.
    std::uint32_t shown_centre()
    {
        std::vector<std::uint8_t> rgb;
        int w = 0, h = 0;
        // No colour of three bytes can equal 0xFFFFFFFF, so a failed read never passes for an
        // expected colour.
        if (!plat_read_presented(config.main_window, &rgb, &w, &h) || w == 0)
            return 0xFFFFFFFF;
        int x = w / 2, y = h / 2;
        if (!kx_dsp_g.fullscreen) { // the client area below the menu bar
            x = client_width() / 2;
            // In a window the picture read back includes the title and menu, so the client area's
            // distance from the window's top is added before going to its middle.
            y = (kx_dsp_g.client_screen.top - kx_dsp_g.window_rect.top) + client_height() / 2;
        }
        // The picture is packed rows of three bytes, red first; the result is put together as
        // 0xRRGGBB.
        const std::uint8_t* p =
            rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
        return static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
    }

    std::string class_name;
    bool initialised = false;
    std::int32_t language = 1, active = 0, ready = 0, fullscreen = 0, lowres = 0, hires = 0;
    kx_dsp_config config{};
    kx_video_mode mode{};
    kx_bitmap view{};
    kx_dsp_start_config start_config{};
};

TEST_F(DisplayTest, WithoutSettingsStartsCentredAtTheDesktopMode)
{
    start();
    EXPECT_EQ(kx_dsp_g.current, kx_dsp_g.desktop);
    EXPECT_EQ(fullscreen, 0);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(client_width(), 320);
    EXPECT_EQ(client_height(), 200);
    EXPECT_EQ(mode.width, desktop().width);
    EXPECT_EQ(view.buffer_width, 320);
    plat_rect outer{};
    plat_get_window_rect(config.main_window, &outer);
    // Across, the 320 pixels of the client are centred; down, it is the outer height, menu bar
    // included.
    EXPECT_EQ(outer.left, (plat_screen_width() - 320) / 2);
    EXPECT_EQ(outer.top, (plat_screen_height() - (outer.bottom - outer.top)) / 2);
    EXPECT_EQ(setting("Fullscreen"), "1"); // marked at once, the real value comes at shutdown
    kx_dsp_shutdown();
    EXPECT_EQ(setting("Fullscreen"), "0");
    // The saved position mixes two measures: the outer window's top left corner, then the client
    // area's size.
    EXPECT_EQ(setting("WindowPosition"), std::to_string(outer.left) + "," + std::to_string(outer.top) + ",320,200");
}

TEST_F(DisplayTest, SavedResolutionIsUsedOnlyWhenOffered)
{
    // No mode in the list has this size, so the start falls back to the desktop's mode.
    settings("Resolution=123x45x8\r\n");
    start();
    EXPECT_EQ(kx_dsp_g.current, kx_dsp_g.desktop);
    kx_dsp_shutdown();

    // The settings written at shutdown bring the next run back in full screen at its mode.
    settings("Resolution=640x480x16\r\nFullscreen=1\r\nFullPosition=0,0,400,300\r\n");
    // Shutdown leaves the window and its class behind; both must go before start() can stand for a
    // new run.
    end_window();
    start();
    EXPECT_EQ(current().width, 640);
    EXPECT_EQ(current().depth, 16);
    EXPECT_EQ(fullscreen, 1);
    EXPECT_EQ(hires, 1);
    EXPECT_EQ(kx_dsp_g.view.buffer_width, 400);
    // (640 - 400) / 2 = 120. The saved corner 0,0 is not used, only the size, and shutdown writes
    // back the centred corner, with (480 - 300) / 2 = 90 for the top.
    EXPECT_EQ(kx_dsp_g.view.x, 120); // centred
    EXPECT_EQ(mode.depth, 16);
    kx_dsp_shutdown();
    EXPECT_EQ(setting("Resolution"), "640x480x16");
    EXPECT_EQ(setting("FullPosition"), "120,90,400,300");
    EXPECT_EQ(setting("Fullscreen"), "1");
}

// The full-screen start's warm-up presents its 220 frames of the same picture: the screen shows it once,
// the presents of the unchanged frame after it are skipped rather than waited for.
TEST_F(DisplayTest, FullScreenWarmUpShowsItsUnchangedFrameOnce)
{
    settings("Resolution=640x480x32\r\nFullscreen=1\r\n");
    int shown_before = 0, skipped_before = 0, shown_after = 0, skipped_after = 0;
    // The counters are running totals, so only the differences over start() say anything.
    dd_test_present_counts(&shown_before, &skipped_before);
    start();
    dd_test_present_counts(&shown_after, &skipped_after);
    ASSERT_EQ(fullscreen, 1);
    // The bounds are looser than one shown and 219 skipped, which leaves room for other presents
    // during the start.
    EXPECT_LE(shown_after - shown_before, 5);
    EXPECT_GE(skipped_after - skipped_before, 200);
}

TEST_F(DisplayTest, WindowKeepsTheMinimumAndStaysInTheWorkArea)
{
    start();
    kx_dsp_fit_window(10, 10, 100, 80, nullptr);
    EXPECT_EQ(client_width(), 320);
    EXPECT_EQ(client_height(), 200);
    EXPECT_EQ(kx_dsp_g.view.buffer_width, 320);

    kx_dsp_fit_window(10, 10, 400, 300, nullptr);
    EXPECT_EQ(client_width(), 400);
    EXPECT_EQ(kx_dsp_g.view.buffer_height, 300);
    EXPECT_EQ(view.buffer_width, 400); // the game's copy follows

    plat_rect work{}, r{};
    plat_get_work_area(&work);
    // A window wholly beyond the right and bottom goes to 0,0 rather than to the nearest edge,
    // while the negative position below is moved to the work area's corner.
    kx_dsp_fit_window(work.right + 100, work.bottom + 100, 320, 200, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    kx_dsp_fit_window(-50, -50, 320, 200, &r);
    EXPECT_EQ(r.left, work.left);
    EXPECT_EQ(r.top, work.top);
    kx_dsp_fit_window(0, 0, 5000, 5000, &r);
    EXPECT_LE(r.right - r.left, work.right - work.left);
    EXPECT_LE(r.bottom - r.top, work.bottom - work.top);
}

TEST_F(DisplayTest, LowResWithoutItsModeChangesNothing)
{
    start();
    const int low = kx_dsp_find_mode(320, 200, 8);
    ASSERT_GE(low, 0);
    // Changing the width in the mode table hides the mode from a search by size. It is put back
    // below so that the same call can then succeed.
    kx_dsp_g.modes[low].width = 321; // the driver offers no 320 x 200 at 8 bits
    const int before = kx_dsp_g.current;
    // The call returns 1 although it switched nothing, so the state has to be checked, not the
    // result.
    EXPECT_EQ(kx_dsp_lowres_fullscreen(), 1);
    EXPECT_EQ(kx_dsp_g.current, before);
    EXPECT_EQ(kx_dsp_g.fullscreen, 0);
    kx_dsp_g.modes[low].width = 320;

    EXPECT_EQ(kx_dsp_lowres_fullscreen(), 1);
    EXPECT_EQ(current().width, 320);
    EXPECT_EQ(current().depth, 8);
    EXPECT_EQ(fullscreen, 1);
    EXPECT_EQ(lowres, 1);
    EXPECT_EQ(hires, 0);
}

TEST_F(DisplayTest, FullScreenViewStaysWithinItsLimits)
{
    start();
    ASSERT_EQ(kx_dsp_hires_fullscreen(), 1);
    ASSERT_EQ(current().width, 640);
    kx_bitmap& v = kx_dsp_g.view;
    EXPECT_EQ(v.buffer_width, 640);
    EXPECT_EQ(v.buffer_height, 480);
    // The two numbers are changes, not sizes: 640 + 12 and 480 + 12 exceed the mode, so the view
    // stays as it is.
    kx_dsp_resize(&v, 12, 12, &kx_dsp_g.full_rect); // past the mode
    EXPECT_EQ(v.buffer_width, 640);
    EXPECT_EQ(v.buffer_height, 480);
    // 640 - 12 = 628, centred again at (640 - 628) / 2 = 6, which puts the right edge at 6 + 628 =
    // 634.
    kx_dsp_resize(&v, -12, 0, &kx_dsp_g.full_rect);
    EXPECT_EQ(v.buffer_width, 628);
    EXPECT_EQ(v.x, 6);
    EXPECT_EQ(kx_dsp_g.full_rect.left, 6);
    EXPECT_EQ(kx_dsp_g.full_rect.right, 634);
    // The differences land exactly on the minimum, 320 x 200, so the next call tests a step below
    // it.
    kx_dsp_resize(&v, 320 - 628, 200 - 480, &kx_dsp_g.full_rect);
    EXPECT_EQ(v.buffer_width, 320);
    kx_dsp_resize(&v, -12, -12, &kx_dsp_g.full_rect); // below the minimum
    EXPECT_EQ(v.buffer_width, 320);
    EXPECT_EQ(v.buffer_height, 200);
    EXPECT_EQ(view.buffer_width, 320);
}

TEST_F(DisplayTest, PaletteEntryShowsAtOnceOnlyAtEightBits)
{
    start();
    // A window at the desktop's 32 bits: the table changes, the screen with the next copy.
    ASSERT_EQ(current().depth, 32);
    show_index(5, 255, 0, 0);
    EXPECT_EQ(shown_centre(), 0xFF0000u);
    kx_pal_set_entry(5, 0, 255, 0);
    // This presents the surface again without copying the view. Its pixels were converted while
    // entry 5 was red, so red stays until kx_dsp_show_bitmap converts them anew.
    dd_present_primary();
    EXPECT_EQ(shown_centre(), 0xFF0000u);
    kx_dsp_show_bitmap(&kx_dsp_g.view, 0);
    kx_dsp_present();
    EXPECT_EQ(shown_centre(), 0x00FF00u);

    ASSERT_EQ(kx_dsp_lowres_fullscreen(), 1);
    ASSERT_EQ(current().depth, 8);
    show_index(5, 255, 0, 0);
    EXPECT_EQ(shown_centre(), 0xFF0000u);
    // At 8 bits the surface holds indexes, so the new entry recolours the screen with no copy or
    // present from the test.
    kx_pal_set_entry(5, 0, 0, 255);
    EXPECT_EQ(shown_centre(), 0x0000FFu);
}

TEST_F(DisplayTest, EveryDepthInAWindowAndInFullScreen)
{
    start();
    const int dw = desktop().width, dh = desktop().height;
    for (int full = 0; full <= 1; ++full)
        for (int depth : {8, 16, 24, 32}) {
            if (kx_dsp_g.fullscreen != full)
                kx_dsp_toggle_fullscreen();
            // In a window only the depth changes and the desktop's size is kept; full screen uses
            // 640 x 480 at each depth.
            const int index = full ? kx_dsp_find_mode(640, 480, depth) : kx_dsp_find_mode(dw, dh, depth);
            ASSERT_GE(index, 0);
            kx_dsp_change_mode(index);
            ASSERT_EQ(kx_dsp_g.current, index) << depth;
            EXPECT_EQ(kx_dsp_g.started, 1);
            show_index(9, 200, 96, 48);
            const std::uint32_t c = shown_centre();
            // 16-bit modes keep five or six bits of a channel, so an exact match cannot be asked
            // for. One step of a five-bit channel is about 8.
            EXPECT_NEAR(static_cast<int>(c >> 16), 200, 8) << depth << " bits, full screen " << full;
            EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 96, 8) << depth << " bits, full screen " << full;
            EXPECT_NEAR(static_cast<int>(c & 0xFF), 48, 8) << depth << " bits, full screen " << full;
        }
    EXPECT_EQ(kx_dsp_toggle_fullscreen(), 1);
    EXPECT_EQ(client_width(), 320);
    EXPECT_EQ(fullscreen, 0);
}

TEST_F(DisplayTest, LostSurfaceComesBackOnTheNextPresent)
{
    start();
    ASSERT_EQ(kx_dsp_hires_fullscreen(), 1);
    show_index(3, 0, 200, 0);
    ASSERT_EQ(shown_centre(), 0x00C800u);
    dd_test_lose_surfaces();
    // One present must do it all: restore the surfaces, draw the view again and show it, without a
    // message box.
    EXPECT_EQ(kx_dsp_present(), 1);
    EXPECT_EQ(shown_centre(), 0x00C800u); // restored and redrawn from the view
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(DisplayTest, FailedSwitchFallsBackToTheDesktop)
{
    start();
    const int index = kx_dsp_find_mode(800, 600, 16);
    ASSERT_GE(index, 0);
    // The entry is spoiled after the search, so the index is valid and the failure comes only when
    // the mode is set.
    kx_dsp_g.modes[index].depth = 12; // a depth the video cannot set
    // Set by hand rather than by toggling, so that the one mode change in this test is the one
    // that fails.
    kx_dsp_g.fullscreen = 1;
    kx_dsp_change_mode(index);
    EXPECT_EQ(kx_dsp_g.current, kx_dsp_g.desktop);
    EXPECT_EQ(kx_dsp_g.fullscreen, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "An error occured while switching video mode. Using default video mode.");
}

TEST_F(DisplayTest, SecondInstanceIsRefused)
{
    start();
    // A copy with the same class name but another address, so the last check can tell which config
    // the module holds.
    kx_dsp_config second = config;
    testing::internal::CaptureStderr();
    EXPECT_EQ(kx_dsp_init(&second), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("already running on this display"), std::string::npos) << said;
    EXPECT_EQ(kx_dsp_g.config, &config); // the running one is left alone
}

TEST_F(DisplayTest, LanguageHelpers)
{
    // "Français" is split because a hex escape takes in every hex digit that follows, and the "a"
    // after \xa7 would become part of it. The entry with null names ends the list.
    static const kx_dsp_language languages[] = {{"English", "eng", 1},
                                                {"Fran\xc3\xa7"
                                                 "ais",
                                                 "fre", 2},
                                                {"Espa\xc3\xb1ol", "spa", 3},
                                                {nullptr, nullptr, 0}};
    config.languages = languages;
    config.multi_language = 1;
    dir.write("settings.ini", "[Application]\r\nLanguage=3\r\n");
    // Loading also stores the number through config.language, which is why the index on the next
    // line is 2, the third entry.
    EXPECT_EQ(kx_dsp_load_language(&config), 3);
    EXPECT_EQ(kx_dsp_language_index(&config), 2);
    // No entry has the number 7, so there is no index to return.
    language = 7;
    EXPECT_EQ(kx_dsp_language_index(&config), -1);
    language = 2;
    kx_dsp_save_language(&config);
    std::int32_t value = 0;
    kx_io_get_int("Application", "Language", &value, kx_io_settings_path());
    EXPECT_EQ(value, 2);
    // With multi_language off the result is 0, although the settings file still holds 2.
    config.multi_language = 0;
    EXPECT_EQ(kx_dsp_load_language(&config), 0);
}

} // namespace
