// The shipped demonstrations replayed on the game's own board level, through the board engine's model
// and animations as the game runs them: the explosions of bombs and anchors last as long there as the
// recorder counted, so the replay stays step for step on the recording.
#include "record.h"

#include "b3d_error.h"
#include "board_world.h"
#include "kx_io.h"
#include "kx_test_support.h"
#include "rules_levels.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "rules_step.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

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
        kx_io_shutdown();
        io_config = kx_io_config{0, "3DFALRO.DAT", nullptr, KXFALROK_DIR};
        ASSERT_EQ(kx_io_init(&io_config), 1);
        fatal_texts().clear();
        Fatal_Error_Reset();
        Fatal_Error_Set_Reporter([](const char* text) { fatal_texts().push_back(text); });
    }
    void TearDown() override
    {
        Free_Board_Level();
        rules_host = Rules_Host{};
        demo.playback = 0;
        Fatal_Error_Set_Reporter(nullptr);
        Fatal_Error_Reset();
        kx_engine_test::TearDown();
    }
};

TEST_F(Board_Replay, EveryShippedDemonstrationReplaysOnTheGamesBoardLevel)
{
    for (const Shipped_Demo& shipped : Shipped_Demos()) {
        SCOPED_TRACE(shipped.name);
        Record_Result recorded;
        std::string error;
        ASSERT_TRUE(Demo_Record(shipped.options, recorded, error)) << error;

        ASSERT_TRUE(Demo_Replay_Reset(recorded.demo.set_size, recorded.demo.level, error)) << error;
        rules_host = Rules_Host{};
        Board_World_Install(rules_host);
        if (!Board_Level_Loaded()) {
            ASSERT_TRUE(Load_Board_Level("level\\falrok.def", "level\\falrok.map"))
                << (fatal_texts().empty() ? "" : fatal_texts().back());
        }
        std::memset(demo.Player_Movement_Table, 0, sizeof demo.Player_Movement_Table);
        std::copy(recorded.demo.steps.begin(), recorded.demo.steps.end(), demo.Player_Movement_Table);
        std::copy(recorded.demo.draws.begin(), recorded.demo.draws.end(), demo.Rand_Table);
        demo.steps = static_cast<std::int32_t>(recorded.demo.steps.size());
        demo.draws = static_cast<std::int32_t>(recorded.demo.draws.size());
        Level_Start();
        for (int k = 0; game.level_start_phase && k < 1000; ++k)
            Game_Step();
        int explosion_steps = 0;
        for (std::size_t k = 0; k < recorded.trace.size(); ++k) {
            Game_Step();
            explosion_steps += game.explosion;
            ASSERT_TRUE(Step_State_Now() == recorded.trace[k]) << "step " << k;
        }
        EXPECT_EQ(demo.finished, 1);
        EXPECT_TRUE(fatal_texts().empty()) << fatal_texts().front();
        if (recorded.demo.set_size == PIECE_TYPES) {
            EXPECT_GT(explosion_steps, 100) << "bombs and anchors went off and held the piece";
        }
    }
}

} // namespace
