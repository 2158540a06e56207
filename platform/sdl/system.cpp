// System services of the falling-block game's platform layer, on SDL2 and POSIX.
#include "system.h"

#include <SDL.h>

#include <filesystem>

bool plat_video_can_start()
{
    const bool was_up = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (was_up)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

std::string plat_program_dir()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}
