// The board level's pictures, drawn pixel by pixel in palette indices, and its text and binary files.
#include "board_level.h"

#include "kx_bytes.h"
#include "palette.h"
#include "pcx_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kxdata {
namespace {

// --- Glyphs: one 5x7 design for the editor font and the sprite font ---

struct Glyph {
    // Unsigned, so codes above 0x7F such as 0xA8 keep their value when pattern_of compares them.
    // Lower-case letters have no entry, so callers ask for capitals.
    unsigned char c;
    // Rows run from top to bottom and use the low five bits, with bit 4 as the leftmost column.
    // The first row of 'A', 0x0E, is 01110 and lights the three middle columns.
    std::uint8_t rows[7];
};

// clang-format off
const Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {';', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}}, {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'$', {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}}, {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}}, {'&', {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}},
    {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}}, {'@', {0x0E, 0x11, 0x17, 0x15, 0x17, 0x10, 0x0F}},
    {'*', {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}}, {'\\', {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'"', {0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00}}, {0xA8, {0x04, 0x00, 0x04, 0x08, 0x10, 0x11, 0x0E}},
    {0xAD, {0x04, 0x00, 0x04, 0x04, 0x04, 0x04, 0x04}}, {0xA4, {0x0D, 0x12, 0x00, 0x16, 0x19, 0x11, 0x11}},
    {0xA5, {0x0D, 0x12, 0x00, 0x19, 0x15, 0x13, 0x11}}, {0xA0, {0x02, 0x04, 0x0E, 0x01, 0x0F, 0x11, 0x0F}},
    {0x82, {0x02, 0x04, 0x0E, 0x11, 0x1F, 0x10, 0x0E}}, {0xA1, {0x02, 0x04, 0x00, 0x0C, 0x04, 0x04, 0x0E}},
    {0xA2, {0x02, 0x04, 0x0E, 0x11, 0x11, 0x11, 0x0E}}, {0xA3, {0x02, 0x04, 0x11, 0x11, 0x11, 0x13, 0x0D}},
    {0xFF, {0x00, 0x0E, 0x1F, 0x1F, 0x1F, 0x0E, 0x00}}, {0xB7, {0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00}},
};
// clang-format on

// --- Drawing on indexed pictures ---

struct Picture {
    int width, height;
    // Row by row, one palette index a pixel, always width * height of them. Index 0 doubles as
    // "nothing drawn" where one picture is laid over another, as in special and word_picture.
    std::vector<std::uint8_t> pixels;
    Picture(int w, int h, std::uint8_t fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
    // Does no range check, so x and y must lie inside the picture. Drawing that may cross an edge
    // goes through put instead.
    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // Points outside the picture are dropped, which lets shapes be drawn partly over an edge
    // without clipping them first.
    void put(int x, int y, int colour)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            at(x, y) = static_cast<std::uint8_t>(colour);
    }
    // The image gets a copy of the pixels and stays valid after this picture is gone.
    IndexedImage image() const { return IndexedImage{width, height, pixels}; }
};

// A colour ramp of the palette: first entry and length; step s of 0..1 picks along it.
struct Ramp {
    // Palette indices first to first + count - 1 belong to the ramp, dark to light as the drawing
    // code uses them.
    int first, count;
    // Values outside 0..1 are clamped, so shading formulas may overshoot without leaving the ramp
    // and reaching a neighbour's colours.
    int at(double s) const
    {
        // Scaling by count - 1 makes 1.0 pick the last entry and not the one after it. In a ramp
        // of 16 entries, 0.5 gives 7.5, which rounds to entry 8.
        const int i = static_cast<int>(std::lround(std::clamp(s, 0.0, 1.0) * (count - 1)));
        return first + i;
    }
    // Step k of a 16-step ramp, spread over the ramp's own length.
    int step(int k) const { return at(k / 15.0); }
};

const Ramp kGrey{PAL_GREY, PAL_GREY_COUNT};
const Ramp kSteel{PAL_STEEL, PAL_RAMP};
const Ramp kGold{PAL_GOLD, PAL_RAMP};
const Ramp kNebula{PAL_NEBULA, PAL_RAMP};
const Ramp kSand{PAL_SAND, PAL_PLANET_RAMP};
const Ramp kRust{PAL_RUST, PAL_PLANET_RAMP};
const Ramp kOcean{PAL_OCEAN, PAL_PLANET_RAMP};
// The pieces' ramps lie one after another in the palette, PAL_RAMP entries each. The piece number
// is not checked; the callers here use 0 to 6.
Ramp piece_ramp(int piece) { return Ramp{PAL_PIECE + piece * PAL_RAMP, PAL_RAMP}; }

// A small deterministic generator, so every build draws the same pictures.
struct Random {
    // The seed, and then the whole state: equal seeds give equal sequences, so adding or moving a
    // call to next changes every draw that follows it.
    std::uint32_t state;
    std::uint32_t next()
    {
        // Unsigned arithmetic wraps at 32 bits, which is the generator's modulus.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, the lowest merely alternating, so they
        // are dropped before callers take remainders such as next() % 2.
        return state >> 8;
    }
    double unit() { return (next() & 0xFFFF) / 65535.0; }
};

