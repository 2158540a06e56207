// Instrument synthesis: one-shots with their decay baked in, or an attack followed by a loop of whole
// cycles so a held note sustains without a click at the loop point.
#include "music_instruments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kxmusic {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kMiddleC = 261.6255653005986;
// Tonal samples hold 64 samples a cycle at C-4 (128 for the bass, an octave lower).
constexpr int kCycle = 64;

struct noise {
    std::uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    }
};

std::int16_t clip16(double v) { return std::int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32000.0)); }

s3m::Sample finish(std::vector<double> wave, std::uint32_t c2spd, std::uint8_t volume, bool sixteen,
                   int loop_begin = -1, int loop_end = -1, const char* name = "")
{
    s3m::Sample s;
    s.name = name;
    s.c2spd = c2spd;
    s.volume = volume;
    s.sixteen_bit = sixteen;
    for (double v : wave)
        s.data.push_back(clip16(v));
    if (loop_begin >= 0) {
        s.loop = true;
        s.loop_begin = std::uint32_t(loop_begin);
        s.loop_end = std::uint32_t(loop_end);
    }
    return s;
}

// A periodic wave at phase p (0..1).
double shape(Voice v, double p, double brightness)
{
    switch (v) {
    case Voice::Square: return p < 0.5 ? 0.55 : -0.55;
    case Voice::Pulse: return p < 0.25 + 0.1 * brightness ? 0.5 : -0.5;
    case Voice::Saw: return 0.6 * (1.0 - 2.0 * p);
    default: return std::sin(kTwoPi * p);
    }
}

// A lead: a short attack and decay over whole cycles, then a loop of 16 cycles at the sustain level.
s3m::Sample sustained(Voice v, double brightness, std::uint8_t volume, const char* name)
{
    const int rate = int(std::lround(kMiddleC * kCycle));
    const int attack_cycles = 24, loop_cycles = 16;
    std::vector<double> wave;
    for (int c = 0; c < attack_cycles + loop_cycles; ++c) {
        const double t = double(c) / attack_cycles;
        const double env = c < attack_cycles ? (c < 2 ? (c + 0.5) / 2.0 : 1.0 - 0.3 * std::min(1.0, t)) : 0.7;
        for (int i = 0; i < kCycle; ++i) {
            const double p = double(i) / kCycle;
            // A gentle low-pass: the raw edge mixed with the sine of the same cycle.
            const double raw = shape(v, p, brightness);
            const double soft = 0.55 * std::sin(kTwoPi * p);
            wave.push_back(env * ((0.45 + 0.4 * brightness) * raw + (0.55 - 0.4 * brightness) * soft));
        }
    }
    return finish(wave, std::uint32_t(rate), volume, true, attack_cycles * kCycle, int(wave.size()), name);
}

// Plucked string by a delay line with averaging: one cycle of 64 samples, its own decay.
s3m::Sample pluck(double brightness, unsigned seed)
{
    const int rate = int(std::lround(kMiddleC * kCycle));
    noise n{seed};
    std::vector<double> line(kCycle);
    for (double& x : line)
        x = n.next() * 0.8;
    std::vector<double> wave;
    const int length = rate * 7 / 10;
    const double keep = 0.496 + 0.0035 * brightness;
    for (int i = 0; i < length; ++i) {
        const int k = i % kCycle;
        const double out = line[std::size_t(k)];
        line[std::size_t(k)] = keep * (out + line[std::size_t((k + 1) % kCycle)]);
        const double fade = i > length - 400 ? double(length - i) / 400.0 : 1.0;
        wave.push_back(out * 1.2 * fade);
    }
    return finish(wave, std::uint32_t(rate), 48, true, -1, -1, "pluck");
}

// Two-operator bell: the modulator at 3.5 times the carrier, its depth and the level decaying.
s3m::Sample bell(double brightness, bool glass)
{
    const int rate = int(std::lround(kMiddleC * kCycle));
    const int length = rate * (glass ? 9 : 14) / 10;
    const double ratio = glass ? 2.0 : 3.5;
    std::vector<double> wave;
    for (int i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        const double index = (1.5 + 2.0 * brightness) * std::exp(-t * (glass ? 6.0 : 3.0));
        const double phase = kTwoPi * kMiddleC * t;
        const double level = std::exp(-t * (glass ? 3.0 : 2.2)) * std::min(1.0, t * 400.0);
        const double fade = i > length - 600 ? double(length - i) / 600.0 : 1.0;
        wave.push_back(0.8 * level * fade * std::sin(phase + index * std::sin(phase * ratio)));
    }
    return finish(wave, std::uint32_t(rate), glass ? 40 : 44, true, -1, -1, glass ? "glass" : "bell");
}

