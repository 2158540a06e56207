// Tests of the splash window, the engine's message box around full screen, and the snapshot.
#include "kx_splash.h"

#include "kx_display_fixture.h"
#include "kx_msgbox.h"
#include "win_internal.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

struct box_seen {
    void* owner;
    std::int32_t fullscreen, active;
    int suspended;
};

class SplashTest : public kx_display_test {
protected:
    void SetUp() override
    {
        kx_display_test::SetUp();
        // A 64 x 40 picture in colour 1, which is white.
        std::vector<std::uint8_t> pixels(64 * 40, 1), palette(768, 0);
        palette[3] = palette[4] = palette[5] = 255;
        kx_bitmap picture{0, 0, 64, 40, 64, 40, palette.data(), pixels.data()};
        ASSERT_EQ(kx_pcx_save(&picture, dir.file("SPLASH.PCX").c_str(), nullptr), 1);
        dir.write("texts.txt", "[Picture]\r\nBitmap=SPLASH.PCX\r\n\r\n"
                               "[Text]\r\nBitmap=SPLASH.PCX\r\nText=Hello\r\n\r\n"
                               "[Missing]\r\nBitmap=NOSUCH.PCX\r\n\r\n"
                               "[NotAPicture]\r\nBitmap=texts.txt\r\n\r\n"
                               "[NoBitmap]\r\nText=Hello\r\n");
    }
    void TearDown() override
    {
        kx_splash_close();
        plat_set_message_box_hook({});
        kx_display_test::TearDown();
    }
    // Counts the pixels of the splash window's shown picture that are not white.
    int dark_pixels()
    {
        std::vector<std::uint8_t> rgb;
        int w = 0, h = 0;
        if (!plat_read_presented(kx_dsp_g.splash_window, &rgb, &w, &h))
            return -1;
        int dark = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
            dark += rgb[i] < 128 && rgb[i + 1] < 128 && rgb[i + 2] < 128;
        return dark;
    }
    // Records each box with what the display and the input were like while it showed.
    void watch_boxes()
    {
        plat_set_message_box_hook([this](void* owner, const char*, const char*, unsigned) {
            seen.push_back({owner, kx_dsp_g.fullscreen, active, kx_inp_is_suspended()});
            return PLAT_IDOK;
        });
    }
    std::vector<box_seen> seen;
};

TEST_F(SplashTest, PictureAloneOrWithItsText)
{
    ASSERT_EQ(kx_splash_show("texts.txt", "Picture", &config), 1);
    ASSERT_NE(kx_dsp_g.splash_window, nullptr);
    EXPECT_EQ(kx_dsp_g.splash_bitmap->buffer_width, 64);
    plat_rect r{};
    plat_get_client_rect(kx_dsp_g.splash_window, &r);
    EXPECT_EQ(r.right, 64);
    EXPECT_EQ(r.bottom, 40);
    EXPECT_EQ(dark_pixels(), 0); // the picture only

    // A text without a place and a colour: black at the top-left corner. Showing again closes the first.
    ASSERT_EQ(kx_splash_show("texts.txt", "Text", &config), 1);
    EXPECT_GT(dark_pixels(), 10);
    kx_splash_close();
    EXPECT_EQ(kx_splash_showing(), 0);
    EXPECT_EQ(kx_dsp_g.splash_window, nullptr);
}

// The splash goes while it is the program's only window (a box at start-up answered before the main window
// exists): the program's loop must not end with it. The window carries the program's title for the desktop.
TEST_F(SplashTest, ClosingTheOnlyWindowLeavesTheProgramRunning)
{
    ASSERT_EQ(kx_splash_show("texts.txt", "Picture", &config), 1);
    EXPECT_EQ(plat_internal::data(kx_dsp_g.splash_window)->title, "Display services test");
    kx_splash_close();
    plat_msg msg{};
    bool quit = false;
    while (plat_peek_message(&msg, nullptr, 0, 0, PLAT_PM_REMOVE))
        quit = quit || msg.message == PLAT_WM_QUIT;
    EXPECT_FALSE(quit);
}

