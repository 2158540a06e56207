// The level model's program-wide state.
#include "b3d_model.h"

// Holds the one copy of the level's parameters, tables and counters that the engine reads and
// writes directly. The tables start null and the counters at zero, and World_Cell_At is the
// bounds-checked way into the cell table.
Engine_Params_Block Engine_Params;

Tile_Def* tiles = nullptr;
Sprite_Def* sprites = nullptr;
World_Object* objects = nullptr;
Object_EStuff* objects_e_stuff = nullptr;
Bitmap_Entry* bitmap_index = nullptr;
Sprite_Bitmap_Entry* sprite_bitmap_index = nullptr;
Animated_Bitmap* animated_bitmap_index = nullptr;
Moving_Cell* mov_cell_index = nullptr;
Animated_Object* Ani_Objects_Index = nullptr;
World_Cell* world = nullptr;
Cell_Object_List* tiles_obj = nullptr;
std::uint8_t* Tile_Buffer = nullptr;
std::int32_t Tile_Buffer_Size = 0;

std::int32_t bitmap_count = 0;
std::int32_t sprite_bitmap_count = 0;
std::int32_t animated_bitmap_count = 0;
std::int32_t moving_cell_count = 0;
std::int32_t animated_object_count = 0;
std::int32_t object_count = 0;

std::uint8_t* Render_Target = nullptr;

World_Cell* World_Cell_At(int column, int row)
{
    const Engine_Params_Block& p = Engine_Params;
    if (!world || column < 0 || row < 0 || column >= p.world_width || row >= p.world_height)
        return nullptr;
    // Cells lie row by row: with the default width of 100, column 3 of row 2 is entry 203.
    return &world[row * p.world_width + column];
}
