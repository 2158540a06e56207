// The recorder: a game played by the scripted player through the real rules in playback, its step
// bytes and random draws kept from the moment the level-start phase ends, as the game replays them.
#pragma once

#include "demo_file.h"
#include "player.h"

#include <cstdint>
#include <string>
#include <vector>

struct Record_Options {
    int set = 7;            // 7 classic, 17 extended
    int level = 1;          // 1..48 of the shipped level table
    std::uint32_t seed = 1; // seeds the draws the rules take from the table
    int max_steps = 12000;  // recorded steps at most (the game's table holds 20000)
    int after_goal = 150;   // steps kept after the level's last row went
    Player_Style style;
};

// What the rules show after one replayed step: the play area's cell codes, the score and the draws.
struct Step_State {
    std::int16_t cells[PLAY_ROWS][10];
    std::int32_t score;
    std::int32_t draws;
    bool operator==(const Step_State&) const = default;
};
Step_State Step_State_Now();

struct Record_Result {
    Demo_File demo;
    // One state per replayed step after the level-start phase: the N recorded steps and the one that
    // follows them, at whose end the game marks the demonstration finished.
    std::vector<Step_State> trace;
    int rows_cleared = 0;
    int specials = 0; // special pieces (types 12..16) that came into play
};

// Plays and records. False with the reason (a level table that does not parse, or a game that does
// not fit the tables).
bool Demo_Record(const Record_Options& options, Record_Result& result, std::string& error);

// The explosion of the game's board level ("spr_animated_explosion"): frames, and the delay of each in
// the board engine's time units (the step time x 3 a step).
inline constexpr int kExplosionFrames = 8;
inline constexpr std::int16_t kExplosionDelay = 5;

// The rules' state for a replay, as the attract loop leaves it before a demonstration's level starts:
// the shipped level table, a board host with the cell objects and the explosion's clock and nothing
// else (no sound, music or key map), playback on, the given set and level, world 0, score 0.
bool Demo_Replay_Reset(int set, int level, std::string& error);

// The game's own demonstrations, recorded at build time, by the name the game opens each by.
struct Shipped_Demo {
    const char* name;
    Record_Options options;
};
const std::vector<Shipped_Demo>& Shipped_Demos();

// One step is one 10 ms tick of the game's timer.
inline double Demo_Seconds(std::size_t steps) { return static_cast<double>(steps) / 100.0; }
