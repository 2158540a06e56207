// Engine texts: tracked 129-byte buffers with a 127-character bound, and the value conversions.
#include "kx_str.h"

#include "kx_mem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Works on zero-terminated texts in place or in buffers the caller supplies, and turns numbers
// into text and back. The text operations first pass their pointers through a shared null check,
// which raises the module's error and makes the caller return early. The value conversions raise
// nothing: a null buffer comes back as null and a null text reads as zero. kx_str_init supplies
// the module number and configuration that raised errors carry, so it belongs before the other
// calls.
int g_module = -1;
const kx_module_config* g_config = nullptr;

void fail(int code) { kx_error_raise(g_module, code, g_config); }

// True means the error has already been raised and the caller must only return its failure value.
bool refused(const void* text, int code = 3)
{
    if (text)
        return false;
    fail(code);
    return true;
}

// Output that does not fit is cut and still terminated: 12345 into 4 bytes gives "123". With a
// capacity of 0 the buffer is left untouched.
template <typename... Args> char* format(char* buffer, std::size_t capacity, const char* pattern, Args... args)
{
    if (buffer && capacity > 0)
        std::snprintf(buffer, capacity, pattern, args...);
    return buffer;
}

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

int kx_str_init(const kx_module_config* config)
{
    g_module = kx_error_register_module("String", &kx_messages_string);
    g_config = config;
    return 1;
}

int kx_str_shutdown() { return 1; }

// The caller owns the new text and gives it back with kx_str_destroy. When memory runs out, *out
// is left null.
int kx_str_create(kx_str** out)
{
    if (refused(out))
        return 0;
    *out = static_cast<kx_str*>(kx_mem_malloc(KX_STR_SIZE));
    if (!*out) {
        fail(0);
        return 0;
    }
    (*out)[0] = 0;
    return 1;
}

int kx_str_destroy(kx_str* text)
{
    if (refused(text, 2))
        return 0;
    kx_mem_free(text);
    return 1;
}

int kx_str_copy(kx_str* dest, const char* source)
{
    if (refused(dest) || refused(source))
        return 0;
    const std::size_t length = std::strlen(source);
    // Checked before anything is written, so a text that is too long leaves dest as it was.
    if (length > KX_STR_MAX) {
        fail(1);
        return 0;
    }
    // memmove allows source to lie inside dest, for instance to drop leading characters.
    std::memmove(dest, source, length + 1);
    return 1;
}

int kx_str_cat(kx_str* dest, const char* source)
{
    if (refused(dest) || refused(source))
        return 0;
    const std::size_t have = std::strlen(dest);
    const std::size_t add = std::strlen(source);
    // The joined length counts: 100 and 27 characters fit, 100 and 28 are refused with dest
    // unchanged.
    if (have + add > KX_STR_MAX) {
        fail(1);
        return 0;
    }
    // Both lengths were measured beforehand, so appending a text to itself works: "ab" becomes
    // "abab".
    std::memmove(dest + have, source, add + 1);
    return 1;
}

// Gives the zero-based offset of the first match; an empty part matches at 0. The result -1 stands
// for both no match and a null argument, but only the latter raises an error.
int kx_str_find(const char* text, const char* part)
{
    if (refused(text) || refused(part))
        return -1;
    const char* found = std::strstr(text, part);
    return found ? static_cast<int>(found - text) : -1;
}

int kx_str_length(const char* text)
{
    if (refused(text))
        return 0;
    return static_cast<int>(std::strlen(text));
}

// Changes the letters a to z only; other bytes, such as accented letters, stay as they are.
void kx_str_upper(char* text)
{
    if (refused(text))
        return;
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 'a' + 'A');
}

void kx_str_lower(char* text)
{
    if (refused(text))
        return;
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z')
            *text = static_cast<char>(*text - 'A' + 'a');
}

// Strips spaces only, not tabs. " ab " is first cut to " ab" and then moved down to "ab".
void kx_str_trim(char* text)
{
    if (refused(text))
        return;
    std::size_t end = std::strlen(text);
    // Stops at one character, so a text of blanks shrinks to a single space here, which the
    // leading pass then removes.
    while (end > 1 && text[end - 1] == ' ')
        --end;
    text[end] = 0;
    std::size_t start = 0;
    while (text[start] == ' ')
        ++start;
    std::memmove(text, text + start, std::strlen(text + start) + 1);
}

// With to as 0 the loop still runs on to the old end, so "a,b,c" split at commas becomes three
// terminated pieces in one buffer.
void kx_str_replace_char(char* text, char from, char to)
{
    if (refused(text))
        return;
    for (; *text; ++text)
        if (*text == from)
            *text = to;
}

void kx_str_print(const char* text)
{
    // Printed through "%s", so percent signs in the text are not taken as formats.
    if (!refused(text))
        std::printf("%s", text);
}

void kx_str_print_line(const char* text)
{
    if (!refused(text))
        std::printf("%s\n", text);
}

char* kx_str_from_short(char* b, std::size_t n, std::int16_t v) { return format(b, n, "%hd", v); }
char* kx_str_from_ushort(char* b, std::size_t n, std::uint16_t v) { return format(b, n, "%hu", v); }
char* kx_str_from_int(char* b, std::size_t n, std::int32_t v) { return format(b, n, "%d", v); }
char* kx_str_from_uint(char* b, std::size_t n, std::uint32_t v) { return format(b, n, "%u", v); }
char* kx_str_from_long(char* b, std::size_t n, std::int32_t v) { return format(b, n, "%ld", static_cast<long>(v)); }
char* kx_str_from_ulong(char* b, std::size_t n, std::uint32_t v)
{
    return format(b, n, "%lu", static_cast<unsigned long>(v));
}
char* kx_str_from_float(char* b, std::size_t n, float v) { return format(b, n, "%f", static_cast<double>(v)); }
char* kx_str_from_double(char* b, std::size_t n, double v) { return format(b, n, "%lf", v); }
// Writes the character with that code, not its digits: 65 gives "A", and 0 gives an empty text.
char* kx_str_from_char(char* b, std::size_t n, std::int8_t v) { return format(b, n, "%c", static_cast<int>(v)); }
char* kx_str_from_uchar(char* b, std::size_t n, std::uint8_t v) { return format(b, n, "%c", static_cast<int>(v)); }

// Reads leading blanks, one optional sign and then digits up to the first other character: "
// -12abc" gives -12, and "abc" gives 0.
std::int32_t kx_str_to_long(const char* text)
{
    if (!text)
        return 0;
    while (is_space(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // The cap below keeps value at 0x80000000 or less, so this step cannot overflow a long
        // long however many digits follow.
        value = value * 10 + (*text - '0');
        if (value > 0x80000000LL)
            value = 0x80000000LL; // stays at the range's end
    }
    if (negative)
        value = -value;
    // The cap is one above the positive limit so that -2147483648 can be reached; a positive value
    // is brought down here, so 99999999999 gives 2147483647.
    if (value > 0x7FFFFFFFLL)
        value = 0x7FFFFFFFLL;
    return static_cast<std::int32_t>(value);
}

std::int32_t kx_str_to_int(const char* text) { return kx_str_to_long(text); }

float kx_str_to_float(const char* text) { return text ? std::strtof(text, nullptr) : 0.0f; }

double kx_str_to_double(const char* text) { return text ? std::strtod(text, nullptr) : 0.0; }
