// The sequencer: player ticks, rows and orders, song end by the played-row bitmaps, stream seeking,
// voice allocation and the note trigger.
#include "qmx_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace qmx {

namespace {

// Builds the pitch factors in 16.16 form: note 60 is 65536, note 72 an octave higher is 131072 and
// note 0 is 2048. note_rate multiplies an instrument's base rate by one of them.
std::array<std::uint32_t, 128> build_note_table()
{
    std::array<std::uint32_t, 128> t{};
    for (int n = 0; n < 128; ++n)
        t[n] = std::uint32_t(std::llround(65536.0L * std::pow(2.0L, (n - 60) / 12.0L)));
    // These entries, and 126 below, differ by one from the rounded formula, so the plain
    // calculation cannot replace the table without changing some rates.
    for (int n : {45, 49, 71, 98, 100, 103, 104, 121})
        ++t[n];
    --t[126];
    return t;
}

} // namespace

// Filled by code at start-up, so static initialisers in other files must not rely on its contents.
const std::array<std::uint32_t, 128> note_table_values = build_note_table();
const std::uint32_t* const note_table_data = note_table_values.data();

std::uint8_t variant() { return g.variant; }

// --- Voices ---

void set_voice_rate(int v, std::uint32_t rate)
{
    vc.rate[v] = rate;
    // The rate has 8 fractional bits and the step 16. A sample of 8363 Hz has rate 2140928, and at
    // an output rate of 44100 its step is 12428, about 0.19 samples per frame. Without the 64-bit
    // widening the shift would lose the top byte.
    vc.step[v] = std::uint32_t((std::uint64_t(rate) << 8) / g.rate);
}

void set_voice_volume(int v, int volume)
{
    volume = std::clamp(volume, 0, 128);
    vc.volume[v] = std::uint8_t(volume);
    // A global volume of 128 leaves the volume unchanged, and 96 turns 64 into 48. The product is
    // taken at this moment, so a later change of the global volume needs another call to show
    // here.
    vc.scaled[v] = std::uint8_t((volume * g.global_volume) >> 7);
}

void free_voice(int v)
{
    free_voice_state(v);
    vc.flags[v] |= VF_FREE | VF_STOPPING;
    // A reserved voice keeps its channel link and slot codes. For others, the channel loses its
    // voice only if it still points at this one, since it may already own a newer voice.
    if (!(vc.flags[v] & VF_RESERVED)) {
        const std::uint8_t c = vc.channel[v];
        if (c < ch.count.allocated && ch.voice[c] == v)
            ch.flags[c] &= std::uint8_t(~CF_VOICE);
        for (std::uint32_t s = 0; s < slots_per_voice(); ++s)
            vc.s_code[slot_index(v, int(s))] = 0;
    }
}

// Unlike stop_voice, this leaves a reserved voice running, which is why the note trigger uses it
// on a channel's old voices.
void release_voice(int v)
{
    if (!(vc.flags[v] & (VF_STOPPING | VF_RESERVED)))
        vc.flags[v] |= VF_STOPPING;
}

void stop_voice(int v) { vc.flags[v] |= VF_STOPPING; }

// Prefers a free voice, then the first one already stopping, then the quietest. A voice taken from
// use is freed first, so its old channel does not keep pointing at it. The result still carries
// VF_FREE until start_sample overwrites the flags; -1 is returned when there are no voices.
int alloc_voice()
{
    const int count = int(std::min<std::uint32_t>(g.voice_count, vc.count.allocated));
    for (int v = 0; v < count; ++v)
        if (vc.flags[v] & VF_FREE)
            return v;
    int found = -1;
    for (int v = 0; v < count && found < 0; ++v)
        if (vc.flags[v] & VF_STOPPING)
            found = v;
    if (found < 0) {
        std::uint64_t quietest = ~std::uint64_t(0);
        for (int v = 0; v < count; ++v) {
            const std::uint8_t c = vc.channel[v];
            // Channel volume, scaled volume and instrument volume are multiplied, so a zero in one
            // of them makes the voice the first choice. Equal products keep the lowest index,
            // because the comparison is strict.
            const std::uint64_t loudness =
                std::uint64_t(c < ch.count.allocated ? ch.volume[c] : 0) * vc.scaled[v] * vc.ins_volume[v];
            if (loudness < quietest) {
                quietest = loudness;
                found = v;
            }
        }
    }
    if (found >= 0)
        free_voice(found);
    return found;
}

