// DirectSound-like sound: buffers in memory, mixed in software under one lock and pulled by the SDL audio callback.
#include "dx_sound.h"

#include "win_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

// Sound requests go through a device object and its buffers, and every shared field is touched
// under one mutex. Play, stop and volume calls only change a buffer's state; the samples move
// later, when the SDL callback or dsnd_mix asks for frames and mix_locked adds up the playing
// secondaries, applies the primary buffer's gain as master volume and clips to 16 bits. A device
// must be created first, then given a cooperative level, and only then can buffers be made.
// Opening and closing the SDL device happens outside the mutex, because closing waits for a
// callback that takes it.
struct dsnd_buffer {
    int refs = 1;
    dsnd_object* owner = nullptr;
    bool primary = false;
    unsigned flags = 0;
    dsnd_wave_format format{};
    std::vector<std::uint8_t> data;
    std::uint32_t frames = 0; // whole frames in data
    std::uint64_t pos = 0;    // play position in frames, 32.32 fixed point
    bool playing = false, looping = false, lost = false;
    std::int32_t volume = 0;
    std::int32_t gain = 65536; // volume as a 16.16 amplitude factor
    // The one outstanding lock: the caller writes into a copy, taken back by the unlock.
    bool locked = false;
    // Kept so that unlock can check the caller's pointers and sizes against what was really handed
    // out.
    std::uint32_t lock_offset = 0, lock_bytes1 = 0, lock_bytes2 = 0;
    std::vector<std::uint8_t> lock_copy;
};

// The device owns its buffers: its last release deletes them whatever their own counts are. A
// buffer points back through owner but holds no reference on the device.
struct dsnd_object {
    int refs = 1;
    plat_window* window = nullptr;
    unsigned level = 0;
    unsigned caps = 0;
    bool sdl_audio = false;       // SDL's audio subsystem is started for this device (not in manual mode)
    SDL_AudioDeviceID device = 0; // 0 in manual mode
    dsnd_wave_format output{};    // the primary format
    dsnd_wave_format opened{};    // what the SDL device runs at; it follows the primary format once that plays
    dsnd_buffer* primary = nullptr;
    std::vector<dsnd_buffer*> buffers; // secondaries
    std::vector<std::int32_t> acc;     // mixing accumulator, kept between calls
};

