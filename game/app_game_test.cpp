// The whole program headless on the game's own data: the attract loop, the menu opened by a key, an
// extended game played from a script of key presses to its end, a name entered into the high scores,
// and Alt+F4 with nothing left open or allocated; and the renderer's view size after a display change.
#include "app_game.h"
#include "app_main.h"

#include "app_files.h"
#include "b3d_model.h"
#include "dx_input.h"
#include "kx_dsp_internal.h"
#include "kx_test_support.h"
#include "play_hi_score.h"
#include "play_menu.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "win_queue.h"
#include "win_vkeys.h"
#include "win_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

bool Anim_Playing() { return App_Animation_State() != 0; }

std::function<void(int pass)> g_script;
void on_pass(int pass)
{
    if (g_script)
        g_script(pass);
    if (pass > 3000000) // the script never finished: end the test rather than hang
        plat_post_quit_message(99);
}

// DirectInput scan codes the script holds down.
enum : unsigned { SC_ENTER = 28, SC_SPACE = 57, SC_UP = 200, SC_LEFT = 203, SC_RIGHT = 205, SC_DOWN = 208 };

class WholeProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_dir = std::filesystem::current_path();
        const std::filesystem::path data(KXFALROK_DATA_DIR);
        std::filesystem::create_directories(dir.file("DATA"));
        std::filesystem::copy_file(data / app_files::kResourceFile, dir.file(app_files::kResourceFile));
        // A window class of its own: a class stays taken for as long as the process runs.
        static int serial = 0;
        std::ifstream in(data / "DATA" / "TEXTS.TXT", std::ios::binary);
        std::string texts((std::istreambuf_iterator<char>(in)), {});
        const std::string key = "Class=KxfalrokMainWindow";
        const std::size_t at = texts.find(key);
        ASSERT_NE(at, std::string::npos);
        texts.replace(at, key.size(),
                      "Class=KxWholeProgram" + std::to_string(getpid()) + "_" + std::to_string(++serial));
        dir.write("DATA/TEXTS.TXT", texts);
        std::filesystem::current_path(dir.path);
        App_Set_Pass_Hook(on_pass);
        plat_input_test_reset();
    }
    void TearDown() override
    {
        App_Set_Pass_Hook(nullptr);
        g_script = nullptr;
        plat_input_test_reset();
        plat_flush_messages();
        std::filesystem::current_path(old_dir);
    }
    int run() { return WinMain(nullptr, nullptr, "", PLAT_SW_SHOWNORMAL); }
    // The high-score file wherever the file layer put "data\hi_score.dat" (the letters' case aside).
    std::string hi_score_file()
    {
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path)) {
            std::string name = e.path().filename().string();
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name == "hi_score.dat") {
                std::ifstream in(e.path(), std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        return {};
    }

    kx_temp_dir dir;
    std::filesystem::path old_dir;
    kx_box_recorder boxes;
};

// One key held until a condition holds (or a limit of passes), then released for a while.
struct Key_Script {
    unsigned key = 0;
    int held = 0, released = 0;
    void hold(unsigned k)
    {
        if (key && key != k)
            plat_input_test_set_key(key, 0);
        key = k;
        plat_input_test_set_key(k, 0x80);
    }
    void release()
    {
        if (key)
            plat_input_test_set_key(key, 0);
        key = 0;
    }
};

