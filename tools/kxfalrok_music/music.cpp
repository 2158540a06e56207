// The composer: each tune has a key, a mode, a tempo and an energy; its patterns are four bars of
// sixteen rows built from a chord progression, a melody grown from short motifs over the chords, a
// bass line, chords held or arpeggiated, and drums, with the effects a tracker musician reaches for.
#include "music.h"

#include "music_instruments.h"
#include "s3m_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace kxmusic {

namespace {

using s3m::Cell;
using s3m::command;

// Turns a table of styles into finished S3M module bytes. music_file() hands one Style to a
// composer, whose compose() makes the samples, builds one 64-row pattern per distinct section and
// lists them in playing order. pattern() layers bass, chords, drums and melody, while the fanfares
// take a path of their own. Melody, bass and chords are worked out in scale degrees and become
// semitones in pitch(). The random state, the last melody note and the last pad voices carry over
// from pattern to pattern, so the order of building shapes the result.
constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11}, kMinor = {0, 2, 3, 5, 7, 8, 10},
                             kDorian = {0, 2, 3, 5, 7, 9, 10}, kMixolydian = {0, 2, 4, 5, 7, 9, 10},
                             kLydian = {0, 2, 4, 6, 7, 9, 11};

// Channels of every tune.
enum { LEAD, ECHO, BASS, PAD1, PAD2, PAD3, KICK, SNARE, HAT, EXTRA, CHANNELS };
// Instruments, 1-based as the cells name them.
enum { I_LEAD = 1, I_COUNTER, I_BASS, I_CHORD, I_KICK, I_SNARE, I_HAT, I_OPEN, I_CRASH };

// CHORUS and CHORUS_ECHO run through the same branches; their patterns differ through the random
// draws and the state carried between them. FINALE uses the verse chords with the livelier melody
// and the echo, and INTRO has no melody at all.
enum Section { INTRO, VERSE, VERSE_ECHO, CHORUS, CHORUS_ECHO, BRIDGE, FINALE, ENDING, FANFARE_A, FANFARE_B };

struct Style {
    const char* title;
    int tonic; // the tonic's note number in octave 4 (60 = C-4)
    std::array<int, 7> scale;
    int tempo;
    int energy; // 0 (calm) .. 6
    Voice lead, counter, chords;
    bool arpeggio;                            // chords as one arpeggiated channel instead of three held ones
    std::array<int, 4> verse, chorus, bridge; // chord roots by scale degree, one a bar
    std::vector<Section> orders;
    unsigned seed;
    double brightness;
    int lead_low, lead_high; // melody range in scale degrees from the tonic
};

// Thirteen orders but eight distinct sections, so the level tunes store eight patterns and play
// them as 0, 1, 2, 3, 4, 2, 5, 3, 6, 2, 4, 6, 7.
const std::vector<Section> kLevelForm = {INTRO,  VERSE,  VERSE_ECHO, CHORUS,      CHORUS_ECHO, VERSE_ECHO, BRIDGE,
                                         CHORUS, FINALE, VERSE_ECHO, CHORUS_ECHO, FINALE,      ENDING};