namespace {

std::mutex g_lock; // guards every device and buffer, and the globals below
dsnd_object* g_device = nullptr;
// Read once by dsnd_create; a device that is already open keeps the mode it was made in.
bool g_manual = false;
unsigned g_test_caps = 0;
// Unlike the test caps, this limit is read at each primary format change, so it also affects an
// open device.
std::uint32_t g_max_primary_rate = 0;

constexpr unsigned all_caps = DSND_CAPS_PRIMARYMONO | DSND_CAPS_PRIMARYSTEREO | DSND_CAPS_PRIMARY8BIT |
                              DSND_CAPS_PRIMARY16BIT | DSND_CAPS_CONTINUOUSRATE | DSND_CAPS_SECONDARYMONO |
                              DSND_CAPS_SECONDARYSTEREO | DSND_CAPS_SECONDARY8BIT | DSND_CAPS_SECONDARY16BIT;

dsnd_wave_format make_format(std::uint32_t rate, int channels, int bits)
{
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    return {DSND_FORMAT_PCM, static_cast<std::uint16_t>(channels), rate, rate * align,
            align,           static_cast<std::uint16_t>(bits),     0};
}

// Accepts plain PCM whose block_align agrees with its channels and bits: 16-bit stereo must say 4.
// Later code divides by block_align and samples_per_sec, so a format has to pass here before it is
// stored.
bool format_ok(const dsnd_wave_format& f)
{
    return f.format_tag == DSND_FORMAT_PCM && (f.channels == 1 || f.channels == 2) &&
           (f.bits_per_sample == 8 || f.bits_per_sample == 16) && f.block_align == f.channels * f.bits_per_sample / 8 &&
           f.samples_per_sec >= DSND_RATE_MIN && f.samples_per_sec <= DSND_RATE_MAX;
}

// Turns hundredths of a decibel into a 16.16 factor, where 65536 leaves samples unchanged. The
// bottom of the range gives exactly 0, since the formula alone would only approach silence.
std::int32_t gain_of(std::int32_t volume)
{
    if (volume <= DSND_VOLUME_MIN)
        return 0;
    // The division by 2000 is 20 for amplitude decibels times 100 for the units: -2000 gives 65536
    // * 0.1, rounded to 6554.
    return static_cast<std::int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

void fill_silence(dsnd_buffer* b)
{
    // 8-bit samples are unsigned with their middle at 0x80, so zero bytes there would be a full
    // negative level instead of silence.
    std::fill(b->data.begin(), b->data.end(), b->format.bits_per_sample == 8 ? 0x80 : 0x00);
}

// A buffer is usable while its owner is the open device. This reads the buffer itself, so the
// pointer must still refer to an existing one; call it with g_lock held.
bool alive(dsnd_buffer* b) { return b && b->owner && b->owner == g_device; }

// One sample of channel `c` of frame `f`, as signed 16-bit.
int sample_at(const dsnd_buffer* b, std::uint32_t f, int c)
{
    const std::uint8_t* p = b->data.data() + std::size_t(f) * b->format.block_align;
    if (b->format.bits_per_sample == 8)
        return (int(p[c]) - 128) * 256;
    // Puts the little-endian pair together byte by byte, so neither alignment nor the host's byte
    // order matters; the cast then restores the sign.
    return static_cast<std::int16_t>(p[2 * c] | p[2 * c + 1] << 8);
}

// Adds `frames` output frames of one buffer, resampled by linear interpolation, into acc.
void mix_buffer(dsnd_buffer* b, std::int32_t* acc, int frames, int out_channels, std::uint32_t out_rate)
{
    // Source frames per output frame in 32.32 fixed point: 22050 Hz into 44100 Hz gives 0.5, and
    // 88200 Hz gives 2.0.
    const std::uint64_t step = (std::uint64_t(b->format.samples_per_sec) << 32) / out_rate;
    const std::uint64_t end = std::uint64_t(b->frames) << 32;
    const int in_channels = b->format.channels;
    for (int i = 0; i < frames; ++i) {
        const auto f = static_cast<std::uint32_t>(b->pos >> 32);
        const auto frac = static_cast<std::uint32_t>(b->pos);
        std::uint32_t next = f + 1;
        // The last frame has no neighbour after it: a looping buffer blends into its first frame,
        // a one-shot holds its last sample. Reading on would leave the data.
        if (next >= b->frames)
            next = b->looping ? 0 : f;
        int s[2] = {0, 0};
        for (int c = 0; c < in_channels; ++c) {
            const int s0 = sample_at(b, f, c);
            // The product is taken in 64 bits because a 16-bit difference times a 32-bit fraction
            // overflows an int. Between 0 and 1000 at fraction 0x80000000 the result is 500.
            s[c] = frac ? s0 + static_cast<int>((std::int64_t(sample_at(b, next, c) - s0) * frac) >> 32) : s0;
            s[c] = static_cast<int>((std::int64_t(s[c]) * b->gain) >> 16);
        }
        if (in_channels == 1)
            s[1] = s[0];
        if (out_channels == 2) {
            acc[2 * i] += s[0];
            acc[2 * i + 1] += s[1];
        } else {
            // A mono output takes the average of both sides: 1000 and -3000 give -1000. A mono
            // source has equal sides here and keeps its level.
            acc[i] += (s[0] + s[1]) / 2;
        }
        b->pos += step;
        if (b->pos >= end) {
            // A one-shot that ends part-way through the block returns at once; the rest of acc
            // keeps what the other buffers added.
            if (!b->looping) {
                b->playing = false;
                b->pos = 0;
                return;
            }
            // A remainder instead of one subtraction, because a step can be longer than the whole
            // buffer. The fraction survives the wrap, so the pitch of a loop does not drift.
            b->pos %= end;
        }
    }
}

// The mixing follows the device while one is open (manual mode has none).
const dsnd_wave_format& mixing_format(const dsnd_object* ds) { return ds->device ? ds->opened : ds->output; }

// The device runs at another rate or channel count than the primary format asks for.
bool device_behind(const dsnd_object* ds)
{
    return ds->sdl_audio &&
           (ds->opened.samples_per_sec != ds->output.samples_per_sec || ds->opened.channels != ds->output.channels);
}

// The core shared by the callback and dsnd_mix. It expects g_lock to be held and room in out for
// frames times the mixing format's channels.
void mix_locked(dsnd_object* ds, std::int16_t* out, int frames)
{
    const dsnd_wave_format& format = mixing_format(ds);
    const int channels = format.channels;
    const std::size_t n = std::size_t(frames) * channels;
    // The accumulator only grows, so once it has reached the usual block size the audio thread
    // stops allocating here.
    if (ds->acc.size() < n)
        ds->acc.resize(n);
    std::fill_n(ds->acc.begin(), n, 0);
    for (dsnd_buffer* b : ds->buffers)
        if (b->playing && !b->lost && b->frames > 0)
            mix_buffer(b, ds->acc.data(), frames, channels, format.samples_per_sec);
    // The primary's volume counts whether or not the primary is playing; without a primary buffer
    // the factor is 1.0.
    const std::int64_t master = ds->primary ? ds->primary->gain : 65536;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t v = (std::int64_t(ds->acc[i]) * master) >> 16;
        // Clipping comes after the sum and the master volume: two samples of 20000 under a half
        // master gain make 20000, while at full gain their 40000 becomes 32767.
        out[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
    }
}

// Runs on SDL's audio thread. It calls mix_locked and not dsnd_mix, since it already holds g_lock,
// which cannot be taken twice by one thread.
void SDLCALL audio_callback(void*, Uint8* stream, int len)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_device) {
        std::memset(stream, 0, std::size_t(len));
        return;
    }
    // Two bytes a sample: 4096 bytes of stereo are 1024 frames.
    const int frame_bytes = 2 * g_device->opened.channels;
    mix_locked(g_device, reinterpret_cast<std::int16_t*>(stream), len / frame_bytes);
}

