// The falling-block game's 256-colour palette: its layout, shared by every picture the generator draws.
#pragma once

#include <array>
#include <cstdint>

namespace kxdata {

// Layout of the game palette (index: content). Pictures keep their art in 10..244: entries 0..9 and
// 246..255 are the fixed colours an 8-bit desktop keeps for itself, and 245 is rewritten every frame
// by the main loop (its red component cycles), so nothing may rely on its colour.
//
//     0        black; colour 0 is transparent for sprites
//     1..9     fixed dark colours (dark red, green, olive, navy, purple, teal, light grey, pale green, sky)
//    10..41    32 greys, from near-black (10) to white (41)
//    42..153   7 piece ramps of 16: red, orange, yellow, green, cyan, blue, purple, one for each of
//              the seven classic pieces; step 0 darkest, step 11 the full colour, steps 12..15 towards white
//   154..169   steel ramp of 16 (the weight and the anchor, walls, the board frame)
//   170..185   gold ramp of 16 (the bomb's fuse, titles, menu marks)
//   186..201   nebula ramp of 16, deep navy through violet to lavender (space, the sky behind the board)
//   202..213   sand planet ramp of 12, dark to light
//   214..225   rust planet ramp of 12
//   226..237   ocean planet ramp of 12
//   238..244   star and fire tints: pale blue, blue-white, warm white, pale yellow, amber, orange, flame red
//   245        cycled by the game (starts dark red)
//   246..255   fixed light colours (cream, light grey, mid grey, red, green, yellow, blue, magenta, cyan,
//              white)
enum : int {
    PAL_FIRST_ART = 10,
    PAL_LAST_ART = 244,
    PAL_CYCLED = 245,
    PAL_GREY = 10,
    PAL_GREY_COUNT = 32,
    PAL_PIECE = 42,
    PAL_PIECE_COUNT = 7,
    PAL_RAMP = 16,      // length of the piece, steel, gold and nebula ramps
    PAL_RAMP_FULL = 11, // the step of a 16-ramp that holds the pure colour
    PAL_STEEL = 154,
    PAL_GOLD = 170,
    PAL_NEBULA = 186,
    PAL_PLANET_RAMP = 12, // length of the three planet ramps
    PAL_SAND = 202,
    PAL_RUST = 214,
    PAL_OCEAN = 226,
    PAL_GLOW = 238,
    PAL_GLOW_COUNT = 7,
};

struct Rgb {
    std::uint8_t r, g, b;
};

// Entry of piece ramp `piece` (0..6) at step 0..15.
constexpr int pal_piece(int piece, int step) { return PAL_PIECE + piece * PAL_RAMP + step; }

using Palette = std::array<Rgb, 256>;

// The game palette, computed (the same bytes on every build).
const Palette& game_palette();

// The 768-byte form the game reads: red, green, blue of entry 0, then entry 1, ...
std::array<std::uint8_t, 768> palette_bytes(const Palette& palette);

} // namespace kxdata
