// The multimedia timer: resolution asked for around a periodic event, and the fatal box when none comes.
#include "kx_timer.h"

#include "kx_report.h"

#include <atomic>

namespace {

// The device's minimum period, kept between start and stop; begun periods are counted so that each
// end matches a begin.
unsigned g_period_min = 0;
int g_periods_begun = 0;
std::atomic<kx_timer_fatal_handler> g_fatal{nullptr};

int fatal(const char* text)
{
    if (const kx_timer_fatal_handler handler = g_fatal.load())
        return handler(text);
    kx_report_box(text, nullptr, PLAT_MB_OK);
    return 0;
}

} // namespace

void kx_timer_set_fatal(kx_timer_fatal_handler handler) { g_fatal = handler; }

unsigned kx_timer_start(kx_timer_callback callback, unsigned period)
{
    plat_timer_caps caps{};
    if (plat_timer_get_caps(&caps, sizeof caps) == PLAT_TIMERR_NOERROR) {
        g_period_min = caps.period_min;
        if (plat_timer_begin_period(g_period_min) == PLAT_TIMERR_NOERROR)
            ++g_periods_begun;
    }
    const unsigned id = plat_timer_set_event(period, period, callback, 0, PLAT_TIME_PERIODIC);
    if (id == 0) {
        // Nothing runs, so the resolution asked for is given back at once.
        if (g_periods_begun > 0 && plat_timer_end_period(g_period_min) == PLAT_TIMERR_NOERROR)
            --g_periods_begun;
        fatal("Timer Init failed. You should restart Windows and try again");
        return 0;
    }
    return id;
}

void kx_timer_stop(unsigned* id)
{
    if (!id || *id == 0)
        return;
    plat_timer_kill_event(*id);
    if (g_periods_begun > 0 && plat_timer_end_period(g_period_min) == PLAT_TIMERR_NOERROR)
        --g_periods_begun;
    *id = 0;
}
