// Golden runs of the headless runner: fixed seeds and key scripts, the printed state kept here.
#include "sim.h"

#include "rules_board.h"
#include "rules_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Expected output of the golden runs.
const char* const GOLDEN_CLASSIC = "kx_sim set 7 level 1 seed 1\n"
                                   "steps 1748 game over\n"
                                   "score 429\n"
                                   "lines left 10\n"
                                   "level 1 world 0\n"
                                   "random draws 18\n"
                                   "|....@@@...|\n"
                                   "|....@##...|\n"
                                   "|....##....|\n"
                                   "|....###...|\n"
                                   "|....#.....|\n"
                                   "|....##....|\n"
                                   "|.....##...|\n"
                                   "|....###...|\n"
                                   "|......#...|\n"
                                   "|.....##...|\n"
                                   "|....##....|\n"
                                   "|.....#....|\n"
                                   "|....###...|\n"
                                   "|.##.##.##.|\n"
                                   "||||||||||||\n";

// A picture row is a wall, the ten play columns and a wall, and the last row is the floor. '@'
// marks the piece that was falling when the run ended, '#' the cells already landed.
const char* const GOLDEN_EXTENDED = "kx_sim set 17 level 1 seed 1\n"
                                    "steps 2528 game over\n"
                                    "score 1290\n"
                                    "lines left 10\n"
                                    "level 1 world 0\n"
                                    "random draws 31\n"
                                    "|.....@....|\n"
                                    "|....###...|\n"
                                    "|....#.....|\n"
                                    "|....###...|\n"
                                    "|....###...|\n"
                                    "|....###...|\n"
                                    "|....##....|\n"
                                    "|...#.##...|\n"
                                    "|....###...|\n"
                                    "|....##....|\n"
                                    "|...####...|\n"
                                    "|....###...|\n"
                                    "|....##....|\n"
                                    "|.##.##.##.|\n"
                                    "||||||||||||\n";

// The game is over after 1397 steps, though the script holds 6000, so the rest of its bytes go
// unread.
const char* const GOLDEN_PLAYER = "kx_sim set 17 level 1 seed 7\n"
                                  "steps 1397 game over\n"
                                  "score 3148\n"
                                  "lines left 10\n"
                                  "level 1 world 0\n"
                                  "random draws 45\n"
                                  "|....@@....|\n"
                                  "|....@@....|\n"
                                  "|.....##...|\n"
                                  "|....##....|\n"
                                  "|.##.##....|\n"
                                  "|....##....|\n"
                                  "|...###....|\n"
                                  "|..####....|\n"
                                  "|...#.#....|\n"
                                  "|...####...|\n"
                                  "|......##..|\n"
                                  "|......##..|\n"
                                  "|..##...#..|\n"
                                  "|.##.##.###|\n"
                                  "||||||||||||\n";

// This run stops at its step limit, so its steps line lacks the words "game over". It began at
// level 1 and stands at level 4, so it also covers the passage from one level to the next.
const char* const GOLDEN_BOARD_PLAYER = "kx_sim set 17 level 1 seed 3\n"
                                        "steps 20000\n"
                                        "score 39150\n"
                                        "lines left 11\n"
                                        "level 4 world 0\n"
                                        "random draws 445\n"
                                        "|..........|\n"
                                        "|..........|\n"
                                        "|..........|\n"
                                        "|..........|\n"
                                        "|..........|\n"
                                        "|..........|\n"
                                        "|..........|\n"
                                        "|..........|\n"
                                        "|..........|\n"
                                        "|..........|\n"
                                        "|....#.....|\n"
                                        "|#####.@...|\n"
                                        "|####....#.|\n"
                                        "|.#.#.#.#.#|\n"
                                        "||||||||||||\n";
// No '@' appears since no piece is in play yet; the '#' cells are the rows the level starts with.
const char* const GOLDEN_LEVEL13 = "kx_sim set 7 level 13 seed 99\n"
                                   "steps 150\n"
                                   "score 0\n"
                                   "lines left 15\n"
                                   "level 13 world 0\n"
                                   "random draws 6\n"
                                   "|..........|\n"
                                   "|..........|\n"
                                   "|..........|\n"
                                   "|..........|\n"
                                   "|..........|\n"
                                   "|..........|\n"
                                   "|..........|\n"
                                   "|..........|\n"
                                   "|..........|\n"
                                   "|..........|\n"
                                   "|#........#|\n"
                                   "|##......##|\n"
                                   "|###....###|\n"
                                   "|####..####|\n"
                                   "||||||||||||\n";

