// Benchmarks of the memory tracker: one allocate-and-free pair with N blocks already live.
#include "kx_error.h"
#include "kx_list.h"
#include "kx_mem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void MallocFreeWithLiveBlocks(benchmark::State& state)
{
    kx_module_config quiet{0};
    kx_error_init(&quiet);
    kx_list_init(&quiet);
    kx_mem_init(&quiet);
    std::vector<void*> live;
    for (long i = 0; i < state.range(0); ++i)
        live.push_back(kx_mem_malloc(32));
    for (auto _ : state) {
        void* block = kx_mem_malloc(64);
        benchmark::DoNotOptimize(block);
        kx_mem_free(block); // the newest block is found last: the walk is the whole list
    }
    for (void* block : live)
        kx_mem_free(block);
    kx_mem_shutdown();
}
BENCHMARK(MallocFreeWithLiveBlocks)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
