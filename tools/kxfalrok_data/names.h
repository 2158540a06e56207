// The names the falling-block game opens its generated files by, and its three languages.
#pragma once

#include <array>
#include <string>

namespace kxdata {

inline constexpr const char* kTextsFile = "DATA\\TEXTS.TXT";
inline constexpr const char* kResourceFile = "3DFALRO.DAT"; // the program's string-table entry 101
inline constexpr const char* kPaletteFile = "DATA\\GAME.PAL";
inline constexpr const char* kHelpFile = "KXFALROK.HTM";
inline constexpr const char* kSettingsFile = "KXFALROK.INI";
inline constexpr const char* kLevelsFile = "DATA\\LEVELS.TXT";
inline constexpr const char* kSplashSection = "Splash"; // joined to a language code: "Splash_eng"

// The language table's codes, in the order of the program's language ids 1, 2, 3.
inline constexpr std::array<const char*, 3> kLanguages = {"eng", "fre", "spa"};

// The splash picture of a language, e.g. "DATA\SPLENG.PCX".
std::string splash_picture(const std::string& language);
// The messages and credits files a language's texts come from, e.g. "DATA\MSG_ENG.TXT".
std::string messages_file(const std::string& language);
std::string credits_file(const std::string& language);

} // namespace kxdata