// A player that looks at the board: for each new piece it weighs every turn and column by the rows it
// would clear, the holes and the height it would leave, then turns, moves and drops the piece there.
class Board_Player {
public:
    // Gives the step byte from the global game state, so it must be asked before each step of a
    // running game. The step number is ignored. The bits are 16 turn, 4 left, 8 right and 2 down.
    std::uint8_t operator()(long)
    {
        // While the rules are busy with a level change, a flash, an explosion or a sinking weight
        // nothing is pressed. Clearing hold_ too lets the first step afterwards press at once
        // instead of spending itself on a release.
        if (game.level_start_phase || game.level_end || game.lines_left <= 0 || game.row_flash || game.explosion ||
            game.weight_sink)
            return hold_ = 0;
        const Falling_Piece& p = game.piece;
        // Row numbers grow downwards, so a row smaller than on the last step means a new piece,
        // even one of the same type: after row 9, a piece at row 1 asks for a new plan. planned_
        // covers the very first piece.
        if (p.row < last_row_ || p.type != last_type_ || !planned_) {
            plan();
            planned_ = true;
        }
        last_row_ = p.row;
        last_type_ = p.type;
        // Press and release in turn: a released key lets the next press act at once.
        if (hold_) {
            // With one column moved by each press, a piece two columns right of its target gets 4,
            // 0, 4, 0 and then 2 for as long as it stays in place.
            hold_ = 0;
            return 0;
        }
        // Turning comes before moving, since the target column was worked out for the target
        // rotation.
        if (p.rotation != target_rotation_)
            hold_ = 16;
        else if (p.column > target_column_)
            hold_ = 4;
        else if (p.column < target_column_)
            hold_ = 8;
        else
            return 2; // in place: hold down
        return hold_;
    }

private:
    // Row and type as seen on the previous active step; they serve only to notice a new piece.
    int last_row_ = 0, last_type_ = -1;
    bool planned_ = false;
    // The byte pressed on the last step, or 0 when the next press may go out.
    std::uint8_t hold_ = 0;
    // The plan's result. The column is that of the mask's left edge, so it can be negative when
    // the mask's first columns are empty.
    int target_rotation_ = 0, target_column_ = 4;

