// The falling-block game's level table "DATA\LEVELS.TXT": 48 levels from a relaxed start to a hard end.
#pragma once

#include <string>

namespace kxdata {

inline constexpr int kLevelCount = 48;

// The whole file, CR LF line ends; per level the keys ! @ # $ and six board rows of exactly ten
// characters ('.' empty, '1'..'9' blocks), never a full row.
std::string levels_file();

} // namespace kxdata
