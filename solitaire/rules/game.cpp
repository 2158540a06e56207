// The solitaire's game flow: deal, picks, undo, hint, shuffle, pause, clock, status bar and end of game.
#include "game.h"

#include <cstdio>
#include <utility>

namespace tilmorra {

namespace {

constexpr int kTimeLimitSeconds = 6000; // play time plus malus
// Penalties are in seconds and are added to the play time, both for the limit and for the final
// result.
constexpr int kHintMalus = 40;
constexpr int kShuffleMalusPerMove = 10;
constexpr int kShuffleRounds = 101;
constexpr int kBigWindowDx = 36, kBigWindowDy = 25;
constexpr int kCellWidth = 20, kCellHeight = 25;

} // namespace

const char* Rating(int totalSeconds)
{
    // The limits are inclusive and tested in ascending order: 120 seconds still earns the first
    // text, 121 the second.
    if (totalSeconds <= 120)
        return "You are a Great Master !";
    if (totalSeconds <= 180)
        return "You are a Real Master !";
    if (totalSeconds <= 240)
        return "You are a Master !";
    if (totalSeconds <= 300)
        return "Very good !";
    if (totalSeconds <= 360)
        return "Not bad, eh.";
    return "Train again and you shall become a master...";
}

std::string FormatMinSec(int totalSeconds, bool wrapMinutes)
{
    // At 6040 seconds the wrapped form gives 00:40 and the unwrapped one 100:40, since %02d sets a
    // minimum width and does not cut off the third digit.
    int minutes = totalSeconds / 60;
    if (wrapMinutes)
        minutes %= 100;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes, totalSeconds % 60);
    return text;
}

// The three services are held by reference and must outlive the game. Stopped starts out true, so
// clicks and ticks are ignored until a deal clears it.
SolitaireGame::SolitaireGame(SolitaireView& view, TickSource& ticks, RandomSource& random)
    : view_(view), ticks_(ticks), random_(random)
{}

// --- deal ---

void SolitaireGame::ResetGame()
{
    // Both modes are cleared first because BeginGame keeps them; this command leads back to the
    // ordinary game, whereas NewGame repeats the current kind.
    TwoPlayerMode = false;
    RiversMode = false;
    BeginGame();
}

void SolitaireGame::NewGame()
{
    if (RiversMode)
        FourRivers();
    else
        BeginGame();
}

void SolitaireGame::BeginGame()
{
    // The seeding has to come before DealLayout, which is handed the same random source.
    random_.Randomize();
    view_.SetPauseCaptions(false);
    view_.DrawBackgroundToBuffer();
    if (EditorMode)
        BoardNumber = kExternalLayout;
    // After this step a null pointer can only mean the external layout, so the deal below may fall
    // back on LayoutCells.
    const LayoutShape* builtin = BuiltinLayouts(BoardNumber);
    if (!builtin && BoardNumber != kExternalLayout) { // Dragon has no cells
        BoardNumber = kTraditional;
        builtin = BuiltinLayouts(BoardNumber);
    }
    // TilesDealt keeps the starting count as the limit for undo, while TilesLeft counts down. The
    // play state is reset before the redraw, so drawing finds Stopped, Finished and Paused already
    // cleared.
    TilesDealt = DealLayout(*this, builtin ? *builtin : LayoutCells, random_);
    TilesLeft = static_cast<std::uint8_t>(TilesDealt);
    ResetPlayState();
    view_.FullRedraw();
    if (TwoPlayerMode)
        MoveCursors();
    view_.RedrawHallPanel();
}

void SolitaireGame::ResetPlayState()
{
    // The tile counts are left to the caller. ElapsedSeconds follows from StartTick at the next
    // tick, and clearing Stopped lets clicks and ticks through again.
    ++DealCount;
    Finished = EndShown = Paused = false;
    HintIndex = 0;
    HintPair = {};
    Picks = {};
    HighlightedTile = 0;
    PlayerScores = {};
    Malus = 0;
    PauseElapsed = 0;
    StartTick = ticks_.TickCount();
    KeyDown = {};
    CursorPos = {TileCell{10, 10, 5}, TileCell{12, 12, 5}};
    Stopped = false;
}

// --- picks ---

void SolitaireGame::ButtonDown(MouseButton button, int x, int y)
{
    if (Stopped || Finished || Paused || TwoPlayerMode)
        return;
    // Mouse points are turned into board points before the division into cells: (136, 125) becomes
    // (100, 100), which is cell 5, 4.
    if (BigWindow) {
        x -= kBigWindowDx;
        y -= kBigWindowDy;
    }
    if (button == MouseButton::Right && !EditorMode) {
        HintPair = {};
        Picks = {};
        view_.FullRedraw();
        return;
    }
    ChoisitPai(button, x, y, x / kCellWidth, y / kCellHeight);
}