    // True if a filled cell of the piece's 4 x 4 mask, with its top left corner at row and column,
    // would lie on a non-empty cell or off the board.
    static bool collides(const std::int16_t (&board)[BOARD_ROWS][BOARD_COLUMNS], int type, int rotation, int row,
                         int column)
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                // Empty mask cells are passed over, so a mask may hang over a wall as long as its
                // filled cells do not.
                if (!Piece_Masks[type][rotation][i][j])
                    continue;
                const int r = row + i, c = column + j;
                // The bounds come first in the test, so the board is not read outside its array.
                // Counting the outside as a hit also ends the drop loop in plan().
                if (r < 0 || r >= BOARD_ROWS || c < 0 || c >= BOARD_COLUMNS || board[r][c] != 0)
                    return true;
            }
        return false;
    }

    // Tries each turn and column on a copy of the board, drops the piece straight down and keeps
    // the placement that weigh() likes best. It looks at the landing only: whether the piece can
    // get there from its present place is not checked, nor is what a special piece does on
    // landing.
    void plan()
    {
        const Falling_Piece& p = game.piece;
        std::int16_t board[BOARD_ROWS][BOARD_COLUMNS];
        for (int r = 0; r < BOARD_ROWS; ++r)
            for (int c = 0; c < BOARD_COLUMNS; ++c) {
                const std::int16_t code = game.board.cell[r][c];
                // If these codes stayed, the piece would collide with itself. Walls and landed
                // cells keep their codes and stop the drop.
                board[r][c] = code > CELL_MOVING && code < CELL_HIDDEN ? 0 : code; // without the piece's image
            }
        double best = -1e9;
        // The piece's own rotation and column stand as the target if no placement fits, so the
        // player then simply presses down.
        target_rotation_ = p.rotation;
        target_column_ = p.column;
        for (int rotation = 0; rotation < Piece_Rotations[p.type]; ++rotation)
            for (int column = -3; column <= 11; ++column) {
                // Columns -3 to 11 take in each offset at which some column of the mask still lies
                // on the twelve board columns. Those where the piece does not fit at row 1 are
                // left out.
                if (collides(board, p.type, rotation, 1, column))
                    continue;
                int row = 1;
                // Looks one row ahead, so row ends as the last one where the piece still fits.
                while (!collides(board, p.type, rotation, row + 1, column))
                    ++row;
                // Each candidate gets a fresh copy, so the cells of one trial do not leak into the
                // next.
                std::int16_t trial[BOARD_ROWS][BOARD_COLUMNS];
                std::memcpy(trial, board, sizeof trial);
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j)
                        if (Piece_Masks[p.type][rotation][i][j])
                            trial[row + i][column + j] = 1;
                // The small charge for distance decides between placements of equal worth: one two
                // columns away beats one five columns away by 0.15.
                const double value = weigh(trial) - 0.05 * std::abs(column - p.column);
                // On an exact tie the first one found stays, which is the lower rotation and then
                // the lower column.
                if (value > best) {
                    best = value;
                    target_rotation_ = rotation;
                    target_column_ = column;
                }
            }
    }

    // Higher is better. Full rows are counted but not taken out, so they still add to the height:
    // a board with only its bottom row full gives 0.76 - 0.51 * 10 = -4.34. A single cell on the
    // floor away from the walls gives -0.51 for height and -0.36 for two bumps, -0.87 in all.
    static double weigh(const std::int16_t (&b)[BOARD_ROWS][BOARD_COLUMNS])
    {
        int lines = 0, holes = 0, height = 0, bumps = 0, last = -1;
        // Only the play rows and columns 1 to 10 count; the floor and the side walls are never
        // empty and would pass for landed cells.
        for (int r = 0; r < PLAY_ROWS; ++r) {
            bool full = true;
            for (int c = 1; c <= 10; ++c)
                full = full && b[r][c] != 0;
            lines += full;
        }
        for (int c = 1; c <= 10; ++c) {
            // An empty column keeps this value, which makes its height 0 and leaves the hole count
            // below with nothing to visit.
            int top = PLAY_ROWS;
            for (int r = 0; r < PLAY_ROWS; ++r)
                if (b[r][c] != 0) {
                    top = r;
                    break;
                }
            // A hole is an empty cell with a filled one somewhere above it in the same column.
            for (int r = top + 1; r < PLAY_ROWS; ++r)
                holes += b[r][c] == 0;
            const int h = PLAY_ROWS - top;
            height += h;
            // The first column has no left neighbour to compare with, which last = -1 marks.
            if (last >= 0)
                bumps += std::abs(h - last);
            last = h;
        }
        return 0.76 * lines - 0.51 * height - 0.36 * holes - 0.18 * bumps;
    }
};

// A restless player: holds left or right for a while, turns now and then, and drops each piece.
std::vector<std::uint8_t> player_script(std::size_t steps, std::uint32_t seed)
{
    // One byte for each step, 0 at first. The same steps and seed give the same script, which the
    // golden run relies on.
    std::vector<std::uint8_t> keys(steps, 0);
    std::uint32_t s = seed;
    auto next = [&s](int n) {
        // Unsigned arithmetic wraps at 32 bits, as this kind of generator needs. The result is
        // taken from the upper half since the low bits repeat after short periods.
        s = s * 1103515245u + 12345u;
        return static_cast<int>((s >> 16) % static_cast<std::uint32_t>(n));
    };
    for (std::size_t i = 0; i < steps;) {
        const std::uint8_t direction = next(2) ? 4 : 8;
        const int hold = next(60);
        // The turn falls up to 19 steps ahead and is made only if the sideways hold lasts that
        // long: a hold of 10 steps with a turn at offset 15 has none.
        const std::size_t turn = i + static_cast<std::size_t>(next(20));
        for (int k = 0; k < hold && i < steps; ++k, ++i)
            keys[i] = static_cast<std::uint8_t>(direction | (i == turn ? 16 : 0));
        // These 90 steps of pressing down also move the outer loop on when the hold came out as 0.
        for (int k = 0; k < 90 && i < steps; ++k, ++i)
            keys[i] = 2;
    }
    return keys;
}

// Runs the built program through the shell and returns what it wrote to standard output; status
// receives its exit code. Error text is thrown away, so a refused command line should give an
// empty string.
std::string run_binary(const std::string& arguments, int& status)
{
    const std::string command = std::string(KX_SIM_PATH) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    std::size_t n;
    // Reads to the end of the output before pclose, which then waits for the program and hands
    // back its wait status.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    status = WEXITSTATUS(pclose(pipe));
    return out;
}