TEST_F(WholeProgram, AttractMenuExtendedGameToTheEndANameInTheHighScoresAndAltF4)
{
    enum Stage { Attract, OpenMenu, StartPage, TypePage, Extended, Playing, Naming, Closing, Done } stage = Attract;
    Key_Script keys;
    int since = 0, game_passes = 0, naming_presses = 0;
    bool was_attract = false, menu_in_attract = false, attract_paused = true;
    std::int32_t final_score = 0;
    std::string entered;
    std::uint8_t set_size = 0;
    const auto next = [&](Stage s) {
        keys.release();
        stage = s;
        since = 0;
    };
    g_script = [&](int) {
        ++since;
        switch (stage) {
        case Attract: // the attract loop runs a while first
            if (demo.playback && since > 300) {
                was_attract = true;
                next(OpenMenu);
            }
            break;
        case OpenMenu: // any key opens the menu; the demonstration is not paused
            keys.hold(SC_SPACE);
            if (menu.open) {
                menu_in_attract = demo.playback != 0;
                attract_paused = game.paused != 0;
                next(StartPage);
            }
            break;
        case StartPage: // "start a game" is the first line
            if (since > 200 && game.key_delay == 0)
                keys.hold(SC_ENTER);
            if (menu.page == MENU_GAME_TYPE)
                next(TypePage);
            break;
        case TypePage: // down to the extended game
            if (since > 200 && game.key_delay == 0)
                keys.hold(SC_DOWN);
            if (menu.cursor == 2) // 1 the classic game, 2 the extended one
                next(Extended);
            break;
        case Extended:
            if (since > 200 && game.key_delay == 0)
                keys.hold(SC_ENTER);
            if (!menu.open && !demo.playback) {
                set_size = game.set_size;
                next(Playing);
            }
            break;
        case Playing: { // a script of moves: left, rotate, right, then down, over and over
            ++game_passes;
            static const unsigned moves[] = {SC_LEFT, SC_SPACE, SC_RIGHT, SC_RIGHT, SC_DOWN, SC_DOWN, SC_DOWN};
            const unsigned move = moves[(since / 40) % std::size(moves)];
            if ((since % 40) < 25)
                keys.hold(move);
            else
                keys.release();
            if (game.name_entry_active || game.game_over_timer > 0) {
                final_score = game.score;
                next(Naming);
            }
            break;
        }
        case Naming: // one letter up, then Enter past the three letters and the end mark
            if (name_entry.place >= 0)
                entered = hi_scores.name[name_entry.place];
            if (name_entry.place >= 0 && since > 150) {
                if (since % 60 == 0)
                    keys.hold(naming_presses == 0 ? SC_UP : SC_ENTER);
                else if (since % 60 == 30 && keys.key) {
                    keys.release();
                    ++naming_presses;
                }
            }
            if (naming_presses > 0 && name_entry.place < 0 && !game.name_entry_active)
                next(Closing);
            if (since > 200000) // no place won: nothing to name
                next(Closing);
            break;
        case Closing:
            if (since == 100)
                plat_post_message(kx_dsp_g.window, PLAT_WM_SYSKEYDOWN, PLAT_VK_F4,
                                  plat_key_lparam(0x3E, false, true, false, false));
            break;
        case Done: break;
        }
    };
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(was_attract);
    EXPECT_TRUE(menu_in_attract);
    EXPECT_FALSE(attract_paused);
    EXPECT_EQ(set_size, 17);
    EXPECT_EQ(stage, Closing);
    EXPECT_GT(game_passes, 1000);
    const App_Shutdown_Report r = App_Last_Shutdown();
    EXPECT_EQ(r.ran, 1);
    EXPECT_EQ(r.files_open, 0);
    EXPECT_EQ(r.memory_balanced, 1);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;

    // The score is among the five best of a first start (defaults 100), so it is in the file with its name.
    ASSERT_GT(final_score, 100);
    const std::string table = hi_score_file();
    ASSERT_EQ(table.size(), 80u);
    std::int32_t first = 0;
    std::memcpy(&first, table.data(), 4);
    EXPECT_EQ(first, final_score);
    EXPECT_EQ(std::string(table.data() + 4), entered);
    EXPECT_NE(entered, "AAA"); // the first letter went up
    EXPECT_EQ(entered.size(), 3u);
}

// A display change while an animation plays (the attract list starts with one): the renderer's size
// follows the new view at once, so nothing drawn next into the new pixels uses the size from before.
TEST_F(WholeProgram, TheRendererTakesTheViewSizeOfADisplayChangeAtOnce)
{
    int checked = 0, mismatched = 0, changed_at = -1, during_animation = 0;
    int width_before = 0, width_after = 0;
    g_script = [&](int pass) {
        kx_bitmap* view = App_View();
        if (pass == 300) {
            width_before = view->buffer_width;
            kx_dsp_resize(&kx_dsp_g.view, 320, 280, nullptr); // as a larger window makes it
            changed_at = pass;
        }
        if (changed_at >= 0 && pass > changed_at && view->pixels && Render_Target == view->pixels) {
            ++checked;
            width_after = view->buffer_width;
            during_animation += Anim_Playing() ? 1 : 0;
            if (Engine_Params.view_max_x != view->buffer_width - 1 ||
                Engine_Params.view_max_y != view->buffer_height - 1)
                ++mismatched;
        }
        if (pass == 900)
            plat_post_message(kx_dsp_g.window, PLAT_WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(run(), 0);
    EXPECT_GT(checked, 0);
    EXPECT_NE(width_before, width_after);
    EXPECT_GT(during_animation, 0);
    EXPECT_EQ(mismatched, 0);
    EXPECT_EQ(App_Last_Shutdown().memory_balanced, 1);
}

// A messages file the game cannot use stops the start-up: the box says why, the program ends non-zero and
// leaves nothing open or allocated.
TEST_F(WholeProgram, UnusableMessagesStopTheStartUpWithTheReason)
{
    std::string texts = dir.read("DATA/TEXTS.TXT");
    const std::string key = "Messages_eng=DATA\\MSG_ENG.TXT";
    const std::size_t at = texts.find(key);
    ASSERT_NE(at, std::string::npos);
    texts.replace(at, key.size(), "Messages_eng=DATA\\SHORT.TXT");
    dir.write("DATA/TEXTS.TXT", texts);
    dir.write("DATA/SHORT.TXT", "#ONE\r\n#TWO\r\n#THREE\r\n"); // far fewer than the game shows
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(App_Start_Failed(), 1);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_NE(boxes.boxes[0].text.find("SHORT.TXT"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_EQ(App_Last_Shutdown().files_open, 0);
    EXPECT_EQ(App_Last_Shutdown().memory_balanced, 1);
    boxes.boxes.clear();
}

} // namespace
