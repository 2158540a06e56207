// Mix scheduling: player ticks interleaved with rendering at the song's tempo whatever the span sizes,
// the chunked rendering with its output stages and silence, and the song-time measurements.
#include "qmx_internal.h"

#include <algorithm>
#include <cstring>

namespace qmx {

namespace {

// Gives the log2 of the bytes in one interleaved frame: one bit for 16-bit samples, one for
// stereo. 16-bit stereo gives 2, so byte counts shift by 2 to become frames of 4 bytes.
int frame_shift() { return (g.mode & 1) + ((g.mode >> 1) & 1); }

void convert_output(std::uint32_t n, const stage* st)
{
    if (st->bus >= g.bus_count)
        return;
    const bus& b = g.buses[st->bus];
    const int index = (((g.mode >> 4) & 7) << 2) | (g.mode & 3);
    // An unmarked bus is not read; its span is filled with the format's silence, so the caller's
    // buffer is written either way.
    if (b.mark & 1) {
        if (g.out2)
            convert_split_table[index](n, b.acc, g.out, g.out2);
        else
            convert_table[index](n, b.acc, g.out);
    } else if (g.out2) {
        qmx_mix_silence(g.out, n << (g.mode & 1));
        qmx_mix_silence(g.out2, n << (g.mode & 1));
    } else {
        qmx_mix_silence(g.out, n << frame_shift());
    }
}

void run_outputs(std::uint32_t n)
{
    for (std::uint32_t s = 0; s < g.stage_count; ++s)
        if (g.stages[s].st->kind == 1)
            convert_output(n, g.stages[s].st);
}

void render(std::uint8_t* out, std::uint8_t* right, std::uint32_t frames)
{
    // In split output each side advances by its own sample size, so the stereo bit must not count.
    const int per_output = right ? (g.mode & 1) : frame_shift();
    while (frames > 0) {
        const std::uint32_t n = std::min(frames, g.chunk);
        if (g.skipping) {
            skip_voices(n);
        } else {
            g.out = out;
            g.out2 = right;
            mix_chunk(n);
            run_outputs(n);
            out += std::size_t(n) << per_output;
            if (right)
                right += std::size_t(n) << per_output;
        }
        frames -= n;
    }
    g.out2 = nullptr;
}

// The schedule shared by mix, split mix and skip.
void schedule(std::uint8_t* out, std::uint8_t* right, std::uint32_t frames)
{
    const int per_output = right ? (g.mode & 1) : frame_shift();
    if (!(g.control & QMX_RUN)) {
        render(out, right, frames);
        return;
    }
    for (;;) {
        // frame_counter holds the 16.16 frames left in the current step. Less than one whole frame
        // left means a new step begins, and its ticks run before any of its frames are rendered.
        while (g.frame_counter <= 0xFFFF) {
            g.frame_counter += std::int32_t(g.samples_per_step);
            g.tick_budget -= std::int32_t(g.budget_per_step);
            // The budget falls by a fraction of a tick per step and a tick runs whenever it drops
            // below zero. With 0x4CCC per step from 0, the first step runs a tick and leaves
            // 0xB334, two steps run none, and the fourth goes to -0x3330 and ticks again.
            while (g.tick_budget < 0) {
                // A tick may clear the run flag, so it is tested for each one; the budget is still
                // repaid, or the loop would not end.
                if (g.control & QMX_RUN)
                    tick();
                g.tick_budget += 0x10000;
            }
        }
        const std::uint32_t n = std::uint32_t(g.frame_counter) >> 16;
        // The comparison is strict: a span ending exactly on a step boundary goes round once more
        // and runs the next step's ticks before returning.
        if (frames < n) {
            render(out, right, frames);
            g.frame_counter -= std::int32_t(frames << 16);
            return;
        }
        render(out, right, n);
        frames -= n;
        if (out)
            out += std::size_t(n) << per_output;
        if (right)
            right += std::size_t(n) << per_output;
        // The leftover fraction of a frame carries into the next step, so rounding does not build
        // up across steps.
        g.frame_counter &= 0xFFFF;
    }
}

} // namespace

} // namespace qmx

using namespace qmx;

// A trailing partial frame is dropped. Even a span of zero frames enters the schedule, so it can
// run the ticks of a step that is due.
std::uint8_t qmx_mix(void* out, std::uint32_t bytes)
{
    schedule(static_cast<std::uint8_t*>(out), nullptr, bytes >> frame_shift());
    return 0;
}

// The byte count is for one side, not for both together.
std::uint8_t qmx_mix_split(void* left, void* right, std::uint32_t bytes)
{
    schedule(static_cast<std::uint8_t*>(left), static_cast<std::uint8_t*>(right), bytes >> (g.mode & 1));
    return 0;
}

std::uint8_t qmx_skip(std::uint32_t bytes)
{
    g.skipping = true;
    schedule(nullptr, nullptr, bytes >> frame_shift());
    g.skipping = false;
    return 0;
}

