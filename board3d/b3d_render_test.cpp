// Rasterisers, the view geometry, sprite text and whole frames of the fixture and of the game's board level.
#include "b3d_object.h"
#include "b3d_raster.h"
#include "b3d_render.h"
#include "b3d_render_frame.h"
#include "b3d_test_support.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <set>

using b3d_test::level_test;
using b3d_test::messages;
using b3d_test::pcx;
using b3d_test::texel;

namespace {

std::uint32_t crc32(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A frame of w x h with 64 canary bytes before and after it.
struct Canvas {
    int w, h;
    std::vector<std::uint8_t> bytes;
    Canvas(int width, int height, std::uint8_t fill = 0xEE)
        : w(width), h(height), bytes(static_cast<std::size_t>(width * height + 128), 0xA5)
    {
        std::fill(bytes.begin() + 64, bytes.end() - 64, fill);
        Engine_Params.view_max_x = w - 1;
        Engine_Params.view_max_y = h - 1;
        Render_Target = bytes.data() + 64;
    }
    ~Canvas() { Render_Target = nullptr; }
    std::uint8_t at(int x, int y) const { return bytes[static_cast<std::size_t>(64 + y * w + x)]; }
    bool canaries_intact() const
    {
        for (int i = 0; i < 64; ++i)
            if (bytes[static_cast<std::size_t>(i)] != 0xA5 ||
                bytes[bytes.size() - 1 - static_cast<std::size_t>(i)] != 0xA5)
                return false;
        return true;
    }
    std::vector<std::uint8_t> frame() const { return std::vector<std::uint8_t>(bytes.begin() + 64, bytes.end() - 64); }
};

// 8 x 8 textures of texel (t, u, v) in a Tile_Buffer of 8 rows: texture t at column 8 t.
class raster_test : public level_test {
protected:
    void SetUp() override
    {
        level_test::SetUp();
        buffer.resize(256 * 8);
        for (int t = 0; t < 4; ++t)
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u)
                    buffer[static_cast<std::size_t>(v * 256 + t * 8 + u)] = texel(t, u, v);
        Engine_Params.floor_texture_size = 8;
        Engine_Params.wall_texture_width = 8;
        Engine_Params.wall_texture_height = 8;
    }
    const std::uint8_t* texture(int t) const { return buffer.data() + t * 8; }
    std::vector<std::uint8_t> buffer;
};

TEST_F(raster_test, FloorRowsSpanTheTextureAndOnePixelMore)
{
    Canvas c(12, 8);
    // Left edge at 0, right edge at 6: each row draws 0..7, across the texture's width of 8 less 1.14 texels.
    Fill_Floor_Quad(0, 0, 6, 6, 2, 5, 1000, 1000, 0, 3 << 16, texture(1), 0, nullptr);
    const int columns[8] = {0, 0, 1, 2, 3, 4, 5, 5};
    const int rows[4] = {0, 0, 1, 2};
    for (int y = 2; y <= 5; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(c.at(x, y), texel(1, columns[x], rows[y - 2])) << x << "," << y;
    EXPECT_EQ(c.at(8, 3), 0xEE);
    EXPECT_EQ(c.at(3, 1), 0xEE);
    EXPECT_EQ(c.at(3, 6), 0xEE);
    // One row only: the start values; and a texture of one texel never steps backwards.
    Fill_Floor_Quad(2, 2, 4, 4, 7, 7, 1000, 1000, 5 << 16, 0, texture(2), 0, nullptr);
    EXPECT_EQ(c.at(2, 7), texel(2, 0, 5));
    Engine_Params.floor_texture_size = 1;
    Fill_Floor_Quad(0, 0, 11, 11, 0, 0, 1000, 1000, 0, 0, texture(3), 0, nullptr);
    EXPECT_EQ(c.at(11, 0), texel(3, 0, 0));
    EXPECT_TRUE(c.canaries_intact());
}

TEST_F(raster_test, WallColumnsPlainStretchedBottomAlignedTransparentBlended)
{
    std::vector<std::uint8_t> tables(5 * 65536);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            tables[static_cast<std::size_t>(65536 + a * 256 + b)] = static_cast<std::uint8_t>(a ^ b); // table 1
    std::string file(1, '\x05');
    file.append(reinterpret_cast<const char*>(tables.data()), tables.size());
    ASSERT_TRUE(Decode_Transparency_Tables(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), "t"));
    struct Case {
        int stretch, bottom, transparent, blend;
        std::array<int, 9> rows; // texture row of each pixel 2..10, -1 where the pixel stays
    };
    const Case cases[] = {
        {0, 0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 0}}, // rows repeat inside the texture
        {1, 0, 0, 0, {0, 0, 1, 2, 3, 3, 4, 5, 6}}, // the texture's height fitted to the span
        {0, 1, 0, 0, {7, 0, 1, 2, 3, 4, 5, 6, 7}}, // the last pixel shows the last row
    };
    for (const Case& k : cases) {
        Canvas c(8, 14);
        // Column 3 from row 2 to the pixel below row 9, texture column 2 of texture 1.
        Fill_Wall_Quad(2, 2, 9, 9, 3, 3, 10, 10, 2 << 16, 2 << 16, 8, 8, texture(1), 0, 0, 0,
                       static_cast<std::uint8_t>(k.bottom), nullptr, static_cast<std::int16_t>(k.stretch));
        for (int y = 2; y <= 10; ++y)
            EXPECT_EQ(c.at(3, y), texel(1, 2, k.rows[static_cast<std::size_t>(y - 2)]))
                << "stretch " << k.stretch << " bottom " << k.bottom << " y " << y;
        EXPECT_EQ(c.at(3, 1), 0xEE);
        EXPECT_EQ(c.at(3, 11), 0xEE);
        EXPECT_TRUE(c.canaries_intact());
    }
    // Transparent: texel (0, 0, 0) of texture 0 leaves its pixel. Blended through table 1 (blend 2): a ^ b.
    Canvas c(8, 14, 0x11);
    Fill_Wall_Quad(0, 0, 7, 7, 0, 0, 10, 10, 0, 0, 8, 8, texture(0), 0, 1, 0, 0, nullptr, 0);
    EXPECT_EQ(c.at(0, 0), 0x11);
    EXPECT_EQ(c.at(0, 1), texel(0, 0, 1));
    Fill_Wall_Quad(0, 0, 7, 7, 1, 1, 10, 10, 0, 0, 8, 8, texture(2), 0, 0, 2, 0, nullptr, 0);
    EXPECT_EQ(c.at(1, 3), texel(2, 0, 3) ^ 0x11);
    Free_Transparency_Tables();
}

