// FLI/FLC player: reads the whole file, walks its chunks and decodes each frame's subchunks in bounds.
#include "kx_fli.h"

#include "kx_bytes.h"
#include "kx_io.h"
#include "kx_mem.h"
#include "win_timer.h"

#include <cstring>
#include <limits>

namespace {

// Indexed by the KX_FLI_ERR_ codes passed to fail. The address of the first entry also identifies
// this table to kx_fli_module.
const char* const fli_messages[] = {
    "Wrong mode to open an animation",
    "Could not open the animation file",
    "The animation file is shorter than its header",
    "Not an FLI or FLC animation",
    "Bad frame size in the animation",
    "Not enough memory for the animation",
    "Could not read the animation file",
    "Bad chunk in the animation",
    "The animation frame is truncated",
};

void fail(int code, const char* name, long offset = -1)
{
    // Looked up before the extra text is set: a first registration can itself raise an error, and
    // a shown report would empty the text.
    const int module = kx_fli_module();
    if (offset >= 0)
        kx_error_set_extra_format("%s at byte %ld", name ? name : "", offset);
    else
        kx_error_set_extra(name);
    // With a null config, the box depends on the global report flag alone.
    kx_error_raise(module, code, nullptr);
}

// A subchunk's data is read through a kx_byte_reader: past its end every read gives 0 and marks it short.
using reader = kx_byte_reader;

// The frame buffer as the decoders write it: positions outside it are dropped.
struct frame_target {
    std::uint8_t* pixels;
    // Positions are 64-bit because damaged data can add up skips far beyond the frame, or start
    // before it. They must stay exact until put or clip drops what lies outside.
    std::int64_t size;
    std::int64_t width;