void qmx_mix_silence(void* out, std::uint32_t bytes)
{
    auto* p = static_cast<std::uint8_t*>(out);
    const bool is_signed = g.mode & QMX_MODE_SIGNED;
    if (!(g.mode & 1)) {
        std::memset(p, is_signed ? 0 : 0x80, bytes);
        return;
    }
    const std::uint16_t word = is_signed ? 0 : 0x8000;
    const bool swapped = g.mode & QMX_MODE_SWAP;
    // 16-bit silence is written in whole samples; an odd last byte stays untouched.
    for (std::uint32_t i = 0; i + 1 < bytes; i += 2) {
        p[i] = std::uint8_t(swapped ? word >> 8 : word);
        p[i + 1] = std::uint8_t(swapped ? word : word >> 8);
    }
}

namespace {

// Frames per tick, 32.32.
std::uint64_t frames_per_tick()
{
    if (g.budget_per_step == 0)
        return 0;
    // Steps per tick in 16.16 times frames per step in 16.16 gives 32.32. The default values give
    // about 147 frames, or 300 ticks a second at 44100.
    return ((std::uint64_t(1) << 32) / g.budget_per_step) * g.samples_per_step;
}

void restore_position(std::uint32_t order, std::uint32_t row)
{
    g.order = order;
    g.row = row;
    g.pattern = g.info && order < g.info->order_count ? g.info->orders[order] : QMX_ORDER_END;
    seek_row();
    qmx_reset_playback();
}

void run_tick(int with_voices)
{
    if (with_voices)
        tick();
    else
        tick_silent();
}

} // namespace

// Plays from the first order until the player arrives at the position it had on entry, and reports
// the frames that took. Success leaves the player there with run set and repeat cleared; failure
// after the start restores the position and reports 0xFFFFFFFF.
std::uint8_t qmx_song_time(int with_voices, std::uint32_t* out)
{
    if (!g.info) {
        if (out)
            *out = 0xFFFFFFFFu;
        return 2;
    }
    const std::uint32_t saved_row = g.row, saved_order = g.order;
    if (g.info->order_count == 0) {
        restore_position(saved_order, saved_row);
        if (out)
            *out = 0xFFFFFFFFu;
        return 2;
    }
    g.row = 0;
    g.order = 0;
    g.pattern = g.info->orders[0];
    seek_row();
    qmx_reset_playback();
    g.control = std::uint8_t((g.control & ~(QMX_RUN | QMX_REPEAT)) | QMX_RUN);
    std::uint64_t acc = 0;
    std::uint32_t budget = g.budget_per_step;
    std::uint64_t f = frames_per_tick();
    // A song that never comes back is given up after about two hours of ticks.
    for (std::uint64_t ticks = 0; ticks < 4000000ull; ++ticks) {
        run_tick(with_voices);
        // Tested before the tick's length is added, so the arriving tick is not counted.
        if (g.row == saved_row && g.order == saved_order) {
            if (out)
                *out = std::uint32_t(acc >> 32);
            return 0;
        }
        if (!(g.control & QMX_RUN))
            break;
        // A tick can change the tempo, so the cached tick length is renewed when the budget
        // differs.
        if (budget != g.budget_per_step) {
            budget = g.budget_per_step;
            f = frames_per_tick();
        }
        if (with_voices)
            skip_voices(std::uint32_t(f >> 32));
        acc += f;
    }
    restore_position(saved_order, saved_row);
    if (out)
        *out = 0xFFFFFFFFu;
    return 2;
}

// Writes two words: the frames from the current position until the player stops, then the time
// from the song's start to the position where it stopped. The player is moved and its other
// control flags are cleared.
std::uint8_t qmx_song_time_from(std::uint32_t* out)
{
    g.control = QMX_RUN;
    std::uint32_t budget = g.budget_per_step;
    std::uint64_t f = frames_per_tick();
    std::uint64_t acc = 0;
    for (std::uint64_t ticks = 0; ticks < 4000000ull; ++ticks) {
        tick_silent();
        if (!(g.control & QMX_RUN))
            break;
        if (budget != g.budget_per_step) {
            budget = g.budget_per_step;
            f = frames_per_tick();
        }
        acc += f;
    }
    std::uint32_t words[2] = {std::uint32_t(std::min<std::uint64_t>(acc >> 32, 0xFFFFFFFFu)), 0};
    qmx_song_time(0, &words[1]);
    if (out) {
        out[0] = words[0];
        out[1] = words[1];
    }
    return 0;
}

// Puts back only the control flags; the position stays where the measurement left it.
std::uint8_t qmx_song_time_from_keep(std::uint32_t* out)
{
    const std::uint8_t control = g.control;
    qmx_song_time_from(out);
    g.control = control;
    return 0;
}

// Uses the measurement for its side effect: playing up to the position rebuilds the state that
// earlier rows leave behind.
void qmx_replay_to_position(int with_voices)
{
    const std::uint8_t control = g.control;
    std::uint32_t discarded = 0;
    qmx_song_time(with_voices, &discarded);
    g.control = control;
}
