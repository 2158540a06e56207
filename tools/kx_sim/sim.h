// The headless runner of the falling-block rules: a game on the shipped level table, stepped from a
// script of per-step input bytes, its final state printed as text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Sim_Options {
    int set = 7;            // 7 classic, 17 extended
    int level = 1;          // first level, 1..49
    std::uint32_t seed = 1; // Game_Rand's seed
    long steps = 20000;     // at most this many steps; a game over ends the run sooner
    std::string keys_file;  // per-step input bytes; none = no input
};

// kx_sim [--set 7|17] [--level N] [--seed S] [--steps N] [--keys FILE]. False with the reason.
bool Sim_Parse_Args(int argc, const char* const* argv, Sim_Options& options, std::string& error);

// Runs the game: step i takes byte i of keys (bits: 1 up, 2 down, 4 left, 8 right, 16 rotate; past the
// end no input). Returns the printed state: a header line, the step count and whether the game is over,
// score, lines left, level, world and random draws, then the 15 x 12 board, one character per class of
// cell code.
std::string Sim_Run(const Sim_Options& options, const std::vector<std::uint8_t>& keys);
// The same with a player that gives each step's byte from the game state it sees (tests' scripted
// players); the bytes it gave go to played, so a later run from a keys file repeats the game.
std::string Sim_Run(const Sim_Options& options, const std::function<std::uint8_t(long step)>& player,
                    std::vector<std::uint8_t>* played);

// The character of a cell code's class: '.' empty, '#' locked block (1..17), 'F' level fill,
// 'S' single block, 'R' rising row, 'A' anchor hit, 'B' bomb hit, '@' moving, '~' flashing, '|' wall.
char Sim_Cell_Char(int code);
