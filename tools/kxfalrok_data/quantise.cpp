// Nearest-colour search with a cache per 6-bit colour cell, and serpentine error diffusion.
#include "quantise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace kxdata {
namespace {

// Reduces a picture to palette indices by taking the nearest allowed entry for each pixel and
// passing part of the colour error on to pixels not yet visited. quantise walks the rows in
// alternating directions and asks NearestColour::find about every pixel; find remembers its answer
// per colour cell, so the palette is scanned once for each cell met. The search holds only a
// reference to the palette, which must outlive it.
class NearestColour {
public:
    NearestColour(const Palette& palette, int first, int last) : palette_(palette), first_(first), last_(last)
    {
        cache_.fill(-1);
    }
    int find(int r, int g, int b)
    {
        r = std::clamp(r, 0, 255);
        g = std::clamp(g, 0, 255);
        b = std::clamp(b, 0, 255);
        // Six bits a channel make an 18-bit index: (255, 255, 255) falls in 262143, the last slot.
        const int cell = (r >> 2) << 12 | (g >> 2) << 6 | (b >> 2);
        if (cache_[cell] >= 0)
            return cache_[cell];
        // The cell's centre stands for all its colours; weights follow the eye's sensitivity.
        const int cr = (r & ~3) + 2, cg = (g & ~3) + 2, cb = (b & ~3) + 2;
        int best = first_;
        long best_distance = -1;
        for (int i = first_; i <= last_; ++i) {
            const long dr = cr - palette_[i].r, dg = cg - palette_[i].g, db = cb - palette_[i].b;
            const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            // Only a strictly smaller distance replaces the best, so a tie keeps the lower index.
            if (best_distance < 0 || distance < best_distance) {
                best_distance = distance;
                best = i;
            }
        }
        cache_[cell] = static_cast<short>(best);
        return best;
    }

private:
    const Palette& palette_;
    int first_, last_;
    std::array<short, 1 << 18> cache_;
};

} // namespace

IndexedImage quantise(const QImage& source, const Palette& palette, int first, int last)
{
    // The cast of each scan line below needs this format, which stores one QRgb per pixel.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    IndexedImage out;
    out.width = image.width();
    out.height = image.height();
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    auto nearest = std::make_unique<NearestColour>(palette, first, last);
    // Errors carried to this row and the next, three components a pixel, one pixel of margin each side.
    std::vector<float> here((out.width + 2) * 3, 0.0f), next((out.width + 2) * 3, 0.0f);
    constexpr float kStrength = 0.75f;
    for (int y = 0; y < out.height; ++y) {
        const bool forward = y % 2 == 0;
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int step = 0; step < out.width; ++step) {
            const int x = forward ? step : out.width - 1 - step;
            const int dir = forward ? 1 : -1;
            const QRgb c = line[x];
            float want[3] = {qRed(c) + here[(x + 1) * 3], qGreen(c) + here[(x + 1) * 3 + 1],
                             qBlue(c) + here[(x + 1) * 3 + 2]};
            const int index =
                nearest->find(static_cast<int>(std::lround(want[0])), static_cast<int>(std::lround(want[1])),
                              static_cast<int>(std::lround(want[2])));
            out.pixels[static_cast<std::size_t>(y) * out.width + x] = static_cast<std::uint8_t>(index);
            const float got[3] = {static_cast<float>(palette[index].r), static_cast<float>(palette[index].g),
                                  static_cast<float>(palette[index].b)};
            for (int k = 0; k < 3; ++k) {
                // An error of 100 is cut to 64 and scaled to 48, then shared out as 21, 9, 15 and
                // 3.
                const float e = std::clamp(want[k] - got[k], -64.0f, 64.0f) * kStrength;
                // At the end of a row x + 1 + dir is slot 0 or width + 1, the margin, which takes
                // the error but is never read.
                here[(x + 1 + dir) * 3 + k] += e * 7 / 16;
                next[(x + 1 - dir) * 3 + k] += e * 3 / 16;
                next[(x + 1) * 3 + k] += e * 5 / 16;
                next[(x + 1 + dir) * 3 + k] += e * 1 / 16;
            }
        }
        // The finished row's errors are spent, so its buffer is emptied before it collects for the
        // row after next.
        std::swap(here, next);
        std::fill(next.begin(), next.end(), 0.0f);
    }
    return out;
}

} // namespace kxdata
