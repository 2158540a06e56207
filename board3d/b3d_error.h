// What the board engine and the game share: the fatal-error report, text lines, upper case, the name
// lookups of the level's bitmap tables, and the entries that pass a request on.
#pragma once

#include "kx_io.h"

#include <cstdint>

// Shows "Error: " + the formatted text (cut to 500 bytes) in the engine's box, then asks the program to quit.
// It never ends the process: an operation that cannot go on stops and returns, the main loop then
// shuts the program down once and ends it with Fatal_Exit_Code(). A fatal error raised while another
// one's box shows is recorded without a second box.
void Fatal_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// 0 while no fatal error happened, else 1: the exit code the program ends with.
int Fatal_Exit_Code();
// The text of the last fatal error ("Error: ..."), empty when none.
const char* Fatal_Error_Text();
int Fatal_Error_Count();
// Forgets the fatal errors and the quit request (tests and tools only).
void Fatal_Error_Reset();
// Where the texts go in place of the box (tools and tests); null restores the box.
void Fatal_Error_Set_Reporter(void (*reporter)(const char* text));

// Asks the main window to close through the quit handler; a second request while the first is pending
// does nothing. The game installs the display module's quit (kx_dsp_quit) at start-up.
void Quit_Program();
void Set_Quit_Handler(void (*handler)());
int Quit_Requested();

// Passes the sample number to the game's player, set by the game at start-up.
void Play_Sound(std::int32_t sample);
void Set_Sound_Player(void (*player)(std::int32_t sample));
void Set_Video_Mode(std::int32_t mode);

enum : int { READ_LINE_MAX = 9999, READ_LINE_BUFFER = 10000 };
// Reads one line up to a carriage return into buffer (at least 10000 bytes); bytes below 32 are dropped.
// 0 = a line was read, 1 = end of file before any byte, 2 = the line was too long (reported, buffer empty).
// A line feed right after the carriage return belongs to it; any other byte starts the next line.
std::int32_t Read_Line(kx_file* file, char* buffer);

void Upper_Case(char* text);
// Index of the entry named (upper-cased in place), -1 for "NULL", -10 when none has the name.
std::int32_t Find_Bitmap(char* name);
std::int32_t Find_Sprite_Bitmap(char* name);
// The animated bitmap behind a sprite picture; -1 when none.
std::int32_t Sprite_Bitmap_Slot(char* name);
