// Rendering a module through the mixer as the game plays it, for qmx_render and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qmx_tool {

struct Options {
    unsigned rate = 44100;
    bool mono = false;
    int bits = 16;
    int grade = 1;       // the game's default interpolation setting 4
    double seconds = -1; // < 0: the whole song once
    int volume = 75;     // the game's default music volume, 0..100
};

struct Rendered {
    std::vector<std::uint8_t> pcm; // the output format's bytes
    std::uint32_t frames = 0;
};

// Starts the engine's base modules and the mixer; false with the reason when they cannot start.
bool start(std::string& error);
void stop();

// Loads from a file name of the engine's file layer (relative to dir). Empty error on success.
bool render_file(const std::string& dir, const std::string& name, const Options& options, Rendered& out,
                 std::string& error);
bool render_memory(const std::vector<std::uint8_t>& module, const Options& options, Rendered& out, std::string& error);
// The song's playing time in milliseconds from the song-time routines.
bool length_ms(const std::vector<std::uint8_t>& module, std::uint32_t& ms, std::string& error);

std::vector<std::uint8_t> wav_file(const Rendered& r, const Options& options);

} // namespace qmx_tool