// A value in 0..1 that depends on x, y and seed alone. With no state to carry along, pixels can be
// computed in any order and repeated calls agree.
double hash_noise(int x, int y, int seed)
{
    // The casts come before the products because unsigned overflow wraps, while signed overflow
    // would be undefined. Negative coordinates are therefore allowed too.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    // The shifts fold high bits into the low ones, since only the lowest 16 bits survive into the
    // result.
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Smooth value noise with a period (so textures tile), 0..1.
double value_noise(double x, double y, int period, int seed)
{
    // floor and not a plain cast, which would round toward zero: -0.5 must fall in cell -1 with a
    // fraction of 0.5.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    // The remainder is taken twice because % keeps the sign: with a period of 4, corner -1 gives
    // -1, then 3, the same corner as 3. The period must be positive.
    auto corner = [&](int cx, int cy) {
        return hash_noise(((cx % period) + period) % period, ((cy % period) + period) % period, seed);
    };
    // Smoothed fractions have zero slope at both ends, which hides the lattice lines. A fraction
    // of 0.25 becomes 0.15625.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    // The two upper corners are blended along x, then the two lower ones, and the results are
    // blended along y.
    const double top = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * sx;
    const double bottom = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Adds four layers of value_noise, each twice as fine and half as strong as the one before. The
// weights sum to 1.875, and dividing by that brings the result back to 0..1.
double fractal(double x, double y, int period, int seed)
{
    double sum = 0, weight = 0, scale = 1;
    for (int octave = 0; octave < 4; ++octave) {
        // The period grows with the scale so that every layer still repeats after the same
        // distance in x and y. Left unscaled, the finer layers would repeat sooner than the coarse
        // one.
        sum += value_noise(x * scale, y * scale, period * static_cast<int>(scale), seed + octave) / scale;
        weight += 1 / scale;
        scale *= 2;
    }
    return sum / weight;
}

// --- Blocks: bevelled and lit from the top left, with a top face that reads as a cube ---

Picture block(const Ramp& ramp, double glint)
{
    // Seen from above: the lit top face over the front face, 24 wide and 36 high (a block 2 wide, 3 high).
    const int w = 24, h = 36, top = 12;
    // The loop gives each pixel one brightness s and looks it up in the ramp, so one routine
    // serves every block colour.
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s;
            if (y < top) {
                // The top face fades from about 0.93 in row 1 to 0.87 in row 11; row 0 takes the
                // edge value below.
                s = 0.86 + 0.08 * (top - y) / top;
                // The lit edges are tested first, so the top right corner counts as lit and not as
                // part of the shaded right edge.
                if (y == 0 || x == 0)
                    s = 0.98;
                else if (x == w - 1)
                    s = 0.6;
            } else if (y == top) {
                // The edge where the two faces meet is the brightest row; it makes the flat
                // picture read as a cube.
                s = 0.99;
            } else if (x < 2) {
                // Tested before the lower edge, so the left strip stays lit down to the bottom
                // corner.
                s = 0.8;
            } else if (x >= w - 2 || y >= h - 2) {
                s = 0.22;
            } else {
                s = 0.70 - 0.25 * (y - top) / (h - top) - 0.06 * x / w; // the face darkens toward its foot
            }
            // A glint passing along the diagonal of the front face.
            if (glint >= 0 && y > top) {
                // A negative glint switches the effect off. Otherwise it is a position along the
                // diagonal: 0.25 of 48 centres the streak where x + (y - top) is 12.
                const double d = std::fabs((x + (y - top)) / static_cast<double>(w + h - top) - glint);
                // The streak covers diagonal sums up to 3 from its centre, 9 to 15 for a glint of
                // 0.25. Taking the maximum means it can brighten a pixel but never darken one.
                if (d < 0.07)
                    s = std::max(s, 0.97 - d * 2);
            }
            p.at(x, y) = static_cast<std::uint8_t>(ramp.at(s));
        }
    // A small fixed highlight near the front face's upper left corner. It is set after the loop,
    // which would otherwise paint over it.
    p.at(3, top + 3) = static_cast<std::uint8_t>(ramp.at(1.0));
    p.at(4, top + 3) = static_cast<std::uint8_t>(ramp.at(0.9));
    p.at(3, top + 4) = static_cast<std::uint8_t>(ramp.at(0.9));
    return p;
}

// Asks colour for each pixel inside the circle, passing the offset from the centre in units of the
// radius. A callback may thus rely on dx * dx + dy * dy being at most 1. The radius must not be
// zero.
void disc(Picture& p, double cx, double cy, double r, const std::function<int(double dx, double dy)>& colour)
{
    // Scanning the picture and not the circle's own bounds clips a circle that reaches past an
    // edge.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // The half pixel tests pixel centres. A centre of 12 in a 24-wide picture then lies
            // between columns 11 and 12, and the disc comes out symmetric.
            const double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) / r;
            if (dx * dx + dy * dy <= 1.0)
                p.at(x, y) = static_cast<std::uint8_t>(colour(dx, dy));
        }
}

// Both corners belong to the rectangle. A reversed pair draws nothing, and parts outside the
// picture are dropped by put.
void rect(Picture& p, int x0, int y0, int x1, int y1, int colour)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            p.put(x, y, colour);
}

// The five special pieces: an emblem on a block of their own colour.
Picture special_face(int kind);

// kind must be 0 to 4, since it indexes the ramps unchecked. The same order is used by
// special_face and by the list of names in build.
Picture special(int kind)
{
    // The emblem goes on the front face, below the top face's 12 rows.
    const Ramp ramps[5] = {kRust, kSteel, kOcean, piece_ramp(3), piece_ramp(4)};
    // The glint of -1 leaves the block without a streak, so the emblem stands on an even face.
    Picture p = block(ramps[kind], -1);
    Picture face = special_face(kind);
    // Zero pixels of the emblem let the block show through. Emblem rows 0 to 23 land on block rows
    // 11 to 34, which keeps the copy inside the 36 rows.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (face.at(x, y))
                p.at(x, y + 11) = face.at(x, y);
    return p;
}

