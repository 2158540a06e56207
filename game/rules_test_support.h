// Test fixture of the rules: a fake host that records sounds, music and fatal texts, a fake board
// level with cell objects, a key map, and boards drawn as ASCII pictures.
#pragma once

#include "app_files.h"
#include "rules_board.h"
#include "rules_levels.h"
#include "rules_pieces.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "rules_board_events.h"
#include "rules_step.h"
#include "rules_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Picture characters: '.' empty, '#' a block (code 1; a digit d gives code d), 'b' bomb, 'w' weight,
// 'n' anchor, 'c' column fill, 'r' row fill, 'F' level fill, 's' single block, 'R' rising row,
// 'A' anchor hit, 'X' bomb hit, '@' a moving copy, '~' a hidden flashing cell.
inline std::int16_t picture_code(char ch)
{
    switch (ch) {
    case '.': return 0;
    case '#': return 1;
    case 'b': return 13;
    case 'w': return 14;
    case 'n': return 15;
    case 'c': return 16;
    case 'r': return 17;
    case 'F': return 20;
    case 's': return 21;
    case 'R': return 22;
    case 'A': return 48;
    case 'X': return 49;
    case '@': return 51;
    case '~': return 101;
    default: return ch >= '1' && ch <= '9' ? static_cast<std::int16_t>(ch - '0') : -1;
    }
}

inline char picture_char(std::int16_t code)
{
    if (code == 0)
        return '.';
    if (code >= 1 && code <= 12)
        return '#';
    switch (code) {
    case 13: return 'b';
    case 14: return 'w';
    case 15: return 'n';
    case 16: return 'c';
    case 17: return 'r';
    case 20: return 'F';
    case 21: return 's';
    case 22: return 'R';
    case 48: return 'A';
    case 49: return 'X';
    default: break;
    }
    if (code > 50 && code < 100)
        return '@';
    if (code > 100 && code < 200)
        return '~';
    return '?';
}

// The fake board level: 40 x 12 world cells of 12 units, blocks 8 wide.
struct Fake_World {
    bool loaded = true;
    int width = 40, height = 12;
    std::map<std::pair<int, int>, std::pair<int, int>> cells; // (row, column) -> (tile, floor)
    int writes_outside = 0;
    struct Object {
        int sprite;
        double x, y, z;
        bool hidden_by_rebuild;
        Cell_Object_Look look;
    };
    std::vector<Object> objects{Object{}}; // object 0 unused
    bool has_explosion = true;
    std::map<int, int> loops; // object -> plays left
    std::vector<int> exploded;
};

class Rules_Test : public ::testing::Test {
protected:
    std::vector<int> sounds;
    std::vector<std::string> music;
    std::vector<std::string> fatals;
    std::uint8_t keys[256] = {};
    Fake_World world;
    std::string levels_file; // what read_file gives for the levels file
    bool levels_file_present = true;
    int tick_resets = 0;

    static Rules_Test*& current()
    {
        static Rules_Test* t = nullptr;
        return t;
    }