void SolitaireGame::ChoisitPai(MouseButton button, int px, int py, int cellX, int cellY)
{
    // The pixels are tested for negatives, not the cells, because integer division rounds towards
    // zero and -5 / 20 would pass as cell 0. Column 34 ends at pixel 699 and row 20 at 524, the
    // last points TileAt may be asked for.
    if (px < 0 || py < 0 || cellX > kGridWidth || cellY > kLayoutRows)
        return;
    if (EditorMode) {
        EditorClick(button, px, py, cellX, cellY);
        return;
    }
    const int tile = view_.TileAt(px, py);
    if (tile < 1 || tile > kTileCount)
        return;
    PickTile(0, tile);
}

bool SolitaireGame::PickTile(int pair, int tile)
{
    // These are references into Picks, so whatever TestPair changes is seen here as well.
    std::uint8_t& first = Picks[2 * pair];
    std::uint8_t& second = Picks[2 * pair + 1];
    if (first == 0) {
        // A tile that is not free is simply not taken.
        if (Dispo(tile)) {
            first = static_cast<std::uint8_t>(tile);
            view_.RedrawTile(tile);
        }
        return false;
    }
    if (Dispo(tile)) {
        // A tile belongs to its own group, so without the equality test below a double click would
        // reach TestPair as a matching pair.
        second = static_cast<std::uint8_t>(tile);
        if (second == first)
            first = second = 0; // a second click on the picked tile deselects it
        view_.RedrawTile(tile);
    }
    if (first == 0 || second == 0)
        return false;
    if (pair == 0) {
        // TestStile2 returns nothing, so a changed tile count is what tells that the pair was
        // removed.
        const int before = TilesLeft;
        TestStile2();
        return TilesLeft != before;
    }
    return TestPair(pair);
}

void SolitaireGame::TestStile2() { TestPair(0); }

bool SolitaireGame::TestPair(int pair)
{
    std::uint8_t& first = Picks[2 * pair];
    std::uint8_t& second = Picks[2 * pair + 1];
    // Copies are needed because both picks are overwritten before the tiles are redrawn.
    const int a = first, b = second;
    // The path search runs only in Rivers and only after the cheap group test. The last condition
    // keeps the unsigned byte TilesLeft from wrapping below zero.
    if (SameGroup(a, b) && (!RiversMode || CanBeReached(b, a)) && TilesLeft >= 2) {
        const TileCell pa = TilePos[a], pb = TilePos[b];
        // The slot follows from TilesLeft: 144 tiles write records 0 and 1, 142 write 2 and 3. A
        // smaller deal starts further in, 84 tiles at record 60. GoBack relies on the same
        // formula.
        UndoPairs[kTileCount - TilesLeft] = {static_cast<std::uint8_t>(a), pa.x, pa.y, pa.level};
        UndoPairs[kTileCount + 1 - TilesLeft] = {static_cast<std::uint8_t>(b), pb.x, pb.y, pb.level};
        // Cleared before the redraws, so the tiles are no longer picked when they are drawn.
        first = second = 0;
        for (int tile : {a, b}) {
            const TileCell& p = TilePos[tile];
            BoardGrid.At(p.x, p.y, p.level) = 0;
            view_.RedrawTile(tile); // while TilePos still gives the tile's rectangle
            TilePos[tile] = {};
        }
        TilesLeft -= 2;
        return true;
    }
    // After a mismatch the newer tile stays picked as the first of the next pair. The old one is
    // redrawn because it has lost its pick.
    first = second;
    second = 0;
    view_.RedrawTile(a);
    return false;
}

// --- undo, restart, hint, shuffle ---

void SolitaireGame::GoBack()
{
    if (TilesLeft + 2 > kTileCount)
        return;
    // The count is raised first so that the indices below match those used at removal: going from
    // 142 to 144 reads records 0 and 1 again.
    TilesLeft += 2;
    // Only player 1's picks are cleared; Back and Restart both refuse two-player games.
    Picks[0] = Picks[1] = 0;
    HintPair = {};
    for (int index : {kTileCount - TilesLeft, kTileCount + 1 - TilesLeft}) {
        const UndoRecord& r = UndoPairs[index];
        PlaceTile(r.Tile, r.X, r.Y, r.Level);
    }
    view_.FullRedraw();
}

void SolitaireGame::Back()
{
    if (Finished || Stopped || Paused || TwoPlayerMode || EditorMode)
        return;
    // GoBack itself stops only at 144, so this test protects smaller deals from reading records
    // that were not written. An emptied board cannot be undone.
    if (TilesLeft > 0 && TilesLeft < TilesDealt)
        GoBack();
}

