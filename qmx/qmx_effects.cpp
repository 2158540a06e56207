// Effects: the tick-0 routine of every letter, the voice effect slots and song jobs they start, their
// per-tick and expire routines, with the behaviour of each tracker-version class.
#include "qmx_internal.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qmx {

namespace {

// Letters map to codes from 33 (A) upwards, Y being 57 and Z 58, so NOTE_DELAY at 59 follows the
// last letter. No code is 0, which is why a zero code can mark a free voice slot or job.
constexpr int code_of(char letter) { return 32 + (letter - 'A' + 1); }
constexpr int A = code_of('A'), B = code_of('B'), C = code_of('C'), D = code_of('D'), E = code_of('E'),
              F = code_of('F'), G = code_of('G'), H = code_of('H'), I = code_of('I'), J = code_of('J'),
              K = code_of('K'), Lc = code_of('L'), M = code_of('M'), N = code_of('N'), O = code_of('O'),
              P = code_of('P'), Q = code_of('Q'), R = code_of('R'), S = code_of('S'), T = code_of('T'),
              U = code_of('U'), V = code_of('V'), W = code_of('W'), X = code_of('X'), Y = code_of('Y');
constexpr int NOTE_DELAY = 59;

// Pattern-loop jumps allowed within one visit of an order entry: loops that feed each other (one shared
// counter in the older classes) would otherwise never end.
constexpr int k_loop_jump_budget = 1024;
// The jump count belongs to the order entry held in g_loop_order. pattern_loop clears it on the
// first loop command it meets under another order.
int g_loop_jumps = 0;
std::uint32_t g_loop_order = 0xFFFFFFFFu;

// --- Waveforms ---

struct tables {
    // 64-entry waveforms for every class but 3; waveform() wraps the position to fit them.
    std::array<std::int16_t, 64> old_sine{}, old_ramp{}, old_square{};
    // 256-entry waveforms for class 3, indexed by the whole position byte.
    std::array<std::int16_t, 256> sine{}, ramp{}, square{};
    // Ascending pitch steps that glissando_ratio searches with a binary search, so their order
    // must not be disturbed.
    std::array<std::uint32_t, 108> glissando{};
};

tables build_tables()
{
    tables t;
    // A quarter wave of 17 points. It is mirrored around entry 16 to give entries 0 to 32, then
    // negated for the second half, so entry 48 is -255.
    const int quarter[17] = {0, 24, 49, 74, 97, 120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253, 255};
    for (int i = 0; i <= 16; ++i) {
        t.old_sine[i] = std::int16_t(quarter[i]);
        t.old_sine[32 - i] = std::int16_t(quarter[i]);
    }
    for (int i = 0; i < 32; ++i)
        t.old_sine[32 + i] = std::int16_t(-t.old_sine[i]);
    // The formula below would give -256 here; the entry is set by hand to keep the ramp within
    // -255..248.
    t.old_ramp[0] = -255;
    for (int i = 1; i < 64; ++i)
        t.old_ramp[i] = std::int16_t(8 * i - 256);
    // The old square runs between 255 and 0 and never goes negative. It starts at entry 1, so
    // position 0 is silent as in the old sine.
    for (int i = 0; i < 64; ++i)
        t.old_square[i] = std::int16_t(i >= 1 && i <= 32 ? 255 : 0);
    for (int i = 0; i < 256; ++i) {
        // The wave is shifted by one entry: entries 0 and 1 are both 0, and the peaks of 256 and
        // -256 fall on entries 65 and 193.
        t.sine[i] = std::int16_t(i == 0 ? 0 : std::lround(256.0 * std::sin(2.0 * M_PI * (i - 1) / 256.0)));
        t.ramp[i] = std::int16_t(255 - 2 * i);
        t.square[i] = std::int16_t(i < 128 ? 256 : 0);
    }
    for (int i = 0; i < 108; ++i)
        t.glissando[i] = note_table_data[i];
    // The last step of every twelve repeats the one before, so rounding never yields a pitch of
    // its own for it. Equal neighbours keep the table sorted.
    for (int i = 11; i < 108; i += 12)
        t.glissando[i] = t.glissando[i - 1];
    return t;
}

const tables& wave()
{
    // Built once, on the first call; every later call returns the same tables.
    static const tables t = build_tables();
    return t;
}

std::int32_t random_value()
{
    // The result lies in -255..256. Without a host callback r stays 0, and every value is -255.
    std::uint32_t r = 0;
    if (g.host_random)
        g.host_random(&r);
    return std::int32_t(r & 0x1FF) - 255;
}

// --- Timing ---

bool is_first_tick() { return std::uint32_t(g.tick_counter) == g.speed; }
// The counter runs down from g.speed and six of its ticks make one tracker tick. With a speed of
// 36, counters 36, 30 and 24 are tracker ticks 0, 1 and 2, and 33 is none.
bool on_tracker_tick() { return (g.speed - std::uint32_t(g.tick_counter)) % 6 == 0; }
bool later_tracker_tick() { return !is_first_tick() && on_tracker_tick(); }
std::uint32_t tracker_tick_number() { return (g.speed - std::uint32_t(g.tick_counter)) / 6; }

// --- Parameter memory ---

std::uint32_t memory_of(int c, int code)
{
    // Memory is laid out channel by channel, one word per group. A code whose group is outside the
    // allocated range reads as 0.
    const std::uint8_t group = g.code_read_group[code];
    return group < ch.groups.allocated ? ch.memory[c * ch.groups.allocated + group] : 0;
}

void store_to_groups(int c, int code, std::uint32_t value, std::uint32_t mask)
{
    // The list starts with its own length, followed by the group numbers. One code may write
    // several groups, so effects can share a memory. Groups outside the allocated range are
    // skipped, and a null list writes nothing.
    if (const std::uint8_t* list = g.code_writes[code])
        for (int i = 0; i < list[0]; ++i)
            if (list[1 + i] < ch.groups.allocated) {
                std::uint32_t& word = ch.memory[c * ch.groups.allocated + list[1 + i]];
                // Only the masked bits change; what other parameter bytes left in the word
                // survives.
                word = (word & ~mask) | (value & mask);
            }
}

// Vibrato-like merge: a zero speed (and in class 3, or for Y, a zero depth) takes the memory's nibble.
std::uint32_t own_merge(int c, int code, int store_code, std::uint32_t data, int length, bool depth_too)
{
    const std::uint32_t old = memory_of(c, code);
    // Without a parameter byte the mask is 0 and the whole old word is taken. With one, only the
    // low byte is new. For example, data 0x03 over an old 0x52 has no speed nibble, so it becomes
    // 0x53.
    const std::uint32_t mask = length >= 1 ? 0xFF : 0;
    std::uint32_t value = (data & mask) | (old & ~mask);
    if (!(value & 0xF0))
        value |= old & 0xF0;
    if (depth_too && !(value & 0x0F))
        value |= old & 0x0F;
    store_to_groups(c, store_code, value, 0xFF);
    return value;
}

// Info byte after the letter's own memory merge.
std::uint8_t merged_info(int c, int code)
{
    apply_event(c, code);
    return std::uint8_t(g.ev_data & 0xFF);
}

// --- Slides ---

// Units of a slide for this tick; positive = the high nibble's direction.
int slide_units(std::uint8_t x, bool volume_rules)
{
    const int hi = x >> 4, lo = x & 15;
    // A nibble of 15 beside a non-zero one marks a fine slide, done once on the row's first tick:
    // 0x4F gives +4 and 0xF3 gives -3. For 0xFF both tests hold, and the high nibble wins with
    // +15.
    const bool fine_hi = lo == 15 && hi != 0, fine_lo = hi == 15 && lo != 0;
    if (is_first_tick()) {
        if (fine_hi)
            return hi;
        if (fine_lo)
            return -lo;
        // Under volume rules 0x0F and 0xF0 slide on the first tick as well as on the later ones,
        // whatever the flag says. Other plain slides skip the first tick only when the flag is
        // set.
        const bool d_edge = volume_rules && (x == 0x0F || x == 0xF0);
        if (!d_edge && (g.info->compat_flags & 8))
            return 0;
    } else {
        if (!on_tracker_tick() || fine_hi || fine_lo)
            return 0;
    }
    // Both nibbles set without a 15 is ambiguous. Volume slides outside class 3 let the low nibble
    // win, so 0x42 gives -2; everything else stands still.
    if (hi && lo)
        return volume_rules && g.variant != 3 ? -lo : 0;
    return hi ? hi : -lo;
}

// for_channel_voices takes a plain function of the voice number, so the amount travels through
// this variable. It must be set before each walk over the voices. The other variables that stand
// just before a per-voice function serve the same way.
int g_units = 0;
void slide_voice_volume(int v) { set_voice_volume(v, vc.volume[v] + 2 * g_units); }
void slide_voice_pan(int v) { vc.pan[v] = std::uint8_t(std::clamp(vc.pan[v] + 2 * g_units, 0, 128)); }

// Restores what a job's data keeps of its event: the channel and the addressing.
int job_channel(int job)
{
    g.ev_address = std::uint8_t(jb.data[job] >> 8);
    return int(jb.data[job] >> 16) & 0xFF;
}

std::uint32_t job_data(int c, std::uint8_t info)
{
    // Info in bits 0 to 7, addressing in 8 to 15, channel in 16 to 23: info 0x04, address 2 and
    // channel 5 pack to 0x00050204. job_channel takes this apart again, so the two must change
    // together.
    return info | std::uint32_t(g.ev_address) << 8 | std::uint32_t(c) << 16;
}

// --- Effect starts ---

int first_free_slot(int v)
{
    for (std::uint32_t s = 0; s < slots_per_voice(); ++s)
        if (!vc.s_code[slot_index(v, int(s))])
            return int(s);
    // All slots are taken; start_voice_effect passes the -1 on and leaves the voice untouched.
    return -1;
}

int g_start_code = 0;
void start_on_voice(int v) { start_voice_effect(v, g_start_code); }

} // namespace

