// Level loading: the Tile_Buffer layout, the .def lines and their messages, the .map layouts, freeing.
#include "b3d_object.h"
#include "b3d_test_support.h"

#include <cmath>
#include <cstring>

using b3d_test::level_test;
using b3d_test::lines;
using b3d_test::map_file;
using b3d_test::messages;
using b3d_test::object_at;
using b3d_test::pcx;
using b3d_test::texel;

namespace {

// Builds small .def and .map inputs, loads them through the level_test fixture and checks what
// ends up in the global tables, the reported messages and the allocation total. Successful loads
// are read back through tables such as bitmap_index, tiles, objects and world; refused ones are
// judged by their last message and by the memory they leave behind. These tables and the message
// list are shared state, so a test that loads repeatedly frees the level or clears the messages in
// between. This helper turns a texture or sprite picture name into its table index, passing the
// lookup a writable copy of the name.
int find(const char* name, bool sprite_picture = false)
{
    std::string n = name;
    return sprite_picture ? Find_Sprite_Bitmap(n.data()) : Find_Bitmap(n.data());
}

TEST_F(level_test, FixtureLoadsEveryTextureIntoItsSlot)
{
    ASSERT_EQ(load_fixture(), LOAD_LEVEL_OK) << last_message();
    // The fixture must load without a single warning, because other tests compare the whole
    // message list and expect only the messages their own extra lines cause.
    EXPECT_TRUE(messages().empty()) << last_message();
    // Floor area: one band of 8 rows; the wall area follows with one band of 8 rows.
    EXPECT_EQ(Tile_Buffer_Size, 8 * 256 + 8 * 256);
    // The expected state of one texture: texture is the number passed to texel() for its pixel
    // pattern, and offset is where its top-left pixel lies in Tile_Buffer.
    struct Slot {
        const char* name;
        int texture;
        int offset;
        int transparent;
        int blend;
        int bottom;
    };
    // The floor area takes 8 rows of 256 bytes, so the wall area starts at 2048. Within a band,
    // neighbouring textures lie 8 bytes apart, which puts WALL1 at 2056.
    const Slot slots[] = {
        {"FLOOR0", 0, 0, 1, 0, 0}, // texel (0, 0) of texture 0 is colour 0
        {"FLOOR1", 1, 8, 0, 0, 0},
        {"WALL0", 2, 2048, 0, 0, 0},
        {"WALL1", 3, 2048 + 8, 0, 2, 1},
    };
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.name);
        const int i = find(s.name);
        ASSERT_GE(i, 0);
        const Bitmap_Entry& e = bitmap_index[i];
        EXPECT_EQ(e.tile_offset, s.offset);
        EXPECT_EQ(e.transparent, s.transparent);
        EXPECT_EQ(e.blend, s.blend);
        EXPECT_EQ(e.bottom_align, s.bottom);
        // Rows of one texture lie 256 bytes apart, not 8, because the slots of a band sit side by
        // side. For WALL1, pixel u=3, v=2 is read at 2056 + 512 + 3 = 2571.
        for (int v = 0; v < 8; ++v)
            for (int u = 0; u < 8; ++u)
                ASSERT_EQ(Tile_Buffer[e.tile_offset + v * 256 + u], texel(s.texture, u, v)) << u << "," << v;
    }
    const Tile_Def& t = tiles[1];
    EXPECT_EQ(t.defined, 1);
    EXPECT_EQ(t.floor_bitmap, find("FLOOR0"));
    EXPECT_EQ(t.ceiling_bitmap, find("FLOOR1"));
    EXPECT_EQ(t.left_wall_bitmap, find("WALL0"));
    EXPECT_EQ(t.front_wall_bitmap, find("WALL1"));
    EXPECT_EQ(t.right_wall_bitmap, find("WALL0"));
    // A NULL in the .def line is stored as -1, so index 0 remains a real bitmap.
    EXPECT_EQ(t.back_wall_bitmap, -1);
    EXPECT_EQ(t.right_wall_stretch, 1);
    EXPECT_EQ(t.left_wall_stretch, 0);
    // '-100' and '-50' of a 32-row picture: 31 and 15, the single-precision hundredth.
    EXPECT_EQ(sprites[1].height, 31);
    EXPECT_EQ(sprites[1].width, 15);
    EXPECT_EQ(sprites[1].extra[7], 8);
    EXPECT_EQ(sprites[2].blend, 2);
    EXPECT_EQ(world[0].tile, 1);
    EXPECT_EQ(world[1].tile, 0);
    EXPECT_EQ(world[1].light, 15);
    // The animated object became object 1, standing at its first point.
    EXPECT_EQ(object_count, 1);
    // The fixture's map holds object 0 only, so the first object added for an animated object gets
    // number 1. object_count is the highest object number, not the number of objects.
    EXPECT_EQ(Ani_Objects_Index[0].object, 1);
    EXPECT_EQ(objects[1].sprite, 2);
    EXPECT_EQ(objects[1].width, 6);
}