// A pad: three detuned soft saws over a loop of 128 cycles (127, 128 and 129 fit it whole), after a
// slow swell.
s3m::Sample pad(double brightness)
{
    const int rate = int(std::lround(kMiddleC * kCycle));
    const int loop = kCycle * 128, attack = kCycle * 96;
    std::vector<double> wave;
    auto sample = [&](int i) {
        double v = 0;
        for (int d : {127, 128, 129}) {
            const double p = std::fmod(double(i) * d / loop, 1.0);
            // A saw with its top harmonics eased off.
            v += (1.0 - 2.0 * p) * (0.5 + 0.3 * brightness) + std::sin(kTwoPi * p) * (0.5 - 0.3 * brightness);
        }
        return v * 0.22;
    };
    for (int i = 0; i < attack; ++i)
        wave.push_back(sample(i) * std::min(1.0, double(i) / attack * 1.3));
    for (int i = 0; i < loop; ++i)
        wave.push_back(sample(attack + i));
    return finish(wave, std::uint32_t(rate), 36, true, attack, attack + loop, "pad");
}

// The bass: a rounded saw an octave below C-4, decaying to a held level over whole 128-sample cycles.
s3m::Sample bass(double brightness)
{
    const int cycle = kCycle * 2;
    const int rate = int(std::lround(kMiddleC * kCycle)) * 2;
    const int attack_cycles = 20, loop_cycles = 8;
    std::vector<double> wave;
    for (int c = 0; c < attack_cycles + loop_cycles; ++c) {
        const double env = c < attack_cycles ? 1.0 - 0.45 * c / attack_cycles : 0.55;
        const double edge = c < attack_cycles ? 0.6 - 0.3 * c / attack_cycles : 0.3;
        for (int i = 0; i < cycle; ++i) {
            const double p = double(i) / cycle;
            const double saw = 1.0 - 2.0 * p;
            const double v = (edge + 0.2 * brightness) * saw + (1.0 - edge) * std::sin(kTwoPi * p);
            wave.push_back(0.75 * env * v);
        }
    }
    return finish(wave, std::uint32_t(rate), 52, true, attack_cycles * cycle, int(wave.size()), "bass");
}

// Drums at 22050 Hz, stored as 8-bit samples.
s3m::Sample drum(Voice v, unsigned seed)
{
    const int rate = 22050;
    noise n{seed};
    std::vector<double> wave;
    switch (v) {
    case Voice::Kick: {
        double phase = 0;
        for (int i = 0; i < rate * 3 / 10; ++i) {
            const double t = double(i) / rate;
            phase += kTwoPi * (45.0 + 110.0 * std::exp(-t * 30.0)) / rate;
            wave.push_back(0.95 * std::exp(-t * 9.0) * std::sin(phase) + (i < 40 ? 0.3 * n.next() : 0.0));
        }
        return finish(wave, rate, 60, false, -1, -1, "kick");
    }
    case Voice::Snare: {
        double low = 0;
        for (int i = 0; i < rate / 5; ++i) {
            const double t = double(i) / rate;
            low = 0.6 * low + 0.4 * n.next();
            wave.push_back(0.7 * std::exp(-t * 18.0) * low + 0.35 * std::exp(-t * 30.0) * std::sin(kTwoPi * 185.0 * t));
        }
        return finish(wave, rate, 50, false, -1, -1, "snare");
    }
    case Voice::Hat:
    case Voice::OpenHat:
    case Voice::Crash: {
        const double decay = v == Voice::Hat ? 70.0 : v == Voice::OpenHat ? 14.0 : 4.0;
        const int length = v == Voice::Hat ? rate / 16 : v == Voice::OpenHat ? rate / 3 : rate * 6 / 5;
        double last = 0;
        for (int i = 0; i < length; ++i) {
            const double t = double(i) / rate;
            const double x = n.next();
            const double high = x - last; // only the top of the noise
            last = x;
            const double fade = i > length - 200 ? double(length - i) / 200.0 : 1.0;
            wave.push_back(0.45 * std::exp(-t * decay) * high * fade);
        }
        return finish(wave, rate, v == Voice::Crash ? 36 : 32, false, -1, -1, "cymbal");
    }
    default: return finish({0.0}, rate, 0, false);
    }
}

} // namespace

s3m::Sample make_instrument(Voice voice, double brightness, unsigned seed)
{
    switch (voice) {
    case Voice::Square: return sustained(Voice::Square, brightness, 40, "square");
    case Voice::Pulse: return sustained(Voice::Pulse, brightness, 40, "pulse");
    case Voice::Saw: return sustained(Voice::Saw, brightness, 38, "saw");
    case Voice::Pluck: return pluck(brightness, seed);
    case Voice::Bell: return bell(brightness, false);
    case Voice::Glass: return bell(brightness, true);
    case Voice::Pad: return pad(brightness);
    case Voice::Bass: return bass(brightness);
    default: return drum(voice, seed);
    }
}

} // namespace kxmusic
