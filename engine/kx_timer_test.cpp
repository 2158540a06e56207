// Tests of the multimedia timer: ticks in the hand-stepped mode, a stop that waits, and the failure box.
#include "kx_timer.h"
#include "kx_test_support.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> g_ticks{0};
void count_tick(unsigned, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t) { ++g_ticks; }

// Every begun resolution was given back: one more end has no begin to match.
bool periods_balanced()
{
    plat_timer_caps caps{};
    plat_timer_get_caps(&caps, sizeof caps);
    return plat_timer_end_period(caps.period_min) == PLAT_TIMERR_NOCANDO;
}

class Timer : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_ticks = 0;
        plat_timer_set_manual(true);
    }
    void TearDown() override
    {
        kx_timer_set_fatal(nullptr);
        plat_timer_test_fail(false);
        plat_timer_set_manual(false);
    }
    kx_box_recorder boxes;
};

TEST_F(Timer, TicksReachTheCallbackUntilStopped)
{
    unsigned id = kx_timer_start(count_tick, 10);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(plat_timer_advance(35), 3);
    EXPECT_EQ(g_ticks, 3);
    kx_timer_stop(&id);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(plat_timer_advance(100), 0);
    EXPECT_EQ(g_ticks, 3);
    EXPECT_TRUE(periods_balanced());

    kx_timer_stop(&id); // a stopped timer and no timer at all are left alone
    kx_timer_stop(nullptr);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Timer, FailureShowsTheBoxAndGivesTheResolutionBack)
{
    plat_timer_test_fail(true);
    EXPECT_EQ(kx_timer_start(count_tick, 10), 0u);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Timer Init failed. You should restart Windows and try again");
    EXPECT_TRUE(periods_balanced());

    // With the display's fatal handler installed, the text goes there instead.
    static std::string g_fatal_text;
    kx_timer_set_fatal([](const char* text) {
        g_fatal_text = text;
        return 0;
    });
    EXPECT_EQ(kx_timer_start(count_tick, 10), 0u);
    EXPECT_EQ(g_fatal_text, "Timer Init failed. You should restart Windows and try again");
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

std::atomic<bool> g_in_callback{false};
void slow_tick(unsigned, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t)
{
    g_in_callback = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ++g_ticks;
    g_in_callback = false;
}

TEST(TimerThread, StopWaitsForARunningCallback)
{
    g_ticks = 0;
    unsigned id = kx_timer_start(slow_tick, 1);
    ASSERT_NE(id, 0u);
    while (!g_in_callback)
        std::this_thread::yield();
    kx_timer_stop(&id);
    EXPECT_FALSE(g_in_callback);
    const int after_stop = g_ticks;
    EXPECT_GE(after_stop, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(g_ticks, after_stop);
    EXPECT_TRUE(periods_balanced());
}

} // namespace