const Style kStyles[10] = {
    {"Falrok - Quiet Orbit",
     69,
     kMinor,
     112,
     0,
     Voice::Pulse,
     Voice::Bell,
     Voice::Pad,
     false,
     {0, 5, 2, 6},
     {3, 4, 0, 0},
     {5, 6, 0, 0},
     kLevelForm,
     11,
     0.3,
     -2,
     8},
    {"Falrok - Dust Lanes",
     62,
     kDorian,
     120,
     1,
     Voice::Square,
     Voice::Pluck,
     Voice::Pluck,
     true,
     {0, 3, 0, 3},
     {6, 3, 0, 4},
     {2, 3, 6, 0},
     kLevelForm,
     23,
     0.4,
     0,
     9},
    {"Falrok - Blue Giant",
     65,
     kMajor,
     128,
     2,
     Voice::Saw,
     Voice::Bell,
     Voice::Square,
     true,
     {0, 4, 5, 3},
     {3, 4, 2, 5},
     {5, 3, 0, 4},
     kLevelForm,
     37,
     0.5,
     -1,
     8},
    {"Falrok - Red Shift",
     64,
     kMinor,
     136,
     3,
     Voice::Pulse,
     Voice::Glass,
     Voice::Pad,
     false,
     {0, 6, 5, 6},
     {0, 3, 6, 2},
     {5, 6, 0, 0},
     kLevelForm,
     41,
     0.6,
     -1,
     9},
    {"Falrok - Comet Tail",
     67,
     kMixolydian,
     144,
     4,
     Voice::Square,
     Voice::Pluck,
     Voice::Pluck,
     true,
     {0, 6, 3, 0},
     {3, 4, 6, 0},
     {3, 6, 0, 0},
     kLevelForm,
     53,
     0.6,
     -2,
     8},
    {"Falrok - Event Horizon",
     59,
     kMinor,
     152,
     5,
     Voice::Saw,
     Voice::Square,
     Voice::Square,
     true,
     {0, 5, 6, 0},
     {3, 0, 5, 6},
     {5, 6, 4, 4},
     kLevelForm,
     67,
     0.7,
     2,
     11},
    {"Falrok - Supernova",
     61,
     kMinor,
     164,
     6,
     Voice::Square,
     Voice::Saw,
     Voice::Pluck,
     true,
     {0, 5, 2, 6},
     {5, 6, 0, 0},
     {3, 4, 5, 4},
     kLevelForm,
     79,
     0.8,
     2,
     11},
    {"Falrok - Level Clear",
     62,
     kMajor,
     150,
     5,
     Voice::Square,
     Voice::Bell,
     Voice::Pluck,
     true,
     {0, 3, 4, 0},
     {3, 4, 0, 0},
     {0, 0, 0, 0},
     {VERSE_ECHO, ENDING},
     83,
     0.8,
     0,
     9},
    {"Falrok - Drifting Home",
     63,
     kLydian,
     88,
     0,
     Voice::Bell,
     Voice::Glass,
     Voice::Pad,
     false,
     {0, 1, 0, 1},
     {5, 3, 0, 4},
     {3, 1, 0, 0},
     {INTRO, VERSE, VERSE_ECHO, BRIDGE, CHORUS, VERSE_ECHO, BRIDGE, CHORUS, VERSE, CHORUS_ECHO, ENDING},
     97,
     0.2,
     -2,
     7},
    {"Falrok - Hall of Fame",
     58,
     kMajor,
     120,
     3,
     Voice::Square,
     Voice::Saw,
     Voice::Pad,
     false,
     {0, 3, 4, 0},
     {3, 4, 0, 0},
     {0, 0, 0, 0},
     {FANFARE_A, FANFARE_B},
     101,
     0.7,
     0,
     9},
};

struct random {
    unsigned state;
    // A linear congruential step that relies on unsigned wrap-around. The result, 0 to n - 1, is
    // taken from bit 16 up because the low bits of such a generator repeat in short cycles; n must
    // be positive.
    int below(int n)
    {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % unsigned(n));
    }
};

class composer {
public:
    explicit composer(const Style& s) : style(s), rng{s.seed} {}

