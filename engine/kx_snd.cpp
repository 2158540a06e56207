// The "Sound" module: device start-up, the [Sound] settings and menu, and the music ring fed by the mixer.
#include "kx_snd.h"

#include "kx_snd_qmx.h"

#include "kx_dsp_internal.h"
#include "kx_io.h"
#include "kx_mem.h"
#include "kx_msgbox.h"
#include "kx_sample.h"
#include "kx_strfile.h"
#include "kx_wavstream.h"
#include "win_menu.h"
#include "win_queue.h"
#include "win_vkeys.h"
#include "win_window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Starts DirectSound in the best format the device takes and keeps a looping music buffer of about
// a second supplied by the mixer. kx_mus_start fills that ring once, and kx_mus_update then
// refills the blocks the play position has left behind, mixing into a staging copy first.
// Switches, volumes and quality live in globals here and are mirrored into the caller's config,
// the menu and the settings file. kx_snd_init must have succeeded before the switches and music
// calls take effect, since they test g_ready. Samples reach the device and the effects volume
// through the record installed during start-up.
const char* const k_section = "Sound";
const char* const k_terminating = "Terminating";

// May be null, which leaves the module without music. The code tests g_mixer_started before it
// calls a running mixer, and that flag is set only between a start in kx_snd_init and the matching
// shutdown.
const kx_snd_mixer* g_mixer = &kx_snd_qmx_mixer;
bool g_mixer_started = false;

// Owned by the caller and written to until kx_snd_shutdown lets go of it, so it has to live that
// long. Its pointer fields may be null one by one.
kx_snd_config* g_config = nullptr;
int g_module = -1;

// Atomic because the refill and the play-once timers read it on the timer's thread while the main
// thread changes it.
std::atomic<int> g_ready{0};
int g_music = 1;
int g_effects = 1;
std::atomic<int> g_playing{0};
// The last WM_ACTIVATE value. It is kept even while there is no config, so kx_snd_init can hand
// over an activation that came before it.
std::int32_t g_activation = 0;
int g_music_volume = 75;
int g_sound_volume = 75;
int g_quality = 0;

int g_bits = 16;
int g_channels = 2;
std::uint32_t g_rate = 44100;

dsnd_object* g_ds = nullptr;
dsnd_buffer* g_primary = nullptr;
dsnd_buffer* g_music_buffer = nullptr;

// A copy of the ring at the same offsets: the mixer writes here, and kx_snd_write_ring copies the
// same range into the device's buffer.
std::uint8_t* g_staging = nullptr;
std::uint32_t g_ring_size = 0; // 10 whole blocks
std::uint32_t g_block = 0;
// The next block to refill, 0..9. It is valid only together with the play position, so code that
// rewinds the buffer also sets this to 0.
int g_write_index = 0;

qmx_module* g_current = nullptr;
qmx_pool* g_pool = nullptr;

plat_menu* g_sound_menu = nullptr;
plat_menu* g_quality_menu = nullptr;

// Keeps the timer thread's refill apart from the main thread's start, stop, free and parameter changes.
std::mutex g_ring_lock;

void terminating(const char* text) { kx_msgbox(text, k_terminating, PLAT_MB_OK); }

void set_game(std::int32_t* variable, std::int32_t value)
{
    if (variable)
        *variable = value;
}
// Gives the address a config field holds, or null without a config. set_game accepts null, so the
// two can be chained without a test at each call.
std::int32_t* game(std::int32_t* kx_snd_config::*field) { return g_config ? g_config->*field : nullptr; }

plat_window* main_window() { return kx_dsp_g.window; }

void grey_sound_menu(bool grey)
{
    if (!g_config || g_config->sound_menu_pos == 0 || !main_window())
        return;
    plat_menu* bar = plat_get_menu(main_window());
    if (!bar)
        return;
    plat_enable_menu_item(bar, unsigned(g_config->sound_menu_pos),
                          PLAT_MF_BYPOSITION | (grey ? PLAT_MF_DISABLED | PLAT_MF_GRAYED : PLAT_MF_ENABLED));
    // Windows does not redraw a menu bar when one of its items changes, so the new state would
    // otherwise not show.
    plat_draw_menu_bar(main_window());
}

