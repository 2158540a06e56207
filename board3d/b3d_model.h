// The board engine's model of one level: its records, tables, counters and engine parameters.
// Loaded by Load_Level, changed in place by the renderer, the animation updates and the game, released
// by Free_Level. Everything here is program-wide state, read and written directly.
#pragma once

#include <climits>
#include <cstdint>

// Table sizes: the numbers the level files use index these tables.
enum : int {
    B3D_TILES = 200,    // tile numbers 1..199, 0 = no tile
    B3D_SPRITES = 300,  // sprite numbers 0..298
    B3D_OBJECTS = 1000, // level objects 1..997, 999 the screen sprite slot
    B3D_LAST_LEVEL_OBJECT = 997,
    B3D_SCREEN_OBJECT = 999,
    B3D_BITMAPS = 1000,         // bitmap entries 0..998
    B3D_SPRITE_BITMAPS = 1000,  // sprite-bitmap entries 0..998
    B3D_ANIMATED_BITMAPS = 300, // 0..298
    B3D_MOVING_CELLS = 200,
    B3D_ANIMATED_OBJECTS = 200,
    B3D_CELL_OBJECTS = 15, // objects listed per cell
    B3D_ANIM_FRAMES = 40,  // frames of an animated bitmap
    B3D_PATH_FRAMES = 30,  // frames of a moving cell, points of an animated object
    B3D_NAME_SIZE = 40,    // names of at most 39 characters
    B3D_TILE_BUFFER_WIDTH = 256,
    B3D_NOT_LISTED = -9999, // World_Object.cell_x of an object in no cell list
};

// One cell of the world; also the 22-byte cell record of the .map file.
struct World_Cell {
    std::int16_t tile; // 0 = empty
    std::uint8_t reserved1, reserved2;
    // Corners: near-left (low x, high z), far-left, near-right, far-right.
    std::int16_t floor[4];
    std::int16_t ceiling[4];
    std::uint8_t tint;  // 0..15: group of 16 shading rows
    std::uint8_t light; // 0..15: 15 is full light
};
static_assert(sizeof(World_Cell) == 22);

struct Tile_Def {
    std::uint8_t defined;
    std::int16_t floor_bitmap, ceiling_bitmap; // -1 = none
    std::int16_t back_wall_bitmap, front_wall_bitmap, left_wall_bitmap, right_wall_bitmap;
    std::int16_t left_wall_stretch, front_wall_stretch, right_wall_stretch, back_wall_stretch;
};

// A texture in the Tile_Buffer (or an animated bitmap showing its current frame).
struct Bitmap_Entry {
    char name[B3D_NAME_SIZE];
    std::int32_t tile_offset;
    std::uint8_t transparent;  // a colour-0 pixel was copied in
    std::uint8_t blend;        // 0 plain, N the N-th transparency table
    std::uint8_t bottom_align; // walls: texture aligned to the wall's bottom edge
};

struct Sprite_Bitmap_Entry {
    char name[B3D_NAME_SIZE];
    std::uint8_t blend;
    std::int16_t height, width;
    std::uint8_t* pixels;   // height x width, colour 0 transparent
    std::int16_t animation; // the animated bitmap driving this entry, -1 for none
    std::uint8_t owns_pixels;
};

struct Sprite_Def {
    std::uint8_t defined;
    std::int16_t bitmap;        // sprite-bitmap index, -1 = none
    std::int16_t height, width; // world units
    std::uint8_t blend;
    std::int16_t extra[8];
};

// An object standing in the world; also the 64-byte object record of the .map file.
struct World_Object {
    std::int16_t sprite;
    std::int16_t bitmap;
    std::int16_t height, width;
    std::int16_t placed_width;
    std::uint8_t blend;
    std::uint8_t mirror_x, mirror_y;
    std::int16_t extra[8];
    double x, y, z;      // bottom centre of the picture; y its bottom edge
    std::int16_t cell_x; // first listed column, B3D_NOT_LISTED for none
    std::int16_t cell_z;
    std::uint8_t tint, light;
};

struct Object_EStuff {
    std::int16_t sprite_slot;    // private sprite-bitmap entry, -1 = none
    std::int16_t animation_slot; // private animated bitmap
    std::int16_t loops;          // plays left of the private animation
};

struct Cell_Object_List {
    std::uint8_t count;
    std::int16_t objects[B3D_CELL_OBJECTS];
};

