// Tests of the layer's sound: locks, cursors, looping, volume, formats and rates, mixing by hand, the device.
#include "dx_sound.h"
#include "win_queue.h"
#include "win_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Most tests here drive the sound layer by hand: the fixture opens it in manual mode, so cursors
// and samples move only when a test calls mix, and the results can be compared number by number.
// The fixture's helpers make a buffer, fill it through a lock and read back its cursor and status.
// The set-up order matters, as buffers need a cooperative level and the primary format needs the
// priority one. The last test leaves manual mode and lets a real SDL device pull the sound on its
// own thread.
plat_lresult proc(plat_window* w, unsigned m, plat_wparam wp, plat_lparam lp)
{
    return plat_def_window_proc(w, m, wp, lp);
}

plat_window* test_window()
{
    // The process id keeps the class name distinct between test processes running at the same
    // time.
    static std::string name = "sound-test-" + std::to_string(getpid());
    static bool registered = false;
    // The flag takes the result of the registration, so a failed one is tried again for the next
    // test.
    if (!registered) {
        plat_window_class c{0, proc, name.c_str(), nullptr};
        registered = plat_register_class(&c);
    }
    return plat_create_window(name.c_str(), "sound", PLAT_WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr, nullptr);
}

dsnd_wave_format pcm(std::uint32_t rate, int channels, int bits)
{
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    return {DSND_FORMAT_PCM, static_cast<std::uint16_t>(channels), rate, rate * align,
            align,           static_cast<std::uint16_t>(bits),     0};
}

// A device stepped by hand, with a priority level and a 44100 Hz stereo output.
class Sound : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = test_window();
        ASSERT_NE(window, nullptr);
        // Must come before dsnd_create, which looks at the switch once.
        dsnd_test_set_manual(true);
        ASSERT_EQ(dsnd_create(&ds), DSND_OK);
        ASSERT_EQ(dsnd_set_cooperative_level(ds, window, DSND_SCL_PRIORITY), DSND_OK);
        dsnd_buffer_desc d{DSND_BCAPS_PRIMARYBUFFER, 0, nullptr};
        ASSERT_EQ(dsnd_create_buffer(ds, &d, &primary), DSND_OK);
        const dsnd_wave_format f = pcm(44100, 2, 16);
        ASSERT_EQ(dsnd_buffer_set_format(primary, &f), DSND_OK);
    }
    void TearDown() override
    {
        // A test that released the device itself sets ds to null. Otherwise this must be the last
        // reference, so a stray one fails the test here.
        if (ds) {
            EXPECT_EQ(dsnd_release(ds), 0);
        }
        // These switches are globals that outlive the device, and one left set would change the
        // tests that follow.
        dsnd_test_set_manual(false);
        dsnd_test_set_caps(0);
        dsnd_test_set_max_primary_rate(0);
        plat_destroy_window(window);
        plat_flush_messages();
    }

    // Volume control is on by default because dsnd_buffer_set_volume refuses buffers made without
    // it. The format is copied at creation, so a temporary will do.
    dsnd_buffer* make(const dsnd_wave_format& f, std::uint32_t bytes, unsigned flags = DSND_BCAPS_CTRLVOLUME)
    {
        dsnd_buffer_desc d{flags, bytes, &f};
        dsnd_buffer* b = nullptr;
        EXPECT_EQ(dsnd_create_buffer(ds, &d, &b), DSND_OK);
        return b;
    }
    // Writes `bytes` at offset 0 through a lock.
    static void write(dsnd_buffer* b, const void* bytes, std::uint32_t n)
    {
        void *p1, *p2;
        std::uint32_t n1, n2;
        ASSERT_EQ(dsnd_buffer_lock(b, 0, n, &p1, &n1, &p2, &n2, 0), DSND_OK);
        std::memcpy(p1, bytes, n1);
        // A range from offset 0 that fits the buffer cannot wrap, so p2 is null here and its byte
        // count has to be 0.
        ASSERT_EQ(dsnd_buffer_unlock(b, p1, n1, p2, 0), DSND_OK);
    }
    // A 16-bit buffer holding these samples (interleaved when stereo).
    dsnd_buffer* samples16(std::uint32_t rate, int channels, const std::vector<std::int16_t>& s)
    {
        dsnd_buffer* b = make(pcm(rate, channels, 16), static_cast<std::uint32_t>(s.size() * 2));
        write(b, s.data(), static_cast<std::uint32_t>(s.size() * 2));
        return b;
    }
    // The channel count has to match the current output format: the mixer writes by its own count,
    // and too small a vector would be overrun.
    static std::vector<std::int16_t> mix(int frames, int channels = 2)
    {
        // Filled with a value the tests do not expect, so that samples the mixer failed to write
        // stand out.
        std::vector<std::int16_t> out(std::size_t(frames) * channels, 12345);
        EXPECT_EQ(dsnd_mix(out.data(), frames), frames);
        return out;
    }
    static std::uint32_t play_cursor(dsnd_buffer* b)
    {
        std::uint32_t play = 0, wr = 0;
        EXPECT_EQ(dsnd_buffer_get_current_position(b, &play, &wr), DSND_OK);
        return play;
    }
    static unsigned status(dsnd_buffer* b)
    {
        // Outside anything the three status bits can make, which is at most 7.
        unsigned s = 99;
        EXPECT_EQ(dsnd_buffer_get_status(b, &s), DSND_OK);
        return s;
    }

    plat_window* window = nullptr;
    dsnd_object* ds = nullptr;
    dsnd_buffer* primary = nullptr;
};