TEST_F(raster_test, ShadingGoesThroughItsRowUnlessItIsTheIdentityRow)
{
    std::string file(1, '\x05');
    std::vector<std::uint8_t> tables(5 * 65536);
    for (int row = 0; row < 256; ++row)
        for (int c = 0; c < 256; ++c)
            tables[static_cast<std::size_t>(4 * 65536 + row * 256 + c)] =
                static_cast<std::uint8_t>(row == 15 ? c : c + row);
    file.append(reinterpret_cast<const char*>(tables.data()), tables.size());
    ASSERT_TRUE(Decode_Transparency_Tables(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), "t"));
    const std::uint8_t* row3 = Transparency_Tables[4] + 3 * 256;
    Canvas c(8, 4);
    Cell_Shading_On = 1;
    Fill_Floor_Quad(0, 0, 6, 6, 0, 0, 1000, 1000, 0, 0, texture(1), 0, row3);
    EXPECT_EQ(c.at(0, 0), texel(1, 0, 0) + 3);
    Fill_Floor_Quad(0, 0, 6, 6, 1, 1, 1000, 1000, 0, 0, texture(1), 0, Identity_Shade_Row);
    EXPECT_EQ(c.at(0, 1), texel(1, 0, 0));
    Cell_Shading_On = 0;
    Fill_Floor_Quad(0, 0, 6, 6, 2, 2, 1000, 1000, 0, 0, texture(1), 0, row3);
    EXPECT_EQ(c.at(0, 2), texel(1, 0, 0));
    Free_Transparency_Tables();
}

TEST_F(raster_test, PolygonsFillBetweenTheirEdgesAndClip)
{
    Canvas c(10, 10);
    Polygon p{4, {}};
    // A square from (-4, 2) to (5, 6) with u across 0..8 texels: clipped at the left edge.
    p.vertices[0] = {-4, 2, 0, 0};
    p.vertices[1] = {5, 2, 8 * 256, 0};
    p.vertices[2] = {5, 6, 8 * 256, 4 * 256};
    p.vertices[3] = {-4, 6, 0, 4 * 256};
    Fill_Textured_Polygon(&p, texture(1), nullptr);
    EXPECT_EQ(c.at(0, 3), texel(1, 3, 1)); // four of the nine columns were cut off
    EXPECT_EQ(c.at(5, 3), texel(1, 7, 1));
    EXPECT_EQ(c.at(6, 3), 0xEE);
    EXPECT_EQ(c.at(0, 1), 0xEE);
    EXPECT_EQ(c.at(0, 7), 0xEE);
    // An edge on one row adds nothing; a polygon off the view draws nothing.
    p.vertices[0] = {0, 20, 0, 0};
    p.vertices[1] = {5, 20, 0, 0};
    p.vertices[2] = {5, 30, 0, 0};
    p.vertices[3] = {0, 30, 0, 0};
    Fill_Textured_Polygon(&p, texture(1), nullptr);
    EXPECT_TRUE(c.canaries_intact());
}

