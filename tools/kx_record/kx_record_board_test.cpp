// The shipped demonstrations as the attract loop plays them: each entry of the shipped attract list
// started by the game's Demo_Init from the resource file, on the game's own board level with the board
// engine's model and animations (so the explosions of bombs and anchors last as long as the recorder
// counted), replayed step for step on the recording: board, score and draws.
#include "record.h"

#include "app_files.h"
#include "b3d_error.h"
#include "board_world.h"
#include "kx_io.h"
#include "kx_mem.h"
#include "kx_test_support.h"
#include "play_demos.h"
#include "rules_levels.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "rules_step.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Replays the shipped demonstrations through the attract loop's own start and compares the state
// after each step with a recording made on the spot. The fixture restarts the file layer on the
// game's resources and collects fatal errors in a list. That list lives in a function because the
// reporter lambda captures nothing. The rules, the demonstration and the attract state are
// globals, so they are reset before each replay and again at the end.
std::vector<std::string>& fatal_texts()
{
    static std::vector<std::string> texts;
    return texts;
}

class Board_Replay : public kx_engine_test {
protected:
    void SetUp() override
    {
        kx_engine_test::SetUp();
        // The file layer is shut down before it is started again with this test's own resource
        // file and folder.
        kx_io_shutdown();
        io_config = kx_io_config{0, app_files::kResourceFile, nullptr, KXFALROK_DIR};
        ASSERT_EQ(kx_io_init(&io_config), 1);
        fatal_texts().clear();
        Fatal_Error_Reset();
        Fatal_Error_Set_Reporter([](const char* text) { fatal_texts().push_back(text); });
    }
    void TearDown() override
    {
        // The level goes first, ahead of the host hooks and the base fixture's own shutdown.
        Free_Board_Level();
        rules_host = Rules_Host{};
        demo.playback = 0;
        attract = Attract_State{};
        Fatal_Error_Set_Reporter(nullptr);
        Fatal_Error_Reset();
        kx_engine_test::TearDown();
    }
};

TEST_F(Board_Replay, EveryDemonstrationOfTheAttractListReplaysOnTheGamesBoardLevel)
{
    std::size_t size = 0;
    std::uint8_t* list = kx_io_load_file(app_files::kAttractFile, &size);
    ASSERT_NE(list, nullptr);
    std::vector<Attract_Entry> entries;
    std::string error;
    const bool parsed = Attract_Parse(reinterpret_cast<const char*>(list), size, entries, error);
    // Freed before the result is asserted, so a list that fails to parse does not leave its block
    // behind.
    kx_mem_free(list);
    ASSERT_TRUE(parsed) << error;

    std::size_t replayed = 0;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (entries[index].kind != Attract_Entry::Demonstration)
            continue;
        SCOPED_TRACE(entries[index].file);
        const Shipped_Demo* shipped = nullptr;
        for (const Shipped_Demo& d : Shipped_Demos())
            if (entries[index].file == d.name)
                shipped = &d;
        ASSERT_NE(shipped, nullptr) << "a demonstration the recorder did not make";
        Record_Result recorded;
        // Recorded before the reset below, since the recorder's player works on the same global
        // game.
        ASSERT_TRUE(Demo_Record(shipped->options, recorded, error)) << error;

        ASSERT_TRUE(Demo_Replay_Reset(7, 1, error)) << error; // the shipped levels, a fresh game state
        rules_host = Rules_Host{};
        Board_World_Install(rules_host);
        demo.playback = 0;
        attract = Attract_State{};
        attract.attract_music = false;
        // Makes Demo_Init start this entry of the list, whatever the loop played before.
        attract.next_entry = static_cast<std::int32_t>(index);
        Demo_Init();
        // The message is evaluated only on failure, so front() is not called on an empty list.
        ASSERT_TRUE(fatal_texts().empty()) << fatal_texts().front();
        ASSERT_TRUE(attract.refusal.empty()) << attract.refusal;
        ASSERT_EQ(game.set_size, recorded.demo.set_size);
        ASSERT_EQ(game.level, recorded.demo.level);
        ASSERT_TRUE(Board_Level_Loaded());
        // The trace begins after the level-start phase. The bound of 1000 keeps a phase that does
        // not end from hanging the test.
        for (int k = 0; game.level_start_phase && k < 1000; ++k)
            Game_Step();
        int explosion_steps = 0;
        for (std::size_t k = 0; k < recorded.trace.size(); ++k) {
            // Tested before the step, so the replay may finish in the last traced step but no
            // sooner.
            ASSERT_EQ(demo.finished, 0) << "finished early at step " << k;
            Game_Step();
            Demo_Check_Recording();
            explosion_steps += game.explosion;
            ASSERT_TRUE(Step_State_Now() == recorded.trace[k]) << "step " << k;
        }
        EXPECT_EQ(demo.finished, 1);
        EXPECT_TRUE(fatal_texts().empty()) << fatal_texts().front();
        if (recorded.demo.set_size == PIECE_TYPES) {
            EXPECT_GT(explosion_steps, 100) << "bombs and anchors went off and held the piece";
        }
        ++replayed;
    }
    // The name lookup catches a listed file that is not shipped; this count falls short when a
    // list without repeats leaves a shipped one out.
    EXPECT_EQ(replayed, Shipped_Demos().size());
}

} // namespace
