// Tests of the menu pages, the key delay, Escape, the score panel and the overlays, through the seam.
#include "play_menu.h"

#include "play_demos.h"
#include "play_hi_score.h"
#include "play_test_support.h"
#include "rules_levels.h"
#include "rules_step.h"

#include <string>
#include <vector>

namespace {

// Walks the menu pages, overlays and score panel by setting keys as pressed and reading back what
// was drawn, which state changed and which host calls were made. The fixture routes the host's
// volume, quit, help and full-screen calls to its own fields. pass() runs one turn of the main
// loop, and tap() adds a release and a cleared key delay, so a list of taps reads as a path
// through the pages. Tests start in a game through in_game() or in the attract loop through
// Demo_Init(), then check the globals or search the drawn list, which each pass empties first.
enum : int { ESC = 1, ENTER = 28, SPACE = 57, UP = 72, DOWN = 80, LEFT = 75, RIGHT = 77, KEY_Z = 44, KEY_P = 25 };

class Menu : public Play_Test {
protected:
    // The host callbacks read and write these two in place of a sound device. The volume tests
    // also store -1 for no device and -2 for switched off.
    int music_volume = 75, sound_volume = 75;
    // ticks_set starts at -1, so a recorded call shows even if it passed 0.
    int music_toggles = 0, quits = 0, helps = 0, ticks_set = -1;
    bool full = false;

    // The host callbacks capture nothing, so they reach the running test through current(). The
    // cast holds because they are installed only by this fixture's SetUp.
    static Menu* self() { return static_cast<Menu*>(current()); }
    void SetUp() override
    {
        // Must come first: the base sets current() and replaces play_host with an empty one, which
        // would wipe callbacks installed earlier.
        Play_Test::SetUp();
        menu = Menu_State{};
        attract = Attract_State{};
        level_table = Level_Table{};
        hi_scores_loaded = false;
        name_entry = Name_Entry{};
        // Needs the file layer and the fatal callback from the base SetUp, since the messages are
        // written to a file and loaded from it.
        load_messages();
        play_host.music_volume = [] { return self()->music_volume; };
        play_host.sound_volume = [] { return self()->sound_volume; };
        play_host.set_music_volume = [](int v) { self()->music_volume = v; };
        play_host.set_sound_volume = [](int v) { self()->sound_volume = v; };
        // Sets 40, a volume no volume case starts from, so a result of 40 can only mean that the
        // item switched the music on instead of stepping it.
        play_host.toggle_music = [] {
            ++self()->music_toggles;
            self()->music_volume = 40;
        };
        play_host.quit = [] { ++self()->quits; };
        play_host.show_help = [] { ++self()->helps; };
        play_host.fullscreen = [] { return self()->full; };
        play_host.toggle_fullscreen = [] { self()->full = !self()->full; };
        play_host.set_ticks = [](int t) { self()->ticks_set = t; };
        play_host.free_board_level = [] {};
        // As the score panel test reads them: height 7, width 30, then the sprite's left 4 and top
        // 3, the number's centre 19 and top 12, and its height 8, width 6 and advance 6.
        level_sprites[298] = {7, 30, {4, 3, 19, 12, 8, 6, 6, 0}};
        level_sprites[297] = {7, 30, {4, 26, 19, 35, 8, 6, 6, 0}};
        level_sprites[296] = {7, 24, {130, 3, 130, 12, 6, 6, 6, 6}};
        write("data\\demos.dat", "#LEVEL\\D.DEM\r\n");
        // The explicit length 13 is needed because the literal holds zero bytes; without it the
        // string would end at the first of them.
        write("LEVEL\\D.DEM", std::string("\x07\x01\0\0\0\x05\0\0\0\x00\0\0\0", 13) + std::string(5, '\0'));
    }

