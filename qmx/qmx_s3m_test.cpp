// Tests of the S3M loader on modules written by the S3M writer, on damaged files, and of the event
// stream it writes.
#include "qmx_test_support.h"

#include <cstring>
#include <functional>

namespace {

using qmx_s3m_test = qmx_test;

// Loads one song per tracker version and checks the flag words that steer the sequencer. Bits 5
// and 6 of play_flags are the variant, so the expected play values are written as 0x20 times the
// variant plus the remaining bits.
TEST_F(qmx_s3m_test, song_form_by_version_and_mode)
{
    struct example {
        std::uint16_t version;
        int mode;
        std::uint16_t flags;
        int variant;
        std::uint8_t compat, play, period, groups;
        std::uint32_t low, high;
        std::uint8_t pan0, pan8;
    };
    // Bits 3 and 4 of play_flags choose how change_instrument behaves: 0x75 in the last row gives
    // 2, 0x2D in the first gives 1 and 0x45 in the third gives 0. Period flags 0x41 and 0x31
    // select the 1..65535 range and the 32-bit range in clamp_period.
    const example examples[] = {
        {0x1300, 2, 0x40, 1, 0x13, 0x20 * 1 + 12 + 1, 0x01, 3, 0x1B100, 0x369D600, 24, 96},
        {0x1301, 0, 0x00, 1, 0x1B, 0x20 * 1 + 12 + 1, 0x01, 3, 0x1B300, 0x369CF00, 0, 128},
        {0x1310, 1, 0x01, 2, 0x1B, 0x20 * 2 + 4 + 1, 0x00, 4, 0x1B100, 0x369D600, 24, 96},
        {0x1320, 2, 0x10, 2, 0x1B, 0x20 * 2 + 12 + 1, 0x41, 4, 0x104D00, 0x7B6C00, 24, 96},
        {0x1400, 2, 0x48, 3, 0x11, 0x20 * 3 + 0x14 + 1, 0x31, 14, 0, 0xFFFFFFFFu, 64, 64},
    };
    for (const example& e : examples) {
        s3m::Song song = basic_song(e.version, 16);
        song.flags = e.flags;
        song.speed = 3;
        song.tempo = 150;
        song.global_volume = 48;
        song.orders = {0, 254, 1, 255, 0};
        song.patterns.resize(2);
        qmx_module* m = load(song, e.mode);
        ASSERT_NE(m, nullptr) << qmx_load_error();
        const qmx_song_info& info = *m->info;
        EXPECT_EQ((info.play_flags >> 5) & 3, e.variant) << std::hex << e.version;
        EXPECT_EQ(info.compat_flags, e.compat) << std::hex << e.version;
        EXPECT_EQ(info.play_flags, e.play) << std::hex << e.version;
        EXPECT_EQ(info.period_flags, e.period) << std::hex << e.version;
        EXPECT_EQ(info.code_groups[0], e.groups);
        EXPECT_EQ(info.low_rate, e.low);
        EXPECT_EQ(info.high_rate, e.high);
        EXPECT_EQ(info.channel_pans[0], e.pan0);
        EXPECT_EQ(info.channel_pans[8], e.pan8);
        // Speed is stored times six, 3 to 18, the global volume is doubled, 48 to 96, and tempo
        // 150 gives a tick period of 4000000.
        EXPECT_EQ(info.speed, 18);
        EXPECT_EQ(info.tick_period, 600000000u / 150);
        EXPECT_EQ(info.global_volume, 96);
        EXPECT_EQ(info.master_volume, 0x30);
        EXPECT_EQ(info.offset_mode, e.mode == 0 ? 2 : 1);
        // The file's markers 254 and 255 must become the marks that next_order compares against.
        // The order behind the end mark is kept as well.
        EXPECT_EQ(std::vector<std::uint16_t>(info.orders, info.orders + 5),
                  (std::vector<std::uint16_t>{0, QMX_ORDER_SKIP, 1, QMX_ORDER_END, 0}));
        // Two patterns times 32 channel records; stream_of relies on this fixed layout.
        EXPECT_EQ(m->pattern_channel_count, 64u);
        qmx_free_song(m, music);
        EXPECT_EQ(qmx_pool_used(music), 0);
    }
}

TEST_F(qmx_s3m_test, samples_loops_and_rates_as_the_player_needs_them)
{
    s3m::Song song = basic_song(0x1320, 4);
    song.unsigned_samples = true;
    s3m::Sample wide;
    // Narrowing to 8 bits keeps the high byte, which rounds down: -0x1234 is 0xEDCC, so the
    // expected sample is 0xED, or -0x13 and not -0x12.
    wide.data = {0x1234, -0x1234, 0x7F00, -0x8000};
    wide.sixteen_bit = true; // no loop: the 16-bit flag alone decides the width
    wide.c2spd = 0;
    s3m::Sample narrow;
    narrow.data = s3m::constant(10, 5 << 8);
    narrow.loop = true; // the loop flag alone does not make it 16-bit
    narrow.loop_begin = 4;
    narrow.loop_end = 40; // past the end: clamped
    s3m::Sample bad_loop = narrow;
    bad_loop.loop_begin = 10;
    bad_loop.loop_end = 10; // empty loop: dropped
    s3m::Sample empty;
    empty.empty = true;
    song.samples = {song.samples[0], wide, narrow, bad_loop, empty};
    song.tempo = 0;
    song.samples[0].volume = 99;
    qmx_module* m = load(song);
    ASSERT_NE(m, nullptr) << qmx_load_error();
    const qmx_instrument& w = *m->instruments[1];
    EXPECT_EQ(w.length, 4u);
    EXPECT_EQ(std::vector<int>(w.data, w.data + 4), (std::vector<int>{0x12, -0x13, 0x7F, -0x80}));
    EXPECT_EQ(w.base_rate, 8363u) << "C2Spd 0 takes the format's default";
    // The looped sample's 0x84 differs from this 0x80 in bit 2, the loop bit that start_sample
    // tests together with a non-empty range.
    EXPECT_EQ(w.flags, 0x80);
    const qmx_instrument& n = *m->instruments[2];
    EXPECT_EQ(n.length, 10u);
    EXPECT_EQ(n.data[0], 5);
    EXPECT_EQ(n.flags, 0x84);
    EXPECT_EQ(n.loop_end, 10u);
    EXPECT_EQ(m->instruments[3]->flags, 0x80) << "an empty loop is no loop";
    // The empty sample still takes an entry, so array indexes keep matching the places in the
    // file, but its number is 0xFFFF instead of its position.
    EXPECT_EQ(m->instruments[4]->number, 0xFFFF);
    EXPECT_EQ(m->instruments[4]->data, nullptr);
    EXPECT_EQ(m->instruments[0]->volume, 128) << "volumes past 64 are 64";
    EXPECT_EQ(m->info->tick_period, 600000000u / 125) << "tempo 0 takes the default";
}

// Applies one damage at a time to a fresh copy of a file known to load. A refusal must return
// null, name the cause and give back all pool memory.
TEST_F(qmx_s3m_test, damaged_files_are_refused_with_the_reason_and_nothing_left)
{
    s3m::Song song = basic_song(0x1320, 4);
    song.patterns[0].at(0, 0) = {s3m::note(4, 0), 1, 64, s3m::NO_COMMAND, 0};
    s3m::Layout layout;
    const std::vector<std::uint8_t> good = s3m::write(song, &layout);
    // The undamaged bytes must load first, otherwise the refusals below could have another cause.
    // Freeing the pool then brings it to zero, which the later usage checks need.
    ASSERT_NE(qmx_load_s3m_memory(good.data(), good.size(), 2, music), nullptr);
    qmx_pool_free_all(music);
    struct damage {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> apply;
        const char* message;
    };
    // S3M fields are little-endian, so the low byte goes first.
    auto put16 = [](std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
        b[at] = std::uint8_t(v);
        b[at + 1] = std::uint8_t(v >> 8);
    };
    // Pointers in the file count 16-byte units, so 0xFFFF means offset 1048560, past the end of
    // this small file. The 0x10 written at 0x12 is in the high half of the 32-bit length and makes
    // it at least 1048576, and 0x0D holds the top byte of the sample pointer.
    const damage damages[] = {
        {"short header", [](auto& b) { b.resize(0x50); }, "too short"},
        {"signature", [](auto& b) { b[0x2C] = 'X'; }, "signature"},
        {"order count", [&](auto& b) { put16(b, 0x20, 0xFFFF); }, "run past the end"},
        {"instrument pointer", [&](auto& b) { put16(b, layout.instrument_pointers, 0xFFFF); }, "instrument 1"},
        {"sample length", [&](auto& b) { put16(b, layout.instruments[0] + 0x12, 0x10); }, "sample of instrument 1"},
        {"sample pointer", [&](auto& b) { b[layout.instruments[0] + 0x0D] = 0x40; }, "sample of instrument 1"},
        {"pattern pointer", [&](auto& b) { put16(b, layout.pattern_pointers, 0xFFF0); }, "pattern 0"},
        {"pattern length", [&](auto& b) { put16(b, layout.patterns[0], 0xF000); }, "pattern 0"},
        {"pans", [&](auto& b) { b.resize(layout.pans + 10); }, "default pans"},
        {"many patterns",
         [&](auto& b) {
             // The file grows by two bytes for each of the 300 claimed patterns, so the longer
             // pointer table has room and the count itself is what gets refused.
             put16(b, 0x24, 300);
             b.resize(b.size() + 600);
         },
         "patterns"},
    };
    for (const damage& d : damages) {
        std::vector<std::uint8_t> bytes = good;
        d.apply(bytes);
        EXPECT_EQ(qmx_load_s3m_memory(bytes.data(), bytes.size(), 2, music), nullptr) << d.what;
        // Matching a fragment of the message shows that the intended check refused the file and
        // not an unrelated one.
        EXPECT_NE(std::strstr(qmx_load_error(), d.message), nullptr) << d.what << ": " << qmx_load_error();
        EXPECT_EQ(qmx_pool_used(music), 0) << d.what;
        EXPECT_EQ(kx_error_module_name(kx_error_last_module()), std::string("QMX"));
    }
    EXPECT_EQ(qmx_load_s3m_memory(nullptr, 0, 2, music), nullptr);
}

// Makes the first allocation fail, then a later one in each round, until a load gets through. A
// failed round has to leave the pool empty, which exercises the clean-up from successive points of
// the load.
TEST_F(qmx_s3m_test, every_failed_allocation_of_a_load_leaves_the_pool_empty)
{
    s3m::Song song = basic_song(0x1400, 4);
    song.patterns.resize(3);
    song.patterns[1].present = false;
    song.patterns[2].at(5, 1) = {s3m::note(4, 0), 1, 30, s3m::command('D'), 0x0F};
    const auto bytes = s3m::write(song);
    int failures = 0;
    for (int n = 0;; ++n) {
        qmx_pool_fail_after(n);
        qmx_module* m = qmx_load_s3m_memory(bytes.data(), bytes.size(), 2, music);
        // The injected failure is switched off before anything else uses the pool.
        qmx_pool_fail_after(-1);
        if (m) {
            qmx_free_song(m, music);
            break;
        }
        ++failures;
        EXPECT_EQ(qmx_pool_used(music), 0) << n;
        // A load that never succeeds would keep this loop running, so the number of rounds is
        // limited.
        ASSERT_LT(n, 100);
    }
    // Guards the test itself: a handful of failures would mean the hook hardly reached the
    // loader's allocations.
    EXPECT_GE(failures, 10);
    EXPECT_EQ(qmx_pool_used(music), 0);
}

TEST_F(qmx_s3m_test, loads_through_the_file_layer_and_names_a_missing_file)
{
    s3m::Song song = basic_song();
    const auto b = s3m::write(song);
    // Written with a forward slash and opened with a backslash, so the separator has to be
    // translated on the way.
    dir.write("SND/TUNE.S3M", std::string(b.begin(), b.end()));
    qmx_module* m = qmx_load_s3m("SND\\TUNE.S3M", 2, music);
    ASSERT_NE(m, nullptr) << qmx_load_error();
    qmx_free_song(m, music);
    EXPECT_EQ(qmx_load_s3m("SND\\NONE.S3M", 2, music), nullptr);
    EXPECT_NE(std::strstr(qmx_load_error(), "NONE.S3M"), nullptr);
}

// --- The event stream the loader writes ---

std::vector<std::uint8_t> stream_of(const qmx_module* m, int pattern, int channel)
{
    // Records lie 32 to a pattern, so channel 3 of pattern 1 is at index 35. A record of size zero
    // gives an empty vector without its stream pointer being used.
    const qmx_pattern_channel* r = m->pattern_channels[pattern * 32 + channel];
    return r->size ? std::vector<std::uint8_t>(r->stream, r->stream + r->size) : std::vector<std::uint8_t>{};
}

// An event is the row distance from the previous one, a prefix of 0x7C or 0x7D, three bytes and
// then data. Bit 7 of the first of the three adds one data byte and bit 7 of the second adds two,
// with a sum of three counting as four. seek_row parses the same layout.
TEST_F(qmx_s3m_test, pattern_rows_become_channel_streams)
{
    s3m::Song song = basic_song(0x1400, 8);
    s3m::Pattern& p = song.patterns[0];
    p.at(2, 0) = {s3m::NO_NOTE, 0, 10, s3m::NO_COMMAND, 0};
    p.at(5, 0) = {s3m::note(4, 0), 3, 40, s3m::NO_COMMAND, 0};
    p.at(0, 1) = {s3m::NO_NOTE, 5, s3m::NO_VOLUME, s3m::NO_COMMAND, 0};
    p.at(0, 2) = {s3m::note(4, 0), 0, 20, s3m::NO_COMMAND, 0};
    p.at(0, 3) = {s3m::note(10, 0), 1, s3m::NO_VOLUME, s3m::command('A') + 30, 5}; // neither fits a table
    p.at(0, 4) = {s3m::NO_NOTE, 0, s3m::NO_VOLUME, s3m::command('X'), 0x80};
    p.at(1, 4) = {s3m::NO_NOTE, 0, s3m::NO_VOLUME, s3m::command('X'), 0xA4};
    p.at(0, 5) = {s3m::note(5, 2), 2, s3m::NO_VOLUME, s3m::command('G'), 0x10};
    p.at(0, 6) = {s3m::NOTE_OFF, 0, s3m::NO_VOLUME, s3m::command('S'), 0xD2};
    qmx_module* m = load(song);
    ASSERT_NE(m, nullptr) << qmx_load_error();
    // Row 2 sets volume 10 as 20. Three rows later 0xBC is note 60 with bit 7 set for two data
    // bytes: instrument 3 counted from zero, and volume 40 doubled.
    EXPECT_EQ(stream_of(m, 0, 0), (std::vector<std::uint8_t>{2, 0x7D, 0x84, 0, 0, 20, 3, 0x7C, 0, 0xBC, 0, 2, 80}));
    EXPECT_EQ(stream_of(m, 0, 1), (std::vector<std::uint8_t>{0, 0x7D, 0x86, 0, 0, 4}));
    // Note data starts with the instrument number, so a note without one carries no data and its
    // volume follows as a second event at row distance 0.
    EXPECT_EQ(stream_of(m, 0, 2), (std::vector<std::uint8_t>{0, 0x7C, 0, 60, 0, 0, 0x7D, 0x84, 0, 0, 40}));
    EXPECT_EQ(stream_of(m, 0, 3), (std::vector<std::uint8_t>{0, 0x7D, 0x86, 0, 0, 0})) << "note and command dropped";
    // X80 needs two data bytes once doubled; XA4 is no pan.
    EXPECT_EQ(stream_of(m, 0, 4), (std::vector<std::uint8_t>{0, 0x7D, 0x38, 0x80, 1, 0x00, 0x01}));
    // The slide command absorbs the note, so no trigger is written. Its four data bytes are the
    // parameter, the note plus one (74 + 1), the instrument counted from one, and a zero.
    EXPECT_EQ(stream_of(m, 0, 5), (std::vector<std::uint8_t>{0, 0x7D, 0xA7, 0x80, 1, 0x10, 75, 2, 0}));
    EXPECT_EQ(stream_of(m, 0, 6),
              (std::vector<std::uint8_t>{0, 0x7D, 0xBB, 0, 1, 0xD2, 0, 0x7D, 0x02, 0, 0, 0, 0x7D, 0xB3, 0, 1, 0xD2}));
    EXPECT_TRUE(stream_of(m, 0, 7).empty());
}

TEST_F(qmx_s3m_test, merged_old_channels_keep_one_effect_and_the_last_note_delay)
{
    s3m::Song song = basic_song(0x1320, 0);
    // File channels 2 and 5 both map to player channel 3, so their cells on row 0 compete for one
    // stream.
    song.channels[2] = 3;
    song.channels[5] = 3;
    song.patterns[0].at(0, 2) = {s3m::note(4, 0), 1, s3m::NO_VOLUME, s3m::command('D'), 0x01};
    song.patterns[0].at(0, 5) = {s3m::note(4, 2), 1, s3m::NO_VOLUME, s3m::command('S'), 0xD1};
    qmx_module* m = load(song);
    ASSERT_NE(m, nullptr);
    // Channel 2's note goes (SD on the later channel), one note delay, channel 5's note, one effect.
    EXPECT_EQ(stream_of(m, 0, 3), (std::vector<std::uint8_t>{0, 0x7D, 0xBB, 0, 1, 0xD1, 0, 0x7C, 0x80, 62, 0, 0, 0,
                                                             0x7D, 0xB3, 0, 1, 0xD1}));
    EXPECT_TRUE(stream_of(m, 0, 2).empty());
}

} // namespace