// The ring's geometry: one second of output cut to ten blocks of whole frames.
void size_ring()
{
    // At 11025 Hz, 16-bit stereo, a frame is 4 bytes: 44100 / 10 = 4410, cut to 1102 frames = 4408
    // bytes, and the ring is 44080 rather than 44100. Without the cut a block could end inside a
    // frame and the channels would slip.
    const std::uint32_t frame = std::uint32_t(g_channels) * std::uint32_t(g_bits / 8);
    g_block = g_rate * frame / KX_SND_RING_BLOCKS / frame * frame;
    g_ring_size = g_block * KX_SND_RING_BLOCKS;
}

// Releases the buffers before the device object that made them. Each pointer is tested and then
// cleared, so the failing paths of kx_snd_init can call this with only part of the set created.
void release_device()
{
    if (g_music_buffer) {
        dsnd_buffer_stop(g_music_buffer);
        dsnd_buffer_release(g_music_buffer);
        g_music_buffer = nullptr;
    }
    if (g_primary) {
        dsnd_buffer_release(g_primary);
        g_primary = nullptr;
    }
    if (g_ds) {
        dsnd_release(g_ds);
        g_ds = nullptr;
    }
}

// Scales 0..100 to 0..0x20000 for the mixer: 75 gives 98304 and 100 gives 131072.
std::int32_t mixer_volume(int volume) { return std::int32_t(std::int64_t(volume) * 0x20000 / 100); }

// Zeroes the staging buffer and the music buffer and plays that silence from the ring's start.
void restart_ring_silent()
{
    // The caller holds g_ring_lock. The buffer is stopped first so that old music is not heard
    // while it is being overwritten.
    if (g_music_buffer)
        dsnd_buffer_stop(g_music_buffer);
    if (g_staging)
        std::memset(g_staging, 0, g_ring_size);
    if (g_staging)
        kx_snd_write_ring(0, g_ring_size, g_staging);
    // The index and the play position return to the start together; otherwise the next refill
    // would work out its distance from a stale index.
    g_write_index = 0;
    if (g_music_buffer) {
        dsnd_buffer_set_current_position(g_music_buffer, 0);
        dsnd_buffer_play(g_music_buffer, DSND_PLAY_LOOPING);
    }
}

} // namespace

// To be called before kx_snd_init, which starts the mixer installed at that moment. One swapped in
// later would receive calls without having been started.
void kx_snd_set_mixer(const kx_snd_mixer* mixer) { g_mixer = mixer; }
int kx_snd_music_available() { return g_mixer && g_mixer_started && g_ready ? 1 : 0; }

int kx_snd_ready() { return g_ready; }
int kx_snd_effects_on() { return g_effects; }
int kx_snd_music_on() { return g_music; }
int kx_snd_music_playing() { return g_playing; }
int kx_snd_volume() { return g_sound_volume; }
int kx_snd_music_level() { return g_music_volume; }
int kx_snd_quality() { return g_quality; }
int kx_snd_module() { return g_module; }
// The cast needs kx_snd_config to begin with the layout of kx_module_config, so fields must not be
// put in front of that part.
const kx_module_config* kx_snd_report_config() { return reinterpret_cast<const kx_module_config*>(g_config); }
dsnd_object* kx_snd_device() { return g_ds; }
dsnd_buffer* kx_snd_music_buffer() { return g_music_buffer; }
std::uint32_t kx_snd_ring_size() { return g_ring_size; }
int kx_snd_write_index() { return g_write_index; }
void kx_snd_output_format(int* bits, int* channels, std::uint32_t* rate)
{
    if (bits)
        *bits = g_bits;
    if (channels)
        *channels = g_channels;
    if (rate)
        *rate = g_rate;
}

