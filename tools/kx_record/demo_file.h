// The demonstration file the game replays: piece-set size, level, the step bytes and the random draws.
//
// Little-endian, no header: offset 0 the set size (1 byte, 7 or 17), 1 the level (int32), 5 N the step
// bytes (int32), 9 M the random values (int32), 13 the N step bytes, 13 + N the M values (int32 each).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Demo_File {
    std::uint8_t set_size = 7;
    std::int32_t level = 1;
    std::vector<std::uint8_t> steps; // one byte a step: 1 up, 2 down, 4 left, 8 right, 16 rotate
    std::vector<std::int32_t> draws; // the rules' random draws in the order they were made
};

enum : int { DEMO_FILE_HEADER = 13 };

// The file's bytes. False with the reason when the recording would not fit the game's tables or
// rules: a set size other than 7 or 17, a level outside 1..49, more than 20000 steps or 10000 draws.
bool Demo_File_Encode(const Demo_File& demo, std::vector<std::uint8_t>& out, std::string& error);
