// Window handles, the message record and the message, style and command numbers of the layer's windows.
#pragma once

#include <cstdint>

struct plat_window; // a window of the layer (opaque)
struct plat_menu;   // a menu bar or a drop-down menu (opaque)

using plat_wparam = std::uintptr_t;
using plat_lparam = std::intptr_t;
using plat_lresult = std::intptr_t;
using plat_wndproc = plat_lresult (*)(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam);

struct plat_rect {
    std::int32_t left, top, right, bottom;
};
struct plat_point {
    std::int32_t x, y;
};

// One queued message.
struct plat_msg {
    plat_window* window; // null for thread messages such as PLAT_WM_QUIT
    unsigned message;
    plat_wparam wparam;
    plat_lparam lparam;
    std::uint32_t time; // tick count when it was queued
    plat_point pt;      // mouse position in screen coordinates when it was queued
};

// Message numbers keep the values the game's code was written against.
enum : unsigned {
    PLAT_WM_NULL = 0x0000,
    PLAT_WM_CREATE = 0x0001,
    PLAT_WM_DESTROY = 0x0002,
    PLAT_WM_MOVE = 0x0003,     // lparam: client left | top << 16, screen coordinates
    PLAT_WM_SIZE = 0x0005,     // wparam PLAT_SIZE_*, lparam: client width | height << 16
    PLAT_WM_ACTIVATE = 0x0006, // wparam PLAT_WA_*
    PLAT_WM_SETFOCUS = 0x0007,
    PLAT_WM_KILLFOCUS = 0x0008,
    PLAT_WM_PAINT = 0x000F,
    PLAT_WM_CLOSE = 0x0010,
    PLAT_WM_QUIT = 0x0012, // wparam: exit code
    PLAT_WM_SHOWWINDOW = 0x0018,
    PLAT_WM_SETCURSOR = 0x0020,
    PLAT_WM_DISPLAYCHANGE = 0x007E, // wparam bits per pixel, lparam width | height << 16
    PLAT_WM_NCPAINT = 0x0085,
    PLAT_WM_NCACTIVATE = 0x0086,
    PLAT_WM_KEYDOWN = 0x0100, // wparam virtual key, lparam see plat_key_lparam
    PLAT_WM_KEYUP = 0x0101,
    PLAT_WM_CHAR = 0x0102,
    PLAT_WM_SYSKEYDOWN = 0x0104, // keys with Alt held, and F10
    PLAT_WM_SYSKEYUP = 0x0105,
    PLAT_WM_SYSCHAR = 0x0106,
    PLAT_WM_INITDIALOG = 0x0110,
    PLAT_WM_COMMAND = 0x0111,    // wparam: item id (low word), lparam 0 for menus
    PLAT_WM_SYSCOMMAND = 0x0112, // wparam PLAT_SC_*
    PLAT_WM_MOUSEMOVE = 0x0200,  // lparam: client x | y << 16, wparam PLAT_MK_*
    PLAT_WM_LBUTTONDOWN = 0x0201,
    PLAT_WM_LBUTTONUP = 0x0202,
    PLAT_WM_LBUTTONDBLCLK = 0x0203,
    PLAT_WM_RBUTTONDOWN = 0x0204,
    PLAT_WM_RBUTTONUP = 0x0205,
    PLAT_WM_MBUTTONDOWN = 0x0207,
    PLAT_WM_MBUTTONUP = 0x0208,
    PLAT_WM_ENTERMENULOOP = 0x0211,
    PLAT_WM_EXITMENULOOP = 0x0212,
    PLAT_WM_ENTERSIZEMOVE = 0x0231,
    PLAT_WM_EXITSIZEMOVE = 0x0232,
    PLAT_WM_QUERYNEWPALETTE = 0x030F,
    PLAT_WM_PALETTECHANGED = 0x0311,
    PLAT_WM_USER = 0x0400,
};