TEST_F(SplashTest, WithoutAUsablePictureNothingShows)
{
    for (const char* section : {"NoBitmap", "Missing", "NotAPicture", "NoSuchSection"}) {
        EXPECT_EQ(kx_splash_show("texts.txt", section, &config), 0) << section;
        EXPECT_EQ(kx_splash_showing(), 0) << section;
        EXPECT_EQ(kx_dsp_g.splash_window, nullptr) << section;
    }
    EXPECT_EQ(kx_mem_count(), 0);
}

TEST_F(SplashTest, BoxesBelongToTheSplashWhileItShows)
{
    watch_boxes();
    ASSERT_EQ(kx_splash_show("texts.txt", "Picture", &config), 1);
    plat_window* splash = kx_dsp_g.splash_window;
    init(); // the display comes up while the splash shows, as at start-up
    kx_msgbox("one", nullptr, 0);
    EXPECT_FALSE(plat_is_iconic(config.main_window));
    kx_splash_close();
    kx_msgbox("two", nullptr, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].owner, splash);
    EXPECT_EQ(seen[1].owner, config.main_window);
    // Closing the splash brings the main window up.
    EXPECT_TRUE(plat_show_window(config.main_window, PLAT_SW_SHOW));
}

TEST_F(SplashTest, BoxInFullScreenShowsOverAWindowAndComesBack)
{
    watch_boxes();
    start();
    ASSERT_EQ(kx_dsp_hires_fullscreen(), 1);
    ASSERT_EQ(fullscreen, 1);
    const int mode_index = kx_dsp_g.current;
    EXPECT_EQ(kx_msgbox("Full screen", "Box", PLAT_MB_OK), PLAT_IDOK);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].fullscreen, 0);
    EXPECT_EQ(seen[0].active, 0);
    EXPECT_EQ(seen[0].suspended, 1);
    EXPECT_EQ(kx_dsp_g.fullscreen, 1);
    EXPECT_EQ(kx_dsp_g.current, mode_index);
    EXPECT_EQ(current().width, 640);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(kx_inp_is_suspended(), 0);

    // In a window and inactive, the box changes nothing of either.
    kx_dsp_toggle_fullscreen();
    kx_dsp_activate(0);
    kx_msgbox("Window", nullptr, 0);
    EXPECT_EQ(kx_dsp_g.fullscreen, 0);
    EXPECT_EQ(active, 0);
}

class SnapshotTest : public SplashTest {
protected:
    void SetUp() override
    {
        SplashTest::SetUp();
        old_dir = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
    }
    void TearDown() override
    {
        std::filesystem::current_path(old_dir);
        SplashTest::TearDown();
    }
    std::filesystem::path old_dir;
};

TEST_F(SnapshotTest, TakesTheFirstFreeNumber)
{
    start();
    dir.write("Snap0000.pcx", "taken");
    dir.write("Snap0002.pcx", "taken");
    kx_bitmap_clear(&kx_dsp_g.view);
    kx_dsp_g.view.pixels[0] = 7;
    EXPECT_EQ(kx_dsp_snapshot(), 1);
    kx_bitmap shot{};
    ASSERT_EQ(kx_pcx_load(&shot, "Snap0001.pcx", 0), 1);
    EXPECT_EQ(shot.buffer_width, kx_dsp_g.view.buffer_width);
    EXPECT_EQ(shot.buffer_height, kx_dsp_g.view.buffer_height);
    EXPECT_EQ(shot.pixels[0], 7);
    kx_bitmap_free(&shot);
    EXPECT_EQ(dir.read("Snap0000.pcx"), "taken");
    EXPECT_EQ(kx_dsp_snapshot(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("Snap0003.pcx")));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SnapshotTest, AFullDirectorySaysSoAndWritesNothing)
{
    start();
    for (int n = 0; n < 10000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "Snap%04d.pcx", n);
        std::ofstream(dir.file(name)).put('x');
    }
    EXPECT_EQ(kx_dsp_snapshot(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Sorry, there are already 10000 snapshots in this directory. Please delete a few of "
                                   "them if you want to take new ones.");
    EXPECT_EQ(boxes.boxes[0].title, "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("Snap10000.pcx")));
}

} // namespace
