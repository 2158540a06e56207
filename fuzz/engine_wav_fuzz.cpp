// Fuzz target of the WAV readers: the sample reader from memory and through the file layer and the stream's chunk reader.
#include "engine_fuzz_support.h"
#include "kx_sample.h"
#include "kx_wavstream.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    engine_fuzz::engine_session session(nullptr);
    engine_fuzz::write_file(engine_fuzz::scratch_dir() + "/s.wav", data, size);

    // A sample either reads whole, its data inside the file, or is refused holding nothing: from memory,
    // then the same bytes through the file layer.
    kx_sample sample{};
    std::strcpy(sample.file_name, "s.wav");
    if (kx_wav_parse(&sample, data, size)) {
        if (!sample.data || sample.data_size == 0 || sample.data_size > size || sample.format != &sample.wave)
            std::abort();
        kx_mem_free(sample.data);
        sample.data = nullptr;
    } else if (sample.data) {
        std::abort();
    }
    if (kx_wav_read(&sample)) {
        if (!sample.data || sample.data_size == 0 || sample.data_size > size || sample.format != &sample.wave)
            std::abort();
        unsigned sum = 0;
        for (std::uint32_t i = 0; i < sample.data_size; ++i)
            sum += sample.data[i];
        if (sum == 0xFFFFFFFFu)
            std::abort();
        kx_mem_free(sample.data);
    } else if (sample.data) {
        std::abort();
    }
    if (kx_io_open_count() != 0)
        std::abort();

    std::uint32_t bytes = 0;
    dsnd_wave_format* format = nullptr;
    std::uint8_t* block = nullptr;
    if (kx_wav_load("s.wav", &bytes, &format, &block) == 0) {
        if (!format || !block || bytes > size)
            std::abort();
        kx_mem_free(block);
        kx_mem_free(format);
    } else if (format || block) {
        std::abort();
    }
    return 0;
}