enum : unsigned { PLAT_WA_INACTIVE = 0, PLAT_WA_ACTIVE = 1, PLAT_WA_CLICKACTIVE = 2 };
enum : unsigned { PLAT_SIZE_RESTORED = 0, PLAT_SIZE_MINIMIZED = 1, PLAT_SIZE_MAXIMIZED = 2 };
enum : unsigned {
    PLAT_MK_LBUTTON = 0x0001,
    PLAT_MK_RBUTTON = 0x0002,
    PLAT_MK_SHIFT = 0x0004,
    PLAT_MK_CONTROL = 0x0008,
    PLAT_MK_MBUTTON = 0x0010
};
enum : unsigned { PLAT_HTCLIENT = 1, PLAT_HTMENU = 5 };

// System commands (low four bits are the system's own and ignored).
enum : unsigned {
    PLAT_SC_MINIMIZE = 0xF020,
    PLAT_SC_MAXIMIZE = 0xF030,
    PLAT_SC_CLOSE = 0xF060,
    PLAT_SC_KEYMENU = 0xF100, // lparam: the mnemonic character, 0 for Alt or F10 alone
    PLAT_SC_RESTORE = 0xF120,
    PLAT_SC_SCREENSAVE = 0xF140,
    PLAT_SC_MONITORPOWER = 0xF170,
};

// Window styles.
enum : std::uint32_t {
    PLAT_WS_OVERLAPPED = 0x00000000,
    PLAT_WS_POPUP = 0x80000000,
    PLAT_WS_VISIBLE = 0x10000000,
    PLAT_WS_CAPTION = 0x00C00000,
    PLAT_WS_BORDER = 0x00800000,
    PLAT_WS_DLGFRAME = 0x00400000,
    PLAT_WS_SYSMENU = 0x00080000,
    PLAT_WS_THICKFRAME = 0x00040000, // the window can be resized by the player
    PLAT_WS_MINIMIZEBOX = 0x00020000,
    PLAT_WS_MAXIMIZEBOX = 0x00010000,
    PLAT_WS_OVERLAPPEDWINDOW = 0x00CF0000,
};

// Class styles.
enum : unsigned { PLAT_CS_VREDRAW = 0x0001, PLAT_CS_HREDRAW = 0x0002, PLAT_CS_DBLCLKS = 0x0008 };

// Show commands.
enum : int {
    PLAT_SW_HIDE = 0,
    PLAT_SW_SHOWNORMAL = 1,
    PLAT_SW_SHOWMINIMIZED = 2,
    PLAT_SW_MAXIMIZE = 3,
    PLAT_SW_SHOW = 5,
    PLAT_SW_MINIMIZE = 6,
    PLAT_SW_RESTORE = 9,
    PLAT_SW_SHOWDEFAULT = 10,
};

// plat_set_window_pos: where in the stacking order, and what to leave alone.
enum : int { PLAT_Z_KEEP = 0, PLAT_Z_TOP = 1, PLAT_Z_TOPMOST = 2 };
enum : unsigned {
    PLAT_SWP_NOSIZE = 0x0001,
    PLAT_SWP_NOMOVE = 0x0002,
    PLAT_SWP_NOZORDER = 0x0004,
    PLAT_SWP_NOACTIVATE = 0x0010,
    PLAT_SWP_SHOWWINDOW = 0x0040,
};

// Process priority classes (recorded only; the layer does not change the scheduler).
enum : unsigned { PLAT_NORMAL_PRIORITY_CLASS = 0x20, PLAT_HIGH_PRIORITY_CLASS = 0x80 };

// Key message lparam: repeat count in bits 0-15, scan code in 16-23, extended key 24, Alt held 29,
// key was down before 30, key is being released 31.
inline constexpr plat_lparam plat_key_lparam(unsigned scan, bool extended, bool alt, bool was_down, bool up)
{
    std::uint32_t v = 1u | (scan & 0xFFu) << 16 | (extended ? 1u << 24 : 0u) | (alt ? 1u << 29 : 0u) |
                      (was_down ? 1u << 30 : 0u) | (up ? 1u << 31 : 0u);
    return static_cast<plat_lparam>(v);
}
inline constexpr plat_lparam plat_make_lparam(int low, int high)
{
    return static_cast<plat_lparam>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
                                    (static_cast<std::uint32_t>(high) & 0xFFFFu) << 16);
}
inline constexpr int plat_lparam_x(plat_lparam l) { return static_cast<std::int16_t>(l & 0xFFFF); }
inline constexpr int plat_lparam_y(plat_lparam l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }
