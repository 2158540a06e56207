// The mixer's face to the engine: start-up with the host callbacks, the output format, the playing
// parameters, the module slots and the activation of one song with its lookups and output stages.
#include "qmx_internal.h"

#include <algorithm>
#include <cstring>

namespace qmx {

// Configures one global player state, g, and binds one song at a time to it. The calls build on
// each other: qmx_init creates the pool, qmx_set_format sizes the tables and stores the step
// length, qmx_set_params derives the per-step amounts from it, and qmx_play_slot attaches the song
// of a slot. Attaching first stops the old song, then builds the code lists, stage buses and order
// bitmaps, and undoes them if an allocation fails. Slots hold plain pointers, so a song must be
// stopped before its memory goes.
state g;

namespace {

// Drops pointers without freeing anything, so qmx_stop releases the blocks before it comes here.
// In code_read_group 0xFF stands for a code that no read group lists.
void clear_song_lookups()
{
    std::memset(g.code_read_group, 0xFF, sizeof g.code_read_group);
    std::memset(g.code_writes, 0, sizeof g.code_writes);
    g.code_block = nullptr;
    g.order_rows = nullptr;
    g.order_spare = nullptr;
    g.order_block = nullptr;
    g.stages = nullptr;
    g.stage_count = 0;
    g.stage_block = nullptr;
    g.buses = nullptr;
    g.bus_count = 0;
    g.spare_bus = nullptr;
    g.groups = g.channels = 0;
}

// With info null, qmx_set_params ignores its order and row arguments.
void forget_song()
{
    g.song = nullptr;
    g.info = nullptr;
}

// Rescales a 16.16 share of a step when the step's length changes, keeping the sign.
std::int32_t rescale(std::int32_t value, std::uint32_t old_per_step, std::uint32_t new_per_step)
{
    if (old_per_step == 0)
        return 0;
    const bool negative = value < 0;
    // Widening before the negation keeps the most negative 32-bit value representable. Example:
    // 98304 out of an old step of 196608 is a share of 32768, one half, so a new step of 393216
    // gives 196608.
    const std::uint64_t magnitude = negative ? std::uint64_t(-std::int64_t(value)) : std::uint64_t(value);
    const std::uint64_t share = (magnitude << 16) / old_per_step;
    const std::int64_t scaled = std::int64_t((std::uint64_t(new_per_step) * share) >> 16);
    return std::int32_t(negative ? -scaled : scaled);
}

} // namespace

// Player ticks in one step, as 16.16. At tempo 125 the period is 4800000, so a 10 ms step holds
// 14400000 / 4800000 = 3 ticks, stored as 196608.
std::uint32_t budget_for(std::uint32_t tick_period)
{
    if (tick_period == 0)
        return 0;
    return std::uint32_t(((std::uint64_t(g.step_ms) * 1440000u) << 16) / tick_period);
}

void recompute_budget(std::uint32_t new_period)
{
    // The lowest tempo the schedule divides by is 1; a period of 0 would be an infinite tempo.
    if (new_period == 0)
        new_period = 600000000u;
    // The old budget must be read before it is replaced: the ticks still pending are carried over
    // as the same fraction of a step, so a tempo change does not jump in time.
    const std::uint32_t old_per_step = g.budget_per_step;
    g.tick_period = new_period;
    g.budget_per_step = budget_for(new_period);
    g.tick_budget = rescale(g.tick_budget, old_per_step, g.budget_per_step);
}

} // namespace qmx

using namespace qmx;

std::uint8_t qmx_init(qmx_alloc_callback alloc, qmx_debug_callback debug, qmx_free_callback free,
                      qmx_spare_callback spare1, qmx_spare_callback spare2, qmx_spare_callback spare3,
                      qmx_random_callback random)
{
    g.host_alloc = alloc;
    g.host_debug = debug;
    g.host_free = free;
    g.spare[0] = spare1;
    g.spare[1] = spare2;
    g.spare[2] = spare3;
    g.host_random = random;
    clear_song_lookups();
    install_effects();
    select_mix_variant((g.mode >> 2) & 3);
    g.pool = qmx_pool_create();
    return g.pool ? 0 : 1;
}