// Which voices are meant comes from the current event: all active ones of the channel, the one it
// owns, or, with neither address bit set, those playing the note in ev_field. Code that changes
// ev_field or ev_address therefore changes the selection. A null routine just counts.
int for_channel_voices(int c, void (*routine)(int voice))
{
    const int count = int(std::min<std::uint32_t>(g.voice_count, vc.count.allocated));
    int n = 0;
    if (g.ev_address & AD_ALL) {
        for (int v = 0; v < count; ++v)
            if (!(vc.flags[v] & VF_FREE) && vc.channel[v] == c) {
                if (routine)
                    routine(v);
                ++n;
            }
    } else if (g.ev_address & AD_OWN) {
        if (ch.flags[c] & CF_VOICE) {
            if (routine)
                routine(ch.voice[c]);
            n = 1;
        }
    } else {
        for (int v = 0; v < count; ++v)
            if (!(vc.flags[v] & VF_FREE) && vc.channel[v] == c && vc.note[v] == g.ev_field) {
                if (routine)
                    routine(v);
                ++n;
            }
    }
    return n;
}

int count_channel_voices(int c) { return for_channel_voices(c, nullptr); }

// Searches by the instrument's own number, which need not equal its array index; the first match
// wins and null means none.
const qmx_instrument* find_instrument(std::uint32_t number)
{
    if (!g.song)
        return nullptr;
    for (std::uint32_t i = 0; i < g.song->instrument_count; ++i)
        if (g.song->instruments[i]->number == number)
            return g.song->instruments[i];
    return nullptr;
}

std::uint32_t note_rate(const qmx_instrument* ins, int note)
{
    // The shift by 8 leaves 8 fractional bits, so 8363 at note 60 gives 2140928. Notes wrap at
    // 128, and a product too large for 32 bits becomes the maximum.
    const std::uint64_t rate = (std::uint64_t(ins->base_rate) * note_table_data[note & 0x7F]) >> 8;
    return std::uint32_t(std::min<std::uint64_t>(rate, 0xFFFFFFFFu));
}

namespace {

void start_sample(int v, const qmx_instrument* ins)
{
    vc.sample[v] = ins->data;
    vc.instrument[v] = ins;
    vc.ins_number[v] = ins->number;
    vc.position[v] = 0;
    vc.fraction[v] = 0;
    // The loop needs both the flag and a non-empty range. A looped voice ends at loop_end, so
    // sample data behind the loop is not reached.
    const bool loop = (ins->flags & 4) && ins->loop_end > ins->loop_begin;
    vc.loop_length[v] = loop ? ins->loop_end - ins->loop_begin : 0;
    vc.end[v] = loop ? ins->loop_end : ins->length;
    // Plain assignment, so VF_FREE, VF_STOPPING and VF_RESERVED are dropped; callers that need one
    // must put it back. Instrument bits 6 and 7 move to bits 2 and 3, so 0x84 gives 8 plus
    // VF_LOOP.
    vc.flags[v] = std::uint16_t((ins->flags & 3) | (((ins->flags >> 6) & 3) << 2) | (loop ? VF_LOOP : 0));
    if (!ins->data || ins->length == 0)
        vc.flags[v] |= VF_STOPPING;
}

} // namespace