void SolitaireGame::Restart()
{
    if (Finished || Stopped || Paused || TwoPlayerMode || EditorMode)
        return;
    if (TilesLeft == 0 || TilesLeft >= TilesDealt)
        return;
    while (TilesLeft < TilesDealt)
        GoBack();
    // StartTick must move along with these, or the next tick would compute the old elapsed time
    // again.
    ElapsedSeconds = 0;
    Malus = 0;
    PauseElapsed = 0;
    HighlightedTile = 0;
    StartTick = ticks_.TickCount();
    view_.SetStatusText(kPanelMessage, "Game restarted.");
}

void SolitaireGame::Hint()
{
    if (Stopped || Finished || Paused || RiversMode || TwoPlayerMode || MovesLeft == 0)
        return;
    HintPair = {};
    // The free list may date from before the latest removal, so it is scanned again before its
    // entries are used.
    IsItFree();
    if (FreeCount < 2 || MovesLeft == 0)
        return;
    // Repeated hints cycle through the moves: with three moves the index goes 1, 2, 3, 1.
    // MovesLeft is not zero here, which the remainder requires.
    HintIndex = static_cast<std::uint8_t>(HintIndex % MovesLeft + 1);
    int count = 0;
    // The list is in tile-number order and a group is four consecutive numbers, so partners stand
    // next to each other. Stopping below FreeCount keeps k + 1 valid.
    for (int k = 1; k < FreeCount; ++k) {
        if (!SameGroup(FreeList[k], FreeList[k + 1]))
            continue;
        if (++count == HintIndex) {
            HintPair = {FreeList[k], FreeList[k + 1]};
            break;
        }
    }
    Malus += kHintMalus;
    view_.FullRedraw();
}

void SolitaireGame::Shuffle1Click()
{
    if (Finished || Stopped || Paused)
        return;
    // A round is always played; further ones follow only while no move is available, up to the
    // limit.
    for (int round = 1; round <= kShuffleRounds; ++round) {
        for (int x = 1; x <= kGridWidth; ++x)
            for (int y = 1; y <= kLayoutRows; ++y)
                for (int level = 1; level <= kLevels; ++level) {
                    const int c = BoardGrid.At(x, y, level);
                    if (c == 0)
                        continue;
                    int x2, y2, level2;
                    // Draws repeat until they hit an occupied cell. The current cell is itself
                    // occupied, so there is at least one to find; hitting it swaps the tile with
                    // itself and changes nothing.
                    do {
                        x2 = random_.Random(kGridWidth) + 1;
                        y2 = random_.Random(kLayoutRows) + 1;
                        level2 = random_.Random(kLevels) + 1;
                    } while (BoardGrid.At(x2, y2, level2) == 0);
                    const int d = BoardGrid.At(x2, y2, level2);
                    // Tiles trade places only among occupied cells. Cells emptied by earlier
                    // removals stay empty, so undo can still put its tiles back there.
                    std::swap(TilePos[c], TilePos[d]);
                    BoardGrid.At(x2, y2, level2) = static_cast<std::uint8_t>(c);
                    BoardGrid.At(x, y, level) = static_cast<std::uint8_t>(d);
                }
        IsItFree();
        if (MovesLeft > 0)
            break;
    }
    // Hint and picks name tiles that may now lie elsewhere, so they are dropped.
    HintPair = {};
    Picks = {};
    if (MovesLeft > 0)
        view_.SetStatusText(kPanelMessage, "Tiles shuffled.");
    // Four available moves cost 40 seconds; a shuffle that ends without a move costs nothing.
    Malus += kShuffleMalusPerMove * MovesLeft;
    view_.FullRedraw();
    view_.RepaintAndProcessMessages();
}

// --- pause, stop, options ---

void SolitaireGame::PauseClick()
{
    if (Stopped || Finished)
        return;
    if (!Paused) {
        Paused = true;
        PauseElapsed = ticks_.TickCount() - StartTick;
        view_.SetStatusText(kPanelMessage, "Pause ON.");
        view_.SetPauseCaptions(true);
        view_.HideBoard();
    } else {
        Paused = false;
        // The start is shifted by the length of the pause: started at 1000 and paused at 61000,
        // 60000 ticks are kept; resuming at 100000 sets the start to 40000, again 60 seconds of
        // play.
        StartTick = ticks_.TickCount() - PauseElapsed;
        view_.SetStatusText(kPanelMessage, "Pause OFF.");
        view_.SetPauseCaptions(false);
        view_.FullRedraw();
    }
}

void SolitaireGame::Stop() { StopGame(); }

void SolitaireGame::StopGame()
{
    Stopped = true;
    if (Paused) {
        StartTick = ticks_.TickCount() - PauseElapsed;
        view_.SetPauseCaptions(false);
    }
    Paused = false;
    view_.HideBoard();
}