    s3m::Song compose()
    {
        s3m::Song song;
        song.title = style.title;
        song.version = 0x1420;
        song.tempo = std::uint8_t(style.tempo);
        song.speed = 6;
        song.global_volume = 64;
        song.master_volume = 0xC0; // stereo, 64
        song.use_channels(CHANNELS);
        const int pans[CHANNELS] = {6, 10, 8, 4, 8, 12, 8, 7, 10, 9};
        for (int c = 0; c < CHANNELS; ++c)
            song.pans[std::size_t(c)] = std::uint8_t(0x20 | pans[c]);
        const double b = style.brightness;
        song.samples = {
            make_instrument(style.lead, b, style.seed),      make_instrument(style.counter, b * 0.8, style.seed + 1),
            make_instrument(Voice::Bass, b, style.seed + 2), make_instrument(style.chords, b * 0.7, style.seed + 3),
            make_instrument(Voice::Kick, b, style.seed + 4), make_instrument(Voice::Snare, b, style.seed + 5),
            make_instrument(Voice::Hat, b, style.seed + 6),  make_instrument(Voice::OpenHat, b, style.seed + 7),
            make_instrument(Voice::Crash, b, style.seed + 8)};
        // One pattern per distinct section, in order of first use.
        std::vector<Section> made;
        for (Section s : style.orders) {
            auto at = std::find(made.begin(), made.end(), s);
            if (at == made.end()) {
                made.push_back(s);
                song.patterns.push_back(pattern(s));
                // push_back may have moved the elements, so the old iterator cannot be used. made
                // and song.patterns grow together, which makes a position in one the pattern
                // number in the other.
                at = made.end() - 1;
            }
            song.orders.push_back(std::uint8_t(at - made.begin()));
        }
        song.orders.push_back(255);
        return song;
    }

private:
    const Style& style;
    random rng;
    int last_lead = 2;
    std::array<int, 3> last_pad{0, 2, 4};

    // Rounds the octave downwards for negative degrees, where plain division would round towards
    // zero and give a negative scale index. Degree -1 gives octave -1 and step 6: in A minor, 69 -
    // 12 + 10 = 67.
    int pitch(int degree) const
    {
        const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
        const int d = degree - octave * 7;
        return style.tonic + 12 * octave + style.scale[std::size_t(d)];
    }
    static std::uint8_t note(int number) { return s3m::note_number(std::clamp(number, 12, 119)); }
    // Leaves the command and its info alone, so a note put on a cell that already has an effect
    // keeps it. A second note on the same cell replaces the first.
    static void put(s3m::Pattern& p, int row, int channel, std::uint8_t n, int instrument, int volume)
    {
        Cell& c = p.at(row, channel);
        c.note = n;
        c.instrument = std::uint8_t(instrument);
        c.volume = std::uint8_t(std::clamp(volume, 0, 64));
    }
    static void effect(s3m::Pattern& p, int row, int channel, char letter, int info)
    {
        Cell& c = p.at(row, channel);
        c.command = command(letter);
        c.info = std::uint8_t(info);
    }

    const std::array<int, 4>& progression(Section s) const
    {
        switch (s) {
        case CHORUS:
        case CHORUS_ECHO:
        case FANFARE_B: return style.chorus;
        case BRIDGE: return style.bridge;
        default: return style.verse;
        }
    }

    // The onsets of a bar's melody; the busier the tune, the denser.
    std::vector<int> rhythm(int variant) const
    {
        // Each list holds row 0 and row 8, the strong beat melody() looks for, and at most eight
        // onsets, one for each step of a shape.
        static const std::vector<std::vector<int>> calm = {{0, 8}, {0, 6, 8, 12}, {0, 4, 8, 12}, {0, 8, 12}};
        static const std::vector<std::vector<int>> mid = {
            {0, 4, 6, 8, 12}, {0, 3, 6, 8, 12, 14}, {0, 2, 4, 8, 10, 12}, {0, 6, 8, 10, 12}};
        static const std::vector<std::vector<int>> busy = {{0, 2, 4, 6, 8, 10, 12, 14},
                                                           {0, 3, 6, 8, 10, 12, 14},
                                                           {0, 2, 3, 6, 8, 11, 12, 14},
                                                           {0, 2, 4, 8, 10, 11, 12, 14}};
        const auto& set = style.energy <= 1 ? calm : style.energy <= 3 ? mid : busy;
        return set[std::size_t(variant) % set.size()];
    }