TEST_F(level_test, SpritesScaleMirrorAndClip)
{
    dir.write("pic.pcx", pcx(4, 4, [](int u, int v) { return static_cast<std::uint8_t>(1 + u + 4 * v); }));
    ASSERT_EQ(load_fixture({"^PIC = pic.pcx", "& 9 = PIC, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0"}), LOAD_LEVEL_OK);
    Canvas c(16, 16);
    Engine_Params.projection_x = Engine_Params.projection_y = 100;
    Engine_Params.centre_x = Engine_Params.centre_y = 8;
    World_Object& o = objects[999];
    o = World_Object{};
    o.sprite = 9;
    ASSERT_TRUE(Set_Object_Sprite(999));
    // At distance 100 the 4 x 4 picture is drawn at its size, its bottom centre on the view's centre.
    Draw_World_Sprite(999, 0, 0, 100, -1000, 1000, 1000, -1000, nullptr);
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 4; ++u)
            EXPECT_EQ(c.at(6 + u, 4 + v), 1 + u + 4 * v);
    Canvas m(16, 16);
    o.mirror_x = 1;
    Draw_World_Sprite(999, 0, 0, 100, 7.5, 1000, 1000, -1000, nullptr); // the window cuts column 6
    EXPECT_EQ(m.at(6, 4), 0xEE);
    EXPECT_EQ(m.at(7, 4), 3);
    EXPECT_EQ(m.at(9, 4), 1);
    // Nearer than 5 units nothing is drawn; very near, the picture is cut to the view.
    Canvas n(16, 16);
    Draw_World_Sprite(999, 0, 0, 4.9, -1000, 1000, 1000, -1000, nullptr);
    EXPECT_EQ(n.at(8, 8), 0xEE);
    Draw_World_Sprite(999, 0, 0, 5.0, -1e9, 1e9, 1e9, -1e9, nullptr);
    EXPECT_TRUE(n.canaries_intact());
    EXPECT_TRUE(c.canaries_intact() && m.canaries_intact());
}

TEST_F(level_test, SmoothedAndBlendedSpritesGoThroughTableOne)
{
    // Table 1 adds its two colours, so each pixel shows what it was made of.
    std::string file(1, '\x02');
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 65536; ++i)
            file += static_cast<char>(k == 1 ? (i >> 8) + (i & 255) : 0);
    ASSERT_TRUE(Decode_Transparency_Tables(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), "t"));
    const std::uint8_t rows[3][4] = {{0, 5, 0, 0}, {0, 5, 6, 0}, {0, 0, 5, 6}};
    dir.write("runs.pcx", pcx(4, 3, [&](int u, int v) { return rows[v][u]; }));
    ASSERT_EQ(load_fixture({"^RUNS = runs.pcx", "& 9 = RUNS, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0"}), LOAD_LEVEL_OK);
    Canvas c(16, 16);
    Engine_Params.projection_x = Engine_Params.projection_y = 100;
    Engine_Params.centre_x = Engine_Params.centre_y = 8;
    Engine_Params.sprite_smoothing = 1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            c.bytes[static_cast<std::size_t>(64 + y * 16 + x)] = static_cast<std::uint8_t>(10 * x);
    World_Object& o = objects[999];
    o = World_Object{};
    o.sprite = 9;
    ASSERT_TRUE(Set_Object_Sprite(999));
    Draw_World_Sprite(999, 0, 0, 100, -1000, 1000, 1000, -1000, nullptr); // picture at columns 6..9, rows 5..7
    // A one-pixel run: blended on entry (5 + 70), then rewritten on exit against the next pixel (5 + 80).
    EXPECT_EQ(c.at(7, 5), 85);
    EXPECT_EQ(c.at(6, 5), 60);
    // A run of two: entry blended, the last rewritten at the exit; a run to the row's end keeps its copy.
    EXPECT_EQ(c.at(7, 6), 75);
    EXPECT_EQ(c.at(8, 6), 6 + 90);
    EXPECT_EQ(c.at(8, 7), 5 + 80);
    EXPECT_EQ(c.at(9, 7), 6);
    // A sprite of blend 2 draws every opaque texel through table 1.
    Engine_Params.sprite_smoothing = 0;
    o.blend = 2;
    Canvas d(16, 16, 100);
    Draw_World_Sprite(999, 0, 0, 100, -1000, 1000, 1000, -1000, nullptr);
    EXPECT_EQ(d.at(7, 5), 105);
    EXPECT_EQ(d.at(6, 5), 100);
    // The rectangle smoothing blends each pixel with its right neighbour, left to right.
    Canvas r(4, 4, 0);
    r.bytes[64] = 1;
    r.bytes[65] = 2;
    r.bytes[66] = 3;
    Remap_Rectangle(0, 0, 2, 1, 1, 0);
    EXPECT_EQ(r.at(0, 0), 3);
    EXPECT_EQ(r.at(1, 0), 5);
    EXPECT_EQ(r.at(2, 0), 3);
    Remap_Rectangle(3, 3, 1, 1, 1, 1); // empty: nothing
    EXPECT_TRUE(c.canaries_intact() && d.canaries_intact() && r.canaries_intact());
}

