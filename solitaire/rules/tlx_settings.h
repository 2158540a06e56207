// The options of the settings file "Tlx.ini" as values, with the defaults of a first start; the
// form reads and writes the file, the game takes its part of them in one call.
#pragma once

#include <string>

namespace tilmorra {

// Background choices as stored.
enum StoredBackground { kBackgroundSkyWatcher = 0, kBackgroundChina = 1, kBackgroundNone = 2, kBackgroundDisk = 3 };
// Tileset choices as stored.
enum StoredTileset { kTilesetDisk = 0, kTilesetClassic = 1, kTilesetIvory = 2 };

// Every option of the settings file, with the defaults of a first start.
struct TlxSettings {
    int Highlight = 0;
    bool Invert = true;
    bool ShowMoves = true;
    bool PlayMusic = true;
    bool PlaySounds = true;
    bool NeverWarn = false;
    std::string CurrentPlayer1 = "Player1";
    int Background = kBackgroundChina;
    int BoardNumber = 1;
    bool SetRes800 = false;
    bool StartDirectly = true;
    int Tileset = kTilesetClassic;
    std::string LastLoadedTileset;
    std::string LastLoadedLayout;
    std::string LastLoadedBackground;
    std::string LastLoadedTheme; // the program directory + "chinese.bmp" unless stored
    int KeyboardLayout = 0;
    bool StartMusic = true;
    bool ShowHallOfFame = false;
    bool CoolMouse = true;
    bool UseTheme = true;
    bool ShowTime = true;
    bool EnableHall = true;

    friend bool operator==(const TlxSettings&, const TlxSettings&) = default;
};

// The defaults; programDir ends with a directory separator.
inline TlxSettings DefaultSettings(const std::string& programDir)
{
    TlxSettings s;
    s.LastLoadedTheme = programDir + "chinese.bmp";
    return s;
}

} // namespace tilmorra
