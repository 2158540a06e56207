// Tests of the effect letters tick by tick: pitch, volume and pan of the channel's voice after each
// player tick, by tracker-version class; parameter memory; loops, breaks and jumps; tempo.
#include "qmx_test_support.h"

#include <functional>

namespace {

using qmx_effects_test = qmx_test;
using s3m::command;
using s3m::NO_COMMAND;
using s3m::NO_NOTE;
using s3m::NO_VOLUME;

constexpr std::uint16_t OLD = 0x1300, MID = 0x1320, NEW = 0x1420;

std::int64_t period() { return qmx::vc.rate[0] ? std::int64_t(qmx::K_PERIOD / qmx::vc.rate[0]) : 0; }
std::int64_t volume() { return qmx::vc.volume[0]; }
std::int64_t pan() { return qmx::vc.pan[0]; }
std::int64_t modifier() { return qmx::vc.s_mod[0]; }

// A song at speed 3 (18 player ticks a row, tracker ticks every 6) with C-4 on row 0 of channel 0,
// then the cells given; the reading after each of the first n ticks.
struct effect_case {
    const char* name;
    std::uint16_t version;
    std::vector<std::pair<int, s3m::Cell>> cells; // row, cell of channel 0
    std::function<std::int64_t()> read;
    std::vector<int> at_ticks;
    std::vector<std::int64_t> expected; // relative to the reading before row 0's first tick when relative
    bool relative = false;
    std::uint16_t flags = 0;
};

std::vector<std::int64_t> run_case(qmx_effects_test& t, const effect_case& e, std::int64_t& base)
{
    s3m::Song song = basic_song(e.version, 2);
    song.speed = 3;
    song.flags = e.flags;
    song.samples[0].data = s3m::sine_cycle(64, 20000);
    song.samples[0].data.resize(20000, 0);
    song.samples[0].loop_end = 20000;
    song.patterns[0].at(0, 0) = {s3m::note(4, 0), 1, 40, NO_COMMAND, 0};
    for (const auto& [row, cell] : e.cells) {
        s3m::Cell& c = song.patterns[0].at(row, 0);
        if (cell.note != NO_NOTE || cell.instrument)
            c.note = cell.note, c.instrument = cell.instrument;
        if (cell.volume != NO_VOLUME)
            c.volume = cell.volume;
        c.command = cell.command;
        c.info = cell.info;
    }
    std::vector<std::int64_t> out;
    if (!t.start(song))
        return out;
    base = 0;
    const int last = e.at_ticks.empty() ? 0 : e.at_ticks.back();
    for (int k = 0; k <= last; ++k) {
        qmx::tick();
        if (k == 0 && e.relative) {
            // The row's first reading is taken after the note, before any effect moved it.
            base = e.read();
        }
        if (std::find(e.at_ticks.begin(), e.at_ticks.end(), k) != e.at_ticks.end())
            out.push_back(e.read());
    }
    return out;
}

std::int64_t c4_period()
{
    const std::uint32_t rate = std::uint32_t((8363ull * 65536) >> 8);
    return qmx::K_PERIOD / rate;
}

TEST_F(qmx_effects_test, every_letter_tick_by_tick)
{
    const std::int64_t p = c4_period();
    const s3m::Cell E01{NO_NOTE, 0, NO_VOLUME, command('E'), 0x01};
    auto fx = [](char letter, std::uint8_t info) { return s3m::Cell{NO_NOTE, 0, NO_VOLUME, command(letter), info}; };
    const std::vector<effect_case> cases = {
        // Portamentos: fine on tick 0 only, normal on the later tracker ticks, 4 period units a step.
        {"E01", NEW, {{0, E01}}, period, {0, 5, 6, 12}, {p, p, p + 4, p + 8}},
        {"EF1", NEW, {{0, fx('E', 0xF1)}}, period, {0, 6, 12}, {p + 4, p + 4, p + 4}},
        {"EE1", NEW, {{0, fx('E', 0xE1)}}, period, {0, 6}, {p + 1, p + 1}},
        {"F02", NEW, {{0, fx('F', 0x02)}}, period, {0, 6, 12}, {p, p - 8, p - 16}},
        // Volume slides (40 in the file is 80 in the player's units, 2 a unit).
        {"D0F slow", MID, {{0, fx('D', 0x0F)}}, volume, {0, 6, 12}, {50, 20, 0}},
        {"DF0", MID, {{0, fx('D', 0xF0)}}, volume, {0, 6, 12}, {110, 128, 128}},
        {"DFF fine", MID, {{0, fx('D', 0xFF)}}, volume, {0, 6, 12}, {110, 110, 110}},
        {"D04 slow", MID, {{0, fx('D', 0x04)}}, volume, {0, 6, 12}, {80, 72, 64}},
        {"D04 fast", OLD, {{0, fx('D', 0x04)}}, volume, {0, 6, 12}, {72, 64, 56}},
        {"D84 new", NEW, {{0, fx('D', 0x84)}}, volume, {0, 6}, {80, 80}},
        {"D84 old", MID, {{0, fx('D', 0x84)}}, volume, {0, 6}, {80, 72}},
        {"memory", NEW, {{0, fx('D', 0x02)}, {1, fx('D', 0)}}, volume, {6, 12, 18, 24}, {76, 72, 72, 68}},
        // Pan: X in new files only, S8x, pan slides (high nibble to the left).
        {"X80", NEW, {{0, fx('X', 0x80)}}, pan, {0}, {128}},
        {"X40", NEW, {{0, fx('X', 0x40)}}, pan, {0}, {64}},
        {"X old", MID, {{0, fx('X', 0x10)}}, pan, {0}, {24}},
        {"S84", NEW, {{0, fx('S', 0x84)}}, pan, {0}, {32}},
        {"P20", NEW, {{0, fx('P', 0x20)}}, pan, {0, 6}, {64, 60}},
        // Arpeggio: tracker ticks 0, 1, 2 give the note, +3 and +7 semitones.
        {"J37", NEW, {{0, fx('J', 0x37)}}, modifier, {0, 6, 12}, {0x10000, 77936, 98193}},
        // Volume column and channel volume.
        {"M20", NEW, {{0, fx('M', 0x20)}}, [] { return std::int64_t(qmx::ch.volume[0]); }, {0}, {64}},
        {"V20", NEW, {{0, fx('V', 0x20)}}, [] { return std::int64_t(qmx::g.song_volume); }, {0}, {32}},
        {"W0F", NEW, {{0, fx('W', 0x04)}}, [] { return std::int64_t(qmx::g.song_volume); }, {0, 6}, {128, 124}},
        {"V old", MID, {{0, fx('V', 0x20)}}, [] { return std::int64_t(qmx::g.global_volume); }, {0}, {64}},
        // Speed and tempo.
        {"A02", NEW, {{0, fx('A', 0x02)}}, [] { return std::int64_t(qmx::g.speed); }, {0}, {12}},
        {"T80", NEW, {{0, fx('T', 0x80)}}, [] { return std::int64_t(600000000u / qmx::g.tick_period); }, {0}, {128}},
        {"T1F",
         NEW,
         {{0, fx('T', 0x1F)}},
         [] { return std::int64_t(2400000000u / qmx::g.tick_period); },
         {0, 6, 12},
         {500, 560, 620}},
        {"T1F cap",
         NEW,
         {{0, fx('T', 0xF0)}, {1, fx('T', 0x1F)}, {2, fx('T', 0x1F)}},
         [] { return std::int64_t(2400000000u / qmx::g.tick_period); },
         {30, 48},
         {0x3FC, 0x3FC}},
        {"T01 floor",
         NEW,
         {{0, fx('T', 0x20)}, {1, fx('T', 0x0F)}, {2, fx('T', 0x0F)}},
         [] { return std::int64_t(2400000000u / qmx::g.tick_period); },
         {30, 48},
         {0x80, 0x80}},
        {"T10 old",
         MID,
         {{0, fx('T', 0x10)}},
         [] { return std::int64_t(600000000u / qmx::g.tick_period); },
         {0},
         {125}},
        // Sample offset: 0x10 pages of 256 samples.
        {"O10", NEW, {{0, fx('O', 0x10)}}, [] { return std::int64_t(qmx::vc.position[0]); }, {0}, {0x1000}},
        // Tremor I11 in class 3: on for two tracker ticks, off for two.
        {"I11",
         NEW,
         {{0, fx('I', 0x11)}},
         [] { return std::int64_t(qmx::ch.tremor[0] >> 5 & 1); },
         {0, 6, 12, 16, 17},
         {1, 1, 0, 0, 1}},
        {"I00 empty",
         NEW,
         {{0, fx('I', 0x00)}},
         [] { return std::int64_t(qmx::ch.tremor[0] >> 5 & 1); },
         {0, 6, 12},
         {1, 1, 1}},
        {"I11 old", MID, {{0, fx('I', 0x11)}}, volume, {0, 6, 12}, {80, 80, 0}},
        // Note cut on tracker tick 2; SC0 is tick 1 in class 3 and nothing in the older classes.
        {"SC2",
         NEW,
         {{0, fx('S', 0xC2)}},
         [] { return std::int64_t(qmx::vc.flags[0] & qmx::VF_STOPPING ? 1 : 0); },
         {6, 12},
         {0, 1}},
        {"SC0 new",
         NEW,
         {{0, fx('S', 0xC0)}},
         [] { return std::int64_t(qmx::vc.flags[0] & qmx::VF_STOPPING ? 1 : 0); },
         {6},
         {1}},
        {"SC0 old",
         MID,
         {{0, fx('S', 0xC0)}},
         [] { return std::int64_t(qmx::vc.flags[0] & qmx::VF_STOPPING ? 1 : 0); },
         {17},
         {0}},
        // Note delay SD2: the note sounds 12 player ticks into the row.
        {"SD2",
         NEW,
         {{1, {s3m::note(5, 0), 1, NO_VOLUME, command('S'), 0xD2}}},
         [] { return std::int64_t(qmx::vc.note[1]); },
         {18 + 11, 18 + 12},
         {0, 72}},
        // Retrigger Q81 every tracker tick from tick 0, no volume change; Q71 halves at each.
        {"Q81",
         NEW,
         {{0, fx('Q', 0x81)}},
         [] { return std::int64_t(qmx::vc.position[qmx::ch.voice[0]]); },
         {5, 6},
         {0, 0}},
        {"Q71", NEW, {{0, fx('Q', 0x71)}}, [] { return std::int64_t(qmx::ch.vol[0]); }, {0, 6, 12}, {40, 20, 10}},
        {"Q00 old", MID, {{0, fx('Q', 0x00)}}, [] { return std::int64_t(qmx::ch.vol[0]); }, {0, 6}, {80, 80}},
    };
    for (const effect_case& e : cases) {
        std::int64_t base = 0;
        const auto got = run_case(*this, e, base);
        std::vector<std::int64_t> want = e.expected;
        if (e.relative)
            for (auto& w : want)
                w += base;
        EXPECT_EQ(got, want) << e.name;
        qmx_stop();
        qmx_free_module(0, music);
    }
}

TEST_F(qmx_effects_test, tone_portamento_reaches_its_target_by_class)
{
    for (std::uint16_t version : {MID, NEW}) {
        s3m::Song song = basic_song(version, 1);
        song.speed = 3;
        song.patterns[0].at(0, 0) = {s3m::note(4, 0), 1, 40, NO_COMMAND, 0};
        song.patterns[0].at(1, 0) = {s3m::note(4, 2), 0, NO_VOLUME, command('G'), 0x10};
        song.patterns[0].at(3, 0) = {NO_NOTE, 0, NO_VOLUME, command('G'), 0};
        ASSERT_NE(start(song), nullptr);
        const std::int64_t from = c4_period();
        const std::int64_t to = qmx::K_PERIOD / std::uint32_t((8363ull * qmx::note_table_data[62]) >> 8);
        for (int k = 0; k <= 18 + 6; ++k)
            qmx::tick();
        EXPECT_EQ(period(), from - 64) << version;
        for (int k = 0; k < 36; ++k)
            qmx::tick();
        EXPECT_EQ(period(), to) << version;
        EXPECT_EQ(qmx::vc.channel[0], 0);
        EXPECT_EQ(qmx::ch.target_rate[0] == 0xFFFFFFFFu, version == NEW) << "class 3 forgets a reached target";
        qmx_stop();
        qmx_free_module(0, music);
    }
}

TEST_F(qmx_effects_test, vibrato_memory_by_class_and_the_random_waveform)
{
    for (std::uint16_t version : {MID, NEW}) {
        s3m::Song song = basic_song(version, 1);
        song.speed = 3;
        song.patterns[0].at(0, 0) = {s3m::note(4, 0), 1, 40, command('H'), 0x48};
        song.patterns[0].at(1, 0) = {NO_NOTE, 0, NO_VOLUME, command('H'), 0x20};
        ASSERT_NE(start(song), nullptr);
        for (int k = 0; k < 18 + 7; ++k)
            qmx::tick();
        // Row 1's H20: class 3 takes a zero depth from memory, the older classes keep it 0.
        EXPECT_EQ(qmx::vc.s_data[0] & 0xFF, version == NEW ? 0x28u : 0x20u) << version;
        // Ticks without mixing leave the voice at its sample start, where class 3 restarts the vibrato.
        EXPECT_EQ(qmx::ch.vib_pos[0], version == NEW ? 2 : 10);
        qmx_stop();
        qmx_free_module(0, music);
    }
    s3m::Song song = basic_song(NEW, 1);
    song.speed = 3;
    song.patterns[0].at(0, 0) = {s3m::note(4, 0), 1, 40, command('S'), 0x53};
    song.patterns[0].at(1, 0) = {NO_NOTE, 0, NO_VOLUME, command('Y'), 0x18};
    ASSERT_NE(start(song), nullptr);
    g_test_random = 0x1FF; // (0x1FF & 0x1FF) - 255 = 256
    for (int k = 0; k < 19; ++k)
        qmx::tick();
    EXPECT_EQ(qmx::ch.pbr_offset[0], 256 * 8 >> 6);
    g_test_random = 0;
    for (int k = 0; k < 6; ++k)
        qmx::tick();
    EXPECT_EQ(qmx::ch.pbr_offset[0], 256 * 8 >> 6) << "held for speed 1 tracker tick";
    for (int k = 0; k < 6; ++k)
        qmx::tick();
    EXPECT_EQ(qmx::ch.pbr_offset[0], -255 * 8 >> 6);
}

std::uint32_t song_ms(qmx_effects_test& t, const s3m::Song& song)
{
    if (!t.start(song, 0x17, 1))
        return 0;
    std::uint32_t time[2] = {};
    qmx_song_time_from(time);
    qmx_stop();
    qmx_free_module(0, t.music);
    return std::uint32_t(std::uint64_t(time[0]) * 1000 / 44100);
}

// Row time at speed 6, tempo 125: 120 ms; the one-tick shortfall of the count is 3 ms.
TEST_F(qmx_effects_test, loops_breaks_jumps_and_delays_in_the_song_time)
{
    struct example {
        const char* name;
        std::uint16_t version;
        std::vector<std::tuple<int, int, s3m::Cell>> cells; // row, channel, cell
        std::uint32_t rows;
    };
    auto fx = [](char letter, std::uint8_t info) { return s3m::Cell{NO_NOTE, 0, NO_VOLUME, command(letter), info}; };
    const std::vector<example> examples = {
        {"plain", NEW, {}, 128},
        {"SB2 class 3", NEW, {{4, 1, fx('S', 0xB0)}, {7, 1, fx('S', 0xB2)}}, 128 + 2 * 4},
        {"SB2 class 2", MID, {{4, 1, fx('S', 0xB0)}, {7, 1, fx('S', 0xB2)}}, 128 + 2 * 4},
        {"break", NEW, {{9, 0, fx('C', 0x10)}}, 10 + 54},
        {"break past 63", MID, {{9, 0, fx('C', 0x99)}}, 10 + 64},
        {"jump back ends", NEW, {{20, 0, fx('B', 0x00)}}, 21},
        {"pattern delay", NEW, {{3, 0, fx('S', 0xE3)}}, 128 + 3},
        // A jump past the order list ends the song at its next played row.
        {"jump past the list", NEW, {{5, 0, fx('B', 0x50)}}, 6},
        // Loops on two channels that restart each other never end in one shared counter; the jumps
        // a pattern visit may take are bounded.
        {"feeding loops", MID, {{0, 0, fx('S', 0xB0)}, {2, 0, fx('S', 0xB3)}, {2, 1, fx('S', 0xB2)}}, 0},
    };
    for (const example& e : examples) {
        s3m::Song song = basic_song(e.version, 2);
        song.orders = {0, 1, 255};
        song.patterns.resize(2);
        for (const auto& [row, channel, cell] : e.cells)
            song.patterns[0].at(row, channel) = cell;
        if (e.name == std::string("plain"))
            song.orders = {0, 9, 255}; // a pattern the song does not have: 64 silent rows
        const std::uint32_t ms = song_ms(*this, song);
        if (e.rows == 0) {
            EXPECT_GT(ms, 0u) << e.name;
            EXPECT_LT(ms, 3600u * 1000) << e.name;
            continue;
        }
        EXPECT_NEAR(double(ms), e.rows * 120.0 - 3, 2.0) << e.name;
    }
}

// The effect tables are sized when the song starts: mixing a song full of effects allocates nothing.
TEST_F(qmx_effects_test, effects_never_allocate_while_mixing)
{
    s3m::Song song = basic_song(NEW, 8);
    const char letters[] = {'H', 'R', 'J', 'D', 'E', 'Q', 'P', 'U', 'I', 'N'};
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 8; ++c) {
            s3m::Cell& cell = song.patterns[0].at(r, c);
            if (r % 8 == c)
                cell = {s3m::note(4, c), 1, 40, NO_COMMAND, 0};
            cell.command = command(letters[(r + c) % 10]);
            cell.info = std::uint8_t(0x11 + r);
        }
    ASSERT_NE(start(song), nullptr);
    const int before = qmx_pool_used(qmx::g.pool);
    const std::size_t total = kx_mem_total();
    mix16(44100 * 3);
    EXPECT_EQ(qmx_pool_used(qmx::g.pool), before);
    EXPECT_EQ(kx_mem_total(), total);
}

} // namespace
