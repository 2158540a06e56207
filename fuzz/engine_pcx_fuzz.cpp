// Fuzz target of the engine's PCX reader: any bytes either load as a whole picture or are refused, leaving nothing.
#include "engine_fuzz_support.h"
#include "kx_bitmap.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    engine_fuzz::engine_session session(nullptr);
    kx_bitmap bitmap;
    if (kx_pcx_decode(&bitmap, data, size, KX_PCX_PALETTE)) {
        // Every pixel of the buffer is there to be read.
        unsigned sum = 0;
        for (long i = 0; i < static_cast<long>(bitmap.buffer_width) * bitmap.buffer_height; ++i)
            sum += bitmap.pixels[i];
        if (!bitmap.palette || bitmap.buffer_width <= 0 || bitmap.buffer_height <= 0 || sum == 0xFFFFFFFFu)
            std::abort();
        kx_bitmap_free(&bitmap);
    } else if (bitmap.pixels || bitmap.palette) {
        std::abort();
    }
    // The same bytes as a file through the file layer.
    engine_fuzz::write_file(engine_fuzz::scratch_dir() + "/pic.pcx", data, size);
    if (kx_pcx_load(&bitmap, "pic.pcx", 0))
        kx_bitmap_free(&bitmap);
    return 0;
}