// Quality is 0, 4 or 8 and so occupies bits that the 16, the stereo 2 and the 16-bit 1 leave free.
// 16-bit stereo at quality 4 gives 16 + 2 + 1 + 4 = 23; 8-bit mono at quality 0 gives 16.
int kx_snd_mode_byte() { return 16 + 2 * (g_channels == 2) + (g_bits == 16) + g_quality; }

// --- Start-up and shutdown ---

int kx_snd_init(kx_snd_config* config)
{
    g_module = kx_error_register_module("Sound", &kx_messages_sound);
    static const kx_sample_device samples_device{kx_snd_ready,  kx_snd_effects_on,    kx_snd_volume,
                                                 kx_snd_module, kx_snd_report_config, kx_snd_device};
    // Comes before the settings and the device, so failures of the sample layer are recorded under
    // this module from here on. The record is static and stays installed after shutdown, when its
    // ready answer is 0.
    kx_sample_install_device(&samples_device);
    g_config = config;
    if (game(&kx_snd_config::active) && *game(&kx_snd_config::active))
        *game(&kx_snd_config::active) = g_activation;

    // Raised only for the settings: the setters they go through would otherwise store -1 or return
    // early. It drops again until the device is up, so nothing tries to play meanwhile.
    g_ready = 1;
    kx_snd_load_settings();
    g_ready = 0;

    g_sound_menu = g_quality_menu = nullptr;
    if (config && config->sound_menu_pos && main_window()) {
        if (plat_menu* bar = plat_get_menu(main_window())) {
            g_sound_menu = plat_get_sub_menu(bar, config->sound_menu_pos);
            if (g_sound_menu && config->quality_menu_pos)
                g_quality_menu = plat_get_sub_menu(g_sound_menu, config->quality_menu_pos);
        }
        kx_snd_update_menu();
        // The menu stays grey until the end of a successful start, so after a failure the user
        // cannot switch a sound that is not there.
        grey_sound_menu(true);
    }

    if (dsnd_failed(dsnd_create(&g_ds))) {
        g_ds = nullptr;
        terminating("DirectSoundCreate failed");
        return 0;
    }
    dsnd_caps caps{};
    if (dsnd_failed(dsnd_get_caps(g_ds, &caps))) {
        release_device();
        terminating("Get Sound Device description failed");
        return 0;
    }
    g_bits = (caps.flags & DSND_CAPS_PRIMARY16BIT) ? 16 : 8;
    g_channels = (caps.flags & DSND_CAPS_PRIMARYSTEREO) ? 2 : 1;
    // DirectSound lets a program set the primary buffer's format only from the priority level up,
    // which the rate probe below depends on.
    if (dsnd_failed(dsnd_set_cooperative_level(g_ds, main_window(), DSND_SCL_PRIORITY))) {
        release_device();
        terminating("SetCooperativeLevel failed");
        return 0;
    }
    // A primary buffer must be described with size 0 and no format; its format is set afterwards.
    const dsnd_buffer_desc primary{DSND_BCAPS_PRIMARYBUFFER, 0, nullptr};
    if (dsnd_failed(dsnd_create_buffer(g_ds, &primary, &g_primary))) {
        g_primary = nullptr;
        release_device();
        terminating("CreatePrimarySoundBuffer failed");
        return 0;
    }

    // The highest rate the device takes; the probe goes downward, so the last success is the lowest.
    dsnd_wave_format format{};
    format.format_tag = DSND_FORMAT_PCM;
    format.channels = std::uint16_t(g_channels);
    format.bits_per_sample = std::uint16_t(g_bits);
    format.block_align = std::uint16_t(g_channels * g_bits / 8);
    std::uint32_t best = 0;
    for (std::uint32_t rate : {44100u, 22050u, 11025u}) {
        format.samples_per_sec = rate;
        format.avg_bytes_per_sec = rate * format.block_align;
        if (!dsnd_failed(dsnd_buffer_set_format(g_primary, &format)) && rate > best)
            best = rate;
    }
    if (best == 0) {
        // Nothing to size the ring from: the game runs silent.
        release_device();
        terminating("SetFormat failed");
        return 0;
    }
    // The probe leaves the primary buffer at the last rate it accepted, possibly 11025 when 44100
    // also worked, so the best one is set once more.
    g_rate = best;
    format.samples_per_sec = g_rate;
    format.avg_bytes_per_sec = g_rate * format.block_align;
    dsnd_buffer_set_format(g_primary, &format);
    // While the primary buffer plays, DirectSound's own mixing keeps running even when no other
    // buffer sounds.
    dsnd_buffer_play(g_primary, DSND_PLAY_LOOPING);
    size_ring();

    // Needs the final rate and the ring size from above. A failure leaves the pointer null, which
    // the ring code tests, so effects can still play without music.
    kx_snd_create_buffer(&g_music_buffer);

    if (g_mixer) {
        g_pool = g_mixer->pool_create();
        g_mixer->init_host();
        g_mixer->set_format(16, 1, 1, 0, 0, 8, 360);
        g_mixer_started = true;
    }

    g_staging = static_cast<std::uint8_t*>(kx_mem_malloc(g_ring_size));
    if (!g_staging) {
        // Without the staging buffer the ring cannot run: sound stays off.
        if (g_mixer_started) {
            g_mixer->shutdown();
            g_mixer->pool_release(g_pool);
            g_pool = nullptr;
            g_mixer_started = false;
        }
        release_device();
        return 0;
    }
    if (config && config->report)
        kx_mem_set_name(g_staging, "QMX output buffer");
    std::memset(g_staging, 0, g_ring_size);

    // Set last: every failure above returns with it still 0, and the guarded calls begin to work
    // only once buffers, mixer and staging exist.
    g_ready = 1;
    grey_sound_menu(false);
    return 1;
}