// These two expose the local tick tests to other files. Note that tracker_tick() is false on the
// row's first tick, unlike on_tracker_tick().
bool first_tick() { return is_first_tick(); }
bool tracker_tick() { return later_tracker_tick(); }

// Kinds 0 and 1 are sine and ramp, 3 is a fresh random value on each call, and whatever else is
// given reads the square.
std::int32_t waveform(int kind, std::uint8_t position)
{
    const tables& t = wave();
    if (kind == 3)
        return random_value();
    if (g.variant == 3) {
        const std::array<std::int16_t, 256>& w = kind == 0 ? t.sine : kind == 1 ? t.ramp : t.square;
        return w[position];
    }
    const std::array<std::int16_t, 64>& w = kind == 0 ? t.old_sine : kind == 1 ? t.old_ramp : t.old_square;
    return w[position & 63];
}

// The slot tables are sized when the song is activated; a full table means the effect is not started,
// so nothing is allocated while mixing.
int start_voice_effect(int v, int code)
{
    // Parameters and lifetime come from the event globals, so a caller must put the merged
    // parameter in g.ev_data first. An effect already running with the same code is not replaced;
    // the new one takes a slot of its own.
    const int s = first_free_slot(v);
    if (s < 0)
        return -1;
    const std::uint32_t i = slot_index(v, s);
    vc.s_code[i] = std::uint8_t(code);
    vc.s_data[i] = g.ev_data;
    vc.s_rows[i] = g.ev_value;
    vc.s_ticks[i] = g.ev_extra_ticks;
    // For G and J the modifier is a ratio with 0x10000 as one, for the others an offset. Each
    // starts at its neutral value, so the voice is unchanged until the first tick routine runs.
    vc.s_mod[i] = (code == G || code == J) ? 0x10000 : 0;
    vc.s_target[i] = 0;
    return s;
}

void start_channel_voice_effects(int c, int code)
{
    g_start_code = code;
    for_channel_voices(c, start_on_voice);
}

int start_job(int code)
{
    // Jobs are effects that act on a channel or the whole song rather than on one voice. As with
    // the slots, the first free entry is taken and a full table gives -1.
    for (std::uint32_t j = 0; j < jb.count.allocated; ++j)
        if (!jb.code[j]) {
            jb.code[j] = std::uint8_t(code);
            jb.data[j] = g.ev_data;
            jb.rows[j] = g.ev_value;
            jb.ticks[j] = g.ev_extra_ticks;
            return int(j);
        }
    return -1;
}