    // Compares the root, third and fifth (0, 2 and 4 degrees above the root) over five octaves.
    // They are tried from low to high and a tie does not replace the best, so the lower tone wins:
    // from 1 with root 0, both 0 and 2 are one away and 0 is returned.
    int nearest_chord_tone(int from, int root) const
    {
        int best = from, distance = 99;
        for (int octave = -2; octave <= 2; ++octave)
            for (int t : {0, 2, 4}) {
                const int d = root + t + 7 * octave;
                if (std::abs(d - from) < distance) {
                    distance = std::abs(d - from);
                    best = d;
                }
            }
        return best;
    }
    // Moves by thirds, not octaves, so a stray note comes back close to the edge it crossed: with
    // a top of 8, degree 11 goes to 9 and then 7.
    int fold(int degree) const
    {
        while (degree > style.lead_high)
            degree -= 2;
        while (degree < style.lead_low)
            degree += 2;
        return degree;
    }

    // A four-bar melody: bar 1 states a motif from the chord, bar 2 answers with another, bar 3 sets the
    // first motif on its own chord, bar 4 comes to rest on a chord tone.
    struct note_event {
        int row, degree, length;
    };
    std::vector<note_event> melody(const std::array<int, 4>& chords, bool lively)
    {
        // Shapes in scale steps from the motif's first note: steps and small leaps, as a singer would.
        static const int shapes[][8] = {
            {0, 1, 2, 4, 2, 1, 0, -1}, {0, 2, 4, 5, 4, 2, 1, 0},  {4, 3, 2, 1, 0, 1, 2, 0}, {0, -1, 0, 2, 4, 2, 0, -3},
            {2, 4, 2, 0, -1, 0, 2, 1}, {0, 4, 3, 2, 1, 2, 0, -1}, {0, 2, 1, 3, 2, 4, 3, 5}, {5, 4, 2, 0, 1, 2, 4, 2}};
        // All four draws come before any note: first and a serve bars 1 and 3, answer and b serve
        // bar 2. Adding, removing or reordering a draw changes what follows in the tune.
        const int first = rng.below(8), answer = rng.below(8);
        const int a = rng.below(4), b = rng.below(4);
        std::vector<note_event> out;
        int previous = last_lead;
        for (int bar = 0; bar < 4; ++bar) {
            const int chord = chords[std::size_t(bar)];
            std::vector<int> onsets = bar == 3 ? std::vector<int>{0, 8} : rhythm(bar == 1 ? b : a + (lively ? 1 : 0));
            const int* shape = shapes[bar == 1 ? answer : first];
            int anchor = fold(nearest_chord_tone(previous, chord));
            // The whole motif should fit the range: an octave up or down when it would not.
            const int low = *std::min_element(shape, shape + 8) - shape[0],
                      high = *std::max_element(shape, shape + 8) - shape[0];
            // low and high are how far the motif reaches below and above its first note. With a
            // range of 2 to 11, anchor 3 and a motif falling four steps, 3 - 4 is under 2 and 3 +
            // 0 + 7 fits, so the anchor becomes 10 and the motif spans 6 to 10. Up to two degrees
            // beyond the far edge are accepted because fold() pulls them in later.
            if (anchor + low < style.lead_low && anchor + high + 7 <= style.lead_high + 2)
                anchor += 7;
            else if (anchor + high > style.lead_high && anchor + low - 7 >= style.lead_low - 2)
                anchor -= 7;
            for (std::size_t j = 0; j < onsets.size(); ++j) {
                // The last bar seeks its second note from one degree below the anchor, so an
                // anchor of 2 over root 0 ties between 0 and 2 and falls to 0. In the other bars a
                // step is taken relative to the shape's own first value, as some shapes start on
                // 2, 4 or 5.
                int d = bar == 3 ? (j == 0 ? anchor : nearest_chord_tone(anchor - 1, chord))
                                 : anchor + shape[j % 8] - shape[0];
                // A strong beat leans onto the chord when a chord tone is a step away.
                if (onsets[j] == 8 && bar != 3 && nearest_chord_tone(d, chord) != d &&
                    std::abs(nearest_chord_tone(d, chord) - d) == 1)
                    d = nearest_chord_tone(d, chord);
                d = fold(d);
                // A repeated degree inside the bar is nudged one step the way the shape is moving,
                // upwards when it is level. fold() cannot undo this: one above the top becomes one
                // below it.
                if (d == previous && j > 0)
                    d = fold(d + (shape[j % 8] >= shape[(j + 7) % 8] ? 1 : -1));
                previous = d;
                const int next = j + 1 < onsets.size() ? onsets[j + 1] : 16;
                out.push_back({bar * 16 + onsets[j], d, next - onsets[j]});
            }
        }
        last_lead = previous;
        // The phrase breathes before the next one.
        out.back().length = std::min(out.back().length, 6);
        return out;
    }

