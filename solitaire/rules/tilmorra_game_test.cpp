// Tests of the two-player and Rivers games and the layout commands.
#include "tilmorra_game.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modes_test_support.h"

namespace tilmorra {
namespace {

// Drives the game through a fixture's recording view and faked keys, mostly by placing a few tiles
// by hand and then calling the same entry points as the form: timer ticks, clicks and menu
// commands. Results are read back from the game's public state and from the boxes, panels and
// redraw areas the view recorded. For the two-player tests the keyboard is chosen first, because
// KeyMap is all zero until then. The dealt board is then cleared, so that the tiles a test places
// are the only ones in play.
class TwoPlayerTest : public ::testing::Test, public ModesFixture {
protected:
    void SetUp() override
    {
        game.SelectKeyboard(0);
        game.New2playergame1Click();
        ClearBoard();
        view.cursorAreas.clear();
    }
    // One timer tick with these keys held (indexes of KeyMap).
    void Tick(std::initializer_list<int> keyIndexes)
    {
        keys.Held.clear();
        for (int k : keyIndexes)
            keys.Held.insert(game.KeyMap[k]);
        game.Temps();
    }
};

// Keypad digit n is 0x60 + n, which read as a character is a small letter: 8 gives 0x68, 'h', and
// 5 gives 0x65, 'e'. Capitals are the letter keys, so the two strings differ just where A/Q and
// W/Z change places.
TEST(KeyTables, CodesSpellTheTwoLayouts)
{
    auto text = [](const KeyTable& t) { return std::string(t.begin(), t.end()); };
    EXPECT_EQ(text(QwertyKeys), "hfdbAWEDXZSe");
    EXPECT_EQ(text(AzertyKeys), "hfdbQZEDXWSe");
}

TEST(GameSettings, TheGameTakesItsPartInOneCallAndGivesItBack)
{
    ModesFixture f;
    const std::filesystem::path layout = std::filesystem::temp_directory_path() / "settings_test_kept.lay";
    // The temporary stream closes at the end of this statement, so the file exists before
    // ApplySettings looks for it. Its single character is no valid layout: the path is kept
    // because the file is there, whatever it holds.
    std::ofstream(layout) << "x";
    struct Case {
        std::string file;
        bool kept;
    } cases[] = {{layout.string(), true}, {"/nonexistent/gone.lay", false}, {"", false}};
    for (const Case& c : cases) {
        TlxSettings set;
        set.NeverWarn = true;
        set.BoardNumber = kBeatle;
        set.LastLoadedLayout = c.file;
        set.KeyboardLayout = 1;
        f.game.ApplySettings(set);
        EXPECT_TRUE(f.game.NeverWarn);
        EXPECT_EQ(f.game.BoardNumber, kBeatle);
        EXPECT_EQ(f.game.LastLoadedLayout, c.kept ? c.file : "") << c.file;
        EXPECT_EQ(f.game.KeyMap, AzertyKeys);
        // Starts from the defaults, where NeverWarn is false, so a true value below must have been
        // written by StoreSettings.
        TlxSettings back;
        f.game.StoreSettings(back);
        EXPECT_TRUE(back.NeverWarn);
        EXPECT_EQ(back.BoardNumber, kBeatle);
        EXPECT_EQ(back.LastLoadedLayout, f.game.LastLoadedLayout);
        EXPECT_EQ(back.Highlight, TlxSettings{}.Highlight) << "the form's options are not the game's";
    }
    std::filesystem::remove(layout);
}

TEST_F(TwoPlayerTest, CursorsWrapAroundTheBoard)
{
    struct Case {
        TileCell start;
        int key;
        int x, y;
    };
    // Both edges belong to the range, x 0..34 and y 0..20, but the wrap adds or subtracts 34 or
    // 20. Left from 0 gives -1 + 34 = 33, and right from 34 gives 35 - 34 = 1; likewise up from 0
    // gives 19 and down from 20 gives 1. The last case is an ordinary step with the second "up"
    // key.
    const Case cases[] = {
        {{0, 5, 1}, kP1Left, 33, 5},    {{34, 5, 1}, kP1Right, 1, 5}, {{5, 0, 1}, kP1Up, 5, 19},
        {{5, 20, 1}, kP1DownToo, 5, 1}, {{7, 7, 1}, kP1UpToo, 7, 6},
    };
    Place(1, 30, 18, 1); // keeps the game from being over
    Place(5, 2, 2, 1);
    for (const Case& c : cases) {
        game.CursorPos[0] = c.start;
        Tick({c.key});
        EXPECT_EQ(game.CursorPos[0].x, c.x) << c.start.x << "," << c.start.y;
        EXPECT_EQ(game.CursorPos[0].y, c.y) << c.start.x << "," << c.start.y;
    }
    game.CursorPos[1] = {0, 0, 1};
    // Two directions held in one tick both count, so the cursor moves diagonally and wraps on both
    // axes at once.
    Tick({kP2Left, kP2Up});
    EXPECT_EQ(game.CursorPos[1], (TileCell{33, 19, 1}));
}

TEST_F(TwoPlayerTest, CursorClimbsToTheHighestLevelAroundIt)
{
    Place(1, 10, 10, 1);
    Place(5, 10, 10, 2);
    Place(9, 11, 9, 3);
    Place(141, 30, 18, 1); // one move elsewhere, so the board is no dead end
    Place(142, 26, 18, 1);
    game.CursorPos[0] = {9, 10, 1}; // moves right onto (10, 10): level 3 at (11, 9) is near
    game.CursorPos[1] = {20, 10, 5};
    Tick({kP1Right, kP2Left});
    EXPECT_EQ(game.CursorPos[0], (TileCell{10, 10, 3}));
    EXPECT_EQ(game.CursorPos[1], (TileCell{19, 10, 1})); // over empty board: level 1
    // The redraw covers the old and the new hand of each player.
    ASSERT_EQ(view.cursorAreas.size(), 2u);
    // With the large window's offset the old tile area is (170, 198 + 12) to (216, 266) and the
    // new one (202, 198) to (248, 254), so the union runs from (170, 198) to (248, 266). Redrawing
    // the new place alone would leave part of the old hand on the board.
    EXPECT_EQ(view.cursorAreas[0], UnionRect(DrawnTileRect(9, 10, 1, true), DrawnTileRect(10, 10, 3, true)));
    EXPECT_EQ(view.panels[kPanelMessage], "Player 1 : 0 / Player 2 : 0");
}

TEST_F(TwoPlayerTest, PlayerTwoPicksFirstAndScores)
{
    // Tiles 1, 2 and 3 share a group; both players hold tile 1 and aim at tile 2.
    Place(1, 4, 4, 1);
    Place(2, 10, 4, 1);
    Place(3, 20, 4, 1);
    Place(5, 30, 4, 1);
    Place(141, 30, 18, 1); // a move remains, so the status bar keeps the scores
    Place(142, 26, 18, 1);
    game.Picks = {1, 0, 1, 0};
    game.CursorPos[0] = game.CursorPos[1] = {10, 4, 1};
    // Both pick keys fall in the same tick, so the order in which the players are served decides
    // who gets tile 2.
    Tick({kP1Pick, kP2Pick});
    EXPECT_EQ(game.PlayerScores[1], 100);
    EXPECT_EQ(game.PlayerScores[0], 0);
    EXPECT_FALSE(game.TilePos[1].OnBoard());
    EXPECT_FALSE(game.TilePos[2].OnBoard());
    // Player 1's pick of the removed tile is gone, so tile 3 starts a new pair.
    EXPECT_EQ(game.Picks[0], 0);
    game.CursorPos[0] = {20, 4, 1};
    Tick({kP1Pick});
    EXPECT_EQ(game.Picks[0], 3);
    EXPECT_TRUE(game.TilePos[3].OnBoard());
    EXPECT_EQ(view.panels[kPanelMessage], "Player 1 : 0 / Player 2 : 100");
}

TEST_F(TwoPlayerTest, NonAnchorCellPicksNothingAndUnknownKeyboardIsDead)
{
    Place(1, 4, 4, 1);
    Place(2, 10, 4, 1);
    // A tile covers 2 x 2 cells, so (5, 5) lies on tile 1, but the tile is anchored at (4, 4) and
    // a pick counts at the anchor only.
    game.CursorPos[0] = {5, 5, 1};
    Tick({kP1Pick});
    EXPECT_EQ(game.Picks[0], 0);
    game.SelectKeyboard(5);
    game.CursorPos[0] = {4, 4, 1};
    // 'S' is the Qwerty pick key and 0 is what each entry of a dead table holds; neither may act,
    // even with code 0 reported as down. Tick() is bypassed because it would take its codes from
    // the dead table.
    keys.Held = {'S', 0};
    game.Temps();
    EXPECT_EQ(game.Picks[0], 0);
    EXPECT_EQ(view.cursorAreas.size(), 2u); // only the first tick stepped (one area per player)
}

TEST_F(TwoPlayerTest, DeadEndAsksOnceThenShufflesWithTheTimerOff)
{
    // A single stack: only its top is ever free, so no shuffle can find a move.
    Place(1, 10, 10, 1);
    Place(5, 10, 10, 2);
    Place(2, 10, 10, 3);
    Place(6, 10, 10, 4);
    game.Temps();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, "No more moves ! Press Return to shuffle automatically.");
    EXPECT_EQ(view.boxes[0].caption, "Tilmorra Master 1.0");
    // The box records the timer state at the moment it was shown: off during the box, on again
    // after it.
    EXPECT_FALSE(view.boxes[0].timerOn);
    EXPECT_TRUE(view.timerOn);
    EXPECT_GT(random.Draws, 0); // the shuffle ran
    // The deal and the tile count are unchanged since the failed shuffle, so further ticks must
    // not bring the box back.
    game.Temps();
    game.Temps();
    EXPECT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.panels[kPanelMessage], "SORRY, NO MORE MOVES !!");
}

