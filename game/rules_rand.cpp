// The rules' random source: our own generator, or the recorded draws during playback.
#include "rules_rand.h"

#include "rules_state.h"

Demo_Playback demo;

namespace {

std::uint64_t generator_state = 0;
std::int64_t draw_count = 0;

// A 64-bit counter through a mixing function: every seed, 0 included, gives a long even sequence.
std::uint32_t next_bits()
{
    generator_state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = generator_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z >> 32);
}

} // namespace

void Game_Rand_Seed(std::uint32_t seed)
{
    generator_state = seed;
    draw_count = 0;
}

std::int32_t Game_Rand()
{
    ++draw_count;
    if (demo.playback) {
        const std::int32_t index = demo.draw_index;
        if (index >= 0 && index < DEMO_MAX_DRAWS)
            demo.draw_index = index + 1;
        if (index < 0 || index >= demo.draws || index >= DEMO_MAX_DRAWS)
            return 0;
        return demo.Rand_Table[index] & 0x7FFFFFFF;
    }
    return static_cast<std::int32_t>(next_bits() >> 17); // 0..32767
}

std::int64_t Game_Rand_Count() { return draw_count; }

std::uint8_t Demo_Step_Byte()
{
    const std::int32_t index = demo.step_index;
    if (index < 0 || index >= demo.steps || index >= DEMO_MAX_STEPS)
        return 0;
    return demo.Player_Movement_Table[index];
}

void Demo_Step_Counter()
{
    if (!demo.playback)
        return;
    if (demo.step_index >= demo.steps)
        demo.finished = 1;
    if (demo.step_index > DEMO_MAX_STEPS)
        return; // reported once; the close request is on its way
    ++demo.step_index;
    if (demo.step_index > DEMO_MAX_STEPS)
        Rules_Fatal("Too many demo steps...");
}
