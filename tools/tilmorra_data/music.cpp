// The four tunes of the solitaire: scores written out here and rendered through the MIDI writer.
#include "music.h"

#include "midi_writer.h"

#include <cctype>
#include <deque>
#include <map>
#include <stdexcept>
#include <string_view>

namespace tdata {

namespace {

constexpr int kDivision = 480;  // ticks per quarter note
// Must stay a quarter of kDivision, since the header and the tempo count quarter notes of 480
// ticks.
constexpr uint32_t kUnit = 120; // a sixteenth note: every duration below counts these
constexpr int kDrums = 9;       // General MIDI percussion channel (channel 10)

// Deterministic small variations of loudness, so that repeated notes do not sound mechanical.
struct Humanizer {
    uint32_t state;
    // A linear congruential step that wraps at 32 bits; the top byte is used because the low bits
    // repeat after short cycles. With spread 5 the remainder is 0 to 10, so velocity 92 becomes 87
    // to 97. Each call moves the state on, so adding or removing one changes the loudness of what
    // follows.
    int vary(int velocity, int spread)
    {
        state = state * 1664525u + 1013904223u;
        return velocity + int((state >> 24) % uint32_t(2 * spread + 1)) - spread;
    }
};

// Turns a letter, an optional # or b and one octave digit into a MIDI key; a missing or surplus
// character throws. F#4 gives 5, then 6, then 12 * 5 + 6 = 66. A flat may step below its octave:
// Cb4 is -1 + 60 = 59.
int parseNote(std::string_view s)
{
    static const int base[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (s.empty() || s[0] < 'A' || s[0] > 'G')
        throw std::runtime_error("bad note: " + std::string(s));
    int key = base[s[0] - 'A'];
    size_t i = 1;
    if (i < s.size() && s[i] == '#') {
        ++key;
        ++i;
    } else if (i < s.size() && s[i] == 'b') {
        --key;
        ++i;
    }
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i])))
        throw std::runtime_error("bad note: " + std::string(s));
    const int octave = s[i] - '0';
    if (i + 1 != s.size())
        throw std::runtime_error("bad note: " + std::string(s));
    return 12 * (octave + 1) + key; // C4 = 60
}

// Plays a line such as "E5:4 G5:2 r:2 | C4+E4:8" (durations in sixteenths, "r" a rest, "+" joins a
// chord, "|" a bar line that must fall on a bar boundary) from tick start; returns the end tick.
uint32_t playLine(MidiTrack& track, int channel, uint32_t start, std::string_view score, int velocity, int barUnits,
                  Humanizer& human, int transpose = 0, double gate = 0.92)
{
    uint32_t at = start;
    size_t pos = 0;
    while (pos < score.size()) {
        while (pos < score.size() && score[pos] == ' ')
            ++pos;
        if (pos >= score.size())
            break;
        size_t end = score.find(' ', pos);
        if (end == std::string_view::npos)
            end = score.size();
        const std::string_view token = score.substr(pos, end - pos);
        pos = end;
        if (token == "|") {
            // Bars are measured from start, not from the beginning of the piece. A 16-unit bar is
            // 1920 ticks; a wrong duration shows at the next bar line unless it is off by whole
            // bars.
            if ((at - start) % (uint32_t(barUnits) * kUnit) != 0)
                throw std::runtime_error("bar line off the beat in: " + std::string(score));
            continue;
        }
        const size_t colon = token.find(':');
        if (colon == std::string_view::npos)
            throw std::runtime_error("no duration: " + std::string(token));
        const int units = std::stoi(std::string(token.substr(colon + 1)));
        if (units <= 0)
            throw std::runtime_error("bad duration: " + std::string(token));
        const uint32_t length = uint32_t(units) * kUnit;
        const std::string_view notes = token.substr(0, colon);
        if (notes != "r") {
            // One draw for the whole chord, so its notes are equally loud; a rest draws nothing.
            const int v = human.vary(velocity, 5);
            size_t p = 0;
            // p may equal the size: after a trailing "+" the last part is then empty and parseNote
            // throws, instead of the fault passing unseen.
            while (p <= notes.size()) {
                size_t q = notes.find('+', p);
                if (q == std::string_view::npos)
                    q = notes.size();
                // The note sounds for a part of its slot: 4 units are 480 ticks, and a gate of
                // 0.92 gives 441, leaving a gap before the next note. The position still moves on
                // by the full length.
                track.note(at, uint32_t(length * gate), channel, parseNote(notes.substr(p, q - p)) + transpose, v);
                p = q + 1;
            }
        }
        at += length;
    }
    // Callers start the next line at the returned tick, so an unfinished last bar would shift the
    // rest of the voice.
    if ((at - start) % (uint32_t(barUnits) * kUnit) != 0)
        throw std::runtime_error("line does not fill its bars: " + std::string(score));
    return at;
}

