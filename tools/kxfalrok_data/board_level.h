// The board level the game draws: its definition and map, textures, sprite pictures, background, the
// 5x7 font and the transparency tables, all drawn here in the game palette.
#pragma once

#include "generate.h"

#include <string>
#include <vector>

namespace kxdata {

inline constexpr const char* kBoardDef = "LEVEL\\FALROK.DEF";
inline constexpr const char* kBoardMap = "LEVEL\\FALROK.MAP";
inline constexpr const char* kFontFile = "DATA\\FONT.DAT";
inline constexpr const char* kTransparencyFile = "DATA\\TRANSP.TAB";

// The board world: cell size 4, 40 columns by 39 rows, the board frame in columns 32..38.
enum : int { BOARD_CELL = 4, BOARD_COLUMNS = 40, BOARD_ROWS = 39 };

// Every file of the board level, as rows for the generator's table (all members of the resource file).
std::vector<DataFile> board_level_files();

// The 5x7 pattern of a character (rows top to bottom, bit 4 the leftmost column); blank when it has none.
const std::uint8_t* glyph_pattern(unsigned char c);

} // namespace kxdata
