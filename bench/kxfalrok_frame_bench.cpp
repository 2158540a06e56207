// What one frame of the display costs the program: the view drawn into the back surface and presented, in
// a window and in full screen, when nothing in it changed and when every pixel did. Beside them the floor:
// a copy of the view's bytes.
#include "kx_bitmap.h"
#include "kx_display_setup.h"
#include "kx_dsp.h"
#include "kx_dsp_internal.h"
#include "kx_error.h"
#include "kx_input.h"
#include "kx_io.h"
#include "kx_list.h"
#include "kx_mem.h"
#include "kx_str.h"
#include "win_queue.h"
#include "win_window.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The display started as the program starts it, on SDL's dummy driver, in a directory of its own.
struct display : kx_display_setup {
    kx_module_config quiet{0};
    kx_io_config io{};
    std::string dir;
    kx_dsp_language languages[2] = {{"English", "eng", 1}, {nullptr, nullptr, 0}};
    kx_inp_config input{};
    kx_video_mode mode{};
    kx_bitmap view{};
    kx_dsp_start_config start{};
    static inline int serial = 0; // a class stays claimed for as long as the process runs
    std::string class_name = "kxframebench" + std::to_string(getpid()) + "_" + std::to_string(++serial);

    explicit display(bool full)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        char pattern[] = "/tmp/kxframebench.XXXXXX";
        dir = mkdtemp(pattern);
        kx_error_init(&quiet);
        kx_list_init(&quiet);
        kx_mem_init(&quiet);
        kx_str_init(&quiet);
        io = kx_io_config{0, nullptr, "settings.ini", dir.c_str()};
        kx_io_init(&io);
        configure(class_name.c_str(), "Frame benchmark", languages);
        start.mode = &mode;
        start.view = &view;
        kx_dsp_init(&config);
        input.window = config.main_window;
        kx_inp_init(&input);
        plat_show_window(config.main_window, PLAT_SW_SHOW);
        kx_dsp_activate(1);
        kx_dsp_start(&start);
        if (full)
            kx_dsp_hires_fullscreen();
        plat_flush_messages();
    }
    ~display()
    {
        kx_dsp_shutdown();
        kx_inp_shutdown();
        if (plat_is_window(config.main_window))
            plat_destroy_window(config.main_window);
        plat_unregister_class(class_name.c_str());
        plat_flush_messages();
        kx_io_shutdown();
        kx_str_shutdown();
        kx_mem_shutdown();
        kx_list_shutdown();
        kx_error_shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// range(0): 0 window, 1 full screen 640 x 480; range(1): 0 an unchanged view, 1 every pixel changed.
void Frame(benchmark::State& state)
{
    display d(state.range(0) == 1);
    kx_bitmap& view = kx_dsp_g.view;
    const std::size_t bytes =
        static_cast<std::size_t>(view.buffer_width) * static_cast<std::size_t>(view.buffer_height);
    std::uint8_t value = 0;
    for (auto _ : state) {
        if (state.range(1) == 1)
            std::memset(view.pixels, ++value, bytes);
        kx_dsp_show_bitmap(&view, 0);
        kx_dsp_present();
    }
    state.SetLabel(std::string(state.range(0) ? "full screen " : "window ") + std::to_string(view.buffer_width) + "x" +
                   std::to_string(view.buffer_height) + (state.range(1) ? ", changed" : ", unchanged"));
}
BENCHMARK(Frame)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The floor: one copy of a view of the same sizes.
void CopyView(benchmark::State& state)
{
    const std::size_t bytes = state.range(0) ? 640u * 480u : 320u * 200u;
    std::vector<std::uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(CopyView)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
