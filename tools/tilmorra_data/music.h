// The four tunes of the solitaire, written as General MIDI files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tdata {

struct MusicPiece {
    std::string fileName;
    std::vector<uint8_t> bytes;
};

// "ferral.mid" (a pentatonic air), "gokuraku.mid" (a temple piece), "vantro.mid" (a march),
// "gisors.mid" (a dance in the old style). Throws std::runtime_error on a fault in a score.
std::vector<MusicPiece> composeMusic();

} // namespace tdata
