// The program's start-up as a player sees it: from exec to the first frame of the first attract entry on
// the screen. Each iteration starts a fresh process (this binary again, in a child mode, so loading and
// linking count) that runs the real program on a copy of the generated data and reports through a pipe
// from the main loop's pass hook once a frame holding the entry's picture has been presented; the parent
// times exec -> report. Beside it the floor, in the same run: the same child that only brings up the
// display module's window as the program does and presents one frame.
//
// Dummy SDL drivers unless the environment chooses others (SDL_VIDEODRIVER=x11 with DISPLAY for a real
// screen). `kxfalrok_startup_bench --trace window|full` starts the program once and prints each start-up
// step with its time since exec.
#include "app_files.h"
#include "app_main.h"
#include "app_menu_res.h"
#include "dx_video.h"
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
#include "kx_strfile.h"
#include "win_queue.h"
#include "win_types.h"
#include "win_window.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char kChildFlag[] = "--startup-child";
constexpr int kTimeoutMs = 20000; // a start that takes this long has hung

std::int64_t now_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// What a child sends once its frame is on the screen.
struct Report {
    std::int64_t at_ns; // CLOCK_MONOTONIC, shared by the parent
    std::int32_t width, height, depth, fullscreen;
};

// ---------------------------------------------------------------- the child

int g_report_fd = -1;
std::int64_t g_exec_ns = 0;
int g_presents_seen = -1;
bool g_reported = false;

int presents()
{
    int shown = 0;
    dd_test_present_counts(&shown, nullptr);
    return shown;
}

void send_report()
{
    Report r{now_ns(), 0, 0, 0, 0};
    const int index = kx_dsp_g.fullscreen ? kx_dsp_g.current : kx_dsp_g.desktop;
    if (index >= 0 && index < kx_dsp_g.mode_count) {
        r.width = kx_dsp_g.modes[index].width;
        r.height = kx_dsp_g.modes[index].height;
        r.depth = kx_dsp_g.modes[index].depth;
    }
    r.fullscreen = kx_dsp_g.fullscreen;
    if (write(g_report_fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r))
        std::perror("kxfalrok_startup_bench: report");
    close(g_report_fd);
    g_reported = true;
}

bool display_ready()
{
    const kx_dsp_config* c = kx_dsp_g.config;
    return App_Active() && c && c->ready && *c->ready;
}

// A pass starts right after the last one's drawing, so the hook sees what that pass put on the screen.
// An animation entry steps on every pass while the window is active and the display ready, and its first
// step draws and presents its first frame; any other entry draws a frame on a pass that finds ticks waiting.
bool g_frame_due = false;

void on_pass(int pass)
{
    if (g_reported)
        return;
    const int shown = presents();
    const bool animation_stepped = App_Animation_State() != 0 && display_ready();
    if (pass > 0 && shown != g_presents_seen && (animation_stepped || g_frame_due)) {
        send_report();
        plat_post_message(kx_dsp_g.window, PLAT_WM_CLOSE, 0, 0);
        return;
    }
    g_presents_seen = shown;
    g_frame_due = App_Animation_State() == 0 && display_ready() && App_Tick_Count() != 0;
}

void print_step(const char* step)
{
    std::fprintf(stderr, "%9.1f ms  %s\n", static_cast<double>(now_ns() - g_exec_ns) / 1e6, step);
}

int run_program(bool trace)
{
    App_Set_Pass_Hook(on_pass);
    if (trace)
        App_Set_Trace(print_step);
    const int code = WinMain(nullptr, nullptr, "", PLAT_SW_SHOWNORMAL);
    if (trace)
        print_step("ended");
    return App_Start_Failed() ? 1 : code;
}

