// System services of the falling-block game's platform layer, on SDL2.
#include "system.h"

#include <SDL.h>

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
