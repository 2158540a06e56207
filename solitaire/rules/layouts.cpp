// The solitaire's layouts: the layout table, the built-in layouts' cells and the deal.
#include "layouts.h"

#include <cctype>

namespace tilmorra {

namespace {

// One run of slots: on a level and row, every second x from `from` to `to`.
struct SlotRun {
    // Level and y count from 1, and both ends belong to the run: {1, 3, 5, 27} gives x = 5, 7, ...
    // 27, twelve slots. Equal ends give a single slot. The step of 2 is a tile's width, so
    // neighbours in a run touch without overlapping.
    int level, y, from, to;
};

// Starts from all zeros and sets a 1 for each slot. It is evaluated at compile time for the tables
// below, where a run reaching outside the array would fail to compile.
template <std::size_t N> constexpr LayoutShape Expand(const SlotRun (&runs)[N])
{
    LayoutShape shape{};
    for (const SlotRun& r : runs)
        for (int x = r.from; x <= r.to; x += 2)
            shape[r.level - 1][LayoutCellIndex(x, r.y)] = 1;
    return shape;
}

// The levels hold 87, 36, 16, 4 and 1 slots, together 144. The top tile at (16, 10) lies over the
// middle of the four on level 4, which stand at x 15 and 17, y 9 and 11.
constexpr SlotRun kTraditionalRuns[] = {
    {1, 3, 5, 27},   {1, 5, 9, 23},   {1, 7, 7, 25},   {1, 9, 5, 27},   {1, 10, 3, 3},   {1, 10, 29, 31},
    {1, 11, 5, 27},  {1, 13, 7, 25},  {1, 15, 9, 23},  {1, 17, 5, 27},  {2, 5, 11, 21},  {2, 7, 11, 21},
    {2, 9, 11, 21},  {2, 11, 11, 21}, {2, 13, 11, 21}, {2, 15, 11, 21}, {3, 7, 13, 19},  {3, 9, 13, 19},
    {3, 11, 13, 19}, {3, 13, 13, 19}, {4, 9, 15, 17},  {4, 11, 15, 17}, {5, 10, 16, 16},
};

// Levels 2 and 3 of the Deep Well share one shape.
constexpr SlotRun kDeepWellRuns[] = {
    {1, 5, 11, 25},  {1, 7, 11, 25},  {1, 9, 11, 15},  {1, 9, 21, 25},  {1, 11, 11, 15}, {1, 11, 21, 25},
    {1, 13, 11, 25}, {1, 15, 11, 25}, {2, 5, 11, 25},  {2, 7, 13, 23},  {2, 9, 13, 15},  {2, 9, 21, 23},
    {2, 11, 13, 15}, {2, 11, 21, 23}, {2, 13, 13, 23}, {2, 15, 11, 25}, {3, 5, 11, 25},  {3, 7, 13, 23},
    {3, 9, 13, 15},  {3, 9, 21, 23},  {3, 11, 13, 15}, {3, 11, 21, 23}, {3, 13, 13, 23}, {3, 15, 11, 25},
    {4, 5, 11, 25},  {4, 7, 15, 21},  {4, 9, 15, 15},  {4, 9, 21, 21},  {4, 11, 15, 15}, {4, 11, 21, 21},
    {4, 13, 15, 21}, {4, 15, 11, 25},
};

// The slots thin out towards the corners with each level, until level 5 has just the four at x 5
// and 29, y 4 and 16.
constexpr SlotRun kArenaRuns[] = {
    {1, 4, 5, 13},   {1, 4, 21, 29},  {1, 6, 5, 11},   {1, 6, 15, 19},  {1, 6, 23, 29},  {1, 8, 5, 9},
    {1, 8, 17, 17},  {1, 8, 25, 29},  {1, 10, 5, 7},   {1, 10, 15, 19}, {1, 10, 27, 29}, {1, 12, 5, 9},
    {1, 12, 17, 17}, {1, 12, 25, 29}, {1, 14, 5, 11},  {1, 14, 15, 19}, {1, 14, 23, 29}, {1, 16, 5, 13},
    {1, 16, 21, 29}, {2, 4, 5, 11},   {2, 4, 23, 29},  {2, 6, 5, 9},    {2, 6, 17, 17},  {2, 6, 25, 29},
    {2, 8, 5, 7},    {2, 8, 27, 29},  {2, 10, 5, 5},   {2, 10, 17, 17}, {2, 10, 29, 29}, {2, 12, 5, 7},
    {2, 12, 27, 29}, {2, 14, 5, 9},   {2, 14, 17, 17}, {2, 14, 25, 29}, {2, 16, 5, 11},  {2, 16, 23, 29},
    {3, 4, 5, 9},    {3, 4, 25, 29},  {3, 6, 5, 7},    {3, 6, 27, 29},  {3, 8, 5, 5},    {3, 8, 29, 29},
    {3, 12, 5, 5},   {3, 12, 29, 29}, {3, 14, 5, 7},   {3, 14, 27, 29}, {3, 16, 5, 9},   {3, 16, 25, 29},
    {4, 4, 5, 7},    {4, 4, 27, 29},  {4, 6, 5, 5},    {4, 6, 29, 29},  {4, 14, 5, 5},   {4, 14, 29, 29},
    {4, 16, 5, 7},   {4, 16, 27, 29}, {5, 4, 5, 5},    {5, 4, 29, 29},  {5, 16, 5, 5},   {5, 16, 29, 29},
};

// Even and odd columns are mixed here. Runs on adjacent rows of one level need x values at least 2
// apart, as (12, 5) and (14, 6) on level 2 have, or their tiles would overlap.
constexpr SlotRun kBeatleRuns[] = {
    {1, 4, 9, 11},   {1, 4, 25, 27},  {1, 6, 13, 23},  {1, 8, 9, 25},   {1, 10, 8, 26},  {1, 12, 9, 25},
    {1, 14, 13, 23}, {1, 16, 9, 11},  {1, 16, 25, 27}, {2, 5, 12, 12},  {2, 5, 24, 24},  {2, 6, 14, 22},
    {2, 8, 8, 24},   {2, 10, 9, 25},  {2, 12, 8, 24},  {2, 14, 14, 22}, {2, 15, 12, 12}, {2, 15, 24, 24},
    {3, 8, 7, 7},    {3, 8, 11, 23},  {3, 10, 9, 23},  {3, 12, 7, 7},   {3, 12, 11, 23}, {4, 7, 6, 6},
    {4, 8, 12, 22},  {4, 10, 10, 22}, {4, 12, 12, 22}, {4, 13, 6, 6},   {5, 4, 5, 5},    {5, 6, 5, 5},
    {5, 10, 11, 21}, {5, 14, 5, 5},   {5, 16, 5, 5},
};

// These tables live as long as the program, so BuiltinLayouts can hand out pointers to them.
constexpr LayoutShape kTraditionalCells = Expand(kTraditionalRuns);
constexpr LayoutShape kDeepWellCells = Expand(kDeepWellRuns);
constexpr LayoutShape kArenaCells = Expand(kArenaRuns);
constexpr LayoutShape kBeatleCells = Expand(kBeatleRuns);

} // namespace

// The order matters: FindLayout takes entry number - 1 without comparing Number. The hall sections
// do not follow the shown names (Deep Well has "BigHole", Arena "Theater"), so neither can be
// derived from the other.
const std::array<LayoutInfo, 6> LayoutTable = {{
    {kTraditional, "Traditional (Normal)", "TRADITIONAL", "Traditional"},
    {kDragon, nullptr, "DRAGON", "Dragon"},
    {kDeepWell, "Deep Well (Hard)", "DEEP WELL", "BigHole"},
    {kArena, "Arena (Very easy)", "ARENA", "Theater"},
    {kBeatle, "Beatle (Nightmare !)", "BEATLE", "Beatle"},
    {kExternalLayout, "External layout", nullptr, nullptr},
}};

const LayoutInfo* FindLayout(int number)
{
    // Checked before the subtraction below, as 0 would become an index far outside the table.
    if (number < 1 || number > static_cast<int>(LayoutTable.size()))
        return nullptr;
    return &LayoutTable[number - 1];
}

// A status name in the table wins and externalName is then ignored. Layout 6, which has none, and
// numbers outside the table both give externalName in capitals.
std::string LayoutStatusName(int number, const std::string& externalName)
{
    const LayoutInfo* info = FindLayout(number);
    if (info && info->StatusName)
        return info->StatusName;
    std::string upper = externalName;
    // The name can come from a file, and toupper is undefined for negative char values, so each
    // byte passes through unsigned char.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Dragon has a table entry but no cells here, so a number that FindLayout knows can still give
// nullptr.
const LayoutShape* BuiltinLayouts(int number)
{
    switch (number) {
    case kTraditional: return &kTraditionalCells;
    case kDeepWell: return &kDeepWellCells;
    case kArena: return &kArenaCells;
    case kBeatle: return &kBeatleCells;
    default: return nullptr;
    }
}

int CountSlots(const LayoutShape& layout)
{
    int count = 0;
    // A cell counts only when it is exactly 1, the same test DealLayout uses for a slot.
    for (const auto& level : layout)
        for (std::uint8_t cell : level)
            count += cell == 1;
    return count;
}

// Works in two passes: the first marks the slots with kSlotToDeal, the second draws random cells
// until one carries the mark and puts the next tile there. There are as many marks as tiles to
// place, so each search has a target; the last tile has one among 3400 cells. The caller reseeds
// the generator if it wants a new deal.
int DealLayout(Board& board, const LayoutShape& layout, RandomSource& random)
{
    // Every cell of rows 1..20 is rewritten, so nothing of the previous game survives.
    int slots = 0;
    for (int level = 1; level <= kLevels; ++level)
        for (int i = 0; i < kLayoutCellsPerLevel; ++i) {
            // The cap keeps tile numbers within 1..144, however many slots the layout has.
            const bool slot = layout[level - 1][i] == 1 && slots < kTileCount;
            slots += slot;
            // Reverses LayoutCellIndex: i = 72 gives x = 72 % 34 + 1 = 5 and y = 72 / 34 + 1 = 3.
            board.BoardGrid.At(i % kGridWidth + 1, i / kGridWidth + 1, level) = slot ? kSlotToDeal : 0;
        }
    // Clears the numbers above slots too; they would otherwise keep their places from an earlier,
    // fuller deal.
    board.TilePos.fill({});
    for (int n = 1; n <= slots; ++n) {
        int x, y, level;
        do { // three draws per attempt, in this order
            x = random.Random(kGridWidth) + 1;
            y = random.Random(kLayoutRows) + 1;
            level = random.Random(kLevels) + 1;
        } while (board.BoardGrid.At(x, y, level) != kSlotToDeal);
        // The tile's number replaces the mark, so this cell cannot be drawn for a later tile.
        board.PlaceTile(n, x, y, level);
    }
    return slots;
}

} // namespace tilmorra
