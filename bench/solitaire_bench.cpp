// Benchmarks of the solitaire's rules: the free scan on a freshly dealt Traditional board.
#include <benchmark/benchmark.h>

#include "board.h"
#include "layouts.h"
#include "services.h"

namespace {

// A fixed linear congruential sequence, so every run scans the same board.
class FixedRandom final : public tilmorra::RandomSource {
public:
    void Randomize() override {}
    int Random(int k) override
    {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 8) % static_cast<unsigned>(k));
    }

private:
    unsigned state_ = 12345u;
};

void BM_IsItFreeTraditional(benchmark::State& state)
{
    tilmorra::Board board;
    FixedRandom random;
    tilmorra::DealLayout(board, *tilmorra::BuiltinLayouts(tilmorra::kTraditional), random);
    for (auto _ : state) {
        board.IsItFree();
        benchmark::DoNotOptimize(board.MovesLeft);
        benchmark::ClobberMemory();
    }
    state.counters["free"] = board.FreeCount;
    state.counters["moves"] = board.MovesLeft;
}
BENCHMARK(BM_IsItFreeTraditional);

void BM_CanBeReachedFullRivers(benchmark::State& state)
{
    // Worst case of the path search: a full Rivers block, a corner tile to a far one.
    tilmorra::Board board;
    int n = 1;
    for (int y = 5; y <= 15; y += 2)
        for (int x = 4; x <= 30; x += 2)
            board.PlaceTile(n++, x, y, 1);
    const int from = board.BoardGrid.Get(4, 5, 1), to = board.BoardGrid.Get(18, 11, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(board.CanBeReached(from, to));
}
BENCHMARK(BM_CanBeReachedFullRivers);

} // namespace