// Floor slots of 32 fit 256 / 32 = 8 to a band, so 10 textures need 2 bands of 32 rows. Wall slots
// are 64 wide and 16 high, so 4 fit and 5 textures need 2 bands of 16 rows. The total is 16384 +
// 8192 = 24576 bytes.
TEST_F(level_test, SlotsLayOutInBandsOfTheTextureSize)
{
    // 10 floor textures of 32: a band holds 8, so texture 9 sits in the second band, second column.
    std::vector<std::string> def = {"@a 1", "@b 1", "@d 32", "@e 64", "@f 16"};
    // Every slot may use the same picture file, but the names must differ, since a repeated
    // texture name is fatal.
    for (int i = 0; i < 10; ++i)
        def.push_back("#F" + std::to_string(i) + " = tex0.pcx");
    for (int i = 0; i < 5; ++i)
        def.push_back("$W" + std::to_string(i) + " = tex1.pcx");
    ASSERT_EQ(load(def, map_file(1, 1, {}, {}, 12)), LOAD_LEVEL_OK) << last_message();
    const int floor_area = 2 * 32 * 256;
    EXPECT_EQ(Tile_Buffer_Size, floor_area + 2 * 16 * 256);
    // F7 closes the first band at 7 * 32 = 224; F8 opens the second at 32 * 256 = 8192. W3 is the
    // last of its band at 3 * 64 = 192 past the floor area, and W4 starts 16 rows further down.
    const int expected[][2] = {{find("F0"), 0},
                               {find("F7"), 224},
                               {find("F8"), 8192},
                               {find("F9"), 8224},
                               {find("W0"), floor_area},
                               {find("W3"), floor_area + 192},
                               {find("W4"), floor_area + 16 * 256}};
    for (const auto& e : expected)
        EXPECT_EQ(bitmap_index[e[0]].tile_offset, e[1]) << bitmap_index[e[0]].name;
}