// Returns a 24 x 24 picture that is 0 wherever the emblem has no ink; special depends on that to
// merge it with the block.
Picture special_face(int kind)
{
    switch (kind) {
    case 0: { // bomb: a dark sphere with a burning fuse
        Picture p(24, 24);
        // dx + dy is negative toward the top left, so that side is brighter: about 0.65 near the
        // upper left rim, while the opposite rim falls below 0 and is clamped to the darkest grey.
        disc(p, 12, 14, 7.5, [](double dx, double dy) { return kGrey.at(0.30 - 0.25 * (dx + dy)); });
        rect(p, 13, 5, 14, 7, kGold.step(9));
        p.put(15, 4, PAL_GLOW + 4);
        p.put(16, 3, PAL_GLOW + 3);
        p.put(15, 3, PAL_GLOW + 1);
        p.put(16, 4, PAL_GLOW + 5);
        p.put(9, 11, kGrey.at(0.9));
        return p;
    }
    case 1: { // weight: a heavy trapezoid with a handle
        Picture p(24, 24);
        // The sides move out one pixel every three rows: row 10 spans columns 6 to 17 and row 19
        // spans 3 to 20.
        for (int y = 10; y <= 19; ++y)
            rect(p, 6 - (y - 10) / 3, y, 17 + (y - 10) / 3, y, kGrey.at(0.12 + 0.02 * (y - 10)));
        // A bar and two legs; columns 11 and 12 stay empty in rows 8 and 9, which forms the
        // opening of the handle.
        rect(p, 9, 6, 14, 7, kGrey.at(0.15));
        rect(p, 9, 6, 10, 10, kGrey.at(0.15));
        rect(p, 13, 6, 14, 10, kGrey.at(0.15));
        rect(p, 8, 14, 15, 15, kGold.step(10));
        return p;
    }
    case 2: { // anchor
        Picture p(24, 24);
        const int c = kGrey.at(0.95);
        rect(p, 11, 6, 12, 18, c);
        rect(p, 8, 8, 15, 9, c);
        disc(p, 11.5, 5.5, 2, [c](double, double) { return c; });
        // Two upturned ends that meet the foot bar drawn last, at rows 18 and 19.
        rect(p, 6, 15, 7, 17, c);
        rect(p, 16, 15, 17, 17, c);
        rect(p, 7, 18, 16, 19, c);
        return p;
    }
    case 3: { // column filler: an arrow down
        Picture p(24, 24);
        const int c = kGrey.at(0.97);
        rect(p, 10, 5, 13, 12, c);
        // Each row of the head loses a pixel on both sides, from columns 5 to 18 in row 13 down to
        // the two-pixel tip, columns 11 and 12, in row 19.
        for (int k = 0; k < 7; ++k)
            rect(p, 5 + k, 13 + k, 18 - k, 13 + k, c);
        return p;
    }
    default: { // row filler: arrows to both sides
        Picture p(24, 24);
        const int c = kGrey.at(0.97);
        rect(p, 8, 11, 15, 13, c);
        // Each head grows from a single pixel at column 3 or 20 to nine rows high at column 7 or
        // 16, where it meets the shaft.
        for (int k = 0; k < 5; ++k) {
            rect(p, 3 + k, 12 - k, 3 + k, 12 + k, c);
            rect(p, 20 - k, 12 - k, 20 - k, 12 + k, c);
        }
        return p;
    }
    }
}

// --- Sprite font and words ---

const std::uint8_t* pattern_of(unsigned char c)
{
    // A plain search that returns a pointer into the constant table, so the seven rows stay valid
    // for the whole run.
    for (const Glyph& g : kGlyphs)
        if (g.c == c)
            return g.rows;
    // Null means there is no such glyph, as for a space. The picture functions draw a blank for it
    // and font_file leaves the entry empty.
    return nullptr;
}

// A 5x7 pattern at twice its size with a dark outline, gold from light at the top to deep at the bottom.
Picture glyph_picture(const std::uint8_t* rows)
{
    // Ten by fourteen pixels of doubled pattern with one pixel all round for the outline.
    Picture p(12, 16);
    // The range tests come first so that the row index and the shift stay valid; a null pattern
    // reads as all blank.
    auto on = [rows](int gx, int gy) {
        return gx >= 0 && gy >= 0 && gx < 5 && gy < 7 && rows && (rows[gy] >> (4 - gx) & 1);
    };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 12; ++x) {
            // Integer division rounds toward zero, so x = 0 also gives glyph column 0. The tests
            // for x >= 1 and y >= 1 keep the first row and column from repeating the ink.
            const int gx = (x - 1) / 2, gy = (y - 1) / 2;
            const bool inside = x >= 1 && y >= 1 && on(gx, gy);
            if (inside) {
                p.at(x, y) = static_cast<std::uint8_t>(kGold.at(1.0 - 0.45 * y / 15.0));
            } else {
                // A blank pixel becomes outline if any of its eight neighbours is ink. The
                // neighbours need the same guard against rounding toward zero.
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        near = nx >= 1 && ny >= 1 && on((nx - 1) / 2, (ny - 1) / 2);
                    }
                if (near)
                    p.at(x, y) = static_cast<std::uint8_t>(PAL_GREY + 1);
            }
        }
    return p;
}

// A sprite-font glyph: the same pattern in a 12x16 picture whose ink and outline end at column 8. The game
// draws these glyphs three quarters of a width apart at the tightest, so the next glyph starts on column 9
// and must find blank columns there, or its outline covers the right stroke. The outer strokes are two
// columns wide, the inner ones one.
Picture font_glyph_picture(const std::uint8_t* rows)
{
    // Glyph column g fills picture columns kEdge[g] up to but not including kEdge[g + 1]: 1 to 2,
    // 3, 4, 5, and 6 to 7. The outline then takes columns 0 and 8.
    static constexpr int kEdge[6] = {1, 3, 4, 5, 6, 8};
    // Gives -1 for the picture columns that hold no ink, 0 and everything from 8 on.
    auto column_of = [](int x) {
        for (int g = 0; g < 5; ++g)
            if (x >= kEdge[g] && x < kEdge[g + 1])
                return g;
        return -1;
    };
    // Takes picture coordinates, unlike its namesake in glyph_picture, and rejects those outside
    // the ink area. Row 15 maps to glyph row 7 and is refused by gy < 7.
    auto on = [&](int x, int y) {
        const int gx = column_of(x), gy = (y - 1) / 2;
        return y >= 1 && gx >= 0 && gy < 7 && rows && (rows[gy] >> (4 - gx) & 1);
    };
    Picture p(12, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 12; ++x) {
            if (on(x, y)) {
                p.at(x, y) = static_cast<std::uint8_t>(kGold.at(1.0 - 0.45 * y / 15.0));
                continue;
            }
            bool near = false;
            // The neighbours may lie outside the picture. That is harmless because on only
            // computes with the coordinates and touches no pixel.
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = on(x + dx, y + dy);
            if (near)
                p.at(x, y) = static_cast<std::uint8_t>(PAL_GREY + 1);
        }
    return p;
}

// Every character takes a cell of 12 columns, so "NEXT" gives a picture 48 wide. A character
// without a glyph leaves its cell blank.
Picture word_picture(const std::string& text)
{
    Picture p(static_cast<int>(text.size()) * 12, 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast keeps codes above 0x7F from turning negative where char is signed.
        const Picture g = glyph_picture(pattern_of(static_cast<unsigned char>(text[i])));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 12; ++x)
                if (g.pixels[static_cast<std::size_t>(y * 12 + x)])
                    p.at(static_cast<int>(i) * 12 + x, y) = g.pixels[static_cast<std::size_t>(y * 12 + x)];
    }
    return p;
}

