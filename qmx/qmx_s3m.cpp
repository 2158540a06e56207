// S3M loader: reads a module field by field from a bounded buffer into the player's song form, with
// every block in the caller's pool; refuses, with the reason, what it cannot play.
#include "qmx_internal.h"

#include "kx_bytes.h"
#include "kx_error.h"
#include "kx_io.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

using namespace qmx;

// The codes are indexes into k_messages, so both must change together; 0 is no error and has a
// null text.
enum { ERR_NOT_S3M = 1, ERR_DAMAGED = 2, ERR_MEMORY = 3, ERR_FILE = 4 };
const char* const k_messages[] = {nullptr, "Not an S3M module", "The module is damaged",
                                  "Not enough memory for the module", "The module cannot be read"};
const kx_error_table k_table{k_messages, 5};
const kx_module_config k_quiet{0};
// Negative until the first refusal registers the table; the number is then kept for later ones.
int g_module = -1;
// Holds the reason for the last refusal, cut to 199 characters if longer.
char g_error[200] = "";

// Fields at file offsets, read through the engine's bounded reader: outside the file they read 0.
struct reader {
    kx_byte_reader all;
    std::size_t size;
    // Compares by subtraction so that a large offset plus count cannot wrap. For size 100, offset
    // 90 and count 20 the test is 20 <= 10, false.
    bool has(std::size_t offset, std::size_t count) const { return offset <= size && count <= size - offset; }
    // Makes a new reader for each access, so fields can be read in any order with no shared
    // position.
    kx_byte_reader at(std::size_t offset) const
    {
        kx_byte_reader r(all.data(), size);
        r.seek(offset);
        return r;
    }
    std::uint8_t u8(std::size_t offset) const { return at(offset).u8(); }
    std::uint16_t u16(std::size_t offset) const { return at(offset).u16(); }
    std::uint32_t u32(std::size_t offset) const { return at(offset).u32(); }
};

// The way out for failures: stores the text, rolls back the pool, raises the error and returns
// null for the caller to pass on. It frees every marked block in the pool, so marks from other
// unfinished work must not be there when a load starts.
qmx_module* refuse(qmx_pool* pool, int code, const char* format, ...) __attribute__((format(printf, 3, 4)));
qmx_module* refuse(qmx_pool* pool, int code, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(g_error, sizeof g_error, format, args);
    va_end(args);
    qmx_pool_free_owned(pool);
    if (g_module < 0)
        g_module = kx_error_register_module("QMX", &k_table);
    kx_error_set_extra(g_error);
    kx_error_raise(g_module, code, &k_quiet);
    return nullptr;
}

// Gives zeroed memory marked as owned, so a refusal frees it. A count of 0 returns null just like
// a lack of memory, which is why callers raise the count to 1 or test it first.
template <typename T> T* alloc(qmx_pool* pool, std::size_t count, std::uint32_t alignment = alignof(T))
{
    const std::uint64_t bytes = std::uint64_t(sizeof(T)) * count;
    if (bytes == 0 || bytes > 0x7FFFFFF0u)
        return nullptr;
    void* p = qmx_pool_alloc(pool, std::uint32_t(bytes), std::max<std::uint32_t>(alignment, 4), 1);
    if (p)
        std::memset(p, 0, std::size_t(bytes));
    return static_cast<T*>(p);
}

// Effect codes are 32 + the letter's number.
constexpr std::uint16_t L(char letter) { return std::uint16_t(32 + (letter - 'A' + 1)); }

// Two parallel sets of letter groups, of which the first count entries are in use.
struct group_list {
    const char* read[14];
    const char* write[14];
    int count;
};
// Leaves out H and U, which share a group of their own; G is both in here and in its own group.
const char* const k_old_common = "ABCDEFGIJKLMNOPQRSTVWXYZ";
// Indexed by variant - 1, from the oldest file versions to the newest.
const group_list k_groups[3] = {
    {{"DEFJQRS", "G", "HU"}, {k_old_common, "G", "HU"}, 3},
    {{"DEFIJQRS", "G", "HU", "O"}, {k_old_common, "G", "HU", "O"}, 4},
    {{"D", "EFG", "HU", "I", "J", "N", "O", "P", "Q", "R", "S", "T", "W", "Y"},
     {"D", "EFG", "HU", "I", "J", "N", "O", "P", "Q", "R", "S", "T", "W", "Y"},
     14},
};

