// Tests of the solitaire's game flow against a fake main form.
#include "game.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "rules_test_support.h"

namespace tilmorra {
namespace {

// Records what the game asks of the form; its redraw runs the end of game as the real one does.
class FakeView final : public SolitaireView {
public:
    // Set by the GameTest constructor once the game exists, since the game itself needs the view
    // first. FullRedraw() uses it without a null check, so a view on its own must not be asked to
    // redraw.
    SolitaireGame* game = nullptr;
    // These counters run from the fixture's construction and are not reset by a deal. A test that
    // deals first must compare against a saved count, as RightClickClearsPicksAndHint does.
    int fullRedraws = 0, hides = 0, backgrounds = 0, repaints = 0, hallPanels = 0;
    // Kept in call order with repeats, so a test can check the redraw sequence as well as the set
    // of tiles.
    std::vector<int> redrawnTiles;
    // Holds the last text per panel. Reading a panel that was never written yields an empty
    // string, so an expected "" can't tell "cleared" from "never set".
    std::map<int, std::string> panels;
    bool pauseCaptions = false;
    struct Box {
        std::string text, caption;
    };
    std::vector<Box> boxes;
    bool showMoves = true, showTime = true, enableHall = true;
    int hit = 0;
    // {-1, -1} stands for "not asked": a test puts it back before a click to prove that the game
    // didn't look up a tile at all.
    std::pair<int, int> lastHitPoint{-1, -1};
    // Seconds of the tenth rank. A total has to be below it to enter the hall: 299 gets in, 840
    // does not.
    int rank10Time = 840;
    struct HallEntry {
        int board, total, malus;
    };
    std::vector<HallEntry> hallEntries;
    int rankToReturn = 1;
    int rankDialogs = 0;
    std::vector<std::string> order; // boxes and dialogs in the order shown

    void FullRedraw() override
    {
        // The order matters: the empty board must be marked finished before Finished is read.
        // EndOfGame() leaves EndShown set, so later redraws don't show the result again.
        ++fullRedraws;
        game->MarkFinishedIfEmpty();
        if (game->BoardHidden() && game->Finished && !game->EndShown)
            game->EndOfGame();
    }
    void RedrawTile(int n) override { redrawnTiles.push_back(n); }
    void DrawBackgroundToBuffer() override { ++backgrounds; }
    void HideBoard() override { ++hides; }
    void RepaintAndProcessMessages() override { ++repaints; }
    void SetStatusText(int panel, const std::string& text) override { panels[panel] = text; }
    void SetPauseCaptions(bool paused) override { pauseCaptions = paused; }
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        boxes.push_back({text, caption});
        order.push_back("box");
    }
    bool ShowMovesLeftChecked() override { return showMoves; }
    void SetShowMovesLeftChecked(bool checked) override { showMoves = checked; }
    bool ShowTimeLeftChecked() override { return showTime; }
    bool EnableHallChecked() override { return enableHall; }
    int TileAt(int px, int py) override
    {
        // The point is recorded but doesn't influence the answer. A test chooses the tile through
        // `hit` and checks the coordinates separately.
        lastHitPoint = {px, py};
        return hit;
    }
    int HallRank10Time(int) override { return rank10Time; }
    int AddHall(int board, int total, int malus) override
    {
        hallEntries.push_back({board, total, malus});
        return rankToReturn;
    }
    void RedrawHallPanel() override { ++hallPanels; }
    void ShowRankReached() override
    {
        ++rankDialogs;
        order.push_back("rank");
    }
};

// Common fixture: a real game on a fake view, a hand-driven clock and a scripted random source.
// Tests start from Deal() for a full board or Lay() for a small one with known moves, then act
// through Click() and TickAt().
class GameTest : public ::testing::Test {
protected:
    GameTest() : game(view, ticks, random) { view.game = &game; }

    // Deals Traditional and returns a free matching pair, a free tile of another group and a blocked tile.
    void Deal()
    {
        // The base for TickAt() is taken from the game's own start tick, so the helper stays right
        // whatever the fake clock showed at the deal.
        game.BeginGame();
        dealTick = game.StartTick;
        // Refreshes the free list, its count and MovesLeft, which the searches below read.
        game.IsItFree();
        ASSERT_GT(game.MovesLeft, 0) << "the fixed deal should offer a move";
        // FreeList is used from index 1, so k stops one short of FreeCount to keep k + 1 inside
        // the list. The search takes the first two neighbours of one group.
        for (int k = 1; k < game.FreeCount; ++k)
            if (SameGroup(game.FreeList[k], game.FreeList[k + 1])) {
                pairA = game.FreeList[k];
                pairB = game.FreeList[k + 1];
                break;
            }
        // No break here: the last free tile that doesn't match pairA wins. The same goes for the
        // blocked tile below.
        for (int k = 1; k <= game.FreeCount; ++k)
            if (!SameGroup(game.FreeList[k], pairA))
                other = game.FreeList[k];
        for (int n = 1; n <= kTileCount; ++n)
            if (!game.Dispo(n))
                blocked = n;
        // Zero is no tile number, so it marks a search that found nothing.
        ASSERT_NE(other, 0);
        ASSERT_NE(blocked, 0);
    }

