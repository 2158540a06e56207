// The music mixer as the sound module drives it: the mixer's calls and the host callbacks the engine
// gives it (its tracked allocator, a debug box and random numbers).
#pragma once

#include "kx_snd.h"

#include <cstdint>

extern const kx_snd_mixer kx_snd_qmx_mixer;

void qmx_init_host();
void qmx_host_alloc(std::uint32_t size, void** out1, void** out2);
void qmx_host_debug(std::int32_t value);
void qmx_host_free(void* pointer);
void qmx_host_random(std::uint32_t* out);
