// 8-bit bitmaps: the run-length PCX reader and writer, copies and stretches, the current palette and its fades.
#include "kx_bitmap.h"

#include "kx_dsp_internal.h"
#include "kx_io.h"
#include "kx_mem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kPaletteTail = 1 + KX_PALETTE_SIZE; // 0x0C and the palette at the end of a PCX file
constexpr long kMaxSide = 32767;                          // the record keeps sizes in 16 bits

unsigned le16(const std::uint8_t* p) { return p[0] | static_cast<unsigned>(p[1]) << 8; }

void put16(std::uint8_t* p, unsigned v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The picture's size from the header, or false when the record cannot hold it or the data cannot fill it:
// a run gives at most 63 pixels for 2 bytes, so a body of n bytes never makes more than 32 n pixels.
bool header_size(const std::uint8_t* header, std::size_t body_size, long* width, long* height)
{
    *width = static_cast<long>(le16(header + 8)) + 1;
    *height = static_cast<long>(le16(header + 10)) + 1;
    if (*width > kMaxSide || *height > kMaxSide)
        return false;
    return static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height) <= body_size * 32;
}

// Run-length decoding until the buffer is full; a run is cut at its end, and short data leaves zeros.
void decode_runs(const std::uint8_t* data, std::size_t size, std::uint8_t* out, std::size_t count)
{
    std::size_t in = 0, filled = 0;
    while (filled < count && in < size) {
        std::uint8_t byte = data[in++];
        std::size_t run = 1;
        if (byte >= 0xC0) {
            if (in >= size)
                break;
            run = byte & 0x3F;
            byte = data[in++];
        }
        run = std::min(run, count - filled);
        std::memset(out + filled, byte, run);
        filled += run;
    }
}

// Allocates and fills the record from the header, the body and the palette (null when not asked for).
int build(kx_bitmap* bitmap, long width, long height, const std::uint8_t* body, std::size_t body_size,
          const std::uint8_t* palette)
{
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    auto* pixels = static_cast<std::uint8_t*>(kx_mem_calloc(count, 1));
    if (!pixels)
        return 0;
    std::uint8_t* own_palette = nullptr;
    if (palette) {
        own_palette = static_cast<std::uint8_t*>(kx_mem_malloc(KX_PALETTE_SIZE));
        if (!own_palette) {
            kx_mem_free(pixels);
            return 0;
        }
        std::memcpy(own_palette, palette, KX_PALETTE_SIZE);
    }
    decode_runs(body, body_size, pixels, count);
    bitmap->width = bitmap->buffer_width = static_cast<std::int16_t>(width);
    bitmap->height = bitmap->buffer_height = static_cast<std::int16_t>(height);
    bitmap->pixels = pixels;
    bitmap->palette = own_palette;
    return 1;
}

// Encodes one row: runs of at most 63 equal bytes; single bytes of 0xC0 and up go as a run of one.
void encode_row(const std::uint8_t* row, int width, std::vector<std::uint8_t>& out)
{
    int i = 0;
    while (i < width) {
        const std::uint8_t value = row[i];
        int n = 1;
        while (i + n < width && n < 63 && row[i + n] == value)
            ++n;
        if (n >= 2 || (value & 0xC0) == 0xC0)
            out.push_back(static_cast<std::uint8_t>(0xC0 | n));
        out.push_back(value);
        i += n;
    }
}

bool write_all(std::FILE* file, const std::uint8_t* data, std::size_t size)
{
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

// target is one colour, or with per_entry a palette whose entry of the same index is the goal.
int fade(std::uint8_t* palette, int first, int count, const std::uint8_t* target, bool per_entry, int step)
{
    if (!palette || !target)
        return 0;
    const int last = std::min(256, first + count); // never past the 256 entries
    int moving = 0;
    for (int i = first; i < last; ++i) {
        const std::uint8_t* t = per_entry ? target + 3 * i : target;
        bool differs = false;
        for (int c = 0; c < 3; ++c) {
            int v = palette[3 * i + c];
            const int goal = t[c];
            if (v != goal)
                differs = true;
            if (v > goal)
                v = v - step > goal ? v - step : goal;
            else if (v < goal)
                v = v + step < goal ? v + step : goal;
            palette[3 * i + c] = static_cast<std::uint8_t>(v);
        }
        moving += differs;
    }
    return moving;
}

} // namespace

int kx_pcx_decode(kx_bitmap* bitmap, const std::uint8_t* data, std::size_t size, int flags)
{
    if (!bitmap)
        return 0;
    std::memset(bitmap, 0, sizeof *bitmap);
    if (!data || size < KX_PCX_HEADER + kPaletteTail)
        return 0;
    const std::size_t body_size = size - KX_PCX_HEADER - KX_PALETTE_SIZE; // the 0x0C marker is its last byte
    long width = 0, height = 0;
    if (!header_size(data, body_size, &width, &height))
        return 0;
    return build(bitmap, width, height, data + KX_PCX_HEADER, body_size,
                 (flags & KX_PCX_PALETTE) ? data + size - KX_PALETTE_SIZE : nullptr);
}

