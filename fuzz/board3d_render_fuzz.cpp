// Fuzz target of the renderer: a fuzzed .def and .map pair (two length bytes, the .def, then the .map; the
// pictures are fixtures) is loaded and drawn from a few cameras into a frame between canary bytes. The
// canaries, the textures and the sprite pictures must come out untouched, and nothing may stay allocated.
#include "b3d_image.h"
#include "b3d_level.h"
#include "b3d_model.h"
#include "b3d_raster.h"
#include "b3d_render.h"
#include "board3d_fuzz_support.h"

#include <cstdlib>
#include <vector>

namespace {

std::uint32_t checksum(const std::uint8_t* p, std::size_t n)
{
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

std::uint32_t pictures_checksum()
{
    std::uint32_t h = Tile_Buffer ? checksum(Tile_Buffer, static_cast<std::size_t>(Tile_Buffer_Size)) : 0;
    for (int i = 0; i < sprite_bitmap_count; ++i) {
        const Sprite_Bitmap_Entry& e = sprite_bitmap_index[i];
        if (e.owns_pixels && e.pixels)
            h ^= checksum(e.pixels, static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.height));
    }
    return h;
}

// Five tables: three blends, the smoothing table 1 among them, and a shading table with its identity row.
const std::vector<std::uint8_t>& tables()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> t(1 + 5 * 65536);
        t[0] = 5;
        for (int k = 0; k < 5; ++k)
            for (int i = 0; i < 65536; ++i)
                t[1 + static_cast<std::size_t>(k) * 65536 + static_cast<std::size_t>(i)] =
                    static_cast<std::uint8_t>(k == 4 && (i >> 8) == 15 ? i & 255 : (i * (k + 3)) >> 8);
        return t;
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t def_size = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    board3d_fuzz::write_pictures();
    const std::string& dir = engine_fuzz::scratch_dir();
    engine_fuzz::write_file(dir + "/render.def", data + 2, def_size);
    engine_fuzz::write_file(dir + "/render.map", data + 2 + def_size, size - 2 - def_size);
    engine_fuzz::engine_session session(nullptr);
    board3d_fuzz::quiet_errors();
    Engine_Params = Engine_Params_Block{};
    if (Load_Level("render.def", "render.map", 1) != LOAD_LEVEL_OK) {
        Free_Level();
        return 0;
    }
    Decode_Transparency_Tables(tables().data(), tables().size(), "tables");
    if (Init_3D_Engine()) {
        Cell_Shading_On = Object_Shading_On = 1;
        Fog_Start = 5;
        Engine_Params.sprite_smoothing = static_cast<std::uint8_t>(size & 1);
        Engine_Params.horizon_shift = static_cast<std::int32_t>(size % 7) * -20;
        Set_View_Size(47, 63);
        const std::uint32_t before = pictures_checksum();
        std::vector<std::uint8_t> frame(64 * 48 + 256, 0xA5);
        Render_Target = frame.data() + 128;
        const double c = Engine_Params.cell_size, w = Engine_Params.world_width * c, h = Engine_Params.world_height * c;
        const double cameras[][3] = {
            {w / 2, 10, h + 20}, {w / 2, 2, h / 2}, {0, 30, h}, {w, -5, h / 3}, {-w, 8, 3 * h}};
        for (int mode = 0; mode < 2; ++mode)
            for (const auto& camera : cameras) {
                Draw_Background(camera[0], camera[1]);
                Render_World(camera[0], camera[1], camera[2], static_cast<std::uint8_t>(mode));
            }
        Render_Target = nullptr;
        for (int i = 0; i < 128; ++i)
            if (frame[static_cast<std::size_t>(i)] != 0xA5 ||
                frame[frame.size() - 1 - static_cast<std::size_t>(i)] != 0xA5)
                std::abort();
        if (pictures_checksum() != before)
            std::abort();
    }
    Free_3D_Engine();
    Free_Transparency_Tables();
    Free_Level();
    return 0;
}
