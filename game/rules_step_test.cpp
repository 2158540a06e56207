// Tests of the game step: the level-start phase, moving and rotating, falling and landing, full rows,
// the game over, the level skip and the level after the last one, and the keys the step reads.
#include "rules_test_support.h"

namespace {

using Step = Rules_Test;

TEST_F(Step, LevelStartPhaseLastsOneHundredFiftyStepsThenThreePiecesAreDrawn)
{
    Game_Start(7);
    steps(149);
    EXPECT_EQ(game.level_start_phase, 1);
    EXPECT_EQ(Game_Rand_Count(), 0);
    EXPECT_LT(game.camera_x, 142.0);
    steps(1);
    EXPECT_EQ(game.level_start_phase, 0);
    EXPECT_EQ(game.camera_x, 142.0);
    EXPECT_EQ(Game_Rand_Count(), 6); // three pieces of the classic set, each accepted at once
    EXPECT_EQ(game.piece.row, 0);
    EXPECT_EQ(game.piece.column, 4);
    EXPECT_EQ(music, std::vector<std::string>{"SND\\1.s3m"});
    EXPECT_EQ(tick_resets, 1);
}

struct Move_Case {
    const char* name;
    int type, rotation;
    std::vector<int> keys;
    bool playback;
    int clockwise;
    int column, expected_rotation;
    std::vector<int> sounds;
};

TEST_F(Step, MovesAndRotationsOfOneStep)
{
    const Move_Case cases[] = {
        {"left and right held: left wins", 2, 0, {KEY_LEFT, KEY_RIGHT}, false, 1, 3, 0, {}},
        {"right", 2, 0, {KEY_RIGHT}, false, 1, 5, 0, {}},
        {"the square cannot turn", 0, 0, {KEY_ROTATE}, false, 1, 4, 0, {14}},
        {"a turn that fits", 2, 0, {KEY_ROTATE}, false, 1, 4, 1, {2}},
        {"counter-clockwise in a game", 2, 0, {KEY_ROTATE}, false, 0, 4, 3, {2}},
        {"clockwise in playback whatever the preference", 2, 0, {}, true, 0, 4, 1, {2}},
        {"the bar's turn wraps to 0", 1, 1, {KEY_ROTATE}, false, 1, 4, 0, {2}},
        {"up does nothing", 2, 0, {KEY_UP}, false, 1, 4, 0, {}},
    };
    for (const Move_Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Board_Clear();
        game_preferences.Rotate_Clockwise = c.clockwise;
        in_play(c.type, 5, 4, c.rotation);
        for (int k : c.keys)
            keys[k] = 1;
        if (c.playback) {
            script_draws({});
            demo.steps = 1;
            demo.Player_Movement_Table[0] = STEP_ROTATE;
        }
        Game_Step();
        EXPECT_EQ(game.piece.column, c.column);
        EXPECT_EQ(game.piece.rotation, c.expected_rotation);
        EXPECT_EQ(sounds, c.sounds);
    }
}

TEST_F(Step, BlockedMovesAndTurnsAreUndone)
{
    set_board({"..#.......", "..#.......", "..#.......", "..#......."});
    in_play(1, 9, 1); // the bar lies flat over columns 1..4 of row 9; upright it would cover column 3
    keys[KEY_ROTATE] = 1;
    Game_Step();
    EXPECT_EQ(game.piece.rotation, 0);
    EXPECT_EQ(sounds, std::vector<int>{14});

    SetUp();
    Board_Clear();
    in_play(0, 5, 0); // the square against the left wall
    keys[KEY_LEFT] = 1;
    Game_Step();
    EXPECT_EQ(game.piece.column, 0);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(Step, HeldKeysRepeatAfterTheirTimers)
{
    Board_Clear();
    in_play(11, 0, 4);
    game_preferences.Rotate_Clockwise = 1;
    keys[KEY_RIGHT] = 1;
    int moves = 0;
    for (int i = 0; i < 15; ++i) {
        const int before = game.piece.column;
        Game_Step();
        moves += game.piece.column != before;
    }
    EXPECT_EQ(moves, 2); // at the first step and when the 4.0 have run out, 14 steps later
}

TEST_F(Step, HoldingDownAddsAQuarterOfDtToGravity)
{
    Board_Clear();
    in_play(11, 0, 4);
    steps(80);
    EXPECT_EQ(game.piece.row, 4); // 0.17 x 0.3 a step: a row about every 20 steps

    SetUp();
    Board_Clear();
    in_play(11, 0, 4);
    keys[KEY_DOWN] = 1;
    steps(80);
    EXPECT_EQ(game.piece.row, 10); // about every 8
}

TEST_F(Step, LandingStampsThePieceAndPaysTheBonus)
{
    for (int set : {7, 17}) {
        SCOPED_TRACE(set);
        SetUp();
        game.set_size = static_cast<std::uint8_t>(set);
        set_board({"....#....."});
        in_play(11, 12, 3); // the single's cell at (12, 5), one above the block
        game.fall = 0.99f;
        Game_Step();
        EXPECT_EQ(picture(12), "....#.....\n....#.....\n");
        EXPECT_EQ(game.board.cell[12][5], 12);     // type + 1
        const int expected = set == 7 ? 149 : 299; // 150 less one dt, doubled in the extended set
        EXPECT_EQ(game.score, expected);
        EXPECT_EQ(std::string(game.text), std::to_string(expected) + " POINTS");
        EXPECT_EQ(game.text_timer, 25.0f);
        EXPECT_EQ(sounds, std::vector<int>{1});
        EXPECT_EQ(game.piece.row, 0); // the next piece is in
        EXPECT_EQ(game.piece.new_piece, 1);
    }

    SetUp();
    set_board({"....#....."});
    in_play(11, 12, 3);
    game.landing_bonus = 10.1f;
    game.fall = 0.99f;
    Game_Step();
    EXPECT_EQ(game.score, 10); // the bonus never drops below 10
}

struct Removal_Case {
    int rows, set;
    int points;
    const char* text;
    int sound;
};

TEST_F(Step, FullRowsFlashThenGoWithTheirPoints)
{
    const Removal_Case cases[] = {
        {1, 7, 50, "SINGLE 50 POINTS", 3},
        {2, 7, 150, "DOUBLE 150 POINTS", 3},
        {3, 7, 400, "TRIPLE 400 POINTS", 3},
        {4, 7, 1000, "FALROK 1000 POINTS", 4},
        {1, 17, 100, "SINGLE 100 POINTS", 3},
        {4, 17, 2000, "FALROK 2000 POINTS", 4},
        // More than four rows at once (the specials can make them): the four-row words and rate.
        {5, 7, 1250, "FALROK 1250 POINTS", 4},
        {6, 17, 3000, "FALROK 3000 POINTS", 4},
    };
    for (const Removal_Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        game.set_size = static_cast<std::uint8_t>(c.set);
        std::vector<const char*> rows = {"#.........", ".#........"};
        for (int i = 0; i < c.rows; ++i)
            rows.push_back("##########");
        Board_Clear();
        int r = PLAY_ROWS - static_cast<int>(rows.size());
        for (const char* row : rows) {
            for (int col = 0; col < 10; ++col)
                game.board.cell[r][col + 1] = picture_code(row[col]);
            ++r;
        }
        in_play(0, 0, 4);
        Game_Step();
        ASSERT_EQ(game.row_flash, 1);
        EXPECT_EQ(picture(13), "~~~~~~~~~~\n");       // hidden first (timer 23.7, phase 7)
        EXPECT_EQ(game.board.cell[13][0], CELL_WALL); // only play cells flash
        EXPECT_EQ(game.board.cell[13][11], CELL_WALL);
        steps(66);
        EXPECT_EQ(picture(13), "##########\n"); // shown again at timer 3.9 (phase 3)
        int guard = 0;
        while (game.row_flash && guard++ < 40)
            Game_Step();
        EXPECT_EQ(game.row_flash, 0);
        EXPECT_EQ(picture(12), "#.........\n.#........\n"); // the rows above came down
        EXPECT_EQ(game.score, c.points);
        EXPECT_EQ(std::string(game.text), c.text);
        EXPECT_EQ(game.lines_left, 25 - c.rows);
        EXPECT_EQ(sounds, std::vector<int>{c.sound});
        EXPECT_FLOAT_EQ(game.shake_timer, 25.12f);
    }
}

TEST_F(Step, RemovingTheBottomRowMovesTheTopRowsDownAndEmptiesRowZero)
{
    Board_Clear();
    game.board.cell[0][3] = 5;
    game.board.cell[1][7] = 5;
    for (int c = 1; c <= 10; ++c)
        game.board.cell[13][c] = 2;
    in_play(11, 5, 4);
    game_preferences.Board_Shake = 0;
    int guard = 0;
    do
        Game_Step();
    while (game.row_flash && guard++ < 100);
    EXPECT_EQ(game.board.cell[0][3], 0);
    EXPECT_EQ(game.board.cell[1][3], 5);
    EXPECT_EQ(game.board.cell[2][7], 5);
    EXPECT_EQ(game.shake_timer, 0.0f);
}

TEST_F(Step, APieceThatCannotLeaveRowZeroEndsTheGameButLandsInPlayback)
{
    for (bool playback : {false, true}) {
        SCOPED_TRACE(playback);
        SetUp();
        Board_Clear();
        for (int r = 2; r < PLAY_ROWS; ++r)
            game.board.cell[r][5] = game.board.cell[r][6] = 3;
        if (playback)
            script_draws({0, 0, 0, 0});
        in_play(0, 0, 4); // the square over columns 5 and 6
        game.name_entry_active = 1;
        steps(20);
        if (!playback) {
            EXPECT_EQ(game.paused, 1);
            EXPECT_EQ(game.game_over_timer, 100.0f);
            EXPECT_EQ(game.name_entry_active, 0);
            EXPECT_EQ(sounds, std::vector<int>{11});
        } else {
            EXPECT_EQ(game.paused, 0);
            EXPECT_EQ(game.game_over_timer, 0.0f);
            EXPECT_EQ(game.score, 143); // landed at row 0: 150 less 20 dt, truncated below 144
            EXPECT_EQ(sounds, std::vector<int>{1});
        }
    }
}

TEST_F(Step, LevelSkipStartsTheNextLevelOnlyInAGameBelowFortyNine)
{
    struct Skip_Case {
        const char* name;
        bool playback;
        int level;
        int fill_row;
        bool skips;
    } cases[] = {
        {"in a game", false, 3, 0, true},
        {"in playback", true, 3, 0, false},
        {"at level 49", false, 49, 0, false},
        {"during the fill", false, 3, 1, false},
    };
    for (const Skip_Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Board_Clear();
        level_table.count = 60; // no clamp in the way of the level numbers here
        game.level = c.level;
        in_play(11, 0, 4);
        game.camera_base = game.camera_x = 142.0;
        demo.playback = c.playback;
        game.fill_row = c.fill_row;
        game.fill_timer = 100.0f;
        keys[KEY_LEVEL_SKIP] = 1;
        Game_Step();
        keys[KEY_LEVEL_SKIP] = 0;
        EXPECT_EQ(game.level_end, c.skips ? 1 : 0);
        if (!c.skips)
            continue;
        EXPECT_EQ(game.camera_base, 192.0);
        int guard = 0;
        while (game.level_end && guard++ < 200)
            Game_Step();
        EXPECT_EQ(game.level, c.level + 1);
        EXPECT_EQ(game.level_start_phase, 1);
        EXPECT_EQ(game.camera_x, 88.0);
    }
}

TEST_F(Step, AfterTheLastLevelTheWorldGrowsAndTheLastLevelsRulesRepeat)
{
    // A finished level whose camera is one step short of its end: this step starts the next level.
    const auto step_out_of_the_level = [] {
        game.level_end = 1;
        game.camera_base = 192.0;
        game.camera_x = 191.9;
        Game_Step();
    };
    level_table.count = 3; // two levels read
    level_table.entry[1].goal = 10;
    level_table.entry[2].goal = 40;
    level_table.entry[2].gravity = 0.5f;
    level_table.entry[3].goal = 1; // never read: past the levels read
    game.level = 2;
    Board_Clear();
    in_play(11, 0, 4);
    step_out_of_the_level();
    EXPECT_EQ(game.level, 3);
    EXPECT_EQ(game.world, 1);
    EXPECT_EQ(game.lines_left, 40);
    EXPECT_EQ(Current_Level().gravity, 0.5f);

    // With no level read every level plays the defaults of level 1, which stays level 1.
    level_table = Level_Table{};
    game.level = 1;
    game.world = 0;
    step_out_of_the_level();
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.world, 1);
    EXPECT_EQ(game.lines_left, 25);

    game.level = 1000; // a level number from elsewhere reads no entry past the table
    EXPECT_EQ(&Current_Level(), &level_table.entry[1]);
}

TEST_F(Step, RepeatTimersDoNotCarryIntoTheNextGame)
{
    Board_Clear();
    in_play(2, 5, 4);
    keys[KEY_ROTATE] = keys[KEY_LEFT] = 1;
    Game_Step();
    EXPECT_GT(game.rotate_timer, 0.0f);
    EXPECT_GT(game.move_timer, 0.0f);
    Game_Over();

    Game_Start(7);
    EXPECT_EQ(game.rotate_timer, 0.0f);
    EXPECT_EQ(game.move_timer, 0.0f);
    steps(150);
    ASSERT_EQ(game.level_start_phase, 0);
    game.piece.type = 2; // a T, which has four turns
    const int rotation = game.piece.rotation;
    const int column = game.piece.column;
    Game_Step(); // both keys still held: they act at once in the new game
    EXPECT_NE(game.piece.rotation, rotation);
    EXPECT_EQ(game.piece.column, column - 1);
}

TEST_F(Step, PauseAndPerspectiveKeys)
{
    int shift = 1;
    static int* seen = nullptr;
    seen = &shift;
    rules_host.set_horizon_shift = [](int s) { *seen = s; };
    Game_Start(7);
    Game_Step();
    EXPECT_EQ(shift, -95); // -22 x 216 / 50, truncated

    keys[KEY_PAUSE] = 1;
    Game_Step();
    EXPECT_EQ(game.paused, 1);
    EXPECT_EQ(game.key_delay, 51.0f);
    Game_Step(); // the key delay holds the second press off
    EXPECT_EQ(game.paused, 1);
    game.key_delay = 0;
    demo.playback = 1;
    Game_Step(); // ignored in playback
    EXPECT_EQ(game.paused, 1);
    keys[KEY_PAUSE] = 0;

    demo.playback = 0;
    keys[KEY_PERSPECTIVE_UP] = 1;
    steps(100);
    EXPECT_EQ(game.perspective, 300);
    EXPECT_EQ(shift, -132);
    keys[KEY_PERSPECTIVE_UP] = 0;
    keys[KEY_PERSPECTIVE_DOWN] = 1;
    steps(301);
    EXPECT_EQ(game.perspective, 0);
    EXPECT_EQ(shift, 0);
}

TEST_F(Step, PlaybackReadsTheStepBytesAndMarksTheEndOfTheRecording)
{
    Board_Clear();
    script_draws({0, 0, 0, 0, 0, 0, 0, 0});
    demo.steps = 3;
    demo.Player_Movement_Table[0] = STEP_LEFT;
    demo.Player_Movement_Table[1] = 0;
    demo.Player_Movement_Table[2] = 0;
    in_play(11, 0, 4);
    keys[KEY_RIGHT] = 1; // the key map is not read in playback
    Game_Step();
    EXPECT_EQ(game.piece.column, 3);
    steps(2);
    EXPECT_EQ(demo.finished, 0);
    Game_Step();
    EXPECT_EQ(demo.finished, 1); // at the end of the step that follows the recorded ones
    EXPECT_EQ(game.piece.column, 3);

    demo.step_index = DEMO_MAX_STEPS;
    Game_Step();
    EXPECT_EQ(fatals, std::vector<std::string>{"Too many demo steps..."});
    Game_Step(); // reported once
    EXPECT_EQ(fatals.size(), 1u);
}

} // namespace