// The program's window alone: the engine's base, the file layer on the same data and settings, the display
// module configured as the program configures it, started, shown, and one frame presented.
int run_window(bool trace)
{
    kx_module_config quiet{0};
    kx_error_init(&quiet);
    kx_list_init(&quiet);
    kx_mem_init(&quiet);
    kx_str_init(&quiet);
    char resource[] = "3DFALRO.DAT", settings[] = "KXFALROK.INI";
    kx_io_config io{0, resource, settings, nullptr};
    kx_io_init(&io);
    char title[30] = "Kxfalrok 3D", class_name[30] = "";
    kx_io_get_string("Application", "Class", class_name, sizeof class_name, app_files::kTextsFile);
    const kx_dsp_language languages[] = {{"English", "eng", 1}, {nullptr, nullptr, 0}};
    kx_display_setup setup;
    setup.configure(class_name, title, languages);
    kx_dsp_config& config = setup.config;
    config.second_name = app_menu_resource_name;
    config.all_modes_first_pos = 2;
    kx_video_mode mode{};
    kx_bitmap view{};
    kx_dsp_start_config start{0, &mode, &view, nullptr, 1, 1};
    if (trace)
        print_step("start kx_dsp");
    if (!kx_dsp_init(&config)) {
        std::fprintf(stderr, "kxfalrok_startup_bench: the display module did not start\n");
        return 1;
    }
    kx_inp_config input{0, 0, config.main_window};
    kx_inp_init(&input);
    if (trace)
        print_step("start display");
    const int started = kx_dsp_start(&start);
    if (trace)
        print_step("show window");
    plat_show_window(config.main_window, PLAT_SW_SHOWNORMAL);
    std::uint8_t palette[KX_PALETTE_SIZE];
    for (int i = 0; i < 256; ++i)
        palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<std::uint8_t>(i / 4);
    kx_pal_set(palette);
    const int before = presents();
    plat_msg msg{};
    for (int tries = 0; started && view.pixels && tries < 100000 && !g_reported; ++tries) {
        while (plat_peek_message(&msg, nullptr, 0, 0, PLAT_PM_REMOVE)) {
            plat_translate_message(&msg);
            plat_dispatch_message(&msg);
        }
        std::memset(view.pixels, 200, static_cast<std::size_t>(view.buffer_width) * view.buffer_height);
        kx_dsp_show_bitmap(&view, 0);
        kx_dsp_present();
        if (presents() != before)
            send_report();
    }
    if (trace)
        print_step(g_reported ? "presented" : "nothing presented");
    kx_dsp_shutdown();
    kx_inp_shutdown();
    if (plat_is_window(config.main_window))
        plat_destroy_window(config.main_window);
    plat_flush_messages();
    kx_io_shutdown();
    kx_str_shutdown();
    kx_mem_shutdown();
    kx_list_shutdown();
    kx_error_shutdown();
    return g_reported ? 0 : 1;
}

// argv: flag, "program" or "window", run directory, report descriptor, exec time, trace 0 or 1.
int child_main(int argc, char** argv)
{
    if (argc != 7 || chdir(argv[3]) != 0) {
        std::fprintf(stderr, "kxfalrok_startup_bench: bad child arguments\n");
        return 2;
    }
    g_report_fd = std::atoi(argv[4]);
    g_exec_ns = std::atoll(argv[5]);
    const bool trace = std::strcmp(argv[6], "1") == 0;
    if (trace)
        print_step("child main");
    return std::strcmp(argv[2], "window") == 0 ? run_window(trace) : run_program(trace);
}

// ---------------------------------------------------------------- the parent

void set_default_drivers()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// A copy of the generated data in a directory of its own, the program left out; before each start the
// texts name a window class no other process holds and the settings say window or full screen.
struct Run_Dir {
    fs::path dir;
    int serial = 0;

    Run_Dir()
    {
        char pattern[] = "/tmp/kxstartup.XXXXXX";
        if (!mkdtemp(pattern))
            return;
        dir = pattern;
        const fs::path data(KXFALROK_DATA_DIR);
        for (const fs::directory_entry& e : fs::directory_iterator(data)) {
            const std::string name = e.path().filename().string();
            if (name == "kxfalrok" || name == app_files::kSettingsFile)
                continue;
            fs::copy(e.path(), dir / name, fs::copy_options::recursive);
        }
    }
    ~Run_Dir()
    {
        std::error_code ec;
        if (!dir.empty())
            fs::remove_all(dir, ec);
    }
    bool usable() const { return !dir.empty() && fs::is_regular_file(dir / app_files::kResourceFile); }

    void prepare(bool full)
    {
        const fs::path texts_path = dir / "DATA" / "TEXTS.TXT";
        std::ifstream in(fs::path(KXFALROK_DATA_DIR) / "DATA" / "TEXTS.TXT", std::ios::binary);
        std::string texts((std::istreambuf_iterator<char>(in)), {});
        const std::string key = "Class=KxfalrokMainWindow";
        if (const std::size_t at = texts.find(key); at != std::string::npos)
            texts.replace(at, key.size(), "Class=KxStart" + std::to_string(getpid()) + "_" + std::to_string(++serial));
        std::ofstream(texts_path, std::ios::binary) << texts;
        // A first start has no settings file; full screen is what the program keeps after a run in it.
        std::error_code ec;
        fs::remove(dir / app_files::kSettingsFile, ec);
        if (full)
            std::ofstream(dir / app_files::kSettingsFile, std::ios::binary) << "[Display]\r\nFullscreen=1\r\n";
    }
};

