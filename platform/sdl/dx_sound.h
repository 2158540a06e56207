// Sound in place of DirectSound: the device, its primary format, and secondary buffers mixed in software.
#pragma once

#include "win_types.h"

#include <cstdint>

struct dsnd_object;
struct dsnd_buffer;

// Results: 0 is success, below 0 a failure.
enum : int {
    DSND_OK = 0,
    DSND_ERR_GENERIC = -1,
    DSND_ERR_INVALIDPARAM = -2,
    DSND_ERR_INVALIDCALL = -3, // not for this buffer or not now: locking the primary, unlocking what is not locked
    DSND_ERR_OUTOFMEMORY = -4,
    DSND_ERR_NODRIVER = -5,        // no audio device: the program runs silent
    DSND_ERR_ALLOCATED = -6,       // the device is already open in this program
    DSND_ERR_BADFORMAT = -7,       // a wave format the device or a buffer cannot take
    DSND_ERR_BUFFERLOST = -8,      // restore the buffer, then write its contents again
    DSND_ERR_PRIOLEVELNEEDED = -9, // the cooperative level does not allow this (or none is set yet)
    DSND_ERR_CONTROLUNAVAIL = -10, // the buffer was created without that control
};
inline bool dsnd_failed(int result) { return result < 0; }

// Device capabilities.
enum : unsigned {
    DSND_CAPS_PRIMARYMONO = 0x0001,
    DSND_CAPS_PRIMARYSTEREO = 0x0002,
    DSND_CAPS_PRIMARY8BIT = 0x0004,
    DSND_CAPS_PRIMARY16BIT = 0x0008,
    DSND_CAPS_CONTINUOUSRATE = 0x0010,
    DSND_CAPS_SECONDARYMONO = 0x0100,
    DSND_CAPS_SECONDARYSTEREO = 0x0200,
    DSND_CAPS_SECONDARY8BIT = 0x0400,
    DSND_CAPS_SECONDARY16BIT = 0x0800,
};
struct dsnd_caps {
    unsigned flags;                   // DSND_CAPS_*
    std::uint32_t min_secondary_rate; // Hz
    std::uint32_t max_secondary_rate; // Hz
    std::uint32_t primary_buffers;    // 1
};

// Cooperative levels.
enum : unsigned { DSND_SCL_NORMAL = 1, DSND_SCL_PRIORITY = 2, DSND_SCL_EXCLUSIVE = 3, DSND_SCL_WRITEPRIMARY = 4 };

// A PCM wave format, field for field as a WAV file's "fmt " chunk holds it.
enum : std::uint16_t { DSND_FORMAT_PCM = 1 };
struct dsnd_wave_format {
    std::uint16_t format_tag;        // DSND_FORMAT_PCM
    std::uint16_t channels;          // 1 or 2
    std::uint32_t samples_per_sec;   // DSND_RATE_MIN .. DSND_RATE_MAX
    std::uint32_t avg_bytes_per_sec; // not checked
    std::uint16_t block_align;       // must be channels * bits / 8
    std::uint16_t bits_per_sample;   // 8 (unsigned) or 16 (signed, little-endian)
    std::uint16_t extra_size;        // ignored for PCM
};
enum : std::uint32_t { DSND_RATE_MIN = 100, DSND_RATE_MAX = 200000 };

// Buffer description flags. Frequency and pan control are accepted and have no effect.
enum : unsigned {
    DSND_BCAPS_PRIMARYBUFFER = 0x0001,
    DSND_BCAPS_STATIC = 0x0002,
    DSND_BCAPS_CTRLFREQUENCY = 0x0020,
    DSND_BCAPS_CTRLPAN = 0x0040,
    DSND_BCAPS_CTRLVOLUME = 0x0080,
};
enum : std::uint32_t { DSND_BUFFER_MIN_BYTES = 4, DSND_BUFFER_MAX_BYTES = 0x0FFFFFFF };
struct dsnd_buffer_desc {
    unsigned flags;                 // DSND_BCAPS_*
    std::uint32_t bytes;            // 0 for the primary buffer
    const dsnd_wave_format* format; // null for the primary buffer
};

enum : unsigned { DSND_LOCK_FROMWRITECURSOR = 0x1, DSND_LOCK_ENTIREBUFFER = 0x2 };
enum : unsigned { DSND_PLAY_LOOPING = 0x1 };
enum : unsigned { DSND_STATUS_PLAYING = 0x1, DSND_STATUS_BUFFERLOST = 0x2, DSND_STATUS_LOOPING = 0x4 };
// Volumes in hundredths of a decibel; DSND_VOLUME_MIN is silence.
enum : std::int32_t { DSND_VOLUME_MAX = 0, DSND_VOLUME_MIN = -10000 };

