// Periodic timer on a steady clock: one thread per event, or a clock stepped by hand for tests.
#include "win_timer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using steady = std::chrono::steady_clock;

constexpr unsigned kPeriodMin = 1;
constexpr unsigned kPeriodMax = 1000000;

struct timer_event {
    unsigned id = 0;
    unsigned period = 0;
    plat_timer_callback callback = nullptr;
    std::uintptr_t user = 0;
    bool periodic = false;
    bool manual = false;
    std::uint64_t due = 0; // manual events: the manual clock's time of the next call

    std::mutex mutex; // guards stop
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

struct timer_state {
    std::mutex mutex;
    std::map<unsigned, std::shared_ptr<timer_event>> events;
    std::map<unsigned, int> periods; // begun periods and how often
    unsigned next_id = 1;
    bool manual = false;
    bool fail = false;
    std::uint64_t manual_now = 0;
};

// Never destroyed: an event nobody killed must not end the process from a static destructor.
timer_state& state()
{
    static timer_state* s = new timer_state;
    return *s;
}

std::uint64_t real_ms()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(steady::now().time_since_epoch()).count());
}

void run_event(const std::shared_ptr<timer_event>& ev)
{
    const auto period = std::chrono::milliseconds(ev->period);
    auto next = steady::now() + period;
    std::unique_lock lock(ev->mutex);
    while (!ev->stop) {
        if (ev->wake.wait_until(lock, next, [&] { return ev->stop; }))
            break;
        lock.unlock();
        ev->callback(ev->id, 0, ev->user, 0, 0);
        lock.lock();
        if (!ev->periodic)
            break;
        next += period;
        // After a long stall (a debugger, a suspended machine) the beat resumes instead of a burst
        // of catch-up calls.
        const auto now = steady::now();
        if (now - next > std::chrono::seconds(1))
            next = now + period;
    }
}

} // namespace

unsigned plat_timer_get_caps(plat_timer_caps* caps, unsigned size)
{
    if (!caps || size != sizeof(plat_timer_caps))
        return PLAT_TIMERR_NOCANDO;
    caps->period_min = kPeriodMin;
    caps->period_max = kPeriodMax;
    return PLAT_TIMERR_NOERROR;
}

unsigned plat_timer_begin_period(unsigned period)
{
    if (period < kPeriodMin || period > kPeriodMax)
        return PLAT_TIMERR_NOCANDO;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    ++s.periods[period];
    return PLAT_TIMERR_NOERROR;
}

unsigned plat_timer_end_period(unsigned period)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.periods.find(period);
    if (it == s.periods.end())
        return PLAT_TIMERR_NOCANDO;
    if (--it->second == 0)
        s.periods.erase(it);
    return PLAT_TIMERR_NOERROR;
}

unsigned plat_timer_set_event(unsigned delay, unsigned /*resolution*/, plat_timer_callback callback,
                              std::uintptr_t user, unsigned flags)
{
    if (!callback || delay < kPeriodMin || delay > kPeriodMax)
        return 0;
    auto& s = state();
    auto ev = std::make_shared<timer_event>();
    ev->period = delay;
    ev->callback = callback;
    ev->user = user;
    ev->periodic = (flags & PLAT_TIME_PERIODIC) != 0;
    {
        std::lock_guard lock(s.mutex);
        if (s.fail)
            return 0;
        ev->id = s.next_id++;
        if (s.next_id == 0)
            s.next_id = 1;
        ev->manual = s.manual;
        ev->due = s.manual_now + delay;
        s.events[ev->id] = ev;
        // The thread starts under the lock, so a kill from another thread always finds it joinable.
        if (!ev->manual)
            ev->thread = std::thread(run_event, ev);
    }
    return ev->id;
}

unsigned plat_timer_kill_event(unsigned id)
{
    auto& s = state();
    std::shared_ptr<timer_event> ev;
    {
        std::lock_guard lock(s.mutex);
        auto it = s.events.find(id);
        if (it == s.events.end())
            return PLAT_TIMERR_NOCANDO;
        ev = it->second;
        s.events.erase(it);
    }
    {
        std::lock_guard lock(ev->mutex);
        ev->stop = true;
    }
    ev->wake.notify_all();
    if (ev->thread.joinable()) {
        if (ev->thread.get_id() == std::this_thread::get_id())
            ev->thread.detach(); // killed from its own callback: the loop ends when the callback returns
        else
            ev->thread.join();
    }
    return PLAT_TIMERR_NOERROR;
}

std::uint32_t plat_tick_count()
{
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.manual)
            return static_cast<std::uint32_t>(s.manual_now);
    }
    return static_cast<std::uint32_t>(real_ms());
}

void plat_sleep(unsigned ms)
{
    bool manual;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        manual = s.manual;
    }
    if (manual)
        plat_timer_advance(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void plat_timer_set_manual(bool on)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (on && !s.manual)
        s.manual_now = real_ms();
    s.manual = on;
}

int plat_timer_advance(unsigned ms)
{
    auto& s = state();
    std::uint64_t target;
    {
        std::lock_guard lock(s.mutex);
        target = s.manual_now + ms;
    }
    int calls = 0;
    for (;;) {
        std::shared_ptr<timer_event> ev;
        {
            std::lock_guard lock(s.mutex);
            for (auto& [id, e] : s.events)
                if (e->manual && e->due <= target && (!ev || e->due < ev->due))
                    ev = e;
            if (!ev) {
                s.manual_now = target;
                break;
            }
            s.manual_now = ev->due;
            ev->due += ev->period;
            if (!ev->periodic)
                s.events.erase(ev->id); // a one-shot event's id ends with its call
        }
        // Called without the lock: the callback may kill events or set new ones.
        ev->callback(ev->id, 0, ev->user, 0, 0);
        ++calls;
    }
    return calls;
}

void plat_timer_test_fail(bool on)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.fail = on;
}
