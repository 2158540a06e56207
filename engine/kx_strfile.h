// String files: sections of key=value lines, read through the file layer and rewritten whole.
#pragma once

#include <cstdint>

// Copies the value of key in section into buffer (size bytes, emptied first); returns the characters copied.
// Sections and keys match by prefix and case: [SoundFX] answers Sound, SoundVolume=75 answers Sound.
int kx_io_get_string(const char* section, const char* key, char* buffer, int size, const char* file_name);
// Always stores the decimal value (0 when missing); returns kx_io_get_string's count.
int kx_io_get_int(const char* section, const char* key, std::int32_t* value, const char* file_name);
// 1 when the file was rewritten; 0 leaves the file as it was.
int kx_io_put_string(const char* section, const char* key, const char* value, const char* file_name);
int kx_io_put_int(const char* section, const char* key, std::int32_t value, const char* file_name);