// The device. One is open at a time; releasing its last reference closes it and frees every buffer
// made from it. Fails with DSND_ERR_NODRIVER when no audio device opens.
int dsnd_create(dsnd_object** out);
int dsnd_add_ref(dsnd_object* ds);
int dsnd_release(dsnd_object* ds); // remaining references
int dsnd_get_caps(dsnd_object* ds, dsnd_caps* caps);
// Needed before any buffer is made; DSND_SCL_PRIORITY or above to set the primary format.
int dsnd_set_cooperative_level(dsnd_object* ds, plat_window* window, unsigned level);
// DSND_BCAPS_PRIMARYBUFFER gives the primary buffer (the same one again, with a reference added, if
// it exists). Otherwise a secondary buffer of desc->bytes in desc->format, filled with silence.
int dsnd_create_buffer(dsnd_object* ds, const dsnd_buffer_desc* desc, dsnd_buffer** out);

int dsnd_buffer_add_ref(dsnd_buffer* b);
int dsnd_buffer_release(dsnd_buffer* b); // remaining references; at 0 a secondary stops and is freed
int dsnd_buffer_get_format(dsnd_buffer* b, dsnd_wave_format* format);
// Primary buffer only: the output format. Everything is mixed to its rate and channel count as signed
// 16-bit frames, whatever its bits.
int dsnd_buffer_set_format(dsnd_buffer* b, const dsnd_wave_format* format);
// Gives `bytes` bytes from `offset` for writing: part 1 up to the buffer's end, part 2 the rest from
// its start when the range wraps (null and 0 otherwise; with part2 null only part 1 is locked).
// DSND_LOCK_FROMWRITECURSOR takes the write cursor for the offset, DSND_LOCK_ENTIREBUFFER the whole
// buffer for the size. One lock at a time per buffer; what is written shows when it is unlocked.
int dsnd_buffer_lock(dsnd_buffer* b, std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* bytes1,
                     void** part2, std::uint32_t* bytes2, unsigned flags);
// The pointers the lock gave and the bytes written into each part (at most what was locked).
int dsnd_buffer_unlock(dsnd_buffer* b, void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2);
// Play cursor: the next byte the mixer takes. Write cursor: where writing is safe, 10 ms ahead while
// the buffer plays, the play cursor when it does not. Either pointer may be null.
int dsnd_buffer_get_current_position(dsnd_buffer* b, std::uint32_t* play, std::uint32_t* write);
int dsnd_buffer_set_current_position(dsnd_buffer* b, std::uint32_t offset); // rounded down to a whole frame
// Plays from the play cursor, once or looping. A one-shot buffer stops at its end with its cursor back
// at 0. Playing a buffer that plays already only changes the looping. The primary buffer needs looping.
int dsnd_buffer_play(dsnd_buffer* b, unsigned flags);
int dsnd_buffer_stop(dsnd_buffer* b);                         // the cursor stays where it is
int dsnd_buffer_get_status(dsnd_buffer* b, unsigned* status); // DSND_STATUS_*
// Needs DSND_BCAPS_CTRLVOLUME; DSND_VOLUME_MIN .. DSND_VOLUME_MAX. On the primary buffer it is the
// master volume.
int dsnd_buffer_set_volume(dsnd_buffer* b, std::int32_t volume);
int dsnd_buffer_get_volume(dsnd_buffer* b, std::int32_t* volume);
// Gives a lost buffer back, stopped and silent: its contents must be written again.
int dsnd_buffer_restore(dsnd_buffer* b);

// --- The mixer ---
// Mixes `frames` frames of every playing secondary buffer into `out` (interleaved signed 16-bit at the
// output's channel count, clipped) and advances their cursors. The audio device's callback pulls its
// sound through here. Returns the frames mixed: 0, with `out` untouched, when no device is open.
int dsnd_mix(std::int16_t* out, int frames);
// The output's rate and channel count (the primary format); false when no device is open.
bool dsnd_output_format(std::uint32_t* rate, int* channels);

// --- For tests ---
// While on, dsnd_create opens no audio device: nothing is mixed but what dsnd_mix is asked for.
void dsnd_test_set_manual(bool on);
// Capabilities the next device reports and honours in its primary format (0: all of them).
void dsnd_test_set_caps(unsigned flags);
// Primary formats above this rate are refused with DSND_ERR_BADFORMAT (0: none are).
void dsnd_test_set_max_primary_rate(std::uint32_t rate);
// Marks every secondary buffer lost and stopped, as when another program takes the device.
void dsnd_test_lose_buffers();
