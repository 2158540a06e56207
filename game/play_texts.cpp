// Messages, credits and preferences.
#include "play_texts.h"

#include "app_files.h"
#include "kx_io.h"
#include "kx_strfile.h"
#include "play_read_file.h"
#include "rules_state.h"
#include "rules_text_line.h"

#include <cstdio>
#include <cstring>

namespace {

// Keeps the current messages and credits in two tables and copies the player's preferences between
// the settings file and game_preferences. A text file is read whole, parsed into a temporary list,
// checked, and only then moved into its table, so a refused file changes nothing. The getters hand
// out pointers into these tables, which hold only until the next successful load or free. Loading
// and saving preferences both walk one key table, so the two stay in step.
std::vector<std::string> messages;
std::vector<std::string> credits;

// Shared by messages and credits, which differ in their limit, their error texts and whether
// Messages_Check runs.
bool load(const char* name, int max, const char* cant_open, const char* too_many, bool check,
          std::vector<std::string>& table)
{
    std::string bytes;
    // The null test comes first, so a missing name is reported like a file that cannot be opened.
    if (!name || !Play_Read_File(name, bytes)) {
        Rules_Fatal(cant_open);
        return false;
    }
    std::vector<std::string> read;
    std::string error;
    // Whichever step fails has filled error, so one report serves both.
    if (!Texts_Parse(bytes.data(), bytes.size(), max, too_many, read, error) ||
        (check && !Messages_Check(read, name, error))) {
        Rules_Fatal(error.c_str());
        return false;
    }
    // The only write to the table, after every check has passed.
    table = std::move(read);
    return true;
}

// Only the first dash is tried as the start of the bar, so "A-B ----------" fails. With nine
// dashes the comparison comes up short and fails too.
bool has_bar(const std::string& text)
{
    const std::size_t first = text.find('-');
    return first != std::string::npos && text.compare(first, 10, "----------") == 0;
}

// A preference key: its value, or the default when the key is missing.
std::int32_t read_int(const char* section, const char* key, std::int32_t fallback, const char* file)
{
    if (!file)
        return fallback;
    std::int32_t value = 0;
    // Only a positive result counts as found; otherwise the default stands.
    return kx_io_get_int(section, key, &value, file) > 0 ? value : fallback;
}

// Ties a key name to its field through a member pointer, so one loop can serve them all.
struct Preference_Key {
    const char* key;
    std::int32_t Game_Preferences::*field;
};
// Game_Version is left out on purpose of this table: it is read from the texts file and must not
// be saved with the player's settings.
constexpr Preference_Key kPreferenceKeys[] = {
    {"Stars", &Game_Preferences::Stars},
    {"Planets", &Game_Preferences::Planets},
    {"Board_Floor", &Game_Preferences::Board_Floor},
    {"Board_Shake", &Game_Preferences::Board_Shake},
    {"Animated_Pieces", &Game_Preferences::Animated_Pieces},
    {"Rotate_Clockwise", &Game_Preferences::Rotate_Clockwise},
    {"Extended_Set", &Game_Preferences::Extended_Set},
};

} // namespace

bool Texts_Parse(const char* data, std::size_t size, int max, const char* too_many, std::vector<std::string>& out,
                 std::string& error)
{
    std::vector<std::string> read;
    std::size_t at = 0;
    while (at < size) {
        std::string line;
        // Moves at past the line, which is what ends the loop. The length limit applies before the
        // '#' test, so an overlong comment also refuses the file.
        if (!Text_Line_Next(data, size, at, TEXTS_LINE_MAX, line)) {
            error = "A line of a texts file is longer than 999 characters";
            return false;
        }
        if (line.empty() || line[0] != '#')
            continue; // a comment
        // Tested before adding, so exactly max texts pass: with 69, the 70th '#' line fails.
        // Comments do not count.
        if (static_cast<int>(read.size()) >= max) {
            error = too_many;
            return false;
        }
        read.push_back(line.substr(1));
    }
    out = std::move(read);
    return true;
}

