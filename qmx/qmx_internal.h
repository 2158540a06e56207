// State shared by the mixer's modules: the library settings, the current song, the buffer sets, the
// scheduler, the player and the current event. Everything lives in one record so a reset is one place.
#pragma once

#include "qmx.h"

#include <cstdint>

namespace qmx {

// Voice flags.
enum : std::uint16_t {
    VF_FORMAT = 3,
    VF_CLASS = 0xC,
    VF_LOOP = 0x10,
    VF_FREE = 0x40,
    VF_STOPPING = 0x80,
    VF_RESERVED = 0x200,
};
// Channel flags.
enum : std::uint8_t { CF_MUTED = 1, CF_VOICE = 2, CF_INSTRUMENT = 4, CF_LOOP_JUMP = 8 };
// Addressing flags of the current event.
enum : std::uint8_t { AD_ALL = 1, AD_OWN = 2 };

constexpr std::uint32_t K_PERIOD = 0xDA760000u;

struct stage {
    std::uint16_t kind;
    std::uint8_t extra_count;
    std::uint8_t flags;
    std::uint32_t link;
    std::uint32_t bus;
};
struct stage_entry {
    stage* st;
    std::uint16_t id;
    std::uint16_t index;
};
struct bus {
    std::int32_t* acc; // left, right per frame
    std::uint32_t length;
    std::uint32_t write_position;
    std::uint16_t id;
    std::uint16_t index;
    std::uint8_t mark;
};

// One span routine: mixes c frames of voice v from (position, fraction), returns the new fraction
// and moves the position.
using span_routine = void (*)(int v, std::uint32_t& position, std::uint32_t& fraction, std::int32_t* out,
                              std::uint32_t frames);
using convert_routine = void (*)(std::uint32_t frames, const std::int32_t* bus, std::uint8_t* out);
using convert_split_routine = void (*)(std::uint32_t frames, const std::int32_t* bus, std::uint8_t* left,
                                       std::uint8_t* right);
using event_routine = void (*)(int channel);
using tick_routine = void (*)(int voice, int slot);

struct state {
    // Library.
    qmx_alloc_callback host_alloc = nullptr;
    qmx_debug_callback host_debug = nullptr;
    qmx_free_callback host_free = nullptr;
    qmx_spare_callback spare[3] = {};
    qmx_random_callback host_random = nullptr;
    qmx_pool* pool = nullptr; // the internal pool
    std::uint32_t voice_count = 0, route_count = 1, spare_word[2] = {}, step_ms = 1, chunk = 360;

    std::int32_t volume = 0x10000;
    std::uint16_t rate = 44100;
    std::uint8_t mode = QMX_MODE_SIGNED | QMX_MODE_STEREO | QMX_MODE_16BIT;
    std::uint8_t control = 0;
    std::uint16_t width = 0x100, balance = 0x80;

    qmx_module* slots[QMX_MODULE_SLOTS] = {};
    const qmx_module* song = nullptr;
    const qmx_song_info* info = nullptr;

    // Per-song lookups.
    std::uint8_t code_read_group[64] = {};
    std::uint8_t* code_writes[64] = {}; // count byte, then the write groups
    std::uint8_t* code_block = nullptr;
    std::uint32_t groups = 0, channels = 0;
    std::uint8_t** order_rows = nullptr; // per order entry, null for markers
    std::uint8_t* order_spare = nullptr;
    void* order_block = nullptr;

    // Output stages.
    stage_entry* stages = nullptr;
    std::uint32_t stage_count = 0;
    void* stage_block = nullptr;
    bus* buses = nullptr;
    std::uint32_t bus_count = 0;
    std::int32_t* spare_bus = nullptr;

    // Scheduling (16.16).
    std::uint32_t samples_per_step = 0x2C1999, budget_per_step = 0x4CCC;
    std::int32_t frame_counter = 0, tick_budget = 0;
    std::uint8_t* out = nullptr;
    std::uint8_t* out2 = nullptr;
    bool skipping = false;

    // Player.
    std::uint32_t speed = 36;
    std::int32_t tick_counter = 36;
    std::uint32_t tick_period = 600000000u / 125;
    std::uint32_t order = 0, row = 0;
    std::uint16_t pattern = 0;
    std::uint32_t break_row1 = 0, jump_order1 = 0;
    std::uint32_t pattern_delay = 0, delay_lifetime = 0;
    std::int32_t loop_start_row = -1;
    std::uint8_t loop_count = 0, loop_pending = 0, loop_active = 0;
    std::uint8_t global_volume = 128, latch = 128, song_volume = 128, master_volume = 48, separation = 128;
    std::uint8_t variant = 3;
    std::uint32_t due_scan = 0, delay_scan = 0;
    bool silent_tick = false; // timing-only ticks

    // Stream state per channel.
    const std::uint8_t* stream[QMX_MAX_CHANNELS] = {};
    const std::uint8_t* stream_end[QMX_MAX_CHANNELS] = {};
    std::int32_t rows_left[QMX_MAX_CHANNELS] = {};
    std::int32_t tick_delay[QMX_MAX_CHANNELS] = {};
    const qmx_pattern_channel* record[QMX_MAX_CHANNELS] = {};

