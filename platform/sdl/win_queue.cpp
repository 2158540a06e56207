// Message queue and the translation of SDL's keyboard, mouse and window events into window messages.
#include "win_queue.h"

#include "dx_input.h"
#include "win_instance.h"
#include "win_keystate.h"
#include "win_internal.h"
#include "win_vkeys.h"
#include "win_window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

std::deque<plat_msg> g_queue;
bool g_quit_pending = false;
int g_quit_code = 0;
bool g_alt_alone = false;               // Alt went down and nothing else since: its release opens the menu bar
std::atomic<bool> g_woken{false};       // a wake-up is asked for and not yet taken by a wait
std::atomic<bool> g_in_sdl_wait{false}; // a wait for messages is (or is about to be) in SDL's wait
std::mutex g_wake_mutex;                // orders a wake-up and plat_wait_wake's look at it
std::condition_variable g_wake_cv;
std::atomic<Uint32> g_wake_event{0};
std::uint64_t g_events_taken = 0; // the window system's events the pump has handled
// An endless wait still looks round this often: the single-instance sockets are polled by the pump.
constexpr int kIdleSliceMs = 100;

plat_point mouse_screen()
{
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return {x, y};
}

// Key messages carry the virtual key of the key-state service and the input service's PC scan code
// (extended keys there are 0x80 + code; here the extended bit of lparam says so).
unsigned vk_of(const SDL_Keysym& k)
{
    int vk = plat_vk_from_sdl(k.scancode, k.sym);
    switch (vk) { // messages name the generic modifier keys
    case PLAT_VK_LSHIFT:
    case PLAT_VK_RSHIFT: return PLAT_VK_SHIFT;
    case PLAT_VK_LCONTROL:
    case PLAT_VK_RCONTROL: return PLAT_VK_CONTROL;
    case PLAT_VK_LMENU:
    case PLAT_VK_RMENU: return PLAT_VK_MENU;
    default: return static_cast<unsigned>(vk);
    }
}

unsigned scan_of(SDL_Scancode s)
{
    unsigned code = plat_scan_code_of(s);
    return code >= 0x80 ? 0x100u | (code - 0x80) : code;
}

plat_window* target_of(std::uint32_t sdl_id)
{
    if (plat_window* w = plat_internal::from_sdl_id(sdl_id))
        return w;
    if (plat_window* a = plat_get_active_window())
        return a;
    const auto& all = plat_internal::windows();
    return all.empty() ? nullptr : all.front();
}

void post_input(plat_window* w, unsigned message, plat_wparam wp, plat_lparam lp)
{
    plat_msg m{w, message, wp, lp, SDL_GetTicks(), mouse_screen()};
    // Moves pile up while nobody reads: only the newest one counts.
    if (message == PLAT_WM_MOUSEMOVE && !g_queue.empty() && g_queue.back().message == PLAT_WM_MOUSEMOVE &&
        g_queue.back().window == w) {
        g_queue.back() = m;
        return;
    }
    g_queue.push_back(m);
}

void key_event(const SDL_Event& e)
{
    plat_window* w = target_of(e.key.windowID);
    if (!w)
        return;
    if (plat_internal::menu_event(w, e))
        return;
    const bool down = e.type == SDL_KEYDOWN;
    const unsigned vk = vk_of(e.key.keysym);
    if (!vk)
        return;
    const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || (vk == PLAT_VK_MENU && down);
    if (down)
        g_alt_alone = vk == PLAT_VK_MENU ? (e.key.repeat ? g_alt_alone : true) : false;
    const unsigned scan = scan_of(e.key.keysym.scancode);
    const bool system = alt || vk == PLAT_VK_F10;
    unsigned message =
        down ? (system ? PLAT_WM_SYSKEYDOWN : PLAT_WM_KEYDOWN) : (system ? PLAT_WM_SYSKEYUP : PLAT_WM_KEYUP);
    // The Alt key's own release is a system key while it was alone (it then opens the menu bar).
    if (!down && vk == PLAT_VK_MENU)
        message = PLAT_WM_SYSKEYUP;
    const bool was_down = down ? e.key.repeat != 0 : true;
    post_input(w, message, vk,
               plat_key_lparam(scan & 0xFF, (scan & 0x100) != 0, alt && vk != PLAT_VK_F10, was_down, !down));
}

unsigned mouse_keys(std::uint32_t buttons)
{
    unsigned mk = 0;
    if (buttons & SDL_BUTTON_LMASK)
        mk |= PLAT_MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        mk |= PLAT_MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        mk |= PLAT_MK_MBUTTON;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT)
        mk |= PLAT_MK_SHIFT;
    if (mod & KMOD_CTRL)
        mk |= PLAT_MK_CONTROL;
    return mk;
}

void mouse_event(const SDL_Event& e)
{
    std::uint32_t id = e.type == SDL_MOUSEMOTION ? e.motion.windowID : e.button.windowID;
    plat_window* w = plat_internal::from_sdl_id(id);
    if (!w) {
        plat_internal::menu_popup_event(e); // over a drop-down shown as a pop-up window
        return;
    }
    if (plat_internal::menu_event(w, e)) {
        // The menu is no part of the client area, whose cursor the procedure sets: there the arrow shows.
        if (e.type == SDL_MOUSEMOTION)
            SDL_ShowCursor(SDL_ENABLE);
        return;
    }
    int x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
    int y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
    plat_point p{x, y};
    plat_point origin = plat_internal::client_origin(w);
    plat_rect wr{};
    plat_get_window_rect(w, &wr);
    p.x += wr.left - origin.x;
    p.y += wr.top - origin.y;
    auto* d = plat_internal::data(w);
    if (d->fullscreen && d->frame_w > 0 && d->frame_h > 0) { // the window shows the mode scaled
        int ow = 0, oh = 0;
        SDL_GetWindowSize(d->sdl, &ow, &oh);
        double s = std::min(static_cast<double>(ow) / d->frame_w, static_cast<double>(oh) / d->frame_h);
        if (s > 0) {
            double ox = (ow - d->frame_w * s) / 2, oy = (oh - d->frame_h * s) / 2;
            p.x = static_cast<int>((x - ox) / s);
            p.y = static_cast<int>((y - oy) / s);
        }
    }
    const plat_lparam lp = plat_make_lparam(p.x, p.y);
    if (e.type == SDL_MOUSEMOTION) {
        plat_send_message(w, PLAT_WM_SETCURSOR, reinterpret_cast<plat_wparam>(w),
                          plat_make_lparam(PLAT_HTCLIENT, PLAT_WM_MOUSEMOVE));
        post_input(w, PLAT_WM_MOUSEMOVE, mouse_keys(e.motion.state), lp);
        return;
    }
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    unsigned message = 0;
    switch (e.button.button) {
    case SDL_BUTTON_LEFT:
        message = down ? ((e.button.clicks == 2 && (d->class_style & PLAT_CS_DBLCLKS)) ? PLAT_WM_LBUTTONDBLCLK
                                                                                       : PLAT_WM_LBUTTONDOWN)
                       : PLAT_WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT: message = down ? PLAT_WM_RBUTTONDOWN : PLAT_WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? PLAT_WM_MBUTTONDOWN : PLAT_WM_MBUTTONUP; break;
    default: return;
    }
    post_input(w, message, mouse_keys(SDL_GetMouseState(nullptr, nullptr)), lp);
}

bool matches(const plat_msg& m, plat_window* window, unsigned first, unsigned last)
{
    if (window && m.window != window)
        return false;
    if (first == 0 && last == 0)
        return true;
    return m.message >= first && m.message <= last;
}

} // namespace

namespace plat_internal {
bool alt_alone() { return g_alt_alone; }
void clear_alt_alone() { g_alt_alone = false; }
} // namespace plat_internal

void plat_pump_events()
{
    if (!plat_internal::video_start())
        return;
    // A second copy's request may wait a moment: not a system call for every look at the queue.
    static std::uint32_t polled_at = 0;
    static bool polled = false;
    if (const std::uint32_t now = SDL_GetTicks();
        !polled || now - polled_at >= static_cast<std::uint32_t>(kIdleSliceMs)) {
        polled = true;
        polled_at = now;
        plat_instance_poll();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type != g_wake_event.load()) // a wake-up is the wait's business, not the window's
            ++g_events_taken;
        switch (e.type) {
        case SDL_QUIT: // a signal or the session asks us to end: close the first window like its close box
            if (!plat_internal::windows().empty())
                plat_post_message(plat_internal::windows().front(), PLAT_WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:
            if (plat_window* w = plat_internal::from_sdl_id(e.window.windowID))
                plat_internal::on_sdl_window_event(w, e);
            else
                plat_internal::menu_popup_event(e);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: key_event(e); break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: mouse_event(e); break;
        default: break;
        }
    }
}

bool plat_post_message(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam)
{
    if (window && !plat_is_window(window))
        return false;
    g_queue.push_back({window, message, wparam, lparam, SDL_GetTicks(), mouse_screen()});
    return true;
}

void plat_post_quit_message(int code)
{
    g_quit_pending = true;
    g_quit_code = code;
}

bool plat_peek_message(plat_msg* msg, plat_window* window, unsigned first, unsigned last, unsigned flags)
{
    plat_pump_events();
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
        if (it->window && !plat_is_window(it->window)) // its window went away meanwhile
            continue;
        if (!matches(*it, window, first, last))
            continue;
        if (msg)
            *msg = *it;
        if (flags & PLAT_PM_REMOVE)
            g_queue.erase(it);
        return true;
    }
    // Dead windows' messages stay out of the way.
    for (auto it = g_queue.begin(); it != g_queue.end();)
        it = (it->window && !plat_is_window(it->window)) ? g_queue.erase(it) : it + 1;
    if (g_quit_pending && !window && ((first == 0 && last == 0) || (PLAT_WM_QUIT >= first && PLAT_WM_QUIT <= last))) {
        if (msg)
            *msg = {nullptr, PLAT_WM_QUIT, static_cast<plat_wparam>(g_quit_code), 0, SDL_GetTicks(), mouse_screen()};
        if (flags & PLAT_PM_REMOVE)
            g_quit_pending = false;
        return true;
    }
    if ((first == 0 && last == 0) || (PLAT_WM_PAINT >= first && PLAT_WM_PAINT <= last)) {
        for (plat_window* w : plat_internal::windows()) {
            auto* d = plat_internal::data(w);
            if (d->needs_paint && d->visible && !d->minimized && (!window || window == w)) {
                if (msg)
                    *msg = {w, PLAT_WM_PAINT, 0, 0, SDL_GetTicks(), mouse_screen()};
                return true; // paint messages stay until the window is validated
            }
        }
    }
    return false;
}