    void write_melody(s3m::Pattern& p, const std::vector<note_event>& notes, int channel, int instrument, int volume,
                      int shift, bool vibrato, bool slides)
    {
        int previous = -100;
        // The notes must come in row order, because each is compared with the one before and may
        // overwrite its note-off. A slide needs a jump of five semitones or more, away from the
        // bar's first row; the random draw stands last in that test, so it is used up just when
        // the other conditions hold.
        for (const note_event& n : notes) {
            const int number = pitch(n.degree + shift);
            put(p, n.row, channel, note(number), instrument, volume);
            // A leap inside the bar is sometimes slid into, as a player would bend it.
            if (slides && previous > -100 && std::abs(number - previous) >= 5 && n.row % 16 != 0 && rng.below(3) == 0)
                effect(p, n.row, channel, 'G', 0x30 + 0x10 * style.energy);
            previous = number;
            // The vibrato waits three rows, which leaves the attack steady and a slide on the
            // first row untouched. The high digit is the speed and the low one the depth: energy 0
            // gives 0x42 and energy 6 gives 0x62.
            if (vibrato && n.length >= 6)
                for (int r = n.row + 3; r < n.row + n.length && r < 64; ++r)
                    effect(p, r, channel, 'H', 0x40 + 0x10 * (style.energy / 3) + 2);
            // Between two notes of a bar this falls on the next onset and is overwritten by its
            // put(). It remains for the phrase's last note: row 56 with length 6 is cut at row 62.
            if (n.row + n.length < 64 && n.length < 16 && (n.row + n.length) % 16 != 0 && n.length >= 6)
                p.at(n.row + n.length, channel).note = s3m::NOTE_OFF;
        }
    }

    void bass_line(s3m::Pattern& p, const std::array<int, 4>& chords, Section s)
    {
        for (int bar = 0; bar < 4; ++bar) {
            const int root = chords[std::size_t(bar)] - 14;
            std::vector<std::pair<int, int>> hits; // row, degree offset
            // The bridge is tested first and so stays at two notes a bar at any energy. From
            // energy 5 the loop gives root and octave in turn on even rows, with the fifth at row
            // 12.
            if (style.energy <= 0 || s == BRIDGE)
                hits = {{0, 0}, {8, 4}};
            else if (style.energy <= 2)
                hits = {{0, 0}, {6, 0}, {8, 4}, {12, 7}};
            else if (style.energy <= 4)
                hits = {{0, 0}, {2, 0}, {4, 7}, {6, 0}, {8, 4}, {10, 0}, {12, 7}, {14, 4}};
            else
                for (int r = 0; r < 16; r += 2)
                    hits.push_back({r, r % 4 == 2 ? 7 : (r == 12 ? 4 : 0)});
            for (auto [row, offset] : hits)
                put(p, bar * 16 + row, BASS, note(pitch(root + offset)), I_BASS, row % 4 == 0 ? 50 : 40);
        }
    }