// Opens the SDL device in the output format; SDL converts to whatever the hardware takes.
SDL_AudioDeviceID open_device(const dsnd_wave_format& f)
{
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(f.samples_per_sec);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(f.channels);
    want.samples = 1024;
    want.callback = audio_callback;
    SDL_AudioSpec have{};
    // No format changes are allowed, so the callback can rely on the rate, channels and 16-bit
    // samples it asked for. An id of 0 means failure.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id != 0)
        SDL_PauseAudioDevice(id, 0);
    return id;
}

// Reopens the device in the primary format, or back in its old one when that fails. Closing waits for a
// running callback, which takes the lock: called without it.
int reopen_device(dsnd_object* ds)
{
    SDL_AudioDeviceID device;
    dsnd_wave_format want, old;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        device = ds->device;
        want = ds->output;
        old = ds->opened;
    }
    if (device != 0)
        SDL_CloseAudioDevice(device);
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Both fields change before the device opens, because the new callback can run before its
        // id is stored and must already find the new frame layout. With device at 0, mixing_format
        // uses output.
        ds->device = 0;
        ds->opened = want;
    }
    SDL_AudioDeviceID id = open_device(want);
    int result = DSND_OK;
    if (id == 0) {
        {
            std::lock_guard<std::mutex> hold(g_lock);
            // The primary format goes back too, so device_behind sees no difference and later
            // calls do not keep retrying the refused format.
            ds->output = ds->opened = old;
        }
        id = open_device(old);
        result = DSND_ERR_BADFORMAT;
    }
    std::lock_guard<std::mutex> hold(g_lock);
    ds->device = id;
    return result;
}

// Unlinks the buffer from its device before deleting it, so the mixer cannot meet a dangling
// pointer. Needs g_lock.
void free_buffer(dsnd_buffer* b)
{
    if (dsnd_object* ds = b->owner) {
        if (ds->primary == b)
            ds->primary = nullptr;
        std::erase(ds->buffers, b);
    }
    delete b;
}

