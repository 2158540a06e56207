// The rules' one random source and the demonstration tables it plays back from.
//
// Outside playback `Game_Rand` is a generator of our own (0..32767) seeded once at start-up, so a run
// never depends on the C library's generator. During playback it returns the recorded draws in order,
// and the step reads its inputs from the recorded step bytes; together they replay a game exactly.
#pragma once

#include <cstdint>

enum : int {
    DEMO_MAX_STEPS = 20000, // Player_Movement_Table
    DEMO_MAX_DRAWS = 10000, // Rand Table
};

// Step-byte bits.
enum : std::uint8_t { STEP_UP = 1, STEP_DOWN = 2, STEP_LEFT = 4, STEP_RIGHT = 8, STEP_ROTATE = 16 };

struct Demo_Playback {
    std::uint8_t playback = 0; // set in the attract mode
    std::uint8_t finished = 0;
    std::int32_t step_index = 0;
    std::int32_t draw_index = 0;
    std::int32_t steps = 0; // N, the recorded step bytes
    std::int32_t draws = 0; // M, the recorded random values
    std::uint8_t Player_Movement_Table[DEMO_MAX_STEPS] = {};
    std::int32_t Rand_Table[DEMO_MAX_DRAWS] = {};
};

extern Demo_Playback demo;

// Seeds the generator; start-up passes the low 16 bits of the system tick count.
void Game_Rand_Seed(std::uint32_t seed);
// The next draw, never negative. In playback a draw past the recorded ones gives 0, and a recorded
// negative value loses its sign bit, so no rule can index with it.
std::int32_t Game_Rand();
// Draws made since the last seed (both modes); the headless runner prints it.
std::int64_t Game_Rand_Count();

// The step byte of the current step during playback; past the recorded steps there is no input.
std::uint8_t Demo_Step_Byte();
// End of a step in playback: marks the demonstration finished at N, advances the step index, and
// reports a run past the table as fatal.
void Demo_Step_Counter();