    // Three held chord voices moving to the nearest inversion, or one arpeggiating channel.
    void chords(s3m::Pattern& p, const std::array<int, 4>& progression, Section s)
    {
        for (int bar = 0; bar < 4; ++bar) {
            const int root = progression[std::size_t(bar)];
            if (style.arpeggio && s != BRIDGE) {
                // The arpeggio command holds two semitone offsets in one byte, the third in the
                // high half and the fifth in the low: a major chord gives 4 and 7, so 0x47. It
                // acts on the row it stands on, hence the repeat on all 16 rows.
                const int third = pitch(root + 2) - pitch(root), fifth = pitch(root + 4) - pitch(root);
                for (int r = 0; r < 16; ++r) {
                    if (r % 4 == 0)
                        put(p, bar * 16 + r, PAD1, note(pitch(root)), I_CHORD, r == 0 ? 30 : 24);
                    effect(p, bar * 16 + r, PAD1, 'J', third << 4 | fifth);
                }
                // Under the arpeggio, the third and the fifth struck softly on the counter instrument.
                put(p, bar * 16, PAD2, note(pitch(root + 2) - 12), I_COUNTER, 14);
                put(p, bar * 16 + 8, PAD3, note(pitch(root + 4) - 12), I_COUNTER, 12);
                continue;
            }
            // Each voice keeps its chord member and picks the octave closest to its last degree.
            // From {0, 2, 4}, a root of 5 asks for 5, 7 and 9, and the octave below each is
            // nearer, giving {-2, 0, 2}.
            std::array<int, 3> tones{};
            for (int i = 0; i < 3; ++i) {
                const int t = root + 2 * i;
                int best = t, distance = 99;
                for (int octave = -2; octave <= 2; ++octave)
                    if (std::abs(t + 7 * octave - last_pad[std::size_t(i)]) < distance) {
                        distance = std::abs(t + 7 * octave - last_pad[std::size_t(i)]);
                        best = t + 7 * octave;
                    }
                tones[std::size_t(i)] = std::clamp(best, -7, 6);
            }
            last_pad = tones;
            // A swelling pad starts at volume 8. At speed 6 the slide adds 2 on five ticks of a
            // row, so rows 1 to 5 add 10 each and bring it to 58, under the limit of 64.
            const bool swell = style.energy == 0 || s == BRIDGE || s == INTRO;
            for (int i = 0; i < 3; ++i) {
                const int channel = PAD1 + i;
                const bool voice = style.chords == Voice::Pad;
                put(p, bar * 16, channel, note(pitch(tones[std::size_t(i)]) - (voice ? 0 : 12)),
                    style.arpeggio ? I_COUNTER : I_CHORD, swell ? 8 : 18);
                // A swell: the pad grows over the first beats of the bar.
                if (swell)
                    for (int r = 1; r < 6; ++r)
                        effect(p, bar * 16 + r, channel, 'D', 0x20);
            }
        }
    }