TEST_F(raster_test, NothingIsWrittenOutsideTheFrameWhateverTheCoordinates)
{
    Canvas c(17, 9);
    std::uint32_t seed = 1;
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int32_t>((seed >> 8) % 4001) - 2000;
    };
    for (int i = 0; i < 3000; ++i) {
        Fill_Floor_Quad(next(), next(), next(), next(), next() / 50, next() / 50, next() * 100 + 1, next() * 100,
                        next() << 8, next() << 8, texture(i % 4), static_cast<std::uint8_t>(i & 1), nullptr);
        Fill_Wall_Quad(next() / 50, next() / 50, next() / 50, next() / 50, next() / 50, next() / 50, next(), next(),
                       next() << 10, next() << 10, next() / 10, next() / 10, texture(i % 4),
                       static_cast<std::uint8_t>(i & 1), static_cast<std::uint8_t>(i & 2), 0,
                       static_cast<std::uint8_t>(i & 4), nullptr, static_cast<std::int16_t>(i & 8));
        Polygon p{4, {}};
        for (auto& v : p.vertices)
            v = {next() / 40, next() / 40, next() * 30, next() * 30};
        Fill_Textured_Polygon(&p, texture(i % 4), nullptr);
        Draw_Vertical_Line(next() / 100, 1);
        Draw_Horizontal_Line(next() / 100, next() / 100, next() / 100, 2);
    }
    EXPECT_TRUE(c.canaries_intact());
}

TEST_F(level_test, ViewGeometryAndRowLengths)
{
    ASSERT_EQ(load_fixture(), LOAD_LEVEL_OK);
    Engine_Params = Engine_Params_Block{};
    Engine_Params.world_width = 4;
    Engine_Params.world_height = 3;
    ASSERT_TRUE(Init_3D_Engine());
    // Cell 12, Kx 200, view max x 319: depth 0 gives 2 and depth 30 gives 26.
    EXPECT_EQ(Row_Length_Table[0], 2);
    EXPECT_EQ(Row_Length_Table[30], 26);
    Set_View_Size(479, 639);
    EXPECT_EQ(Engine_Params.projection_x, 398);
    EXPECT_EQ(Engine_Params.projection_y, 396);
    EXPECT_EQ(Engine_Params.centre_x, 320);
    EXPECT_EQ(Engine_Params.centre_y, 240);
    // The table follows the view it is drawn in: the same as the engine started at this size.
    Set_View_Size(199, 319);
    const std::vector<std::uint8_t> after(Row_Length_Table, Row_Length_Table + ROW_LENGTH_ENTRIES);
    ASSERT_TRUE(Init_3D_Engine());
    EXPECT_EQ(after, std::vector<std::uint8_t>(Row_Length_Table, Row_Length_Table + ROW_LENGTH_ENTRIES));
    EXPECT_NE(after[29], 25); // Kx 198 here: one cell fewer than with 200 at this depth
    // A view taller than the span tables is refused and changes nothing.
    Set_View_Size(SPAN_TABLE_ROWS, 639);
    EXPECT_EQ(Engine_Params.view_max_y, 199);
    EXPECT_EQ(last_message(), "Error: A view of 640 x 4097 pixels cannot be drawn (at most 4096 rows)");
    Free_3D_Engine();
}

TEST_F(level_test, HeightQueries)
{
    std::vector<World_Cell> cells(12, World_Cell{0, 0, 0, {5, 5, 5, 5}, {}, 0, 15});
    cells[0] = World_Cell{1, 0, 0, {3, 3, 3, 3}, {-2, -2, 10, 10}, 0, 15}; // level floor, ceiling sloped across x
    cells[1] = World_Cell{1, 0, 0, {12, 0, 12, 0}, {0, 0, 0, 0}, 0, 15};   // floor sloped along z
    ASSERT_EQ(load_fixture({}, b3d_test::map_file(3, 4, cells, {}, 12)), LOAD_LEVEL_OK) << last_message();
    EXPECT_DOUBLE_EQ(Floor_Height_At(6, 6), 3.0);
    EXPECT_DOUBLE_EQ(Ceiling_Height_At(6, 6), -2.0 + 6 * 12.0 / 12);
    EXPECT_DOUBLE_EQ(Floor_Height_At(18, 3), 0 + 3 * 12.0 / 12);
    EXPECT_DOUBLE_EQ(Floor_Height_At(30, 6), -9999.0); // an empty cell, whatever its heights
    EXPECT_DOUBLE_EQ(Floor_Height_At(100, 6), -9999.0);
    EXPECT_DOUBLE_EQ(Ceiling_Height_At(6, -40), -9999.0);
}

