// The help document the game opens with the desktop's viewer (F1 and Help Topics).
#pragma once

#include <string>

namespace kxdata {

// One HTML page, UTF-8, CR LF line ends.
std::string help_document();

} // namespace kxdata
