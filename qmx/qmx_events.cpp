// Event streams: the writer that turns a pattern's packed rows into one stream per output channel, the
// reader that runs a channel's due events, the parameter-memory merge and the routine tables.
#include "qmx_internal.h"

#include <cstring>
#include <initializer_list>

namespace qmx {

// Both event tables are indexed by an item's first byte with bit 7 masked off, since that bit is
// part of the data length. An entry must leave g.stream[c] on the byte after its item, because
// read_row_delta takes that byte as the next row delta.
event_routine event_table[128];
event_routine timing_table[128];
tick_routine tick_table[128];
tick_routine expire_table[128];

// --- Writer ---

namespace {

// With out null, put only counts, so the same writer code measures a stream and fills it, and the
// two results cannot differ in size.
struct sink {
    std::uint8_t* out;
    std::uint32_t size = 0;
    void put(std::uint8_t b)
    {
        if (out)
            out[size] = b;
        ++size;
    }
};

// The defaults mean an empty cell. Volume and command use 0xFF for none because 0 is a real
// volume, while instrument 0 means none.
struct entry {
    std::uint8_t note = 0xFF, instrument = 0, volume = 0xFF, command = 0xFF, info = 0;
};

// A note byte: octave in the high nibble, semitone in the low; 0xFE off, 0xFF none.
// Notes the player's 128-entry tables cannot hold are dropped.
std::uint8_t valid_note(std::uint8_t note)
{
    if (note >= 0xFE)
        return note;
    const int semitone = note & 0x0F, octave = note >> 4;
    // The player's numbers start an octave up: 0x40 gives 4 * 12 + 0 + 12 = 60. The highest note
    // kept is 0x97, which gives 127; 0x98 would give 128 and becomes 0xFF.
    const int n = octave * 12 + semitone + 12;
    return semitone < 12 && n < 128 ? note : 0xFF;
}
int note_number(std::uint8_t note) { return (note >> 4) * 12 + (note & 0x0F) + 12; }

// Writes one output channel's items, each preceded by a row delta. The caller sets row and clears
// row_started for every row; last_row and any carry over between rows.
struct channel_writer {
    sink& s;
    int last_row = 0;
    bool any = false;
    int row = 0;
    bool row_started = false;

