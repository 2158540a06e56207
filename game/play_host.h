// What the texts, high scores, demonstrations, menu and overlays reach outside themselves: the key map,
// the sprite text and sprites of the board level, and the shell's actions. Sound, music, fatal errors,
// data files and the tick count go through the rules' seam (rules_host), which the shell fills too.
// Every pointer may be null: nothing is drawn, the action does nothing, a query answers "none".
// Main thread only.
//
// The shell's wiring: play_host.keys and rules_key_map both point at mapa_teclado; rules_host.message is
// Game_Message; Play_Host_Install_Board fills the drawing hooks; the display module's language callback
// calls Load_Texts(kx_dsp_language_index(...)); Game_Init calls Load_Preferences; start-up runs Demo_Init
// then Attract_Mode_Start; the main loop skips the steps while attract.still_board_timer is positive and
// draws only the background then; Animation_End calls Demo_Init; Game_Shutdown calls Save_Preferences,
// Free_Game_Messages, Hi_Score_Free and Free_Credits.
#pragma once

#include <cstdint>

// A sprite definition of the board level as the overlays read it.
struct Play_Sprite {
    double height, width;
    std::int16_t extra[8];
};

struct Play_Host {
    std::uint8_t* keys; // the 256-byte key map by scan code (mapa_teclado)

    // Draw_Sprite_Text and Draw_Sprite_At of the board engine, in view units (about 160 across).
    void (*draw_text)(const char* text, double left, double top, int tint, int light, int blend, double height,
                      double width, double advance);
    void (*draw_sprite)(int sprite, double left, double top, int tint, int light, int blend, double height,
                        double width, bool mirror_x, bool mirror_y);
    bool (*sprite)(int number, Play_Sprite* out); // false when the board level does not define it

    // The board levels the attract list shows.
    bool (*load_board_level)(const char* def_name, const char* map_name); // false after a fatal error
    void (*free_board_level)();
    bool (*animation_start)(const char* name); // an FLI/FLC animation; false when it cannot be opened

    void (*set_ticks)(int ticks); // the shell's tick count: a new game sets 1 so the next pass draws at once

    // The menu's actions.
    void (*show_help)(); // Show_Help(110)
    void (*quit)();      // Quit_Program
    // The sound module's volumes: 0..100, -1 when no device can play, -2 while switched off.
    int (*music_volume)();
    int (*sound_volume)();
    void (*toggle_music)(); // switched off -> on, restoring the volume it had
    void (*toggle_sound)();
    void (*set_music_volume)(int volume);
    void (*set_sound_volume)(int volume);
    bool (*fullscreen)();
    void (*toggle_fullscreen)();
    void (*lowres_fullscreen)();
    void (*hires_fullscreen)();
};

extern Play_Host play_host;

// Fills the drawing and sprite hooks with the board engine's sprite text and the loaded level's sprites.
void Play_Host_Install_Board(Play_Host& host);

// Helpers over the seam.
bool Play_Key(int scan_code);
void Play_Set_Key(int scan_code);
void Play_Clear_Key(int scan_code);
bool Play_Any_Key();
void Play_Text(const char* text, double left, double top, int tint, int light, int blend, double height, double width,
               double advance);
void Play_Draw_Sprite(int sprite, double left, double top, int tint, int light, int blend, double height, double width,
                      bool mirror_x = false, bool mirror_y = false);
bool Play_Sprite_Of(int number, Play_Sprite* out);
