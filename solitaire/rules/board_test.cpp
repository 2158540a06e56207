// Tests of the board model: faces, matching, the free rule, the free scan and the Rivers path rule.
#include "board.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tilmorra {
namespace {

// The case tables fill this in field order, so {5, 8, 10, 1} is tile 5 anchored at x 8, y 10 on
// level 1.
struct Placed {
    int n, x, y, level;
};

Board MakeBoard(const std::vector<Placed>& tiles)
{
    // Only placement happens here. The free list and MovesLeft keep their initial zeros until a
    // test runs IsItFree itself.
    Board b;
    for (const Placed& t : tiles)
        b.PlaceTile(t.n, t.x, t.y, t.level);
    return b;
}

TEST(Deck, FacesAppearFourTimesExceptFlowersAndSeasons)
{
    // 43 counters let a face from 1 to 42 serve directly as the index. The two ASSERTs below must
    // precede the increment, because a face out of range would write outside the array.
    std::array<int, 43> count{};
    for (int n = 1; n <= kTileCount; ++n) {
        ASSERT_GE(Deck[n], 1);
        ASSERT_LE(Deck[n], 42);
        ++count[Deck[n]];
    }
    // The expected counts add up to the whole set: 34 faces four times (136) plus the 8 faces 28
    // to 35 once each make 144.
    for (int face = 1; face <= 42; ++face)
        EXPECT_EQ(count[face], face >= 28 && face <= 35 ? 1 : 4) << "face " << face;
    EXPECT_EQ(Deck[1], 1);
    EXPECT_EQ(Deck[108], 27);
    EXPECT_EQ(Deck[109], 28);
    EXPECT_EQ(Deck[116], 35);
    EXPECT_EQ(Deck[117], 36);
    EXPECT_EQ(Deck[144], 42);
}

TEST(Groups, MatchByGroupIncludingFlowerAndSeasonFamilies)
{
    struct Case {
        int a, b;
        bool match;
    };
    // The pairs straddle group borders: TileGroup(112) is 111 / 4 = 27 and TileGroup(113) is 112 /
    // 4 = 28, so neighbouring numbers can still differ in group.
    const Case cases[] = {
        {109, 112, true},  // two flowers with different faces
        {112, 113, false}, // a flower and a season
        {113, 116, true},  // two seasons
        {1, 4, true},      {4, 5, false}, {117, 120, true}, {120, 121, false}, {108, 105, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameGroup(c.a, c.b), c.match) << c.a << " / " << c.b;
}

TEST(FreeRule, SideAndCoverCases)
{
    // The tile under test is number 1 at (10, 10); the others are neighbours.
    struct Case {
        const char* what;
        std::vector<Placed> tiles;
        bool free;
    };
    // Anchors two columns apart touch, and a side counts as blocked when the neighbour's row
    // differs by at most one. One level up, an offset of one cell still covers, two cells do not.
    // The edge cases sit at x 1 and x 34, where two columns further out are -1 and 36, the
    // outermost margin columns of the grid.
    const std::vector<Case> cases = {
        {"alone", {{1, 10, 10, 1}}, true},
        {"left only", {{1, 10, 10, 1}, {5, 8, 10, 1}}, true},
        {"right only", {{1, 10, 10, 1}, {5, 12, 10, 1}}, true},
        {"two neighbours both on the right", {{1, 10, 10, 1}, {5, 12, 9, 1}, {6, 12, 11, 1}}, true},
        {"both sides", {{1, 10, 10, 1}, {5, 8, 10, 1}, {6, 12, 10, 1}}, false},
        {"left offset one row down", {{1, 10, 10, 1}, {5, 8, 11, 1}, {6, 12, 10, 1}}, false},
        {"left offset one row up", {{1, 10, 10, 1}, {5, 8, 9, 1}, {6, 12, 11, 1}}, false},
        {"left two rows away", {{1, 10, 10, 1}, {5, 8, 12, 1}, {6, 12, 10, 1}}, true},
        {"covered half-offset", {{1, 10, 10, 1}, {5, 11, 9, 2}}, false},
        {"covered straight", {{1, 10, 10, 1}, {5, 10, 10, 2}}, false},
        {"tile above two cells right", {{1, 10, 10, 1}, {5, 12, 10, 2}}, true},
        {"two levels up does not cover", {{1, 10, 10, 1}, {5, 10, 10, 3}}, true},
        {"top level never covered", {{1, 10, 10, 5}}, true},
        {"top level boxed in", {{1, 10, 10, 5}, {5, 8, 10, 5}, {6, 12, 10, 5}}, false},
        {"left grid edge", {{1, 1, 1, 1}, {5, 3, 1, 1}}, true},
        {"right grid edge", {{1, 34, 22, 1}, {5, 32, 22, 1}}, true},
    };
    for (const Case& c : cases) {
        Board b = MakeBoard(c.tiles);
        EXPECT_EQ(b.Dispo(1, false), c.free) << c.what;
        EXPECT_TRUE(b.Dispo(1, true)) << c.what << " (every tile free in Rivers and the editor)";
    }
}

TEST(FreeRule, TileNotOnBoardIsNotFree)
{
    // Tile 7 is a valid number with no position, while 0 and 145 lie outside 1 to 144. TilePos
    // ends at index 144, so 145 must be rejected before any lookup.
    Board b;
    EXPECT_FALSE(b.Dispo(7, false));
    EXPECT_FALSE(b.Dispo(0, false));
    EXPECT_FALSE(b.Dispo(145, false));
}

TEST(FreeScan, CountsMovesWithinGroupsInTileOrder)
{
    struct Case {
        const char* what;
        std::vector<Placed> tiles;
        std::vector<int> free;
        int moves;
    };
    // Moves are neighbouring entries of the free list that share a group, not all possible pairs:
    // three free tiles of a group give 2 and four give 3. In "blocked partner", tile 2 at x 10 is
    // wedged between anchors 8 and 12, which leaves tile 1 without a match.
    const std::vector<Case> cases = {
        {"three of one group", {{1, 4, 2, 1}, {2, 10, 2, 1}, {3, 16, 2, 1}}, {1, 2, 3}, 2},
        {"four of one group", {{1, 4, 2, 1}, {2, 10, 2, 1}, {3, 16, 2, 1}, {4, 22, 2, 1}}, {1, 2, 3, 4}, 3},
        {"two of different groups", {{4, 4, 2, 1}, {5, 10, 2, 1}}, {4, 5}, 0},
        {"blocked partner", {{1, 4, 2, 1}, {2, 10, 6, 1}, {9, 8, 6, 1}, {13, 12, 6, 1}}, {1, 9, 13}, 0},
        {"covered partner", {{1, 4, 2, 1}, {2, 10, 6, 1}, {9, 10, 6, 2}}, {1, 9}, 0},
        {"flowers by family", {{109, 4, 2, 1}, {111, 10, 2, 1}, {113, 16, 2, 1}}, {109, 111, 113}, 1},
        {"empty board", {}, {}, 0},
    };
    for (const Case& c : cases) {
        Board b = MakeBoard(c.tiles);
        b.IsItFree();
        // The list starts at index 1 and only FreeCount entries are valid, so the copy skips entry
        // 0 and stops before leftovers.
        std::vector<int> free(b.FreeList.begin() + 1, b.FreeList.begin() + 1 + b.FreeCount);
        EXPECT_EQ(free, c.free) << c.what;
        EXPECT_EQ(b.MovesLeft, c.moves) << c.what;
    }
}

TEST(FreeScan, RemovedTilesNeverListed)
{
    Board b = MakeBoard({{1, 4, 2, 1}, {2, 10, 2, 1}, {3, 16, 2, 1}});
    // With tile 2 gone, 1 and 3 become neighbours in the scanned list, so one move remains instead
    // of two.
    b.RemoveTile(2);
    EXPECT_EQ(b.TilePos[2], TileCell{});
    EXPECT_EQ(b.BoardGrid.Get(10, 2, 1), 0);
    b.IsItFree();
    ASSERT_EQ(b.FreeCount, 2);
    EXPECT_EQ(b.FreeList[1], 1);
    EXPECT_EQ(b.FreeList[2], 3);
    EXPECT_EQ(b.MovesLeft, 1);
}

TEST(Grid, OutsideReadsEmptyAndWritesAreRefused)
{
    // The grid has to be non-const here: the writable At throws outside the grid, whereas the
    // const overload goes through Get and returns 0. Level 6 exists in storage as margin, yet Get
    // refuses it too.
    Grid g;
    g.At(34, 22, 5) = 9;
    EXPECT_EQ(g.Get(34, 22, 5), 9);
    EXPECT_EQ(g.Get(35, 22, 5), 0);
    EXPECT_EQ(g.Get(0, 1, 1), 0);
    EXPECT_EQ(g.Get(1, 23, 1), 0);
    EXPECT_EQ(g.Get(1, 1, 6), 0);
    EXPECT_THROW(g.At(35, 1, 1), std::out_of_range);
    EXPECT_THROW(g.At(1, 0, 1), std::out_of_range);
}

// The Rivers board: 84 slots at x = 4, 6, ..., 30 and y = 5, 7, ..., 15 on level 1.
Board FullRiversBlock()
{
    Board b;
    int n = 1;
    // Numbers run along each row of 14 tiles, so (4, 9) holds 2 * 14 + 1 = 29 and (20, 13) holds 4
    // * 14 + 9 = 65.
    for (int y = 5; y <= 15; y += 2)
        for (int x = 4; x <= 30; x += 2)
            b.PlaceTile(n++, x, y, 1);
    return b;
}

int TileAtCell(const Board& b, int x, int y) { return b.BoardGrid.Get(x, y, 1); }

TEST(RiversPath, FoundAndBlockedCases)
{
    struct Case {
        const char* what;
        int ax, ay, bx, by;
        bool found;
    };
    // In the column 2 case the path leaves (4, 9) to the left, runs down x 2 to row 13 and returns
    // right to (4, 13), which uses up the three legs allowed.
    const Case cases[] = {
        {"side by side in a row", 10, 9, 12, 9, true},
        {"one above the other", 10, 9, 10, 11, true},
        {"hidden behind a third tile, nothing free", 10, 9, 14, 9, false},
        {"interior to edge", 10, 9, 4, 13, false},
        {"around the left edge along column 2", 4, 9, 4, 13, true},
        {"around the right edge along column 32", 30, 7, 30, 15, true},
        {"around the top along row 3", 10, 5, 16, 5, true},
        {"around the bottom along row 17", 6, 15, 28, 15, true},
        {"four legs needed: left, up, right, down", 4, 9, 20, 5, false},
    };
    for (const Case& c : cases) {
        Board b = FullRiversBlock();
        const int a = TileAtCell(b, c.ax, c.ay), t = TileAtCell(b, c.bx, c.by);
        // An empty cell gives 0, which would make a "not found" result meaningless. A failed
        // ASSERT leaves the whole test, not just this case.
        ASSERT_NE(a, 0);
        ASSERT_NE(t, 0);
        EXPECT_EQ(b.CanBeReached(a, t), c.found) << c.what;
        EXPECT_EQ(b.PathFound, c.found) << c.what;
        EXPECT_EQ(b.CanBeReached(t, a), c.found) << c.what << " (reverse)";
    }
}

TEST(RiversPath, TurnsThroughAClearedRowAndColumn)
{
    // Clearing row 9 between x 6 and 30 and column 18 opens three-leg paths into the block.
    Board b = FullRiversBlock();
    // The numbers are fetched while the block is complete; both tiles stay on the board during the
    // clearing below.
    const int a = TileAtCell(b, 4, 9), target = TileAtCell(b, 20, 13);
    EXPECT_FALSE(b.CanBeReached(a, target));
    for (int x = 6; x <= 18; x += 2)
        b.RemoveTile(TileAtCell(b, x, 9));
    // Both rows are needed: with (18, 11) or (18, 13) still standing, the second leg could not get
    // down to row 13.
    for (int y = 11; y <= 13; y += 2)
        b.RemoveTile(TileAtCell(b, 18, y));
    // Right along row 9 to (18, 9), down column 18 to (18, 13), right to (20, 13).
    EXPECT_TRUE(b.CanBeReached(a, target));
    // A tile whose four neighbours all stand stays out of reach.
    EXPECT_FALSE(b.CanBeReached(a, TileAtCell(b, 22, 11)));
}

TEST(RiversPath, TileOffTheBoardIsNeverReached)
{
    Board b = FullRiversBlock();
    // Tile 2 stood at (6, 5), right beside tile 1 at (4, 5), so the refusal comes from its missing
    // position and not from distance.
    b.RemoveTile(2);
    EXPECT_FALSE(b.CanBeReached(1, 2));
    EXPECT_FALSE(b.CanBeReached(1, 0));
}

} // namespace
} // namespace tilmorra
