// The attract list "data\demos.dat" and the board levels its still entries show: each a level of our
// own that shares the game board's sprites and world and has a background picture of its own.
#pragma once

#include "generate.h"

#include <string>
#include <vector>

namespace kxdata {

inline constexpr int kStillBoards = 3;

// The list's text, CR LF line ends.
std::string attract_list();
// The still boards' definition, map and background files, as rows for the generator's table.
std::vector<DataFile> still_board_files();

} // namespace kxdata