    void put(std::int64_t at, std::uint8_t value) const
    {
        if (at >= 0 && at < size)
            pixels[at] = value;
    }
    // The part of [at, at + count) inside the buffer, as an offset into it and a length; false when none.
    bool clip(std::int64_t& at, std::int64_t& count, std::int64_t& skipped) const
    {
        // With size 100, at = -3 and count = 10, skipped becomes 3 and the range 0 to 7, so at = 0
        // and count = 7. copy must then start 3 bytes into its source to stay aligned.
        skipped = at < 0 ? -at : 0;
        const std::int64_t first = at + skipped, last = at + count < size ? at + count : size;
        if (first >= last)
            return false;
        at = first;
        count = last - first;
        return true;
    }
    void fill(std::int64_t at, std::int64_t count, std::uint8_t value) const
    {
        std::int64_t skipped;
        if (clip(at, count, skipped))
            std::memset(pixels + at, value, static_cast<std::size_t>(count));
    }
    void copy(std::int64_t at, const std::uint8_t* source, std::int64_t count) const
    {
        std::int64_t skipped;
        if (clip(at, count, skipped))
            std::memcpy(pixels + at, source + skipped, static_cast<std::size_t>(count));
    }
};

// Each packet skips some palette entries and then sets a run. After skip 10 and count 3, entries
// 10 to 12 are set, and a following skip of 5 starts at 18. A shift of 2 widens 6-bit levels to 8
// bits, so 63 becomes 252.
void decode_colour(kx_fli* fli, reader& in, int shift)
{
    int packets = in.u16();
    int index = 0;
    while (packets-- > 0 && !in.short_of_data()) {
        index += in.u8();
        int count = in.u8();
        // A count byte cannot hold 256, so 0 stands for the whole palette.
        if (count == 0)
            count = 256;
        for (; count > 0; --count, ++index) {
            std::uint8_t rgb[3];
            for (auto& c : rgb)
                c = static_cast<std::uint8_t>(in.u8() << shift);
            // Tested before storing, so a colour with missing bytes never reaches the palette.
            if (in.short_of_data())
                break;
            // Entries past 255 are still read, which keeps the reader in step with the next
            // packet, but are not stored.
            if (index < 256)
                std::memcpy(fli->palette + index * 3, rgb, 3);
        }
    }
    fli->palette_changed = 1;
}

// Word delta: lines of packets copying or repeating pixel pairs, with line skips in between.
void decode_word_delta(const frame_target& out, reader& in)
{
    int lines = in.u16();
    std::int64_t line = 0;
    while (lines-- > 0 && !in.short_of_data()) {
        int word = in.s16();
        // Zero or negative words move down without drawing: -3 at width 320 adds 960. Reads past
        // the end give 0, so without the short test this loop would never finish.
        while (word <= 0 && !in.short_of_data()) {
            line += static_cast<std::int64_t>(-word) * out.width;
            word = in.s16();
        }
        // Packets move at, while line stays at the row's start so that the next row begins at
        // column 0 whatever the packets covered.
        std::int64_t at = line;
        for (; word > 0 && !in.short_of_data(); --word) {
            at += in.u8();
            const int n = in.s8();
            // The count is in pixel pairs: 3 copies six bytes, while -3 writes the next two bytes
            // three times.
            if (n >= 0) {
                for (int i = 0; i < n * 2 && !in.short_of_data(); ++i) {
                    const int v = in.u8();
                    if (!in.short_of_data())
                        out.put(at++, static_cast<std::uint8_t>(v));
                }
            } else {
                const int a = in.u8(), b = in.u8();
                if (in.short_of_data())
                    break;
                for (int i = 0; i < -n; ++i) {
                    out.put(at++, static_cast<std::uint8_t>(a));
                    out.put(at++, static_cast<std::uint8_t>(b));
                }
            }
        }
        line += out.width;
    }
}

// Copy (n >= 0) or repeat (n < 0) packets of single bytes, shared by the byte delta.
void byte_packet(const frame_target& out, reader& in, std::int64_t& at, int n)
{
    if (n >= 0) {
        // Copies as many bytes as there are, up to n.
        const std::int64_t have = static_cast<std::int64_t>(in.left()) < n ? static_cast<std::int64_t>(in.left()) : n;
        // Must come before the skip below, which moves the reader on from these bytes.
        out.copy(at, in.here(), have);
        at += have;
        in.skip(static_cast<std::size_t>(n)); // marks the reader short when fewer were there
    } else {
        const int v = in.u8();
        if (in.short_of_data())
            return;
        // at advances by the full run even when part of it was clipped, so later packets keep
        // their positions.
        out.fill(at, -n, static_cast<std::uint8_t>(v));
        at += -n;
    }
}

// The data opens with the first changed row and the number of rows. Each row then has a packet
// count, and each packet a column skip and a signed length. Rows outside the frame are still read,
// but their pixels are dropped.
void decode_byte_delta(const frame_target& out, reader& in)
{
    std::int64_t line = static_cast<std::int64_t>(in.s16()) * out.width;
    int lines = in.u16();
    while (lines-- > 0 && !in.short_of_data()) {
        std::int64_t at = line;
        for (int packets = in.u8(); packets > 0 && !in.short_of_data(); --packets) {
            at += in.u8();
            byte_packet(out, in, at, in.s8());
        }
        line += out.width;
    }
}

// The data has no row count, so the frame's height sets it. at runs on from row to row and is not
// reset: the packets of a row are expected to fill it exactly.
void decode_byte_run(const frame_target& out, reader& in, int height)
{
    std::int64_t at = 0;
    for (int y = 0; y < height && !in.short_of_data(); ++y)
        for (int packets = in.u8(); packets > 0 && !in.short_of_data(); --packets) {
            const int n = in.s8();
            // An empty packet still carries one byte, which must be read to stay in step.
            // Otherwise 5 repeats the next byte five times and -5 copies five bytes.
            if (n == 0)
                in.u8();
            else
                byte_packet(out, in, at, -n); // the run's sign is the other way round
        }
}

// One subchunk of a frame; a decoder that ran out of data records the truncation.
void decode_subchunk(kx_fli* fli, int type, reader& in)
{
    const frame_target out{fli->frame_buffer, fli->frame_size, fli->width};
    switch (type) {
    case KX_FLI_COLOUR_256: decode_colour(fli, in, 0); break;
    case KX_FLI_COLOUR_64: decode_colour(fli, in, 2); break;
    case KX_FLI_WORD_DELTA: decode_word_delta(out, in); break;
    case KX_FLI_BYTE_DELTA: decode_byte_delta(out, in); break;
    case KX_FLI_BLACK: std::memset(fli->frame_buffer, 0, fli->frame_size); break;
    case KX_FLI_BYTE_RUN: decode_byte_run(out, in, fli->height); break;
    case KX_FLI_LITERAL: {
        // Limited by both sides: surplus data is ignored, and short data fills only the top of the
        // frame.
        const std::size_t n = in.left() < fli->frame_size ? in.left() : fli->frame_size;
        std::memcpy(fli->frame_buffer, in.here(), n);
        in.skip(fli->frame_size); // marks the reader short when fewer were there
        break;
    }
    // Unknown types are left unread; decode_frame steps over them by their size.
    default: break;
    }
}

long offset_in_file(const kx_fli* fli, const std::uint8_t* at)
{
    // file_data begins after the header, so the header's length is added to give a position in the
    // original file.
    return static_cast<long>(at - fli->file_data) + KX_FLI_HEADER;
}

// Decodes the frame chunk's subchunks, stopping at the first that does not fit in the chunk.
void decode_frame(kx_fli* fli, const std::uint8_t* chunk, const std::uint8_t* end)
{
    // Needs the 16 bytes of the frame chunk's own header, which kx_fli_next_frame checks before
    // calling.
    int count = kx_get_le16(chunk + 6);
    const std::uint8_t* sub = chunk + 16;
    for (; count > 0; --count) {
        if (end - sub < 6) {
            fail(KX_FLI_ERR_TRUNCATED, fli->file_name, offset_in_file(fli, sub));
            return;
        }
        const std::uint32_t size = kx_get_le32(sub);
        // The size includes these 6 header bytes. A smaller value would put the end of the data
        // before its start, and 0 would never move on.
        if (size < 6) {
            fail(KX_FLI_ERR_CHUNK, fli->file_name, offset_in_file(fli, sub));
            return;
        }
        const bool fits = size <= static_cast<std::uint32_t>(end - sub);
        // A subchunk that claims more than is left is decoded as far as its data goes and then
        // reported. What it drew stays in the frame.
        reader in(sub + 6, static_cast<std::size_t>((fits ? sub + size : end) - (sub + 6)));
        decode_subchunk(fli, kx_get_le16(sub + 4), in);
        if (!fits || in.short_of_data()) {
            fail(KX_FLI_ERR_TRUNCATED, fli->file_name, offset_in_file(fli, sub));
            return;
        }
        sub += size;
    }
}

// Sizes and blocks from the header; every block is allocated or none is.
int open_from_header(kx_fli* fli, const std::uint8_t* header, std::size_t data_size, const char* name)
{
    *fli = kx_fli{};
    // Header fields are read without a length check, so the caller must supply at least
    // KX_FLI_HEADER bytes.
    const std::uint16_t magic = kx_get_le16(header + 4);
    if (magic != KX_FLI_MAGIC_FLI && magic != KX_FLI_MAGIC_FLC) {
        fail(KX_FLI_ERR_MAGIC, name);
        return 0;
    }
    const int width = kx_get_le16(header + 8), height = kx_get_le16(header + 10);
    if (width == 0 || height == 0 || width > KX_FLI_MAX_SIDE || height > KX_FLI_MAX_SIDE) {
        fail(KX_FLI_ERR_SIZE, name);
        return 0;
    }
    // data_size is stored in 32 bits, so a larger value would be cut.
    if (data_size > std::numeric_limits<std::uint32_t>::max()) {
        fail(KX_FLI_ERR_SIZE, name);
        return 0;
    }
    fli->width = static_cast<std::uint16_t>(width);
    fli->height = static_cast<std::uint16_t>(height);
    fli->frame_size = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height);
    fli->frame_count = kx_get_le16(header + 6);
    fli->type = magic == KX_FLI_MAGIC_FLI ? KX_FLI_TYPE_FLI : KX_FLI_TYPE_FLC;
    std::uint32_t speed = kx_get_le16(header + 16);
    if (speed == 0)
        speed = 1;
    // FLI files count in 1/70 second and FLC files in milliseconds. An FLI speed of 5 gives 5000 /
    // 70 = 71 ms.
    fli->delay = fli->type == KX_FLI_TYPE_FLI ? speed * 1000 / 70 : speed;

