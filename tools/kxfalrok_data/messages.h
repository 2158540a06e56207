// The messages and the credits files of each language, "DATA\MSG_<CODE>.TXT" and "DATA\CRD_<CODE>.TXT":
// one '#' line per text, CR LF line ends. The texts are drawn with the sprite font, which holds capitals,
// digits and a few signs only, so the French and Spanish texts are written without accents.
#pragma once

#include <string>

namespace kxdata {

// The messages file of a language code ("eng", "fre", "spa"), messages 0..58 in order.
std::string messages_text(const std::string& language);
// The credits file of a language code.
std::string credits_text(const std::string& language);

} // namespace kxdata
