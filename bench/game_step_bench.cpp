// Benchmarks of the game step: one step in play with the 140 cell objects updated, against the floor
// of copying the board and the objects' records once.
#include "rules_levels.h"
#include "rules_pieces.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "rules_step.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

struct Object_Record {
    int sprite;
    double y, z;
    int light;
    char rest[40]; // about the size of a world object
};
Object_Record objects[200];
int object_count = 0;
std::uint8_t keys[256];

void install_host()
{
    rules_host = Rules_Host{};
    object_count = 0;
    rules_host.geometry = [](Board_Geometry* g) {
        *g = Board_Geometry{39, 11, 12, 8};
        return true;
    };
    rules_host.create_object = [](int sprite, double, double y, double z) {
        objects[++object_count] = Object_Record{sprite, y, z, 15, {}};
        return object_count;
    };
    rules_host.set_cell_object = [](int n, const Cell_Object_Look& look) {
        Object_Record& o = objects[n];
        o.y = look.y;
        if (!look.hidden) {
            o.z = look.z;
            if (!look.keep_sprite)
                o.sprite = look.sprite;
        }
        o.light = look.light;
    };
    rules_key_map = keys;
}

void GameStepInPlay(benchmark::State& state)
{
    install_host();
    level_table = Level_Table{};
    Pieces_Init();
    Game_Rand_Seed(1);
    Game_Start(17);
    for (int i = 0; i < 150; ++i)
        Game_Step();
    const Game_State start = game;
    long steps = 0;
    for (auto _ : state) {
        Game_Step();
        if (++steps % 1000 == 0 || game.game_over_timer != 0)
            game = start; // keep playing the same stretch
        benchmark::DoNotOptimize(game.board);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(sizeof game.board + 140 * sizeof(Object_Record)));
}
BENCHMARK(GameStepInPlay);

// The floor: the board and the cell objects' records copied once.
void CopyBoardAndObjects(benchmark::State& state)
{
    static Game_Board board_copy;
    static Object_Record object_copy[140];
    for (auto _ : state) {
        std::memcpy(&board_copy, &game.board, sizeof board_copy);
        std::memcpy(object_copy, objects + 1, sizeof object_copy);
        benchmark::DoNotOptimize(board_copy);
        benchmark::DoNotOptimize(object_copy);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(sizeof board_copy + sizeof object_copy));
}
BENCHMARK(CopyBoardAndObjects);

} // namespace
