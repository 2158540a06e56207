// Tests of the sequencer: rows, orders and the song end, voice allocation, the note table, song time,
// and a golden render.
#include "qmx_test_support.h"

#include <zlib.h>

namespace {

using qmx_seq_test = qmx_test;

// Drives the sequencer alone through qmx::tick, with no mixing call in between, so a test can stop
// on an exact row.
void ticks(int n)
{
    for (int i = 0; i < n; ++i)
        qmx::tick();
}

// At speed 1 a row takes 6 ticks here, so 6 x 63 ticks reach row 63 and six more leave the
// pattern. Order 1 holds the mark 254, so play lands on order 2, which names pattern 1.
TEST_F(qmx_seq_test, rows_orders_skip_marks_and_the_song_end)
{
    // Control 3 runs and repeats, control 1 only runs. QMX_ENDED is expected from both at the
    // wrap, but the run bit survives only with repeat.
    for (std::uint8_t control : {std::uint8_t(3), std::uint8_t(1)}) {
        s3m::Song song = basic_song(0x1420);
        song.speed = 1;
        song.orders = {0, 254, 1, 255};
        song.patterns.resize(2);
        ASSERT_NE(start(song, 0x17, control), nullptr);
        ticks(6 * 63);
        EXPECT_EQ(qmx::g.row, 63u);
        ticks(6);
        EXPECT_EQ(qmx::g.order, 2u) << "the skip mark is stepped over";
        EXPECT_EQ(qmx::g.row, 0u);
        EXPECT_EQ(qmx::g.pattern, 1);
        ticks(6 * 64);
        // Past the end mark the song wraps to its first order, whose rows were played: the end.
        EXPECT_EQ(qmx::g.order, 0u);
        EXPECT_TRUE(qmx::g.control & QMX_ENDED);
        EXPECT_EQ(bool(qmx::g.control & QMX_RUN), control == 3);
        // The next pass loads its song into slot 0 again, so this one is stopped before its module
        // is freed.
        qmx_stop();
        qmx_free_module(0, music);
    }
    // Repeat is on through start's default, and the run bit still has to clear because no order
    // names a pattern.
    s3m::Song only_marks = basic_song();
    only_marks.speed = 1;
    only_marks.orders = {254, 255};
    ASSERT_NE(start(only_marks), nullptr);
    ticks(6 * 64);
    EXPECT_FALSE(qmx::g.control & QMX_RUN) << "nothing playable: the song stops";
}

TEST_F(qmx_seq_test, voices_are_taken_free_then_stopping_then_quietest)
{
    s3m::Song song = basic_song(0x1420, 18);
    // Sixteen notes fill voices 0 to 15 at volumes 40 to 55, except channel 5 at volume 3, which
    // makes voice 5 the one to lose.
    for (int c = 0; c < 16; ++c)
        song.patterns[0].at(0, c) = {s3m::note(4, 0), 1, std::uint8_t(c == 5 ? 3 : 40 + c), s3m::NO_COMMAND, 0};
    song.patterns[0].at(1, 16) = {s3m::note(4, 0), 1, 60, s3m::NO_COMMAND, 0};
    // By row 3 the quietest voice is voice 0 at volume 40, so channel 17 getting voice 2, played
    // at 42, has to come from this note-off.
    song.patterns[0].at(2, 2) = {s3m::NOTE_OFF, 0, s3m::NO_VOLUME, s3m::NO_COMMAND, 0};
    song.patterns[0].at(3, 17) = {s3m::note(4, 0), 1, 60, s3m::NO_COMMAND, 0};
    song.speed = 1;
    ASSERT_NE(start(song), nullptr);
    ticks(1);
    for (int v = 0; v < 16; ++v)
        EXPECT_EQ(qmx::vc.channel[v], v);
    ticks(6);
    EXPECT_EQ(qmx::vc.channel[5], 16) << "the quietest voice is cut";
    ticks(12);
    EXPECT_EQ(qmx::vc.channel[2], 17) << "a stopping voice goes before a sounding one";
}

TEST(qmx_note_table, equal_temperament_with_the_listed_exceptions)
{
    EXPECT_EQ(qmx::note_table_data[60], 65536u);
    EXPECT_EQ(qmx::note_table_data[72], 131072u);
    EXPECT_EQ(qmx::note_table_data[48], 32768u);
    // Each of these is one off the nearest integer to 65536 x 2^((n - 60) / 12): note 49 works out
    // at 34716.49 but is stored as 34717, note 126 at 2965820.80 but is stored as 2965820.
    const std::pair<int, std::uint32_t> listed[] = {{45, 27555},   {49, 34717},    {71, 123716},
                                                    {98, 588494},  {100, 660562},  {103, 785545},
                                                    {104, 832256}, {121, 2221856}, {126, 2965820}};
    for (auto [n, value] : listed)
        EXPECT_EQ(qmx::note_table_data[n], value) << n;
}

TEST_F(qmx_seq_test, old_classes_turn_volume_64_into_63)
{
    s3m::Song song = basic_song(0x1300, 1);
    // Pattern volume 32 doubles to 64 on the engine's 0 to 128 scale, which is the one value the
    // test expects to see lowered.
    song.patterns[0].at(0, 0) = {s3m::note(4, 0), 1, 32, s3m::NO_COMMAND, 0};
    ASSERT_NE(start(song), nullptr);
    ticks(1);
    EXPECT_EQ(qmx::vc.volume[0], 63);
    EXPECT_EQ(qmx::ch.vol[0], 63);
}

// 64 rows of 36 ticks at tempo 125 last 64 x 5292 frames; the count stops at the tick that finds the end,
// one tick (147 frames) before it.
TEST_F(qmx_seq_test, song_time_of_a_pattern_and_of_a_tempo_change)
{
    ASSERT_NE(start(basic_song(0x1420), 0x17, 1), nullptr);
    std::uint32_t time[2] = {};
    EXPECT_EQ(qmx_song_time_from(time), 0);
    EXPECT_NEAR(double(time[0]), 64 * 5292.0 - 147, 20.0);
    qmx_stop();
    qmx_free_module(0, music);

    s3m::Song faster = basic_song(0x1420);
    // From row 32 the doubled tempo halves a tick to 73.5 frames and a row to 2646, so the second
    // half of the pattern takes half as long.
    faster.patterns[0].at(32, 0) = {s3m::NO_NOTE, 0, s3m::NO_VOLUME, s3m::command('T'), 250};
    ASSERT_NE(start(faster, 0x17, 1), nullptr);
    EXPECT_EQ(qmx_song_time_from(time), 0);
    EXPECT_NEAR(double(time[0]), 32 * 5292.0 + 32 * 2646.0 - 73.5, 20.0);
    // Back at its start the position is found after one tick.
    std::uint32_t first = 1;
    qmx_set_params(-1, 0xFFFF, 0xFF, 1, 0, 0, 0xFFFF, 0xFFFF);
    // The variable starts at 1, so reading 0 afterwards shows that the call wrote it.
    EXPECT_EQ(qmx_song_time(0, &first), 0);
    EXPECT_EQ(first, 0u);
}

// The first two seconds of a small module, as the game mixes them, keep their sum.
TEST_F(qmx_seq_test, golden_render_of_a_small_module)
{
    s3m::Song song = basic_song(0x1420, 4);
    s3m::Sample bass;
    bass.data = s3m::sine_cycle(32, 24000);
    for (std::size_t i = 0; i < bass.data.size(); ++i)
        bass.data[i] = std::int16_t(bass.data[i] / 2 + (i < 16 ? 8000 : -8000));
    bass.loop = true;
    bass.loop_end = 32;
    song.samples.push_back(bass);
    const int melody[] = {0, 4, 7, 12, 7, 4};
    for (int r = 0; r < 64; r += 2) {
        song.patterns[0].at(r, 0) = {s3m::note(5, melody[(r / 2) % 6]), 1, 40, s3m::NO_COMMAND, 0};
        if (r % 8 == 0)
            song.patterns[0].at(r, 1) = {s3m::note(3, (r / 8) % 2 ? 5 : 0), 2, 50, s3m::NO_COMMAND, 0};
    }
    song.pans[0] = 0x20 | 4;
    song.pans[1] = 0x20 | 11;
    ASSERT_NE(start(song, 0x17), nullptr);
    const auto out = mix16(88200);
    // The sum covers 88200 frames x 2 sides x 2 bytes, so a change in a single sample alters it.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(out.data()), uInt(out.size() * 2));
    EXPECT_EQ(crc, 0x565033ECu) << std::hex << crc;
}

} // namespace
