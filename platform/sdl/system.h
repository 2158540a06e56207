// System services of the falling-block game's platform layer: what the machine can do, where the program is.
#pragma once

#include <string>

// True when the layer's video can start on this machine (a display, or SDL's dummy driver).
bool plat_video_can_start();

// The directory holding the running executable (no trailing separator); empty when it cannot be found.
std::string plat_program_dir();