std::uint32_t write_cursor(const dsnd_buffer* b)
{
    const auto f = static_cast<std::uint32_t>(b->pos >> 32);
    if (!b->playing || b->frames == 0)
        return f * b->format.block_align;
    // 10 ms in frames, 441 at 44100 Hz.
    const std::uint32_t lead = std::max<std::uint32_t>(1, b->format.samples_per_sec / 100);
    // Wraps in whole frames before turning to bytes: frame 44099 of 44100 plus 441 gives frame
    // 440.
    return static_cast<std::uint32_t>((std::uint64_t(f) + lead) % b->frames) * b->format.block_align;
}

} // namespace

// Opens the single device. On any failure the caller's pointer is null, nothing stays published in
// g_device, and SDL's audio subsystem is not left started.
int dsnd_create(dsnd_object** out)
{
    if (!out)
        return DSND_ERR_INVALIDPARAM;
    *out = nullptr;
    bool manual;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_device)
            return DSND_ERR_ALLOCATED;
        manual = g_manual;
    }
    auto* ds = new (std::nothrow) dsnd_object;
    if (!ds)
        return DSND_ERR_OUTOFMEMORY;
    ds->caps = g_test_caps ? g_test_caps : all_caps;
    ds->output = ds->opened = make_format(44100, 2, 16);
    if (!manual) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            delete ds;
            return DSND_ERR_NODRIVER;
        }
    }
    {
        // Published before the SDL device opens, so the first callbacks already have a device to
        // mix from.
        std::lock_guard<std::mutex> hold(g_lock);
        g_device = ds;
    }
    if (!manual) {
        ds->device = open_device(ds->output);
        if (ds->device == 0) {
            {
                // Withdrawn under the lock before the object is deleted.
                std::lock_guard<std::mutex> hold(g_lock);
                g_device = nullptr;
            }
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            delete ds;
            return DSND_ERR_NODRIVER;
        }
    }
    ds->sdl_audio = !manual;
    *out = ds;
    return DSND_OK;
}

int dsnd_add_ref(dsnd_object* ds)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // The pointer is only compared, not followed, before it is known to be the open device; the
    // other device calls do the same.
    if (!ds || ds != g_device)
        return 0;
    return ++ds->refs;
}

// Dropping the last reference takes the device down in a fixed order: unpublish it, stop SDL, then
// free the buffers the callback might have been reading.
int dsnd_release(dsnd_object* ds)
{
    SDL_AudioDeviceID device;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (!ds || ds != g_device)
            return 0;
        if (--ds->refs > 0)
            return ds->refs;
        g_device = nullptr; // from here on the callback mixes silence
        device = ds->device;
    }
    // Done without g_lock: the callback being waited for needs that lock, and holding it here
    // would deadlock.
    if (device != 0)
        SDL_CloseAudioDevice(device); // waits for a callback that is running
    if (ds->sdl_audio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Deletes directly, since free_buffer erases from the very list this loop walks.
    for (dsnd_buffer* b : ds->buffers)
        delete b;
    delete ds->primary;
    delete ds;
    return 0;
}

int dsnd_get_caps(dsnd_object* ds, dsnd_caps* caps)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!ds || ds != g_device || !caps)
        return DSND_ERR_INVALIDPARAM;
    *caps = {ds->caps, DSND_RATE_MIN, DSND_RATE_MAX, 1};
    return DSND_OK;
}

int dsnd_set_cooperative_level(dsnd_object* ds, plat_window* window, unsigned level)
{
    // The window is checked before g_lock is taken, so no window code runs under the audio lock.
    if (!window || !plat_is_window(window))
        return DSND_ERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(g_lock);
    if (!ds || ds != g_device || level < DSND_SCL_NORMAL || level > DSND_SCL_WRITEPRIMARY)
        return DSND_ERR_INVALIDPARAM;
    ds->window = window;
    ds->level = level;
    return DSND_OK;
}