void count_down_lifetimes(bool jobs_too)
{
    const bool first = is_first_tick();
    // Rows are counted on first ticks only, and once they reach 0 the extra ticks run down,
    // starting in that same call. With 1 row and 2 extra ticks, the row's end takes the ticks to
    // 1, the next call to 0, and the one after that reports expiry.
    auto count = [first](std::uint32_t& rows, std::uint16_t& ticks) {
        if (first && rows > 0)
            --rows;
        if (rows != 0)
            return false;
        if (ticks > 0) {
            --ticks;
            return false;
        }
        return true;
    };
    // The active voice count may exceed what the arrays hold, so the smaller of the two bounds the
    // walk.
    const std::uint32_t voices = std::min<std::uint32_t>(g.voice_count, vc.count.allocated);
    for (std::uint32_t v = 0; v < voices; ++v)
        for (std::uint32_t s = 0; s < slots_per_voice(); ++s) {
            const std::uint32_t i = slot_index(int(v), int(s));
            if (vc.s_code[i] && count(vc.s_rows[i], vc.s_ticks[i]))
                expire_table[vc.s_code[i]](int(v), int(s));
        }
    if (!jobs_too)
        return;
    // Jobs share the expire table with voice effects; a voice number of -1 tells the routine that
    // the second argument is a job index.
    for (std::uint32_t j = 0; j < jb.count.allocated; ++j)
        if (jb.code[j] && count(jb.rows[j], jb.ticks[j]))
            expire_table[jb.code[j]](-1, int(j));
}

void run_tick_routines(bool jobs_too)
{
    const std::uint32_t voices = std::min<std::uint32_t>(g.voice_count, vc.count.allocated);
    for (std::uint32_t v = 0; v < voices; ++v) {
        if (vc.flags[v] & VF_FREE)
            continue;
        for (std::uint32_t s = 0; s < slots_per_voice(); ++s)
            if (const std::uint8_t code = vc.s_code[slot_index(int(v), int(s))])
                tick_table[code](int(v), int(s));
    }
    if (!jobs_too)
        return;
    // Job routines call job_channel, which overwrites g.ev_address. It is put back afterwards so
    // the event being handled keeps its own addressing.
    const std::uint8_t saved_address = g.ev_address;
    for (std::uint32_t j = 0; j < jb.count.allocated; ++j)
        if (jb.code[j])
            tick_table[jb.code[j]](-1, int(j));
    g.ev_address = saved_address;
}

