// WAV samples: reading RIFF WAVE files through the file layer, their static buffers, playing and freeing.
#include "kx_sample.h"

#include "kx_bytes.h"
#include "kx_error.h"
#include "kx_io.h"
#include "kx_mem.h"
#include "win_timer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Error codes of the "Sound" table.
enum : int {
    // The numbers are the keys of the message table that kx_snd_init registers for the module, so
    // an entry keeps its number and the gaps at 15, 17 and 18 stay.
    ERR_NULL_SOUND = 3,
    ERR_POSITION = 4,
    ERR_PLAY = 5,
    ERR_STOP = 6,
    ERR_NO_BUFFER = 7,
    ERR_RELEASE = 8,
    ERR_VOLUME = 9,
    ERR_ALLOC = 10,
    ERR_LOAD = 11,
    ERR_UNLOCK = 12,
    ERR_LOCK = 13,
    ERR_CREATE = 14,
    ERR_NO_DEVICE = 16,
    ERR_OPEN = 19,
    ERR_NOT_RIFF = 20,
    ERR_NOT_WAVE = 21,
    ERR_NOT_PCM = 22,
    ERR_DATA = 23,
};

constexpr unsigned k_play_once_period = 200;

// Null until the sound module installs its record. Readers load the pointer once into a local, so
// the null test and the call after it use the same record even if another one is installed in
// between.
std::atomic<const kx_sample_device*> g_device{nullptr};

int device_effects_on()
{
    const kx_sample_device* d = g_device.load();
    return d ? d->effects_on() : 0;
}
int device_volume()
{
    const kx_sample_device* d = g_device.load();
    return d ? d->volume() : 0;
}

// Without an installed record the failure goes to module -1 with no report settings, so loading
// code can fail before the sound module has started.
void fail(int code)
{
    const kx_sample_device* d = g_device.load();
    kx_error_raise(d ? d->module() : -1, code, d ? d->report() : nullptr);
}
void fail_named(int code, const char* name)
{
    kx_error_set_extra(name);
    fail(code);
}

std::mutex g_once_lock;
// A null entry is a free slot. Whoever sets an entry to null under g_once_lock takes over the
// sample and has to finish it, so the timer and kx_snd_free_play_once cannot both free the same
// one.
kx_sample* g_once[KX_SAMPLE_PLAY_ONCE_SLOTS];

// Stops, frees and gives back the period of a sample taken out of the play-once table.
void finish_play_once(kx_sample* sample)
{
    // The timer goes first, so it does not tick on for a sample about to be freed. The period is
    // then given back with the value it was requested with, because the two calls must match.
    plat_timer_kill_event(sample->timer_id);
    plat_timer_end_period(k_play_once_period);
    sample->timer_id = 0;
    kx_snd_stop_sample(sample);
    kx_snd_free_sample(sample);
}

