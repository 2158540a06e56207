// Tests of the layer's video: the mode list, surface formats, blits, palettes, presenting and lost surfaces.
#include "dx_video.h"
#include "win_internal.h"
#include "win_queue.h"
#include "win_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Headless unless the run asks for a real display: SDL's dummy video driver.
const bool g_headless = [] {
    // The last argument 0 keeps a driver already set in the environment, which is how a run asks
    // for a real display. This runs while the file's globals are initialised, before main starts a
    // test.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

// Leaves every message to the default handling; the tests look at surfaces and presented pixels,
// not at messages.
plat_lresult proc(plat_window* w, unsigned m, plat_wparam wp, plat_lparam lp)
{
    return plat_def_window_proc(w, m, wp, lp);
}

// Gives each test its own window and a display object at the exclusive level, which setting a mode
// needs. Surfaces, palettes and clippers a test leaves behind go with the display object in
// TearDown.
class Video : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static because the class is registered once while SetUp runs before each test: the name
        // stays alive and the same for every later window. The process id keeps the names of test
        // programs running side by side apart.
        static std::string name = "video-test-" + std::to_string(getpid());
        // Set only after a successful registration, since ASSERT_TRUE leaves SetUp on failure; the
        // next test then tries again.
        static bool registered = false;
        if (!registered) {
            plat_window_class c{0, proc, name.c_str(), nullptr};
            ASSERT_TRUE(plat_register_class(&c));
            registered = true;
        }
        window = plat_create_window(name.c_str(), "video", PLAT_WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        plat_show_window(window, PLAT_SW_SHOW);
        ASSERT_EQ(dd_create(&dd), DD_OK);
        ASSERT_EQ(dd_set_cooperative_level(dd, window, DD_SCL_EXCLUSIVE | DD_SCL_FULLSCREEN | DD_SCL_ALLOWMODEX),
                  DD_OK);
        plat_set_capture(true);
    }
    void TearDown() override
    {
        // Null when SetUp stopped before creating the object. The expected 0 proves that no test
        // kept a reference to it. It goes before the window it was given as its cooperative
        // window.
        if (dd) {
            EXPECT_EQ(dd_release(dd), 0);
        }
        plat_set_capture(false);
        plat_destroy_window(window);
        plat_flush_messages();
    }

    // Makes a surface whose format does not depend on the display mode, because DD_SD_PIXELFORMAT
    // is given. The caller owns the one reference. The check is an EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    dd_surface* offscreen(int w, int h, int bits)
    {
        dd_surface_desc d{};
        d.flags = DD_SD_CAPS | DD_SD_WIDTH | DD_SD_HEIGHT | DD_SD_PIXELFORMAT;
        d.caps = DD_CAPS_OFFSCREENPLAIN | DD_CAPS_SYSTEMMEMORY;
        d.width = w;
        d.height = h;
        d.format.bits = bits;
        // 16 bits means 565: five bits of red on top, six of green, five of blue. At 8 bits the
        // masks stay zero from d{}, as the pixels are palette indices.
        if (bits == 16)
            d.format.red_mask = 0xF800, d.format.green_mask = 0x07E0, d.format.blue_mask = 0x001F;
        else if (bits > 16)
            d.format.red_mask = 0xFF0000, d.format.green_mask = 0xFF00, d.format.blue_mask = 0xFF;
        dd_surface* s = nullptr;
        EXPECT_EQ(dd_create_surface(dd, &d, &s), DD_OK);
        return s;
    }

    // Sets the mode first, since the description below gives neither size nor format and the chain
    // takes both from the mode. The caller gets two references, the returned primary and *back,
    // and releases both or leaves them to the display object.
    dd_surface* fullscreen_chain(int w, int h, int bits, dd_surface** back)
    {
        EXPECT_EQ(dd_set_display_mode(dd, w, h, bits, 0, 0), DD_OK);
        dd_surface_desc d{};
        d.flags = DD_SD_CAPS | DD_SD_BACKBUFFERCOUNT;
        d.caps = DD_CAPS_PRIMARYSURFACE | DD_CAPS_FLIP | DD_CAPS_COMPLEX;
        d.back_buffer_count = 1;
        dd_surface* primary = nullptr;
        EXPECT_EQ(dd_create_surface(dd, &d, &primary), DD_OK);
        EXPECT_EQ(dd_surface_get_attached(primary, DD_CAPS_BACKBUFFER, back), DD_OK);
        return primary;
    }

    // RGB of the presented window at (x, y).
    std::array<int, 3> shown(int x, int y)
    {
        std::vector<std::uint8_t> rgb;
        int w = 0, h = 0;
        // -1 can never equal a colour byte, so a failed read or a point beyond the right or bottom
        // edge fails the caller's comparison. Negative coordinates are not checked.
        if (!plat_read_presented(window, &rgb, &w, &h) || x >= w || y >= h)
            return {-1, -1, -1};
        // Rows are packed without padding at three bytes a pixel: in a window 320 wide, (5, 5)
        // starts at byte (5 * 320 + 5) * 3 = 4815.
        const std::uint8_t* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
        return {p[0], p[1], p[2]};
    }

    plat_window* window = nullptr;
    dd_object* dd = nullptr;
};

