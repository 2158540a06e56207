// Fuzz target: the resource file's trailer and table, then every member read, searched, seeked and rewritten.
#include "engine_fuzz_support.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void exercise(const char* name)
{
    kx_file* file = kx_io_fopen(name, "rb");
    if (!file)
        return;
    std::vector<std::uint8_t> bytes(4096);
    std::size_t total = 0;
    for (std::size_t got; (got = kx_io_fread(bytes.data(), 1, bytes.size(), file)) > 0;)
        total += got;
    if (kx_io_fseek(file, 0, SEEK_END) != 0 || kx_io_ftell(file) != static_cast<long>(total) || !kx_io_feof(file))
        std::abort(); // a member's end is where its reads stop
    kx_io_rewind(file);
    char line[64];
    while (kx_io_fgets(line, sizeof line, file))
        if (std::strlen(line) >= sizeof line)
            std::abort();
    kx_io_fclose(file);

    // Rewriting a member in place with its own bytes leaves it as it was, and never grows the file.
    file = kx_io_fopen(name, "wb");
    if (!file)
        return;
    std::vector<std::uint8_t> plain(total + 8);
    if (kx_io_fread(plain.data(), 1, plain.size(), file) != total)
        std::abort();
    kx_io_rewind(file);
    if (kx_io_fwrite(plain.data(), 1, plain.size(), file) != total)
        std::abort(); // clamped to the member
    kx_io_fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = engine_fuzz::scratch_dir() + "/res.dat";
    engine_fuzz::write_file(path, data, size);
    const auto size_before = std::filesystem::file_size(path);
    {
        engine_fuzz::engine_session session("res.dat");
        std::vector<std::string> names;
        for (int i = 0; i < kx_io_member_count() && i < 64; ++i) {
            const kx_resource_entry* entry = kx_io_member(i);
            names.emplace_back(entry->name);
            names.emplace_back(entry->alternate_name);
        }
        for (const std::string& name : names)
            if (!name.empty())
                exercise(name.c_str());
    }
    if (std::filesystem::file_size(path) != size_before)
        std::abort();
    return 0;
}
