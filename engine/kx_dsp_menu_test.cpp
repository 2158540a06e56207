// Tests of the display menus in three languages and of the display's handling of window messages.
#include "kx_dsp_menu.h"

#include "kx_display_fixture.h"
#include "win_menu.h"
#include "win_vkeys.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// A file-level counter, because the callback is a plain function without a context argument. It
// outlives each test, so SetUp puts it back to 0.
int g_language_changes = 0;
void count_language_change() { ++g_language_changes; }

// Adds menu lookups and message helpers to the display fixture. A test calls start() itself, which
// leaves it room to change the presets or the configuration first.
class MenuTest : public kx_display_test {
protected:
    void SetUp() override
    {
        // The base goes first, so that nothing it does to the configuration can undo the callback
        // set next.
        kx_display_test::SetUp();
        config.language_changed = count_language_change;
        g_language_changes = 0;
    }
    // Asked of the window each time and not kept, because a language change puts another menu on
    // the window.
    plat_menu* bar() { return plat_get_menu(config.main_window); }
    std::string text(unsigned id) { return plat_get_menu_string(bar(), id, PLAT_MF_BYCOMMAND); }
    // Answers -1 when no item has the id; tests use that to prove an item is absent.
    int state(unsigned id) { return plat_get_menu_state(bar(), id, PLAT_MF_BYCOMMAND); }
    // The sign test comes first because -1 has every bit set: without it a missing item would
    // count as checked, and in greyed() as greyed.
    bool checked(unsigned id) { return state(id) >= 0 && (state(id) & PLAT_MF_CHECKED); }
    bool greyed(unsigned id) { return state(id) >= 0 && (state(id) & PLAT_MF_GRAYED); }
    plat_lresult send(unsigned message, plat_wparam wparam, plat_lparam lparam = 0)
    {
        // Runs the window procedure at once. Whatever the handler posts in turn stays in the queue
        // until drain() takes it, which lets a test look at the state in between.
        return plat_send_message(config.main_window, message, wparam, lparam);
    }
    // Takes what is queued, noting each message, and hands it to the window procedures.
    std::vector<std::pair<unsigned, plat_wparam>> drain()
    {
        std::vector<std::pair<unsigned, plat_wparam>> taken;
        plat_msg msg{};
        // Messages posted by a handler during the loop are taken in the same call. The bound of
        // 100 ends the test even if handlers keep posting.
        for (int i = 0; i < 100 && plat_peek_message(&msg, nullptr, 0, 0, PLAT_PM_REMOVE); ++i) {
            if (msg.message == PLAT_WM_QUIT)
                continue;
            // Noted before it is dispatched, so the list keeps the order of the queue.
            taken.emplace_back(msg.message, msg.wparam);
            plat_dispatch_message(&msg);
        }
        return taken;
    }
    static bool has(const std::vector<std::pair<unsigned, plat_wparam>>& taken, unsigned message, plat_wparam wparam)
    {
        for (const auto& m : taken)
            if (m.first == message && m.second == wparam)
                return true;
        return false;
    }
};

