// Benchmarks of the board engine: whole frames of the game's board level with a full board, the fillers
// alone, and the background; each beside a memset of the same frame, the floor of any frame.
#include "b3d_error.h"
#include "b3d_image.h"
#include "b3d_model.h"
#include "b3d_raster.h"
#include "b3d_render.h"
#include "b3d_render_frame.h"
#include "kx_error.h"
#include "kx_io.h"
#include "kx_list.h"
#include "kx_mem.h"
#include "kx_str.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int kSizes[][2] = {{320, 200}, {640, 480}, {800, 600}, {1024, 768}};

// The engine started once, in the generated data's directory, as the game starts it.
struct Session {
    Session()
    {
        static kx_module_config quiet{0};
        static kx_io_config io{0, "3DFALRO.DAT", nullptr, KXFALROK_DATA_DIR};
        kx_error_init(&quiet);
        kx_list_init(&quiet);
        kx_mem_init(&quiet);
        kx_str_init(&quiet);
        kx_io_init(&io);
        Fatal_Error_Set_Reporter([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    }
};

// A board full of blocks, as in a game near its end.
int full_board(int row, int column) { return 1 + (row * 10 + column) % 17; }

Board_Scene& scene_at(int width, int height)
{
    static Session session;
    static Board_Scene scene;
    static bool loaded = false;
    if (!loaded) {
        if (!Board_Scene_Load(scene, "level\\falrok.def", "level\\falrok.map", width, height))
            std::abort();
        Board_Scene_Fill(full_board);
        loaded = true;
    }
    if (scene.width != width || scene.height != height) {
        scene.width = width;
        scene.height = height;
        scene.frame.assign(static_cast<std::size_t>(width * height), 0);
        Set_View_Size(height - 1, width - 1);
    }
    return scene;
}

void report(benchmark::State& state, double pixels_per_frame, std::uint64_t written)
{
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_pixels"] = pixels_per_frame;
    state.counters["overdraw"] = static_cast<double>(written) / frames / pixels_per_frame;
    state.counters["ns_per_pixel_written"] =
        benchmark::Counter(static_cast<double>(written), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<std::int64_t>(frames * pixels_per_frame));
}

// Times one drawing into a frame of w x h as the target and reports the pixels it wrote. setup runs once the
// scene is loaded and returns the drawing.
template <class Setup> void time_draw(benchmark::State& state, int w, int h, Setup setup)
{
    Board_Scene& scene = scene_at(w, h);
    Render_Target = scene.frame.data();
    const auto draw = setup();
    Raster_Pixel_Count = 0;
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(scene.frame.data());
    }
    report(state, static_cast<double>(w) * h, Raster_Pixel_Count);
    Render_Target = nullptr;
}

// range(0) 1: the shading table's row 12 over what is drawn; 0: no shading.
const std::uint8_t* shade_row(const benchmark::State& state)
{
    return state.range(0) ? Transparency_Tables[SHADING_TABLE] + 12 * 256 : nullptr;
}

void FrameMemset(benchmark::State& state)
{
    const int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(w * h));
    for (auto _ : state) {
        std::memset(frame.data(), static_cast<int>(state.iterations() & 0xFF), frame.size());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * w * h);
}
BENCHMARK(FrameMemset)->DenseRange(0, 3);

// Background and world, the game's whole frame of the board.
void WholeFrame(benchmark::State& state)
{
    const int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
    Board_Scene& scene = scene_at(w, h);
    Raster_Pixel_Count = 0;
    for (auto _ : state) {
        Board_Scene_Draw(scene, kBoardCameraX, kBoardCameraY, kBoardCameraZ);
        benchmark::DoNotOptimize(scene.frame.data());
    }
    report(state, static_cast<double>(w) * h,
           Raster_Pixel_Count + static_cast<std::uint64_t>(state.iterations()) * w * h);
}
BENCHMARK(WholeFrame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void RenderWorld(benchmark::State& state)
{
    const int w = kSizes[state.range(0)][0], h = kSizes[state.range(0)][1];
    time_draw(state, w, h, [] { return [] { Render_World(kBoardCameraX, kBoardCameraY, kBoardCameraZ, 0); }; });
}
BENCHMARK(RenderWorld)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void DrawBackground(benchmark::State& state)
{
    Board_Scene& scene = scene_at(640, 480);
    Render_Target = scene.frame.data();
    for (auto _ : state) {
        Draw_Background(kBoardCameraX, kBoardCameraY);
        benchmark::DoNotOptimize(scene.frame.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 640 * 480);
    Render_Target = nullptr;
}
BENCHMARK(DrawBackground)->Unit(benchmark::kMicrosecond);

// A floor trapezoid covering most of a 640 x 480 frame: 400 rows, 200 to 600 pixels wide.
void FillFloorQuad(benchmark::State& state)
{
    time_draw(state, 640, 480, [&] {
        const std::uint8_t* texture = Tile_Buffer + bitmap_index[0].tile_offset;
        const std::uint8_t* row = shade_row(state);
        return [=] { Fill_Floor_Quad(220, 20, 420, 620, 40, 439, 20000, 5000, 0, 31 << 16, texture, 1, row); };
    });
}
BENCHMARK(FillFloorQuad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A wall trapezoid 600 columns wide, 300 to 100 rows tall.
void FillWallQuad(benchmark::State& state)
{
    time_draw(state, 640, 480, [&] {
        const Bitmap_Entry& wall = bitmap_index[41];
        const std::uint8_t* texture = Tile_Buffer + wall.tile_offset;
        const std::uint8_t* row = shade_row(state);
        return [=] {
            Fill_Wall_Quad(90, 190, 390, 290, 20, 619, 20, 60, 0, 31 << 16, 300, 100, texture, 1, 0, 0, 0, row, 1);
        };
    });
}
BENCHMARK(FillWallQuad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One block object drawn large: about 200 x 300 pixels.
void DrawWorldSprite(benchmark::State& state)
{
    time_draw(state, 640, 480, [&] {
        const std::int16_t block = static_cast<std::int16_t>(object_count - 5);
        const World_Object& o = objects[block];
        const std::uint8_t* row = shade_row(state);
        Object_Shading_On = 1;
        return [=, &o] { Draw_World_Sprite(block, o.x, o.y + 1.5, o.z + 6, -1000, 1000, 999, -999, row); };
    });
}
BENCHMARK(DrawWorldSprite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
