// The attract loop's two animations, drawn frame by frame in the game palette and written by the
// engine's FLI/FLC writer: the title coming down over a starfield flying past (FLC, word deltas,
// 256-level colours), and a board of falling pieces played by the demonstration recorder's player
// through the real rules (FLI, byte deltas, 64-level colours). Both start with a byte-run frame.
#pragma once

#include "generate.h"

#include <cstdint>
#include <vector>

namespace kxdata {

inline constexpr int kAttractWidth = 320;
inline constexpr int kAttractHeight = 200;

using Frame = std::vector<std::uint8_t>; // kAttractWidth x kAttractHeight palette indices

// The frames of each animation, in order (needs a QGuiApplication for the title's text).
std::vector<Frame> title_frames();
std::vector<Frame> board_frames();

// The files, with their delays: the title 60 ms a frame, the board 4/70 s a frame.
Bytes title_animation();
Bytes board_animation();

} // namespace kxdata
