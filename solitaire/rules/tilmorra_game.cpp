// The solitaire's full game: two-player and Rivers games and the layout commands on top of the one-player flow.
#include "tilmorra_game.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace tilmorra {

namespace {

// Builds the two-player game, the Rivers game and the layout commands on SolitaireGame. In a
// two-player game, PollTwoPlayerKeys takes a picture of the keys and MoveCursors turns it into
// picks, cursor moves and redraws. SelectBuiltin and a successful LoadlayoutClick both end in
// SelectedLayout and from there in Warn, which either tells the player to start a new game or
// restarts at once. BoardNumber, LayoutName and LayoutCells carry the chosen layout between these
// calls.
constexpr int kPairPoints = 100;
// 14 * 6 = 84 places, one for each Rivers tile, so the finished board has no gap.
constexpr int kRiversColumns = 14, kRiversRows = 6;

std::string ScoreLine(const std::array<std::int32_t, 2>& scores)
{
    return "Player 1 : " + std::to_string(scores[0]) + " / Player 2 : " + std::to_string(scores[1]);
}

bool IsFile(const std::string& path)
{
    std::error_code error;
    // The error_code form reports trouble as false instead of throwing. A directory is not
    // accepted.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

} // namespace

// The base class and modes_ refer to the same view; modes_ reaches the calls that only ModesView
// declares.
TilmorraGame::TilmorraGame(ModesView& view, TickSource& ticks, RandomSource& random, KeyStateSource& keys)
    : SolitaireGame(view, ticks, random), modes_(view), keys_(keys)
{}

// --- start-up and close ---

void TilmorraGame::ResetStartUpState()
{
    Stopped = true;
    Finished = EditorMode = TwoPlayerMode = EndShown = Paused = false;
    Warned = false;
    ElapsedSeconds = LastRank = 0;
    PauseElapsed = 0;
    HighlightedTile = 0;
    TilesLeft = kTileCount;
    LayoutName = "External Layout";
}

void TilmorraGame::ApplySettings(const TlxSettings& settings)
{
    NeverWarn = settings.NeverWarn;
    BoardNumber = settings.BoardNumber;
    LastLoadedLayout = settings.LastLoadedLayout;
    // A remembered layout file that is gone is forgotten.
    std::error_code error;
    // Only the path is checked here. The cells are read later by LoadlayoutClick.
    if (LastLoadedLayout.empty() || !std::filesystem::exists(LastLoadedLayout, error))
        LastLoadedLayout.clear();
    SelectKeyboard(settings.KeyboardLayout);
}

// The keyboard layout is not written back, so settings keeps the value it came with.
void TilmorraGame::StoreSettings(TlxSettings& settings) const
{
    settings.NeverWarn = NeverWarn;
    settings.BoardNumber = BoardNumber;
    settings.LastLoadedLayout = LastLoadedLayout;
}

// --- two-player game ---

void TilmorraGame::New2playergame1Click()
{
    TwoPlayerMode = true;
    RiversMode = false;
    BeginGame();
}

void TilmorraGame::SelectKeyboard(int keyboardLayout)
{
    // An unknown number empties the map, and PollTwoPlayerKeys treats a 0 entry as a key that is
    // never down.
    if (keyboardLayout == 0)
        KeyMap = QwertyKeys;
    else if (keyboardLayout == 1)
        KeyMap = AzertyKeys;
    else
        KeyMap = {};
}

void TilmorraGame::TestStile4() { TestPair(1); }

void TilmorraGame::PollTwoPlayerKeys()
{
    bool any = false;
    // The whole table is refreshed before anything acts on it, so both players' keys come from the
    // same poll. A key held down acts again at the next poll.
    for (std::size_t i = 0; i < KeyMap.size(); ++i) {
        KeyDown[i] = KeyMap[i] != 0 && keys_.KeyDown(KeyMap[i]);
        any = any || KeyDown[i];
    }
    if (any)
        MoveCursors();
}

void TilmorraGame::PickAtCursor(int player)
{
    const TileCell& c = CursorPos[player];
    const int tile = BoardGrid.Get(c.x, c.y, c.level);
    // Leaves when the cursor stands on an empty cell, since 0 is no tile number.
    if (tile < 1 || tile > kTileCount)
        return;
    // Points are given only when PickTile reports success; a first pick or a mismatch ends here.
    if (!PickTile(player, tile))
        return;
    PlayerScores[player] += kPairPoints;
    // The other player's picks may hold a tile just removed; matching it later would remove a
    // tile that is no longer on the board.
    const int other = 1 - player;
    // Player p owns Picks[2p] and Picks[2p + 1]: 0 and 1 for player 1, 2 and 3 for player 2.
    for (int k : {2 * other, 2 * other + 1})
        if (Picks[k] != 0 && !TilePos[Picks[k]].OnBoard())
            Picks[k] = 0;
    // Keeps a remaining pick in the first place: {0, 57} becomes {57, 0}.
    if (Picks[2 * other] == 0)
        std::swap(Picks[2 * other], Picks[2 * other + 1]);
}

// The order counts: old cursor areas are noted, picks act on the tiles under the cursors, then the
// cursors move, get their new levels and are redrawn.
void TilmorraGame::MoveCursors()
{
    std::array<PixelRect, 2> before;
    for (int p = 0; p < 2; ++p)
        before[p] = DrawnTileRect(CursorPos[p].x, CursorPos[p].y, CursorPos[p].level, BigWindow);

    // Player 2 picks first, so a tile both players want goes into player 2's pair.
    if (KeyDown[kP2Pick])
        PickAtCursor(1);
    if (KeyDown[kP1Pick])
        PickAtCursor(0);

    TileCell& p2 = CursorPos[1];
    TileCell& p1 = CursorPos[0];
    // The directions are tested separately, so two held keys move a cursor diagonally.
    if (KeyDown[kP2Down])
        p2.y = WrapCursorY(p2.y + 1);
    if (KeyDown[kP2Left])
        p2.x = WrapCursorX(p2.x - 1);
    if (KeyDown[kP2Right])
        p2.x = WrapCursorX(p2.x + 1);
    if (KeyDown[kP2Up])
        p2.y = WrapCursorY(p2.y - 1);
    if (KeyDown[kP1Left])
        p1.x = WrapCursorX(p1.x - 1);
    if (KeyDown[kP1Right])
        p1.x = WrapCursorX(p1.x + 1);
    if (KeyDown[kP1Up] || KeyDown[kP1UpToo])
        p1.y = WrapCursorY(p1.y - 1);
    if (KeyDown[kP1Down] || KeyDown[kP1DownToo])
        p1.y = WrapCursorY(p1.y + 1);

    // Done for both cursors after all picks and moves, because a removed pair can lower the stack
    // under a cursor that did not move.
    for (TileCell& c : CursorPos)
        c.level = CursorLevel(BoardGrid, c.x, c.y);
    for (int p = 0; p < 2; ++p) {
        const TileCell& c = CursorPos[p];
        // The area joins the old and new places, so the cursor is wiped where it was.
        modes_.RedrawCursorArea(UnionRect(before[p], DrawnTileRect(c.x, c.y, c.level, BigWindow)));
    }
    view_.SetStatusText(kPanelMessage, ScoreLine(PlayerScores));
}

void TilmorraGame::TwoPlayerDeadEnd()
{
    // After an automatic shuffle that found nothing the box would come back on every tick and
    // leave the players no way to the menu; the status bar tells them instead.
    if (hopelessDeal_ == DealCount && hopelessTiles_ == TilesLeft)
        return;
    // The timer is off while the box is open, so no tick can arrive and open another.
    modes_.SetTimerEnabled(false);
    modes_.ShowPlainMessage("No more moves ! Press Return to shuffle automatically.");
    modes_.SetTimerEnabled(true);
    Shuffle1Click();
    // Remembers this deal and tile count as hopeless. A new deal or a changed number of tiles
    // makes the box possible again.
    if (MovesLeft == 0) {
        hopelessDeal_ = DealCount;
        hopelessTiles_ = TilesLeft;
    }
}

// --- Rivers game ---

void TilmorraGame::NewArcadeTilmorraGame1Click()
{
    TwoPlayerMode = false;
    RiversMode = true;
    FourRivers();
}

void TilmorraGame::FourRivers()
{
    random_.Randomize();
    for (int level = 1; level <= kLevels; ++level)
        for (int y = 1; y <= kLayoutRows; ++y)
            for (int x = 1; x <= kGridWidth; ++x)
                BoardGrid.At(x, y, level) = 0;
    TilePos.fill({}); // tiles 85..144 stay off the board
    for (int n = 1; n <= kRiversTiles; ++n) {
        int x, y;
        // Draws again while the place is taken. This ends only because there are no more tiles
        // than places.
        do {
            const int a = random_.Random(kRiversColumns);
            const int b = random_.Random(kRiversRows);
            // Columns 0..13 become x = 4, 6, ... 30 and rows 0..5 become y = 5, 7, ... 15, two
            // cells apart, so the tiles touch but do not overlap.
            x = 2 * (a + 2);
            y = 2 * (b + 2) + 1;
        } while (BoardGrid.At(x, y, 1) != 0);
        PlaceTile(n, x, y, 1);
    }
    TilesDealt = kRiversTiles;
    TilesLeft = kRiversTiles;
    ResetPlayState();
    view_.FullRedraw();
    view_.RedrawHallPanel();
}

// --- layouts ---

void TilmorraGame::SelectBuiltin(int number)
{
    // Choosing the current layout again neither warns nor restarts a game.
    if (BoardNumber == number)
        return;
    SelectedLayout(number);
    view_.SetStatusText(kPanelMessage, "Layout " + LayoutStatusName(number, LayoutName) + " selected.");
}

void TilmorraGame::SelectedLayout(int number)
{
    BoardNumber = number;
    modes_.SetLayoutCheck(number);
    LastRank = 0;
    // Comes last because it may start a new game, which needs the new BoardNumber.
    Warn();
}

// NeverWarn does more than silence the box: with it, the new layout takes effect at once by a
// restart. Without it, the running game goes on and the box appears only while Warned is false.
void TilmorraGame::Warn()
{
    if (!NeverWarn && !Warned && !Stopped) {
        view_.ShowMessage("You selected a new layout. Please note that you will have to start a new game before "
                          "the changes take effect.",
                          "And now for something completely different.");
        Warned = true;
    }
    if (!NeverWarn)
        return;
    // A Rivers game is dealt anew in any state; other games restart only while running.
    if (RiversMode)
        FourRivers();
    else if (!Stopped && !Finished)
        BeginGame();
}

void TilmorraGame::LoadlayoutClick(bool internalCall)
{
    const std::string previous = LastLoadedLayout;
    // Asks when the player chooses the external layout while already on it, or when no path is
    // remembered. After a cancelled dialog an old path is simply read again, while an empty one
    // leads to Traditional below.
    if ((!internalCall && BoardNumber == kExternalLayout) || LastLoadedLayout.empty()) {
        std::string chosen;
        if (modes_.AskLayoutFile(false, chosen))
            LastLoadedLayout = chosen;
    }
    if (!IsFile(LastLoadedLayout)) {
        SelectTraditional();
        return;
    }
    LayoutReadResult read = ReadLayoutFile(LastLoadedLayout);
    if (!read.Ok) {
        // A damaged file changes nothing; only a layout 6 that has no playable cells (the start-up
        // reload) falls back to Traditional, as for a missing file.
        modes_.ShowPlainMessage(read.Message);
        LastLoadedLayout = previous;
        if (BoardNumber == kExternalLayout && CountSlots(LayoutCells) != kTileCount)
            SelectTraditional();
        return;
    }
    BoardNumber = kExternalLayout;
    // Name and cells must be in place before SelectedLayout, which can begin a game with them.
    LayoutName = std::move(read.Layout.Name);
    LayoutCells = read.Layout.Cells;
    SelectedLayout(kExternalLayout);
    view_.SetStatusText(kPanelMessage, "Layout " + LayoutStatusName(kExternalLayout, LayoutName) + " selected.");
}

// False means only that writing failed. A cancelled dialog also returns true, so true does not
// prove that a file exists.
bool TilmorraGame::SaveLayout()
{
    if (LastLoadedLayout.empty()) {
        std::string chosen;
        if (modes_.AskLayoutFile(true, chosen))
            LastLoadedLayout = chosen;
        if (LastLoadedLayout.empty())
            return true; // cancelled: nothing written
    }
    if (WriteLayoutFile(LastLoadedLayout, {LayoutName, LayoutCells}))
        return true;
    modes_.ShowPlainMessage("The layout file \"" + LastLoadedLayout + "\" could not be written.");
    return false;
}

} // namespace tilmorra
