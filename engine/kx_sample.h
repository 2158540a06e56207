// WAV sound samples: whole files read through the file layer into static buffers of the sound device.
#pragma once

#include "dx_sound.h"
#include "kx_error.h"

#include <cstddef>
#include <cstdint>

enum : int { KX_SAMPLE_NAME = 128, KX_SAMPLE_PLAY_ONCE_SLOTS = 32 };

struct kx_sample {
    char file_name[KX_SAMPLE_NAME];
    dsnd_buffer_desc desc;    // flags 0xE2, the data size, the format below
    dsnd_buffer* buffer;      // null until created
    dsnd_wave_format* format; // points to the next field
    dsnd_wave_format wave;    // extra_size always 0
    std::uint8_t* data;       // the "data" chunk, tracked
    std::uint32_t data_size;
    unsigned timer_id; // the play-once timer, 0 when none
};

// What the samples and the stream need of the sound module, which installs it when it starts. Without it
// no device is ready and failures are recorded under no module.
struct kx_sample_device {
    int (*ready)();
    int (*effects_on)();
    int (*volume)(); // the sound volume 0..100
    int (*module)(); // "Sound" in the error registry
    const kx_module_config* (*report)();
    dsnd_object* (*device)();
};
// The record must live as long as it is installed; null removes it.
void kx_sample_install_device(const kx_sample_device* device);
// The installed record's answers (0 or null without one).
int kx_sample_device_ready();
dsnd_object* kx_sample_device_object();

// The DirectSound volume of a sound volume 0..100, in hundredths of a decibel.
std::int32_t kx_snd_sample_db(int volume);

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
