// Benchmarks of the display: the view converted into a locked surface per depth and size, and PCX decoding.
#include "kx_bitmap.h"
#include "kx_dsp.h"
#include "kx_dsp_internal.h"
#include "kx_error.h"
#include "kx_list.h"
#include "kx_mem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times two paths through the display code: 8-bit view pixels converted into a surface of 16, 24
// or 32 bits, and a PCX picture decoded from memory. Both build their input before the timed loop,
// so file access and set-up stay out of the figures. The conversion writes into a plain vector
// described as a surface, so no window or display is started.
const int kSizes[][2] = {{320, 200}, {640, 480}, {1024, 768}};

void ConvertView(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    const int w = kSizes[state.range(1)][0], h = kSizes[state.range(1)][1];
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 31 + i / 7);
    const kx_bitmap view{0,
                         0,
                         static_cast<std::int16_t>(w),
                         static_cast<std::int16_t>(h),
                         static_cast<std::int16_t>(w),
                         static_cast<std::int16_t>(h),
                         nullptr,
                         pixels.data()};
    dd_surface_desc desc{};
    desc.width = w;
    desc.height = h;
    // Rounds the row's bytes up to a multiple of 8: 321 pixels at 24 bits would give 963, then
    // 968. The widths in kSizes already fit, as 320 gives 960, so their rows carry no padding.
    desc.pitch = (w * bits / 8 + 7) & ~7;
    // 16 bits packs red, green and blue as 5-6-5; 24 and 32 bits share the same masks and differ
    // in bytes per pixel.
    desc.format = bits == 16 ? dd_pixel_format{DD_PF_RGB, 16, 0xF800, 0x07E0, 0x001F}
                             : dd_pixel_format{DD_PF_RGB, bits, 0xFF0000, 0xFF00, 0xFF};
    std::vector<std::uint8_t> surface(static_cast<std::size_t>(desc.pitch) * static_cast<std::size_t>(h));
    desc.pixels = surface.data();
    kx_pix_select(&desc.format);
    std::uint8_t palette[768];
    for (int i = 0; i < 768; ++i)
        palette[i] = static_cast<std::uint8_t>(i * 5);
    kx_pix_set_palette(palette);
    for (auto _ : state) {
        kx_pix_copy_view(&desc, &view);
        benchmark::ClobberMemory();
    }
    // Counts bytes written to the surface, not view pixels read, so rates at different depths
    // compare as memory throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * w * h * (bits / 8));
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bits));
}
BENCHMARK(ConvertView)->ArgsProduct({{16, 24, 32}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// A 640 x 480 picture of short runs and single bytes, as drawn art is.
std::vector<std::uint8_t> sample_pcx()
{
    const int w = 640, h = 480;
    kx_bitmap source{0, 0, w, h, w, h, nullptr, nullptr};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h));
    // In rows where y is a multiple of 7 the last term is 0 and x / 3 gives runs of three; row 1
    // starts 0, 1, 2, 4, 5, 6, with no runs.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y * w + x)] =
                static_cast<std::uint8_t>((x / 3 + y / 5 + (x * y) % 7) & 0xFF);
    source.pixels = pixels.data();
    const char* path = "/tmp/engine_display_bench.pcx";
    kx_pcx_save(&source, path, nullptr);
    std::FILE* f = std::fopen(path, "rb");
    std::vector<std::uint8_t> file;
    int c;
    // c is an int so that a 0xFF byte stays distinct from EOF. If the file did not open, the
    // result is empty.
    while (f && (c = std::fgetc(f)) != EOF)
        file.push_back(static_cast<std::uint8_t>(c));
    if (f)
        std::fclose(f);
    std::remove(path);
    return file;
}

void DecodePcx(benchmark::State& state)
{
    kx_module_config quiet{0};
    kx_error_init(&quiet);
    kx_list_init(&quiet);
    kx_mem_init(&quiet);
    const std::vector<std::uint8_t> file = sample_pcx();
    for (auto _ : state) {
        kx_bitmap b;
        kx_pcx_decode(&b, file.data(), file.size(), KX_PCX_PALETTE);
        benchmark::DoNotOptimize(b.pixels);
        // Each pass decodes into a new bitmap, so its release is part of the measured time.
        kx_bitmap_free(&b);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 640 * 480);
    kx_mem_shutdown();
    kx_list_shutdown();
    kx_error_shutdown();
}
BENCHMARK(DecodePcx)->Unit(benchmark::kMicrosecond);

} // namespace
