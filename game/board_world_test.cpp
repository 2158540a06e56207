// Tests of the rules on the 3D board engine's level model: the board level, the world rebuilt around
// the board, the cell objects and the explosions.
#include "board_world.h"

#include "b3d_object.h"
#include "b3d_test_support.h"
#include "rules_board.h"
#include "rules_levels.h"
#include "rules_pieces.h"
#include "rules_rand.h"
#include "rules_board_events.h"
#include "rules_step.h"
#include "rules_world.h"

#include <gtest/gtest.h>

using b3d_test::level_test;
using b3d_test::lines;
using b3d_test::map_file;
using b3d_test::messages;

namespace {

// A board level of the given size with the block, special and beside-the-board sprites, and the
// explosion animation when asked for.
std::vector<std::string> board_def(int columns, int rows, bool explosion)
{
    // The sprite block, tile and animation lines form a minimal level definition. Columns and rows
    // vary so that a test can also ask for a world too small for the board.
    std::vector<std::string> def = {
        "@a " + std::to_string(columns),
        "@b " + std::to_string(rows),
        "@c 12",
        "@d 8",
        "@e 8",
        "@f 8",
        "#FLOOR0 = tex0.pcx",
        "$WALL0 = tex2.pcx",
        "^BALL = ball.pcx",
        "^SPARK0 = spark0.pcx",
        "^SPARK1 = spark1.pcx",
        "% 1 = FLOOR0, NULL, NULL, NULL, NULL, NULL",
    };
    // Leaving this line out gives a level on which Sprite_Bitmap_Slot finds no explosion, which
    // the bomb test uses for its fatal case.
    if (explosion)
        def.push_back("<SPR_ANIMATED_EXPLOSION = SPARK0 2, SPARK1 3");
    // All the sprites share one bitmap, so the tests tell looks apart by sprite number, not by
    // picture. Numbers 31, 35 and 42 are the unanimated forms of 1, 5 and 12, each 30 higher.
    for (int s : {1, 2, 3, 4, 5, 12, 13, 14, 15, 16, 17, 20, 21, 22, 31, 35, 42, 226, 227})
        def.push_back("& " + std::to_string(s) + " = BALL, 6, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0");
    return def;
}

// Gives each test fresh game state and a temporary directory with the files a board load reads.
// The rules run on the real engine model through the installed hooks, and what would be a fatal
// error is collected in messages().
class Board_World : public level_test {
protected:
    void SetUp() override
    {
        level_test::SetUp();
        // The game state is global and outlives a test, so everything a previous test may have
        // changed is reset here.
        game = Game_State{};
        level_table = Level_Table{};
        game_preferences = Game_Preferences{};
        demo.playback = 0;
        first_cell_object = 0;
        rules_host = Rules_Host{};
        // The hooks go in after rules_host is cleared, since the clearing would wipe them.
        Board_World_Install(rules_host);
        std::filesystem::create_directories(dir.path + "/data");
        // Load_Board_Level fails without this table file. It is one byte of 5 followed by 5 *
        // 65536 = 327680 filler bytes.
        dir.write("data/transp.tab", std::string(1, '\x05') + std::string(5 * 65536, '\x01'));
    }
    void TearDown() override
    {
        // Freed while the hooks are still in place, because freeing draws the loading text and may
        // present a frame through rules_host.
        Free_Board_Level();
        rules_host = Rules_Host{};
        level_test::TearDown();
    }
    bool load_board(int columns, int rows, bool explosion = true)
    {
        dir.write("board.def", lines(board_def(columns, rows, explosion)));
        // The map helper takes rows before columns, the opposite of board_def; swapping them would
        // make the two files disagree on the world's size.
        dir.write("board.map", map_file(rows, columns, {}, {}, 12));
        return Load_Board_Level("board.def", "board.map");
    }
};

TEST_F(Board_World, LoadingTheBoardLevelCreatesTheCellObjectsOutOfSight)
{
    ASSERT_TRUE(load_board(40, 12)) << (messages().empty() ? "" : messages().back());
    ASSERT_NE(first_cell_object, 0);
    // Loading creates 142 objects in a row: offsets 0 to 139 for the board's cells, 14 rows of 10,
    // then two more at offsets 140 and 141.
    EXPECT_EQ(object_count, first_cell_object + 141);
    const World_Object& corner = objects[Cell_Object(13, 10)];
    EXPECT_EQ(corner.sprite, 1);
    // A y of 9999 is the out-of-sight position that hide_object also uses.
    EXPECT_EQ(corner.y, 9999.0);
    // Cells of 12 place the board in the world and blocks of 6 place the object on the board: x is
    // 396 + 54 + 4 = 454 and z is 24 + 78 + 4 = 106.
    EXPECT_EQ(corner.x, 33 * 12 + 9 * 6 + 4);
    EXPECT_EQ(corner.z, 2 * 12 + 13 * 6 + 4);
    EXPECT_EQ(objects[first_cell_object + 140].sprite, 226);
    EXPECT_EQ(objects[first_cell_object + 141].sprite, 227);
    // Unlike the cell objects, this one is in view from the start.
    EXPECT_EQ(objects[first_cell_object + 141].y, -10.0);
    EXPECT_STREQ(Board_Level_Def_Name(), "board.def");
    EXPECT_TRUE(messages().empty());
}

TEST_F(Board_World, LevelsFileIsReadThroughTheFileLayer)
{
    std::filesystem::create_directories(dir.path + "/DATA");
    // One level: a goal of 12 after the '!', then the other settings and six rows of ten cells.
    dir.write("DATA/LEVELS.TXT", "!12\r\n@200\r\n#0\r\n$0\r\n%..........\r\n^..........\r\n&..........\r\n"
                                 "*..........\r\n(..........\r\n)1........1\r\n");
    Levels_Init();
    EXPECT_TRUE(messages().empty());
    // Levels are numbered from 1, so a single level in the file gives a count of 2 and lands in
    // entry 1.
    EXPECT_EQ(level_table.count, 2);
    EXPECT_EQ(level_table.entry[1].goal, 12);
    // With the file gone the read hook returns false, and the rules must report it instead of
    // keeping quiet.
    std::filesystem::remove(dir.path + "/DATA/LEVELS.TXT");
    Levels_Init();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), "Error: Cant open levels.txt file");
    Levels_Free();
}