// ev_length says how many bytes of ev_data count: instrument, volume, pan and the instrument's
// high byte. Length 0 replays the channel's current instrument at its current volume. The channel
// is updated first, then old voices are released, and a new voice is started last.
void trigger_note(int c)
{
    ch.note[c] = g.ev_field;
    const std::uint32_t data = g.ev_data;
    const int length = g.ev_length;
    const qmx_instrument* ins = nullptr;
    bool given = false;
    if (length >= 1) {
        std::uint32_t number = data & 0xFF;
        // With four bytes, 0x2C and a high byte of 1 make instrument 300.
        if (length == 4)
            number += 256 * (data >> 24);
        ins = find_instrument(number);
        given = ins != nullptr;
        if (!ins) {
            // Without this bit the unknown number is remembered and ins stays null, so further on
            // the old voices are released but no new one starts.
            if (!(g.info->compat_flags & 2)) {
                ch.instrument[c] = std::uint16_t(number);
            } else if (ch.flags[c] & CF_INSTRUMENT) {
                return;
            } else {
                ins = find_instrument(ch.instrument[c]);
            }
        }
    } else {
        if (!(ch.flags[c] & CF_INSTRUMENT))
            return;
        ins = find_instrument(ch.instrument[c]);
        if (!ins)
            return;
    }
    if (length >= 2) {
        ch.vol[c] = ch.base_volume[c] = std::uint8_t(std::min<std::uint32_t>((data >> 8) & 0xFF, 128));
    } else if (length == 1 && given) {
        ch.vol[c] = ch.base_volume[c] = ins->volume;
    }
    std::uint8_t pan = ch.pan[c];
    // A pan above 0x80 means keep the channel's pan; change_instrument passes 0xFF for this. The
    // value goes to the voice alone, and the channel's own pan is not changed.
    if (length >= 3 && ((data >> 16) & 0xFF) <= 0x80)
        pan = std::uint8_t((data >> 16) & 0xFF);
    // Variant 3 carries its vibrato and tremolo positions across notes; the others restart both
    // waveforms.
    if (g.variant == 3) {
        ch.retrig[c] &= 0x0F;
    } else {
        ch.vib_pos[c] = 0;
        ch.trem_pos[c] = 0;
    }
    ch.trem_offset[c] = 0;
    ch.pbr_offset[c] = 0;
    // Releasing before allocating marks the old voices as stopping, so alloc_voice can reuse one
    // of them ahead of cutting off another channel. It also has to happen when no instrument was
    // found.
    for_channel_voices(c, release_voice);
    if (!ins)
        return;
    ch.instrument[c] = ins->number;
    ch.flags[c] |= CF_INSTRUMENT;
    const int v = alloc_voice();
    if (v < 0)
        return;
    ch.flags[c] |= CF_VOICE;
    ch.voice[c] = std::uint8_t(v);
    vc.channel[v] = std::uint8_t(c);
    mark_new_note(v);
    start_sample(v, ins);
    vc.note[v] = g.ev_field;
    const std::uint32_t rate = note_rate(ins, g.ev_field);
    set_voice_rate(v, rate);
    // The target follows the new rate, so a target left from an earlier note no longer applies.
    ch.rate[c] = ch.target_rate[c] = rate;
    set_voice_volume(v, ch.vol[c]);
    vc.ins_volume[v] = ins->instrument_volume;
    vc.pan[v] = pan;
}

namespace {

// Arguments for the voice routines below. for_channel_voices passes nothing but a voice index, so
// the caller stores these values just before the call.
const qmx_instrument* g_switch_to = nullptr;
bool g_only_at_start = false;

void switch_sample(int v)
{
    if (vc.flags[v] & (VF_FREE | VF_STOPPING))
        return;
    // In this mode a voice that has moved past its very first position keeps the old sample.
    if (g_only_at_start && (vc.position[v] != 0 || vc.fraction[v] != 0))
        return;
    const qmx_instrument* ins = g_switch_to;
    const std::uint32_t position = vc.position[v], fraction = vc.fraction[v];
    // start_sample overwrites the flags and resets the position, so both are saved and put back
    // around it.
    const std::uint16_t keep = vc.flags[v] & VF_RESERVED;
    start_sample(v, ins);
    vc.flags[v] |= keep;
    // The old position may lie behind the end of a shorter or empty new sample; resuming there
    // would read outside it, so the voice stops.
    if (position >= vc.end[v]) {
        stop_voice(v);
        return;
    }
    vc.position[v] = position;
    vc.fraction[v] = fraction;
}

std::uint8_t g_new_volume = 0;
void take_volume(int v) { set_voice_volume(v, g_new_volume); }
std::uint32_t g_keep_rate = 0;
void take_rate(int v) { set_voice_rate(v, g_keep_rate); }

} // namespace

