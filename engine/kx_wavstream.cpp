// WAV streaming: a file read chunk by chunk into a buffer of a little over a second, ahead of its play cursor.
#include "kx_wavstream.h"

#include "kx_bytes.h"
#include "kx_io.h"
#include "kx_mem.h"
#include "kx_sample.h"
#include "win_timer.h"

#include <cstring>
#include <mutex>

namespace {

// By the header's byte rate a chunk is a fifth of a second (120 % / 6), so about four ticks pass
// for each chunk played, and a skipped or late tick does not starve the buffer.
constexpr unsigned k_period = 50;
constexpr int k_chunks = 6;

// State of the one stream. kx_wav_stream_start and kx_wav_stream_fill set it up before the timer
// exists; from then on the tick, the rewind and the teardown in stop change it under g_busy.
struct stream_state {
    char file_name[260];
    dsnd_wave_format* format;
    plat_riff* file;
    // Its size counts down as kx_wav_read_data reads, so it holds the bytes still unread, not the
    // chunk's full length.
    plat_riff_chunk data;
    // Kept after opening because a rewind searches for the data chunk again from here.
    plat_riff_chunk riff;
    dsnd_buffer* buffer;
    std::uint32_t size;
    std::uint32_t chunk;
    // Where the next chunk goes. It stays a multiple of chunk, and size is k_chunks of them, so it
    // wraps exactly to 0.
    std::uint32_t write_pos;
    std::uint32_t last_play;
    bool end_of_data;
    // Means something only once end_of_data is set: the silent chunks still to write before the
    // buffer is stopped.
    int chunks_left;
    bool finished;
    unsigned timer;
    bool started;
    bool timer_running;
};

stream_state g_stream{};
// Held by a tick while it runs; a tick that finds it taken returns at once.
std::mutex g_busy;

// Silence depends on the sample format: 8-bit PCM is unsigned with its middle at 0x80, 16-bit is
// signed around 0.
void fill_silence(void* part, std::uint32_t bytes)
{
    const int bits = g_stream.format ? g_stream.format->bits_per_sample : 0;
    if (bits == 8)
        std::memset(part, 0x80, bytes);
    else if (bits == 16)
        std::memset(part, 0, bytes);
}

// Fills one locked part from the file; at the end of the data the rest becomes silence. `at` is the
// part's offset in the buffer, for counting the chunks still to play.
void fill_part(void* part, std::uint32_t bytes, std::uint32_t at, std::uint32_t play)
{
    if (!part || bytes == 0)
        return;
    // Once a first part has met the end of the data, the second part of the same lock comes here
    // and is silenced whole.
    if (g_stream.end_of_data || g_stream.finished) {
        fill_silence(part, bytes);
        return;
    }
    std::uint32_t got = 0;
    kx_wav_read_data(g_stream.file, bytes, part, &g_stream.data, &got);
    // A failed read leaves got at 0, so it ends the stream the same way as running out of data.
    if (got < bytes) {
        fill_silence(static_cast<std::uint8_t*>(part) + got, bytes - got);
        g_stream.end_of_data = true;
        // The chunks up to the end of the data, and one more so the stop comes after the last sound.
        const std::uint32_t end = (at + got) % g_stream.size;
        // Bytes from the play cursor forward to the end of the data, around the ring. With size
        // 6000, at 2000, got 400 and play 3500, end is 2400 and the distance 2400 + 6000 - 3500 =
        // 4900.
        std::uint32_t distance = end >= play ? end - play : end + g_stream.size - play;
        // With no data at all, got and at are both 0, the distance stays 0 and chunks_left becomes
        // 1.
        if (distance == 0 && got + at > 0)
            distance = g_stream.size;
        // Rounded up to whole chunks: a distance of 4900 with chunks of 1000 gives 5, plus 1 makes
        // 6.
        g_stream.chunks_left = int((distance + g_stream.chunk - 1) / g_stream.chunk) + 1;
    }
}

// Fills the whole buffer from the current place in the data.
bool fill_buffer()
{
    void *part1 = nullptr, *part2 = nullptr;
    std::uint32_t bytes1 = 0, bytes2 = 0;
    if (dsnd_failed(dsnd_buffer_lock(g_stream.buffer, 0, 0, &part1, &bytes1, &part2, &bytes2, DSND_LOCK_ENTIREBUFFER)))
        return false;
    // Cleared before fill_part runs, which would otherwise write only silence after a rewind from
    // the end; data shorter than the buffer sets end_of_data again at once.
    g_stream.end_of_data = false;
    g_stream.finished = false;
    g_stream.chunks_left = 0;
    // A lock of the entire buffer from offset 0 does not wrap, so part1 covers all of it.
    fill_part(part1, bytes1, 0, 0);
    dsnd_buffer_unlock(g_stream.buffer, part1, bytes1, part2, bytes2);
    g_stream.write_pos = 0;
    g_stream.last_play = 0;
    return true;
}

void close_file() { kx_wav_close(&g_stream.file, &g_stream.format); }

} // namespace