// One word for the count, then per group two length words and its letters. The first list has 3
// groups with 10 read and 27 write letters: 1 + 6 + 37 = 44 words.
std::uint32_t group_words(const group_list& list)
{
    std::uint32_t words = 1;
    for (int i = 0; i < list.count; ++i)
        words += 2 + std::uint32_t(std::strlen(list.read[i]) + std::strlen(list.write[i]));
    return words;
}
// Writes the count, then the read groups, then the write groups, each as a length followed by
// codes; "G" becomes 1, 39. It must write exactly what group_words counted, since the buffer has
// that size.
void fill_groups(const group_list& list, std::uint16_t* out)
{
    *out++ = std::uint16_t(list.count);
    for (const char* const* side : {list.read, list.write})
        for (int i = 0; i < list.count; ++i) {
            *out++ = std::uint16_t(std::strlen(side[i]));
            for (const char* p = side[i]; *p; ++p)
                *out++ = L(*p);
        }
}

} // namespace

// Empty after a successful load, since loading clears the text first.
const char* qmx_load_error() { return g_error; }

// Checks the header and tables, allocates the song record, then fills in settings, instruments,
// patterns and the output. Blocks stay marked as owned until the last step, so a refusal at any
// point frees the half-built song. What the song needs is copied, so data may be freed after the
// call.
qmx_module* qmx_load_s3m_memory(const std::uint8_t* data, std::size_t size, int mode, qmx_pool* pool)
{
    g_error[0] = 0;
    if (!pool)
        return refuse(pool, ERR_MEMORY, "no pool to load into");
    // Null data counts as size 0 and is refused by the length check, before data is read directly.
    const reader in{kx_byte_reader(data, size), data ? size : 0};
    if (!in.has(0, 0x60))
        return refuse(pool, ERR_NOT_S3M, "%zu bytes is too short for an S3M header", in.size);
    if (in.u8(0x1D) != 16 || std::memcmp(data + 0x2C, "SCRM", 4) != 0)
        return refuse(pool, ERR_NOT_S3M, "no S3M signature");
    const std::uint32_t ord_num = in.u16(0x20), ins_num = in.u16(0x22), pat_num = in.u16(0x24);
    const std::uint16_t flags = in.u16(0x26), version = in.u16(0x28), ffi = in.u16(0x2A);
    const std::uint8_t global_volume = in.u8(0x30), initial_speed = in.u8(0x31), initial_tempo = in.u8(0x32),
                       master_volume = in.u8(0x33);
    // The tables follow each other: one byte per order, two per instrument, two per pattern, then
    // the pans. With 4 orders, 2 instruments and 3 patterns they start at 0x60, 0x64, 0x68 and
    // 0x6E.
    const std::size_t ins_table = 0x60 + std::size_t(ord_num), pat_table = ins_table + 2 * std::size_t(ins_num);
    const std::size_t pan_table = pat_table + 2 * std::size_t(pat_num);
    // The pan table starts where the other three end, so this one check covers the later reads
    // from all of them.
    if (!in.has(0x60, pan_table - 0x60))
        return refuse(pool, ERR_DAMAGED, "the order and parapointer tables run past the end of the file");
    // Checked before the counts below are multiplied by 32.
    if (pat_num > 256)
        return refuse(pool, ERR_DAMAGED, "%u patterns is more than an S3M module holds", unsigned(pat_num));
    const bool new_file = version >= 0x1400;
    // Below 0x1310 is variant 1, up to 0x13FF variant 2, and from 0x1400, where new_file holds,
    // variant 3.
    const int variant = version < 0x1310 ? 1 : version < 0x1400 ? 2 : 3;
    const group_list& groups = k_groups[variant - 1];

    // Each allocation is tried only if the one before succeeded, so testing the last pointer
    // covers the whole chain.
    auto* module = alloc<qmx_module>(pool, 1, 8);
    auto** instrument_list = module ? alloc<qmx_instrument*>(pool, std::max<std::uint32_t>(ins_num, 1), 8) : nullptr;
    auto** channel_list =
        instrument_list ? alloc<qmx_pattern_channel*>(pool, std::max<std::uint32_t>(pat_num * 32, 1), 8) : nullptr;
    auto* header = channel_list ? alloc<qmx_song_header>(pool, 1) : nullptr;
    auto* info = header ? alloc<qmx_song_info>(pool, 1, 8) : nullptr;
    // One block for three tables of 32 bytes: volumes, pans and types. It is freed through
    // channel_volumes.
    auto* tables = info ? alloc<std::uint8_t>(pool, 96) : nullptr;
    auto* orders = tables ? alloc<std::uint16_t>(pool, std::max<std::uint32_t>(ord_num, 1)) : nullptr;
    auto* code_groups = orders ? alloc<std::uint16_t>(pool, group_words(groups)) : nullptr;
    if (!code_groups)
        return refuse(pool, ERR_MEMORY, "no memory for the song record");
    module->header = header;
    module->info = info;
    module->instrument_count = ins_num;
    module->pattern_channel_count = pat_num * 32;
    module->output_count = 1;
    module->instruments = instrument_list;
    module->pattern_channels = channel_list;
    std::memcpy(header->title, data, 28);

    // The top bit is not part of the volume; it goes into play_flags below.
    info->master_volume = master_volume & 0x7F;
    info->song_volume = 0x80;
    // Volumes of 0 to 64 become 0 to 128; higher ones are cut to 64 first.
    info->global_volume = std::uint8_t(std::min<int>(global_volume, 64) * 2);
    info->speed = std::uint16_t(initial_speed * 6);
    // A tempo of 0 would divide by zero; the format's default stands in.
    info->tick_period = 600000000u / (initial_tempo ? initial_tempo : 125);
    info->separation = 0x80;
    info->restart_order = 0;
    // Bit 0 is the reverse of the file's flag 1. Flag 16 goes before the version, so 0x40 and 0x20
    // are never set together.
    info->period_flags = std::uint8_t(((flags & 1) ? 0 : 1) | ((flags & 8) ? 0x10 : 0) |
                                      ((flags & 16) ? 0x40
                                       : new_file   ? 0x20
                                                    : 0));
    std::uint8_t compat = new_file ? 0x11 : 0x13;
    if (!(flags & 64))
        compat |= 8;
    // Has to follow the step that sets the bit: an old file without flag 64 gets 0x1B, and version
    // 0x1300 goes back to 0x13.
    if (version == 0x1300)
        compat &= std::uint8_t(~8);
    info->compat_flags = compat;
    const std::uint8_t change_mode = new_file ? 0x10 : (mode == 1 ? 0x00 : 0x08);
    // The variant sits in bits 5 and 6. A new file with the master volume's top bit set gives 1 |
    // 4 | 0x10 | 0x60 = 0x75.
    info->play_flags = std::uint8_t((master_volume >> 7) | 4 | change_mode | (variant << 5));
    info->offset_mode = mode == 0 ? 2 : 1;
    info->order_count = std::uint16_t(ord_num);
    info->last_channel = 31;
    // The flag is tested before the version and the mode, so it decides the rate limits for old
    // and new files alike.
    if (flags & 16) {
        info->low_rate = 0x104D00;
        info->high_rate = 0x7B6C00;
    } else if (new_file) {
        info->low_rate = 0;
        info->high_rate = 0xFFFFFFFFu;
    } else if (mode == 0) {
        info->low_rate = 0x1B300;
        info->high_rate = 0x369CF00;
    } else {
        info->low_rate = 0x1B100;
        info->high_rate = 0x369D600;
    }
    info->channel_volumes = tables;
    info->channel_pans = tables + 32;
    info->channel_types = tables + 64;
    info->orders = orders;
    info->code_groups = code_groups;
    fill_groups(groups, code_groups);
    std::memset(info->channel_volumes, 0x80, 32);

    // Channel settings and the map from file channels to output channels.
    std::uint8_t settings[32];
    for (int c = 0; c < 32; ++c)
        settings[c] = in.u8(0x40 + c);
    channel_map map{};
    int out_channels = 0;
    // Old files: the low five bits of a setting name the output channel, and several file channels
    // may share one. If channels 0 and 4 both name output 2, its list holds 1 and 5, as file
    // channels are stored plus one. A setting with the top bit set is left out.
    if (!new_file) {
        out_channels = 31;
        for (int r = 0; r < 32; ++r) {
            info->channel_types[r] = 0x10;
            info->channel_pans[r] = r < 8 ? (mode == 0 ? 0 : 24) : r < 16 ? (mode == 0 ? 128 : 96) : 64;
        }
        for (int c = 0; c < 32; ++c)
            if (!(settings[c] & 0x80)) {
                const int r = settings[c] & 0x1F;
                map.file_channel[r][map.count[r]++] = std::uint8_t(c + 1);
            }
    } else {
        // New files: each channel is its own output. One with the top bit set stays in the map and
        // is told apart by its type.
        out_channels = 32;
        for (int c = 0; c < 32; ++c) {
            info->channel_types[c] = (settings[c] & 0x80) ? 0x30 : 0x10;
            info->channel_pans[c] = 64;
            // Puts the channel's own number into the low bits, so the pan loop below works for
            // both kinds of file.
            settings[c] = std::uint8_t((settings[c] & 0xE0) | c);
            map.count[c] = 1;
            map.file_channel[c][0] = std::uint8_t(c + 1);
        }
    }
    if (version >= 0x1320) {
        if (!in.has(pan_table, 32))
            return refuse(pool, ERR_DAMAGED, "the default pans run past the end of the file");
        for (int c = 0; c < 32; ++c) {
            const std::uint8_t pan = in.u8(pan_table + c);
            // Bit 0x20 says that a pan is given; 0x2F sets 15 * 8 = 120. Without it the default
            // from above stays. If file channels share an output, the last pan given counts.
            if (pan & 0x20)
                info->channel_pans[settings[c] & 0x1F] = std::uint8_t((pan & 0x0F) * 8);
        }
    }
    for (std::uint32_t i = 0; i < ord_num; ++i) {
        const std::uint8_t o = in.u8(0x60 + i);
        orders[i] = o == 254 ? QMX_ORDER_SKIP : o == 255 ? QMX_ORDER_END : o;
    }

    // Instruments.
    qmx_instrument* records = ins_num ? alloc<qmx_instrument>(pool, ins_num, 8) : nullptr;
    if (ins_num && !records)
        return refuse(pool, ERR_MEMORY, "no memory for %u instruments", unsigned(ins_num));
    for (std::uint32_t i = 0; i < ins_num; ++i) {
        qmx_instrument& ins = records[i];
        instrument_list[i] = &ins;
        // The table counts in units of 16 bytes: 0x0123 means offset 0x1230.
        const std::size_t at = std::size_t(in.u16(ins_table + 2 * i)) * 16;
        // These 80 bytes cover the fields read below; the last, the name, ends at 76.
        if (!in.has(at, 80))
            return refuse(pool, ERR_DAMAGED, "instrument %u lies outside the file", unsigned(i + 1));
        std::memcpy(ins.file_name, data + at + 1, 12);
        std::memcpy(ins.name, data + at + 0x30, 28);
        ins.instrument_volume = 0x80;
        // Entries of another type keep their place, so that instrument numbers still match the
        // file, but have no sample data.
        if (in.u8(at) != 1) {
            ins.number = 0xFFFF;
            ins.volume = 0x80;
            ins.base_rate = 8363;
            continue;
        }
        ins.number = std::uint16_t(i);
        ins.length = in.u32(at + 0x10);
        ins.loop_begin = in.u32(at + 0x14);
        ins.loop_end = in.u32(at + 0x18);
        ins.base_rate = in.u32(at + 0x20);
        // C2Spd 0 would give every note the rate 0; the format's default stands in.
        if (ins.base_rate == 0)
            ins.base_rate = 8363;
        ins.base_rate = std::min<std::uint32_t>(ins.base_rate, 0xFFFFF);
        ins.volume = std::uint8_t(std::min<int>(in.u8(at + 0x1C), 64) * 2);
        const std::uint8_t sample_flags = in.u8(at + 0x1F);
        ins.flags = std::uint16_t(0x80 | ((sample_flags & 1) ? 4 : 0));
        // Must leave here, as alloc returns null for 0 bytes and that would be taken for a lack of
        // memory.
        if (ins.length == 0)
            continue;
        const bool wide = sample_flags & 4;
        // The position has 24 bits, the high byte stored before the low word: 1 and 0x0002 give
        // 0x10002 * 16 = 0x100020.
        const std::size_t from = (std::size_t(in.u8(at + 0x0D)) << 16 | in.u16(at + 0x0E)) * 16;
        const std::uint64_t bytes = std::uint64_t(ins.length) * (wide ? 2 : 1);
        // The first test runs in 64 bits, so the cast to size_t in the second cannot cut the
        // number.
        if (bytes > in.size || !in.has(from, std::size_t(bytes)))
            return refuse(pool, ERR_DAMAGED, "the sample of instrument %u runs past the end of the file",
                          unsigned(i + 1));
        // One byte per sample even for 16-bit data, which is reduced to 8 bits below.
        auto* sample = alloc<std::int8_t>(pool, ins.length);
        if (!sample)
            return refuse(pool, ERR_MEMORY, "no memory for the sample of instrument %u", unsigned(i + 1));
        // Turns unsigned samples into signed ones by wrapping: 0x80 becomes 0 and 0xFF becomes
        // 127.
        const std::uint8_t add = ffi == 2 ? 0x80 : 0;
        // Wide samples are stored low byte first, so the byte at 2 * s + 1 is the high one.
        for (std::uint32_t s = 0; s < ins.length; ++s)
            sample[s] = std::int8_t(std::uint8_t(data[from + (wide ? 2 * std::size_t(s) + 1 : s)] + add));
        ins.data = sample;
        // A loop must lie inside the sample and hold at least one sample, or there is none.
        if (ins.flags & 4) {
            // With length 1000, a loop from 400 to 1200 ends at 1000, while one starting at 1000
            // loses its flag.
            ins.loop_end = std::min(ins.loop_end, ins.length);
            if (ins.loop_begin >= ins.loop_end)
                ins.flags &= std::uint16_t(~4);
        }
    }

    // Patterns.
    qmx_pattern_channel* channel_records = pat_num ? alloc<qmx_pattern_channel>(pool, pat_num * 32, 8) : nullptr;
    if (pat_num && !channel_records)
        return refuse(pool, ERR_MEMORY, "no memory for %u patterns", unsigned(pat_num));
    for (std::uint32_t p = 0; p < pat_num; ++p) {
        qmx_pattern_channel* records_of = channel_records + p * 32;
        // Filled before the pattern data is looked at, so an empty pattern still has 32 valid
        // records with a null stream.
        for (int c = 0; c < 32; ++c) {
            records_of[c].pattern = std::uint16_t(p);
            records_of[c].channel = std::uint8_t(c);
            channel_list[p * 32 + c] = &records_of[c];
        }
        const std::size_t at = std::size_t(in.u16(pat_table + 2 * p)) * 16;
        if (at == 0)
            continue; // an empty pattern
        if (!in.has(at, 2))
            return refuse(pool, ERR_DAMAGED, "pattern %u lies outside the file", unsigned(p));
        const std::uint32_t packed_length = in.u16(at);
        // The stored length includes its own two bytes: 66 means 64 bytes of data, and 0 or 1
        // means none.
        const std::uint32_t length = packed_length >= 2 ? packed_length - 2 : 0;
        if (!in.has(at + 2, length))
            return refuse(pool, ERR_DAMAGED, "pattern %u runs past the end of the file", unsigned(p));
        std::uint32_t sizes[32] = {};
        // With no output block this pass only measures. The second call must get the same input,
        // or the streams would not fit the block made from these sizes.
        write_pattern_streams(data + at + 2, length, map, out_channels, new_file, sizes, nullptr);
        std::uint32_t total = 0;
        for (int c = 0; c < out_channels; ++c)
            total += sizes[c];
        // No stream to store; as above, asking alloc for 0 bytes would look like a failure.
        if (total == 0)
            continue;
        auto* block = alloc<std::uint8_t>(pool, total);
        if (!block)
            return refuse(pool, ERR_MEMORY, "no memory for pattern %u", unsigned(p));
        write_pattern_streams(data + at + 2, length, map, out_channels, new_file, sizes, block);
        // Streams lie one after another in channel order: sizes 10, 0 and 6 start at 0, nowhere
        // and 10.
        std::uint32_t offset = 0;
        for (int c = 0; c < out_channels; ++c) {
            records_of[c].stream = sizes[c] ? block + offset : nullptr;
            records_of[c].size = sizes[c];
            offset += sizes[c];
        }
        // Channel 0's record holds the block, so that it alone frees it.
        records_of[0].stream = block;
        if (!sizes[0])
            records_of[0].size = 0;
    }

    // One output with one stage, in line with the output_count of 1 set above and the loop in
    // qmx_free_song.
    auto* output = alloc<qmx_output_def>(pool, 1, 8);
    auto* stage = output ? alloc<qmx_stage_def>(pool, 1, 8) : nullptr;
    auto** outputs = stage ? alloc<qmx_output_def*>(pool, 1, 8) : nullptr;
    if (!outputs)
        return refuse(pool, ERR_MEMORY, "no memory for the output definition");
    *stage = qmx_stage_def{1, 0, 0, 0, 0, nullptr};
    *output = qmx_output_def{0, 1, stage};
    outputs[0] = output;
    module->outputs = outputs;
    module->after_outputs = 0;
    // Commits the song. It has to come after the last possible refusal, as from here on a roll
    // back no longer frees these blocks.
    qmx_pool_clear_owned(pool);
    return module;
}

