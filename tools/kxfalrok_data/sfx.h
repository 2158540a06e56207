// The falling-block game's 21 sound effects, synthesised as mono 16-bit PCM WAV files.
#pragma once

#include "app_files.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kxdata {

inline constexpr int kSfxRate = 22050;

// The effects' file names, sound id 1 first ("snd\piecefal.wav"): the game's list.
inline constexpr const auto& kSfxNames = app_files::kSampleNames;

// The WAV file of effect index 0..20: "RIFF", "WAVE", a 16-byte "fmt " chunk, then "data".
std::vector<std::uint8_t> sfx_file(int index);

} // namespace kxdata