// The RIFF header, the 16 bytes of "fmt " and the "data" chunk that follows it directly.
int parse_wave(kx_sample* sample, kx_byte_reader in)
{
    const char* name = sample->file_name;
    if (!in.tag("RIFF")) {
        fail_named(ERR_NOT_RIFF, name);
        return 0;
    }
    in.skip(4);
    if (!in.tag("WAVE") || !in.tag("fmt ")) {
        fail_named(ERR_NOT_WAVE, name);
        return 0;
    }
    const std::uint32_t fmt_size = in.u32();
    if (in.short_of_data()) {
        fail_named(ERR_NOT_WAVE, name);
        return 0;
    }
    // A format chunk shorter than its 16 bytes would be read across the next chunk's header.
    kx_byte_reader fmt = in.sub(16);
    if (fmt_size < 16 || fmt.short_of_data() || fmt.u16() != DSND_FORMAT_PCM) {
        fail(ERR_NOT_PCM);
        return 0;
    }
    // No sound at all, or more than the file holds, is no sample.
    const std::uint64_t data_at = 20ull + fmt_size + 8;
    in.seek(20 + static_cast<std::size_t>(fmt_size)); // fmt_size < 2^32, so this never wraps
    const bool has_data = in.tag("data");
    const std::uint32_t size = in.u32();
    // With fmt_size 16 the tag is read at 36, the size at 40 and the samples begin at 44, so a
    // file of 1044 bytes can hold at most 1000 of them. The short_of_data test has to come before
    // the subtraction, which would wrap in a file that ends before data_at.
    if (!has_data || in.short_of_data() || size == 0 || size > in.size() - data_at) {
        fail(ERR_DATA);
        return 0;
    }
    // The PCM test has already consumed the format tag, so the fields are read again from the
    // start of the chunk.
    fmt.seek(0);
    sample->wave.format_tag = fmt.u16();
    sample->wave.channels = fmt.u16();
    sample->wave.samples_per_sec = fmt.u32();
    sample->wave.avg_bytes_per_sec = fmt.u32();
    sample->wave.block_align = fmt.u16();
    sample->wave.bits_per_sample = fmt.u16();
    sample->wave.extra_size = 0;
    // Points into the sample itself, so a kx_sample must not be copied or moved as plain bytes.
    sample->format = &sample->wave;
    auto* data = static_cast<std::uint8_t*>(kx_mem_malloc(size));
    if (!data)
        return 0;
    in.bytes(data, size);
    sample->data = data;
    sample->data_size = size;
    return 1;
}

} // namespace

void kx_sample_install_device(const kx_sample_device* device) { g_device = device; }

int kx_sample_device_ready()
{
    const kx_sample_device* d = g_device.load();
    return d ? d->ready() : 0;
}

dsnd_object* kx_sample_device_object()
{
    const kx_sample_device* d = g_device.load();
    return d ? d->device() : nullptr;
}

// Maps the scale to 0 down to -5000: 100 gives 0, 0 gives -5000, and 75 gives 75 / 2 = 37, 37 + 50
// = 87, then 13 * -10000 / 100 = -1300. The integer halving makes 74 and 75 sound the same.
std::int32_t kx_snd_sample_db(int volume)
{
    volume = std::clamp(volume, 0, 100);
    return (100 - (volume / 2 + 50)) * -10000 / 100;
}

int kx_wav_read(kx_sample* sample)
{
    std::size_t size = 0;
    std::uint8_t* data = kx_io_load_file(sample->file_name, &size);
    if (!data) {
        fail_named(ERR_OPEN, sample->file_name);
        return 0;
    }
    const int result = parse_wave(sample, kx_byte_reader(data, size));
    // parse_wave has copied the samples into their own block, so the file image goes whether
    // parsing worked or not.
    kx_mem_free(data);
    return result;
}

int kx_wav_parse(kx_sample* sample, const std::uint8_t* data, std::size_t size)
{
    return parse_wave(sample, kx_byte_reader(data, size));
}

kx_sample* kx_snd_load_sample(const char* file_name)
{
    if (!kx_sample_device_ready())
        return nullptr;
    auto* sample = static_cast<kx_sample*>(kx_mem_malloc(sizeof(kx_sample)));
    if (!sample) {
        fail(ERR_ALLOC);
        return nullptr;
    }
    std::memset(sample, 0, sizeof *sample);
    if (file_name) {
        std::strncpy(sample->file_name, file_name, KX_SAMPLE_NAME - 1);
        sample->file_name[KX_SAMPLE_NAME - 1] = 0;
    }
    sample->format = &sample->wave;
    if (!kx_snd_create_sample_buffer(sample)) {
        kx_mem_free(sample);
        return nullptr;
    }
    return sample;
}