TEST_F(Board_World, AMissingBoardLevelIsFatal)
{
    EXPECT_FALSE(Load_Board_Level("nothere.def", "nothere.map"));
    ASSERT_FALSE(messages().empty());
    // The first "Error: " is put in front by the error handler; the second belongs to the message
    // Load_Board_Level passes.
    EXPECT_EQ(messages().back(), "Error: Error opening the level file : nothere.def");
    // The failed load must leave the flag clear, or TearDown would try to free a level that does
    // not exist.
    EXPECT_FALSE(Board_Level_Loaded());
}

TEST_F(Board_World, LevelStartRebuildsTheWorldAroundTheBoard)
{
    ASSERT_TRUE(load_board(40, 12));
    game.level = 7;
    Level_Start();
    Game_Step();
    // H is the world's height, and the rows below are counted back from it, so H - 7 is row 5.
    // Each level has three tiles of its own: level 7 starts from (7 - 1) * 3 = 18 and uses 19, 20
    // and 21.
    const int H = 12, base = 6 * 3;
    EXPECT_EQ(World_Cell_At(0, 0)->tile, 0);
    // Cells away from the board are cleared to tile 0 with their floor at -12.
    EXPECT_EQ(World_Cell_At(0, 0)->floor[2], -12);
    EXPECT_EQ(World_Cell_At(30, H - 7)->tile, 100);
    EXPECT_EQ(World_Cell_At(31, H - 7)->tile, 107);
    EXPECT_EQ(World_Cell_At(29, H - 8)->tile, base + 3);
    EXPECT_EQ(World_Cell_At(29, H - 8)->floor[0], -9);
    EXPECT_EQ(World_Cell_At(32, H - 11)->tile, base + 1);
    EXPECT_EQ(World_Cell_At(35, H - 5)->tile, base + 2);
    const World_Cell* floor = World_Cell_At(35, H - 5);
    // set_world_cell gives all four corners one height, so a floor cell has to come out flat, and
    // its ceiling is fixed at -12.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(floor->floor[k], -12);
        EXPECT_EQ(floor->ceiling[k], -12);
    }
    EXPECT_EQ(floor->light, 15);
    EXPECT_EQ(objects[first_cell_object + 140].y, 9999.0); // sprite 226 is moved out of sight
    EXPECT_EQ(Engine_Params.horizon_shift, -95);
}