TEST(KxSim, ClassicGameWithoutInputEndsInAGameOver)
{
    Sim_Options options;
    // Far more than the 1748 steps the game lasts, so it is the game over that ends the run.
    options.steps = 20000;
    EXPECT_EQ(Sim_Run(options, {}), GOLDEN_CLASSIC);
}

TEST(KxSim, ExtendedGameWithoutInputEndsInAGameOver)
{
    Sim_Options options;
    // The step limit stays at its default, which has to exceed the 2528 steps of this game.
    options.set = 17;
    EXPECT_EQ(Sim_Run(options, {}), GOLDEN_EXTENDED);
}

TEST(KxSim, ScriptedPlayerMovesTurnsAndDropsPieces)
{
    Sim_Options options;
    options.set = 17;
    options.seed = 7;
    options.steps = 6000;
    const std::vector<std::uint8_t> keys = player_script(6000, 3);
    const std::string first = Sim_Run(options, keys);
    EXPECT_EQ(first, GOLDEN_PLAYER);
    // The second run shares the process with the first, so it also checks that Sim_Run resets the
    // global state of the rules.
    EXPECT_EQ(Sim_Run(options, keys), first); // the same script gives the same bytes
}

TEST(KxSim, BoardWatchingPlayerClearsLevelsAndItsKeysReplayTheGame)
{
    Sim_Options options;
    options.set = 17;
    options.seed = 3;
    options.steps = 20000;
    std::vector<std::uint8_t> keys;
    // The player reads the live board, and the bytes it chose are gathered in keys.
    const std::string played = Sim_Run(options, Board_Player(), &keys);
    EXPECT_EQ(played, GOLDEN_BOARD_PLAYER);
    // This time nobody looks at the board: the bytes alone must lead through the same 20000 steps.
    EXPECT_EQ(Sim_Run(options, keys), played); // its bytes as a keys file give the same game
}

TEST(KxSim, LaterLevelStartsFromItsPresetRows)
{
    Sim_Options options;
    options.level = 13;
    options.seed = 99;
    options.steps = 150; // the level-start phase only: no piece yet
    EXPECT_EQ(Sim_Run(options, {}), GOLDEN_LEVEL13);
}

TEST(KxSim, CommandLineRunsTheSameGameAndRefusesBadArguments)
{
    // mkstemp writes the final name over the X's, so this has to be a writable array. The
    // descriptor is closed at once because the stream below opens the file by name.
    char path[] = "/tmp/kx_sim_keysXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::vector<std::uint8_t> keys = player_script(3000, 5);
    {
        // The block ends the stream's life, which flushes and closes the file before the program
        // reads it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(keys.data()), static_cast<std::streamsize>(keys.size()));
    }
    // These must match the command line below, or the two outputs differ for that reason alone.
    Sim_Options options;
    options.set = 17;
    options.level = 2;
    options.seed = 4;
    options.steps = 3000;
    int status = -1;
    EXPECT_EQ(run_binary("--set 17 --level 2 --seed 4 --steps 3000 --keys " + std::string(path), status),
              Sim_Run(options, keys));
    EXPECT_EQ(status, 0);
    std::remove(path);

    // The cases are a set between the two allowed, levels on both sides of 1..49, a negative seed,
    // text for a number, an option without its value and an unknown one.
    for (const char* bad : {"--set 8", "--level 0", "--level 50", "--seed -1", "--steps x", "--keys", "--fast"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run_binary(bad, status), "");
        EXPECT_EQ(status, 2);
    }
    // A well-formed command line whose file cannot be opened exits with 1, apart from the 2 for
    // bad arguments.
    run_binary("--keys /nonexistent/keys", status);
    EXPECT_EQ(status, 1);
}

TEST(KxSim, CellClasses)
{
    // The pairs sit at the edges of the ranges: 1 and 17, 51 and 99, 101 and 149. The codes 18 and
    // 100 lie in gaps and must come out as '?'.
    const std::pair<int, char> cases[] = {{0, '.'},   {1, '#'},   {17, '#'},  {20, 'F'}, {21, 'S'},
                                          {22, 'R'},  {48, 'A'},  {49, 'B'},  {51, '@'}, {99, '@'},
                                          {101, '~'}, {149, '~'}, {999, '|'}, {18, '?'}, {100, '?'}};
    for (const auto& [code, ch] : cases)
        EXPECT_EQ(Sim_Cell_Char(code), ch) << code;
}

} // namespace
