// The music mixer and module player: block pools, the S3M loader, the sequencer with its effects, the
// voice mixer and the output converters. It opens no audio device; the caller pulls bytes with qmx_mix.
#pragma once

#include <cstddef>
#include <cstdint>

// --- Block pool and array layouts ---

struct qmx_pool; // a chain of pool blocks, identified by its first block

qmx_pool* qmx_pool_create();
void* qmx_pool_alloc(qmx_pool* pool, std::uint32_t size, std::uint32_t alignment, int owned);
int qmx_pool_free(qmx_pool* pool, void* pointer);
void qmx_pool_free_owned(qmx_pool* pool);
void qmx_pool_clear_owned(qmx_pool* pool);
void qmx_pool_free_all(qmx_pool* pool);
int qmx_pool_release(qmx_pool* pool);
// Number of occupied slots, for tests and leak checks.
int qmx_pool_used(const qmx_pool* pool);
// Tests only: the nth engine allocation from now on fails (0 = the next one); -1 never.
void qmx_pool_fail_after(int n);

// A count as the owner sets it (current) and as the arrays were last allocated with.
struct qmx_count {
    std::uint32_t current;
    std::uint32_t allocated;
};
// kind 1: N elements; kind 2: N x dim1; kind 3: N x dim1 x dim2. Element size 1, 2, 4 or 8 (pointers).
struct qmx_layout_entry {
    std::uint8_t kind; // 0 ends the list
    std::uint8_t size;
    qmx_count* dim1;
    qmx_count* dim2;
    void** destination;
};
struct qmx_layout {
    qmx_count* count;
    const qmx_layout_entry* entries;
};

std::uint32_t qmx_layout_size(const qmx_layout* layout);
void* qmx_layout_base(const qmx_layout* layout);
int qmx_layout_alloc(const qmx_layout* layout, qmx_pool* pool, int owned);
int qmx_layout_resize(const qmx_layout* layout, qmx_pool* pool, int owned);
void qmx_layout_free(const qmx_layout* layout, qmx_pool* pool);
void qmx_layout_clear(const qmx_layout* layout);

std::uint8_t qmx_alloc_buffers();
void qmx_free_buffers();
void qmx_clear_buffers();

// --- Song form, as the loader writes it ---

constexpr std::uint16_t QMX_ORDER_MARK = 0xFFFD, QMX_ORDER_SKIP = 0xFFFE, QMX_ORDER_END = 0xFFFF;

struct qmx_song_header {
    char title[29];
};

struct qmx_song_info {
    std::uint8_t master_volume;
    std::uint8_t song_volume;
    std::uint8_t global_volume;
    std::uint16_t speed;       // player ticks per row
    std::uint32_t tick_period; // 600000000 / tempo
    std::uint8_t separation;
    std::uint16_t restart_order;
    std::uint8_t period_flags;
    std::uint8_t compat_flags;
    std::uint8_t play_flags; // bit 0 stereo, bits 3-4 instrument-change mode, bits 5-6 variant
    std::uint8_t offset_mode;
    std::uint16_t order_count;
    std::uint8_t last_channel;
    std::uint32_t low_rate;
    std::uint32_t high_rate;
    std::uint8_t* channel_volumes; // 32
    std::uint8_t* channel_pans;    // 32
    std::uint8_t* channel_types;   // 32
    std::uint16_t* orders;
    // Group count G, then G read groups and G write groups, each a count and that many event codes.
    std::uint16_t* code_groups; // null: no table
};

struct qmx_instrument {
    std::uint16_t number; // 0-based file index, 0xFFFF for an empty slot
    const std::int8_t* data;
    std::uint16_t flags; // bits 0-1 format, bit 2 looping, bits 6-7 interpolation class
    std::uint8_t volume; // 0..128
    std::uint32_t length;
    std::uint32_t loop_begin;
    std::uint32_t loop_end;
    std::uint32_t base_rate; // Hz at note 60
    char file_name[13];
    char name[29];
    std::uint8_t instrument_volume; // 128 = unit
};

struct qmx_pattern_channel {
    std::uint16_t pattern;
    std::uint8_t channel;
    const std::uint8_t* stream;
    std::uint32_t size;
};

struct qmx_stage_def {
    std::uint16_t kind; // 1: convert the bus to the output
    std::uint8_t extra_count;
    std::uint8_t flags; // bit 0 bus stage, bit 1 delay ring
    std::uint16_t link;
    std::uint32_t delay;
    const std::uint16_t* extra;
};
struct qmx_output_def {
    std::uint16_t id;
    std::uint16_t stage_count;
    const qmx_stage_def* stages;
};