    if (!name)
        name = "";
    const std::size_t name_size = std::strlen(name) + 1;
    fli->frame_buffer = static_cast<std::uint8_t*>(kx_mem_malloc(fli->frame_size));
    fli->palette = static_cast<std::uint8_t*>(kx_mem_malloc(KX_PALETTE_SIZE));
    // One byte more than the data, so an empty animation still has its block.
    fli->file_data = static_cast<std::uint8_t*>(kx_mem_malloc(data_size + 1));
    fli->file_name = static_cast<char*>(kx_mem_malloc(name_size));
    if (!fli->frame_buffer || !fli->palette || !fli->file_data || !fli->file_name) {
        // kx_fli_free passes over the null blocks, so it fits any mix of successes. The error is
        // raised last and uses the caller's name, as the record's copy is gone.
        kx_fli_free(fli);
        *fli = kx_fli{};
        fail(KX_FLI_ERR_MEMORY, name);
        return 0;
    }
    kx_mem_set_name(fli->frame_buffer, "FLI frame");
    kx_mem_set_name(fli->palette, "FLI palette");
    kx_mem_set_name(fli->file_data, "FLI data");
    std::memcpy(fli->file_name, name, name_size);
    fli->data_size = static_cast<std::uint32_t>(data_size);
    // kx_fli_next_frame advances current_chunk and returns to loop_start after the last frame;
    // kx_fli_rewind returns to data_start.
    fli->data_start = fli->current_chunk = fli->loop_start = fli->file_data;
    return 1;
}

} // namespace

