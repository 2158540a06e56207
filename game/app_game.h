// The game's half of the shell: the game's own start-up and shutdown, and the calls of one frame into the
// attract loop, the menu and the overlays. Main thread only.
#pragma once

// The demonstrations, the attract list, the menu and the overlays as the shell calls them. Each entry may
// be null: the shell then skips that call (the key map is still cleared after the steps).
struct App_Play_Modules {
    void (*demo_init)();
    void (*attract_mode_start)();
    void (*draw_overlays)(float elapsed);
    void (*key_delay_update)(float elapsed);
    void (*check_escape)(float elapsed);
    void (*clear_game_keys)();
    bool (*menu_open)();
    float (*still_board_timer)(); // ticks left of a still board, 0 when none shows
    void (*set_still_board_timer)(float ticks);
};
extern App_Play_Modules app_play;
// Fills app_play with the game's modules.
void App_Link_Play_Modules();

// Preferences, the editor font, the key map, the board level, the view size, stars and levels. A failure
// is fatal (the program is asked to close) and false comes back.
bool Game_Init(int max_x, int max_y);
// Saves the preferences and frees everything Game_Init and the game's modules hold.
void Game_Shutdown();

// The rules', the overlays' and the scene's seams filled with the board engine and the game's modules;
// the shell adds its own entries (sound, music, ticks, display) after this.
void Game_Install_Hosts();