// The menu mark: a bevelled arrow pointing left (the menu draws it mirrored, toward its item).
Picture arrow_picture()
{
    Picture p(14, 14);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
            // Twice the row's distance from the middle, kept odd and whole: 13 in rows 0 and 13, 1
            // in rows 6 and 7. Doubling avoids halves, as the middle lies between two rows.
            const int dy = std::abs(y * 2 + 1 - 14);
            // The head starts at column 6 in the outermost rows and at column 0 in the two middle
            // ones, which gives the slanted edges.
            const bool head = x < 8 && x * 2 >= dy - 1;
            // The limit of 5 makes the shaft six rows high, rows 4 to 9. It overlaps the head by
            // two columns so that no gap can show.
            const bool shaft = x >= 6 && x < 13 && dy <= 5;
            if (head || shaft)
                p.at(x, y) = static_cast<std::uint8_t>(kGold.at(0.95 - 0.05 * y - (dy > 8 ? 0.2 : 0)));
        }
    return p;
}

// --- Explosion: a fireball that swells, brightens and turns to smoke ---

Picture explosion_frame(int k, int frames)
{
    Picture p(32, 32);
    // Runs from 0 in the first frame to 1 in the last, so at least two frames are needed; a single
    // one would divide by zero.
    const double t = static_cast<double>(k) / (frames - 1);
    // The square root makes the fireball grow quickly at first: the radius is 4 in frame 0, about
    // 8.5 in frame 1 of 8, and 16 at the end, which just fills the picture.
    const double r = 4 + 12 * std::sqrt(t);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
            const double d = std::sqrt(dx * dx + dy * dy) / r;
            // Shifts the edge by up to 0.09 of the radius in patches of 3 x 3 pixels. The seed
            // includes the frame, so the outline changes from frame to frame.
            const double wobble = 0.18 * (hash_noise(x / 3, y / 3, 90 + k) - 0.5);
            if (d + wobble > 1.0)
                continue;
            // Hottest at the centre, and cooling with time to a fifth of the starting heat.
            const double heat = (1.0 - d) * (1.0 - 0.8 * t);
            int c;
            // The share of missing pixels rises to 0.64 in the last frame. With 8 frames the gaps
            // begin at frame 5, one frame after the turn to smoke below.
            if (t > 0.6 && hash_noise(x, y, k) < (t - 0.6) * 1.6)
                continue; // the cloud breaks up
            if (t > 0.55)
                c = kGrey.at(0.25 + 0.3 * (1 - d));
            else if (heat > 0.75)
                c = PAL_GLOW + 2;
            else if (heat > 0.55)
                c = PAL_GLOW + 3;
            else if (heat > 0.35)
                c = PAL_GLOW + 4;
            else if (heat > 0.18)
                c = PAL_GLOW + 5;
            else
                c = PAL_GLOW + 6;
            p.at(x, y) = static_cast<std::uint8_t>(c);
        }
    return p;
}

// --- Planets ---

Picture planet_picture(int index, int size)
{
    // The index alone seeds the planet, so each keeps its looks whatever else is drawn. The order
    // of the draws below is part of the result.
    Random rng{static_cast<std::uint32_t>(index * 7919 + 17)};
    // The nine entries must match the remainder taken on the next line.
    const Ramp ramps[] = {kSand, kRust, kOcean, kNebula, kSteel, kGold, piece_ramp(5), piece_ramp(3), kGrey};
    const Ramp ramp = ramps[rng.next() % 9];
    const bool bands = rng.next() % 2 == 0;
    const bool ring = rng.next() % 4 == 0;
    const int seed = static_cast<int>(rng.next() % 1000);
    Picture p(size, size);
    // A ringed planet has a smaller ball, to leave room for the ring inside the same picture.
    const double r = ring ? size * 0.32 : size * 0.47;
    const double c = size / 2.0;
    disc(p, c, c, r, [&](double dx, double dy) {
        // The height of the sphere's surface toward the viewer. The maximum guards against a tiny
        // negative value from rounding at the rim.
        const double dz = std::sqrt(std::max(0.0, 1 - dx * dx - dy * dy));
        // The surface direction is compared with a light from the upper left front, on top of a
        // base of 0.15. The middle of the disc gets about 0.64.
        const double light = std::clamp(0.15 + 0.85 * (-0.55 * dx - 0.6 * dy + 0.58 * dz), 0.0, 1.0);
        // Bands are a sine down the planet, bent by noise; the other kind is noise alone. The
        // added offsets keep the coordinates positive and well inside the period of 64, so no seam
        // appears.
        const double surface = bands ? 0.5 + 0.5 * std::sin(dy * 9 + 2 * fractal(dx * 3 + 4, dy * 3 + 4, 64, seed))
                                     : fractal(dx * 4 + 8, dy * 4 + 8, 64, seed);
        // The surface pattern scales the light between 0.65 and 1 and does not add to it, so the
        // dark side stays dark.
        return ramp.at(light * (0.65 + 0.35 * surface));
    });
    if (ring)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Dividing by different half-axes turns a circle test into a flat ellipse, 0.5 of
                // the size across and 0.16 down.
                const double dx = (x + 0.5 - c) / (size * 0.5), dy = (y + 0.5 - c) / (size * 0.16);
                const double d = std::sqrt(dx * dx + dy * dy);
                // The far half of the ring is hidden where the ball covers it. The near half is
                // painted over the ball, so the ring must come after the disc.
                const bool behind = dy < 0 && (x + 0.5 - c) * (x + 0.5 - c) + (y + 0.5 - c) * (y + 0.5 - c) < r * r;
                if (d > 0.72 && d < 0.98 && !behind)
                    p.at(x, y) = static_cast<std::uint8_t>(kGold.at(0.35 + 0.4 * (1 - d)));
            }
    return p;
}

// --- Textures (32 x 32) ---

struct Theme {
    Ramp ramp;
};
// The index is the level group g in build, where it becomes the digit in FRAME, BOARD, SLAB and
// FRAMEWALL names.
const Theme kThemes[10] = {{kSteel},        {kGold},         {piece_ramp(0)}, {piece_ramp(3)}, {piece_ramp(4)},
                           {piece_ramp(6)}, {piece_ramp(1)}, {kOcean},        {kSand},         {piece_ramp(5)}};

// The floor under the board: dark, with the grid of its 2 x 2 board cells.
Picture board_floor(const Ramp& ramp, int seed)
{
    Picture p(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // 32 pixels at an eighth each make 4 noise units, exactly the period, so the noise
            // joins up when the texture is repeated.
            const double n = fractal(x / 8.0, y / 8.0, 4, seed);
            double s = 0.08 + 0.10 * n;
            // Grid lines start at pixels 0 and 16, each with a softer second line beside it. The
            // bright test comes first, so it wins at the crossings.
            if (x % 16 == 0 || y % 16 == 0)
                s = 0.34;
            else if (x % 16 == 1 || y % 16 == 1)
                s = 0.22;
            p.at(x, y) = static_cast<std::uint8_t>(ramp.at(s));
        }
    return p;
}

