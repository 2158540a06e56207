// The X display going away: the program says so and ends, rather than wait forever on a dead connection.
#include "win_internal.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Xlib calls this when a connection breaks and ends the program if it returns. Its own handler exits
// through the at-exit teardown, which waits on the dead connection for ever; nothing of the windows can
// be saved now, so the process ends at once.
int on_connection_lost(Display* display)
{
    const char* name = display ? DisplayString(display) : nullptr;
    std::fprintf(stderr, "%s: the connection to the X display %s was lost; the program cannot go on.\n",
                 program_invocation_short_name, name && *name ? name : "(unknown)");
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

namespace plat_internal {

void watch_display_connection()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        XSetIOErrorHandler(on_connection_lost);
}

} // namespace plat_internal