// Bits 3 and 4 of play_flags pick the behaviour. Mode 2 retriggers the channel's note with the new
// instrument, or just resets the volume if the instrument is unchanged. The other modes swap the
// sample under the sounding voices, with mode 0 limited to those that have not advanced yet.
void change_instrument(int c)
{
    const std::uint32_t mask = g.ev_length >= 2 ? 0xFFFF : g.ev_length == 1 ? 0xFF : 0;
    const std::uint32_t number = g.ev_data & mask;
    const int mode = (g.info->play_flags >> 3) & 3;
    const qmx_instrument* ins = find_instrument(number);
    if (mode == 2) {
        if ((ch.flags[c] & CF_INSTRUMENT) && ch.instrument[c] == number) {
            g_new_volume = ins ? ins->volume : ch.vol[c];
            for_channel_voices(c, take_volume);
            ch.vol[c] = ch.base_volume[c] = g_new_volume;
            return;
        }
        // trigger_note sets both rates from the note, so the current ones are saved here and
        // restored afterwards; a slide in progress keeps its pitch.
        const std::uint32_t target = ch.target_rate[c], rate = ch.rate[c];
        g.ev_field = ch.note[c];
        // Packs the four bytes trigger_note expects. Instrument 300 at volume 64 becomes
        // 0x01FF402C, where 0xFF keeps the pan. ev_field now holds the channel's note, so
        // take_rate also finds the new voice when voices are selected by note.
        g.ev_data = (number & 0xFF) | std::uint32_t(ins ? ins->volume : ch.vol[c]) << 8 | 0xFFu << 16 |
                    ((number >> 8) & 0xFF) << 24;
        g.ev_length = 4;
        trigger_note(c);
        ch.target_rate[c] = target;
        g_keep_rate = rate;
        for_channel_voices(c, take_rate);
        ch.rate[c] = rate;
        return;
    }
    g_only_at_start = mode == 0;
    bool newly = ins != nullptr;
    if (!ins) {
        // With this bit an unknown number leaves the present instrument in use, and newly is false
        // so that the volume is not reset. Otherwise the channel is muted and its voices are
        // released.
        if ((g.info->compat_flags & 2) && (ch.flags[c] & CF_INSTRUMENT) && find_instrument(ch.instrument[c])) {
            ins = find_instrument(ch.instrument[c]);
            newly = false;
        } else {
            ch.instrument[c] = std::uint16_t(number);
            ch.flags[c] |= CF_MUTED;
            for_channel_voices(c, release_voice);
            return;
        }
    }
    ch.instrument[c] = ins->number;
    ch.flags[c] |= CF_INSTRUMENT;
    g_switch_to = ins;
    for_channel_voices(c, switch_sample);
    if (newly) {
        g_new_volume = ins->volume;
        for_channel_voices(c, take_volume);
        ch.vol[c] = ch.base_volume[c] = ins->volume;
    }
}

// --- Streams and positions ---