// The top of the raised frame: polished stone with a bevel.
Picture frame_top(const Ramp& ramp, int seed)
{
    Picture p(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double n = fractal(x / 6.0, y / 6.0, 6, seed);
            double s = 0.52 + 0.3 * n;
            // Light edges are tested before dark ones, so the two corners where they meet count as
            // lit.
            if (y < 2 || x < 2)
                s = 0.92;
            else if (y > 29 || x > 29)
                s = 0.3;
            p.at(x, y) = static_cast<std::uint8_t>(ramp.at(s));
        }
    return p;
}

// A wall: lit at its top edge, darker toward its foot, with a groove.
Picture wall_texture(const Ramp& ramp, int seed, double brightness)
{
    Picture p(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double n = fractal(x / 8.0, y / 8.0, 4, seed);
            // At a brightness of 0.8 this falls from 0.6 at the top to 0.24 at the foot, before
            // the noise is added.
            double s = brightness * (0.75 - 0.45 * y / 31.0) + 0.1 * n;
            // Replaces the value outright, so the top edge is an even line without noise.
            if (y < 2)
                s = brightness * 0.95;
            if (y == 15 || y == 16)
                s *= 0.6;
            p.at(x, y) = static_cast<std::uint8_t>(ramp.at(s));
        }
    return p;
}

// The slab beside the board: a riveted plate.
Picture slab_top(const Ramp& ramp, int seed)
{
    Picture p = frame_top(ramp, seed);
    for (int k = 0; k < 4; ++k) {
        // The two bits of k choose the corner: 1 is the top right, 2 the bottom left.
        const int x = k % 2 ? 26 : 5, y = k / 2 ? 26 : 5;
        p.put(x, y, ramp.at(1.0));
        // A dark pixel below and to the right of the bright one gives the rivet its shadow.
        p.put(x + 1, y + 1, ramp.at(0.15));
    }
    return p;
}

// A digit tile: a gold digit, four times the font's size, on a steel plate.
Picture digit_tile(int digit)
{
    Picture p = slab_top(kSteel, 400 + digit);
    // Values 0 to 9 give their digit and 10 gives an asterisk. All eleven are in the glyph table,
    // so the pointer is used without a null test.
    const std::uint8_t* rows = digit < 10 ? pattern_of(static_cast<unsigned char>('0' + digit)) : pattern_of('*');
    // The digit covers columns 6 to 25 and rows 2 to 29, inside the 32 x 32 plate.
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 20; ++x)
            if (rows[y / 4] >> (4 - x / 4) & 1)
                p.at(6 + x, 2 + y) = static_cast<std::uint8_t>(kGold.at(0.95 - 0.4 * y / 27.0));
    return p;
}

// --- Background: a deep nebula that leaves room for the stars ---

Picture background()
{
    Picture p(512, 384);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 512; ++x) {
            const double n = fractal(x / 96.0, y / 96.0, 64, 77);
            const double m = fractal(x / 40.0 + 3, y / 40.0 + 9, 64, 78);
            // Noise below 0.35 adds nothing, which keeps wide areas dark. The maximum is also
            // needed because a negative base with the exponent 1.6 would give a NaN.
            double s = 0.05 + 0.45 * std::pow(std::max(0.0, n - 0.35) / 0.65, 1.6) + 0.08 * m;
            // A band of light across the middle, as of a distant galaxy.
            const double band = std::exp(-std::pow((y - 0.35 * x - 120) / 70.0, 2));
            s += 0.18 * band * m;
            // The cap leaves the ramp's brightest part unused, however the parts of s add up.
            p.at(x, y) = static_cast<std::uint8_t>(kNebula.at(std::min(s, 0.62)));
            // About one pixel in 400 becomes a star. Its brightness comes from a second hash with
            // other arguments, because the first is always above 0.9975 here.
            if (hash_noise(x, y, 5) > 0.9975)
                p.at(x, y) = static_cast<std::uint8_t>(kGrey.at(0.35 + 0.5 * hash_noise(y, x, 6)));
        }
    return p;
}

// --- Transparency tables ---

struct Nearest {
    // Colour cube of 32 steps a side: the nearest art colour of each cell.
    std::vector<std::uint8_t> cube = std::vector<std::uint8_t>(32 * 32 * 32);
    // Searches the art colours once for each of the 32768 cells, so that the several hundred
    // thousand lookups of transparency_file need only an index.
    explicit Nearest(const Palette& palette)
    {
        for (int r = 0; r < 32; ++r)
            for (int g = 0; g < 32; ++g)
                for (int b = 0; b < 32; ++b) {
                    // A cell stands for 8 levels of each channel and is judged by its middle: 4
                    // for cell 0, 252 for cell 31.
                    const int cr = r * 8 + 4, cg = g * 8 + 4, cb = b * 8 + 4;
                    // The starting distance exceeds the largest possible one, 9 * 255 * 255 =
                    // 585225. Only art entries are candidates, so the result never falls outside
                    // that range.
                    int best = PAL_FIRST_ART, best_d = 1 << 30;
                    for (int i = PAL_FIRST_ART; i <= PAL_LAST_ART; ++i) {
                        const int dr = cr - palette[i].r, dg = cg - palette[i].g, db = cb - palette[i].b;
                        // Green counts most and blue least, roughly as the eye judges differences.
                        // Squares suffice since only the order matters.
                        const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                        // The strict comparison keeps the lowest index when two entries are
                        // equally near.
                        if (d < best_d) {
                            best_d = d;
                            best = i;
                        }
                    }
                    cube[static_cast<std::size_t>((r * 32 + g) * 32 + b)] = static_cast<std::uint8_t>(best);
                }
    }
    std::uint8_t operator()(double r, double g, double b) const
    {
        // The clamp also takes in channel values above 255, which the light-adding table produces.
        auto q = [](double v) { return std::clamp(static_cast<int>(v / 8), 0, 31); };
        return cube[static_cast<std::size_t>((q(r) * 32 + q(g)) * 32 + q(b))];
    }
};

