// 8-bit bitmaps: the run-length PCX reader and writer, copies and stretches, the current palette and its fades.
#include "kx_bitmap.h"

#include "kx_bytes.h"
#include "kx_error.h"
#include "kx_io.h"
#include "kx_mem.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The installed display, or null for none; this pointer and g_own_palette are the state that the
// palette routines share. While it is null, kx_pal_current hands out g_own_palette and
// kx_screen_show does nothing. kx_pal_current and kx_screen_show load it once into a local, so the
// null test and the use see the same record even if another thread installs a new one in between.
// Only the pointer is atomic: the record and the palette bytes have no lock.
std::atomic<const kx_screen*> g_screen{nullptr};
std::uint8_t g_own_palette[KX_PALETTE_SIZE]; // the current palette while no display is installed

constexpr std::size_t kPaletteTail = 1 + KX_PALETTE_SIZE; // 0x0C and the palette at the end of a PCX file
constexpr long kMaxSide = 32767;                          // the record keeps sizes in 16 bits

// Indexed by the KX_PCX_ERR_ codes, so the order must follow that enum. The address of the first
// string also serves kx_pcx_module as the mark by which it finds its own table.
const char* const pcx_messages[] = {
    "Could not open the picture file",   "The picture file is shorter than its header and palette",
    "Not an 8-bit picture of one plane", "Bad picture size",
    "Not enough memory for the picture",
};

void fail(int code, const char* name)
{
    // The extra text goes in before the raise, so it is in place when the error is recorded.
    kx_error_set_extra(name ? name : "");
    kx_error_raise(kx_pcx_module(), code, nullptr);
}

// The header's sizes; rows in the file are bytes_per_line long, of which the first width bytes are the picture.
struct pcx_header {
    int bits, planes;
    long width, height, bytes_per_line;
};

// Reads at fixed offsets and checks nothing, so the caller must have made sure of 128 bytes. The
// header stores the last column and row, hence the + 1: a stored 2 means 3 pixels. A stored 65535
// gives 65536, which size_fits then refuses.
pcx_header read_header(const std::uint8_t* data)
{
    kx_byte_reader in(data, KX_PCX_HEADER);
    pcx_header h{};
    in.skip(3);
    h.bits = in.u8();
    in.seek(8);
    h.width = static_cast<long>(in.u16()) + 1;
    h.height = static_cast<long>(in.u16()) + 1;
    in.seek(65);
    h.planes = in.u8();
    h.bytes_per_line = in.u16();
    return h;
}

// False when the record cannot hold the picture or the data cannot fill it: a run gives at most 63 pixels
// for 2 bytes, so a body of n bytes never makes more than 32 n pixels.
bool size_fits(const pcx_header& h, std::size_t body_size)
{
    // The side limit lets decode narrow the sizes to 16 bits. A line at least as long as the
    // width, which is 1 or more, also keeps decode_runs from dividing by zero and from leaving
    // gaps in its rows.
    if (h.width > kMaxSide || h.height > kMaxSide || h.bytes_per_line < h.width)
        return false;
    // Tested before anything is allocated, so a tiny file cannot ask for a huge buffer: 30000 x
    // 30000 pixels from a 5-byte body are refused, since 5 * 32 is only 160.
    return static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height) <= body_size * 32;
}

// Run-length decoding of rows of line bytes, of which the first width are kept, until the rows are full;
// a run is cut at the end of the last row, and short data leaves zeros.
void decode_runs(kx_byte_reader in, std::uint8_t* out, std::size_t width, std::size_t line, std::size_t height)
{
    // Counted in file bytes, padding included, because runs may cross from the padding into the
    // next row.
    const std::size_t total = line * height;
    std::size_t at = 0; // in the rows as the file holds them, padding included
    while (at < total && !in.at_end()) {
        std::uint8_t byte = in.u8();
        std::size_t run = 1;
        // The two top bits mark a count, held in the low six bits, and the value follows. A count
        // of zero (0xC0) uses up its value byte and writes nothing.
        if (byte >= 0xC0) {
            if (in.at_end())
                break;
            run = byte & 0x3F;
            byte = in.u8();
        }
        // Without this cut a run of 63 in a 2 x 2 picture would write past the buffer.
        run = std::min(run, total - at);
        while (run > 0) {
            const std::size_t row = at / line, column = at % line;
            const std::size_t part = std::min(run, line - column);
            // Padding columns are skipped here but still counted in at, which keeps the following
            // rows aligned.
            if (column < width)
                std::memset(out + row * width + column, byte, std::min(part, width - column));
            at += part;
            run -= part;
        }
    }
}