void seek_row()
{
    // Rebuilds the stream position of all channels from the start of the pattern, since streams
    // can only be read forwards. -1 in rows_left marks a channel with nothing to play.
    for (std::uint32_t c = 0; c < QMX_MAX_CHANNELS; ++c) {
        g.stream[c] = g.stream_end[c] = nullptr;
        g.record[c] = nullptr;
        g.rows_left[c] = -1;
        g.tick_delay[c] = -1;
    }
    if (!g.song)
        return;
    for (std::uint32_t i = 0; i < g.song->pattern_channel_count; ++i) {
        const qmx_pattern_channel* r = g.song->pattern_channels[i];
        if (r->pattern != g.pattern || r->channel >= g.channels || !r->stream || r->size == 0)
            continue;
        g.record[r->channel] = r;
    }
    for (std::uint32_t c = 0; c < g.channels; ++c) {
        const qmx_pattern_channel* r = g.record[c];
        if (!r)
            continue;
        const std::uint8_t* p = r->stream;
        const std::uint8_t* end = p + r->size;
        std::uint32_t sum = 0;
        bool found = false;
        // Adds up row distances until g.row is reached or passed. For the bytes 2, 0x7D, 0x84, 0,
        // 0, 20, 3 and a wanted row of 3, the sum is 2, the event is skipped, the sum becomes 5,
        // and rows_left is 2.
        while (p < end) {
            sum += *p++;
            if (sum >= g.row) {
                found = p < end;
                break;
            }
            while (p < end && (*p & 0x7F) >= 123)
                ++p;
            if (p >= end)
                break;
            // Codes 16 to 31 are a single byte. Others take three bytes plus data, whose length is
            // held in the top bits of the first two.
            if ((*p & 0x7F) >= 16 && (*p & 0x7F) <= 31) {
                ++p;
            } else {
                int length = (p[0] >> 7) + (end - p >= 2 ? 2 * (p[1] >> 7) : 0);
                if (length == 3)
                    length = 4;
                // An event cut off by the end of the stream moves to the end, so p never passes
                // it.
                p = end - p >= 3 + length ? p + 3 + length : end;
            }
        }
        if (!found) {
            g.record[c] = nullptr;
            continue;
        }
        g.stream[c] = p;
        g.stream_end[c] = end;
        g.rows_left[c] = std::int32_t(sum - g.row);
        g.tick_delay[c] = 0;
    }
}

