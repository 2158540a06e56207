// A scripted solitaire game as a golden run: a deal from a fixed random sequence, then picks, hints,
// undo, shuffle, pause and the clock, with the board and the clock after every step.
#include "game.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "golden.h"
#include "rules_test_support.h"

namespace tilmorra {
namespace {

// The form as the rules see it: the status bar, the boxes and the pause captions, for the dump.
class RecordingView final : public SolitaireView {
public:
    int hit = 0;
    std::map<int, std::string> panels;
    std::vector<std::string> boxes;
    bool paused = false;

    void FullRedraw() override {}
    void RedrawTile(int) override {}
    void DrawBackgroundToBuffer() override {}
    void HideBoard() override {}
    void RepaintAndProcessMessages() override {}
    void SetStatusText(int panel, const std::string& text) override { panels[panel] = text; }
    void SetPauseCaptions(bool p) override { paused = p; }
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        boxes.push_back(caption + ": " + text);
    }
    bool ShowMovesLeftChecked() override { return true; }
    void SetShowMovesLeftChecked(bool) override {}
    bool ShowTimeLeftChecked() override { return true; }
    bool EnableHallChecked() override { return true; }
    int TileAt(int, int) override { return hit; }
    int HallRank10Time(int) override { return 840; }
    int AddHall(int, int, int) override { return 1; }
    void RedrawHallPanel() override {}
    void ShowRankReached() override {}
};

// A tile's group as one character: the four tiles of a group (or a flower and season family) match.
char GroupChar(int tile)
{
    static const char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    return kChars[TileGroup(tile)];
}

class ScriptedGame {
public:
    ScriptedGame() : game(view, ticks, random) {}

    // The board level by level, one line per row holding a tile's anchor cell, "." for no tile.
    std::string Board() const
    {
        std::ostringstream out;
        for (int level = 1; level <= kLevels; ++level)
            for (int y = 1; y <= kGridHeight; ++y) {
                std::string row;
                bool any = false;
                for (int x = 1; x <= kGridWidth; ++x) {
                    const int tile = game.BoardGrid.Get(x, y, level);
                    any = any || tile != 0;
                    row += tile ? GroupChar(tile) : '.';
                }
                if (any)
                    out << "  L" << level << " y" << (y < 10 ? "0" : "") << y << " " << row << '\n';
            }
        return out.str();
    }

    // "#17(4)@13,7,3": the tile's number, its group and where it lies.
    std::string Tile(int n) const
    {
        if (n == 0)
            return "-";
        const TileCell& p = game.TilePos[n];
        std::ostringstream out;
        out << "#" << n << "(" << GroupChar(n) << ")";
        if (p.OnBoard())
            out << "@" << p.x << "," << p.y << "," << p.level;
        return out.str();
    }

    void Step(const std::string& what, bool withBoard)
    {
        game.IsItFree();
        dump << "== " << what << '\n';
        dump << "  tiles " << int(game.TilesLeft) << ", moves " << int(game.MovesLeft) << ", free "
             << int(game.FreeCount) << "; picks " << Tile(game.Picks[0]) << " " << Tile(game.Picks[1]) << "; hint "
             << Tile(game.HintPair[0]) << " " << Tile(game.HintPair[1]) << '\n';
        dump << "  clock " << game.ElapsedSeconds << " s, malus " << game.Malus << " s;"
             << (game.Stopped ? " stopped" : "") << (game.Paused ? " paused" : "") << (game.Finished ? " finished" : "")
             << (view.paused ? " (captions: continue)" : "") << '\n';
        dump << "  status [" << view.panels[kPanelTiles] << "] [" << view.panels[kPanelMoves] << "] ["
             << view.panels[kPanelTime] << "] [" << view.panels[kPanelMessage] << "]\n";
        for (const std::string& box : view.boxes)
            dump << "  box " << box << '\n';
        view.boxes.clear();
        if (withBoard)
            dump << Board();
    }

    void Click(int tile, MouseButton button = MouseButton::Left)
    {
        view.hit = tile;
        game.ButtonDown(button, 236, 225);
    }
    void Wait(int seconds)
    {
        ticks.Now += static_cast<std::uint32_t>(seconds) * 1000u;
        game.Temps();
    }
    // The first two free tiles of one group, in the free list's order; {0, 0} when there are none.
    std::pair<int, int> FreePair()
    {
        game.IsItFree();
        for (int k = 1; k < game.FreeCount; ++k)
            if (SameGroup(game.FreeList[k], game.FreeList[k + 1]))
                return {game.FreeList[k], game.FreeList[k + 1]};
        return {0, 0};
    }
    int FreeTileNotOf(int groupOf)
    {
        game.IsItFree();
        for (int k = 1; k <= game.FreeCount; ++k)
            if (!SameGroup(game.FreeList[k], groupOf))
                return game.FreeList[k];
        return 0;
    }
    int BlockedTile() const
    {
        for (int n = 1; n <= kTileCount; ++n)
            if (game.TilePos[n].OnBoard() && !game.Dispo(n))
                return n;
        return 0;
    }

    RecordingView view;
    FakeTicks ticks;
    ScriptedRandom random; // no script: its fixed sequence is the seed of every deal and shuffle
    SolitaireGame game;
    std::ostringstream dump;
};

TEST(SolitaireGolden, AScriptedGameStepByStep)
{
    ScriptedGame s;
    SolitaireGame& g = s.game;
    s.Step("before the first deal", false);
    g.BeginGame();
    s.Step("deal Traditional", true);
    s.Wait(3);
    s.Step("3 s later", false);
    g.Hint();
    s.Step("hint", false);
    g.Hint();
    s.Step("hint again: the next move", false);

    auto [a, b] = s.FreePair();
    s.Click(s.BlockedTile());
    s.Step("pick a covered tile", false);
    s.Click(a);
    s.Step("pick " + s.Tile(a), false);
    s.Click(s.FreeTileNotOf(a));
    s.Step("pick a free tile of another group", false);
    s.Click(g.Picks[0], MouseButton::Right);
    s.Step("right click", false);
    const std::string pair = s.Tile(a) + " " + s.Tile(b);
    s.Click(a);
    s.Click(b);
    s.Step("pick the pair " + pair, true);
    s.Wait(5);
    std::tie(a, b) = s.FreePair();
    s.Click(a);
    s.Click(b);
    s.Step("5 s later, pick the next pair", false);
    g.Back();
    s.Step("undo", false);
    g.Back();
    s.Step("undo again", true);
    g.Back();
    s.Step("undo with nothing left to undo", false);

    s.Wait(2);
    g.Shuffle1Click();
    s.Step("shuffle", true);
    g.PauseClick();
    s.Wait(20);
    s.Step("pause, 20 s later", false);
    g.PauseClick();
    s.Wait(1);
    s.Step("continue, 1 s later", false);
    g.Restart();
    s.Step("restart", true);
    g.Stop();
    s.Step("stop", false);

    GOLDEN_EXPECT("game_golden_test.golden", s.dump.str());
}

} // namespace
} // namespace tilmorra
