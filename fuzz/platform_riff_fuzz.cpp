// Fuzz target of the RIFF reader: any bytes give chunks that lie inside their parents, or a clear error.
#include "win_riff.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Here start is where a child's header may begin, and end is one past the parent's last byte. For
// a RIFF chunk at byte 0 with size 36, the children get 12 and 44, so the first data_offset must
// be at least 20. The 64-bit sum keeps a huge size from wrapping below end.
void check_inside(const plat_riff_chunk& c, std::uint64_t start, std::uint64_t end)
{
    if (c.data_offset < start + 8 || std::uint64_t(c.data_offset) + c.size > end)
        std::abort();
}

// Walks every chunk of a form, down to a few levels, reading each one whole.
void walk(plat_riff* r, const plat_riff_chunk* parent, std::uint64_t start, std::uint64_t end, int depth)
{
    std::vector<std::uint8_t> buf;
    for (int n = 0; n < 256; ++n) {
        plat_riff_chunk c{};
        const int res = plat_riff_descend(r, &c, parent, 0);
        if (res != PLAT_RIFF_OK) {
            // Running out of chunks also ends here, so a failure code is normal, but it must be
            // negative and have a text.
            if (res > 0 || plat_riff_error_text(res) == nullptr)
                std::abort();
            return;
        }
        check_inside(c, start, end);
        if ((c.id == PLAT_FOURCC_RIFF || c.id == PLAT_FOURCC_LIST) && depth < 4) {
            // The children start after the four-byte form type, which counts towards c.size.
            walk(r, &c, c.data_offset + 4, std::uint64_t(c.data_offset) + c.size, depth + 1);
        } else {
            const std::uint32_t left = plat_riff_chunk_left(r, &c);
            if (left > c.size)
                std::abort();
            buf.resize(left);
            if (plat_riff_read(r, buf.data(), left) != std::int64_t(left))
                std::abort();
        }
        // Moves past this chunk, also after its children were walked, so that the next descend
        // finds the sibling.
        if (plat_riff_ascend(r, &c) != PLAT_RIFF_OK)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int res = 1;
    plat_riff* r = plat_riff_open_memory(data, size, &res);
    if (!r || res != PLAT_RIFF_OK)
        std::abort();
    plat_riff_wave w{};
    if (plat_riff_read_wave(r, &w) == PLAT_RIFF_OK) {
        check_inside(w.fmt, w.riff.data_offset + 4, std::uint64_t(w.riff.data_offset) + w.riff.size);
        check_inside(w.data, w.riff.data_offset + 4, std::uint64_t(w.riff.data_offset) + w.riff.size);
        if (w.fmt.size < 16 || w.riff.form_type != PLAT_FOURCC_WAVE)
            std::abort();
        std::vector<std::uint8_t> samples(w.data.size);
        if (plat_riff_read(r, samples.data(), samples.size()) != std::int64_t(w.data.size))
            std::abort();
    }
    // Reading the wave moved the position; the walk has to begin at byte 0.
    plat_riff_seek(r, 0, PLAT_RIFF_SEEK_SET);
    walk(r, nullptr, 0, size, 0);
    plat_riff_close(r);
    return 0;
}