namespace {

// Bitmaps belong to orders, not patterns, so a pattern listed twice does not count as a repeat.
// Null means there is nothing to mark.
std::uint8_t* current_bitmap()
{
    if (!g.order_rows || !g.info || g.order >= g.info->order_count)
        return nullptr;
    return g.order_rows[g.order];
}

void clear_bitmaps()
{
    if (!g.order_rows)
        return;
    for (std::uint32_t i = 0; i < g.info->order_count; ++i)
        if (g.order_rows[i])
            std::memset(g.order_rows[i], 0, 8);
}

void song_end()
{
    g.control |= QMX_ENDED;
    if (!(g.control & QMX_REPEAT))
        g.control &= std::uint8_t(~QMX_RUN);
    // Starting afresh lets the next pass detect its own end. The current row is marked again
    // because it is already being played.
    clear_bitmaps();
    if (std::uint8_t* bits = current_bitmap(); bits && g.row < 64)
        bits[g.row >> 3] |= std::uint8_t(1u << (g.row & 7));
}

// Marks the row; true when it was already played.
bool mark_row()
{
    std::uint8_t* bits = current_bitmap();
    if (!bits || g.row >= 64)
        return false;
    // Row 13 is bit 5 of byte 1, so eight bytes hold the 64 rows.
    const std::uint8_t bit = std::uint8_t(1u << (g.row & 7));
    const bool played = bits[g.row >> 3] & bit;
    bits[g.row >> 3] |= bit;
    return played;
}

// Puts the marks of a row range back to what they were when the order was entered, using the copy
// made by next_order. Without it, rows repeated by a pattern loop would look like the end of the
// song.
void restore_bits(std::uint32_t from, std::uint32_t to)
{
    std::uint8_t* bits = current_bitmap();
    if (!bits || !g.order_spare)
        return;
    for (std::uint32_t r = from; r <= to && r < 64; ++r) {
        const std::uint8_t bit = std::uint8_t(1u << (r & 7));
        bits[r >> 3] = std::uint8_t((bits[r >> 3] & ~bit) | (g.order_spare[r >> 3] & bit));
    }
}

void loop_jump(std::uint32_t restore_to)
{
    std::uint32_t target = 0;
    if (g.variant == 3) {
        // Here channels have their own loop rows. The highest flagged channel wins, and the flags
        // of the others are cleared too.
        for (std::uint32_t c = 0; c < g.channels; ++c)
            if (ch.flags[c] & CF_LOOP_JUMP) {
                target = ch.loop_row[c];
                ch.flags[c] &= std::uint8_t(~CF_LOOP_JUMP);
            }
    } else {
        target = g.loop_start_row < 0 ? 0 : std::uint32_t(g.loop_start_row);
    }
    target = std::min<std::uint32_t>(target, 63);
    restore_bits(target, restore_to);
    g.loop_pending = 0;
    g.row = target;
    seek_row();
}

void take_break_or_jump()
{
    // Both values are stored plus one, so 0 means no request: a jump to order 5 is held as 6. A
    // break alone goes to the next order, and with both set the order comes from the jump and the
    // row from the break.
    if (g.jump_order1 && !g.break_row1) {
        g.order = g.jump_order1 - 1;
        g.row = 0;
    } else if (g.break_row1 && !g.jump_order1) {
        g.order = g.order + 1;
        g.row = g.break_row1 - 1;
    } else {
        g.order = g.jump_order1 - 1;
        g.row = g.break_row1 - 1;
    }
    // A row past the pattern's end starts the next pattern at its top.
    if (g.row >= 64)
        g.row = 0;
    g.break_row1 = g.jump_order1 = 0;
    g.loop_pending = 0;
}

void run_due_events(bool silent)
{
    std::uint32_t highest = 0;
    bool any = false, ran = false;
    // due_scan limits the search to the highest channel that had an event on this row at the last
    // look, including delayed ones. next_row resets it to all channels.
    for (std::uint32_t c = 0; c < g.due_scan && c < g.channels; ++c) {
        if (g.stream[c] && g.rows_left[c] == 0) {
            highest = c + 1;
            any = true;
        }
        // Several events may share a row and tick. The loop ends when the reader moves to a later
        // row, sets a delay or drops the stream.
        while (g.stream[c] && g.rows_left[c] == 0 && g.tick_delay[c] == 0) {
            if (silent)
                read_channel_timing(int(c));
            else
                read_channel_events(int(c));
            ran = true;
            if (g.ev_result == 1)
                song_end();
        }
    }
    g.due_scan = any ? highest : 1;
    if (ran && !silent && g.variant != 3) {
        // The older classes turn a volume of exactly 64 in the player's units (file volume 32) into 63,
        // as those trackers did.
        for (std::uint32_t c = 0; c < g.channels; ++c)
            if (ch.vol[c] == 64)
                ch.vol[c] = 63;
        for (std::uint32_t v = 0; v < g.voice_count && v < vc.count.allocated; ++v)
            if (vc.volume[v] == 64)
                set_voice_volume(int(v), 63);
    }
}

void end_of_tick(bool jobs_too)
{
    // The latch is taken over at the end of the tick, so voice volumes set during the tick still
    // used the old global volume.
    g.global_volume = g.latch;
    if (g.delay_lifetime) {
        for (std::uint32_t i = 0; i < vc.count.allocated * vc.slots.allocated; ++i)
            if (vc.s_code[i])
                vc.s_rows[i] = g.delay_lifetime;
        if (jobs_too)
            for (std::uint32_t j = 0; j < jb.count.allocated; ++j)
                if (jb.code[j])
                    jb.rows[j] = g.delay_lifetime;
        g.delay_lifetime = 0;
    }
}

// Counts down the delay of events waiting on the current row, so that run_due_events finds them at
// zero on a later tick.
void count_delays()
{
    std::uint32_t highest = 0;
    bool any = false;
    for (std::uint32_t c = 0; c < g.delay_scan && c < g.channels; ++c)
        if (g.stream[c] && g.rows_left[c] == 0) {
            --g.tick_delay[c];
            highest = c + 1;
            any = true;
        }
    g.delay_scan = any ? highest : 1;
}

void next_row()
{
    // Events whose delay outlasts the row are still pending here. They are run or skipped by this
    // flag, and must be used up before rows_left is decremented: a negative count would never
    // match zero again and the channel would fall silent.
    const bool run_pending = g.info->period_flags & 0x80;
    for (std::uint32_t c = 0; c < g.channels; ++c)
        while (g.stream[c] && g.rows_left[c] == 0) {
            g.tick_delay[c] = 0;
            if (run_pending)
                read_channel_events(int(c));
            else
                skip_event(int(c));
        }
    for (std::uint32_t c = 0; c < g.channels; ++c)
        if (g.stream[c])
            --g.rows_left[c];
    g.tick_counter = std::int32_t(g.speed);
    g.due_scan = g.delay_scan = g.channels;

    // Variants 2 and 3 loop before the row advances, so a loop wins over a break or jump. Variant
    // 1 tests it afterwards, so there the break or jump wins.
    if (g.loop_pending && g.variant >= 2) {
        loop_jump(g.row);
    } else {
        ++g.row;
        for (std::uint32_t c = 0; c < g.channels; ++c)
            ch.tremor[c] |= 0x20;
        if (g.break_row1 || g.jump_order1) {
            take_break_or_jump();
            next_order();
        } else if (g.loop_pending && g.variant == 1) {
            loop_jump(g.row);
        } else if (g.row >= 64) {
            g.row = 0;
            ++g.order;
            next_order();
        }
    }
    // Checked once the new position is final, and not after next_order has stopped the song.
    if ((g.control & QMX_RUN) && mark_row())
        song_end();
}

// Timing-only ticks start no job but B, C and T, so running the jobs keeps tempo slides in the song time.
void tick_common(bool silent)
{
    count_down_lifetimes(true);
    run_due_events(silent);
    run_tick_routines(true);
    --g.tick_counter;
    end_of_tick(true);
    // A pattern delay reloads the counter without leaving the row: speed 18 with a delay of 1
    // keeps the row for 36 ticks.
    if (g.pattern_delay) {
        if (g.tick_counter <= 0) {
            g.tick_counter = std::int32_t(g.speed);
            --g.pattern_delay;
        }
    } else if (g.tick_counter <= 0) {
        // Delays are not counted after a row change. The new row's events stand at 0 and must run
        // on the next tick; a decrement would make them -1 and miss them.
        next_row();
        return;
    }
    count_delays();
}

} // namespace

