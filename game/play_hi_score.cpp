// High scores: the table file, the check after a game over, the name entry and the table's drawing.
#include "play_hi_score.h"

#include "kx_bytes.h"
#include "kx_io.h"
#include "kx_mem.h"
#include "play_host.h"
#include "play_texts.h"
#include "rules_state.h"

#include <cstdio>
#include <cstring>
#include <string>

// Filled with the defaults from the start, so the names are terminated strings even if the table
// is drawn before a load.
Hi_Score_Table hi_scores = Hi_Score_Defaults();
bool hi_scores_loaded = false;
Name_Entry name_entry;

namespace {

enum : int { KEY_ENTER = 28, KEY_SPACE = 57, KEY_UP = 72, KEY_LEFT = 75, KEY_RIGHT = 77, KEY_DOWN = 80 };
// The size of the array less its NUL: 42 characters, the blank at index 0 and '=' at 41.
constexpr int kAlphabetSize = sizeof kHiScoreAlphabet - 1;

bool in_alphabet(char c) { return c != 0 && std::memchr(kHiScoreAlphabet, c, kAlphabetSize) != nullptr; }

// A character outside the alphabet, or a NUL, gives 0, the index of the blank, so stepping a
// letter has a valid place to start from.
int alphabet_index(char c)
{
    const void* at = c ? std::memchr(kHiScoreAlphabet, c, kAlphabetSize) : nullptr;
    return at ? static_cast<int>(static_cast<const char*>(at) - kHiScoreAlphabet) : 0;
}

// Size of a title's glyphs: 14, smaller when the text would pass 125 units.
int title_size(int length) { return length * 12 > 125 ? 125 / length + 2 : 14; }

// Line i stands at 23 + 19 * i, so the five lines run from 23 to 99.
void draw_line(int i, int tint)
{
    const double y = 23 + 19 * i;
    char text[16];
    std::snprintf(text, sizeof text, "%d", i + 1);
    Play_Text(text, 10, y, tint, 15, 0, 15, 11, 9);
    Play_Text(hi_scores.name[i], 38, y, tint, 15, 0, 15, 11, 9);
    std::snprintf(text, sizeof text, "%d", static_cast<int>(hi_scores.score[i]));
    const int digits = static_cast<int>(std::strlen(text));
    // Scores are right-aligned in seven columns of 9 units: "950" has 3 digits and starts at 88 +
    // 9 * 4 = 124.
    Play_Text(text, 88 + 9 * (7 - digits), y, tint, 15, 0, 15, 11, 9);
}

} // namespace

Hi_Score_Table Hi_Score_Defaults()
{
    Hi_Score_Table t{};
    for (int i = 0; i < HI_SCORE_ENTRIES; ++i) {
        t.score[i] = 100;
        std::memcpy(t.name[i], "AAA", 4);
    }
    return t;
}

Hi_Score_Read Hi_Score_Parse(const std::uint8_t* data, std::size_t size, Hi_Score_Table& table)
{
    // The defaults go in first, so a record that is skipped or absent below needs no further
    // handling.
    table = Hi_Score_Defaults();
    bool damaged = size != HI_SCORE_FILE_SIZE;
    kx_byte_reader in(data, size);
    for (int i = 0; i < HI_SCORE_ENTRIES; ++i) {
        // A part of a record is not read: 12 bytes give one record and nine defaults.
        if (in.left() < HI_SCORE_RECORD)
            break;
        const std::int32_t score = in.s32();
        char name[4];
        for (char& c : name)
            c = static_cast<char>(in.u8());
        // The name is its bytes up to the first NUL; a name without one keeps its first three.
        name[3] = 0;
        // Only the characters before the first NUL are checked; an empty name passes.
        bool good = score >= 0;
        for (int k = 0; k < 3 && name[k]; ++k)
            good = good && in_alphabet(name[k]);
        if (!good) {
            damaged = true;
            // All 8 bytes of the record have been taken by now, so the next one is read from its
            // proper place.
            continue;
        }
        table.score[i] = score;
        std::memcpy(table.name[i], name, 4);
    }
    return damaged ? Hi_Score_Read::Damaged : Hi_Score_Read::Read;
}

