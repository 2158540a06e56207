// The rules' board seam on the 3D board engine: the board level, its world cells and the cell objects.
#pragma once

#include "rules_state.h"

// Fills the board hooks of rules_host (world cells, objects, explosions, animations, horizon, fatal
// errors, loading the board level) with the 3D board engine's model, and the data-file hook with the
// engine's file layer (a plain file or a member of the resource file).
void Board_World_Install(Rules_Host& host);

// Loads a board level and prepares it for the game: the level files, the transparency tables, the 3D
// engine with its fog and shading, the board's cell objects and the view size. False after a fatal error.
bool Load_Board_Level(const char* def_name, const char* map_name);
// The loading text (message 53) in the sprite font, then the frame is presented.
void Draw_Loading();
// Frees the loaded board level, if any, showing the loading text first.
void Free_Board_Level();
bool Board_Level_Loaded();
// The names of the loaded board level's files.
const char* Board_Level_Def_Name();
const char* Board_Level_Map_Name();