int kx_snd_shutdown()
{
    // Cleared before the lock is taken, so a refill that is waiting for the lock finds it 0 and
    // leaves the mixer alone.
    g_playing = 0;
    // Must come before the switches and volumes are reset below, or the defaults would be written
    // over the user's choices.
    if (g_config)
        kx_snd_save_settings();
    // Play-once samples and the stream end while the device still exists, since release_device
    // takes it away further down.
    kx_snd_free_play_once();
    kx_wav_stream_stop();
    {
        std::lock_guard hold(g_ring_lock);
        if (g_mixer_started) {
            // The song goes first, then the mixer's buffers and the mixer itself; the pool they
            // were given is released last, once nothing should be using it.
            if (g_current)
                g_mixer->free_module(0, g_pool);
            g_current = nullptr;
            g_mixer->free_buffers();
            g_mixer->shutdown();
        }
        if (g_staging)
            kx_mem_free(g_staging);
        g_staging = nullptr;
        if (g_mixer_started) {
            g_mixer_started = false;
            if (!g_mixer->pool_release(g_pool))
                kx_msgbox("Not all memory was freed.", "ERROR", PLAT_MB_OK);
            g_pool = nullptr;
        }
    }
    // Remembered before the release clears g_ds, so the result tells whether there was a device to
    // shut down.
    const bool had_device = g_ds != nullptr;
    release_device();

    g_ready = 0;
    g_music = 1;
    g_effects = 1;
    g_music_volume = g_sound_volume = 75;
    g_quality = 0;
    g_write_index = 0;
    g_ring_size = g_block = 0;
    g_sound_menu = g_quality_menu = nullptr;
    g_config = nullptr;
    return had_device ? 1 : 0;
}

// --- Settings ---

