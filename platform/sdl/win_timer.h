// Periodic timer of the falling-block game's platform layer, with the tick count, a sleep and a hand-stepped mode.
#pragma once

#include <cstdint>

// What the timer can do, in ms.
struct plat_timer_caps {
    unsigned period_min;
    unsigned period_max;
};

// Results keep the values the game's code was written against: 0 is success.
enum : unsigned { PLAT_TIMERR_NOERROR = 0, PLAT_TIMERR_NOCANDO = 97 };

// Event kinds for plat_timer_set_event.
enum : unsigned { PLAT_TIME_ONESHOT = 0, PLAT_TIME_PERIODIC = 1 };

// Runs on the timer's own thread (in manual mode: on the thread that advances the clock). A callback whose
// call gives the program something to do wakes its message wait itself (plat_wake_message_wait): a program
// with nothing due sleeps through the calls.
// msg and the reserved words are always 0.
using plat_timer_callback = void (*)(unsigned id, unsigned msg, std::uintptr_t user, std::uintptr_t reserved1,
                                     std::uintptr_t reserved2);

// Fills caps (size must be sizeof(plat_timer_caps)); PLAT_TIMERR_NOCANDO on a bad argument.
unsigned plat_timer_get_caps(plat_timer_caps* caps, unsigned size);
// Ask for and give back a timer resolution; each begin is matched by an end with the same period.
// Periods outside the caps, and an end without its begin, answer PLAT_TIMERR_NOCANDO.
unsigned plat_timer_begin_period(unsigned period);
unsigned plat_timer_end_period(unsigned period);

// Starts an event that calls callback(id, 0, user, 0, 0) every delay ms (once for PLAT_TIME_ONESHOT).
// The due time advances by the period from the start, so the beat does not drift; the resolution is
// accepted and the steady clock used as it is. Returns the event id, 0 on failure (no callback,
// a delay outside the caps, or a failure armed by plat_timer_test_fail).
unsigned plat_timer_set_event(unsigned delay, unsigned resolution, plat_timer_callback callback, std::uintptr_t user,
                              unsigned flags);
// Stops an event: waits for a callback that is running and never calls it again. From inside the
// event's own callback it only stops it. PLAT_TIMERR_NOCANDO for an unknown id.
unsigned plat_timer_kill_event(unsigned id);

// Milliseconds of a steady clock, wrapping at 2^32 (like the system tick count).
std::uint32_t plat_tick_count();
// Sleeps for ms milliseconds (in manual mode: advances the manual clock instead).
void plat_sleep(unsigned ms);

// --- For tests ---
// Manual mode: events set while it is on get no thread; they fire only from plat_timer_advance, and
// plat_tick_count reads the manual clock, which starts at the real count when the mode is switched on.
void plat_timer_set_manual(bool on);
// Moves the manual clock on by ms and runs, in due order, every manual event that falls due; returns
// the number of callbacks run.
int plat_timer_advance(unsigned ms);
// While on, plat_timer_set_event fails.
void plat_timer_test_fail(bool on);