bool Messages_Check(const std::vector<std::string>& table, const std::string& file_name, std::string& error)
{
    const auto fail = [&](const std::string& why) {
        error = "The messages file " + file_name + " " + why;
        return false;
    };
    // Must come first: the checks below index messages up to 54 without testing the size again.
    if (static_cast<int>(table.size()) < GAME_MESSAGES_USED)
        return fail("holds " + std::to_string(table.size()) + " messages; the game needs " +
                    std::to_string(GAME_MESSAGES_USED));
    for (int n : {24, 26}) {
        const std::string& text = table[static_cast<std::size_t>(n)];
        if (text.size() > VOLUME_ITEM_MAX || !has_bar(text))
            return fail("needs a bar of ten '-' in message " + std::to_string(n) + ", in at most " +
                        std::to_string(VOLUME_ITEM_MAX) + " characters");
    }
    for (int n : {22, 54})
        if (table[static_cast<std::size_t>(n)].size() > LEVEL_WORD_MAX)
            return fail("has a message " + std::to_string(n) + " longer than " + std::to_string(LEVEL_WORD_MAX) +
                        " characters");
    // The 6 is the room for " 9999 ". With "POINTS" as message 48, a word of 20 gives 20 + 6 + 6 =
    // 32 and fits; 21 does not.
    for (int n = 49; n <= 52; ++n)
        if (table[static_cast<std::size_t>(n)].size() + 6 + table[48].size() > ROW_TEXT_MAX)
            return fail("has messages " + std::to_string(n) + " and 48 longer than " +
                        std::to_string(ROW_TEXT_MAX - 6) + " characters together");
    return true;
}

bool Load_Game_Messages(const char* file_name)
{
    return load(file_name, GAME_MESSAGES_MAX, "Cant open messages.txt file", "Too many game messages !!", true,
                messages);
}

void Free_Game_Messages() { messages.clear(); }

bool Load_Credits(const char* file_name)
{
    return load(file_name, GAME_CREDITS_MAX, "Cant open credits.txt file", "Too many credits messages !!", false,
                credits);
}

void Free_Credits() { credits.clear(); }

void Load_Texts(int language_index)
{
    const int count = static_cast<int>(app_files::kLanguages.size());
    const char* code = app_files::kLanguages[static_cast<std::size_t>(
        language_index >= 0 && language_index < count ? language_index : 0)];
    char key[32];
    char name[260];
    std::snprintf(key, sizeof key, "Messages_%s", code);
    // Messages and credits are looked up separately, so a language may provide one and keep the
    // other from before.
    if (kx_io_get_string("Messages", key, name, sizeof name, app_files::kTextsFile) > 0)
        Load_Game_Messages(name);
    std::snprintf(key, sizeof key, "Credits_%s", code);
    if (kx_io_get_string("Messages", key, name, sizeof name, app_files::kTextsFile) > 0)
        Load_Credits(name);
}

const char* Game_Message(int n)
{
    // The bounds test also covers an empty table, so callers get "" before anything is loaded.
    return n >= 0 && n < static_cast<int>(messages.size()) ? messages[static_cast<std::size_t>(n)].c_str() : "";
}

int Game_Message_Count() { return static_cast<int>(messages.size()); }

const char* Game_Credit(int i)
{
    return i >= 0 && i < static_cast<int>(credits.size()) ? credits[static_cast<std::size_t>(i)].c_str() : "";
}

int Game_Credit_Count() { return static_cast<int>(credits.size()); }

void Load_Preferences()
{
    const char* settings = kx_io_settings_path();
    // A fresh object supplies the defaults, so they are defined only in Game_Preferences.
    const Game_Preferences defaults;
    for (const Preference_Key& p : kPreferenceKeys)
        game_preferences.*p.field = read_int("Preferences", p.key, defaults.*p.field, settings);
    game_preferences.Game_Version =
        read_int("Application", "Game_Version", defaults.Game_Version, app_files::kTextsFile);
}

void Save_Preferences()
{
    const char* settings = kx_io_settings_path();
    // Without a settings file the preferences last for this run only, and no error is raised.
    if (!settings)
        return;
    for (const Preference_Key& p : kPreferenceKeys)
        kx_io_put_int("Preferences", p.key, game_preferences.*p.field, settings);
}
