// The attract loop of the whole program headless on the game's own data, for the whole list twice: every
// entry plays (each animation to its last frame, each demonstration to its last step, each still board),
// the loop wraps to the first entry, and when the program ends nothing is left open or allocated. The
// test hands the shell the most ticks a frame takes and runs a demonstration's rules ahead between
// frames, so the list plays as fast as the machine allows.
#include "app_main.h"

#include "app_files.h"
#include "dx_input.h"
#include "kx_dsp_internal.h"
#include "kx_test_support.h"
#include "play_demos.h"
#include "play_host.h"
#include "play_read_file.h"
#include "rules_rand.h"
#include "rules_step.h"
#include "rules_state.h"
#include "win_queue.h"
#include "win_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// What one entry did while it was the current one.
struct Entry_Seen {
    int index = -1;
    int animation_passes = 0;
    bool still_board = false;
    std::int32_t steps = 0, step_index = 0; // the demonstration's length and how far it got
};

struct Attract_Watch {
    bool read = false;
    std::string error;
    std::vector<Attract_Entry> list;
    std::vector<int> frames;      // an animation's frame count from its header, 0 for the other entries
    std::vector<Entry_Seen> seen; // in the order they played
    int current_next = -1;        // attract.next_entry as last seen
    Entry_Seen now;
    int starts_of_first = 0;

    // The list and the animations as the program reads them, through its own file layer.
    void read_list()
    {
        read = true;
        std::string text;
        if (!Play_Read_File(app_files::kAttractFile, text)) {
            error = "cannot read the attract list";
            return;
        }
        if (!Attract_Parse(text.data(), text.size(), list, error))
            return;
        for (const Attract_Entry& e : list) {
            std::string fli;
            if (e.kind == Attract_Entry::Animation && Play_Read_File(e.file.c_str(), fli) && fli.size() >= 8)
                frames.push_back(static_cast<unsigned char>(fli[6]) | static_cast<unsigned char>(fli[7]) << 8);
            else
                frames.push_back(0);
        }
    }
    void pass()
    {
        if (list.empty())
            return;
        if (attract.next_entry != current_next) { // Demo_Init started the entry before next_entry
            if (now.index >= 0)
                seen.push_back(now);
            current_next = attract.next_entry;
            now = Entry_Seen{};
            now.index = (current_next + static_cast<int>(list.size()) - 1) % static_cast<int>(list.size());
            if (now.index == 0)
                ++starts_of_first;
        }
        if (App_Animation_State() != 0)
            ++now.animation_passes;
        if (attract.still_board_loaded && attract.still_board_timer > 0)
            now.still_board = true;
        if (demo.playback && attract.still_board_timer <= 0 && App_Animation_State() == 0) {
            now.steps = demo.steps;
            now.step_index = demo.step_index;
        }
    }
};

Attract_Watch* g_watch = nullptr;
constexpr int kStepsBetweenFrames = 300;

void on_pass(int pass)
{
    if (!g_watch->read && kx_dsp_g.window)
        g_watch->read_list();
    // The most ticks a frame takes: each frame runs 21 game steps, at once.
    if (play_host.set_ticks && App_Animation_State() == 0)
        play_host.set_ticks(20);
    // A demonstration runs ahead between frames as the frame's own steps run it, until it is finished:
    // the frame after that starts the next entry.
    for (int i = 0; i < kStepsBetweenFrames; ++i) {
        if (!demo.playback || demo.finished || App_Animation_State() != 0 || attract.still_board_timer > 0 ||
            game.paused || game.game_over_timer != 0 || demo.draw_index > demo.draws)
            break;
        game.dt = 0.3;
        Game_Step();
    }
    g_watch->pass(); // after the steps: the frame of this pass may start the next entry
    // The list twice, then the first entry once more: the loop wrapped twice.
    static bool closing = false;
    if (pass == 0)
        closing = false;
    if (g_watch->starts_of_first == 3 && !closing && kx_dsp_g.window) {
        closing = true;
        plat_post_message(kx_dsp_g.window, PLAT_WM_CLOSE, 0, 0);
    }
    if (pass > 2000000) // the loop stalled: end the test rather than hang
        plat_post_quit_message(99);
}

