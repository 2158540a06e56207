// The solitaire's game flow: deal, picks, undo, hint, shuffle, pause, clock, status bar and end of game.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "board.h"
#include "layouts.h"
#include "services.h"

namespace tilmorra {

// Panels of the status bar the game writes.
enum StatusPanel { kPanelTiles = 1, kPanelMoves = 3, kPanelTime = 5, kPanelMessage = 7 };

enum class MouseButton { Left, Right, Middle };

// What the game needs of the main form: drawing, status bar, captions, boxes, menu checks, the
// hit map and the hall of fame. The form implements it; tests fake it.
class SolitaireView {
public:
    virtual ~SolitaireView() = default;

    virtual void FullRedraw() = 0;
    virtual void RedrawTile(int n) = 0;
    // The background picture into the board buffer at (0, 0) (start of a deal).
    virtual void DrawBackgroundToBuffer() = 0;
    // The background picture over the whole paint box: the board is hidden (pause, stop).
    virtual void HideBoard() = 0;
    // Repaint the form, then let pending window messages run (end of a shuffle).
    virtual void RepaintAndProcessMessages() = 0;

    virtual void SetStatusText(int panel, const std::string& text) = 0;
    // Menu "&Continue" and toolbar "Play" while paused; "&Pause" and "Pause" otherwise.
    virtual void SetPauseCaptions(bool paused) = 0;
    // A modal box with the information icon and an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;

    // Check marks of Options > "Show &Moves Left", "Show Time Left" and
    // "Enable time tracking for the Hall of fame".
    virtual bool ShowMovesLeftChecked() = 0;
    virtual void SetShowMovesLeftChecked(bool checked) = 0;
    virtual bool ShowTimeLeftChecked() = 0;
    virtual bool EnableHallChecked() = 0;

    // HitMap[px div 3][py div 3]: the front-most tile drawn at a board point (0 for none).
    // The game only asks for points of the board area (0 <= px < 700, 0 <= py < 525).
    virtual int TileAt(int px, int py) = 0;

    // Hall of fame: time of rank 10 on a layout, AddHall (returns the rank reached), redraw of the
    // side panel, and the hall-of-fame dialog in its rank-reached form.
    virtual int HallRank10Time(int boardNumber) = 0;
    virtual int AddHall(int boardNumber, int totalSeconds, int malus) = 0;
    virtual void RedrawHallPanel() = 0;
    virtual void ShowRankReached() = 0;
};

// One removed tile as undo puts it back.
struct UndoRecord {
    std::uint8_t Tile = 0;
    std::int32_t X = 0, Y = 0, Level = 0;
};

// Texts of the end of game.
const char* Rating(int totalSeconds);
// "MM:SS"; the status bar wraps the minutes at 100, the end box does not.
std::string FormatMinSec(int totalSeconds, bool wrapMinutes);

// The game state of the main form and its operations; the board fields come from Board.
class SolitaireGame : public Board {
public:
    SolitaireGame(SolitaireView& view, TickSource& ticks, RandomSource& random);
    virtual ~SolitaireGame() = default;

    // --- game state ---
    std::uint8_t TilesLeft = 0;
    int TilesDealt = 0;                  // tiles on the board after the deal; undo and restart go back to it
    std::uint32_t DealCount = 0;         // deals so far: tells one game from the next
    std::array<std::uint8_t, 4> Picks{}; // player 1 first and second, player 2 first and second
    std::array<std::uint8_t, 2> HintPair{};
    std::uint8_t HintIndex = 0;
    std::int32_t Malus = 0;
    std::uint32_t StartTick = 0;
    std::uint32_t PauseElapsed = 0;
    std::int32_t ElapsedSeconds = 0;
    std::array<std::int32_t, 2> PlayerScores{};
    bool Stopped = true, Finished = false, EndShown = false, Paused = false;
    bool TwoPlayerMode = false, RiversMode = false, EditorMode = false;
    std::int32_t BoardNumber = kTraditional;
    std::int32_t LastRank = 0;
    std::array<UndoRecord, kTileCount> UndoPairs{};
    LayoutShape LayoutCells{};        // the external or edited layout (number 6)
    bool BigWindow = true;            // board drawn 36 right and 25 down; mouse points reduced by that
    std::uint8_t HighlightedTile = 0; // the hovered tile of the colour highlight
    // Two-player game: the 12 key states and the two cursors (x, y, level).
    std::array<bool, 12> KeyDown{};
    std::array<TileCell, 2> CursorPos{};

    // --- commands ---
    void ResetGame(); // File > "&New Solitaire Game"
    void NewGame();   // toolbar "New game"
    void Hint();
    void Back();
    void Restart();
    void Shuffle1Click();
    void PauseClick();
    void Stop();
    void NStatus();
    // Mouse-up on the board; (x, y) is the cursor's position in the paint box's client coordinates.
    void ButtonDown(MouseButton button, int x, int y);
    // The game part of the 10 ms timer tick.
    void Temps();

    // --- internal operations, also used by the drawing and the other game modes ---
    void BeginGame();
    void ChoisitPai(MouseButton button, int px, int py, int cellX, int cellY);
    void TestStile2();
    void GoBack();
    void WriteScore();
    void StopGame();
    bool Dispo(int n) const { return Board::Dispo(n, RiversMode || EditorMode); }
    using Board::Dispo;
    // While stopped, finished or paused the board is hidden.
    bool BoardHidden() const { return Stopped || Finished || Paused; }
    // The redraw's first step: an empty board is a finished game.
    void MarkFinishedIfEmpty()
    {
        if (TilesLeft == 0)
            Finished = true;
    }
    // The end of game, run by the redraw when finished; once per game (EndShown).
    void EndOfGame();

protected:
    // One pick (free test, deselect, match or mismatch) with one player's pair of Picks
    // (pair 0 for player 1, 1 for player 2); true when the pick removed a pair.
    bool PickTile(int pair, int tile);
    // Both picks of a pair set: removes a matching pair (true) or keeps the second as new first.
    bool TestPair(int pair);
    // The resets shared by every deal.
    void ResetPlayState();

    // Hooks of the two-player and Rivers games.
    virtual void FourRivers() {}        // the Rivers deal
    virtual void PollTwoPlayerKeys() {} // key polling in the tick, two-player game only
    virtual void MoveCursors() {}       // one cursor step; once after a two-player deal
    virtual void TwoPlayerDeadEnd() {}  // two-player game with more than 2 tiles and no move
    // A click in the layout editor.
    virtual void EditorClick(MouseButton, int /*px*/, int /*py*/, int /*cellX*/, int /*cellY*/) {}

    SolitaireView& view_;
    TickSource& ticks_;
    RandomSource& random_;
};

} // namespace tilmorra