TEST_F(level_test, SpriteTextDrawsTheFontsSprites)
{
    // Sprites 170..258 each a 2 x 2 picture of one colour: 1 + its place after 170.
    std::vector<std::string> extra;
    for (int s = 170; s <= 258; ++s) {
        const std::string name = std::string("G").append(std::to_string(s));
        dir.write(name + ".pcx", pcx(2, 2, [s](int, int) { return static_cast<std::uint8_t>(s - 169); }));
        extra.push_back("^" + name + " = " + name + ".pcx");
        extra.push_back("& " + std::to_string(s) + " = " + name + ", 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0");
    }
    ASSERT_EQ(load_fixture(extra), LOAD_LEVEL_OK) << last_message();
    ASSERT_TRUE(Init_3D_Engine());
    Set_View_Size(199, 319);
    Canvas c(320, 200, 0);
    // View units: 3.18 pixels across (Kx 198 / 100... 160 view units), 1.64 down; glyphs 4 x 4 units.
    const double kx = Engine_Params.projection_x / 100.0, ky = Engine_Params.projection_y / 100.0;
    for (int ch = 1; ch < 256; ++ch) {
        const int column = ch % 32, row = ch / 32;
        const double left = column * 5.0, top = row * 12.0;
        char text[2] = {static_cast<char>(ch), 0};
        Draw_Sprite_Text(text, left, top, 0, 15, 0, 4, 4, 0, 0, 5);
        const int x = static_cast<int>((left + 2) * kx), y = static_cast<int>((top + 2) * ky);
        const int expected = ch == ' ' ? 0 : Sprite_Font_Map[ch] - 169;
        ASSERT_EQ(c.at(x, y), expected) << "character " << ch;
    }
    EXPECT_EQ(Sprite_Font_Map[static_cast<unsigned char>('q')], 170);
    // 'AB C': 200, 201, a blank that still advances, then 202 three advances from the start.
    Canvas d(320, 200, 0);
    Draw_Sprite_Text("AB C", 10, 50, 0, 15, 0, 4, 4, 0, 0, 6);
    EXPECT_EQ(d.at(static_cast<int>(12 * kx), static_cast<int>(52 * ky)), 200 - 169);
    EXPECT_EQ(d.at(static_cast<int>(18 * kx), static_cast<int>(52 * ky)), 201 - 169);
    EXPECT_EQ(d.at(static_cast<int>(24 * kx), static_cast<int>(52 * ky)), 0);
    EXPECT_EQ(d.at(static_cast<int>(30 * kx), static_cast<int>(52 * ky)), 202 - 169);
    // A long text runs off the view's edge and is cut there.
    std::string text(300, 'W');
    Draw_Sprite_Text(text.c_str(), 100, 110, 0, 15, 0, 14, 14, 1, 1, 7);
    EXPECT_TRUE(c.canaries_intact() && d.canaries_intact());
    EXPECT_TRUE(messages().empty()) << last_message();
    Free_3D_Engine();
}

// Frames are compared by CRC; B3D_FRAME_DIR, when set, receives each frame as a PCX file for a look.
void keep_frame(const std::string& name, const std::vector<std::uint8_t>& frame, int w, int h,
                bool game_palette = false)
{
    const char* dir = std::getenv("B3D_FRAME_DIR");
    if (!dir)
        return;
    std::string out = pcx(w, h, [&](int u, int v) { return frame[static_cast<std::size_t>(v * w + u)]; });
    std::size_t size = 0;
    std::uint8_t* palette = game_palette ? kx_io_load_file("DATA\\GAME.PAL", &size) : nullptr;
    for (int i = 0; i < 768; ++i)
        out[out.size() - 768 + static_cast<std::size_t>(i)] =
            static_cast<char>(palette && size >= 768 ? palette[i] : (i / 3) * 255 / 255);
    if (palette)
        kx_mem_free(palette);
    std::FILE* f = std::fopen((std::string(dir) + "/" + name + ".pcx").c_str(), "wb");
    if (f) {
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
    }
}