// The result runs opposite to qmx_init: nonzero means the pool was released and g.pool cleared,
// while 0 leaves g.pool set.
std::uint8_t qmx_shutdown()
{
    g.host_alloc = nullptr;
    g.host_debug = nullptr;
    g.host_free = nullptr;
    g.spare[0] = g.spare[1] = g.spare[2] = nullptr;
    g.host_random = nullptr;
    const int released = qmx_pool_release(g.pool);
    if (released)
        g.pool = nullptr;
    return std::uint8_t(released);
}

// Only stores the step length and chunk size. The samples per step follow when qmx_set_params is
// given a rate, and the work buses take their size from the chunk when qmx_play_slot runs, so set
// the format before both. Zero voices are accepted, but routes, step and chunk are raised to at
// least 1.
std::uint8_t qmx_set_format(std::uint32_t voices, std::uint32_t routes, std::uint32_t, std::uint32_t spare1,
                            std::uint32_t spare2, std::uint32_t step_ms, std::uint32_t chunk_frames)
{
    g.voice_count = std::min<std::uint32_t>(voices, QMX_MAX_VOICES);
    g.route_count = std::max<std::uint32_t>(routes, 1);
    g.spare_word[0] = spare1;
    g.spare_word[1] = spare2;
    g.step_ms = std::max<std::uint32_t>(step_ms, 1);
    g.chunk = std::max<std::uint32_t>(chunk_frames, 1);
    vc.count.current = g.voice_count;
    ch.routes.current = g.route_count;
    jb.count.current = 16;
    vc.slots.current = 1;
    return qmx_alloc_buffers();
}

// Each argument has a value that leaves its setting alone: -1 for volume, 0xFF for mode and
// control, 0xFFFF for the others. A rate of 0 is ignored too, since the voice steps below divide
// by it.
void qmx_set_params(std::int32_t volume, std::uint16_t rate, std::uint8_t mode, std::uint8_t control,
                    std::uint16_t order, std::uint16_t row, std::uint16_t width, std::uint16_t balance)
{
    if (volume != -1)
        g.volume = volume;
    if (rate != 0xFFFF && rate != 0) {
        g.rate = rate;
        const std::uint32_t old_samples = g.samples_per_step;
        // Output frames per step in 16.16: 44100 Hz with 10 ms steps gives 441 frames, stored as
        // 28901376.
        g.samples_per_step = std::uint32_t(((std::uint64_t(rate) * g.step_ms) << 16) / 1000);
        if (old_samples) {
            // The position inside the current step is kept as a fraction, so halfway through a
            // step at 44100 Hz is still halfway at 48000 Hz. A negative counter counts as 0.
            const std::uint64_t share =
                (std::uint64_t(std::uint32_t(std::max(g.frame_counter, 0))) << 16) / old_samples;
            g.frame_counter = std::int32_t((std::uint64_t(g.samples_per_step) * share) >> 16);
        }
        const std::uint32_t old_budget = g.budget_per_step;
        // The budget does not depend on the rate. It is worked out again here because
        // qmx_set_format may have changed the step length since, and the pending ticks are scaled
        // in the same way as in rescale.
        g.budget_per_step = budget_for(g.tick_period);
        if (old_budget) {
            const bool negative = g.tick_budget < 0;
            const std::uint64_t magnitude =
                negative ? std::uint64_t(-std::int64_t(g.tick_budget)) : std::uint64_t(g.tick_budget);
            const std::uint64_t share = (magnitude << 16) / old_budget;
            const std::int64_t scaled = std::int64_t((std::uint64_t(g.budget_per_step) * share) >> 16);
            g.tick_budget = std::int32_t(negative ? -scaled : scaled);
        }
        // Every voice's step follows the new rate.
        if (vc.step)
            for (std::uint32_t v = 0; v < vc.count.allocated; ++v)
                vc.step[v] = std::uint32_t((std::uint64_t(vc.rate[v]) << 8) / g.rate);
    }
    if (control != 0xFF)
        g.control = control;
    if (mode != 0xFF) {
        g.mode = mode;
        select_mix_variant((mode >> 2) & 3);
    }
    // The order is handled before the row because it resets the row to 0; a call that gives both
    // thus ends on the requested row of the new order. An order past the table reads as the end
    // mark instead of reading beyond the array.
    if (order != 0xFFFF && g.info) {
        g.order = order;
        g.row = 0;
        g.pattern = order < g.info->order_count ? g.info->orders[order] : QMX_ORDER_END;
        seek_row();
    }
    if (row != 0xFFFF && g.info) {
        g.row = row;
        seek_row();
    }
    if (width != 0xFFFF)
        g.width = std::min<std::uint16_t>(width, 0x100);
    if (balance != 0xFFFF)
        g.balance = std::min<std::uint16_t>(balance, 0x100);
}