void kx_snd_load_settings()
{
    const char* ini = kx_io_settings_path();
    // The settings file comes first, then the config's value, then the current one. With no
    // MusicVolume in the file and 80 in the config the result is 80; without a config it is the 75
    // set at the top.
    auto read = [&](const char* key, std::int32_t* fallback, int current) {
        std::int32_t value = 0;
        if (ini && kx_io_get_int(k_section, key, &value, ini) > 0)
            return int(value);
        return fallback ? int(*fallback) : current;
    };
    g_music = read("DigitalMusic", game(&kx_snd_config::music), g_music) ? 1 : 0;
    g_effects = read("SoundEffects", game(&kx_snd_config::effects), g_effects) ? 1 : 0;
    set_game(game(&kx_snd_config::music), g_music);
    set_game(game(&kx_snd_config::effects), g_effects);

    // A volume read while its switch is off is kept (not lost at the next save), only not applied.
    const int music_volume = read("MusicVolume", game(&kx_snd_config::music_volume), g_music_volume);
    // The setter turns music on when it is off, so calling it here with the switch off would undo
    // the setting just read.
    if (g_music) {
        kx_snd_set_music_volume(music_volume);
    } else {
        // The config may hold -1 or -2, the marks for not ready and switched off, instead of a
        // volume. They must not replace the stored level.
        if (music_volume >= 0)
            g_music_volume = std::min(music_volume, 100);
        set_game(game(&kx_snd_config::music_volume), -2);
    }
    const int sound_volume = read("SoundVolume", game(&kx_snd_config::sound_volume), g_sound_volume);
    if (g_effects) {
        kx_snd_set_sound_volume(sound_volume);
    } else {
        if (sound_volume >= 0)
            g_sound_volume = std::min(sound_volume, 100);
        set_game(game(&kx_snd_config::sound_volume), -2);
    }
    kx_snd_set_quality(read("Interpolation", game(&kx_snd_config::interpolation), g_quality));
}

void kx_snd_save_settings()
{
    const char* ini = kx_io_settings_path();
    if (!ini)
        return;
    kx_io_put_int(k_section, "DigitalMusic", g_music ? 1 : 0, ini);
    kx_io_put_int(k_section, "SoundEffects", g_effects ? 1 : 0, ini);
    // The real level is written and not the -2 mark in the config, so it survives a session with
    // the music switched off.
    kx_io_put_int(k_section, "MusicVolume", g_music_volume, ini);
    kx_io_put_int(k_section, "SoundVolume", g_sound_volume, ini);
    kx_io_put_int(k_section, "Interpolation", g_quality, ini);
}

// --- Volumes, quality and switches ---

void kx_snd_set_music_volume(int volume)
{
    if (!g_ready) {
        set_game(game(&kx_snd_config::music_volume), -1);
        return;
    }
    // Has to run before the lock is taken, because the toggle takes g_ring_lock itself through
    // kx_mus_start. It also calls back here with the old volume, but g_music is 1 by then, so that
    // goes one level deep; the new volume is stored afterwards.
    if (!g_music)
        kx_snd_toggle_music();
    g_music_volume = std::clamp(volume, 0, 100);
    set_game(game(&kx_snd_config::music_volume), g_music_volume);
    std::lock_guard hold(g_ring_lock);
    if (g_playing && g_mixer_started)
        g_mixer->set_params(mixer_volume(g_music_volume), -1, -1, -1, -1, -1, -1, -1);
}

void kx_snd_set_sound_volume(int volume)
{
    if (!g_ready) {
        set_game(game(&kx_snd_config::sound_volume), -1);
        return;
    }
    if (!g_effects)
        kx_snd_toggle_sound();
    // Nothing is sent to the device: a sample takes the new volume when it is loaded or next
    // played, and one already sounding keeps its own.
    g_sound_volume = std::clamp(volume, 0, 100);
    set_game(game(&kx_snd_config::sound_volume), g_sound_volume);
}

void kx_snd_set_quality(int setting)
{
    if (!g_ready)
        return;
    // Other values would spill into the other bits of kx_snd_mode_byte: a 5, for instance, would
    // carry the 16-bit flag with it. They become 0.
    if (setting != 0 && setting != 4 && setting != 8)
        setting = 0;
    g_quality = setting;
    set_game(game(&kx_snd_config::interpolation), g_quality);
    {
        std::lock_guard hold(g_ring_lock);
        if (g_playing && g_mixer_started)
            g_mixer->set_params(-1, -1, kx_snd_mode_byte(), -1, -1, -1, -1, -1);
    }
    kx_snd_update_menu();
}

