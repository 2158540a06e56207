// PCX encoder: header fields, run-length rows and the trailing palette.
#include "pcx_writer.h"

#include <stdexcept>

namespace kxdata {
namespace {

void put16(std::vector<std::uint8_t>& out, std::size_t at, int value)
{
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

} // namespace

std::vector<std::uint8_t> encode_pcx(const IndexedImage& image, const Palette& palette)
{
    if (image.width <= 0 || image.height <= 0 || image.width > 65535 || image.height > 65535 || image.width % 2 != 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
        throw std::invalid_argument("PCX pictures need an even width and width x height pixels");
    std::vector<std::uint8_t> out(128, 0);
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    put16(out, 8, image.width - 1);
    put16(out, 10, image.height - 1);
    put16(out, 12, image.width);
    put16(out, 14, image.height);
    out[65] = 1;
    put16(out, 66, image.width);
    put16(out, 68, 1);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width;) {
            const std::uint8_t value = row[x];
            int run = 1;
            while (x + run < image.width && run < 63 && row[x + run] == value)
                ++run;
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
