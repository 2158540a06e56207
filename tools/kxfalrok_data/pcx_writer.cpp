// PCX encoder: header fields, run-length rows and the trailing palette.
#include "pcx_writer.h"

#include "kx_bytes.h"

#include <stdexcept>

namespace kxdata {

// Builds a whole PCX file in memory: it checks the size first, then writes a 128-byte header,
// packs each row separately into counts and values, and appends the palette from palette_bytes.
std::vector<std::uint8_t> encode_pcx(const IndexedImage& image, const Palette& palette)
{
    if (image.width <= 0 || image.height <= 0 || image.width > 65535 || image.height > 65535 || image.width % 2 != 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
        throw std::invalid_argument("PCX pictures need an even width and width x height pixels");
    std::vector<std::uint8_t> out;
    const auto width = static_cast<std::uint32_t>(image.width), height = static_cast<std::uint32_t>(image.height);
    kx_byte_writer header(out);
    header.u8(0x0A).u8(5).u8(1).u8(8).u16(0).u16(0).u16(width - 1).u16(height - 1).u16(width).u16(height);
    header.fill(48).u8(0).u8(1).u16(width).u16(1).fill(58); // one plane, bytes per line = width
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width;) {
            const std::uint8_t value = row[x];
            int run = 1;
            // The count shares its byte with the 0xC0 mark, which leaves six bits: 100 equal
            // pixels go out as FF v, then E5 v (63 + 37).
            while (x + run < image.width && run < 63 && row[x + run] == value)
                ++run;
            // A lone C8 has to become C1 C8, since by itself it would read as a count of 8.
            if (run > 1 || value >= 0xC0)
                out.push_back(static_cast<std::uint8_t>(0xC0 | run));
            out.push_back(value);
            x += run;
        }
    }
    out.push_back(0x0C);
    const auto bytes = palette_bytes(palette);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

} // namespace kxdata