// Finds the next playable order, skipping marks, and seeks to g.row, which the caller must have
// set. Two rounds suffice: the second starts at the restart order, and is entered only if a
// pattern follows there.
void next_order()
{
    const std::uint32_t count = g.info->order_count;
    for (int guard = 0; guard < 2; ++guard) {
        while (g.order < count && g.info->orders[g.order] != QMX_ORDER_END) {
            const std::uint16_t o = g.info->orders[g.order];
            if (o >= QMX_ORDER_MARK) {
                ++g.order;
                continue;
            }
            g.pattern = o;
            // Saves the marks as they are before this visit plays a row, for restore_bits to use.
            if (std::uint8_t* bits = current_bitmap(); bits && g.order_spare)
                std::memcpy(g.order_spare, bits, 8);
            g.loop_start_row = -1;
            g.loop_count = 0;
            g.loop_pending = 0;
            if (g.variant >= 2) {
                g.loop_start_row = 0;
                g.loop_active = 0;
            }
            seek_row();
            return;
        }
        // Past the end: continue at the restart order when a pattern follows it before an end mark.
        std::uint32_t o = g.info->restart_order;
        while (o < count && (g.info->orders[o] == QMX_ORDER_MARK || g.info->orders[o] == QMX_ORDER_SKIP))
            ++o;
        if (o >= count || g.info->orders[o] == QMX_ORDER_END)
            break;
        g.order = g.info->restart_order;
    }
    // With no pattern left, the end mark as pattern number leaves no record to match, so seek_row
    // clears the streams.
    g.control &= std::uint8_t(~QMX_RUN);
    g.pattern = QMX_ORDER_END;
    seek_row();
}

void tick()
{
    if (!g.info)
        return;
    g.silent_tick = false;
    tick_common(false);
}

void tick_silent()
{
    if (!g.info)
        return;
    g.silent_tick = true;
    tick_common(true);
    g.silent_tick = false;
}