TEST_F(Video, ModeListHoldsTheStandardSizesAtEveryDepthAndTheDesktopMode)
{
    std::vector<std::array<int, 4>> modes;
    ASSERT_EQ(dd_enum_display_modes(
                  dd, DD_EDM_REFRESHRATES,
                  [](const dd_surface_desc* m, void* ctx) {
                      // The callback is a plain function pointer, so the lambda can capture
                      // nothing and reaches the list through the context argument.
                      static_cast<std::vector<std::array<int, 4>>*>(ctx)->push_back(
                          {m->width, m->height, m->format.bits, m->refresh_rate});
                      // Without the cast the lambda would return the enum type and would not
                      // convert to a callback returning int.
                      return static_cast<int>(DD_ENUMRET_OK);
                  },
                  &modes),
              DD_OK);
    // Sixteen combinations, each expected exactly once. Refresh rates were asked for, so a size
    // repeated for several rates, or a desktop mode added on top of an equal standard one, would
    // count 2 and fail.
    for (auto size : {std::pair{320, 200}, {640, 480}, {800, 600}, {1024, 768}})
        for (int bits : {8, 16, 24, 32})
            EXPECT_EQ(std::count_if(modes.begin(), modes.end(),
                                    [&, w = size.first, h = size.second](const auto& m) {
                                        return m[0] == w && m[1] == h && m[2] == bits;
                                    }),
                      1)
                << size.first << "x" << size.second << "x" << bits;
    dd_surface_desc desk{};
    ASSERT_EQ(dd_get_display_mode(dd, &desk), DD_OK);
    EXPECT_TRUE(std::any_of(modes.begin(), modes.end(), [&](const auto& m) {
        return m[0] == desk.width && m[1] == desk.height && m[2] == desk.format.bits;
    }));
    // With four depths for each size this leaves room for 25 different sizes, a bound on how long
    // a list the game has to walk through.
    EXPECT_LE(modes.size(), 100u);
    // The callback can stop the enumeration.
    int calls = 0;
    dd_enum_display_modes(
        dd, 0,
        [](const dd_surface_desc*, void* ctx) {
            // Counts its calls through the context and then cancels, so a count above 1 means the
            // answer was ignored.
            ++*static_cast<int*>(ctx);
            return static_cast<int>(DD_ENUMRET_CANCEL);
        },
        &calls);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dd_set_display_mode(dd, 333, 222, 8, 0, 0), DD_ERR_INVALIDMODE);
}

