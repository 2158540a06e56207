// The falling-block game's shell: start-up of the engine, the window procedure, the main loop, shutdown.
#pragma once

#include "kx_bitmap.h"
#include "kx_dsp.h"
#include "win_types.h"

#include <cstdint>

struct kx_sample;

// Sound ids 1..22 each have a sample slot; id 22 has no file.
enum : int { APP_SAMPLE_SLOTS = 22 };

// The 256-byte key map by scan code, shared by the window procedure, the input folding, the game step and
// the menu; the game's initialisation allocates it.
extern std::uint8_t* mapa_teclado;

// The program entry: 0 when start-up fails, else the exit code the quit message carries.
int WinMain(void* instance, void* previous_instance, const char* command_line, int show_command);
// 1 when the last WinMain stopped in start-up (the process then ends with a non-zero code).
int App_Start_Failed();

// The 10 ms multimedia-timer callback, on the timer's own thread.
void Timer_Tick(unsigned id, unsigned message, std::uintptr_t user, std::uintptr_t reserved1, std::uintptr_t reserved2);
// Replaces the current music module by the one named (an empty or null name only stops), or stops it.
void Music_Play(const char* file_name);
void Music_Stop();
// The main window's procedure: the game's own keys and commands, then input, sound and display handlers.
plat_lresult Game_Window_Hook(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam);
// After the display module has reallocated the view.
void View_Resize_Callback();
// Orderly shutdown on WM_CLOSE.
void App_Shutdown();
// The "AboutBox" dialog's procedure.
plat_lresult AboutBox_Proc(plat_window* dialog, unsigned message, plat_wparam wparam, plat_lparam lparam);
// Opens the help document at a topic (110 is the only one); the help call's result.
int Show_Help(int context);
// The view handed to the display module, and then presented.
void Screen_Update();
void Present_Frame();
std::uint8_t Get_Fullscreen();
int Get_Music_Volume();
int Get_Sound_Volume();
// Plays sound id 1..22 once when the effects are on; other ids and empty slots play nothing.
void Play_Sample(int id);
// Opens an FLI/FLC animation and shows its first, cleared frame stretched to the view: 1, or 0 when it
// cannot be opened. Animation_Step plays one pass (state 1 playing, 2 skip asked) and returns the new
// state; Animation_End frees it and starts the next attract entry.
struct kx_fli;
int Animation_Start(const char* file_name);
int Animation_Step(kx_fli* animation, int state);
void Animation_End(kx_fli* animation);

// 1 when format holds exactly one conversion and it is of kind ('s' for a text, 'd' for an integer,
// which also accepts 'i'); "%%" is a plain percent sign. Formats come from the texts file.
int Format_Takes_One(const char* format, char kind);

// --- For tests ---
// Called at the start of every pass of the main loop with the number of the pass (from 0).
void App_Set_Pass_Hook(void (*hook)(int pass));
// Called with each step of start-up and shutdown ("start kx_io", "  -> 1", "stop kx_io", ...); null for none.
void App_Set_Trace(void (*trace)(const char* step));
// What the last shutdown found: files still open before the file layer closed them, and whether the
// memory tracker's balance was 0.
struct App_Shutdown_Report {
    int files_open;
    int memory_balanced;
    int ran;
};
App_Shutdown_Report App_Last_Shutdown();
// The game's copies of the view and its window flags.
kx_bitmap* App_View();
std::int32_t App_Active();
std::int32_t App_Tick_Count();
std::int32_t App_Animation_State();
// The sample of a sound id 1..22 while the program runs, null for an empty slot.
kx_sample* App_Sample(int id);
