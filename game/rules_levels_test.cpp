// Tests of the levels file, the level start, the world rebuilt around the board and the cell objects.
#include "rules_test_support.h"

#include <string>

namespace {

using Levels = Rules_Test;

// A level's lines in the file's order; rows default to a recognisable pattern.
std::string level_text(int goal, int gravity = 170, int single = 6, int rising = 15, const char* row = "1.2.3.4.5.")
{
    std::string t;
    t += "!" + std::to_string(goal) + "\r\n";
    t += "@" + std::to_string(gravity) + "\r\n";
    t += "#" + std::to_string(single) + "\r\n";
    t += "$" + std::to_string(rising) + "\r\n";
    // The six row keys in the order the parser demands, each with the same row text; the last,
    // ')', completes the level, so texts can be joined to make a file of several levels.
    for (const char* key : {"%", "^", "&", "*", "(", ")"})
        t += std::string(key) + row + "\r\n";
    return t;
}

// A file of n complete levels behind a comment line. Goal and gravity differ by level (level 3 has
// goal 13 and gravity 103), and the other values are the defaults of level_text.
std::string levels(int n)
{
    std::string t = "; our levels\r\n";
    for (int i = 1; i <= n; ++i)
        t += level_text(10 + i, 100 + i);
    return t;
}

// One file and its expected outcome. With an error given, count is not looked at, which is why the
// refused files carry 0.
struct File_Case {
    const char* name;
    std::string file;
    const char* error; // nullptr: accepted
    int count;
};

TEST_F(Levels, FilesAndWhatTheyGive)
{
    // An accepted file gives the number of completed levels plus one, so 48 levels give 49. Most
    // refused files stop right after the line at fault, because the parser returns at the first
    // error.
    const File_Case cases[] = {
        {"empty file: no level, count 1", "", nullptr, 1},
        {"one level", levels(1), nullptr, 2},
        {"48 levels", levels(48), nullptr, 49},
        {"a 49th level's ')'", levels(49), "Too many levels in levels.txt file", 0},
        {"comments and blank lines between keys",
         "x comment\r\n\r\n!5\r\n;\r\n@1\r\n#0\r\n$0\r\n%          \r\n"
         "^          \r\n&          \r\n*          \r\n(          \r\n"
         ")          \r\n",
         nullptr, 2},
        {"lines that stop before ')' are not counted", levels(1) + "!7\r\n@5\r\n", nullptr, 2},
        {"no '#' line", "!5\r\n@1\r\n$0\r\n", "Parameter missing in levels.txt file, during definition of level 1", 0},
        {"a key twice", levels(1) + "!5\r\n!5\r\n",
         "Parameter missing in levels.txt file, during definition of level 2", 0},
        {"')' closes a level early", "!5\r\n@1\r\n#0\r\n$0\r\n)1111111111\r\n", nullptr, 2},
        {"')' before '!'", ")1111111111\r\n", "Parameter missing in levels.txt file, during definition of level 1", 0},
        {"')' before the next level's '!'", levels(1) + ")1111111111\r\n",
         "Parameter missing in levels.txt file, during definition of level 2", 0},
        {"goal 0", "!0\r\n", "Level rows should be at least 1 in levels.txt!", 0},
        {"goal -3", "!-3\r\n", "Level rows should be at least 1 in levels.txt!", 0},
        {"goal too large for its field", "!40000\r\n", "Level rows should be at most 32767 in levels.txt, in level 1",
         0},
        {"gravity below 0", "!5\r\n@-1\r\n", "Gravity should be between 0 and 10000 in levels.txt, in level 1", 0},
        {"interval below 0", "!5\r\n@1\r\n#-6\r\n", "Intervals should be between 0 and 32767 in levels.txt, in level 1",
         0},
        {"a goal that is not a number", "!many\r\n", "A value in levels.txt is not a whole number, in level 1", 0},
        {"a number too long", "!99999999999999999999\r\n", "A value in levels.txt is not a whole number, in level 1",
         0},
        {"a row of 9 characters", "!5\r\n@1\r\n#0\r\n$0\r\n%123456789\r\n",
         "The lenght of a board row must be 10 in levels.txt", 0},
        {"a row of 11 characters", "!5\r\n@1\r\n#0\r\n$0\r\n%12345678901\r\n",
         "The lenght of a board row must be 10 in levels.txt", 0},
        {"a letter in a row", "!5\r\n@1\r\n#0\r\n$0\r\n%12345678A1\r\n",
         "A board row may hold only blanks, '.' and digits in levels.txt, in level 1", 0},
        {"a line longer than the reader's buffer", std::string(1000, 'x') + "\r\n",
         "A line of levels.txt is longer than 999 characters", 0},
    };
    for (const File_Case& c : cases) {
        // Adds the case's name to a failure message, since all cases share the same checks.
        SCOPED_TRACE(c.name);
        Level_Table table;
        table.count = 77; // a failure leaves the table as it was
        std::string error;
        const bool ok = Levels_Parse(c.file.data(), c.file.size(), table, error);
        // 77 can't come from a parse, whose count is at most 49, so finding it again shows that
        // the table was not replaced.
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(table.count, 77);
        } else {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(table.count, c.count);
        }
    }
}