int kx_snd_toggle_music()
{
    if (!g_ready)
        return 0;
    if (g_music) {
        g_music = 0;
        set_game(game(&kx_snd_config::music), 0);
        // Works although g_music is already 0, as kx_mus_stop does not test it. Without a playing
        // song it does nothing.
        kx_mus_stop(g_current);
        set_game(game(&kx_snd_config::music_volume), -2);
    } else {
        // Set before the two calls below: kx_mus_start refuses while it is 0, and
        // kx_snd_set_music_volume would toggle again.
        g_music = 1;
        set_game(game(&kx_snd_config::music), 1);
        kx_mus_start(g_current);
        kx_snd_set_music_volume(g_music_volume);
    }
    kx_snd_update_menu();
    return g_music;
}

int kx_snd_toggle_sound()
{
    if (!g_ready)
        return 0;
    // Changed before the volume is set, or kx_snd_set_sound_volume would toggle it back. Switching
    // off blocks new plays only; samples already sounding run to their end.
    g_effects = g_effects ? 0 : 1;
    set_game(game(&kx_snd_config::effects), g_effects);
    if (g_effects)
        kx_snd_set_sound_volume(g_sound_volume);
    else
        set_game(game(&kx_snd_config::sound_volume), -2);
    kx_snd_update_menu();
    return g_effects;
}

void kx_snd_update_menu()
{
    // A language change loads a new menu bar: the submenus are looked up in the one the window has now.
    g_sound_menu = g_quality_menu = nullptr;
    if (g_config && g_config->sound_menu_pos && main_window()) {
        g_sound_menu = plat_get_sub_menu(plat_get_menu(main_window()), g_config->sound_menu_pos);
        if (g_sound_menu && g_config->quality_menu_pos)
            g_quality_menu = plat_get_sub_menu(g_sound_menu, g_config->quality_menu_pos);
    }
    auto check = [](plat_menu* menu, unsigned id, bool on) {
        plat_check_menu_item(menu, id, PLAT_MF_BYCOMMAND | (on ? PLAT_MF_CHECKED : PLAT_MF_UNCHECKED));
    };
    if (g_sound_menu) {
        check(g_sound_menu, KX_SND_CMD_MUSIC, g_music);
        check(g_sound_menu, KX_SND_CMD_EFFECTS, g_effects);
    }
    if (g_quality_menu) {
        check(g_quality_menu, KX_SND_CMD_QUALITY0, g_quality == 0);
        check(g_quality_menu, KX_SND_CMD_QUALITY4, g_quality == 4);
        check(g_quality_menu, KX_SND_CMD_QUALITY8, g_quality == 8);
    }
}

plat_lresult kx_snd_wndproc(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam)
{
    switch (message) {
    case PLAT_WM_ACTIVATE:
        g_activation = std::int32_t(wparam);
        set_game(game(&kx_snd_config::active), g_activation);
        // A stopped DirectSound buffer keeps its position, so the music goes on where it was when
        // the window becomes active again. Meanwhile the position stands still and kx_mus_update
        // soon finds nothing left to refill.
        if (g_music_buffer) {
            if (wparam == 0)
                dsnd_buffer_stop(g_music_buffer);
            else
                dsnd_buffer_play(g_music_buffer, DSND_PLAY_LOOPING);
        }
        break;
    case PLAT_WM_KEYDOWN:
        // The keys post the menu's commands instead of toggling directly, so both ways run through
        // the same case below.
        if (g_ready) {
            if (wparam == PLAT_VK_F2)
                plat_post_message(window, PLAT_WM_COMMAND, KX_SND_CMD_MUSIC, 0);
            else if (wparam == PLAT_VK_F3)
                plat_post_message(window, PLAT_WM_COMMAND, KX_SND_CMD_EFFECTS, 0);
        }
        break;
    case PLAT_WM_COMMAND:
        switch (wparam & 0xFFFF) {
        case KX_SND_CMD_MUSIC: kx_snd_toggle_music(); break;
        case KX_SND_CMD_EFFECTS: kx_snd_toggle_sound(); break;
        case KX_SND_CMD_QUALITY0: kx_snd_set_quality(0); break;
        case KX_SND_CMD_QUALITY4: kx_snd_set_quality(4); break;
        case KX_SND_CMD_QUALITY8: kx_snd_set_quality(8); break;
        default: break;
        }
        break;
    default: break;
    }
    return 1;
}