// Adds lines of many kinds to the fixture and checks the values they leave behind. Two of them
// draw a message, yet the load still has to return LOAD_LEVEL_OK.
TEST_F(level_test, DefLinesSetWhatTheySay)
{
    // The two frames differ in width, 2 and 4, so that the check on BOOM's width can tell which
    // frame it was taken from.
    dir.write("boom00.pcx", pcx(2, 2, [](int, int) { return std::uint8_t{70}; }));
    dir.write("boom01.pcx", pcx(4, 2, [](int, int) { return std::uint8_t{71}; }));
    // Long frame lists, 40 here and 30 below, show that the frame counts are not cut short. Each
    // list of pictures or points also ends in a comma, which must not count as another frame.
    std::string forty = "<FORTY =";
    for (int i = 0; i < 40; ++i)
        forty += " SPARK0 1,";
    std::string thirty_heights = "* 2, 3 = 1, 10, 0, 1";
    std::string thirty_points = "+ 1 =";
    for (int i = 0; i < 30; ++i) {
        thirty_heights += ", 5 1 1";
        thirty_points += " 1 2 3 4 5,";
    }
    ASSERT_EQ(load_fixture({
                  "@g=30",
                  "@H 30",
                  "^BIG = ball.pcx%7",
                  "]*BOOM = boom, 2, 5",
                  "<SPARKS = SPARK1 1",
                  "& 3 = NULL, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0",
                  "% 3 = FLOOR0, NULL, WALL0, NULL, NULL, WALL1!",
                  "* 0, 0 = 1, 0, 5, 2, 1 1 1, 2 2 2",
                  forty,
                  thirty_heights,
                  thirty_points,
              }),
              LOAD_LEVEL_OK)
        << last_message();
    // The whole list is compared, so the order matters and an additional message fails the test.
    // The second message comes from the line for cell 0, 0, whose heights are 0 and then 5.
    const std::vector<std::string> expected = {
        "Error: Sprite Bitmap name already exist : SPARKS",
        "Error: The down face altitude cant be higher than the up face in moving cell: 0 0",
    };
    EXPECT_EQ(messages(), expected);
    // Both lines give 30, but neither parameter is expected to hold 30 after the load.
    EXPECT_EQ(Engine_Params.def_g, 0);
    EXPECT_EQ(Engine_Params.def_h, 10);
    // The number after '%' in the picture part of the line becomes the blend value.
    EXPECT_EQ(sprite_bitmap_index[find("BIG", true)].blend, 7);
    // The ']' line: two numbered pictures and a ping-pong animation over them.
    const int boom = find("BOOM", true);
    ASSERT_GE(boom, 0);
    // "boom, 2, 5" means 2 pictures numbered from 00, each shown with delay 5, and the '*' in
    // front of the name asks for ping-pong. The numbered pictures get entries of their own, BOOM00
    // and BOOM01.
    const Animated_Bitmap& a = animated_bitmap_index[sprite_bitmap_index[boom].animation];
    EXPECT_EQ(a.ping_pong, 1);
    EXPECT_EQ(a.frame_count, 2);
    EXPECT_EQ(a.frames[0], find("BOOM00", true));
    EXPECT_EQ(a.frames[1], find("BOOM01", true));
    EXPECT_EQ(a.delays[1], 5);
    // The animated entry takes the width of its first frame, 2, not the 4 of BOOM01.
    EXPECT_EQ(sprite_bitmap_index[boom].width, 2);
    EXPECT_EQ(sprite_bitmap_index[boom].owns_pixels, 0);
    // The second SPARKS stands behind the first: lookups find the first.
    EXPECT_EQ(sprite_bitmap_index[find("SPARKS", true)].animation, 0);
    EXPECT_EQ(sprites[3].bitmap, -1);
    EXPECT_EQ(sprites[3].height, 4);
    EXPECT_EQ(tiles[3].ceiling_bitmap, -1);
    // The '!' after WALL1 sets the stretch flag of that wall.
    EXPECT_EQ(tiles[3].back_wall_stretch, 1);
    // The fallback to animation 0 keeps a failed lookup from indexing the table with a negative
    // number; the mismatch then shows up in the frame count.
    EXPECT_EQ(animated_bitmap_index[find("FORTY", true) >= 0 ? sprite_bitmap_index[find("FORTY", true)].animation : 0]
                  .frame_count,
              40);
    EXPECT_EQ(mov_cell_index[2].frame_count, 30);
    EXPECT_EQ(Ani_Objects_Index[1].frame_count, 30);
}

// The header of a level with 8 x 8 textures, for lines that must come before or without the fixture's.
const std::vector<std::string> kHeader = {"@a 4", "@b 3", "@c 12", "@d 8", "@e 8", "@f 8"};

// One .def input that must be refused. The message is compared as a prefix, so a case may leave
// out the varying end of the text.
struct Bad_Def {
    std::vector<std::string> lines;
    bool whole;          // the lines are the whole .def file, else they follow the fixture's
    const char* message; // the start of the text after "Error: "
};

