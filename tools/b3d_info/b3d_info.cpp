// b3d_info LEVEL.def LEVEL.map: loads a board level through the file layer, from the current directory
// and its resource file as the game does, prints one key=value line per count and frees it again.
// On a bad level it prints the message the game would show and exits 1.
#include "b3d_level.h"
#include "b3d_model.h"
#include "b3d_tool_start.h"

#include <cstdio>

namespace {

int count_defined(const auto* table, int entries)
{
    int n = 0;
    for (int i = 0; i < entries; ++i)
        n += table[i].defined ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: b3d_info LEVEL.def LEVEL.map\n");
        return 2;
    }
    B3d_Tool_Start();
    Map_Warning_Pause = 0;

    const std::uint8_t result = Load_Level(argv[1], argv[2], 1);
    if (result == LOAD_LEVEL_NO_DEF)
        Fatal_Error("Error opening the level file : %s", argv[1]);
    if (result == LOAD_LEVEL_OK) {
        const Engine_Params_Block& p = Engine_Params;
        std::printf("world_width=%d\nworld_height=%d\ncell_size=%d\n", p.world_width, p.world_height, p.cell_size);
        std::printf("textures=%d\nsprite_pictures=%d\nanimated_bitmaps=%d\n", bitmap_count, sprite_bitmap_count,
                    animated_bitmap_count);
        std::printf("tiles_defined=%d\nsprites_defined=%d\n", count_defined(tiles, B3D_TILES),
                    count_defined(sprites, B3D_SPRITES));
        std::printf("objects=%d\nmoving_cells=%d\nanimated_objects=%d\ntile_buffer_bytes=%d\n", object_count,
                    moving_cell_count, animated_object_count, Tile_Buffer_Size);
        Free_Level();
    }
    if (!B3d_Tool_Stop()) {
        std::fprintf(stderr, "b3d_info: memory left after freeing the level\n");
        return 1;
    }
    return Fatal_Exit_Code();
}
