// The levels file reader and the level start.
#include "rules_levels.h"

#include "app_files.h"
#include "rules_board.h"
#include "rules_rand.h"
#include "rules_text_line.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The index of a character here is its key number, 0 to 9. Levels_Parse compares it with its count
// of keys seen, so the order of these characters is the order a file must follow.
constexpr const char kKeys[] = "!@#$%^&*()";
constexpr std::size_t kLineLimit = 999; // the reader's line buffer holds 1000 bytes with the NUL

int key_position(char c)
{
    for (int p = 0; kKeys[p]; ++p)
        if (kKeys[p] == c)
            return p;
    return -1;
}

std::string level_message(const char* text, int level)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s%d", text, level);
    return buffer;
}

// A decimal integer with optional leading blanks and sign; trailing blanks are allowed.
bool parse_number(const std::string& value, long& out)
{
    std::size_t i = 0;
    while (i < value.size() && value[i] == ' ')
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    // Marks where the digits must start: a lone sign, an empty value or a blank between sign and
    // digit leaves i here and is refused below.
    const std::size_t digits = i;
    long n = 0;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
        if (n > 1000000000L)
            return false;
        n = n * 10 + (value[i++] - '0');
    }
    if (i == digits)
        return false;
    while (i < value.size() && value[i] == ' ')
        ++i;
    if (i != value.size())
        return false;
    out = negative ? -n : n;
    return true;
}

bool valid_row(const std::string& row)
{
    for (char c : row)
        if (c != ' ' && c != '.' && (c < '0' || c > '9'))
            return false;
    return true;
}

} // namespace

bool Levels_Parse(const char* data, std::size_t size, Level_Table& table, std::string& error)
{
    Level_Table read; // defaults; replaces table only when the whole file is good
    // The level being filled in. A ')' line moves it on, so at the end it is one past the last
    // completed level, which is the value count stores.
    int level = 1;
    int seen = 0;
    std::size_t at = 0;
    while (at < size) {
        std::string line;
        if (!Text_Line_Next(data, size, at, kLineLimit, line)) {
            error = "A line of levels.txt is longer than 999 characters";
            return false;
        }
        if (line.empty())
            continue;
        const int p = key_position(line[0]);
        // A blank before the key also ends up here: " !5" is skipped whole.
        if (p < 0)
            continue; // a comment
        const std::string value = line.substr(1);
        // The keys come in the table's order, each once; ')' may close a level early, but not before
        // its '!' line.
        if ((p <= 8 && seen != p) || (p == 9 && seen == 0)) {
            error = level_message("Parameter missing in levels.txt file, during definition of level ", level);
            return false;
        }
        // Now the number of the key due next: 1 after '!', so only '@' or an early ')' gets past
        // the check above.
        ++seen;
        Level_Entry& entry = read.entry[level];
        long n = 0;
        if (p <= 3 && !parse_number(value, n)) {
            error = level_message("A value in levels.txt is not a whole number, in level ", level);
            return false;
        }
        switch (p) {
        case 0:
            if (n < 1) {
                error = "Level rows should be at least 1 in levels.txt!";
                return false;
            }
            if (n > 32767) {
                error = level_message("Level rows should be at most 32767 in levels.txt, in level ", level);
                return false;
            }
            entry.goal = static_cast<std::int16_t>(n);
            break;
        case 1:
            if (n < 0 || n > 10000) {
                error = level_message("Gravity should be between 0 and 10000 in levels.txt, in level ", level);
                return false;
            }
            entry.gravity = static_cast<float>(n) * 0.001f;
            break;
        case 2:
        case 3:
            if (n < 0 || n > 32767) {
                error = level_message("Intervals should be between 0 and 32767 in levels.txt, in level ", level);
                return false;
            }
            (p == 2 ? entry.single_interval : entry.rising_interval) = static_cast<std::int16_t>(n);
            break;
        default: {
            if (value.size() != LEVEL_ROW_LENGTH) {
                error = "The lenght of a board row must be 10 in levels.txt";
                return false;
            }
            if (!valid_row(value)) {
                error =
                    level_message("A board row may hold only blanks, '.' and digits in levels.txt, in level ", level);
                return false;
            }
            // Keys 4 to 9 become rows 0 to 5. A ')' that closes a level early still fills row 5,
            // and the rows and values not given keep their defaults.
            const int k = p - 4;
            for (int i = 0; i < LEVEL_ROW_LENGTH; ++i)
                entry.rows[k][i] = value[static_cast<std::size_t>(i)];
            entry.rows[k][LEVEL_ROW_LENGTH] = '\0';
            if (p == 9) {
                seen = 0;
                ++level;
                // Tested as soon as a level closes, so the next pass can't index past entry 49:
                // the 48th ')' makes level 49 and is accepted, the 49th makes 50 and is refused.
                if (level >= LEVEL_TABLE_SIZE) {
                    error = "Too many levels in levels.txt file";
                    return false;
                }
            }
        }
        }
    }
    // Lines after the last ')' have already changed their entry, but that level is not counted.
    read.count = level;
    table = read;
    return true;
}