int kx_pcx_load(kx_bitmap* bitmap, const char* file_name, int flags)
{
    if (!bitmap)
        return 0;
    std::memset(bitmap, 0, sizeof *bitmap);
    kx_file* file = kx_io_fopen(file_name, "rb");
    if (!file)
        return 0;
    int result = 0;
    std::uint8_t header[KX_PCX_HEADER];
    long size = -1;
    if (kx_io_fseek(file, 0, SEEK_END) == 0)
        size = kx_io_ftell(file);
    long width = 0, height = 0;
    if (size >= static_cast<long>(KX_PCX_HEADER + kPaletteTail) && kx_io_fseek(file, 0, SEEK_SET) == 0 &&
        kx_io_fread(header, 1, sizeof header, file) == sizeof header) {
        const std::size_t body_size = static_cast<std::size_t>(size) - KX_PCX_HEADER - KX_PALETTE_SIZE;
        if (header_size(header, body_size, &width, &height)) {
            // The body and the palette that follows it, read in one go.
            auto* rest = static_cast<std::uint8_t*>(kx_mem_malloc(body_size + KX_PALETTE_SIZE));
            if (rest) {
                if (kx_io_fread(rest, 1, body_size + KX_PALETTE_SIZE, file) == body_size + KX_PALETTE_SIZE)
                    result = build(bitmap, width, height, rest, body_size,
                                   (flags & KX_PCX_PALETTE) ? rest + body_size : nullptr);
                kx_mem_free(rest);
            }
        }
    }
    kx_io_fclose(file);
    return result;
}

int kx_pcx_save(const kx_bitmap* bitmap, const char* path, const kx_rect16* clip)
{
    if (!bitmap || !bitmap->pixels || !path || bitmap->buffer_width <= 0 || bitmap->buffer_height <= 0)
        return 0;
    int x = 0, y = 0, width = bitmap->buffer_width, height = bitmap->buffer_height;
    if (clip) {
        x = clip->x;
        y = clip->y;
        width = clip->width;
        height = clip->height;
        if (width <= 0 || height <= 0 || x >= bitmap->buffer_width || y >= bitmap->buffer_height || x + width <= 0 ||
            y + height <= 0)
            return 0;
        if (x < 0) {
            width += x;
            x = 0;
        }
        if (y < 0) {
            height += y;
            y = 0;
        }
        width = std::min(width, bitmap->buffer_width - x);
        height = std::min(height, bitmap->buffer_height - y);
    }

    std::uint8_t header[KX_PCX_HEADER] = {};
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    put16(header + 8, static_cast<unsigned>(width - 1));
    put16(header + 10, static_cast<unsigned>(height - 1));
    put16(header + 12, static_cast<unsigned>(width));
    put16(header + 14, static_cast<unsigned>(height));
    header[65] = 1;
    put16(header + 66, static_cast<unsigned>(width));
    put16(header + 68, 1);

    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 2 + 16);
    for (int row = 0; row < height; ++row)
        encode_row(bitmap->pixels + static_cast<std::size_t>(y + row) * static_cast<std::size_t>(bitmap->buffer_width) +
                       static_cast<std::size_t>(x),
                   width, data);
    std::uint8_t tail[kPaletteTail];
    tail[0] = 0x0C;
    std::memcpy(tail + 1, bitmap->palette ? bitmap->palette : kx_dsp_g.palette, KX_PALETTE_SIZE);

    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return 0;
    bool ok = write_all(file, header, sizeof header) && write_all(file, data.data(), data.size()) &&
              write_all(file, tail, sizeof tail);
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        std::remove(path);
    return ok ? 1 : 0;
}

