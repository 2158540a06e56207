// The game step of the falling-block rules, and the start and end of a game.
//
// `Game_Step` runs once per 10 ms tick with game.dt = 0.3. It reads its inputs from the key map (or,
// in playback, from the recorded step bytes) and its random numbers from `Game_Rand`, always in the
// same order, so that a recorded demonstration replays exactly.
#pragma once

void Game_Step();
// Starts the game-over sequence: the game pauses and the overlays count the timer down.
void Game_Over();
// The rules' part of a new game: set size 7 or 17 (anything else plays the classic set), score 0,
// the given level of world 0, not paused, not in playback, then `Level_Start`.
void Game_Start(int set_size, int level = 1);

// Points of a removal of count rows at once in the classic set (the extended set doubles them); more
// than four rows score at the four-row rate of 250 a row.
int Removal_Points(int count);

// Key-map bytes (scan codes) the step reads.
enum : int {
    KEY_PAUSE = 25,
    KEY_ROTATE = 57,
    KEY_LEVEL_SKIP = 63,
    KEY_UP = 72,
    KEY_PERSPECTIVE_DOWN = 74,
    KEY_LEFT = 75,
    KEY_RIGHT = 77,
    KEY_PERSPECTIVE_UP = 78,
    KEY_DOWN = 80,
};