    // Replaces the dealt board by the given tiles (number, x, y, level) in a running game.
    void Lay(std::initializer_list<std::array<int, 4>> tiles)
    {
        // Deals only when no game is running. A second Lay() in a running game swaps the tiles but
        // keeps the clock, the malus and dealTick.
        if (game.Stopped) {
            game.BeginGame();
            dealTick = game.StartTick;
        }
        // The board is held twice, by cell in BoardGrid and by tile number in TilePos. Both must
        // be emptied, or dealt tiles would linger in one of them.
        game.BoardGrid.Clear();
        game.TilePos.fill({});
        for (const auto& t : tiles)
            game.PlaceTile(t[0], t[1], t[2], t[3]);
        // The count is set by hand to match the list, so an empty list gives a board with no tiles
        // left. The free list and MovesLeft are then recomputed from the new layout.
        game.TilesLeft = static_cast<std::uint8_t>(tiles.size());
        game.TilesDealt = kTileCount;
        game.IsItFree();
    }

    void Click(int tile, MouseButton button = MouseButton::Left)
    {
        // The tile comes from `hit`. The point merely has to lie on the board in both window
        // sizes: with the big window's margin taken off it is (200, 200), otherwise (236, 225).
        view.hit = tile;
        game.ButtonDown(button, 236, 225);
    }

    // Advances the clock to `seconds` after the deal and runs one timer tick.
    void TickAt(int seconds)
    {
        // Seconds count from the deal, not from the previous tick: TickAt(65) followed by
        // TickAt(500) is 435 s later, not 500.
        ticks.Now = dealTick + static_cast<std::uint32_t>(seconds) * 1000u;
        game.Temps();
    }

