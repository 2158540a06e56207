// The game's own start-up and shutdown, and the seams of the rules, the overlays and the scene.
#include "app_game.h"

#include "app_main.h"
#include "b3d_error.h"
#include "b3d_image.h"
#include "b3d_render.h"
#include "board_world.h"
#include "play_demos.h"
#include "play_hi_score.h"
#include "play_menu.h"
#include "play_host.h"
#include "play_texts.h"
#include "rules_levels.h"
#include "rules_state.h"
#include "scene.h"

#include <cstring>

// Connects the shell, the rules and the scene to the game's modules through tables of function
// pointers, and loads and frees the game's data. The table here starts with null entries, so the
// code below tests an entry before calling it. Game_Init builds up the state that Game_Shutdown
// saves and releases, including one key map that three modules share.
App_Play_Modules app_play = {};

namespace {

// The three pointers name one 256-byte block and must change together, or one would still point at
// it after the free.
void reset_key_pointers(std::uint8_t* keys)
{
    mapa_teclado = keys;
    rules_key_map = keys;
    play_host.keys = keys;
}

// Looks the entry up at each call, so the scene's host may be filled before app_play is linked;
// until then the menu counts as closed.
bool menu_open() { return app_play.menu_open && app_play.menu_open(); }
bool still_board() { return app_play.still_board_timer && app_play.still_board_timer() != 0; }

} // namespace

void App_Link_Play_Modules()
{
    app_play.demo_init = Demo_Init;
    app_play.attract_mode_start = Attract_Mode_Start;
    app_play.draw_overlays = Draw_Overlays;
    app_play.key_delay_update = Key_Delay_Update;
    app_play.check_escape = Check_Escape;
    app_play.clear_game_keys = Clear_Game_Keys;
    app_play.menu_open = [] { return menu.open; };
    // A timer that ran down to -0.3 is given as 0, because still_board takes any non-zero value as
    // a board showing.
    app_play.still_board_timer = [] { return attract.still_board_timer > 0 ? attract.still_board_timer : 0.0f; };
    app_play.set_still_board_timer = [](float ticks) { attract.still_board_timer = ticks; };
}

void Game_Install_Hosts()
{
    Board_World_Install(rules_host);
    rules_host.message = Game_Message;
    rules_host.scene_step = Scene_Step;
    Play_Host_Install_Board(play_host);
    play_host.load_board_level = Load_Board_Level;
    play_host.free_board_level = Free_Board_Level;
    play_host.quit = Quit_Program;
    scene_host.menu_open = menu_open;
    scene_host.still_board = still_board;
}

bool Game_Init(int max_x, int max_y)
{
    // An early return below frees nothing; what was obtained by then stays for Game_Shutdown.
    Load_Preferences();
    if (!Load_Editor_Font("data\\font.dat"))
        return false;
    auto* keys = static_cast<std::uint8_t*>(Alloc_Named(256, "mapa_teclado"));
    if (!keys) {
        Fatal_Error("Not enough memory for 'MAPA_TECLADO'");
        return false;
    }
    std::memset(keys, 0, 256);
    reset_key_pointers(keys);
    // The playback tables (Rand Table, Player_Movement_Table) are fixed arrays of the rules' demo record.
    if (!Load_Board_Level("level\\falrok.def", "level\\falrok.map"))
        return false;
    if (app_play.set_still_board_timer)
        app_play.set_still_board_timer(0);
    // The vertical maximum goes first, the reverse of this function's own parameters.
    Set_View_Size(max_y, max_x);
    Stars_Init();
    Levels_Init();
    // Catches a fatal error counted during calls whose results are not tested above.
    return Fatal_Error_Count() == 0;
}

void Game_Shutdown()
{
    Save_Preferences();
    Levels_Free();
    Free_Board_Level();
    Free_Game_Messages();
    // Keeps the address, since the reset clears mapa_teclado too; it is null if the start stopped
    // before the allocation.
    std::uint8_t* keys = mapa_teclado;
    reset_key_pointers(nullptr);
    if (keys)
        Safe_Free(keys);
    Free_Editor_Font();
    Stars_Free();
    Hi_Score_Free();
    Free_Credits();
}
