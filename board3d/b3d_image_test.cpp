// The engine's PCX reader, the 5x7 font, the transparency tables and the background.
#include "b3d_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

using b3d_test::level_test;
using b3d_test::messages;
using b3d_test::pcx;

namespace {

TEST_F(level_test, PcxLinesCutRunsAtTheirEnd)
{
    // A run of 5 into a line of 3 keeps 3; the next line starts with the next byte. A run of 0 writes nothing.
    const std::uint8_t data[] = {0xC5, 7, 0xC0, 9, 2, 3, 4};
    std::uint8_t line[3];
    std::size_t at = 0;
    ASSERT_TRUE(Decode_Pcx_Line(line, data, sizeof data, &at, 3, 0));
    EXPECT_EQ(std::vector<int>(line, line + 3), (std::vector<int>{7, 7, 7}));
    ASSERT_TRUE(Decode_Pcx_Line(line, data, sizeof data, &at, 3, 250));
    EXPECT_EQ(std::vector<int>(line, line + 3), (std::vector<int>{252, 253, 254}));
    EXPECT_FALSE(Decode_Pcx_Line(line, data, sizeof data, &at, 1, 0));
}

TEST_F(level_test, PcxPicturesKeepTheirRowLength)
{
    // Odd width padded to an even line: the padding byte is dropped.
    dir.write("odd.pcx", pcx(
                             3, 2, [](int u, int v) { return static_cast<std::uint8_t>(10 * v + u + 1); }, 4));
    Pcx_Image image;
    ASSERT_TRUE(Load_Pcx_File("odd.pcx", 236, 10, 10, &image));
    EXPECT_EQ(image.rows, 2);
    EXPECT_EQ(image.row_length, 3);
    EXPECT_EQ(std::vector<int>(image.pixels, image.pixels + 6), (std::vector<int>{1, 2, 3, 11, 12, 13}));
    Safe_Free(image.pixels);
    // The destination index shifts every value.
    ASSERT_TRUE(Load_Pcx_File("odd.pcx", 236, 10, 20, &image));
    EXPECT_EQ(image.pixels[0], 11);
    Safe_Free(image.pixels);

    std::string narrow = pcx(4, 2, [](int, int) { return std::uint8_t{1}; });
    narrow[66] = 2; // bytes per line 2 for rows of 4
    std::string empty = pcx(4, 2, [](int, int) { return std::uint8_t{1}; });
    empty[8] = static_cast<char>(0xFE); // xmax -2 below xmin 0
    empty[9] = static_cast<char>(0xFF);
    const std::string full = pcx(4, 2, [](int, int) { return std::uint8_t{1}; });
    std::string huge = full;
    huge[10] = static_cast<char>(0xFF); // ymax 32767 from a few bytes
    huge[11] = 0x7F;
    const std::pair<std::string, const char*> bad[] = {
        {narrow, "Error: The PCX file's bytes per line (2) are fewer than its row length (4) : bad.pcx"},
        {empty, "Error: The PCX file has no pixels (xmin 0 xmax -2 ymin 0 ymax 1) : bad.pcx"},
        {full.substr(0, 140), "Error: The PCX file is shorter than its picture : bad.pcx"},
        {huge, "Error: The PCX file is shorter than its picture : bad.pcx"},
        {full.substr(0, 100), "Error: The PCX file is shorter than its header : bad.pcx"},
    };
    const long before = kx_mem_total();
    for (const auto& [bytes, message] : bad) {
        dir.write("bad.pcx", bytes);
        EXPECT_FALSE(Load_Pcx_File("bad.pcx", 236, 10, 10, &image));
        EXPECT_EQ(last_message(), message);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(kx_mem_total(), before);
    }
    EXPECT_FALSE(Load_Pcx_File("none.pcx", 236, 10, 10, &image));
    EXPECT_EQ(last_message(), "Error: Cant open the file : none.pcx");
}

TEST_F(level_test, FontMapAndCharactersFitTheView)
{
    std::string font(FONT_FILE_SIZE, '\0');
    for (int g = 0; g < FONT_GLYPHS; ++g)
        for (int r = 0; r < 7; ++r)
            font[static_cast<std::size_t>(g * 7 + r)] = static_cast<char>(r == 0 ? 0x1F : (g == 0 ? 0x10 : 0x01));
    dir.write("font.dat", font);
    ASSERT_TRUE(Load_Editor_Font("font.dat"));
    const std::pair<unsigned char, int> map[] = {{'a', 0},  {'z', 25}, {'A', 26},  {'0', 52},  {'9', 61},
                                                 {'.', 62}, {'/', 82}, {0xA4, 72}, {0x82, 75}, {'#', 0}};
    for (const auto& [c, glyph] : map)
        EXPECT_EQ(Font_Map[c], glyph) << c;
    std::vector<std::uint8_t> frame(320 * 200, 0);
    Render_Target = frame.data();
    Draw_Font_Char('A', 319 - 5, 0, 9); // the last column it fits in
    EXPECT_EQ(frame[314], 9);
    EXPECT_EQ(frame[318], 9);
    EXPECT_EQ(frame[320 + 318], 9); // glyph 26: rows below the first have bit 0 only
    Draw_Font_Char('A', 319 - 4, 10, 9);
    EXPECT_EQ(frame[10 * 320 + 315], 0);
    // An unmapped character draws glyph 0 (the letter a), whose lower rows have bit 4.
    Draw_Font_Text("# b", 0, 20, 5);
    EXPECT_EQ(frame[21 * 320 + 0], 5);
    EXPECT_EQ(frame[21 * 320 + 6], 0);  // the blank
    EXPECT_EQ(frame[21 * 320 + 16], 5); // 'b' has bit 0 at x + 4
    Render_Target = nullptr;
    dir.write("short.dat", font.substr(0, 100));
    EXPECT_FALSE(Load_Editor_Font("short.dat"));
    EXPECT_EQ(last_message(), "Error: The font file holds 100 of its 1568 bytes : short.dat");
    EXPECT_FALSE(Load_Editor_Font("nofont.dat"));
    EXPECT_EQ(last_message(), "Error: Cant open the file : nofont.dat");
}

std::string tables(int count, int stored)
{
    std::string out(1, static_cast<char>(count));
    for (int k = 0; k < stored; ++k)
        out += std::string(TRANSPARENCY_TABLE_SIZE, static_cast<char>(k + 1));
    return out;
}

TEST_F(level_test, TransparencyTablesAreCountedAndChecked)
{
    dir.write("t5.tab", tables(5, 5));
    ASSERT_TRUE(Load_Transparency_Tables("t5.tab"));
    EXPECT_EQ(Transparency_Table_Count, 5);
    EXPECT_EQ(Identity_Shade_Row, Transparency_Tables[4] + 15 * 256);
    EXPECT_EQ(Blend_Table(2), Transparency_Tables[1]);
    EXPECT_EQ(Blend_Table(6), nullptr);
    EXPECT_EQ(Blend_Table(0), nullptr);
    Free_Transparency_Tables();
    EXPECT_EQ(Identity_Shade_Row, nullptr);

    const std::pair<std::string, const char*> bad[] = {
        {tables(0, 0), "Error: A transparency table file holds 1 to 20 tables, not 0 : bad.tab"},
        {tables(21, 0), "Error: A transparency table file holds 1 to 20 tables, not 21 : bad.tab"},
        {tables(3, 2) + "x", "Error: The transparency table file holds 2 whole tables of the 3 it announces : bad.tab"},
        {"", "Error: The transparency table file is empty : bad.tab"},
    };
    for (const auto& [bytes, message] : bad) {
        dir.write("bad.tab", bytes);
        EXPECT_FALSE(Load_Transparency_Tables("bad.tab"));
        EXPECT_EQ(last_message(), message);
        EXPECT_EQ(Transparency_Table_Count, 0);
    }
    // The fixture's WALL1 blends through table 2 and sprite 2 through table 2: one table is too few.
    ASSERT_EQ(load_fixture(), LOAD_LEVEL_OK);
    dir.write("t1.tab", tables(1, 1));
    EXPECT_FALSE(Load_Transparency_Tables("t1.tab"));
    EXPECT_EQ(last_message(), "Error: Bitmap WALL1 blends through transparency table 2, but only 1 are loaded");
}

TEST_F(level_test, BackgroundScalesAndFollowsTheCamera)
{
    // 8 x 4 picture, value = 16 x row + column.
    dir.write("bg.pcx", pcx(8, 4, [](int u, int v) { return static_cast<std::uint8_t>(16 * v + u); }));
    dir.write("bg2.pcx", pcx(2, 2, [](int, int) { return std::uint8_t{99}; }));
    ASSERT_TRUE(Load_Background("bg.pcx"));
    ASSERT_TRUE(Load_Background("bg2.pcx")); // the first picture stays
    EXPECT_EQ(Background_Image.row_length, 8);
    Resize_Background(4, 8);
    EXPECT_EQ(std::vector<std::uint8_t>(Scaled_Background.pixels, Scaled_Background.pixels + 32),
              std::vector<std::uint8_t>(Background_Image.pixels, Background_Image.pixels + 32));
    Resize_Background(8, 16);
    EXPECT_EQ(Scaled_Background.pixels[0], 0);
    EXPECT_EQ(Scaled_Background.pixels[1], 0);
    EXPECT_EQ(Scaled_Background.pixels[2], 1);
    EXPECT_EQ(Scaled_Background.pixels[16], 0);
    EXPECT_EQ(Scaled_Background.pixels[2 * 16 + 2], 17);
    // A 4 x 4 view over the 16 x 8 copy: at X 0, Y 0 the window starts at the left edge, centred vertically.
    Engine_Params.view_max_x = 3;
    Engine_Params.view_max_y = 3;
    std::vector<std::uint8_t> frame(16, 0xEE);
    Render_Target = frame.data();
    Draw_Background(0.0, 0.0);
    EXPECT_EQ(frame[0], 16 * 1 + 0); // scaled row 2 is picture row 1
    EXPECT_EQ(frame[3], 16 * 1 + 1);
    // The far right of the world reaches the picture's right part; far above, its top.
    Draw_Background(1200.0, 1e9);
    EXPECT_EQ(frame[0], 5);
    // A picture smaller than the view covers what it can and writes nothing past itself.
    Resize_Background(2, 2);
    std::fill(frame.begin(), frame.end(), 0xEE);
    Draw_Background(0.0, 0.0);
    EXPECT_EQ(frame[0], 0);
    EXPECT_EQ(frame[2], 0xEE);
    EXPECT_EQ(frame[8], 0xEE);
    Render_Target = nullptr;
    Free_Background();
    EXPECT_EQ(Background_Loaded, 0);
    EXPECT_EQ(Scaled_Background_Loaded, 0);
}

// The command-line tool, run from the level's directory as the game runs from its own.
std::string run(const std::string& dir, const std::string& args, int* status)
{
    const std::string out = dir + "/out.txt";
    const std::string command = "cd '" + dir + "' && '" B3D_INFO_PATH "' " + args + " >'" + out + "' 2>&1";
    *status = std::system(command.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(level_test, InfoToolPrintsTheLevelsCounts)
{
    dir.write("level.def", b3d_test::lines(b3d_test::fixture_def()));
    dir.write("level.map", b3d_test::map_file(3, 4, {}, {}, 12));
    int status;
    EXPECT_EQ(run(dir.path, "level.def level.map", &status),
              "world_width=4\nworld_height=3\ncell_size=12\ntextures=4\nsprite_pictures=4\nanimated_bitmaps=1\n"
              "tiles_defined=2\nsprites_defined=2\nobjects=1\nmoving_cells=1\nanimated_objects=1\n"
              "tile_buffer_bytes=4096\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run(dir.path, "level.def none.map", &status), "Error: Cant open the map file : none.map\n");
    EXPECT_NE(status, 0);
    EXPECT_EQ(run(dir.path, "none.def level.map", &status), "Error: Error opening the level file : none.def\n");
    EXPECT_NE(status, 0);
}

} // namespace