Bytes transparency_file()
{
    const Palette& pal = game_palette();
    const Nearest nearest(pal);
    const int tables = 5;
    // One byte for the number of tables, then 65536 bytes for each: 327681 in all.
    Bytes out(1 + static_cast<std::size_t>(tables) * 65536);
    out[0] = static_cast<std::uint8_t>(tables);
    // Tables 0..2: a over b at three quarters, a half and a quarter; table 3 adds light.
    const double alpha[3] = {0.75, 0.5, 0.25};
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                // a selects the row of 256 entries and b the place in it. In table 1, a = 1 and b
                // = 2 go to byte 1 + 65536 + 258 = 65795.
                const Rgb ca = pal[a], cb = pal[b];
                double r, g, bl;
                if (k < 3) {
                    r = ca.r * alpha[k] + cb.r * (1 - alpha[k]);
                    g = ca.g * alpha[k] + cb.g * (1 - alpha[k]);
                    bl = ca.b * alpha[k] + cb.b * (1 - alpha[k]);
                } else {
                    // The sum can reach 408, which Nearest treats as the brightest cell.
                    r = ca.r * 0.6 + cb.r;
                    g = ca.g * 0.6 + cb.g;
                    bl = ca.b * 0.6 + cb.b;
                }
                out[1 + static_cast<std::size_t>(k) * 65536 + static_cast<std::size_t>(a * 256 + b)] =
                    nearest(r, g, bl);
            }
    // Table 4 shades: row tint x 16 + light; tint 0 is plain light, the others lean toward a hue.
    const Rgb tints[16] = {{255, 255, 255}, {255, 200, 200}, {200, 255, 200}, {200, 200, 255},
                           {255, 255, 200}, {255, 200, 255}, {200, 255, 255}, {255, 220, 140},
                           {180, 180, 180}, {255, 160, 120}, {140, 200, 255}, {220, 160, 255},
                           {160, 255, 160}, {255, 140, 140}, {140, 140, 255}, {255, 255, 255}};
    // Skips the count byte and the four blending tables.
    std::uint8_t* shade = out.data() + 1 + 4 * 65536;
    for (int t = 0; t < 16; ++t)
        for (int l = 0; l < 16; ++l)
            for (int c = 0; c < 256; ++c) {
                std::uint8_t v;
                // Index 0 must stay 0 at every light and tint; the search would replace it with an
                // art colour.
                if (c == 0)
                    v = 0;
                else if (t == 0 && l == 15)
                    v = static_cast<std::uint8_t>(c); // the row that changes nothing
                else {
                    // Light 0 still keeps 0.12 of the brightness, and light 15 gives exactly 1.
                    const double f = 0.12 + 0.88 * l / 15.0;
                    v = nearest(pal[c].r * f * tints[t].r / 255.0, pal[c].g * f * tints[t].g / 255.0,
                                pal[c].b * f * tints[t].b / 255.0);
                }
                shade[(t * 16 + l) * 256 + c] = v;
            }
    return out;
}

Bytes font_file()
{
    // Room for 224 glyphs of 7 bytes. Those not set below remain all zero and so blank.
    Bytes out(1568, 0);
    // Glyphs: a..z and A..Z share the capitals; then digits and the marks of the map.
    const char* marks = ".,;:\xA8?\xAD!()\xA4\xA5\xA0\x82\xA1\xA2\xA3-$%/";
    // A character without a pattern leaves its seven bytes as they are.
    auto put = [&](int glyph, unsigned char c) {
        if (const std::uint8_t* rows = pattern_of(c))
            for (int r = 0; r < 7; ++r)
                out[static_cast<std::size_t>(glyph * 7 + r)] = rows[r];
    };
    // Glyphs 0 to 25 stand for the small letters and 26 to 51 for the capitals, with the same
    // shapes.
    for (int i = 0; i < 26; ++i) {
        put(i, static_cast<unsigned char>('A' + i));
        put(26 + i, static_cast<unsigned char>('A' + i));
    }
    for (int i = 0; i < 10; ++i)
        put(52 + i, static_cast<unsigned char>('0' + i));
    // The place in marks fixes the glyph number, 62 to 82, so a mark inserted in the middle would
    // renumber those after it.
    for (int i = 0; marks[i]; ++i)
        put(62 + i, static_cast<unsigned char>(marks[i]));
    return out;
}

// --- The level's files ---

struct Level_Builder {
    // Lines of the definition without their line ends, in the order they will be written.
    std::vector<std::string> def;
    std::vector<DataFile> files;

    // Queues the picture as a PCX file and returns the path that definition lines use for it. It
    // adds nothing to def, which build relies on. The name must be unique, as nothing here checks
    // for repeats.
    std::string add_picture(const std::string& file, const Picture& picture)
    {
        const std::string name = "LEVEL\\" + file + ".PCX";
        // The encoder runs later, when the picture passed in may be gone, so the function below
        // carries its own copy.
        const IndexedImage image = picture.image();
        files.push_back({name, Placement::Packed, [image] { return encode_pcx(image, game_palette()); }});
        return "level\\" + file + ".pcx";
    }
    // The name serves twice: as the texture's name in the definition and as the stem of its file.
    // The marks follow the path directly, with no separator.
    void texture(char kind, const std::string& name, const Picture& picture, const std::string& marks = "")
    {
        def.push_back(std::string(1, kind) + name + " = " + add_picture(name, picture) + marks);
    }
    void sprite(int number, const std::string& bitmap, int height, int width, int blend = 0,
                std::array<int, 8> extra = {})
    {
        // Height comes before width. The eight extras are always written, so sprite(13, "BOMB", 3,
        // 2) gives "& 13 = BOMB, 3, 2" followed by nine zeros.
        std::string line = "& " + std::to_string(number) + " = " + bitmap + ", " + std::to_string(height) + ", " +
                           std::to_string(width) + ", " + std::to_string(blend);
        for (int e : extra)
            line += ", " + std::to_string(e);
        def.push_back(line);
    }
};