void Hi_Score_Serialise(const Hi_Score_Table& table, std::uint8_t out[HI_SCORE_FILE_SIZE])
{
    for (int i = 0; i < HI_SCORE_ENTRIES; ++i) {
        std::uint8_t* record = out + i * HI_SCORE_RECORD;
        kx_put_le32(record, static_cast<std::uint32_t>(table.score[i]));
        // Looks at three bytes at most, and the zeros are laid down first, so the fourth byte is
        // NUL whatever the table holds. "AB" is written as 'A', 'B', 0, 0.
        const std::size_t length = strnlen(table.name[i], 3);
        std::memset(record + 4, 0, 4);
        std::memcpy(record + 4, table.name[i], length);
    }
}

Hi_Score_Read Hi_Score_Load()
{
    std::size_t size = 0;
    std::uint8_t* data = kx_io_load_file(kHiScoreFile, &size); // opens, reads and closes
    // Set for a missing or damaged file too, since the table is filled in each case.
    hi_scores_loaded = true;
    if (!data) {
        hi_scores = Hi_Score_Defaults();
        return Hi_Score_Read::Missing;
    }
    const Hi_Score_Read read = Hi_Score_Parse(data, size, hi_scores);
    // The parse has copied what it needs, and the buffer belongs to this function.
    kx_mem_free(data);
    return read;
}

bool Hi_Score_Save()
{
    std::uint8_t bytes[HI_SCORE_FILE_SIZE];
    Hi_Score_Serialise(hi_scores, bytes);
    // The table goes to a file beside the old one, which it replaces only once written whole: a failed
    // write leaves the old table.
    const std::string temporary = std::string(kHiScoreFile) + ".new";
    kx_file* file = kx_io_fopen(temporary.c_str(), "wb");
    bool ok = file != nullptr;
    if (file) {
        ok = kx_io_fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
        // The close stands left of the && so that it runs even after a short write. Its result
        // counts, as buffered bytes may fail only here.
        ok = kx_io_fclose(file) == 0 && ok;
    }
    char from[4096], to[4096];
    // The rename and remove below are the standard library's and do not go through kx_io, so they
    // need the resolved paths.
    const bool resolved =
        kx_io_resolve(temporary.c_str(), from, sizeof from) && kx_io_resolve(kHiScoreFile, to, sizeof to);
    if (ok)
        ok = resolved && std::rename(from, to) == 0;
    if (!ok) {
        // Clears away a half-written new file; without a resolved path there is no name to remove.
        if (resolved)
            std::remove(from);
        Rules_Fatal("Cant create hi_score file");
    }
    return ok;
}

// Drops only the flag; the values stay in memory until the next load.
void Hi_Score_Free() { hi_scores_loaded = false; }

int Hi_Score_Check(std::int32_t score)
{
    Hi_Score_Load();
    int place = -1;
    // The comparison is strict, so an equal score ranks below the older one: 700 against 1000,
    // 900, 800, 700, 600 takes place 4, and 600 takes none.
    for (int i = 0; i < HI_SCORE_SHOWN && place < 0; ++i)
        if (hi_scores.score[i] < score)
            place = i;
    if (place < 0) {
        Hi_Score_Free();
        return -1;
    }
    // Runs from the bottom up, so each record is copied before it is overwritten. The tenth drops
    // out.
    for (int i = HI_SCORE_ENTRIES - 1; i > place; --i) {
        hi_scores.score[i] = hi_scores.score[i - 1];
        std::memcpy(hi_scores.name[i], hi_scores.name[i - 1], 4);
    }
    hi_scores.score[place] = score;
    std::memcpy(hi_scores.name[place], "AAA", 4);
    // The reset puts the cursor on the first letter and the blink timer at 0, which turns the
    // marks on at the end of the first frame.
    name_entry = Name_Entry{};
    name_entry.place = place;
    game.name_entry_active = 1;
    if (rules_host.music_play)
        rules_host.music_play("SND\\HISCORE.S3M");
    game.game_over_timer = 1.0f;
    return place;
}

