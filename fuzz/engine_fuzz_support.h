// Shared set-up of the engine fuzz targets: the base modules started quietly inside a scratch directory.
#pragma once

#include "kx_error.h"
#include "kx_io.h"
#include "kx_list.h"
#include "kx_mem.h"
#include "kx_report.h"
#include "kx_str.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace engine_fuzz {

inline const std::string& scratch_dir()
{
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kxfuzz.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        // With every report flag at 0 the engine shows no box; one showing is a fault.
        plat_set_message_box_hook([](void*, const char* text, const char* title, unsigned) -> int {
            std::fprintf(stderr, "unexpected box %s: %s\n", title, text);
            std::abort();
        });
        return pattern;
    }();
    static const bool cleaned_at_exit = [] {
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(scratch_dir(), error);
        });
        return true;
    }();
    (void)cleaned_at_exit;
    return dir;
}

inline void write_file(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

struct engine_session {
    kx_module_config quiet{0};
    kx_io_config io{0, nullptr, "settings.ini", nullptr};

    explicit engine_session(const char* resource)
    {
        io.resource_path = resource;
        io.base_dir = scratch_dir().c_str();
        kx_error_init(&quiet);
        kx_list_init(&quiet);
        kx_mem_init(&quiet);
        kx_str_init(&quiet);
        kx_io_init(&io);
    }
    ~engine_session()
    {
        kx_io_shutdown();
        kx_str_shutdown();
        // Everything the engine allocated came back: only the tracker's own list was left.
        if (kx_mem_shutdown() != 1) {
            std::fprintf(stderr, "memory balance %ld after shutdown\n", kx_mem_total());
            std::abort();
        }
        kx_list_shutdown();
        kx_error_shutdown();
    }
};

} // namespace engine_fuzz