void qmx_get_status(qmx_status* out)
{
    if (!out)
        return;
    *out = qmx_status{g.volume, g.rate,   g.mode, g.control, std::uint16_t(g.order), std::uint16_t(g.row),
                      g.width,  g.balance};
}

// A slot number out of range is ignored. The pointer that was in the slot is overwritten, not
// freed.
void qmx_set_module_slot(int slot, qmx_module* song)
{
    if (slot >= 0 && slot < QMX_MODULE_SLOTS)
        g.slots[slot] = song;
}

qmx_module* qmx_module_slot(int slot) { return slot >= 0 && slot < QMX_MODULE_SLOTS ? g.slots[slot] : nullptr; }

namespace {

// The song's work buses and stages are gone: no pointer may still reach them.
void forget_work()
{
    g.buses = nullptr;
    g.bus_count = 0;
    g.stages = nullptr;
    g.stage_count = 0;
    g.stage_block = nullptr;
    g.spare_bus = nullptr;
}

// The accumulators go first, because their addresses are held in the bus array that is freed next.
void song_free_work()
{
    for (std::uint32_t b = 0; b < g.bus_count; ++b)
        qmx_pool_free(g.pool, g.buses[b].acc);
    qmx_pool_free(g.pool, g.buses);
    qmx_pool_free(g.pool, g.stages);
    qmx_pool_free(g.pool, g.stage_block);
    qmx_pool_free(g.pool, g.spare_bus);
    forget_work();
}

// Gives every stage of every output its own bus. Blocks are allocated as owned, so a failure can
// roll them back together, and clearing the owned marks at the end commits them. A song without
// outputs or stages is no error: it returns 0 with no buses.
std::uint8_t song_alloc_work()
{
    song_free_work();
    const qmx_module* song = g.song;
    if (!song || song->output_count == 0)
        return 0;
    std::uint32_t total = 0;
    for (std::uint32_t d = 0; d < song->output_count; ++d)
        total += song->outputs[d]->stage_count;
    if (total == 0)
        return 0;
    auto fail = [] {
        qmx_pool_free_owned(g.pool);
        forget_work();
        return std::uint8_t(1);
    };
    g.stages = static_cast<stage_entry*>(qmx_pool_alloc(g.pool, total * sizeof(stage_entry), 8, 1));
    if (!g.stages)
        return fail();
    auto* stages = static_cast<stage*>(qmx_pool_alloc(g.pool, total * sizeof(stage), 8, 1));
    if (!stages)
        return fail();
    g.stage_block = stages;
    std::uint32_t s = 0;
    for (std::uint32_t d = 0; d < song->output_count; ++d) {
        const qmx_output_def* def = song->outputs[d];
        const std::uint32_t first = s;
        for (std::uint32_t i = 0; i < def->stage_count; ++i, ++s) {
            const qmx_stage_def& sd = def->stages[i];
            stages[s] = stage{sd.kind, sd.extra_count, std::uint8_t(sd.flags | (i == 0 ? 1 : 0)), sd.link, 0};
            g.stages[s] = stage_entry{&stages[s], def->id, std::uint16_t(i)};
        }
        // Turns each link from an index within its output into a position in the flat stage list.
        // If an output starts at position 3, link 1 becomes 4. The break is essential: going on
        // would compare the new value 4 with later indexes and could match the stage at position
        // 7. A link without a match keeps its value.
        for (std::uint32_t i = first; i < s; ++i)
            for (std::uint32_t j = first; j < s; ++j)
                if (g.stages[j].index == stages[i].link) {
                    stages[i].link = j;
                    break;
                }
    }
    g.stage_count = total;
    g.buses = static_cast<bus*>(qmx_pool_alloc(g.pool, total * sizeof(bus), 8, 1));
    if (!g.buses)
        return fail();
    std::memset(static_cast<void*>(g.buses), 0, total * sizeof(bus));
    for (std::uint32_t i = 0; i < total; ++i) {
        stage* st = g.stages[i].st;
        st->flags |= 1;
        st->bus = i;
        // Bytes for two 32-bit accumulators per frame, so a chunk of 256 frames takes 2048. The
        // 64-bit product lets the limit below catch a chunk of 0x20000000, which would wrap to 0
        // in 32 bits.
        const std::uint64_t length = (std::uint64_t(0) + g.chunk) * 8;
        if (length > 0x7FFFFFF0u)
            return fail();
        bus& b = g.buses[i];
        b.length = std::uint32_t(length);
        b.write_position = 0;
        b.id = g.stages[i].id;
        b.index = g.stages[i].index;
        b.acc = static_cast<std::int32_t*>(qmx_pool_alloc(g.pool, b.length, 4, 1));
        if (!b.acc)
            return fail();
        // Raised only once the accumulator exists, so the count covers no bus without one.
        g.bus_count = i + 1;
    }
    // This product fits in 32 bits, since the loop above has run at least once and refused any
    // longer buffer.
    g.spare_bus = static_cast<std::int32_t*>(qmx_pool_alloc(g.pool, g.chunk * 8, 4, 1));
    if (!g.spare_bus)
        return fail();
    qmx_pool_clear_owned(g.pool);
    return 0;
}

} // namespace