TEST_F(level_test, FixtureFramesMatchTheirChecksums)
{
    // The fixture world with a raised cell, a sloped one, objects, and shading through a tagging table.
    std::vector<World_Cell> cells(12, World_Cell{2, 0, 0, {0, 0, 0, 0}, {-12, -12, -12, -12}, 0, 15});
    cells[5] = World_Cell{1, 0, 0, {8, 8, 8, 8}, {0, 0, 0, 0}, 3, 9};
    cells[6] = World_Cell{1, 0, 0, {0, 6, 4, 10}, {-4, -4, -4, -4}, 0, 12};
    cells[9].tile = 0;
    std::vector<World_Object> objs = {b3d_test::object_at(0, 0, 0, 0), b3d_test::object_at(1, 20, 0, 20),
                                      b3d_test::object_at(3, 30, 2, 25)};
    objs[2].mirror_x = 1;
    ASSERT_EQ(load_fixture({"& 3 = BALL, 8, 8, 2, 0, 0, 0, 0, 0, 0, 0, 0"}, b3d_test::map_file(3, 4, cells, objs, 12)),
              LOAD_LEVEL_OK)
        << last_message();
    std::string file(1, '\x05');
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 65536; ++i)
            file += static_cast<char>(k == 4 ? ((i >> 8) == 15 ? i & 255 : (i & 255) / 2 + (i >> 8))
                                             : (i >> 8) ^ (i & 255));
    ASSERT_TRUE(Decode_Transparency_Tables(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), "t"));
    ASSERT_TRUE(Init_3D_Engine());
    Cell_Shading_On = Object_Shading_On = 1;
    Fog_Start = 1;
    Set_View_Size(119, 159);
    struct Shot {
        const char* name;
        double x, y, z;
        std::uint32_t crc;
    };
    const Shot shots[] = {
        {"fixture_front", 24, 20, 60, 211263537u}, {"fixture_low", 24, 2, 40, 855228285u},
        {"fixture_edge", -10, 10, 45, 711496893u}, {"fixture_inside", 20, 4, 28, 2761483808u},
        {"fixture_far", 24, 30, 140, 1222524581u},
    };
    for (const Shot& s : shots) {
        Canvas c(160, 120, 0);
        Render_World(s.x, s.y, s.z, 0);
        keep_frame(s.name, c.frame(), 160, 120);
        EXPECT_TRUE(c.canaries_intact()) << s.name;
        EXPECT_EQ(crc32(c.frame()), s.crc) << s.name;
    }
    // The editor overlay marks a cell and writes its numbers (with the 5x7 font) in mode 1 only.
    std::string font(FONT_FILE_SIZE, '\x1F');
    ASSERT_TRUE(Decode_Editor_Font(reinterpret_cast<const std::uint8_t*>(font.data()), font.size(), "f"));
    Canvas plain(160, 120, 0), editor(160, 120, 0), bare(160, 120, 0);
    Render_Target = plain.bytes.data() + 64;
    Render_World(24, 20, 70, 0);
    Render_Target = editor.bytes.data() + 64;
    Render_World(24, 20, 70, 1);
    Render_Target = bare.bytes.data() + 64;
    Render_World(24, 20, 70, 2);
    EXPECT_NE(plain.frame(), editor.frame());
    EXPECT_NE(editor.frame(), bare.frame());
    Free_3D_Engine();
}

#ifdef KXFALROK_DATA_DIR
// The game's board level, read from the generated data as the game reads it.
class board_test : public level_test {
protected:
    void SetUp() override
    {
        level_test::SetUp();
        io_config = kx_io_config{0, "3DFALRO.DAT", nullptr, KXFALROK_DATA_DIR};
        kx_io_shutdown();
        ASSERT_EQ(kx_io_init(&io_config), 1);
    }
    void TearDown() override
    {
        Board_Scene_Free(scene);
        level_test::TearDown();
    }
    Board_Scene scene;
};

