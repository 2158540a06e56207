// System services of the falling-block game's platform layer: what the machine can do.
#pragma once

// True when the layer's video can start on this machine (a display, or SDL's dummy driver).
bool plat_video_can_start();