TEST_F(MenuTest, EachLanguageHasItsMenuWithTheDynamicItems)
{
    struct row {
        std::int32_t id;
        const char* game;
        const char* fullscreen_item;
        const char* window_item;
    };
    // The French literals are split after \xa9 because a hex escape takes in all hex digits that
    // follow: the c of "cran" would become part of it. "Fen\xc3\xaatre" needs no split, as t is no
    // hex digit.
    const row rows[] = {{1, "&Game", "&Fullscreen\tF4", "&Window\tF4"},
                        {2, "&Jeu",
                         "&Plein \xc3\xa9"
                         "cran\tF4",
                         "&Fen\xc3\xaatre\tF4"},
                        {3, "&Juego", "&Pantalla completa\tF4", "&Ventana\tF4"}};
    start();
    for (const row& r : rows) {
        // Sets the game's variable directly and loads the menu by hand, without the menu command
        // that ChoosingTheLanguageInUseChangesNothing covers.
        language = r.id;
        kx_dsp_set_menu_language(&config);
        kx_dsp_update_menu();
        EXPECT_EQ(plat_get_menu_string(bar(), 0, PLAT_MF_BYPOSITION), r.game);
        EXPECT_EQ(text(KX_DSP_CMD_FULLSCREEN), r.fullscreen_item);
        EXPECT_EQ(state(KX_DSP_MENU_PLACEHOLDER), -1) << "placeholders stay out";
        // Languages: one item each, the one in use checked.
        ASSERT_EQ(kx_dsp_g.language_items, 3);
        EXPECT_EQ(text(KX_DSP_CMD_LANGUAGE + 1), "Fran\xc3\xa7"
                                                 "ais");
        // Items count from 0 and language ids from 1, so French, id 2, is the item 50301.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(checked(KX_DSP_CMD_LANGUAGE + i), i + 1 == r.id) << r.id << " " << i;
        // Presets: "%dx%d", greyed in a window below 640 x 480.
        ASSERT_EQ(kx_dsp_g.preset_items, 4);
        EXPECT_EQ(text(KX_DSP_CMD_PRESET + 0), "320x200");
        EXPECT_EQ(text(KX_DSP_CMD_PRESET + 3), "1024x768");
        EXPECT_TRUE(greyed(KX_DSP_CMD_PRESET + 0));
        EXPECT_FALSE(greyed(KX_DSP_CMD_PRESET + 1));
        // Both are indexes into the presets: 0 is 320x200 and 1 is 640x480.
        EXPECT_EQ(kx_dsp_g.lowres_preset, 0);
        EXPECT_EQ(kx_dsp_g.hires_preset, 1);
    }
    // The loop ended on Spanish, so the item that leads back to the window must now read as in
    // rows[2].
    ASSERT_EQ(kx_dsp_hires_fullscreen(), 1);
    EXPECT_EQ(text(KX_DSP_CMD_FULLSCREEN), rows[2].window_item);
    EXPECT_FALSE(greyed(KX_DSP_CMD_PRESET + 0)); // in full screen the small modes may be chosen
    EXPECT_TRUE(checked(KX_DSP_CMD_PRESET + 1));
}

TEST_F(MenuTest, DefaultItemStandsExactlyWhileNoPresetHasTheSize)
{
    // The zero row ends the list: preset 3 is still filled in, yet only the two before the gap
    // become items.
    presets[2] = {0, 0, 0}; // 320 x 200 and 640 x 480 only: the desktop is larger
    start();
    const kx_video_mode desktop = current();
    // On a desktop of 640 x 480 a preset would have the size and the "(Default)" item would
    // rightly be missing.
    ASSERT_GT(desktop.width, 640);
    const std::string expected = std::to_string(desktop.width) + "x" + std::to_string(desktop.height) + " (Default)";
    EXPECT_EQ(text(KX_DSP_CMD_CURRENT_SIZE), expected);
    EXPECT_TRUE(checked(KX_DSP_CMD_CURRENT_SIZE));

    ASSERT_EQ(kx_dsp_hires_fullscreen(), 1);
    EXPECT_EQ(state(KX_DSP_CMD_CURRENT_SIZE), -1);
    EXPECT_TRUE(checked(KX_DSP_CMD_PRESET + 1));
    const int items = plat_get_menu_item_count(kx_dsp_g.preset_menu);
    EXPECT_EQ(items, 2); // its separator went with it

    kx_dsp_toggle_fullscreen();
    EXPECT_EQ(text(KX_DSP_CMD_CURRENT_SIZE), expected);
    EXPECT_FALSE(checked(KX_DSP_CMD_PRESET + 1));
    // Two presets, the separator and the "(Default)" item, which came back with the desktop size.
    EXPECT_EQ(plat_get_menu_item_count(kx_dsp_g.preset_menu), 4);
}