bool Name_Entry_Update(float elapsed)
{
    if (!game.name_entry_active || name_entry.place < 0 || name_entry.place >= HI_SCORE_SHOWN)
        return false;
    char* name = hi_scores.name[name_entry.place];
    // Taken at the start of the frame. With the limit of 2 on the letter keys, name[3] is never
    // changed and stays the NUL.
    const int cursor = name_entry.cursor;
    // Asked again before each key. An action sets the delay, so with several keys down just one
    // acts in a frame.
    const auto ready = [] { return game.key_delay == 0; };
    const auto letter = [&](int step) {
        Rules_Play(12);
        if (name[cursor] == 0) // a short name grows by blanks up to the cursor
            for (int k = 0; k <= cursor; ++k)
                if (name[k] == 0)
                    name[k] = ' ';
        // Adding the size keeps the remainder from going negative: down from the blank is (0 - 1 +
        // 42) % 42 = 41, '=', and up from '=' comes back to 0.
        const int next = (alphabet_index(name[cursor]) + step + kAlphabetSize) % kAlphabetSize;
        name[cursor] = kHiScoreAlphabet[next];
        game.key_delay = 17.0f;
    };
    if (ready() && Play_Key(KEY_UP) && cursor <= 2)
        letter(+1);
    if (ready() && Play_Key(KEY_DOWN) && cursor <= 2)
        letter(-1);
    if (ready() && (Play_Key(KEY_SPACE) || Play_Key(KEY_ENTER))) {
        Rules_Play(13);
        ++name_entry.cursor;
        game.key_delay = 51.0f;
        // The cursor passes 0..2 for letters and 3 for the end mark, so the confirmation on the
        // end mark makes it 4. The save must come before the place is cleared and the entry
        // closed.
        if (name_entry.cursor >= 4) {
            Hi_Score_Save();
            Hi_Score_Free();
            game.name_entry_active = 0;
            name_entry.place = -1;
            game.game_over_timer = 0;
            return true;
        }
    }
    if (ready() && Play_Key(KEY_LEFT) && name_entry.cursor > 0) {
        Rules_Play(13);
        --name_entry.cursor;
        game.key_delay = 34.0f;
    }
    if (ready() && Play_Key(KEY_RIGHT) && name_entry.cursor < 3) {
        Rules_Play(13);
        ++name_entry.cursor;
        game.key_delay = 34.0f;
    }

    Hi_Score_Draw();
    // The marks stand 10 units above and below the letter's line, and not at all on the end mark.
    if (name_entry.blink && name_entry.cursor <= 2) {
        const double x = 38 + 9 * name_entry.cursor;
        Play_Text("-", x, 13 + 19 * name_entry.place, 0, 15, 0, 15, 11, 9);
        Play_Text("-", x, 33 + 19 * name_entry.place, 0, 15, 0, 15, 11, 9);
    }
    name_entry.blink_timer -= elapsed;
    // The upper limit also restarts a timer that holds more than one full period.
    if (name_entry.blink_timer <= 0 || name_entry.blink_timer > 10.0f) {
        name_entry.blink = !name_entry.blink;
        name_entry.blink_timer = 10.0f;
    }
    return false;
}

void Hi_Score_Draw()
{
    const char* title = Game_Message(17);
    const int length = static_cast<int>(std::strlen(title));
    const int size = title_size(length);
    // Centres the title on 81, with an advance two less than the glyph size. Eleven letters would
    // need 132 units, over 125, so the size is 125 / 11 + 2 = 13, the advance 11 and the left edge
    // 81 - 60 = 21.
    Play_Text(title, 81 - length * (size - 2) / 2, 2, 0, 15, 0, 14, size, size - 2);
    // Outside the name entry this is -1, and the best line gets tint 0 in place of the line being
    // entered.
    const int entering = game.name_entry_active ? name_entry.place : -1;
    for (int i = 0; i < HI_SCORE_SHOWN; ++i)
        draw_line(i, i == entering || (entering < 0 && i == 0) ? 0 : 7);
    if (entering >= 0 && entering < HI_SCORE_SHOWN) {
        const double y = 23 + 19 * entering;
        // The end mark is steady in tint 7 while a letter is edited and blinks in tint 0 once the
        // cursor is on it.
        if (name_entry.cursor != 3)
            Play_Text(Game_Message(33), 66, y, 7, 15, 0, 15, 5, 4);
        else if (name_entry.blink)
            Play_Text(Game_Message(33), 66, y, 0, 15, 0, 15, 5, 4);
    }
}
