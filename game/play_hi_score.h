// The high-score table "data\hi_score.dat" (ten records of a 32-bit score and a three-letter name with
// its NUL, best first, 80 bytes, little-endian) and the name entry after a game over. Main thread only.
#pragma once

#include "app_files.h"

#include <cstddef>
#include <cstdint>

enum : int {
    HI_SCORE_ENTRIES = 10,
    HI_SCORE_SHOWN = 5, // the five best are shown and can be entered
    HI_SCORE_RECORD = 8,
    HI_SCORE_FILE_SIZE = HI_SCORE_ENTRIES * HI_SCORE_RECORD,
};

using app_files::kHiScoreFile;
// The name characters: a blank, the capitals and 15 signs.
inline constexpr const char kHiScoreAlphabet[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ.,;!@#$%&*()+-=";

struct Hi_Score_Table {
    std::int32_t score[HI_SCORE_ENTRIES];
    char name[HI_SCORE_ENTRIES][4]; // up to three characters and a NUL
};

// What a read gave.
enum class Hi_Score_Read {
    Read,    // every record came from the file
    Missing, // no file: the defaults
    Damaged, // records the file does not hold whole, or that hold a negative score or a name character
             // outside the alphabet, took the default record; the others were kept
};

// Every record: score 100, name "AAA".
Hi_Score_Table Hi_Score_Defaults();
// Reads the file's bytes; a size other than 80 counts as damaged (only whole records are read).
Hi_Score_Read Hi_Score_Parse(const std::uint8_t* data, std::size_t size, Hi_Score_Table& table);
// The 80 bytes of the file: each score and the name's four bytes (NUL-padded).
void Hi_Score_Serialise(const Hi_Score_Table& table, std::uint8_t out[HI_SCORE_FILE_SIZE]);

// The table in memory, and whether it is loaded.
extern Hi_Score_Table hi_scores;
extern bool hi_scores_loaded;

// Fills the table from the file through the file layer (which it leaves closed), or with the defaults.
Hi_Score_Read Hi_Score_Load();
// Writes the ten records beside the old file and then replaces it; a table that cannot be written whole
// is reported through the rules' fatal seam ("Cant create hi_score file"), the old file stays, and
// false comes back.
bool Hi_Score_Save();
void Hi_Score_Free();

// The name entry: the place being entered (-1 for none), the cursor (0..2 a letter, 3 the end mark), the
// blink flag and its timer. The entry runs while game.name_entry_active is set.
struct Name_Entry {
    std::int32_t place = -1;
    std::uint8_t cursor = 0;
    bool blink = false;
    float blink_timer = 0;
};
extern Name_Entry name_entry;

// The check after a game over: loads the table and, when the score beats one of the five best, moves
// the lower records down, gives the place the score and "AAA", and starts the name entry (music
// "SND\HISCORE.S3M", game-over timer 1.0). The place, or -1 when the score won none (the table is then
// freed).
int Hi_Score_Check(std::int32_t score);
// One frame of the name entry: its keys (with the shared key delay at 0), then the table and the blinking
// marks. True when the entry ended this frame: the table is saved and freed, the place is -1 and the
// game-over timer 0; the caller returns to the attract mode.
bool Name_Entry_Update(float elapsed);

// The title and the five best lines (the menu's high-score page and the name entry).
void Hi_Score_Draw();
