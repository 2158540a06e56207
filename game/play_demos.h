// Demonstrations and the attract list. A demonstration file holds the piece-set size (1 byte), the level,
// N and M (int32 each), then N step bytes and M int32 random draws, little-endian, no header; it is
// replayed by the rules' own step in playback mode. "data\demos.dat" lists the attract entries, one a
// line: '#' a demonstration file, '$' three digits, a separator and a board level's file name (its
// background shown for that many ticks), '@' an FLI/FLC animation. Main thread only.
#pragma once

#include "app_files.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using app_files::kAttractFile;
enum : int {
    DEMO_HEADER = 13,
    ATTRACT_LINE_MAX = 999,     // a line of the attract list
    ATTRACT_ANIMATION_MAX = 54, // an animation's file name
    FALLBACK_STILL_TICKS = 1000,
};

// A demonstration as its file gives it.
struct Demo_Recording {
    std::uint8_t set_size = 7; // 7 or 17
    std::int32_t level = 1;    // 1..49
    std::vector<std::uint8_t> steps;
    std::vector<std::int32_t> draws;
};

// Reads a demonstration file's bytes. Refused, with the reason in error: fewer than 13 bytes, a set size
// other than 7 or 17, a level outside 1..49, N above 20000 or M above 10000 (the playback tables), or a
// size other than 13 + N + 4 M (a file cut short or with bytes after its draws).
bool Demo_File_Parse(const std::uint8_t* data, std::size_t size, const char* name, Demo_Recording& out,
                     std::string& error);

struct Attract_Entry {
    enum Kind : std::uint8_t { Demonstration, Still, Animation } kind;
    float still_time; // ticks: the three digits of a still board, 1.0 for an animation, 0 for a demonstration
    std::string file;
};

// Reads the attract list. Refused, with the reason: a line longer than 999 characters, a '$' line
// without three digits, a separator and a name, an entry without a file name, an animation's name longer
// than 54 characters.
bool Attract_Parse(const char* data, std::size_t size, std::vector<Attract_Entry>& out, std::string& error);

// The attract state.
struct Attract_State {
    std::int32_t next_entry = 0; // kept from call to call, and across games
    float still_board_timer = 0; // ticks of 10 ms; while positive no game step runs, only the background draws
    bool still_board_loaded = false;
    bool attract_music = true; // the attract music is asked for when the next entry starts
    std::string refusal;       // why the last entry passed over could not play (empty when none)
};
extern Attract_State attract;

// Starts the next attract entry that can play: a demonstration (whose file is read and checked first),
// a still board, or an animation (passed over while the menu is open, or when it cannot be opened). A
// damaged demonstration is passed over too. When no entry of the list can play, the background of the
// game's own board level is shown for FALLBACK_STILL_TICKS, and the next call tries the list again. A
// missing or damaged list, or one without entries, is reported through the rules' fatal seam.
// Called at start-up, when an entry has finished, at the end of an animation, after a game over and
// when a game is abandoned.
void Demo_Init();
// The attract mode after the first Demo_Init at start-up: menu closed on page 0 with the cursor on 0,
// key delay 0, not paused, playback on.
void Attract_Mode_Start();

// In playback, a demonstration whose replay asked for more draws than it recorded is finished: it stops
// before it plays on draws the file did not give. Called once a frame by the overlays.
void Demo_Check_Recording();
