// The board engine's image resources: its PCX reader, the 5x7 font, the transparency tables, the level
// background; and the checked allocation that the engine and the game use.
// Readers work on bytes in memory; the file-name forms read the whole file through the file layer first.
#pragma once

#include <cstddef>
#include <cstdint>

// Takes size bytes from the memory tracker and names the block; null (reported) when none is left.
void* Alloc_Named(std::size_t size, const char* name);
// A null pointer is reported and nothing is freed.
void Safe_Free(void* pointer);

// The whole file through the file layer into a tracked block (free it with Safe_Free); false when it
// cannot be opened or read. Nothing is reported.
bool Read_Whole_File(const char* name, std::uint8_t** data, std::size_t* size);

struct Pcx_Image {
    std::int32_t rows;
    std::int32_t row_length;
    std::uint8_t* pixels; // rows x row_length, owned by the caller (Safe_Free)
};

// Every pixel gets destination - first added (mod 256); the palette count has no effect. False after a
// fatal error (file missing, sizes impossible, data short); the image is then empty.
bool Load_Pcx_File(const char* name, std::int32_t palette_count, std::int32_t first_index,
                   std::int32_t destination_index, Pcx_Image* image);
bool Decode_Pcx_File(const std::uint8_t* data, std::size_t size, const char* name, std::int32_t colour_offset,
                     Pcx_Image* image);
// Decodes one run-length line of byte_count bytes from data[*at..size); false when the data ends first.
bool Decode_Pcx_Line(std::uint8_t* buffer, const std::uint8_t* data, std::size_t size, std::size_t* at,
                     std::int32_t byte_count, std::int32_t colour_offset);

// The 5x7 font: 224 glyphs of 7 rows, bit 4 the leftmost column.
enum : int { FONT_GLYPHS = 224, FONT_GLYPH_ROWS = 7, FONT_FILE_SIZE = FONT_GLYPHS * FONT_GLYPH_ROWS };
extern std::uint8_t* Font_Glyphs;
extern std::uint8_t Font_Map[256];
bool Load_Editor_Font(const char* name);
bool Decode_Editor_Font(const std::uint8_t* data, std::size_t size, const char* name);
void Free_Editor_Font();
void Init_Font_Map();
void Draw_Font_Char(std::uint8_t character, std::int32_t x, std::int32_t y, std::uint8_t colour);
void Draw_Font_Text(const char* text, std::int32_t x, std::int32_t y, std::uint8_t colour);

// Table k, byte a x 256 + b: the colour of a drawn over b. Table 1 smooths sprite edges, table 4 shades.
enum : int { TRANSPARENCY_TABLE_MAX = 20, TRANSPARENCY_TABLE_SIZE = 65536, SHADING_TABLE = 4 };
extern std::uint8_t* Transparency_Tables[TRANSPARENCY_TABLE_MAX];
extern std::uint8_t Transparency_Table_Count;
extern std::uint8_t* Identity_Shade_Row; // row 15 of the shading table, null without one
bool Load_Transparency_Tables(const char* name);
bool Decode_Transparency_Tables(const std::uint8_t* data, std::size_t size, const char* name);
void Free_Transparency_Tables();
// The table a blend index 1..255 selects, or null when it is 0 or beyond the tables loaded.
const std::uint8_t* Blend_Table(int blend);
// Every blend index of the loaded level names a loaded table (reported when not, naming the entry).
bool Check_Blend_Indices();

struct Scaled_Picture {
    std::uint8_t* pixels;
    std::int32_t width, height;
};
extern Pcx_Image Background_Image;
extern std::uint8_t Background_Loaded;
extern Scaled_Picture Scaled_Background;
extern std::uint8_t Scaled_Background_Loaded;
bool Load_Background(const char* name);
void Resize_Background(std::int32_t height, std::int32_t width);
void Draw_Background(double x, double y);
void Free_Scaled_Background();
void Free_Background();