TEST(AttractLoop, TheWholeListPlaysTwiceAndWrapsWithNothingLeftOpenOrAllocated)
{
    Attract_Watch watch;
    kx_temp_dir dir;
    kx_box_recorder boxes;
    const std::filesystem::path old_dir = std::filesystem::current_path();
    const std::filesystem::path data(KXFALROK_DATA_DIR);
    std::filesystem::create_directories(dir.file("DATA"));
    std::filesystem::copy_file(data / app_files::kResourceFile, dir.file(app_files::kResourceFile));
    // A window class of its own: a class stays taken for as long as the process runs.
    std::ifstream in(data / "DATA" / "TEXTS.TXT", std::ios::binary);
    std::string texts((std::istreambuf_iterator<char>(in)), {});
    const std::string key = "Class=KxfalrokMainWindow";
    const std::size_t at = texts.find(key);
    ASSERT_NE(at, std::string::npos);
    texts.replace(at, key.size(), "Class=KxAttractLoop" + std::to_string(getpid()));
    dir.write("DATA/TEXTS.TXT", texts);
    std::filesystem::current_path(dir.path);
    plat_input_test_reset();
    g_watch = &watch;
    App_Set_Pass_Hook(on_pass);

    const int code = WinMain(nullptr, nullptr, "", PLAT_SW_SHOWNORMAL);

    App_Set_Pass_Hook(nullptr);
    g_watch = nullptr;
    plat_flush_messages();
    std::filesystem::current_path(old_dir);

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(watch.error.empty()) << watch.error;
    ASSERT_GE(watch.list.size(), 3u);
    int kinds[3] = {};
    for (const Attract_Entry& e : watch.list)
        ++kinds[e.kind];
    // The shipped list holds each kind.
    EXPECT_GT(kinds[Attract_Entry::Demonstration], 0);
    EXPECT_GT(kinds[Attract_Entry::Still], 0);
    EXPECT_GT(kinds[Attract_Entry::Animation], 0);
    EXPECT_EQ(App_Start_Failed(), 0);
    EXPECT_TRUE(attract.refusal.empty()) << attract.refusal;
    // Every entry in its turn, the list twice over, and then the first entry again.
    const std::size_t count = watch.list.size();
    ASSERT_EQ(watch.seen.size(), 2 * count);
    EXPECT_EQ(watch.now.index, 0);
    for (std::size_t i = 0; i < watch.seen.size(); ++i) {
        const Entry_Seen& s = watch.seen[i];
        const Attract_Entry& e = watch.list[i % count];
        SCOPED_TRACE("entry " + std::to_string(i % count) + " " + e.file + ", round " + std::to_string(i / count + 1));
        EXPECT_EQ(s.index, static_cast<int>(i % count));
        switch (e.kind) {
        case Attract_Entry::Animation:
            EXPECT_GT(watch.frames[i % count], 1);
            EXPECT_GE(s.animation_passes, watch.frames[i % count]); // each frame, none skipped
            EXPECT_EQ(s.steps, 0);
            break;
        case Attract_Entry::Still:
            EXPECT_TRUE(s.still_board);
            EXPECT_EQ(s.animation_passes, 0);
            break;
        case Attract_Entry::Demonstration:
            EXPECT_GT(s.steps, 0);
            EXPECT_GE(s.step_index, s.steps); // to its last recorded step
            EXPECT_FALSE(s.still_board);
            EXPECT_EQ(s.animation_passes, 0);
            break;
        }
    }
    const App_Shutdown_Report r = App_Last_Shutdown();
    EXPECT_EQ(r.ran, 1);
    EXPECT_EQ(r.files_open, 0);
    EXPECT_EQ(r.memory_balanced, 1);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
}

} // namespace
