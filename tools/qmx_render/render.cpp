// Renders modules through qmx_mix with the sound module's calling order and parameters.
#include "render.h"

#include "kx_error.h"
#include "kx_io.h"
#include "kx_list.h"
#include "kx_mem.h"
#include "kx_str.h"
#include "qmx.h"

#include <algorithm>
#include <cmath>

namespace qmx_tool {

namespace {

// Loads a module, activates it in slot 0 and pulls PCM out of the mixer block by block. start must
// come before any load and stop after the last one; in between, the loads share g_pool, and each
// call frees its module before it returns. Rendering from a file and from memory meet in
// render_module, while length_ms uses the same play step but asks for the time instead of mixing.
// wav_file needs no mixer and must get the options the samples were rendered with.
kx_module_config g_quiet{0};
kx_io_config g_io{0, nullptr, nullptr, nullptr};
// The directory the file layer is open on; empty means that layer has not been started.
std::string g_dir;
qmx_pool* g_pool = nullptr;

// Deterministic random numbers for the random waveform.
void random_word(std::uint32_t* out)
{
    // start does not reset this state, so a second render in the same process continues the
    // sequence.
    static std::uint32_t state = 0x12345678u;
    state = state * 1103515245u + 12345u;
    *out = state >> 1;
}

std::uint8_t mode_of(const Options& o)
{
    // The clamp keeps the shifted value to 0, 4 or 8, clear of the higher bits.
    const int setting = std::clamp(o.grade, 0, 2);
    // 8-bit WAV data is unsigned, 16-bit signed.
    return std::uint8_t((o.bits == 16 ? QMX_MODE_16BIT | QMX_MODE_SIGNED : 0) | (o.mono ? 0 : QMX_MODE_STEREO) |
                        setting << 2);
}

// The module is in slot 0 even when this returns false, so callers free it through the slot either
// way.
bool play(qmx_module* module, const Options& o, std::uint8_t control)
{
    qmx_set_module_slot(0, module);
    if (qmx_play_slot(0) != 0)
        return false;
    qmx_reset_playback();
    qmx_set_params(std::int32_t(std::int64_t(o.volume) * 0x20000 / 100), std::uint16_t(o.rate), mode_of(o), control, 0,
                   0, 0x100, 0x80);
    return true;
}

bool render_module(qmx_module* module, const Options& o, Rendered& out, std::string& error)
{
    if (!module) {
        error = qmx_load_error();
        return false;
    }
    // Negative seconds mean the whole song, which ends when the mixer clears QMX_RUN. A timed
    // render sets QMX_REPEAT and counts frames only.
    const bool whole_song = o.seconds < 0;
    bool ok = play(module, o, whole_song ? QMX_RUN : QMX_RUN | QMX_REPEAT);
    if (!ok) {
        error = "the song cannot be activated";
    } else {
        // Bytes per frame: 4 for 16-bit stereo, 1 for 8-bit mono.
        const std::uint32_t frame = (o.bits / 8) * (o.mono ? 1 : 2);
        const std::uint32_t block = o.rate / 10; // one block of the game's music ring
        const std::uint64_t wanted = whole_song ? ~std::uint64_t(0) : std::uint64_t(std::llround(o.seconds * o.rate));
        // A song that never ends is cut after an hour.
        const std::uint64_t limit = std::min<std::uint64_t>(wanted, std::uint64_t(o.rate) * 3600);
        std::uint64_t done = 0;
        while (done < limit) {
            if (whole_song) {
                qmx_status status{};
                qmx_get_status(&status);
                if (!(status.control & QMX_RUN))
                    break;
            }
            // Only the last block can be shorter: 0.25 seconds at 44100 is 4410, 4410 and 2205
            // frames. A whole song keeps its last block in full, so it may run on by up to a tenth
            // of a second.
            const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(block, limit - done));
            out.pcm.resize(out.pcm.size() + std::size_t(n) * frame);
            // The pointer is taken after the resize, which may move the buffer. The offset counts
            // from zero, so pcm must be empty on entry.
            qmx_mix(out.pcm.data() + done * frame, n * frame);
            done += n;
        }
        out.frames = std::uint32_t(done);
    }
    qmx_stop();
    qmx_free_module(0, g_pool);
    return ok;
}

} // namespace

