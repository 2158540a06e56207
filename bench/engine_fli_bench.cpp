// Benchmarks of the FLI/FLC player: one 320 x 200 frame decoded from a byte run, a literal and the deltas.
#include "kx_error.h"
#include "kx_fli.h"
#include "kx_fli_writer.h"
#include "kx_list.h"
#include "kx_mem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

namespace w = kx_fli_writer;
constexpr int kWidth = 320, kHeight = 200;

// Drawn-art-like pictures: bands of one colour with noisy spans; the second moves a block.
std::vector<std::uint8_t> picture(int shift)
{
    std::vector<std::uint8_t> p(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p[static_cast<std::size_t>(y * kWidth + x)] =
                static_cast<std::uint8_t>((x + shift) % 40 < 25 ? y / 8 + 16 : (x * 7 + y * 13) % 251);
    return p;
}

// One kind of frame repeated: the animation decodes the same frame chunk on every call.
void DecodeFrame(benchmark::State& state)
{
    kx_module_config quiet{0};
    kx_error_init(&quiet);
    kx_list_init(&quiet);
    kx_mem_init(&quiet);
    const auto a = picture(0), b = picture(3);
    w::subchunk frame_data{};
    switch (state.range(0)) {
    case 0:
        frame_data = w::byte_run_frame(a.data(), kWidth, kHeight);
        state.SetLabel("byte run");
        break;
    case 1:
        frame_data = w::literal_frame(a.data(), kWidth, kHeight);
        state.SetLabel("literal");
        break;
    case 2:
        frame_data = w::byte_delta_frame(a.data(), b.data(), kWidth, kHeight);
        state.SetLabel("byte delta");
        break;
    default:
        frame_data = w::word_delta_frame(a.data(), b.data(), kWidth, kHeight);
        state.SetLabel("word delta");
        break;
    }
    const auto file = w::file(true, kWidth, kHeight, 1, 1, {w::frame({frame_data})});
    kx_fli fli;
    if (!kx_fli_open_memory(&fli, file.data(), file.size(), "bench")) {
        state.SkipWithError("not opened");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(kx_fli_next_frame(&fli, 1));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
    kx_fli_free(&fli);
    kx_mem_shutdown();
    kx_list_shutdown();
    kx_error_shutdown();
}
BENCHMARK(DecodeFrame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace
