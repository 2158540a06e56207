// Windows on SDL2: classes, procedures, default handling, geometry, painting and presenting.
#include "win_window.h"

#include "win_instance.h"
#include "win_internal.h"
#include "win_keystate.h"
#include "win_menu.h"
#include "win_queue.h"
#include "win_vkeys.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

// Keeps the window list, the class table and the active window, and turns SDL window events into
// messages for each window's procedure. Messages are either sent, which calls the procedure at
// once, or posted to the queue; unhandled ones are meant to end in plat_def_window_proc, which
// acts through the same public calls. Painting writes 32-bit pixels into a frame held in memory,
// and present copies that frame, the menu bar and any capture to the screen. A procedure may
// destroy its window during a sent message, so code that goes on afterwards looks the handle up
// again with data().
struct plat_window {
    plat_internal::window_data d;
};

namespace {

std::map<std::string, plat_window_class> g_classes; // by lower-case name
// The live windows in creation order. plat_create_window allocates and adds them,
// plat_destroy_window removes and deletes them, and a handle counts as valid just as long as it is
// in this list.
std::vector<plat_window*> g_windows;
// Null when no window of this program is active. Changed only by activate and deactivate, so that
// the matching messages go out with it.
plat_window* g_active = nullptr;
plat_window g_foreign; // stands for another program's window (single-instance test)
std::string g_foreign_class;
bool g_capture = false;
int g_cursor = PLAT_CURSOR_ARROW;
plat_internal::focus_listener g_focus_listener = nullptr;

std::string lower(const char* s)
{
    std::string r = s ? s : "";
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char above 127 may have.
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

int menu_height(const plat_internal::window_data& d)
{
    // The bar takes no room in full screen, so there the client area starts at the top of the
    // window.
    return d.menu && !d.fullscreen ? plat_internal::menu_bar_height() : 0;
}

int client_w(const plat_internal::window_data& d) { return std::max(0, d.rect.right - d.rect.left); }
// The rect covers the menu bar as well, because the bar is drawn inside the SDL window. With a
// rect 480 high and a bar of 20, the client height is 460.
int client_h(const plat_internal::window_data& d) { return std::max(0, d.rect.bottom - d.rect.top - menu_height(d)); }

void at_exit()
{
    // Each destroy takes its window out of the list, which ends the loop. The windows go first
    // because their textures, renderers and SDL windows need the video subsystem that is shut down
    // last.
    while (!g_windows.empty())
        plat_destroy_window(g_windows.back());
    plat_internal::menu_shutdown();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Keeps the client picture the size of the client area (unless the video layer shows a scaled mode).
void fit_frame(plat_internal::window_data& d)
{
    if (d.frame_scaled)
        return;
    int w = client_w(d), h = client_h(d);
    // A frame of the right size keeps its pixels; a resized one starts black, and the new epoch
    // tells users of the frame that the old picture is gone.
    if (w != d.frame_w || h != d.frame_h) {
        ++d.frame_epoch;
        d.frame.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        d.frame_w = w;
        d.frame_h = h;
    }
}

// Full screen covers the display the window is on, from its origin. Without a window manager nobody does it
// for us; and a hidden window set to full screen is mapped by the window system at its old place, so a
// window that is not shown yet gets its full screen when it is shown.
void cover_display(plat_internal::window_data& d)
{
    // The desktop size is the fallback if SDL cannot give the bounds. SDL_GetWindowDisplayIndex
    // returns a negative number on failure, which the max turns into display 0.
    SDL_Rect b{0, 0, plat_screen_width(), plat_screen_height()};
    SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(d.sdl)), &b);
    // Full screen is left first so that the position and size below apply to the window itself.
    if (SDL_GetWindowFlags(d.sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP)
        SDL_SetWindowFullscreen(d.sdl, 0);
    SDL_SetWindowPosition(d.sdl, b.x, b.y);
    SDL_SetWindowSize(d.sdl, b.w, b.h);
    if (d.visible)
        SDL_SetWindowFullscreen(d.sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void apply_geometry(plat_internal::window_data& d)
{
    // In full screen the window covers the display, and rect must not pull it back to its windowed
    // place.
    if (!d.sdl || d.fullscreen)
        return;
    SDL_SetWindowPosition(d.sdl, d.rect.left, d.rect.top);
    SDL_SetWindowSize(d.sdl, std::max(1, d.rect.right - d.rect.left), std::max(1, d.rect.bottom - d.rect.top));
}

bool is_foreign(plat_window* w) { return w == &g_foreign; }

} // namespace

namespace plat_internal {

bool video_start()
{
    static bool tried = false, ok = false;
    // The first result is kept, a failure included, so later calls do not try again. Even asking
    // for the screen size comes through here and may start SDL.
    if (tried)
        return ok;
    tried = true;
    // By default SDL queues a quit event when the last window closes; here a close goes to the
    // window's procedure as PLAT_WM_CLOSE, and the program decides when its loop ends.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The game decides itself what a focus loss in full screen does.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The software renderer's window surface goes straight to the window system, not through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (ok) {
        std::atexit(at_exit);
        watch_display_connection();
        plat_keystate_start();
    }
    return ok;
}

window_data* data(plat_window* window)
{
    if (!window || is_foreign(window))
        return nullptr;
    return std::find(g_windows.begin(), g_windows.end(), window) != g_windows.end() ? &window->d : nullptr;
}

plat_window* from_sdl_id(std::uint32_t id)
{
    // SDL uses 0 for no window, so that id must not match anything.
    for (plat_window* w : g_windows)
        if (w->d.sdl_id == id && id != 0)
            return w;
    return nullptr;
}

const std::vector<plat_window*>& windows() { return g_windows; }

plat_point client_origin(plat_window* window)
{
    window_data* d = data(window);
    if (!d)
        return {0, 0};
    // Screen position of the client area's top left corner. With a window at top 100 and a bar of
    // 20, the client area starts at 120.
    return {d->rect.left, d->rect.top + menu_height(*d)};
}

// There is a single listener: setting one replaces the last, and null turns the notices off.
void set_focus_listener(focus_listener listener) { g_focus_listener = listener; }
void notify_focus(plat_window* window, bool focused)
{
    if (g_focus_listener)
        g_focus_listener(window, focused);
}

void deactivate(plat_window* window)
{
    window_data* d = data(window);
    if (!d || g_active != window)
        return;
    // Cleared before any message goes out, so a procedure that asks for the active window gets
    // null, and a nested deactivate of this window returns at once.
    g_active = nullptr;
    d->focused = false;
    menu_close(window);
    // The high word tells whether the window is minimized: a minimized window gets 0x10000,
    // another one 0. The procedure may destroy the window here, hence the lookup before the focus
    // message.
    plat_send_message(window, PLAT_WM_ACTIVATE, PLAT_WA_INACTIVE | (d->minimized ? 1u << 16 : 0u), 0);
    if (data(window)) {
        plat_send_message(window, PLAT_WM_KILLFOCUS, 0, 0);
        notify_focus(window, false);
    }
}

void activate(plat_window* window)
{
    window_data* d = data(window);
    if (!d || g_active == window)
        return;
    // The old window hears that it lost activation before the new one hears that it gained it. The
    // old one's procedure may destroy the new window meanwhile, so the handle is checked again
    // before d is used.
    if (g_active)
        deactivate(g_active);
    if (!data(window))
        return;
    g_active = window;
    d->focused = true;
    plat_send_message(window, PLAT_WM_ACTIVATE, PLAT_WA_ACTIVE, 0);
    if (data(window)) {
        plat_send_message(window, PLAT_WM_SETFOCUS, 0, 0);
        notify_focus(window, true);
    }
}

// Gives the video layer direct access to the pixels, one 32-bit value each, in rows of width. The
// pointer holds until the frame changes size, here or in fit_frame. With scaled set, fit_frame
// leaves the size alone and present stretches the picture to the window.
std::uint32_t* frame(plat_window* window, int width, int height, bool scaled)
{
    window_data* d = data(window);
    if (!d)
        return nullptr;
    if (d->frame_scaled != scaled)
        ++d->frame_epoch;
    d->frame_scaled = scaled;
    if (width != d->frame_w || height != d->frame_h) {
        ++d->frame_epoch;
        d->frame.assign(static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)), 0);
        d->frame_w = std::max(0, width);
        d->frame_h = std::max(0, height);
    }
    return d->frame.data();
}

// A counter that rises when the frame's size or scaling changes, when full screen is switched, and
// when one of the plat_paint functions draws. Someone who keeps a picture in the frame can compare
// it with the last value seen to know that the picture may no longer be intact. Writes through the
// pointer from frame() do not count.
std::uint64_t frame_epoch(plat_window* window)
{
    window_data* d = data(window);
    return d ? d->frame_epoch : 0;
}

void set_fullscreen(plat_window* window, bool on)
{
    window_data* d = data(window);
    if (!d || d->fullscreen == on)
        return;
    ++d->frame_epoch;
    if (on) {
        // The rect keeps its windowed values during full screen, since the move and size events
        // are ignored then; the copy also undoes any change made to it through
        // plat_set_window_pos.
        d->saved_rect = d->rect;
        menu_close(window);
        // Set before the window is changed, so that the events this causes are not taken for a
        // move or resize by the player.
        d->fullscreen = true;
        cover_display(*d);
    } else {
        // Both flags must be down before the calls below: apply_geometry does nothing in full
        // screen, and fit_frame does nothing while the frame is scaled.
        d->fullscreen = false;
        d->frame_scaled = false;
        SDL_SetWindowFullscreen(d->sdl, 0);
        // Without a window manager nobody gives the window its old size back: do it here.
        d->rect = d->saved_rect;
        apply_geometry(*d);
        // For the next 750 ms, move and size events are answered by setting the windowed place
        // again; see on_sdl_window_event.
        d->settle_until = SDL_GetTicks() + 750;
        fit_frame(*d);
    }
    d->needs_paint = true;
}

// The renderer of a window is made with it: making one may make the window system's window anew (a
// renderer that needs other window flags), and that new window would take the old place even in full screen.
void make_renderer(window_data& d)
{
    if (d.renderer)
        return;
    // A finished frame is copied 1:1 (scaled only in full screen): the software renderer puts it on the screen
    // with one image transfer, where a GL context costs threads, copies and a software rasteriser without a GPU.
    d.renderer = SDL_CreateRenderer(d.sdl, -1, SDL_RENDERER_SOFTWARE);
    // With no flags SDL may choose whichever renderer it can make.
    if (!d.renderer)
        d.renderer = SDL_CreateRenderer(d.sdl, -1, 0);
}

// Draws the frame, then the menu bar over it, and shows the result. It does nothing for a hidden
// window, and it does not send PLAT_WM_PAINT: it shows what the frame holds now.
void present(plat_window* window)
{
    window_data* d = data(window);
    if (!d || !d->sdl || !d->visible)
        return;
    make_renderer(*d);
    if (!d->renderer)
        return;
    SDL_Renderer* r = d->renderer;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r, &ow, &oh);
    // A frame shown 1:1 and the menu bar cover the whole window: nothing is left to clear.
    const bool covered = d->frame_w > 0 && !d->frame_scaled && d->frame_w >= ow && menu_height(*d) + d->frame_h >= oh;
    if (!covered) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
    }
    if (d->frame_w > 0 && d->frame_h > 0) {
        // The texture is kept from one present to the next and made anew only when the frame has
        // another size.
        if (!d->texture || d->texture_w != d->frame_w || d->texture_h != d->frame_h) {
            if (d->texture)
                SDL_DestroyTexture(d->texture);
            d->texture =
                SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, d->frame_w, d->frame_h);
            d->texture_w = d->frame_w;
            d->texture_h = d->frame_h;
        }
        if (SDL_Texture* t = d->texture) {
            // Four bytes per pixel, laid out as 0x00RRGGBB, which is what SDL_PIXELFORMAT_RGB888
            // means.
            SDL_UpdateTexture(t, nullptr, d->frame.data(), d->frame_w * 4);
            SDL_Rect dst{0, menu_height(*d), d->frame_w, d->frame_h};
            if (d->frame_scaled) { // the mode fills the window, its aspect kept
                // The smaller factor makes both sides fit. A 640 x 480 frame on 1920 x 1080 has
                // factors 3 and 2.25, so it is shown as 1440 x 1080 with 240 pixels free on each
                // side.
                double s = std::min(static_cast<double>(ow) / d->frame_w, static_cast<double>(oh) / d->frame_h);
                dst.w = static_cast<int>(d->frame_w * s);
                dst.h = static_cast<int>(d->frame_h * s);
                dst.x = (ow - dst.w) / 2;
                dst.y = (oh - dst.h) / 2;
            }
            SDL_RenderCopy(r, t, nullptr, &dst);
        }
    }
    // In full screen the bar appears only while a menu is open, and then lies over the picture.
    if (d->menu && (!d->fullscreen || d->menu_ui.open))
        menu_draw(window, r, ow, 0);
    if (g_capture) {
        d->captured.assign(static_cast<size_t>(ow) * static_cast<size_t>(oh) * 3, 0);
        // Read before SDL_RenderPresent, as the contents of the back buffer are not defined after
        // it. The size is recorded only on success, and plat_read_presented relies on it.
        if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB24, d->captured.data(), ow * 3) == 0) {
            d->captured_w = ow;
            d->captured_h = oh;
        }
    }
    SDL_RenderPresent(r);
}

