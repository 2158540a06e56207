// Video in place of DirectDraw: display modes, surfaces as memory buffers, palettes, clipper, blit, flip, present.
#pragma once

#include "win_types.h"

#include <cstdint>
#include <vector>

struct dd_object;
struct dd_surface;
struct dd_palette;
struct dd_clipper;

// Results: 0 is success; the game tests for success, a lost surface and "still drawing" (never returned).
enum : int {
    DD_OK = 0,
    DD_ERR_GENERIC = -1,
    DD_ERR_INVALIDPARAMS = -2,
    DD_ERR_INVALIDMODE = -3,
    DD_ERR_OUTOFMEMORY = -4,
    DD_ERR_SURFACELOST = -5,
    DD_ERR_WASSTILLDRAWING = -6,
    DD_ERR_INVALIDRECT = -7,
    DD_ERR_NOEXCLUSIVEMODE = -8,
    DD_ERR_INVALIDPIXELFORMAT = -9,
    DD_ERR_NOTFOUND = -10,
    DD_ERR_WRONGMODE = -11, // a restore while the program is not in front
    DD_ERR_NOTLOCKED = -12,
    DD_ERR_PRIMARYSURFACEALREADYEXISTS = -13,
    DD_ERR_NOPALETTEATTACHED = -14,
};

// Cooperative levels.
enum : unsigned {
    DD_SCL_NORMAL = 0x0008,
    DD_SCL_FULLSCREEN = 0x0001,
    DD_SCL_ALLOWREBOOT = 0x0002,
    DD_SCL_NOWINDOWCHANGES = 0x0004,
    DD_SCL_EXCLUSIVE = 0x0010,
    DD_SCL_ALLOWMODEX = 0x0040,
};

// Surface capabilities.
enum : unsigned {
    DD_CAPS_BACKBUFFER = 0x0004,
    DD_CAPS_COMPLEX = 0x0008,
    DD_CAPS_FLIP = 0x0010,
    DD_CAPS_FRONTBUFFER = 0x0020,
    DD_CAPS_OFFSCREENPLAIN = 0x0040,
    DD_CAPS_PALETTE = 0x0100,
    DD_CAPS_PRIMARYSURFACE = 0x0200,
    DD_CAPS_SYSTEMMEMORY = 0x0800,
    DD_CAPS_VIDEOMEMORY = 0x4000,
    DD_CAPS_MODEX = 0x00200000,
    DD_CAPS_STANDARDVGAMODE = 0x40000000,
};

// Which fields of a surface description are valid.
enum : unsigned {
    DD_SD_CAPS = 0x0001,
    DD_SD_HEIGHT = 0x0002,
    DD_SD_WIDTH = 0x0004,
    DD_SD_PITCH = 0x0008,
    DD_SD_BACKBUFFERCOUNT = 0x0020,
    DD_SD_PIXELFORMAT = 0x1000,
    DD_SD_REFRESHRATE = 0x00040000,
};

enum : unsigned { DD_PF_PALETTEINDEXED8 = 0x0020, DD_PF_RGB = 0x0040 };

struct dd_pixel_format {
    unsigned flags; // DD_PF_*
    int bits;       // 8, 16, 24 or 32
    std::uint32_t red_mask, green_mask, blue_mask;
};

struct dd_surface_desc {
    unsigned flags; // DD_SD_*: what is given (create) or filled (lock, get desc, modes)
    int width, height;
    int pitch; // bytes from one row to the next
    int back_buffer_count;
    int refresh_rate; // Hz, 0 when unknown
    unsigned caps;    // DD_CAPS_*
    dd_pixel_format format;
    void* pixels; // filled by a lock
};

struct dd_caps {
    unsigned caps;
    unsigned surface_caps; // DD_CAPS_* the display offers (DD_CAPS_MODEX, never DD_CAPS_STANDARDVGAMODE)
};

// One palette entry, as the game fills it; flags are kept and ignored.
struct dd_color {
    std::uint8_t red, green, blue, flags;
};
enum : unsigned { DD_PCAPS_8BIT = 0x0004, DD_PCAPS_ALLOW256 = 0x0040 };
enum : unsigned { DD_PC_NOCOLLAPSE = 0x04 };

// Display-mode enumeration and set-mode flags, callback answers.
enum : unsigned { DD_EDM_REFRESHRATES = 0x0001, DD_EDM_STANDARDVGAMODES = 0x0002 };
enum : unsigned { DD_SDM_STANDARDVGAMODE = 0x0001 };
enum : int { DD_ENUMRET_CANCEL = 0, DD_ENUMRET_OK = 1 };
using dd_enum_modes_callback = int (*)(const dd_surface_desc* mode, void* context);

