// String files: prefix matching reader over the file layer, and a writer that replaces the file atomically.
#include "kx_strfile.h"

#include "kx_io.h"
#include "kx_str.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Lines are handled in pieces of at most 254 characters; a longer line is seen as several.
constexpr int kLine = 256;
constexpr int kPiece = 254;

void fail(int code) { kx_io_fail(code); }

bool header_matches(const char* line, const char* section)
{
    return line[0] == '[' && std::strncmp(line + 1, section, std::strlen(section)) == 0;
}

bool key_matches(const char* line, const char* key) { return std::strncmp(line, key, std::strlen(key)) == 0; }

void strip_line_end(char* line)
{
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t length = std::strlen(line);
        if (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            line[length - 1] = 0;
    }
}

// One piece of a line, as the reader's line read gives it, with its real length (it may hold zero bytes).
std::size_t read_piece(std::FILE* in, char* buffer)
{
    std::size_t length = 0;
    int c;
    while (length < kPiece && (c = std::fgetc(in)) != EOF) {
        buffer[length++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[length] = 0;
    return length;
}

struct writer {
    std::FILE* out;
    bool at_line_start = true;

    void copy(const char* piece, std::size_t length)
    {
        std::fwrite(piece, 1, length, out);
        at_line_start = length > 0 && piece[length - 1] == '\n';
    }
    // A file whose last line has no line feed gets one before anything is added after it.
    void end_line()
    {
        if (!at_line_start)
            std::fputc('\n', out);
        at_line_start = true;
    }
};

bool merge(std::FILE* in, std::FILE* out, const char* section, const char* key, const char* value)
{
    if (!in) {
        std::fprintf(out, "[%s]\n%s=%s\n", section, key, value);
        return true;
    }
    writer w{out};
    char piece[kLine];
    std::size_t length;
    bool found = false;
    while ((length = read_piece(in, piece)) > 0) {
        w.copy(piece, length);
        if (header_matches(piece, section)) {
            found = true;
            break;
        }
    }
    if (!found) {
        w.end_line();
        std::fprintf(out, "\n[%s]\n%s=%s\n", section, key, value);
        return !std::ferror(in);
    }
    for (;;) {
        length = read_piece(in, piece);
        if (length == 0) {
            w.end_line();
            std::fprintf(out, "%s=%s\n", key, value);
            break;
        }
        if (piece[0] == '\n' || piece[0] == '\r' || piece[0] == '[') {
            std::fprintf(out, "%s=%s\n", key, value);
            w.copy(piece, length);
            break;
        }
        if (key_matches(piece, key)) {
            std::fprintf(out, "%s=%s\n", key, value); // replaces the first matching line only
            break;
        }
        w.copy(piece, length);
    }
    while ((length = read_piece(in, piece)) > 0)
        w.copy(piece, length);
    return !std::ferror(in);
}

} // namespace

int kx_io_get_string(const char* section, const char* key, char* buffer, int size, const char* file_name)
{
    if (buffer && size > 0)
        buffer[0] = 0;
    if (!buffer || size <= 0 || !section || !key)
        return 0;
    kx_file* file = kx_io_fopen(file_name, "rb");
    if (!file)
        return 0; // the file layer has recorded error 1 with the name
    char line[kLine];
    bool in_section = false;
    while (kx_io_fgets(line, kPiece + 1, file)) {
        if (header_matches(line, section)) {
            in_section = true;
            break;
        }
    }
    if (!in_section) {
        kx_error_set_extra(section);
        kx_io_fclose(file);
        fail(13);
        return 0;
    }
    bool found = false;
    while (kx_io_fgets(line, kPiece + 1, file) && line[0] != '[') {
        if (key_matches(line, key)) {
            found = true;
            break;
        }
    }
    kx_io_fclose(file);
    if (!found) {
        kx_error_set_extra_format("[%s]%s", section, key);
        fail(14);
        return 0;
    }
    strip_line_end(line);
    // The value starts after the key and one separator character, whatever it is; a key alone has none.
    const std::size_t key_length = std::strlen(key);
    const char* value = std::strlen(line) > key_length ? line + key_length + 1 : "";
    const std::size_t length = std::strlen(value);
    const std::size_t copied = length < static_cast<std::size_t>(size) ? length : static_cast<std::size_t>(size) - 1;
    std::memcpy(buffer, value, copied);
    buffer[copied] = 0;
    if (length >= static_cast<std::size_t>(size)) {
        kx_error_set_extra_format("[%s]%s=%s", section, key, value);
        fail(15);
    }
    return static_cast<int>(copied);
}

int kx_io_get_int(const char* section, const char* key, std::int32_t* value, const char* file_name)
{
    char text[kLine];
    const int count = kx_io_get_string(section, key, text, sizeof text, file_name);
    if (value)
        *value = kx_str_to_int(text);
    return count;
}

int kx_io_put_string(const char* section, const char* key, const char* value, const char* file_name)
{
    if (!section || !key || !value)
        return 0;
    char path[4096];
    if (!kx_io_resolve(file_name, path, sizeof path))
        return 0;
    // The new contents go to a file beside the old one and replace it only once complete,
    // so a failure at any step leaves the old file where it was.
    const std::string temporary = std::string(path) + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return 0;
    std::FILE* in = std::fopen(path, "rb");
    if (!in && errno != ENOENT) {
        // An existing file that cannot be read must not be replaced by one holding only the new key.
        std::fclose(out);
        std::remove(temporary.c_str());
        return 0;
    }
    bool ok = merge(in, out, section, key, value);
    if (in)
        std::fclose(in);
    ok = std::fflush(out) == 0 && !std::ferror(out) && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return 0;
    }
    return 1;
}

int kx_io_put_int(const char* section, const char* key, std::int32_t value, const char* file_name)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return kx_io_put_string(section, key, text, file_name);
}