namespace {

// --- Pitch helpers ---

// Applies a new period to a voice: limited, 0 stops it, otherwise voice and channel take the rate.
void apply_period(int v, std::int64_t period)
{
    const std::uint32_t p = clamp_period(period);
    if (p == 0) {
        stop_voice(v);
        return;
    }
    // Period and rate are reciprocals over K_PERIOD, so adding to the period lowers the pitch.
    const std::uint32_t rate = K_PERIOD / p;
    set_voice_rate(v, rate);
    const std::uint8_t c = vc.channel[v];
    // The channel remembers the slid rate, which tt_retrigger later gives back to the restarted
    // voices.
    if (c < ch.count.allocated)
        ch.rate[c] = rate;
}

// A voice with no rate has period 0 here instead of causing a division by zero.
std::int64_t voice_period(int v) { return vc.rate[v] ? std::int64_t(K_PERIOD / vc.rate[v]) : 0; }

// --- A, B, C ---

void t0_speed(int c)
{
    read_event(c);
    const std::uint8_t info = merged_info(c, A);
    // A zero that survives the memory merge leaves the speed alone.
    if (!info)
        return;
    const std::uint32_t speed = info * 6u;
    // The counter moves by the change in speed, so the ticks already elapsed stay the same. Going
    // from speed 36 to 18 with the counter at 30 leaves 12, still 6 ticks in. This needs the old
    // g.speed, hence the assignment after it. The floor of 1 covers a new row shorter than the
    // time already spent.
    g.tick_counter = std::max<std::int32_t>(1, g.tick_counter + std::int32_t(speed) - std::int32_t(g.speed));
    g.speed = speed;
}

void t0_jump(int c)
{
    read_event(c);
    // Stored one higher than the order, so a jump to order 0 is kept as 1 and differs from an
    // empty field. The break row below uses the same scheme.
    g.jump_order1 = merged_info(c, B) + 1u;
    start_job(B);
}

void t0_break(int c)
{
    read_event(c);
    const std::uint8_t info = merged_info(c, C);
    // The two nibbles are decimal digits: 0x12 means row 12. A nibble above 9 is still added, so
    // 0x1F gives 25.
    std::uint32_t row = (info >> 4) * 10u + (info & 15);
    // Every class starts the next pattern at its top for a row past 63, so no row beyond the bitmaps.
    if (row >= 64)
        row = 0;
    g.break_row1 = row + 1;
    start_job(C);
}

// --- D, K, L: volume slides ---

void start_volume_slide(int c, std::uint8_t info)
{
    // The slide runs as a job rather than in voice slots, so the channel's level moves once per
    // tick however many voices it has. D, K and L all come through here.
    g.ev_data = job_data(c, info);
    start_job(D);
}

void t0_volume_slide(int c)
{
    read_event(c);
    start_volume_slide(c, merged_info(c, D));
}

// A channel's level (volume or pan) moved by the slide's units, two steps each within 0..128, and its
// voices moved with it.
void slide_channel_level(int c, std::uint8_t* levels, void (*voice)(int))
{
    if (!g_units)
        return;
    // Levels run from 0 to 128 while the parameters count in 64ths, hence two steps for each unit.
    levels[c] = std::uint8_t(std::clamp(levels[c] + 2 * g_units, 0, 128));
    for_channel_voices(c, voice);
}

void tt_volume_slide(int, int job)
{
    const int c = job_channel(job);
    // The channel number comes out of the job's packed data and is checked before it indexes the
    // channel arrays.
    if (c >= int(g.channels))
        return;
    g_units = slide_units(std::uint8_t(jb.data[job]), true);
    slide_channel_level(c, ch.vol, slide_voice_volume);
}

// --- E, F: portamento ---

void t0_porta(int c)
{
    read_event(c);
    // E, F and J share this routine; g.ev_code picks both the memory group and the slot code, and
    // through it the tick routine.
    apply_event(c, g.ev_code);
    start_channel_voice_effects(c, g.ev_code);
}

void tt_porta(int v, int s)
{
    const std::uint32_t i = slot_index(v, s);
    const std::uint8_t info = std::uint8_t(vc.s_data[i]);
    std::int64_t delta = 0;
    if (is_first_tick()) {
        // 0xF3 moves the period by 12 and 0xE3 by 3, once on the first tick. Anything below 0xE0
        // moves by four times its value on each later tracker tick, so 0x10 moves by 64.
        if ((info & 0xF0) == 0xF0)
            delta = (info & 15) * 4;
        else if ((info & 0xF0) == 0xE0)
            delta = info & 15;
    } else if (later_tracker_tick() && info < 0xE0) {
        delta = info * 4;
    }
    if (!delta)
        return;
    // E lengthens the period and so slides down; F shortens it and slides up.
    apply_period(v, voice_period(v) + (vc.s_code[i] == E ? delta : -delta));
}

// --- G: tone portamento ---

std::uint32_t glissando_ratio(int v)
{
    const qmx_instrument* ins = vc.instrument[v];
    if (!ins || !ins->base_rate)
        return 0x10000;
    const std::uint64_t q = (std::uint64_t(vc.rate[v]) << 8) / ins->base_rate;
    const auto& t = wave().glissando;
    // Beyond the table's ends the pitch is left as it is.
    if (q == 0 || q < t.front() || q > t.back())
        return 0x10000;
    // The nearest step is chosen, a tie going to the upper one. With steps 1000 and 1100 and q at
    // 1040, the lower is nearer and the ratio is 63015, slightly below one. The first entry has no
    // lower neighbour, hence the test against begin().
    const auto upper = std::lower_bound(t.begin(), t.end(), std::uint32_t(q));
    std::uint64_t e = *upper;
    if (upper != t.begin() && *upper != q) {
        const std::uint64_t lower = *(upper - 1);
        e = (q - lower < *upper - q) ? lower : *upper;
    }
    return std::uint32_t((e << 16) / q);
}

void tt_tone_porta(int v, int s)
{
    const std::uint32_t i = slot_index(v, s);
    const std::uint8_t c = vc.channel[v];
    if (c >= ch.count.allocated)
        return;
    if (is_first_tick()) {
        const std::uint32_t target = ch.target_rate[c];
        // The target is taken once per row and kept as a period. A target rate of 0 or 0xFFFFFFFF
        // means there is nothing to reach, and a target period of 0 then disables the slide.
        vc.s_target[i] = target && target != 0xFFFFFFFFu ? K_PERIOD / target : 0;
    } else if (later_tracker_tick() && vc.s_target[i]) {
        const std::int64_t speed = std::int64_t(vc.s_data[i] & 0xFF) * 4;
        std::int64_t period = voice_period(v);
        const std::int64_t target = vc.s_target[i];
        // The last step lands exactly on the target instead of overshooting. From period 1000 to
        // 1030 with speed 4, the first tick gives 1016, and the remaining 14 is within one step of
        // 16.
        if (std::llabs(period - target) <= speed) {
            period = target;
            // Class 3 marks the target as reached, so a later G without a note starts no new
            // slide. The other classes keep the target.
            if (g.variant == 3)
                ch.target_rate[c] = 0xFFFFFFFFu;
        } else {
            period += period < target ? speed : -speed;
        }
        apply_period(v, period);
    }
    // With glissando on, the voice's own rate keeps sliding smoothly and only this ratio moves
    // what is heard to the nearest step, so rounding never accumulates.
    vc.s_mod[i] = std::int32_t((ch.waveforms[c] & 0x40) ? glissando_ratio(v) : 0x10000);
}

// The tone portamento's start, shared by G and L; speed_from_memory for L.
void tone_porta_start(int c, bool speed_from_memory)
{
    const int length = g.ev_length;
    // The low byte is the speed, the next one the note plus one, and in a four-byte event the
    // upper half the instrument plus one. In each case 0 means absent.
    std::uint32_t data = g.ev_data;
    const std::uint32_t old = memory_of(c, G);
    std::uint32_t speed = data & 0xFF;
    // For L the low byte is the volume slide's parameter, so the speed must come from G's memory.
    if (speed_from_memory || length == 0 || speed == 0)
        speed = old & 0xFF;
    else
        store_to_groups(c, G, speed, 0xFF);
    const qmx_instrument* ins = nullptr;
    std::uint32_t file_instrument = 0;
    if (length == 4) {
        file_instrument = (data >> 16) & 0xFFFF;
        ins = file_instrument ? find_instrument(file_instrument - 1) : nullptr;
        // Under this flag an event with a missing or unknown instrument falls back to the one the
        // channel already has.
        if (!ins && (g.info->compat_flags & 2) && (ch.flags[c] & CF_INSTRUMENT))
            ins = find_instrument(ch.instrument[c]);
    } else if (ch.flags[c] & CF_INSTRUMENT) {
        ins = find_instrument(ch.instrument[c]);
    }
    if (!ins) {
        // With no instrument there is no pitch to aim at; what is sounding is released and no
        // slide begins.
        for_channel_voices(c, release_voice);
        return;
    }
    const std::uint32_t target_note = length >= 2 ? (data >> 8) & 0xFF : 0;
    if (target_note && target_note <= 128) {
        ch.note[c] = std::uint8_t(target_note - 1);
        // Set even when nothing sounds yet, and kept on the channel, so a later G without a note
        // can go on towards it.
        ch.target_rate[c] = note_rate(ins, ch.note[c]);
    }
    if (count_channel_voices(c) > 0) {
        if (length == 4 && file_instrument) {
            // change_instrument takes its number from the event globals as a two-byte event, so
            // the length is changed for the call and then put back.
            const std::uint8_t saved_length = g.ev_length;
            g.ev_data = file_instrument - 1;
            g.ev_length = 2;
            change_instrument(c);
            g.ev_length = saved_length;
        }
        if (ch.target_rate[c] != 0 && ch.target_rate[c] != 0xFFFFFFFFu) {
            // start_voice_effect copies g.ev_data into the slot, so only the resolved speed must
            // be there by now.
            g.ev_data = speed;
            start_channel_voice_effects(c, G);
        }
    } else if (target_note && target_note <= 128) {
        // With no voice to slide from, the note is struck directly, as an ordinary note would be.
        g.ev_field = std::uint8_t(target_note - 1);
        g.ev_data = ins->number | std::uint32_t(ins->volume) << 8 | 0xFFu << 16 | std::uint32_t(ins->number >> 8) << 24;
        g.ev_length = 4;
        trigger_note(c);
    }
}

void t0_tone_porta(int c)
{
    read_event(c);
    tone_porta_start(c, false);
}

void t0_porta_volume(int c)
{
    read_event(c);
    // tone_porta_start overwrites the event globals, so data and length are saved for the volume
    // slide that follows. The length is cut to one byte because only the info byte belongs to the
    // slide.
    const std::uint32_t data = g.ev_data;
    const int length = g.ev_length;
    tone_porta_start(c, true);
    g.ev_data = data;
    g.ev_length = std::uint8_t(std::min(length, 1));
    std::uint8_t info = merged_info(c, D);
    // No fine slides with L: a parameter with a 15 in either nibble becomes 0 and the job then
    // does nothing, except for 0xFF, which is passed on.
    if (((info & 0xF0) == 0xF0 || (info & 0x0F) == 0x0F) && info != 0xFF)
        info = 0;
    start_volume_slide(c, info);
}

// --- H, U: vibrato; R: tremolo; Y: panbrello ---

int depth_shift()
{
    // A larger shift makes a shallower vibrato; the low two bits of the song's period flags choose
    // it.
    static const int shifts[4] = {4, 5, 7, 8};
    return shifts[g.info->period_flags & 3];
}

void t0_vibrato(int c)
{
    read_event(c);
    // Older classes keep a new vibrato's parameters where A's memory is (the letter's rule in those
    // trackers), not in H's own group.
    const int store = g.variant == 3 ? g.ev_code : A;
    // U reads and extends the same memory as H, since both merge from H's group.
    g.ev_data = own_merge(c, H, store, g.ev_data, g.ev_length, g.variant == 3);
    start_channel_voice_effects(c, g.ev_code);
}

void tt_vibrato(int v, int s)
{
    const std::uint32_t i = slot_index(v, s);
    const std::uint8_t c = vc.channel[v];
    if (c >= ch.count.allocated)
        return;
    if (is_first_tick()) {
        // A voice still at the very start of its sample has just been struck, so class 3 restarts
        // the waveform. Otherwise the position, which belongs to the channel, carries on from row
        // to row.
        if (g.variant == 3 && vc.position[v] == 0 && vc.fraction[v] == 0)
            ch.vib_pos[c] = 0;
    } else if (later_tracker_tick()) {
        // Outside class 3 each later tracker tick merges the slot's parameter with H's memory
        // again and writes the result to H's groups.
        if (g.variant != 3)
            vc.s_data[i] = own_merge(c, H, H, vc.s_data[i], 1, false);
        // The position wraps within 0..63 and moves by the speed nibble. The first tick does not
        // advance it, but still computes the modifier.
        ch.vib_pos[c] = std::uint8_t((ch.vib_pos[c] + (vc.s_data[i] >> 4 & 15)) & 63);
    } else {
        return;
    }
    // U uses the same waveform at a quarter of the depth. In class 3, sine position 16 reads 256;
    // with depth 4 and shift 4 that gives 64 for H and 16 for U.
    const int shift = depth_shift() + (vc.s_code[i] == U ? 2 : 0);
    const std::int32_t depth = std::int32_t(vc.s_data[i] & 15);
    vc.s_mod[i] = (waveform(ch.waveforms[c] & 3, std::uint8_t(ch.vib_pos[c] * 4)) * depth) >> shift;
}

void t0_tremolo(int c)
{
    read_event(c);
    g.ev_data = own_merge(c, R, R, g.ev_data, g.ev_length, g.variant == 3);
    start_channel_voice_effects(c, R);
}

void tt_tremolo(int v, int s)
{
    const std::uint32_t i = slot_index(v, s);
    const std::uint8_t c = vc.channel[v];
    if (c >= ch.count.allocated)
        return;
    if (is_first_tick()) {
        if (g.variant == 3 && vc.position[v] == 0 && vc.fraction[v] == 0)
            ch.trem_pos[c] = 0;
    } else if (later_tracker_tick()) {
        ch.trem_pos[c] = std::uint8_t((ch.trem_pos[c] + (vc.s_data[i] >> 4 & 15)) & 63);
    } else {
        return;
    }
    const std::int32_t value =
        (waveform((ch.waveforms[c] >> 2) & 3, std::uint8_t(ch.trem_pos[c] * 4)) * std::int32_t(vc.s_data[i] & 15)) >> 6;
    if (g.variant == 3) {
        vc.s_mod[i] = value;
    } else {
        // Outside class 3 the tremolo acts through the channel's offset and the slot's modifier
        // stays neutral, so only one of the two carries the change.
        vc.s_mod[i] = 0;
        ch.trem_offset[c] = std::int8_t(std::clamp(value, -128, 127));
    }
}

void t0_panbrello(int c)
{
    read_event(c);
    // The older classes have no panbrello: the parameter is remembered and nothing is started.
    if (g.variant != 3) {
        apply_event(c, Y);
        return;
    }
    g.ev_data = own_merge(c, Y, Y, g.ev_data, g.ev_length, true);
    start_channel_voice_effects(c, Y);
}

void tt_panbrello(int v, int s)
{
    if (!on_tracker_tick())
        return;
    const std::uint32_t i = slot_index(v, s);
    const std::uint8_t c = vc.channel[v];
    if (c >= ch.count.allocated)
        return;
    const std::uint32_t speed = vc.s_data[i] >> 4 & 15, depth = vc.s_data[i] & 15;
    const int kind = (ch.waveforms[c] >> 4) & 3;
    // Unlike vibrato, this advances on the first tick too, and the byte wraps over all 256
    // positions.
    ch.pbr_pos[c] = std::uint8_t(ch.pbr_pos[c] + speed);
    std::int32_t value;
    if (kind == 3) {
        // The random waveform holds each value for speed tracker ticks.
        if ((ch.pbr_hold[c] >> 4) == 0) {
            // The random value is kept on the channel because waveform() would return a new one on
            // every call.
            ch.pbr_value[c] = random_value();
            ch.pbr_hold[c] = std::uint8_t(speed << 4);
        } else {
            ch.pbr_hold[c] = std::uint8_t(ch.pbr_hold[c] - 0x10);
        }
        value = ch.pbr_value[c];
    } else {
        value = waveform(kind, ch.pbr_pos[c]);
    }
    ch.pbr_offset[c] = std::int8_t(std::clamp((value * std::int32_t(depth)) >> 6, -128, 127));
}

// --- I: tremor ---

void t0_tremor(int c)
{
    read_event(c);
    const std::uint8_t info = merged_info(c, I);
    // With no on or off time there is nothing to count.
    if (!info)
        return;
    g.ev_data = job_data(c, info);
    start_job(I);
}

std::uint8_t g_tremor_volume = 0;
void tremor_voice(int v) { set_voice_volume(v, g_tremor_volume); }

void tt_tremor(int, int job)
{
    if (!on_tracker_tick())
        return;
    const int c = job_channel(job);
    if (c >= int(g.channels))
        return;
    const std::uint8_t info = std::uint8_t(jb.data[job]);
    // Bits 0 to 3 count the ticks left, bit 4 is the phase, and bit 5 in class 3 says whether the
    // channel sounds.
    std::uint8_t state = ch.tremor[c];
    if (state & 15) {
        state = std::uint8_t(state - 1);
        ch.tremor[c] = state;
        return;
    }
    const bool on = !(state & 0x10);
    // The tick that switches phase loads the count, and the next switch comes once it has run to
    // 0, so a phase lasts its nibble plus one. Info 0x32 sounds for 4 tracker ticks and is silent
    // for 3.
    state = std::uint8_t((state & 0xE0) | (on ? 0x10 : 0) | (on ? info >> 4 : info & 15));
    if (g.variant == 3) {
        state = std::uint8_t(on ? state | 0x20 : state & ~0x20);
        ch.tremor[c] = state;
    } else {
        ch.tremor[c] = std::uint8_t((state & 0x1F) | 0x20);
        // Outside class 3 the phase is heard by setting the voices' volume directly, back to the
        // channel's base volume or down to 0.
        g_tremor_volume = on ? ch.base_volume[c] : 0;
        for_channel_voices(c, tremor_voice);
    }
}

// --- J: arpeggio ---

void tt_arpeggio(int v, int s)
{
    if (!on_tracker_tick())
        return;
    const std::uint32_t i = slot_index(v, s);
    const std::uint8_t info = std::uint8_t(vc.s_data[i]);
    // The cycle follows the tick number within the row, so each row starts on the base note. Info
    // 0x47 goes through the ratios for the base, 4 entries up and 7 entries up.
    const std::uint32_t k = tracker_tick_number() % 3;
    vc.s_mod[i] = std::int32_t(k == 0 ? 0x10000 : note_table_data[60 + (k == 1 ? info >> 4 : info & 15)]);
}

// --- M, N: channel volume ---

void t0_channel_volume(int c)
{
    read_event(c);
    const std::uint8_t info = merged_info(c, M);
    // Parameters above 0x40 are remembered but not applied; the rest are doubled to the 0..128
    // scale.
    if (g.variant == 3 && info <= 0x40)
        ch.volume[c] = std::uint8_t(info * 2);
}

void t0_channel_volume_slide(int c)
{
    read_event(c);
    const std::uint8_t info = merged_info(c, N);
    // The merge above comes first on purpose: the older classes keep the memory but never slide.
    if (g.variant != 3)
        return;
    g.ev_data = job_data(c, info);
    start_job(N);
}

void tt_channel_volume_slide(int, int job)
{
    const int c = job_channel(job);
    if (c >= int(g.channels))
        return;
    const int units = slide_units(std::uint8_t(jb.data[job]), false);
    // This is ch.volume, the level set by M, not the ch.vol that D slides.
    ch.volume[c] = std::uint8_t(std::clamp(ch.volume[c] + 2 * units, 0, 128));
}

// --- O: sample offset ---

std::uint32_t g_offset = 0;
void offset_voice(int v)
{
    // Only a voice that has not moved from its sample's start is offset, so O on a row without a
    // new note changes nothing.
    if (vc.position[v] != 0 || vc.fraction[v] != 0 || (vc.flags[v] & (VF_FREE | VF_STOPPING)))
        return;
    const qmx_instrument* ins = vc.instrument[v];
    std::uint64_t position = g_offset;
    const std::uint32_t length = ins ? ins->length : vc.end[v];
    mark_new_note(v);
    if (position >= length || position >= vc.end[v]) {
        if (g.info->offset_mode == 1 && (vc.flags[v] & VF_LOOP) && vc.loop_length[v]) {
            const std::uint64_t begin = vc.end[v] - vc.loop_length[v];
            // An offset past the end is folded into the loop. With end 1000, loop length 400 and
            // offset 1280, the loop begins at 600 and the voice starts at 880.
            position = position < begin ? position : begin + (position - begin) % vc.loop_length[v];
        } else {
            stop_voice(v);
            return;
        }
    }
    vc.position[v] = std::uint32_t(position);
    vc.fraction[v] = 0;
}

void t0_offset(int c)
{
    read_event(c);
    const std::uint8_t info = merged_info(c, O);
    // The low nibble of ch.retrig holds the offset's upper part, set by SAx; the high nibble is
    // the retrigger countdown. After SA2, O80 gives 0x28000.
    g_offset = (std::uint32_t(ch.retrig[c] & 15) << 16) + std::uint32_t(info) * 256;
    for_channel_voices(c, offset_voice);
}

// --- P: pan slide ---

void t0_pan_slide(int c)
{
    read_event(c);
    g.ev_data = job_data(c, merged_info(c, P));
    start_job(P);
}

void tt_pan_slide(int, int job)
{
    const int c = job_channel(job);
    if (c >= int(g.channels))
        return;
    // The high nibble moves left.
    g_units = -slide_units(std::uint8_t(jb.data[job]), false);
    slide_channel_level(c, ch.pan, slide_voice_pan);
}

// --- Q: retrigger ---

void t0_retrigger(int c)
{
    read_event(c);
    g.ev_data = job_data(c, merged_info(c, Q));
    start_job(Q);
}

std::uint32_t g_channel_rate = 0;
void take_channel_rate(int v) { set_voice_rate(v, g_channel_rate); }

int retrigger_volume(int volume, int hi)
{
    // Additive steps are doubled for the 0..128 scale, so nibble 1 takes off 2. The zeros at 6, 7,
    // 14 and 15 are placeholders for the factors below; nibbles 0 and 8 leave the volume as it is.
    static const int steps[16] = {0, -2, -4, -8, -16, -32, 0, 0, 0, 2, 4, 8, 16, 32, 0, 0};
    switch (hi) {
    case 6: volume = volume * 2 / 3; break;
    case 7: volume = volume / 2; break;
    case 14: volume = volume * 3 / 2; break;
    case 15: volume = volume * 2; break;
    default: volume += steps[hi]; break;
    }
    return std::clamp(volume, 0, 128);
}

void tt_retrigger(int, int job)
{
    if (!on_tracker_tick())
        return;
    const int c = job_channel(job);
    if (c >= int(g.channels))
        return;
    const std::uint8_t info = std::uint8_t(jb.data[job]);
    int lo = info & 15;
    // A zero interval means every tracker tick in class 3 and no retrigger at all in the others.
    if (g.variant == 3 && lo == 0)
        lo = 1;
    if (lo == 0)
        return;
    // The countdown lives on the channel and is not reset when a row starts, so an interval can
    // run across rows. With interval 3 the note is struck, 2 is stored, and after two ticks of
    // counting down it is struck again.
    const int count = ch.retrig[c] >> 4;
    if (count != 0) {
        ch.retrig[c] = std::uint8_t((ch.retrig[c] & 15) | (count - 1) << 4);
        return;
    }
    if (g.variant != 3 || count_channel_voices(c) > 0) {
        const std::uint8_t address = g.ev_address;
        ch.vol[c] = std::uint8_t(retrigger_volume(ch.vol[c], info >> 4));
        // Read before the note is struck: the old rate is given back to the voices and the channel
        // afterwards, so a slide's pitch survives the retrigger.
        const std::uint32_t rate = ch.rate[c];
        const std::uint16_t number = ch.instrument[c];
        g.ev_field = ch.note[c];
        // The instrument number is split, its low byte in bits 0 to 7 and its high byte in 24 to
        // 31, with the volume in between.
        g.ev_data = (number & 0xFFu) | std::uint32_t(ch.vol[c]) << 8 | 0xFFu << 16 | std::uint32_t(number >> 8) << 24;
        g.ev_length = 4;
        trigger_note(c);
        g.ev_address = address;
        g_channel_rate = rate;
        for_channel_voices(c, take_channel_rate);
        ch.rate[c] = rate;
    }
    ch.retrig[c] = std::uint8_t((ch.retrig[c] & 15) | (lo - 1) << 4);
}

// --- S: special, with the pattern loop ---

void pattern_loop(int c, int y)
{
    if (g_loop_order != g.order) {
        g_loop_order = g.order;
        g_loop_jumps = 0;
    }
    if (g.variant == 3) {
        if (y == 0) {
            // Parameter 0 only marks the row to come back to; in class 3 each channel has its own
            // mark and counter.
            ch.loop_row[c] = g.row;
            return;
        }
        if (ch.loop_count[c] == 1) {
            ch.loop_count[c] = 0;
            // The finished loop moves the start to the next row, so a second loop end further down
            // does not return into the first.
            ch.loop_row[c] = g.row >= 63 ? 0 : g.row + 1;
            return;
        }
        if (ch.loop_count[c] == 0)
            ch.loop_count[c] = std::uint8_t(y + 1);
        --ch.loop_count[c];
        if (ch.loop_count[c] != 0 && g_loop_jumps < k_loop_jump_budget) {
            ++g_loop_jumps;
            ch.flags[c] |= CF_LOOP_JUMP;
            g.loop_pending = 1;
        }
        return;
    }
    // In class 1 a loop end with no start marked takes its own row as the start.
    if (g.variant == 1 && g.loop_start_row < 0)
        g.loop_start_row = std::int32_t(g.row);
    if (y == 0) {
        g.loop_start_row = std::int32_t(g.row);
        g.loop_active = 0;
        return;
    }
    // The oldest class takes a loop met again while one is active for the end of the song.
    if (g.variant == 1 && g.loop_active == 1)
        g.ev_result = 1;
    g.loop_active = 1;
    // One counter serves all channels here, so loops in different channels act on each other. A
    // parameter of 2 jumps when loaded and again at 1, then ends.
    if (g.loop_count == 1) {
        g.loop_count = 0;
        if (g.variant == 2 && g.row >= 63)
            g.loop_start_row = 0;
    } else if (g.loop_count == 0) {
        if (g_loop_jumps < k_loop_jump_budget) {
            ++g_loop_jumps;
            g.loop_pending = 1;
            g.loop_count = std::uint8_t(y);
        }
    } else {
        --g.loop_count;
        if (g.loop_count != 0 && g_loop_jumps < k_loop_jump_budget) {
            ++g_loop_jumps;
            g.loop_pending = 1;
        }
    }
}

void t0_special(int c)
{
    read_event(c);
    const std::uint8_t info = merged_info(c, S);
    // Every S command takes a voice slot, though only S8 and SC do anything in tt_special; the
    // channel's part is done here.
    start_channel_voice_effects(c, S);
    const int x = info >> 4, y = info & 15;
    switch (x) {
    case 1:
        if (g.variant == 2)
            ch.waveforms[c] = std::uint8_t(y ? ch.waveforms[c] | 0x40 : ch.waveforms[c] & ~0x40);
        break;
    case 3:
    case 4: {
        if (g.variant == 3 && y > 3)
            break;
        const int shift = x == 3 ? 0 : 2;
        // ch.waveforms packs vibrato in bits 0 and 1, tremolo in 2 and 3, panbrello in 4 and 5,
        // and glissando in bit 6.
        ch.waveforms[c] = std::uint8_t((ch.waveforms[c] & ~(3 << shift)) | (y & 3) << shift);
        // Outside class 3 a parameter with bit 2 set keeps the position; without it the waveform
        // restarts.
        if (g.variant != 3 && !(y & 4))
            (x == 3 ? ch.vib_pos : ch.trem_pos)[c] = 0;
        break;
    }
    case 5:
        if (y <= 3)
            ch.waveforms[c] = std::uint8_t((ch.waveforms[c] & ~0x30) | y << 4);
        break;
    case 6:
        if (g.variant == 3)
            g.tick_counter += y * 6;
        break;
    case 8: ch.pan[c] = std::uint8_t(y * 8); break;
    case 10:
        if (g.variant == 3)
            ch.retrig[c] = std::uint8_t((ch.retrig[c] & 0xF0) | y);
        break;
    case 11: pattern_loop(c, y); break;
    case 14:
        // In class 3 the first delay set stands until it is back at 0; in the others the last one
        // read replaces it.
        if (g.variant != 3 || g.pattern_delay == 0)
            g.pattern_delay = g.delay_lifetime = std::uint32_t(y);
        break;
    default: break;
    }
}

void tt_special(int v, int s)
{
    const std::uint32_t i = slot_index(v, s);
    const std::uint8_t info = std::uint8_t(vc.s_data[i]);
    const int x = info >> 4, y = info & 15;
    const std::uint8_t c = vc.channel[v];
    if (x == 8 && is_first_tick() && c < ch.count.allocated) {
        // t0_special has set the channel's pan; the slot carries it to the voice on the first
        // tick.
        vc.pan[v] = ch.pan[c];
    } else if (x == 12 && later_tracker_tick()) {
        int at = y;
        if (g.variant == 3 && at == 0)
            at = 1;
        // The cut comes on tracker tick y. SC0 acts as SC1 in class 3 and does nothing in the
        // others. A tick number the row never reaches means no cut.
        if (at != 0 && tracker_tick_number() == std::uint32_t(at))
            release_voice(v);
    }
}

void t0_note_delay(int c)
{
    read_event(c);
    const std::uint8_t info = merged_info(c, S);
    start_channel_voice_effects(c, S);
    // Other S commands end here with memory and slots updated only; their channel part is in
    // t0_special.
    if ((info >> 4) != 0xD)
        return;
    int y = info & 15;
    if (y == 0) {
        if (g.variant == 3)
            y = 1;
        else {
            g.tick_delay[c] = -1; // the older classes never play the rest of this row
            return;
        }
    }
    // Held in mixer ticks, six to a tracker tick, so SD3 waits 18.
    g.tick_delay[c] = y * 6;
    // The two scan limits are one past the highest delayed channel. They only grow here, so a
    // lower channel never hides a higher one.
    g.due_scan = std::max<std::uint32_t>(g.due_scan, std::uint32_t(c) + 1);
    g.delay_scan = std::max<std::uint32_t>(g.delay_scan, std::uint32_t(c) + 1);
}

// --- T: tempo ---

void set_tempo(std::uint32_t tempo) { recompute_budget(600000000u / tempo); }

void t0_tempo(int c)
{
    read_event(c);
    const std::uint8_t info = merged_info(c, T);
    if (g.variant == 3) {
        // Values from 0x20 set the tempo, smaller ones slide it. Either way the divisor in
        // set_tempo is never 0. The slide's job holds no channel, as its tick routine needs none.
        if (info >= 0x20) {
            set_tempo(info);
        } else {
            g.ev_data = info;
            start_job(T);
        }
    } else if (info >= 0x21) {
        set_tempo(info);
    }
}

void tt_tempo_slide(int, int job)
{
    if (!later_tracker_tick())
        return;
    const std::uint8_t info = std::uint8_t(jb.data[job]);
    // A non-zero high nibble speeds up, a zero one slows down, by the low nibble per tracker tick.
    // At tempo 125 the period is 4800000 and q is 500; T12 makes it 508, which is tempo 127.
    const std::int64_t change = std::int64_t(info & 15) * 4 * ((info >> 4) ? 1 : -1);
    // Four times the tempo, kept within 32..255 so the schedule never divides by a zero tempo.
    const std::int64_t q = std::clamp<std::int64_t>(std::int64_t(2400000000u / g.tick_period) + change, 0x80, 0x3FC);
    recompute_budget(std::uint32_t(2400000000u / std::uint64_t(q)));
}

// --- V, W, X ---

void t0_global_volume(int c)
{
    read_event(c);
    const std::uint8_t info = merged_info(c, V);
    // The classes differ in range and target: up to 0x40, doubled, into the latch, or in class 3
    // up to 0x80 straight into the song volume. Larger values are ignored.
    if (g.variant != 3 && info <= 0x40)
        g.latch = std::uint8_t(info * 2);
    else if (g.variant == 3 && info <= 0x80)
        g.song_volume = info;
}

void t0_global_volume_slide(int c)
{
    read_event(c);
    const std::uint8_t info = merged_info(c, W);
    if (g.variant != 3)
        return;
    g.ev_data = info;
    start_job(W);
}

void tt_global_volume_slide(int, int job)
{
    const int units = slide_units(std::uint8_t(jb.data[job]), false);
    // The song volume already counts to 128 in the parameter's own units, so the slide is not
    // doubled as it is for channels.
    g.song_volume = std::uint8_t(std::clamp(int(g.song_volume) + units, 0, 128));
}

std::uint8_t g_pan = 0;
void pan_voice(int v) { vc.pan[v] = g_pan; }

void t0_pan(int c)
{
    read_event(c);
    apply_event(c, X);
    if (g.variant != 3)
        return;
    // The parameter is halved to the 0..128 scale: 0xFF gives 127, and 0x100 or more gives 128.
    g_pan = std::uint8_t(std::min<std::uint32_t>((g.ev_data & 0xFFFF) / 2, 128));
    ch.pan[c] = g_pan;
    for_channel_voices(c, pan_voice);
}

void t0_vibrato_volume(int c)
{
    read_event(c);
    // The vibrato's start replaces g.ev_data, so the event's own data is kept for the slide.
    const std::uint32_t data = g.ev_data;
    const int length = g.ev_length;
    // The vibrato goes on with what it had; the info is the volume slide's.
    g.ev_data = memory_of(c, H);
    start_channel_voice_effects(c, H);
    g.ev_data = data;
    g.ev_length = std::uint8_t(std::min(length, 1));
    std::uint8_t info = merged_info(c, D);
    // Outside class 3 a fine slide such as 0xF4 or 0x4F does nothing beside the vibrato; 0x0F and
    // 0xF0 are still passed on.
    if (g.variant != 3 && (info >> 4) && (info & 15) && ((info >> 4) == 15 || (info & 15) == 15))
        info = 0;
    start_volume_slide(c, info);
}

void t0_memory(int c)
{
    read_event(c);
    apply_event(c, g.ev_code);
}

} // namespace

