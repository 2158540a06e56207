// The two outside services the solitaire's rules use: the system tick count and the random generator.
#pragma once

#include <cstdint>
#include <random>

namespace tilmorra {

// Milliseconds since some fixed moment, wrapping at 2^32 like the system tick count.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual std::uint32_t TickCount() = 0;
};

// Uniform random numbers; every deal reseeds from the clock.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Randomize() = 0;
    // Uniform over 0..k-1 (0 when k < 1).
    virtual int Random(int k) = 0;
};

// The machine's monotonic clock.
class SystemTickSource final : public TickSource {
public:
    std::uint32_t TickCount() override;
};

// A Mersenne twister seeded from the clock at each Randomize.
class ClockSeededRandom final : public RandomSource {
public:
    void Randomize() override;
    int Random(int k) override;

private:
    std::mt19937 engine_{0x7117u};
};

} // namespace tilmorra
