// Tests of the periodic timer: the hand-stepped clock and a short real run.
#include "win_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Checks the timer layer through its public calls, first on a clock that moves only when a test
// advances it, then on real time. The callbacks get a pointer to a local struct packed into the
// user argument and write down what they saw, and the test compares that with the clock and the
// return values. Every ManualTimer test runs between SetUp and TearDown, which switch the manual
// clock on and off. The RealTimer tests use real delays, so they check lower bounds and ordering,
// not exact times.
struct Recorder {
    std::vector<std::uint32_t> times; // plat_tick_count at each call
    unsigned kill_on_call = 0;        // kill the event from inside its callback at this call
};

void record(unsigned id, unsigned, std::uintptr_t user, std::uintptr_t, std::uintptr_t)
{
    auto* r = reinterpret_cast<Recorder*>(user);
    r->times.push_back(plat_tick_count());
    // The size is at least 1 here, so the default kill_on_call of 0 matches no call.
    if (r->times.size() == r->kill_on_call)
        plat_timer_kill_event(id);
}

class ManualTimer : public ::testing::Test {
protected:
    void SetUp() override { plat_timer_set_manual(true); }
    void TearDown() override
    {
        // RefusedEvents ends with the forced failure still on; clearing it here keeps it out of
        // the next test.
        plat_timer_test_fail(false);
        plat_timer_set_manual(false);
    }
};

TEST_F(ManualTimer, PeriodicEventFiresOnItsBeatUntilKilled)
{
    Recorder r;
    const std::uint32_t start = plat_tick_count();
    const unsigned id = plat_timer_set_event(10, 10, record, reinterpret_cast<std::uintptr_t>(&r), PLAT_TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(plat_timer_advance(9), 0);
    // The clock goes from 9 to 35, which passes three beats and leaves 5 of the next 10 behind it.
    EXPECT_EQ(plat_timer_advance(26), 3); // due at 10, 20, 30
    EXPECT_EQ(plat_timer_advance(5), 1);  // 40: the beat counts from the start, not from the last advance
    ASSERT_EQ(r.times.size(), 4u);
    // Unsigned subtraction gives the right distance even if the tick count wraps past zero between
    // the two readings.
    for (std::size_t i = 0; i < r.times.size(); ++i)
        EXPECT_EQ(r.times[i] - start, 10 * (i + 1));
    EXPECT_EQ(plat_tick_count() - start, 40u);

    EXPECT_EQ(plat_timer_kill_event(id), PLAT_TIMERR_NOERROR);
    EXPECT_EQ(plat_timer_advance(100), 0);
    EXPECT_EQ(plat_timer_kill_event(id), PLAT_TIMERR_NOCANDO);
}

TEST_F(ManualTimer, OneShotFiresOnceAndKillFromItsCallbackStopsAPeriodicEvent)
{
    Recorder once, twice;
    twice.kill_on_call = 2;
    plat_timer_set_event(15, 1, record, reinterpret_cast<std::uintptr_t>(&once), PLAT_TIME_ONESHOT);
    plat_timer_set_event(10, 1, record, reinterpret_cast<std::uintptr_t>(&twice), PLAT_TIME_PERIODIC);
    // The one-shot is due at 15. The periodic event runs at 10 and 20, then kills itself, so the
    // remaining 180 add nothing.
    plat_timer_advance(200);
    EXPECT_EQ(once.times.size(), 1u);
    EXPECT_EQ(twice.times.size(), 2u);
}

TEST_F(ManualTimer, SleepAdvancesTheManualClock)
{
    Recorder r;
    const unsigned id = plat_timer_set_event(10, 1, record, reinterpret_cast<std::uintptr_t>(&r), PLAT_TIME_PERIODIC);
    const std::uint32_t start = plat_tick_count();
    plat_sleep(250);
    EXPECT_EQ(plat_tick_count() - start, 250u);
    // 250 / 10 = 25: the beat due exactly at the end of the sleep counts too.
    EXPECT_EQ(r.times.size(), 25u);
    plat_timer_kill_event(id);
}

TEST_F(ManualTimer, RefusedEvents)
{
    Recorder r;
    const auto user = reinterpret_cast<std::uintptr_t>(&r);
    EXPECT_EQ(plat_timer_set_event(10, 10, nullptr, user, PLAT_TIME_PERIODIC), 0u);
    EXPECT_EQ(plat_timer_set_event(0, 0, record, user, PLAT_TIME_PERIODIC), 0u);
    plat_timer_test_fail(true);
    EXPECT_EQ(plat_timer_set_event(10, 10, record, user, PLAT_TIME_PERIODIC), 0u);
}

TEST(TimerPeriods, CapsAndMatchedBeginEnd)
{
    plat_timer_caps caps{};
    ASSERT_EQ(plat_timer_get_caps(&caps, sizeof caps), PLAT_TIMERR_NOERROR);
    EXPECT_EQ(caps.period_min, 1u);
    EXPECT_GE(caps.period_max, 1000u);
    // Three bytes cannot hold the two fields, so the size is refused.
    EXPECT_EQ(plat_timer_get_caps(&caps, 3), PLAT_TIMERR_NOCANDO);

    EXPECT_EQ(plat_timer_begin_period(caps.period_min), PLAT_TIMERR_NOERROR);
    EXPECT_EQ(plat_timer_end_period(caps.period_min), PLAT_TIMERR_NOERROR);
    // The one begin was already matched by the end above.
    EXPECT_EQ(plat_timer_end_period(caps.period_min), PLAT_TIMERR_NOCANDO);
    EXPECT_EQ(plat_timer_begin_period(0), PLAT_TIMERR_NOCANDO);
}

struct SlowCallback {
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
};

void slow_tick(unsigned, unsigned, std::uintptr_t user, std::uintptr_t, std::uintptr_t)
{
    auto* s = reinterpret_cast<SlowCallback*>(user);
    s->inside = true;
    ++s->calls;
    // Far longer than the 1 ms period, so the kill below arrives while a call is still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    s->inside = false;
}

TEST(RealTimer, KillWaitsForARunningCallbackAndNoneRunsAfter)
{
    SlowCallback s;
    const unsigned id = plat_timer_set_event(1, 1, slow_tick, reinterpret_cast<std::uintptr_t>(&s), PLAT_TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!s.inside && std::chrono::steady_clock::now() < give_up)
        std::this_thread::yield();
    ASSERT_TRUE(s.inside) << "the timer never called back";
    EXPECT_EQ(plat_timer_kill_event(id), PLAT_TIMERR_NOERROR);
    // True only if the kill returned after the callback had cleared the flag.
    EXPECT_FALSE(s.inside);
    const int calls = s.calls;
    EXPECT_GE(calls, 1);
    // Room for many more 1 ms beats, so an event still alive would raise the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(s.calls, calls);
}

TEST(RealTimer, TickCountAndSleepFollowTheSteadyClock)
{
    const std::uint32_t before = plat_tick_count();
    plat_sleep(20);
    EXPECT_GE(plat_tick_count() - before, 20u);
}

} // namespace