int dsnd_create_buffer(dsnd_object* ds, const dsnd_buffer_desc* desc, dsnd_buffer** out)
{
    if (!out)
        return DSND_ERR_INVALIDPARAM;
    *out = nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    if (!ds || ds != g_device || !desc)
        return DSND_ERR_INVALIDPARAM;
    // Level 0 is the state before dsnd_set_cooperative_level has succeeded.
    if (ds->level == 0)
        return DSND_ERR_PRIOLEVELNEEDED;
    if (desc->flags & DSND_BCAPS_PRIMARYBUFFER) {
        // The primary has no memory or format of its own here: its format lives in the device's
        // output and is set by dsnd_buffer_set_format.
        if (desc->bytes != 0 || desc->format)
            return DSND_ERR_INVALIDPARAM;
        if (ds->primary) {
            ++ds->primary->refs;
        } else {
            auto* b = new (std::nothrow) dsnd_buffer;
            if (!b)
                return DSND_ERR_OUTOFMEMORY;
            b->owner = ds;
            b->primary = true;
            b->flags = desc->flags;
            ds->primary = b;
        }
        *out = ds->primary;
        return DSND_OK;
    }
    if (!desc->format || desc->bytes < DSND_BUFFER_MIN_BYTES || desc->bytes > DSND_BUFFER_MAX_BYTES)
        return DSND_ERR_INVALIDPARAM;
    if (!format_ok(*desc->format))
        return DSND_ERR_BADFORMAT;
    if (desc->bytes < desc->format->block_align)
        return DSND_ERR_INVALIDPARAM;
    auto* b = new (std::nothrow) dsnd_buffer;
    if (!b)
        return DSND_ERR_OUTOFMEMORY;
    // Either step may run out of memory. The buffer is linked last, so a failure leaves nothing in
    // the device's list and a plain delete is enough.
    try {
        b->data.resize(desc->bytes);
        ds->buffers.push_back(b);
    } catch (const std::bad_alloc&) {
        delete b;
        return DSND_ERR_OUTOFMEMORY;
    }
    b->owner = ds;
    b->flags = desc->flags;
    b->format = *desc->format;
    // The caller's byte rate is not checked on the way in, so the stored one is computed from the
    // fields that were.
    b->format.avg_bytes_per_sec = b->format.samples_per_sec * b->format.block_align;
    b->format.extra_size = 0;
    // An incomplete frame at the end is never played: 10 bytes of 4-byte frames make 2 frames,
    // though all 10 bytes can still be locked.
    b->frames = desc->bytes / b->format.block_align;
    fill_silence(b);
    *out = b;
    return DSND_OK;
}

int dsnd_buffer_add_ref(dsnd_buffer* b)
{
    std::lock_guard<std::mutex> hold(g_lock);
    return alive(b) ? ++b->refs : 0;
}

int dsnd_buffer_release(dsnd_buffer* b)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!alive(b))
        return 0;
    if (--b->refs > 0)
        return b->refs;
    free_buffer(b);
    return 0;
}

int dsnd_buffer_get_format(dsnd_buffer* b, dsnd_wave_format* format)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!alive(b) || !format)
        return DSND_ERR_INVALIDPARAM;
    *format = b->primary ? b->owner->output : b->format;
    return DSND_OK;
}

int dsnd_buffer_set_format(dsnd_buffer* b, const dsnd_wave_format* format)
{
    dsnd_object* ds;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (!alive(b) || !format)
            return DSND_ERR_INVALIDPARAM;
        if (!b->primary)
            return DSND_ERR_INVALIDCALL;
        ds = b->owner;
        if (ds->level < DSND_SCL_PRIORITY)
            return DSND_ERR_PRIOLEVELNEEDED;
        // What the device must be able to do for this format; 16-bit stereo needs both the stereo
        // and the 16-bit flag. Odd channel counts or sizes land on the mono and 8-bit side, and
        // format_ok refuses them below.
        const unsigned need = (format->channels == 2 ? DSND_CAPS_PRIMARYSTEREO : DSND_CAPS_PRIMARYMONO) |
                              (format->bits_per_sample == 16 ? DSND_CAPS_PRIMARY16BIT : DSND_CAPS_PRIMARY8BIT);
        if (!format_ok(*format) || (ds->caps & need) != need ||
            (g_max_primary_rate && format->samples_per_sec > g_max_primary_rate))
            return DSND_ERR_BADFORMAT;
        ds->output = make_format(format->samples_per_sec, format->channels, format->bits_per_sample);
        // Until the primary plays the device stays as it is: a probe of formats reopens nothing (each reopen
        // waits out the device's running buffer).
        if (!b->playing || !device_behind(ds))
            return DSND_OK;
    }
    return reopen_device(ds);
}

