// Test fixture of the texts, high scores, demonstrations, menu and overlays: the engine's file layer in
// a temporary directory, the rules' seam recording sounds, music and fatal texts, and the play seam
// recording every text and sprite drawn.
#pragma once

#include "kx_test_support.h"
#include "play_host.h"
#include "play_texts.h"
#include "rules_rand.h"
#include "rules_state.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

// Records what the game modules do, so tests can check it without a screen or a sound device.
// SetUp resets the shared game globals and installs callbacks that append each sound, music name,
// fatal text and drawn item to lists in the running test, which they find through current(). Tests
// write files and press keys, call the code, then search those lists. TearDown unhooks everything
// before the fixture, which owns the key array and the lists, is destroyed.
struct Drawn {
    std::string text; // empty for a sprite
    int sprite;
    double left, top;
    int tint, light, blend;
    double height, width, advance;
    bool mirror_x;
};

// Base for the module fixtures. A derived SetUp must call this one first and install its own
// callbacks afterwards.
class Play_Test : public kx_engine_test {
protected:
    std::vector<int> sounds;
    std::vector<std::string> music;
    std::vector<std::string> fatals;
    std::vector<Drawn> drawn;
    std::uint8_t keys[256] = {};
    std::map<int, Play_Sprite> level_sprites;

    // A static inside the function gives the callbacks, which capture nothing, one place to find
    // the running test. It is null between tests.
    static Play_Test*& current()
    {
        static Play_Test* t = nullptr;
        return t;
    }

    void SetUp() override
    {
        kx_engine_test::SetUp();
        current() = this;
        // These globals outlive a test, so each one starts from fresh values.
        game = Game_State{};
        game_preferences = Game_Preferences{};
        demo = Demo_Playback{};
        rules_host = Rules_Host{};
        rules_host.play_sample = [](int id) { current()->sounds.push_back(id); };
        rules_host.music_play = [](const char* name) { current()->music.push_back(name); };
        rules_host.fatal = [](const char* text) { current()->fatals.push_back(text); };
        rules_host.message = Game_Message;
        // The rules and the play code read the same array, so one press() reaches both.
        rules_key_map = keys;
        play_host = Play_Host{};
        play_host.keys = keys;
        play_host.draw_text = [](const char* text, double left, double top, int tint, int light, int blend,
                                 double height, double width, double advance) {
            // Sprite -1 marks the record as a text; find_text() and texts() rely on it.
            current()->drawn.push_back({text, -1, left, top, tint, light, blend, height, width, advance, false});
        };
        play_host.draw_sprite = [](int sprite, double left, double top, int tint, int light, int blend, double height,
                                   double width, bool mirror_x, bool) {
            current()->drawn.push_back({"", sprite, left, top, tint, light, blend, height, width, 0, mirror_x});
        };
        play_host.sprite = [](int number, Play_Sprite* out) {
            auto it = current()->level_sprites.find(number);
            // An unknown number returns false and leaves *out as it was.
            if (it == current()->level_sprites.end())
                return false;
            *out = it->second;
            return true;
        };
        std::filesystem::create_directories(dir.path + "/data");
        // Tests use both spellings, and they are two directories where file names are
        // case-sensitive.
        std::filesystem::create_directories(dir.path + "/DATA");
    }

    void TearDown() override
    {
        // The text tables belong to the module, not to the fixture, and would carry over into the
        // next test.
        Free_Game_Messages();
        Free_Credits();
        play_host = Play_Host{};
        rules_host = Rules_Host{};
        // keys is a member of this object, so the pointer must not outlive it.
        rules_key_map = nullptr;
        current() = nullptr;
        kx_engine_test::TearDown();
    }

    // Files as the game names them ("\" becomes "/").
    void write(const std::string& name, const std::string& bytes)
    {
        std::string path = name;
        for (char& c : path)
            if (c == '\\')
                c = '/';
        dir.write(path, bytes);
    }
    std::string read(const std::string& name)
    {
        std::string path = name;
        for (char& c : path)
            if (c == '\\')
                c = '/';
        return dir.read(path);
    }

    // Messages "M0".."M58" with the volume bars, and overrides.
    void load_messages(const std::map<int, std::string>& overrides = {})
    {
        std::string file;
        for (int n = 0; n < GAME_MESSAGES_USED; ++n) {
            std::string text = "M";
            text += std::to_string(n);
            // Loading refuses a file whose messages 24 and 26 lack the bar of ten dashes.
            if (n == 24 || n == 26)
                text += " ----------";
            auto it = overrides.find(n);
            file += "#" + (it == overrides.end() ? text : it->second) + "\r\n";
        }
        write("DATA\\MSG.TXT", file);
        ASSERT_TRUE(Load_Game_Messages("DATA\\MSG.TXT")) << (fatals.empty() ? "" : fatals.back());
    }

    // scan_code must be within 0 to 255. The key stays down until release_all() or the game's own
    // clearing.
    void press(int scan_code) { keys[scan_code] = 1; }
    void release_all() { std::memset(keys, 0, sizeof keys); }

    // The texts drawn since the last clear, in order.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const Drawn& d : drawn)
            if (d.sprite < 0)
                out.push_back(d.text);
        return out;
    }
    // The first match, or null. The pointer leads into drawn, so use it before anything more is
    // drawn or the list is cleared.
    const Drawn* find_text(const std::string& text) const
    {
        for (const Drawn& d : drawn)
            if (d.sprite < 0 && d.text == text)
                return &d;
        return nullptr;
    }
    int count_sound(int id) const
    {
        int n = 0;
        for (int s : sounds)
            n += s == id;
        return n;
    }
};
