// How long the software mixer takes for one 1024-frame block (23 ms at 44100 Hz) with many buffers playing.
#include "dx_sound.h"
#include "win_window.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Measures the software mixer by setting up looping buffers once per run and then timing repeated
// mix calls into one stereo block. A window made on the first run goes with the device's
// cooperative level. Manual mode is switched on before the device is created and off again after
// its release, so the timed loop asks for the blocks itself.
plat_lresult proc(plat_window* w, unsigned m, plat_wparam wp, plat_lparam lp)
{
    return plat_def_window_proc(w, m, wp, lp);
}

void mix_block(benchmark::State& state)
{
    // Static, because the benchmark function is entered again for each argument and the class
    // should be registered only once.
    static plat_window* window = [] {
        plat_window_class c{0, proc, "sound-bench", nullptr};
        plat_register_class(&c);
        return plat_create_window("sound-bench", "bench", PLAT_WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr);
    }();
    dsnd_test_set_manual(true);
    dsnd_object* ds = nullptr;
    if (dsnd_create(&ds) != DSND_OK || dsnd_set_cooperative_level(ds, window, DSND_SCL_PRIORITY) != DSND_OK) {
        state.SkipWithError("no device");
        return;
    }
    // Mixed formats and rates, as samples and music play together: every one is resampled.
    const int buffers = static_cast<int>(state.range(0));
    for (int i = 0; i < buffers; ++i) {
        // Buffer 1, for example, is stereo 16-bit at 22050 Hz: align is 4 and its one-second
        // length 88200 bytes.
        const int channels = 1 + i % 2, bits = i % 3 ? 16 : 8;
        const std::uint32_t rate = i % 2 ? 22050 : 11025;
        const auto align = static_cast<std::uint16_t>(channels * bits / 8);
        dsnd_wave_format f{DSND_FORMAT_PCM, static_cast<std::uint16_t>(channels), rate, rate * align,
                           align,           static_cast<std::uint16_t>(bits),     0};
        dsnd_buffer_desc d{DSND_BCAPS_CTRLVOLUME, rate * align, &f};
        dsnd_buffer* b = nullptr;
        dsnd_create_buffer(ds, &d, &b);
        dsnd_buffer_set_volume(b, -300 * i);
        dsnd_buffer_play(b, DSND_PLAY_LOOPING);
    }
    // Two samples for each of the 1024 frames.
    std::vector<std::int16_t> out(1024 * 2);
    for (auto _ : state) {
        dsnd_mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
    dsnd_release(ds);
    dsnd_test_set_manual(false);
}
BENCHMARK(mix_block)->Arg(1)->Arg(4)->Arg(16);

} // namespace