TEST_F(Video, SurfacesAreMemoryBuffersInTheirModesFormat)
{
    struct {
        int bits;
        std::uint32_t r, g, b;
    } cases[] = {
        {8, 0, 0, 0}, {16, 0xF800, 0x07E0, 0x001F}, {24, 0xFF0000, 0xFF00, 0xFF}, {32, 0xFF0000, 0xFF00, 0xFF}};
    for (const auto& c : cases) {
        ASSERT_EQ(dd_set_display_mode(dd, 640, 480, c.bits, 0, 0), DD_OK);
        dd_surface_desc d{};
        // No DD_SD_PIXELFORMAT here, so the surface must take its format from the mode just set.
        d.flags = DD_SD_CAPS | DD_SD_WIDTH | DD_SD_HEIGHT;
        d.caps = DD_CAPS_OFFSCREENPLAIN | DD_CAPS_SYSTEMMEMORY;
        // An odd width makes the row padding visible: 321 pixels take 321, 642, 963 and 1284 bytes
        // at the four depths, and only the last is a multiple of 4. At 8 bits the pitch therefore
        // has to be at least 324.
        d.width = 321;
        d.height = 3;
        dd_surface* s = nullptr;
        ASSERT_EQ(dd_create_surface(dd, &d, &s), DD_OK);
        dd_surface_desc locked{};
        ASSERT_EQ(dd_surface_lock(s, nullptr, &locked, DD_LOCK_WAIT), DD_OK);
        EXPECT_EQ(locked.format.bits, c.bits);
        EXPECT_EQ(locked.format.red_mask, c.r);
        EXPECT_EQ(locked.format.green_mask, c.g);
        EXPECT_EQ(locked.format.blue_mask, c.b);
        EXPECT_GE(locked.pitch, 321 * c.bits / 8);
        EXPECT_EQ(locked.pitch % 4, 0);
        ASSERT_NE(locked.pixels, nullptr);
        std::memset(locked.pixels, 0xAB, static_cast<size_t>(locked.pitch) * 3); // the whole buffer is there
        EXPECT_EQ(dd_surface_unlock(s, nullptr), DD_OK);
        // The first unlock ended the lock, so a second one has nothing to undo and must say so.
        EXPECT_EQ(dd_surface_unlock(s, nullptr), DD_ERR_NOTLOCKED);
        EXPECT_EQ(dd_surface_release(s), 0);
    }
}

TEST_F(Video, ColourFillWritesThePixelValueLowByteFirst)
{
    for (int bits : {8, 16, 24, 32}) {
        dd_surface* s = offscreen(8, 4, bits);
        // The same value serves all depths, each taking its low bytes: 56 at 8 bits, 56 34 at 16,
        // 56 34 12 at 24, and 56 34 12 00 at 32.
        dd_blt_fx fx{sizeof fx, 0x00123456};
        // Right and bottom are exclusive: this covers columns 2 and 3 of rows 1 and 2.
        plat_rect r{2, 1, 4, 3};
        ASSERT_EQ(dd_surface_blt(s, &r, nullptr, nullptr, DD_BLT_COLORFILL | DD_BLT_WAIT, &fx), DD_OK);
        dd_surface_desc l{};
        ASSERT_EQ(dd_surface_lock(s, nullptr, &l, 0), DD_OK);
        auto* p = static_cast<std::uint8_t*>(l.pixels);
        const int bytes = bits / 8;
        const std::uint8_t want[4] = {0x56, 0x34, 0x12, 0x00};
        // Row 1, column 2 starts at pitch + 2 * bytes, for example pitch + 6 at 24 bits.
        for (int i = 0; i < bytes; ++i)
            EXPECT_EQ(p[l.pitch + 2 * bytes + i], want[i]) << bits; // (2, 1) filled
        // The two checks for 0 rely on a new surface starting out cleared. They look at the pixel
        // left of the rectangle and at row 3, the first one below its exclusive bottom.
        EXPECT_EQ(p[l.pitch + 1 * bytes], 0) << bits;               // (1, 1) not
        EXPECT_EQ(p[3 * l.pitch + 2 * bytes], 0) << bits;           // (2, 3) not
        dd_surface_unlock(s, nullptr);
        // The right edge 9 passes the width of 8. The surface has no clipper, so the fill is
        // refused instead of being cut to columns 6 and 7.
        plat_rect outside{6, 0, 9, 1};
        EXPECT_EQ(dd_surface_blt(s, &outside, nullptr, nullptr, DD_BLT_COLORFILL, &fx), DD_ERR_INVALIDRECT);
        dd_surface_release(s);
    }
}

TEST_F(Video, BltCopiesStretchesAndRefusesOtherFormats)
{
    dd_surface* a = offscreen(4, 2, 8);
    dd_surface* b = offscreen(8, 4, 8);
    dd_surface* c = offscreen(4, 2, 16);
    dd_surface_desc l{};
    ASSERT_EQ(dd_surface_lock(a, nullptr, &l, 0), DD_OK);
    // Each source pixel gets a value of its own, 0 to 3 in the first row and 10 to 13 in the
    // second, so a result tells which pixel it came from.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            static_cast<std::uint8_t*>(l.pixels)[y * l.pitch + x] = static_cast<std::uint8_t>(10 * y + x);
    dd_surface_unlock(a, nullptr);
    ASSERT_EQ(dd_surface_blt(b, nullptr, a, nullptr, DD_BLT_WAIT, nullptr), DD_OK); // doubled both ways
    // This lock refills l, so the pitch used below is that of b, not of a.
    ASSERT_EQ(dd_surface_lock(b, nullptr, &l, 0), DD_OK);
    auto* p = static_cast<std::uint8_t*>(l.pixels);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    // Halving the coordinates gives the source pixel: column 2 comes from column 1, column 7 from
    // column 3, and (6, 2) from (3, 1), which holds 10 + 3 = 13.
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(p[7], 3);
    EXPECT_EQ(p[2 * l.pitch + 6], 13);
    dd_surface_unlock(b, nullptr);
    // Both surfaces are 4 by 2, so only the depth can be the reason for the refusal.
    EXPECT_EQ(dd_surface_blt(c, nullptr, a, nullptr, 0, nullptr), DD_ERR_INVALIDPIXELFORMAT);
    // One column wider than a, which shows that the source rectangle is checked as well as the
    // destination.
    plat_rect too_big{0, 0, 5, 2};
    EXPECT_EQ(dd_surface_blt(b, nullptr, a, &too_big, 0, nullptr), DD_ERR_INVALIDRECT);
    dd_surface_release(a);
    dd_surface_release(b);
    dd_surface_release(c);
}