int dsnd_buffer_lock(dsnd_buffer* b, std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* bytes1,
                     void** part2, std::uint32_t* bytes2, unsigned flags)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!alive(b) || !part1 || !bytes1)
        return DSND_ERR_INVALIDPARAM;
    if (b->primary || b->locked)
        return DSND_ERR_INVALIDCALL;
    if (b->lost)
        return DSND_ERR_BUFFERLOST;
    const auto size = static_cast<std::uint32_t>(b->data.size());
    // The flags replace the arguments before the range check, so with them the passed offset or
    // size is ignored.
    if (flags & DSND_LOCK_FROMWRITECURSOR)
        offset = write_cursor(b);
    if (flags & DSND_LOCK_ENTIREBUFFER)
        bytes = size;
    if (offset >= size || bytes == 0 || bytes > size)
        return DSND_ERR_INVALIDPARAM;
    // For 200 bytes at offset 900 of 1000, part 1 gets the 100 up to the end and part 2 the other
    // 100 from the start.
    const std::uint32_t n1 = std::min(bytes, size - offset);
    const std::uint32_t n2 = part2 ? bytes - n1 : 0;
    try {
        b->lock_copy.resize(std::size_t(n1) + n2);
    } catch (const std::bad_alloc&) {
        return DSND_ERR_OUTOFMEMORY;
    }
    // The copy starts with the present contents, so a caller can read the range back or change
    // only some of it.
    std::memcpy(b->lock_copy.data(), b->data.data() + offset, n1);
    if (n2)
        std::memcpy(b->lock_copy.data() + n1, b->data.data(), n2);
    b->locked = true;
    b->lock_offset = offset;
    b->lock_bytes1 = n1;
    b->lock_bytes2 = n2;
    *part1 = b->lock_copy.data();
    *bytes1 = n1;
    if (part2)
        *part2 = n2 ? b->lock_copy.data() + n1 : nullptr;
    if (bytes2)
        *bytes2 = n2;
    return DSND_OK;
}

int dsnd_buffer_unlock(dsnd_buffer* b, void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!alive(b))
        return DSND_ERR_INVALIDPARAM;
    if (!b->locked)
        return DSND_ERR_INVALIDCALL;
    std::uint8_t* copy = b->lock_copy.data();
    // Each refusal leaves the lock in place, and the caller can unlock again with the right
    // values.
    if (part1 != copy || bytes1 > b->lock_bytes1)
        return DSND_ERR_INVALIDPARAM;
    // A null part 2 is fine even when one was locked, as long as no bytes are claimed for it; that
    // part then stays unchanged.
    if (part2 ? (b->lock_bytes2 == 0 || part2 != copy + b->lock_bytes1 || bytes2 > b->lock_bytes2) : bytes2 != 0)
        return DSND_ERR_INVALIDPARAM;
    std::memcpy(b->data.data() + b->lock_offset, copy, bytes1);
    if (part2)
        std::memcpy(b->data.data(), copy + b->lock_bytes1, bytes2);
    b->locked = false;
    // Swapping with an empty vector really frees the memory, where clear would keep it. The
    // pointers given by the lock end here.
    std::vector<std::uint8_t>().swap(b->lock_copy);
    return DSND_OK;
}

int dsnd_buffer_get_current_position(dsnd_buffer* b, std::uint32_t* play, std::uint32_t* write)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!alive(b))
        return DSND_ERR_INVALIDPARAM;
    if (b->primary) { // the primary buffer is the device itself: no cursor of its own
        if (play)
            *play = 0;
        if (write)
            *write = 0;
        return DSND_OK;
    }
    if (play)
        *play = static_cast<std::uint32_t>(b->pos >> 32) * b->format.block_align;
    if (write)
        *write = write_cursor(b);
    return DSND_OK;
}