    // A game in play: level-start phase over, playback off.
    void in_game()
    {
        Game_Start(7, 1);
        game.level_start_phase = 0;
    }
    // One pass of the main loop around the overlays, with the key pressed during it.
    void pass(int key = -1, float elapsed = 1.0f)
    {
        if (key >= 0)
            press(key);
        // Leaves only this pass's output for find_text(), and makes pointers it returned before
        // this pass unusable.
        drawn.clear();
        Draw_Overlays(elapsed);
        Key_Delay_Update(elapsed);
        Check_Escape(elapsed);
        Clear_Game_Keys();
    }
    // A press, then the key delay cleared so the next press acts at once.
    void tap(int key)
    {
        pass(key);
        release_all();
        // Without this the delay started by one key would swallow the next tap of a path.
        game.key_delay = 0;
    }
    void taps(std::initializer_list<int> keys)
    {
        for (int k : keys)
            tap(k);
    }
};

// One path through the menu: attract picks the starting point, keys are tapped in order, and the
// rest is the state expected after the last tap.
struct Keys_Case {
    const char* name;
    bool attract;
    std::vector<int> keys;
    bool open;
    int page, cursor;
    bool paused;
};

TEST_F(Menu, KeyPressesAndThePageAndCursorTheyLeadTo)
{
    // The main page has items 0 to 5, so after Escape six Downs go 1, 2, 3, 4, 5 and back to 0.
    // The quit and end-game pages open on 5, the answer no, and move only between 4 and 5, so a
    // stray Enter ends nothing. Leaving a page puts the cursor back on the item that opened it, as
    // with 1 for preferences and 4 for sound and display. Space chooses an item just as Enter
    // does.
    const Keys_Case cases[] = {
        {"Escape in a game opens paused", false, {ESC}, true, MENU_MAIN, 0, true},
        {"Escape again resumes", false, {ESC, ESC}, false, MENU_MAIN, 0, false},
        {"any key in the attract loop opens unpaused", true, {KEY_Z}, true, MENU_MAIN, 0, false},
        {"down on the last item wraps to the first",
         false,
         {ESC, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN},
         true,
         0,
         0,
         true},
        {"up on the first wraps to the last", false, {ESC, UP}, true, MENU_MAIN, 5, true},
        {"quit opens on the answer no", false, {ESC, UP, ENTER}, true, MENU_QUIT, 5, true},
        {"up on item 4 of the quit page wraps to 5", false, {ESC, UP, ENTER, UP, UP}, true, MENU_QUIT, 5, true},
        {"no on the quit page", false, {ESC, UP, SPACE, ENTER}, true, MENU_MAIN, 5, true},
        {"the first item in a game asks to end it", false, {ESC, ENTER}, true, MENU_END_GAME, 5, true},
        {"no keeps the game", false, {ESC, ENTER, ENTER}, true, MENU_MAIN, 0, true},
        {"preferences", false, {ESC, DOWN, ENTER}, true, MENU_PREFERENCES, 0, true},
        {"preferences left by Escape", false, {ESC, DOWN, ENTER, ESC}, true, MENU_MAIN, 1, true},
        {"preferences left by their last item", false, {ESC, DOWN, ENTER, UP, ENTER}, true, MENU_MAIN, 1, true},
        {"any key leaves the high scores", false, {ESC, DOWN, DOWN, ENTER, KEY_Z}, true, MENU_MAIN, 2, true},
        {"sound and display", false, {ESC, DOWN, DOWN, DOWN, DOWN, ENTER}, true, MENU_SOUND_DISPLAY, 0, true},
        {"its back item", false, {ESC, UP, UP, ENTER, UP, ENTER}, true, MENU_MAIN, 4, true},
        {"the game type, classic chosen last", true, {KEY_Z, ENTER}, true, MENU_GAME_TYPE, 1, false},
        {"the game type's back item", true, {KEY_Z, ENTER, UP, ENTER}, true, MENU_MAIN, 0, false},
        {"the game type's cursor stays off its empty line",
         true,
         {KEY_Z, ENTER, UP, UP, UP},
         true,
         MENU_GAME_TYPE,
         1,
         false},
    };
    for (const Keys_Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the page, the pause and the last chosen game type of one
        // case must not reach the next.
        menu = Menu_State{};
        game = Game_State{};
        game_preferences = Game_Preferences{};
        if (c.attract)
            Demo_Init();
        else
            in_game();
        for (int k : c.keys)
            tap(k);
        EXPECT_EQ(menu.open, c.open);
        EXPECT_EQ(menu.page, c.page);
        EXPECT_EQ(menu.cursor, c.cursor);
        // paused is compared as a yes or no, whatever nonzero value the game stores.
        EXPECT_EQ(game.paused != 0, c.paused);
    }
}

// Item 0 of the main page changes its text with the mode: ending the game while one is in play,
// choosing a game type otherwise.
TEST_F(Menu, TheFirstItemIsMessageOneInAGameAndZeroInTheAttractLoop)
{
    in_game();
    tap(ESC);
    // A further pass without a key draws the menu as the tap left it.
    pass();
    ASSERT_NE(find_text("M1"), nullptr);
    EXPECT_EQ(find_text("M1")->top, 14);
    Demo_Init();
    // Opened by hand, so no key press has to be spent on it.
    menu.open = true;
    pass();
    EXPECT_NE(find_text("M0"), nullptr);
    EXPECT_EQ(find_text("M1"), nullptr);
}

TEST_F(Menu, PreferencesSwitchAndAreSavedWhenThePageIsLeft)
{
    in_game();
    // Escape, Down and the first Enter open the preferences with the cursor on item 0. The three
    // Enters that follow, with a Down between them, switch items 0, 1 and 2 from 1 to 0.
    taps({ESC, DOWN, ENTER, ENTER, DOWN, ENTER, DOWN, ENTER});
    EXPECT_EQ(game_preferences.Rotate_Clockwise, 0);
    EXPECT_EQ(game_preferences.Animated_Pieces, 0);
    EXPECT_EQ(game_preferences.Board_Floor, 0);
    EXPECT_TRUE(game.world_rebuild) << "the floor switch rebuilds the world";
    pass();
    EXPECT_NE(find_text("M45"), nullptr);
    EXPECT_NE(find_text("M37"), nullptr);
    EXPECT_TRUE(read("settings.ini").empty()) << "saved only when the page is left";
    // Escape goes back to the main page, and that step writes the settings file.
    tap(ESC);
    const std::string settings = read("settings.ini");
    EXPECT_NE(settings.find("Board_Floor=0"), std::string::npos) << settings;
}

TEST_F(Menu, VolumesStepByTenWithinTheirRangeAndSwitchOnWhenOff)
{
    // Enter goes round, from 100 to 0, while Left and Right stop at the ends: 95 becomes 100, not
    // 105, and 5 becomes 0, not -5. At -2 a key calls toggle_music, which sets 40 here, and at -1
    // there is nothing to change.
    const struct {
        const char* name;
        int volume;
        int key;
        int after;
    } cases[] = {
        {"Enter raises", 75, ENTER, 85},
        {"Enter at 100 gives 0", 100, ENTER, 0},
        {"Right at 100 does nothing", 100, RIGHT, 100},
        {"Right below 100 stops at 100", 95, RIGHT, 100},
        {"Left lowers", 100, LEFT, 90},
        {"Left at 5 stops at 0", 5, LEFT, 0},
        {"Left at 0 does nothing", 0, LEFT, 0},
        {"switched off: Enter switches on", -2, ENTER, 40},
        {"switched off: Left switches on", -2, LEFT, 40},
        {"no device: nothing", -1, ENTER, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        in_game();
        // Puts the cursor straight on item 0, the music volume, of the open page.
        menu = Menu_State{true, MENU_SOUND_DISPLAY, 0, 0};
        music_volume = c.volume;
        tap(c.key);
        EXPECT_EQ(music_volume, c.after);
        EXPECT_TRUE(menu.open);
        EXPECT_EQ(menu.page, MENU_SOUND_DISPLAY);
    }
    // Drops the samples recorded by the cases above, so the list compared below holds only those
    // of the next tap.
    sounds.clear();
    // Item 1 is the sound volume. Its step from 30 to 40 also plays sample 9 exactly once, which
    // lets the player hear the new level.
    menu = Menu_State{true, MENU_SOUND_DISPLAY, 1, 0};
    sound_volume = 30;
    tap(RIGHT);
    EXPECT_EQ(sound_volume, 40);
    EXPECT_EQ(sounds, std::vector<int>{9});
}

TEST_F(Menu, VolumeItemsShowTheirBarOrTheirState)
{
    in_game();
    menu = Menu_State{true, MENU_SOUND_DISPLAY, 2, 0};
    // The star replaces one of the ten dashes, at volume / 10 - 1 counted from 0: 100 gives 9, 50
    // gives 4 and 10 gives 0. Volume 5 would give -1 and is held at 0. Volumes 0, -1 and -2 show a
    // message of their own without a bar.
    const struct {
        int volume;
        const char* text;
    } cases[] = {{100, "M24 ---------*"},
                 {10, "M24 *---------"},
                 {5, "M24 *---------"},
                 {50, "M24 ----*-----"},
                 {0, "M25"},
                 {-1, "M57"},
                 {-2, "M58"}};
    for (const auto& c : cases) {
        music_volume = c.volume;
        pass();
        EXPECT_NE(find_text(c.text), nullptr) << c.volume;
    }
    // The display item names the current state, so M29 takes the place of M28.
    full = true;
    pass();
    EXPECT_NE(find_text("M29"), nullptr);
    EXPECT_EQ(find_text("M28"), nullptr);
}

TEST_F(Menu, ItemsAreCentredAndTheCursorLineCarriesTheMark)
{
    // Loads the whole table again with two real lengths in it, replacing the messages from SetUp.
    load_messages({{2, "PREFERENCES"}, {3, "A VERY LONG ITEM OF THE MENU"}});
    in_game();
    menu = Menu_State{true, MENU_MAIN, 1, 0};
    pass();
    const Drawn* item = find_text("PREFERENCES");
    ASSERT_NE(item, nullptr);
    // Eleven letters at the normal step of 12 span 120, over the limit of 115, so the step becomes
    // 115 / 10 = 11 and the letter width 11 + 2 = 13.
    EXPECT_EQ(item->width, 115 / 10 + 2) << "(11 - 1) x 12 passes 115";
    // Half the text's width left of the centre 79: 11 letters of step 11 are 121, halved to 60,
    // which gives 19.
    EXPECT_EQ(item->left, 79 - 11 * 11 / 2);
    // Item 1 lies one row of 16 below the first item at 14.
    EXPECT_EQ(item->top, 14 + 16);
    EXPECT_EQ(item->tint, 0) << "under the cursor";
    EXPECT_EQ(item->blend, 0);
    const Drawn* longer = find_text("A VERY LONG ITEM OF THE MENU");
    ASSERT_NE(longer, nullptr);
    // 28 characters have 27 gaps: 115 / 27 = 4, and 2 more make a width of 6.
    EXPECT_EQ(longer->width, 115 / 27 + 2) << "drawn smaller, not cut";
    EXPECT_EQ(longer->tint, 7);
    EXPECT_EQ(longer->blend, 2);
    int marks = 0;
    for (const Drawn& d : drawn)
        if (d.sprite == 100) {
            ++marks;
            // The same half width of 60 is taken from 65, so the mark stands at 5, always 14 left
            // of the text it points to.
            EXPECT_EQ(d.left, 65 - 11 * 11 / 2);
            EXPECT_EQ(d.top, 30);
            EXPECT_TRUE(d.mirror_x);
        }
    EXPECT_EQ(marks, 1);
}

// Uses pass() and not tap(), because tap() clears the key delay that is measured here.
TEST_F(Menu, AHeldEscapeActsAgainOnlyAfterTheKeyDelay)
{
    in_game();
    int opened_or_closed = 0;
    bool was_open = false;
    int passes = 0;
    // The bound of 200 passes ends the loop with a failed check if the menu stops reacting.
    for (; passes < 200 && opened_or_closed < 3; ++passes) {
        pass(ESC); // held: the window repeats it every pass
        if (menu.open != was_open) {
            ++opened_or_closed;
            was_open = menu.open;
            // The menu reads the delay before the pass counts it down: 51 passes inside, then 26 outside
            // where it counts twice a pass.
            const int expected[] = {0, 52, 52 + 25};
            // The count was just raised and the loop stops at three, so the index stays within 0
            // to 2.
            EXPECT_EQ(passes, expected[opened_or_closed - 1]) << opened_or_closed;
        }
    }
    EXPECT_EQ(opened_or_closed, 3);
}

TEST_F(Menu, AnUntouchedMenuInTheAttractLoopClosesAfterAThousandTicks)
{
    Demo_Init();
    tap(KEY_Z);
    ASSERT_TRUE(menu.open);
    int passes = 0;
    // The bound of 2000 keeps a menu that never closes from hanging the test.
    while (menu.open && passes < 2000) {
        pass(-1, 10.0f);
        ++passes;
    }
    EXPECT_FALSE(menu.open);
    EXPECT_EQ(passes, 100) << "1000 ticks of 10 a pass";
    EXPECT_FALSE(game.paused);
}

TEST_F(Menu, TheGameTypeStartsANewGame)
{
    Demo_Init();
    // The page opens on item 1, the classic set chosen last. Down and Enter take the larger set,
    // so the size is 17 and the choice is kept in Extended_Set.
    taps({KEY_Z, ENTER, DOWN, ENTER});
    EXPECT_FALSE(menu.open);
    EXPECT_FALSE(demo.playback);
    EXPECT_EQ(game.set_size, 17);
    EXPECT_EQ(game_preferences.Extended_Set, 1);
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(ticks_set, 1);

    game_preferences.Game_Version = 0; // the set is fixed: the first item starts at once
    Demo_Init();
    // One Enter less than above: no game type page comes between, and the set of 7 also puts
    // Extended_Set back to 0.
    taps({KEY_Z, ENTER});
    EXPECT_FALSE(menu.open);
    EXPECT_EQ(game.set_size, 7);
    EXPECT_EQ(game_preferences.Extended_Set, 0);
}

TEST_F(Menu, EndingAGameReturnsToTheAttractLoopWithTheMenuOpen)
{
    in_game();
    // Forgets any music recorded while the game started, so the list below holds only what ending
    // it plays.
    music.clear();
    // The question opens on no, item 5; Up moves to yes, item 4, before Enter.
    taps({ESC, ENTER, UP, ENTER});
    EXPECT_TRUE(demo.playback);
    EXPECT_TRUE(menu.open);
    EXPECT_EQ(menu.page, MENU_MAIN);
    EXPECT_EQ(music, std::vector<std::string>{"SND\\DEMOS.S3M"});
    // From item 0, Up wraps to item 5 and Enter opens the quit question on no. Up and Enter then
    // answer yes, which reaches the host's quit.
    taps({UP, ENTER, UP, ENTER});
    EXPECT_EQ(quits, 1);
}

TEST_F(Menu, TheScorePanelIsDrawnFromTheLevelsSprites)
{
    in_game();
    game.score = 12345;
    game.lines_left = 7;
    game.piece.preview = 1; // the bar
    game.text_timer = 5;
    std::snprintf(game.text, sizeof game.text, "150 POINTS");
    Draw_Hud();
    const Drawn* score = find_text("12345");
    ASSERT_NE(score, nullptr);
    // Five digits of 6 are 30 wide; half of that left of the centre 19 gives 4.
    EXPECT_EQ(score->left, 19 - 5 * 6 / 2);
    EXPECT_EQ(score->top, 12);
    EXPECT_EQ(score->height, 8);
    EXPECT_EQ(score->width, 6);
    EXPECT_EQ(score->advance, 6);
    const Drawn* lines = find_text("7");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->left, 19 - 3);
    EXPECT_EQ(lines->top, 35);
    // Ten characters centred on 80, each counting 3 for its half: the text starts at 50.
    EXPECT_EQ(find_text("150 POINTS")->left, 80 - 3 * 10);
    std::vector<std::pair<double, double>> blocks;
    for (const Drawn& d : drawn) {
        if (d.sprite == 298) {
            EXPECT_TRUE(d.left == 4 && d.top == 3 && d.height == 7 && d.width == 30);
        }
        // Piece 1 is drawn with sprite 2 and piece 12 below with sprite 13, one above the piece
        // number.
        if (d.sprite == 2)
            blocks.push_back({d.left, d.top});
    }
    EXPECT_EQ(blocks.size(), 4u) << "the bar's four cells";

    drawn.clear();
    game_preferences.Animated_Pieces = 0;
    game.piece.preview = 12; // the bomb keeps its sprite
    Draw_Hud();
    int bombs = 0;
    for (const Drawn& d : drawn)
        bombs += d.sprite == 13;
    EXPECT_EQ(bombs, 1);

    // The panel takes its layout from the level's sprites, so a missing one is reported as fatal
    // with its number.
    level_sprites.erase(297);
    Draw_Hud();
    EXPECT_EQ(fatals, std::vector<std::string>{"you must define sprite number 297 (pellets word)"});
}

TEST_F(Menu, BannerPauseAndCaptions)
{
    in_game();
    game.level_start_phase = 1;
    game.level = 12;
    pass();
    EXPECT_NE(find_text("M22 12"), nullptr);
    // Six characters of 8 centred on 80 start at 56.
    EXPECT_EQ(find_text("M22 12")->left, 80 - 6 * 8 / 2);
    game.world = 3;
    pass();
    EXPECT_NE(find_text("M54 3"), nullptr);
    game.level_start_phase = 0;
    pass(KEY_P);
    release_all();
    EXPECT_EQ(find_text("M18"), nullptr);
    // Set by hand, so the caption is tested apart from the key that pauses.
    game.paused = 1;
    pass();
    EXPECT_NE(find_text("M18"), nullptr);
    // Without this the delay left by the first press could hide the second one.
    game.key_delay = 0;
    pass(KEY_P);
    EXPECT_FALSE(game.paused) << "the pause key ends a pause";

    Demo_Init();
    level_sprites[159] = {8, 26, {4, 104, 0, 0, 0, 0, 0, 0}};
    pass();
    // Set against the right edge: three characters of 6 end at 155, so the text starts at 137.
    EXPECT_EQ(find_text("M19")->left, 155 - 6 * 3);
    EXPECT_EQ(find_text("M20")->top, 108);
    EXPECT_EQ(find_text("M20")->tint, 7);
    EXPECT_EQ(find_text("M12345"), nullptr) << "no panel in the attract loop";
    bool mark = false;
    for (const Drawn& d : drawn)
        mark = mark || (d.sprite == 159 && d.left == 4 && d.top == 104);
    EXPECT_TRUE(mark);
}

TEST_F(Menu, AStillBoardCountsDownAndTheNextEntryStarts)
{
    // The first entry shows a still board for 5 ticks and the second is a demonstration, so the
    // change from one to the other can be seen.
    write("data\\demos.dat", "$005 level\\s.def\r\n#LEVEL\\D.DEM\r\n");
    // Reports the board as loaded, since no level file exists in the temporary directory.
    play_host.load_board_level = [](const char*, const char*) { return true; };
    Demo_Init();
    ASSERT_EQ(attract.still_board_timer, 5.0f);
    pass(-1, 2.0f);
    EXPECT_EQ(find_text("M19"), nullptr) << "no first caption over a still board";
    EXPECT_NE(find_text("M20"), nullptr);
    pass(-1, 2.0f);
    // The timer goes 5, 3, 1 and then stops at 0 instead of -1.
    pass(-1, 2.0f); // runs out: the demonstration starts
    EXPECT_EQ(attract.still_board_timer, 0.0f);
    EXPECT_EQ(demo.steps, 5);
}

TEST_F(Menu, AGameOverWithAGoodScoreTakesANameAndReturnsToTheAttractLoop)
{
    in_game();
    game.score = 5000;
    // The name is not asked for at once: the loop below counts 100 passes of one tick before the
    // entry begins.
    Game_Over();
    int passes = 0;
    while (!game.name_entry_active && passes < 200) {
        pass();
        ++passes;
    }
    ASSERT_TRUE(game.name_entry_active);
    EXPECT_EQ(passes, 100);
    // The keys go to the name entry, so Escape must not open the menu here. Together they leave
    // the name BAA.
    for (int k : {UP, ESC, SPACE, SPACE, SPACE}) {
        tap(k);
        EXPECT_FALSE(menu.open) << "Escape and the menu wait for the name";
    }
    tap(ENTER);
    EXPECT_FALSE(game.name_entry_active);
    EXPECT_TRUE(menu.open);
    EXPECT_TRUE(demo.playback);
    // The name follows the first four bytes of the file. The length 4 makes the closing zero byte
    // part of the comparison.
    EXPECT_EQ(read(kHiScoreFile).substr(4, 4), std::string("BAA\0", 4));
}

TEST_F(Menu, AGameOverWithALowScoreReturnsAtOnce)
{
    in_game();
    game.score = 50;
    Game_Over();
    // The same wait of 100 ticks as with a good score, but it ends in the attract loop without a
    // name entry.
    for (int i = 0; i < 100; ++i)
        pass();
    EXPECT_FALSE(game.name_entry_active);
    EXPECT_TRUE(menu.open);
    EXPECT_TRUE(demo.playback);
    EXPECT_FALSE(hi_scores_loaded);
    EXPECT_TRUE(read(kHiScoreFile).empty()) << "nothing written";
}

} // namespace