TEST_F(level_test, BadDefLinesEndTheLoadWithTheirMessage)
{
    std::string long_name = std::string("^").append(40, 'N').append(" = ball.pcx");
    std::vector<std::string> many_cells;
    // That makes 201 valid lines for the same cell, one more than the limit of 200, so the limit
    // is passed however many moving cells the fixture has itself. Repeating a cell is not an
    // error.
    for (int i = 0; i <= 200; ++i)
        many_cells.push_back("* 0, 0 = 1, 10, 0, 0, 1 1 1, 2 2 2");
    // The slot cases depend on the order of the lines, because a slot is counted from the position
    // in the bitmap table. With '$W' before '#F', W is entry 0 while one floor texture counts
    // ahead of the walls, giving slot 0 - 1 = -1. An animated texture also uses up an entry, which
    // pushes F1 to slot 2 when only slots 0 and 1 exist.
    const Bad_Def cases[] = {
        {{"% 5 = FLOOR0, NULL, NULL, NULL, NULL"}, false, "Very Few parameters in tile number 5"},
        {{"% 6 = FLOOR0!, NULL, NULL, NULL, NULL, NULL"},
         false,
         "ERROR: You couldn't use the property '!' for floors - Tile 6"},
        {{"% 200 = FLOOR0, NULL, NULL, NULL, NULL, NULL"}, false, "Wrong tile number : 200"},
        {{"% 1 = FLOOR0, NULL, NULL, NULL, NULL, NULL"}, false, "Tile number already defined : 1"},
        {{"% 7 = NOPE, NULL, NULL, NULL, NULL, NULL"}, false, "Bitmap name don't exist : NOPE"},
        {{"& 299 = BALL, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0"}, false, "Wrong sprite number : 299"},
        {{"& 1 = BALL, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0"}, false, "Sprite number already defined : 1"},
        {{"& 9 = BALL, 1, 2"}, false, "Very Few parameters in sprite number 9"},
        {{"& 9 = NOPE, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0"}, false, "Sprite Bitmap name don't exist : NOPE"},
        {{"& 9 = NULL, -100, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0"},
         false,
         "Sprite number 9 has a height in percent but no picture"},
        // A late '#' line moves every wall slot down by one.
        {{"#LATE = tex0.pcx"}, false, "Texture WALL0 falls in slot -1 of the wall area's 2"},
        {{"@d 8", "@e 8", "@f 8", "#F0 = tex0.pcx", ">AN = F0 1", "#F1 = tex1.pcx"},
         true,
         "Texture F1 falls in slot 2 of the floor area's 2"},
        {{"@d 8"}, false, "'@d' comes after the texture buffer was laid out"},
        {{"@d 8", "@e 8", "@f 8", "#F0 = tex0.pcx", "#F0 = tex1.pcx"}, true, "Bitmap name already exist : F0"},
        {{"^BALL = tex0.pcx"}, false, "Sprite Bitmap name already exist : BALL"},
        {{"^MISSING = nofile.pcx"}, false, "Cant open the file : nofile.pcx"},
        {{long_name}, false, "The name 'NNNN"},
        {{"<ANIM = NULL 3"}, false, "A frame of animated bitmap ANIM cannot be NULL"},
        {{"<*PP = SPARK0 2"}, false, "A ping-pong animated bitmap needs at least 2 frames -> PP"},
        {{"<NOFR ="}, false, "An animated bitmap should have at least 1 frame! -> NOFR"},
        {{"<ND = SPARK0"}, false, "Delay Parameter missing in animated bitmap ND"},
        {{">TA = NOPE 1"}, false, "Bitmap doesn't exist NOPE"},
        {{"<SA = NOPE 1"}, false, "Sprite Bitmap doesn't exist NOPE"},
        {{"]X = spark"}, false, "Parameters missing in super animated bitmap X"},
        {{"]X = spark, 1, 4"}, false, "Cant open the file : spark00.PCX"},
        {{"* 9, 9 = 1, 10, 0, 0, 1 1 1, 2 2 2"}, false, "Moving cell z:9 x:9 lies outside the world of 4 x 3 cells"},
        {{"* 0, 0 = 1, 10, 0, 0, 1 1 1"}, false, "A moving cell should have at least 2 frames! -> 0 x:0"},
        {{"* 0, 0 = 77, 10, 0, 0, 1 1 1, 2 2 2"},
         false,
         "A tile number used by an animated cell, is NOT defined! ->77"},
        {{"* 0, 0 = 1, 10"}, false, "Parameters missing in moving cell -> z:0 x:0"},
        {{"* 0, 0 = 1, 10, 0, 0, 1"}, false, "Speed parameter missing in moving cell -> 0 x:0"},
        {{"* 0, 0 = 1, 10, 0, 0, 1 2"}, false, "Delay parameter missing in moving cell -> 0 x:0"},
        {many_cells, false, "A level holds at most 200 moving cells"},
        {{"+ 9 = 0 0 0 1 1"}, false, "An Sprite number used by an animated objetc, is NOT defined! -> 9"},
        {{"+ 1 = 0 0 0 0 1"}, false, "Point 1 of the animated object of sprite 1 has speed 0"},
        {{"+ 1 ="}, false, "An animated objectl should have at least 1 frame! -> 1"},
        {{"+ 1 = 0 0"}, false, "'Z' parameter missing in animated object -> 1"},
        {{"+ 1 = 0 0 0 1"}, false, "Delay parameter missing in animated object -> 1"},
        {{"@j tex0.pcx"}, false, "Parameter missing in Background (hor)"},
        {{"@j tex0.pcx, 150"}, false, "Parameter missing in Background (ver)\n"},
        {{std::string(10000, 'x')}, false, "ERROR : Line is too long! ( maximun 9999 )"},
        {{"@a 4", "@b 3", "#X = tex0.pcx"}, true, "ERROR FATAL!!!"},
        {{"@a 4", "@b 3", "@d 8", "@e 8", "@f 8", "$W = tex0.pcx", "#F = tex1.pcx"},
         true,
         "Texture W falls in slot -1 of the wall area's 1"},
        {{"@d 48"}, true, "Floor texture size 48 must divide 256"},
        {{"@e 0"}, true, "Wall texture width 0 must divide 256"},
        {{"@f 300"}, true, "Wall texture height 300 must lie in 1..256"},
        {{"@c 0"}, true, "Cell size 0 must lie in 1..32767"},
        {{"@a 0"}, true, "The world of 0 x 100 cells ('@a', '@b') is empty"},
        {{"@a 30000", "@b 30000"}, true, "The world of 30000 x 30000 cells"},
    };
    for (const Bad_Def& c : cases) {
        SCOPED_TRACE(c.message);
        messages().clear();
        // Values set by one case would otherwise carry over to the next. The case "@a 0" relies on
        // this: the 100 columns in its message are the default, not something its line gives.
        Engine_Params = Engine_Params_Block{};
        // Measured anew for each case, so a leak is blamed on the case that caused it.
        const long before = kx_mem_total();
        std::uint8_t result;
        if (c.whole)
            result = load(c.lines, map_file(3, 4, {}, {}, 12));
        else
            result = load_fixture(c.lines);
        EXPECT_EQ(result, LOAD_LEVEL_FAILED);
        ASSERT_FALSE(messages().empty());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Only the last message is looked at, which lets warnings precede the fatal error.
        EXPECT_EQ(messages().back().rfind(std::string("Error: ") + c.message, 0), 0u) << messages().back();
        // A failed load keeps nothing.
        EXPECT_EQ(Level_Loaded(), 0);
        EXPECT_EQ(kx_mem_total(), before);
    }
}

