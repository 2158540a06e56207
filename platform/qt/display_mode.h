// Switching the screen to another resolution for the whole run, and back, where the display allows it.
#pragma once

namespace plat {

// Only on an X11 display with the RandR extension, and only to a mode the screen's primary output
// offers; everywhere else (offscreen, Wayland) each call reports failure and changes nothing.

// True when width x height could be set now (nothing changes).
bool testDisplayMode(int width, int height);
// Switches the primary output to width x height. The first switch of the run remembers the mode
// it replaced. False when the mode is not offered or the switch failed (the screen is then as it was).
bool setDisplayMode(int width, int height);
// Returns to the mode the first switch replaced. False when nothing was switched or it failed.
bool restoreDisplayMode();

} // namespace plat