void kx_bitmap_blit(kx_bitmap* destination, const kx_bitmap* source, const kx_rect16* destination_rect,
                    const kx_rect16* source_rect, int flags)
{
    if (!destination || !source || !destination->pixels || !source->pixels)
        return;
    const kx_rect16 d = destination_rect ? *destination_rect
                                         : kx_rect16{0, 0, destination->buffer_width, destination->buffer_height};
    const kx_rect16 s = source_rect ? *source_rect : kx_rect16{0, 0, source->buffer_width, source->buffer_height};
    if (d.width <= 0 || d.height <= 0 || s.width <= 0 || s.height <= 0)
        return;
    const std::ptrdiff_t dpitch = destination->buffer_width, spitch = source->buffer_width;
    std::uint8_t* dst = destination->pixels + d.y * dpitch + d.x;
    const std::uint8_t* src = source->pixels + s.y * spitch + s.x;

    if (!(flags & KX_BLIT_STRETCH)) {
        const int width = std::min(d.width, s.width), height = std::min(d.height, s.height);
        if (flags & KX_BLIT_CENTER) {
            if (s.width < d.width)
                dst += (d.width - s.width) / 2;
            else
                src += (s.width - d.width) / 2;
            if (s.height < d.height)
                dst += (d.height - s.height) / 2 * dpitch;
            else
                src += (s.height - d.height) / 2 * spitch;
        }
        for (int row = 0; row < height; ++row)
            std::memmove(dst + row * dpitch, src + row * spitch, static_cast<std::size_t>(width));
        return;
    }

    // 16.16 steps through the source per destination pixel and row.
    const std::int32_t xstep = (static_cast<std::int32_t>(s.width) << 16) / d.width;
    const std::int32_t ystep = (static_cast<std::int32_t>(s.height) << 16) / d.height;
    const bool enlarging = xstep <= 0x10000 && ystep <= 0x10000, shrinking = xstep > 0x10000 && ystep > 0x10000;
    if (!enlarging && !shrinking)
        return; // one axis grows while the other shrinks: not drawn
    auto make_row = [&](std::uint8_t* out, const std::uint8_t* in) {
        std::int32_t acc = 0;
        int di = 0;
        for (int sx = 0; sx < s.width && di < d.width; ++sx) {
            acc -= 0x10000;
            while (acc < 0 && di < d.width) {
                out[di++] = in[sx];
                acc += xstep;
            }
        }
    };
    std::int32_t acc = 0;
    int drow = 0;
    for (int sy = 0; sy < s.height && drow < d.height; ++sy) {
        acc -= 0x10000;
        if (acc < 0) {
            make_row(dst + drow * dpitch, src + sy * spitch);
            ++drow;
            acc += ystep;
            while (acc < 0 && drow < d.height) {
                std::memcpy(dst + drow * dpitch, dst + (drow - 1) * dpitch, static_cast<std::size_t>(d.width));
                ++drow;
                acc += ystep;
            }
        }
    }
}

void kx_bitmap_clear(kx_bitmap* bitmap)
{
    if (bitmap && bitmap->pixels && bitmap->buffer_width > 0 && bitmap->buffer_height > 0)
        std::memset(bitmap->pixels, 0,
                    static_cast<std::size_t>(bitmap->buffer_width) * static_cast<std::size_t>(bitmap->buffer_height));
}

void kx_bitmap_free(kx_bitmap* bitmap)
{
    if (!bitmap)
        return;
    if (bitmap->palette)
        kx_mem_free(bitmap->palette);
    if (bitmap->pixels)
        kx_mem_free(bitmap->pixels);
    bitmap->palette = nullptr;
    bitmap->pixels = nullptr;
}

int kx_bitmap_create(kx_bitmap* destination, const kx_bitmap* source)
{
    if (!destination || !source)
        return 0;
    std::memset(destination, 0, sizeof *destination);
    if (source->width <= 0 || source->height <= 0)
        return 0;
    auto* pixels = static_cast<std::uint8_t*>(
        kx_mem_calloc(static_cast<std::size_t>(source->width) * static_cast<std::size_t>(source->height), 1));
    if (!pixels)
        return 0;
    destination->x = source->x;
    destination->y = source->y;
    destination->width = destination->buffer_width = source->width;
    destination->height = destination->buffer_height = source->height;
    destination->pixels = pixels;
    return 1;
}

std::uint8_t* kx_pal_load(const char* file_name)
{
    kx_file* file = kx_io_fopen(file_name, "rb");
    if (!file)
        return nullptr;
    auto* palette = static_cast<std::uint8_t*>(kx_mem_malloc(KX_PALETTE_SIZE));
    // A file shorter than a palette has none: refused rather than half read.
    if (palette && (kx_io_fseek(file, -KX_PALETTE_SIZE, SEEK_END) != 0 ||
                    kx_io_fread(palette, 1, KX_PALETTE_SIZE, file) != KX_PALETTE_SIZE)) {
        kx_mem_free(palette);
        palette = nullptr;
    }
    kx_io_fclose(file);
    return palette;
}

void kx_pal_free(std::uint8_t* palette)
{
    if (palette)
        kx_mem_free(palette);
}

void kx_pal_set(const std::uint8_t* palette)
{
    if (!palette)
        return;
    if (palette != kx_dsp_g.palette)
        std::memcpy(kx_dsp_g.palette, palette, KX_PALETTE_SIZE);
    kx_pix_set_palette(kx_dsp_g.palette);
    kx_dsp_g.palette_set = 1;
}

void kx_pal_set_entry(int index, int red, int green, int blue)
{
    if (index < 0 || index > 255)
        return;
    kx_dsp_g.palette[3 * index] = static_cast<std::uint8_t>(red);
    kx_dsp_g.palette[3 * index + 1] = static_cast<std::uint8_t>(green);
    kx_dsp_g.palette[3 * index + 2] = static_cast<std::uint8_t>(blue);
    kx_pix_set_entry(index, red, green, blue);
}

int kx_pal_fade_step(std::uint8_t* palette, std::uint8_t first, std::uint8_t count, const std::uint8_t* target_rgb,
                     std::uint8_t step)
{
    return fade(palette, first, count, target_rgb, false, step);
}

int kx_pal_fade_to_palette(std::uint8_t* palette, std::uint8_t first, std::uint8_t count, const std::uint8_t* target,
                           std::uint8_t step)
{
    return fade(palette, first, count, target, true, step);
}