// --- The ring ---

int kx_snd_create_buffer(dsnd_buffer** out)
{
    if (!g_ds) {
        terminating("m_pDirectSoundObj is NULL in create_buffer()");
        return 0;
    }
    dsnd_wave_format format{};
    format.format_tag = DSND_FORMAT_PCM;
    format.channels = std::uint16_t(g_channels);
    format.samples_per_sec = g_rate;
    format.block_align = std::uint16_t(g_channels * (g_bits / 8));
    format.avg_bytes_per_sec = g_rate * format.block_align;
    format.bits_per_sample = std::uint16_t(g_bits);
    // Only when the ring has no size yet; kx_snd_init has already sized it, and the staging buffer
    // must match that size.
    if (g_ring_size == 0)
        size_ring();
    const dsnd_buffer_desc desc{DSND_BCAPS_CTRLFREQUENCY | DSND_BCAPS_CTRLPAN | DSND_BCAPS_CTRLVOLUME, g_ring_size,
                                &format};
    if (dsnd_failed(dsnd_create_buffer(g_ds, &desc, out))) {
        *out = nullptr;
        terminating("CreateSoundBuffer failed");
        return 0;
    }
    return 1;
}

// Returns the offset after the last byte written, or the given offset when nothing was. It does
// not wrap: 158760 plus a block of 17640 gives 176400, the ring's full size. kx_mus_start,
// kx_mus_stop and kx_mus_update reach it with g_ring_lock held.
std::uint32_t kx_snd_write_ring(std::uint32_t offset, std::uint32_t bytes, const void* source)
{
    if (!g_music_buffer || !source)
        return offset;
    void *part1 = nullptr, *part2 = nullptr;
    std::uint32_t bytes1 = 0, bytes2 = 0;
    int result = dsnd_buffer_lock(g_music_buffer, offset, bytes, &part1, &bytes1, &part2, &bytes2, 0);
    // DirectSound can take a buffer's memory away. Restoring brings back the memory but not its
    // content, and the lock is then tried once more.
    if (result == DSND_ERR_BUFFERLOST) {
        dsnd_buffer_restore(g_music_buffer);
        result = dsnd_buffer_lock(g_music_buffer, offset, bytes, &part1, &bytes1, &part2, &bytes2, 0);
    }
    if (dsnd_failed(result))
        return offset;
    const auto* from = static_cast<const std::uint8_t*>(source);
    std::memcpy(part1, from, bytes1);
    if (part2 && bytes2)
        std::memcpy(part2, from + bytes1, bytes2);
    dsnd_buffer_unlock(g_music_buffer, part1, bytes1, part2, bytes2);
    return offset + bytes1 + bytes2;
}

// --- Music ---

qmx_module* kx_mus_load(const char* file_name)
{
    char text[300];
    // Opened only to tell a file that cannot be opened from one the mixer cannot load; the two
    // show different messages.
    kx_file* probe = file_name ? kx_io_fopen(file_name, "rb") : nullptr;
    if (!probe) {
        std::snprintf(text, sizeof text, "Could not open file %s", file_name ? file_name : "");
        kx_msgbox(text, nullptr, PLAT_MB_OK);
        return nullptr;
    }
    kx_io_fclose(probe);
    // Without a mixer there is no music to load: the game plays on in silence.
    if (!g_mixer_started)
        return nullptr;
    qmx_module* module = g_mixer->load_s3m(file_name, 2, g_pool);
    {
        std::lock_guard hold(g_ring_lock);
        g_current = module;
    }
    if (!module) {
        std::snprintf(text, sizeof text, "Could not load %s", file_name);
        kx_msgbox(text, nullptr, PLAT_MB_OK);
        return nullptr;
    }
    // Loading does not start the song. kx_mus_start plays slot 0, so the module has to be placed
    // there first.
    g_mixer->set_module_slot(0, module);
    return module;
}

