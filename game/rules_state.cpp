// The rules' module state and the helpers over the host seams.
#include "rules_state.h"

// Holds the one instance of each record the rules share, and wraps host calls so that a missing
// host function does nothing or gives an empty result.
Game_State game;
Level_Table level_table;
Game_Preferences game_preferences;
Rules_Host rules_host = {};
const std::uint8_t* rules_key_map = nullptr;

void Rules_Play(int id)
{
    if (rules_host.play_sample)
        rules_host.play_sample(id);
}

void Rules_Fatal(const char* text)
{
    if (rules_host.fatal)
        rules_host.fatal(text);
}

const char* Rules_Message(int n)
{
    const char* text = rules_host.message ? rules_host.message(n) : nullptr;
    return text ? text : "";
}

bool Rules_Key(int scan_code)
{
    // The range test precedes the lookup, as the map has 256 entries.
    return rules_key_map && scan_code >= 0 && scan_code < 256 && rules_key_map[scan_code] != 0;
}