TEST_F(MenuTest, ChoosingTheLanguageInUseChangesNothing)
{
    start();
    // Taken after start(), which may already have run the callback; the test looks at the
    // difference.
    const int changes = g_language_changes;
    plat_menu* before = bar();
    send(PLAT_WM_COMMAND, KX_DSP_CMD_LANGUAGE + 0);
    // The same handle means that the menu was not even reloaded.
    EXPECT_EQ(bar(), before);
    EXPECT_EQ(language, 1);
    EXPECT_EQ(g_language_changes, changes);

    send(PLAT_WM_COMMAND, KX_DSP_CMD_LANGUAGE + 2);
    EXPECT_EQ(language, 3);
    EXPECT_EQ(plat_get_menu_string(bar(), 0, PLAT_MF_BYPOSITION), "&Juego");
    EXPECT_EQ(g_language_changes, changes + 1);
    EXPECT_TRUE(checked(KX_DSP_CMD_LANGUAGE + 2));

    // Index 3 would be language id 4, but there are three items. The command is dropped before any
    // menu is looked for, which is why no message box appears below.
    send(PLAT_WM_COMMAND, KX_DSP_CMD_LANGUAGE + 3); // past the table
    EXPECT_EQ(language, 3);
    EXPECT_TRUE(has(drain(), PLAT_WM_LBUTTONDOWN, 0)); // every command marks the window active again
    EXPECT_TRUE(boxes.boxes.empty());
}

// A language change loads the new menu unmarked from the resource: the marks the program set (the sound
// module's checks and greyed menu, the display's 256-colour check and full-screen text) come along.
TEST_F(MenuTest, MarksSurviveALanguageChange)
{
    start();
    plat_check_menu_item(bar(), 51001, PLAT_MF_BYCOMMAND | PLAT_MF_CHECKED);
    plat_check_menu_item(bar(), 51004, PLAT_MF_BYCOMMAND | PLAT_MF_CHECKED);
    plat_enable_menu_item(bar(), 51005, PLAT_MF_BYCOMMAND | PLAT_MF_GRAYED);
    // By position, because a popup row has id 0 in the resource and cannot be found by command.
    plat_enable_menu_item(bar(), 2, PLAT_MF_BYPOSITION | PLAT_MF_GRAYED | PLAT_MF_DISABLED); // Sound
    ASSERT_EQ(kx_dsp_hires_fullscreen(), 1);
    // Set without changing the mode, since the test needs the check mark and not the 8-bit screen.
    kx_dsp_g.colours256 = 1;
    kx_dsp_update_menu();
    send(PLAT_WM_COMMAND, KX_DSP_CMD_LANGUAGE + 1);
    ASSERT_EQ(plat_get_menu_string(bar(), 0, PLAT_MF_BYPOSITION), "&Jeu");
    EXPECT_TRUE(checked(51001));
    // The unmarked neighbours are tested as well, so that copying one mark onto every item would
    // fail.
    EXPECT_FALSE(checked(51002));
    EXPECT_TRUE(checked(51004));
    EXPECT_TRUE(greyed(51005));
    EXPECT_FALSE(greyed(51003));
    EXPECT_TRUE(plat_get_menu_state(bar(), 2, PLAT_MF_BYPOSITION) & PLAT_MF_GRAYED);
    EXPECT_FALSE(plat_get_menu_state(bar(), 1, PLAT_MF_BYPOSITION) & PLAT_MF_GRAYED);
    EXPECT_TRUE(checked(KX_DSP_CMD_256COLOURS));
    EXPECT_EQ(text(KX_DSP_CMD_FULLSCREEN), "&Fen\xc3\xaatre\tF4");
    EXPECT_TRUE(checked(KX_DSP_CMD_PRESET + 1));
    EXPECT_TRUE(checked(KX_DSP_CMD_LANGUAGE + 1));
    // The language check is the one mark that must move to the new item and not be copied.
    EXPECT_FALSE(checked(KX_DSP_CMD_LANGUAGE + 0));
}

TEST_F(MenuTest, UnknownLanguageOrMenuLeavesTheMenuAsItWas)
{
    start();
    plat_menu* before = bar();
    // Two different failures: 9 is no language id at all, while 4 is a valid id without a
    // registered menu. Each gives its own message, in this order, and the old menu stays on the
    // window.
    language = 9;
    kx_dsp_set_menu_language(&config);
    language = 4; // German: the program ships no such menu
    kx_dsp_set_menu_language(&config);
    EXPECT_EQ(bar(), before);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "Unsupported language");
    EXPECT_EQ(boxes.boxes[1].text, "Menu not found in the resource");
}

