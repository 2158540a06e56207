// Fixed-capacity engine texts (at most 127 characters) and value conversions.
#pragma once

#include "kx_error.h"

#include <cstddef>
#include <cstdint>

// A kx_str is a tracked 129-byte buffer; it is used as a plain text wherever one is read.
using kx_str = char;
enum { KX_STR_MAX = 127, KX_STR_SIZE = 129 };

int kx_str_init(const kx_module_config* config);
int kx_str_shutdown();

int kx_str_create(kx_str** out);
int kx_str_destroy(kx_str* text);
// 0 with error 1 (dest unchanged) when the result would pass 127 characters.
int kx_str_copy(kx_str* dest, const char* source);
int kx_str_cat(kx_str* dest, const char* source);
int kx_str_find(const char* text, const char* part);
int kx_str_length(const char* text);
void kx_str_upper(char* text);
void kx_str_lower(char* text);
void kx_str_trim(char* text);
void kx_str_replace_char(char* text, char from, char to);
void kx_str_print(const char* text);
void kx_str_print_line(const char* text);

// Each writes its value into buffer, of capacity bytes, cut to fit; the result is buffer.
char* kx_str_from_short(char* buffer, std::size_t capacity, std::int16_t value);
char* kx_str_from_ushort(char* buffer, std::size_t capacity, std::uint16_t value);
char* kx_str_from_int(char* buffer, std::size_t capacity, std::int32_t value);
char* kx_str_from_uint(char* buffer, std::size_t capacity, std::uint32_t value);
char* kx_str_from_long(char* buffer, std::size_t capacity, std::int32_t value);
char* kx_str_from_ulong(char* buffer, std::size_t capacity, std::uint32_t value);
char* kx_str_from_float(char* buffer, std::size_t capacity, float value);
char* kx_str_from_double(char* buffer, std::size_t capacity, double value);
char* kx_str_from_char(char* buffer, std::size_t capacity, std::int8_t value);
char* kx_str_from_uchar(char* buffer, std::size_t capacity, std::uint8_t value);

// Leading white space, an optional sign, decimal digits up to the first non-digit; no digits give 0.
// Values beyond the 32-bit range stop at its ends.
std::int32_t kx_str_to_long(const char* text);
std::int32_t kx_str_to_int(const char* text);
float kx_str_to_float(const char* text);
double kx_str_to_double(const char* text);