int kx_snd_create_sample_buffer(kx_sample* sample)
{
    if (!sample) {
        fail(ERR_NULL_SOUND);
        return 0;
    }
    if (!kx_wav_read(sample)) {
        fail(ERR_LOAD);
        return 0;
    }
    // Undoes what this function has built but leaves the sample itself to the caller;
    // kx_snd_load_sample then frees it. It returns 0 so that a failing step can return its result
    // directly.
    auto give_up = [&](int code) {
        if (sample->buffer)
            dsnd_buffer_release(sample->buffer);
        sample->buffer = nullptr;
        kx_mem_free(sample->data);
        sample->data = nullptr;
        sample->data_size = 0;
        fail(code);
        return 0;
    };
    sample->desc.flags = DSND_BCAPS_STATIC | DSND_BCAPS_CTRLFREQUENCY | DSND_BCAPS_CTRLPAN | DSND_BCAPS_CTRLVOLUME;
    sample->desc.bytes = sample->data_size;
    sample->desc.format = sample->format;
    dsnd_object* device = kx_sample_device_object();
    if (!device)
        return give_up(ERR_NO_DEVICE);
    if (dsnd_failed(dsnd_create_buffer(device, &sample->desc, &sample->buffer))) {
        // give_up releases any buffer it finds, so a failed creation must leave null here.
        sample->buffer = nullptr;
        return give_up(ERR_CREATE);
    }
    void *part1 = nullptr, *part2 = nullptr;
    std::uint32_t bytes1 = 0, bytes2 = 0;
    if (dsnd_failed(dsnd_buffer_lock(sample->buffer, 0, sample->data_size, &part1, &bytes1, &part2, &bytes2, 0)))
        return give_up(ERR_LOCK);
    std::memcpy(part1, sample->data, bytes1);
    if (part2 && bytes2)
        std::memcpy(part2, sample->data + bytes1, bytes2);
    if (dsnd_failed(dsnd_buffer_unlock(sample->buffer, part1, bytes1, part2, bytes2)))
        return give_up(ERR_UNLOCK);
    dsnd_buffer_set_volume(sample->buffer, kx_snd_sample_db(device_volume()));
    return 1;
}

int kx_snd_play_sample(kx_sample* sample, int loop)
{
    // With effects switched off the call ends before the null tests, so no error is recorded then.
    if (!kx_sample_device_ready() || !device_effects_on())
        return 0;
    if (!sample) {
        fail(ERR_NULL_SOUND);
        return 0;
    }
    if (!sample->buffer) {
        fail(ERR_NO_BUFFER);
        return 0;
    }
    // DirectSound plays on from the current position, so without this a sample that was stopped
    // halfway would resume there.
    if (dsnd_failed(dsnd_buffer_set_current_position(sample->buffer, 0))) {
        fail(ERR_POSITION);
        return 0;
    }
    // Set again at each play, so a volume changed since the sample was loaded is heard from its
    // next start.
    dsnd_buffer_set_volume(sample->buffer, kx_snd_sample_db(device_volume()));
    if (dsnd_failed(dsnd_buffer_play(sample->buffer, loop ? unsigned(DSND_PLAY_LOOPING) : 0u))) {
        fail(ERR_PLAY);
        return 0;
    }
    return 1;
}

int kx_snd_stop_sample(kx_sample* sample)
{
    if (!sample) {
        fail(ERR_NULL_SOUND);
        return 0;
    }
    if (!sample->buffer) {
        fail(ERR_NO_BUFFER);
        return 0;
    }
    if (dsnd_failed(dsnd_buffer_stop(sample->buffer))) {
        fail(ERR_STOP);
        return 0;
    }
    return 1;
}

int kx_snd_free_sample(kx_sample* sample)
{
    if (!sample) {
        fail(ERR_NULL_SOUND);
        return 0;
    }
    kx_mem_free(sample->data);
    // The remaining reference count is kept in a local because the sample is gone by the time it
    // is tested. The caller must drop its pointer on either result.
    const int left = sample->buffer ? dsnd_buffer_release(sample->buffer) : 0;
    kx_mem_free(sample);
    if (left != 0) {
        fail(ERR_RELEASE);
        return 0;
    }
    return 1;
}