const kx_error_table kx_messages_fli = {fli_messages, static_cast<int>(sizeof fli_messages / sizeof fli_messages[0])};

// Registers on first use, which here is the first failure. If the registry is full the result is
// -1, and errors are then recorded without a module name.
int kx_fli_module()
{
    // The registry is started afresh by every kx_error_init, so the number is looked up by table.
    for (int i = 0; i < kx_error_module_count(); ++i)
        if (kx_error_message(i, 0) == fli_messages[0])
            return i;
    return kx_error_register_module("FLI/FLC", &kx_messages_fli);
}

// Free an fli that is still open before calling this: the record is overwritten without releasing
// its blocks. The file is loaded into a temporary block, copied by kx_fli_open_memory and freed
// whatever the result.
int kx_fli_open(kx_fli* fli, const char* file_name, int mode)
{
    if (!fli || (mode != 1 && mode != 2)) {
        fail(KX_FLI_ERR_MODE, file_name);
        return 0;
    }
    *fli = kx_fli{};
    std::size_t size = 0;
    std::uint8_t* data = file_name ? kx_io_load_file(file_name, &size) : nullptr;
    if (!data) {
        fail(KX_FLI_ERR_OPEN, file_name);
        return 0;
    }
    const int result = kx_fli_open_memory(fli, data, size, file_name);
    kx_mem_free(data);
    return result;
}

// The data is copied, so the caller keeps its own block and may release it afterwards. A file of
// just the header opens, but its first frame is reported as truncated.
int kx_fli_open_memory(kx_fli* fli, const std::uint8_t* data, std::size_t size, const char* name)
{
    if (!fli)
        return 0;
    if (!data || size < KX_FLI_HEADER) {
        *fli = kx_fli{};
        fail(KX_FLI_ERR_SHORT, name);
        return 0;
    }
    if (!open_from_header(fli, data, size - KX_FLI_HEADER, name))
        return 0;
    if (size > KX_FLI_HEADER)
        std::memcpy(fli->file_data, data + KX_FLI_HEADER, size - KX_FLI_HEADER);
    return 1;
}