TEST_F(TwoPlayerTest, DrawGameEndsWithEqualScores)
{
    Place(1, 4, 4, 1);
    Place(2, 10, 4, 1);
    game.Picks = {1, 0, 0, 0};
    game.CursorPos[0] = {10, 4, 1};
    // Player 2's score is preset, so the 100 points for the last pair bring player 1 level.
    game.PlayerScores[1] = 100;
    Tick({kP1Pick}); // player 1 takes the last pair: 100 each
    ASSERT_FALSE(view.boxes.empty());
    EXPECT_EQ(view.boxes.back().text, "DRAW GAME !");
}

class RiversTest : public ::testing::Test, public ModesFixture {};

TEST_F(RiversTest, DealFillsTheGridOfEightyFourSlots)
{
    game.NewArcadeTilmorraGame1Click();
    EXPECT_TRUE(game.RiversMode);
    EXPECT_EQ(game.TilesLeft, 84);
    EXPECT_EQ(game.TilesDealt, 84);
    // 14 even columns (4..30) times 6 odd rows (5..15) make 84 slots. The range checks alone would
    // let two tiles share a slot; 84 distinct positions rule that out.
    std::set<std::pair<int, int>> seen;
    for (int n = 1; n <= 84; ++n) {
        const TileCell p = game.TilePos[n];
        EXPECT_EQ(p.level, 1);
        EXPECT_TRUE(p.x % 2 == 0 && p.x >= 4 && p.x <= 30) << n;
        EXPECT_TRUE(p.y % 2 == 1 && p.y >= 5 && p.y <= 15) << n;
        seen.insert({p.x, p.y});
    }
    EXPECT_EQ(seen.size(), 84u);
    for (int n = 85; n <= 144; ++n)
        EXPECT_FALSE(game.TilePos[n].OnBoard());
    game.Temps();
    EXPECT_EQ(view.panels[kPanelMoves], "--");
    // A hint in a Rivers game adds no penalty.
    game.Hint();
    EXPECT_EQ(game.Malus, 0);
}