    FakeView view;
    FakeTicks ticks;
    ScriptedRandom random;
    // Declared after view, ticks and random because members are constructed in this order and the
    // game is given all three.
    SolitaireGame game;
    int pairA = 0, pairB = 0, other = 0, blocked = 0;
    std::uint32_t dealTick = 1000;
};

TEST_F(GameTest, DealStartsARunningGame)
{
    // Fills the state with leftovers of an earlier game, so that the expectations below show the
    // deal clearing them rather than finding them at their defaults.
    game.Malus = 77;
    game.Picks = {1, 2, 3, 4};
    game.HintPair = {5, 6};
    game.PlayerScores = {100, 200};
    game.Paused = true;
    game.HighlightedTile = 9;
    ticks.Now = 5555;
    game.BeginGame();
    EXPECT_FALSE(game.Stopped);
    EXPECT_FALSE(game.Paused);
    EXPECT_FALSE(game.Finished);
    EXPECT_EQ(game.TilesLeft, kTileCount);
    EXPECT_EQ(game.TilesDealt, kTileCount);
    EXPECT_EQ(game.Malus, 0);
    EXPECT_EQ(game.Picks, (std::array<std::uint8_t, 4>{}));
    EXPECT_EQ(game.HintPair, (std::array<std::uint8_t, 2>{}));
    EXPECT_EQ(game.PlayerScores, (std::array<std::int32_t, 2>{}));
    EXPECT_EQ(game.HighlightedTile, 0);
    // The clock starts at the tick read during the deal, here the 5555 set above.
    EXPECT_EQ(game.StartTick, 5555u);
    EXPECT_EQ(game.CursorPos[0], (TileCell{10, 10, 5}));
    EXPECT_EQ(game.CursorPos[1], (TileCell{12, 12, 5}));
    EXPECT_EQ(random.Randomizes, 1);
    EXPECT_EQ(view.backgrounds, 1);
    EXPECT_EQ(view.fullRedraws, 1);
    EXPECT_EQ(view.hallPanels, 1);
    EXPECT_FALSE(view.pauseCaptions);
}

TEST_F(GameTest, DealPicksTheLayoutByNumber)
{
    struct Case {
        int number;
        bool editor;
        int dealtAs;
    };
    // Numbers that can't be dealt here, such as 0, 99 or kDragon, fall back to the traditional
    // layout. With the editor on, the same kArena number deals the editor's own cells instead.
    const Case cases[] = {
        {kTraditional, false, kTraditional}, {kDragon, false, kTraditional}, {0, false, kTraditional},
        {99, false, kTraditional},           {kArena, false, kArena},        {kArena, true, kExternalLayout},
    };
    for (const Case& c : cases) {
        game.BoardNumber = c.number;
        game.EditorMode = c.editor;
        // A layout other than the arena, so the last case fails if the editor flag is ignored and
        // the built-in arena is dealt.
        game.LayoutCells = *BuiltinLayouts(kBeatle);
        game.BeginGame();
        EXPECT_EQ(game.BoardNumber, c.dealtAs) << c.number;
        const LayoutShape& expected = c.dealtAs == kExternalLayout ? game.LayoutCells : *BuiltinLayouts(c.dealtAs);
        // A layout level is a flat list with 34 cells to a row, while the grid counts x, y and
        // level from 1. Index 0 is (1, 1), index 33 is (34, 1) and index 34 is (1, 2).
        for (int level = 1; level <= kLevels; ++level)
            for (int i = 0; i < kLayoutCellsPerLevel; ++i)
                ASSERT_EQ(game.BoardGrid.Get(i % 34 + 1, i / 34 + 1, level) != 0, expected[level - 1][i] == 1)
                    << "layout " << c.number;
    }
}

// "Leaves" in the sense of exits: both mode flags end up off and a game is running afterwards.
TEST_F(GameTest, ResetGameLeavesTheOtherModes)
{
    game.TwoPlayerMode = true;
    game.RiversMode = true;
    game.ResetGame();
    EXPECT_FALSE(game.TwoPlayerMode);
    EXPECT_FALSE(game.RiversMode);
    EXPECT_FALSE(game.Stopped);
}

TEST_F(GameTest, BlockedThenFreeTileOnlyTakesTheFreeOne)
{
    Deal();
    // A refused pick changes neither the selection nor the screen, hence the empty redraw list.
    Click(blocked);
    EXPECT_EQ(game.Picks[0], 0);
    EXPECT_TRUE(view.redrawnTiles.empty());
    Click(pairA);
    EXPECT_EQ(game.Picks[0], pairA);
    EXPECT_EQ(view.redrawnTiles, std::vector<int>{pairA});
    // A blocked tile as second pick leaves the first one picked.
    Click(blocked);
    EXPECT_EQ(game.Picks[0], pairA);
    EXPECT_EQ(game.Picks[1], 0);
}

TEST_F(GameTest, SecondClickOnThePickedTileDeselectsIt)
{
    Deal();
    Click(pairA);
    Click(pairA);
    EXPECT_EQ(game.Picks[0], 0);
    EXPECT_EQ(game.Picks[1], 0);
    EXPECT_EQ(game.TilesLeft, kTileCount);
}

TEST_F(GameTest, MismatchMakesTheSecondTheNewFirst)
{
    Deal();
    Click(pairA);
    // Drops the redraw of the first pick, so the list below holds just what the second click
    // caused.
    view.redrawnTiles.clear();
    Click(other);
    EXPECT_EQ(game.Picks[0], other);
    EXPECT_EQ(game.Picks[1], 0);
    EXPECT_EQ(view.redrawnTiles, (std::vector<int>{other, pairA})); // the old first loses its highlight
    EXPECT_EQ(game.TilesLeft, kTileCount);
}

TEST_F(GameTest, MatchingPairIsRemovedAndRecorded)
{
    Deal();
    // Copied before the clicks, since removing the pair wipes these entries in TilePos.
    const TileCell posA = game.TilePos[pairA], posB = game.TilePos[pairB];
    Click(pairA);
    view.redrawnTiles.clear();
    Click(pairB);
    EXPECT_EQ(game.TilesLeft, kTileCount - 2);
    EXPECT_EQ(game.Picks[0], 0);
    EXPECT_EQ(game.Picks[1], 0);
    EXPECT_FALSE(game.TilePos[pairA].OnBoard());
    EXPECT_FALSE(game.TilePos[pairB].OnBoard());
    EXPECT_EQ(game.BoardGrid.Get(posA.x, posA.y, posA.level), 0);
    EXPECT_EQ(game.BoardGrid.Get(posB.x, posB.y, posB.level), 0);
    // The second tile appears twice: first on its own, then again along with its partner.
    EXPECT_EQ(view.redrawnTiles, (std::vector<int>{pairB, pairA, pairB}));
    // The undo record keeps the order of picking, the first tile in slot 0 and the second in slot
    // 1, each with the cell it came from.
    EXPECT_EQ(game.UndoPairs[0].Tile, pairA);
    EXPECT_EQ(game.UndoPairs[0].X, posA.x);
    EXPECT_EQ(game.UndoPairs[1].Tile, pairB);
    EXPECT_EQ(game.UndoPairs[1].Level, posB.level);
}

TEST_F(GameTest, RightClickClearsPicksAndHint)
{
    Deal();
    Click(pairA);
    game.HintPair = {3, 4};
    // The deal has already redrawn the board, so the check is for one more than this count.
    const int redraws = view.fullRedraws;
    Click(0, MouseButton::Right);
    EXPECT_EQ(game.Picks[0], 0);
    EXPECT_EQ(game.HintPair, (std::array<std::uint8_t, 2>{}));
    EXPECT_EQ(view.fullRedraws, redraws + 1);
}

TEST_F(GameTest, ClicksIgnoredWhenNoGameRunsOrInTwoPlayerGame)
{
    struct Case {
        const char* what;
        bool stopped, paused, finished, twoPlayer;
    };
    const Case cases[] = {{"stopped", true, false, false, false},
                          {"paused", false, true, false, false},
                          {"finished", false, false, true, false},
                          {"two-player", false, false, false, true}};
    for (const Case& c : cases) {
        // A new deal for each case, so no pick or flag of the previous one carries over. pairA is
        // free, which leaves the flag under test as the reason for the ignored click.
        Deal();
        game.Stopped = c.stopped;
        game.Paused = c.paused;
        game.Finished = c.finished;
        game.TwoPlayerMode = c.twoPlayer;
        Click(pairA);
        EXPECT_EQ(game.Picks[0], 0) << c.what;
        // Switched back by hand so that the next case is dealt and clicked as a one-player game.
        game.TwoPlayerMode = false;
    }
}

TEST_F(GameTest, PointsAreReducedInTheBigWindowAndLimitedToTheBoard)
{
    Deal();
    view.hit = pairA;
    game.ButtonDown(MouseButton::Left, 100, 60);
    // The big window has a margin of 36 by 25 around the board: 100 - 36 = 64 and 60 - 25 = 35.
    EXPECT_EQ(view.lastHitPoint, (std::pair<int, int>{64, 35}));
    EXPECT_EQ(game.Picks[0], pairA);

    struct Case {
        bool big;
        int x, y;
    };
    // Each point is just off one edge of the 700 by 525 board. In the big window x = 30 becomes -6
    // and x = 736 becomes 700, while y = 20 becomes -5 and y = 550 becomes 525.
    const Case outside[] = {{true, 30, 100},  {true, 100, 20},  {true, 736, 100}, {true, 100, 550},
                            {false, 700, 10}, {false, 10, 525}, {false, -1, 10}};
    for (const Case& c : outside) {
        game.Picks = {};
        game.BigWindow = c.big;
        // If this value survives the click, the point was rejected before any tile lookup, not
        // merely answered with no tile.
        view.lastHitPoint = {-1, -1};
        game.ButtonDown(MouseButton::Left, c.x, c.y);
        EXPECT_EQ(game.Picks[0], 0) << c.x << "," << c.y;
        EXPECT_EQ(view.lastHitPoint.first, -1) << c.x << "," << c.y;
    }
    game.BigWindow = false;
    game.ButtonDown(MouseButton::Left, 699, 524); // the last board point
    EXPECT_EQ(view.lastHitPoint, (std::pair<int, int>{699, 524}));
}

TEST_F(GameTest, UndoAndRestart)
{
    Deal();
    // Right after the deal undo and restart do nothing.
    const int redraws = view.fullRedraws;
    game.Back();
    game.Restart();
    EXPECT_EQ(game.TilesLeft, kTileCount);
    EXPECT_EQ(view.fullRedraws, redraws);

    // Copies the board part of the game as a snapshot to compare with after the restart.
    const Board dealt = game;
    const TileCell posA = game.TilePos[pairA], posB = game.TilePos[pairB];
    Click(pairA);
    Click(pairB);
    // One undo step brings back both tiles of the pair, in the grid as well as in the position
    // table.
    game.Back();
    EXPECT_EQ(game.TilesLeft, kTileCount);
    EXPECT_EQ(game.TilePos[pairA], posA);
    EXPECT_EQ(game.TilePos[pairB], posB);
    EXPECT_EQ(game.BoardGrid.Get(posA.x, posA.y, posA.level), pairA);
    EXPECT_EQ(game.BoardGrid.Get(posB.x, posB.y, posB.level), pairB);

    // Several removals, some clock and malus, then restart.
    for (int removed = 0; removed < 3; ++removed) {
        // Every removal can free other tiles, so the free list must be recomputed before the next
        // pair is searched.
        game.IsItFree();
        int a = 0, b = 0;
        for (int k = 1; k < game.FreeCount && !a; ++k)
            if (SameGroup(game.FreeList[k], game.FreeList[k + 1]))
                a = game.FreeList[k], b = game.FreeList[k + 1];
        // The deal may run out of neighbouring pairs before three removals; the assertion after
        // the loop demands at least one.
        if (!a)
            break;
        Click(a);
        Click(b);
    }
    ASSERT_LT(game.TilesLeft, kTileCount);
    // Malus and elapsed time are made non-zero first, so their zeros after the restart mean
    // something. The total of 350 s stays below the time limit, which would stop the game.
    game.Malus = 50;
    TickAt(300);
    // A tick unlike any used before, to show that the restart begins a new clock from the present
    // moment instead of the original deal.
    ticks.Now = 999999;
    game.Restart();
    EXPECT_EQ(game.TilesLeft, kTileCount);
    EXPECT_EQ(game.TilePos, dealt.TilePos);
    // The grid must agree with the restored positions, tile by tile.
    for (int n = 1; n <= kTileCount; ++n) {
        const TileCell& p = game.TilePos[n];
        EXPECT_EQ(game.BoardGrid.Get(p.x, p.y, p.level), n);
    }
    EXPECT_EQ(game.Malus, 0);
    EXPECT_EQ(game.ElapsedSeconds, 0);
    EXPECT_EQ(game.StartTick, 999999u);
    EXPECT_EQ(view.panels[kPanelMessage], "Game restarted.");
}

TEST_F(GameTest, UndoRefusedInTwoPlayerGameEditorAndPause)
{
    for (int mode = 0; mode < 3; ++mode) {
        Deal();
        Click(pairA);
        Click(pairB);
        // Mode 0 is the two-player game, 1 the editor, 2 the pause. Each is switched on after the
        // pair is gone, so there is something to undo and the refusal comes from the mode.
        game.TwoPlayerMode = mode == 0;
        game.EditorMode = mode == 1;
        game.Paused = mode == 2;
        game.Back();
        game.Restart();
        EXPECT_EQ(game.TilesLeft, kTileCount - 2) << mode;
        // Must be cleared before the next round, because the deal itself depends on the editor
        // flag.
        game.TwoPlayerMode = game.EditorMode = game.Paused = false;
    }
}

TEST_F(GameTest, HintsCycleThroughTheMovesWithMalus)
{
    // Two available moves: tiles 1 and 2, tiles 9 and 10; tile 20 has no partner.
    Lay({{1, 4, 2, 1}, {2, 10, 2, 1}, {9, 16, 2, 1}, {10, 22, 2, 1}, {20, 28, 2, 1}});
    ASSERT_EQ(game.MovesLeft, 2);
    // The third hint wraps round to the first move.
    const std::array<std::uint8_t, 2> expected[] = {{1, 2}, {9, 10}, {1, 2}};
    for (const auto& pair : expected) {
        game.Hint();
        EXPECT_EQ(game.HintPair, pair);
    }
    // Three hints cost 120 s together, 40 s each on average. Showing a pair for the second time is
    // not free.
    EXPECT_EQ(game.Malus, 120);
}

TEST_F(GameTest, HintRefusedOutsideARunningSolitaire)
{
    // One move is available, so a hint would be given if the mode didn't forbid it.
    Lay({{1, 4, 2, 1}, {2, 10, 2, 1}});
    for (int mode = 0; mode < 3; ++mode) {
        game.RiversMode = mode == 0;
        game.TwoPlayerMode = mode == 1;
        game.Paused = mode == 2;
        game.Hint();
        EXPECT_EQ(game.Malus, 0) << mode;
        EXPECT_EQ(game.HintPair[0], 0) << mode;
    }
    game.RiversMode = game.TwoPlayerMode = game.Paused = false;
    // The game is still running, so this only swaps the tiles. Tiles 1 and 5 belong to different
    // groups, and a hint that finds nothing must not cost anything.
    Lay({{1, 4, 2, 1}, {5, 10, 2, 1}}); // no move
    game.Hint();
    EXPECT_EQ(game.Malus, 0);
}

TEST_F(GameTest, ShuffleChargesTenSecondsPerMoveFound)
{
    // Any arrangement of these six free tiles offers exactly three moves.
    Lay({{1, 4, 2, 1}, {2, 10, 2, 1}, {9, 16, 2, 1}, {10, 22, 2, 1}, {17, 4, 8, 1}, {18, 10, 8, 1}});
    game.Picks = {1, 0, 0, 0};
    game.HintPair = {1, 2};
    // A shuffle moves tiles among the occupied cells but may not open or close any. The set
    // therefore ignores which tile lies where.
    std::set<std::tuple<int, int, int>> cellsBefore;
    for (int n = 1; n <= kTileCount; ++n)
        if (game.TilePos[n].OnBoard())
            cellsBefore.insert({game.TilePos[n].x, game.TilePos[n].y, game.TilePos[n].level});
    game.Shuffle1Click();
    EXPECT_EQ(game.MovesLeft, 3);
    // Three moves at 10 s each.
    EXPECT_EQ(game.Malus, 30);
    EXPECT_EQ(view.panels[kPanelMessage], "Tiles shuffled.");
    EXPECT_EQ(game.Picks, (std::array<std::uint8_t, 4>{}));
    EXPECT_EQ(game.HintPair, (std::array<std::uint8_t, 2>{}));
    EXPECT_EQ(view.repaints, 1);
    std::set<std::tuple<int, int, int>> cellsAfter;
    for (int n = 1; n <= kTileCount; ++n) {
        const TileCell& p = game.TilePos[n];
        if (!p.OnBoard())
            continue;
        cellsAfter.insert({p.x, p.y, p.level});
        // Also catches two tiles sharing one cell: the grid can hold just one of their numbers
        // there.
        EXPECT_EQ(game.BoardGrid.Get(p.x, p.y, p.level), n);
    }
    EXPECT_EQ(cellsAfter, cellsBefore);
}

TEST_F(GameTest, ShuffleWithoutAnyMoveGivesUpAfter101Rounds)
{
    Lay({{1, 4, 2, 1}, {5, 10, 2, 1}});
    // Emptied beforehand, so the check below shows that a failed shuffle doesn't announce itself.
    view.panels[kPanelMessage] = "";
    // The deal inside Lay() draws random numbers too, so only the difference counts.
    const long drawsBefore = random.Draws;
    game.Shuffle1Click();
    EXPECT_EQ(game.MovesLeft, 0);
    EXPECT_EQ(game.Malus, 0);
    EXPECT_EQ(view.panels[kPanelMessage], "");
    // A lower bound of 606 draws, as an attempt may have to be repeated.
    EXPECT_GE(random.Draws - drawsBefore, 101 * 2 * 3); // two tiles a round, three draws an attempt
}

TEST_F(GameTest, ShuffleRefusedWhenNoGameRuns)
{
    Lay({{1, 4, 2, 1}, {2, 10, 2, 1}});
    game.Paused = true;
    game.Shuffle1Click();
    game.Paused = false;
    // The first shuffle is refused by the pause, the second by the stopped game. A shuffle that
    // went through would have added a repaint and a malus.
    game.StopGame();
    game.Shuffle1Click();
    EXPECT_EQ(game.Malus, 0);
    EXPECT_EQ(view.repaints, 0);
}

TEST_F(GameTest, PauseFreezesTheShownTimeAndTheClock)
{
    Deal();
    TickAt(65);
    EXPECT_EQ(view.panels[kPanelTime], "01:05");
    game.PauseClick();
    EXPECT_TRUE(game.Paused);
    EXPECT_TRUE(view.pauseCaptions);
    EXPECT_EQ(view.hides, 1);
    EXPECT_EQ(view.panels[kPanelMessage], "Pause ON.");
    // The play time reached at the pause, in milliseconds.
    EXPECT_EQ(game.PauseElapsed, 65000u);
    TickAt(500);
    EXPECT_EQ(view.panels[kPanelTime], "---");
    // Continues at 500 s after the deal with 65 s played. The tick at 510 s then gives 65 + 10 =
    // 75 s, so the 435 s of pause are not counted.
    game.PauseClick();
    EXPECT_FALSE(game.Paused);
    EXPECT_FALSE(view.pauseCaptions);
    EXPECT_EQ(view.panels[kPanelMessage], "Pause OFF.");
    TickAt(510);
    EXPECT_EQ(game.ElapsedSeconds, 75);
    EXPECT_EQ(view.panels[kPanelTime], "01:15");
}

TEST_F(GameTest, ALongPauseReachesTheTimeLimit)
{
    Deal();
    game.PauseClick();
    // No time has been played, yet the limit is measured from the deal while the pause lasts: 5999
    // s is still allowed, 6000 s ends the game and the pause with it.
    TickAt(5999);
    EXPECT_FALSE(game.Stopped);
    TickAt(6000);
    EXPECT_TRUE(game.Stopped);
    EXPECT_FALSE(game.Paused);
    EXPECT_FALSE(view.pauseCaptions);
    game.PauseClick(); // a stopped game cannot be continued
    EXPECT_FALSE(game.Paused);
}

TEST_F(GameTest, TimeLimitCountsTheMalus)
{
    struct Case {
        int seconds, malus;
        bool stopped;
    };
    // The game stops once seconds plus malus reach 6000: 5899 + 100 = 5999 goes on, 5900 + 100 =
    // 6000 does not.
    const Case cases[] = {{5999, 0, false}, {6000, 0, true}, {5899, 100, false}, {5900, 100, true}};
    for (const Case& c : cases) {
        Deal();
        game.Malus = c.malus;
        TickAt(c.seconds);
        EXPECT_EQ(game.Stopped, c.stopped) << c.seconds << "+" << c.malus;
        // Picking a free tile works exactly when the game is still running, which checks the stop
        // by its effect as well as by its flag.
        Click(pairA);
        EXPECT_EQ(game.Picks[0] == pairA, !c.stopped);
    }
}

TEST_F(GameTest, ClockSurvivesTheTickCountWrapping)
{
    // 4096 ms before the 32-bit counter wraps. Another 4096 ms after it make 8192 ms, which
    // unsigned subtraction gets right across the wrap; the result is cut to 8 whole seconds.
    ticks.Now = 0xFFFFF000u;
    game.BeginGame();
    ticks.Now = 0x00001000u; // 8192 ms later
    game.Temps();
    EXPECT_EQ(game.ElapsedSeconds, 8);
}

TEST_F(GameTest, StatusPanels)
{
    // Tiles 1 and 2 are the single move; tile 9 has no partner.
    Lay({{1, 4, 2, 1}, {2, 10, 2, 1}, {9, 16, 2, 1}});
    game.Malus = 40;
    TickAt(3600 + 5);
    EXPECT_EQ(view.panels[kPanelTiles], "3");
    EXPECT_EQ(view.panels[kPanelMoves], "1");
    // 3605 s played plus 40 s malus is 3645 s. Minutes run on past the hour, so this reads 60:45.
    EXPECT_EQ(view.panels[kPanelTime], "60:45");
    view.showMoves = false;
    view.showTime = false;
    TickAt(3606);
    EXPECT_EQ(view.panels[kPanelMoves], "--");
    EXPECT_EQ(view.panels[kPanelTime], "---");
    view.showMoves = true;
    // The option is on again, so the dashes now come from the Rivers mode.
    game.RiversMode = true;
    TickAt(3607);
    EXPECT_EQ(view.panels[kPanelMoves], "--");

    // Turns the option off through the view. The Rivers mode is still set, so the panel would show
    // dashes either way; the flag is what proves the change.
    game.NStatus();
    EXPECT_FALSE(view.showMoves);
    EXPECT_EQ(view.panels[kPanelMoves], "--");

    game.StopGame();
    game.WriteScore();
    EXPECT_EQ(view.panels[kPanelTiles], "--");
    EXPECT_EQ(view.panels[kPanelMessage], "");
}

TEST_F(GameTest, NoMoreMovesBlinks)
{
    Lay({{1, 4, 2, 1}, {5, 10, 2, 1}});
    struct Case {
        std::uint32_t ms;
        const char* text;
    };
    // The text follows the milliseconds within the current second: shown from 0 to 500, blank from
    // 501 to 999.
    const Case cases[] = {{0, "SORRY, NO MORE MOVES !!"}, {500, "SORRY, NO MORE MOVES !!"}, {501, ""}, {999, ""}};
    for (const Case& c : cases) {
        ticks.Now = 20000 + c.ms;
        game.Temps();
        EXPECT_EQ(view.panels[kPanelMessage], c.text) << c.ms;
    }
    game.RiversMode = true;
    // A marker text: it survives the tick only if the Rivers mode leaves the message panel alone,
    // at a moment when the warning would otherwise be shown.
    view.panels[kPanelMessage] = "x";
    ticks.Now = 20000;
    game.Temps();
    EXPECT_EQ(view.panels[kPanelMessage], "x");
}

TEST(FormatMinSec, TwoDigitFields)
{
    EXPECT_EQ(FormatMinSec(0, true), "00:00");
    EXPECT_EQ(FormatMinSec(125, true), "02:05");
    EXPECT_EQ(FormatMinSec(5999, true), "99:59");
    // 6030 s is 100 min 30 s. With true the minutes keep two digits and 100 turns into 00; with
    // false they are written in full.
    EXPECT_EQ(FormatMinSec(6030, true), "00:30");
    EXPECT_EQ(FormatMinSec(6030, false), "100:30");
}

// Empties the board with the last pair, then lets the timer find the end.
class EndOfGameTest : public GameTest {
protected:
    // `seconds` is the total the player is rated by, malus included.
    void FinishAt(int seconds, int malus = 0)
    {
        game.BoardNumber = kTraditional; // the deal under Lay needs a layout with cells
        Lay({{1, 4, 2, 1}, {2, 10, 2, 1}});
        // Set after the deal, together with the mode and the malus: the deal goes by the board
        // number and zeroes the malus.
        game.BoardNumber = boardNumber;
        game.RiversMode = rivers;
        game.TilesLeft = 2;
        game.Malus = malus;
        Click(1);
        Click(2);
        ASSERT_EQ(game.TilesLeft, 0);
        // The clock supplies what the malus doesn't: a total of 299 with a malus of 40 needs a
        // tick at 259 s.
        TickAt(seconds - malus);
    }
    // Inputs of FinishAt(), to be set before calling it.
    int boardNumber = kTraditional;
    bool rivers = false;
};

TEST_F(EndOfGameTest, RatingByTotalTime)
{
    struct Case {
        int seconds;
        const char* caption;
    };
    // Both sides of every limit: a time exactly on it still earns the better title, one second
    // more the next.
    const Case cases[] = {
        {120, "You are a Great Master !"},
        {121, "You are a Real Master !"},
        {180, "You are a Real Master !"},
        {181, "You are a Master !"},
        {240, "You are a Master !"},
        {241, "Very good !"},
        {300, "Very good !"},
        {301, "Not bad, eh."},
        {360, "Not bad, eh."},
        {361, "Train again and you shall become a master..."},
    };
    for (const Case& c : cases) {
        // Each round ends a complete game with its own box, so earlier boxes must go before
        // counting.
        view.boxes.clear();
        boardNumber = kExternalLayout; // never enters the hall of fame
        FinishAt(c.seconds);
        ASSERT_EQ(view.boxes.size(), 1u) << c.seconds;
        EXPECT_EQ(view.boxes[0].caption, c.caption) << c.seconds;
        EXPECT_EQ(view.boxes[0].text,
                  "Congratulations !! You WON !\r\nYour time is : " + FormatMinSec(c.seconds, false));
        EXPECT_TRUE(view.hallEntries.empty());
    }
}

TEST_F(EndOfGameTest, FastGameEntersTheHallOfFame)
{
    view.rankToReturn = 3;
    FinishAt(299, 40);
    ASSERT_EQ(view.hallEntries.size(), 1u);
    EXPECT_EQ(view.hallEntries[0].board, kTraditional);
    // The hall receives the total with the malus already included, and the malus once more as a
    // separate value.
    EXPECT_EQ(view.hallEntries[0].total, 299);
    EXPECT_EQ(view.hallEntries[0].malus, 40);
    EXPECT_EQ(game.LastRank, 3);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].caption, "You made a high score !");
    EXPECT_EQ(view.boxes[0].text, "Congratulations !! You WON !\r\nYour time is : 04:59");
    // The result box comes before the dialog with the rank.
    EXPECT_EQ(view.order, (std::vector<std::string>{"box", "rank"}));
    EXPECT_TRUE(game.Stopped);
    EXPECT_TRUE(game.EndShown);
    EXPECT_EQ(view.panels[kPanelTiles], "0");
    // An empty board has no moves either, but a won game must not be reported as stuck.
    EXPECT_NE(view.panels[kPanelMessage], "SORRY, NO MORE MOVES !!");
    // Further redraws and ticks show nothing more.
    view.FullRedraw();
    TickAt(400);
    EXPECT_EQ(view.boxes.size(), 1u);
}

