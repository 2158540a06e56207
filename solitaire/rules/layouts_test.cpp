// Tests of the layouts: the built-in layouts' cells, the layout table and the deal.
#include "layouts.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "rules_test_support.h"

namespace tilmorra {
namespace {

// Checks the layouts from the static data up to a dealt board. The first tests compare cells and
// names with values written out by hand; the deal tests run DealLayout with a ScriptedRandom, so
// each run draws the same numbers, and pass the result to ExpectConsistentDeal. That helper
// compares grid, tile positions and layout in both directions, which lets one check serve full,
// overfull, sparse and empty layouts.
TEST(BuiltinLayouts, EachHas144SlotsWithoutOverlapOnALevel)
{
    struct Case {
        int number;
        std::array<int, kLevels> perLevel;
    };
    // Each row adds up to 144, for example 87 + 36 + 16 + 4 + 1. Counts per level also catch a
    // slot that slipped to another level, which the total would hide.
    const Case cases[] = {
        {kTraditional, {87, 36, 16, 4, 1}},
        {kDeepWell, {44, 36, 36, 28, 0}},
        {kArena, {63, 41, 24, 12, 4}},
        {kBeatle, {48, 41, 24, 21, 10}},
    };
    for (const Case& c : cases) {
        const LayoutShape* layout = BuiltinLayouts(c.number);
        ASSERT_NE(layout, nullptr) << c.number;
        EXPECT_EQ(CountSlots(*layout), kTileCount) << c.number;
        for (int level = 1; level <= kLevels; ++level) {
            std::vector<std::pair<int, int>> slots;
            for (int i = 0; i < kLayoutCellsPerLevel; ++i) {
                const std::uint8_t cell = (*layout)[level - 1][i];
                // With values above 1 ruled out, the plain truth test below means the same as
                // CountSlots' comparison with 1.
                ASSERT_LE(cell, 1);
                if (cell)
                    slots.emplace_back(i % kGridWidth + 1, i / kGridWidth + 1);
            }
            EXPECT_EQ(static_cast<int>(slots.size()), c.perLevel[level - 1]) << c.number << " level " << level;
            for (std::size_t p = 0; p < slots.size(); ++p)
                for (std::size_t q = p + 1; q < slots.size(); ++q) {
                    const int dx = std::abs(slots[p].first - slots[q].first);
                    const int dy = std::abs(slots[p].second - slots[q].second);
                    // A slot is the anchor of a tile 2 cells wide and 2 high, so two tiles overlap
                    // when both distances are at most 1. A distance of 2 in one direction is
                    // enough: (8, 10) and (9, 8) are fine.
                    EXPECT_FALSE(dx <= 1 && dy <= 1) << "layout " << c.number << " level " << level << " overlap at ("
                                                     << slots[p].first << "," << slots[p].second << ")";
                }
        }
    }
    EXPECT_EQ(BuiltinLayouts(kDragon), nullptr);
    EXPECT_EQ(BuiltinLayouts(kExternalLayout), nullptr);
    EXPECT_EQ(BuiltinLayouts(0), nullptr);
}

TEST(BuiltinLayouts, TraditionalSpotChecks)
{
    const LayoutShape& t = *BuiltinLayouts(kTraditional);
    EXPECT_EQ(t[0][LayoutCellIndex(5, 3)], 1);
    EXPECT_EQ(t[0][LayoutCellIndex(27, 3)], 1);
    // One step past the end of the run 5..27, so a run that is expanded too far shows up here.
    EXPECT_EQ(t[0][LayoutCellIndex(29, 3)], 0);
    EXPECT_EQ(t[0][LayoutCellIndex(3, 10)], 1);
    EXPECT_EQ(t[0][LayoutCellIndex(31, 10)], 1);
    EXPECT_EQ(t[4][LayoutCellIndex(16, 10)], 1);
}

TEST(LayoutTable, NamesOfEveryNumber)
{
    struct Case {
        int number;
        const char *menu, *status, *section;
    };
    const Case cases[] = {
        {1, "Traditional (Normal)", "TRADITIONAL", "Traditional"}, {2, nullptr, "DRAGON", "Dragon"},
        {3, "Deep Well (Hard)", "DEEP WELL", "BigHole"},           {4, "Arena (Very easy)", "ARENA", "Theater"},
        {5, "Beatle (Nightmare !)", "BEATLE", "Beatle"},           {6, "External layout", nullptr, nullptr},
    };
    // The pointer comparison covers two nulls. Otherwise both must be set, and the texts are
    // compared by content, since equal literals may have different addresses.
    auto same = [](const char* a, const char* b) { return a == b || (a && b && std::string(a) == b); };
    for (const Case& c : cases) {
        const LayoutInfo* info = FindLayout(c.number);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Number, c.number);
        EXPECT_TRUE(same(info->MenuItem, c.menu)) << c.number;
        EXPECT_TRUE(same(info->StatusName, c.status)) << c.number;
        EXPECT_TRUE(same(info->HallSection, c.section)) << c.number;
    }
    EXPECT_EQ(FindLayout(0), nullptr);
    EXPECT_EQ(FindLayout(7), nullptr);
    // Layout 3 has its own status name, so the external name passed in must not appear.
    EXPECT_EQ(LayoutStatusName(3, "ignored"), "DEEP WELL");
    EXPECT_EQ(LayoutStatusName(6, "My little Pyramid"), "MY LITTLE PYRAMID");
}

// Checks that grid and positions agree and that every dealt number stands on one slot.
void ExpectConsistentDeal(const Board& b, const LayoutShape& layout, int dealt)
{
    // An ASSERT that fails in this helper leaves only the helper; the calling test goes on.
    std::set<int> seen;
    for (int level = 1; level <= kLevels; ++level)
        for (int y = 1; y <= kGridHeight; ++y)
            for (int x = 1; x <= kGridWidth; ++x) {
                const int n = b.BoardGrid.Get(x, y, level);
                // A mark still in the grid means a slot was prepared but never got its tile.
                ASSERT_NE(n, kSlotToDeal);
                if (n == 0)
                    continue;
                // The scan covers the full grid height, but the layout has only 20 rows; a tile in
                // row 21 would index past the level's 680 cells on the next line.
                ASSERT_LE(y, kLayoutRows);
                EXPECT_EQ(layout[level - 1][LayoutCellIndex(x, y)], 1);
                EXPECT_TRUE(seen.insert(n).second) << "tile " << n << " twice";
                EXPECT_EQ(b.TilePos[n], (TileCell{x, y, level}));
            }
    EXPECT_EQ(static_cast<int>(seen.size()), dealt);
    // An empty set has no first or last element. With no duplicates, the right count, lowest 1 and
    // highest dealt, the numbers must be exactly 1..dealt.
    if (dealt > 0) {
        EXPECT_EQ(*seen.begin(), 1);
        EXPECT_EQ(*seen.rbegin(), dealt);
    }
    // The numbers that were not dealt must have no position left.
    for (int n = dealt + 1; n <= kTileCount; ++n)
        EXPECT_FALSE(b.TilePos[n].OnBoard()) << n;
}

TEST(Deal, EveryBuiltinLayoutGetsEachTileOnce)
{
    for (int number : {kTraditional, kDeepWell, kArena, kBeatle}) {
        Board b;
        ScriptedRandom random;
        const LayoutShape& layout = *BuiltinLayouts(number);
        EXPECT_EQ(DealLayout(b, layout, random), kTileCount);
        ExpectConsistentDeal(b, layout, kTileCount);
    }
}

TEST(Deal, DrawsXThenYThenLevelUntilASlot)
{
    Board b;
    ScriptedRandom random;
    // (1, 1, 1) is no slot; (5, 3, 1) is Traditional's first slot; then (16, 10, 5), its top tile.
    random.Script = {0, 0, 0, 4, 2, 0, 15, 9, 4};
    // Each scripted value is one less than its coordinate, so 4, 2, 0 is (5, 3, 1). Tile 1 uses up
    // two attempts and tile 2 one; the remaining 142 tiles draw from the generator's own sequence.
    DealLayout(b, *BuiltinLayouts(kTraditional), random);
    EXPECT_EQ(b.BoardGrid.Get(5, 3, 1), 1);
    EXPECT_EQ(b.TilePos[1], (TileCell{5, 3, 1}));
    EXPECT_EQ(b.BoardGrid.Get(16, 10, 5), 2);
}

TEST(Deal, NothingOfThePreviousGameSurvives)
{
    Board b;
    ScriptedRandom random;
    DealLayout(b, *BuiltinLayouts(kBeatle), random);
    const LayoutShape& traditional = *BuiltinLayouts(kTraditional);
    // Dealt onto the same board on purpose: a Beatle tile left behind would stand on a cell that
    // is no slot here, or appear twice.
    DealLayout(b, traditional, random);
    ExpectConsistentDeal(b, traditional, kTileCount);
}

TEST(Deal, LayoutsOfOtherCountsStayInBounds)
{
    // More than 144 slots: the first 144 in cell order are dealt, the rest stay empty.
    LayoutShape big{};
    // Ten rows (1, 3, ... 19) of seventeen tiles (1, 3, ... 33) make 170.
    for (int y = 1; y <= kLayoutRows; y += 2)
        for (int x = 1; x <= kGridWidth - 1; x += 2)
            big[0][LayoutCellIndex(x, y)] = 1;
    ASSERT_EQ(CountSlots(big), 170);
    Board b;
    ScriptedRandom random;
    // The first eight rows take 136 tiles, so the ninth, y = 17, gets 8 and the rest of it stays
    // empty.
    EXPECT_EQ(DealLayout(b, big, random), kTileCount);
    ExpectConsistentDeal(b, big, kTileCount);
    int order = 0;
    for (int i = 0; i < kLayoutCellsPerLevel; ++i) {
        if (!big[0][i])
            continue;
        const bool dealt = b.BoardGrid.Get(i % kGridWidth + 1, i / kGridWidth + 1, 1) != 0;
        // Slots are counted in cell order, so number 144 must hold a tile and number 145 must not.
        EXPECT_EQ(dealt, ++order <= kTileCount) << "slot " << order;
    }

    // Fewer slots: only those are dealt; the other tile numbers are off the board.
    LayoutShape small{};
    for (int x = 1; x <= 19; x += 2)
        small[0][LayoutCellIndex(x, 1)] = 1;
    // The board still holds 144 tiles from the deal before; numbers 11..144 have to leave it.
    EXPECT_EQ(DealLayout(b, small, random), 10);
    ExpectConsistentDeal(b, small, 10);

    LayoutShape empty{};
    // With no slot marked, the drawing loop must not start, as it would never find a cell.
    EXPECT_EQ(DealLayout(b, empty, random), 0);
    ExpectConsistentDeal(b, empty, 0);
}

} // namespace
} // namespace tilmorra