int kx_wav_open(const char* file_name, plat_riff** handle, dsnd_wave_format** format, plat_riff_chunk* riff)
{
    if (!handle || !format || !riff)
        return PLAT_RIFF_ERR_INVALIDPARAM;
    *handle = nullptr;
    *format = nullptr;
    char path[1024];
    if (!file_name || !kx_io_resolve(file_name, path, sizeof path))
        return PLAT_RIFF_ERR_CANNOTOPEN;
    int result = PLAT_RIFF_OK;
    plat_riff* file = plat_riff_open_file(path, &result);
    if (!file)
        return result ? result : PLAT_RIFF_ERR_CANNOTOPEN;
    // Shared exit for every failure after the file is open: it frees the format if there is one
    // and closes the file. *handle is set only on success, so the caller has nothing to close.
    auto give_up = [&](int code) {
        if (*format)
            kx_mem_free(*format);
        *format = nullptr;
        plat_riff_close(file);
        return code;
    };
    riff->form_type = PLAT_FOURCC_WAVE;
    if ((result = plat_riff_descend(file, riff, nullptr, PLAT_RIFF_FINDRIFF)) != PLAT_RIFF_OK)
        return give_up(result);
    plat_riff_chunk fmt{};
    fmt.id = PLAT_FOURCC_FMT;
    if ((result = plat_riff_descend(file, &fmt, riff, PLAT_RIFF_FINDCHUNK)) != PLAT_RIFF_OK)
        return give_up(result);
    std::uint8_t head[16];
    if (fmt.size < sizeof head || plat_riff_read(file, head, sizeof head) != std::int64_t(sizeof head))
        return give_up(KX_WAV_ERR_FORMAT);
    std::uint16_t extra = 0;
    // Plain PCM needs just the 16 bytes already read and keeps extra at 0. Other formats carry a
    // 16-bit count of extra bytes after them.
    if (kx_get_le16(head) != DSND_FORMAT_PCM) {
        std::uint8_t word[2];
        if (fmt.size < 18 || plat_riff_read(file, word, 2) != 2)
            return give_up(KX_WAV_ERR_FORMAT);
        extra = kx_get_le16(word);
        // The size was checked to be at least 18, so the subtraction cannot wrap. A chunk of 50
        // bytes allows up to 32 extra bytes.
        if (extra > fmt.size - 18)
            return give_up(KX_WAV_ERR_FORMAT);
    }
    *format = static_cast<dsnd_wave_format*>(kx_mem_malloc(sizeof(dsnd_wave_format) + extra));
    if (!*format)
        return give_up(KX_WAV_ERR_MEMORY);
    dsnd_wave_format* f = *format;
    f->format_tag = kx_get_le16(head);
    f->channels = kx_get_le16(head + 2);
    f->samples_per_sec = kx_get_le32(head + 4);
    f->avg_bytes_per_sec = kx_get_le32(head + 8);
    f->block_align = kx_get_le16(head + 12);
    f->bits_per_sample = kx_get_le16(head + 14);
    f->extra_size = extra;
    if (extra && plat_riff_read(file, f + 1, extra) != extra)
        return give_up(KX_WAV_ERR_FORMAT);
    // Leaves the format chunk from wherever reading stopped, skipping bytes that were not read.
    if ((result = plat_riff_ascend(file, &fmt)) != PLAT_RIFF_OK)
        return give_up(result);
    *handle = file;
    return PLAT_RIFF_OK;
}

int kx_wav_seek_data(plat_riff* handle, plat_riff_chunk* data, const plat_riff_chunk* riff)
{
    if (!handle || !data || !riff)
        return PLAT_RIFF_ERR_INVALIDPARAM;
    // The RIFF chunk's data begins with the four-byte form type, and the first subchunk follows
    // it. Seeking there each time lets this be called again to rewind.
    if (plat_riff_seek(handle, std::int64_t(riff->data_offset) + 4, PLAT_RIFF_SEEK_SET) < 0)
        return PLAT_RIFF_ERR_CANNOTSEEK;
    data->id = PLAT_FOURCC_DATA;
    return plat_riff_descend(handle, data, riff, PLAT_RIFF_FINDCHUNK);
}