TEST_F(board_test, DefinesEveryNumberTheGameUses)
{
    ASSERT_TRUE(Board_Scene_Load(scene, "level\\falrok.def", "level\\falrok.map", 640, 480)) << last_message();
    EXPECT_TRUE(messages().empty()) << last_message();
    const Engine_Params_Block& p = Engine_Params;
    EXPECT_GE(p.world_width, 39);
    EXPECT_GE(p.world_height, 11);
    // Tiles of the ten level groups and the digits.
    for (int t = 1; t <= 30; ++t)
        EXPECT_TRUE(tiles[t].defined) << "tile " << t;
    for (int t = 100; t <= 110; ++t)
        EXPECT_TRUE(tiles[t].defined) << "tile " << t;
    // Blocks of the cell codes and their still forms, the marks, planets, the font and the panel words.
    std::vector<int> numbers;
    for (int s = 1; s <= 17; ++s)
        numbers.push_back(s);
    for (int s : {20, 21, 22, 100, 159, 170, 226, 227, 296, 297, 298})
        numbers.push_back(s);
    for (int s = 31; s <= 42; ++s)
        numbers.push_back(s);
    for (int s = 110; s <= 149; ++s)
        numbers.push_back(s);
    for (int s = 200; s <= 258; ++s)
        numbers.push_back(s);
    for (int s : numbers) {
        EXPECT_TRUE(sprites[s].defined) << "sprite " << s;
        EXPECT_GE(sprites[s].bitmap, 0) << "sprite " << s;
    }
    char explosion[] = "spr_animated_explosion";
    EXPECT_GE(Sprite_Bitmap_Slot(explosion), 0);
    // The panel's layout lies inside the view of about 160 x 120 units.
    for (int s = 296; s <= 298; ++s) {
        EXPECT_GE(sprites[s].extra[0], 0);
        EXPECT_LE(sprites[s].extra[0] + sprites[s].width, 160);
        EXPECT_LE(sprites[s].extra[3] + sprites[s].extra[4], 120);
    }
    // The tables the game shades through, and colour 245 left alone.
    ASSERT_EQ(Transparency_Table_Count, 5);
    for (int i = 0; i < 65536; ++i)
        for (int k = 0; k < 5; ++k)
            if (!(k == 4 && i == 15 * 256 + 245)) { // the identity row keeps every colour
                ASSERT_NE(Transparency_Tables[k][i], 245) << k << " " << i;
            }
}

int full_board(int row, int column) { return 1 + (row * 10 + column) % 22 % 17; }

TEST_F(board_test, FramesOfTheBoardMatchTheirChecksums)
{
    ASSERT_TRUE(Board_Scene_Load(scene, "level\\falrok.def", "level\\falrok.map", 640, 480)) << last_message();
    Board_Scene_Fill(full_board);
    struct Shot {
        const char* name;
        double x, y, z;
        std::uint32_t crc;
    };
    const Shot shots[] = {
        {"board_camera", kBoardCameraX, kBoardCameraY, kBoardCameraZ, 2440522875u},
        {"board_start", 88.0, kBoardCameraY, kBoardCameraZ, 3378146727u},
        {"board_right", 150.5, kBoardCameraY, kBoardCameraZ, 4066282226u},
        {"board_low", 142.0, 0.0, 150.0, 1348731121u},
        {"board_high", 142.0, 40.0, 180.0, 1782252165u},
        {"board_world_edge", 1.0, 14.0, 155.0, 3867682902u},
        {"board_inside_slab", 140.0, -10.0, 146.0, 116901767u},
        {"board_past_last_row", 142.0, 14.0, 230.0, 3501179070u},
        {"board_far_corner", 159.0, 20.0, 120.0, 3030716160u},
        {"board_outside", -200.0, 14.0, 400.0, 2877512729u},
    };
    std::set<std::uint32_t> seen;
    for (const Shot& s : shots) {
        Board_Scene_Draw(scene, s.x, s.y, s.z);
        keep_frame(s.name, scene.frame, 640, 480, true);
        EXPECT_EQ(crc32(scene.frame), s.crc) << s.name;
        seen.insert(crc32(scene.frame));
    }
    EXPECT_EQ(seen.size(), std::size(shots));
    // From the board camera: many colours, and the frame's steel where the board's near edge stands.
    Board_Scene_Draw(scene, kBoardCameraX, kBoardCameraY, kBoardCameraZ);
    std::set<std::uint8_t> colours(scene.frame.begin(), scene.frame.end());
    EXPECT_GT(colours.size(), 60u);
    int steel = 0;
    for (std::uint8_t c : scene.frame)
        steel += c >= 154 && c < 170;
    EXPECT_GT(steel, 640 * 480 / 10);
    EXPECT_TRUE(messages().empty()) << last_message();
}

