// Tests of the special pieces and the board events: each on a small prepared board.
#include "rules_test_support.h"

namespace {

using Specials = Rules_Test;

// Lands a special piece whose one cell is at (row, cell column): it sits one row above what stops it.
void drop_special(int type, int row, int cell_column)
{
    // Sets up the moment before landing: fall is so close to 1 that the single Game_Step at the
    // end lands the piece.
    Falling_Piece& p = game.piece;
    game.level_start_phase = 0;
    if (game.lines_left <= 0)
        game.lines_left = 25;
    p.type = static_cast<std::uint8_t>(type);
    p.row = p.previous_row = row;
    // The mask of a special has its cell in column 2, so the piece stands two columns left of the
    // wanted cell.
    p.column = p.previous_column = cell_column - 2;
    p.rotation = p.previous_rotation = 0;
    p.new_piece = 0;
    game.landing_bonus = 150.0f;
    game.fall = 0.99f;
    // Far from running out, so no single block or rising row disturbs the pictures.
    game.single_countdown = game.rising_countdown = 1000;
    Game_Step();
}

TEST_F(Specials, BombDestroysItsRowNeighboursInsideThePlayArea)
{
    // The dot in before is where the bomb lands; X in hit marks the bombed cells, the bomb's own
    // included.
    struct Bomb_Case {
        int column;
        const char* before;
        const char* hit;
    } cases[] = {
        {5, "####.#####", "###XXX####"},
        {1, ".#########", "XX########"},
        {10, "#########.", "########XX"},
    };
    for (const Bomb_Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Every case starts from a fresh fixture, as the board, sounds and explosions of the one
        // before would spoil the counts.
        SetUp();
        game.set_size = 17;
        set_board({c.before, "##.#######"});
        Pieces_Init();
        // Bringing in the next piece takes two draws, one for the type and one against its weight.
        script_draws({0, 0});
        drop_special(PIECE_BOMB, 12, c.column);
        EXPECT_EQ(picture(12), std::string(c.hit) + "\n##.#######\n");
        EXPECT_EQ(game.explosion, 1);
        EXPECT_EQ(count_sound(17), 1);
        EXPECT_EQ(count_sound(1), 0); // a bomb makes no landing sound
        // Beside a wall only two cells are in the play area, so only two objects explode.
        EXPECT_EQ(world.exploded.size(), c.column == 5 ? 3u : 2u);
        EXPECT_EQ(game.exploding_object, world.exploded.back());

        Game_Step(); // the explosion is still playing: nothing moves, no full row is looked for
        EXPECT_EQ(game.explosion, 1);
        // Zero loops tells explosion_end that the animation is over; the next step clears the
        // cells.
        world.loops[game.exploding_object] = 0;
        Game_Step();
        EXPECT_EQ(game.explosion, 0);
        std::string after = c.hit;
        for (char& ch : after)
            if (ch == 'X')
                ch = '.';
        EXPECT_EQ(picture(12), after + "\n##.#######\n"); // holes stay: nothing falls into them
    }
}

TEST_F(Specials, BombWithoutTheExplosionAnimationIsFatal)
{
    game.set_size = 17;
    set_board({"..........", "####.#####"});
    Pieces_Init();
    world.has_explosion = false;
    script_draws({0, 0});
    drop_special(PIECE_BOMB, 13, 5);
    // Exactly one report, although three cells were in reach: the bomb gives up at the first
    // failure.
    EXPECT_EQ(fatals, std::vector<std::string>{"Cant find animated sprite bitmap 'spr_animated_explosion'"});
    EXPECT_EQ(game.explosion, 0);
}

TEST_F(Specials, AnchorDestroysTheBlockUnderItButStaysOnTheFloor)
{
    game.set_size = 17;
    set_board({"..........", "....#....."});
    Pieces_Init();
    script_draws({0, 0});
    drop_special(PIECE_ANCHOR, 12, 5);
    // n is the landed anchor and A the block marked as hit. The anchor goes only when the
    // animation ends, together with that block.
    EXPECT_EQ(picture(12), "....n.....\n....A.....\n");
    EXPECT_EQ(game.explosion, 1);
    EXPECT_EQ(count_sound(19), 1);
    world.loops[game.exploding_object] = 0;
    Game_Step();
    EXPECT_EQ(picture(12), "..........\n..........\n");

    SetUp();
    game.set_size = 17;
    set_board({".........."});
    script_draws({0, 0});
    drop_special(PIECE_ANCHOR, 13, 5);
    // Below row 13 there is only the floor, so the anchor returns before any explosion.
    EXPECT_EQ(picture(13), "....n.....\n");
    EXPECT_EQ(game.explosion, 0);
}

TEST_F(Specials, WeightSinksThroughEachHoleOneAtATime)
{
    game.set_size = 17;
    set_board({"..........", "....#.....", "..........", "....#.....", ".........."});
    script_draws({0, 0});
    drop_special(PIECE_WEIGHT, 9, 5);
    EXPECT_EQ(count_sound(1), 1); // it lands as a normal piece, then at once finds the hole at row 11
    EXPECT_EQ(game.weight_sink, 1);
    EXPECT_EQ(count_sound(18), 1);
    // Rows 9 and 10 have moved into 10 and 11 within the landing step. The @ shows codes that
    // still carry CELL_MOVING; they read as w and # again once the sink is over.
    EXPECT_EQ(picture(9), "..........\n....@.....\n....@.....\n....#.....\n..........\n");
    // Limits the wait, so a sink that never ends fails the picture below instead of hanging the
    // test.
    int guard = 0;
    while (game.weight_sink && guard++ < 20)
        Game_Step();
    EXPECT_EQ(picture(9), "..........\n....w.....\n....#.....\n....#.....\n..........\n");
    // The hole at row 13 is next: a second sink, carrying both blocks, then it rests on the floor.
    guard = 0;
    // A do loop, because weight_sink is 0 here and one step is needed to start the second sink.
    do
        Game_Step();
    while (game.weight_sink && guard++ < 20);
    // The weight was at row 10 and the hole at 13, so three cells moved down by one: the weight
    // and the two blocks under it.
    EXPECT_EQ(picture(9), "..........\n..........\n....w.....\n....#.....\n....#.....\n");
    EXPECT_EQ(count_sound(18), 2);
    for (int r = 0; r < BOARD_ROWS; ++r) // a settle lowers the sinking play cells only, never the walls
        EXPECT_TRUE(game.board.cell[r][0] == CELL_WALL && game.board.cell[r][11] == CELL_WALL) << r;
}

TEST_F(Specials, WeightWithoutAHoleStaysABlock)
{
    game.set_size = 17;
    set_board({"..........", "....#....."});
    script_draws({0, 0});
    drop_special(PIECE_WEIGHT, 12, 5);
    // One more step gives the weight another chance to move, which it must not take.
    Game_Step();
    EXPECT_EQ(game.weight_sink, 0);
    EXPECT_EQ(count_sound(18), 0);
    EXPECT_EQ(picture(12), "....w.....\n....#.....\n");
}

TEST_F(Specials, ColumnFillerFillsTheFirstTwoHolesBelowIt)
{
    game.set_size = 17;
    set_board({"..........", "....#.....", "..........", "....#.....", "..........", "....#.....", ".........."});
    script_draws({0, 0});
    drop_special(PIECE_COLUMN_FILLER, 7, 5);
    // Holes at rows 9 and 11 are filled; the third, at row 13, stays open because the filler stops
    // after two.
    EXPECT_EQ(picture(7), "....c.....\n....#.....\n....c.....\n....#.....\n....c.....\n....#.....\n..........\n");
    EXPECT_EQ(count_sound(20), 1);
    EXPECT_EQ(count_sound(1), 0);
}

TEST_F(Specials, RowFillerPicksColumnsThenFallsBackToTheLeftmostHole)
{
    // One hole besides the filler's: exactly that one is filled, at the second pick.
    game.set_size = 17;
    set_board({"#.###.####"});
    // A draw d picks column d % 10 + 1, so 0 gives column 1 and 1 gives column 2. The last two
    // zeros serve the next piece, which makes the four draws checked below.
    script_draws({0, 1, 0, 0}); // picks column 1 (full), column 2; then the next piece
    drop_special(PIECE_ROW_FILLER, 13, 6);
    EXPECT_EQ(picture(13, true), "#r###r####\n"); // a full row now: it flashes
    EXPECT_EQ(count_sound(21), 1);
    EXPECT_EQ(demo.draw_index, 4);

    // Two holes: thirty picks of a full column give the leftmost hole, then a pick finds the other.
    SetUp();
    game.set_size = 17;
    set_board({"#..##.####"});
    // Thirty zeros all pick column 1, which is filled, so the scan takes column 2. The 2 then
    // picks column 3 and two zeros bring the next piece: 30 + 1 + 2 = 33 draws.
    std::vector<std::int32_t> draws(30, 0);
    draws.push_back(2);
    draws.push_back(0);
    draws.push_back(0);
    script_draws({});
    // The draws are appended by hand to the emptied table, with demo.draws as its length.
    for (std::int32_t d : draws)
        demo.Rand_Table[demo.draws++] = d;
    drop_special(PIECE_ROW_FILLER, 13, 6);
    EXPECT_EQ(picture(13, true), "#rr##r####\n");
    EXPECT_EQ(demo.draw_index, 33);
}

struct Single_Case {
    const char* name;
    std::vector<const char*> rows;
    int row, column; // where the single block goes; -1 for none
};

TEST_F(Specials, SingleBlockTriesColumnsEightNineAndTen)
{
    // Nine filled rows reach up to row 5 and leave five empty cells above, one short of the six
    // that Single_Block asks for. An empty column takes the block at row 13.
    const Single_Case cases[] = {
        {"empty board: column 8 at the bottom", {".........."}, 13, 8},
        {"column 8 full up to row 5: column 9",
         {".......#..", ".......#..", ".......#..", ".......#..", ".......#..", ".......#..", ".......#..",
          ".......#..", ".......#.."},
         13,
         9},
        {"a row with nine cells is passed over", {"##.#######", "#######.##"}, 11, 8},
        {"columns 8 to 10 full up to row 5: none",
         {".......###", ".......###", ".......###", ".......###", ".......###", ".......###", ".......###",
          ".......###", ".......###"},
         -1,
         -1},
    };
    for (const Single_Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Board_Clear();
        // Aligns the rows with the bottom, so the last string is row 13.
        int r = PLAY_ROWS - static_cast<int>(c.rows.size());
        for (const char* row : c.rows) {
            for (int col = 0; col < 10; ++col)
                game.board.cell[r][col + 1] = picture_code(row[col]);
            ++r;
        }
        game.single_countdown = 0;
        const std::string before = picture();
        Single_Block();
        if (c.row < 0) {
            EXPECT_EQ(picture(), before);
            // With no place found the countdown must stay as it was, or the next piece would not
            // try again.
            EXPECT_EQ(game.single_countdown, 0);
            EXPECT_TRUE(sounds.empty());
            continue;
        }
        EXPECT_EQ(game.board.cell[c.row][c.column], CELL_SINGLE);
        EXPECT_EQ(game.single_countdown, 6);
        EXPECT_EQ(sounds, std::vector<int>{15});
    }
}

TEST_F(Specials, SingleBlocksAndRisingRowsComeAtTheirCountdowns)
{
    Board_Clear();
    in_play(11, 0, 4);
    game.piece.new_piece = 1;
    // A count of 1 runs out at the first new piece and a count of 2 at the second, which separates
    // the two events.
    game.single_countdown = 1;
    game.rising_countdown = 2;
    Game_Step();
    EXPECT_EQ(game.board.cell[13][8], CELL_SINGLE);
    EXPECT_EQ(game.rising_countdown, 1);
    game.piece.new_piece = 1;
    Game_Step();
    // The single block was at row 13 after the first step, and the rising row lifted it to row 12.
    EXPECT_EQ(picture(12), ".......s..\nRRRRRR.RRR\n"); // the single block went up with it
    EXPECT_EQ(game.board.cell[12][8], CELL_SINGLE);
    EXPECT_EQ(game.rising_countdown, 15);

    // An interval of 0 switches the event off.
    SetUp();
    Board_Clear();
    level_table.count = 2;
    level_table.entry[1].single_interval = 0;
    level_table.entry[1].rising_interval = 0;
    in_play(11, 0, 4);
    game.piece.new_piece = 1;
    // Both would run out at this very piece if they were counted, so an unchanged 1 proves the
    // interval of 0 is checked first.
    game.single_countdown = game.rising_countdown = 1;
    Game_Step();
    EXPECT_EQ(picture(13), "..........\n");
    EXPECT_EQ(game.single_countdown, 1); // not even counted
    EXPECT_EQ(game.rising_countdown, 1);
}

TEST_F(Specials, RisingRowWaitsForEmptyTopRowsAndLeavesColumnSevenOpen)
{
    set_board({"#.........", "..#......."});
    game.rising_countdown = 0;
    Rising_Row();
    // The two rows moved up by one, from 12 and 13 to 11 and 12, and the new row came in below
    // them.
    EXPECT_EQ(picture(11), "#.........\n..#.......\nRRRRRR.RRR\n");
    EXPECT_EQ(sounds, std::vector<int>{16});
    EXPECT_EQ(game.rising_countdown, 15);

    SetUp();
    Board_Clear();
    // Row 6 is the lowest row that has to be empty, so a single cell here is enough to hold the
    // row back.
    game.board.cell[6][2] = 3;
    // An odd value that shows Rising_Row leaves the countdown alone when it is held back.
    game.rising_countdown = -1;
    Rising_Row();
    EXPECT_EQ(picture(13), "..........\n");
    EXPECT_EQ(game.rising_countdown, -1);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(Specials, TheLastRowsOfALevelStartTheFill)
{
    for (bool playback : {false, true}) {
        SCOPED_TRACE(playback);
        SetUp();
        set_board({"##########"});
        // Scripting draws, even an empty list, switches the fixture to playback.
        if (playback)
            script_draws({});
        in_play(11, 0, 4);
        game.lines_left = 1;
        int guard = 0;
        // The flash starts within the first step, so the condition can only be tested after it.
        do
            Game_Step();
        while (game.row_flash && guard++ < 100);
        EXPECT_EQ(game.lines_left, 0);
        const std::string empty_board = [] {
            std::string b;
            for (int r = 0; r < PLAY_ROWS; ++r)
                b += "..........\n";
            return b;
        }();
        EXPECT_EQ(picture(), empty_board); // with no lines left the piece is no longer drawn
        // 1 starts the fill at board row 0; in playback it stays 0 and neither music nor sound is
        // asked for.
        EXPECT_EQ(game.fill_row, playback ? 0 : 1);
        EXPECT_EQ(music, playback ? std::vector<std::string>{} : std::vector<std::string>{"SND\\WIN.S3M"});
        EXPECT_EQ(count_sound(6), playback ? 0 : 1);
    }
}

TEST_F(Specials, LevelEndFillCoversTheEmptyRowsAHundredARowAndStopsAtTheFloor)
{
    Board_Clear();
    game.level_start_phase = 0;
    game.lines_left = 0;
    game.fill_row = 1;
    game.fill_timer = 80.0f;
    game.camera_base = game.camera_x = 142.0;
    // A step takes about 0.3 off the timer: 266 steps use 79.8 of the 80, and the next one passes
    // zero.
    steps(266);
    EXPECT_EQ(picture(0).substr(0, 11), "..........\n");
    steps(1); // 80.0 have run out
    EXPECT_EQ(picture(0).substr(0, 11), "FFFFFFFFFF\n");
    EXPECT_EQ(game.score, 100);
    EXPECT_EQ(std::string(game.text), "100 POINTS");
    EXPECT_EQ(game.text_timer, 55.0f);
    // 5.0 at 0.3 a step needs seventeen steps: sixteen leave 0.2.
    steps(16);
    EXPECT_EQ(picture(1).substr(0, 11), "..........\n");
    steps(1); // then every 5.0
    EXPECT_EQ(picture(1).substr(0, 11), "FFFFFFFFFF\n");
    int guard = 0;
    while (!game.level_end && guard++ < 1000)
        Game_Step();
    // Fourteen rows at 100 each. The expiry that finds the floor ends the level without adding
    // points.
    EXPECT_EQ(game.score, 1400);
    EXPECT_EQ(game.fill_bonus, 1400);
    EXPECT_EQ(count_sound(7), 14);
    EXPECT_EQ(game.fill_row, 0);
    EXPECT_EQ(game.camera_base, 192.0);
    for (int r = 0; r < PLAY_ROWS; ++r)
        EXPECT_EQ(Row_Filled_Cells(r), 10) << r;

    // A fill stops at the first row that holds anything.
    SetUp();
    set_board({"...#......"});
    game.level_start_phase = 0;
    // 13 stands for board row 12, the empty row just above the one that holds a block.
    game.fill_row = 13;
    // Less than one step, so each Game_Step makes the fill act once.
    game.fill_timer = 0.1f;
    Game_Step();
    EXPECT_EQ(picture(12), "FFFFFFFFFF\n...#......\n");
    game.fill_timer = 0.1f;
    Game_Step();
    EXPECT_EQ(game.level_end, 1);
    // Still 100: the occupied row ended the level and earned nothing.
    EXPECT_EQ(game.score, 100);
}

TEST_F(Specials, NoFillRunsInPlayback)
{
    Board_Clear();
    script_draws({});
    game.level_start_phase = 0;
    game.fill_row = 1;
    game.fill_timer = 0.1f;
    // Far more steps than the timer needs; Level_End_Fill returns in playback before it touches
    // the timer or the row.
    steps(50);
    EXPECT_EQ(Row_Filled_Cells(0), 0);
    EXPECT_EQ(game.fill_row, 1);
}

} // namespace