int kx_snd_set_sample_volume(kx_sample* sample, std::int32_t volume)
{
    if (!kx_sample_device_ready())
        return 0;
    if (!sample) {
        fail(ERR_NULL_SOUND);
        return 0;
    }
    if (!sample->buffer) {
        fail(ERR_NO_BUFFER);
        return 0;
    }
    if (dsnd_failed(dsnd_buffer_set_volume(sample->buffer, volume))) {
        fail(ERR_VOLUME);
        return 0;
    }
    return 1;
}

int kx_snd_sample_playing(kx_sample* sample)
{
    if (!kx_sample_device_ready())
        return 0;
    if (!sample) {
        fail(ERR_NULL_SOUND);
        return 0;
    }
    if (!sample->buffer) {
        fail(ERR_NO_BUFFER);
        return 0;
    }
    unsigned status = 0;
    // An unreadable status counts as not playing, so the play-once timer frees such a sample
    // instead of keeping it.
    if (dsnd_failed(dsnd_buffer_get_status(sample->buffer, &status)))
        return 0;
    return status == DSND_STATUS_PLAYING ? 1 : 0;
}

int kx_snd_play_once(const char* file_name)
{
    kx_sample* sample = kx_snd_load_sample(file_name);
    if (!sample)
        return 1;
    // The result is not needed: if the sample does not start, for example with effects switched
    // off, the first timer tick finds it silent and frees it.
    kx_snd_play_sample(sample, 0);
    int slot = -1;
    {
        std::lock_guard hold(g_once_lock);
        for (int i = 0; i < KX_SAMPLE_PLAY_ONCE_SLOTS && slot < 0; ++i)
            if (!g_once[i])
                slot = i;
    }
    if (slot < 0)
        return 1;
    if (plat_timer_begin_period(k_play_once_period) != PLAT_TIMERR_NOERROR) {
        kx_snd_free_sample(sample);
        return 1;
    }
    // The entry is taken before the timer runs, so its first tick finds the sample.
    std::lock_guard hold(g_once_lock);
    g_once[slot] = sample;
    const unsigned id = plat_timer_set_event(k_play_once_period, 10, kx_snd_play_once_timer, 0, PLAT_TIME_PERIODIC);
    if (id == 0) {
        g_once[slot] = nullptr;
        plat_timer_end_period(k_play_once_period);
        return 1;
    }
    // Stored while the lock is still held. A tick that comes early waits in kx_snd_play_once_timer
    // and then finds the entry by this id.
    sample->timer_id = id;
    return 0;
}

void kx_snd_play_once_timer(unsigned timer_id, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t)
{
    kx_sample* done = nullptr;
    {
        std::lock_guard hold(g_once_lock);
        for (auto& entry : g_once) {
            if (entry && entry->timer_id == timer_id) {
                if (!kx_snd_sample_playing(entry)) {
                    done = entry;
                    entry = nullptr;
                }
                break;
            }
        }
    }
    // The tracker and the sound layer are locked, so the sample is freed here on the timer's thread.
    if (done)
        finish_play_once(done);
}

void kx_snd_free_play_once()
{
    kx_sample* taken[KX_SAMPLE_PLAY_ONCE_SLOTS] = {};
    {
        std::lock_guard hold(g_once_lock);
        for (int i = 0; i < KX_SAMPLE_PLAY_ONCE_SLOTS; ++i) {
            taken[i] = g_once[i];
            g_once[i] = nullptr;
        }
    }
    for (kx_sample* sample : taken)
        if (sample)
            finish_play_once(sample);
}

// A sample that has fallen silent is still counted until its next timer tick takes it out.
int kx_snd_play_once_count()
{
    std::lock_guard hold(g_once_lock);
    int count = 0;
    for (kx_sample* sample : g_once)
        count += sample != nullptr;
    return count;
}