// Sprite text at the sizes and steps the game uses in its 320 x 200 window: no glyph's ink is painted over
// by its neighbour, and the letters with a right stroke (D, O, P, R, A) show it beside the left one.
TEST_F(board_test, SpriteTextKeepsEveryGlyphsRightStroke)
{
    ASSERT_TRUE(Board_Scene_Load(scene, "level\\falrok.def", "level\\falrok.map", 320, 200)) << last_message();
    struct Case {
        const char* text;
        double height, width, advance;
    };
    const Case cases[] = {
        {"DEMONSTRATION", 10, 8, 6},     {"PRESS ANY KEY", 10, 8, 6}, {"START A GAME", 14, 14, 12},
        {"SOUND AND DISPLAY", 14, 8, 6}, {"LEVEL 1", 10, 10, 8},      {"DOPRA DOPRA", 14, 12, 10},
        {"DOPRA DOPRA", 15, 11, 9},      {"DOPRA DOPRA", 15, 5, 4},
    };
    const std::size_t size = 320 * 200;
    std::vector<std::uint8_t> text(size), lone(size);
    const double left = 4, top = 40;
    for (const Case& k : cases) {
        std::fill(text.begin(), text.end(), 0);
        Render_Target = text.data();
        Draw_Sprite_Text(k.text, left, top, 0, 15, 0, k.height, k.width, 0, 0, k.advance);
        for (std::size_t i = 0; k.text[i]; ++i) {
            const std::uint8_t ch = static_cast<std::uint8_t>(k.text[i]);
            if (ch == ' ')
                continue;
            std::fill(lone.begin(), lone.end(), 0);
            Render_Target = lone.data();
            Draw_Sprite_Glyph(ch, left + static_cast<double>(i) * k.advance, top, 0, 15, 0, k.height, k.width, 0, 0);
            // The leftmost pixel of a glyph's row is always its outline; the rest that differs is ink.
            int most_runs = 0, covered = 0;
            for (int y = 0; y < 200; ++y) {
                const std::uint8_t* row = lone.data() + y * 320;
                int x = 0;
                while (x < 320 && !row[x])
                    ++x;
                if (x == 320)
                    continue;
                const std::uint8_t outline = row[x];
                int runs = 0;
                bool in_ink = false;
                for (; x < 320; ++x) {
                    const bool ink = row[x] && row[x] != outline;
                    runs += ink && !in_ink;
                    in_ink = ink;
                    covered += ink && text[static_cast<std::size_t>(y * 320 + x)] != row[x];
                }
                most_runs = std::max(most_runs, runs);
            }
            EXPECT_EQ(covered, 0) << k.text << " glyph " << i << " at width " << k.width;
            if (std::strchr("DOPRA", ch)) {
                EXPECT_GE(most_runs, 2) << k.text << " glyph " << i << " at width " << k.width;
            }
        }
    }
    Render_Target = nullptr;
    EXPECT_TRUE(messages().empty()) << last_message();
}

// The panel, planets, a menu line and a caption over the board, drawn as the game's overlays draw them.
TEST_F(board_test, PanelAndSpriteTextOverTheBoard)
{
    ASSERT_TRUE(Board_Scene_Load(scene, "level\\falrok.def", "level\\falrok.map", 640, 480)) << last_message();
    Board_Scene_Fill(full_board);
    Board_Scene_Draw(scene, kBoardCameraX, kBoardCameraY, kBoardCameraZ);
    Render_Target = scene.frame.data();
    for (int i = 0; i < 4; ++i) {
        const Sprite_Def& planet = sprites[110 + i * 9];
        const double scale = 10.0 / (26 + 4 * i);
        Draw_Sprite_At(static_cast<std::int16_t>(110 + i * 9), 125 - 30 * i, 60 + 14 * i, 0, 15 - i, 0,
                       planet.height * scale, planet.width * scale, 0, 0);
    }
    auto panel_text = [](int sprite, const char* text) {
        const Sprite_Def& d = sprites[sprite];
        const std::int16_t* e = d.extra;
        Draw_Sprite_At(static_cast<std::int16_t>(sprite), e[0], e[1], 0, 15, 0, d.height, d.width, 0, 0);
        const double length = static_cast<double>(std::strlen(text));
        Draw_Sprite_Text(text, e[2] - length * e[6] / 2, e[3], 0, 15, 0, e[4], e[5], 0, 0, e[6]);
    };
    panel_text(298, "12450");
    panel_text(297, "25");
    const Sprite_Def& next = sprites[296];
    Draw_Sprite_At(296, next.extra[0], next.extra[1], 0, 15, 0, next.height, next.width, 0, 0);
    const int t_piece[2][4] = {{0, 0, 1, 0}, {0, 1, 1, 1}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j)
            if (t_piece[i][j])
                Draw_Sprite_At(3, next.extra[2] + j * next.extra[6], next.extra[3] + i * next.extra[7], 0, 15, 0,
                               next.extra[4], next.extra[5], 0, 0);
    Draw_Sprite_Text("NEW GAME", 79 - 8 * 12 / 2.0, 46, 7, 15, 2, 14, 14, 0, 0, 12);
    Draw_Sprite_At(100, 65 - 8 * 12 / 2.0, 46, 0, 15, 0, 14, 14, 1, 0);
    Draw_Sprite_Text("LEVEL 1", 80 - 7 * 8 / 2.0, 92, 7, 15, 0, 10, 10, 0, 0, 8);
    const Sprite_Def& demo = sprites[159];
    Draw_Sprite_At(159, demo.extra[0], demo.extra[1], 0, 15, 0, demo.height, demo.width, 0, 0);
    Render_Target = nullptr;
    keep_frame("board_panel", scene.frame, 640, 480, true);
    EXPECT_EQ(crc32(scene.frame), 3517327080u);
    EXPECT_TRUE(messages().empty()) << last_message();
}
#endif

} // namespace