TEST_F(Sound, LockGivesTwoRegionsWhenItWraps)
{
    dsnd_buffer* b = make(pcm(22050, 1, 16), 1000);
    void *p1, *p2;
    std::uint32_t n1, n2;
    // 900 + 200 runs 100 bytes past the end of 1000, so both parts are 100 long.
    ASSERT_EQ(dsnd_buffer_lock(b, 900, 200, &p1, &n1, &p2, &n2, 0), DSND_OK);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(n2, 100u);
    ASSERT_NE(p2, nullptr);
    std::memset(p1, 0x11, n1);
    std::memset(p2, 0x22, n2);
    // The refusal comes before any output is written, so p1 and p2 still hold the first lock's
    // pointers for the unlock below.
    EXPECT_EQ(dsnd_buffer_lock(b, 0, 4, &p1, &n1, &p2, &n2, 0), DSND_ERR_INVALIDCALL); // one lock at a time
    ASSERT_EQ(dsnd_buffer_unlock(b, p1, 100, p2, 100), DSND_OK);
    // The first unlock ended the lock, so even the same arguments are now refused.
    EXPECT_EQ(dsnd_buffer_unlock(b, p1, 100, p2, 100), DSND_ERR_INVALIDCALL);

    // The whole buffer reads back what went in: its end from part 1, its start from part 2.
    ASSERT_EQ(dsnd_buffer_lock(b, 0, 0, &p1, &n1, &p2, &n2, DSND_LOCK_ENTIREBUFFER), DSND_OK);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(p2, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(p1);
    EXPECT_EQ(bytes[0], 0x22);
    EXPECT_EQ(bytes[99], 0x22);
    // Bytes 100 to 899 were outside both parts and still hold the 16-bit silence they were created
    // with.
    EXPECT_EQ(bytes[100], 0x00);
    EXPECT_EQ(bytes[899], 0x00);
    EXPECT_EQ(bytes[900], 0x11);
    EXPECT_EQ(bytes[999], 0x11);
    // Writing less than was locked keeps the rest.
    std::memset(p1, 0x33, 1000);
    // All 1000 bytes of the copy were overwritten, but only the 10 claimed here go back.
    ASSERT_EQ(dsnd_buffer_unlock(b, p1, 10, nullptr, 0), DSND_OK);
    ASSERT_EQ(dsnd_buffer_lock(b, 8, 4, &p1, &n1, nullptr, nullptr, 0), DSND_OK);
    // The lock starts at byte 8, so index 1 is byte 9, the last one taken back, and index 2 is
    // byte 10, still from the earlier write.
    EXPECT_EQ(static_cast<const std::uint8_t*>(p1)[1], 0x33);
    EXPECT_EQ(static_cast<const std::uint8_t*>(p1)[2], 0x22);
    // Claiming 0 bytes ends a lock without changing the buffer.
    ASSERT_EQ(dsnd_buffer_unlock(b, p1, 0, nullptr, 0), DSND_OK);

    // Without a second pointer only part 1 is locked.
    ASSERT_EQ(dsnd_buffer_lock(b, 990, 20, &p1, &n1, nullptr, nullptr, 0), DSND_OK);
    // Only 10 bytes remain after offset 990; with no place for part 2 the other 10 are dropped,
    // and the call still succeeds.
    EXPECT_EQ(n1, 10u);
    ASSERT_EQ(dsnd_buffer_unlock(b, p1, 10, nullptr, 0), DSND_OK);
}

TEST_F(Sound, LockRefusesBadRanges)
{
    dsnd_buffer* b = make(pcm(22050, 1, 16), 1000);
    void *p1, *p2;
    std::uint32_t n1, n2;
    struct Case {
        std::uint32_t offset, bytes;
    } cases[] = {{1000, 4}, {0, 0}, {0, 1001}, {5000, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(dsnd_buffer_lock(b, c.offset, c.bytes, &p1, &n1, &p2, &n2, 0), DSND_ERR_INVALIDPARAM)
            << c.offset << " " << c.bytes;
    ASSERT_EQ(dsnd_buffer_lock(b, 0, 100, &p1, &n1, &p2, &n2, 0), DSND_OK);
    // Too many bytes, then a pointer that is not the one given. Neither ends the lock, which is
    // why the correct unlock after them succeeds.
    EXPECT_EQ(dsnd_buffer_unlock(b, p1, 101, nullptr, 0), DSND_ERR_INVALIDPARAM);
    EXPECT_EQ(dsnd_buffer_unlock(b, static_cast<std::uint8_t*>(p1) + 1, 10, nullptr, 0), DSND_ERR_INVALIDPARAM);
    EXPECT_EQ(dsnd_buffer_unlock(b, p1, 100, nullptr, 0), DSND_OK);
    EXPECT_EQ(dsnd_buffer_lock(primary, 0, 4, &p1, &n1, &p2, &n2, 0), DSND_ERR_INVALIDCALL);
}

TEST_F(Sound, CursorsFollowTheMixedFrames)
{
    dsnd_buffer* b = make(pcm(44100, 1, 16), 88200); // one second
    std::uint32_t play, wr;
    ASSERT_EQ(dsnd_buffer_play(b, DSND_PLAY_LOOPING), DSND_OK);
    // 441 frames at equal rates move the cursor by 441 frames of 2 bytes, 882 bytes.
    mix(441);
    ASSERT_EQ(dsnd_buffer_get_current_position(b, &play, &wr), DSND_OK);
    EXPECT_EQ(play, 882u);
    EXPECT_EQ(wr, 882u + 882u); // 10 ms ahead while playing

    // A lock from the write cursor starts there.
    void *p1, *p2;
    std::uint32_t n1, n2;
    // The offset 0 is ignored because of the flag: the lock starts at byte 1764, which is frame
    // 882.
    ASSERT_EQ(dsnd_buffer_lock(b, 0, 10, &p1, &n1, &p2, &n2, DSND_LOCK_FROMWRITECURSOR), DSND_OK);
    std::memset(p1, 0x7F, n1);
    ASSERT_EQ(dsnd_buffer_unlock(b, p1, n1, nullptr, 0), DSND_OK);
    // The first 441 frames are already played, so another 441 bring the cursor to frame 882, and
    // the next mixed frame is the one just written.
    mix(441);
    const auto out = mix(1);
    EXPECT_EQ(out[0], 0x7F7F);

    // Near the end the write cursor wraps; stopped, it is the play cursor.
    ASSERT_EQ(dsnd_buffer_set_current_position(b, 88200 - 2), DSND_OK);
    ASSERT_EQ(dsnd_buffer_get_current_position(b, &play, &wr), DSND_OK);
    EXPECT_EQ(play, 88198u);
    // Frame 44099 plus 441 is 44540, which wraps at 44100 to frame 440, byte 880.
    EXPECT_EQ(wr, 880u);
    ASSERT_EQ(dsnd_buffer_stop(b), DSND_OK);
    ASSERT_EQ(dsnd_buffer_get_current_position(b, &play, &wr), DSND_OK);
    EXPECT_EQ(wr, play);
    EXPECT_EQ(dsnd_buffer_set_current_position(b, 3), DSND_OK); // rounded down to the frame
    EXPECT_EQ(play_cursor(b), 2u);
    // The offset equal to the size is already out of range, also for a stopped buffer.
    EXPECT_EQ(dsnd_buffer_set_current_position(b, 88200), DSND_ERR_INVALIDPARAM);
}

TEST_F(Sound, OneShotStopsAtItsEndLoopingWraps)
{
    // The samples run from 100 to 199, so none can be mistaken for silence and each value tells
    // its frame.
    std::vector<std::int16_t> s(100);
    for (int i = 0; i < 100; ++i)
        s[std::size_t(i)] = static_cast<std::int16_t>(100 + i);
    dsnd_buffer* once = samples16(44100, 1, s);
    ASSERT_EQ(dsnd_buffer_play(once, 0), DSND_OK);
    EXPECT_EQ(status(once), unsigned(DSND_STATUS_PLAYING));
    auto out = mix(150);
    // The output is stereo, so frame 99 has its left side at index 198. Frame 100 is the first
    // after the end and must be silent.
    EXPECT_EQ(out[2 * 99], 199);
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_EQ(out[2 * 149 + 1], 0);
    EXPECT_EQ(status(once), 0u);
    EXPECT_EQ(play_cursor(once), 0u);
    ASSERT_EQ(dsnd_buffer_release(once), 0);

    dsnd_buffer* loop = samples16(44100, 1, s);
    ASSERT_EQ(dsnd_buffer_play(loop, DSND_PLAY_LOOPING), DSND_OK);
    EXPECT_EQ(status(loop), unsigned(DSND_STATUS_PLAYING | DSND_STATUS_LOOPING));
    out = mix(150);
    // Frame 100 is the first sample again, and frame 149 is sample 49, which holds 149.
    EXPECT_EQ(out[2 * 100], 100);
    EXPECT_EQ(out[2 * 149], 149);
    EXPECT_EQ(status(loop), unsigned(DSND_STATUS_PLAYING | DSND_STATUS_LOOPING));
    EXPECT_EQ(play_cursor(loop), 100u); // frame 50
}

TEST_F(Sound, StopKeepsTheCursorAndPlayGoesOn)
{
    std::vector<std::int16_t> s(100);
    for (int i = 0; i < 100; ++i)
        s[std::size_t(i)] = static_cast<std::int16_t>(i + 1);
    dsnd_buffer* b = samples16(44100, 1, s);
    ASSERT_EQ(dsnd_buffer_play(b, 0), DSND_OK);
    mix(10);
    ASSERT_EQ(dsnd_buffer_stop(b), DSND_OK);
    EXPECT_EQ(status(b), 0u);
    // A stopped buffer adds nothing to the mix and its cursor stays at frame 10, byte 20.
    auto out = mix(10);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(play_cursor(b), 20u);
    ASSERT_EQ(dsnd_buffer_play(b, 0), DSND_OK);
    out = mix(1);
    // Sample 10 holds 11: playing goes on with the first frame not yet heard.
    EXPECT_EQ(out[0], 11);
    // Moving the cursor of a playing buffer counts from the next mixed frame.
    ASSERT_EQ(dsnd_buffer_set_current_position(b, 0), DSND_OK);
    out = mix(1);
    EXPECT_EQ(out[0], 1);
}

TEST_F(Sound, VolumeInHundredthsOfADecibel)
{
    dsnd_buffer* b = samples16(44100, 1, std::vector<std::int16_t>(64, 16000));
    ASSERT_EQ(dsnd_buffer_play(b, DSND_PLAY_LOOPING), DSND_OK);
    struct Case {
        std::int32_t volume;
        // The scale is 10^(volume/2000): -600 gives about 0.501, so 16000 becomes 8019 and needs
        // the wider tolerance around 8000, while -2000 is a tenth.
        int expected, tolerance;
    } cases[] = {{0, 16000, 0}, {-600, 8000, 80}, {-2000, 1600, 2}, {-10000, 0, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(dsnd_buffer_set_volume(b, c.volume), DSND_OK);
        std::int32_t got = 1;
        ASSERT_EQ(dsnd_buffer_get_volume(b, &got), DSND_OK);
        EXPECT_EQ(got, c.volume);
        const auto out = mix(4);
        EXPECT_NEAR(out[0], c.expected, c.tolerance) << c.volume;
        // A mono buffer must reach both sides at the same level.
        EXPECT_EQ(out[0], out[1]);
    }
    EXPECT_EQ(dsnd_buffer_set_volume(b, 1), DSND_ERR_INVALIDPARAM);
    EXPECT_EQ(dsnd_buffer_set_volume(b, -10001), DSND_ERR_INVALIDPARAM);
    // Made without the volume flag, so even a volume inside the range is refused.
    dsnd_buffer* fixed = make(pcm(44100, 1, 16), 64, DSND_BCAPS_STATIC);
    EXPECT_EQ(dsnd_buffer_set_volume(fixed, -100), DSND_ERR_CONTROLUNAVAIL);
}

TEST_F(Sound, TwoBuffersAddUpAndClip)
{
    struct Case {
        std::int16_t a, b;
        // The sums 40000 and -40000 do not fit 16 bits and must stop at the limits instead of
        // wrapping round.
        int sum;
    } cases[] = {{10000, -3000, 7000}, {20000, 20000, 32767}, {-20000, -20000, -32768}};
    for (const Case& c : cases) {
        dsnd_buffer* x = samples16(44100, 1, std::vector<std::int16_t>(16, c.a));
        dsnd_buffer* y = samples16(44100, 1, std::vector<std::int16_t>(16, c.b));
        ASSERT_EQ(dsnd_buffer_play(x, DSND_PLAY_LOOPING), DSND_OK);
        ASSERT_EQ(dsnd_buffer_play(y, DSND_PLAY_LOOPING), DSND_OK);
        const auto out = mix(8);
        EXPECT_EQ(out[6], c.sum);
        EXPECT_EQ(out[7], c.sum);
        // Both loop without end, so keeping them would add their samples to the next case.
        dsnd_buffer_release(x);
        dsnd_buffer_release(y);
    }
}

TEST_F(Sound, SampleFormatsAndChannels)
{
    // 8-bit unsigned, 128 is silence.
    dsnd_buffer* u8 = make(pcm(44100, 2, 8), 4);
    // Two stereo frames. Each byte becomes (value - 128) * 256: 0xC0 gives 64 * 256 = 16384, and
    // 0x00 the lowest level, -32768.
    const std::uint8_t bytes[4] = {0xC0, 0x00, 0x80, 0xFF};
    write(u8, bytes, 4);
    ASSERT_EQ(dsnd_buffer_play(u8, 0), DSND_OK);
    // Exactly the length of the one-shot buffer: it stops here and stays out of the mixes below.
    auto out = mix(2);
    EXPECT_EQ(out[0], 16384);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 127 * 256);
    // A new 8-bit buffer is silent.
    dsnd_buffer* quiet = make(pcm(44100, 1, 8), 8);
    ASSERT_EQ(dsnd_buffer_play(quiet, 0), DSND_OK);
    out = mix(2);
    EXPECT_EQ(out[0], 0);

    // 16-bit stereo keeps its sides; mono output averages them.
    dsnd_buffer* st = samples16(44100, 2, {1000, -3000, 1000, -3000});
    ASSERT_EQ(dsnd_buffer_play(st, DSND_PLAY_LOOPING), DSND_OK);
    out = mix(1);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], -3000);
    const dsnd_wave_format mono = pcm(44100, 1, 16);
    // In manual mode no SDL device has to follow, so the new format holds from the next mix even
    // though the primary is stopped.
    ASSERT_EQ(dsnd_buffer_set_format(primary, &mono), DSND_OK);
    out = mix(1, 1);
    // (1000 - 3000) / 2.
    EXPECT_EQ(out[0], -1000);
}

TEST_F(Sound, RatesAreConvertedToTheOutput)
{
    // 22050 Hz at a 44100 Hz output: every other frame lies halfway between two samples.
    dsnd_buffer* half = samples16(22050, 1, {0, 1000, 2000, 3000});
    ASSERT_EQ(dsnd_buffer_play(half, 0), DSND_OK);
    auto out = mix(8);
    // The cursor moves half a frame at a time. The last value lies at 3.5, where a one-shot has no
    // next sample to blend with, so 3000 is held.
    const int expected[8] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[std::size_t(2 * i)], expected[i]) << i;
    EXPECT_EQ(status(half), 0u);

    // 88200 Hz takes every other sample; at 11025 Hz out, 44100 Hz takes every fourth.
    dsnd_buffer* dbl = samples16(88200, 1, {10, 20, 30, 40, 50, 60});
    // The step is 2.0 frames, so three output frames read samples 0, 2 and 4 and use up all six.
    ASSERT_EQ(dsnd_buffer_play(dbl, 0), DSND_OK);
    out = mix(3);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[2], 30);
    EXPECT_EQ(out[4], 50);
    // The output slows to 11025 Hz, a step of 4.0 for a 44100 Hz buffer: samples 0 and 4 are
    // heard, and the cursor then reaches the end at 8.
    const dsnd_wave_format slow = pcm(11025, 2, 16);
    ASSERT_EQ(dsnd_buffer_set_format(primary, &slow), DSND_OK);
    dsnd_buffer* quad = samples16(44100, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(dsnd_buffer_play(quad, 0), DSND_OK);
    out = mix(2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 5);
    EXPECT_EQ(play_cursor(quad), 0u); // ended, back at its start
}