// A background scale below 100 is reported but kept: 90 stays 90 and is not raised to 100. The
// other scale, 150, draws no message.
TEST_F(level_test, WarningsLetTheLoadGoOn)
{
    ASSERT_EQ(load_fixture({"@j tex0.pcx, 90, 150"}), LOAD_LEVEL_OK);
    EXPECT_EQ(messages(), std::vector<std::string>{"Error: *Scale for background should be at least 100 -> 90"});
    EXPECT_EQ(Background_Loaded, 1);
    EXPECT_EQ(Engine_Params.background_scale_x, 90);
    EXPECT_EQ(Engine_Params.background_scale_y, 150);
}

TEST_F(level_test, MapLayoutsScaleAndNumberObjects)
{
    // Saved with cell size 24, loaded with 12: x and z halve, y stays.
    std::vector<World_Object> objs;
    // Six objects spaced one saved cell apart in x: object 3 stands at 72, which becomes 72 * 12 /
    // 24 = 36.
    for (int i = 0; i <= 5; ++i)
        objs.push_back(object_at(1, 24.0 * i, 3.0, 20.0));
    std::vector<World_Cell> cells(12, World_Cell{0, 0, 0, {}, {}, 20, 40});
    cells[5].tile = 2;
    // The two added '+' lines and the fixture's own make three animated objects, which take
    // numbers 6 to 8 after the map's last object, 5.
    ASSERT_EQ(load_fixture({"+ 1 = 5 0 5 1 0", "+ 2 = 6 0 6 1 0"}, map_file(3, 4, cells, objs, 24)), LOAD_LEVEL_OK)
        << last_message();
    EXPECT_DOUBLE_EQ(objects[3].x, 36.0);
    EXPECT_DOUBLE_EQ(objects[3].y, 3.0);
    EXPECT_DOUBLE_EQ(objects[3].z, 10.0);
    // Three animated objects after objects 0..5.
    EXPECT_EQ(object_count, 8);
    EXPECT_EQ(Ani_Objects_Index[0].object, 6);
    EXPECT_EQ(Ani_Objects_Index[2].object, 8);
    EXPECT_EQ(objects[8].sprite, 2);
    // Points from the .def file are not scaled by the map's cell size: the 6 of the '+ 2' line
    // stays 6.
    EXPECT_DOUBLE_EQ(objects[8].x, 6.0);
    // Tint above 15 becomes 0, light above 15 becomes 15.
    EXPECT_EQ(world[5].tint, 0);
    EXPECT_EQ(world[5].light, 15);
    EXPECT_EQ(world[5].tile, 2);
    // Load_Level requires that the earlier level has been freed, and this test loads a second one.
    Free_Level();

    // The old layout: no marker, no cell size, positions as stored; a line on the standard output.
    std::string old = map_file(3, 4, {}, objs, 24).substr(6);
    testing::internal::CaptureStdout();
    ASSERT_EQ(load_fixture({}, old), LOAD_LEVEL_OK) << last_message();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Reading a map saved in the OLD format...\n");
    // Without a saved cell size there is nothing to scale by, so x stays at 3 * 24 = 72.
    EXPECT_DOUBLE_EQ(objects[3].x, 72.0);
    EXPECT_EQ(object_count, 6);
}

