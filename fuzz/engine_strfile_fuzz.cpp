// Fuzz target: string files read and rewritten; a value written must be the value read back.
// Input: section, key and value separated by zero bytes, then the file's contents.
#include "engine_fuzz_support.h"

#include "kx_strfile.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Takes the text up to the next zero byte; keeps it to what a settings line can hold.
std::string take(const std::uint8_t*& data, std::size_t& size)
{
    std::string text;
    while (size > 0) {
        const char c = static_cast<char>(*data++);
        --size;
        if (c == 0)
            break;
        if (c != '\n' && c != '\r' && text.size() < 60)
            text += c;
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string section = take(data, size);
    std::string key = take(data, size);
    const std::string value = take(data, size);
    if (!key.empty() && key[0] == '[')
        key.erase(0, 1); // such a key line would read as a header
    if (!key.empty() && key[0] == '[')
        return 0;
    engine_fuzz::write_file(engine_fuzz::scratch_dir() + "/s.ini", data, size);
    engine_fuzz::engine_session session(nullptr);

    char text[256];
    kx_io_get_string(section.c_str(), key.c_str(), text, sizeof text, "S.INI");
    if (std::strlen(text) >= sizeof text)
        std::abort();
    std::int32_t number;
    kx_io_get_int(section.c_str(), key.c_str(), &number, "s.ini");

    if (kx_io_put_string(section.c_str(), key.c_str(), value.c_str(), "s.ini") != 1)
        std::abort();
    char back[256];
    kx_io_get_string(section.c_str(), key.c_str(), back, sizeof back, "s.ini");
    if (value != back) {
        std::fprintf(stderr, "wrote [%s]%s=%s, read back %s\n", section.c_str(), key.c_str(), value.c_str(), back);
        std::abort();
    }
    return 0;
}