void plat_wake_message_wait()
{
    {
        std::lock_guard lock(g_wake_mutex);
        if (g_woken.exchange(true))
            return;
    }
    g_wake_cv.notify_all();
    // Through the window system only while a wait is in it: that costs a round trip to the display.
    if (!g_in_sdl_wait.load() || !SDL_WasInit(SDL_INIT_EVENTS))
        return;
    Uint32 type = g_wake_event.load();
    if (type == 0) {
        type = SDL_RegisterEvents(1);
        if (type == static_cast<Uint32>(-1))
            return;
        g_wake_event = type;
    }
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e); // ends SDL's wait; the pump takes it and throws it away
}

bool plat_wait_wake(int timeout_ms)
{
    std::unique_lock lock(g_wake_mutex);
    const auto woken = [] { return g_woken.load(); };
    if (timeout_ms < 0)
        g_wake_cv.wait(lock, woken);
    else
        g_wake_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), woken);
    return g_woken.exchange(false);
}

bool plat_wait_message(int timeout_ms)
{
    const std::uint32_t start = SDL_GetTicks();
    for (;;) {
        const std::uint64_t taken = g_events_taken;
        if (plat_peek_message(nullptr, nullptr, 0, 0, PLAT_PM_NOREMOVE))
            return true;
        // An event handled on the way (an activation, a restore) may have changed what the caller waits on.
        if (g_events_taken != taken)
            return false;
        // Marked before the wake-up is looked at: a wake that comes after the look finds the mark.
        g_in_sdl_wait = true;
        const int left = timeout_ms - static_cast<int>(SDL_GetTicks() - start);
        if (g_woken.exchange(false) || (timeout_ms >= 0 && left <= 0)) {
            g_in_sdl_wait = false;
            return false;
        }
        SDL_WaitEventTimeout(nullptr, timeout_ms < 0 ? kIdleSliceMs : std::min(left, kIdleSliceMs));
        g_in_sdl_wait = false;
    }
}

bool plat_get_message(plat_msg* msg, plat_window* window, unsigned first, unsigned last)
{
    plat_msg m{};
    while (!plat_peek_message(&m, window, first, last, PLAT_PM_REMOVE))
        SDL_WaitEventTimeout(nullptr, kIdleSliceMs); // new messages come with the window system's events
    if (msg)
        *msg = m;
    return m.message != PLAT_WM_QUIT;
}

bool plat_translate_message(const plat_msg* msg)
{
    if (!msg || (msg->message != PLAT_WM_KEYDOWN && msg->message != PLAT_WM_SYSKEYDOWN))
        return false;
    const unsigned vk = static_cast<unsigned>(msg->wparam);
    const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
    const bool caps = (SDL_GetModState() & KMOD_CAPS) != 0;
    unsigned ch = 0;
    if (vk >= 'A' && vk <= 'Z')
        ch = (shift != caps) ? vk : vk - 'A' + 'a';
    else if (vk >= '0' && vk <= '9' && !shift)
        ch = vk;
    else if (vk == PLAT_VK_SPACE || vk == PLAT_VK_RETURN || vk == PLAT_VK_ESCAPE || vk == PLAT_VK_BACK ||
             vk == PLAT_VK_TAB)
        ch = vk;
    if (!ch)
        return false;
    const unsigned message = msg->message == PLAT_WM_SYSKEYDOWN ? PLAT_WM_SYSCHAR : PLAT_WM_CHAR;
    // The character comes straight after its key, before anything queued later.
    g_queue.push_front({msg->window, message, ch, msg->lparam, msg->time, msg->pt});
    return true;
}

plat_lresult plat_dispatch_message(const plat_msg* msg)
{
    if (!msg || !msg->window || !plat_is_window(msg->window))
        return 0;
    plat_lresult r = plat_send_message(msg->window, msg->message, msg->wparam, msg->lparam);
    // A maximise that the window manager made and the procedure refused (no default handling) is undone.
    if (msg->message == PLAT_WM_SYSCOMMAND && (msg->wparam & 0xFFF0) == PLAT_SC_MAXIMIZE &&
        plat_is_window(msg->window)) {
        auto* d = plat_internal::data(msg->window);
        if (d->max_pending) {
            d->max_pending = false;
            SDL_RestoreWindow(d->sdl);
        }
    }
    return r;
}

void plat_flush_messages()
{
    plat_pump_events();
    g_queue.clear();
    g_quit_pending = false;
}