// Checks the header and fills the record from the body and, when asked for, the palette.
int decode(kx_bitmap* bitmap, const std::uint8_t* data, std::size_t size, int flags, const char* name)
{
    // At least 128 + 769 bytes. This makes the header read and the palette copy below stay inside
    // data, and leaves body_size at 1 or more.
    if (!data || size < KX_PCX_HEADER + kPaletteTail) {
        fail(KX_PCX_ERR_SHORT, name);
        return 0;
    }
    const pcx_header h = read_header(data);
    if (h.bits != 8 || h.planes != 1) {
        kx_error_set_extra_format("%s: %d bits per pixel, %d planes", name ? name : "", h.bits, h.planes);
        kx_error_raise(kx_pcx_module(), KX_PCX_ERR_FORMAT, nullptr);
        return 0;
    }
    // Since the marker counts as body, runs that end too early take 0x0C as one more data byte.
    const std::size_t body_size = size - KX_PCX_HEADER - KX_PALETTE_SIZE; // the 0x0C marker is its last byte
    if (!size_fits(h, body_size)) {
        fail(KX_PCX_ERR_SIZE, name);
        return 0;
    }
    const std::size_t count = static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height);
    // Zeroed memory is what turns pixels that the data does not reach into colour 0.
    auto* pixels = static_cast<std::uint8_t*>(kx_mem_calloc(count, 1));
    std::uint8_t* palette = nullptr;
    if (pixels && (flags & KX_PCX_PALETTE)) {
        palette = static_cast<std::uint8_t*>(kx_mem_malloc(KX_PALETTE_SIZE));
        if (palette)
            std::memcpy(palette, data + size - KX_PALETTE_SIZE, KX_PALETTE_SIZE);
    }
    // Both buffers must exist before the record is touched, so on failure the record stays as the
    // caller zeroed it and owns nothing.
    if (!pixels || ((flags & KX_PCX_PALETTE) && !palette)) {
        if (pixels)
            kx_mem_free(pixels);
        fail(KX_PCX_ERR_MEMORY, name);
        return 0;
    }
    decode_runs(kx_byte_reader(data + KX_PCX_HEADER, body_size), pixels, static_cast<std::size_t>(h.width),
                static_cast<std::size_t>(h.bytes_per_line), static_cast<std::size_t>(h.height));
    // The narrowing loses nothing, because size_fits has already refused sides above 32767.
    bitmap->width = bitmap->buffer_width = static_cast<std::int16_t>(h.width);
    bitmap->height = bitmap->buffer_height = static_cast<std::int16_t>(h.height);
    bitmap->pixels = pixels;
    bitmap->palette = palette;
    return 1;
}

// Encodes one row: runs of at most 63 equal bytes; single bytes of 0xC0 and up go as a run of one.
void encode_row(const std::uint8_t* row, int width, std::vector<std::uint8_t>& out)
{
    int i = 0;
    while (i < width) {
        const std::uint8_t value = row[i];
        int n = 1;
        // A count has six bits, so a run stops at 63: a row of 100 sevens becomes FF 07 for 63 of
        // them and E5 07 for the other 37.
        while (i + n < width && n < 63 && row[i + n] == value)
            ++n;
        // A lone value of 0xC0 or more would be read back as a count, so it is written as C1 and
        // the value. Lower single values go out bare.
        if (n >= 2 || (value & 0xC0) == 0xC0)
            out.push_back(static_cast<std::uint8_t>(0xC0 | n));
        out.push_back(value);
        i += n;
    }
}

