// The solitaire's board model: the free rule, the free scan and the Rivers path rule.
#include "board.h"

#include <bit>
#include <cstring>
#include <stdexcept>

static_assert(std::endian::native == std::endian::little, "the free scan reads cells four at a time");

namespace tilmorra {

namespace {

// Faces 1..27 four times, 28..35 (flowers and seasons) once, 36..42 four times.
constexpr std::array<std::uint8_t, kTileCount + 1> MakeDeck()
{
    std::array<std::uint8_t, kTileCount + 1> deck{};
    for (int n = 1; n <= kTileCount; ++n) {
        int face;
        if (n <= 108)
            face = (n - 1) / 4 + 1;
        else if (n <= 116)
            face = n - 109 + 28;
        else
            face = (n - 117) / 4 + 36;
        deck[n] = static_cast<std::uint8_t>(face);
    }
    return deck;
}

// One unsigned compare per coordinate, no short-circuit branches: the free scan runs it 144 times a tick.
bool InGrid(const TileCell& p)
{
    return (static_cast<std::uint32_t>(p.x - 1) < kGridWidth) & (static_cast<std::uint32_t>(p.y - 1) < kGridHeight) &
           (static_cast<std::uint32_t>(p.level - 1) < kLevels);
}

// Bounds of every Rivers leg: they reach one step beyond the tile area in x and two in y.
constexpr int kRiverRight = 32, kRiverLeft = 2, kRiverDown = 18, kRiverUp = 2;

} // namespace

const std::array<std::uint8_t, kTileCount + 1> Deck = MakeDeck();

std::uint8_t& Grid::At(int x, int y, int level)
{
    if (x < 1 || x > kGridWidth || y < 1 || y > kGridHeight || level < 1 || level > kLevels)
        throw std::out_of_range("board cell outside the grid");
    return cells_[Index(x, y, level)];
}

void Board::PlaceTile(int n, int x, int y, int level)
{
    BoardGrid.At(x, y, level) = static_cast<std::uint8_t>(n);
    TilePos.at(n) = {x, y, level};
}

void Board::RemoveTile(int n)
{
    TileCell& p = TilePos.at(n);
    if (InGrid(p))
        BoardGrid.At(p.x, p.y, p.level) = 0;
    p = {};
}

namespace {

// The side and cover tests for a tile at a position inside the grid. The reads carry no
// branches: testing the right side only when the left is blocked gives the same answer, and a
// level-5 tile reads the empty margin level above it, so it is never covered.
inline bool FreeAt(const Grid& grid, const TileCell& p)
{
    constexpr int row = Grid::kRowStride;
    const std::uint8_t* c = grid.Cell(p.x, p.y, p.level);
    const unsigned left = c[-2 - row] | c[-2] | c[-2 + row];
    const unsigned right = c[2 - row] | c[2] | c[2 + row];
    // Any tile anchored within one cell on the level above overlaps this tile's 2 x 2 footprint:
    // three rows of the cells x-1..x+1, read four bytes at a time (the margin keeps x+2 inside).
    const std::uint8_t* up = c + Grid::kLevelStride - 1;
    auto three = [](const std::uint8_t* q) {
        std::uint32_t v;
        std::memcpy(&v, q, sizeof v);
        return v & 0x00FFFFFFu; // little-endian: bytes x-1, x, x+1
    };
    const std::uint32_t cover = three(up - row) | three(up) | three(up + row);
    return (left == 0 || right == 0) & (cover == 0);
}

} // namespace

bool Board::SideAndCoverFree(int n) const
{
    if (n < 1 || n > kTileCount)
        return false;
    const TileCell& p = TilePos[n];
    return InGrid(p) && FreeAt(BoardGrid, p);
}

bool Board::Dispo(int n, bool everyTileFree) const
{
    if (everyTileFree)
        return true;
    return SideAndCoverFree(n);
}

void Board::IsItFree()
{
    FreeCount = 0;
    MovesLeft = 0;
    int count = 0; // a local, so the list's byte stores cannot alias it
    for (int n = 1; n <= kTileCount; ++n) {
        const TileCell& p = TilePos[n];
        if (!InGrid(p))
            continue; // removed tiles are at (0, 0, 0)
        // Written every time, kept only when free: the store is cheaper than a branch.
        FreeList[count + 1] = static_cast<std::uint8_t>(n);
        count += FreeAt(BoardGrid, p);
    }
    FreeCount = static_cast<std::uint8_t>(count);
    // Tiles of a group have consecutive numbers, so free tiles of one group sit side by side here.
    for (int k = 1; k < FreeCount; ++k)
        if (SameGroup(FreeList[k], FreeList[k + 1]))
            ++MovesLeft;
}

void Board::IsIt(int x, int y)
{
    if (x == targetX_ && y == targetY_)
        PathFound = true;
}

void Board::TestHorizontal2(int x, int y)
{
    for (int cx = x; cx < kRiverRight && !PathFound;) {
        cx += 2;
        if (BoardGrid.Get(cx, y, 1) != 0) {
            IsIt(cx, y);
            break;
        }
    }
    for (int cx = x; cx > kRiverLeft && !PathFound;) {
        cx -= 2;
        if (BoardGrid.Get(cx, y, 1) != 0) {
            IsIt(cx, y);
            break;
        }
    }
}

void Board::TestVertical2(int x, int y)
{
    for (int cy = y; cy < kRiverDown && !PathFound;) {
        cy += 2;
        if (BoardGrid.Get(x, cy, 1) != 0) {
            IsIt(x, cy);
            break;
        }
    }
    for (int cy = y; cy > kRiverUp && !PathFound;) {
        cy -= 2;
        if (BoardGrid.Get(x, cy, 1) != 0) {
            IsIt(x, cy);
            break;
        }
    }
}

void Board::TestHorizontal(int x, int y)
{
    for (int cx = x; cx < kRiverRight && !PathFound;) {
        cx += 2;
        if (BoardGrid.Get(cx, y, 1) != 0) {
            IsIt(cx, y);
            break;
        }
        TestVertical2(cx, y);
    }
    for (int cx = x; cx > kRiverLeft && !PathFound;) {
        cx -= 2;
        if (BoardGrid.Get(cx, y, 1) != 0) {
            IsIt(cx, y);
            break;
        }
        TestVertical2(cx, y);
    }
}

void Board::TestVertical(int x, int y)
{
    for (int cy = y; cy < kRiverDown && !PathFound;) {
        cy += 2;
        if (BoardGrid.Get(x, cy, 1) != 0) {
            IsIt(x, cy);
            break;
        }
        TestHorizontal2(x, cy);
    }
    for (int cy = y; cy > kRiverUp && !PathFound;) {
        cy -= 2;
        if (BoardGrid.Get(x, cy, 1) != 0) {
            IsIt(x, cy);
            break;
        }
        TestHorizontal2(x, cy);
    }
}

bool Board::CanBeReached(int a, int b)
{
    PathFound = false;
    if (a < 1 || a > kTileCount || b < 1 || b > kTileCount)
        return false;
    const TileCell& from = TilePos[a];
    const TileCell& to = TilePos[b];
    if (!from.OnBoard() || !to.OnBoard())
        return false;
    targetX_ = to.x;
    targetY_ = to.y;
    const int x0 = from.x, y0 = from.y;
    for (int x = x0; x < kRiverRight && !PathFound;) {
        x += 2;
        if (BoardGrid.Get(x, y0, 1) != 0) {
            IsIt(x, y0);
            break;
        }
        TestVertical(x, y0);
    }
    for (int x = x0; x > kRiverLeft && !PathFound;) {
        x -= 2;
        if (BoardGrid.Get(x, y0, 1) != 0) {
            IsIt(x, y0);
            break;
        }
        TestVertical(x, y0);
    }
    for (int y = y0; y < kRiverDown && !PathFound;) {
        y += 2;
        if (BoardGrid.Get(x0, y, 1) != 0) {
            IsIt(x0, y);
            break;
        }
        TestHorizontal(x0, y);
    }
    for (int y = y0; y > kRiverUp && !PathFound;) {
        y -= 2;
        if (BoardGrid.Get(x0, y, 1) != 0) {
            IsIt(x0, y);
            break;
        }
        TestHorizontal(x0, y);
    }
    return PathFound;
}

} // namespace tilmorra