TEST_F(level_test, BadMapsAreRefusedWithTheirMessage)
{
    std::string map = map_file(3, 4, {}, {}, 12);
    std::string negative = map;
    // Bytes 6 and 7 hold the last object number, low byte first: FB FF is 0xFFFB, or -5 as a
    // signed 16-bit value.
    negative[6] = static_cast<char>(0xFB); // last object -5
    negative[7] = static_cast<char>(0xFF);
    std::string zero_cell = map;
    // Byte 2 is the low byte of the saved cell size. The size is 12, so the other three bytes are
    // already 0 and the whole value becomes 0.
    zero_cell[2] = 0;
    // 998 objects are numbered 0..997, and the fixture's animated object would need one number
    // more.
    std::vector<World_Object> full(998, object_at(1, 0, 0, 0));
    std::vector<World_Object> nan_object(2, object_at(1, 0, 0, 0));
    nan_object[1].z = std::nan("");
    std::vector<World_Cell> undefined(1, World_Cell{5, 0, 0, {}, {}, 0, 15});
    struct Bad_Map {
        std::string bytes;
        const char* message;
    };
    // The intact map is 8 + 64 + 4 + 12 * 22 = 340 bytes. Losing the last byte leaves 263 for the
    // cells, enough for only 11 of 12; cutting at 20 bytes leaves 12 where one object and the
    // world size need 68.
    const Bad_Map cases[] = {
        {"", "The map file is shorter than its header say : level.map"},
        {map.substr(0, map.size() - 1), "The map file is shorter than its rows and columns say"},
        {map.substr(0, 20), "The map file is shorter than its object count and world size say"},
        {map_file(4, 4, {}, {}, 12), "The map file's world of 4 rows and 4 columns differs from the def file's 3 x 4"},
        {negative, "The map file holds objects 0..-5"},
        {map_file(3, 4, {}, full, 12), "The map file holds objects 0..997; with 1 more"},
        {zero_cell, "The map file was saved with cell size 0"},
        {map_file(3, 4, {}, nan_object, 12), "Object 1 of the map file stands at a position that is not a number"},
        {map_file(3, 4, undefined, {}, 12), "A tile number used in the map is not defined in the def file! -> 5"},
    };
    for (const Bad_Map& c : cases) {
        SCOPED_TRACE(c.message);
        messages().clear();
        const long before = kx_mem_total();
        // An empty entry stands for a file of a single byte, too short even for the first 16-bit
        // number.
        EXPECT_EQ(load_fixture({}, c.bytes.empty() ? std::string(1, '\0') : c.bytes), LOAD_LEVEL_FAILED);
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().back().rfind(std::string("Error: ") + c.message, 0), 0u) << messages().back();
        EXPECT_EQ(kx_mem_total(), before);
    }
    // A missing map is a failure too, not an empty level.
    messages().clear();
    dir.write("level.def", lines(b3d_test::fixture_def()));
    EXPECT_EQ(Load_Level("level.def", "nomap.map", 1), LOAD_LEVEL_FAILED);
    EXPECT_EQ(last_message(), "Error: Cant open the map file : nomap.map");
    // A missing .def file has a result of its own, which lets the caller tell it from a level that
    // failed while loading.
    EXPECT_EQ(Load_Level("nolevel.def", "level.map", 1), LOAD_LEVEL_NO_DEF);
}