TEST_F(Sound, ReferenceCounts)
{
    dsnd_buffer* b = make(pcm(22050, 1, 8), 100);
    EXPECT_EQ(dsnd_buffer_add_ref(b), 2);
    EXPECT_EQ(dsnd_buffer_release(b), 1);
    EXPECT_EQ(dsnd_buffer_release(b), 0);

    // The primary buffer is one: asking again adds a reference.
    dsnd_buffer_desc d{DSND_BCAPS_PRIMARYBUFFER, 0, nullptr};
    dsnd_buffer* again = nullptr;
    ASSERT_EQ(dsnd_create_buffer(ds, &d, &again), DSND_OK);
    EXPECT_EQ(again, primary);
    // One reference is left, the one the fixture took in SetUp.
    EXPECT_EQ(dsnd_buffer_release(again), 1);

    // One device at a time; its last release frees whatever buffers are left (the leak check sees it).
    dsnd_object* second = nullptr;
    EXPECT_EQ(dsnd_create(&second), DSND_ERR_ALLOCATED);
    // The refused second create must not have touched the count, which goes from 1 to 2 here.
    EXPECT_EQ(dsnd_add_ref(ds), 2);
    EXPECT_EQ(dsnd_release(ds), 1);
    // Left unreleased on purpose: the device's last release has to free it.
    make(pcm(22050, 2, 16), 4000);
    EXPECT_EQ(dsnd_release(ds), 0);
    // Tells TearDown that there is no device left to release.
    ds = nullptr;
    std::int16_t out[2];
    EXPECT_EQ(dsnd_mix(out, 1), 0);
    EXPECT_FALSE(dsnd_output_format(nullptr, nullptr));
}