bool start(std::string& error)
{
    kx_error_init(&g_quiet);
    kx_list_init(&g_quiet);
    kx_mem_init(&g_quiet);
    kx_str_init(&g_quiet);
    g_pool = qmx_pool_create();
    // A nonzero result from either mixer call means failure; the pool is tested before the format
    // is set.
    if (qmx_init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, random_word) || !g_pool ||
        qmx_set_format(16, 1, 1, 0, 0, 8, 360)) {
        error = "the mixer cannot start";
        return false;
    }
    return true;
}

// Undoes start in reverse order, with the base modules last. The file layer is closed only if
// render_file opened it.
void stop()
{
    qmx_free_buffers();
    qmx_shutdown();
    qmx_pool_release(g_pool);
    g_pool = nullptr;
    if (!g_dir.empty())
        kx_io_shutdown();
    g_dir.clear();
    kx_str_shutdown();
    kx_mem_shutdown();
    kx_list_shutdown();
    kx_error_shutdown();
}

bool render_file(const std::string& dir, const std::string& name, const Options& o, Rendered& out, std::string& error)
{
    if (dir != g_dir) {
        if (!g_dir.empty())
            kx_io_shutdown();
        g_dir = dir;
        // The config points into g_dir's own buffer, so g_dir may change only after
        // kx_io_shutdown, as here and in stop.
        g_io = kx_io_config{0, nullptr, nullptr, g_dir.c_str()};
        kx_io_init(&g_io);
    }
    return render_module(qmx_load_s3m(name.c_str(), 2, g_pool), o, out, error);
}

bool render_memory(const std::vector<std::uint8_t>& module, const Options& o, Rendered& out, std::string& error)
{
    return render_module(qmx_load_s3m_memory(module.data(), module.size(), 2, g_pool), o, out, error);
}

bool length_ms(const std::vector<std::uint8_t>& bytes, std::uint32_t& ms, std::string& error)
{
    qmx_module* module = qmx_load_s3m_memory(bytes.data(), bytes.size(), 2, g_pool);
    if (!module) {
        error = qmx_load_error();
        return false;
    }
    const Options o;
    bool ok = play(module, o, QMX_RUN);
    std::uint32_t frames[2] = {0, 0};
    if (ok)
        qmx_song_time_from(frames);
    else
        error = "the song cannot be activated";
    // The product needs 64 bits: in 32 it would wrap after about 97 seconds at 44100. If play
    // failed, the frame count is still 0 and so is ms.
    ms = std::uint32_t(std::uint64_t(frames[0]) * 1000 / o.rate);
    qmx_stop();
    qmx_free_module(0, g_pool);
    return ok;
}

std::vector<std::uint8_t> wav_file(const Rendered& r, const Options& o)
{
    std::vector<std::uint8_t> out;
    // Writes the low byte first, as WAV requires: 0x1234 in two bytes becomes 34 12.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    // Byte by byte like put: GCC 12 warns of an overflow on the growth path of an inserted list.
    auto tag = [&](const char* text) {
        for (; *text; ++text)
            out.push_back(std::uint8_t(*text));
    };
    const std::uint32_t channels = o.mono ? 1 : 2, align = channels * std::uint32_t(o.bits / 8);
    const std::uint32_t data = std::uint32_t(r.pcm.size());
    tag("RIFF");
    // The 36 bytes are the header after this field. An odd data size adds its padding byte here
    // but not in the data chunk's own size: 1103 bytes give 1140.
    put(36 + data + (data & 1), 4);
    tag("WAVEfmt ");
    put(16, 4);
    put(1, 2);
    put(channels, 2);
    put(o.rate, 4);
    put(o.rate * align, 4);
    put(align, 2);
    put(std::uint32_t(o.bits), 2);
    tag("data");
    put(data, 4);
    out.insert(out.end(), r.pcm.begin(), r.pcm.end());
    if (data & 1)
        out.push_back(0);
    return out;
}

} // namespace qmx_tool
