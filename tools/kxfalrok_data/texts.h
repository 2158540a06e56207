// The texts file "DATA\TEXTS.TXT": start-up keys, texts file names, splash screens and About texts.
#pragma once

#include <string>

namespace kxdata {

// Joins lines with CR LF (every line, the last one too), the line end of the game's text files.
std::string crlf_lines(const std::string& text_with_lf);

// The whole texts file, CR LF line ends, UTF-8 for the accented texts.
std::string texts_file();

} // namespace kxdata