int kx_wav_read_data(plat_riff* handle, std::uint32_t count, void* destination, plat_riff_chunk* data,
                     std::uint32_t* count_out)
{
    if (count_out)
        *count_out = 0;
    if (!handle || !data || (count && !destination))
        return PLAT_RIFF_ERR_INVALIDPARAM;
    // With 10 bytes left, a request for 64 reads 10 and brings data->size to 0; the next call
    // returns OK with a count of 0. Callers see the end by the count, not by the result.
    if (count > data->size)
        count = data->size;
    if (count == 0)
        return PLAT_RIFF_OK;
    const std::int64_t got = plat_riff_read(handle, destination, count);
    if (got < 0)
        return PLAT_RIFF_ERR_CANNOTREAD;
    data->size -= std::uint32_t(got);
    if (count_out)
        *count_out = std::uint32_t(got);
    return PLAT_RIFF_OK;
}

int kx_wav_close(plat_riff** handle, dsnd_wave_format** format)
{
    // Pointers are nulled after release, so closing twice does no harm, and either argument may be
    // null.
    if (format && *format) {
        kx_mem_free(*format);
        *format = nullptr;
    }
    if (handle && *handle) {
        plat_riff_close(*handle);
        *handle = nullptr;
    }
    return 0;
}

int kx_wav_load(const char* file_name, std::uint32_t* size, dsnd_wave_format** format, std::uint8_t** data)
{
    if (!size || !format || !data)
        return PLAT_RIFF_ERR_INVALIDPARAM;
    *size = 0;
    *data = nullptr;
    plat_riff* file = nullptr;
    plat_riff_chunk riff{}, chunk{};
    int result = kx_wav_open(file_name, &file, format, &riff);
    if (result != PLAT_RIFF_OK)
        return result;
    if ((result = kx_wav_seek_data(file, &chunk, &riff)) != PLAT_RIFF_OK) {
        kx_wav_close(&file, format);
        return result;
    }
    // Taken before reading, since kx_wav_read_data lowers chunk.size.
    const std::uint32_t bytes = chunk.size;
    // An empty data chunk still gets a block of one byte, so a null block can only mean that
    // memory ran out.
    auto* block = static_cast<std::uint8_t*>(kx_mem_malloc(bytes ? bytes : 1));
    if (!block) {
        kx_wav_close(&file, format);
        return KX_WAV_ERR_MEMORY;
    }
    std::uint32_t got = 0;
    result = kx_wav_read_data(file, bytes, block, &chunk, &got);
    if (result != PLAT_RIFF_OK || got != bytes) {
        kx_mem_free(block);
        kx_wav_close(&file, format);
        return result != PLAT_RIFF_OK ? result : PLAT_RIFF_ERR_TRUNCATED;
    }
    // Closes only the file: the format and the block now belong to the caller, who must free both.
    plat_riff_close(file);
    *size = bytes;
    *data = block;
    return PLAT_RIFF_OK;
}

int kx_wav_stream_fill()
{
    if (kx_wav_open(g_stream.file_name, &g_stream.file, &g_stream.format, &g_stream.riff) != PLAT_RIFF_OK)
        return 0;
    const dsnd_wave_format* f = g_stream.format;
    if (f->format_tag != DSND_FORMAT_PCM || kx_wav_seek_data(g_stream.file, &g_stream.data, &g_stream.riff) != 0) {
        close_file();
        return 0;
    }
    // 120 % of a second, six chunks of whole frames.
    const std::uint64_t wanted = std::uint64_t(f->avg_bytes_per_sec) * 120 / 100;
    const std::uint32_t align = f->block_align ? f->block_align : 1;
    // Dividing and multiplying by align drops any partial frame. At 176400 bytes a second with
    // 4-byte frames, wanted is 211680 and a chunk 35280. The product is 64-bit because a large
    // byte rate times 120 overflows 32 bits.
    std::uint64_t chunk = wanted / k_chunks / align * align;
    if (chunk * k_chunks > DSND_BUFFER_MAX_BYTES)
        chunk = DSND_BUFFER_MAX_BYTES / k_chunks / align * align;
    dsnd_object* device = kx_sample_device_object();
    if (chunk == 0 || !device) {
        close_file();
        return 0;
    }
    g_stream.chunk = std::uint32_t(chunk);
    g_stream.size = std::uint32_t(chunk * k_chunks);
    const dsnd_buffer_desc desc{DSND_BCAPS_CTRLFREQUENCY | DSND_BCAPS_CTRLPAN | DSND_BCAPS_CTRLVOLUME, g_stream.size,
                                f};
    if (dsnd_failed(dsnd_create_buffer(device, &desc, &g_stream.buffer))) {
        g_stream.buffer = nullptr;
        close_file();
        return 0;
    }
    if (!fill_buffer()) {
        dsnd_buffer_release(g_stream.buffer);
        g_stream.buffer = nullptr;
        close_file();
        return 0;
    }
    return 1;
}