// Returns 1 when a frame chunk was decoded, even partly, and 0 when none was due or found. Deltas
// build on the pixels already in frame_buffer, so frames must be decoded in order.
int kx_fli_next_frame(kx_fli* fli, int force)
{
    if (!fli || !fli->file_data)
        return 0;
    const std::uint32_t now = plat_tick_count();
    // Elapsed time as a difference, so the wrap of the tick count does not stall the animation.
    if (force != 1 && fli->frame_index != 0 && now - fli->last_tick < fli->delay)
        return 0;
    // With 10 frames, the call after frame 10 becomes frame 1 again.
    if (fli->frame_index >= fli->frame_count) {
        fli->frame_index = 1;
        fli->current_chunk = fli->loop_start;
    } else {
        ++fli->frame_index;
    }

    const std::uint8_t* const end = fli->file_data + fli->data_size;
    const std::uint8_t* chunk = fli->current_chunk;
    int result = 0;
    // Two passes let one prefix chunk be stepped over and the frame behind it be decoded in the
    // same call. Another kind of chunk uses up the call and gives 0.
    for (int pass = 0; pass < 2; ++pass) {
        if (end - chunk < 6) {
            fail(KX_FLI_ERR_TRUNCATED, fli->file_name, offset_in_file(fli, chunk));
            chunk = end;
            break;
        }
        const std::uint32_t size = kx_get_le32(chunk);
        const int type = kx_get_le16(chunk + 4);
        // Any chunk needs its 6-byte size and type; a frame chunk needs 16 because the subchunk
        // count and the first subchunk lie within and after them.
        if (size < 6 || (type == KX_FLI_CHUNK_FRAME && size < 16)) {
            // A size that cannot be walked past ends the data here, until the animation starts again.
            fail(KX_FLI_ERR_CHUNK, fli->file_name, offset_in_file(fli, chunk));
            chunk = end;
            break;
        }
        const bool fits = size <= static_cast<std::uint32_t>(end - chunk);
        const std::uint8_t* const next = fits ? chunk + size : end;
        if (type == KX_FLI_CHUNK_PREFIX && pass == 0) {
            chunk = next;
            continue;
        }
        if (type == KX_FLI_CHUNK_FRAME) {
            // The stated size may be large enough while the file ends sooner, so the bytes really
            // present are checked too.
            if (end - chunk < 16)
                fail(KX_FLI_ERR_TRUNCATED, fli->file_name, offset_in_file(fli, chunk));
            else {
                decode_frame(fli, chunk, next);
                if (!fits)
                    fail(KX_FLI_ERR_TRUNCATED, fli->file_name, offset_in_file(fli, chunk));
                result = 1;
            }
        }
        chunk = next;
        break;
    }
    fli->current_chunk = const_cast<std::uint8_t*>(chunk);
    // Updated after failures as well, so an unforced retry waits for the delay instead of
    // reporting at once.
    fli->last_tick = now;
    return result;
}

void kx_fli_draw(kx_fli* fli, kx_bitmap* target, int mode)
{
    if (!fli || !fli->frame_buffer || !target)
        return;
    const auto w = static_cast<std::int16_t>(fli->width), h = static_cast<std::int16_t>(fli->height);
    // A bitmap header around frame_buffer, placed relative to the target. No pixels are copied,
    // and the frame remains owned by fli.
    kx_bitmap frame{static_cast<std::int16_t>(target->x + fli->x),
                    static_cast<std::int16_t>(target->y + fli->y),
                    w,
                    h,
                    w,
                    h,
                    nullptr,
                    fli->frame_buffer};
    if (mode == 2) {
        // A target of the frame's size needs no scaling, so the frame is shown directly and the
        // target's pixels stay unchanged. Otherwise the frame is stretched into the target, which
        // is then shown.
        if (target->buffer_width == w && target->buffer_height == h) {
            kx_screen_show(&frame, 1);
        } else {
            kx_bitmap_blit(target, &frame, nullptr, nullptr, KX_BLIT_STRETCH);
            kx_screen_show(target, 0);
        }
    } else {
        kx_screen_show(&frame, mode == 1 ? 1 : 0);
    }
}

// Only the pixels change; the palette and the place in the animation stay.
void kx_fli_clear(kx_fli* fli)
{
    if (fli && fli->frame_buffer)
        std::memset(fli->frame_buffer, 0, fli->frame_size);
}

void kx_fli_rewind(kx_fli* fli)
{
    if (!fli)
        return;
    // Index 0 also lets the next frame come without waiting. The old pixels and palette remain
    // until that frame changes them.
    fli->frame_index = 0;
    fli->current_chunk = fli->data_start;
}

// Releases the blocks, not the record itself. The pointers become null, so a second call does
// nothing and kx_fli_next_frame and kx_fli_draw return early.
void kx_fli_free(kx_fli* fli)
{
    if (!fli)
        return;
    for (void** block : {reinterpret_cast<void**>(&fli->file_name), reinterpret_cast<void**>(&fli->frame_buffer),
                         reinterpret_cast<void**>(&fli->palette), reinterpret_cast<void**>(&fli->file_data)}) {
        if (*block)
            kx_mem_free(*block);
        *block = nullptr;
    }
    fli->data_start = fli->current_chunk = fli->loop_start = nullptr;
    fli->data_size = 0;
}
