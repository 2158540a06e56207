// Message queue of the layer's windows: post, peek, get, translate and dispatch, fed from SDL's events.
#pragma once

#include "win_types.h"

enum : unsigned { PLAT_PM_NOREMOVE = 0x0000, PLAT_PM_REMOVE = 0x0001, PLAT_PM_NOYIELD = 0x0002 };

// Queues a message for a window (null: a thread message). false for a dead window.
bool plat_post_message(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam);
// PLAT_WM_QUIT(code) comes once the posted messages before it have been taken.
void plat_post_quit_message(int code);

// Takes in SDL's events (also the keyboard state the input service reads), then looks for a message for
// window (null: any) with a number in [first, last] (0, 0: any). Order: posted messages (input among
// them, in the order it happened), then the quit message, then paint messages of invalid windows.
bool plat_peek_message(plat_msg* msg, plat_window* window, unsigned first, unsigned last, unsigned flags);
// Waits for a message and removes it; false when it is PLAT_WM_QUIT.
bool plat_get_message(plat_msg* msg, plat_window* window, unsigned first, unsigned last);
// Waits up to timeout_ms (a negative value: without end) for a message to arrive; true when one is there.
// Returns early, false, when another thread calls plat_wake_message_wait, or when the window system's
// events taken in meanwhile queued no message (a window procedure may have been called for them).
bool plat_wait_message(int timeout_ms);
// Any thread: ends a plat_wait_message or plat_wait_wake that is under way (or the next one) at once.
void plat_wake_message_wait();
// Waits up to timeout_ms (a negative value: without end) for another thread's plat_wake_message_wait alone;
// true when one came. Cheaper than plat_wait_message for a program whose work comes with a periodic
// wake-up: the window system's events wait for the next look at the queue.
bool plat_wait_wake(int timeout_ms);
// Key down of a character key queues PLAT_WM_CHAR (PLAT_WM_SYSCHAR for system keys) after it. true when it did.
bool plat_translate_message(const plat_msg* msg);
// Calls the message's window procedure; 0 for thread messages and dead windows.
plat_lresult plat_dispatch_message(const plat_msg* msg);

// Takes in SDL's events without looking at the queue (what peek does first).
void plat_pump_events();
// Drops every queued message and a pending quit (for tests and restarts).
void plat_flush_messages();