struct Chord {
    int bass;
    int tones[3]; // low to high
};

using ChordTable = std::map<std::string, Chord, std::less<>>;

// The result refers into the table, so the table must outlive it.
const Chord& chordOf(const ChordTable& table, std::string_view name)
{
    const auto it = table.find(name);
    if (it == table.end())
        throw std::runtime_error("unknown chord: " + std::string(name));
    return it->second;
}

// The parts are views into s, whose characters must outlive the result. Runs of spaces count as
// one gap, and trailing spaces add no empty word because end then equals pos.
std::vector<std::string_view> words(std::string_view s)
{
    std::vector<std::string_view> out;
    size_t pos = 0;
    while (pos < s.size()) {
        while (pos < s.size() && s[pos] == ' ')
            ++pos;
        const size_t end = std::min(s.find(' ', pos), s.size());
        if (end > pos)
            out.push_back(s.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// One piece: a conductor track plus one track per voice, all ending on the same bar line.
struct Piece {
    std::deque<MidiTrack> tracks; // a deque: voices hand out references that must stay valid
    Humanizer human{1};
    // beatPower is the exponent of the note value: 2 means quarters, 3 eighths. The tempo counts
    // quarter notes in either case. Track 0 gets no notes.
    Piece(const std::string& title, double tempo, int beats, int beatPower, uint32_t seed) : human{seed}
    {
        tracks.emplace_back();
        tracks[0].name(title);
        tracks[0].tempo(0, tempo);
        tracks[0].timeSignature(0, beats, beatPower);
    }
    // Adds a track and sets it up at tick 0, where these events sort before note-ons. The channel
    // is not kept, so callers must pass the same number again with each note. Drums get no program
    // change because on that channel the key picks the instrument.
    MidiTrack& voice(const std::string& name, int channel, int program, int volume, int pan, int reverb = 50)
    {
        tracks.emplace_back();
        MidiTrack& t = tracks.back();
        t.name(name);
        if (channel != kDrums)
            t.program(0, channel, program);
        t.control(0, channel, 7, volume);
        t.control(0, channel, 10, pan);
        t.control(0, channel, 91, reverb);
        return t;
    }
    std::vector<uint8_t> finish(uint32_t endTick)
    {
        // lastTick counts note-offs too, so a note that rings past the closing bar line is
        // refused. A voice that stops early passes.
        for (const MidiTrack& t : tracks)
            if (t.lastTick() > endTick)
                throw std::runtime_error("a voice plays past the end");
        return encodeMidiFile(std::vector<MidiTrack>(tracks.begin(), tracks.end()), kDivision, endTick);
    }
};

// ---------------------------------------------------------------------------------------------
// "Ferral": an air on the five-note scale of D, flute over koto, strings, bass and hand drums.

std::vector<uint8_t> composeFerral()
{
    // The flute's lines are laid end to end first; the loop below then walks the harmony, one
    // chord name per bar, and adds the accompaniment. Both cover 40 bars: 4 of introduction, four
    // lines of 8 and a coda of 4. Loudness draws come from one shared state in the same order, so
    // a note more or less in the melody also alters the accompaniment.
    Piece piece("Ferral", 92, 4, 2, 11);
    const int bar = 16;
    const ChordTable chords = {
        {"D", {38, {62, 66, 69}}}, {"Bm", {35, {59, 62, 66}}}, {"G", {31, {55, 59, 62}}},
        {"A", {33, {57, 59, 64}}}, {"E", {40, {64, 69, 71}}},  {"F#m", {30, {54, 57, 64}}},
    };
    const std::string_view harmony = "D D Bm A "
                                     "D Bm G A D Bm E A "
                                     "D Bm G A D Bm A D "
                                     "G A F#m Bm G A Bm A "
                                     "D Bm G A D Bm A D "
                                     "G A D D";
    const std::string_view melodyA =
        "A4:4 B4:2 A4:2 F#4:4 E4:4 | D4:6 E4:2 F#4:8 | A4:4 B4:4 D5:4 B4:4 | A4:12 r:4 | "
        "D5:4 E5:2 D5:2 B4:4 A4:4 | B4:6 A4:2 F#4:8 | E4:4 F#4:2 A4:2 B4:4 F#4:4 | E4:12 r:4";
    const std::string_view melodyA2 =
        "A4:4 B4:2 D5:2 E5:4 D5:4 | B4:6 A4:2 B4:8 | D5:4 E5:4 F#5:4 E5:2 D5:2 | B4:12 r:4 | "
        "A4:4 B4:2 A4:2 F#4:4 E4:2 F#4:2 | A4:6 B4:2 A4:8 | F#4:4 E4:2 D4:2 E4:4 F#4:4 | D4:12 r:4";
    const std::string_view melodyB =
        "B4:2 D5:2 E5:4 F#5:4 A5:4 | F#5:6 E5:2 D5:8 | E5:4 F#5:2 E5:2 D5:4 B4:4 | D5:8 B4:4 A4:4 | "
        "B4:2 D5:2 E5:4 F#5:4 B5:4 | A5:6 F#5:2 E5:8 | F#5:4 E5:2 D5:2 B4:4 D5:4 | E5:12 r:4";
    // The closing rest fills the last bar, so the line passes the bar check and ends together with
    // the harmony.
    const std::string_view coda = "B4:4 A4:4 F#4:4 E4:4 | E4:8 A4:8 | D4:16 | r:16";

    MidiTrack& flute = piece.voice("Flute", 0, 73, 108, 64, 70);
    MidiTrack& koto = piece.voice("Koto", 1, 107, 92, 44);
    MidiTrack& bass = piece.voice("Bass", 2, 32, 100, 64, 30);
    MidiTrack& strings = piece.voice("Strings", 3, 49, 70, 84, 80);
    MidiTrack& drums = piece.voice("Drums", kDrums, 0, 84, 64, 40);

    const uint32_t barTicks = bar * kUnit;
    uint32_t t = 4 * barTicks;
    t = playLine(flute, 0, t, melodyA, 92, bar, piece.human);
    t = playLine(flute, 0, t, melodyA2, 92, bar, piece.human);
    t = playLine(flute, 0, t, melodyB, 96, bar, piece.human);
    t = playLine(flute, 0, t, melodyA2, 90, bar, piece.human);
    t = playLine(flute, 0, t, coda, 86, bar, piece.human);

    const auto bars = words(harmony);
    // Indexes into ext, which holds the chord's three tones and the same an octave up. For D this
    // plays 62 69 74 78 74 69 66 69.
    static const int arpeggio[] = {0, 2, 3, 4, 3, 2, 1, 2};
    for (size_t b = 0; b < bars.size(); ++b) {
        const Chord& c = chordOf(chords, bars[b]);
        const uint32_t at = uint32_t(b) * barTicks;
        const bool last = b + 1 == bars.size();
        const int ext[] = {c.tones[0], c.tones[1], c.tones[2], c.tones[0] + 12, c.tones[1] + 12, c.tones[2] + 12};
        if (last) {
            // The final chord is broken upwards: each note starts a sixteenth later and is shorter
            // by as much, so they end together on the last bar line. The fourth starts at 360 and
            // lasts 1560 ticks, 1920 in sum; more would make finish throw.
            for (int i = 0; i < 4; ++i)
                koto.note(at + uint32_t(i) * kUnit, barTicks - uint32_t(i) * kUnit, 1, ext[i], 70 - i * 4);
        } else {
            // Notes start every 2 units but last 4, so neighbours overlap like ringing strings.
            // The eighth one runs 2 units into the next bar, which exists because the last bar
            // takes the other branch.
            for (int i = 0; i < 8; ++i)
                koto.note(at + uint32_t(i) * 2 * kUnit, 4 * kUnit, 1, ext[arpeggio[i]],
                          piece.human.vary(i == 0 ? 74 : 60, 4));
        }
        // An octave below the chord table. The 10 ticks of silence let a tone shared by two bars
        // be struck again.
        for (int tone : c.tones)
            strings.note(at, last ? barTicks * 3 / 4 : barTicks - 10, 3, tone - 12, 52);
        if (b >= 2) {
            if (last) {
                bass.note(at, barTicks / 2, 2, c.bass, 90);
            } else {
                // Root, root, fifth and octave fill the bar as 6 + 2 + 4 + 4 units; on D they are
                // keys 38, 38, 45 and 50.
                bass.note(at, 6 * kUnit, 2, c.bass, piece.human.vary(96, 4));
                bass.note(at + 6 * kUnit, 2 * kUnit, 2, c.bass, piece.human.vary(70, 4));
                bass.note(at + 8 * kUnit, 4 * kUnit, 2, c.bass + 7, piece.human.vary(84, 4));
                bass.note(at + 12 * kUnit, 4 * kUnit, 2, c.bass + 12, piece.human.vary(74, 4));
            }
        }
        const bool sectionStart = b == 4 || b == 12 || b == 20 || b == 28 || b == 36;
        if (sectionStart)
            drums.note(at, 8 * kUnit, kDrums, 81, 60); // open triangle
        // The introduction and the coda get a thin beat with fixed loudness; the 32 bars between
        // get the full pattern.
        if (b < 4 || b >= 36) {
            drums.note(at, kUnit, kDrums, 41, b >= 36 ? 80 : 60);
            if (!last)
                drums.note(at + 8 * kUnit, kUnit, kDrums, 41, 50);
        } else {
            drums.note(at, kUnit, kDrums, 41, piece.human.vary(86, 4));
            drums.note(at + 6 * kUnit, kUnit, kDrums, 41, piece.human.vary(56, 4));
            drums.note(at + 10 * kUnit, kUnit, kDrums, 41, piece.human.vary(70, 4));
            drums.note(at + 4 * kUnit, kUnit, kDrums, 42, 34);
            drums.note(at + 12 * kUnit, kUnit, kDrums, 42, 34);
            // Each fourth bar, 7 to 35 counted from 0, ends in a three-stroke fill that grows
            // louder towards the next phrase.
            if (b % 4 == 3) {
                drums.note(at + 13 * kUnit, kUnit, kDrums, 50, 48);
                drums.note(at + 14 * kUnit, kUnit, kDrums, 48, 54);
                drums.note(at + 15 * kUnit, kUnit, kDrums, 47, 60);
            }
        }
    }
    return piece.finish(uint32_t(bars.size()) * barTicks);
}

// ---------------------------------------------------------------------------------------------
// "Gokuraku": a slow temple piece on a five-note scale of A, bamboo flute over a warm drone,
// koto, a temple bell and wood blocks.

std::vector<uint8_t> composeGokuraku()
{
    // Built like Ferral: flute first, then a pass over the harmony. The 24 bars are 2 of
    // introduction, flute lines of 8, 8 and 4 bars, and 2 closing bars without flute.
    Piece piece("Gokuraku", 64, 4, 2, 23);
    const int bar = 16;
    const ChordTable chords = {
        {"Am", {33, {57, 60, 64}}},
        {"F", {29, {53, 57, 60}}},
        {"E", {28, {52, 59, 64}}},
    };
    const std::string_view harmony = "Am Am "
                                     "Am F Am E Am Am E Am "
                                     "Am F E F Am F E E "
                                     "Am F E Am "
                                     "Am Am";
    const std::string_view melodyA = "E5:8 F5:4 E5:4 | C5:12 B4:4 | A4:8 B4:4 C5:4 | B4:16 | "
                                     "E5:8 A5:4 F5:4 | E5:12 C5:4 | B4:4 C5:4 B4:4 A4:4 | A4:16";
    const std::string_view melodyB = "A4:8 C5:8 | B4:4 A4:4 F4:8 | E4:12 F4:4 | A4:16 | "
                                     "C5:8 E5:8 | F5:4 E5:4 C5:8 | B4:8 C5:4 B4:4 | E4:16";
    const std::string_view melodyA3 = "E5:8 F5:4 E5:4 | C5:8 B4:8 | A4:4 B4:4 C5:4 B4:4 | A4:16";

    MidiTrack& flute = piece.voice("Shakuhachi", 0, 77, 104, 58, 90);
    MidiTrack& koto = piece.voice("Koto", 1, 107, 84, 36, 70);
    MidiTrack& pad = piece.voice("Drone", 2, 89, 76, 64, 90);
    MidiTrack& bell = piece.voice("Bell", 3, 14, 70, 90, 100);
    MidiTrack& blocks = piece.voice("Wood blocks", kDrums, 0, 70, 64, 60);

    const uint32_t barTicks = bar * kUnit;
    uint32_t t = 2 * barTicks;
    t = playLine(flute, 0, t, melodyA, 84, bar, piece.human, 0, 0.97);
    t = playLine(flute, 0, t, melodyB, 80, bar, piece.human, 0, 0.97);
    t = playLine(flute, 0, t, melodyA3, 82, bar, piece.human, 0, 0.97);

    const auto bars = words(harmony);
    for (size_t b = 0; b < bars.size(); ++b) {
        const Chord& c = chordOf(chords, bars[b]);
        const uint32_t at = uint32_t(b) * barTicks;
        const bool last = b + 1 == bars.size();
        // The drone holds the bass an octave up with the lowest and highest chord tones, 45, 57
        // and 64 for Am. It stops 20 ticks early so that a key held over from the last bar starts
        // afresh.
        pad.note(at, barTicks - 20, 2, c.bass + 12, 50);
        pad.note(at, barTicks - 20, 2, c.tones[0], 44);
        pad.note(at, barTicks - 20, 2, c.tones[2], 40);
        if (last) {
            for (int i = 0; i < 4; ++i)
                koto.note(at + uint32_t(i) * kUnit, barTicks - uint32_t(i) * kUnit, 1,
                          i < 3 ? c.tones[i] : c.tones[0] + 12, 60);
        } else {
            // The lengths 4 + 2 + 2 + 4 + 4 fill the bar. The first two notes are an octave down,
            // so for Am the figure climbs 45, 52, 57, 60, 64.
            koto.note(at, 4 * kUnit, 1, c.tones[0] - 12, piece.human.vary(62, 3));
            koto.note(at + 4 * kUnit, 2 * kUnit, 1, c.tones[2] - 12, piece.human.vary(50, 3));
            koto.note(at + 6 * kUnit, 2 * kUnit, 1, c.tones[0], piece.human.vary(54, 3));
            koto.note(at + 8 * kUnit, 4 * kUnit, 1, c.tones[1], piece.human.vary(56, 3));
            koto.note(at + 12 * kUnit, 4 * kUnit, 1, c.tones[2], piece.human.vary(48, 3));
        }
        // A stroke at the start, at each of the three flute lines and at the two closing bars; the
        // first is the loudest.
        if (b == 0 || b == 2 || b == 10 || b == 18 || b == 22)
            bell.note(at, barTicks, 3, 69, b == 0 ? 64 : 54);
        blocks.note(at, kUnit, kDrums, 77, piece.human.vary(44, 3));
        // The extra strokes sound while the flute plays, bars 2 to 21 counted from 0; the opening
        // and closing keep one stroke a bar.
        if (!last && b >= 2 && b < 22) {
            blocks.note(at + 8 * kUnit, kUnit, kDrums, 77, piece.human.vary(32, 3));
            if (b % 2 == 1)
                blocks.note(at + 14 * kUnit, kUnit, kDrums, 76, 26);
        }
    }
    return piece.finish(uint32_t(bars.size()) * barTicks);
}

// ---------------------------------------------------------------------------------------------
// "Vantro": a brisk march in F: trumpet tune, brass chords on the off-beats, tuba, piccolo and
// glockenspiel in the repeats, bass drum and snare.

std::vector<uint8_t> composeVantro()
{
    // The trumpet's lines make up the 48 bars: a fanfare of 4, then tune A twice, tune B twice and
    // tune A again, each of 8, and an ending of 4. The tick where each tune starts is kept, so
    // that other instruments can double it at the same place.
    Piece piece("Vantro", 120, 4, 2, 37);
    const int bar = 16;
    const ChordTable chords = {
        {"F", {41, {57, 60, 65}}},
        {"C7", {36, {58, 60, 64}}},
        {"Bb", {34, {58, 62, 65}}},
        {"F7", {41, {57, 63, 65}}},
    };
    const std::string_view harmony = "F F C7 C7 "
                                     "F F C7 F Bb F C7 F "
                                     "F F C7 F Bb F C7 F "
                                     "Bb Bb F7 F C7 C7 F C7 "
                                     "Bb Bb F7 F C7 C7 F C7 "
                                     "F F C7 F Bb F C7 F "
                                     "F C7 F F";
    const std::string_view fanfare = "C5:2 C5:2 C5:2 F5:10 | C5:2 C5:2 C5:2 A5:10 | G5:4 A5:4 Bb5:4 G5:4 | C6:8 r:8";
    const std::string_view tuneA =
        "C5:4 F5:4 F5:3 G5:1 A5:4 | A5:6 G5:2 F5:4 C5:4 | E5:4 G5:4 G5:3 A5:1 Bb5:4 | A5:8 F5:4 r:4 | "
        "D5:4 Bb5:4 Bb5:3 A5:1 G5:4 | F5:4 A5:4 C6:8 | Bb5:4 G5:4 E5:4 G5:4 | F5:8 F4:4 r:4";
    const std::string_view tuneB = "D5:6 Eb5:2 F5:4 D5:4 | Bb4:8 F5:8 | C5:6 D5:2 Eb5:4 C5:4 | A4:8 F5:8 | "
                                   "G5:4 F5:4 E5:4 F5:4 | G5:4 A5:4 Bb5:8 | A5:4 G5:4 F5:4 A5:4 | G5:8 C5:8";
    const std::string_view ending = "F5:4 A5:4 C6:4 A5:4 | Bb5:4 G5:4 E5:4 C5:4 | F5:4 C5:2 C5:2 F5:4 r:4 | F5:4 r:12";

    MidiTrack& trumpet = piece.voice("Trumpet", 0, 56, 110, 60, 40);
    MidiTrack& brass = piece.voice("Brass", 1, 61, 92, 80, 40);
    MidiTrack& tuba = piece.voice("Tuba", 2, 58, 104, 50, 30);
    MidiTrack& piccolo = piece.voice("Piccolo", 3, 72, 78, 74, 50);
    MidiTrack& glock = piece.voice("Glockenspiel", 4, 9, 72, 40, 60);
    MidiTrack& drums = piece.voice("Drums", kDrums, 0, 96, 64, 30);

    const uint32_t barTicks = bar * kUnit;
    uint32_t t = 0;
    t = playLine(trumpet, 0, t, fanfare, 100, bar, piece.human, 0, 0.8);
    const uint32_t a1 = t;
    t = playLine(trumpet, 0, t, tuneA, 96, bar, piece.human, 0, 0.8);
    const uint32_t a2 = t;
    t = playLine(trumpet, 0, t, tuneA, 100, bar, piece.human, 0, 0.8);
    const uint32_t b1 = t;
    t = playLine(trumpet, 0, t, tuneB, 92, bar, piece.human, 0, 0.85);
    const uint32_t b2 = t;
    t = playLine(trumpet, 0, t, tuneB, 98, bar, piece.human, 0, 0.85);
    const uint32_t a3 = t;
    t = playLine(trumpet, 0, t, tuneA, 104, bar, piece.human, 0, 0.8);
    t = playLine(trumpet, 0, t, ending, 106, bar, piece.human, 0, 0.8);
    (void)a1;
    // These start at the remembered ticks and their end is ignored, as they add no time. Transpose
    // 12 puts them an octave above the trumpet. The second pass of tune A gets the piccolo; tune B
    // gets the glockenspiel, then both. They draw from the shared loudness state, so reordering
    // the calls changes the output.
    playLine(piccolo, 3, a2, tuneA, 80, bar, piece.human, 12, 0.7);
    playLine(glock, 4, b1, tuneB, 76, bar, piece.human, 12, 0.5);
    playLine(glock, 4, b2, tuneB, 76, bar, piece.human, 12, 0.5);
    playLine(piccolo, 3, b2, tuneB, 76, bar, piece.human, 12, 0.7);
    playLine(piccolo, 3, a3, tuneA, 84, bar, piece.human, 12, 0.7);

    const auto bars = words(harmony);
    const size_t sectionStarts[] = {0, 4, 12, 20, 28, 36, 44};
    for (size_t b = 0; b < bars.size(); ++b) {
        const Chord& c = chordOf(chords, bars[b]);
        const uint32_t at = uint32_t(b) * barTicks;
        const bool last = b + 1 == bars.size();
        const bool intro = b < 4;
        // The last bar is a single short hit, matching the trumpet's quarter note and rest;
        // continue keeps the regular patterns out of it.
        if (last) {
            for (int tone : c.tones)
                brass.note(at, 4 * kUnit, 1, tone, 96);
            tuba.note(at, 4 * kUnit, 2, c.bass - 12, 100);
            drums.note(at, 2 * kUnit, kDrums, 49, 110);
            drums.note(at, kUnit, kDrums, 36, 110);
            continue;
        }
        if (intro) {
            for (int tone : c.tones)
                brass.note(at, barTicks - 60, 1, tone, 70 + int(b) * 6);
            tuba.note(at, 8 * kUnit, 2, c.bass, 90);
        } else {
            // Tuba on beats 1 and 3, root then fifth, and chords on beats 2 and 4. Each chord tone
            // draws its own loudness, unlike a chord in playLine.
            tuba.note(at, 3 * kUnit, 2, c.bass, piece.human.vary(98, 4));
            tuba.note(at + 8 * kUnit, 3 * kUnit, 2, c.bass + 7, piece.human.vary(88, 4));
            for (uint32_t off : {4u, 12u})
                for (int tone : c.tones)
                    brass.note(at + off * kUnit, 2 * kUnit, 1, tone, piece.human.vary(72, 4));
        }
        for (size_t s : sectionStarts)
            if (s == b)
                drums.note(at, 4 * kUnit, kDrums, 49, 100);
        if (!intro || b >= 2) {
            drums.note(at, kUnit, kDrums, 36, piece.human.vary(96, 4));
            drums.note(at + 8 * kUnit, kUnit, kDrums, 36, piece.human.vary(88, 4));
        }
        // A roll leads into each new section and into the final hit: bars 3, 11, 19, 27, 35, 43
        // and 46. Testing b >= 4 first keeps the unsigned subtraction from wrapping.
        const bool rollBar = b == 3 || (b >= 4 && (b - 4) % 8 == 7) || b == 46;
        if (rollBar) {
            // Eight sixteenths over the second half of the bar, rising from 50 to 99.
            for (uint32_t u = 8; u < 16; ++u)
                drums.note(at + u * kUnit, kUnit, kDrums, 38, 50 + int(u - 8) * 7);
            if (b != 3)
                drums.note(at + 4 * kUnit, kUnit, kDrums, 38, 84);
        } else if (!intro) {
            drums.note(at + 4 * kUnit, kUnit, kDrums, 38, piece.human.vary(86, 4));
            drums.note(at + 12 * kUnit, kUnit, kDrums, 38, piece.human.vary(86, 4));
            drums.note(at + 14 * kUnit, kUnit, kDrums, 38, piece.human.vary(46, 4));
        }
    }
    return piece.finish(uint32_t(bars.size()) * barTicks);
}

// ---------------------------------------------------------------------------------------------
// "Gisors": a round dance in 6/8 on the old mode of D: recorder and shawm, a fiddle drone, a
// plucked lute, tabor and tambourine.

std::vector<uint8_t> composeGisors()
{
    // A 6/8 bar is 12 units or 1440 ticks. The tempo counts quarter notes, so the dotted-quarter
    // pulse is 144 / 1.5 = 96 a minute.
    Piece piece("Gisors", 144, 6, 3, 41);
    const int bar = 12;
    const ChordTable chords = {
        {"Dm", {38, {50, 53, 57}}}, {"C", {36, {48, 52, 55}}}, {"Am", {33, {45, 48, 52}}},
        {"F", {41, {53, 57, 60}}},  {"A", {33, {45, 49, 52}}},
    };
    // The section strings end in a space because they are joined by plain appending and words()
    // splits at spaces; without it two chord names would merge into an unknown one.
    const std::string_view sectionA = "Dm Dm C Dm Dm Am C Dm ";
    const std::string_view sectionB = "F C Dm Am F C Dm Dm ";
    const std::string_view sectionB2 = "F C Dm Am F C A Dm ";
    std::string harmony = "Dm Dm ";
    // Must run parallel to order[] below, since tune and chords are matched by bar position alone:
    // 2 + 8 * 8 + 2 = 68 bars. A mismatch of equal length would raise no error.
    for (std::string_view s : {sectionA, sectionA, sectionB, sectionB2, sectionA, sectionA, sectionB2, sectionA})
        harmony += s;
    harmony += "A Dm";
    const std::string_view tuneA = "D5:4 E5:2 F5:4 G5:2 | A5:4 G5:2 F5:4 E5:2 | F5:4 E5:2 D5:4 C5:2 | D5:6 A4:6 | "
                                   "D5:4 E5:2 F5:4 G5:2 | A5:4 C6:2 B5:4 A5:2 | G5:4 F5:2 E5:4 C5:2 | D5:12";
    const std::string_view tuneA2 =
        "D5:2 E5:2 F5:2 G5:2 F5:2 G5:2 | A5:4 G5:2 F5:2 E5:2 F5:2 | G5:4 F5:2 E5:4 C5:2 | D5:6 A4:4 C5:2 | "
        "D5:4 F5:2 A5:4 D6:2 | C6:4 A5:2 B5:4 G5:2 | A5:2 G5:2 F5:2 E5:4 C5:2 | D5:12";
    const std::string_view tuneB = "A5:4 A5:2 C6:4 A5:2 | G5:4 F5:2 G5:4 A5:2 | F5:4 E5:2 F5:4 G5:2 | A5:6 E5:6 | "
                                   "F5:4 G5:2 A5:4 F5:2 | G5:4 A5:2 G5:4 E5:2 | F5:4 E5:2 D5:4 C5:2 | D5:6 A4:6";
    const std::string_view tuneB2 = "A5:4 A5:2 C6:4 A5:2 | G5:4 F5:2 G5:4 A5:2 | F5:4 E5:2 F5:4 G5:2 | A5:6 E5:6 | "
                                    "F5:4 G5:2 A5:4 F5:2 | G5:4 A5:2 G5:4 E5:2 | F5:2 E5:2 D5:2 E5:4 C#5:2 | D5:12";
    const std::string_view coda = "A4:4 C#5:2 E5:4 C#5:2 | D5:12";

    MidiTrack& recorder = piece.voice("Recorder", 0, 74, 108, 56, 60);
    MidiTrack& fiddle = piece.voice("Fiddle drone", 1, 110, 58, 80, 70);
    MidiTrack& lute = piece.voice("Lute", 2, 24, 100, 40, 50);
    MidiTrack& shawm = piece.voice("Shawm", 3, 68, 74, 88, 60);
    MidiTrack& drums = piece.voice("Tabor", kDrums, 0, 90, 64, 40);

    const uint32_t barTicks = bar * kUnit;
    uint32_t t = 2 * barTicks;
    const std::string_view order[] = {tuneA, tuneA2, tuneB, tuneB2, tuneA, tuneA2, tuneB2, tuneA2};
    for (size_t i = 0; i < 8; ++i) {
        const std::string_view tune = order[i];
        // The shawm doubles the second, fourth, sixth and eighth tunes an octave lower. Its call
        // comes before the recorder's, because that one moves t on to the next tune.
        if (i == 1 || i == 3 || i == 5 || i == 7)
            playLine(shawm, 3, t, tune, 72, bar, piece.human, -12, 0.9);
        t = playLine(recorder, 0, t, tune, i >= 4 ? 96 : 90, bar, piece.human, 0, 0.88);
    }
    playLine(shawm, 3, t, coda, 70, bar, piece.human, -12, 0.9);
    t = playLine(recorder, 0, t, coda, 92, bar, piece.human, 0, 0.9);

    // The views in bars point into harmony, which must not be changed from here on.
    const auto bars = words(harmony);
    for (size_t b = 0; b < bars.size(); ++b) {
        const Chord& c = chordOf(chords, bars[b]);
        const uint32_t at = uint32_t(b) * barTicks;
        const bool last = b + 1 == bars.size();
        fiddle.note(at, barTicks - 10, 1, 50, 52);
        fiddle.note(at, barTicks - 10, 1, 57, 46);
        if (last) {
            // A quick strum: 40 ticks between the notes, each shortened by its delay so that the
            // chord ends on the last bar line.
            for (int i = 0; i < 3; ++i)
                lute.note(at + uint32_t(i) * 40, barTicks - uint32_t(i) * 40, 2, c.tones[i], 76);
            lute.note(at, barTicks, 2, c.bass, 70);
            drums.note(at, kUnit, kDrums, 45, 90);
            drums.note(at, kUnit, kDrums, 54, 60);
            continue;
        }
        // Long and short alternate, 4 + 2 + 4 + 2 units: a low note, then the two upper tones
        // together, twice in the bar. For Dm that is 50, then 53 with 57.
        lute.note(at, 4 * kUnit, 2, c.bass + 12, piece.human.vary(78, 4));
        lute.note(at + 4 * kUnit, 2 * kUnit, 2, c.tones[1], piece.human.vary(58, 4));
        lute.note(at + 4 * kUnit, 2 * kUnit, 2, c.tones[2], piece.human.vary(56, 4));
        lute.note(at + 6 * kUnit, 4 * kUnit, 2, c.tones[0], piece.human.vary(66, 4));
        lute.note(at + 10 * kUnit, 2 * kUnit, 2, c.tones[1], piece.human.vary(52, 4));
        lute.note(at + 10 * kUnit, 2 * kUnit, 2, c.tones[2], piece.human.vary(50, 4));
        drums.note(at, kUnit, kDrums, 45, piece.human.vary(88, 4));
        drums.note(at + 4 * kUnit, kUnit, kDrums, 45, piece.human.vary(46, 4));
        drums.note(at + 6 * kUnit, kUnit, kDrums, 45, piece.human.vary(72, 4));
        drums.note(at + 10 * kUnit, kUnit, kDrums, 45, piece.human.vary(46, 4));
        if (b >= 2)
            drums.note(at + 6 * kUnit, kUnit, kDrums, 54, piece.human.vary(54, 4));
        // Bars 18 to 33 hold the first two B tunes, after 2 bars of introduction and two tunes of
        // 8; there the tambourine also marks the downbeat.
        if (b >= 18 && b < 34)
            drums.note(at, kUnit, kDrums, 54, 50);
    }
    return piece.finish(uint32_t(bars.size()) * barTicks);
}

} // namespace

// Each piece seeds its own Humanizer, so one can be changed without altering the bytes of the
// others. A fault in one score throws, and then no piece is returned.
std::vector<MusicPiece> composeMusic()
{
    return {{"ferral.mid", composeFerral()},
            {"gokuraku.mid", composeGokuraku()},
            {"vantro.mid", composeVantro()},
            {"gisors.mid", composeGisors()}};
}

} // namespace tdata