struct Outcome {
    bool ok = false;
    std::string error;
    std::int64_t exec_ns = 0;
    Report report{};
};

// Starts one child and waits for its report and its end.
Outcome start_child(const Run_Dir& run, const char* mode, bool trace)
{
    Outcome out;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        out.error = "pipe";
        return out;
    }
    const int write_fd = fcntl(fds[1], F_DUPFD, 10); // inherited: no close-on-exec
    close(fds[1]);
    std::vector<char> self(4096);
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0 || write_fd < 0) {
        out.error = "no path to this program";
        close(fds[0]);
        if (write_fd >= 0)
            close(write_fd);
        return out;
    }
    self[static_cast<std::size_t>(n)] = '\0';
    const std::string dir = run.dir.string(), fd_text = std::to_string(write_fd);
    out.exec_ns = now_ns();
    const std::string exec_text = std::to_string(out.exec_ns);
    char* argv[] = {self.data(),
                    const_cast<char*>(kChildFlag),
                    const_cast<char*>(mode),
                    const_cast<char*>(dir.c_str()),
                    const_cast<char*>(fd_text.c_str()),
                    const_cast<char*>(exec_text.c_str()),
                    const_cast<char*>(trace ? "1" : "0"),
                    nullptr};
    // A group of its own: what the child starts (a message box's helper) goes with it when it hangs.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.data(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    close(write_fd);
    if (spawned != 0) {
        out.error = "the child did not start";
        close(fds[0]);
        return out;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, kTimeoutMs);
    if (ready == 1 && read(fds[0], &out.report, sizeof out.report) == static_cast<ssize_t>(sizeof out.report))
        out.ok = true;
    else
        out.error = ready == 1 ? "the child ended before its first frame" : "no frame within 20 s";
    close(fds[0]);
    int status = 0;
    const std::int64_t deadline = now_ns() + std::int64_t{kTimeoutMs} * 1000000;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (now_ns() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            out.ok = false;
            out.error = "the child did not end";
            return out;
        }
        usleep(1000);
    }
    kill(-pid, SIGKILL); // anything of the group left behind
    if (out.ok && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        out.ok = false;
        out.error = "the child ended with an error";
    }
    return out;
}

std::string label_of(const Report& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "x" + std::to_string(r.depth) +
           (r.fullscreen ? " full screen" : " window");
}

// range(0): 0 a window (no settings file), 1 full screen (the settings say so).
void time_starts(benchmark::State& state, const char* mode)
{
    set_default_drivers();
    Run_Dir run;
    if (!run.usable()) {
        state.SkipWithError("the generated data could not be copied");
        return;
    }
    const bool full = state.range(0) == 1;
    std::string label;
    for (auto _ : state) {
        run.prepare(full);
        const Outcome o = start_child(run, mode, false);
        if (!o.ok) {
            state.SkipWithError(o.error.c_str());
            return;
        }
        state.SetIterationTime(static_cast<double>(o.report.at_ns - o.exec_ns) / 1e9);
        label = label_of(o.report);
    }
    state.SetLabel(label);
}

void FirstAttractFrame(benchmark::State& state) { time_starts(state, "program"); }
BENCHMARK(FirstAttractFrame)
    ->ArgName("full")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The floor: the program's window brought up by the display module and one frame presented.
void WindowAndOneFrame(benchmark::State& state) { time_starts(state, "window"); }
BENCHMARK(WindowAndOneFrame)
    ->ArgName("full")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int trace_main(int argc, char** argv)
{
    const bool full = argc > 2 && std::strcmp(argv[2], "full") == 0;
    const char* mode = argc > 3 && std::strcmp(argv[3], "window") == 0 ? "window" : "program";
    set_default_drivers();
    Run_Dir run;
    if (!run.usable()) {
        std::fprintf(stderr, "kxfalrok_startup_bench: the generated data could not be copied\n");
        return 1;
    }
    run.prepare(full);
    const Outcome o = start_child(run, mode, true);
    if (!o.ok) {
        std::fprintf(stderr, "kxfalrok_startup_bench: %s\n", o.error.c_str());
        return 1;
    }
    std::printf("%s: first frame %.1f ms after exec (%s)\n", mode,
                static_cast<double>(o.report.at_ns - o.exec_ns) / 1e6, label_of(o.report).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0)
        return child_main(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--trace") == 0)
        return trace_main(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