// Two levels with different values show that each ')' moves the parser on to the next entry, and
// the third entry shows what a file leaves alone.
TEST_F(Levels, ValuesLandInTheirEntries)
{
    // The row mixes blanks, dots, zeros and other digits in exactly 10 characters, the one length
    // the parser takes.
    const std::string file = level_text(30, 250, 0, 9, "  99..00 7") + level_text(12, 0, 3, 0);
    Level_Table table;
    std::string error;
    ASSERT_TRUE(Levels_Parse(file.data(), file.size(), table, error)) << error;
    EXPECT_EQ(table.entry[1].goal, 30);
    // 250 thousandths are multiplied by 0.001f, so the comparison allows for float rounding.
    EXPECT_FLOAT_EQ(table.entry[1].gravity, 0.25f);
    EXPECT_EQ(table.entry[1].single_interval, 0);
    EXPECT_EQ(table.entry[1].rising_interval, 9);
    // The table keeps the characters as written; they become cell codes only in Level_Start.
    EXPECT_STREQ(table.entry[1].rows[5], "  99..00 7");
    EXPECT_EQ(table.entry[2].gravity, 0.0f); // accepted: the pieces hang until moved down
    EXPECT_EQ(table.entry[3].goal, 25);      // untouched entries keep the defaults
    EXPECT_FLOAT_EQ(table.entry[3].gravity, 0.17f);
    EXPECT_STREQ(table.entry[3].rows[0], "          ");

    // A line feed alone is dropped like any control byte; leading blanks and a sign are allowed.
    const std::string odd = "!\n 8\r\n@+5  \r\n";
    // The same table is used again and replaced whole, so the goal goes from 30 to 8. No ')'
    // follows, yet the values can be read from entry 1 although no level is counted.
    ASSERT_TRUE(Levels_Parse(odd.data(), odd.size(), table, error));
    EXPECT_EQ(table.entry[1].goal, 8);
    EXPECT_FLOAT_EQ(table.entry[1].gravity, 0.005f);
}

TEST_F(Levels, InitReadsTheFileOrReportsWhyNot)
{
    // The fixture's levels_file stands for the file's bytes, and fatals collects the messages that
    // reach the host.
    levels_file = levels(3);
    Levels_Init();
    EXPECT_TRUE(fatals.empty());
    // Three levels read plus one; after Levels_Free the count is back at its default of 1.
    EXPECT_EQ(level_table.count, 4);
    Levels_Free();
    EXPECT_EQ(level_table.count, 1);

    levels_file_present = false;
    Levels_Init();
    // Comparing the whole list also proves that the message came once and that the good read
    // before it reported nothing.
    EXPECT_EQ(fatals, std::vector<std::string>{"Cant open levels.txt file"});

    levels_file_present = true;
    levels_file = "!0\r\n";
    Levels_Init();
    // The earlier message is still in the list, so only the newest is compared.
    EXPECT_EQ(fatals.back(), "Level rows should be at least 1 in levels.txt!");
}

TEST_F(Levels, LevelStartSetsTheBoardFromThePresetRows)
{
    const std::string file = level_text(30, 250, 4, 8, "1.2.3.4.5.");
    std::string error;
    ASSERT_TRUE(Levels_Parse(file.data(), file.size(), level_table, error));
    game.level = 1;
    // Marks left over from an earlier level, all nonzero, so that the zeros checked at the end can
    // only come from Level_Start.
    game.row_flash = game.explosion = game.weight_sink = 1;
    game.shake_timer = game.text_timer = 3;
    game.fill_row = 4;
    Level_Start();
    std::string expected;
    // In the expected picture '.' is an empty cell and '#' a filled one: eight empty rows, then
    // the six preset ones, 14 play rows in all.
    for (int r = 0; r < 8; ++r)
        expected += "..........\n";
    for (int r = 8; r < 14; ++r)
        expected += "#.#.#.#.#.\n";
    EXPECT_EQ(picture(), expected);
    EXPECT_EQ(game.board.cell[8][1], 1);
    // The '5' is character 8 of the row text and lands in column 9, as column 0 is the wall.
    EXPECT_EQ(game.board.cell[8][9], 5);
    for (int r = 0; r < BOARD_ROWS; ++r)
        EXPECT_EQ(game.board.cell[r][0], CELL_WALL);
    EXPECT_EQ(game.board.cell[14][5], CELL_WALL);
    EXPECT_EQ(game.lines_left, 30);
    EXPECT_EQ(game.single_countdown, 4);
    EXPECT_EQ(game.rising_countdown, 8);
    EXPECT_EQ(game.level_start_phase, 1);
    EXPECT_EQ(game.perspective, 216);
    EXPECT_EQ(game.camera_base, 142.0);
    EXPECT_EQ(game.camera_x, 88.0);
    EXPECT_EQ(game.camera_y, 14.0);
    EXPECT_EQ(game.camera_z, 162.0);
    EXPECT_EQ(game.row_flash + game.explosion + game.weight_sink + game.fill_row, 0);
    EXPECT_EQ(game.shake_timer + game.text_timer, 0.0f);
    EXPECT_EQ(game.world_rebuild, 1);
}

