// b3d_render [--camera X,Y,Z] [--size WxH] LEVEL.def LEVEL.map OUT.pcx: loads a board level and the game's
// tables through the file layer (plain files or members of the resource file, from the current directory
// as the game runs from its own), draws the scaled background and one frame from the camera (by default
// the game's while a level is played) and writes it as an 8-bit PCX with the game palette.
#include "b3d_render_frame.h"
#include "b3d_tool_start.h"
#include "kx_bitmap.h"

#include <cstdio>
#include <cstring>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: b3d_render [--camera X,Y,Z] [--size WxH] LEVEL.def LEVEL.map OUT.pcx\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    double x = kBoardCameraX, y = kBoardCameraY, z = kBoardCameraZ;
    int width = 640, height = 480;
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        if (std::strcmp(argv[i], "--camera") == 0) {
            if (std::sscanf(argv[i + 1], "%lf,%lf,%lf", &x, &y, &z) != 3)
                return usage();
        } else if (std::strcmp(argv[i], "--size") == 0) {
            if (std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2 || width < 1 || height < 1 || width > 8192 ||
                height > 4096)
                return usage();
        } else {
            return usage();
        }
    }
    if (argc - i != 3)
        return usage();
    const char* def_name = argv[i];
    const char* map_name = argv[i + 1];
    const char* out_name = argv[i + 2];

    B3d_Tool_Start();

    Board_Scene scene;
    int status = 1;
    if (Board_Scene_Load(scene, def_name, map_name, width, height)) {
        Board_Scene_Draw(scene, x, y, z);
        std::size_t palette_size = 0;
        std::uint8_t* palette = kx_io_load_file("DATA\\GAME.PAL", &palette_size);
        if (!palette || palette_size < KX_PALETTE_SIZE) {
            std::fprintf(stderr, "b3d_render: the game palette DATA\\GAME.PAL cannot be read\n");
        } else {
            kx_bitmap bitmap{0,
                             0,
                             static_cast<std::int16_t>(width),
                             static_cast<std::int16_t>(height),
                             static_cast<std::int16_t>(width),
                             static_cast<std::int16_t>(height),
                             palette,
                             scene.frame.data()};
            if (kx_pcx_save(&bitmap, out_name, nullptr))
                status = 0;
            else
                std::fprintf(stderr, "b3d_render: cannot write %s\n", out_name);
        }
        if (palette)
            kx_mem_free(palette);
        Board_Scene_Free(scene);
    }
    B3d_Tool_Stop();
    return status != 0 || Fatal_Exit_Code() != 0 ? 1 : 0;
}