    void delta()
    {
        // Only a row's first item carries the distance from the last written row; the channel's
        // very first item carries the row number itself. One item on row 0 and two on row 4 give
        // deltas 0, 4, 0.
        if (!row_started) {
            s.put(std::uint8_t(any ? row - last_row : row));
            row_started = true;
            any = true;
            last_row = row;
        } else {
            s.put(0);
        }
    }
    void volume(std::uint8_t v)
    {
        delta();
        // 0x7D is the own-voice prefix and 0x84 is code 4 with one data byte. Volume is doubled to
        // the player's range, so 64 becomes 128.
        for (std::uint8_t b : {0x7D, 0x84, 0x00, 0x00, int(v) * 2})
            s.put(std::uint8_t(b));
    }
    void instrument(std::uint8_t i)
    {
        delta();
        // Instruments are stored from 0 here, so i must not be 0.
        for (std::uint8_t b : {0x7D, 0x86, 0x00, 0x00, i - 1})
            s.put(std::uint8_t(b));
    }
    void note_off()
    {
        delta();
        for (std::uint8_t b : {0x7D, 0x02, 0x00, 0x00})
            s.put(b);
    }
    void note(const entry& e)
    {
        delta();
        const int n = note_number(e.note);
        // 0x7C addresses all voices. The note fits in 7 bits, which leaves bit 7 of its byte free
        // to announce two data bytes. C-4 with instrument 1 and volume 40 becomes 7C 00 BC 00 00
        // 50.
        s.put(0x7C);
        if (e.instrument && e.volume != 0xFF) {
            for (int b : {0x00, n | 0x80, 0x00, e.instrument - 1, e.volume * 2})
                s.put(std::uint8_t(b));
        } else if (e.instrument) {
            for (int b : {0x80, n, 0x00, e.instrument - 1})
                s.put(std::uint8_t(b));
        } else {
            for (int b : {0x00, n, 0x00})
                s.put(std::uint8_t(b));
        }
        // The note item has no form for a volume without an instrument, so the volume follows as
        // its own item with delta 0.
        if (!e.instrument && e.volume != 0xFF)
            volume(e.volume);
    }
    // Effect item with 0, 1 or 2 data bytes.
    void effect(int code, std::uint32_t data, int bytes)
    {
        delta();
        s.put(0x7D);
        // An effect without data bytes makes apply_event take the whole parameter from memory,
        // which is how an info of 0 repeats the earlier value.
        if (bytes == 0) {
            for (int b : {code, 0x00, 0x01})
                s.put(std::uint8_t(b));
        } else if (bytes == 1) {
            for (int b : {code | 0x80, 0x00, 0x01, int(data & 0xFF)})
                s.put(std::uint8_t(b));
        } else {
            for (int b : {code, 0x80, 0x01, int(data & 0xFF), int(data >> 8 & 0xFF)})
                s.put(std::uint8_t(b));
        }
    }
};

} // namespace

// Unpacks the 64 rows first, then writes the channels one after another, because the packed data
// is ordered by row and the streams by channel. sizes is filled even when out is null; otherwise
// out must hold the sum of all sizes.
void write_pattern_streams(const std::uint8_t* packed, std::uint32_t length, const channel_map& map, int out_channels,
                           bool new_file, std::uint32_t sizes[32], std::uint8_t* out)
{
    std::uint32_t base = 0;
    std::uint32_t at = 0;
    entry rows[64][32];
    for (int r = 0; r < 64; ++r) {
        // Rows that run past the packed length stay empty.
        while (at < length) {
            const std::uint8_t b = packed[at++];
            if (b == 0)
                break;
            entry& e = rows[r][b & 0x1F];
            const int need = ((b & 0x20) ? 2 : 0) + ((b & 0x40) ? 1 : 0) + ((b & 0x80) ? 2 : 0);
            // A cell cut off by the end of the data is dropped whole, and moving to the end leaves
            // the remaining rows empty.
            if (at + std::uint32_t(need) > length) {
                at = length;
                break;
            }
            if (b & 0x20) {
                e.note = valid_note(packed[at]);
                e.instrument = packed[at + 1];
                at += 2;
            }
            if (b & 0x40) {
                const std::uint8_t v = packed[at++];
                e.volume = v > 64 ? 64 : v;
            }
            if (b & 0x80) {
                e.command = packed[at];
                e.info = packed[at + 1];
                at += 2;
            }
        }
    }
    for (int c = 0; c < out_channels; ++c) {
        sink s{out ? out + base : nullptr};
        channel_writer w{s};
        for (int r = 0; r < 64; ++r) {
            w.row = r;
            w.row_started = false;
            entry gathered[32];
            const int count = map.count[c];
            if (!count)
                continue;
            // Several file channels may feed one output channel. Their numbers count from 1, and
            // the mask keeps the index inside the 32 columns.
            for (int i = 0; i < count; ++i)
                gathered[i] = rows[r][(map.file_channel[c][i] - 1) & 0x1F];
            int last_sd = -1, last_s = -1, last_cmd = -1;
            for (int i = 0; i < count; ++i) {
                const entry& e = gathered[i];
                if (e.command == 19 && (e.info & 0xF0) == 0xD0)
                    last_sd = i;
                if (e.command == 19)
                    last_s = i;
                if (e.command != 0xFF)
                    last_cmd = i;
            }
            // A note delay takes over the shared channel, so notes and instruments gathered before
            // the last SDx are dropped. Their volumes stay.
            for (int i = 0; i < last_sd; ++i) {
                gathered[i].note = 0xFF;
                gathered[i].instrument = 0;
            }
            // The row's last S goes out ahead of the notes as code 59. If it is also the row's
            // last command, it is sent again at the end as code 51.
            if (last_s >= 0)
                w.effect(59, gathered[last_s].info, gathered[last_s].info ? 1 : 0);
            for (int i = 0; i < count; ++i) {
                const entry& e = gathered[i];
                // For G and L the note is a slide target and must not trigger a voice. Such a cell
                // is written below, and only if it holds the row's last command.
                if (e.command == 7 || e.command == 12)
                    continue;
                if (e.note < 0xFE) {
                    w.note(e);
                } else {
                    if (e.note == 0xFE)
                        w.note_off();
                    if (e.instrument)
                        w.instrument(e.instrument);
                    if (e.volume != 0xFF)
                        w.volume(e.volume);
                }
            }
            if (last_cmd < 0)
                continue;
            const entry& e = gathered[last_cmd];
            const int code = 0x20 + e.command;
            if (e.command == 7 || e.command == 12) {
                // The target is stored plus 1 so that 0 can mean none: C-4 is 60 and is sent as
                // 61.
                const int target = e.note < 0xFE ? note_number(e.note) + 1 : 0;
                w.delta();
                s.put(0x7D);
                if (e.instrument) {
                    // Both length bits set mean four data bytes, hence the padding 0. The
                    // instrument keeps its count from 1 here, unlike in note items. The shorter
                    // forms below leave the upper bytes to parameter memory.
                    for (int b : {code | 0x80, 0x80, 0x01, int(e.info), target, int(e.instrument), 0})
                        s.put(std::uint8_t(b));
                } else if (target) {
                    for (int b : {code, 0x80, 0x01, int(e.info), target})
                        s.put(std::uint8_t(b));
                } else if (e.info) {
                    for (int b : {code | 0x80, 0x00, 0x01, int(e.info)})
                        s.put(std::uint8_t(b));
                } else {
                    for (int b : {code, 0x00, 0x01})
                        s.put(std::uint8_t(b));
                }
                if (e.note == 0xFE)
                    w.note_off();
                if (e.volume != 0xFF)
                    w.volume(e.volume);
            } else if (e.command == 24 && new_file) {
                // X's doubled info needs a second byte from X80 (full right); beyond that it is no pan.
                if (e.info <= 0x80)
                    w.effect(code, std::uint32_t(e.info) * 2, e.info ? (e.info == 0x80 ? 2 : 1) : 0);
            } else if (e.command <= 26) {
                // Commands past Z have no routine and would corrupt the code byte.
                w.effect(code, e.info, e.info ? 1 : 0);
            }
        }
        sizes[c] = s.size;
        base += s.size;
    }
}

// --- Reader ---

void read_row_delta(int c)
{
    // At the end of the stream the channel is shut down: the pointers become null and both
    // counters -1, so later reads find nothing to run.
    if (g.stream[c] && g.stream[c] < g.stream_end[c]) {
        g.rows_left[c] = *g.stream[c]++;
        return;
    }
    g.stream[c] = nullptr;
    g.record[c] = nullptr;
    g.rows_left[c] = -1;
    g.tick_delay[c] = -1;
}

void read_event(int c)
{
    const std::uint8_t* p = g.stream[c];
    if (!p || g.stream_end[c] - p < 3) {
        g.ev_code = 1; // nothing left: an empty read
        g.ev_length = 0;
        g.ev_data = 0;
        g.stream[c] = g.stream_end[c];
        return;
    }
    // Bit 7 of the first byte counts one data byte and bit 7 of the second counts two; both
    // together mean four, not three. The bytes 84 00 00 50 read as code 4, length 1, data 80.
    int length = (p[0] >> 7) + 2 * (p[1] >> 7);
    if (length == 3)
        length = 4;
    g.ev_code = p[0] & 0x7F;
    g.ev_field = p[1] & 0x7F;
    g.ev_value = p[2];
    g.ev_extra_ticks = 0;
    g.ev_data = 0;
    // Data cut short by the stream's end shrinks the length, so apply_event fills the absent bytes
    // from memory.
    if (g.stream_end[c] - p < 3 + length)
        length = int(g.stream_end[c] - p) - 3;
    g.ev_length = std::uint8_t(length);
    for (int i = 0; i < length; ++i)
        g.ev_data |= std::uint32_t(p[3 + i]) << (8 * i);
    g.stream[c] = p + 3 + length;
}

namespace {

void run_item(int c, event_routine* table)
{
    if (!g.stream[c] || g.stream[c] >= g.stream_end[c])
        return;
    table[*g.stream[c] & 0x7F](c);
}

} // namespace

void read_channel_events(int c)
{
    // Cleared for each item, since the prefixes add their flags with OR and would otherwise affect
    // the next item too.
    g.ev_address = 0;
    g.ev_result = 0;
    run_item(c, event_table);
    read_row_delta(c);
}

void read_channel_timing(int c)
{
    g.ev_address = 0;
    g.ev_result = 0;
    run_item(c, timing_table);
    read_row_delta(c);
}

// Passes one item without running a routine. Its length rules and the one-byte range 16 to 31 must
// match read_event and install_base_tables, or the next delta is read from the wrong place.
void skip_event(int c)
{
    const std::uint8_t* p = g.stream[c];
    const std::uint8_t* end = g.stream_end[c];
    while (p && p < end && (*p & 0x7F) >= 123)
        ++p;
    if (p && p < end) {
        if ((*p & 0x7F) >= 16 && (*p & 0x7F) <= 31) {
            ++p;
        } else if (end - p >= 3) {
            int length = (p[0] >> 7) + 2 * (p[1] >> 7);
            if (length == 3)
                length = 4;
            p = end - p >= 3 + length ? p + 3 + length : end;
        } else {
            p = end;
        }
    }
    g.stream[c] = p;
    read_row_delta(c);
}

// Completes a short parameter from the channel's memory, then stores only the bytes that were
// present. With one byte 0x10 and a remembered 0x3D08, ev_data becomes 0x3D10. Without data it
// takes the old word and changes nothing in memory.
void apply_event(int c, int code)
{
    static const std::uint32_t masks[5] = {0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF};
    if (code < 0 || code >= 64 || !ch.memory)
        return;
    const std::uint32_t mask = masks[g.ev_length > 4 ? 4 : g.ev_length];
    const std::uint32_t groups = ch.groups.allocated;
    const std::uint8_t read = g.code_read_group[code];
    const std::uint32_t old = read < groups ? ch.memory[c * groups + read] : 0;
    g.ev_data = (g.ev_data & mask) | (old & ~mask);
    // The list starts with its count, followed by the memory groups to update, so one code can
    // feed several groups while reading from a single one.
    if (const std::uint8_t* list = g.code_writes[code])
        for (int i = 0; i < list[0]; ++i)
            if (list[1 + i] < groups) {
                std::uint32_t& word = ch.memory[c * groups + list[1 + i]];
                word = (word & ~mask) | (g.ev_data & mask);
            }
}

// --- Base routines ---

namespace {

// Dispatches the byte after the prefix through the same table, so prefixes can be stacked and
// their address flags add up.
void step_prefix(int c, event_routine* table)
{
    ++g.stream[c];
    run_item(c, table);
}

void prefix_plain(int c) { step_prefix(c, event_table); }
void prefix_all(int c)
{
    g.ev_address |= AD_ALL;
    step_prefix(c, event_table);
}
void prefix_own(int c)
{
    g.ev_address |= AD_OWN;
    step_prefix(c, event_table);
}
void prefix_nothing(int) {}
void prefix_skip(int c)
{
    while (g.stream[c] < g.stream_end[c] && (*g.stream[c] & 0x7F) == 127)
        ++g.stream[c];
    read_event(c);
}
// The timing pass steps over the address prefixes without setting their flags.
void prefix_timing(int c)
{
    if ((*g.stream[c] & 0x7F) == 126)
        return;
    if ((*g.stream[c] & 0x7F) == 127) {
        prefix_skip(c);
        return;
    }
    step_prefix(c, timing_table);
}

void ev_note(int c)
{
    read_event(c);
    trigger_note(c);
}
void ev_read(int c) { read_event(c); }
void ev_off(int c)
{
    read_event(c);
    for_channel_voices(c, release_voice);
}
// The callback receives only a voice number, so the volume travels in this variable, which must be
// set before the voices are walked.
int g_volume_byte = 0;
void set_volume_of(int v) { set_voice_volume(v, g_volume_byte); }
void ev_volume(int c)
{
    read_event(c);
    if (!g.ev_length)
        return;
    g_volume_byte = int(g.ev_data & 0xFF);
    const int matched = for_channel_voices(c, set_volume_of);
    const bool own = g.ev_address & AD_OWN, all = g.ev_address & AD_ALL;
    // The channel's own volume follows only if the item addressed all voices, addressed the own
    // voice while CF_VOICE is set, or had no own prefix and matched a voice.
    if (all || (own && (ch.flags[c] & CF_VOICE)) || (!own && matched)) {
        ch.vol[c] = std::uint8_t(g_volume_byte);
        ch.base_volume[c] = std::uint8_t(g_volume_byte);
    }
}
void ev_instrument(int c)
{
    read_event(c);
    change_instrument(c);
}
void ev_merge(int c)
{
    read_event(c);
    apply_event(c, g.ev_code);
}
void one_byte(int c) { ++g.stream[c]; }

void no_tick(int, int) {}
void expire_slot(int voice, int slot) { vc.s_code[slot_index(voice, slot)] = 0; }
void expire_job(int, int job) { jb.code[job] = 0; }

} // namespace

void install_base_tables()
{
    // Every entry gets a default before the special codes replace it, so a routine installed
    // before this call is lost.
    for (int i = 0; i < 128; ++i) {
        event_table[i] = ev_merge;
        timing_table[i] = ev_merge;
        tick_table[i] = no_tick;
        expire_table[i] = expire_slot;
    }
    event_table[0] = ev_note;
    event_table[1] = event_table[3] = event_table[5] = ev_read;
    event_table[2] = ev_off;
    event_table[4] = ev_volume;
    event_table[6] = ev_instrument;
    for (int i = 16; i <= 31; ++i)
        event_table[i] = timing_table[i] = one_byte;
    event_table[123] = prefix_plain;
    event_table[124] = prefix_all;
    event_table[125] = prefix_own;
    event_table[126] = prefix_nothing;
    event_table[127] = prefix_skip;
    for (int i = 123; i <= 127; ++i)
        timing_table[i] = prefix_timing;
    // For these codes the second argument of the expire routine is a job index, so the code is
    // cleared in jb and not in a voice slot.
    for (int code : {34, 35, 36, 41, 46, 48, 49, 52, 55, 59})
        expire_table[code] = expire_job;
}

} // namespace qmx
