// Fuzz target of the S3M loader: any bytes are refused or load, and what loads plays a few hundred
// milliseconds in a format chosen by the input, leaving nothing behind.
#include "engine_fuzz_support.h"
#include "qmx.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void random_word(std::uint32_t* out) { *out = 0x2468ACE1u; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    engine_fuzz::engine_session session(nullptr);
    qmx_pool* music = qmx_pool_create();
    if (!music || qmx_init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, random_word) ||
        qmx_set_format(16, 1, 1, 0, 0, 8, 360))
        std::abort();
    if (qmx_module* module = qmx_load_s3m_memory(data, size, 2, music)) {
        qmx_set_module_slot(0, module);
        if (qmx_play_slot(0) == 0) {
            qmx_reset_playback();
            // The last byte picks the output format and the interpolation grade.
            const std::uint8_t pick = size ? data[size - 1] : 0;
            const std::uint8_t mode = std::uint8_t((pick & 0x73) | ((pick >> 2) % 3) << 2);
            qmx_set_params(0x20000, pick & 0x80 ? 22050 : 44100, mode, 3, 0, 0, 0x100, 0x80);
            std::vector<std::uint8_t> out(4410 * 4 + 16, 0);
            for (int block = 0; block < 3; ++block)
                qmx_mix(out.data(), 4410 * 4);
        }
        qmx_stop();
        qmx_free_module(0, music);
    }
    qmx_free_buffers();
    if (qmx_pool_used(music) != 0 || !qmx_pool_release(music) || !qmx_shutdown())
        std::abort();
    return 0;
}
