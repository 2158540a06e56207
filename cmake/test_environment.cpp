// Every test program runs headless: the Qt and SDL drivers default to their offscreen and dummy kinds.
#include <cstdlib>

namespace {
// Runs before main and before any test; what the caller's environment already sets stays.
const bool headless = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
} // namespace
