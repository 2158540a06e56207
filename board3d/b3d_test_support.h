// Test helpers of the board engine: PCX pictures and level files written into the test's directory,
// fatal errors collected instead of shown, and everything the engine holds given back at the end.
#pragma once

#include "b3d_error.h"
#include "b3d_image.h"
#include "b3d_level.h"
#include "b3d_model.h"
#include "kx_test_support.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace b3d_test {

inline std::vector<std::string>& messages()
{
    static std::vector<std::string> list;
    return list;
}

// An 8-bit PCX file image; every pixel as a run of one, so any value survives.
inline std::string pcx(int width, int height, const std::function<std::uint8_t(int u, int v)>& pixel,
                       int bytes_per_line = 0)
{
    if (bytes_per_line == 0)
        bytes_per_line = width;
    std::string out(128, '\0');
    auto put16 = [&](int at, int v) {
        out[static_cast<std::size_t>(at)] = static_cast<char>(v & 0xFF);
        out[static_cast<std::size_t>(at) + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    put16(8, width - 1);
    put16(10, height - 1);
    out[65] = 1;
    put16(66, bytes_per_line);
    for (int v = 0; v < height; ++v)
        for (int u = 0; u < bytes_per_line; ++u) {
            out += static_cast<char>(0xC1);
            out += static_cast<char>(u < width ? pixel(u, v) : 0);
        }
    out += '\x0C';
    out += std::string(768, '\0');
    return out;
}

// Lines joined with CR LF, the line end of the level files.
inline std::string lines(const std::vector<std::string>& text)
{
    std::string out;
    for (const std::string& line : text)
        out += line + "\r\n";
    return out;
}

// A .map image in the current layout.
inline std::string map_file(int rows, int columns, const std::vector<World_Cell>& cells,
                            const std::vector<World_Object>& objs, int saved_cell_size)
{
    std::vector<World_Cell> all = cells;
    all.resize(static_cast<std::size_t>(rows * columns), World_Cell{0, 0, 0, {}, {}, 0, 15});
    std::vector<World_Object> o = objs;
    if (o.empty())
        o.push_back(World_Object{});
    const auto last = static_cast<std::int16_t>(o.size() - 1);
    std::string out(Map_File_Size(rows, columns, last), '\0');
    Encode_Map(reinterpret_cast<std::uint8_t*>(out.data()), all.data(), rows, columns, o.data(), last, saved_cell_size);
    return out;
}

inline World_Object object_at(int sprite, double x, double y, double z)
{
    World_Object o{};
    o.sprite = static_cast<std::int16_t>(sprite);
    o.x = x;
    o.y = y;
    o.z = z;
    o.light = 15;
    return o;
}

// Texel (u, v) of fixture texture t: t x 64 + v x 8 + u, so every byte names its texture and place.
inline std::uint8_t texel(int t, int u, int v) { return static_cast<std::uint8_t>(t * 64 + v * 8 + u); }

// The fixture level: a 4 x 3 world of cell size 12, two 8 x 8 floor textures, two 8 x 8 wall textures, a
// 32 x 32 ball and two spark pictures, a tile, sprites, an animation, a moving cell and an animated object.
inline std::vector<std::string> fixture_def()
{
    return {
        "; fixture level",
        "@a 4",
        "@b 3",
        "@c 12",
        "@d 8",
        "@e 8",
        "@f 8",
        "#FLOOR0 = tex0.pcx",
        "#FLOOR1 = tex1.pcx",
        "$WALL0 = tex2.pcx",
        "$WALL1 = tex3.pcx%2#",
        "^BALL = ball.pcx",
        "^SPARK0 = spark0.pcx",
        "^SPARK1 = spark1.pcx",
        "<SPARKS = SPARK0 2, SPARK1 3",
        "% 1 = FLOOR0, FLOOR1, WALL0, WALL1, WALL0!, NULL",
        "% 2 = FLOOR1, NULL, NULL, NULL, NULL, WALL1",
        "& 1 = BALL, -100, -50, 0, 1, 2, 3, 4, 5, 6, 7, 8",
        "& 2 = SPARKS, 6, 6, 2, 0, 0, 0, 0, 0, 0, 0, 0",
        "* 1, 2 = 1, 10, 0, 0, 20 5 3, 0 5 4",
        "+ 2 = 0 0 0 1 2, 12 0 0 2 0",
    };
}

class level_test : public kx_engine_test {
protected:
    void SetUp() override
    {
        kx_engine_test::SetUp();
        messages().clear();
        Fatal_Error_Reset();
        Fatal_Error_Set_Reporter([](const char* text) { messages().push_back(text); });
        Map_Warning_Pause = 0;
        Engine_Params = Engine_Params_Block{};
        for (int t = 0; t < 4; ++t)
            dir.write("tex" + std::to_string(t) + ".pcx", pcx(8, 8, [t](int u, int v) { return texel(t, u, v); }));
        dir.write("ball.pcx", pcx(32, 32, [](int u, int v) { return static_cast<std::uint8_t>((u + v) % 7 + 1); }));
        dir.write("spark0.pcx", pcx(4, 4, [](int, int) { return std::uint8_t{50}; }));
        dir.write("spark1.pcx", pcx(6, 2, [](int, int) { return std::uint8_t{60}; }));
    }
    void TearDown() override
    {
        Free_Level();
        Free_Transparency_Tables();
        Free_Editor_Font();
        Fatal_Error_Set_Reporter(nullptr);
        Fatal_Error_Reset();
        kx_engine_test::TearDown();
    }
    // Writes the level files and loads them; the result of Load_Level.
    std::uint8_t load(const std::vector<std::string>& def, const std::string& map, std::uint8_t animated = 1)
    {
        dir.write("level.def", lines(def));
        dir.write("level.map", map);
        return Load_Level("level.def", "level.map", animated);
    }
    std::uint8_t load_fixture(const std::vector<std::string>& extra = {}, std::string map = "")
    {
        std::vector<std::string> def = fixture_def();
        def.insert(def.end(), extra.begin(), extra.end());
        if (map.empty())
            map = map_file(3, 4, {World_Cell{1, 0, 0, {0, 0, 0, 0}, {-12, -12, -12, -12}, 0, 15}}, {}, 12);
        return load(def, map);
    }
    std::string last_message() const { return messages().empty() ? std::string() : messages().back(); }
};

} // namespace b3d_test