TEST_F(MenuTest, F4AndTheFullscreenItemToggleThroughAPostedAltEnter)
{
    start();
    const std::pair<unsigned, plat_wparam> ways[] = {{PLAT_WM_KEYDOWN, PLAT_VK_F4},
                                                     {PLAT_WM_COMMAND, KX_DSP_CMD_FULLSCREEN}};
    for (const auto& way : ways) {
        // Empties the queue, so that taken[0] below is the first message this key or command
        // posted.
        drain();
        ASSERT_EQ(kx_dsp_g.fullscreen, 0);
        send(way.first, way.second);
        EXPECT_EQ(kx_dsp_g.fullscreen, 0) << "only the posted Alt+Enter switches";
        const auto taken = drain();
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(taken[0], std::make_pair(unsigned(PLAT_WM_SYSKEYUP), plat_wparam(PLAT_VK_RETURN)));
        EXPECT_TRUE(has(taken, PLAT_WM_LBUTTONDOWN, 0));
        EXPECT_EQ(fullscreen, 1);
        EXPECT_EQ(active, 1);
        // Goes back to the window so that the second way starts from the same state as the first.
        send(PLAT_WM_SYSKEYUP, PLAT_VK_RETURN); // Alt+Enter back to the window
        EXPECT_EQ(fullscreen, 0);
    }
}

TEST_F(MenuTest, AltTabInFullScreenMinimisesIntoAWindow)
{
    start();
    send(PLAT_WM_SYSKEYUP, PLAT_VK_TAB); // in a window nothing happens
    drain();
    EXPECT_FALSE(plat_is_iconic(config.main_window));

    ASSERT_EQ(kx_dsp_hires_fullscreen(), 1);
    send(PLAT_WM_SYSKEYUP, PLAT_VK_TAB);
    // Full screen is left inside the handler, but the window becomes an icon only when the posted
    // messages are handled, hence the drain before the next check.
    EXPECT_EQ(fullscreen, 0);
    drain();
    EXPECT_TRUE(plat_is_iconic(config.main_window));
    EXPECT_EQ(kx_dsp_g.minimised, 1);

    send(PLAT_WM_SYSCOMMAND, PLAT_SC_RESTORE);
    EXPECT_EQ(kx_dsp_g.minimised, 0);
    EXPECT_EQ(active, 1);
}

TEST_F(MenuTest, MenuInASmallFullScreenModeSwitchesToTheDesktopSizeFirst)
{
    start();
    const kx_video_mode desktop = current();
    ASSERT_EQ(kx_dsp_lowres_fullscreen(), 1);
    ASSERT_EQ(current().width, 320);
    // Opening the menu stops the game and keeps full screen, but at the desktop's width and height
    // in 8 bits.
    send(PLAT_WM_ENTERMENULOOP, 0);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(current().width, desktop.width);
    EXPECT_EQ(current().height, desktop.height);
    EXPECT_EQ(current().depth, 8);
    EXPECT_EQ(kx_dsp_g.fullscreen, 1);
    // Stays 1 until the posted second ENTERMENULOOP has been handled; drain() delivers it and the
    // flag falls.
    EXPECT_EQ(kx_dsp_g.menu_switch, 1);
    EXPECT_TRUE(has(drain(), PLAT_WM_ENTERMENULOOP, 0)); // the loop is entered again at the larger size
    EXPECT_EQ(kx_dsp_g.menu_switch, 0);
}

