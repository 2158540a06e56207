// Tests of the layout file format: the written form, the round trip and the refusals.
#include "layout_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <sstream>

namespace tilmorra {
namespace {

// The tests carry a layout out to text and back, once through a real file with WriteLayoutFile and
// ReadLayoutFile and otherwise in memory with FormatLayoutFile and ParseLayoutFile. Refusals are
// checked by changing one good text in one place at a time, so each expected message belongs to a
// single defect.
std::string ReadAll(const std::string& path)
{
    // Binary mode keeps CR and LF as stored; a text-mode translation would upset the size and
    // offset checks below.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LayoutFile, RoundTripWritesExactlyThreeLines)
{
    // The process id in the name keeps test runs in parallel from writing to the same file.
    const auto path =
        (std::filesystem::temp_directory_path() / ("tilmorra_roundtrip_" + std::to_string(::getpid()) + ".lay"))
            .string();
    const LayoutFile layout{"My Beatle", *BuiltinLayouts(kBeatle)};
    ASSERT_TRUE(WriteLayoutFile(path, layout));
    const std::string text = ReadAll(path);
    const std::size_t first = text.find("\r\n"), second = text.find("\r\n", first + 2);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.substr(0, first), "Vantro 3.0");
    EXPECT_EQ(text.substr(first + 2, second - first - 2), "My Beatle");
    // Here first is 10 and second is 10 + 2 + 9 = 21, so the cells start at 23 and the whole file
    // is 3425 bytes.
    EXPECT_EQ(text.size(), second + 2 + 3400 + 2); // line 3, then the last CR LF
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(text.find('\n', second + 2), text.size() - 1); // no fourth line
    // Cell order: level 1 first, row by row, x fastest.
    const auto& cells = layout.Cells;
    // Level 3 starts 2 * 680 = 1360 digits into the line and cell (7, 8) is 6 + 34 * 7 = 244, so
    // this looks at digit 1604, a slot in Beatle.
    EXPECT_EQ(text[second + 2 + 2 * 680 + LayoutCellIndex(7, 8)], '0' + cells[2][LayoutCellIndex(7, 8)]);

    const LayoutReadResult back = ReadLayoutFile(path);
    ASSERT_TRUE(back.Ok) << back.Message;
    EXPECT_EQ(back.Layout.Name, "My Beatle");
    EXPECT_EQ(back.Layout.Cells, layout.Cells);
    std::filesystem::remove(path);
}

TEST(LayoutFile, LineBreaksInTheNameDoNotSplitTheFile)
{
    // CR and LF each turn into one space, hence two spaces in the name. Left in, they would make
    // "lines" the third line, where the cells belong.
    const LayoutReadResult r = ParseLayoutFile(FormatLayoutFile({"two\r\nlines", *BuiltinLayouts(kArena)}), "x.lay");
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Layout.Name, "two  lines");
}

TEST(LayoutFile, DamagedFilesAreRefusedWithAMessage)
{
    const std::string good = FormatLayoutFile({"Name", *BuiltinLayouts(kTraditional)});
    // Counted back from the end: the last CR LF, then 3400 digits. This needs no knowledge of the
    // header's or the name's length.
    const std::size_t cells = good.size() - 2 - 3400;
    std::string digit2 = good, oneLess = good, shortLine = good, lfOnly, noHeader = good;
    digit2[cells + 100] = '2';
    // The search runs in the cell part only, so its result is added to cells again. Clearing the
    // first slot leaves 143.
    oneLess[cells + good.substr(cells).find('1')] = '0';
    shortLine.erase(cells, 1);
    for (char c : good)
        if (c != '\r')
            lfOnly += c;
    noHeader[0] = 'W';
    struct Case {
        std::string text;
        bool ok;
        std::string message;
    };
    // The text cut off at cells has no third line at all and gets the same message as one with
    // 3399 digits.
    const Case cases[] = {
        {good, true, ""},
        {lfOnly, true, ""},
        {digit2, false, "The layout file \"f.lay\" is damaged: it must hold 3400 cells, each 0 or 1."},
        {shortLine, false, "The layout file \"f.lay\" is damaged: it must hold 3400 cells, each 0 or 1."},
        {good.substr(0, cells), false, "The layout file \"f.lay\" is damaged: it must hold 3400 cells, each 0 or 1."},
        {oneLess, false, "The layout file \"f.lay\" holds 143 tiles; a layout needs exactly 144."},
        {noHeader, false, "The file \"f.lay\" is not a layout file."},
        {"", false, "The file \"f.lay\" is not a layout file."},
    };
    for (const Case& c : cases) {
        const LayoutReadResult r = ParseLayoutFile(c.text, "f.lay");
        EXPECT_EQ(r.Ok, c.ok) << c.message;
        EXPECT_EQ(r.Message, c.message);
    }
}

TEST(LayoutFile, UnreadableFileGivesAMessage)
{
    const LayoutReadResult r = ReadLayoutFile("/nonexistent-dir/x.lay");
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message, "The layout file \"/nonexistent-dir/x.lay\" could not be read.");
    EXPECT_FALSE(WriteLayoutFile("/nonexistent-dir/x.lay", {}));
}

} // namespace
} // namespace tilmorra
