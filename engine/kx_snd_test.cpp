// Tests of the sound module, its WAV samples and WAV streaming, with the software mixer stepped by hand.
#include "kx_dsp_internal.h"
#include "kx_sample.h"
#include "kx_snd.h"

#include "kx_bytes.h"
#include "kx_snd_qmx.h"
#include "qmx.h"
#include "s3m_writer.h"
#include "kx_test_support.h"
#include "kx_wavstream.h"

#include "win_menu.h"
#include "win_queue.h"
#include "win_timer.h"
#include "win_vkeys.h"
#include "win_window.h"

#include <cmath>
#include <cstring>
#include <unistd.h>

namespace {

// The window class is registered once per process, under a name that carries the process id, and
// later windows reuse it. The result is null when the registration or the creation fails; a null
// menu gives a window without a menu bar.
plat_window* make_window(plat_menu* menu)
{
    static const std::string name = "kx-snd-test-" + std::to_string(getpid());
    static const bool registered = [] {
        plat_window_class c{0, plat_def_window_proc, name.c_str(), nullptr};
        return plat_register_class(&c);
    }();
    if (!registered)
        return nullptr;
    return plat_create_window(name.c_str(), "sound", PLAT_WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, menu);
}

std::string as_string(const kx_byte_writer& w) { return std::string(w.view()); }

// A WAV file as the sample reader takes it; the options break it the ways the tests need.
struct wav_shape {
    int bits = 16, channels = 1;
    std::uint32_t rate = 44100;
    std::string data = {};
    // The format chunk is cut or padded with zeros to this size. The full fields take 16 bytes; 12
    // cuts off the block size and the bits per sample.
    std::uint32_t fmt_size = 16;
    unsigned tag = 1;
    std::string before_data = {}; // a whole chunk put between "fmt " and "data"
    std::int64_t data_size = -1;  // the size written in the data header (-1: the real one)
    // Leaves out the whole data chunk, its header as well as its bytes.
    bool no_data = false;
};
// Builds the file from the inside out, because each size field needs the length of what follows.
// The fixed offsets matter to the tests that patch bytes: "RIFF" is at 0, "WAVE" at 8, the format
// size at 16 and the format itself at 20. Twenty mono 16-bit samples give 12 + 8 + 16 + 8 + 40 =
// 84 bytes.
std::string make_wav(const wav_shape& w)
{
    kx_byte_writer fmt;
    const auto block = std::uint32_t(w.channels * w.bits / 8);
    fmt.u16(w.tag).u16(unsigned(w.channels)).u32(w.rate).u32(w.rate * block).u16(block).u16(unsigned(w.bits));
    fmt.bytes().resize(w.fmt_size, 0);
    kx_byte_writer body;
    body.raw("WAVEfmt ").u32(w.fmt_size).raw(fmt.data(), fmt.size()).raw(w.before_data);
    // A false data_size changes only the number in the data header. The bytes written and the RIFF
    // size, which is taken from the finished body, stay true.
    if (!w.no_data)
        body.raw("data").u32(w.data_size < 0 ? std::uint32_t(w.data.size()) : std::uint32_t(w.data_size)).raw(w.data);
    kx_byte_writer file;
    file.raw("RIFF").u32(std::uint32_t(body.size())).raw(body.data(), body.size());
    return as_string(file);
}

// Signed 16-bit frames with a left and right value each.
std::string ramp16(int frames, int channels, int start = 1)
{
    // Frame i carries (start + i) % 30000 on the left and its negative on the right, so a lost,
    // repeated or swapped frame shows up as a wrong value. The modulus keeps values within 16
    // bits: from start 1, frame 29999 is 0 and frame 30000 is 1 again.
    kx_byte_writer s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.s16(std::int16_t((start + i) % 30000 * (c ? -1 : 1)));
    return as_string(s);
}

// Steps the device by hand. Rendering frames is also what moves the play cursors, so a sample
// reaches its end only through this call, however far the timers are advanced. The output has two
// values per frame whatever the device format: frame n is at 2n and 2n + 1.
std::vector<std::int16_t> mix(int frames)
{
    std::vector<std::int16_t> out(std::size_t(frames) * 2);
    EXPECT_EQ(dsnd_mix(out.data(), frames), frames);
    return out;
}

// Fixture with a hand-stepped device, hand-stepped timers and no music mixer. The module keeps a
// pointer to config and writes the variables below, so TearDown shuts it down while they still
// exist. A test that has already called kx_snd_shutdown gets a second call there, which must do no
// harm.
class Sound : public kx_engine_test {
protected:
    void SetUp() override
    {
        kx_engine_test::SetUp();
        // The music mixer is the default, so it is taken out here; a test that wants one installs
        // it before start().
        kx_snd_set_mixer(nullptr);
        dsnd_test_set_manual(true);
        // Zero for both limits gives the unrestricted device, which starts as 16-bit stereo at
        // 44100 Hz.
        dsnd_test_set_caps(0);
        dsnd_test_set_max_primary_rate(0);
        plat_timer_set_manual(true);
        // Messages left in the queue would otherwise be found by a test that peeks for a posted
        // command.
        plat_flush_messages();
    }
    void TearDown() override
    {
        // The module goes first, while its window, its mixer table and the manual device are still
        // in place; the shutdown still releases the mixer's pool through that table.
        kx_snd_shutdown();
        kx_snd_set_mixer(nullptr);
        kx_dsp_g.window = nullptr;
        if (window && plat_is_window(window))
            plat_destroy_window(window);
        plat_flush_messages();
        plat_timer_set_manual(false);
        dsnd_test_set_caps(0);
        dsnd_test_set_max_primary_rate(0);
        dsnd_test_set_manual(false);
        kx_engine_test::TearDown();
    }
    // A window with the game's menu bar: Sound at position 2, Music Quality at 3 inside it.
    void open_window(bool with_menu)
    {
        // Without a menu the bar stays null and both positions in config stay 0, which tells the
        // module that there is no Sound menu.
        plat_menu* bar = nullptr;
        if (with_menu) {
            bar = plat_create_menu();
            plat_append_menu(bar, PLAT_MF_POPUP, std::uintptr_t(plat_create_popup_menu()), "Game");
            plat_append_menu(bar, PLAT_MF_POPUP, std::uintptr_t(plat_create_popup_menu()), "Display");
            plat_menu* sound = plat_create_popup_menu();
            plat_append_menu(sound, 0, KX_SND_CMD_MUSIC, "Music");
            plat_append_menu(sound, 0, KX_SND_CMD_EFFECTS, "Effects");
            // The separator takes a position of its own: Music is 0, Effects 1, the separator 2,
            // and so the quality submenu is 3.
            plat_append_menu(sound, PLAT_MF_SEPARATOR, 0, nullptr);
            plat_menu* quality = plat_create_popup_menu();
            plat_append_menu(quality, 0, KX_SND_CMD_QUALITY0, "Low");
            plat_append_menu(quality, 0, KX_SND_CMD_QUALITY4, "Medium");
            plat_append_menu(quality, 0, KX_SND_CMD_QUALITY8, "High");
            plat_append_menu(sound, PLAT_MF_POPUP, std::uintptr_t(quality), "Quality");
            plat_append_menu(bar, PLAT_MF_POPUP, std::uintptr_t(sound), "Sound");
            config.sound_menu_pos = 2;
            config.quality_menu_pos = 3;
        }
        window = make_window(bar);
        ASSERT_NE(window, nullptr);
        // The config has no window field; the module finds its window in the engine's shared
        // state, so this has to be set before kx_snd_init.
        kx_dsp_g.window = window;
    }
    // Gives the result of kx_snd_init: 1 with a device, 0 without. Whatever the start reads, such
    // as settings.ini, the device limits and the mixer, must be set up before this call.
    int start(bool with_menu = false)
    {
        open_window(with_menu);
        return kx_snd_init(&config);
    }
    // Looks the item up by its command id, so it also finds the quality items inside the submenu.
    // The window must have been opened with its menu.
    bool checked(unsigned id)
    {
        return plat_get_menu_state(plat_get_menu(window), id, PLAT_MF_BYCOMMAND) & PLAT_MF_CHECKED;
    }
    // Writes the WAV into the test's directory and loads it under the same name; null means that
    // the loader refused it.
    kx_sample* load(const std::string& name, const wav_shape& shape)
    {
        dir.write(name, make_wav(shape));
        return kx_snd_load_sample(name.c_str());
    }