TEST_F(Sound, FormatsAndLevelsAreChecked)
{
    struct Case {
        dsnd_wave_format f;
        int result;
    } cases[] = {
        {pcm(22050, 3, 16), DSND_ERR_BADFORMAT},
        {pcm(22050, 1, 12), DSND_ERR_BADFORMAT},
        {pcm(50, 1, 16), DSND_ERR_BADFORMAT},
        {{2, 1, 22050, 44100, 2, 16, 0}, DSND_ERR_BADFORMAT},
        {{1, 2, 22050, 44100, 2, 16, 0}, DSND_ERR_BADFORMAT}, // block alignment of mono
        {pcm(7350, 2, 8), DSND_OK},
    };
    for (const Case& c : cases) {
        dsnd_buffer_desc d{0, 400, &c.f};
        dsnd_buffer* b = nullptr;
        EXPECT_EQ(dsnd_create_buffer(ds, &d, &b), c.result) << c.f.channels << " " << c.f.bits_per_sample;
        // A refused create must also set the pointer to null, not only return an error.
        EXPECT_EQ(b != nullptr, c.result == DSND_OK);
        dsnd_wave_format back{};
        if (b) {
            ASSERT_EQ(dsnd_buffer_get_format(b, &back), DSND_OK);
            // The byte rate is computed by the layer: 7350 frames of 2 bytes for 8-bit stereo.
            EXPECT_EQ(back.avg_bytes_per_sec, 7350u * 2);
        }
    }
    const dsnd_wave_format ok = pcm(22050, 1, 16);
    // The format is fine, but 2 bytes are below the smallest buffer size of 4.
    dsnd_buffer_desc tiny{0, 2, &ok};
    dsnd_buffer* b = nullptr;
    EXPECT_EQ(dsnd_create_buffer(ds, &tiny, &b), DSND_ERR_INVALIDPARAM);
    // The primary buffer takes its size from nowhere, so one given here is an error.
    dsnd_buffer_desc odd_primary{DSND_BCAPS_PRIMARYBUFFER, 100, nullptr};
    EXPECT_EQ(dsnd_create_buffer(ds, &odd_primary, &b), DSND_ERR_INVALIDPARAM);
    EXPECT_EQ(dsnd_buffer_set_format(make(ok, 100), &ok), DSND_ERR_INVALIDCALL);

    // The primary format needs the priority level, and the device's caps and rates.
    ASSERT_EQ(dsnd_set_cooperative_level(ds, window, DSND_SCL_NORMAL), DSND_OK);
    EXPECT_EQ(dsnd_buffer_set_format(primary, &ok), DSND_ERR_PRIOLEVELNEEDED);
    ASSERT_EQ(dsnd_set_cooperative_level(ds, window, DSND_SCL_PRIORITY), DSND_OK);
    dsnd_test_set_max_primary_rate(22050);
    const dsnd_wave_format fast = pcm(44100, 2, 16);
    EXPECT_EQ(dsnd_buffer_set_format(primary, &fast), DSND_ERR_BADFORMAT);
    // The limit itself is allowed: only rates above 22050 are refused.
    EXPECT_EQ(dsnd_buffer_set_format(primary, &ok), DSND_OK);
    dsnd_wave_format out{};
    ASSERT_EQ(dsnd_buffer_get_format(primary, &out), DSND_OK);
    EXPECT_EQ(out.samples_per_sec, 22050u);
    EXPECT_EQ(out.channels, 1);
    EXPECT_EQ(out.bits_per_sample, 16);
    EXPECT_EQ(dsnd_set_cooperative_level(ds, nullptr, DSND_SCL_PRIORITY), DSND_ERR_INVALIDPARAM);
}

