// The two-player game's pieces: the key tables, the board's drawing geometry, cursor wrapping and the cursor level.
#pragma once

#include <array>
#include <cstdint>

#include "board.h"

namespace tilmorra {

// Windows virtual-key codes: keypad digit n is 0x60 + n, letters are their capitals (65..90).
constexpr std::uint8_t VkNumpad(int digit) { return static_cast<std::uint8_t>(0x60 + digit); }

using KeyTable = std::array<std::uint8_t, 12>;

// Index order: player 2 up, right, left, down; player 1 left, up, up, right, down, down;
// player 1 pick, player 2 pick.
inline constexpr KeyTable QwertyKeys = {VkNumpad(8), VkNumpad(6), VkNumpad(4), VkNumpad(2), 'A', 'W',
                                        'E',         'D',         'X',         'Z',         'S', VkNumpad(5)};
inline constexpr KeyTable AzertyKeys = {VkNumpad(8), VkNumpad(6), VkNumpad(4), VkNumpad(2), 'Q', 'Z',
                                        'E',         'D',         'X',         'W',         'S', VkNumpad(5)};

enum TwoPlayerKey {
    kP2Up = 0,
    kP2Right = 1,
    kP2Left = 2,
    kP2Down = 3,
    kP1Left = 4,
    kP1Up = 5,
    kP1UpToo = 6,
    kP1Right = 7,
    kP1Down = 8,
    kP1DownToo = 9,
    kP1Pick = 10,
    kP2Pick = 11,
};

// A rectangle of the board buffer; right and bottom are exclusive.
struct PixelRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct PixelPoint {
    int X = 0, Y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

inline constexpr int kBigWindowOffsetX = 36, kBigWindowOffsetY = 25;

// Top-left corner of the 40 x 50 face of a tile standing at (x, y, level), in board-buffer
// pixels; bigWindow adds the large window's offset of (36, 25). Each level up moves a tile
// 6 pixels right and 6 up.
constexpr PixelPoint FaceCorner(int x, int y, int level, bool bigWindow)
{
    PixelPoint p{20 * x + 6 * level - 46, 25 * y - 6 * level - 59};
    if (bigWindow) {
        p.X += kBigWindowOffsetX;
        p.Y += kBigWindowOffsetY;
    }
    return p;
}

// The whole drawn tile (46 x 56): the face plus its 6-pixel thickness on the left and below.
constexpr PixelRect DrawnTileRect(int x, int y, int level, bool bigWindow)
{
    const PixelPoint f = FaceCorner(x, y, level, bigWindow);
    return {f.X - 6, f.Y, f.X + 40, f.Y + 56};
}

// Where a hand cursor's 32 x 32 picture goes for a cursor at (x, y, level).
constexpr PixelPoint HandCorner(const TileCell& cursor, bool bigWindow)
{
    const PixelPoint f = FaceCorner(cursor.x, cursor.y, cursor.level, bigWindow);
    return {f.X + 3, f.Y + 10};
}

constexpr PixelRect UnionRect(const PixelRect& a, const PixelRect& b)
{
    return {a.Left < b.Left ? a.Left : b.Left, a.Top < b.Top ? a.Top : b.Top, a.Right > b.Right ? a.Right : b.Right,
            a.Bottom > b.Bottom ? a.Bottom : b.Bottom};
}

// A cursor coordinate stepped once out of its range comes back from the other side:
// x stays in 0..34, y in 0..20.
constexpr int WrapCursorX(int x) { return x < 0 ? x + kGridWidth : x > kGridWidth ? x - kGridWidth : x; }
constexpr int WrapCursorY(int y) { return y < 0 ? y + kLayoutRows : y > kLayoutRows ? y - kLayoutRows : y; }

// The level a cursor at (x, y) stands on: the highest level 5..2 with a tile anchored in the
// 3 x 3 cells around it, else 1. Cells outside the grid are empty.
int CursorLevel(const Grid& grid, int x, int y);

} // namespace tilmorra
