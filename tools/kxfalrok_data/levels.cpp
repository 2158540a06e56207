// The level table: goal, gravity and the two board events grow harder level by level, and the preset
// rows cycle through shapes, gaps and towers so that neighbouring levels look different.
#include "levels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kxdata {
namespace {

using Rows = std::array<std::string, 6>; // board rows 8..13, top first

// 0 at the first level, 1 at the last, easing in so the early levels stay gentle.
double progress(int level) { return std::pow((level - 1) / double(kLevelCount - 1), 1.3); }

int lerp(double t, int from, int to) { return static_cast<int>(std::lround(from + (to - from) * t)); }

struct Small_Random {
    std::uint32_t state;
    int next(int n)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(n));
    }
};

char block(int colour) { return static_cast<char>('1' + colour % 9); }

Rows empty_rows() { return {"..........", "..........", "..........", "..........", "..........", ".........."}; }

// Columns of blocks rising from the floor, heights per column (0..6).
Rows towers(const std::array<int, 10>& heights, int colour)
{
    Rows rows = empty_rows();
    for (int c = 0; c < 10; ++c)
        for (int h = 0; h < heights[static_cast<std::size_t>(c)] && h < 6; ++h)
            rows[static_cast<std::size_t>(5 - h)][static_cast<std::size_t>(c)] = block(colour + c);
    return rows;
}

// The preset rows of a level: a few families of shapes that grow with the level.
Rows preset(int level)
{
    Small_Random random{static_cast<std::uint32_t>(level * 7919 + 17)};
    const int colour = level;
    const int size = 1 + (level - 1) / 12; // 1..4: later levels start with more on the board
    switch ((level - 1) % 8) {
    case 0: { // a low, ragged floor with one clear column
        std::array<int, 10> h{};
        const int gap = random.next(10);
        for (int c = 0; c < 10; ++c)
            h[static_cast<std::size_t>(c)] = c == gap ? 0 : random.next(size + 1);
        return towers(h, colour);
    }
    case 1: { // a staircase down to the right
        std::array<int, 10> h{};
        for (int c = 0; c < 10; ++c)
            h[static_cast<std::size_t>(c)] = std::max(0, size + 1 - c * (size + 1) / 9);
        h[9] = 0;
        return towers(h, colour);
    }
    case 2: { // two towers with an open field between them
        std::array<int, 10> h{};
        h[1] = 2 + size;
        h[8] = 2 + size;
        h[0] = h[9] = size;
        return towers(h, colour);
    }
    case 3: { // a checkerboard in the bottom rows
        Rows rows = empty_rows();
        for (int r = 6 - size - 1; r < 6; ++r)
            for (int c = 0; c < 10; ++c)
                if ((r + c) % 2 == 0)
                    rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = block(colour + r);
        return rows;
    }
    case 4: { // a valley: high at the walls, open in the middle
        std::array<int, 10> h = {4, 3, 2, 1, 0, 0, 1, 2, 3, 4};
        for (int& v : h)
            v = std::min(6, v * (size + 1) / 3);
        return towers(h, colour);
    }
    case 5: { // full bottom rows, each with one hole that wanders
        Rows rows = empty_rows();
        for (int r = 6 - size - 1; r < 6; ++r) {
            std::string& row = rows[static_cast<std::size_t>(r)];
            const int hole = random.next(10);
            for (int c = 0; c < 10; ++c)
                row[static_cast<std::size_t>(c)] = c == hole ? '.' : block(colour + r);
        }
        return rows;
    }
    case 6: { // a pyramid in the middle
        std::array<int, 10> h = {0, 0, 1, 2, 3, 3, 2, 1, 0, 0};
        for (int& v : h)
            v = std::min(6, v + (v > 0 ? size - 1 : 0));
        return towers(h, colour);
    }
    default: { // three thin towers and scattered blocks
        std::array<int, 10> h{};
        h[2] = 3 + size / 2;
        h[5] = 2 + size;
        h[7] = 3 + size / 2;
        Rows rows = towers(h, colour);
        for (int k = 0; k < size + 1; ++k) {
            const int c = random.next(10);
            if (c != 4)
                rows[5][static_cast<std::size_t>(c)] = block(colour + k);
        }
        return rows;
    }
    }
}

void ensure_gaps(Rows& rows)
{
    for (std::string& row : rows)
        if (row.find('.') == std::string::npos)
            row[4] = '.';
}

} // namespace

std::string levels_file()
{
    std::string out = "; Falling-block levels: ! rows to clear, @ gravity in thousandths of a row per step unit,\r\n"
                      "; # pieces between single blocks, $ pieces between rising rows (0 = never),\r\n"
                      "; then board rows 8 to 13, ten cells each ('.' empty, 1-9 blocks).\r\n";
    const char keys[6] = {'%', '^', '&', '*', '(', ')'};
    for (int level = 1; level <= kLevelCount; ++level) {
        const double t = progress(level);
        const int goal = lerp(t, 10, 40);
        const int gravity = lerp(t, 90, 600);
        const int single = level < 4 ? 0 : lerp(progress(level - 3), 14, 4);
        const int rising = level < 8 ? 0 : lerp(progress(level - 7), 30, 8);
        char line[64];
        std::snprintf(line, sizeof line, "; level %d\r\n!%d\r\n@%d\r\n#%d\r\n$%d\r\n", level, goal, gravity, single,
                      rising);
        out += line;
        Rows rows = preset(level);
        ensure_gaps(rows);
        for (int k = 0; k < 6; ++k)
            out += keys[k] + rows[static_cast<std::size_t>(k)] + "\r\n";
    }
    return out;
}

} // namespace kxdata
