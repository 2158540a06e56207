// The solitaire's layouts: the layout-cell shape, the layout numbers and the four built-in layouts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "board.h"
#include "services.h"

namespace tilmorra {

inline constexpr int kLayoutCellsPerLevel = kGridWidth * kLayoutRows; // 680

// 5 levels of 680 cells, [level - 1][i]; cell i stands for x = i mod 34 + 1, y = i div 34 + 1.
// 1 marks a tile slot (the tile's anchor cell), 0 an empty cell.
using LayoutShape = std::array<std::array<std::uint8_t, kLayoutCellsPerLevel>, kLevels>;

constexpr int LayoutCellIndex(int x, int y) { return (x - 1) + kGridWidth * (y - 1); }

// Layout numbers (BoardNumber).
inline constexpr int kTraditional = 1, kDragon = 2, kDeepWell = 3, kArena = 4, kBeatle = 5, kExternalLayout = 6;

struct LayoutInfo {
    int Number;
    const char* MenuItem;    // nullptr: no menu item (Dragon)
    const char* StatusName;  // nullptr: the layout's own name in capitals (external layout)
    const char* HallSection; // nullptr: no hall of fame (external layout)
};

// The six layout numbers in order 1..6.
extern const std::array<LayoutInfo, 6> LayoutTable;

// Entry of a layout number, nullptr outside 1..6.
const LayoutInfo* FindLayout(int number);
// The layout's name in status messages ("TRADITIONAL"; for 6 the given name in capitals).
std::string LayoutStatusName(int number, const std::string& externalName);

// Cells of built-in layout 1, 3, 4 or 5; nullptr for any other number.
const LayoutShape* BuiltinLayouts(int number);

int CountSlots(const LayoutShape& layout);

// The deal: the layout's slots go into the grid (rows 1..20 of every level are rewritten), then
// tile numbers 1.. are drawn onto them at random. Returns the number of tiles dealt.
// Only the first 144 slots in cell order are dealt; further slots stay empty.
int DealLayout(Board& board, const LayoutShape& layout, RandomSource& random);

} // namespace tilmorra