bool write_all(std::FILE* file, const std::uint8_t* data, std::size_t size)
{
    // An empty block counts as written without calling fwrite, as its data pointer may be null.
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

// target is one colour, or with per_entry a palette whose entry of the same index is the goal.
int fade(std::uint8_t* palette, int first, int count, const std::uint8_t* target, bool per_entry, int step)
{
    if (!palette || !target)
        return 0;
    // For example, first 250 with count 255 ends at 256 and handles six entries.
    const int last = std::min(256, first + count); // never past the 256 entries
    int moving = 0;
    for (int i = first; i < last; ++i) {
        const std::uint8_t* t = per_entry ? target + 3 * i : target;
        bool differs = false;
        for (int c = 0; c < 3; ++c) {
            int v = palette[3 * i + c];
            const int goal = t[c];
            // Judged before the step, so an entry that lands on its goal in this call is still
            // counted. A caller looping until 0 therefore makes one last call that changes
            // nothing. With a step of 0 the count does not fall.
            if (v != goal)
                differs = true;
            // The sum is made in int and clamped to the goal: 250 moving to 255 by 10 gives 255
            // and neither overshoots nor wraps at 8 bits.
            if (v > goal)
                v = v - step > goal ? v - step : goal;
            else if (v < goal)
                v = v + step < goal ? v + step : goal;
            palette[3 * i + c] = static_cast<std::uint8_t>(v);
        }
        // Adds one per entry, however many of its three components differ.
        moving += differs;
    }
    return moving;
}

} // namespace

// Only the pointer changes. The colours in g_own_palette are not carried over to the display's
// palette, nor the other way when the display is removed.
void kx_screen_install(const kx_screen* screen) { g_screen = screen; }

// The result is the live palette, not a copy. Writing through it changes the current colours but
// does not reach the screen until kx_pal_set applies them.
std::uint8_t* kx_pal_current()
{
    const kx_screen* screen = g_screen.load();
    return screen ? screen->palette : g_own_palette;
}

void kx_screen_show(kx_bitmap* bitmap, int flags)
{
    if (const kx_screen* screen = g_screen.load())
        screen->show_bitmap(bitmap, flags);
}

const kx_error_table kx_messages_pcx = {pcx_messages, static_cast<int>(sizeof pcx_messages / sizeof pcx_messages[0])};

int kx_pcx_module()
{
    // The registry is started afresh by every kx_error_init, so the number is looked up by table.
    for (int i = 0; i < kx_error_module_count(); ++i)
        if (kx_error_message(i, 0) == pcx_messages[0])
            return i;
    return kx_error_register_module("PCX", &kx_messages_pcx);
}

int kx_pcx_decode(kx_bitmap* bitmap, const std::uint8_t* data, std::size_t size, int flags)
{
    if (!bitmap)
        return 0;
    // The old pointers are overwritten, not freed, so a record that still owns a picture must go
    // through kx_bitmap_free first. After a failure both pointers are null.
    std::memset(bitmap, 0, sizeof *bitmap);
    return decode(bitmap, data, size, flags, nullptr);
}

