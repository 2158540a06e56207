// The "Sound" module: the sound device, its output format, the [Sound] settings and menu, and the music ring.
#pragma once

#include "dx_sound.h"
#include "kx_error.h"
#include "win_types.h"

#include <cstdint>

// What the game hands to kx_snd_init; the module keeps the pointer and writes the game's variables.
struct kx_snd_config {
    std::int32_t report;
    std::int32_t* active;          // receives the last window-activation word (0 while the window is inactive)
    std::int32_t* music;           // digital music 0 or 1
    std::int32_t* effects;         // sound effects 0 or 1
    std::int32_t* music_volume;    // 0..100; -1 without a device; -2 while the music is off
    std::int32_t* sound_volume;    // 0..100; -1 without a device; -2 while the effects are off
    std::int32_t* interpolation;   // 0, 4 or 8
    std::int32_t sound_menu_pos;   // position of the Sound menu in the menu bar, 0 for none
    std::int32_t quality_menu_pos; // position of the Music Quality submenu in it, 0 for none
};

// Menu commands of the Sound menu.
enum : unsigned {
    KX_SND_CMD_MUSIC = 51001,
    KX_SND_CMD_EFFECTS = 51002,
    KX_SND_CMD_QUALITY0 = 51003,
    KX_SND_CMD_QUALITY4 = 51004,
    KX_SND_CMD_QUALITY8 = 51005,
};

enum : int { KX_SND_RING_BLOCKS = 10 };

// The music mixer as the sound module drives it. Until a mixer is installed (kx_snd_set_mixer) no module
// loads, the music ring plays silence and kx_snd_music_available answers 0.
struct qmx_module;
struct qmx_pool;
struct kx_snd_mixer {
    qmx_pool* (*pool_create)();
    int (*pool_release)(qmx_pool* pool); // 0 when blocks were still held
    // Installs the host callbacks (the engine's allocator and random numbers) in the mixer.
    void (*init_host)();
    void (*set_format)(int voices, int routes, int unused, int spare1, int spare2, int step_ms, int chunk_frames);
    qmx_module* (*load_s3m)(const char* file_name, int flags, qmx_pool* pool);
    void (*set_module_slot)(int slot, qmx_module* module);
    void (*free_module)(int slot, qmx_pool* pool);
    int (*play_slot)(int slot);
    void (*reset_playback)();
    // All-ones (-1) leaves a parameter unchanged: volume, rate, mode, control, order, row, width, balance.
    void (*set_params)(std::int32_t volume, std::int32_t rate, std::int32_t mode, std::int32_t control,
                       std::int32_t order, std::int32_t row, std::int32_t width, std::int32_t balance);
    void (*mix)(void* destination, std::uint32_t bytes);
    void (*stop)();
    void (*free_buffers)();
    void (*shutdown)();
};
// The table is kept by pointer; the music mixer is the default, null takes it out. Set it before kx_snd_init.
void kx_snd_set_mixer(const kx_snd_mixer* mixer);
int kx_snd_music_available();

// --- Device, settings and menu ---
int kx_snd_init(kx_snd_config* config);
int kx_snd_shutdown();
void kx_snd_load_settings();
void kx_snd_save_settings();
void kx_snd_set_music_volume(int volume);
void kx_snd_set_sound_volume(int volume);
void kx_snd_set_quality(int setting);
int kx_snd_toggle_music();
int kx_snd_toggle_sound();
void kx_snd_update_menu();
plat_lresult kx_snd_wndproc(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam);

// A secondary buffer of one second in the output format, with frequency, pan and volume control.
int kx_snd_create_buffer(dsnd_buffer** out);
// Copies bytes into the music buffer at offset; the offset advanced by what was copied.
std::uint32_t kx_snd_write_ring(std::uint32_t offset, std::uint32_t bytes, const void* source);

// --- Music ---
qmx_module* kx_mus_load(const char* file_name);
int kx_mus_free(qmx_module* module);
int kx_mus_start(qmx_module* module);
int kx_mus_stop(qmx_module* module);
// The timer thread's refill of the blocks played since the last call.
int kx_mus_update(qmx_module* module);

// --- State shared with the samples and the stream, and for tests ---
int kx_snd_ready();
int kx_snd_effects_on();
int kx_snd_music_on();
int kx_snd_music_playing();
int kx_snd_volume();      // the sound volume 0..100
int kx_snd_music_level(); // the music volume 0..100
int kx_snd_quality();
int kx_snd_module(); // the module number in the error registry
const kx_module_config* kx_snd_report_config();
dsnd_object* kx_snd_device();
dsnd_buffer* kx_snd_music_buffer();
// Output format: bits 8 or 16, channels 1 or 2, rate in Hz.
void kx_snd_output_format(int* bits, int* channels, std::uint32_t* rate);
std::uint32_t kx_snd_ring_size();
int kx_snd_write_index();
// The mixer's mode byte: signed output, stereo, 16-bit and the interpolation grade.
int kx_snd_mode_byte();
