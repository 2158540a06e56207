// WAV streaming: RIFF chunk reading through the platform's reader and one stream refilled by a 50 ms timer.
#pragma once

#include "dx_sound.h"
#include "win_riff.h"

#include <cstdint>

// Results of the readers beside the platform's own PLAT_RIFF_* codes.
enum : int { KX_WAV_ERR_FORMAT = -100, KX_WAV_ERR_MEMORY = -101 };

// Opens the file (resolved by the file layer) and reads its format: a tracked record of the format
// followed by its extra bytes. On failure *handle and *format are null.
int kx_wav_open(const char* file_name, plat_riff** handle, dsnd_wave_format** format, plat_riff_chunk* riff);
// Finds the "data" chunk inside the RIFF chunk and leaves the position at its first byte.
int kx_wav_seek_data(plat_riff* handle, plat_riff_chunk* data, const plat_riff_chunk* riff);
// Reads at most count bytes and at most what data->size still holds (it is reduced by what was read).
int kx_wav_read_data(plat_riff* handle, std::uint32_t count, void* destination, plat_riff_chunk* data,
                     std::uint32_t* count_out);
int kx_wav_close(plat_riff** handle, dsnd_wave_format** format);
// The whole "data" chunk in a tracked block.
int kx_wav_load(const char* file_name, std::uint32_t* size, dsnd_wave_format** format, std::uint8_t** data);

// Starts the one stream on the sound module's device: 0, or -1 when the file cannot be streamed.
int kx_wav_stream_start(const char* file_name);
// Opens the stream's file and fills a new stream buffer from it; 1 when a stream is prepared.
int kx_wav_stream_fill();
void kx_wav_stream_rewind();
void kx_wav_stream_timer(unsigned id, unsigned msg, std::uintptr_t user, std::uintptr_t reserved1,
                         std::uintptr_t reserved2);
// Stops the timer and the buffer and closes the file.
void kx_wav_stream_stop();

// For tests and callers that wait: the stream has played to its end (the buffer is stopped then).
int kx_wav_stream_finished();
dsnd_buffer* kx_wav_stream_buffer();
std::uint32_t kx_wav_stream_chunk();
