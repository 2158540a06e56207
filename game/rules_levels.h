// The levels file and the level start.
//
// "DATA\LEVELS.TXT" gives each level, in this order of keys: '!' goal, '@' gravity in thousandths,
// '#' single-block interval, '$' rising-row interval, then six board rows '%' '^' '&' '*' '(' ')' for
// board rows 8..13; ')' completes the level. At most 48 levels.
#pragma once

#include "rules_state.h"

#include <cstddef>
#include <string>

// Reads a levels file's bytes into table. False with the message to show in error, and table left as
// it was; the file's lines end at CR (the byte after it is dropped), other control bytes are dropped.
bool Levels_Parse(const char* data, std::size_t size, Level_Table& table, std::string& error);

// Reads the levels file (app_files::kLevelsFile) through the host into level_table; a failure is reported as fatal.
void Levels_Init();
// Back to the defaults, no level read.
void Levels_Free();

// The table entry whose rules the current level plays: past the last level read that is the last
// level read (entry 1, the defaults, when none was read).
const Level_Entry& Current_Level();

// Starts the level whose number is in the game state.
void Level_Start();
