// WAV sound samples: whole files read through the file layer into static buffers of the sound device.
#pragma once

#include "dx_sound.h"

#include <cstddef>
#include <cstdint>

enum : int { KX_SAMPLE_NAME = 128, KX_SAMPLE_PLAY_ONCE_SLOTS = 32 };

struct kx_sample {
    char file_name[KX_SAMPLE_NAME];
    dsnd_buffer_desc desc;   // flags 0xE2, the data size, the format below
    dsnd_buffer* buffer;     // null until created
    dsnd_wave_format* format; // points to the next field
    dsnd_wave_format wave;   // extra_size always 0
    std::uint8_t* data;      // the "data" chunk, tracked
    std::uint32_t data_size;
    unsigned timer_id;       // the play-once timer, 0 when none
};

kx_sample* kx_snd_load_sample(const char* file_name);
int kx_snd_create_sample_buffer(kx_sample* sample);
// Reads the sample's file (its file_name) into its format and data; 1 or 0 with the error recorded.
int kx_wav_read(kx_sample* sample);
// The same from a whole WAV file held in memory (the data is copied into a tracked block).
int kx_wav_parse(kx_sample* sample, const std::uint8_t* data, std::size_t size);
int kx_snd_play_sample(kx_sample* sample, int loop);
int kx_snd_stop_sample(kx_sample* sample);
int kx_snd_free_sample(kx_sample* sample);
int kx_snd_set_sample_volume(kx_sample* sample, std::int32_t volume);
int kx_snd_sample_playing(kx_sample* sample);

// Loads and plays a sample once; its timer frees it when it has finished. 0 when that is arranged.
int kx_snd_play_once(const char* file_name);
void kx_snd_play_once_timer(unsigned timer_id, unsigned msg, std::uintptr_t user, std::uintptr_t reserved1,
                            std::uintptr_t reserved2);
// Stops the play-once timers and frees their samples (the sound module's shutdown calls it).
void kx_snd_free_play_once();
// Samples waiting in the play-once table.
int kx_snd_play_once_count();