TEST_F(level_test, LoadFreeLoadGivesEveryByteBack)
{
    const long before = kx_mem_total();
    // The second round starts from what Free_Level left behind, so state that survives the first
    // would show up here.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(load_fixture({"@j tex0.pcx, 150, 150"}), LOAD_LEVEL_OK) << last_message();
        // Makes sure the level really shows in the total; without this, the comparison after
        // freeing could pass without proving anything.
        EXPECT_GT(kx_mem_total(), before);
        Free_Level();
        EXPECT_EQ(kx_mem_total(), before);
    }
    Free_Level(); // nothing left to free: no message
    EXPECT_TRUE(messages().empty());
}

TEST_F(level_test, SaveMapWritesWhatLoadReads)
{
    ASSERT_EQ(load_fixture(), LOAD_LEVEL_OK);
    world[7].tile = 2;
    // A negative height checks that the sign survives the 16-bit round trip.
    world[7].floor[2] = -9;
    objects[1].x = 30.0;
    // Last object 1 means two records, objects 0 and 1, so the animated object is saved as an
    // ordinary map object.
    ASSERT_TRUE(Save_Map(dir.file("level.map").c_str(), world, 3, 4, objects, 1));
    Free_Level();
    dir.write("level.def", lines(b3d_test::fixture_def()));
    // The 0 keeps the loader from creating the animated object again, so object 1 comes from the
    // map. Saved and loaded cell size are equal, which leaves x at exactly 30.
    ASSERT_EQ(Load_Level("level.def", "level.map", 0), LOAD_LEVEL_OK);
    EXPECT_EQ(world[7].tile, 2);
    EXPECT_EQ(world[7].floor[2], -9);
    EXPECT_DOUBLE_EQ(objects[1].x, 30.0);
    // The directory does not exist, so opening the file fails before a byte is written.
    EXPECT_FALSE(Save_Map(dir.file("no/such/dir/x.map").c_str(), world, 3, 4, objects, 1));
    EXPECT_EQ(last_message(), "Error: Cant create map file!");
}

} // namespace