// Blits, flips and locks.
enum : unsigned {
    DD_BLT_COLORFILL = 0x0400,
    DD_BLT_WAIT = 0x01000000,
    DD_FLIP_WAIT = 0x0001,
    DD_LOCK_WAIT = 0x0001,
};
struct dd_blt_fx {
    unsigned size;            // as the caller sets it; not checked
    std::uint32_t fill_color; // DD_BLT_COLORFILL: a pixel value in the destination's format
};

// The display object. Everything made from it dies with it when its last reference goes.
int dd_create(dd_object** out);
int dd_add_ref(dd_object* dd);
int dd_release(dd_object* dd); // remaining references
int dd_set_cooperative_level(dd_object* dd, plat_window* window, unsigned flags);
int dd_get_caps(dd_object* dd, dd_caps* caps);
// The desktop's own modes and 320x200, 640x480, 800x600, 1024x768, each at 8, 16, 24 and 32 bits per pixel,
// smallest first; the refresh rate where SDL gives one (with DD_EDM_REFRESHRATES).
int dd_enum_display_modes(dd_object* dd, unsigned flags, dd_enum_modes_callback callback, void* context);
int dd_get_display_mode(dd_object* dd, dd_surface_desc* desc);
// Any enumerated size and depth; needs the exclusive level. It changes the picture the windows show,
// not the monitor: in full screen the mode is shown scaled with its aspect kept.
int dd_set_display_mode(dd_object* dd, int width, int height, int bits, int refresh_rate, unsigned flags);
int dd_restore_display_mode(dd_object* dd);
int dd_flip_to_gdi_surface(dd_object* dd);
// A primary surface with a flip chain (DD_CAPS_FLIP | DD_CAPS_COMPLEX and a back-buffer count) puts the
// cooperative window into full screen; a plain primary surface is the screen behind a window.
// Off-screen surfaces take the display mode's format unless DD_SD_PIXELFORMAT gives one.
int dd_create_surface(dd_object* dd, const dd_surface_desc* desc, dd_surface** out);
int dd_create_palette(dd_object* dd, unsigned caps, const dd_color entries[256], dd_palette** out);
int dd_create_clipper(dd_object* dd, unsigned flags, dd_clipper** out);

int dd_surface_add_ref(dd_surface* s);
int dd_surface_release(dd_surface* s);
int dd_surface_get_attached(dd_surface* s, unsigned caps, dd_surface** out); // adds a reference
int dd_surface_get_desc(dd_surface* s, dd_surface_desc* desc);
int dd_surface_lock(dd_surface* s, const plat_rect* rect, dd_surface_desc* desc, unsigned flags);
int dd_surface_unlock(dd_surface* s, void* pixels); // unlocking the primary surface presents it
// Copies src_rect of src (null: all) into dst_rect of dst (null: all), stretching when the sizes differ;
// with DD_BLT_COLORFILL fills dst_rect with fx->fill_color. Both surfaces must have the same format.
// Without a clipper rectangles outside the surface fail; with one they are cut. Blitting into the
// primary surface presents it.
int dd_surface_blt(dd_surface* dst, const plat_rect* dst_rect, dd_surface* src, const plat_rect* src_rect,
                   unsigned flags, const dd_blt_fx* fx);
// Exchanges the primary surface's buffer with its back buffer's and presents.
int dd_surface_flip(dd_surface* s, dd_surface* target, unsigned flags);
int dd_surface_is_lost(dd_surface* s);
// Gives a lost surface (and its flip chain) back, cleared; fails with DD_ERR_WRONGMODE while the
// cooperative window is not the active one.
int dd_surface_restore(dd_surface* s);
int dd_surface_set_palette(dd_surface* s, dd_palette* palette);
int dd_surface_get_palette(dd_surface* s, dd_palette** out);
int dd_surface_set_clipper(dd_surface* s, dd_clipper* clipper);

int dd_palette_add_ref(dd_palette* p);
int dd_palette_release(dd_palette* p);
// Changes entries first .. first + count - 1; on the primary surface's palette the screen changes at once.
int dd_palette_set_entries(dd_palette* p, unsigned flags, int first, int count, const dd_color* entries);
int dd_palette_get_entries(dd_palette* p, unsigned flags, int first, int count, dd_color* entries);

int dd_clipper_add_ref(dd_clipper* c);
int dd_clipper_release(dd_clipper* c);
int dd_clipper_set_window(dd_clipper* c, unsigned flags, plat_window* window);

// --- For tests ---
// Presents the primary surface again (what a flip or a blit into it does).
int dd_present_primary();
// Marks the surfaces lost as a focus loss in full screen does.
void dd_test_lose_surfaces();
// Presents that showed a frame, and presents skipped because nothing had changed since the last one.
void dd_test_present_counts(int* shown, int* skipped);
