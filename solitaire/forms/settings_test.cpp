// Tests of the settings file: defaults of a first start, the round trip, the key order and damaged values.
#include "settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <vector>

namespace tilmorra {
namespace {

// Runs the settings functions against real files in a temporary directory. Tests either write raw
// text and read it through IniFile, or write through IniFile, call UpdateFile and open a second
// IniFile on the same path, so that the values compared come from the disk and not from the first
// object's memory. Whole records are compared with DefaultSettings where possible, which also
// covers fields that a test does not name.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file. Binary mode keeps "\r\n" and odd bytes exactly as given, and the stream
// closes on return, so an IniFile opened next sees all of the text.
void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The keys of section [Vantro] as they stand in the file.
std::vector<std::string> KeysInFile(const std::string& text)
{
    std::vector<std::string> keys;
    std::istringstream lines(text);
    std::string line;
    bool inSection = false;
    while (std::getline(lines, line)) {
        // getline cuts at '\n' only; with the '\r' left on, "[Vantro]\r" would not match the
        // section name below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Any other header switches collecting off again, so keys of later sections are not
            // counted.
            inSection = line == "[Vantro]";
            continue;
        }
        const auto eq = line.find('=');
        // "Invert=0" gives "Invert"; lines without '=' are passed over.
        if (inSection && eq != std::string::npos)
            keys.push_back(line.substr(0, eq));
    }
    return keys;
}

// The test framework builds a new fixture for each test, so each starts in an empty directory of
// its own, which is removed with the fixture.
class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The slash at the end matters: file names are appended to this directly.
    std::string Dir() const { return dir.path().toStdString() + "/"; }
    std::string File() const { return Dir() + kSettingsFileName; }
};

TEST_F(SettingsTest, FirstStartWithoutFileGivesTheDefaults)
{
    plat::IniFile ini(File());
    const TlxSettings s = ReadSettings(ini, Dir());
    EXPECT_EQ(s.Highlight, 0);
    EXPECT_TRUE(s.Invert);
    EXPECT_TRUE(s.ShowMoves);
    EXPECT_TRUE(s.ShowTime);
    EXPECT_TRUE(s.PlayMusic);
    EXPECT_TRUE(s.StartMusic);
    EXPECT_EQ(s.BoardNumber, 1);
    EXPECT_EQ(s.Background, kBackgroundChina);
    EXPECT_EQ(s.Tileset, kTilesetClassic);
    EXPECT_TRUE(s.UseTheme);
    EXPECT_EQ(s.LastLoadedTheme, Dir() + "chinese.bmp");
    EXPECT_EQ(s.CurrentPlayer1, "Player1");
    EXPECT_TRUE(s.StartDirectly);
    EXPECT_FALSE(s.SetRes800);
    EXPECT_EQ(s, DefaultSettings(Dir()));
}

TEST_F(SettingsTest, RoundTripKeepsEveryKeyAndWritesThemInTableOrder)
{
    // A key lost on the way would come back as its default, so the values move away from the known
    // ones: Invert from true to false, BoardNumber from 1 to 6, the player from "Player1" to
    // "Mei".
    TlxSettings s = DefaultSettings(Dir());
    s.Highlight = 2;
    s.Invert = false;
    s.ShowMoves = false;
    s.PlayMusic = false;
    s.PlaySounds = false;
    s.NeverWarn = true;
    s.CurrentPlayer1 = "Mei";
    s.Background = kBackgroundDisk;
    // Not 2, which would be written as 1 and break the comparison.
    s.BoardNumber = 6;
    s.SetRes800 = true;
    s.StartDirectly = false;
    s.Tileset = kTilesetDisk;
    s.LastLoadedTileset = "/tmp/t.bmp";
    s.LastLoadedLayout = "/tmp/l.lay";
    s.LastLoadedBackground = "/tmp/b.bmp";
    s.LastLoadedTheme = "/tmp/theme.bmp";
    s.KeyboardLayout = 1;
    s.StartMusic = false;
    s.ShowHallOfFame = true;
    s.CoolMouse = false;
    s.UseTheme = false;
    s.ShowTime = false;
    s.EnableHall = false;
    {
        plat::IniFile ini(File());
        WriteSettings(ini, s);
        ASSERT_TRUE(ini.UpdateFile()) << ini.Error();
    }
    plat::IniFile again(File());
    EXPECT_EQ(ReadSettings(again, Dir()), s);
    const std::vector<std::string> expected(kSettingsKeys, kSettingsKeys + kSettingsKeyCount);
    // Comparing the vectors checks order and number as well as names, so a swapped, doubled or
    // missing key fails.
    EXPECT_EQ(KeysInFile(ReadAll(File())), expected);
    EXPECT_NE(ReadAll(File()).find("Invert=0"), std::string::npos); // Booleans as "1" and "0"
}