TEST_F(Board_World, ABoardLevelSmallerThanTheRebuildKeepsItsWritesInside)
{
    // Too small for the board's frame at columns 29..38: the rebuild writes only the cells there are.
    ASSERT_TRUE(load_board(20, 6)) << (messages().empty() ? "" : messages().back());
    Level_Start();
    Game_Step();
    // Column 19, row 5 is the last cell of this 20 by 6 world. The writes beyond it were dropped,
    // and no fatal error was raised.
    EXPECT_EQ(World_Cell_At(19, 5)->tile, 0);
    EXPECT_TRUE(messages().empty()) << messages().front();
}

TEST_F(Board_World, CellObjectsShowTheBoard)
{
    ASSERT_TRUE(load_board(40, 12));
    Level_Start();
    // Takes the game past its start phase and sets the countdowns well above the few steps taken
    // here, so that the board shown is the one set up below.
    game.level_start_phase = 0;
    game.lines_left = 10;
    game.single_countdown = game.rising_countdown = 100;
    Board_Clear();
    // A settled cell holding code 5 should appear as sprite 5, at y -12 and light 100.
    game.board.cell[13][1] = 5;
    game.piece = Falling_Piece{};
    game.piece.type = 11;
    game.piece.row = game.piece.previous_row = 3;
    game.piece.column = game.piece.previous_column = 2; // its cell at (3, 4)
    Game_Step();
    EXPECT_EQ(objects[Cell_Object(13, 1)].y, -12.0);
    EXPECT_EQ(objects[Cell_Object(13, 1)].sprite, 5);
    EXPECT_EQ(objects[Cell_Object(13, 1)].light, 100);
    EXPECT_EQ(objects[Cell_Object(3, 4)].sprite, 12); // the piece in play: code 62 - 50
    // Nothing occupies this cell, so its object stays out of sight.
    EXPECT_EQ(objects[Cell_Object(5, 5)].y, 9999.0);

    // With animated pieces off, the same cell shows the sprite 30 higher: 5 becomes 35.
    game_preferences.Animated_Pieces = 0;
    Game_Step();
    EXPECT_EQ(objects[Cell_Object(13, 1)].sprite, 35);
    EXPECT_TRUE(messages().empty()) << messages().front();
}

