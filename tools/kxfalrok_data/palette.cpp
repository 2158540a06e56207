// The game palette computed from its ramps; see palette.h for the layout.
#include "palette.h"

#include <algorithm>
#include <cmath>

namespace kxdata {
namespace {

// Computes the 256 colours once from a few base colours and hands them out as a shared table or as
// raw bytes. build() fills the fixed entries and the ramps, the ramps blend colours with mix(),
// and mix() rounds and limits each channel to 0..255 through clamp8().
std::uint8_t clamp8(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

Rgb mix(Rgb a, Rgb b, double t)
{
    // t = 0 gives a and t = 1 gives b; the differences are taken as int, so a falling channel
    // works too.
    return {clamp8(a.r + (b.r - a.r) * t), clamp8(a.g + (b.g - a.g) * t), clamp8(a.b + (b.b - a.b) * t)};
}

// A ramp of n steps from a dark shade of c up to c at step `full`, then towards white.
void shade_ramp(Palette& p, int first, int n, int full, Rgb c, double darkest, double lightest)
{
    // full must be at least 1, as it is a divisor. With {228, 40, 36}, 0.12 and 0.75 the ramp
    // starts at {27, 5, 4}, reaches the colour itself at step full and ends at {248, 201, 200}.
    const Rgb black{0, 0, 0}, white{255, 255, 255};
    for (int k = 0; k < n; ++k) {
        if (k <= full) {
            const double t = darkest + (1.0 - darkest) * k / full;
            p[first + k] = mix(black, c, t);
        } else {
            p[first + k] = mix(c, white, lightest * (k - full) / (n - 1 - full));
        }
    }
}

// A ramp of n steps through the given stops, evenly spaced.
template <std::size_t N> void stop_ramp(Palette& p, int first, int n, const Rgb (&stops)[N])
{
    for (int k = 0; k < n; ++k) {
        const double at = static_cast<double>(k) * (N - 1) / (n - 1);
        // At the last step at equals N - 1; the cap keeps i + 1 inside stops, and a blend of 1
        // then gives the last stop exactly.
        const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(at), N - 2);
        p[first + k] = mix(stops[i], stops[i + 1], at - i);
    }
}

Palette build()
{
    // Entries that nothing below writes stay black.
    Palette p{};
    const Rgb low[10] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                         {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    const Rgb high[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                          {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    // The 20 static colours of Windows, ten at each end of the palette.
    for (int i = 0; i < 10; ++i) {
        p[i] = low[i];
        p[246 + i] = high[i];
    }
    for (int i = 0; i < PAL_GREY_COUNT; ++i) {
        // Runs from 8 at the first step to 255 at the last.
        const auto v = clamp8(8 + 247.0 * i / (PAL_GREY_COUNT - 1));
        p[PAL_GREY + i] = {v, v, v};
    }
    const Rgb pieces[PAL_PIECE_COUNT] = {{228, 40, 36},  {245, 140, 24}, {240, 216, 40}, {52, 196, 64},
                                         {40, 200, 220}, {48, 88, 236},  {164, 64, 220}};
    for (int i = 0; i < PAL_PIECE_COUNT; ++i)
        shade_ramp(p, PAL_PIECE + i * PAL_RAMP, PAL_RAMP, PAL_RAMP_FULL, pieces[i], 0.12, 0.75);
    shade_ramp(p, PAL_STEEL, PAL_RAMP, PAL_RAMP_FULL, {150, 166, 190}, 0.12, 0.8);
    shade_ramp(p, PAL_GOLD, PAL_RAMP, PAL_RAMP_FULL, {236, 180, 48}, 0.15, 0.8);
    const Rgb nebula[] = {{4, 6, 22}, {14, 18, 60}, {46, 28, 104}, {104, 56, 156}, {176, 140, 220}, {224, 208, 250}};
    stop_ramp(p, PAL_NEBULA, PAL_RAMP, nebula);
    const Rgb sand[] = {{40, 26, 12}, {120, 84, 44}, {196, 156, 96}, {244, 222, 176}};
    stop_ramp(p, PAL_SAND, PAL_PLANET_RAMP, sand);
    const Rgb rust[] = {{36, 10, 6}, {112, 36, 18}, {188, 82, 44}, {240, 168, 120}};
    stop_ramp(p, PAL_RUST, PAL_PLANET_RAMP, rust);
    const Rgb ocean[] = {{4, 20, 36}, {16, 72, 110}, {52, 146, 170}, {176, 232, 236}};
    stop_ramp(p, PAL_OCEAN, PAL_PLANET_RAMP, ocean);
    const Rgb glow[PAL_GLOW_COUNT] = {{170, 200, 255}, {220, 232, 255}, {255, 246, 228}, {255, 236, 150},
                                      {255, 190, 70},  {255, 120, 30},  {230, 50, 20}};
    for (int i = 0; i < PAL_GLOW_COUNT; ++i)
        p[PAL_GLOW + i] = glow[i];
    p[PAL_CYCLED] = {128, 0, 0};
    return p;
}

} // namespace

const Palette& game_palette()
{
    // Built on the first call; later calls return the same object.
    static const Palette palette = build();
    return palette;
}

std::array<std::uint8_t, 768> palette_bytes(const Palette& palette)
{
    std::array<std::uint8_t, 768> out{};
    for (int i = 0; i < 256; ++i) {
        // Entry i takes bytes 3i to 3i + 2, so entry 255 ends at byte 767.
        out[3 * i] = palette[i].r;
        out[3 * i + 1] = palette[i].g;
        out[3 * i + 2] = palette[i].b;
    }
    return out;
}

} // namespace kxdata
