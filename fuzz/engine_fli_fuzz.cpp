// Fuzz target of the FLI/FLC player: any bytes are refused or play every frame inside the data, leaving nothing.
#include "engine_fuzz_support.h"
#include "kx_bytes.h"
#include "kx_fli.h"

#include <cstdint>
#include <cstring>

namespace {

// Every frame once and the loop back to the first; the frame and the palette must stay readable.
void play(kx_fli& fli)
{
    for (int i = 0; i <= fli.frame_count && i < 64; ++i)
        kx_fli_next_frame(&fli, 1);
    unsigned sum = 0;
    for (std::uint32_t i = 0; i < fli.frame_size; ++i)
        sum += fli.frame_buffer[i];
    for (int i = 0; i < KX_PALETTE_SIZE; ++i)
        sum += fli.palette[i];
    if (fli.frame_index > fli.frame_count + 1u || fli.current_chunk < fli.file_data ||
        fli.current_chunk > fli.file_data + fli.data_size || sum == 0xFFFFFFFFu)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Huge frames only make the run slow: their sizes are checked before anything is allocated.
    if (size >= 12 && std::uint32_t(kx_get_le16(data + 8)) * kx_get_le16(data + 10) > (1u << 20))
        return -1;
    engine_fuzz::engine_session session(nullptr);
    kx_fli fli;
    if (kx_fli_open_memory(&fli, data, size, "mem.fli")) {
        // Frame buffer and palette are not cleared by opening.
        kx_fli_clear(&fli);
        std::memset(fli.palette, 0, KX_PALETTE_SIZE);
        play(fli);
        kx_fli_free(&fli);
    } else if (fli.frame_buffer || fli.file_data || fli.palette || fli.file_name) {
        std::abort();
    }
    engine_fuzz::write_file(engine_fuzz::scratch_dir() + "/anim.flc", data, size);
    if (kx_fli_open(&fli, "anim.flc", 2)) {
        kx_fli_clear(&fli);
        std::memset(fli.palette, 0, KX_PALETTE_SIZE);
        play(fli);
        kx_fli_free(&fli);
    }
    return 0;
}
