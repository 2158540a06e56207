// The level loader: a .def text file and a .map binary file into the tables of b3d_model.h.
#pragma once

#include <cstddef>
#include <cstdint>

enum : std::uint8_t {
    LOAD_LEVEL_OK = 0,
    LOAD_LEVEL_NO_DEF = 1, // the .def file cannot be opened; nothing was reported
    LOAD_LEVEL_FAILED = 2, // a fatal error was reported; nothing of the level is left allocated
};

// Loads a level through the file layer; any earlier level must have been freed. create_animated_objects
// makes a world object for every animated object of the .def file (the game always asks for it).
std::uint8_t Load_Level(const char* def_name, const char* map_name, std::uint8_t create_animated_objects);
void Reset_Level_State();
// Gives back everything a level holds; does nothing when no level is loaded.
void Free_Level();
int Level_Loaded();

// Copies the top-left min(slot, picture) part of a picture into a Tile_Buffer slot (rows of 256 bytes);
// true when a copied pixel has colour 0.
std::uint8_t Copy_To_Tile_Buffer(std::int32_t rows, std::int32_t row_length, const std::uint8_t* pixels,
                                 std::uint8_t* tile_buffer, std::int32_t offset, std::int32_t slot_width,
                                 std::int32_t slot_height);

// The .map reader, on the file's bytes, after the world grid exists and Reset_Level_State ran; false after a
// fatal error. extra_objects is the number of objects the loader will add after the map's own.
bool Read_Map(const std::uint8_t* data, std::size_t size, const char* name, std::int32_t extra_objects);
// Milliseconds the loader pauses after a warning about an old map; tools and tests set 0.
extern std::int32_t Map_Warning_Pause;

// The .map file image: current layout, cells rows x columns, objects 0..last_object.
enum : int { MAP_OBJECT_RECORD = 64, MAP_CELL_RECORD = 22, MAP_MARKER = -1100 };
std::size_t Map_File_Size(std::int32_t rows, std::int32_t columns, std::int16_t last_object);
void Encode_Map(std::uint8_t* out, const struct World_Cell* cells, std::int32_t rows, std::int32_t columns,
                const struct World_Object* objects, std::int16_t last_object, std::int32_t cell_size);
// Writes the current layout with the current cell_size; false (reported) when the file cannot be made.
bool Save_Map(const char* name, const struct World_Cell* cells, std::int32_t rows, std::int32_t columns,
              const struct World_Object* objects, std::int16_t last_object);