namespace {

// A game recorded the way demonstrations are: playback on, the draws taken from a table filled
// beforehand, and a player that writes each step byte as it watches the board. Replaying the bytes
// and the table must give the same game, step for step.
TEST_F(Step, ARecordedGameReplaysExactly)
{
    auto start = [this](bool record) {
        const std::vector<std::uint8_t> bytes(demo.Player_Movement_Table, demo.Player_Movement_Table + DEMO_MAX_STEPS);
        const std::vector<std::int32_t> draws(demo.Rand_Table, demo.Rand_Table + DEMO_MAX_DRAWS);
        SetUp();
        std::copy(draws.begin(), draws.end(), demo.Rand_Table);
        if (!record)
            std::copy(bytes.begin(), bytes.end(), demo.Player_Movement_Table);
        demo.draws = DEMO_MAX_DRAWS;
        demo.steps = DEMO_MAX_STEPS;
        game.set_size = 17;
        game.level = 1;
        demo.playback = 1;
        Level_Start();
    };
    Game_Rand_Seed(11);
    for (std::int32_t& d : demo.Rand_Table)
        d = Game_Rand();
    start(true);
    std::vector<std::string> recorded;
    for (int step = 0; step < 4000; ++step) {
        // Steer toward a column that changes with each piece, turn now and then, drop when there.
        const int target = (game.piece.preview * 3 + game.score / 7) % 9;
        std::uint8_t byte = 0;
        if (step % 2 == 0)
            byte = game.piece.column < target ? STEP_RIGHT : game.piece.column > target ? STEP_LEFT : STEP_DOWN;
        if (step % 37 == 0)
            byte |= STEP_ROTATE;
        if (demo.step_index >= 0 && demo.step_index < DEMO_MAX_STEPS)
            demo.Player_Movement_Table[demo.step_index] = byte;
        Game_Step();
        recorded.push_back(picture() + std::to_string(game.score) + "/" + std::to_string(demo.draw_index));
    }
    const int played_draws = demo.draw_index;
    EXPECT_GT(game.score, 0);
    EXPECT_NE(recorded.front(), recorded.back());

    start(false);
    keys[KEY_LEFT] = keys[KEY_ROTATE] = 1; // the key map plays no part in a replay
    for (int step = 0; step < 4000; ++step) {
        Game_Step();
        ASSERT_EQ(picture() + std::to_string(game.score) + "/" + std::to_string(demo.draw_index),
                  recorded[static_cast<std::size_t>(step)])
            << "step " << step;
    }
    EXPECT_EQ(demo.draw_index, played_draws);
}

} // namespace