struct qmx_module {
    qmx_song_header* header;
    qmx_song_info* info;
    std::uint32_t first_count;
    std::uint32_t instrument_count;
    std::uint32_t pattern_channel_count;
    std::uint32_t output_count;
    qmx_instrument** instruments;
    qmx_pattern_channel** pattern_channels;
    qmx_output_def** outputs;
    std::uint32_t after_outputs;
};

enum { QMX_MAX_VOICES = 256, QMX_MAX_CHANNELS = 256, QMX_MODULE_SLOTS = 16 };

// Loads an S3M module from memory or from a file of the engine's file layer. Null on failure, with the
// reason recorded in the engine's error registry under "QMX" and kept for qmx_load_error.
qmx_module* qmx_load_s3m_memory(const std::uint8_t* data, std::size_t size, int mode, qmx_pool* pool);
qmx_module* qmx_load_s3m(const char* name, int mode, qmx_pool* pool);
const char* qmx_load_error();
void qmx_free_module(int slot, qmx_pool* pool);
// Frees a module that is in no slot.
void qmx_free_song(qmx_module* module, qmx_pool* pool);

// --- Mixer API ---

using qmx_alloc_callback = void (*)(std::uint32_t size, void** out1, void** out2);
using qmx_debug_callback = void (*)(std::int32_t value);
using qmx_free_callback = void (*)(void* pointer);
using qmx_spare_callback = void (*)();
using qmx_random_callback = void (*)(std::uint32_t* out);

std::uint8_t qmx_init(qmx_alloc_callback alloc, qmx_debug_callback debug, qmx_free_callback free,
                      qmx_spare_callback spare1, qmx_spare_callback spare2, qmx_spare_callback spare3,
                      qmx_random_callback random);
std::uint8_t qmx_shutdown();
std::uint8_t qmx_set_format(std::uint32_t voices, std::uint32_t routes, std::uint32_t ignored, std::uint32_t spare1,
                            std::uint32_t spare2, std::uint32_t step_ms, std::uint32_t chunk_frames);
void qmx_set_params(std::int32_t volume, std::uint16_t rate, std::uint8_t mode, std::uint8_t control,
                    std::uint16_t order, std::uint16_t row, std::uint16_t width, std::uint16_t balance);

struct qmx_status {
    std::int32_t volume;
    std::uint16_t rate;
    std::uint8_t mode;
    std::uint8_t control;
    std::uint16_t order;
    std::uint16_t row;
    std::uint16_t width;
    std::uint16_t balance;
};
void qmx_get_status(qmx_status* out);

void qmx_set_module_slot(int slot, qmx_module* song);
qmx_module* qmx_module_slot(int slot);
std::uint8_t qmx_play_slot(int slot);
// A sample on a voice of its own, outside the song, mixed into the first bus even while the player is
// stopped: frequency in Hz, volume 0..128, pan 0..128, the voice flags (bit 4 looping). 1 without voices.
std::uint8_t qmx_play_sfx(const std::int8_t* sample, std::uint32_t frequency, std::uint8_t volume, std::uint8_t pan,
                          std::uint16_t flags, std::uint32_t loop_start, std::uint32_t length,
                          std::uint32_t* out_voice);
// An empty song (order 0 then the end, no instruments, no patterns, one converter stage) in a slot, from
// the mixer's own pool; 1 when it cannot be allocated. qmx_drop_module frees it.
std::uint8_t qmx_new_module(int slot);
void qmx_drop_module(int slot);
void qmx_stop();
void qmx_reset_playback();

// Mode bits: 0 16-bit, 1 stereo, 2-3 interpolation setting, 4 signed, 5 byte-swapped, 6 exchanged.
enum : std::uint8_t {
    QMX_MODE_16BIT = 1,
    QMX_MODE_STEREO = 2,
    QMX_MODE_SIGNED = 16,
    QMX_MODE_SWAP = 32,
    QMX_MODE_EXCHANGE = 64
};
// Control bits: 0 running, 1 repeat at the end, 2 the end was reached.
enum : std::uint8_t { QMX_RUN = 1, QMX_REPEAT = 2, QMX_ENDED = 4 };

std::uint8_t qmx_mix(void* out, std::uint32_t bytes);
std::uint8_t qmx_mix_split(void* left, void* right, std::uint32_t bytes);
std::uint8_t qmx_skip(std::uint32_t bytes);
void qmx_mix_silence(void* out, std::uint32_t bytes);

// Song time in output frames at the current mixing rate. 0 found, 2 not found (0xFFFFFFFF stored).
std::uint8_t qmx_song_time(int with_voices, std::uint32_t* out_frames);
// Frames from the current position to the end, then from the start to the end ([0], [1]).
std::uint8_t qmx_song_time_from(std::uint32_t* out);
std::uint8_t qmx_song_time_from_keep(std::uint32_t* out);
void qmx_replay_to_position(int with_voices);