TEST_F(Sound, CapsShapeThePrimaryFormats)
{
    // Capabilities are fixed when the device is created, so the fixture's device has to go before
    // new ones can apply. Its primary buffer goes with it.
    ASSERT_EQ(dsnd_release(ds), 0);
    dsnd_test_set_caps(DSND_CAPS_PRIMARYMONO | DSND_CAPS_PRIMARY8BIT);
    ASSERT_EQ(dsnd_create(&ds), DSND_OK);
    dsnd_caps caps{};
    ASSERT_EQ(dsnd_get_caps(ds, &caps), DSND_OK);
    EXPECT_EQ(caps.flags, unsigned(DSND_CAPS_PRIMARYMONO | DSND_CAPS_PRIMARY8BIT));
    // No buffer before a cooperative level.
    dsnd_buffer_desc d{DSND_BCAPS_PRIMARYBUFFER, 0, nullptr};
    EXPECT_EQ(dsnd_create_buffer(ds, &d, &primary), DSND_ERR_PRIOLEVELNEEDED);
    ASSERT_EQ(dsnd_set_cooperative_level(ds, window, DSND_SCL_PRIORITY), DSND_OK);
    ASSERT_EQ(dsnd_create_buffer(ds, &d, &primary), DSND_OK);
    const dsnd_wave_format stereo16 = pcm(22050, 2, 16), mono8 = pcm(22050, 1, 8);
    // Both of its properties are outside the caps, which allow mono and 8 bits only.
    EXPECT_EQ(dsnd_buffer_set_format(primary, &stereo16), DSND_ERR_BADFORMAT);
    EXPECT_EQ(dsnd_buffer_set_format(primary, &mono8), DSND_OK);
}