struct Animated_Bitmap {
    std::uint8_t active;
    std::int16_t loops_left; // -1 for ever
    std::uint8_t kind;       // 0 frames are bitmap entries, 1 sprite-bitmap entries
    std::int16_t shown_entry;
    std::uint8_t frame_count;
    std::uint8_t frame;
    std::int16_t frames[B3D_ANIM_FRAMES];
    std::int16_t delays[B3D_ANIM_FRAMES];
    double time_left;
    std::int16_t owner; // -1 = none
    std::uint8_t ping_pong;
    std::uint8_t backwards;
};

struct Moving_Cell {
    std::int16_t cell_x, cell_z;
    std::int16_t tile;
    std::int16_t up, down;
    std::uint8_t mode; // 0 both move, 1 floor, 2 ceiling
    std::uint8_t frame_count, frame;
    std::int16_t heights[B3D_PATH_FRAMES];
    std::int16_t speeds[B3D_PATH_FRAMES];
    std::int16_t delays[B3D_PATH_FRAMES];
    double height; // -9999.0 = not started
    double wait;   // -9999.0 = not pausing
};

struct Animated_Object {
    std::int16_t object; // the sprite number of the line until the loader makes the object
    std::uint8_t frame_count, frame;
    std::int16_t path_x[B3D_PATH_FRAMES], path_y[B3D_PATH_FRAMES], path_z[B3D_PATH_FRAMES];
    std::int16_t speeds[B3D_PATH_FRAMES];
    std::int16_t delays[B3D_PATH_FRAMES];
    double step_vx[B3D_PATH_FRAMES], step_vy[B3D_PATH_FRAMES], step_vz[B3D_PATH_FRAMES];
    double step_time[B3D_PATH_FRAMES];
    double wait;
    double time_left;
};

// Parameters a level sets (kept from one level to the next) and the view parameters of the renderer.
struct Engine_Params_Block {
    std::int32_t world_width = 100;          // @a
    std::int32_t world_height = 100;         // @b
    std::int32_t cell_size = 12;             // @c
    std::int32_t floor_texture_size = 32;    // @d
    std::int32_t wall_texture_width = 32;    // @e
    std::int32_t wall_texture_height = 256;  // @f
    std::int32_t def_g = 10;                 // @g
    std::int32_t def_h = 10;                 // @h
    std::int32_t perspective_distance = 100; // @i
    std::int32_t background_scale_x = 150;   // @j
    std::int32_t background_scale_y = 150;

    std::int32_t view_max_x = 319, view_max_y = 199;
    std::int32_t centre_x = 160, centre_y = 100;
    std::int32_t horizon_shift = 0;
    std::int32_t projection_x = 200, projection_y = 166;
    std::int32_t view_depth = 15;
    std::uint8_t draw_floors = 1, draw_walls = 1;
    std::uint8_t overlay_colour_1 = 15, overlay_colour_2 = 15, overlay_text_colour = 15;
    std::uint8_t overlay_numbers_off = 0;
    std::uint8_t sprite_smoothing = 0;
};
extern Engine_Params_Block Engine_Params;

// The tables of the loaded level; null while no level is loaded.
extern Tile_Def* tiles;
extern Sprite_Def* sprites;
extern World_Object* objects;
extern Object_EStuff* objects_e_stuff;
extern Bitmap_Entry* bitmap_index;
extern Sprite_Bitmap_Entry* sprite_bitmap_index;
extern Animated_Bitmap* animated_bitmap_index;
extern Moving_Cell* mov_cell_index;
extern Animated_Object* Ani_Objects_Index;
extern World_Cell* world;           // row by row: row x world_width + column
extern Cell_Object_List* tiles_obj; // same index as world
extern std::uint8_t* Tile_Buffer;   // rows of 256 bytes
extern std::int32_t Tile_Buffer_Size;

// Entries in use of each table; the object count is the highest object number in use.
extern std::int32_t bitmap_count;
extern std::int32_t sprite_bitmap_count;
extern std::int32_t animated_bitmap_count;
extern std::int32_t moving_cell_count;
extern std::int32_t animated_object_count;
extern std::int32_t object_count;

// Truncation toward zero of a double into 32 bits; values beyond the range (and NaN) are held at its
// ends, so a far-off position can never make a conversion undefined.
inline std::int32_t Trunc_To_Int(double v)
{
    if (!(v > -2147483648.0))
        return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

// The 8-bit frame drawn into: view_max_y + 1 rows of view_max_x + 1 bytes.
extern std::uint8_t* Render_Target;

// The cell at (column, row), or null outside the world or without a level.
World_Cell* World_Cell_At(int column, int row);