void on_sdl_window_event(plat_window* window, const SDL_Event& e)
{
    window_data* d = data(window);
    if (!d)
        return;
    const bool placing = e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
    if (placing && !d->fullscreen && d->settle_until != 0) {
        // SDL_TICKS_PASSED compares by signed difference, so it stays right when the tick counter
        // wraps. Zero in settle_until means that nothing is being waited for.
        if (!SDL_TICKS_PASSED(SDL_GetTicks(), d->settle_until)) {
            apply_geometry(*d); // the window system still reports the full-screen place: put it back
            return;
        }
        d->settle_until = 0;
    }
    switch (e.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
        d->visible = true;
        d->needs_paint = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        d->needs_paint = true;
        present(window);
        break;
    case SDL_WINDOWEVENT_MOVED:
        // Our own moves store the rect before they call SDL, so their events find it equal and
        // post nothing. Only a move from outside gets through, and it keeps the size.
        if (!d->fullscreen && (e.window.data1 != d->rect.left || e.window.data2 != d->rect.top)) {
            int w = d->rect.right - d->rect.left, h = d->rect.bottom - d->rect.top;
            d->rect = {e.window.data1, e.window.data2, e.window.data1 + w, e.window.data2 + h};
            plat_point o = client_origin(window);
            plat_post_message(window, PLAT_WM_MOVE, 0, plat_make_lparam(o.x, o.y));
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (!d->fullscreen &&
            (e.window.data1 != d->rect.right - d->rect.left || e.window.data2 != d->rect.bottom - d->rect.top)) {
            d->rect.right = d->rect.left + e.window.data1;
            d->rect.bottom = d->rect.top + e.window.data2;
            // The frame gets its new size before the message is posted, so the procedure finds it
            // fitting when it handles PLAT_WM_SIZE.
            fit_frame(*d);
            d->needs_paint = true;
            // The window system sized the window (the player dragged its frame): it comes as a sizing loop, as a
            // drag of the frame is, so that the procedures treat the new size as the player's.
            if (d->visible)
                plat_post_message(window, PLAT_WM_ENTERSIZEMOVE, 0, 0);
            plat_post_message(window, PLAT_WM_SIZE, PLAT_SIZE_RESTORED, plat_make_lparam(client_w(*d), client_h(*d)));
            if (d->visible)
                plat_post_message(window, PLAT_WM_EXITSIZEMOVE, 0, 0);
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // plat_show_window sets the flag before it calls SDL, so its own minimizing is not
        // reported here. When the posted command reaches the default handling, the flag is already
        // set and the window is not minimized twice.
        if (!d->minimized) { // the window manager did it: tell the procedure as if it had been asked
            d->minimized = true;
            plat_post_message(window, PLAT_WM_SYSCOMMAND, PLAT_SC_MINIMIZE, 0);
            plat_post_message(window, PLAT_WM_SIZE, PLAT_SIZE_MINIMIZED, 0);
        }
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        d->max_pending = true;
        plat_post_message(window, PLAT_WM_SYSCOMMAND, PLAT_SC_MAXIMIZE, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        // SDL also sends this event when a maximized window returns to normal size; only the end
        // of a minimized state is reported.
        if (d->minimized) {
            d->minimized = false;
            d->needs_paint = true;
            plat_post_message(window, PLAT_WM_SYSCOMMAND, PLAT_SC_RESTORE, 0);
            plat_post_message(window, PLAT_WM_SIZE, PLAT_SIZE_RESTORED, plat_make_lparam(client_w(*d), client_h(*d)));
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: activate(window); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Showing a drop-down's pop-up window may hand it the keyboard for a moment (without a window manager):
        // the menu is still the window's, and the keyboard comes back to it.
        if (SDL_Window* now = SDL_GetKeyboardFocus(); now && (now == d->sdl || menu_popup_has(SDL_GetWindowID(now))))
            break;
        deactivate(window);
        break;
    case SDL_WINDOWEVENT_CLOSE: plat_post_message(window, PLAT_WM_CLOSE, 0, 0); break;
    default: break;
    }
}

} // namespace plat_internal

using plat_internal::data;

bool plat_register_class(const plat_window_class* c)
{
    if (!c || !c->proc || !c->class_name || !*c->class_name)
        return false;
    std::string key = lower(c->class_name);
    // Names are compared without case, and a second registration under the same name is refused,
    // so the first record stays in force.
    if (g_classes.count(key))
        return false;
    plat_window_class copy = *c;
    g_classes[key] = copy;
    // Names are kept by the map's key; the record's pointers must outlive the class (string literals).
    plat_instance_claim(c->class_name);
    return true;
}

// A null name becomes the empty string, which plat_register_class does not accept, so the result
// is false.
bool plat_unregister_class(const char* class_name) { return g_classes.erase(lower(class_name)) != 0; }

plat_window* plat_create_window(const char* class_name, const char* title, std::uint32_t style, int x, int y, int width,
                                int height, plat_window*, plat_menu* menu)
{
    auto it = g_classes.find(lower(class_name));
    if (it == g_classes.end() || !plat_internal::video_start())
        return nullptr;
    const plat_window_class& c = it->second;
    if (!menu && c.menu_name) {
        menu = plat_load_menu(c.menu_name, 0);
        if (!menu) { // the class names a resource: take its first language
            unsigned first = 0;
            if (plat_enum_menu_languages(
                    c.menu_name,
                    [](unsigned l, void* ctx) {
                        *static_cast<unsigned*>(ctx) = l;
                        return false;
                    },
                    &first))
                menu = plat_load_menu(c.menu_name, first);
        }
    }
    width = std::max(1, width);
    height = std::max(1, height);
    // One negative coordinate is enough to centre the window on both axes. An 800 x 600 window on
    // a 1920 x 1080 screen goes to 560, 240; a window larger than the screen starts at 0.
    if (x < 0 || y < 0) {
        x = std::max(0, (plat_screen_width() - width) / 2);
        y = std::max(0, (plat_screen_height() - height) / 2);
    }
    // Created hidden, so that PLAT_WM_CREATE runs before anything is seen and the first showing
    // goes through plat_show_window, which also activates the window.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (style & PLAT_WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    if ((style & PLAT_WS_POPUP) && !(style & PLAT_WS_CAPTION))
        flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
    if (!sdl)
        return nullptr;
    auto* w = new plat_window;
    plat_internal::window_data& d = w->d;
    d.class_name = c.class_name;
    d.title = title ? title : "";
    d.proc = c.proc;
    d.class_style = c.style;
    d.style = style;
    d.sdl = sdl;
    d.sdl_id = SDL_GetWindowID(sdl);
    d.rect = {x, y, x + width, y + height};
    plat_internal::make_renderer(d);
    // The window must be in the list before PLAT_WM_CREATE is sent, because plat_send_message
    // finds the procedure through data().
    g_windows.push_back(w);
    // A menu is attached only if it is valid, a top-level one and not in use by another window;
    // otherwise the window is created without it.
    if (plat_is_menu(menu) && !menu->window && !menu->parent) {
        d.menu = menu;
        menu->window = w;
    }
    // After the menu is attached, because the bar takes its height from the client area.
    fit_frame(d);
    plat_send_message(w, PLAT_WM_CREATE, 0, 0);
    if (data(w) && (style & PLAT_WS_VISIBLE))
        plat_show_window(w, PLAT_SW_SHOW);
    // The procedure may have destroyed the window during the create or show messages; the caller
    // then gets null and not a dead handle.
    return data(w) ? w : nullptr;
}

bool plat_is_window(plat_window* window) { return data(window) != nullptr; }

bool plat_destroy_window(plat_window* window)
{
    plat_internal::window_data* d = data(window);
    if (!d || d->destroyed)
        return false;
    // A procedure that destroys the window again from one of the messages below gets false. The
    // window stays in the list until the end, so its procedure can still use the handle during
    // PLAT_WM_DESTROY.
    d->destroyed = true;
    if (g_active == window)
        plat_internal::deactivate(window);
    plat_send_message(window, PLAT_WM_DESTROY, 0, 0);
    plat_internal::menu_forget(window);
    if (d->menu) { // a window's menu goes with it
        d->menu->window = nullptr;
        plat_destroy_menu(d->menu);
        d->menu = nullptr;
    }
    // The order is texture, renderer, window: each belongs to the one after it.
    if (d->texture)
        SDL_DestroyTexture(d->texture);
    if (d->renderer)
        SDL_DestroyRenderer(d->renderer);
    SDL_DestroyWindow(d->sdl);
    g_windows.erase(std::find(g_windows.begin(), g_windows.end(), window));
    delete window;
    return true;
}

plat_window* plat_find_window(const char* class_name, const char* title)
{
    if (!class_name)
        return nullptr;
    // Windows of this program come first, with the class name compared without case and the title
    // exactly. For another instance only the class name is asked about.
    for (plat_window* w : g_windows)
        if (SDL_strcasecmp(w->d.class_name.c_str(), class_name) == 0 && (!title || w->d.title == title))
            return w;
    if (plat_instance_signal(class_name, false)) {
        g_foreign_class = class_name;
        return &g_foreign;
    }
    return nullptr;
}

plat_lresult plat_send_message(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam)
{
    // The procedure runs inside this call, on the caller's stack. An unknown or destroyed window
    // gives 0, which cannot be told from a procedure that returned 0.
    plat_internal::window_data* d = data(window);
    if (!d || !d->proc)
        return 0;
    return d->proc(window, message, wparam, lparam);
}

plat_lresult plat_def_window_proc(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam)
{
    plat_internal::window_data* d = data(window);
    if (!d)
        return 0;
    switch (message) {
    case PLAT_WM_CLOSE: plat_destroy_window(window); return 0;
    case PLAT_WM_DESTROY:
        // Only the program ends its loop (its main window's procedure posts the quit message): a splash
        // window that goes before the main window exists must not end it.
        return 0;
    // Handling the message without painting also settles the request; otherwise plat_update_window
    // would send it again each time.
    case PLAT_WM_PAINT: d->needs_paint = false; return 0;
    case PLAT_WM_SYSKEYDOWN:
        // Bit 29 of a key message says that Alt is held.
        if (wparam == PLAT_VK_F4 && (lparam & (1 << 29)))
            plat_post_message(window, PLAT_WM_SYSCOMMAND, PLAT_SC_CLOSE, 0);
        return 0;
    case PLAT_WM_SYSKEYUP:
        // Alt opens the menu on release, and only if alt_alone() says so. The mark is cleared
        // before the command is sent, so that the same press is not counted again.
        if ((wparam == PLAT_VK_MENU && plat_internal::alt_alone()) || wparam == PLAT_VK_F10) {
            plat_internal::clear_alt_alone();
            plat_send_message(window, PLAT_WM_SYSCOMMAND, PLAT_SC_KEYMENU, 0);
        }
        return 0;
    case PLAT_WM_SYSCHAR:
        // Masked to 0-255, the range std::isalnum accepts apart from EOF.
        if (std::isalnum(static_cast<int>(wparam & 0xFF)))
            plat_send_message(window, PLAT_WM_SYSCOMMAND, PLAT_SC_KEYMENU, static_cast<plat_lparam>(wparam));
        return 0;
    case PLAT_WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 still means PLAT_SC_CLOSE, 0xF060.
        switch (wparam & 0xFFF0) {
        case PLAT_SC_CLOSE: plat_send_message(window, PLAT_WM_CLOSE, 0, 0); break;
        case PLAT_SC_MINIMIZE: plat_show_window(window, PLAT_SW_MINIMIZE); break;
        case PLAT_SC_MAXIMIZE:
            d->max_pending = false;
            // If the command came from SDL's own maximize event, the window is already maximized
            // and is left as it is.
            if (!(SDL_GetWindowFlags(d->sdl) & SDL_WINDOW_MAXIMIZED))
                SDL_MaximizeWindow(d->sdl);
            break;
        case PLAT_SC_RESTORE: plat_show_window(window, PLAT_SW_RESTORE); break;
        case PLAT_SC_KEYMENU:
            if (d->menu) {
                // Alt or F10 alone gives lparam 0 and starts at the first item; a letter picks the
                // item with that mnemonic, and a negative result opens nothing.
                int item = lparam ? plat_menu_find_mnemonic(d->menu, static_cast<char>(lparam)) : 0;
                if (item >= 0)
                    plat_internal::menu_open(window, item, lparam != 0);
            }
            break;
        default: break;
        }
        return 0;
    case PLAT_WM_SETCURSOR: return 0;
    default: return 0;
    }
}

bool plat_show_window(plat_window* window, int command)
{
    if (is_foreign(window)) {
        plat_instance_signal(g_foreign_class.c_str(), true);
        return true;
    }
    plat_internal::window_data* d = data(window);
    if (!d)
        return false;
    // This is the return value: whether the window was visible before the call, not whether the
    // call succeeded.
    bool was_visible = d->visible;
    switch (command) {
    case PLAT_SW_HIDE:
        SDL_HideWindow(d->sdl);
        d->visible = false;
        // Deactivated here without waiting for SDL's focus event; when that event comes,
        // deactivate finds the window inactive and does nothing.
        plat_internal::deactivate(window);
        break;
    case PLAT_SW_MINIMIZE:
    case PLAT_SW_SHOWMINIMIZED:
        // A hidden window is mapped before it is minimized, and counts as visible from then on.
        if (!d->visible) {
            SDL_ShowWindow(d->sdl);
            d->visible = true;
        }
        if (!d->minimized) {
            d->minimized = true;
            SDL_MinimizeWindow(d->sdl);
            plat_internal::deactivate(window);
        }
        break;
    case PLAT_SW_MAXIMIZE:
        SDL_ShowWindow(d->sdl);
        d->visible = true;
        SDL_MaximizeWindow(d->sdl);
        plat_internal::activate(window);
        break;
    default: // show, show normal, restore, show default
        SDL_ShowWindow(d->sdl);
        if (d->minimized) {
            d->minimized = false;
            SDL_RestoreWindow(d->sdl);
        }
        d->visible = true;
        if (d->fullscreen && !was_visible)
            cover_display(*d); // set to full screen while hidden: now that it is mapped
        d->needs_paint = true;
        // A plain show of a window that is already visible neither raises nor activates it; a
        // restore does both.
        if (!was_visible || command == PLAT_SW_RESTORE) {
            SDL_RaiseWindow(d->sdl);
            plat_internal::activate(window);
        }
        break;
    }
    // Activation may have run a procedure that destroyed the window, so the handle is tested
    // before d is read.
    if (data(window) && d->visible != was_visible)
        plat_send_message(window, PLAT_WM_SHOWWINDOW, d->visible ? 1 : 0, 0);
    return was_visible;
}

bool plat_set_window_pos(plat_window* window, int z_order, int x, int y, int width, int height, unsigned flags)
{
    if (is_foreign(window)) {
        plat_instance_signal(g_foreign_class.c_str(), true);
        return true;
    }
    plat_internal::window_data* d = data(window);
    if (!d)
        return false;
    // Position and size are changed separately. From 100, 100, 740, 580, a move to 0, 0 with
    // PLAT_SWP_NOSIZE gives 0, 0, 640, 480; a size change alone keeps the top left corner.
    plat_rect r = d->rect;
    if (!(flags & PLAT_SWP_NOMOVE)) {
        int w = r.right - r.left, h = r.bottom - r.top;
        r = {x, y, x + w, y + h};
    }
    if (!(flags & PLAT_SWP_NOSIZE)) {
        r.right = r.left + std::max(1, width);
        r.bottom = r.top + std::max(1, height);
    }
    // Both are worked out against the old rect, before it is overwritten. The new rect is then
    // stored before SDL is called, so that the resulting events look like no change.
    bool moved = r.left != d->rect.left || r.top != d->rect.top;
    bool sized = r.right - r.left != d->rect.right - d->rect.left || r.bottom - r.top != d->rect.bottom - d->rect.top;
    d->rect = r;
    if (moved || sized) // the window system may take its time over a move: none is asked for here
        apply_geometry(*d);
    fit_frame(*d);
    if (!(flags & PLAT_SWP_NOZORDER) && z_order == PLAT_Z_TOPMOST)
        SDL_SetWindowAlwaysOnTop(d->sdl, SDL_TRUE);
    if (flags & PLAT_SWP_SHOWWINDOW)
        plat_show_window(window, (flags & PLAT_SWP_NOACTIVATE) ? PLAT_SW_SHOWNORMAL : PLAT_SW_SHOW);
    if (!(flags & PLAT_SWP_NOZORDER) && !(flags & PLAT_SWP_NOACTIVATE) && z_order != PLAT_Z_KEEP && d->visible)
        SDL_RaiseWindow(d->sdl);
    // Like the system's, the new place and size reach the procedure before the call returns.
    if (moved) {
        plat_point o = plat_internal::client_origin(window);
        plat_send_message(window, PLAT_WM_MOVE, 0, plat_make_lparam(o.x, o.y));
    }
    // The move message may have destroyed the window, so the lookup comes before d is touched.
    if (data(window) && sized) {
        d->needs_paint = true;
        plat_send_message(window, PLAT_WM_SIZE, PLAT_SIZE_RESTORED, plat_make_lparam(client_w(*d), client_h(*d)));
    }
    return true;
}

bool plat_move_window(plat_window* window, int x, int y, int width, int height, bool repaint)
{
    bool ok = plat_set_window_pos(window, PLAT_Z_KEEP, x, y, width, height, PLAT_SWP_NOZORDER | PLAT_SWP_NOACTIVATE);
    if (ok && repaint)
        plat_invalidate(window);
    return ok;
}

bool plat_bring_window_to_top(plat_window* window)
{
    if (is_foreign(window)) {
        plat_instance_signal(g_foreign_class.c_str(), true);
        return true;
    }
    plat_internal::window_data* d = data(window);
    if (!d)
        return false;
    SDL_RaiseWindow(d->sdl);
    return true;
}

bool plat_set_foreground_window(plat_window* window)
{
    if (!plat_bring_window_to_top(window))
        return false;
    // The other instance's window activates itself when it is signalled.
    if (!is_foreign(window))
        plat_internal::activate(window);
    return true;
}

// plat_create_window does not keep the parent it is given, so no pop-up can be traced to a window
// and the window itself is the answer.
plat_window* plat_get_last_active_popup(plat_window* window) { return window; }
plat_window* plat_get_foreground_window() { return g_active; }
plat_window* plat_get_active_window() { return g_active; }

bool plat_is_iconic(plat_window* window)
{
    plat_internal::window_data* d = data(window);
    return d && d->minimized;
}

bool plat_set_window_text(plat_window* window, const char* text)
{
    plat_internal::window_data* d = data(window);
    if (!d)
        return false;
    d->title = text ? text : "";
    SDL_SetWindowTitle(d->sdl, d->title.c_str());
    return true;
}

std::uint32_t plat_get_window_style(plat_window* window)
{
    plat_internal::window_data* d = data(window);
    return d ? d->style | (d->visible ? PLAT_WS_VISIBLE : 0u) : 0u;
}

std::uint32_t plat_set_window_style(plat_window* window, std::uint32_t style)
{
    plat_internal::window_data* d = data(window);
    if (!d)
        return 0;
    std::uint32_t old = d->style;
    // The visible bit is dropped because visibility changes through plat_show_window. Of the other
    // bits only PLAT_WS_THICKFRAME acts on the SDL window; the rest are just recorded.
    d->style = style & ~PLAT_WS_VISIBLE;
    SDL_SetWindowResizable(d->sdl, (style & PLAT_WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    return old;
}

bool plat_get_window_rect(plat_window* window, plat_rect* rect)
{
    plat_internal::window_data* d = data(window);
    if (!d || !rect)
        return false;
    *rect = d->rect;
    return true;
}

bool plat_get_client_rect(plat_window* window, plat_rect* rect)
{
    plat_internal::window_data* d = data(window);
    if (!d || !rect)
        return false;
    *rect = {0, 0, client_w(*d), client_h(*d)};
    return true;
}

bool plat_client_to_screen(plat_window* window, plat_point* point)
{
    if (!data(window) || !point)
        return false;
    plat_point o = plat_internal::client_origin(window);
    point->x += o.x;
    point->y += o.y;
    return true;
}

bool plat_screen_to_client(plat_window* window, plat_point* point)
{
    if (!data(window) || !point)
        return false;
    plat_point o = plat_internal::client_origin(window);
    point->x -= o.x;
    point->y -= o.y;
    return true;
}

bool plat_adjust_window_rect(plat_rect* rect, std::uint32_t, bool has_menu)
{
    if (!rect)
        return false;
    // The window manager's frame lies outside the rect and adds nothing. For a client area of 0,
    // 0, 640, 480 and a bar of 20, the top becomes -20 and the height 500.
    if (has_menu)
        rect->top -= plat_internal::menu_bar_height();
    return true;
}

int plat_screen_width()
{
    SDL_DisplayMode m;
    // Without a usable display the answer is 640, and 480 for the height, so callers always have a
    // size to work with.
    if (!plat_internal::video_start() || SDL_GetDesktopDisplayMode(0, &m) != 0)
        return 640;
    return m.w;
}

int plat_screen_height()
{
    SDL_DisplayMode m;
    if (!plat_internal::video_start() || SDL_GetDesktopDisplayMode(0, &m) != 0)
        return 480;
    return m.h;
}

bool plat_get_work_area(plat_rect* rect)
{
    if (!rect)
        return false;
    SDL_Rect r;
    // An empty usable area counts as a failure, and the whole screen is given in its place.
    if (plat_internal::video_start() && SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0)
        *rect = {r.x, r.y, r.x + r.w, r.y + r.h};
    else
        *rect = {0, 0, plat_screen_width(), plat_screen_height()};
    return true;
}

bool plat_invalidate(plat_window* window)
{
    plat_internal::window_data* d = data(window);
    if (!d)
        return false;
    d->needs_paint = true;
    return true;
}

bool plat_redraw_window(plat_window* window)
{
    if (!plat_invalidate(window))
        return false;
    plat_internal::present(window);
    return true;
}

bool plat_update_window(plat_window* window)
{
    plat_internal::window_data* d = data(window);
    if (!d)
        return false;
    // Sends the message at once instead of leaving it to the queue, and only if a repaint is due
    // and the window can be seen.
    if (d->needs_paint && d->visible)
        plat_send_message(window, PLAT_WM_PAINT, 0, 0);
    return true;
}

bool plat_begin_paint(plat_window* window)
{
    plat_internal::window_data* d = data(window);
    if (!d)
        return false;
    // Cleared at the start, so that an invalidate during the painting asks for another paint and
    // is not lost.
    d->needs_paint = false;
    d->in_paint = true;
    return true;
}

bool plat_end_paint(plat_window* window)
{
    plat_internal::window_data* d = data(window);
    if (!d)
        return false;
    d->in_paint = false;
    // What was painted reaches the screen here; the plat_paint functions only change the frame in
    // memory.
    plat_internal::present(window);
    return true;
}

void plat_paint_indexed(plat_window* window, int x, int y, const std::uint8_t* pixels, int width, int height, int pitch,
                        const std::uint8_t* palette)
{
    plat_internal::window_data* d = data(window);
    if (!d || !pixels || !palette || width <= 0 || height <= 0)
        return;
    fit_frame(*d);
    ++d->frame_epoch;
    std::uint32_t lut[256];
    // Palette entries are three bytes, red first: 255, 128, 0 becomes 0xFF8000. The table saves
    // building the colour again for each pixel.
    for (int i = 0; i < 256; ++i)
        lut[i] = static_cast<std::uint32_t>(palette[3 * i]) << 16 |
                 static_cast<std::uint32_t>(palette[3 * i + 1]) << 8 | palette[3 * i + 2];
    // The loops clip to the frame. With y = -5 the first five source rows are skipped and row 5
    // lands on frame row 0; rows past the bottom end the loop. Columns work the same way.
    for (int row = std::max(0, -y); row < height && y + row < d->frame_h; ++row) {
        const std::uint8_t* src = pixels + static_cast<std::ptrdiff_t>(row) * pitch;
        std::uint32_t* dst = d->frame.data() + static_cast<std::ptrdiff_t>(y + row) * d->frame_w;
        for (int col = std::max(0, -x); col < width && x + col < d->frame_w; ++col)
            dst[x + col] = lut[src[col]];
    }
}

void plat_paint_fill(plat_window* window, const plat_rect& rect, std::uint32_t rgb)
{
    plat_internal::window_data* d = data(window);
    if (!d)
        return;
    fit_frame(*d);
    ++d->frame_epoch;
    // Right and bottom are exclusive, and the part of the rect outside the frame is cut off, so an
    // empty or wholly outside rect draws nothing.
    for (int y = std::max(0, rect.top); y < std::min(rect.bottom, d->frame_h); ++y)
        for (int x = std::max(0, rect.left); x < std::min(rect.right, d->frame_w); ++x)
            d->frame[static_cast<size_t>(y) * static_cast<size_t>(d->frame_w) + static_cast<size_t>(x)] =
                rgb & 0xFFFFFF;
}

void plat_paint_text(plat_window* window, int x, int y, const char* text, std::uint32_t rgb)
{
    plat_internal::window_data* d = data(window);
    if (!d || !text || !*text)
        return;
    fit_frame(*d);
    ++d->frame_epoch;
    plat_internal::draw_text_into(d->frame.data(), d->frame_w, d->frame_h, x, y, text, rgb);
}

bool plat_set_menu(plat_window* window, plat_menu* menu)
{
    plat_internal::window_data* d = data(window);
    // Null is allowed and removes the menu. A submenu, an invalid menu or one that belongs to
    // another window is refused before anything has changed.
    if (!d || (menu && (!plat_is_menu(menu) || menu->parent || (menu->window && menu->window != window))))
        return false;
    plat_internal::menu_close(window);
    // The old menu is only detached, not destroyed, so it remains the caller's to reuse or
    // destroy. A menu still attached when its window is destroyed goes with the window.
    if (d->menu)
        d->menu->window = nullptr;
    // Measured while the old menu is still in place. If a bar appears or goes, the client height
    // differs afterwards and the procedure is told by a posted PLAT_WM_SIZE; swapping one bar for
    // another posts nothing.
    int before = client_h(*d);
    d->menu = menu;
    if (menu)
        menu->window = window;
    d->menu_ui = {};
    fit_frame(*d);
    d->needs_paint = true;
    if (client_h(*d) != before)
        plat_post_message(window, PLAT_WM_SIZE, PLAT_SIZE_RESTORED, plat_make_lparam(client_w(*d), client_h(*d)));
    plat_internal::present(window);
    return true;
}

plat_menu* plat_get_menu(plat_window* window)
{
    plat_internal::window_data* d = data(window);
    return d ? d->menu : nullptr;
}

bool plat_draw_menu_bar(plat_window* window)
{
    if (!data(window))
        return false;
    plat_internal::present(window);
    return true;
}

bool plat_menu_is_open(plat_window* window)
{
    plat_internal::window_data* d = data(window);
    return d && d->menu_ui.open;
}

int plat_set_cursor(int cursor)
{
    int before = g_cursor;
    g_cursor = cursor;
    // The number is recorded even without video. Only PLAT_CURSOR_NONE hides the pointer; any
    // other value shows it, with no change of shape made here.
    if (plat_internal::video_start())
        SDL_ShowCursor(cursor == PLAT_CURSOR_NONE ? SDL_DISABLE : SDL_ENABLE);
    return before;
}

// Takes effect at the next present. Turning it off keeps the last captured picture.
void plat_set_capture(bool on) { g_capture = on; }

bool plat_read_presented(plat_window* window, std::vector<std::uint8_t>* rgb, int* width, int* height)
{
    plat_internal::window_data* d = data(window);
    // The width stays 0 until a capture has succeeded. The picture is the whole window with its
    // menu bar, three bytes per pixel and no padding between rows.
    if (!d || d->captured_w == 0 || !rgb)
        return false;
    *rgb = d->captured;
    if (width)
        *width = d->captured_w;
    if (height)
        *height = d->captured_h;
    return true;
}