    void drums(s3m::Pattern& p, Section s)
    {
        const int e = style.energy;
        const bool sparse = s == BRIDGE || s == INTRO;
        for (int bar = 0; bar < 4; ++bar) {
            const int base = bar * 16;
            std::vector<int> kicks = e <= 0   ? std::vector<int>{0}
                                     : e <= 2 ? std::vector<int>{0, 8, 10}
                                     : e <= 4 ? std::vector<int>{0, 6, 8, 14}
                                              : std::vector<int>{0, 4, 8, 12, 14};
            if (sparse)
                kicks = {0};
            for (int r : kicks)
                put(p, base + r, KICK, note(60), I_KICK, r == 0 ? 60 : 50);
            // Three outcomes: full sections from energy 1 get snares on rows 4 and 12, energy 0
            // and the bridges get one soft hit, and the intro gets none.
            if (!sparse && e >= 1) {
                put(p, base + 4, SNARE, note(60), I_SNARE, 46);
                put(p, base + 12, SNARE, note(60), I_SNARE, 46);
                if (e >= 4)
                    put(p, base + 15, SNARE, note(62), I_SNARE, 14);
            } else if (!sparse || s == BRIDGE) {
                // The calm tunes keep a soft, high rim on the last beat.
                put(p, base + 12, SNARE, note(67), I_SNARE, 16);
            }
            const int hat_step = sparse || e <= 0 ? 4 : e <= 3 ? 2 : 1;
            for (int r = 0; r < 16; r += hat_step)
                put(p, base + r, HAT, note(60), I_HAT, r % 4 == 0 ? 26 : r % 2 == 0 ? 18 : 12);
            // Written after the closed hats because it takes the place of the one on row 14, in
            // bars 2 and 4.
            if (!sparse && e >= 2 && bar % 2 == 1)
                put(p, base + 14, HAT, note(60), I_OPEN, 20);
        }
        if (s != BRIDGE && s != INTRO && s != ENDING)
            put(p, 0, EXTRA, note(60), I_CRASH, 30);
        // The fill at the end of the pattern: a snare roll by retrigger, the later tunes louder.
        if (!sparse && style.energy >= 1) {
            // Replaces the snare already put on row 60 by the bar loop. The low digit of the
            // retrigger is its spacing: 2 ticks from energy 4, 3 ticks below that.
            put(p, 60, SNARE, note(60), I_SNARE, 36);
            effect(p, 60, SNARE, 'Q', style.energy >= 4 ? 0x32 : 0x03);
            for (int r = 61; r < 64; ++r)
                effect(p, r, SNARE, 'Q', style.energy >= 4 ? 0x32 : 0x03);
        }
    }

    s3m::Pattern pattern(Section s)
    {
        s3m::Pattern p;
        const auto& prog = progression(s == FANFARE_A || s == FANFARE_B ? (s == FANFARE_A ? VERSE : CHORUS) : s);
        if (s == FANFARE_A || s == FANFARE_B) {
            fanfare(p, s == FANFARE_A);
            return p;
        }
        bass_line(p, prog, s);
        chords(p, prog, s);
        drums(p, s);
        if (s != INTRO) {
            const auto tune = melody(prog, s == CHORUS || s == CHORUS_ECHO || s == FINALE);
            const int lead_volume = s == BRIDGE ? 30 : 40;
            write_melody(p, tune, LEAD, I_LEAD, lead_volume, 0, true, style.energy >= 2);
            // The copies land three rows after the lead, so rows 48 and 56 sound again at 51 and
            // 59. The chorus harmony instead shares the lead's rows and drops two scale degrees,
            // three or four semitones depending on the step.
            if (s == VERSE_ECHO || s == FINALE) {
                // The echo: the melody again two rows later, softer and on the other side.
                for (const note_event& n : tune)
                    if (n.row + 3 < 64)
                        put(p, n.row + 3, ECHO, note(pitch(n.degree)), I_LEAD, 16);
            } else if (s == CHORUS || s == CHORUS_ECHO) {
                // A harmony a third below on the counter instrument.
                for (const note_event& n : tune)
                    put(p, n.row, ECHO, note(pitch(n.degree - 2)), I_COUNTER, 26);
            }
        }
        // 0xB0 marks the start of the loop and 0xB1 sends play back to it once, covering rows 48
        // to 63. EXTRA is free for this because bridges have no crash.
        if (s == BRIDGE && style.energy == 3) {
            // The last bar of the bridge plays twice.
            effect(p, 48, EXTRA, 'S', 0xB0);
            effect(p, 63, EXTRA, 'S', 0xB1);
        }
        // The new tempo, 164 + 8 = 172 for the tune of energy 6, lasts beyond this pattern; the
        // command on the intro's first row sets 164 again when the tune starts over.
        if (s == FINALE && style.energy == 6)
            effect(p, 0, EXTRA, 'T', style.tempo + 8); // the last run goes faster
        // Must follow write_melody(): the fade goes only into cells without a command, so vibrato
        // and slides already written stay.
        if (s == ENDING) {
            // The final chord rings out while the tempo eases off.
            for (int c = LEAD; c <= ECHO; ++c)
                for (int r = 48; r < 64; ++r)
                    if (p.at(r, c).command == s3m::NO_COMMAND)
                        effect(p, r, c, 'D', 0x02);
            for (int r = 52; r < 64; ++r)
                effect(p, r, EXTRA, 'T', 0x02);
            put(p, 48, EXTRA, note(60), I_CRASH, 34);
        }
        if (s == INTRO && style.energy == 6)
            effect(p, 0, EXTRA, 'T', style.tempo);
        return p;
    }

