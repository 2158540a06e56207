// RIFF files read chunk by chunk from a file or a memory block, in place of the multimedia file services.
#pragma once

#include <cstddef>
#include <cstdint>

struct plat_riff; // an open source (opaque)

using plat_fourcc = std::uint32_t;
constexpr plat_fourcc plat_make_fourcc(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16 |
           std::uint32_t(std::uint8_t(d)) << 24;
}
inline constexpr plat_fourcc PLAT_FOURCC_RIFF = plat_make_fourcc('R', 'I', 'F', 'F');
inline constexpr plat_fourcc PLAT_FOURCC_LIST = plat_make_fourcc('L', 'I', 'S', 'T');
inline constexpr plat_fourcc PLAT_FOURCC_WAVE = plat_make_fourcc('W', 'A', 'V', 'E');
inline constexpr plat_fourcc PLAT_FOURCC_FMT = plat_make_fourcc('f', 'm', 't', ' ');
inline constexpr plat_fourcc PLAT_FOURCC_DATA = plat_make_fourcc('d', 'a', 't', 'a');

// Results: 0 is success, below 0 a failure (plat_riff_error_text tells which).
enum : int {
    PLAT_RIFF_OK = 0,
    PLAT_RIFF_ERR_INVALIDPARAM = -1,
    PLAT_RIFF_ERR_CANNOTOPEN = -2,
    PLAT_RIFF_ERR_CANNOTREAD = -3, // the file could not be read
    PLAT_RIFF_ERR_CANNOTSEEK = -4, // a position outside the source
    PLAT_RIFF_ERR_CHUNKNOTFOUND = -5,
    PLAT_RIFF_ERR_TRUNCATED = -6, // a chunk reaches past the end of the source
    PLAT_RIFF_ERR_OVERSIZED = -7, // a chunk reaches past the end of its parent
    PLAT_RIFF_ERR_MALFORMED = -8, // a RIFF or LIST chunk too short for its form type, a "fmt " chunk under 16 bytes
};
const char* plat_riff_error_text(int result);

// One chunk as a descent finds it.
struct plat_riff_chunk {
    plat_fourcc id;            // the chunk's id; what to look for with PLAT_RIFF_FINDCHUNK
    std::uint32_t size;        // data bytes as the file gives them (an odd size is followed by a pad byte);
                               // for RIFF and LIST the form type counts
    plat_fourcc form_type;     // RIFF and LIST: the form type; what to look for with FINDRIFF and FINDLIST
    std::uint32_t data_offset; // where the data starts in the source (for RIFF and LIST: at the form type)
};

enum : unsigned { PLAT_RIFF_FINDCHUNK = 0x10, PLAT_RIFF_FINDRIFF = 0x20, PLAT_RIFF_FINDLIST = 0x40 };
enum : int { PLAT_RIFF_SEEK_SET = 0, PLAT_RIFF_SEEK_CUR = 1, PLAT_RIFF_SEEK_END = 2 };

// Opens a file for reading, by path as given. Null on failure, with the result in *result (may be null).
plat_riff* plat_riff_open_file(const char* path, int* result);
// Reads a block of memory in place: it must stay valid until the source is closed.
plat_riff* plat_riff_open_memory(const void* data, std::size_t size, int* result);
int plat_riff_close(plat_riff* riff);

// Reads up to `count` bytes at the current position; fewer at the end of the source. Returns the
// bytes read, or -1 when the file cannot be read.
std::int64_t plat_riff_read(plat_riff* riff, void* destination, std::size_t count);
// The new position, or -1 (and no move) for a position outside 0 .. the source's size.
std::int64_t plat_riff_seek(plat_riff* riff, std::int64_t offset, int origin);
std::int64_t plat_riff_size(plat_riff* riff);
// Bytes of the chunk's data from the current position on (0 when the position is outside it).
std::uint32_t plat_riff_chunk_left(plat_riff* riff, const plat_riff_chunk* chunk);

// Reads the chunk header at the current position into *chunk and moves to its data (past the form
// type of a RIFF or LIST chunk). With a find flag, passes over the chunks that do not match
// (chunk->id for FINDCHUNK, RIFF or LIST with chunk->form_type for the others) until one does.
// The search stays inside `parent` (a chunk descended into before; null: the whole source), and every
// chunk it meets must fit in the parent and in the source.
int plat_riff_descend(plat_riff* riff, plat_riff_chunk* chunk, const plat_riff_chunk* parent, unsigned flags);
// Moves past the end of a chunk descended into before, and past its pad byte when its size is odd.
int plat_riff_ascend(plat_riff* riff, const plat_riff_chunk* chunk);

// A WAVE file's format record and where its sample data lies.
struct plat_riff_wave {
    std::uint16_t format_tag;
    std::uint16_t channels;
    std::uint32_t samples_per_sec;
    std::uint32_t avg_bytes_per_sec;
    std::uint16_t block_align;
    std::uint16_t bits_per_sample;
    plat_riff_chunk riff; // the RIFF WAVE chunk
    plat_riff_chunk fmt;  // the "fmt " chunk (16 bytes or more)
    plat_riff_chunk data; // the "data" chunk
};
// From the start of the source: descends into RIFF WAVE, reads the first 16 bytes of "fmt ", finds
// "data" and leaves the position at its first byte. The format's values are not judged.
int plat_riff_read_wave(plat_riff* riff, plat_riff_wave* wave);