TEST_F(RiversTest, PairsSideBySideGoAndBlockedPairsStay)
{
    game.NewArcadeTilmorraGame1Click();
    // A full block with tiles 1 and 2 (one group) in its middle and tile 9 between them.
    ClearBoard();
    std::vector<int> others;
    for (int n = 3; n <= 84; ++n)
        if (n != 9)
            others.push_back(n);
    std::size_t next = 0;
    for (int x = 4; x <= 30; x += 2)
        for (int y = 5; y <= 15; y += 2) {
            // 0 stands for "any other tile": the 81 numbers in others plus tiles 1, 9 and 2 fill
            // the 84 slots, with those three side by side in row 9.
            const int n = y != 9 ? 0 : x == 10 ? 1 : x == 12 ? 9 : x == 14 ? 2 : 0;
            Place(n != 0 ? n : others[next++], x, y, 1);
        }
    ASSERT_EQ(game.TilesLeft, 84);
    view.tiles[{1, 1}] = 1;
    view.tiles[{2, 2}] = 2;
    game.ChoisitPai(MouseButton::Left, 1, 1, 0, 0);
    game.ChoisitPai(MouseButton::Left, 2, 2, 0, 0);
    EXPECT_TRUE(game.TilePos[1].OnBoard());
    EXPECT_EQ(game.Picks[0], 2); // the second pick became the first
    // Without tile 9 the two face each other across an empty cell.
    game.RemoveTile(9);
    // The count is lowered by hand to match the 83 tiles now on the board. Tile 2 is still the
    // first pick, so one click on tile 1 completes the pair.
    --game.TilesLeft;
    game.ChoisitPai(MouseButton::Left, 1, 1, 0, 0);
    EXPECT_FALSE(game.TilePos[1].OnBoard());
    EXPECT_FALSE(game.TilePos[2].OnBoard());
}

