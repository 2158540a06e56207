// Synthesis of the sound effects: tone sweeps and filtered noise in short notes, faded in and out.
#include "sfx.h"

#include "kx_bytes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kxdata {

namespace {

enum class Wave { Sine, Square, Triangle, Noise };

// One note: a frequency sweep from f0 to f1 Hz with an exponential decay, starting at `at` seconds.
struct Note {
    double at, length, f0, f1;
    Wave wave;
    double level;
    double decay; // per second; 0 keeps the level
};

struct Effect {
    std::vector<Note> notes;
};

const std::array<Effect, 21>& effects()
{
    using enum Wave;
    static const std::array<Effect, 21> table = {{
        {{{0.0, 0.08, 220, 110, Triangle, 0.7, 20}, {0.0, 0.05, 0, 0, Noise, 0.25, 40}}}, // piece lands
        {{{0.0, 0.06, 600, 900, Square, 0.25, 10}}},                                      // rotation
        {{{0.0, 0.35, 900, 200, Square, 0.3, 4}, {0.0, 0.35, 0, 0, Noise, 0.3, 8}}},      // row cleared
        {{{0.0, 0.18, 523, 523, Triangle, 0.5, 6},
          {0.15, 0.18, 659, 659, Triangle, 0.5, 6},
          {0.3, 0.3, 784, 784, Triangle, 0.5, 4}}}, // four rows
        {{{0.0, 0.12, 392, 392, Square, 0.3, 4},
          {0.12, 0.12, 523, 523, Square, 0.3, 4},
          {0.24, 0.12, 659, 659, Square, 0.3, 4},
          {0.36, 0.3, 784, 784, Square, 0.3, 3}}}, // game start
        {{{0.0, 0.1, 523, 523, Sine, 0.6, 3},
          {0.1, 0.1, 659, 659, Sine, 0.6, 3},
          {0.2, 0.1, 784, 784, Sine, 0.6, 3},
          {0.3, 0.45, 1047, 1047, Sine, 0.6, 3}}},                                          // level won
        {{{0.0, 0.07, 1000, 1000, Sine, 0.5, 15}}},                                         // countdown
        {{{0.0, 0.1, 500, 250, Square, 0.25, 10}}},                                         // Esc key
        {{{0.0, 0.06, 660, 660, Square, 0.25, 5}, {0.06, 0.1, 990, 990, Square, 0.25, 8}}}, // menu enter
        {{{0.0, 0.04, 800, 800, Triangle, 0.4, 20}}},                                       // menu change
        {{{0.0, 0.3, 392, 392, Triangle, 0.6, 2},
          {0.3, 0.3, 330, 330, Triangle, 0.6, 2},
          {0.6, 0.8, 262, 196, Triangle, 0.6, 2}}},                                          // game over
        {{{0.0, 0.05, 1200, 1200, Sine, 0.45, 25}}},                                         // name letter
        {{{0.0, 0.1, 880, 880, Sine, 0.5, 4}, {0.1, 0.25, 1320, 1320, Sine, 0.5, 5}}},       // name entered
        {{{0.0, 0.12, 140, 120, Square, 0.3, 6}}},                                           // cannot rotate
        {{{0.0, 0.2, 300, 80, Sine, 0.6, 10}, {0.0, 0.2, 0, 0, Noise, 0.4, 15}}},            // small blow
        {{{0.0, 0.25, 100, 300, Square, 0.25, 3}, {0.0, 0.2, 0, 0, Noise, 0.15, 10}}},       // new row
        {{{0.0, 0.9, 0, 0, Noise, 0.9, 4}, {0.0, 0.5, 120, 40, Sine, 0.7, 5}}},              // bomb
        {{{0.0, 0.5, 90, 45, Triangle, 0.8, 5}, {0.0, 0.1, 0, 0, Noise, 0.3, 25}}},          // weight
        {{{0.0, 0.2, 600, 600, Sine, 0.5, 6}, {0.0, 0.4, 300, 290, Triangle, 0.4, 5}}},      // anchor
        {{{0.0, 0.08, 400, 700, Square, 0.25, 5}, {0.1, 0.08, 500, 800, Square, 0.25, 5}}},  // goblin comes
        {{{0.0, 0.15, 250, 180, Square, 0.25, 4}, {0.15, 0.15, 220, 150, Square, 0.25, 4}}}, // goblin goes
    }};
    return table;
}

// A fixed-seed generator, so the files come out the same on every build.
struct Noise {
    std::uint32_t state = 0x2545F491u;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

std::vector<double> render(const Effect& effect, std::uint32_t seed)
{
    double end = 0;
    for (const Note& note : effect.notes)
        end = std::max(end, note.at + note.length);
    std::vector<double> mix(static_cast<std::size_t>(end * kSfxRate) + 1, 0.0);
    Noise noise{seed};
    const double fade = 0.004 * kSfxRate; // a few milliseconds at each note's ends: no clicks
    for (const Note& note : effect.notes) {
        const auto start = static_cast<std::size_t>(note.at * kSfxRate);
        const auto count = static_cast<std::size_t>(note.length * kSfxRate);
        double phase = 0, low = 0;
        for (std::size_t i = 0; i < count && start + i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / kSfxRate;
            const double f = note.f0 + (note.f1 - note.f0) * (t / note.length);
            phase += f / kSfxRate;
            phase -= std::floor(phase);
            double v = 0;
            switch (note.wave) {
            case Wave::Sine: v = std::sin(2 * std::numbers::pi * phase); break;
            case Wave::Square: v = phase < 0.5 ? 1 : -1; break;
            case Wave::Triangle: v = 4 * std::abs(phase - 0.5) - 1; break;
            case Wave::Noise:
                low += 0.35 * (noise.next() - low);
                v = 2 * low;
                break; // softened noise
            }
            const double edge =
                std::min({1.0, (static_cast<double>(i) + 1) / fade, static_cast<double>(count - i) / fade});
            mix[start + i] += v * note.level * std::exp(-note.decay * t) * edge;
        }
    }
    return mix;
}

} // namespace

std::vector<std::uint8_t> sfx_file(int index)
{
    const std::vector<double> mix =
        render(effects().at(static_cast<std::size_t>(index)), 0x9E3779B9u * static_cast<std::uint32_t>(index + 1));
    const auto data_size = static_cast<std::uint32_t>(mix.size() * 2);
    std::vector<std::uint8_t> out;
    kx_byte_writer file(out);
    kx_put_wav_header(file, 1, kSfxRate, 16, data_size); // mono PCM
    for (double v : mix) {
        const long s = std::lround(std::clamp(v, -1.0, 1.0) * 30000.0);
        file.s16(static_cast<std::int16_t>(s));
    }
    return out;
}

} // namespace kxdata