// Returns 0 when the song is attached, 1 for an empty or invalid slot and 2 when an allocation
// fails. The old song is stopped in all three cases. The control bits are not touched here.
std::uint8_t qmx_play_slot(int slot)
{
    qmx_stop();
    qmx_module* song = qmx_module_slot(slot);
    if (!song)
        return 1;
    g.song = song;
    g.info = song->info;
    // A new song starts at its top, so its first row is the one the end detection marks.
    g.order = g.row = 0;
    g.pattern = g.info->order_count ? g.info->orders[0] : QMX_ORDER_END;
    // A failure leaves no song current and no pointer into a rolled-back block; what the stage set-up
    // already committed goes too.
    auto fail = [] {
        qmx_stop();
        qmx_pool_free_owned(g.pool);
        return std::uint8_t(2);
    };

    // Example: the table 2, 1 5, 2 5 7, 1 7, 2 5 7 has read groups {5} and {5, 7}, then write
    // groups {7} and {5, 7}. Codes 5 and 7 both get read group 1, because a later group replaces
    // an earlier one. The write lists come out as 1 1 for code 5 and 2 0 1 for code 7: a count,
    // then the group numbers.
    const std::uint16_t* table = g.info->code_groups;
    g.groups = 0;
    std::memset(g.code_read_group, 0xFF, sizeof g.code_read_group);
    if (table) {
        const std::uint32_t n = table[0];
        g.groups = n;
        const std::uint16_t* p = table + 1;
        for (std::uint32_t grp = 0; grp < n; ++grp) {
            const std::uint16_t count = *p++;
            for (std::uint16_t i = 0; i < count; ++i, ++p)
                if (*p < 64)
                    g.code_read_group[*p] = std::uint8_t(grp);
        }
        // The write groups start where the walk over the read groups ended, so that walk must step
        // over codes of 64 and above as well. The start is kept because the groups are walked
        // again for each code.
        const std::uint16_t* writes = p;
        std::uint32_t per_code[64] = {};
        for (std::uint32_t grp = 0; grp < n; ++grp) {
            const std::uint16_t count = *p++;
            for (std::uint16_t i = 0; i < count; ++i, ++p)
                if (*p < 64)
                    ++per_code[*p];
        }
        std::uint32_t total = 0;
        // One extra byte per listed code holds its count. A code repeated within a group is
        // counted twice here but written once below, so the block can be too large but not too
        // small.
        for (std::uint32_t c = 0; c < 64; ++c)
            total += per_code[c] ? per_code[c] + 1 : 0;
        if (total) {
            g.code_block = static_cast<std::uint8_t*>(qmx_pool_alloc(g.pool, total, 1, 1));
            if (!g.code_block)
                return fail();
            std::uint8_t* at = g.code_block;
            for (std::uint32_t c = 0; c < 64; ++c) {
                if (!per_code[c])
                    continue;
                g.code_writes[c] = at;
                *at++ = 0;
                const std::uint16_t* q = writes;
                for (std::uint32_t grp = 0; grp < n; ++grp) {
                    const std::uint16_t count = *q++;
                    bool listed = false;
                    for (std::uint16_t i = 0; i < count; ++i, ++q)
                        listed |= *q == c;
                    if (listed) {
                        *at++ = std::uint8_t(grp);
                        ++*g.code_writes[c];
                    }
                }
            }
        }
    }

    // The highest channel number decides, so a song whose last used channel is 5 gets 6. A song
    // without patterns still gets one.
    std::uint32_t channels = 1;
    for (std::uint32_t i = 0; i < song->pattern_channel_count; ++i)
        channels = std::max<std::uint32_t>(channels, song->pattern_channels[i]->channel + 1u);
    g.channels = std::min<std::uint32_t>(channels, QMX_MAX_CHANNELS);

    if (song_alloc_work())
        return fail();

    const std::uint32_t orders = g.info->order_count;
    if (orders) {
        // Orders between a pair of marks share one 8-byte bitmap, and every other playable order
        // has its own. For 0, MARK, 1, 2, MARK, 3, END that makes 3. The filling loop below must
        // follow the same rule, or it would run past the block.
        std::uint32_t bitmaps = 0;
        bool in_mark = false;
        for (std::uint32_t i = 0; i < orders; ++i) {
            const std::uint16_t o = g.info->orders[i];
            if (o == QMX_ORDER_MARK)
                in_mark = !in_mark;
            if (o < QMX_ORDER_MARK && !in_mark)
                ++bitmaps;
            else if (o == QMX_ORDER_MARK && in_mark)
                ++bitmaps;
        }
        // The pointer table comes first in the block, which keeps it aligned; the bitmaps follow
        // it.
        const std::uint32_t table_bytes = orders * sizeof(std::uint8_t*);
        g.order_block = qmx_pool_alloc(g.pool, table_bytes + (bitmaps + 1) * 8, 8, 1);
        if (!g.order_block)
            return fail();
        g.order_rows = static_cast<std::uint8_t**>(g.order_block);
        std::uint8_t* bits = static_cast<std::uint8_t*>(g.order_block) + table_bytes;
        std::memset(bits, 0, (bitmaps + 1) * 8);
        std::uint8_t* shared = nullptr;
        in_mark = false;
        for (std::uint32_t i = 0; i < orders; ++i) {
            const std::uint16_t o = g.info->orders[i];
            g.order_rows[i] = nullptr;
            if (o == QMX_ORDER_MARK) {
                in_mark = !in_mark;
                if (in_mark) {
                    shared = bits;
                    bits += 8;
                }
            } else if (o < QMX_ORDER_MARK) {
                if (in_mark) {
                    g.order_rows[i] = shared;
                } else {
                    g.order_rows[i] = bits;
                    bits += 8;
                }
            }
        }
        // The one bitmap allocated beyond the count is left over here, so it belongs to no order.
        g.order_spare = bits;
    }

    // The effect tables are sized here, on the main thread, so the player never grows them while mixing.
    ch.count.current = g.channels;
    ch.groups.current = g.groups;
    ch.routes.current = g.route_count;
    // The floor of 16 holds up to 4 channels; 32 channels ask for 72.
    jb.count.current = std::max<std::uint32_t>(16, g.channels * 2 + 8);
    vc.slots.current = std::max<std::uint32_t>(vc.slots.current, 4);
    if (qmx_alloc_buffers())
        return fail();
    qmx_pool_clear_owned(g.pool);
    return 0;
}

