// Shared state of the layer's window, menu, menu-bar and video files; not for the game's code.
#pragma once

#include "win_types.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

struct plat_menu_item {
    unsigned flags = 0;
    unsigned id = 0;
    plat_menu* sub = nullptr;
    std::string text;
};

struct plat_menu {
    bool bar = false;
    std::vector<plat_menu_item> items;
    plat_window* window = nullptr; // the window whose bar this is
    plat_menu* parent = nullptr;   // the menu that owns this one as a submenu
};

namespace plat_internal {

// The window's menu bar while it is operated by the player.
struct menu_state {
    bool open = false;          // in the menu loop
    int bar_item = -1;          // highlighted bar item
    bool dropped = false;       // the bar item's submenu shows
    std::vector<int> selection; // highlighted item in each open drop-down, outer first (-1: none)
};

struct window_data {
    std::string class_name;
    std::string title;
    plat_wndproc proc = nullptr;
    unsigned class_style = 0;
    std::uint32_t style = 0;
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr; // the frame's streaming texture
    int texture_w = 0, texture_h = 0;
    std::uint32_t sdl_id = 0;
    plat_menu* menu = nullptr;
    menu_state menu_ui;
    plat_rect rect{}; // outer rectangle (menu bar + client) in screen coordinates
    bool visible = false;
    bool minimized = false;
    bool focused = false;
    bool needs_paint = false;
    bool in_paint = false;
    bool fullscreen = false; // shows the whole window as one scaled picture, no menu bar
    bool destroyed = false;
    bool frame_scaled = false;
    std::uint32_t settle_until = 0; // after full screen: late size reports of the old state are overruled
    plat_rect saved_rect{};         // the window's place before full screen
    bool max_pending = false;       // a maximise by the window manager waits for its system command
    std::uint32_t last_click_ms = 0;
    // The picture of the client area (or, in full screen, of the whole screen mode), XRGB.
    std::vector<std::uint32_t> frame;
    int frame_w = 0, frame_h = 0;
    std::uint64_t frame_epoch = 0;      // changes whenever something other than the video layer touches the frame
    std::vector<std::uint8_t> captured; // RGB of the last presented window, when capture is on
    int captured_w = 0, captured_h = 0;
};

window_data* data(plat_window* window); // null for handles that are not live windows
plat_window* from_sdl_id(std::uint32_t id);
const std::vector<plat_window*>& windows();

int menu_bar_height(); // 0 when the menu font cannot be had
void menu_draw(plat_window* window, SDL_Renderer* renderer, int width, int top);
// Feeds an SDL event to the menu bar; true when the bar took it.
bool menu_event(plat_window* window, const SDL_Event& event);
void menu_open(plat_window* window, int bar_item, bool drop); // enters the menu loop
void menu_close(plat_window* window);
void menu_forget(plat_window* window); // frees the bar's cached text pictures of that window
// Events of the drop-downs' pop-up windows: the pointer goes to their window's menu; true when it was one.
bool menu_popup_event(const SDL_Event& event);
bool menu_popup_has(std::uint32_t sdl_id); // the SDL window is one of the menus' pop-ups
// The open drop-downs' rectangles in window coordinates, outer first (for tests).
std::vector<plat_rect> menu_drop_boxes(plat_window* window);
void menu_shutdown();

// Screen position of the client area's top-left corner.
plat_point client_origin(plat_window* window);
// Window picture changed: compose and present.
void present(plat_window* window);
void make_renderer(window_data& d); // the window's renderer, made once
// Called by the message pump for focus changes; the video layer marks its surfaces lost from it.
using focus_listener = void (*)(plat_window* window, bool focused);
void set_focus_listener(focus_listener listener);
void notify_focus(plat_window* window, bool focused);
// Window-side actions the queue runs for SDL window events.
void on_sdl_window_event(plat_window* window, const SDL_Event& event);
bool video_start();                                // SDL video up (idempotent)
void watch_display_connection();                   // a lost X display ends the program with its reason
void set_fullscreen(plat_window* window, bool on); // desktop full screen showing the frame scaled
// The client picture, resized (and cleared) to width x height; scaled pictures fill the window keeping their aspect.
std::uint32_t* frame(plat_window* window, int width, int height, bool scaled);
// Counts the frame's reallocations and the paints into it; the video layer skips a present when neither its
// surface nor this has changed since its last one.
std::uint64_t frame_epoch(plat_window* window);
void draw_text_into(std::uint32_t* pixels, int width, int height, int x, int y, const char* text, std::uint32_t rgb);
bool alt_alone(); // the Alt key went down and up with nothing between
void clear_alt_alone();
void activate(plat_window* window); // makes it the active window (messages to both windows)
void deactivate(plat_window* window);

} // namespace plat_internal
