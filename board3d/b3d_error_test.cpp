// Fatal errors, text lines and name lookups.
#include "b3d_test_support.h"
#include "packer.h"

using b3d_test::level_test;
using b3d_test::messages;

namespace {

// Drives fatal errors, line reading and bitmap name lookups through their public calls and
// compares results, box texts and counters. Files are written to the fixture's directory first and
// then opened through the file layer, so each expected text follows from bytes spelled out in the
// test. Reader tests keep one handle open across calls, since each result depends on where the
// previous line ended. The quit handler and the error counters are shared state, so the first test
// resets them before it ends.
TEST_F(level_test, FatalErrorShowsItsBoxOnceAndAsksToQuitOnce)
{
    // Static, because the handler is a plain function pointer and its lambda can therefore capture
    // nothing.
    static int quits = 0;
    Set_Quit_Handler([] { ++quits; });
    Fatal_Error_Set_Reporter(nullptr);
    Fatal_Error("You cant have more than %i frames per moving cell", 30);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Error: You cant have more than 30 frames per moving cell");
    EXPECT_EQ(boxes.boxes[0].flags, 0u);
    EXPECT_EQ(Quit_Requested(), 1);
    EXPECT_EQ(Fatal_Exit_Code(), 1);
    // A long text is cut to the 500-byte buffer.
    Fatal_Error("%s", std::string(600, 'x').c_str());
    // The 499 characters include the "Error: " prefix; the ending zero takes the last byte of the
    // buffer.
    EXPECT_EQ(boxes.boxes.back().text.size(), 499u);
    EXPECT_EQ(Fatal_Error_Count(), 2);
    Quit_Program(); // the request is pending already
    EXPECT_EQ(quits, 1);
    // Clearing the pending request lets the next Quit_Program reach the handler again, which takes
    // the count from 1 to 2.
    Fatal_Error_Reset();
    Quit_Program();
    EXPECT_EQ(quits, 2);
    Set_Quit_Handler(nullptr);
    Fatal_Error_Reset();
    EXPECT_EQ(Fatal_Exit_Code(), 0);
    EXPECT_EQ(Quit_Requested(), 0);
}

// One input with the results expected from successive Read_Line calls. Each list ends with result
// 1 and an empty text, so the end of the file is checked as well as the lines.
struct Line_Case {
    const char* bytes;
    std::vector<std::pair<int, std::string>> plain;  // what each Read_Line gives on a plain file
    std::vector<std::pair<int, std::string>> member; // and on a member of the resource file
};

TEST_F(level_test, ReadLineEndsLinesAtCarriageReturns)
{
    const Line_Case cases[] = {
        {"AB\r\nC", {{0, "AB"}, {0, "C"}, {1, ""}}, {{0, "AB"}, {0, "C"}, {1, ""}}},
        {"A\nB\r\n", {{0, "AB"}, {1, ""}}, {{0, "AB"}, {1, ""}}},
        {"\r\nX\r\n", {{0, ""}, {0, "X"}, {1, ""}}, {{0, ""}, {0, "X"}, {1, ""}}},
        // A lone carriage return ends its line and drops nothing of the next one.
        {"#A\r#B\rC", {{0, "#A"}, {0, "#B"}, {0, "C"}, {1, ""}}, {{0, "#A"}, {0, "#B"}, {0, "C"}, {1, ""}}},
        {"\tA\x01"
         "B",
         {{0, "AB"}, {1, ""}},
         {{0, "AB"}, {1, ""}}},
        {"", {{1, ""}}, {{1, ""}}},
    };
    // The same bytes are stored twice, as a loose file and as a packed member. The "M" prefix
    // keeps the two names apart, so each open can only mean one of them.
    std::vector<kxpack::Member> members;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "line" + std::to_string(i) + ".txt";
        dir.write(name, cases[i].bytes);
        const std::string bytes = cases[i].bytes;
        members.push_back({"M" + name, "", std::vector<std::uint8_t>(bytes.begin(), bytes.end()), 0x33});
    }
    std::string error;
    ASSERT_TRUE(kxpack::write(dir.file("3DFALRO.DAT"), members, 0x21, &error)) << error;
    ASSERT_EQ(start_io("3DFALRO.DAT"), 1);
    char buffer[READ_LINE_BUFFER];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (int as_member = 0; as_member < 2; ++as_member) {
            const std::string name = std::string(as_member ? "Mline" : "line").append(std::to_string(i)).append(".txt");
            SCOPED_TRACE(name);
            kx_file* file = kx_io_fopen(name.c_str(), "rb");
            ASSERT_NE(file, nullptr);
            // The calls share one open file, so the order of the pairs matters: "AB\r\nC" gives
            // "AB", then "C" although no carriage return ends it, and only then the end of file.
            for (const auto& [result, text] : as_member ? cases[i].member : cases[i].plain) {
                EXPECT_EQ(Read_Line(file, buffer), result);
                EXPECT_EQ(std::string(buffer), text);
            }
            kx_io_fclose(file);
        }
    }
}

TEST_F(level_test, ReadLineTakes9999BytesAndRefusesMore)
{
    dir.write("ok.txt", std::string(9999, 'a') + "\r\n");
    // 9990 letters and 10 line feeds make 10000 bytes before the carriage return, one over the
    // limit, although only the 9990 letters would be kept.
    dir.write("long.txt", std::string(9990, 'a') + std::string(10, '\n') + "\r\n");
    char buffer[READ_LINE_BUFFER];
    kx_file* file = kx_io_fopen("ok.txt", "rb");
    EXPECT_EQ(Read_Line(file, buffer), 0);
    EXPECT_EQ(std::string(buffer).size(), 9999u);
    kx_io_fclose(file);
    EXPECT_TRUE(messages().empty());
    // Dropped control bytes count toward the limit.
    file = kx_io_fopen("long.txt", "rb");
    EXPECT_EQ(Read_Line(file, buffer), 2);
    kx_io_fclose(file);
    EXPECT_EQ(messages(), std::vector<std::string>{"Error: ERROR : Line is too long! ( maximun 9999 )"});
}

TEST_F(level_test, LookupsUpperCaseTheNameAndFindTheFirstEntry)
{
    ASSERT_EQ(load_fixture({"<SPARKS = SPARK1 1"}), LOAD_LEVEL_OK);
    // Names are writable arrays, not literals, because the lookup changes their letters in place.
    char null_name[] = "null";
    EXPECT_EQ(Find_Bitmap(null_name), -1);
    EXPECT_STREQ(null_name, "NULL");
    char floor1[] = "floor1";
    EXPECT_EQ(Find_Bitmap(floor1), 1);
    char missing[] = "Nothing";
    EXPECT_EQ(Find_Sprite_Bitmap(missing), -10);
    char sparks[] = "sparks";
    // The two calls answer with different indexes: 3 is the place among the sprite pictures, 0 the
    // slot among the animated bitmaps.
    EXPECT_EQ(Find_Sprite_Bitmap(sparks), 3);
    EXPECT_EQ(Sprite_Bitmap_Slot(sparks), 0);
    char ball[] = "BALL"; // a '^' picture has no animation
    EXPECT_EQ(Sprite_Bitmap_Slot(ball), -1);
    // An unknown name gives -1 here, the same as a picture without animation, while
    // Find_Sprite_Bitmap tells it apart with -10.
    EXPECT_EQ(Sprite_Bitmap_Slot(missing), -1);
}

} // namespace