int kx_pcx_load(kx_bitmap* bitmap, const char* file_name, int flags)
{
    if (!bitmap)
        return 0;
    std::memset(bitmap, 0, sizeof *bitmap);
    std::size_t size = 0;
    // A null name is reported as a file that could not be opened.
    std::uint8_t* data = file_name ? kx_io_load_file(file_name, &size) : nullptr;
    if (!data) {
        fail(KX_PCX_ERR_OPEN, file_name);
        return 0;
    }
    const int result = decode(bitmap, data, size, flags, file_name);
    // decode has copied the pixels and palette out, so the file's bytes can go whether it
    // succeeded or not.
    kx_mem_free(data);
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
        // Clips that are empty or wholly outside are refused before trimming. What is left
        // overlaps the buffer by at least one pixel, so width - 1 and height - 1 in the header
        // cannot go below zero.
        if (width <= 0 || height <= 0 || x >= bitmap->buffer_width || y >= bitmap->buffer_height || x + width <= 0 ||
            y + height <= 0)
            return 0;
        // A negative corner moves to 0 and the size shrinks by as much: a clip at -2, -1 of 5 x 3
        // becomes 3 x 2 at 0, 0. Without the smaller size the clip would reach further right and
        // down than asked.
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

    // Rows of exactly width bytes: the reader keeps the first width bytes of each line.
    kx_byte_writer header;
    // The fields must land where read_header looks: bits at byte 3, the last column and row at 8
    // and 10, planes at 65 and bytes per line at 66. These calls write 70 bytes, and the final
    // fill completes the 128.
    header.u8(0x0A).u8(5).u8(1).u8(8).u16(0).u16(0);
    header.u16(static_cast<unsigned>(width - 1)).u16(static_cast<unsigned>(height - 1));
    header.u16(static_cast<unsigned>(width)).u16(static_cast<unsigned>(height)).fill(48).u8(0).u8(1);
    header.u16(static_cast<unsigned>(width)).u16(1).fill(KX_PCX_HEADER - 70);

    std::vector<std::uint8_t> data;
    // Only a guess to save regrowth; a row of differing values of 0xC0 and up takes two bytes per
    // pixel, and the vector then grows.
    data.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 2 + 16);
    // Rows are stepped by buffer_width, not by the clip's width, and encoded one at a time so that
    // no run crosses a row.
    for (int row = 0; row < height; ++row)
        encode_row(bitmap->pixels + static_cast<std::size_t>(y + row) * static_cast<std::size_t>(bitmap->buffer_width) +
                       static_cast<std::size_t>(x),
                   width, data);
    std::uint8_t tail[kPaletteTail];
    tail[0] = 0x0C;
    std::memcpy(tail + 1, bitmap->palette ? bitmap->palette : kx_pal_current(), KX_PALETTE_SIZE);

    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return 0;
    bool ok = write_all(file, header.data(), header.size()) && write_all(file, data.data(), data.size()) &&
              write_all(file, tail, sizeof tail);
    // fclose stands first in the expression so that it runs even after a failed write. Its own
    // failure counts too, since buffered data may only reach the disk here.
    ok = std::fclose(file) == 0 && ok;
    // Opening with "wb" has already emptied any earlier file at this path, so a failed save leaves
    // neither the old picture nor a partial new one.
    if (!ok)
        std::remove(path);
    return ok ? 1 : 0;
}

