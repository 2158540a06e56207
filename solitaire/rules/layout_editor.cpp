// The layout editor: its level buttons, entering, placing and removing tiles, and leaving with or without saving.
#include "layout_editor.h"

#include "tilmorra_game.h"

namespace tilmorra {

// Lets the player change a layout by hand and start a game on the result. Entering copies a
// built-in layout into LayoutCells, switches the modes and begins a game; each click then changes
// the board, the tile positions, LayoutCells and EditorCount together. EditorCount is the number
// of tiles still to be placed, and leaving requires it to be zero. The level buttons only choose
// the highest level drawn.
void LevelButtons::Click(int level)
{
    if (level < 1 || level > kLevels)
        return;
    // Remembered before the fill, which also clears the clicked button; otherwise a second click
    // could not release it.
    const bool wasDown = down_[level - 1];
    down_.fill(false);
    down_[level - 1] = !wasDown;
}

int LevelButtons::TopLevel() const
{
    for (int level = kLevels; level >= 1; --level)
        if (down_[level - 1])
            return level;
    return kLevels;
}

// Tiles on one level must be at least two cells apart in x or in y: beside a tile at (10, 10),
// (12, 10) is free but (11, 11) is not. Other levels are not looked at.
bool EditorCellFree(const Grid& grid, int x, int y, int level)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (grid.Get(x + dx, y + dy, level) != 0)
                return false;
    return true;
}

void TilmorraGame::Editlayout1Click()
{
    // Must come before BoardNumber changes. A board without a built-in layout leaves LayoutCells
    // as they are.
    if (const LayoutShape* builtin = BuiltinLayouts(BoardNumber))
        LayoutCells = *builtin;
    BoardNumber = kExternalLayout;
    modes_.SetLayoutCheck(kExternalLayout);
    // The editor is played with the mouse: a two-player game would ignore every click.
    TwoPlayerMode = false;
    RiversMode = false;
    EditorMode = true;
    EditorCount = kTileCount - CountSlots(LayoutCells);
    modes_.EditorUiShown(true, LayoutName, EditorCount);
    BeginGame();
}

void TilmorraGame::Level1Click(int level)
{
    EditorLevels.Click(level);
    view_.FullRedraw();
}

void TilmorraGame::EditorClick(MouseButton button, int px, int py, int /*cellX*/, int /*cellY*/)
{
    if (button == MouseButton::Left && EditorCount >= 1) {
        const TileCell cell = modes_.CellAt(px, py);
        // Also keeps the indexes into LayoutCells in range, since these start at level 1 and end
        // at kLayoutRows.
        if (cell.x < 1 || cell.x > kGridWidth || cell.y < 1 || cell.y > kLayoutRows || cell.level < 1 ||
            cell.level > kLevels)
            return;
        if (!EditorCellFree(BoardGrid, cell.x, cell.y, cell.level))
            return;
        // Takes the lowest tile number not on the board, so the number of a removed tile is used
        // again.
        int n = 1;
        while (n <= kTileCount && TilePos[n].OnBoard())
            ++n;
        if (n > kTileCount)
            return;
        PlaceTile(n, cell.x, cell.y, cell.level);
        LayoutCells[cell.level - 1][LayoutCellIndex(cell.x, cell.y)] = 1;
        view_.RedrawTile(n);
        modes_.SetEditorCount(--EditorCount);
    } else if (button == MouseButton::Right && EditorCount < kTileCount) {
        const int t = view_.TileAt(px, py);
        if (t < 1 || t > kTileCount || !TilePos[t].OnBoard())
            return;
        // A copy, because the position is cleared below while its coordinates are still needed.
        const TileCell p = TilePos[t];
        if (p.y <= kLayoutRows)
            LayoutCells[p.level - 1][LayoutCellIndex(p.x, p.y)] = 0;
        BoardGrid.At(p.x, p.y, p.level) = 0;
        view_.RedrawTile(t); // while TilePos still gives the tile's rectangle
        TilePos[t] = {};
        modes_.SetEditorCount(++EditorCount);
    }
}

void TilmorraGame::SaveandexitClick(EditorExit item)
{
    if (!EditorMode)
        return;
    // Counts the cells afresh, so the decision rests on the layout that would be saved; an
    // unfinished layout blocks all three items, Don't save included.
    EditorCount = kTileCount - CountSlots(LayoutCells);
    modes_.SetEditorCount(EditorCount);
    if (EditorCount != 0) {
        modes_.ShowPlainMessage(kEditorUnfinished);
        return;
    }
    if (item == EditorExit::SaveAs)
        LastLoadedLayout.clear();
    if (item != EditorExit::DontSave) {
        // Set before saving, so that the file carries the name typed in the editor.
        LayoutName = modes_.EditorNameText();
        if (!SaveLayout())
            return; // stay, so the layout can still be saved elsewhere
    }
    modes_.EditorUiShown(false, {}, 0);
    EditorMode = false;
    BeginGame();
}

} // namespace tilmorra
