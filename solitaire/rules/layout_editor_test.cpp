// Tests of the layout editor's rules: entering, placing, removing, the level buttons and leaving.
#include "layout_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "modes_test_support.h"

namespace tilmorra {
namespace {

// Drives the editor through simulated mouse clicks and menu choices, then checks the game state
// and what the fake view recorded. Each test starts with the editor already open on a complete
// built-in layout, so EditorCount is 0 and a tile must be removed before one can be placed. LeftAt
// and RightOn first tell the view what lies under a fixed point and then press the button there.
// Saving tests use real files.
class EditorTest : public ::testing::Test, public ModesFixture {
protected:
    void SetUp() override
    {
        game.BigWindow = false;
        game.BoardNumber = kArena;
        game.Editlayout1Click();
    }
    // A left click whose point maps to the cell (x, y, level).
    void LeftAt(int x, int y, int level)
    {
        // Each call maps the same point to a new cell, so the pixel position itself has no meaning
        // here.
        view.cells[{100, 100}] = TileCell{x, y, level};
        game.ButtonDown(MouseButton::Left, 100, 100);
    }
    void RightOn(int tile)
    {
        view.tiles[{200, 200}] = tile;
        game.ButtonDown(MouseButton::Right, 200, 200);
    }
    // Clears the layout and the board so tiles can be placed by hand.
    void EmptyLayout()
    {
        // Starts from a full board, and each right click raises EditorCount by one until all 144
        // tiles are off.
        for (int t = 1; t <= kTileCount; ++t)
            if (game.TilePos[t].OnBoard())
                RightOn(t);
        ASSERT_EQ(game.EditorCount, 144);
    }
};

TEST_F(EditorTest, EnteringCopiesTheCurrentLayoutAndDealsIt)
{
    EXPECT_TRUE(game.EditorMode);
    EXPECT_EQ(game.BoardNumber, kExternalLayout);
    EXPECT_EQ(view.layoutCheck, kExternalLayout);
    EXPECT_EQ(game.LayoutCells, *BuiltinLayouts(kArena));
    EXPECT_EQ(game.EditorCount, 0);
    EXPECT_TRUE(view.editorShown);
    EXPECT_EQ(view.editorName, "External Layout");
    EXPECT_EQ(view.editorCount, 0);
    EXPECT_EQ(game.TilesLeft, 144);
    EXPECT_EQ(game.TopDrawnLevel(), 5);
}

TEST_F(EditorTest, NeighbourOnTheLevelIsRefusedAndABridgeOverTwoIsAllowed)
{
    EmptyLayout();
    LeftAt(10, 10, 1);
    LeftAt(12, 10, 1);
    EXPECT_EQ(game.TilePos[1], (TileCell{10, 10, 1}));
    EXPECT_EQ(game.TilePos[2], (TileCell{12, 10, 1}));
    LeftAt(11, 11, 1); // overlaps both on their own level
    // Within one cell of the tile at (12, 10), so it is refused like the click before it; two
    // tiles placed leave 144 - 2 = 142.
    LeftAt(13, 9, 1);
    EXPECT_FALSE(game.TilePos[3].OnBoard());
    EXPECT_EQ(game.EditorCount, 142);
    // Only level 2 is checked for neighbours, so the two tiles beneath do not matter; the count
    // falls to 141.
    LeftAt(11, 10, 2); // straddles the two below
    EXPECT_EQ(game.TilePos[3], (TileCell{11, 10, 2}));
    EXPECT_EQ(game.LayoutCells[1][LayoutCellIndex(11, 10)], 1);
    EXPECT_EQ(view.editorCount, 141);
    EXPECT_EQ(view.redrawnTiles.back(), 3);
    // A removed tile frees its number, which the next placement takes again.
    RightOn(2);
    EXPECT_EQ(game.LayoutCells[0][LayoutCellIndex(12, 10)], 0);
    EXPECT_EQ(game.BoardGrid.At(12, 10, 1), 0);
    // Number 2 is the lowest free one although tile 3 is on the board. The removal and this
    // placement bring the count back to 141.
    LeftAt(20, 4, 1);
    EXPECT_EQ(game.TilePos[2], (TileCell{20, 4, 1}));
    LeftAt(0, 0, 0); // no cell under the point
    EXPECT_EQ(game.EditorCount, 141);
}

TEST_F(EditorTest, LevelButtonsFormOneGroupThatMayBeAllUp)
{
    game.Level1Click(2);
    EXPECT_EQ(game.TopDrawnLevel(), 2);
    EXPECT_FALSE(game.EditorLevels.Down(5));
    // The second click releases the button without pressing another, so the drawing limit returns
    // to level 5.
    game.Level1Click(2);
    EXPECT_EQ(game.TopDrawnLevel(), 5); // none down: all levels drawn
    EXPECT_FALSE(game.EditorLevels.Down(2));
}

TEST_F(EditorTest, LeavingNeedsAFullLayoutAndSavesWhereAsked)
{
    // Looks the tile number up through the grid, which also checks that the grid and TilePos
    // agree. One tile is now missing.
    RightOn(game.BoardGrid.At(game.TilePos[7].x, game.TilePos[7].y, game.TilePos[7].level));
    for (EditorExit item : {EditorExit::Save, EditorExit::SaveAs, EditorExit::DontSave}) {
        game.SaveandexitClick(item);
        EXPECT_TRUE(game.EditorMode);
    }
    ASSERT_EQ(view.boxes.size(), 3u);
    EXPECT_EQ(view.boxes[0].text, "You haven't finished building the layout yet !");
    EXPECT_EQ(view.boxes[0].caption, "Tilmorra Master 1.0");
    // The unfinished layout is turned down before any file dialog opens, even for Save as.
    EXPECT_EQ(view.fileDialogs, 0);

    const TileCell spot = {2, 19, 1};
    // Puts the missing tile on a free spot, so the count is 0 again and the layout differs from
    // the built-in one.
    LeftAt(spot.x, spot.y, spot.level);
    ASSERT_EQ(game.EditorCount, 0);
    // The process number keeps test runs at the same time from sharing a file.
    const auto path =
        (std::filesystem::temp_directory_path() / ("tilmorra_editor_" + std::to_string(::getpid()) + ".lay")).string();
    view.filesToChoose = {path};
    view.editorName = "Arena Plus";
    game.SaveandexitClick(EditorExit::SaveAs);
    EXPECT_FALSE(game.EditorMode);
    EXPECT_FALSE(view.editorShown);
    EXPECT_EQ(game.LastLoadedLayout, path);
    const LayoutReadResult saved = ReadLayoutFile(path);
    ASSERT_TRUE(saved.Ok) << saved.Message;
    EXPECT_EQ(saved.Layout.Name, "Arena Plus");
    // Reading the file back proves the whole round trip, cells as well as name.
    EXPECT_EQ(saved.Layout.Cells, game.LayoutCells);
    EXPECT_EQ(game.BoardNumber, kExternalLayout);
    EXPECT_FALSE(game.Stopped); // a game on the edited layout
    std::filesystem::remove(path);
}

TEST_F(EditorTest, FailedWriteKeepsTheEditorOpen)
{
    // The directory does not exist, so the write fails; the layout is still complete, so the count
    // check does not step in first.
    game.LastLoadedLayout = "/nonexistent-dir/x.lay";
    game.SaveandexitClick(EditorExit::Save);
    EXPECT_TRUE(game.EditorMode);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, "The layout file \"/nonexistent-dir/x.lay\" could not be written.");
    // Leaves without writing, so the bad path no longer matters.
    game.SaveandexitClick(EditorExit::DontSave);
    EXPECT_FALSE(game.EditorMode);
}

} // namespace
} // namespace tilmorra
