// The falling-block game's music: ten S3M modules composed by rule and written with the S3M writer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kxmusic {

// As the game asks for them: the seven level tunes, the level's end, the attract loop, the name entry.
inline constexpr std::array<const char*, 10> kMusicNames = {
    "SND\\1.s3m", "SND\\2.s3m", "SND\\3.s3m",   "SND\\4.s3m",     "SND\\5.s3m",
    "SND\\6.s3m", "SND\\7.s3m", "SND\\WIN.S3M", "SND\\DEMOS.S3M", "SND\\HISCORE.S3M"};

// The module of kMusicNames[index]; the same bytes on every run.
std::vector<std::uint8_t> music_file(int index);

} // namespace kxmusic
