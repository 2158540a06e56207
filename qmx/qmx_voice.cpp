// Voice mixing: levels from the volumes and the pan, the step from the rate and the effect modifiers,
// and the span routines of the three interpolation grades and of point sampling.
#include "qmx_internal.h"

// Packing the two bus sides into a vector register costs more than two plain adds in these loops.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
#endif

#include <algorithm>
#include <cstring>

namespace qmx {

namespace {

// What a voice carries from one span to the next. The interpolating routines trust middle and
// oldest only when routine holds their own number, so a change of routine restarts the history
// without clearing it. last_l and last_r hold the last frame a span produced, at bus scale.
struct voice_mix {
    std::int32_t newest, middle, oldest;
    std::int32_t last_l, last_r;
    int routine; // -1: a new note, the history starts from the first sample read
};
voice_mix vm[QMX_MAX_VOICES];

// The level pair of the span being mixed.
std::int32_t lvl_l = 0, lvl_r = 0;
// Together with the levels, these are hidden arguments of the span routines: voice_step sets the
// step, mix_span the sample and the voice. One set serves all voices, so each voice has to be
// mixed to the end before the next is set up.
const std::int8_t* smp = nullptr;
std::uint32_t step_frac = 0, step_int = 0;
int cur_voice = 0;

// --- Span routines; store = the bus's first writer in this chunk ---

template <bool store> inline void put(std::int32_t* out, std::int32_t l, std::int32_t r)
{
    // The first writer overwrites what an earlier chunk left behind, so the buses need no clearing
    // pass before mixing.
    if constexpr (store) {
        out[0] = l;
        out[1] = r;
    } else {
        out[0] += l;
        out[1] += r;
    }
}

// Each routine works on local copies, so the bus stores cannot alias the levels, the step or the
// position. The position runs as one fixed-point offset from the span's first sample: the samples
// around it are read directly (the history stands in for those before the span), so the loop has no
// carried state but the offset. Nothing at or past the span's end position is read.
template <bool store> void grade0(std::uint32_t& position, std::uint32_t& fraction, std::int32_t* out, std::uint32_t c)
{
    const std::int8_t* const base = smp + position;
    const std::int32_t l = lvl_l, r = lvl_r;
    // The whole part of the step can be left out: mix_span sends steps of one sample or more to
    // point, so step_int is 0 here.
    const std::uint64_t step = step_frac;
    std::uint64_t at = fraction;
    std::int32_t s = base[0];
    for (std::uint32_t i = 0; i < c; ++i, out += 2) {
        s = base[at >> 16];
        put<store>(out, l * s, r * s);
        at += step;
    }
    // Only now is the offset folded back into the position. From fraction 0x8000, three frames at
    // step 0xC000 read samples 0, 1 and 2 and leave the offset at 0x2C000: position + 2, fraction
    // 0xC000.
    position += std::uint32_t(at >> 16);
    fraction = std::uint32_t(at & 0xFFFF);
    vm[cur_voice].last_l = l * s;
    vm[cur_voice].last_r = r * s;
}

// Takes an interpolated sample with 16 fraction bits to the same scale as the plain l * s of
// grade0. The product needs 64 bits, since v alone can reach 2^23.
inline std::int32_t scale(std::int64_t v, std::int32_t level) { return std::int32_t((v * level) >> 16); }

// Linear interpolation from the previous sample to the current one, not from the current to the
// next. The sound comes one sample late, but the sample after the current one is not needed, so
// the span's end is respected without a guard sample.
template <bool store> void grade1(std::uint32_t& position, std::uint32_t& fraction, std::int32_t* out, std::uint32_t c)
{
    voice_mix& h = vm[cur_voice];
    const std::int8_t* const base = smp + position;
    const std::int32_t l = lvl_l, r = lvl_r;
    const std::uint64_t step = step_frac;
    std::uint64_t at = fraction;
    const std::int32_t first = base[0];
    // A history left by another routine, or by an earlier note, is ignored. The first sample then
    // stands in for its predecessor and the output starts flat instead of ramping from a stale
    // value.
    const std::int32_t before = h.routine == 1 ? h.middle : first;
    h.routine = 1;
    std::int64_t v = 0;
    std::uint32_t i = 0;
    // While the offset is still inside the first sample its predecessor lies before the span, so
    // it has to come from the history.
    for (; i < c && at < 0x10000; ++i, out += 2) {
        v = (std::int64_t(before) << 16) + std::int64_t(first - before) * std::int64_t(at);
        put<store>(out, scale(v, l), scale(v, r));
        at += step;
    }
    // Here the value fits 32 bits: (n - m) x f stays below 2^24.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 4
#endif
    for (; i < c; ++i, out += 2) {
        const std::uint64_t k = at >> 16;
        const std::int32_t m = base[k - 1], n = base[k];
        // With m = 10, n = 20 and a fraction of 0x4000 this gives 655360 + 163840 = 819200, which
        // is 12.5 with 16 fraction bits.
        const std::int32_t value = (m << 16) + (n - m) * std::int32_t(at & 0xFFFF);
        put<store>(out, scale(value, l), scale(value, r));
        v = value;
        at += step;
    }
    const std::uint64_t k = at >> 16;
    position += std::uint32_t(k);
    fraction = std::uint32_t(at & 0xFFFF);
    // Keeps the sample just before the new position; if the span did not cross a sample, the old
    // one still is. After a loop wrap this is the last sample before the loop end, so the seam is
    // interpolated like any other step.
    h.middle = k ? base[k - 1] : before;
    h.last_l = scale(v, l);
    h.last_r = scale(v, r);
}

// Second order through the last three samples: m at fraction 0, n at fraction 1, the curve bent by o.
inline std::int64_t second_order(std::int32_t o, std::int32_t m, std::int32_t n, std::int64_t f)
{
    // The shift by 17 removes the 16 extra fraction bits of f x f and halves the term. With o = 0,
    // m = 10, n = 40 and f = 0x8000 the sum is 655360 + 655360 + 163840, which is 22.5, where a
    // straight line would give 25.
    return (std::int64_t(m) << 16) + ((std::int64_t(n - o) * f) >> 1) + (((std::int64_t(o + n - 2 * m) * f) * f) >> 17);
}

template <bool store> void grade2(std::uint32_t& position, std::uint32_t& fraction, std::int32_t* out, std::uint32_t c)
{
    voice_mix& h = vm[cur_voice];
    const std::int8_t* const base = smp + position;
    const std::int32_t l = lvl_l, r = lvl_r;
    const std::uint64_t step = step_frac;
    std::uint64_t at = fraction;
    const std::int32_t first = base[0];
    // Without a history of this grade both earlier samples equal the first one, so slope and bend
    // are zero until the second sample is reached.
    std::int32_t hm = first, ho = first;
    if (h.routine == 2) {
        hm = h.middle;
        ho = h.oldest;
    }
    h.routine = 2;
    // The samples before the span's first one come from the history.
    auto sample = [&](std::int64_t k) -> std::int32_t { return k >= 0 ? base[k] : k == -1 ? hm : ho; };
    std::int64_t v = 0;
    std::uint32_t i = 0;
    // The curve needs two samples back, so the history can be involved until the offset has passed
    // two whole samples; the loop after this one reads the sample data directly.
    for (; i < c && at < 0x20000; ++i, out += 2) {
        const std::int64_t k = std::int64_t(at >> 16);
        v = second_order(sample(k - 2), sample(k - 1), base[k], std::int64_t(at & 0xFFFF));
        put<store>(out, scale(v, l), scale(v, r));
        at += step;
    }
    for (; i < c; ++i, out += 2) {
        const std::uint64_t k = at >> 16;
        v = second_order(base[k - 2], base[k - 1], base[k], std::int64_t(at & 0xFFFF));
        put<store>(out, scale(v, l), scale(v, r));
        at += step;
    }
    const std::int64_t k = std::int64_t(at >> 16);
    position += std::uint32_t(k);
    fraction = std::uint32_t(at & 0xFFFF);
    // Relative to the new position: after crossing one sample, middle becomes base[0] and oldest
    // the former middle; after crossing none, both stay. The lambda reads local copies, so writing
    // oldest first does not disturb middle.
    h.oldest = sample(k - 2);
    h.middle = sample(k - 1);
    h.last_l = scale(v, l);
    h.last_r = scale(v, r);
}

// Takes the sample under the position without interpolation, for steps of one sample or more. The
// position can land well past the end after the last frame, which is why mix_span wraps loops by a
// modulo.
template <bool store> void point(std::uint32_t& position, std::uint32_t& fraction, std::int32_t* out, std::uint32_t c)
{
    const std::int8_t* const s8 = smp;
    const std::int32_t l = lvl_l, r = lvl_r;
    const std::uint32_t step = step_frac, whole = step_int;
    std::uint32_t pos = position, frac = fraction;
    std::int32_t s = 0;
    for (std::uint32_t i = 0; i < c; ++i, out += 2) {
        s = s8[pos];
        put<store>(out, l * s, r * s);
        frac += step;
        // The carry out of the fraction adds one more sample. At a step of 2.5 from position 0 the
        // samples read are 0, 2, 5 and 7.
        pos += whole + (frac >> 16);
        frac &= 0xFFFF;
    }
    position = pos;
    fraction = frac;
    vm[cur_voice].last_l = l * s;
    vm[cur_voice].last_r = r * s;
    // A number no interpolating grade checks for, so if the step later falls below one sample, the
    // history starts afresh.
    vm[cur_voice].routine = 3;
}

void empty(std::uint32_t&, std::uint32_t&, std::int32_t*, std::uint32_t) {}

using routine = void (*)(std::uint32_t&, std::uint32_t&, std::int32_t*, std::uint32_t);

// [table: 0 add, 1 store][class x 4 + format]
routine tables[2][16];

// Same order as tables: the first row adds to the bus, the second stores.
const routine grades[2][3] = {{grade0<false>, grade1<false>, grade2<false>},
                              {grade0<true>, grade1<true>, grade2<true>}};
// Grade of each class under interpolation settings 0, 1, 2.
const int class_grade[3][3] = {{0, 0, 0}, {0, 1, 1}, {0, 1, 2}};

// A frame is two 32-bit values, left and right, hence 8 bytes.
void zero_frames(std::int32_t* out, std::uint32_t frames) { std::memset(out, 0, std::size_t(frames) * 8); }

} // namespace

// Fills the dispatch table that mix_span indexes. It has to run before the first span is mixed,
// because the table starts out as null pointers.
void select_mix_variant(int setting)
{
    setting = std::min(setting, 2); // 3 is no setting; the highest grade stands in
    for (int t = 0; t < 2; ++t) {
        for (int cls = 0; cls < 3; ++cls)
            for (int format = 0; format < 4; ++format)
                tables[t][cls * 4 + format] = format == 0 ? grades[t][class_grade[setting][cls]] : empty;
        // Class 3 is reserved for steps of one sample or more, so point is used there under every
        // interpolation setting.
        tables[t][12] = t ? point<true> : point<false>;
        tables[t][13] = tables[t][14] = tables[t][15] = empty;
    }
    // No interpolation state survives a change of grade.
    for (voice_mix& h : vm) {
        h.middle = h.oldest = 0;
        h.routine = -1;
    }
}

void clear_mix_state()
{
    for (voice_mix& h : vm)
        h = voice_mix{0, 0, 0, 0, 0, -1};
}
void free_voice_state(int voice) { vm[voice] = voice_mix{0, 0, 0, 0, 0, -1}; }
// Resetting the routine number is enough, since the stored samples are read only when that number
// matches.
void mark_new_note(int voice) { vm[voice].routine = -1; }

namespace {

// Splits a whole level by the pan p' with the song's separation and the library's width and balance.
void split_level(std::uint32_t total, int pan, std::int32_t& l, std::int32_t& r)
{
    // With no song info loaded the split counts as stereo. In mono the term stays at one half, so
    // both sides get the same level whatever the pan.
    const bool stereo = (g.info ? g.info->play_flags & 3 : 1) != 0;
    std::int64_t term = 0x200000;
    if (stereo)
        term += std::int64_t(pan - 64) * g.separation * g.width;
    // The term is the right side's share in units of 1/2^22. Pan 64 gives one half; pan 128 with
    // separation x width = 0x8000 adds another 2^21, so all of it goes right. A larger product
    // drives the far side below zero.
    std::int64_t right = (std::int64_t(total) * term) >> 22;
    // Left is the remainder, so rounding loses nothing and the pair adds up to the total before
    // the balance is applied.
    std::int64_t left = std::int64_t(total) - right;
    // 0x80 is neutral. At 0xC0 the right side is multiplied by 1.5 and the left by 0.5.
    if (g.balance != 0x80) {
        right = (right * g.balance) >> 7;
        left = (left * (256 - g.balance)) >> 7;
    }
    l = std::int32_t(left);
    r = std::int32_t(right);
}

// The step for this span; the levels may change (tremolo, panbrello, tremor). False: the voice stopped.
bool voice_step(int v)
{
    const std::uint8_t c = vc.channel[v];
    std::uint64_t x = vc.rate[v];
    std::int32_t volume_offset = 0;
    const bool channel_ok = c < ch.count.allocated;
    // The order of the tests matters: a channel number beyond the allocated ones ends the
    // expression before ch.tremor is indexed with it.
    const bool audible = !channel_ok || (vc.flags[v] & VF_RESERVED) || (ch.tremor[c] & 0x20);
    int pan = vc.pan[v];
    bool repan = false;
    if (channel_ok && !(vc.flags[v] & VF_RESERVED)) {
        if (ch.pbr_offset[c]) {
            pan = std::clamp(pan + ch.pbr_offset[c], 0, 128);
            repan = true;
        }
        volume_offset += ch.trem_offset[c];
    }
    // The slots apply in order, each to the rate the previous one left, so multiplying and period
    // changes do not commute.
    const std::uint32_t slots = slots_per_voice();
    for (std::uint32_t s = 0; s < slots; ++s) {
        const std::uint32_t i = slot_index(v, int(s));
        const std::uint8_t code = vc.s_code[i];
        if (!code)
            continue;
        const std::int32_t value = vc.s_mod[i];
        if (code == 39 || code == 42) {
            // The value is a factor with 16 fraction bits, so 0x10000 leaves the rate as it is.
            x = (x * std::uint32_t(value)) >> 16;
        } else if (code == 40 || code == 53) {
            // The rate is about to divide K_PERIOD, so zero has to be caught first.
            if (x == 0) {
                stop_voice(v);
                return false;
            }
            std::int64_t period = std::int64_t(K_PERIOD / x) + value;
            const std::uint32_t clamped = clamp_period(period);
            // The offset is added in the period domain and the result turned back into a rate. A
            // period clamped to 0 gives rate 0, which the check below turns into a stop.
            x = clamped ? K_PERIOD / clamped : 0;
        } else if (code == 50) {
            volume_offset += value;
        }
        if (x == 0) {
            stop_voice(v);
            return false;
        }
    }
    if (!audible) {
        // Zero levels do not stop the voice: mix_span then only moves its position on, so it comes
        // back at the right place in the sample.
        lvl_l = lvl_r = 0;
    } else {
        if (repan) {
            std::int32_t l, r;
            split_level(std::uint32_t(lvl_l + lvl_r), pan, l, r);
            lvl_l = l;
            lvl_r = r;
        }
        if (volume_offset) {
            const int base = vc.scaled[v];
            const int changed = std::clamp(base + volume_offset, 0, 128);
            if (base == 0) {
                lvl_l = lvl_r = 0;
            } else {
                // The levels already contain the voice's scaled volume, so they are corrected by
                // the ratio of new to old. A base of 64 with an offset of -16 gives 0xC000, and a
                // level of 1000 becomes 750. A base of 0 has no ratio and is handled above.
                const std::int64_t factor = (std::int64_t(changed) << 16) / base;
                lvl_l = std::int32_t((lvl_l * factor) >> 16);
                lvl_r = std::int32_t((lvl_r * factor) >> 16);
            }
        }
    }
    if (g.info)
        x = std::clamp<std::uint64_t>(x, g.info->low_rate, g.info->high_rate);
    if (x < 0x100) {
        stop_voice(v);
        return false;
    }
    // The stored step belongs to the unmodified rate; the division is needed only when an effect
    // or the clamp changed it. Rates carry 8 fraction bits, so 22050 x 256 at an output rate of
    // 44100 gives 0x8000, half a sample per frame.
    std::uint32_t step = vc.step[v];
    if (x != vc.rate[v])
        step = std::uint32_t((x << 8) / g.rate);
    step_int = step >> 16;
    step_frac = step & 0xFFFF;
    return true;
}

// Mixes up to frames into out; the frames still to mix after a loop wrap (0 when done).
std::uint32_t mix_span(int v, std::int32_t* out, std::uint32_t frames, bool& written)
{
    if (lvl_l == 0 && lvl_r == 0) {
        const std::uint32_t saved_int = step_int, saved_frac = step_frac;
        // Advance by the span's own step (already computed), then forget the history.
        const std::uint64_t product = std::uint64_t(frames) * ((saved_int << 16) | saved_frac);
        std::uint32_t frac = vc.fraction[v] + std::uint32_t(product & 0xFFFF);
        // The low halves are added separately above, and their carry, frac >> 16, goes into the
        // whole position here.
        std::uint64_t pos = std::uint64_t(vc.position[v]) + (product >> 16) + (frac >> 16);
        vc.fraction[v] = frac & 0xFFFF;
        if (pos >= vc.end[v]) {
            if ((vc.flags[v] & VF_LOOP) && vc.loop_length[v]) {
                const std::uint64_t start = vc.end[v] - vc.loop_length[v];
                pos = start + (pos - start) % vc.loop_length[v];
            } else {
                stop_voice(v);
                pos = vc.end[v];
            }
        }
        vc.position[v] = std::uint32_t(pos);
        // The skipped samples were not read, so the old history no longer borders on the new
        // position.
        vm[v].routine = -1;
        // Even a silent voice must leave valid frames behind, because the caller marks the bus as
        // written afterwards and later voices add to it.
        if (!written) {
            zero_frames(out, frames);
            written = true;
        }
        return 0;
    }
    const std::uint64_t step = (std::uint64_t(step_int) << 16) | step_frac;
    if (step == 0) {
        stop_voice(v);
        if (!written) {
            zero_frames(out, frames);
            written = true;
        }
        return 0;
    }
    const std::int64_t p = (std::int64_t(vc.position[v]) << 16) + vc.fraction[v];
    const std::int64_t e = std::int64_t(vc.end[v]) << 16;
    // Adding step - 1 rounds the division up, so k counts the frames that start before the end.
    // From position 10 to end 12 at step 0x8000, d is 0x27FFF and k is 4: 10, 10.5, 11 and 11.5.
    const std::int64_t d = e - p + std::int64_t(step) - 1;
    const bool looping = (vc.flags[v] & VF_LOOP) && vc.loop_length[v];
    const std::uint64_t k = d < 0 ? 0 : std::uint64_t(d) / step;
    if (k == 0) {
        // At or past the end: wrap a loop by whole loops, or end the voice.
        if (looping) {
            const std::uint32_t start = vc.end[v] - vc.loop_length[v];
            if (vc.position[v] >= vc.end[v])
                vc.position[v] = start + (vc.position[v] - start) % vc.loop_length[v];
            // Nothing was mixed, so all frames are handed back. The position is now below the end,
            // so the next call gets at least one frame and the caller's loop moves on.
            return frames;
        }
        stop_voice(v);
        if (!written) {
            zero_frames(out, frames);
            written = true;
        }
        return 0;
    }
    const int index = (step_int ? 3 : (vc.flags[v] >> 2) & 3) * 4 + (vc.flags[v] & VF_FORMAT);
    const routine r = tables[written ? 0 : 1][index];
    smp = vc.sample[v];
    cur_voice = v;
    std::uint32_t pos = vc.position[v], frac = vc.fraction[v];
    // Strictly greater: when k equals frames the voice reaches its end with this chunk, and the
    // wrap or the stop has to be done below.
    if (k > frames) {
        r(pos, frac, out, frames);
        vc.position[v] = pos;
        vc.fraction[v] = frac;
        written = true;
        return 0;
    }
    r(pos, frac, out, std::uint32_t(k));
    vc.position[v] = pos;
    vc.fraction[v] = frac;
    if (looping) {
        const std::uint32_t start = vc.end[v] - vc.loop_length[v];
        if (vc.position[v] >= vc.end[v])
            vc.position[v] = start + (vc.position[v] - start) % vc.loop_length[v];
        // written is left as it was: the frames after the wrap are still untouched, so if this
        // span stored, the next one must store too.
        return frames - std::uint32_t(k);
    }
    // The sample ended inside the chunk. The frames behind it still hold old data if this voice
    // was the first writer.
    if (!written)
        zero_frames(out + 2 * k, frames - std::uint32_t(k));
    written = true;
    stop_voice(v);
    return 0;
}

void mix_voice(int v, std::int32_t* out, std::uint32_t frames, bool& written)
{
    // A voice that stops while its step is computed is freed by the loop below.
    if (!(vc.flags[v] & VF_STOPPING))
        voice_step(v);
    // voice_step ran once for the whole chunk, so the spans on both sides of a loop wrap share the
    // same step and levels.
    while (frames) {
        if (vc.flags[v] & VF_STOPPING) {
            free_voice(v);
            if (!written) {
                zero_frames(out, frames);
                written = true;
            }
            return;
        }
        const std::uint32_t left = mix_span(v, out, frames, written);
        out += 2 * (frames - left);
        frames = left;
    }
}

// Moves a voice on by n frames without sound, so a muted or unrouted channel stays in time with
// the song. With no bus to fill, a voice that reaches its end is freed at once.
void voice_advance(int v, std::uint32_t n)
{
    if (vc.flags[v] & VF_STOPPING) {
        free_voice(v);
        return;
    }
    if (!voice_step(v))
        return;
    const std::uint64_t product = std::uint64_t(n) * ((std::uint64_t(step_int) << 16) | step_frac);
    std::uint32_t frac = vc.fraction[v] + std::uint32_t(product & 0xFFFF);
    std::uint64_t pos = vc.position[v] + (product >> 16) + (frac >> 16);
    vc.fraction[v] = frac & 0xFFFF;
    if (pos >= vc.end[v]) {
        if ((vc.flags[v] & VF_LOOP) && vc.loop_length[v]) {
            const std::uint64_t start = vc.end[v] - vc.loop_length[v];
            pos = start + (pos - start) % vc.loop_length[v];
        } else {
            vc.position[v] = vc.end[v];
            free_voice(v);
            return;
        }
    }
    vc.position[v] = std::uint32_t(pos);
}

std::uint32_t music_total(int v, std::uint8_t c, std::uint32_t route_level, bool several)
{
    std::uint64_t t = std::uint64_t(vc.ins_volume[v]) * g.master_volume * g.song_volume;
    // Both branches shift by 13 in total. With several routes the route level is left out, because
    // mix_chunk applies it to each bus afterwards; 0x80 is a route level of one.
    if (several) {
        t >>= 6;
        t = (t * ch.volume[c]) >> 7;
    } else {
        t = (t * ch.volume[c]) >> 13;
        t = (t * route_level) >> 7;
    }
    t = (t * std::uint32_t(g.volume)) >> 16;
    t = (t * vc.scaled[v]) >> 7;
    return std::uint32_t(t);
}

} // namespace

void mix_chunk(std::uint32_t n)
{
    // Bit 0 says that the bus already has a writer in this chunk. Clearing it makes the next
    // writer store instead of add.
    for (std::uint32_t b = 0; b < g.bus_count; ++b)
        g.buses[b].mark &= ~1;
    const bool running = g.control & QMX_RUN;
    for (std::uint32_t v = 0; v < g.voice_count && v < vc.count.allocated; ++v) {
        if (vc.flags[v] & VF_FREE)
            continue;
        const int vi = int(v);
        // Reserved voices belong to no song channel: they go to the first bus and sound even while
        // the song is not running. Volume 64 at pan 96 gives a total of 16384, split into 4096
        // left and 12288 right.
        if (vc.flags[v] & VF_RESERVED) {
            if (g.bus_count == 0)
                continue;
            bus& b = g.buses[0];
            const std::uint32_t total = std::uint32_t(vc.volume[v]) * 256;
            lvl_r = std::int32_t((std::uint64_t(total) * vc.pan[v]) >> 7);
            lvl_l = std::int32_t(total) - lvl_r;
            bool written = b.mark & 1;
            mix_voice(vi, b.acc, n, written);
            b.mark |= 1;
            continue;
        }
        if (!running)
            continue;
        const std::uint8_t c = vc.channel[v];
        if (c >= ch.count.allocated) {
            free_voice(vi);
            continue;
        }
        if (ch.flags[c] & CF_MUTED) {
            voice_advance(vi, n);
            continue;
        }
        const std::uint32_t routes = ch.routes.allocated;
        int used = 0, only = -1;
        for (std::uint32_t r = 0; r < routes; ++r)
            if (ch.route_level[c * routes + r] && ch.route_target[c * routes + r] < g.stage_count) {
                // The last usable route is remembered, which identifies the route only when the
                // count is exactly one.
                ++used;
                only = int(r);
            }
        if (used == 0) {
            voice_advance(vi, n);
            continue;
        }
        if (used == 1) {
            const std::uint32_t total = music_total(vi, c, ch.route_level[c * routes + only], false);
            split_level(total, vc.pan[v], lvl_l, lvl_r);
            bus& b = g.buses[g.stages[ch.route_target[c * routes + only]].st->bus];
            bool written = b.mark & 1;
            mix_voice(vi, b.acc, n, written);
            b.mark |= 1;
            continue;
        }
        const std::uint32_t total = music_total(vi, c, 0, true);
        split_level(total, vc.pan[v], lvl_l, lvl_r);
        // The voice is mixed once into the spare bus and then copied to each route. Mixing it
        // separately for each route would advance its position several times in one chunk.
        bool written = false;
        mix_voice(vi, g.spare_bus, n, written);
        for (std::uint32_t r = 0; r < routes; ++r) {
            const std::uint8_t level = ch.route_level[c * routes + r];
            const std::uint8_t target = ch.route_target[c * routes + r];
            if (!level || target >= g.stage_count)
                continue;
            bus& b = g.buses[g.stages[target].st->bus];
            for (std::uint32_t i = 0; i < n * 2; ++i) {
                const std::int32_t value = std::int32_t((std::int64_t(g.spare_bus[i]) * level) >> 7);
                b.acc[i] = (b.mark & 1) ? b.acc[i] + value : value;
            }
            // Set only after the whole copy, since the loop tests the bit for each value. Two
            // routes to the same bus work too: the second finds the bit set and adds.
            b.mark |= 1;
        }
    }
}

void skip_voices(std::uint32_t frames)
{
    for (std::uint32_t v = 0; v < g.voice_count && v < vc.count.allocated; ++v)
        if (!(vc.flags[v] & (VF_FREE | VF_STOPPING))) {
            const std::uint8_t c = vc.channel[v];
            if (!(vc.flags[v] & VF_RESERVED) && c < ch.count.allocated) {
                // A route level of 0x80 multiplies by one, so the levels are those of a full
                // route; voice_step may still rescale them while the voice is advanced.
                const std::uint32_t total = music_total(int(v), c, 0x80, false);
                split_level(total, vc.pan[v], lvl_l, lvl_r);
            }
            voice_advance(int(v), frames);
        }
}

} // namespace qmx
