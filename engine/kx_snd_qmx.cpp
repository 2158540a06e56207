// The sound module's music mixer: the mixer's operations in the table the module calls, and the host
// callbacks on the engine's allocator, message box and random numbers.
#include "kx_snd_qmx.h"

#include "kx_mem.h"
#include "kx_msgbox.h"
#include "qmx.h"

#include <cstdio>
#include <random>

// Both outputs receive the same block, so it goes back once, whichever of the two pointers is
// handed to qmx_host_free. An output that is null is skipped.
void qmx_host_alloc(std::uint32_t size, void** out1, void** out2)
{
    void* p = kx_mem_malloc(size);
    if (out1)
        *out1 = p;
    if (out2)
        *out2 = p;
}

void qmx_host_debug(std::int32_t value)
{
    char text[40];
    std::snprintf(text, sizeof text, "Debug value: %d", int(value));
    kx_msgbox(text, "Debug", PLAT_MB_OK);
}

void qmx_host_free(void* pointer) { kx_mem_free(pointer); }

// Three 15-bit numbers as the run-time library gives them, combined into one word.
void qmx_host_random(std::uint32_t* out)
{
    // The fixed seed starts the same sequence in each run of the program; the static engine
    // carries it on from call to call.
    static std::minstd_rand engine(1);
    auto r15 = [] { return std::uint32_t(engine() & 0x7FFF); };
    const std::uint32_t r1 = r15(), r2 = r15(), r3 = r15();
    // r1 and r2 fill bits 0 to 29 and r3 is added over bits 17 to 31; the unsigned sum wraps on
    // overflow. Numbers 1, 2 and 1 give 32768 + 2 + 131072 = 163842.
    if (out)
        *out = (r1 << 15) + r2 + (r3 << 17);
}

void qmx_init_host()
{
    qmx_init(qmx_host_alloc, qmx_host_debug, qmx_host_free, nullptr, nullptr, nullptr, qmx_host_random);
}

namespace {

int pool_release(qmx_pool* pool) { return qmx_pool_release(pool); }
void set_format(int voices, int routes, int unused, int spare1, int spare2, int step_ms, int chunk_frames)
{
    qmx_set_format(std::uint32_t(voices), std::uint32_t(routes), std::uint32_t(unused), std::uint32_t(spare1),
                   std::uint32_t(spare2), std::uint32_t(step_ms), std::uint32_t(chunk_frames));
}
int play_slot(int slot) { return qmx_play_slot(slot); }
void set_params(std::int32_t volume, std::int32_t rate, std::int32_t mode, std::int32_t control, std::int32_t order,
                std::int32_t row, std::int32_t width, std::int32_t balance)
{
    // The all-ones that means unchanged survives the narrowing: -1 becomes 255 in a byte and 65535
    // in a word. A rate must fit in 16 bits, as 44100 does.
    qmx_set_params(volume, std::uint16_t(rate), std::uint8_t(mode), std::uint8_t(control), std::uint16_t(order),
                   std::uint16_t(row), std::uint16_t(width), std::uint16_t(balance));
}
void mix(void* destination, std::uint32_t bytes) { qmx_mix(destination, bytes); }
void shutdown() { qmx_shutdown(); }

} // namespace

// The entries are matched by position to the fields of kx_snd_mixer. Several share the type
// void(), such as stop and shutdown, so the compiler would accept them swapped.
const kx_snd_mixer kx_snd_qmx_mixer{
    qmx_pool_create, pool_release,       qmx_init_host, set_format, qmx_load_s3m, qmx_set_module_slot, qmx_free_module,
    play_slot,       qmx_reset_playback, set_params,    mix,        qmx_stop,     qmx_free_buffers,    shutdown};