int dsnd_buffer_set_current_position(dsnd_buffer* b, std::uint32_t offset)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!alive(b))
        return DSND_ERR_INVALIDPARAM;
    if (b->primary)
        return DSND_ERR_INVALIDCALL;
    // Compared in whole frames, so an offset inside an incomplete last frame is refused as well.
    if (offset / b->format.block_align >= b->frames)
        return DSND_ERR_INVALIDPARAM;
    b->pos = std::uint64_t(offset / b->format.block_align) << 32;
    return DSND_OK;
}

int dsnd_buffer_play(dsnd_buffer* b, unsigned flags)
{
    dsnd_object* follow = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (!alive(b))
            return DSND_ERR_INVALIDPARAM;
        if (b->primary && !(flags & DSND_PLAY_LOOPING))
            return DSND_ERR_INVALIDPARAM;
        if (b->lost)
            return DSND_ERR_BUFFERLOST;
        b->playing = true;
        b->looping = (flags & DSND_PLAY_LOOPING) != 0;
        if (b->primary && device_behind(b->owner))
            follow = b->owner;
    }
    // Called after the lock is released, as reopen_device takes it itself. Its result is not
    // passed on: if the format is refused, the old one returns and play still succeeds.
    if (follow) // the device takes the primary format it was given while stopped
        reopen_device(follow);
    return DSND_OK;
}

int dsnd_buffer_stop(dsnd_buffer* b)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!alive(b))
        return DSND_ERR_INVALIDPARAM;
    b->playing = false;
    return DSND_OK;
}

int dsnd_buffer_get_status(dsnd_buffer* b, unsigned* status)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!alive(b) || !status)
        return DSND_ERR_INVALIDPARAM;
    *status = (b->playing ? DSND_STATUS_PLAYING : 0u) | (b->playing && b->looping ? DSND_STATUS_LOOPING : 0u) |
              (b->lost ? DSND_STATUS_BUFFERLOST : 0u);
    return DSND_OK;
}

int dsnd_buffer_set_volume(dsnd_buffer* b, std::int32_t volume)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!alive(b))
        return DSND_ERR_INVALIDPARAM;
    if (!(b->flags & DSND_BCAPS_CTRLVOLUME))
        return DSND_ERR_CONTROLUNAVAIL;
    if (volume < DSND_VOLUME_MIN || volume > DSND_VOLUME_MAX)
        return DSND_ERR_INVALIDPARAM;
    b->volume = volume;
    b->gain = gain_of(volume);
    return DSND_OK;
}

int dsnd_buffer_get_volume(dsnd_buffer* b, std::int32_t* volume)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!alive(b) || !volume)
        return DSND_ERR_INVALIDPARAM;
    if (!(b->flags & DSND_BCAPS_CTRLVOLUME))
        return DSND_ERR_CONTROLUNAVAIL;
    *volume = b->volume;
    return DSND_OK;
}

int dsnd_buffer_restore(dsnd_buffer* b)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!alive(b))
        return DSND_ERR_INVALIDPARAM;
    if (b->lost) {
        b->lost = false;
        b->playing = false;
        // The cursor is not reset; only the contents and the playing state are.
        fill_silence(b);
    }
    return DSND_OK;
}

// Advances the same cursors as the callback, so frames taken here are not heard again from an open
// device.
int dsnd_mix(std::int16_t* out, int frames)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_device || !out || frames <= 0)
        return 0;
    mix_locked(g_device, out, frames);
    return frames;
}

bool dsnd_output_format(std::uint32_t* rate, int* channels)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_device)
        return false;
    if (rate)
        *rate = mixing_format(g_device).samples_per_sec;
    if (channels)
        *channels = mixing_format(g_device).channels;
    return true;
}

void dsnd_test_set_manual(bool on)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_manual = on;
}

void dsnd_test_set_caps(unsigned flags)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_test_caps = flags;
}

void dsnd_test_set_max_primary_rate(std::uint32_t rate)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_max_primary_rate = rate;
}

void dsnd_test_lose_buffers()
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_device)
        return;
    // The primary is not in this list and so is never marked lost.
    for (dsnd_buffer* b : g_device->buffers) {
        b->lost = true;
        b->playing = false;
    }
}
