// Tests of the MIDI file reader on pieces built in the test: timing, running status, and refusal of bad files.
#include "midi_file.h"
#include "midi_test_util.h"

#include <gtest/gtest.h>

using namespace plat_test;
using plat::MidiEvent;
using plat::MidiFile;

namespace {

// For pieces that must be good. EXPECT does not stop the test, so after a failure the caller goes
// on with an empty file.
MidiFile parse(const Bytes& b)
{
    MidiFile f;
    std::string error;
    EXPECT_TRUE(plat::parseMidiFile(b.data(), b.size(), f, error)) << error;
    return f;
}

// The pointers lead into f.events, so f must outlive the result; do not pass a temporary. Note-ons
// of velocity 0 are collected too.
std::vector<const MidiEvent*> notes(const MidiFile& f)
{
    std::vector<const MidiEvent*> out;
    for (const MidiEvent& e : f.events)
        if (e.kind == MidiEvent::Channel && (e.status & 0xF0) == 0x90)
            out.push_back(&e);
    return out;
}

} // namespace

TEST(MidiFile, TempoChangeInTheFirstTrackTimesTheNotesOfTheOthers)
{
    // 96 ticks a quarter. Track 1: 120 bpm for one quarter, then 60 bpm. Track 2: notes every quarter.
    Track conductor;
    conductor.tempo(0, 500000).tempo(96, 1000000).end(0);
    Track melody;
    // The times are deltas, so the notes start at ticks 0, 96 and 192 and the last ends at 288.
    // The first quarter lasts 500000 microseconds, the next two 1000000 each, which gives 0,
    // 500000, 1500000 and 2500000.
    melody.ev(0, {0x90, 60, 100}).ev(96, {0x90, 62, 100}).ev(96, {0x90, 64, 100}).ev(96, {0x80, 64, 0}).end(0);
    const MidiFile f = parse(smf(1, 96, {conductor, melody}));
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.trackCount, 2);
    const auto n = notes(f);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0]->timeUs, 0u);
    EXPECT_EQ(n[1]->timeUs, 500000u);
    EXPECT_EQ(n[2]->timeUs, 1500000u);
    // Tracks are numbered from 0 in the events.
    EXPECT_EQ(n[2]->track, 1);
    EXPECT_EQ(f.lengthUs, 2500000u);
    EXPECT_EQ(f.lengthMs(), 2500u);
}

TEST(MidiFile, RunningStatusMetaAndSysexEvents)
{
    // A meta event cancels running status: a data byte right after it has no status.
    Track t;
    t.ev(0, {0x90, 60, 90}).ev(0, {0xFF, 0x01, 0x01, 'x'}).ev(0, {62, 90}).end(0);
    Bytes bad = smf(0, 96, {t});
    MidiFile f;
    std::string error;
    EXPECT_FALSE(plat::parseMidiFile(bad.data(), bad.size(), f, error));

    Track ok;
    ok.ev(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .ev(0, {0xC0, 5})
        .ev(0, {0x90, 60, 90})
        .ev(48, {64, 91})
        .ev(48, {60, 0})
        .ev(0, {0xFF, 0x01, 0x03, 'a', 'b', 'c'})
        .ev(0, {0xD0, 7})
        .ev(0, {9})
        .end(0);
    f = parse(smf(0, 96, {ok}));
    // Eight events written above and the end-of-track event.
    ASSERT_EQ(f.events.size(), 9u);
    EXPECT_EQ(f.events[0].kind, MidiEvent::SysEx);
    // The leading F0 is kept as the status, while the closing F7 stays in the payload.
    EXPECT_EQ(f.events[0].data, (std::vector<uint8_t>{0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(f.events[3].status, 0x90);
    EXPECT_EQ(f.events[3].data1, 64);
    // No tempo event here, so the default of 500000 a quarter applies: 48 of 96 ticks make 250000.
    EXPECT_EQ(f.events[3].timeUs, 250000u);
    EXPECT_EQ(f.events[4].data2, 0);
    EXPECT_EQ(f.events[5].kind, MidiEvent::Meta);
    EXPECT_EQ(f.events[5].data1, 0x01);
    EXPECT_EQ(f.events[7].status, 0xD0) << "one data byte under running status of channel pressure";
    EXPECT_EQ(f.events[7].data1, 9);
}

TEST(MidiFile, UnknownChunksAreSkippedAndSmpteTimeIsUnderstood)
{
    Track t;
    t.ev(0, {0x90, 60, 90}).ev(100, {0x80, 60, 0}).end(0);
    Bytes b = smf(0, 0xE728, {t}); // 25 frames a second, 40 ticks a frame: 1 ms a tick
    const Bytes alien = {'X', 'F', 'I', 'H', 0, 0, 0, 2, 1, 2};
    // The header takes 14 bytes (8 of chunk head, 6 of content), so the foreign chunk lands
    // between it and the track.
    b.insert(b.begin() + 14, alien.begin(), alien.end());
    const MidiFile f = parse(b);
    // 100 ticks * 1000000 / (25 * 40) = 100000 microseconds.
    EXPECT_EQ(f.lengthUs, 100000u);
}

TEST(MidiFile, BadFilesAreRefusedWithAReason)
{
    Track t;
    t.ev(0, {0x90, 60, 90}).ev(96, {0x80, 60, 0}).end(0);
    // The cases below patch this image by offset: 9 is the low byte of the format, 11 of the track
    // count, 12 and 13 hold the division, 18 to 21 the track length, 22 the first delta time, 23
    // its status and 24 the note number.
    const Bytes good = smf(0, 96, {t});
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"not MIDI", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
        {"header cut", Bytes(good.begin(), good.begin() + 10)},
        {"track cut short", Bytes(good.begin(), good.end() - 3)},
        {"track length beyond the file", with(21, 0x7F)},
        {"format 2", with(9, 2)},
        {"division 0",
         [&] {
             Bytes b = with(12, 0);
             b[13] = 0;
             return b;
         }()},
        {"two tracks in format 0", with(11, 2)},
        {"data byte above 127", with(24, 0xC0 | 0x3C)},
        {"no status at the start", with(23, 0x40)},
        {"endless delta time",
         [&] {
             Bytes b = good;
             // Four bytes that all announce another one exhaust the delta reader. The track length
             // grows by the same four, so that the delta and not the length is what gets refused.
             b.insert(b.begin() + 22, {0x81, 0x81, 0x81, 0x81});
             b[21] += 4;
             return b;
         }()},
    };
    for (const Case& c : cases) {
        MidiFile f;
        std::string error;
        EXPECT_FALSE(plat::parseMidiFile(c.bytes.data(), c.bytes.size(), f, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(f.events.empty()) << c.what;
    }
}

TEST(MidiFile, MissingFileNamesItself)
{
    MidiFile f;
    std::string error;
    EXPECT_FALSE(plat::loadMidiFile("/nonexistent/ferral.mid", f, error));
    // Only the name is looked for, since the system's own wording of the error varies.
    EXPECT_NE(error.find("ferral.mid"), std::string::npos);
}