class LayoutCommandTest : public ::testing::Test, public ModesFixture {
protected:
    // The test's name keeps the directories of different tests apart. GoogleTest builds a new
    // fixture for each test while that test is current, which is why current_test_info() can be
    // used in a member initializer.
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() /
        ("tilmorra_layouts_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir_); }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string WriteFile(const std::string& name, const std::string& text)
    {
        const auto path = (dir_ / name).string();
        // Binary mode keeps line ends as given on every platform, and the stream is closed before
        // the path is returned, so the game reads the complete file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(LayoutCommandTest, NoticeShowsOnceAndKeepsTheBoard)
{
    game.ResetGame();
    const auto deal = game.DealCount;
    game.SelectBlock();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].caption, "And now for something completely different.");
    EXPECT_EQ(view.boxes[0].text,
              "You selected a new layout. Please note that you will have to start a new game before "
              "the changes take effect.");
    EXPECT_EQ(view.panels[kPanelMessage], "Layout DEEP WELL selected.");
    EXPECT_EQ(game.BoardNumber, kDeepWell);
    EXPECT_EQ(view.layoutCheck, kDeepWell);
    // This is a real change of layout, but Warned is already set, so no second notice appears; the
    // running deal stays as well.
    game.SelectBeatle();
    EXPECT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(game.DealCount, deal);
    // The layout already chosen: nothing at all.
    view.panels.clear();
    game.SelectBeatle();
    EXPECT_TRUE(view.panels.empty());
}

TEST_F(LayoutCommandTest, CheckedOptionDealsAtOnceOnlyWhileRunning)
{
    game.NeverWarn = true;
    game.SelectTheater(); // stopped at start: only the selection
    EXPECT_EQ(game.DealCount, 0u);
    game.ResetGame();
    game.LastRank = 3;
    game.SelectTraditional();
    // The count goes from 1 for ResetGame to 2 here, then to 3 for the Rivers game and 4 for the
    // last selection, which deals although the game is stopped.
    EXPECT_EQ(game.DealCount, 2u);
    EXPECT_EQ(game.LastRank, 0);
    EXPECT_TRUE(view.boxes.empty());
    game.NewArcadeTilmorraGame1Click();
    game.Stop();
    game.SelectBeatle(); // a Rivers board comes again whatever the state
    EXPECT_EQ(game.DealCount, 4u);
    EXPECT_EQ(game.TilesLeft, 84);
}

TEST_F(LayoutCommandTest, LoadsAGoodFileAndRefusesADamagedOne)
{
    LayoutFile good{"Pyramid", *BuiltinLayouts(kArena)};
    const auto goodPath = WriteFile("good.lay", FormatLayoutFile(good));
    view.filesToChoose = {goodPath};
    game.LoadlayoutClick();
    EXPECT_EQ(game.BoardNumber, kExternalLayout);
    EXPECT_EQ(game.LayoutName, "Pyramid");
    EXPECT_EQ(game.LayoutCells, good.Cells);
    EXPECT_EQ(game.LastLoadedLayout, goodPath);
    EXPECT_EQ(view.panels[kPanelMessage], "Layout PYRAMID selected.");

    std::string text = FormatLayoutFile(LayoutFile{"Broken", *BuiltinLayouts(kBeatle)});
    // Removes 8 characters but leaves the last two in place. The refused file must leave name,
    // cells, remembered path and status bar as the good file set them.
    text.erase(text.size() - 10, 8); // line 3 short
    view.filesToChoose = {WriteFile("broken.lay", text)};
    view.panels.clear();
    game.LoadlayoutClick();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_NE(view.boxes[0].text.find("is damaged"), std::string::npos);
    EXPECT_EQ(game.LayoutName, "Pyramid");
    EXPECT_EQ(game.LayoutCells, good.Cells);
    EXPECT_EQ(game.LastLoadedLayout, goodPath);
    EXPECT_TRUE(view.panels.empty());
}

TEST_F(LayoutCommandTest, MissingOrRefusedFileAtStartFallsBackToTraditional)
{
    game.BoardNumber = kExternalLayout;
    game.LastLoadedLayout = (dir_ / "gone.lay").string();
    game.LoadlayoutClick(true);
    // A remembered path is tried without a dialog, even when the file is gone.
    EXPECT_EQ(view.fileDialogs, 0);
    EXPECT_EQ(game.BoardNumber, kTraditional);

    game.BoardNumber = kExternalLayout; // as read from the settings, LayoutCells still empty
    game.LastLoadedLayout = WriteFile("other.lay", "Some other file\r\n");
    game.LoadlayoutClick(true);
    // One box over both calls: the missing file falls back silently, while the refused one is
    // reported.
    EXPECT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(game.BoardNumber, kTraditional);
}

} // namespace
} // namespace tilmorra