TEST_F(Video, WindowedEightBitScreenIsShownThroughItsPalette)
{
    dd_surface_desc desk{};
    dd_get_display_mode(dd, &desk);
    // Keeps the desktop's size and changes only the depth, so the window's screen coordinates are
    // also coordinates in the primary surface.
    ASSERT_EQ(dd_set_display_mode(dd, desk.width, desk.height, 8, 0, 0), DD_OK);
    dd_surface_desc d{};
    d.flags = DD_SD_CAPS;
    d.caps = DD_CAPS_PRIMARYSURFACE;
    dd_surface* primary = nullptr;
    ASSERT_EQ(dd_create_surface(dd, &d, &primary), DD_OK);
    dd_clipper* clip = nullptr;
    ASSERT_EQ(dd_create_clipper(dd, 0, &clip), DD_OK);
    ASSERT_EQ(dd_clipper_set_window(clip, 0, window), DD_OK);
    ASSERT_EQ(dd_surface_set_clipper(primary, clip), DD_OK);
    dd_clipper_release(clip); // the surface keeps it
    dd_color colours[256] = {};
    colours[7] = {250, 100, 5, DD_PC_NOCOLLAPSE};
    dd_palette* pal = nullptr;
    ASSERT_EQ(dd_create_palette(dd, DD_PCAPS_8BIT | DD_PCAPS_ALLOW256, colours, &pal), DD_OK);
    ASSERT_EQ(dd_surface_set_palette(primary, pal), DD_OK);
    dd_surface* back = offscreen(desk.width, desk.height, 8);
    dd_blt_fx fx{sizeof fx, 7};
    ASSERT_EQ(dd_surface_blt(back, nullptr, nullptr, nullptr, DD_BLT_COLORFILL, &fx), DD_OK);
    // The window's client area in screen coordinates, as the game blits it.
    plat_rect client{};
    plat_get_client_rect(window, &client);
    plat_point o{0, 0};
    plat_client_to_screen(window, &o);
    // The client rectangle moved to its place on the screen: with the origin at (10, 30), a 320 by
    // 200 client area becomes {10, 30, 330, 230}. Source and destination stay the same size, so
    // nothing is stretched.
    plat_rect dst{o.x, o.y, o.x + client.right, o.y + client.bottom};
    ASSERT_EQ(dd_surface_blt(primary, &dst, back, &client, DD_BLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(shown(5, 5), (std::array<int, 3>{250, 100, 5}));
    // One new entry shows at once in an 8-bit mode.
    dd_color one{1, 2, 3, 0};
    ASSERT_EQ(dd_palette_set_entries(pal, 0, 7, 1, &one), DD_OK);
    // No blit came in between; the pixel still holds index 7 and only its colour changed.
    EXPECT_EQ(shown(5, 5), (std::array<int, 3>{1, 2, 3}));
    // 250 + 7 = 257 passes the 256 entries by one; six would be the most from there.
    EXPECT_EQ(dd_palette_set_entries(pal, 0, 250, 7, colours), DD_ERR_INVALIDPARAMS);
    dd_palette_release(pal);
}

// Presenting what is on the screen already is skipped: a loop of unchanged frames costs next to nothing and
// never waits for the display. Any change (pixels, palette, the window) is shown at once.
TEST_F(Video, AnUnchangedFrameIsNotPresentedAgain)
{
    dd_surface* back = nullptr;
    dd_surface* primary = fullscreen_chain(320, 200, 8, &back);
    dd_color colours[256] = {};
    colours[7] = {250, 100, 5, 0};
    dd_palette* pal = nullptr;
    ASSERT_EQ(dd_create_palette(dd, DD_PCAPS_8BIT | DD_PCAPS_ALLOW256, colours, &pal), DD_OK);
    ASSERT_EQ(dd_surface_set_palette(primary, pal), DD_OK);
    dd_blt_fx fx{sizeof fx, 7};
    ASSERT_EQ(dd_surface_blt(back, nullptr, nullptr, nullptr, DD_BLT_COLORFILL, &fx), DD_OK);
    const plat_rect all{0, 0, 320, 200};
    ASSERT_EQ(dd_surface_blt(primary, &all, back, &all, DD_BLT_WAIT, nullptr), DD_OK);
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(plat_read_presented(window, &rgb, &w, &h));
    // The centre is read because the window need not be 320 by 200: the mode is scaled with its
    // aspect kept, which can leave bars at the edges.
    EXPECT_EQ(shown(w / 2, h / 2), (std::array<int, 3>{250, 100, 5}));
    int shown_before = 0, skipped_before = 0, shown_after = 0, skipped_after = 0;
    // The counters already include earlier presents, so the checks compare differences from here.
    dd_test_present_counts(&shown_before, &skipped_before);
    for (int i = 0; i < 200; ++i) {
        // Filling the back buffer presents nothing; the blit into the primary does. Each turn
        // therefore adds exactly one skipped present, 200 in all.
        ASSERT_EQ(dd_surface_blt(back, nullptr, nullptr, nullptr, DD_BLT_COLORFILL, &fx), DD_OK);
        ASSERT_EQ(dd_surface_blt(primary, &all, back, &all, DD_BLT_WAIT, nullptr), DD_OK);
    }
    dd_test_present_counts(&shown_after, &skipped_after);
    EXPECT_EQ(shown_after, shown_before);
    EXPECT_EQ(skipped_after, skipped_before + 200);

    dd_blt_fx other{sizeof other, 9};
    const plat_rect corner{0, 0, 1, 1};
    // A single changed pixel has to be enough for a new present.
    ASSERT_EQ(dd_surface_blt(primary, &corner, nullptr, nullptr, DD_BLT_COLORFILL, &other), DD_OK);
    dd_test_present_counts(&shown_after, nullptr);
    EXPECT_EQ(shown_after, shown_before + 1);
    dd_color one{1, 2, 3, 0};
    ASSERT_EQ(dd_palette_set_entries(pal, 0, 7, 1, &one), DD_OK);
    EXPECT_EQ(shown(w / 2, h / 2), (std::array<int, 3>{1, 2, 3}));
    ASSERT_EQ(dd_palette_set_entries(pal, 0, 7, 1, &one), DD_OK); // the same colour again: nothing to show
    dd_test_present_counts(&shown_after, nullptr);
    // Two since the baseline: the corner pixel and the first palette change. Setting the same
    // colour again added none.
    EXPECT_EQ(shown_after, shown_before + 2);
    dd_palette_release(pal);
}

TEST_F(Video, FullScreenShowsTheModeScaledAndLosesItsSurfacesWithTheFocus)
{
    dd_surface* back = nullptr;
    dd_surface* primary = fullscreen_chain(320, 200, 16, &back);
    ASSERT_NE(back, nullptr);
    dd_blt_fx fx{sizeof fx, 0xF800}; // pure red in 565
    ASSERT_EQ(dd_surface_blt(back, nullptr, nullptr, nullptr, DD_BLT_COLORFILL, &fx), DD_OK);
    ASSERT_EQ(dd_surface_flip(primary, nullptr, DD_FLIP_WAIT), DD_OK);
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(plat_read_presented(window, &rgb, &w, &h));
    EXPECT_EQ(shown(w / 2, h / 2), (std::array<int, 3>{255, 0, 0}));
    // Away from the program: the next flip reports a lost surface, a restore waits for the focus.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The event must carry the SDL id of the test's own window to be taken as that window losing
    // the focus.
    e.window.windowID = plat_internal::data(window)->sdl_id;
    SDL_PushEvent(&e);
    // A pushed event only waits in SDL's queue; pumping lets the layer see it before the next
    // call.
    plat_pump_events();
    EXPECT_EQ(dd_surface_flip(primary, nullptr, 0), DD_ERR_SURFACELOST);
    EXPECT_EQ(dd_surface_blt(back, nullptr, nullptr, nullptr, DD_BLT_COLORFILL, &fx), DD_ERR_SURFACELOST);
    dd_surface_desc l{};
    EXPECT_EQ(dd_surface_lock(back, nullptr, &l, 0), DD_ERR_SURFACELOST);
    EXPECT_EQ(dd_surface_restore(primary), DD_ERR_WRONGMODE);
    // The same event is sent again with only its kind changed, as SDL_PushEvent copied the first
    // one.
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    plat_pump_events();
    EXPECT_EQ(dd_surface_restore(primary), DD_OK);
    // Only the primary was restored; its back buffer has to come back with it.
    EXPECT_EQ(dd_surface_is_lost(back), DD_OK);
    // Restored surfaces come back cleared, so red must be drawn again before the flip can show it.
    EXPECT_EQ(dd_surface_blt(back, nullptr, nullptr, nullptr, DD_BLT_COLORFILL, &fx), DD_OK);
    EXPECT_EQ(dd_surface_flip(primary, nullptr, 0), DD_OK);
    EXPECT_EQ(shown(w / 2, h / 2), (std::array<int, 3>{255, 0, 0}));
    dd_surface_release(back);
    EXPECT_EQ(dd_surface_release(primary), 0);
}

// Each channel is widened to 8 bits by repeating its top bits; a 32-bit pixel's spare byte never shows.
TEST_F(Video, SixteenAndThirtyTwoBitPixelsShowTheirChannelsWidened)
{
    // In 565, 0x8410 has red 16, green 32 and blue 16. Five bits widen as 16 * 8 + 16 / 4 = 132,
    // six bits as 32 * 4 + 32 / 16 = 130. Full channels thus reach 255 and not 248 or 252.
    const struct {
        int bits;
        std::uint32_t pixel;
        std::array<int, 3> rgb;
    } cases[] = {{16, 0x0000, {0, 0, 0}},
                 {16, 0xFFFF, {255, 255, 255}},
                 {16, 0x8410, {132, 130, 132}},
                 {16, 0x0821, {8, 4, 8}},
                 {16, 0x7BEF, {123, 125, 123}},
                 {32, 0xAB123456u, {0x12, 0x34, 0x56}},
                 {32, 0x00FFFFFFu, {255, 255, 255}},
                 {32, 0xFF000000u, {0, 0, 0}}};
    for (const auto& c : cases) {
        dd_surface* back = nullptr;
        dd_surface* primary = fullscreen_chain(320, 200, c.bits, &back);
        ASSERT_NE(back, nullptr);
        dd_blt_fx fx{sizeof fx, c.pixel};
        ASSERT_EQ(dd_surface_blt(back, nullptr, nullptr, nullptr, DD_BLT_COLORFILL, &fx), DD_OK);
        ASSERT_EQ(dd_surface_flip(primary, nullptr, DD_FLIP_WAIT), DD_OK);
        std::vector<std::uint8_t> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(plat_read_presented(window, &rgb, &w, &h));
        EXPECT_EQ(shown(w / 2, h / 2), c.rgb) << c.bits << " bits, pixel " << std::hex << c.pixel;
        // Both references must go before the next case, because a second primary surface is
        // refused while one exists.
        dd_surface_release(back);
        dd_surface_release(primary);
    }
}

TEST_F(Video, TwentyFourBitPixelsAreBlueGreenRedOnScreen)
{
    dd_surface* back = nullptr;
    dd_surface* primary = fullscreen_chain(640, 480, 24, &back);
    dd_surface_desc l{};
    ASSERT_EQ(dd_surface_lock(back, nullptr, &l, DD_LOCK_WAIT), DD_OK);
    auto* p = static_cast<std::uint8_t*>(l.pixels);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Three different values, so that swapped channels would show: the bytes 30 20 10 in
            // memory must be read back as red 10, green 20, blue 30.
            p[y * l.pitch + 3 * x] = 0x30;     // blue
            p[y * l.pitch + 3 * x + 1] = 0x20; // green
            p[y * l.pitch + 3 * x + 2] = 0x10; // red
        }
    dd_surface_unlock(back, nullptr);
    // Blitting the back buffer's rectangle into the primary presents it.
    plat_rect r{0, 0, 640, 480};
    ASSERT_EQ(dd_surface_blt(primary, &r, back, &r, DD_BLT_WAIT, nullptr), DD_OK);
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(plat_read_presented(window, &rgb, &w, &h));
    EXPECT_EQ(shown(w / 2, h / 2), (std::array<int, 3>{0x10, 0x20, 0x30}));
    dd_surface_release(back);
    dd_surface_release(primary);
}

TEST_F(Video, ReleasingTheObjectTakesEverythingMadeFromIt)
{
    dd_surface* back = nullptr;
    fullscreen_chain(320, 200, 8, &back); // nothing released by hand: the object frees it all
    offscreen(16, 16, 8);
    dd_palette* p = nullptr;
    dd_color c[256] = {};
    dd_create_palette(dd, 0, c, &p);
    EXPECT_EQ(dd_release(dd), 0);
    // Keeps TearDown from releasing the freed object if the creation below fails and ends the
    // test.
    dd = nullptr;
    // A new object can make a primary surface again.
    ASSERT_EQ(dd_create(&dd), DD_OK);
    dd_set_cooperative_level(dd, window, DD_SCL_EXCLUSIVE | DD_SCL_FULLSCREEN);
    dd_surface_desc d{};
    d.flags = DD_SD_CAPS;
    d.caps = DD_CAPS_PRIMARYSURFACE;
    dd_surface* primary = nullptr;
    EXPECT_EQ(dd_create_surface(dd, &d, &primary), DD_OK);
    dd_surface* second = nullptr;
    // The same description succeeded just before, so the existing primary is what makes this one
    // fail.
    EXPECT_EQ(dd_create_surface(dd, &d, &second), DD_ERR_PRIMARYSURFACEALREADYEXISTS);
}

} // namespace
