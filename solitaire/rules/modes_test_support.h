// Test doubles for the solitaire's other modes: a main form that records what the game asks, and a key table set by hand.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "rules_test_support.h"
#include "tilmorra_game.h"

namespace tilmorra {

// These doubles let a test drive a whole TilmorraGame without a window: ModesFixture joins the
// game to a view, a clock, a random generator and a key table, all set by hand. The test fills the
// inputs (held keys, tiles under pixels, file dialog answers), calls the game, and then reads what
// the view recorded. The view also calls back into the game on a full redraw, so it needs its game
// pointer before the first one.
class FakeKeys final : public KeyStateSource {
public:
    std::set<int> Held;
    bool KeyDown(int virtualKey) override { return Held.count(virtualKey) != 0; }
};

// Its redraw runs the end of game as the real one does; TileAt and CellAt answer from maps.
class FakeModesView final : public ModesView {
public:
    SolitaireGame* game = nullptr;
    int fullRedraws = 0, hallPanels = 0;
    std::vector<int> redrawnTiles;
    std::vector<PixelRect> cursorAreas;
    std::map<int, std::string> panels;
    // Stores whether the timer was running when the box opened, so a test can tell that the game
    // stopped it first.
    struct Box {
        std::string text, caption;
        bool timerOn;
    };
    std::vector<Box> boxes;
    bool timerOn = true;
    std::vector<bool> timerChanges;
    // -1 is no layout number, so it means no layout has been checked yet.
    int layoutCheck = -1;
    std::vector<std::string> filesToChoose; // answers of the file dialog, in order; none: cancelled
    int fileDialogs = 0;
    std::map<std::pair<int, int>, int> tiles;      // TileAt
    std::map<std::pair<int, int>, TileCell> cells; // CellAt
    bool editorShown = false;
    std::string editorName;
    int editorCount = -1;

    void FullRedraw() override
    {
        ++fullRedraws;
        // Has to come before the condition below, which reads Finished. EndShown stops a later
        // redraw from ending the same game again once it is set.
        game->MarkFinishedIfEmpty();
        if (game->BoardHidden() && game->Finished && !game->EndShown)
            game->EndOfGame();
    }
    void RedrawTile(int n) override { redrawnTiles.push_back(n); }
    void DrawBackgroundToBuffer() override {}
    void HideBoard() override {}
    void RepaintAndProcessMessages() override {}
    void SetStatusText(int panel, const std::string& text) override { panels[panel] = text; }
    void SetPauseCaptions(bool) override {}
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        boxes.push_back({text, caption, timerOn});
    }
    bool ShowMovesLeftChecked() override { return true; }
    void SetShowMovesLeftChecked(bool) override {}
    bool ShowTimeLeftChecked() override { return true; }
    bool EnableHallChecked() override { return true; }
    int TileAt(int px, int py) override
    {
        // Only the exact pixel entered by the test matches; any other point reports 0, no tile.
        auto it = tiles.find({px, py});
        return it == tiles.end() ? 0 : it->second;
    }
    // The same time for whatever argument, so a test of the hall can count on 840.
    int HallRank10Time(int) override { return 840; }
    int AddHall(int, int, int) override { return 1; }
    void RedrawHallPanel() override { ++hallPanels; }
    void ShowRankReached() override {}

    // Goes into the same list as ShowMessage, which keeps the order of both kinds of box.
    void ShowPlainMessage(const std::string& text) override { boxes.push_back({text, kApplicationTitle, timerOn}); }
    void SetTimerEnabled(bool enabled) override
    {
        timerOn = enabled;
        // Calls that change nothing are recorded too, so tests see each request and its order.
        timerChanges.push_back(enabled);
    }
    void RedrawCursorArea(const PixelRect& area) override { cursorAreas.push_back(area); }
    void SetLayoutCheck(int boardNumber) override { layoutCheck = boardNumber; }
    // Load and save dialogs share one queue, since the first argument is ignored. When it is
    // empty, path stays as it was and the call still counts in fileDialogs.
    bool AskLayoutFile(bool, std::string& path) override
    {
        ++fileDialogs;
        if (filesToChoose.empty())
            return false;
        path = filesToChoose.front();
        filesToChoose.erase(filesToChoose.begin());
        return true;
    }
    TileCell CellAt(int px, int py) override
    {
        auto it = cells.find({px, py});
        return it == cells.end() ? TileCell{} : it->second;
    }
    void EditorUiShown(bool shown, const std::string& name, int count) override
    {
        editorShown = shown;
        // Hiding the editor keeps the last name and count, so a test can still read them
        // afterwards.
        if (shown) {
            editorName = name;
            editorCount = count;
        }
    }
    void SetEditorCount(int count) override { editorCount = count; }
    // Returns editorName, so a test plays the user's typing by changing that field.
    std::string EditorNameText() override { return editorName; }
};

// A game with its fakes, wired together.
struct ModesFixture {
    // Members are built in the order declared, and game takes references to the four above it, so
    // it must stay last.
    FakeModesView view;
    FakeTicks ticks;
    ScriptedRandom random;
    FakeKeys keys;
    TilmorraGame game{view, ticks, random, keys};
    ModesFixture() { view.game = &game; }

    // An empty running board (no tiles) in the current mode, ready for PlaceTile.
    void ClearBoard()
    {
        // Grid, positions and count describe the same tiles and are reset together; leaving one
        // out would make them disagree.
        game.BoardGrid.Clear();
        game.TilePos.fill({});
        game.TilesLeft = 0;
    }
    void Place(int n, int x, int y, int level)
    {
        game.PlaceTile(n, x, y, level);
        // PlaceTile leaves the count to its caller, so call this once for each tile number.
        ++game.TilesLeft;
    }
};

} // namespace tilmorra