int kx_wav_stream_start(const char* file_name)
{
    // Must come first: it ends the old timer and clears g_stream, including the file name copied
    // below.
    kx_wav_stream_stop();
    if (!file_name)
        return -1;
    std::strncpy(g_stream.file_name, file_name, sizeof g_stream.file_name - 1);
    g_stream.file_name[sizeof g_stream.file_name - 1] = 0;
    if (!kx_wav_stream_fill())
        return -1;
    g_stream.started = true;
    dsnd_buffer_set_current_position(g_stream.buffer, 0);
    dsnd_buffer_play(g_stream.buffer, DSND_PLAY_LOOPING);
    if (plat_timer_begin_period(k_period) != PLAT_TIMERR_NOERROR) {
        dsnd_buffer_stop(g_stream.buffer);
        return 0;
    }
    g_stream.timer = plat_timer_set_event(k_period, 10, kx_wav_stream_timer, 0, PLAT_TIME_PERIODIC);
    if (g_stream.timer == 0) {
        plat_timer_end_period(k_period);
        dsnd_buffer_stop(g_stream.buffer);
        return 0;
    }
    // Set only when both the period and the event are in place, so stop undoes exactly that pair.
    g_stream.timer_running = true;
    return 0;
}

void kx_wav_stream_rewind()
{
    // Waits for a running tick, and makes later ticks return, so none moves write_pos or reads the
    // file during the refill.
    std::lock_guard hold(g_busy);
    if (!g_stream.file || !g_stream.buffer)
        return;
    if (kx_wav_seek_data(g_stream.file, &g_stream.data, &g_stream.riff) != PLAT_RIFF_OK)
        return;
    fill_buffer();
    dsnd_buffer_set_current_position(g_stream.buffer, 0);
    // Also restarts a stream the tick had stopped at its end; fill_buffer has cleared finished by
    // then.
    if (g_stream.started)
        dsnd_buffer_play(g_stream.buffer, DSND_PLAY_LOOPING);
}

void kx_wav_stream_timer(unsigned, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t)
{
    std::unique_lock hold(g_busy, std::try_to_lock);
    if (!hold.owns_lock() || !g_stream.buffer || g_stream.finished)
        return;
    std::uint32_t play = 0, write = 0;
    if (dsnd_failed(dsnd_buffer_get_current_position(g_stream.buffer, &play, &write)))
        return;
    // Room for one chunk before the play cursor; equal positions mean the buffer is full, not empty.
    const std::uint32_t room = (play + g_stream.size - g_stream.write_pos) % g_stream.size;
    // Tested before the end check below, so the stop also waits until one more chunk has played.
    if (room < g_stream.chunk)
        return;
    if (g_stream.end_of_data && g_stream.chunks_left <= 0) {
        g_stream.finished = true;
        // The buffer still holds played data; looping on would repeat it.
        dsnd_buffer_stop(g_stream.buffer);
        return;
    }
    g_stream.last_play = play;
    void *part1 = nullptr, *part2 = nullptr;
    std::uint32_t bytes1 = 0, bytes2 = 0;
    // On a failed lock write_pos and chunks_left stay as they were, and the next tick tries the
    // same chunk again.
    if (dsnd_failed(
            dsnd_buffer_lock(g_stream.buffer, g_stream.write_pos, g_stream.chunk, &part1, &bytes1, &part2, &bytes2, 0)))
        return;
    if (g_stream.end_of_data) {
        --g_stream.chunks_left;
        fill_silence(part1, bytes1);
        if (part2)
            fill_silence(part2, bytes2);
    } else {
        fill_part(part1, bytes1, g_stream.write_pos, play);
        fill_part(part2, bytes2, 0, play);
    }
    dsnd_buffer_unlock(g_stream.buffer, part1, bytes1, part2, bytes2);
    g_stream.write_pos = (g_stream.write_pos + g_stream.chunk) % g_stream.size;
}

void kx_wav_stream_stop()
{
    // The timer goes before the lock is taken; the lock then waits for a tick still running before
    // the buffer is released.
    if (g_stream.timer_running) {
        plat_timer_kill_event(g_stream.timer);
        plat_timer_end_period(k_period);
    }
    std::lock_guard hold(g_busy);
    if (g_stream.buffer) {
        dsnd_buffer_stop(g_stream.buffer);
        dsnd_buffer_release(g_stream.buffer);
    }
    close_file();
    // A tick arriving after this finds a null buffer and returns. The finished flag is cleared
    // too.
    g_stream = stream_state{};
}

int kx_wav_stream_finished() { return g_stream.finished ? 1 : 0; }
dsnd_buffer* kx_wav_stream_buffer() { return g_stream.buffer; }
std::uint32_t kx_wav_stream_chunk() { return g_stream.chunk; }