void kx_bitmap_blit(kx_bitmap* destination, const kx_bitmap* source, const kx_rect16* destination_rect,
                    const kx_rect16* source_rect, int flags)
{
    if (!destination || !source || !destination->pixels || !source->pixels)
        return;
    const kx_rect16 d =
        destination_rect ? *destination_rect : kx_rect16{0, 0, destination->buffer_width, destination->buffer_height};
    const kx_rect16 s = source_rect ? *source_rect : kx_rect16{0, 0, source->buffer_width, source->buffer_height};
    if (d.width <= 0 || d.height <= 0 || s.width <= 0 || s.height <= 0)
        return;
    // Row lengths come from the buffer widths, whatever the rectangles are. No clipping follows,
    // so a rectangle outside its bitmap would read or write past the buffer.
    const std::ptrdiff_t dpitch = destination->buffer_width, spitch = source->buffer_width;
    std::uint8_t* dst = destination->pixels + d.y * dpitch + d.x;
    const std::uint8_t* src = source->pixels + s.y * spitch + s.x;

    if (!(flags & KX_BLIT_STRETCH)) {
        const int width = std::min(d.width, s.width), height = std::min(d.height, s.height);
        // Each axis is decided on its own, so one may shift the destination and the other the
        // source. A 2 x 2 picture centred in 6 x 4 starts at column 2 of row 1.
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
        // memmove lets a row overlap itself, as when part of a bitmap is shifted sideways in
        // place.
        for (int row = 0; row < height; ++row)
            std::memmove(dst + row * dpitch, src + row * spitch, static_cast<std::size_t>(width));
        return;
    }

    // 16.16 steps through the source per destination pixel and row.
    const std::int32_t xstep = (static_cast<std::int32_t>(s.width) << 16) / d.width;
    const std::int32_t ystep = (static_cast<std::int32_t>(s.height) << 16) / d.height;
    // An equal size gives exactly 0x10000 and counts as enlarging. So an axis that keeps its size
    // can go with a growing one but not with a shrinking one: 320 x 200 to 160 x 200 is not drawn.
    const bool enlarging = xstep <= 0x10000 && ystep <= 0x10000, shrinking = xstep > 0x10000 && ystep > 0x10000;
    if (!enlarging && !shrinking)
        return; // one axis grows while the other shrinks: not drawn
    // Each source pixel takes 0x10000 from acc and each pixel written gives xstep back; writing
    // goes on while acc is negative. With xstep 0x8000 acc goes -0x10000, -0x8000, 0, so the pixel
    // is written twice. With 0x20000 it rises to 0x10000, the next source pixel brings it to 0 and
    // is skipped, and columns 0, 2, 4 are taken.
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
        // The same count for rows. Only the first destination row made from a source row is
        // stretched; its repeats are copied from the row above.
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

// Clears the whole buffer by its real size; the palette and the sizes stay.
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
    // Nulling the pointers makes a second call harmless. The record itself belongs to the caller,
    // and its sizes keep their old values.
    bitmap->palette = nullptr;
    bitmap->pixels = nullptr;
}

int kx_bitmap_create(kx_bitmap* destination, const kx_bitmap* source)
{
    if (!destination || !source)
        return 0;
    // The destination is wiped before the source's size is read, so the two must be different
    // records.
    std::memset(destination, 0, sizeof *destination);
    if (source->width <= 0 || source->height <= 0)
        return 0;
    // The new buffer takes the source's nominal size, not its buffer size, and no pixels are
    // copied.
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
    // If this allocation fails, the test below is skipped, the file is still closed and null is
    // returned.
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
    const kx_screen* screen = g_screen.load();
    std::uint8_t* current = kx_pal_current();
    // The current palette may itself be passed in, to apply changes made through kx_pal_current.
    // It is then not copied onto itself, which memcpy does not allow, but it is still applied.
    if (palette != current)
        std::memcpy(current, palette, KX_PALETTE_SIZE);
    if (screen) {
        screen->apply_palette(current);
        *screen->palette_set = 1;
    }
}

void kx_pal_set_entry(int index, int red, int green, int blue)
{
    if (index < 0 || index > 255)
        return;
    std::uint8_t* current = kx_pal_current();
    // The palette keeps the low 8 bits of each component while apply_entry gets the ints as
    // passed, so values must be 0 to 255 for the two to agree.
    current[3 * index] = static_cast<std::uint8_t>(red);
    current[3 * index + 1] = static_cast<std::uint8_t>(green);
    current[3 * index + 2] = static_cast<std::uint8_t>(blue);
    if (const kx_screen* screen = g_screen.load())
        screen->apply_entry(index, red, green, blue);
}

int kx_pal_fade_step(std::uint8_t* palette, std::uint8_t first, std::uint8_t count, const std::uint8_t* target_rgb,
                     std::uint8_t step)
{
    // The count is one byte, so a call covers at most 255 entries; fading all 256 takes two calls.
    return fade(palette, first, count, target_rgb, false, step);
}

int kx_pal_fade_to_palette(std::uint8_t* palette, std::uint8_t first, std::uint8_t count, const std::uint8_t* target,
                           std::uint8_t step)
{
    return fade(palette, first, count, target, true, step);
}
