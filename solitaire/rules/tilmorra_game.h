// The solitaire's full game: the one-player rules plus the two-player and Rivers games, the layout commands and the editor.
#pragma once

#include <string>

#include "game.h"
#include "hall_of_fame.h"
#include "layout_editor.h"
#include "layout_file.h"
#include "tlx_settings.h"
#include "two_player.h"

namespace tilmorra {

inline constexpr const char* kApplicationTitle = "Tilmorra Master 1.0";
inline constexpr int kRiversTiles = 84;

// Asynchronous key state: is the key (a Windows virtual-key code) down now, or was it pressed
// since the last query of that key? The Qt layer answers from its key table.
class KeyStateSource {
public:
    virtual ~KeyStateSource() = default;
    virtual bool KeyDown(int virtualKey) = 0;
};

// What the other modes need of the main form besides SolitaireView.
class ModesView : public SolitaireView {
public:
    // A modal box captioned with the application title, without icon, with one OK button.
    virtual void ShowPlainMessage(const std::string& text) = 0;
    // The 10 ms timer on or off (off while the two-player dead-end box shows).
    virtual void SetTimerEnabled(bool enabled) = 0;
    // The two-player cursor step's redraw: the board redrawn clipped to `area` (board-buffer
    // pixels, BigWindow offset included), then the clip back to the whole board. The form also
    // clears HallPanelDirty here, as every cursor step does.
    virtual void RedrawCursorArea(const PixelRect& area) = 0;
    // Layout menu: the check mark goes to this layout's item only (6 "External layout"; 2 and any
    // other number: no item checked).
    virtual void SetLayoutCheck(int boardNumber) = 0;
    // The file dialog for layout files (filter kLayoutFileFilter); forSaving when a layout is to be
    // written. True with the chosen path, false when cancelled.
    virtual bool AskLayoutFile(bool forSaving, std::string& path) = 0;
    // CellMap at a board point (same points as TileAt): the cell of the highest drawn level under
    // it; level 0 when the point maps to no cell.
    virtual TileCell CellAt(int px, int py) = 0;
    // The editor's dress: on entering, the menu bar becomes EditorMenu, the toolbar is hidden,
    // Edit1 shows `name`, Label4 shows `count` and EditorPanel is shown; on leaving
    // (EditorUiShown(false, ...), the other arguments unused) the panel is hidden, the toolbar
    // shown and the menu bar is MainMenu1 again.
    virtual void EditorUiShown(bool shown, const std::string& name, int count) = 0;
    // Label4 := count.
    virtual void SetEditorCount(int count) = 0;
    // The text of Edit1, the layout's name.
    virtual std::string EditorNameText() = 0;
};

class TilmorraGame : public SolitaireGame {
public:
    TilmorraGame(ModesView& view, TickSource& ticks, RandomSource& random, KeyStateSource& keys);

    // --- state ---
    KeyTable KeyMap{};      // all zero (keys dead) until a keyboard type is chosen
    bool NeverWarn = false; // "Start new game when changing layout" checked
    bool Warned = false;    // the layout notice was shown in this run
    std::string LayoutName = "External Layout";
    std::string LastLoadedLayout; // settings key LastLoadedLayout
    std::int32_t EditorCount = 0; // tiles still to place in the editor
    LevelButtons EditorLevels;
    HallOfFameTable Hall;

    // --- start-up and close ---
    // The game's state before the first deal of a run: stopped, no mode, clock and rank at zero.
    void ResetStartUpState();
    // The game's part of the settings, handed over once at start-up: the warning option, the layout
    // number, the last layout file (forgotten when it is gone) and the two-player keys.
    void ApplySettings(const TlxSettings& settings);
    // The same part written back into the settings at the close.
    void StoreSettings(TlxSettings& settings) const;

    // --- two-player and Rivers games ---
    void New2playergame1Click();        // F2
    void NewArcadeTilmorraGame1Click(); // F3
    // KeyboardLayout 0 Qwerty, 1 Azerty; any other value leaves every key dead.
    void SelectKeyboard(int keyboardLayout);
    // Player 2's second pick made (player 1's is TestStile2).
    void TestStile4();
    // Where player's (0 or 1) hand picture goes, in board-buffer pixels (BigWindow offset included).
    PixelPoint HandPosition(int player) const { return HandCorner(CursorPos[player], BigWindow); }
    // The redraw draws the hands only in a two-player game.
    bool ShowsHands() const { return TwoPlayerMode; }

    // --- layouts ---
    void SelectTraditional() { SelectBuiltin(kTraditional); }
    void SelectBlock() { SelectBuiltin(kDeepWell); }
    void SelectTheater() { SelectBuiltin(kArena); }
    void SelectBeatle() { SelectBuiltin(kBeatle); }
    void SelectDragon() { SelectBuiltin(kDragon); }
    void SelectedLayout(int number);
    void Warn();
    // Layout > "External layout". internalCall: the start-up reload of LastLoadedLayout, which
    // asks for a file only when none is remembered.
    void LoadlayoutClick(bool internalCall = false);
    // Writes LayoutCells under LayoutName to LastLoadedLayout, asking for a name when none is
    // remembered; false only when writing failed (the player was told). A cancelled dialog
    // writes nothing and counts as done.
    bool SaveLayout();

    // --- layout editor ---
    void Editlayout1Click();
    // A level button clicked (1..5): its state changes and the board is redrawn.
    void Level1Click(int level);
    // The highest level the redraw draws: EditorLevels' choice in the editor, else 5.
    int TopDrawnLevel() const { return EditorMode ? EditorLevels.TopLevel() : kLevels; }
    void SaveandexitClick(EditorExit item);

    // --- hall of fame ---
    // The side panel shows names only outside Rivers games, external layouts and the editor.
    bool HallPanelShowsNames() const { return !RiversMode && !EditorMode && BoardNumber != kExternalLayout; }
    std::vector<HallPanelItem> HallPanelItems() const { return Hall.PanelItems(BoardNumber, LastRank); }

protected:
    void FourRivers() override;
    void PollTwoPlayerKeys() override;
    void MoveCursors() override;
    void TwoPlayerDeadEnd() override;
    void EditorClick(MouseButton button, int px, int py, int cellX, int cellY) override;

private:
    void SelectBuiltin(int number);
    void PickAtCursor(int player);
    ModesView& modes_;
    KeyStateSource& keys_;
    // The deal and tile count of the last automatic shuffle that found no move: the dead-end box
    // is not shown again for that board, so the players can still stop or shuffle.
    std::uint32_t hopelessDeal_ = 0;
    int hopelessTiles_ = -1;
};

} // namespace tilmorra