// The lookups are cleared last because the frees need their pointers and the bus count. The module
// itself is not freed, and the voice table is left as it is.
void qmx_stop()
{
    forget_song();
    qmx_pool_free(g.pool, g.code_block);
    song_free_work();
    qmx_pool_free(g.pool, g.order_block);
    clear_song_lookups();
}

std::uint8_t qmx_play_sfx(const std::int8_t* sample, std::uint32_t frequency, std::uint8_t volume, std::uint8_t pan,
                          std::uint16_t flags, std::uint32_t loop_start, std::uint32_t length, std::uint32_t* out_voice)
{
    if (!sample || length == 0 || !vc.flags || g.voice_count == 0)
        return 1;
    const int v = alloc_voice();
    if (v < 0)
        return 1;
    // The voice reads the caller's sample through this pointer, so the data must outlive the
    // voice.
    vc.sample[v] = sample;
    vc.instrument[v] = nullptr;
    vc.position[v] = 0;
    vc.fraction[v] = 0;
    vc.volume[v] = vc.scaled[v] = std::min<std::uint8_t>(volume, 128);
    vc.ins_volume[v] = 0x80;
    vc.pan[v] = std::min<std::uint8_t>(pan, 128);
    // The caller cannot pass in the free or stopping state; both bits are masked out of the flags.
    vc.flags[v] = std::uint16_t((flags & ~(VF_FREE | VF_STOPPING)) | VF_RESERVED);
    vc.end[v] = length;
    // A loop from 200 in a sample of 1000 is 800 long. A start at or past the end gives 0 instead
    // of wrapping round.
    vc.loop_length[v] = loop_start < length ? length - loop_start : 0;
    vc.channel[v] = 0;
    mark_new_note(v);
    // Voice rates are in 1/256 Hz. The product is formed in 64 bits and capped, since from
    // 16777216 Hz upwards it no longer fits in 32.
    set_voice_rate(v, std::uint32_t(std::min<std::uint64_t>(std::uint64_t(frequency) * 256, 0xFFFFFFFFu)));
    if (out_voice)
        *out_voice = std::uint32_t(v);
    return 0;
}

