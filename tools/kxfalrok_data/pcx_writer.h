// Writes 8-bit run-length PCX pictures with their palette, the form the game's picture reader takes.
#pragma once

#include "palette.h"

#include <cstdint>
#include <vector>

namespace kxdata {

// An 8-bit picture: width x height palette indices, rows top to bottom.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// The file image: version 5 header, one plane, bytes per line = width, runs of at most 63 that
// never cross a row, values of 0xC0 and up always as runs, then 0x0C and the 768-byte palette.
// Widths must be even (the reader takes rows as exactly width bytes, the format pads to even).
std::vector<std::uint8_t> encode_pcx(const IndexedImage& image, const Palette& palette);

} // namespace kxdata
