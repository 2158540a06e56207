// The settings file "Tlx.ini": the 23 keys of section "Vantro", read at start and written at close.
#include "settings.h"

namespace tilmorra {

// Copies a settings record out of and into an ini object, one line for each key. Reading takes its
// fallbacks from DefaultSettings, while writing changes only the object passed in: UpdateFile is
// not called here and is left to the caller. Neither function uses this table, so a new key has to
// be added to the table, the count, the reader and the writer alike, at the same position in each
// list.
const char* const kSettingsKeys[kSettingsKeyCount] = {
    "Highlight",       "Invert",         "ShowMoves",         "PlayMusic",        "PlaySounds",
    "NeverWarn",       "CurrentPlayer1", "Background",        "BoardNumber",      "SetRes800",
    "StartDirectly",   "Tileset",        "LastLoadedTileset", "LastLoadedLayout", "LastLoadedBackground",
    "LastLoadedTheme", "KeyboardLayout", "StartMusic",        "ShowHallOfFame",   "CoolMouse",
    "UseTheme",        "ShowTime",       "EnableHall"};

TlxSettings ReadSettings(const plat::IniFile& ini, const std::string& programDir)
{
    // The defaults depend on the directory, which is expected to end in a slash: the default theme
    // is the directory with "chinese.bmp" appended directly.
    const TlxSettings d = DefaultSettings(programDir);
    const char* v = kSettingsSection;
    // A field without a read line below keeps the initial value of TlxSettings, not the one in d.
    TlxSettings s;
    // A number and not a flag: values above 1, such as 2, have to survive the round trip.
    s.Highlight = ini.ReadInteger(v, "Highlight", d.Highlight);
    s.Invert = ini.ReadBool(v, "Invert", d.Invert);
    s.ShowMoves = ini.ReadBool(v, "ShowMoves", d.ShowMoves);
    s.PlayMusic = ini.ReadBool(v, "PlayMusic", d.PlayMusic);
    s.PlaySounds = ini.ReadBool(v, "PlaySounds", d.PlaySounds);
    s.NeverWarn = ini.ReadBool(v, "NeverWarn", d.NeverWarn);
    s.CurrentPlayer1 = ini.ReadString(v, "CurrentPlayer1", d.CurrentPlayer1);
    s.Background = ini.ReadInteger(v, "Background", d.Background);
    // Taken as it stands, so a stored 2 is still 2 after reading; the replacement by 1 happens
    // only in WriteSettings.
    s.BoardNumber = ini.ReadInteger(v, "BoardNumber", d.BoardNumber);
    s.SetRes800 = ini.ReadBool(v, "SetRes800", d.SetRes800);
    s.StartDirectly = ini.ReadBool(v, "StartDirectly", d.StartDirectly);
    s.Tileset = ini.ReadInteger(v, "Tileset", d.Tileset);
    s.LastLoadedTileset = ini.ReadString(v, "LastLoadedTileset", d.LastLoadedTileset);
    s.LastLoadedLayout = ini.ReadString(v, "LastLoadedLayout", d.LastLoadedLayout);
    s.LastLoadedBackground = ini.ReadString(v, "LastLoadedBackground", d.LastLoadedBackground);
    s.LastLoadedTheme = ini.ReadString(v, "LastLoadedTheme", d.LastLoadedTheme);
    // No range is checked: a stored 5 comes back as 5, and only text that is no number gives the
    // default.
    s.KeyboardLayout = ini.ReadInteger(v, "KeyboardLayout", d.KeyboardLayout);
    s.StartMusic = ini.ReadBool(v, "StartMusic", d.StartMusic);
    s.ShowHallOfFame = ini.ReadBool(v, "ShowHallOfFame", d.ShowHallOfFame);
    s.CoolMouse = ini.ReadBool(v, "CoolMouse", d.CoolMouse);
    s.UseTheme = ini.ReadBool(v, "UseTheme", d.UseTheme);
    s.ShowTime = ini.ReadBool(v, "ShowTime", d.ShowTime);
    s.EnableHall = ini.ReadBool(v, "EnableHall", d.EnableHall);
    return s;
}

// In a new file the keys appear in the order of these calls, which is why the order must match
// kSettingsKeys.
void WriteSettings(plat::IniFile& ini, const TlxSettings& s)
{
    const char* v = kSettingsSection;
    ini.WriteInteger(v, "Highlight", s.Highlight);
    ini.WriteBool(v, "Invert", s.Invert);
    ini.WriteBool(v, "ShowMoves", s.ShowMoves);
    ini.WriteBool(v, "PlayMusic", s.PlayMusic);
    ini.WriteBool(v, "PlaySounds", s.PlaySounds);
    ini.WriteBool(v, "NeverWarn", s.NeverWarn);
    ini.WriteString(v, "CurrentPlayer1", s.CurrentPlayer1);
    ini.WriteInteger(v, "Background", s.Background);
    // 2 becomes 1 and a number such as 6 passes unchanged. Only the stored value differs; the
    // caller's settings keep their 2.
    ini.WriteInteger(v, "BoardNumber", s.BoardNumber == 2 ? 1 : s.BoardNumber);
    ini.WriteBool(v, "SetRes800", s.SetRes800);
    ini.WriteBool(v, "StartDirectly", s.StartDirectly);
    ini.WriteInteger(v, "Tileset", s.Tileset);
    ini.WriteString(v, "LastLoadedTileset", s.LastLoadedTileset);
    ini.WriteString(v, "LastLoadedLayout", s.LastLoadedLayout);
    ini.WriteString(v, "LastLoadedBackground", s.LastLoadedBackground);
    ini.WriteString(v, "LastLoadedTheme", s.LastLoadedTheme);
    ini.WriteInteger(v, "KeyboardLayout", s.KeyboardLayout);
    ini.WriteBool(v, "StartMusic", s.StartMusic);
    ini.WriteBool(v, "ShowHallOfFame", s.ShowHallOfFame);
    ini.WriteBool(v, "CoolMouse", s.CoolMouse);
    ini.WriteBool(v, "UseTheme", s.UseTheme);
    ini.WriteBool(v, "ShowTime", s.ShowTime);
    ini.WriteBool(v, "EnableHall", s.EnableHall);
}

} // namespace tilmorra
