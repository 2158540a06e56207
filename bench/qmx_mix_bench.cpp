// Benchmarks of the music mixer: one second of 44.1 kHz stereo 16-bit output for 1, 4, 8 and 16 voices
// at each interpolation grade, a plain and an effect-heavy 16-voice module, the worst ring refill and
// the first second at music start; beside them the memcpy and memset of the same bytes.
#include "kx_error.h"
#include "kx_list.h"
#include "kx_mem.h"
#include "qmx.h"
#include "s3m_writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kSecond = 44100 * 4;

void random_word(std::uint32_t* out) { *out = 12345; }

struct session {
    session()
    {
        kx_error_init(&quiet);
        kx_list_init(&quiet);
        kx_mem_init(&quiet);
        qmx_init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, random_word);
        qmx_set_format(16, 1, 1, 0, 0, 8, 360);
        pool = qmx_pool_create();
    }
    kx_module_config quiet{0};
    qmx_pool* pool = nullptr;
};
session& the_session()
{
    static session s;
    return s;
}

// n channels, each holding a looped note for the whole pattern (the voices never end); with effects,
// every row carries vibrato, tremolo, arpeggio or a slide.
std::vector<std::uint8_t> module(int voices, bool effects)
{
    s3m::Song song;
    song.version = 0x1420;
    song.use_channels(voices);
    song.orders = {0, 255};
    s3m::Sample tone;
    tone.data = s3m::sine_cycle(256, 16000);
    tone.loop = true;
    tone.loop_end = 256;
    song.samples.push_back(tone);
    song.patterns.resize(1);
    const char letters[] = {'H', 'R', 'J', 'D', 'E', 'F', 'P', 'U'};
    const std::uint8_t infos[] = {0x46, 0x34, 0x37, 0x01, 0x01, 0x01, 0x01, 0x58};
    for (int c = 0; c < voices; ++c) {
        song.patterns[0].at(0, c) = {s3m::note(3 + c % 4, (c * 5) % 12), 1, 40, s3m::NO_COMMAND, 0};
        if (effects)
            for (int r = 0; r < 64; ++r) {
                const int k = (r + c) % 8;
                song.patterns[0].at(r, c).command = s3m::command(letters[k]);
                song.patterns[0].at(r, c).info = k == 3 ? std::uint8_t(r % 2 ? 0x01 : 0x10) : infos[k];
            }
    }
    return s3m::write(song);
}

qmx_module* start(const std::vector<std::uint8_t>& bytes, int grade)
{
    qmx_module* m = qmx_load_s3m_memory(bytes.data(), bytes.size(), 2, the_session().pool);
    qmx_set_module_slot(0, m);
    qmx_play_slot(0);
    qmx_reset_playback();
    qmx_set_params(0x18000, 44100, std::uint8_t(0x13 | grade << 2), 3, 0, 0, 0x100, 0x80);
    return m;
}

void finish()
{
    qmx_stop();
    qmx_free_module(0, the_session().pool);
}

// One second of output per iteration: iterations per second is the real-time factor.
void MixSecond(benchmark::State& state)
{
    const int voices = int(state.range(0)), grade = int(state.range(1));
    const bool effects = state.range(2) != 0;
    start(module(voices, effects), grade);
    std::vector<std::uint8_t> out(kSecond);
    for (auto _ : state) {
        qmx_mix(out.data(), kSecond);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSecond);
    finish();
}
BENCHMARK(MixSecond)
    ->ArgNames({"voices", "grade", "effects"})
    ->ArgsProduct({{1, 4, 8, 16}, {0, 1, 2}, {0}})
    ->Args({16, 1, 1})
    ->Args({16, 2, 1})
    ->Unit(benchmark::kMicrosecond);

// The timer thread's largest refill: one tenth of a second, 16 voices with effects at grade 2.
void WorstRefill(benchmark::State& state)
{
    start(module(16, true), 2);
    std::vector<std::uint8_t> out(kSecond / 10);
    for (auto _ : state) {
        qmx_mix(out.data(), kSecond / 10);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSecond / 10);
    finish();
}
BENCHMARK(WorstRefill)->Unit(benchmark::kMicrosecond);

// Music start: activation, reset, parameters and the whole first second in one call.
void StartSecond(benchmark::State& state)
{
    const auto bytes = module(16, true);
    qmx_module* m = qmx_load_s3m_memory(bytes.data(), bytes.size(), 2, the_session().pool);
    qmx_set_module_slot(0, m);
    std::vector<std::uint8_t> out(kSecond);
    for (auto _ : state) {
        qmx_play_slot(0);
        qmx_reset_playback();
        qmx_set_params(0x18000, 44100, 0x17, 3, 0, 0, 0x100, 0x80);
        qmx_mix(out.data(), kSecond);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSecond);
    finish();
}
BENCHMARK(StartSecond)->Unit(benchmark::kMicrosecond);

// The physical floor: moving and filling the same second of bytes.
void FloorMemcpySecond(benchmark::State& state)
{
    std::vector<std::uint8_t> from(kSecond, 1), to(kSecond);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kSecond);
        benchmark::DoNotOptimize(to.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSecond);
}
BENCHMARK(FloorMemcpySecond)->Unit(benchmark::kMicrosecond);

void FloorMemsetSecond(benchmark::State& state)
{
    std::vector<std::uint8_t> to(kSecond);
    for (auto _ : state) {
        std::memset(to.data(), 0, kSecond);
        benchmark::DoNotOptimize(to.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSecond);
}
BENCHMARK(FloorMemsetSecond)->Unit(benchmark::kMicrosecond);

} // namespace