TEST_F(EndOfGameTest, NoEntryWhenTyingRankTenOrInRiversGame)
{
    // Exactly the tenth rank's time: a tie is not enough to enter.
    FinishAt(840);
    EXPECT_TRUE(view.hallEntries.empty());
    EXPECT_EQ(view.boxes.back().caption, "Train again and you shall become a master...");

    rivers = true;
    view.boxes.clear();
    // 100 s would beat the 840 s of rank ten, so the Rivers mode alone keeps this game out.
    FinishAt(100);
    EXPECT_TRUE(view.hallEntries.empty());
    EXPECT_EQ(view.boxes.back().caption, "You are a Great Master !");
    EXPECT_EQ(view.rankDialogs, 0);
}

TEST_F(EndOfGameTest, TimeTrackingOffSaysBoardFinished)
{
    view.enableHall = false;
    // A time that would enter the hall and earn the best title; with the option off the box
    // mentions neither time nor rating.
    FinishAt(100);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].caption, "Board finished");
    EXPECT_EQ(view.boxes[0].text, "Congratulations !! You WON !");
    EXPECT_TRUE(view.hallEntries.empty());
}

TEST_F(EndOfGameTest, TwoPlayerGameComparesScores)
{
    struct Case {
        int p1, p2;
        const char* text;
    };
    const Case cases[] = {{100, 100, "DRAW GAME !"}, {200, 100, "PLAYER 1 WINS !"}, {0, 100, "PLAYER 2 WINS !"}};
    for (const Case& c : cases) {
        view.boxes.clear();
        // An empty board, so the next timer tick finds the end without any click.
        Lay({});
        game.TwoPlayerMode = true;
        // Must follow Lay(), whose deal sets both scores back to zero.
        game.PlayerScores = {c.p1, c.p2};
        TickAt(50);
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].text, c.text);
        EXPECT_EQ(view.boxes[0].caption, "Board finished");
        // The panel lists both scores whoever wins.
        EXPECT_EQ(view.panels[kPanelMessage],
                  "Player 1 : " + std::to_string(c.p1) + " / Player 2 : " + std::to_string(c.p2));
        EXPECT_TRUE(view.hallEntries.empty());
        // Cleared before the next round's deal, which should start from the one-player state.
        game.TwoPlayerMode = false;
    }
}

} // namespace
} // namespace tilmorra