    // The name entry's fanfare: brass-like triads in dotted rhythm over a marching snare.
    void fanfare(s3m::Pattern& p, bool first)
    {
        const std::array<int, 4>& chords = first ? style.verse : style.chorus;
        const std::vector<std::pair<int, int>> figure =
            first ? std::vector<std::pair<int, int>>{{0, 0}, {3, 2}, {4, 4}, {8, 7}, {14, 4}}
                  : std::vector<std::pair<int, int>>{{0, 4}, {4, 2}, {6, 4}, {8, 7}, {12, 9}};
        for (int bar = 0; bar < 4; ++bar) {
            const int root = chords[std::size_t(bar)];
            for (auto [row, offset] : figure) {
                const int r = bar * 16 + row;
                // The second fanfare ends on degree 7, the tonic an octave up, whatever the chord:
                // 58 + 12 = 70 for a tonic of 58.
                const int d = bar == 3 && !first ? (row == 0 ? 7 : 7) : root + offset;
                if (bar == 3 && row > 8)
                    continue;
                put(p, r, LEAD, note(pitch(d)), I_LEAD, 44);
                put(p, r, ECHO, note(pitch(d - 2)), I_COUNTER, 30);
                // Covers rows 11 to 15 of the bar. A figure note on row 12 or 14 is put there
                // afterwards and keeps the vibrato.
                if (row == 8)
                    for (int v = r + 3; v < r + 8 && v < 64; ++v)
                        effect(p, v, LEAD, 'H', 0x53);
            }
            put(p, bar * 16, BASS, note(pitch(root - 14)), I_BASS, 50);
            put(p, bar * 16 + 8, BASS, note(pitch(root - 10)), I_BASS, 44);
            for (int i = 0; i < 3; ++i)
                put(p, bar * 16, PAD1 + i, note(pitch(root + 2 * i - 7)), I_CHORD, 16);
            for (int r : {0, 8})
                put(p, bar * 16 + r, KICK, note(60), I_KICK, 56);
            for (int r = 0; r < 16; r += 2)
                put(p, bar * 16 + r, SNARE, note(60), I_SNARE, r % 4 == 0 ? 34 : 18);
            effect(p, bar * 16 + 12, SNARE, 'Q', 0x02);
            for (int r = 0; r < 16; r += 4)
                put(p, bar * 16 + r + 2, HAT, note(60), I_HAT, 20);
        }
        put(p, 0, EXTRA, note(60), I_CRASH, 34);
        // Runs after the bars, so on rows 59 to 63 this vibrato replaces the one set with the
        // figure.
        if (!first) {
            // The closing chord held with vibrato, then the loop back to the top.
            for (int r = 52; r < 64; ++r)
                effect(p, r, LEAD, 'H', 0x44);
        }
    }
};

} // namespace

// The caller must keep index within 0 to 9. Each call starts a new composer from the style's seed,
// so the tunes do not influence one another.
std::vector<std::uint8_t> music_file(int index)
{
    composer c(kStyles[index]);
    return s3m::write(c.compose());
}

} // namespace kxmusic