void install_effects()
{
    // The base tables must come first, because the entries below overwrite theirs.
    install_base_tables();
    const std::pair<int, event_routine> starts[] = {{A, t0_speed},
                                                    {B, t0_jump},
                                                    {C, t0_break},
                                                    {D, t0_volume_slide},
                                                    {E, t0_porta},
                                                    {F, t0_porta},
                                                    {G, t0_tone_porta},
                                                    {H, t0_vibrato},
                                                    {I, t0_tremor},
                                                    {J, t0_porta},
                                                    {K, t0_vibrato_volume},
                                                    {Lc, t0_porta_volume},
                                                    {M, t0_channel_volume},
                                                    {N, t0_channel_volume_slide},
                                                    {O, t0_offset},
                                                    {P, t0_pan_slide},
                                                    {Q, t0_retrigger},
                                                    {R, t0_tremolo},
                                                    {S, t0_special},
                                                    {T, t0_tempo},
                                                    {U, t0_vibrato},
                                                    {V, t0_global_volume},
                                                    {W, t0_global_volume_slide},
                                                    {X, t0_pan},
                                                    {Y, t0_panbrello},
                                                    {NOTE_DELAY, t0_note_delay}};
    for (const auto& [code, routine] : starts)
        event_table[code] = routine;
    // J merges like the portamentos and starts its voice effect; Z keeps its memory only.
    event_table[code_of('Z')] = t0_memory;
    // Copied from the event table, so this has to follow the loop that fills it.
    for (int code : {A, B, C, S, T, NOTE_DELAY})
        timing_table[code] = event_table[code];
    // B, C and the other codes not listed keep whatever the base tables gave them for tick work.
    const std::pair<int, tick_routine> ticks[] = {{D, tt_volume_slide},
                                                  {E, tt_porta},
                                                  {F, tt_porta},
                                                  {G, tt_tone_porta},
                                                  {H, tt_vibrato},
                                                  {I, tt_tremor},
                                                  {J, tt_arpeggio},
                                                  {N, tt_channel_volume_slide},
                                                  {P, tt_pan_slide},
                                                  {Q, tt_retrigger},
                                                  {R, tt_tremolo},
                                                  {S, tt_special},
                                                  {T, tt_tempo_slide},
                                                  {U, tt_vibrato},
                                                  {W, tt_global_volume_slide},
                                                  {Y, tt_panbrello}};
    for (const auto& [code, routine] : ticks)
        tick_table[code] = routine;
}

} // namespace qmx
