// Benchmarks of the engine's WAV readers: one second of CD-quality sound read through the file layer.
#include "kx_bytes.h"
#include "kx_error.h"
#include "kx_io.h"
#include "kx_list.h"
#include "kx_mem.h"
#include "kx_sample.h"
#include "kx_str.h"
#include "kx_wavstream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Times the engine's two WAV readers on the same one-second file, so their figures can be
// compared. A wav_session starts the engine's modules, makes a directory the base of the file
// layer and writes one.wav there, which is why the benchmarks can open it by its bare name. Each
// benchmark creates its session before the timed loop and frees what the reader handed over on
// every pass, before the session shuts the modules down.
struct wav_session {
    kx_module_config quiet{0};
    kx_io_config io{0, nullptr, nullptr, nullptr};
    std::string dir;

    wav_session()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kxbench.XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string(".");
        // Points into dir's own storage, so dir must not change while io is in use.
        io.base_dir = dir.c_str();
        kx_error_init(&quiet);
        kx_list_init(&quiet);
        kx_mem_init(&quiet);
        kx_str_init(&quiet);
        kx_io_init(&io);
        // 44100 Hz, 16-bit stereo, one second.
        const std::uint32_t bytes = 176400;
        kx_byte_writer file;
        // The header announces the same byte count that fill then appends: 44100 frames x 2
        // channels x 2 bytes = 176400.
        kx_put_wav_header(file, 2, 44100, 16, bytes).fill(bytes, 0x11);
        std::FILE* out = std::fopen((dir + "/one.wav").c_str(), "wb");
        if (out) {
            std::fwrite(file.data(), 1, file.size(), out);
            std::fclose(out);
        }
    }
    ~wav_session()
    {
        kx_io_shutdown();
        kx_str_shutdown();
        kx_mem_shutdown();
        kx_list_shutdown();
        kx_error_shutdown();
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
};

void SampleReadOneSecond(benchmark::State& state)
{
    wav_session session;
    for (auto _ : state) {
        kx_sample sample{};
        std::strcpy(sample.file_name, "one.wav");
        // Success is nonzero here, while kx_wav_load below returns 0 for it.
        if (!kx_wav_read(&sample))
            state.SkipWithError("the sample did not read");
        benchmark::DoNotOptimize(sample.data);
        kx_mem_free(sample.data);
    }
    state.SetBytesProcessed(state.iterations() * 176400);
}
BENCHMARK(SampleReadOneSecond);

void ChunkReaderLoadOneSecond(benchmark::State& state)
{
    wav_session session;
    for (auto _ : state) {
        std::uint32_t size = 0;
        dsnd_wave_format* format = nullptr;
        std::uint8_t* data = nullptr;
        if (kx_wav_load("one.wav", &size, &format, &data) != 0)
            state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(data);
        // The sound and its format are separate blocks, and the caller has to free both.
        kx_mem_free(data);
        kx_mem_free(format);
    }
    state.SetBytesProcessed(state.iterations() * 176400);
}
BENCHMARK(ChunkReaderLoadOneSecond);

} // namespace
