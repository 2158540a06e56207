// Test doubles of the solitaire's outside services: a clock set by hand and a scripted random generator.
#pragma once

#include <cstdint>
#include <deque>

#include "services.h"

namespace tilmorra {

class FakeTicks final : public TickSource {
public:
    std::uint32_t Now = 1000;
    std::uint32_t TickCount() override { return Now; }
};

// Hands out the scripted values first, then a fixed linear congruential sequence.
class ScriptedRandom final : public RandomSource {
public:
    std::deque<int> Script;
    int Randomizes = 0;
    long Draws = 0;
    void Randomize() override { ++Randomizes; }
    int Random(int k) override
    {
        ++Draws;
        if (!Script.empty()) {
            const int v = Script.front();
            Script.pop_front();
            return v;
        }
        state_ = state_ * 1103515245u + 12345u;
        return k < 1 ? 0 : static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(k));
    }

private:
    std::uint32_t state_ = 20240611u;
};

} // namespace tilmorra