    // Current event.
    std::uint8_t ev_code = 0, ev_field = 0;
    std::uint32_t ev_value = 0, ev_data = 0;
    std::uint8_t ev_length = 0;
    std::uint16_t ev_extra_ticks = 0;
    std::uint8_t ev_address = 0, ev_result = 0;
};
extern state g;

// Buffer sets: counts and arrays (one array per field, indexed by channel, voice or job).
struct channel_set {
    qmx_count count{}, routes{1, 0}, groups{0, 0};
    std::uint8_t* volume;
    std::uint8_t* flags;
    std::uint8_t* voice;
    std::uint8_t* route_target; // N x routes
    std::uint8_t* route_level;  // N x routes
    std::uint32_t* memory;      // N x groups
    std::uint16_t* instrument;
    std::uint8_t* note;
    std::uint8_t* vol; // the volume new notes take
    std::uint8_t* base_volume;
    std::uint8_t* pan;
    std::uint32_t* rate;
    std::uint32_t* target_rate;
    std::uint32_t* loop_row;
    std::uint8_t* loop_count;
    std::uint8_t* vib_pos;
    std::uint8_t* trem_pos;
    std::uint8_t* pbr_pos;
    std::uint8_t* waveforms;
    std::uint8_t* pbr_hold;
    std::uint8_t* tremor;
    std::uint8_t* retrig; // high nibble retrigger count, low nibble the high sample offset
    std::int8_t* trem_offset;
    std::int8_t* pbr_offset;
    std::int32_t* pbr_value;
};
struct voice_set {
    qmx_count count{}, slots{1, 0};
    const std::int8_t** sample;
    const qmx_instrument** instrument;
    std::uint32_t* position; // sample index
    std::uint32_t* fraction;
    std::uint32_t* end;
    std::uint32_t* loop_length;
    std::uint16_t* flags;
    std::uint32_t* rate;
    std::uint32_t* step;
    std::uint8_t* volume;
    std::uint8_t* scaled;
    std::uint8_t* ins_volume;
    std::uint8_t* pan;
    std::uint8_t* channel;
    std::uint8_t* note;
    std::uint16_t* ins_number;
    // Per voice effect slot (N x slots).
    std::uint8_t* s_code;
    std::uint32_t* s_data;
    std::uint32_t* s_rows;
    std::uint16_t* s_ticks;
    std::int32_t* s_mod;
    std::uint32_t* s_target;
};
struct job_set {
    qmx_count count{16, 0};
    std::uint8_t* code;
    std::uint32_t* data;
    std::uint32_t* rows;
    std::uint16_t* ticks;
};
extern channel_set ch;
extern voice_set vc;
extern job_set jb;
extern bool sets_allocated[3];

inline std::uint32_t slots_per_voice() { return vc.slots.allocated; }
inline std::uint32_t slot_index(int voice, int slot) { return std::uint32_t(voice) * vc.slots.allocated + slot; }

// Mixer (voice mixing).
void mix_chunk(std::uint32_t frames);
void skip_voices(std::uint32_t frames);
void free_voice_state(int voice);
void mark_new_note(int voice);
void select_mix_variant(int setting);
void clear_mix_state();

// Converters.
// 32 entries each, indexed by (((mode >> 4) & 7) << 2) | (mode & 3).
extern const convert_routine* const convert_table;
extern const convert_split_routine* const convert_split_table;

// Sequencer.
void tick();
void tick_silent();
void seek_row();
void next_order();
void trigger_note(int channel);
void change_instrument(int channel);
int alloc_voice();
void free_voice(int voice);
void release_voice(int voice);
void stop_voice(int voice);
int for_channel_voices(int channel, void (*routine)(int voice));
int count_channel_voices(int channel);
const qmx_instrument* find_instrument(std::uint32_t number);
std::uint32_t clamp_period(std::int64_t period);
void set_voice_rate(int voice, std::uint32_t rate);
void set_voice_volume(int voice, int volume);
void recompute_budget(std::uint32_t new_period);
extern const std::uint32_t* const note_table_data; // 128 entries, 16.16 ratios to note 60
std::uint32_t note_rate(const qmx_instrument* ins, int note);
std::uint32_t budget_for(std::uint32_t tick_period);

// Event stream.
void read_event(int channel);
void read_channel_events(int channel);
void read_channel_timing(int channel);
void skip_event(int channel);
void apply_event(int channel, int code);
void read_row_delta(int channel);
extern event_routine event_table[128];
extern event_routine timing_table[128];
extern tick_routine tick_table[128];
extern tick_routine expire_table[128];
// Which file channels feed each output channel, in file order.
struct channel_map {
    std::uint8_t count[32];
    std::uint8_t file_channel[32][32];
};
// Converts a pattern's 64 packed rows into one stream per output channel, laid end to end in out
// (null: only the sizes are counted). new_file: version 0x1400 on (X's info is doubled).
void write_pattern_streams(const std::uint8_t* packed, std::uint32_t length, const channel_map& map, int out_channels,
                           bool new_file, std::uint32_t sizes[32], std::uint8_t* out);

// Effects.
void install_base_tables();
void install_effects(); // the base tables, then every effect letter
int start_voice_effect(int voice, int code);
void start_channel_voice_effects(int channel, int code);
int start_job(int code);
void count_down_lifetimes(bool jobs_too);
void run_tick_routines(bool jobs_too);
bool tracker_tick(); // a later tracker tick of the row (not tick 0)
bool first_tick();   // tick 0
std::int32_t waveform(int kind, std::uint8_t position);

} // namespace qmx
