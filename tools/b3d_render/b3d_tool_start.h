// The start of the board level tools: the engine's base quiet, the file layer on the current directory
// and its resource file as the game runs, fatal errors printed on stderr.
#pragma once

#include "b3d_error.h"
#include "kx_error.h"
#include "kx_io.h"
#include "kx_list.h"
#include "kx_mem.h"
#include "kx_str.h"

#include <cstdio>
#include <filesystem>

inline void B3d_Tool_Start()
{
    // The modules keep these configurations for as long as they run.
    static kx_module_config quiet{0};
    kx_error_init(&quiet);
    kx_list_init(&quiet);
    kx_mem_init(&quiet);
    kx_str_init(&quiet);
    const char* resource = std::filesystem::exists("3DFALRO.DAT") ? "3DFALRO.DAT" : nullptr;
    static kx_io_config io{};
    io = kx_io_config{0, resource, nullptr, nullptr};
    kx_io_init(&io);
    Fatal_Error_Set_Reporter([](const char* text) { std::fprintf(stderr, "%s\n", text); });
}

// Shuts the modules down again; false when the memory module still held blocks.
inline bool B3d_Tool_Stop()
{
    kx_io_shutdown();
    kx_str_shutdown();
    const bool balanced = kx_mem_shutdown() == 1;
    kx_list_shutdown();
    kx_error_shutdown();
    return balanced;
}
