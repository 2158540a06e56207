// The display module's shared state, for its own files (window, surfaces, menus, splash, message box) and tests.
#pragma once

#include "kx_dsp.h"

#include <cstdint>

struct plat_menu;

// Routines of one screen depth; every drawing path calls through them.
struct kx_pixel_backend {
    void (*copy_view)(const dd_surface_desc* desc, const kx_bitmap* bitmap);
    void (*set_palette)(const std::uint8_t* palette);
    void (*set_entry)(int index, int red, int green, int blue);
    void (*put_pixel)(const dd_surface_desc* desc, int x, int y, std::uint8_t index);
    void (*clear)(const dd_surface_desc* desc, std::uint8_t value);
};

struct kx_dsp_state {
    kx_dsp_config* config;
    kx_dsp_start_config* start;

    // Display modes offered by the video layer, and indices into them (-1: none).
    kx_video_mode modes[KX_DSP_MAX_MODES];
    std::int16_t mode_count;
    std::int16_t current, windowed, full, desktop;
    // "Resolution" of the settings file (has_saved 0: none).
    std::int32_t saved_width, saved_height;
    std::int16_t saved_depth;
    std::int32_t has_saved;

    std::int32_t fullscreen;
    std::int32_t colours256; // full-screen modes are looked for at 8 bits per pixel
    std::int32_t running;    // between kx_dsp_start and kx_dsp_shutdown
    std::int32_t started;    // a mode set completed
    std::int32_t surfaces_ready;
    std::int32_t active;
    std::int32_t minimised;
    std::int32_t menu_switch; // a menu loop switched to a larger mode and waits to show the view

    plat_rect window_rect;   // outer rectangle, screen coordinates
    plat_rect client_rect;   // origin 0, 0
    plat_rect full_rect;     // the view's place in full screen
    plat_rect client_screen; // the client rectangle in screen coordinates (windowed presenting)

    plat_window* window;
    plat_window* box_owner; // the main window, or the splash window while it shows

    // Menus (filled by the menu code).
    plat_menu* game_menu;
    plat_menu* language_menu;
    plat_menu* display_menu;
    plat_menu* preset_menu;
    std::int32_t preset_items, language_items;
    std::int32_t lowres_preset, hires_preset; // indices into the preset list, -1 when none

    kx_bitmap view;
    std::uint8_t palette[KX_PALETTE_SIZE]; // the current palette
    std::int32_t palette_set;              // kx_pal_set ran at least once
    void (*language_changed)();
    void (*resized)();

    // Video objects (null when absent).
    dd_object* dd;
    dd_surface* primary;
    dd_surface* back;   // full screen: the flip chain's back buffer; window: the off-screen surface
    dd_palette* dd_pal; // 8-bit modes, made on first use
    dd_clipper* clipper;
    int (*present)();
    kx_pixel_backend pix;

    // Colour tables: per palette index the screen's pixel value.
    std::uint32_t table32[256]; // 24 and 32 bits per pixel
    std::uint16_t table16[256];
    std::uint8_t bits16[3]; // red, green, blue of a 16-bit surface: channel width and shift
    std::int16_t shift16[3];

    // The splash window (kept by the splash code while it shows).
    plat_window* splash_window;
    kx_bitmap* splash_bitmap;
    void (*splash_paint)(plat_window* window);
};

extern kx_dsp_state kx_dsp_g;

// Points the base layer's boxes at kx_msgbox and the bitmaps' palettes and pictures at the display;
// the splash and kx_dsp_init call it, and again does no harm.
void kx_dsp_install_hooks();

// The current mode (null when none is chosen), and a table entry.
const kx_video_mode* kx_dsp_current_mode();
// Installs the routines and colour-table layout of a depth; 0 for a depth without routines.
int kx_pix_select(const dd_pixel_format* format);
// The 16-bit pixel of a colour for the installed channel layout.
std::uint16_t kx_pix_rgb16(int red, int green, int blue);
// The windowed 8-bit palette: the system's 20 colours at 0-9 and 246-255, the palette's colours between.
void kx_pix_set_palette_windowed8(const std::uint8_t* palette);
// Both preset-in-use variables of the game after a mode set.
void kx_dsp_mark_presets();
void kx_dsp_mark_fullscreen();
int kx_dsp_create_window(kx_dsp_config* config);
int kx_dsp_probe();
int kx_dsp_enum_mode(const dd_surface_desc* mode, void* context);

// Menus of the window: defined by the menu code; the display module calls them.
void kx_dsp_set_menu_language(kx_dsp_config* config);
void kx_dsp_update_menu();
