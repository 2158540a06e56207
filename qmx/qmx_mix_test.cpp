// Tests of the output converters, the voice mixing and interpolation grades, and the mix schedule.
#include "qmx_test_support.h"

#include <cmath>
#include <cstring>
#include <numeric>
#include <set>

namespace {

using qmx_mix_test = qmx_test;

std::vector<std::uint8_t> convert(int index, std::vector<std::int32_t> bus)
{
    const int shift = (index & 1) + ((index >> 1) & 1);
    std::vector<std::uint8_t> out((bus.size() / 2) << shift, 0xEE);
    qmx::convert_table[index](std::uint32_t(bus.size() / 2), bus.data(), out.data());
    return out;
}

TEST(qmx_convert, byte_examples_of_every_format)
{
    struct example {
        int index;
        std::vector<std::int32_t> bus;
        std::vector<std::uint8_t> bytes;
    };
    const example examples[] = {
        {7, {0x7FFFFF, 0x800000}, {0xFF, 0x7F, 0xFF, 0x7F}}, // 16-bit stereo saturates
        {7, {-0x900000, 0x100}, {0x00, 0x80, 0x01, 0x00}},
        {5, {0x7FFFFF, 0x7FFFFF}, {0xFF, 0x7F}},     // mono of two loud sides
        {5, {0x7FFFFFFF, 0x7FFFFFFF}, {0xFF, 0x7F}}, // the sum does not wrap
        {5, {0x10000, -0x10000}, {0x00, 0x00}},
        {4, {0x20000, 0x20000}, {0x02}},          // signed 8-bit mono
        {0, {0, 0}, {0x80}},                      // unsigned 8-bit midpoint
        {6, {0x7FFFFF, -0x7FFFFF}, {0x7F, 0x80}}, // signed 8-bit stereo
        {2, {0, -0x10000}, {0x80, 0x7F}},
        {3, {0, 0x100}, {0x00, 0x80, 0x01, 0x80}}, // unsigned 16-bit stereo
        {1, {0, 0}, {0x00, 0x80}},
        {9, {0, 0}, {0x80, 0x00}}, // byte-swapped midpoint
        {15, {0x100, 0}, {0x00, 0x01, 0x00, 0x00}},
        {23, {0x100, 0}, {0x00, 0x00, 0x01, 0x00}}, // exchanged
        {27, {0x100, 0}, {0x80, 0x00, 0x80, 0x01}}, // swapped and exchanged
        {31, {0x100, 0x200}, {0x00, 0x02, 0x00, 0x01}},
        {22, {0x10000, 0x20000}, {0x02, 0x01}},
        {18, {0, 0x10000}, {0x81, 0x80}},
        {13, {0x10000, 0x10000}, {0x01, 0x00}}, // signed 16-bit mono swapped
        {24, {0, 0}, {0x80}},                   // bits that do not apply
    };
    for (const example& e : examples)
        EXPECT_EQ(convert(e.index, e.bus), e.bytes) << "entry " << e.index;
    // Entries whose extra bits do not apply hold the routine without them.
    for (int index : {8, 16, 24})
        EXPECT_EQ(qmx::convert_table[index], qmx::convert_table[0]);
    EXPECT_EQ(qmx::convert_table[14], qmx::convert_table[6]);
    EXPECT_EQ(qmx::convert_table[17], qmx::convert_table[1]);
    std::uint8_t left[2], right[2];
    const std::int32_t bus[2] = {0x100, 0x200};
    qmx::convert_split_table[23](1, bus, left, right);
    EXPECT_EQ(left[0] | left[1] << 8, 2);
    EXPECT_EQ(right[0] | right[1] << 8, 1);
    convert(7, {}); // no frames, no bytes
}

TEST_F(qmx_mix_test, silence_of_every_output_format)
{
    struct example {
        std::uint8_t mode;
        std::vector<std::uint8_t> bytes;
    };
    for (const example& e : std::vector<example>{{0x00, {0x80, 0x80}},
                                                 {0x10, {0x00, 0x00}},
                                                 {0x01, {0x00, 0x80}},
                                                 {0x21, {0x80, 0x00}},
                                                 {0x11, {0x00, 0x00}}}) {
        qmx_set_params(-1, 0xFFFF, e.mode, 0xFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
        std::vector<std::uint8_t> out(2, 0xEE);
        qmx_mix_silence(out.data(), 2);
        EXPECT_EQ(out, e.bytes) << int(e.mode);
    }
}

// One instrument holding a sample that a note at C-4 plays at step c2spd / 44100.
s3m::Song dc_song(std::vector<std::int16_t> data, std::uint32_t c2spd, bool loop = false, int pan = 8)
{
    s3m::Song song = basic_song(0x1420, 1);
    song.samples[0].data = std::move(data);
    song.samples[0].c2spd = c2spd;
    song.samples[0].loop = loop;
    song.samples[0].loop_begin = 0;
    song.samples[0].loop_end = std::uint32_t(song.samples[0].data.size());
    song.pans[0] = std::uint8_t(0x20 | pan);
    song.patterns[0].at(0, 0) = {s3m::note(4, 0), 1, 64, s3m::NO_COMMAND, 0};
    return song;
}

// Level at master volume 48, every other volume full, library volume 1.0: 12288, split 6144/6144 at the
// centre; a sample byte b gives (6144 x b) >> 8 = 24 b in 16-bit output.
TEST_F(qmx_mix_test, dc_sample_at_step_one_and_one_half_at_every_grade)
{
    for (std::uint32_t c2spd : {44100u, 22050u}) {
        for (std::uint8_t grade = 0; grade < 3; ++grade) {
            ASSERT_NE(start(dc_song(s3m::constant(20000, 100 << 8), c2spd), std::uint8_t(0x13 | grade << 2)), nullptr);
            const auto out = mix16(1000);
            for (std::size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], 2400) << "c2spd " << c2spd << " grade " << int(grade) << " at " << i;
            qmx_stop();
            qmx_free_module(0, music);
        }
    }
}

std::vector<std::int16_t> ramp(int length, int step = 1)
{
    std::vector<std::int16_t> out(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        out[std::size_t(i)] = std::int16_t(((i * step) % 128) << 8);
    return out;
}

TEST_F(qmx_mix_test, step_one_half_repeats_or_interpolates_by_grade)
{
    struct expected {
        std::uint8_t grade;
        std::vector<int> left; // frames 0..7 over the sample bytes 0, 1, 2, 3 ..
    };
    // Grade 0 holds each byte for two frames; grades 1 and 2 move half-way between the last two bytes
    // (linear on a ramp for both once grade 2 has three bytes of history).
    for (const expected& e : std::vector<expected>{{0, {0, 0, 24, 24, 48, 48, 72, 72}},
                                                   {1, {0, 0, 0, 12, 24, 36, 48, 60}},
                                                   {2, {0, 0, 0, 9, 24, 36, 48, 60}}}) {
        ASSERT_NE(start(dc_song(ramp(100), 22050), std::uint8_t(0x13 | e.grade << 2)), nullptr);
        const auto out = mix16(8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(out[std::size_t(2 * i)], e.left[std::size_t(i)]) << "grade " << int(e.grade) << " frame " << i;
        qmx_stop();
        qmx_free_module(0, music);
    }
}

// The second-order grade passes through every sample (a continuous curve): a jump from 0 to 80 at
// step 1/4 rises in steps no larger than the linear grade's.
TEST_F(qmx_mix_test, grade_two_reaches_each_sample_without_a_jump)
{
    std::vector<std::int16_t> step_sample;
    for (int i = 0; i < 400; ++i)
        step_sample.push_back(std::int16_t((i % 8 < 4 ? 0 : 80) << 8));
    ASSERT_NE(start(dc_song(step_sample, 11025), 0x13 | 8), nullptr);
    const auto out = mix16(256);
    int biggest = 0;
    for (std::size_t i = 2; i < out.size(); i += 2)
        biggest = std::max(biggest, std::abs(out[i] - out[i - 2]));
    EXPECT_LE(biggest, 80 * 24 / 4 * 3 / 2);
    // At each whole position the curve stands on the sample before it.
    EXPECT_EQ(out[2 * 4 * 5], 80 * 24);
    EXPECT_EQ(out[2 * 4 * 9], 0);
}

TEST_F(qmx_mix_test, looped_ramp_wraps_across_chunk_edges_and_one_shot_ends_in_zeros)
{
    ASSERT_NE(start(dc_song(ramp(100), 44100, true), 0x13), nullptr);
    std::vector<std::int16_t> out;
    for (std::uint32_t n : {1u, 359u, 360u, 361u, 77u, 1000u}) {
        const auto part = mix16(n);
        out.insert(out.end(), part.begin(), part.end());
    }
    for (std::size_t f = 0; f < out.size() / 2; ++f)
        ASSERT_EQ(out[2 * f], int(f % 100) * 24) << f;
    qmx_stop();
    qmx_free_module(0, music);

    ASSERT_NE(start(dc_song(s3m::constant(100, 50 << 8), 44100), 0x13), nullptr);
    const auto once = mix16(500);
    for (std::size_t f = 0; f < 500; ++f)
        EXPECT_EQ(once[2 * f], f < 100 ? 1200 : 0) << f;
    mix16(360);
    EXPECT_TRUE(qmx::vc.flags[0] & qmx::VF_FREE) << "the voice is freed at its next mix";
}

// A voice standing at its end has no frame left to mix: it ends without a span of zero frames.
TEST_F(qmx_mix_test, a_one_sample_voice_ends_after_its_frames)
{
    ASSERT_NE(start(dc_song(s3m::constant(1, 100 << 8), 11025), 0x13 | 8), nullptr);
    const auto out = mix16(16);
    for (int f = 0; f < 16; ++f)
        EXPECT_EQ(out[std::size_t(2 * f)] != 0, f < 4) << f;
    EXPECT_TRUE(qmx::vc.flags[0] & qmx::VF_STOPPING);
    mix16(4);
    EXPECT_TRUE(qmx::vc.flags[0] & qmx::VF_FREE);
}

TEST_F(qmx_mix_test, point_sampling_above_step_one)
{
    ASSERT_NE(start(dc_song(ramp(400), 88200), 0x13 | 8), nullptr);
    const auto out = mix16(50);
    for (int f = 0; f < 50; ++f)
        EXPECT_EQ(out[std::size_t(2 * f)], 2 * f * 24) << f;
}

TEST_F(qmx_mix_test, pan_law_left_centre_right_and_mono_songs)
{
    struct example {
        int pan_nibble;
        bool stereo;
        int left, right;
    };
    // Whole level 12288; a byte of 100 gives 48 x 100 = 4800 on a side that takes all of it.
    for (const example& e : std::vector<example>{
             {0, true, 4800, 0}, {8, true, 2400, 2400}, {15, true, 300, 4500}, {0, false, 2400, 2400}}) {
        s3m::Song song = dc_song(s3m::constant(1000, 100 << 8), 44100, false, e.pan_nibble);
        song.master_volume = e.stereo ? 0xB0 : 0x30;
        ASSERT_NE(start(song, 0x13), nullptr);
        const auto out = mix16(4);
        EXPECT_EQ(out[0], e.left) << e.pan_nibble;
        EXPECT_EQ(out[1], e.right) << e.pan_nibble;
        qmx_stop();
        qmx_free_module(0, music);
    }
}

// A sample outside any song sounds on the first bus even while the player is stopped: level
// 64 x 256 split at the centre, a byte of 100 gives (8192 x 100) >> 8 = 3200.
TEST_F(qmx_mix_test, an_effect_voice_plays_on_an_empty_song_with_the_player_stopped)
{
    ASSERT_EQ(qmx_new_module(3), 0);
    ASSERT_EQ(qmx_play_slot(3), 0);
    qmx_reset_playback();
    qmx_set_params(0x10000, 44100, 0x13, 0, 0, 0, 0x100, 0x80);
    for (std::int16_t v : mix16(100))
        ASSERT_EQ(v, 0);
    std::vector<std::int8_t> sample(50, 100);
    std::uint32_t voice = 99;
    ASSERT_EQ(qmx_play_sfx(sample.data(), 44100, 64, 64, 0, 0, 50, &voice), 0);
    EXPECT_LT(voice, 16u);
    const auto out = mix16(60);
    for (int f = 0; f < 60; ++f)
        EXPECT_EQ(out[std::size_t(2 * f)], f < 50 ? 3200 : 0) << f;
    qmx_drop_module(3);
    EXPECT_EQ(qmx_module_slot(3), nullptr);
    EXPECT_EQ(qmx::g.song, nullptr);
}

TEST_F(qmx_mix_test, split_output_and_skip_follow_the_interleaved_mix)
{
    s3m::Song song = basic_song(0x1420, 2);
    for (int r = 0; r < 64; r += 4)
        song.patterns[0].at(r, r / 4 % 2) = {s3m::note(4, r % 12), 1, 40, s3m::NO_COMMAND, 0};
    song.pans[0] = 0x20 | 2;
    ASSERT_NE(start(song), nullptr);
    const auto joined = mix16(20000);
    qmx_stop();
    qmx_free_module(0, music);
    ASSERT_NE(start(song), nullptr);
    std::vector<std::int16_t> left(20000), right(20000);
    qmx_mix_split(left.data(), right.data(), 40000);
    for (std::size_t f = 0; f < 20000; ++f) {
        ASSERT_EQ(left[f], joined[2 * f]) << f;
        ASSERT_EQ(right[f], joined[2 * f + 1]) << f;
    }
    qmx_stop();
    qmx_free_module(0, music);
    // Skipping advances the song as mixing would (the interpolation history catches up within frames).
    ASSERT_NE(start(song), nullptr);
    qmx_skip(10000 * 4);
    const auto after = mix16(10000);
    for (std::size_t i = 40; i < after.size(); ++i)
        ASSERT_EQ(after[i], joined[20000 + i]) << i;
}

// --- The schedule ---

std::uint32_t ticks_run(std::uint32_t speed)
{
    return std::uint32_t(qmx::g.order * 64 + qmx::g.row) * speed + (speed - std::uint32_t(qmx::g.tick_counter));
}

TEST_F(qmx_mix_test, three_hundred_ticks_a_second_at_tempo_125)
{
    s3m::Song song = basic_song();
    song.speed = 1;
    ASSERT_NE(start(song), nullptr);
    // A span smaller than a frame still runs the ticks of a step that begins.
    qmx_mix(nullptr, 3);
    EXPECT_EQ(ticks_run(6), 3u);
    // 125 steps of 352.79999 frames end a fraction before frame 44100; the call that reaches the 126th
    // step runs its ticks before it returns.
    mix16(44098);
    EXPECT_EQ(ticks_run(6), 300u);
    mix16(2);
    EXPECT_EQ(ticks_run(6), 303u);
}

TEST_F(qmx_mix_test, one_call_and_many_odd_calls_give_the_same_second)
{
    s3m::Song song = basic_song();
    for (int r = 0; r < 64; r += 3)
        song.patterns[0].at(r, r % 4) = {s3m::note(3 + r % 3, r % 12), 1, std::uint8_t(20 + r % 40), s3m::NO_COMMAND,
                                         0};
    ASSERT_NE(start(song), nullptr);
    const auto whole = mix16(44100);
    const std::uint32_t ticks = ticks_run(36);
    qmx_stop();
    qmx_free_module(0, music);
    ASSERT_NE(start(song), nullptr);
    std::vector<std::int16_t> pieces;
    std::uint32_t left = 44100, n = 1;
    while (left) {
        const std::uint32_t take = std::min(left, n);
        const auto part = mix16(take);
        pieces.insert(pieces.end(), part.begin(), part.end());
        left -= take;
        n = n * 7 % 1009 + 1;
    }
    EXPECT_EQ(ticks_run(36), ticks);
    EXPECT_TRUE(whole == pieces);
}

TEST_F(qmx_mix_test, a_row_lasts_5292_frames_at_speed_6_tempo_125)
{
    ASSERT_NE(start(basic_song()), nullptr);
    std::vector<std::uint32_t> starts;
    std::uint32_t row = 0;
    for (std::uint32_t f = 0; f < 5292 * 12; ++f) {
        mix16(1);
        if (qmx::g.row != row) {
            row = qmx::g.row;
            starts.push_back(f);
        }
    }
    ASSERT_GE(starts.size(), 11u);
    EXPECT_EQ(starts[10] - starts[0], 10u * 5292);
    EXPECT_NEAR(double(starts[1] - starts[0]), 5292.0, 1.0);
}

TEST_F(qmx_mix_test, rate_change_mid_step_keeps_the_share_of_the_step_and_budget)
{
    ASSERT_NE(start(basic_song()), nullptr);
    mix16(176); // half of the first 352.8-frame step remains
    const std::int32_t counter = qmx::g.frame_counter, budget = qmx::g.tick_budget;
    qmx_set_params(-1, 22050, 0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    EXPECT_NEAR(qmx::g.frame_counter, counter / 2, 0x100);
    EXPECT_EQ(qmx::g.samples_per_step, std::uint32_t((22050ull * 8 << 16) / 1000));
    EXPECT_NEAR(qmx::g.tick_budget, budget, 1);
    // A rate of 0 would divide by zero later: it is no rate.
    qmx_set_params(-1, 0, 0xFF, 0xFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    qmx_status status{};
    qmx_get_status(&status);
    EXPECT_EQ(status.rate, 22050);
    qmx_set_params(-1, -1, -1, -1, -1, -1, -1, -1);
    qmx_status same{};
    qmx_get_status(&same);
    EXPECT_EQ(std::memcmp(&status, &same, sizeof status), 0);
}

TEST_F(qmx_mix_test, stopped_player_gives_silence_and_every_format_mixes)
{
    s3m::Song song = basic_song();
    song.patterns[0].at(0, 0) = {s3m::note(4, 0), 1, 64, s3m::NO_COMMAND, 0};
    for (std::uint8_t mode : {0x00, 0x01, 0x02, 0x03, 0x17, 0x1B, 0x37, 0x57, 0x10}) {
        ASSERT_NE(start(song, mode), nullptr);
        std::vector<std::uint8_t> out(4410 * 4 + 1, 0xEE);
        const std::uint32_t bytes = 4410u << ((mode & 1) + ((mode >> 1) & 1));
        qmx_mix(out.data(), bytes);
        EXPECT_EQ(out[bytes], 0xEE) << "nothing past the span, mode " << int(mode);
        std::set<std::uint8_t> values(out.begin(), out.begin() + bytes);
        EXPECT_GT(values.size(), 10u) << int(mode);
        qmx_set_params(-1, 0xFFFF, 0xFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
        qmx_mix(out.data(), bytes);
        std::vector<std::uint8_t> silence(bytes);
        qmx_mix_silence(silence.data(), bytes);
        EXPECT_TRUE(std::equal(silence.begin(), silence.end(), out.begin())) << int(mode);
        qmx_stop();
        qmx_free_module(0, music);
    }
}

} // namespace
