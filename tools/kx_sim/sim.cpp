// The headless runner: the real rules on the shipped levels, with no board level, sound or music.
#include "sim.h"

#include "levels.h"
#include "rules_levels.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "rules_step.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Takes a whole decimal number within low..high. On false, out keeps its value; a null text, as
// for an option at the end of the line, is refused too.
bool parse_long(const char* text, long low, long high, long& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // Text left over after the digits, as in "12x", is refused. A number too large for strtoll
    // comes back as the largest long long and fails the range test.
    if (*end != '\0' || v < low || v > high)
        return false;
    out = static_cast<long>(v);
    return true;
}

// Step-byte bits and the key-map bytes a player's controls set.
constexpr struct {
    std::uint8_t bit;
    int key;
} kControls[] = {{STEP_UP, KEY_UP},
                 {STEP_DOWN, KEY_DOWN},
                 {STEP_LEFT, KEY_LEFT},
                 {STEP_RIGHT, KEY_RIGHT},
                 {STEP_ROTATE, KEY_ROTATE}};

} // namespace

// Reads options in pairs of name and value. On the first bad one it returns false with the reason,
// and the options read before it stay set.
bool Sim_Parse_Args(int argc, const char* const* argv, Sim_Options& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        if (arg == "--set") {
            // The range lets 8 to 16 through, so the two allowed values are tested as well.
            if (!parse_long(value, 7, 17, n) || (n != 7 && n != 17)) {
                error = "--set takes 7 or 17";
                return false;
            }
            options.set = static_cast<int>(n);
        } else if (arg == "--level") {
            if (!parse_long(value, 1, 49, n)) {
                error = "--level takes a level 1..49";
                return false;
            }
            options.level = static_cast<int>(n);
        } else if (arg == "--seed") {
            if (!parse_long(value, 0, 4294967295L, n)) {
                error = "--seed takes a number 0..4294967295";
                return false;
            }
            options.seed = static_cast<std::uint32_t>(n);
        } else if (arg == "--steps") {
            if (!parse_long(value, 0, 100000000L, n)) {
                error = "--steps takes a number 0..100000000";
                return false;
            }
            options.steps = n;
        } else if (arg == "--keys") {
            if (!value || !*value) {
                error = "--keys takes a file name";
                return false;
            }
            options.keys_file = value;
        } else {
            error = "unknown argument " + arg;
            return false;
        }
        // Steps over the value just used; the loop's own increment then reaches the next name.
        ++i;
    }
    return true;
}

char Sim_Cell_Char(int code)
{
    if (code == CELL_EMPTY)
        return '.';
    if (code >= 1 && code <= 17)
        return '#';
    if (code == CELL_LEVEL_FILL)
        return 'F';
    if (code == CELL_SINGLE)
        return 'S';
    if (code == CELL_RISING)
        return 'R';
    if (code == CELL_ANCHOR_HIT)
        return 'A';
    if (code == CELL_BOMB_HIT)
        return 'B';
    // Both bounds are left out, so code 100, between the falling and the hidden cells, ends as
    // '?'.
    if (code > CELL_MOVING && code < CELL_HIDDEN)
        return '@';
    if (code > CELL_HIDDEN && code < 200)
        return '~';
    if (code == CELL_WALL)
        return '|';
    return '?';
}

// Plays a fixed script: steps beyond its end get 0, no key, so an empty script is a game without
// input.
std::string Sim_Run(const Sim_Options& options, const std::vector<std::uint8_t>& keys)
{
    return Sim_Run(
        options,
        [&keys](long step) { return step < static_cast<long>(keys.size()) ? keys[static_cast<std::size_t>(step)] : 0; },
        nullptr);
}

// Resets the rules' global state, plays until the step limit or a game over and returns the
// report. If played is given, the byte of each step is appended to it, and these bytes replay the
// game through the other overload.
std::string Sim_Run(const Sim_Options& options, const std::function<std::uint8_t(long step)>& player,
                    std::vector<std::uint8_t>* played)
{
    static std::uint8_t key_map[256];
    // The map is static and outlives the call, so keys from an earlier run are cleared first.
    std::memset(key_map, 0, sizeof key_map);
    game = Game_State{};
    game_preferences = Game_Preferences{};
    demo.playback = 0;
    rules_host = Rules_Host{};
    rules_key_map = key_map;

    const std::string levels = kxdata::levels_file();
    std::string error;
    // The "levels: " prefix is what main looks for to exit with 1.
    if (!Levels_Parse(levels.data(), levels.size(), level_table, error))
        return "levels: " + error + "\n";

    // The seed goes in before Game_Start, so that draws taken while the level is set up depend on
    // it too.
    Game_Rand_Seed(options.seed);
    Game_Start(options.set, options.level);
    long step = 0;
    while (step < options.steps && game.game_over_timer == 0) {
        // The player is asked before the step and so sees the board as the previous step left it.
        const std::uint8_t byte = player(step);
        if (played)
            played->push_back(byte);
        for (const auto& control : kControls)
            if (byte & control.bit)
                key_map[control.key] = 1;
        // A fixed time step keeps the game independent of the machine's clock, so equal input
        // gives equal output.
        game.dt = 0.3;
        Game_Step();
        // Keys are let go after each step, so a control stays down only while successive bytes
        // carry its bit.
        for (const auto& control : kControls)
            key_map[control.key] = 0;
        ++step;
    }
    rules_key_map = nullptr;

    char line[200];
    std::string out;
    // This line shows the level asked for, the later one the level reached: the golden run of the
    // board player has 1 here and 4 there.
    std::snprintf(line, sizeof line, "kx_sim set %d level %d seed %u\n", options.set, options.level,
                  static_cast<unsigned>(options.seed));
    out += line;
    std::snprintf(line, sizeof line, "steps %ld%s\n", step, game.game_over_timer != 0 ? " game over" : "");
    out += line;
    std::snprintf(line, sizeof line, "score %d\nlines left %d\nlevel %d world %d\nrandom draws %lld\n",
                  static_cast<int>(game.score), static_cast<int>(game.lines_left), static_cast<int>(game.level),
                  static_cast<int>(game.world), static_cast<long long>(Game_Rand_Count()));
    out += line;
    // Walls and floor are printed too, so the picture has all the board's rows and columns.
    for (int r = 0; r < BOARD_ROWS; ++r) {
        for (int c = 0; c < BOARD_COLUMNS; ++c)
            out += Sim_Cell_Char(game.board.cell[r][c]);
        out += '\n';
    }
    return out;
}
