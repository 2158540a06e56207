// The solitaire's tick count and random generator on the standard library's clocks.
#include "services.h"

#include <chrono>

namespace tilmorra {

// Ticks are a steady clock's milliseconds cut to their low 32 bits, and random numbers come from
// one engine that Randomize reseeds from two clocks.
std::uint32_t SystemTickSource::TickCount()
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

void ClockSeededRandom::Randomize()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch().count() ^
                     std::chrono::steady_clock::now().time_since_epoch().count();
    std::seed_seq seq{static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(now >> 32)};
    engine_.seed(seq);
}

int ClockSeededRandom::Random(int k)
{
    // Without this, the upper bound k - 1 would lie below 0, which the distribution does not
    // allow.
    if (k < 1)
        return 0;
    return std::uniform_int_distribution<int>(0, k - 1)(engine_);
}

} // namespace tilmorra