    std::int32_t active = 0, music = 1, effects = 1, music_volume = 75, sound_volume = 75, interpolation = 4;
    // Filled by position in the order of the struct. The two zeros at the end are the menu
    // positions, which open_window replaces when it builds a menu.
    kx_snd_config config{0, &active, &music, &effects, &music_volume, &sound_volume, &interpolation, 0, 0};
    plat_window* window = nullptr;
};

// --- Device start-up and the output format ---

TEST_F(Sound, StartsWithTheBestFormatAndSizesTheRing)
{
    struct row {
        unsigned caps;
        std::uint32_t max_rate;
        int bits, channels;
        std::uint32_t rate, ring, mode;
    };
    // The ring is one second of output: 44100 frames of 4 bytes are 176400 bytes, and 22050 frames
    // are 88200. The mode falls from 23 to 20, two bits fewer, when the output is neither stereo
    // nor 16-bit.
    const row rows[] = {
        {0, 0, 16, 2, 44100, 176400, 23},
        {DSND_CAPS_PRIMARY16BIT | DSND_CAPS_PRIMARYSTEREO, 22050, 16, 2, 22050, 88200, 23},
        {DSND_CAPS_PRIMARY8BIT | DSND_CAPS_PRIMARYMONO, 11025, 8, 1, 11025, 11020, 20},
    };
    for (const row& r : rows) {
        dsnd_test_set_caps(r.caps);
        dsnd_test_set_max_primary_rate(r.max_rate);
        ASSERT_EQ(start(), 1);
        int bits = 0, channels = 0;
        std::uint32_t rate = 0;
        kx_snd_output_format(&bits, &channels, &rate);
        EXPECT_EQ(bits, r.bits);
        EXPECT_EQ(channels, r.channels);
        EXPECT_EQ(rate, r.rate);
        // Ten blocks of whole frames: 11025 mono 8-bit gives blocks of 1102 bytes.
        EXPECT_EQ(kx_snd_ring_size(), r.ring);
        EXPECT_EQ(kx_snd_ring_size() % 10, 0u);
        EXPECT_EQ(kx_snd_mode_byte(), int(r.mode));
        EXPECT_NE(kx_snd_music_buffer(), nullptr);
        EXPECT_EQ(music_volume, 75);
        EXPECT_EQ(interpolation, 4);
        EXPECT_EQ(kx_snd_shutdown(), 1);
        // The next start() overwrites the window pointer, so each row destroys its own window. The
        // null then keeps TearDown from asking about a window that is gone.
        plat_destroy_window(window);
        window = nullptr;
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Sound, NoDeviceRunsSilentAndEverythingElseGoesOn)
{
    // Outside the manual mode, a driver that does not exist gives no audio device.
    dsnd_test_set_manual(false);
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, because the pointer from getenv may no longer hold after setenv changes the
    // variable.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "kx-no-such-driver", 1);
    const int started = start(true);
    // The variable is put back before the first ASSERT, which could leave the test and pass the
    // false driver on to later ones.
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(started, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "DirectSoundCreate failed");
    EXPECT_EQ(boxes.boxes[0].title, "Terminating");
    EXPECT_EQ(boxes.boxes[0].flags, unsigned(PLAT_MB_OK));
    // The Sound menu stays grey.
    EXPECT_TRUE(plat_get_menu_state(plat_get_menu(window), 2, PLAT_MF_BYPOSITION) & PLAT_MF_GRAYED);

    kx_error_set_extra("");
    // With a device, a null sample records error 3. Without one, loading and playing return before
    // they record anything, so the last code must not move.
    const int code_before = kx_error_last_code();
    dir.write("a.wav", make_wav({.data = ramp16(100, 1)}));
    EXPECT_EQ(kx_snd_load_sample("a.wav"), nullptr);
    EXPECT_EQ(kx_snd_play_sample(nullptr, 0), 0);
    EXPECT_EQ(kx_error_last_code(), code_before);
    // The result has the opposite sense to the sample calls: 0 means started and 1 means failed.
    EXPECT_EQ(kx_snd_play_once("a.wav"), 1);
    kx_snd_set_music_volume(50);
    EXPECT_EQ(music_volume, -1);
    kx_snd_set_sound_volume(50);
    EXPECT_EQ(sound_volume, -1);
    EXPECT_EQ(kx_snd_toggle_music(), 0);
    // The address is no module at all, only a pointer that is not null. The update has to turn the
    // call away before it looks at it.
    EXPECT_EQ(kx_mus_update(reinterpret_cast<qmx_module*>(&active)), 0);
    EXPECT_EQ(kx_wav_stream_start("a.wav"), -1);

    // F2 and F3 post nothing without a device; activation still reaches the game.
    EXPECT_EQ(kx_snd_wndproc(window, PLAT_WM_KEYDOWN, PLAT_VK_F2, 0), 1);
    kx_snd_wndproc(window, PLAT_WM_KEYDOWN, PLAT_VK_F3, 0);
    plat_msg msg{};
    EXPECT_FALSE(plat_peek_message(&msg, window, PLAT_WM_COMMAND, PLAT_WM_COMMAND, PLAT_PM_REMOVE));
    kx_snd_wndproc(window, PLAT_WM_ACTIVATE, PLAT_WA_ACTIVE, 0);
    EXPECT_EQ(active, 1);
    // A shutdown without a device answers 0 and adds no second box to the one from the start.
    EXPECT_EQ(kx_snd_shutdown(), 0);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

// --- Settings, switches and the menu ---

TEST_F(Sound, SettingsLoadApplyAndSaveAgain)
{
    // Each value meets a different rule on loading: 150 is cut to 100, the interpolation 5 is none
    // of 0, 4 and 8 and becomes 0, and the music volume 40 is kept aside while the game's variable
    // shows -2 for music that is off.
    dir.write("settings.ini",
              "[Sound]\nDigitalMusic=0\nSoundEffects=1\nMusicVolume=40\nSoundVolume=150\nInterpolation=5\n");
    ASSERT_EQ(start(true), 1);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(music_volume, -2);
    EXPECT_EQ(sound_volume, 100);
    EXPECT_EQ(interpolation, 0);
    EXPECT_TRUE(checked(KX_SND_CMD_QUALITY0));
    EXPECT_FALSE(checked(KX_SND_CMD_QUALITY4));
    EXPECT_FALSE(checked(KX_SND_CMD_MUSIC));
    EXPECT_TRUE(checked(KX_SND_CMD_EFFECTS));
    EXPECT_FALSE(plat_get_menu_state(plat_get_menu(window), 2, PLAT_MF_BYPOSITION) & PLAT_MF_GRAYED);

    // Setting the music volume while the music is off switches it on.
    kx_snd_set_music_volume(60);
    EXPECT_EQ(music, 1);
    EXPECT_EQ(music_volume, 60);
    EXPECT_TRUE(checked(KX_SND_CMD_MUSIC));

    // The menu commands, and F3 posting its command to the window.
    kx_snd_wndproc(window, PLAT_WM_COMMAND, KX_SND_CMD_QUALITY8, 0);
    EXPECT_EQ(interpolation, 8);
    EXPECT_TRUE(checked(KX_SND_CMD_QUALITY8));
    EXPECT_FALSE(checked(KX_SND_CMD_QUALITY0));
    kx_snd_wndproc(window, PLAT_WM_KEYDOWN, PLAT_VK_F3, 0);
    plat_msg msg{};
    // The key only posts the command and leaves the effects as they are. Taking the message out
    // and handing it to kx_snd_wndproc plays the part of the message loop, and only then does the
    // switch turn.
    ASSERT_TRUE(plat_peek_message(&msg, window, PLAT_WM_COMMAND, PLAT_WM_COMMAND, PLAT_PM_REMOVE));
    EXPECT_EQ(msg.wparam, KX_SND_CMD_EFFECTS);
    kx_snd_wndproc(window, msg.message, msg.wparam, msg.lparam);
    EXPECT_EQ(effects, 0);
    EXPECT_EQ(sound_volume, -2);
    EXPECT_FALSE(checked(KX_SND_CMD_EFFECTS));
    kx_snd_wndproc(window, PLAT_WM_COMMAND, KX_SND_CMD_MUSIC, 0);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(music_volume, -2);

    EXPECT_EQ(kx_snd_shutdown(), 1);
    // Read after the shutdown, which writes the file. The game's variables both hold -2 by now,
    // yet 60 and 100 are saved: the module keeps the levels apart from what it shows the game.
    const std::string saved = dir.read("settings.ini");
    EXPECT_NE(saved.find("DigitalMusic=0"), std::string::npos) << saved;
    EXPECT_NE(saved.find("SoundEffects=0"), std::string::npos) << saved;
    EXPECT_NE(saved.find("MusicVolume=60"), std::string::npos) << saved;
    EXPECT_NE(saved.find("SoundVolume=100"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Interpolation=8"), std::string::npos) << saved;
}

TEST_F(Sound, AVolumeReadWhileItsSwitchIsOffIsKept)
{
    dir.write("settings.ini", "[Sound]\nDigitalMusic=0\nMusicVolume=30\nSoundEffects=0\nSoundVolume=20\n");
    ASSERT_EQ(start(), 1);
    // The -2 only reports the switch. If it were saved in place of the level, the 30 and 20 from
    // the file would be lost after one run with the sound off.
    EXPECT_EQ(music_volume, -2);
    EXPECT_EQ(sound_volume, -2);
    EXPECT_EQ(kx_snd_shutdown(), 1);
    const std::string saved = dir.read("settings.ini");
    EXPECT_NE(saved.find("MusicVolume=30"), std::string::npos) << saved;
    EXPECT_NE(saved.find("SoundVolume=20"), std::string::npos) << saved;
}

// --- The music ring, with a mixer that writes a continuous ramp ---

struct ramp_mixer {
    // The mixer table holds plain functions without a context argument, so the state is static and
    // lasts from test to test; a test calls clear() before it installs the table. This counter is
    // the position in the ramp and goes on over successive mix calls.
    static inline int frame = 0;
    static inline int mix_calls = 0;
    static inline std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges; // offset into staging, bytes
    // The destination of the first mix call, taken as offset 0 of the ring. The offsets in ranges
    // are right only if that first call starts at the beginning, as the fill by kx_mus_start does.
    static inline std::int16_t* staging = nullptr;
    static inline std::vector<std::int32_t> params;
    static inline int stops = 0;
    // One for each module loaded and not yet freed. The pool's release answers 0 while any are
    // left, which is what makes the shutdown complain.
    static inline int pool_blocks = 0;

    // The address of the counter only serves as a handle that is not null; neither it nor the
    // module handle from load is ever read through.
    static qmx_pool* pool_create() { return reinterpret_cast<qmx_pool*>(&pool_blocks); }
    static int pool_release(qmx_pool*) { return pool_blocks == 0; }
    static void init_host() {}
    static void set_format(int, int, int, int, int, int, int) {}
    static qmx_module* load(const char*, int, qmx_pool*)
    {
        ++pool_blocks;
        return reinterpret_cast<qmx_module*>(&frame);
    }
    static void set_slot(int, qmx_module*) {}
    static void free_module(int, qmx_pool*) { --pool_blocks; }
    static int play_slot(int) { return 0; }
    static void reset() { frame = 0; }
    static void set_params(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
                           std::int32_t f, std::int32_t g, std::int32_t h)
    {
        params = {a, b, c, d, e, f, g, h};
    }
    static void mix(void* destination, std::uint32_t bytes)
    {
        ++mix_calls;
        if (!staging)
            staging = static_cast<std::int16_t*>(destination);
        // The difference of the pointers counts 16-bit values, so it is doubled to give bytes, the
        // unit the ring works in.
        ranges.emplace_back(std::uint32_t(static_cast<std::int16_t*>(destination) - staging) * 2, bytes);
        auto* out = static_cast<std::int16_t*>(destination);
        // Four bytes make one 16-bit stereo frame, so the ramp fits only that output format. Its
        // values run from 1 to 30000 and never reach 0, which tells them apart from silence.
        for (std::uint32_t i = 0; i < bytes / 4; ++i, ++frame) {
            out[2 * i] = std::int16_t(1 + frame % 30000);
            out[2 * i + 1] = std::int16_t(-(1 + frame % 30000));
        }
    }
    static void stop() { ++stops; }
    static void nothing() {}

    static constexpr kx_snd_mixer table{pool_create, pool_release, init_host,  set_format, load, set_slot, free_module,
                                        play_slot,   reset,        set_params, mix,        stop, nothing,  nothing};
    static void clear()
    {
        // The first destination is forgotten too, since another start may hand out a buffer at a
        // different address.
        frame = mix_calls = stops = pool_blocks = 0;
        ranges.clear();
        staging = nullptr;
        params.clear();
    }
};

TEST_F(Sound, WithoutAMixerNoMusicLoadsAndTheRingIsSilent)
{
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(kx_snd_music_available(), 0);
    dir.write("song.s3m", "module");
    // The file exists, so the lack of a mixer gives a null module and no box. The missing file
    // further down does bring up a box although there is still no mixer, so the file is looked for
    // in either case.
    EXPECT_EQ(kx_mus_load("song.s3m"), nullptr);
    EXPECT_TRUE(boxes.boxes.empty());
    kx_snd_wndproc(window, PLAT_WM_ACTIVATE, PLAT_WA_ACTIVE, 0);
    for (std::int16_t v : mix(4410))
        ASSERT_EQ(v, 0);
    // A missing file is still named.
    EXPECT_EQ(kx_mus_load("missing.s3m"), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Could not open file missing.s3m");
}

// The timer callback is a lambda without captures, as a plain function pointer requires, so the
// song and the result of the update pass through these two variables.
qmx_module* tick_song = nullptr;
int tick_result = 0;

TEST_F(Sound, RingRefillsBehindThePlayCursorAndPlaysInOrder)
{
    ramp_mixer::clear();
    kx_snd_set_mixer(&ramp_mixer::table);
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(kx_snd_music_available(), 1);
    dir.write("song.s3m", "module");
    qmx_module* song = kx_mus_load("song.s3m");
    ASSERT_NE(song, nullptr);
    kx_snd_wndproc(window, PLAT_WM_ACTIVATE, PLAT_WA_ACTIVE, 0);
    ASSERT_EQ(kx_mus_start(song), 1);
    // The volume is scaled so that 100 becomes 0x20000: 75 * 131072 / 100 = 98304. Next come the
    // output rate and the mode byte of 16-bit stereo at interpolation 4, and the order and row 0
    // start the song from its beginning.
    EXPECT_EQ(ramp_mixer::params, (std::vector<std::int32_t>{75 * 0x20000 / 100, 44100, 23, 3, 0, 0, 0x100, 0x80}));
    EXPECT_EQ(active, 1);
    EXPECT_EQ(kx_snd_music_playing(), 1);
    EXPECT_EQ(kx_mus_start(song), 0); // already playing: nothing changes
    EXPECT_EQ(ramp_mixer::mix_calls, 1);

    // 17640 bytes, which is 4410 frames or 100 ms of output.
    const std::uint32_t block = kx_snd_ring_size() / 10;
    // Play cursor in the write index's block: nothing is mixed.
    mix(100);
    EXPECT_EQ(kx_mus_update(song), 1);
    EXPECT_EQ(ramp_mixer::mix_calls, 1);

    // Three seconds in steps of 10 ms of output, each followed by a refill: every refill stays behind the
    // block being played, and what is heard is the mixer's ramp without a gap or a repeat.
    // The game's 10 ms timer refills the ring on each tick.
    tick_song = song;
    const unsigned timer = plat_timer_set_event(
        10, 1,
        [](unsigned, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
            tick_result = kx_mus_update(tick_song);
        },
        0, PLAT_TIME_PERIODIC);
    ASSERT_NE(timer, 0u);
    std::vector<std::int16_t> heard = {};
    // Together with the 100 frames above this brings the play cursor to the first frame of block
    // 1, so the first tick finds block 0 played and refills it. The first 100 frames were not
    // kept, hence the 100 + i in the comparison below.
    const auto first = mix(4410 - 100);
    heard.insert(heard.end(), first.begin(), first.end());
    // 300 steps of 441 frames are 132300 frames, or 30 blocks, so the ring goes round three times
    // and each block is heard after being refilled.
    for (int step = 0; step < 300; ++step) {
        std::uint32_t play = 0;
        dsnd_buffer_get_current_position(kx_snd_music_buffer(), &play, nullptr);
        // Most ticks find the cursor still in the same block and mix nothing; the last range is
        // examined only when this tick has added one.
        const std::size_t before = ramp_mixer::ranges.size();
        ASSERT_EQ(plat_timer_advance(10), 1);
        ASSERT_EQ(tick_result, 1);
        if (ramp_mixer::ranges.size() > before) {
            const auto [offset, bytes] = ramp_mixer::ranges.back();
            const std::uint32_t play_block_start = play / block * block;
            EXPECT_EQ(offset % block, 0u);
            // The range must end at or before the start of the playing block, or begin after it.
            // With the cursor at byte 20000 the playing block starts at 17640, so refilling 0 to
            // 17640 is allowed.
            EXPECT_TRUE(offset + bytes <= play_block_start || offset > play_block_start)
                << "step " << step << " mixed " << offset << "+" << bytes << " over play " << play;
            EXPECT_FALSE(offset <= play && play < offset + bytes);
        }
        const auto part = mix(441);
        heard.insert(heard.end(), part.begin(), part.end());
    }
    for (std::size_t i = 0; i < heard.size() / 2; ++i) {
        ASSERT_EQ(heard[2 * i], std::int16_t(1 + (100 + i) % 30000)) << "frame " << i;
        ASSERT_EQ(heard[2 * i + 1], std::int16_t(-(1 + (100 + i) % 30000))) << "frame " << i;
    }
    EXPECT_GT(ramp_mixer::mix_calls, 25);
    // The callback still holds the song, so the timer ends before the song is stopped and freed.
    plat_timer_kill_event(timer);

    // Stopping clears the flag first and leaves the ring playing silence.
    ASSERT_EQ(kx_mus_stop(song), 1);
    EXPECT_EQ(ramp_mixer::stops, 1);
    // A late tick after the stop must mix nothing; the 0 tells that the update was turned away.
    EXPECT_EQ(kx_mus_update(song), 0);
    for (std::int16_t v : mix(4410))
        ASSERT_EQ(v, 0);
    EXPECT_EQ(kx_mus_free(song), 1);
    EXPECT_EQ(kx_snd_shutdown(), 1);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Sound, RingArithmeticAtTheEdgesOfTheRing)
{
    ramp_mixer::clear();
    kx_snd_set_mixer(&ramp_mixer::table);
    dsnd_test_set_caps(DSND_CAPS_PRIMARY16BIT | DSND_CAPS_PRIMARYSTEREO);
    dsnd_test_set_max_primary_rate(22050);
    ASSERT_EQ(start(), 1);
    ASSERT_EQ(kx_snd_ring_size(), 88200u);
    dir.write("song.s3m", "module");
    qmx_module* song = kx_mus_load("song.s3m");
    ASSERT_EQ(kx_mus_start(song), 1);
    // A tenth of the ring: 2205 frames of 4 bytes.
    const std::uint32_t block = 8820;
    struct row {
        std::uint32_t play_frame; // where the play cursor is put
        int write_before, write_after;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> mixed;
    };
    // Blocks of 2205 frames: block 1 from write 0 mixes block 0; block 3 from 1 mixes 1 and 2;
    // block 8 from 3 mixes 3 to 7; block 1 from 8 mixes 8 and 9 and wraps; block 1 from 0 mixes block 0.
    const row rows[] = {
        {2205 + 5, 0, 1, {{0, block}}},
        {3 * 2205 + 7, 1, 3, {{block, 2 * block}}},
        {8 * 2205, 3, 8, {{3 * block, 5 * block}}},
        {2205 + 1, 8, 0, {{8 * block, 2 * block}}},
        {2205 + 2, 0, 1, {{0, block}}},
    };
    // The rows build on each other, since each starts from the write index the one before it left.
    // For the third, frame 17640 is byte 70560 and lies in block 8; from index 3 that makes five
    // blocks, 44100 bytes from offset 26460.
    for (const row& r : rows) {
        ASSERT_EQ(kx_snd_write_index(), r.write_before);
        dsnd_buffer_set_current_position(kx_snd_music_buffer(), r.play_frame * 4);
        ramp_mixer::ranges.clear();
        ASSERT_EQ(kx_mus_update(song), 1);
        EXPECT_EQ(kx_snd_write_index(), r.write_after);
        // One update makes one mix call, even at the end of the ring. With the index at 8 and the
        // cursor in block 1 it fills blocks 8 and 9 and stops at index 0; block 0 waits for the
        // next update, which is the last row.
        ASSERT_EQ(ramp_mixer::ranges.size(), 1u);
        EXPECT_EQ(ramp_mixer::ranges[0], r.mixed[0]);
    }
    kx_mus_stop(song);
    kx_mus_free(song);
}

TEST_F(Sound, ALostMusicBufferIsRestoredAndRefilled)
{
    ramp_mixer::clear();
    kx_snd_set_mixer(&ramp_mixer::table);
    ASSERT_EQ(start(), 1);
    dir.write("song.s3m", "module");
    qmx_module* song = kx_mus_load("song.s3m");
    ASSERT_EQ(kx_mus_start(song), 1);
    mix(4410 + 10);
    dsnd_test_lose_buffers();
    dsnd_buffer_play(kx_snd_music_buffer(), DSND_PLAY_LOOPING);
    std::uint8_t probe[4] = {1, 2, 3, 4};
    // The result is the offset advanced by what was copied, so 4 from offset 0 means that all four
    // bytes got into the buffer after the loss. A write that copied nothing would give 0.
    EXPECT_EQ(kx_snd_write_ring(0, 4, probe), 4u);
    kx_mus_stop(song);
    kx_mus_free(song);
}

TEST_F(Sound, APoolThatStillHoldsBlocksIsReportedAtShutdown)
{
    ramp_mixer::clear();
    kx_snd_set_mixer(&ramp_mixer::table);
    ASSERT_EQ(start(), 1);
    // Stands for a module that was loaded and never freed. The shutdown reports it in a box but
    // still runs through and answers 1.
    ++ramp_mixer::pool_blocks;
    EXPECT_EQ(kx_snd_shutdown(), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Not all memory was freed.");
    EXPECT_EQ(boxes.boxes[0].title, "ERROR");
    // The count is static, and TearDown calls the shutdown once more with this mixer still
    // installed.
    ramp_mixer::pool_blocks = 0;
}

// --- Samples ---

TEST(SoundVolume, DecibelsOfTheSoundVolume)
{
    // The results are hundredths of a decibel in whole-decibel steps, and the rows fit volume / 2
    // - 50 in integers: 75 gives 37 - 50 = -13 dB, while 1 and 0 both come to -50 dB.
    const std::pair<int, int> rows[] = {{100, 0}, {75, -1300}, {50, -2500}, {2, -4900}, {1, -5000}, {0, -5000}};
    for (auto [volume, db] : rows)
        EXPECT_EQ(kx_snd_sample_db(volume), db) << volume;
}

TEST_F(Sound, SamplesLoadPlayAreHeardAndStop)
{
    ASSERT_EQ(start(), 1);
    // Full volume is 0 dB, so the samples come through unscaled and can be compared value by
    // value.
    kx_snd_set_sound_volume(100);
    std::string bytes8;
    // 8-bit WAV samples are unsigned with 128 as silence, so these stand for 0 to 49. Widened to
    // 16 bits, each step is worth 256, which the comparison below uses.
    for (int i = 0; i < 400; ++i)
        bytes8 += char(128 + (i % 50));
    kx_sample* s16 = load("sfx/a16.wav", {.data = ramp16(400, 1)});
    kx_sample* s8 = load("sfx/a8.wav", {.bits = 8, .data = bytes8});
    // An 18-byte format chunk puts the data at 20 + 18.
    kx_sample* s18 = load("b18.wav", {.channels = 2, .rate = 22050, .data = ramp16(50, 2), .fmt_size = 18});
    ASSERT_NE(s16, nullptr);
    ASSERT_NE(s8, nullptr);
    ASSERT_NE(s18, nullptr);
    EXPECT_EQ(s18->wave.channels, 2);
    // 50 frames of two channels with 2 bytes each.
    EXPECT_EQ(s18->data_size, 200u);
    EXPECT_EQ(std::string(s16->file_name), "sfx/a16.wav");

    ASSERT_EQ(kx_snd_play_sample(s16, 0), 1);
    EXPECT_EQ(kx_snd_sample_playing(s16), 1);
    auto out = mix(100);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(out[2 * i], 1 + i) << i;
        ASSERT_EQ(out[2 * i + 1], 1 + i) << i;
    }
    // Playing again restarts it: one instance sounds.
    ASSERT_EQ(kx_snd_play_sample(s16, 0), 1);
    out = mix(10);
    EXPECT_EQ(out[0], 1);
    // Index 18 is the left value of frame 9, so it holds 10 when the sample has restarted from its
    // first frame.
    EXPECT_EQ(out[18], 10);
    ASSERT_EQ(kx_snd_stop_sample(s16), 1);
    EXPECT_EQ(kx_snd_sample_playing(s16), 0);
    for (std::int16_t v : mix(50))
        ASSERT_EQ(v, 0);

    ASSERT_EQ(kx_snd_play_sample(s8, 0), 1);
    out = mix(60);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(out[2 * i], (i % 50) * 256) << i;
    kx_snd_stop_sample(s8);

    // The sound volume applies when a sample is next played: 75 is -13 dB.
    kx_snd_set_sound_volume(75);
    ASSERT_EQ(kx_snd_play_sample(s16, 0), 1);
    out = mix(400);
    // Hundredths of a decibel turned into a factor: 10 to the power -0.65 is about 0.224, so the
    // last sample, 400, is heard at about 90.
    const double gain = std::pow(10.0, -1300 / 2000.0);
    EXPECT_NEAR(out[2 * 399], 400 * gain, 2.0);
    EXPECT_LT(out[2 * 399], 200);
    // Played to its end, a one-shot sample stops.
    mix(10);
    EXPECT_EQ(kx_snd_sample_playing(s16), 0);

    // A looping sample does not report playing; its own volume can be set.
    ASSERT_EQ(kx_snd_play_sample(s18, 1), 1);
    EXPECT_EQ(kx_snd_sample_playing(s18), 0);
    EXPECT_EQ(kx_snd_set_sample_volume(s18, -10000), 1);
    for (std::int16_t v : mix(100))
        ASSERT_EQ(v, 0);
    // The volume of a buffer only attenuates, from -10000 for silence up to 0. A value above 0 is
    // refused with error 9.
    EXPECT_EQ(kx_snd_set_sample_volume(s18, 5), 0);
    EXPECT_EQ(kx_error_last_code(), 9);

    // With the effects off nothing plays and nothing is recorded.
    kx_snd_toggle_sound();
    // Sets the last code to 0, so that the check below can show that the refused plays recorded
    // nothing.
    kx_error_raise(kx_snd_module(), 0, nullptr);
    EXPECT_EQ(kx_snd_play_sample(s16, 0), 0);
    EXPECT_EQ(kx_snd_play_sample(nullptr, 0), 0);
    EXPECT_EQ(kx_error_last_code(), 0);
    kx_snd_toggle_sound();
    // The same call as before, now with the effects on, records error 3: the switch is looked at
    // before the sample pointer.
    EXPECT_EQ(kx_snd_play_sample(nullptr, 0), 0);
    EXPECT_EQ(kx_error_last_code(), 3);

    EXPECT_EQ(kx_snd_free_sample(s16), 1);
    EXPECT_EQ(kx_snd_free_sample(s8), 1);
    EXPECT_EQ(kx_snd_free_sample(s18), 1);
    EXPECT_EQ(kx_snd_free_sample(nullptr), 0);
    EXPECT_EQ(kx_error_last_code(), 3);
}

TEST_F(Sound, BadWavFilesAreRefusedWithTheirError)
{
    ASSERT_EQ(start(), 1);
    const std::string good = make_wav({.data = ramp16(20, 1)});
    std::string not_riff = good;
    not_riff[3] = 'X';
    std::string not_wave = good;
    // Byte 8 is the first letter of "WAVE".
    not_wave[8] = 'X';
    std::string huge_format = good;
    // Bytes 16 to 19 hold the format size, lowest byte first, so this claims 0x7FFFFFF0 bytes in a
    // file of 84.
    huge_format.replace(16, 4, std::string("\xF0\xFF\xFF\x7F", 4));
    kx_byte_writer fact_chunk;
    fact_chunk.raw("fact").u32(4).raw("abcd");
    const std::string fact = as_string(fact_chunk);
    struct row {
        const char* what;
        std::string bytes;
        int code;
    };
    // The code tells how far the reader came: 19 for a file that does not open, 20 for the RIFF
    // head, 21 for "WAVE" and the format chunk's name, 22 for the format, 23 for the data. Data
    // must follow the format chunk directly, so even a well-formed fact chunk between them is
    // refused. The size 41 is one byte more than the 40 that are there.
    const row rows[] = {
        {"missing", "", 19},
        {"empty", "", 20},
        {"not RIFF", not_riff, 20},
        {"not WAVE", not_wave, 21},
        {"truncated head", good.substr(0, 14), 21},
        {"not PCM", make_wav({.data = ramp16(20, 1), .tag = 3}), 22},
        {"short format", make_wav({.data = ramp16(20, 1), .fmt_size = 12}), 22},
        {"truncated format", good.substr(0, 28), 22},
        {"fact before data", make_wav({.data = ramp16(20, 1), .before_data = fact}), 23},
        {"no data", make_wav({.no_data = true}), 23},
        {"data larger than the file", make_wav({.data = ramp16(20, 1), .data_size = 41}), 23},
        {"truncated data", good.substr(0, good.size() - 3), 23},
        {"empty data", make_wav({}), 23},
        {"format size past the file", huge_format, 23},
    };
    for (const row& r : rows) {
        const std::string name = std::string("bad/") + r.what + ".wav";
        if (std::string(r.what) != "missing")
            dir.write(name, r.bytes);
        // The reader takes the file name from the sample, so a cleared one with only its name set
        // is enough to call it without the loader.
        kx_sample sample{};
        std::strcpy(sample.file_name, name.c_str());
        EXPECT_EQ(kx_wav_read(&sample), 0) << r.what;
        EXPECT_EQ(kx_error_last_code(), r.code) << r.what;
        EXPECT_EQ(sample.data, nullptr) << r.what;
        // A refused file must be closed again at whichever step the reader gave up.
        EXPECT_EQ(kx_io_open_count(), 0) << r.what;
        // Through the loader the sample is simply absent, with "Unable to load wave" last.
        EXPECT_EQ(kx_snd_load_sample(name.c_str()), nullptr) << r.what;
        EXPECT_EQ(kx_error_last_code(), 11) << r.what;
    }
    // A format the device cannot take fails at the buffer.
    EXPECT_EQ(load("odd.wav", {.bits = 12, .data = ramp16(20, 1)}), nullptr);
    // Code 14 and not 22 shows that the reader accepted the 12-bit file and that the later step of
    // making the buffer failed.
    EXPECT_EQ(kx_error_last_code(), 14);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Sound, PlayOnceFreesItsSampleWhenItHasFinished)
{
    ASSERT_EQ(start(), 1);
    dir.write("once.wav", make_wav({.data = ramp16(441, 1)}));
    // Taken before the sample is loaded, so that the comparison at the end shows whether all of
    // its memory came back.
    const long before = kx_mem_total();
    ASSERT_EQ(kx_snd_play_once("once.wav"), 0);
    EXPECT_EQ(kx_snd_play_once_count(), 1);
    // Only the timer moves here. The device has rendered nothing, so the 10 ms sample still counts
    // as playing and must not be freed.
    plat_timer_advance(200);
    EXPECT_EQ(kx_snd_play_once_count(), 1); // still playing
    // One frame beyond the sample's 441 lets the device reach the end. The sample is released by
    // the timer that follows, not by the mixing.
    mix(441 + 1);
    plat_timer_advance(200);
    EXPECT_EQ(kx_snd_play_once_count(), 0);
    EXPECT_EQ(kx_mem_total(), before);
    // One left in the table is freed by the shutdown.
    ASSERT_EQ(kx_snd_play_once("once.wav"), 0);
    EXPECT_EQ(kx_snd_play_once("missing.wav"), 1);
}

// --- Streaming ---

TEST_F(Sound, StreamsAWavThroughItsBufferEndToEnd)
{
    ASSERT_EQ(start(), 1);
    // Longer than the buffer (1.2 s) and shorter than a chunk's worth of it.
    for (int frames : {66150, 5000}) {
        dir.write("stream.wav", make_wav({.channels = 2, .data = ramp16(frames, 2)}));
        ASSERT_EQ(kx_wav_stream_start("stream.wav"), 0);
        ASSERT_NE(kx_wav_stream_buffer(), nullptr);
        // The buffer holds 176400 * 120 / 100 = 211680 bytes, or 52920 frames, and a sixth of it
        // is 35280 bytes, or 8820 frames. The 66150 frames therefore have to wrap round the
        // buffer, while the 5000 do not fill one chunk.
        EXPECT_EQ(kx_wav_stream_chunk(), 176400u * 120 / 100 / 6);
        std::vector<std::int16_t> heard;
        // The limit of 400 steps is 4 seconds for at most 1.5 seconds of sound, so a stream that
        // never finishes fails the test and does not hang it.
        for (int step = 0; step < 400 && !kx_wav_stream_finished(); ++step) {
            const auto part = mix(441);
            heard.insert(heard.end(), part.begin(), part.end());
            plat_timer_advance(10);
        }
        ASSERT_TRUE(kx_wav_stream_finished()) << frames;
        ASSERT_GE(heard.size() / 2, std::size_t(frames));
        for (int i = 0; i < frames; ++i) {
            ASSERT_EQ(heard[2 * i], std::int16_t((1 + i) % 30000)) << frames << " frame " << i;
            ASSERT_EQ(heard[2 * i + 1], std::int16_t(-((1 + i) % 30000))) << frames << " frame " << i;
        }
        // What follows the last frame must be silence: remains of earlier sound in the buffer
        // would show up here.
        for (std::size_t i = std::size_t(frames) * 2; i < heard.size(); ++i)
            ASSERT_EQ(heard[i], 0) << frames << " after the end, at " << i;
        // Finished, the buffer is stopped: nothing more is heard.
        for (std::int16_t v : mix(44100))
            ASSERT_EQ(v, 0);
        // Each pass ends its stream before the next one writes the file anew and starts again.
        kx_wav_stream_stop();
    }
    EXPECT_EQ(kx_wav_stream_start("missing.wav"), -1);
}

TEST_F(Sound, WavReadersOfTheStreamFindFormatAndData)
{
    const std::string data = ramp16(30, 2);
    dir.write("w.wav", make_wav({.channels = 2, .rate = 22050, .data = data, .fmt_size = 18}));
    std::uint32_t size = 0;
    dsnd_wave_format* format = nullptr;
    std::uint8_t* bytes = nullptr;
    ASSERT_EQ(kx_wav_load("w.wav", &size, &format, &bytes), 0);
    ASSERT_EQ(size, data.size());
    EXPECT_EQ(std::memcmp(bytes, data.data(), size), 0);
    EXPECT_EQ(format->samples_per_sec, 22050u);
    EXPECT_EQ(format->channels, 2);
    // The loader allocates the data and the format as two blocks, and the caller frees both.
    kx_mem_free(bytes);
    kx_mem_free(format);

    dir.write("n.wav", "RIFF\x04\0\0\0AVI ");
    EXPECT_NE(kx_wav_load("n.wav", &size, &format, &bytes), 0);
    // Both pointers still held the freed blocks of the first load, so null here shows that a
    // failed load clears its outputs.
    EXPECT_EQ(format, nullptr);
    EXPECT_EQ(bytes, nullptr);
    std::string big = make_wav({.data = data, .data_size = 1000});
    dir.write("big.wav", big);
    // The header claims 1000 bytes where only 120 follow, and the load fails without handing out a
    // shortened block.
    EXPECT_NE(kx_wav_load("big.wav", &size, &format, &bytes), 0);
    EXPECT_EQ(bytes, nullptr);
}

// --- The music mixer itself behind the ring ---

std::string music_module()
{
    s3m::Song song;
    song.version = 0x1420;
    song.use_channels(2);
    // 255 marks the end of the order list, so the song consists of pattern 0 alone.
    song.orders = {0, 255};
    s3m::Sample tone;
    tone.data = s3m::sine_cycle(64, 20000);
    // The loop covers the whole cycle of 64 samples, so a note sounds on until the next one on its
    // channel.
    tone.loop = true;
    tone.loop_end = 64;
    song.samples.push_back(tone);
    song.patterns.resize(1);
    // A note on every fourth row, in turn on channels 0 and 1: row 0 has note 0 on channel 0, row
    // 4 note 1 on channel 1. After twelve notes, at row 48, the scale starts again.
    for (int r = 0; r < 64; r += 4)
        song.patterns[0].at(r, r / 4 % 2) = {s3m::note(4, r / 4 % 12), 1, 48, s3m::NO_COMMAND, 0};
    const auto bytes = s3m::write(song);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(Sound, MusicMixerFillsTheRingAndLeavesNothingBehind)
{
    kx_snd_set_mixer(&kx_snd_qmx_mixer);
    ASSERT_EQ(start(), 1);
    // Written with a slash and loaded with a backslash, so the loader has to accept the game's
    // backslash names on this platform too.
    dir.write("SND/1.S3M", music_module());
    qmx_module* song = kx_mus_load("SND\\1.S3M");
    ASSERT_NE(song, nullptr);
    kx_snd_wndproc(window, PLAT_WM_ACTIVATE, PLAT_WA_ACTIVE, 0);
    ASSERT_EQ(kx_mus_start(song), 1);
    int peak = 0;
    // One second in steps of 10 ms. Here the refill is called directly after each step, with no
    // timer in between.
    for (int step = 0; step < 100; ++step) {
        for (std::int16_t v : mix(441))
            peak = std::max(peak, std::abs(int(v)));
        EXPECT_EQ(kx_mus_update(song), 1);
    }
    EXPECT_GT(peak, 500) << "the module is heard";
    // Both settings are changed while the song is still playing, so they have to reach a mixer
    // that is at work.
    kx_snd_set_quality(8);
    kx_snd_set_music_volume(40);
    ASSERT_EQ(kx_mus_stop(song), 1);
    for (std::int16_t v : mix(4410))
        ASSERT_EQ(v, 0);
    // A song the mixer cannot activate does not play, and says so.
    qmx_pool_fail_after(0);
    EXPECT_EQ(kx_mus_start(song), 0);
    // The failure is lifted before the next load; otherwise the bad file could be refused for lack
    // of memory and not for its content.
    qmx_pool_fail_after(-1);
    EXPECT_EQ(kx_snd_music_playing(), 0);
    // A song whose last start failed is still loaded and has to be freed like any other.
    EXPECT_EQ(kx_mus_free(song), 1);
    // A file that is no module is refused with the loader's box.
    dir.write("SND/BAD.S3M", "not a module at all");
    EXPECT_EQ(kx_mus_load("SND\\BAD.S3M"), nullptr);
    EXPECT_EQ(boxes.boxes.back().text, "Could not load SND\\BAD.S3M");
    EXPECT_EQ(kx_snd_shutdown(), 1);
    // The refused file has already put up a box, so the list is searched for this one text. It
    // would appear if the failed start or the refused load had left blocks in the pool.
    for (const auto& box : boxes.boxes)
        EXPECT_NE(box.text, "Not all memory was freed.");
}

} // namespace