void SolitaireGame::NStatus()
{
    view_.SetShowMovesLeftChecked(!view_.ShowMovesLeftChecked());
    // The dashes stay until the next WriteScore, which fills in the number if the option is now
    // checked.
    view_.SetStatusText(kPanelMoves, "--");
}

// --- clock and status bar ---

void SolitaireGame::Temps()
{
    // Leaving early freezes ElapsedSeconds, which the end of game adds to the penalties for the
    // result.
    if (Finished || Stopped)
        return;
    if (TwoPlayerMode)
        PollTwoPlayerKeys();
    // Unsigned difference: the tick count may wrap.
    ElapsedSeconds = static_cast<std::int32_t>((ticks_.TickCount() - StartTick) / 1000);
    WriteScore();
    // Penalties shorten the time available: five hints cost 200 seconds and leave 5800 for play.
    if (ElapsedSeconds + Malus >= kTimeLimitSeconds)
        StopGame();
}

void SolitaireGame::WriteScore()
{
    if (Stopped || EditorMode) {
        view_.SetStatusText(kPanelTiles, "--");
        view_.SetStatusText(kPanelMoves, "--");
        view_.SetStatusText(kPanelMessage, "");
        return;
    }
    IsItFree();
    // The hook runs before the counts are written, so any change it makes to them appears in this
    // same update.
    if (TwoPlayerMode && TilesLeft > 2 && MovesLeft == 0)
        TwoPlayerDeadEnd();
    view_.SetStatusText(kPanelTiles, std::to_string(TilesLeft));
    // The free scan uses the side and cover tests whatever the mode, so its move count does not
    // describe what Rivers allows.
    const bool showMoves = view_.ShowMovesLeftChecked() && !RiversMode;
    view_.SetStatusText(kPanelMoves, showMoves ? std::to_string(MovesLeft) : "--");
    const bool showTime = !Paused && view_.ShowTimeLeftChecked();
    view_.SetStatusText(kPanelTime, showTime ? FormatMinSec(ElapsedSeconds + Malus, true) : "---");
    if (TilesLeft == 0 && !EndShown) {
        view_.FullRedraw(); // the redraw runs the end of game
    } else if (MovesLeft == 0 && !RiversMode && TilesLeft > 0) {
        // An emptied board has no moves either, but it is a win, not a dead end.
        const bool on = ticks_.TickCount() % 1000 <= 500;
        // The message blinks once a second: tick 12400 leaves 400 and shows it, 12700 leaves 700
        // and blanks the panel.
        view_.SetStatusText(kPanelMessage, on ? "SORRY, NO MORE MOVES !!" : "");
    }
}

// --- end of game ---

void SolitaireGame::EndOfGame()
{
    if (!Finished || EndShown)
        return;
    // Set before anything else, because the WriteScore call below finds an empty board and would
    // otherwise ask for another redraw, which leads back here.
    EndShown = true;
    StopGame();
    Stopped = false; // one status update with the final counts
    WriteScore();
    Stopped = true;

    if (TwoPlayerMode) {
        view_.SetStatusText(kPanelMessage, "Player 1 : " + std::to_string(PlayerScores[0]) +
                                               " / Player 2 : " + std::to_string(PlayerScores[1]));
        const char* text = PlayerScores[0] == PlayerScores[1]  ? "DRAW GAME !"
                           : PlayerScores[0] > PlayerScores[1] ? "PLAYER 1 WINS !"
                                                               : "PLAYER 2 WINS !";
        view_.ShowMessage(text, "Board finished");
        return;
    }

    const int total = ElapsedSeconds + Malus;
    const bool enableHall = view_.EnableHallChecked();
    std::string text = "Congratulations !! You WON !";
    if (enableHall)
        text += "\r\nYour time is : " + FormatMinSec(total, false);
    std::string caption;
    bool entered = false;
    // Only a time strictly below rank 10 enters the hall: against 300 seconds, 299 gets in, while
    // 300 receives the rating "Very good !". Rivers and the external layout get a rating
    // regardless of time.
    if (!enableHall) {
        caption = "Board finished";
    } else if (!RiversMode && BoardNumber != kExternalLayout && view_.HallRank10Time(BoardNumber) > total) {
        LastRank = view_.AddHall(BoardNumber, total, Malus);
        view_.RedrawHallPanel();
        caption = "You made a high score !";
        entered = true;
    } else {
        caption = Rating(total);
    }
    view_.ShowMessage(text, caption);
    // The rank dialog follows the message box, and only when AddHall has just set LastRank.
    if (entered)
        view_.ShowRankReached();
}

} // namespace tilmorra