namespace {

// The blocks of a song made by qmx_new_module, all in one record so it can be dropped whole.
struct made_song {
    // Must stay the first member: qmx_drop_module hands the module's address to the pool, which
    // has to be the address of the whole record.
    qmx_module module;
    qmx_song_header header;
    qmx_song_info info;
    std::uint8_t tables[96];
    std::uint16_t orders[2];
    qmx_stage_def stage;
    qmx_output_def output;
    qmx_output_def* outputs[1];
};

} // namespace

std::uint8_t qmx_new_module(int slot)
{
    if (slot < 0 || slot >= QMX_MODULE_SLOTS)
        return 1;
    auto* s = static_cast<made_song*>(qmx_pool_alloc(g.pool, sizeof(made_song), 8, 1));
    if (!s) {
        qmx_pool_free_owned(g.pool);
        return 1;
    }
    // The zeros matter: they leave the instrument and pattern counts at 0 and code_groups null,
    // which qmx_play_slot takes as no table.
    std::memset(static_cast<void*>(s), 0, sizeof(made_song));
    qmx_song_info& info = s->info;
    info.master_volume = 48;
    info.song_volume = info.global_volume = 0x80;
    info.speed = 36;
    // Tempo 125 gives 0.3 ticks per millisecond, so the 36 ticks of a row last 120 ms.
    info.tick_period = 600000000u / 125;
    info.separation = 0x80;
    info.period_flags = 0x21;
    info.compat_flags = 0x11;
    info.play_flags = 0x01 | 0x14 | 0x60;
    info.offset_mode = 1;
    info.order_count = 2;
    info.last_channel = 31;
    info.low_rate = 0;
    info.high_rate = 0xFFFFFFFFu;
    // These pointers, like those to the orders, stage and output, lead back into the record
    // itself, so it cannot be copied or moved.
    info.channel_volumes = s->tables;
    info.channel_pans = s->tables + 32;
    info.channel_types = s->tables + 64;
    std::memset(s->tables, 0x80, 32);
    std::memset(s->tables + 32, 64, 32);
    std::memset(s->tables + 64, 0x10, 32);
    s->orders[0] = 0;
    s->orders[1] = QMX_ORDER_END;
    info.orders = s->orders;
    s->stage = qmx_stage_def{1, 0, 0, 0, 0, nullptr};
    s->output = qmx_output_def{0, 1, &s->stage};
    s->outputs[0] = &s->output;
    s->module.header = &s->header;
    s->module.info = &info;
    s->module.output_count = 1;
    s->module.outputs = s->outputs;
    qmx_pool_clear_owned(g.pool);
    // Replaces whatever the slot held without freeing it, so drop an earlier made song first.
    g.slots[slot] = &s->module;
    return 0;
}

void qmx_drop_module(int slot)
{
    qmx_module* m = qmx_module_slot(slot);
    if (!m)
        return;
    // A current song has to be stopped before its memory goes, or g.song and g.info would point
    // into a freed block.
    if (g.song == m)
        qmx_stop();
    // Only a song this library made lives in its own pool; a loaded one is the loader's to free.
    if (qmx_pool_free(g.pool, m))
        g.slots[slot] = nullptr;
}