TEST_F(Board_World, ABombExplodesOnTheBoardLevelsAnimation)
{
    ASSERT_TRUE(load_board(40, 12));
    Level_Start();
    game.set_size = 17;
    game.level_start_phase = 0;
    game.lines_left = 10;
    game.single_countdown = game.rising_countdown = 100;
    Board_Clear();
    // Fills the bottom row except column 5, giving the bomb blocks to hit on both sides of the
    // gap.
    for (int c = 1; c <= 10; ++c)
        game.board.cell[13][c] = c == 5 ? 0 : 2;
    game.piece = Falling_Piece{};
    game.piece.type = PIECE_BOMB;
    game.piece.row = game.piece.previous_row = 13;
    game.piece.column = game.piece.previous_column = 3;
    // The fall is just short of a whole row, so the next step is enough to land the bomb.
    game.fall = 0.99f;
    Game_Step();
    ASSERT_EQ(game.explosion, 1);
    EXPECT_EQ(game.board.cell[13][4], CELL_BOMB_HIT);
    // The explosion plays on an existing cell object, the one at row 13, column 6, not on a new
    // one.
    const int object = game.exploding_object;
    EXPECT_EQ(object, Cell_Object(13, 6));
    // One loop is left while the animation plays. The rules read this count through object_loops
    // to learn when the explosion is over.
    EXPECT_EQ(objects_e_stuff[object].loops, 1);
    int guard = 0;
    // The guard ends the loop if the explosion never finishes. The frames last 2 + 3 = 5 units,
    // about 6 steps at 0.9 each, well under the 20 allowed below.
    while (game.explosion && guard++ < 100)
        Game_Step(); // the animation plays once: two frames of 2 and 3 time units at 0.9 a step
    EXPECT_EQ(game.explosion, 0);
    EXPECT_EQ(game.board.cell[13][5], 0);
    EXPECT_LT(guard, 20);

    // Without the explosion animation the bomb is fatal.
    Free_Board_Level();
    ASSERT_TRUE(load_board(40, 12, false));
    Level_Start();
    // Drops anything reported so far, so that front() below is the bomb's own message.
    messages().clear();
    game.level_start_phase = 0;
    game.lines_left = 10;
    Board_Clear();
    game.piece.type = PIECE_BOMB;
    game.piece.row = game.piece.previous_row = 13;
    game.piece.column = game.piece.previous_column = 3;
    game.fall = 0.99f;
    Game_Step();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().front(), "Error: Cant find animated sprite bitmap 'spr_animated_explosion'");
}

#ifdef KXFALROK_DATA_DIR
// The board level the build ships: every cell code's sprite, the explosion, the tiles of the rebuild
// and a world large enough for it.
TEST_F(Board_World, TheShippedBoardLevelHoldsWhatTheRulesNeed)
{
    std::filesystem::copy_file(std::string(KXFALROK_DATA_DIR) + "/3DFALRO.DAT", dir.path + "/3DFALRO.DAT",
                               std::filesystem::copy_options::overwrite_existing);
    // Opens the resource file first, because the level names below refer to members inside it.
    ASSERT_EQ(start_io("3DFALRO.DAT"), 1);
    ASSERT_TRUE(Load_Board_Level("level\\falrok.def", "level\\falrok.map"))
        << (messages().empty() ? "" : messages().back());
    // The rebuild reaches column 38, which takes 39 columns, and row H - 11, which takes a height
    // of at least 11.
    EXPECT_GE(Engine_Params.world_width, 39);
    EXPECT_GE(Engine_Params.world_height, 11);
    for (int s : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22, 226, 227})
        EXPECT_TRUE(sprites[s].defined) << "sprite " << s;
    for (int s = 31; s <= 42; ++s)
        EXPECT_TRUE(sprites[s].defined) << "sprite " << s;
    // Three tiles a level style make 30 tiles for ten styles; the board's frame uses the range
    // from 100.
    for (int t = 1; t <= 30; ++t)
        EXPECT_TRUE(tiles[t].defined) << "tile " << t;
    for (int t = 100; t <= 110; ++t)
        EXPECT_TRUE(tiles[t].defined) << "tile " << t;
    char name[] = "spr_animated_explosion";
    EXPECT_GE(Sprite_Bitmap_Slot(name), 0);

    // A game's first steps on it: the world rebuilt, every cell object given its look.
    for (int level : {1, 10, 48}) {
        // Covers the first level, a later one and the last of the 48. Level_Start reuses the level
        // already loaded.
        game.level = level;
        Level_Start();
        for (int i = 0; i < 200; ++i)
            Game_Step();
    }
    EXPECT_TRUE(messages().empty()) << messages().front();
}
#endif

} // namespace