TEST_F(Levels, SevenLevelTunesInTurnAndNoneInPlayback)
{
    // Level, world and expected tune. Level 3 in world 2 gives (3 + 2 - 1) % 7 = 4, so tune 5;
    // level 8, or world 7 at level 1, wraps round to tune 1.
    const int cases[][3] = {{1, 0, 1}, {7, 0, 7}, {8, 0, 1}, {1, 7, 1}, {3, 2, 5}};
    level_table.count = 50;
    for (const auto& c : cases) {
        music.clear();
        game.level = c[0];
        game.world = c[1];
        Level_Start();
        // The list must equal this one name, so a second music call in the same start would fail
        // too.
        EXPECT_EQ(music, std::vector<std::string>{"SND\\" + std::to_string(c[2]) + ".s3m"}) << c[0] << "/" << c[1];
    }
    music.clear();
    // A demonstration is the only change from the last case, so the silence is due to it.
    demo.playback = 1;
    Level_Start();
    EXPECT_TRUE(music.empty());
}

TEST_F(Levels, WorldRebuildRaisesTheBoardFrameAndShowsTheLevel)
{
    // With H = 11 the frame's top row H-11 is row 0 and its bottom row H-3 is row 8, so the whole
    // frame just fits in height.
    world.width = 39;
    world.height = 11;
    // The cell objects must exist before the rebuild, because the checks at the end look for them
    // among the hidden ones.
    Pieces_Init();
    game.level = 23;
    game.world = 0;
    World_Rebuild();
    EXPECT_EQ(world.writes_outside, 0);
    // Every cell of the grid has been written, not just those of the frame and the slab.
    EXPECT_EQ(world.cells.size(), 39u * 11u);
    const int base = 2 * 3; // (23 - 1) mod 10, three tiles a level
    using Cell = std::pair<int, int>;
    // Gives a cell's tile and floor height, in that order.
    auto cell_at = [&](int row, int column) { return world.cells[{row, column}]; };
    EXPECT_EQ(cell_at(0, 0), (Cell{0, -12}));
    EXPECT_EQ(cell_at(3, 29), (Cell{base + 3, -9})); // the slab, rows H-8..H-6
    // Level 23 shows as tiles 102 and 103, that is 100 plus each digit.
    EXPECT_EQ(cell_at(4, 30), (Cell{102, -9}));      // the digits in row H-7
    EXPECT_EQ(cell_at(4, 31), (Cell{103, -9}));
    EXPECT_EQ(cell_at(0, 32), (Cell{base + 1, -9})); // the frame, rows H-11..H-3
    EXPECT_EQ(cell_at(8, 38), (Cell{base + 1, -9}));
    EXPECT_EQ(cell_at(1, 33), (Cell{base + 2, -12})); // the floor under the board
    EXPECT_EQ(cell_at(7, 37), (Cell{base + 2, -12}));
    EXPECT_EQ(cell_at(9, 35), (Cell{0, -12}));
    EXPECT_TRUE(world.objects[static_cast<std::size_t>(first_cell_object)].hidden_by_rebuild);
    EXPECT_TRUE(world.objects[static_cast<std::size_t>(rules_host.find_object_with_sprite(226))].hidden_by_rebuild);

    // In this world both digit places show tile 110 instead of the level number, and with
    // Board_Floor off the area under the board gets the plain tile 0.
    game.world = 2;
    game_preferences.Board_Floor = 0;
    game.level = 11; // the tiles of level 1 again
    World_Rebuild();
    EXPECT_EQ(cell_at(4, 30), (Cell{110, -9}));
    EXPECT_EQ(cell_at(4, 31), (Cell{110, -9}));
    EXPECT_EQ(cell_at(1, 33), (Cell{0, -12}));
    EXPECT_EQ(cell_at(0, 32), (Cell{1, -9}));
}

