// The game's texts and the player's preferences: the messages and the credits of the current language,
// read through the file layer from the files the texts file names, and the "Preferences" keys of the
// user's settings file. Main thread only; the engine's file layer and string files must be started.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum : int {
    GAME_MESSAGES_MAX = 69,  // a messages file holds at most 69 messages
    GAME_MESSAGES_USED = 59, // the game shows messages 0..58
    GAME_CREDITS_MAX = 149,
    GAME_CREDITS_SLOTS = 150,
    TEXTS_LINE_MAX = 999, // a line of a messages or credits file, without its CR
};

// The longest texts the game builds into fixed buffers, checked when a messages file loads.
enum : int {
    VOLUME_ITEM_MAX = 25, // messages 24 and 26 with their bar of ten '-'
    LEVEL_WORD_MAX = 25,  // messages 22 and 54, before a blank and the level or world number
    ROW_TEXT_MAX = 32,    // a rows word (49..52), " 9999 " and message 48
};

// The '#' lines of a messages or credits file, in order, without their '#'. Lines end at CR (a byte
// right after it belongs to it); bytes below 32 are dropped. False with the reason in error for a line
// longer than TEXTS_LINE_MAX or more than max texts; out is then left as it was.
bool Texts_Parse(const char* data, std::size_t size, int max, const char* too_many, std::vector<std::string>& out,
                 std::string& error);

// A messages file the game can use: at least 59 messages, and the ones it builds longer texts from
// within their buffers (see above). False with the reason in error.
bool Messages_Check(const std::vector<std::string>& messages, const std::string& file_name, std::string& error);

// Loads a messages or a credits file through the file layer. A file that cannot be read, is damaged or
// too short is reported through the rules' fatal seam, and the texts already loaded stay.
bool Load_Game_Messages(const char* file_name);
void Free_Game_Messages();
bool Load_Credits(const char* file_name);
void Free_Credits();

// The language callback's work: the "Messages_<code>" and "Credits_<code>" keys of section
// "Messages" of the texts file, for the language at this index of app_files::kLanguages; an index
// outside the table takes the first language. A missing key keeps the texts loaded before.
void Load_Texts(int language_index);

// Message n; "" for a number the file does not provide (negative and large ones included).
const char* Game_Message(int n);
int Game_Message_Count();
// Credit line i of 0..149; "" for the slots the credits file does not fill.
const char* Game_Credit(int i);
int Game_Credit_Count();

// The seven "Preferences" keys of the user's settings file into game_preferences (a missing key, or
// no settings file, gives its default), and Game_Version from section "Application" of the texts file.
void Load_Preferences();
// Writes the seven keys to the user's settings file, and nothing else: the texts file is never written.
void Save_Preferences();
