// One whole frame of the game as the program draws it at 640 x 480: background, stars, planets, the board
// world with every play cell a block, the overlays, and the view converted into the screen's depth and
// presented, in a window (argument 0, the desktop's depth) and in full screen at 640 x 480 x 32 (argument 1).
// The program runs on its generated data (dummy video and audio drivers unless SDL_VIDEODRIVER says
// otherwise); the frames are timed from its pass hook while a demonstration shows, the scene moving on
// between them as in the game. Beside it the floor: a memset of the view's bytes.
#include "app_files.h"
#include "app_main.h"
#include "b3d_raster.h"
#include "kx_dsp_internal.h"
#include "play_demos.h"
#include "play_host.h"
#include "play_menu.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "rules_world.h"
#include "scene.h"
#include "win_queue.h"
#include "win_window.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

benchmark::State* g_state = nullptr;
int g_switched_at = -1;
bool g_measured = false;
bool g_fullscreen = false;
std::string g_label, g_refusal;

// Past its level start, so that the camera has come to the board as in play.
bool demonstration_shows()
{
    return demo.playback && demo.steps > 0 && !demo.finished && attract.still_board_timer <= 0 &&
           App_Animation_State() == 0 && !menu.open && !game.level_start_phase;
}

void on_pass(int pass)
{
    if (pass > 200000)
        plat_post_quit_message(1); // the demonstration never showed
    if (g_measured || !demonstration_shows() || !kx_dsp_g.window)
        return;
    if (g_switched_at < 0) {
        g_switched_at = pass;
        if (!g_fullscreen) {
            // The view grown to 640 x 480 as a larger window makes it; the window's surface has the desktop's depth.
            const kx_bitmap* v = App_View();
            kx_dsp_resize(&kx_dsp_g.view, 640 - v->buffer_width, 480 - v->buffer_height, nullptr);
            return;
        }
        // Full screen at 640 x 480 x 32 as the player gets it: "256 Colors" off, full screen, and that
        // resolution from the menu; the view takes the mode's size.
        const int index = kx_dsp_find_mode(640, 480, 32);
        if (index < 0) {
            g_refusal = "no 640 x 480 x 32 mode among the " + std::to_string(kx_dsp_g.mode_count) + " offered";
            plat_post_message(kx_dsp_g.window, PLAT_WM_CLOSE, 0, 0);
            g_measured = true;
            return;
        }
        kx_dsp_g.colours256 = 0;
        kx_dsp_g.fullscreen = 1;
        kx_dsp_change_mode(index);
        const kx_bitmap* v = App_View();
        kx_dsp_resize(&kx_dsp_g.view, 640 - v->buffer_width, 480 - v->buffer_height, &kx_dsp_g.full_rect);
        return;
    }
    if (pass < g_switched_at + 20) // a few frames at the new size first
        return;
    for (int r = 0; r < PLAY_ROWS; ++r)
        for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c)
            game.board.cell[r][c] = static_cast<std::int16_t>(1 + (r + c) % 7);
    Cell_Objects_Update();
    const kx_bitmap* view = App_View();
    const kx_video_mode& mode = kx_dsp_g.modes[kx_dsp_g.fullscreen ? kx_dsp_g.current : kx_dsp_g.desktop];
    g_label = "view " + std::to_string(view->buffer_width) + "x" + std::to_string(view->buffer_height) + ", screen " +
              std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" + std::to_string(mode.depth) +
              (kx_dsp_g.fullscreen ? " full screen" : " window");
    // The same frames in every run: stars and planets start afresh from a fixed seed, the credits from their
    // restart, and each frame the scene moves on by one game step as between two frames of the game, so the
    // stars and planets fly through all their depths during the run.
    if (Scene_Stars() && Scene_Planets()) {
        std::memset(Scene_Stars(), 0, sizeof(Star_Record) * SCENE_STARS);
        std::memset(Scene_Planets(), 0, sizeof(Star_Record) * SCENE_PLANETS);
    }
    Scene_Set_Credit_Scroll(-150.0f);
    const double dt = game.dt; // the main loop's step time
    std::srand(20260101);
    const std::uint64_t pixels_before = Raster_Pixel_Count;
    for (auto _ : *g_state) {
        Render_Scene();
        Draw_Overlays(1.0f);
        Screen_Update();
        kx_dsp_present();
        Scene_Step(dt);
    }
    // The same for every run: what the rasterisers wrote per frame.
    g_state->counters["raster_pixels"] =
        static_cast<double>(Raster_Pixel_Count - pixels_before) / static_cast<double>(g_state->iterations());
    g_measured = true;
    plat_post_message(kx_dsp_g.window, PLAT_WM_CLOSE, 0, 0);
}

void WholeFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char pattern[] = "/tmp/kxwholeframe.XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    const std::filesystem::path data(KXFALROK_DATA_DIR), old_dir = std::filesystem::current_path();
    std::filesystem::create_directories(dir / "DATA");
    std::filesystem::copy_file(data / app_files::kResourceFile, dir / app_files::kResourceFile);
    std::ifstream in(data / "DATA" / "TEXTS.TXT", std::ios::binary);
    std::string texts((std::istreambuf_iterator<char>(in)), {});
    const std::string key = "Class=KxfalrokMainWindow";
    static int serial = 0; // a class stays taken for as long as the process runs
    if (const std::size_t at = texts.find(key); at != std::string::npos)
        texts.replace(at, key.size(), "Class=KxWholeFrame" + std::to_string(getpid()) + "_" + std::to_string(++serial));
    std::ofstream(dir / "DATA" / "TEXTS.TXT", std::ios::binary) << texts;
    std::filesystem::current_path(dir);

    g_state = &state;
    g_switched_at = -1;
    g_measured = false;
    g_fullscreen = state.range(0) != 0;
    g_refusal.clear();
    App_Set_Pass_Hook(on_pass);
    attract.next_entry = 0; // every run times the first demonstration of the attract list
    WinMain(nullptr, nullptr, "", PLAT_SW_SHOWNORMAL);
    App_Set_Pass_Hook(nullptr);
    plat_flush_messages();
    std::filesystem::current_path(old_dir);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!g_measured) {
        state.SkipWithError("the program ended before a demonstration showed");
        return;
    }
    if (!g_refusal.empty()) {
        state.SkipWithError(g_refusal.c_str());
        return;
    }
    state.SetLabel(g_label);
}
// Argument 0: a window; 1: full screen.
BENCHMARK(WholeFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The floor: a memset of a 640 x 480 view.
void MemsetView(benchmark::State& state)
{
    std::vector<std::uint8_t> view(640u * 480u);
    std::uint8_t value = 0;
    for (auto _ : state) {
        std::memset(view.data(), ++value, view.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * view.size()));
}
BENCHMARK(MemsetView)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
