// Windows of the falling-block game's platform layer: classes, window procedures, geometry and painting.
#pragma once

#include "win_types.h"

#include <cstdint>
#include <vector>

struct plat_window_class {
    unsigned style;         // PLAT_CS_*
    plat_wndproc proc;      // required
    const char* class_name; // required
    const char* menu_name;  // menu resource loaded for new windows of the class (language 0, else the first)
};

// false when the name is taken or the record is incomplete. Classes live until the process ends.
bool plat_register_class(const plat_window_class* window_class);
bool plat_unregister_class(const char* class_name);

// Creates a top-level window: style PLAT_WS_*, the outer rectangle (x, y, width, height) in screen
// coordinates, or -1 for x and y to centre it; menu null takes the class's menu. The procedure gets
// PLAT_WM_CREATE before the call returns. With PLAT_WS_VISIBLE the window shows at once.
plat_window* plat_create_window(const char* class_name, const char* title, std::uint32_t style, int x, int y, int width,
                                int height, plat_window* parent, plat_menu* menu);
// Sends PLAT_WM_DESTROY and frees the window; the handle is dead afterwards.
bool plat_destroy_window(plat_window* window);
bool plat_is_window(plat_window* window);
// A window of this process by class (case-insensitive) and title (null: any). When none exists here
// and another running program holds the class (see win_instance.h), a handle that stands for that
// program's window is returned: bringing it to the front or showing it asks that program to raise it.
plat_window* plat_find_window(const char* class_name, const char* title);

// The window's procedure, called at once.
plat_lresult plat_send_message(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam);
// Default handling: PLAT_WM_CLOSE destroys the window; PLAT_WM_DESTROY posts nothing (the program's own
// procedure posts PLAT_WM_QUIT when its main window goes); PLAT_WM_PAINT validates; Alt+F4 closes; Alt, F10 and Alt+letter open the menu bar;
// system commands minimise, maximise, restore and close.
plat_lresult plat_def_window_proc(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam);

bool plat_show_window(plat_window* window, int command); // true when it was visible before
bool plat_set_window_pos(plat_window* window, int z_order, int x, int y, int width, int height, unsigned flags);
bool plat_move_window(plat_window* window, int x, int y, int width, int height, bool repaint);
bool plat_set_foreground_window(plat_window* window); // shows, raises and activates
bool plat_bring_window_to_top(plat_window* window);
plat_window* plat_get_last_active_popup(plat_window* window); // the window itself: the layer has no popups
plat_window* plat_get_foreground_window();
plat_window* plat_get_active_window();
bool plat_is_iconic(plat_window* window);
bool plat_set_window_text(plat_window* window, const char* text);
std::uint32_t plat_get_window_style(plat_window* window);
// A new style; PLAT_WS_THICKFRAME makes the window resizable by the player. Returns the old style.
std::uint32_t plat_set_window_style(plat_window* window, std::uint32_t style);

// Outer rectangle in screen coordinates: the menu bar and the client area (frames are the window
// manager's and lie outside). Client rectangle: origin (0, 0), the area below the menu bar.
bool plat_get_window_rect(plat_window* window, plat_rect* rect);
bool plat_get_client_rect(plat_window* window, plat_rect* rect);
bool plat_client_to_screen(plat_window* window, plat_point* point);
bool plat_screen_to_client(plat_window* window, plat_point* point);
// Grows a client rectangle into the outer rectangle of a window of that style, counting the menu bar.
bool plat_adjust_window_rect(plat_rect* rect, std::uint32_t style, bool has_menu);

// The display's size and its usable area (without panels), in screen coordinates.
int plat_screen_width();
int plat_screen_height();
bool plat_get_work_area(plat_rect* rect);

// Painting: a window holds a picture of its client area, shown below its menu bar.
// Marks the client area for a PLAT_WM_PAINT, which comes when the queue holds nothing else.
bool plat_invalidate(plat_window* window);
bool plat_redraw_window(plat_window* window); // invalidates the client area and the menu bar
bool plat_update_window(plat_window* window); // sends a pending PLAT_WM_PAINT at once
bool plat_begin_paint(plat_window* window);   // validates the client area
bool plat_end_paint(plat_window* window);     // shows what was painted
// Drawing into the client picture (for splash windows and dialogs): an 8-bit picture through a
// 768-byte RGB palette, a filled rectangle and a line of text in DejaVu Sans (colour 0xRRGGBB, no background).
void plat_paint_indexed(plat_window* window, int x, int y, const std::uint8_t* pixels, int width, int height, int pitch,
                        const std::uint8_t* palette);
void plat_paint_fill(plat_window* window, const plat_rect& rect, std::uint32_t rgb);
void plat_paint_text(plat_window* window, int x, int y, const char* text, std::uint32_t rgb);

// Menu bar of a window.
bool plat_set_menu(plat_window* window, plat_menu* menu); // the old menu stays alive (its caller owns it)
plat_menu* plat_get_menu(plat_window* window);
bool plat_draw_menu_bar(plat_window* window);
bool plat_menu_is_open(plat_window* window); // in the menu loop

// Mouse cursor over the layer's windows: shown as the arrow, or hidden.
enum : int { PLAT_CURSOR_NONE = 0, PLAT_CURSOR_ARROW = 1 };
int plat_set_cursor(int cursor); // returns the previous one

// --- For tests ---
// With capture on, every present keeps an RGB copy of the whole window as shown (menu bar included).
void plat_set_capture(bool on);
bool plat_read_presented(plat_window* window, std::vector<std::uint8_t>* rgb, int* width, int* height);