    void SetUp() override
    {
        current() = this;
        sounds.clear();
        music.clear();
        fatals.clear();
        std::memset(keys, 0, sizeof keys);
        world = Fake_World{};
        levels_file.clear();
        levels_file_present = true;
        tick_resets = 0;
        game = Game_State{};
        level_table = Level_Table{};
        game_preferences = Game_Preferences{};
        demo = Demo_Playback{};
        first_cell_object = 0;
        Game_Rand_Seed(1);
        rules_key_map = keys;
        rules_host = Rules_Host{};
        rules_host.play_sample = [](int id) { current()->sounds.push_back(id); };
        rules_host.music_play = [](const char* name) { current()->music.push_back(name); };
        rules_host.fatal = [](const char* text) { current()->fatals.push_back(text); };
        rules_host.read_file = [](const char* name, std::string* bytes) {
            if (std::strcmp(name, app_files::kLevelsFile) != 0 || !current()->levels_file_present)
                return false;
            *bytes = current()->levels_file;
            return true;
        };
        rules_host.reset_ticks = [] { ++current()->tick_resets; };
        rules_host.message = [](int n) -> const char* {
            static const std::map<int, std::string> texts = {
                {48, "POINTS"}, {49, "SINGLE"}, {50, "DOUBLE"}, {51, "TRIPLE"}, {52, "FALROK"}};
            auto it = texts.find(n);
            return it == texts.end() ? nullptr : it->second.c_str();
        };
        rules_host.geometry = [](Board_Geometry* g) {
            Fake_World& w = current()->world;
            if (!w.loaded)
                return false;
            *g = Board_Geometry{w.width, w.height, 12, 8};
            return true;
        };
        rules_host.set_world_cell = [](int row, int column, std::int16_t tile, std::int16_t floor) {
            Fake_World& w = current()->world;
            if (row < 0 || row >= w.height || column < 0 || column >= w.width)
                ++w.writes_outside;
            w.cells[{row, column}] = {tile, floor};
        };
        rules_host.create_object = [](int sprite, double x, double y, double z) {
            Fake_World& w = current()->world;
            w.objects.push_back({sprite, x, y, z, false, {}});
            return static_cast<int>(w.objects.size() - 1);
        };
        rules_host.find_object_with_sprite = [](int sprite) {
            Fake_World& w = current()->world;
            for (std::size_t n = 1; n < w.objects.size(); ++n)
                if (w.objects[n].sprite == sprite)
                    return static_cast<int>(n);
            return 0;
        };
        rules_host.hide_object = [](int object) { current()->world.objects.at(object).hidden_by_rebuild = true; };
        rules_host.set_cell_object = [](int object, const Cell_Object_Look& look) {
            current()->world.objects.at(object).look = look;
        };
        rules_host.explode_object = [](int object) {
            Fake_World& w = current()->world;
            if (!w.has_explosion)
                return false;
            w.exploded.push_back(object);
            w.loops[object] = 1;
            return true;
        };
        rules_host.object_loops = [](int object) {
            auto& loops = current()->world.loops;
            auto it = loops.find(object);
            return it == loops.end() ? 0 : it->second;
        };
    }

    void TearDown() override
    {
        rules_host = Rules_Host{};
        rules_key_map = nullptr;
        current() = nullptr;
    }

    // Draws the lowest play rows (the last picture row is board row 13) over an empty board.
    void set_board(std::initializer_list<const char*> rows)
    {
        Board_Clear();
        int r = PLAY_ROWS - static_cast<int>(rows.size());
        for (const char* row : rows) {
            ASSERT_EQ(std::strlen(row), 10u) << row;
            for (int c = 0; c < 10; ++c) {
                const std::int16_t code = picture_code(row[c]);
                ASSERT_GE(code, 0) << "picture character " << row[c];
                game.board.cell[r][c + 1] = code;
            }
            ++r;
        }
    }

    // The play rows from first_row to 13, one line each; with shown, flashing cells as they are.
    std::string picture(int first_row = 0, bool shown = false) const
    {
        std::string out;
        for (int r = first_row; r < PLAY_ROWS; ++r) {
            for (int c = 1; c <= 10; ++c) {
                const std::int16_t code = game.board.cell[r][c];
                out += picture_char(shown && code > CELL_HIDDEN && code < 200 ? code - CELL_HIDDEN : code);
            }
            out += '\n';
        }
        return out;
    }

    // A game in play on the current board: level-start phase over, the piece at (row, column).
    void in_play(int type, int row, int column, int rotation = 0)
    {
        game.level_start_phase = 0;
        game.level_end = 0;
        if (game.lines_left <= 0)
            game.lines_left = 25;
        Falling_Piece& p = game.piece;
        p.type = static_cast<std::uint8_t>(type);
        p.row = p.previous_row = row;
        p.column = p.previous_column = column;
        p.rotation = p.previous_rotation = static_cast<std::uint8_t>(rotation);
        p.new_piece = 0;
        game.landing_bonus = 150.0f;
        game.fall = 0;
        game.single_countdown = game.rising_countdown = 1000; // no board events unless a test asks
    }

    // Playback with a scripted list of draws.
    void script_draws(std::initializer_list<std::int32_t> draws)
    {
        demo.playback = 1;
        demo.draw_index = 0;
        demo.draws = 0;
        for (std::int32_t d : draws)
            demo.Rand_Table[demo.draws++] = d;
    }

    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            Game_Step();
    }

    int count_sound(int id) const
    {
        int n = 0;
        for (int s : sounds)
            n += s == id;
        return n;
    }
};