Bytes map_file()
{
    kx_byte_writer out;
    out.s16(-1100).s32(BOARD_CELL).s16(0);
    out.fill(64); // object 0, never used
    // Rows come before columns here, and the cells follow row by row, so the loops below must
    // write exactly this many.
    out.s16(BOARD_ROWS).s16(BOARD_COLUMNS);
    const int h = BOARD_ROWS;
    for (int r = 0; r < BOARD_ROWS; ++r)
        for (int c = 0; c < BOARD_COLUMNS; ++c) {
            // The world as the first level rebuilds it: slab with the level digits, frame, board floor.
            int tile = 0, floor = -12;
            // A slab of 3 x 3 cells. Tile 3 is SLAB0 in build, and tiles 100 and 101 are the
            // digits 0 and 1, so the middle row shows "01".
            if (r >= h - 8 && r <= h - 6 && c >= 29 && c <= 31) {
                tile = 3;
                floor = -9;
                if (r == h - 7 && c == 30)
                    tile = 100;
                if (r == h - 7 && c == 31)
                    tile = 101;
            }
            // Fills the whole 9 x 7 block with the frame, tile 1. The next test then lowers the
            // inner 7 x 5 cells to the board floor, tile 2, leaving a raised border one cell wide;
            // the order matters.
            if (r >= h - 11 && r <= h - 3 && c >= 32 && c <= 38) {
                tile = 1;
                floor = -9;
            }
            if (r >= h - 10 && r <= h - 4 && c >= 33 && c <= 37) {
                tile = 2;
                floor = -12;
            }
            // Every cell writes the same fields whatever its tile. Frame and slab differ from flat
            // ground only in the first four heights, -9 in place of -12.
            out.s16(tile).u8(0).u8(0);
            for (int k = 0; k < 4; ++k)
                out.s16(floor);
            for (int k = 0; k < 4; ++k)
                out.s16(-12);
            out.u8(0).u8(15);
        }
    return out.bytes();
}

