// Tests of the board and the pieces: collisions at walls and floor, off-board positions, stamping,
// the weighted piece choice and bringing in a piece.
#include "rules_test_support.h"

namespace {

using Board = Rules_Test;

// Per type and rotation: the leftmost and rightmost column and the lowest row a piece fits at on an
// empty board, read off the shapes' pictures.
struct Reach {
    int type, rotation, left, right, bottom;
};
const Reach kReach[] = {
    {0, 0, 0, 8, 12},   {1, 0, 1, 7, 13},   {1, 1, -1, 8, 10},  {2, 0, 0, 7, 12},   {2, 1, 0, 8, 11},
    {2, 2, 0, 7, 12},   {2, 3, 0, 8, 11},   {3, 0, 0, 7, 12},   {3, 1, 0, 8, 11},   {4, 0, 0, 7, 12},
    {4, 1, 0, 8, 11},   {5, 0, 0, 7, 12},   {5, 1, 0, 8, 11},   {5, 2, 0, 7, 12},   {5, 3, 0, 8, 11},
    {6, 0, 0, 7, 12},   {6, 1, 0, 8, 11},   {6, 2, 0, 7, 12},   {6, 3, 0, 8, 11},   {7, 0, 0, 7, 12},
    {7, 1, 0, 8, 11},   {7, 2, 0, 7, 12},   {7, 3, 0, 8, 11},   {8, 0, 0, 7, 11},   {9, 0, 0, 7, 11},
    {9, 1, 0, 7, 11},   {10, 0, 0, 7, 11},  {10, 1, 0, 7, 11},  {11, 0, -1, 8, 13}, {12, 0, -1, 8, 13},
    {13, 0, -1, 8, 13}, {14, 0, -1, 8, 13}, {15, 0, -1, 8, 13}, {16, 0, -1, 8, 13},
};

TEST_F(Board, EveryShapeStopsAtTheWallsAndTheFloor)
{
    Board_Clear();
    int shapes = 0;
    for (const Reach& r : kReach) {
        SCOPED_TRACE(::testing::Message() << "type " << r.type << " rotation " << r.rotation);
        ASSERT_LT(r.rotation, Piece_Rotations[r.type]);
        EXPECT_FALSE(Piece_Collides(r.type, r.rotation, 0, r.left));
        EXPECT_TRUE(Piece_Collides(r.type, r.rotation, 0, r.left - 1));
        EXPECT_FALSE(Piece_Collides(r.type, r.rotation, 0, r.right));
        EXPECT_TRUE(Piece_Collides(r.type, r.rotation, 0, r.right + 1));
        EXPECT_FALSE(Piece_Collides(r.type, r.rotation, r.bottom, r.left));
        EXPECT_TRUE(Piece_Collides(r.type, r.rotation, r.bottom + 1, r.left));
        ++shapes;
    }
    int expected = 0;
    for (int type = 0; type < PIECE_TYPES; ++type)
        expected += Piece_Rotations[type];
    EXPECT_EQ(shapes, expected); // every rotation of every type is in the table
}

// Off the top, the sides or the floor: collides, and reads nothing outside the board (the sanitizer
// build checks the array bounds).
TEST_F(Board, ShapesPartlyOffTheBoardCollideWithoutReadingOutside)
{
    Board_Clear();
    const int positions[][2] = {{-1, 4}, {-3, 4}, {-1, -1}, {0, -2}, {0, -4},  {0, 11},
                                {0, 12}, {13, 4}, {14, 4},  {15, 4}, {40, 40}, {-40, -40}};
    for (int type = 0; type < PIECE_TYPES; ++type)
        for (int rotation = 0; rotation < Piece_Rotations[type]; ++rotation)
            for (const auto& pos : positions) {
                EXPECT_TRUE(Piece_Collides(type, rotation, pos[0], pos[1]))
                    << type << "/" << rotation << " at " << pos[0] << "," << pos[1];
                Piece_Stamp(type, rotation, pos[0], pos[1], 7); // writes only the cells on the board
            }
    EXPECT_TRUE(Piece_Collides(PIECE_TYPES, 0, 0, 4));
    EXPECT_TRUE(Piece_Collides(0, 4, 0, 4));
}

TEST_F(Board, StampAndCollideFollowTheMask)
{
    set_board({"..........", "....#....."});
    EXPECT_TRUE(Piece_Collides(2, 0, 12, 2)); // the T's lower row covers the block at (13, 5)
    EXPECT_FALSE(Piece_Collides(2, 0, 11, 2));
    EXPECT_FALSE(Piece_Collides(2, 2, 11, 2)); // upside down its stem is at (12, 4)
    Piece_Stamp(2, 2, 11, 2, 3);
    EXPECT_EQ(picture(11), "..###.....\n...#......\n....#.....\n");
}

TEST_F(Board, RandomPieceDrawsTwicePerAttemptAndWeighsTheTypes)
{
    game.set_size = 17;
    script_draws({8, 51, 8, 50});
    EXPECT_EQ(Random_Piece(), 8); // 51 is above the cross's weight 50, 50 is not
    EXPECT_EQ(demo.draw_index, 4);

    game.set_size = 7;
    script_draws({9, 99}); // 9 mod 7: the T, weight 100 accepts 99
    EXPECT_EQ(Random_Piece(), 2);
    EXPECT_EQ(demo.draw_index, 2);

    // A weight of 50 accepts 51 second draws in 100.
    game.set_size = 17;
    int accepted = 0;
    for (int r = 0; r < 100; ++r) {
        script_draws({8, r, 0, 0});
        accepted += Random_Piece() == 8;
    }
    EXPECT_EQ(accepted, 51);

    script_draws({-9, 5}); // a recorded negative value loses its sign bit: never a negative type
    const int type = Random_Piece();
    EXPECT_GE(type, 0);
    EXPECT_LT(type, 17);
}

TEST_F(Board, NextPieceBringsThePreviewInAtTheTop)
{
    game.piece.preview = 5;
    game.piece.row = 9;
    game.piece.rotation = 3;
    game.fall = 0.7f;
    Next_Piece(11);
    EXPECT_EQ(game.piece.type, 5);
    EXPECT_EQ(game.piece.preview, 11);
    EXPECT_EQ(game.piece.row, 0);
    EXPECT_EQ(game.piece.column, 4);
    EXPECT_EQ(game.piece.rotation, 0);
    EXPECT_EQ(game.piece.new_piece, 1);
    EXPECT_EQ(game.landing_bonus, 150.0f);
    EXPECT_EQ(game.fall, 0.0f);
}

TEST_F(Board, GeneratorGivesFifteenBitsAndRepeatsFromItsSeed)
{
    Game_Rand_Seed(1);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) {
        const int v = Game_Rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        first.push_back(v);
    }
    EXPECT_EQ(Game_Rand_Count(), 1000);
    Game_Rand_Seed(1);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Game_Rand(), first[static_cast<std::size_t>(i)]);
    Game_Rand_Seed(2);
    int same = 0;
    for (int i = 0; i < 1000; ++i)
        same += Game_Rand() == first[static_cast<std::size_t>(i)];
    EXPECT_LT(same, 10);
}

} // namespace