TEST_F(Sound, LostBuffersRefuseUntilRestored)
{
    dsnd_buffer* b = samples16(44100, 1, std::vector<std::int16_t>(32, 5000));
    ASSERT_EQ(dsnd_buffer_play(b, DSND_PLAY_LOOPING), DSND_OK);
    dsnd_test_lose_buffers();
    // Losing a buffer also stops it, so the playing and looping bits are gone.
    EXPECT_EQ(status(b), unsigned(DSND_STATUS_BUFFERLOST));
    void *p1, *p2;
    std::uint32_t n1, n2;
    EXPECT_EQ(dsnd_buffer_lock(b, 0, 4, &p1, &n1, &p2, &n2, 0), DSND_ERR_BUFFERLOST);
    EXPECT_EQ(dsnd_buffer_play(b, 0), DSND_ERR_BUFFERLOST);
    // The mixer must stay silent for a lost buffer though its samples were not cleared yet;
    // restoring does that.
    EXPECT_EQ(mix(1)[0], 0);
    ASSERT_EQ(dsnd_buffer_restore(b), DSND_OK);
    EXPECT_EQ(status(b), 0u);
    ASSERT_EQ(dsnd_buffer_play(b, DSND_PLAY_LOOPING), DSND_OK);
    EXPECT_EQ(mix(1)[0], 0); // the contents went with the loss
}