TEST_F(SettingsTest, BoardNumberTwoIsWrittenBackAsOne)
{
    WriteAll(File(), "[Vantro]\r\nBoardNumber=2\r\n");
    TlxSettings s;
    {
        plat::IniFile ini(File());
        s = ReadSettings(ini, Dir());
        EXPECT_EQ(s.BoardNumber, 2);
        WriteSettings(ini, s);
        ASSERT_TRUE(ini.UpdateFile());
    }
    plat::IniFile again(File());
    // The fallback is 0 because the usual default is 1: a key that was never written would
    // otherwise pass.
    EXPECT_EQ(again.ReadInteger(kSettingsSection, "BoardNumber", 0), 1);
}

TEST_F(SettingsTest, ValuesThatAreNotNumbersReadAsTheirDefaults)
{
    struct Case {
        const char* line;
        TlxSettings expected;
    };
    TlxSettings keyboard5 = DefaultSettings(Dir());
    keyboard5.KeyboardLayout = 5; // kept as it is: no keyboard type applies
    // "12x" must be refused as a whole and not read as 12, and an empty value counts as no number.
    // The 5 is a valid number and therefore stays.
    const Case cases[] = {
        {"Highlight=abc", DefaultSettings(Dir())}, {"Invert=yes", DefaultSettings(Dir())},
        {"ShowMoves=", DefaultSettings(Dir())},    {"Background=12x", DefaultSettings(Dir())},
        {"KeyboardLayout=5", keyboard5},
    };
    for (const Case& c : cases) {
        WriteAll(File(), std::string("[Vantro]\r\n") + c.line + "\r\n");
        plat::IniFile ini(File());
        // The failing line is printed, since all cases share this one check.
        EXPECT_EQ(ReadSettings(ini, Dir()), c.expected) << c.line;
    }
}

TEST_F(SettingsTest, DamagedFileGivesTheDefaults)
{
    std::string junk = "\x01\xff[Vantro\n=\n\0\0garbage==\r\r[";
    junk += std::string(3000, '\xfe');
    WriteAll(File(), junk);
    plat::IniFile ini(File());
    EXPECT_EQ(ReadSettings(ini, Dir()), DefaultSettings(Dir()));
}

TEST_F(SettingsTest, HallOfFameRowsGoThroughTheStore)
{
    {
        plat::IniFile ini(File());
        IniKeyValueStore store(ini);
        // The store only refers to ini, so the UpdateFile call on ini saves what was written
        // through the store.
        store.WriteString("Traditional", "Rank1", "Mei       250    0");
        ASSERT_TRUE(ini.UpdateFile());
    }
    plat::IniFile ini(File());
    IniKeyValueStore store(ini);
    // The run of spaces inside the row must come back unchanged. The "-" cannot be mistaken for a
    // row, so it shows whether the key was found.
    EXPECT_EQ(store.ReadString("Traditional", "Rank1", "-"), "Mei       250    0");
    EXPECT_EQ(store.ReadString("Traditional", "Rank2", "-"), "-");
}

} // namespace
} // namespace tilmorra
