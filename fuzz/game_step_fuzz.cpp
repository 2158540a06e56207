// Fuzz target of the game step: a few hundred steps of either set on fuzzed preset rows, driven by
// fuzzed step bytes and random draws in playback or by fuzzed keys in a game. No sanitizer report,
// and no cell ever holds a code outside the board's table.
//
// Input: byte 0 the mode (bit 0 extended set, bit 1 playback, bit 2 counter-clockwise, bits 3..5 the
// explosion's length), then 60 bytes of preset rows, then up to 400 step bytes, then the draws.
#include "rules_levels.h"
#include "rules_pieces.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "rules_step.h"
#include "rules_world.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool known_code(int code, bool play_cell)
{
    if (!play_cell)
        return code == CELL_WALL;
    if (code == CELL_EMPTY)
        return true;
    if (code > CELL_HIDDEN && code < 200)
        code -= CELL_HIDDEN; // a flashing cell while hidden
    return (code >= 1 && code <= 17) || (code >= 20 && code <= 22) || code == 48 || code == 49 ||
           (code >= 51 && code <= 99);
}

int explosion_length = 0;
int objects = 0;
int loops_left[200];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 61)
        return 0;
    const std::uint8_t mode = data[0];
    game = Game_State{};
    level_table = Level_Table{};
    game_preferences = Game_Preferences{};
    game_preferences.Rotate_Clockwise = (mode & 4) ? 0 : 1;
    demo = Demo_Playback{};
    explosion_length = (mode >> 3) & 7;
    objects = 0;
    std::memset(loops_left, 0, sizeof loops_left);

    // A board level with cell objects whose explosions play for a few steps.
    rules_host = Rules_Host{};
    rules_host.geometry = [](Board_Geometry* g) {
        *g = Board_Geometry{39, 11, 12, 8};
        return true;
    };
    rules_host.create_object = [](int, double, double, double) { return ++objects < 200 ? objects : 199; };
    rules_host.set_cell_object = [](int object, const Cell_Object_Look&) {
        if (object < 1 || object >= 200)
            std::abort();
    };
    rules_host.set_world_cell = [](int row, int column, std::int16_t, std::int16_t) {
        if (row < 0 || row >= 11 || column < 0 || column >= 39)
            std::abort();
    };
    rules_host.explode_object = [](int object) {
        loops_left[object] = explosion_length;
        return true;
    };
    rules_host.object_loops = [](int object) { return loops_left[object]; };
    rules_host.animate = [](double) {
        for (int& l : loops_left)
            if (l > 0)
                --l;
    };
    Pieces_Init();

    static const char kRowChars[] = " .0123456789";
    level_table.count = 2;
    for (int k = 0; k < LEVEL_ROWS; ++k)
        for (int i = 0; i < LEVEL_ROW_LENGTH; ++i)
            level_table.entry[1].rows[k][i] = kRowChars[data[1 + k * 10 + i] % 12];
    level_table.entry[1].single_interval = static_cast<std::int16_t>(mode & 0x40 ? 1 : 3);
    level_table.entry[1].rising_interval = static_cast<std::int16_t>(mode & 0x80 ? 2 : 5);
    level_table.entry[1].gravity = 0.9f;
    level_table.entry[1].goal = 3;

    std::size_t at = 61;
    const std::size_t step_count = size - at < 400 ? size - at : 400;
    const std::uint8_t* step_bytes = data + at;
    at += step_count;

    static std::uint8_t keys[256];
    std::memset(keys, 0, sizeof keys);
    rules_key_map = keys;
    const bool playback = mode & 2;
    Game_Rand_Seed(static_cast<std::uint32_t>(size));
    Game_Start(mode & 1 ? 17 : 7);
    if (playback) {
        demo.playback = 1;
        demo.steps = static_cast<std::int32_t>(step_count);
        std::memcpy(demo.Player_Movement_Table, step_bytes, step_count);
        for (; at + 4 <= size && demo.draws < DEMO_MAX_DRAWS; at += 4) {
            std::int32_t v;
            std::memcpy(&v, data + at, 4);
            demo.Rand_Table[demo.draws++] = v;
        }
    }

    for (int step = 0; step < 150 + static_cast<int>(step_count) && game.game_over_timer == 0; ++step) {
        const std::uint8_t byte = step >= 150 ? step_bytes[step - 150] : 0;
        if (!playback) {
            keys[KEY_UP] = byte & 1;
            keys[KEY_DOWN] = (byte >> 1) & 1;
            keys[KEY_LEFT] = (byte >> 2) & 1;
            keys[KEY_RIGHT] = (byte >> 3) & 1;
            keys[KEY_ROTATE] = (byte >> 4) & 1;
            keys[KEY_LEVEL_SKIP] = (byte >> 7) & 1;
        }
        Game_Step();
        for (int r = 0; r < BOARD_ROWS; ++r)
            for (int c = 0; c < BOARD_COLUMNS; ++c) {
                const bool play_cell = r < PLAY_ROWS && c >= PLAY_FIRST_COLUMN && c <= PLAY_LAST_COLUMN;
                if (!known_code(game.board.cell[r][c], play_cell))
                    std::abort();
            }
        if (game.piece.type >= PIECE_TYPES || game.piece.preview >= game.set_size)
            std::abort();
    }
    rules_key_map = nullptr;
    rules_host = Rules_Host{};
    return 0;
}