std::vector<DataFile> build()
{
    Level_Builder b;
    // The list is completed before it replaces def. The add_picture call inside it is fine because
    // that only appends to files.
    b.def = {
        "; The falling-block board: a raised frame around the board floor, a slab with the level number,",
        "; blocks, specials, planets, the sprite font and the panel words.",
        "@a " + std::to_string(BOARD_COLUMNS),
        "@b " + std::to_string(BOARD_ROWS),
        "@c " + std::to_string(BOARD_CELL),
        "@d 32",
        "@e 32",
        "@f 32",
        "@i 100",
        "@j " + b.add_picture("BACK", background()) + ", 150, 150",
    };
    // Floor textures: per level group the frame top, the board floor and the slab top; then the digits.
    for (int g = 0; g < 10; ++g) {
        // The seeds below differ by kind and by group, so each texture gets a noise pattern of its
        // own.
        const Ramp& ramp = kThemes[g].ramp;
        b.texture('#', "FRAME" + std::to_string(g), frame_top(ramp, 10 + g));
        b.texture('#', "BOARD" + std::to_string(g), board_floor(ramp, 30 + g));
        b.texture('#', "SLAB" + std::to_string(g), slab_top(g == 0 ? kSteel : ramp, 50 + g));
    }
    // Eleven tiles: 0 to 9, and the asterisk as number 10.
    for (int d = 0; d <= 10; ++d)
        b.texture('#', "DIGIT" + std::to_string(d), digit_tile(d));
    for (int g = 0; g < 10; ++g)
        b.texture('$', "FRAMEWALL" + std::to_string(g), wall_texture(kThemes[g].ramp, 70 + g, 0.8));
    b.texture('$', "STEELWALL", wall_texture(kSteel, 90, 0.65));
    for (int g = 0; g < 10; ++g) {
        const std::string n = std::to_string(g);
        const std::string frame = "FRAME" + n, wall = "FRAMEWALL" + n + "!";
        // The ceiling carries a texture too: a slab shows its side walls only toward the camera.
        b.def.push_back("% " + std::to_string(g * 3 + 1) + " = " + frame + ", " + frame + ", " + wall + ", " + wall +
                        ", " + wall + ", NULL");
        // Each group takes three numbers: group 0 has 1 to 3, which map_file places, and group 9
        // ends at 30, clear of the digits that start at 100. The board floor names no walls.
        b.def.push_back("% " + std::to_string(g * 3 + 2) + " = BOARD" + n + ", BOARD" + n + ", NULL, NULL, NULL, NULL");
        b.def.push_back("% " + std::to_string(g * 3 + 3) + " = SLAB" + n + ", SLAB" + n +
                        ", STEELWALL!, STEELWALL!, STEELWALL!, NULL");
    }
    for (int d = 0; d <= 10; ++d)
        b.def.push_back("% " + std::to_string(100 + d) + " = DIGIT" + std::to_string(d) + ", DIGIT" +
                        std::to_string(d) + ", STEELWALL!, STEELWALL!, STEELWALL!, NULL");

    // Blocks: 1..7 the classic pieces, 8..12 the extended shapes, each still (31..42) and shimmering (1..12).
    const Ramp block_ramps[12] = {piece_ramp(0), piece_ramp(1), piece_ramp(2), piece_ramp(3),
                                  piece_ramp(4), piece_ramp(5), piece_ramp(6), kGold,
                                  kSteel,        kNebula,       kRust,         kOcean};
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i + 1);
        b.def.push_back("^BLOCK" + n + " = " + b.add_picture("BLOCK" + n, block(block_ramps[i], -1)));
        // Three pictures with the glint at 0.25, 0.5 and 0.75 of the diagonal. The bitmap is
        // called BLOCK1G1 but its file BLK1G1, so both spellings have to be kept.
        for (int f = 1; f <= 3; ++f)
            b.def.push_back("^BLOCK" + n + "G" + std::to_string(f) + " = " +
                            b.add_picture("BLK" + n + "G" + std::to_string(f), block(block_ramps[i], 0.25 * f + 0.0)));
        // The first number runs from 110 for BLOCK1 to 187 for BLOCK12, so no two kinds of block
        // share a cycle and their shimmers drift apart.
        b.def.push_back("<BLOCK" + n + "SHINE = BLOCK" + n + " " + std::to_string(110 + 7 * i) + ", BLOCK" + n +
                        "G1 4, BLOCK" + n + "G2 4, BLOCK" + n + "G3 4");
        b.sprite(i + 1, "BLOCK" + n + "SHINE", 3, 2);
        b.sprite(i + 31, "BLOCK" + n, 3, 2);
    }
    const char* specials[5] = {"BOMB", "WEIGHT", "ANCHOR", "COLFILL", "ROWFILL"};
    // k picks both the name and the emblem, so the names must stay in the order of special_face.
    // The sprites become 13 to 17.
    for (int k = 0; k < 5; ++k) {
        b.def.push_back(std::string("^") + specials[k] + " = " + b.add_picture(specials[k], special(k)));
        b.sprite(13 + k, specials[k], 3, 2);
    }
    // A glint of 0.5 is fixed in the middle of the face here, as a lasting mark and not as part of
    // an animation.
    b.def.push_back("^FILLBLOCK = " + b.add_picture("FILL", block(kGold, 0.5)));
    b.def.push_back("^SINGLEBLOCK = " + b.add_picture("SINGLE", block(kGrey, -1)));
    b.def.push_back("^RISEBLOCK = " + b.add_picture("RISE", block(kRust, -1)));
    b.sprite(20, "FILLBLOCK", 3, 2);
    b.sprite(21, "SINGLEBLOCK", 3, 2);
    b.sprite(22, "RISEBLOCK", 3, 2);

    // The explosion the bombs and anchors play once.
    const int frames = 8;
    // The files are EXPL00 to EXPL07. Their returned paths are not needed, since the line after
    // the loop gives the common stem and the number of frames.
    for (int k = 0; k < frames; ++k)
        b.add_picture("EXPL" + std::string{static_cast<char>('0' + k / 10), static_cast<char>('0' + k % 10)},
                      explosion_frame(k, frames));
    b.def.push_back("]SPR_ANIMATED_EXPLOSION = level\\expl, " + std::to_string(frames) + ", 5");

    // Planets: four groups of ten, one group a level. The scene draws a planet at 10 / depth of its world
    // size, from a quarter at depth 40 to 1.25 times at depth 8, on a screen 160 by 100 units: 10..33 units
    // keep them distant specks when they appear and under half the screen's height when they pass.
    for (int i = 0; i < 40; ++i) {
        // Seeded apart from planet_picture, so the size and the looks of a planet can be changed
        // independently.
        Random rng{static_cast<std::uint32_t>(i * 31 + 5)};
        // Gives 32 to 96 pixels in steps of 8.
        const int size = 32 + 8 * static_cast<int>(rng.next() % 9);
        const std::string n = std::to_string(110 + i);
        b.def.push_back("^PLANET" + n + " = " + b.add_picture("PLANET" + n, planet_picture(i, size)));
        // A 32-pixel planet comes out 10 to 17 units wide and a 96-pixel one 26 to 33, so larger
        // pictures go to larger planets.
        const int world_size = size / 4 + 2 + static_cast<int>(rng.next() % 8);
        b.sprite(110 + i, "PLANET" + n, world_size, world_size);
    }

    // The sprite font: A..Z, 0..9, blank, '-', code 255, the marks, and 170 for every other character.
    auto font_sprite = [&](int number, unsigned char c, const std::string& name) {
        // pattern_of returns null for the space, which yields the empty picture wanted for
        // FONT_BLANK.
        b.def.push_back("^" + name + " = " + b.add_picture(name, font_glyph_picture(pattern_of(c))));
        b.sprite(number, name, 3, 2);
    };
    for (int i = 0; i < 26; ++i)
        font_sprite(200 + i, static_cast<unsigned char>('A' + i), std::string("FONT_") + static_cast<char>('A' + i));
    for (int i = 0; i < 10; ++i)
        font_sprite(226 + i, static_cast<unsigned char>('0' + i), std::string("FONT_") + static_cast<char>('0' + i));
    font_sprite(236, ' ', "FONT_BLANK");
    font_sprite(237, '-', "FONT_DASH");
    font_sprite(238, 0xFF, "FONT_255");
    const char* marks = "!#$%&'()@*\\:,=.+?\";/";
    // The marks take sprites 239 to 258 in the order of the string, so reordering it changes which
    // number shows which mark.
    for (int i = 0; marks[i]; ++i)
        font_sprite(239 + i, static_cast<unsigned char>(marks[i]), "FONT_MARK" + std::to_string(i));
    font_sprite(170, 0xB7, "FONT_OTHER");

    // Marks and the panel: the menu arrow, the demonstration word, the panel words with their layout.
    b.def.push_back("^MENUMARK = " + b.add_picture("MENUMARK", arrow_picture()));
    b.sprite(100, "MENUMARK", 14, 14);
    b.def.push_back("^DEMOWORD = " + b.add_picture("DEMO", word_picture("DEMO")));
    // Only the word's own position is given; the other extras stay 0, as no text or preview goes
    // with it.
    b.sprite(159, "DEMOWORD", 8, 26, 0, {4, 104, 0, 0, 0, 0, 0, 0});
    b.def.push_back("^NEXTWORD = " + b.add_picture("NEXT", word_picture("NEXT")));
    b.def.push_back("^LINESWORD = " + b.add_picture("LINES", word_picture("LINES")));
    b.def.push_back("^SCOREWORD = " + b.add_picture("SCORE", word_picture("SCORE")));
    // Extras: word at (e0, e1); text or preview at (e2, e3), glyphs e4 high and e5 wide, step e6 (and e7 down).
    b.sprite(296, "NEXTWORD", 7, 24, 0, {130, 3, 130, 12, 6, 6, 6, 6});
    // The number starts 9 units below the top of its word, here and for SCORE. With a step of 6,
    // its third glyph stands at 19 + 2 * 6 = 31.
    b.sprite(297, "LINESWORD", 7, 30, 0, {4, 26, 19, 35, 8, 6, 6, 0});
    b.sprite(298, "SCOREWORD", 7, 30, 0, {4, 3, 19, 12, 8, 6, 6, 0});

    // Joins the lines once all of them exist; a line pushed to def after this point would not
    // reach the file.
    std::string def_text;
    for (const std::string& line : b.def)
        def_text += line + "\r\n";
    std::vector<DataFile> out;
    // The text is captured by value because def_text ends with this function, while the generator
    // asks for the bytes later. The three functions below likewise run only when called for.
    out.push_back({kBoardDef, Placement::Packed, [def_text] { return Bytes(def_text.begin(), def_text.end()); }});
    out.push_back({kBoardMap, Placement::Packed, map_file});
    out.push_back({kFontFile, Placement::Packed, font_file});
    out.push_back({kTransparencyFile, Placement::Packed, transparency_file});
    out.insert(out.end(), b.files.begin(), b.files.end());
    return out;
}

} // namespace

// Gives other files the table hidden in the unnamed namespace. The result is seven rows that stay
// valid, or null for a character without a glyph.
const std::uint8_t* glyph_pattern(unsigned char c) { return pattern_of(c); }

// Each call draws all the pictures afresh, while encoding them waits until a row's function is
// run.
std::vector<DataFile> board_level_files() { return build(); }

} // namespace kxdata