// Reads the whole file into a temporary block and loads from there. The file is closed on every
// path before a refusal is raised or the parsing starts.
qmx_module* qmx_load_s3m(const char* name, int mode, qmx_pool* pool)
{
    kx_file* file = name ? kx_io_fopen(name, "rb") : nullptr;
    if (!file)
        return refuse(pool, ERR_FILE, "cannot open %s", name ? name : "(no name)");
    long size = -1;
    if (kx_io_fseek(file, 0, SEEK_END) == 0)
        size = kx_io_ftell(file);
    // Takes files up to 64 MiB; a failed seek or tell leaves the size at -1 and ends here too.
    if (size < 0 || size > 0x4000000 || kx_io_fseek(file, 0, SEEK_SET) != 0) {
        kx_io_fclose(file);
        return refuse(pool, ERR_FILE, "cannot read %s", name);
    }
    // Unmarked, so a refusal inside the loader does not free it; the call at the end does,
    // whatever the outcome. An empty file still gets one byte and is then refused as too short.
    auto* bytes = static_cast<std::uint8_t*>(qmx_pool_alloc(pool, std::uint32_t(std::max(size, 1L)), 4, 0));
    if (!bytes) {
        kx_io_fclose(file);
        return refuse(pool, ERR_MEMORY, "no memory to read %s", name);
    }
    const std::size_t got = size ? kx_io_fread(bytes, 1, std::size_t(size), file) : 0;
    kx_io_fclose(file);
    qmx_module* module = nullptr;
    // A short read is refused here and the module stays null.
    if (got != std::size_t(size))
        refuse(pool, ERR_FILE, "%s ends early", name);
    else
        module = qmx_load_s3m_memory(bytes, got, mode, pool);
    qmx_pool_free(pool, bytes);
    return module;
}

