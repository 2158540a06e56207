// RIFF reader over a stdio file or a memory block: chunk headers read field by field, every size checked.
#include "win_riff.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

// Walks the chunks of a RIFF source held in an open file or in the caller's memory block. Both
// opening functions build the same cursor object, and from then on read_at is the one place that
// tells the two sources apart. Descending searches forward from the shared position and enters a
// matching chunk, reading and seeking move that position, and ascending puts it behind a chunk.
// Callers therefore descend into a parent before its children. The wave reader at the end runs
// this sequence for the format and data chunks.
struct plat_riff {
    std::FILE* file = nullptr;
    const std::uint8_t* memory = nullptr;
    std::uint64_t size = 0;
    std::uint64_t pos = 0;
    std::uint64_t file_pos = 0; // where the stdio stream stands, to spare seeks
};

namespace {

// Reads at the current position without moving it; the count actually read, -1 on a read error.
std::int64_t read_at(plat_riff* r, std::uint64_t at, void* dst, std::size_t count)
{
    // Returning here for a position at or past the end also keeps the subtraction below from
    // wrapping.
    if (at >= r->size || count == 0)
        return 0;
    // A request across the end is shortened: 8 bytes wanted at 95 of 100 gives 5.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, r->size - at));
    if (r->memory) {
        std::memcpy(dst, r->memory + at, n);
        return static_cast<std::int64_t>(n);
    }
    if (r->file_pos != at) {
        if (fseeko(r->file, static_cast<off_t>(at), SEEK_SET) != 0)
            return -1;
        r->file_pos = at;
    }
    const std::size_t got = std::fread(dst, 1, n, r->file);
    // Advanced by what was really read, even on a short read, so the next call still knows whether
    // it must seek.
    r->file_pos += got;
    if (got != n)
        return -1; // the file is shorter than it was when opened, or unreadable
    return static_cast<std::int64_t>(got);
}

// A little-endian 32-bit field; false when the source ends first.
int read_u32(plat_riff* r, std::uint64_t at, std::uint32_t* value)
{
    std::uint8_t b[4];
    const std::int64_t n = read_at(r, at, b, 4);
    if (n < 0)
        return PLAT_RIFF_ERR_CANNOTREAD;
    // Without an error, fewer than four bytes can only mean that the source ends inside the field;
    // the value stays unset.
    if (n < 4)
        return PLAT_RIFF_ERR_TRUNCATED;
    *value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    return PLAT_RIFF_OK;
}

// The two ids whose data begins with a four-byte form type, ahead of any nested chunks.
bool is_form(plat_fourcc id) { return id == PLAT_FOURCC_RIFF || id == PLAT_FOURCC_LIST; }

// Widened before adding: offset 0xFFFFFFF0 with size 0x20 gives 0x100000010, where 32 bits would
// wrap to 0x10 and pass the limit checks.
std::uint64_t chunk_end(const plat_riff_chunk& c) { return std::uint64_t(c.data_offset) + c.size; }

// The low byte comes first: 0x44, 0xAC gives 0xAC44, or 44100.
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

const char* plat_riff_error_text(int result)
{
    switch (result) {
    case PLAT_RIFF_OK: return "no error";
    case PLAT_RIFF_ERR_INVALIDPARAM: return "invalid parameter";
    case PLAT_RIFF_ERR_CANNOTOPEN: return "the file cannot be opened";
    case PLAT_RIFF_ERR_CANNOTREAD: return "the file cannot be read";
    case PLAT_RIFF_ERR_CANNOTSEEK: return "position outside the file";
    case PLAT_RIFF_ERR_CHUNKNOTFOUND: return "chunk not found";
    case PLAT_RIFF_ERR_TRUNCATED: return "a chunk reaches past the end of the file";
    case PLAT_RIFF_ERR_OVERSIZED: return "a chunk is larger than the chunk that holds it";
    case PLAT_RIFF_ERR_MALFORMED: return "malformed chunk";
    default: return "unknown error";
    }
}

plat_riff* plat_riff_open_file(const char* path, int* result)
{
    // Stands in when the caller passes no result pointer, so every path can set res
    // unconditionally.
    int dummy;
    int& res = result ? *result : dummy;
    if (!path) {
        res = PLAT_RIFF_ERR_INVALIDPARAM;
        return nullptr;
    }
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        res = PLAT_RIFF_ERR_CANNOTOPEN;
        return nullptr;
    }
    off_t size = -1;
    if (fseeko(f, 0, SEEK_END) == 0)
        size = ftello(f);
    // The stream must be back at 0, because a new plat_riff starts with file_pos 0 and read_at
    // skips the seek when the positions agree.
    if (size < 0 || fseeko(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        res = PLAT_RIFF_ERR_CANNOTREAD;
        return nullptr;
    }
    auto* r = new (std::nothrow) plat_riff;
    if (!r) {
        std::fclose(f);
        res = PLAT_RIFF_ERR_CANNOTOPEN;
        return nullptr;
    }
    // From here the object owns the stream, and plat_riff_close closes it; the failure paths above
    // close it themselves.
    r->file = f;
    r->size = static_cast<std::uint64_t>(size);
    res = PLAT_RIFF_OK;
    return r;
}

// The block is not copied, so it must stay valid and unchanged in place until the reader is
// closed. A null pointer is accepted only with size 0, which gives an empty source.
plat_riff* plat_riff_open_memory(const void* data, std::size_t size, int* result)
{
    int dummy;
    int& res = result ? *result : dummy;
    if (!data && size) {
        res = PLAT_RIFF_ERR_INVALIDPARAM;
        return nullptr;
    }
    auto* r = new (std::nothrow) plat_riff;
    if (!r) {
        res = PLAT_RIFF_ERR_CANNOTOPEN;
        return nullptr;
    }
    static const std::uint8_t empty = 0;
    // Kept non-null even for an empty source, since read_at recognises a memory source by this
    // pointer.
    r->memory = data ? static_cast<const std::uint8_t*>(data) : &empty;
    r->size = size;
    res = PLAT_RIFF_OK;
    return r;
}

int plat_riff_close(plat_riff* riff)
{
    if (!riff)
        return PLAT_RIFF_ERR_INVALIDPARAM;
    // Only a file source has a stream to close; a memory block stays with the caller.
    if (riff->file)
        std::fclose(riff->file);
    delete riff;
    return PLAT_RIFF_OK;
}

std::int64_t plat_riff_read(plat_riff* riff, void* destination, std::size_t count)
{
    if (!riff || (!destination && count))
        return -1;
    const std::int64_t n = read_at(riff, riff->pos, destination, count);
    // At the end (0) or on an error (-1) the position stays put, so a failed read can be repeated
    // from the same place.
    if (n > 0)
        riff->pos += static_cast<std::uint64_t>(n);
    return n;
}

std::int64_t plat_riff_seek(plat_riff* riff, std::int64_t offset, int origin)
{
    if (!riff)
        return -1;
    std::int64_t base;
    switch (origin) {
    case PLAT_RIFF_SEEK_SET: base = 0; break;
    case PLAT_RIFF_SEEK_CUR: base = static_cast<std::int64_t>(riff->pos); break;
    case PLAT_RIFF_SEEK_END: base = static_cast<std::int64_t>(riff->size); break;
    default: return -1;
    }
    const auto size = static_cast<std::int64_t>(riff->size);
    // Compared by subtraction so that a huge offset cannot overflow the sum. With size 100 and
    // base 90, an offset of 10 lands on the end and is allowed, while 11 fails as 90 > 89.
    if ((offset > 0 && base > size - offset) || base + offset < 0)
        return -1;
    riff->pos = static_cast<std::uint64_t>(base + offset);
    return base + offset;
}

std::int64_t plat_riff_size(plat_riff* riff) { return riff ? static_cast<std::int64_t>(riff->size) : -1; }

std::uint32_t plat_riff_chunk_left(plat_riff* riff, const plat_riff_chunk* chunk)
{
    if (!riff || !chunk || riff->pos < chunk->data_offset)
        return 0;
    // Capped at the source's end as well as the chunk's. A chunk with data at 20 and size 10 has 6
    // bytes left at position 24; the pad byte is not counted.
    const std::uint64_t end = std::min(chunk_end(*chunk), riff->size);
    return riff->pos < end ? static_cast<std::uint32_t>(end - riff->pos) : 0;
}

// The chunk is both request and answer: its id or form_type says what to look for, and it is
// overwritten only on a match. Siblings are stepped over whole, so nested chunks are not searched.
// The position moves only on success, which lets a caller try another search from the same place.
int plat_riff_descend(plat_riff* riff, plat_riff_chunk* chunk, const plat_riff_chunk* parent, unsigned flags)
{
    if (!riff || !chunk)
        return PLAT_RIFF_ERR_INVALIDPARAM;
    std::uint64_t start = 0, limit = riff->size;
    if (parent) {
        if (chunk_end(*parent) > riff->size)
            return PLAT_RIFF_ERR_INVALIDPARAM;                         // not a chunk of this source
        start = parent->data_offset + (is_form(parent->id) ? 4u : 0u); // a form's chunks follow its type
        limit = chunk_end(*parent);
    }
    if (riff->pos < start || riff->pos > limit)
        return PLAT_RIFF_ERR_CHUNKNOTFOUND;
    std::uint64_t at = riff->pos;
    for (;;) {
        // This cannot wrap: the starting position was checked against limit, and each step to the
        // next sibling is clamped to it.
        if (limit - at < 8)
            return PLAT_RIFF_ERR_CHUNKNOTFOUND; // the end, or a few stray bytes too short for a header
        plat_riff_chunk found{};
        std::uint32_t size;
        int res = read_u32(riff, at, &found.id);
        if (res == PLAT_RIFF_OK)
            res = read_u32(riff, at + 4, &size);
        if (res != PLAT_RIFF_OK)
            return res;
        found.size = size;
        const std::uint64_t data = at + 8;
        // With a parent ending at 60 in a 100-byte source and data at 50, size 20 reaches 70 and
        // is oversized, while size 80 reaches 130 and is truncated.
        if (data + size > limit)
            return data + size > riff->size ? PLAT_RIFF_ERR_TRUNCATED : PLAT_RIFF_ERR_OVERSIZED;
        if (data > 0xFFFFFFFFu)
            return PLAT_RIFF_ERR_MALFORMED; // offsets are 32-bit, as RIFF sizes are
        found.data_offset = static_cast<std::uint32_t>(data);
        const bool form = is_form(found.id);
        if (form) {
            // A smaller form could not hold its type, and the read below would take bytes
            // belonging to whatever follows.
            if (size < 4)
                return PLAT_RIFF_ERR_MALFORMED;
            if ((res = read_u32(riff, data, &found.form_type)) != PLAT_RIFF_OK)
                return res;
        }
        // Stays true when no find flag is given, so the very next chunk is entered whatever it is.
        bool match = true;
        if (flags & PLAT_RIFF_FINDCHUNK)
            match = found.id == chunk->id;
        else if (flags & PLAT_RIFF_FINDRIFF)
            match = found.id == PLAT_FOURCC_RIFF && found.form_type == chunk->form_type;
        else if (flags & PLAT_RIFF_FINDLIST)
            match = found.id == PLAT_FOURCC_LIST && found.form_type == chunk->form_type;
        if (match) {
            *chunk = found;
            // Inside a form the position lands after the type, on the first nested chunk;
            // otherwise on the first data byte.
            riff->pos = data + (form ? 4 : 0);
            return PLAT_RIFF_OK;
        }
        // The pad byte of an odd size may be missing at the very end of the parent.
        at = std::min(data + size + (size & 1u), limit);
    }
}

int plat_riff_ascend(plat_riff* riff, const plat_riff_chunk* chunk)
{
    if (!riff || !chunk || chunk_end(*chunk) > riff->size)
        return PLAT_RIFF_ERR_INVALIDPARAM;
    // Computed from the chunk alone, wherever reading stopped. Data at 20 with size 5 leads to 26,
    // as chunks are padded to even length; the clamp covers a missing last pad byte.
    riff->pos = std::min(chunk_end(*chunk) + (chunk->size & 1u), riff->size);
    return PLAT_RIFF_OK;
}

int plat_riff_read_wave(plat_riff* riff, plat_riff_wave* wave)
{
    if (!riff || !wave)
        return PLAT_RIFF_ERR_INVALIDPARAM;
    *wave = {};
    plat_riff_seek(riff, 0, PLAT_RIFF_SEEK_SET);
    wave->riff.form_type = PLAT_FOURCC_WAVE;
    int res = plat_riff_descend(riff, &wave->riff, nullptr, PLAT_RIFF_FINDRIFF);
    if (res != PLAT_RIFF_OK)
        return res;
    wave->fmt.id = PLAT_FOURCC_FMT;
    if ((res = plat_riff_descend(riff, &wave->fmt, &wave->riff, PLAT_RIFF_FINDCHUNK)) != PLAT_RIFF_OK)
        return res;
    // The sixteen bytes decoded below must all lie inside this chunk; a longer format chunk is
    // accepted and its extra bytes are ignored.
    if (wave->fmt.size < 16)
        return PLAT_RIFF_ERR_MALFORMED;
    std::uint8_t f[16];
    const std::int64_t n = plat_riff_read(riff, f, sizeof f);
    if (n != static_cast<std::int64_t>(sizeof f))
        return n < 0 ? PLAT_RIFF_ERR_CANNOTREAD : PLAT_RIFF_ERR_TRUNCATED;
    wave->format_tag = le16(f);
    wave->channels = le16(f + 2);
    wave->samples_per_sec = le32(f + 4);
    wave->avg_bytes_per_sec = le32(f + 8);
    wave->block_align = le16(f + 12);
    wave->bits_per_sample = le16(f + 14);
    plat_riff_ascend(riff, &wave->fmt);
    // The data may stand before or after the format: look from the first chunk of the form.
    plat_riff_seek(riff, std::int64_t(wave->riff.data_offset) + 4, PLAT_RIFF_SEEK_SET);
    wave->data.id = PLAT_FOURCC_DATA;
    // On success the position is left on the first data byte, ready for plat_riff_read, with
    // plat_riff_chunk_left telling how much remains.
    return plat_riff_descend(riff, &wave->data, &wave->riff, PLAT_RIFF_FINDCHUNK);
}
