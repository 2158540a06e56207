// The engine's display module: the main window, its settings, the display modes, and the 8-bit view on screen.
#pragma once

#include "dx_video.h"
#include "kx_bitmap.h"
#include "win_types.h"

#include <cstdint>

// One preset of the resolution menu; a width of 0 ends the list.
struct kx_dsp_preset {
    std::int16_t width, height;
    std::int16_t flags; // KX_PRESET_*
};
enum : int { KX_PRESET_LOWRES = 1, KX_PRESET_HIRES = 2 };

// One language of the menu; a null name ends the table.
struct kx_dsp_language {
    const char* name;
    const char* code;
    std::int32_t id;
};

// What the game hands to kx_dsp_init; the module keeps the pointer and writes through its pointer fields.
struct kx_dsp_config {
    std::int32_t debug;     // nonzero: the view's buffer is named in the memory tracker on every resize
    const char* class_name; // window class, also what the single-instance test looks for
    const char* title;      // window title and the title of the module's fatal boxes
    const char* menu_name;
    const char* second_name; // not used by the module
    const char* icon_name;
    const char* cursor_name; // null: the arrow
    const kx_dsp_preset* presets;
    std::int16_t window_x, window_y; // outer rectangle's place without saved settings; -1 centres
    std::int16_t view_width, view_height;
    std::int16_t min_width, margin_x, min_height, margin_y; // limits of the view (kx_dsp_resize)
    std::int32_t game_menu_pos, language_menu_pos;
    std::int32_t multi_language;
    std::int32_t* language;
    const kx_dsp_language* languages;
    void (*language_changed)();
    std::int32_t display_menu_pos, preset_menu_pos;
    std::int32_t all_modes_menu_pos, all_modes_first_pos; // no such menu in this program
    std::int32_t default_fullscreen;
    std::int32_t* active; // the window is active and the game may run
    std::int32_t* ready;  // the display is set up
    std::int32_t* fullscreen;
    std::int32_t* lowres_in_use;
    std::int32_t* hires_in_use;
    void* instance;
    const char* command_line;
    std::int32_t show_command;
    plat_wndproc window_proc; // installed as the window class's procedure
    plat_window* main_window; // written by kx_dsp_init
};

// One display mode as the video layer offers it.
struct kx_video_mode {
    std::int32_t width, height;
    std::int16_t depth;   // bits per pixel
    std::int32_t refresh; // Hz, 0 when unknown
    std::int32_t kind;    // KX_MODE_*
};
enum : int { KX_MODE_NORMAL = 0, KX_MODE_X = 1, KX_MODE_STANDARD_VGA = 2, KX_DSP_MAX_MODES = 100 };

// What the game hands to kx_dsp_start: where to keep its copies of the mode and the view.
struct kx_dsp_start_config {
    std::int32_t reserved;
    kx_video_mode* mode;
    kx_bitmap* view;
    void (*resized)(); // after the view was reallocated
    std::int32_t reserved2, reserved3;
};

// --- Start-up, mode switches and shutdown ---
int kx_dsp_init(kx_dsp_config* config);
int kx_dsp_start(kx_dsp_start_config* config);
void kx_dsp_shutdown();
void kx_dsp_restore_video_mode();
// 1 when the display ends up windowed, 0 in full screen.
int kx_dsp_toggle_fullscreen();
int kx_dsp_lowres_fullscreen();
int kx_dsp_hires_fullscreen();
int kx_dsp_find_mode(int width, int height, int depth);
void kx_dsp_change_mode(int index);
// The main window's rectangle for a client size; with out only computed, else applied.
void kx_dsp_fit_window(int x, int y, int width, int height, plat_rect* out);
void kx_dsp_on_size();
void kx_dsp_activate(int on);
void kx_dsp_quit();
int kx_dsp_fatal(const char* text);

// The module's handler of the main window's messages (kx_dsp_menu.cpp, with the menu operations) and the
// F9 snapshot (kx_splash.cpp, with the splash window).
plat_lresult kx_dsp_wndproc(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam);
int kx_dsp_snapshot();

// --- Settings and languages ---
void kx_dsp_load_settings();
void kx_dsp_save_settings();
int kx_dsp_language_index(const kx_dsp_config* config);
int kx_dsp_load_language(kx_dsp_config* config);
void kx_dsp_save_language(const kx_dsp_config* config);

// --- Surfaces and presenting ---
int kx_dsp_set_mode();
void kx_dsp_release();
int kx_dsp_present();
void kx_dsp_show_bitmap(kx_bitmap* bitmap, int flags);
int kx_dsp_redraw();
int kx_dsp_blit_view();
int kx_dsp_restore_surfaces();
// 1 with the surface locked and desc filled; 0 (desc zeroed) when nothing may be drawn into it.
int kx_dsp_lock(dd_surface* surface, dd_surface_desc* desc);
void kx_dsp_unlock(dd_surface* surface);
void kx_dsp_resize(kx_bitmap* view, int width_change, int height_change, plat_rect* out);
void kx_dsp_free_view();
void kx_dsp_gdi_view();
std::uint8_t kx_dsp_count_bits(std::uint16_t value);

// --- Pixel routines of the current depth (installed by each mode set) ---
void kx_pix_copy_view(const dd_surface_desc* desc, const kx_bitmap* bitmap);
void kx_pix_set_palette(const std::uint8_t* palette);
void kx_pix_set_entry(int index, int red, int green, int blue);
void kx_pix_put_pixel(const dd_surface_desc* desc, int x, int y, std::uint8_t index);
void kx_pix_clear(const dd_surface_desc* desc, std::uint8_t value);
// Draws the bitmap at its position through the put-pixel routine, leaving colour 0 out.
void kx_dsp_draw_masked(const dd_surface_desc* desc, const kx_bitmap* bitmap);

// A moving, animated picture.
struct kx_dsp_sprite {
    std::int32_t x, y, vx, vy;
    std::int32_t min_x, min_y, max_x, max_y; // limits of the position
    std::int32_t mode;                       // KX_SPRITE_BOUNCE or KX_SPRITE_HOLD; other values move freely
    std::int32_t old_x, old_y, old_frame;
    std::int32_t frame, frames; // current frame, number of frames
    std::int32_t delay, wait;   // steps per frame, steps waited on this frame
};
enum : int { KX_SPRITE_BOUNCE = 1, KX_SPRITE_HOLD = 2 };
void kx_dsp_sprite_step(kx_dsp_sprite* sprite);
