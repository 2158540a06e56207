// The names of every data file the falling-block game reads, as it spells them: shared by the game, the
// data generator that writes the files, and the tests.
#pragma once

#include <array>
#include <cctype>
#include <string>

namespace app_files {

inline constexpr const char* kTextsFile = "DATA\\TEXTS.TXT";
inline constexpr const char* kResourceFile = "3DFALRO.DAT"; // also the program's string-table entry 101
inline constexpr const char* kPaletteFile = "DATA\\GAME.PAL";
inline constexpr const char* kHelpFile = "KXFALROK.HTM";
inline constexpr const char* kSettingsFile = "KXFALROK.INI";
inline constexpr const char* kLevelsFile = "DATA\\LEVELS.TXT";
inline constexpr const char* kSplashSection = "Splash";           // joined to a language code: "Splash_eng"
inline constexpr const char* kAttractFile = "data\\demos.dat";    // the attract list
inline constexpr const char* kHiScoreFile = "data\\hi_score.dat"; // written by the game, never shipped

// The language table's codes, in the order of the program's language ids 1, 2, 3.
inline constexpr std::array<const char*, 3> kLanguages = {"eng", "fre", "spa"};

// The sound effects by sound id - 1 (ids 1..21; id 22 has no file).
inline constexpr int kSampleCount = 21;
inline constexpr std::array<const char*, kSampleCount> kSampleNames = {
    "snd\\piecefal.wav", "snd\\piecerot.wav", "snd\\rowdestr.wav", "snd\\falrok.wav",   "snd\\gamestar.wav",
    "snd\\winlevel.wav", "snd\\countfre.wav", "snd\\esckey.wav",   "snd\\menenter.wav", "snd\\menchang.wav",
    "snd\\gameover.wav", "snd\\hsletter.wav", "snd\\hsname.wav",   "snd\\cantrota.wav", "snd\\smallblo.wav",
    "snd\\newrow.wav",   "snd\\bomb.wav",     "snd\\weight.wav",   "snd\\anchor.wav",   "snd\\goblinco.wav",
    "snd\\goblinro.wav"};

// The recorded demonstrations and the attract animations, as the attract list names them.
inline constexpr std::array<const char*, 4> kDemoFiles = {"LEVEL\\LEVEL01.DEM", "LEVEL\\LEVEL06.DEM",
                                                          "LEVEL\\LEVEL40.DEM", "LEVEL\\LEVEL42.DEM"};
inline constexpr std::array<const char*, 2> kAttractAnimations = {"ANIM\\TITLE.FLC", "ANIM\\BOARD.FLI"};

inline std::string upper_code(const std::string& language)
{
    std::string s = language;
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
// The splash picture of a language, e.g. "DATA\SPLENG.PCX".
inline std::string splash_picture(const std::string& language) { return "DATA\\SPL" + upper_code(language) + ".PCX"; }
// The messages and credits files a language's texts come from, e.g. "DATA\MSG_ENG.TXT".
inline std::string messages_file(const std::string& language) { return "DATA\\MSG_" + upper_code(language) + ".TXT"; }
inline std::string credits_file(const std::string& language) { return "DATA\\CRD_" + upper_code(language) + ".TXT"; }

} // namespace app_files