// The argument is only tested for null; what is freed is the song in slot 0. The ring is not
// silenced here, so kx_mus_stop has to come first: once g_playing is 0 it returns early.
int kx_mus_free(qmx_module* module)
{
    if (!module)
        return 0;
    g_playing = 0;
    std::lock_guard hold(g_ring_lock);
    g_current = nullptr;
    if (g_mixer_started)
        g_mixer->free_module(0, g_pool);
    return 1;
}

int kx_mus_start(qmx_module* module)
{
    if (!g_ready || !g_music || !module || g_playing || !g_mixer_started)
        return 0;
    {
        std::lock_guard hold(g_ring_lock);
        // A song that cannot be activated does not play; the ring keeps its silence.
        if (g_mixer->play_slot(0) != 0)
            return 0;
        g_mixer->reset_playback();
        // Volume, rate and mode are set before the first mix, so the second of music rendered next
        // already has the output's format.
        g_mixer->set_params(mixer_volume(g_music_volume), std::int32_t(g_rate), kx_snd_mode_byte(), 3, 0, 0, 0x100,
                            0x80);
        g_mixer->mix(g_staging, g_ring_size);
        if (g_music_buffer)
            dsnd_buffer_stop(g_music_buffer);
        kx_snd_write_ring(0, g_ring_size, g_staging);
        g_write_index = 0;
        if (g_music_buffer) {
            dsnd_buffer_set_current_position(g_music_buffer, 0);
            dsnd_buffer_play(g_music_buffer, DSND_PLAY_LOOPING);
        }
    }
    set_game(game(&kx_snd_config::active), g_activation);
    // Set last, so a refill cannot run before the ring is filled and rewound.
    g_playing = 1;
    return 1;
}

int kx_mus_stop(qmx_module* module)
{
    if (!g_ready || !module || !g_playing)
        return 0;
    // Cleared before waiting for the lock, so a refill queued behind this call gives up instead of
    // writing music over the silence.
    g_playing = 0;
    std::lock_guard hold(g_ring_lock);
    restart_ring_silent();
    if (g_mixer_started)
        g_mixer->stop();
    return 1;
}

// Has to be called well within the ring's one second. The index and the position only show the
// distance within one lap, so a longer pause would look like a short one and old sound would
// repeat.
int kx_mus_update(qmx_module* module)
{
    if (!g_ready || !module || !g_playing)
        return 0;
    std::lock_guard hold(g_ring_lock);
    // A stop or free that ran while this call waited for the lock wins.
    if (!g_playing || !g_mixer_started || !g_music_buffer || g_block == 0)
        return 0;
    std::uint32_t play = 0;
    if (dsnd_failed(dsnd_buffer_get_current_position(g_music_buffer, &play, nullptr)))
        return 1;
    const int play_block = std::min(int(play / g_block), KX_SND_RING_BLOCKS - 1);
    // The play position is still inside the block to be refilled next, which must not be
    // overwritten while it sounds.
    if (play_block == g_write_index)
        return 1;
    // With index 3 and the position in block 6, blocks 3, 4 and 5 are refilled. With index 8 and
    // the position in block 2 the difference is -6, so only 8 and 9 are done; the index returns to
    // 0 and the next call does 0 and 1. One range therefore never crosses the ring's end.
    int count = play_block - g_write_index;
    if (count < 0)
        count = KX_SND_RING_BLOCKS - g_write_index;
    const std::uint32_t offset = std::uint32_t(g_write_index) * g_block;
    const std::uint32_t bytes = std::uint32_t(count) * g_block;
    g_mixer->mix(g_staging + offset, bytes);
    kx_snd_write_ring(offset, bytes, g_staging + offset);
    g_write_index += count;
    if (g_write_index > KX_SND_RING_BLOCKS - 1)
        g_write_index = 0;
    return 1;
}
