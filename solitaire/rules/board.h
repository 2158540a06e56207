// The solitaire's board model: the cell grid, tile faces and positions, the free rule and the Rivers path rule.
#pragma once

#include <array>
#include <cstdint>

namespace tilmorra {

inline constexpr int kGridWidth = 34;  // x 1..34
inline constexpr int kGridHeight = 22; // y 1..22 (layouts use rows 1..20)
inline constexpr int kLayoutRows = 20;
inline constexpr int kLevels = 5; // level 1 is the table, 5 the top
inline constexpr int kTileCount = 144;
inline constexpr std::uint8_t kSlotToDeal = 0x9B; // a layout slot not yet dealt (only during a deal)

// Face 1..42 of each tile number; index 0 is unused.
extern const std::array<std::uint8_t, kTileCount + 1> Deck;

// Two different tiles match exactly when their groups are equal (flowers and seasons match by family).
constexpr int TileGroup(int n) { return (n - 1) / 4; }
constexpr bool SameGroup(int a, int b) { return TileGroup(a) == TileGroup(b); }

// The cell grid, 1-based [x][y][level]. A margin of cells that are never written surrounds it, so
// the free rule reads its neighbours without bounds tests: outside the grid counts as empty.
// Stored level by level, row by row, x fastest, so a tile's neighbours lie close together.
class Grid {
public:
    static constexpr int kMarginX = 2, kMarginY = 1;
    static constexpr int kRowStride = kGridWidth + 2 * kMarginX;                   // x -1..36
    static constexpr int kLevelStride = kRowStride * (kGridHeight + 2 * kMarginY); // y 0..23

    // Cell inside the grid (x 1..34, y 1..22, level 1..5); anything else throws std::out_of_range.
    std::uint8_t& At(int x, int y, int level);
    std::uint8_t At(int x, int y, int level) const { return Get(x, y, level); }
    // Any cell; 0 outside the grid.
    std::uint8_t Get(int x, int y, int level) const
    {
        if (x < 1 || x > kGridWidth || y < 1 || y > kGridHeight || level < 1 || level > kLevels)
            return 0;
        return cells_[Index(x, y, level)];
    }
    // Unchecked pointer to a cell for x -1..36, y 0..23, level 1..6 (the margin reads as empty);
    // neighbours are at +-1 (x), +-kRowStride (y) and +-kLevelStride (level).
    const std::uint8_t* Cell(int x, int y, int level) const { return cells_.data() + Index(x, y, level); }
    void Clear() { cells_.fill(0); }

private:
    static constexpr int kSize = kLevelStride * (kLevels + 1); // levels 1..6
    static constexpr int Index(int x, int y, int level)
    {
        return (level - 1) * kLevelStride + (y + kMarginY - 1) * kRowStride + (x + kMarginX - 1);
    }
    std::array<std::uint8_t, kSize> cells_{};
};

// Anchor cell of a tile; (0, 0, 0) when the tile is not on the board.
struct TileCell {
    std::int32_t x = 0, y = 0, level = 0;
    bool OnBoard() const { return level != 0; }
    friend bool operator==(const TileCell&, const TileCell&) = default;
};

// The board state the rules work on. The game flow derives from it, so these read as its own fields.
class Board {
public:
    Grid BoardGrid;
    std::array<TileCell, kTileCount + 1> TilePos{};      // by tile number, index 0 unused
    std::array<std::uint8_t, kTileCount + 1> FreeList{}; // 1-based, FreeCount entries valid
    std::uint8_t FreeCount = 0;
    std::uint8_t MovesLeft = 0;
    bool PathFound = false;

    // Puts tile n at (x, y, level) in the grid and in TilePos.
    void PlaceTile(int n, int x, int y, int level);
    // Takes tile n off the board (grid cell and position).
    void RemoveTile(int n);

    // Free test; everyTileFree is the Rivers and editor shortcut.
    bool Dispo(int n, bool everyTileFree) const;
    // The side and cover tests alone, whatever the game mode (the free scan uses these).
    bool SideAndCoverFree(int n) const;
    // Lists the free tiles in tile-number order and counts the available moves.
    void IsItFree();
    // Rivers rule: can a be joined to b on level 1 by at most three straight legs over empty cells?
    bool CanBeReached(int a, int b);

private:
    void TestHorizontal(int x, int y);  // second leg after a vertical first leg
    void TestVertical(int x, int y);    // second leg after a horizontal first leg
    void TestHorizontal2(int x, int y); // third leg after a vertical second leg
    void TestVertical2(int x, int y);   // third leg after a horizontal second leg
    void IsIt(int x, int y);
    int targetX_ = 0, targetY_ = 0;
};

} // namespace tilmorra
