// The in-game menu and everything drawn over the scene each frame: the score panel, the level banner,
// the pause text, the demonstration captions, the game-over text with the name entry, and the menu's
// pages. Every call takes elapsed, the number of 10 ms ticks of the pass as a float. Main thread only.
//
// Order in a pass of the shell's main loop: scene, Draw_Overlays, present, Key_Delay_Update,
// Check_Escape, the game steps (none while game.paused, game.game_over_timer or
// attract.still_board_timer is non-zero), Clear_Game_Keys.
#pragma once

#include <cstdint>

enum : int {
    MENU_MAIN = 0,
    MENU_QUIT = 1,
    MENU_HIGH_SCORES = 2,
    MENU_END_GAME = 3,
    MENU_PREFERENCES = 4,
    MENU_SOUND_DISPLAY = 6,
    MENU_GAME_TYPE = 7,
};

struct Menu_State {
    bool open = false;
    std::uint8_t page = MENU_MAIN;
    std::int32_t cursor = 0;
    float idle = 0; // in the attract mode, ticks before an untouched menu closes itself
};
extern Menu_State menu;

// Once a frame after the scene: the panel, banner, pause text, captions, game over and name entry,
// and the menu while it is open. It may start the next attract entry, a new game or the name entry.
void Draw_Overlays(float elapsed);
// The menu page and its keys (Draw_Overlays calls it while the menu is open).
void Menu_Update(float elapsed);
// After the frame and before the steps: opens the menu on Escape (in the attract mode, on any key).
void Check_Escape(float elapsed);
// A positive key delay loses elapsed, down to 0.
void Key_Delay_Update(float elapsed);
// The score panel from the board level's sprites 298, 297 and 296; a missing one is fatal.
void Draw_Hud();
// Clears the key-map bytes the game reads, after the steps of every pass.
void Clear_Game_Keys();

// A new game of the set Extended_Set chooses: the menu closes, playback stops, a still board is freed.
void New_Game();
// Back to the attract loop with the menu open on page 0: the next attract entry starts.
void Return_To_Attract();