// The real device, under whatever driver the run sets (dummy in the test build).
TEST(SoundDevice, RunsOnItsOwnAndFailsWithoutADriver)
{
    plat_window* window = test_window();
    ASSERT_NE(window, nullptr);
    dsnd_object* ds = nullptr;
    ASSERT_EQ(dsnd_create(&ds), DSND_OK);
    ASSERT_EQ(dsnd_set_cooperative_level(ds, window, DSND_SCL_PRIORITY), DSND_OK);
    dsnd_buffer_desc pd{DSND_BCAPS_PRIMARYBUFFER, 0, nullptr};
    dsnd_buffer* primary = nullptr;
    ASSERT_EQ(dsnd_create_buffer(ds, &pd, &primary), DSND_OK);
    const dsnd_wave_format f22 = pcm(22050, 2, 16);
    const dsnd_wave_format f11 = pcm(11025, 1, 16);
    // Two formats are set while the primary is stopped: both are accepted and remembered, but the
    // SDL device is not reopened for them.
    ASSERT_EQ(dsnd_buffer_set_format(primary, &f11), DSND_OK);
    ASSERT_EQ(dsnd_buffer_set_format(primary, &f22), DSND_OK);
    std::uint32_t rate = 0;
    int channels = 0;
    ASSERT_TRUE(dsnd_output_format(&rate, &channels));
    EXPECT_EQ(rate, 44100u); // a stopped primary leaves the device as it is
    ASSERT_EQ(dsnd_buffer_play(primary, DSND_PLAY_LOOPING), DSND_OK);
    ASSERT_TRUE(dsnd_output_format(&rate, &channels));
    EXPECT_EQ(rate, 22050u); // playing, it takes the last format given
    EXPECT_EQ(channels, 2);
    dsnd_wave_format now{};
    ASSERT_EQ(dsnd_buffer_get_format(primary, &now), DSND_OK);
    EXPECT_EQ(now.samples_per_sec, 22050u);
    const dsnd_wave_format mono = pcm(22050, 1, 16);
    ASSERT_EQ(dsnd_buffer_set_format(primary, &mono), DSND_OK); // reopens the playing device
    ASSERT_TRUE(dsnd_output_format(&rate, &channels));
    EXPECT_EQ(channels, 1);
    const dsnd_wave_format f = pcm(22050, 1, 16);
    dsnd_buffer_desc d{DSND_BCAPS_CTRLVOLUME, 44100, &f};
    dsnd_buffer* b = nullptr;
    // 44100 bytes of 16-bit mono at 22050 Hz are one second, played as a loop.
    ASSERT_EQ(dsnd_create_buffer(ds, &d, &b), DSND_OK);
    ASSERT_EQ(dsnd_buffer_play(b, DSND_PLAY_LOOPING), DSND_OK);
    std::uint32_t play = 0;
    // The cursor is moved by SDL's thread at its own pace, so the test polls for up to 3 seconds
    // and goes on as soon as it has moved.
    for (int i = 0; i < 300 && play == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(dsnd_buffer_get_current_position(b, &play, nullptr), DSND_OK);
    }
    EXPECT_GT(play, 0u);
    // Closes everything although both buffers are still referenced. It also stops SDL's audio, so
    // the create below has to start a driver anew.
    EXPECT_EQ(dsnd_release(ds), 0);

    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied, because changing the variable may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(dsnd_create(&ds), DSND_ERR_NODRIVER);
    // ds still held the released device before this call; the failed create must have cleared it.
    EXPECT_EQ(ds, nullptr);
    // Puts the environment back, removing the variable if it was not set before, so later tests
    // get the driver the run asked for.
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    plat_destroy_window(window);
    plat_flush_messages();
}

} // namespace