// Frees what a record points to before the record itself. Null pointers, such as the data of an
// empty instrument, are ignored by the pool.
void qmx_free_song(qmx_module* m, qmx_pool* pool)
{
    if (!m)
        return;
    if (m->info) {
        qmx_pool_free(pool, m->info->channel_volumes);
        qmx_pool_free(pool, m->info->orders);
        qmx_pool_free(pool, m->info->code_groups);
    }
    qmx_pool_free(pool, m->header);
    qmx_pool_free(pool, m->info);
    for (std::uint32_t d = 0; d < m->output_count; ++d) {
        qmx_pool_free(pool, const_cast<qmx_stage_def*>(m->outputs[d]->stages));
        qmx_pool_free(pool, m->outputs[d]);
    }
    qmx_pool_free(pool, m->outputs);
    for (std::uint32_t i = 0; i < m->instrument_count; ++i)
        qmx_pool_free(pool, const_cast<std::int8_t*>(m->instruments[i]->data));
    // Steps over whole patterns, since the record of channel 0 holds the block its 32 channels
    // share.
    for (std::uint32_t p = 0; p < m->pattern_channel_count; p += 32)
        qmx_pool_free(pool, const_cast<std::uint8_t*>(m->pattern_channels[p]->stream));
    // The first record's address is the start of the shared array; without instruments the list
    // holds a single null.
    if (m->instrument_count)
        qmx_pool_free(pool, m->instruments[0]);
    if (m->pattern_channel_count)
        qmx_pool_free(pool, m->pattern_channels[0]);
    qmx_pool_free(pool, m->instruments);
    qmx_pool_free(pool, m->pattern_channels);
    qmx_pool_free(pool, m);
}

// Does nothing for an empty slot.
void qmx_free_module(int slot, qmx_pool* pool)
{
    qmx_module* m = qmx_module_slot(slot);
    if (!m)
        return;
    // Playback must end before the memory goes, or the player would be left with a freed song.
    if (qmx::g.song == m)
        qmx_stop();
    qmx_free_song(m, pool);
    // Empties the slot so that it no longer hands out the freed module.
    qmx_set_module_slot(slot, nullptr);
}