void Levels_Init()
{
    std::string bytes;
    if (!rules_host.read_file || !rules_host.read_file(app_files::kLevelsFile, &bytes)) {
        Rules_Fatal("Cant open levels.txt file");
        // Rules_Fatal can return, as it does nothing without a host handler, and parsing an empty
        // buffer would succeed and reset level_table.
        return;
    }
    std::string error;
    if (!Levels_Parse(bytes.data(), bytes.size(), level_table, error))
        Rules_Fatal(error.c_str());
}

void Levels_Free() { level_table = Level_Table{}; }

const Level_Entry& Current_Level()
{
    int index = game.level;
    // count is one more than the levels read, so with count 4 level 23 plays entry 3. With count 1
    // the lower bound of 1 gives entry 1 instead of the unused entry 0.
    const int last = level_table.count - 1 >= 1 ? level_table.count - 1 : 1;
    if (index > last)
        index = last;
    if (index < 1)
        index = 1;
    return level_table.entry[index];
}

void Level_Start()
{
    if (rules_host.ensure_board_level)
        rules_host.ensure_board_level();

    game.weight_sink = 0;
    game.row_flash = 0;
    game.explosion = 0;
    game.shake_timer = 0;
    game.text_timer = 0;
    game.fill_row = 0;
    // Every game and every demonstration starts here: repeat timers of the last one must not carry over.
    game.move_timer = 0;
    game.rotate_timer = 0;

    game.camera_base = 142.0;
    game.camera_x = 88.0;
    game.camera_y = 14.0;
    game.camera_z = 162.0;

    const Level_Entry& entry = Current_Level();
    game.lines_left = entry.goal;
    // Only a request: the next Game_Step rebuilds the world, by which time the board below is
    // filled.
    game.world_rebuild = 1;
    game.level_start_phase = 1;
    game.level_end = 0;
    game.perspective = 216;

    // Has to come before the preset rows, which it would otherwise wipe. The loop writes only rows
    // 8 to 13, columns 1 to 10.
    Board_Clear();
    for (int k = 0; k < LEVEL_ROWS; ++k)
        for (int i = 0; i < LEVEL_ROW_LENGTH; ++i) {
            const char c = entry.rows[k][i];
            std::int16_t code = CELL_EMPTY;
            if (c >= '1' && c <= '9') // a blank, '.' and '0' leave the cell empty
                code = static_cast<std::int16_t>(c - '0');
            game.board.cell[LEVEL_FIRST_PRESET_ROW + k][i + 1] = code;
        }

    if (!demo.playback && rules_host.music_play) {
        // Level and world together pick one of seven: level 8 in world 0 gives 7 % 7 = 0, tune 1.
        // Adding 7 before the second % keeps a negative sum within 0 to 6.
        const int tune = ((game.level + game.world - 1) % 7 + 7) % 7;
        char name[] = "SND\\x.s3m";
        name[4] = static_cast<char>('1' + tune);
        rules_host.music_play(name);
    }
    // Comes after the board load and the music start, so the count doesn't include the time they
    // took.
    if (rules_host.reset_ticks)
        rules_host.reset_ticks();
    game.single_countdown = entry.single_interval;
    game.rising_countdown = entry.rising_interval;
}