TEST_F(Levels, WorldRebuildOnABoardLevelTooSmallWritesOnlyInsideIt)
{
    // Each size is too small for the frame and slab at their usual places. The rebuild must still
    // fill each cell there is, down to none at 0 by 0.
    for (const auto& size : {std::pair{20, 5}, std::pair{35, 3}, std::pair{1, 1}, std::pair{0, 0}}) {
        world = Fake_World{};
        world.width = size.first;
        world.height = size.second;
        game.level = 5;
        World_Rebuild();
        EXPECT_EQ(world.writes_outside, 0);
        EXPECT_EQ(world.cells.size(), static_cast<std::size_t>(size.first * size.second));
    }
    world.loaded = false; // no board level: nothing at all
    world.cells.clear();
    World_Rebuild();
    EXPECT_TRUE(world.cells.empty());
}

TEST_F(Levels, TheNextStepAfterALevelStartRebuildsTheWorld)
{
    world.width = 39;
    world.height = 11;
    Level_Start();
    // Level_Start only sets the request; the step does the work and clears it, so later steps
    // don't rebuild again.
    EXPECT_TRUE(world.cells.empty());
    Game_Step();
    EXPECT_EQ(world.cells.size(), 39u * 11u);
    EXPECT_EQ(game.world_rebuild, 0);
}

TEST_F(Levels, CellObjectsStandOnTheBoardAndShowTheirCells)
{
    Pieces_Init();
    ASSERT_EQ(first_cell_object, 1);
    // One object already in the world, 140 for the play cells (14 rows of 10) and two more. The
    // cell objects are therefore 1 to 140 and the extra two 141 and 142.
    ASSERT_EQ(world.objects.size(), 1u + 140u + 2u);
    // b = 12, H = 12, s = 8: cell (r, c) at x = 396 + (c - 1) x 6 + 4, z = 24 + r x 6 + 4.
    const Fake_World::Object& corner = world.objects[static_cast<std::size_t>(Cell_Object(13, 10))];
    EXPECT_EQ(corner.sprite, 1);
    // Column 10 is 9 cells of 6 from the first, hence 54; row 13 gives 13 x 6 = 78 for z.
    EXPECT_EQ(corner.x, 396 + 54 + 4);
    // A new cell object starts out of sight and stays so until Cell_Objects_Update gives it a
    // look.
    EXPECT_EQ(corner.y, 9999.0);
    EXPECT_EQ(corner.z, 24 + 78 + 4);
    EXPECT_EQ(world.objects[141].sprite, 226);
    EXPECT_EQ(world.objects[141].x, 31 * 12 - 2);
    EXPECT_EQ(world.objects[142].sprite, 227);
    EXPECT_EQ(world.objects[142].z, 24 + 36 + 2);

    Board_Clear();
    game.board.cell[13][1] = 5;   // a block
    game.board.cell[13][2] = 105; // hidden half of a flash
    game.board.cell[13][3] = 49;  // exploding
    game.board.cell[13][4] = 63;  // the piece in play: type 12 + 51
    game.board.cell[13][5] = 21;  // a single block keeps its number without animation
    game.fall = 0.5f;
    Cell_Objects_Update();
    // Reads the object anew at each call, so after the second update it gives the new look.
    auto look = [&](int c) { return world.objects[static_cast<std::size_t>(Cell_Object(13, c))].look; };
    EXPECT_FALSE(look(1).hidden);
    EXPECT_EQ(look(1).sprite, 5);
    EXPECT_EQ(look(1).y, -12.0);
    EXPECT_EQ(look(1).z, 24 + 78 + 4);
    EXPECT_EQ(look(1).light, 100);
    EXPECT_TRUE(look(2).hidden);
    EXPECT_TRUE(look(3).keep_sprite);
    // 63 - 50 = 13, the sprite of the type 12 piece.
    EXPECT_EQ(look(4).sprite, 13);
    // Half a cell short of its resting place: 12.5 x 6 + 28 = 103, against 106 for the block in
    // column 1.
    EXPECT_EQ(look(4).z, 24 + (13 + 0.5 - 1) * 6 + 4); // sliding in from the row above
    EXPECT_TRUE(look(6).hidden);

    game_preferences.Animated_Pieces = 0;
    Cell_Objects_Update();
    // The still sprite is 30 above the animated one, 5 + 30. The single block and the piece in
    // play keep theirs.
    EXPECT_EQ(look(1).sprite, 35); // the still variant
    EXPECT_EQ(look(5).sprite, 21);
    EXPECT_EQ(look(4).sprite, 13);
}

} // namespace