// Mode 0x20 keeps 32 bits with a floor of 0, and mode 0x40 clamps to 1..65535. Otherwise the value
// wraps at 16 bits: -1 becomes 65535 and 65536 becomes 0. Without a song, mode 0x20 applies.
std::uint32_t clamp_period(std::int64_t period)
{
    switch (g.info ? g.info->period_flags & 0x60 : 0x20) {
    case 0x20: return period <= 0 ? 0 : std::uint32_t(std::min<std::int64_t>(period, 0xFFFFFFFF));
    case 0x40: return std::uint32_t(std::clamp<std::int64_t>(period, 1, 65535));
    default: return std::uint32_t(period) & 0xFFFF;
    }
}

} // namespace qmx

using namespace qmx;

// Resets channels, voices, timing and row marks from the loaded song. g.order and g.row are read
// but not set, and no stream is sought here.
void qmx_reset_playback()
{
    qmx_clear_buffers();
    clear_mix_state();
    const qmx_song_info* info = g.info;
    if (!info)
        return;
    const std::uint32_t routes = ch.routes.allocated;
    for (std::uint32_t c = 0; c < ch.count.allocated; ++c) {
        // The song describes 32 channels; further ones get volume 0x80 and the centre pan 64.
        ch.volume[c] = c < 32 ? info->channel_volumes[c] : 0x80;
        ch.pan[c] = c < 32 ? info->channel_pans[c] : 64;
        ch.target_rate[c] = 0xFFFFFFFFu;
        ch.tremor[c] = 0x20;
        ch.flags[c] = (c < 32 && (info->channel_types[c] & 0x20)) ? CF_MUTED : 0;
        if (g.song->after_outputs == 0)
            for (std::uint32_t r = 0; r < routes; ++r) {
                ch.route_target[c * routes + r] = 0;
                ch.route_level[c * routes + r] = r == 0 ? 0x80 : 0;
            }
    }
    for (std::uint32_t v = 0; v < vc.count.allocated; ++v)
        vc.flags[v] = VF_FREE | VF_STOPPING;
    g.speed = info->speed;
    g.tick_counter = std::int32_t(info->speed);
    // A zero period takes the one for tempo 125, which also keeps the division below from failing.
    g.tick_period = info->tick_period ? info->tick_period : 600000000u / 125;
    g.frame_counter = 0;
    g.tick_budget = 0;
    g.break_row1 = g.jump_order1 = 0;
    g.pattern_delay = g.delay_lifetime = 0;
    g.loop_start_row = -1;
    g.loop_count = g.loop_pending = 0;
    g.loop_active = 0;
    // Both are 16.16 values per step. At 44100 Hz and 10 ms this is 441 samples, and a tick period
    // of 4800000 gives a budget of 3 ticks.
    g.samples_per_step = std::uint32_t(((std::uint64_t(g.rate) * g.step_ms) << 16) / 1000);
    g.budget_per_step = std::uint32_t(((std::uint64_t(g.step_ms) * 1440000u) << 16) / g.tick_period);
    g.master_volume = info->master_volume;
    g.song_volume = info->song_volume;
    g.global_volume = g.latch = info->global_volume;
    g.separation = info->separation;
    // Variant 0 does not occur during playback: the clamp raises it to 1.
    g.variant = std::uint8_t(std::clamp((info->play_flags >> 5) & 3, 1, 3));
    if (g.variant >= 2) {
        g.loop_start_row = 0;
        g.loop_active = 0;
    }
    if (g.order_rows) {
        clear_bitmaps();
        if (std::uint8_t* bits = g.order_rows && g.order < info->order_count ? g.order_rows[g.order] : nullptr) {
            // The copy is taken before the starting row is marked. next_row marks just the rows it
            // moves to, so the first one has to be marked here.
            if (g.order_spare)
                std::memcpy(g.order_spare, bits, 8);
            if (g.row < 64)
                bits[g.row >> 3] |= std::uint8_t(1u << (g.row & 7));
        }
    }
    g.due_scan = g.delay_scan = g.channels;
}