TEST_F(MenuTest, DigitKeysResizeTheViewInFullScreenOnly)
{
    start();
    const int width = kx_dsp_g.view.buffer_width;
    send(PLAT_WM_KEYDOWN, '1');
    // Still in a window, so the key must leave the width alone.
    EXPECT_EQ(kx_dsp_g.view.buffer_width, width);

    ASSERT_EQ(kx_dsp_hires_fullscreen(), 1);
    const struct {
        unsigned key;
        int dw, dh;
    } keys[] = {{'1', -12, 0}, {'2', 12, 0}, {'3', 0, -12}, {'4', 0, 12}};
    for (const auto& k : keys) {
        // A view that already fills the mode cannot grow, as kx_dsp_resize refuses a step past the
        // limit. One step smaller on both axes leaves 12 pixels for '2' and '4'.
        send(PLAT_WM_KEYDOWN, '1'); // first room to grow
        send(PLAT_WM_KEYDOWN, '3');
        const int w = kx_dsp_g.view.buffer_width, h = kx_dsp_g.view.buffer_height;
        send(PLAT_WM_KEYDOWN, k.key);
        EXPECT_EQ(kx_dsp_g.view.buffer_width, w + k.dw) << char(k.key);
        EXPECT_EQ(kx_dsp_g.view.buffer_height, h + k.dh) << char(k.key);
    }
}

TEST_F(MenuTest, TwoHundredFiftySixColoursNeedsTheModeAtEightBits)
{
    start();
    const kx_video_mode desktop = current();
    const int eight = kx_dsp_find_mode(desktop.width, desktop.height, 8);
    ASSERT_GE(eight, 0);
    // Makes the lookup for this size at 8 bits fail without touching the driver; the width is put
    // back below for the second half.
    kx_dsp_g.modes[eight].width += 1; // the driver offers no such mode
    send(PLAT_WM_COMMAND, KX_DSP_CMD_256COLOURS);
    EXPECT_EQ(kx_dsp_g.colours256, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "This resolution isn't supported!");

    kx_dsp_g.modes[eight].width -= 1;
    send(PLAT_WM_COMMAND, KX_DSP_CMD_256COLOURS);
    EXPECT_EQ(kx_dsp_g.colours256, 1);
    EXPECT_EQ(current().depth, 8);
    EXPECT_TRUE(checked(KX_DSP_CMD_256COLOURS));
    send(PLAT_WM_COMMAND, KX_DSP_CMD_256COLOURS);
    EXPECT_EQ(current().depth, desktop.depth);
    EXPECT_FALSE(checked(KX_DSP_CMD_256COLOURS));
}

TEST_F(MenuTest, ActivationMinimiseAndRestoreKeepTheGameFlag)
{
    start();
    // The low word of wparam tells the activation and the high word whether the window is
    // minimised, so 1 << 16 sets the second alone.
    send(PLAT_WM_ACTIVATE, PLAT_WA_INACTIVE | (1u << 16)); // deactivated while minimised
    EXPECT_EQ(active, 0);
    send(PLAT_WM_ACTIVATE, PLAT_WA_ACTIVE);
    EXPECT_EQ(active, 1);
    send(PLAT_WM_SYSCOMMAND, PLAT_SC_MINIMIZE);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(kx_dsp_g.minimised, 1);
    drain();
    send(PLAT_WM_SYSCOMMAND, PLAT_SC_RESTORE);
    EXPECT_EQ(active, 1);
    // The answer 0 means the request was handled here, so the screen saver does not start over the
    // game.
    EXPECT_EQ(send(PLAT_WM_SYSCOMMAND, PLAT_SC_SCREENSAVE), 0);
    send(PLAT_WM_SYSCOMMAND, PLAT_SC_MAXIMIZE); // maximising means the low-res full screen
    // Maximising posts the low-res command; drain() both records and delivers it, and only then is
    // the screen 320 wide.
    EXPECT_TRUE(has(drain(), PLAT_WM_COMMAND, KX_DSP_CMD_LOWRES));
    EXPECT_EQ(current().width, 320);
}

TEST_F(MenuTest, DisplayChangeFollowsTheScreenButNotAnOvertakenMessage)
{
    start();
    const kx_video_mode desktop = current();
    drain();
    // Told of a mode the screen has already left: nothing happens.
    send(PLAT_WM_DISPLAYCHANGE, 8, plat_make_lparam(320, 200));
    EXPECT_EQ(current().width, desktop.width);
    // The screen changed behind the module's back: it follows.
    ASSERT_EQ(dd_set_display_mode(kx_dsp_g.dd, 800, 600, 16, 0, 0), DD_OK);
    drain();
    EXPECT_EQ(current().width, 800);
    EXPECT_EQ(current().height, 600);
    EXPECT_EQ(current().depth, 16);
}

} // namespace
