// Demonstration files, the attract list and its entries.
#include "play_demos.h"

#include "kx_bytes.h"
#include "play_host.h"
#include "play_menu.h"
#include "play_read_file.h"
#include "rules_levels.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "rules_text_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

// Plays the attract list: animations, still boards and recorded demonstrations, one entry per call
// of Demo_Init. Each call reads and parses the list again, then tries entries from
// attract.next_entry until one starts; if none does, the game's own board is shown. A
// demonstration is parsed and checked in full before it reaches the playback tables in demo, and
// Level_Start then sets up the board. The still-board timer in attract separates the kinds: it is
// above zero for an animation and zero for a demonstration, the only state in which
// Demo_Check_Recording can end playback.
Attract_State attract;

namespace {

constexpr int kLastLevel = LEVEL_TABLE_SIZE - 1; // 48 levels and the one a game reaches past the last

// The board level names of an entry: its file name up to the first '.', plus ".def" and ".map".
std::string level_name(const std::string& file, const char* extension)
{
    // Without a '.' the search gives npos and the whole name is kept, so "castle" and "castle.lev"
    // both become "castle.def".
    return file.substr(0, file.find('.')) + extension;
}

void reset_ticks()
{
    // The hook is optional. Entries call this last, once their files are loaded and the timer is
    // set.
    if (rules_host.reset_ticks)
        rules_host.reset_ticks();
}

void free_still_board()
{
    // Frees only a level that a still entry loaded. The game's own board level stays, so
    // consecutive demonstrations need not load it again.
    if (attract.still_board_loaded && play_host.free_board_level)
        play_host.free_board_level();
    attract.still_board_loaded = false;
}

// Any board level, the game's own too: an animation or a still board takes its place.
void free_board_level()
{
    if (play_host.free_board_level)
        play_host.free_board_level();
    attract.still_board_loaded = false;
}

// The demonstration's file into the playback tables; false (with the reason kept) when it cannot play.
bool load_demonstration(const std::string& file)
{
    std::string bytes;
    if (!Play_Read_File(file.c_str(), bytes)) {
        attract.refusal = "Cant open demo file " + file;
        return false;
    }
    Demo_Recording recording;
    // Parses into a local recording, so a refused file leaves the game and the playback tables as
    // they were.
    if (!Demo_File_Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), file.c_str(), recording,
                         attract.refusal))
        return false;
    game.set_size = recording.set_size;
    game.level = recording.level;
    // The counts mark how much of each table is valid; entries past them may be left over from a
    // longer demonstration. The copies have no check of their own and rely on the parser's limits
    // on steps and draws.
    demo.steps = static_cast<std::int32_t>(recording.steps.size());
    demo.draws = static_cast<std::int32_t>(recording.draws.size());
    std::copy(recording.steps.begin(), recording.steps.end(), demo.Player_Movement_Table);
    std::copy(recording.draws.begin(), recording.draws.end(), demo.Rand_Table);
    return true;
}

// Rewinds playback to the first step and the first draw. The tables and their counts are not
// touched.
void start_playback_state()
{
    game.world = 0;
    game.game_over_timer = 0;
    game.paused = 0;
    demo.finished = 0;
    demo.playback = 1;
    demo.draw_index = 0;
    demo.step_index = 0;
}

// Starts one entry; false when it cannot play and the next one must have its turn.
bool start_entry(const Attract_Entry& entry)
{
    switch (entry.kind) {
    case Attract_Entry::Animation:
        if (menu.open) {
            attract.refusal = "An animation does not play while the menu is open";
            return false;
        }
        // The board level goes before the animation is tried, so it is gone even if the animation
        // fails. A later demonstration gets a new one through Level_Start.
        free_board_level();
        if (!play_host.animation_start || !play_host.animation_start(entry.file.c_str())) {
            attract.refusal = "Cant open the animation " + entry.file;
            return false;
        }
        // Any value above zero keeps Demo_Check_Recording from treating the animation as a
        // finished recording.
        attract.still_board_timer = 1.0f;
        reset_ticks();
        return true;
    case Attract_Entry::Still:
        free_board_level();
        if (!play_host.load_board_level ||
            !play_host.load_board_level(level_name(entry.file, ".def").c_str(), level_name(entry.file, ".map").c_str()))
            return true; // a fatal error was reported: the program closes
        // Marks the level as a still entry's, so that free_still_board removes it before the next
        // demonstration.
        attract.still_board_loaded = true;
        // Runs after the load, so it finds this level in place and does not load the game's own.
        Level_Start();
        attract.still_board_timer = entry.still_time;
        reset_ticks();
        return true;
    case Attract_Entry::Demonstration:
        if (!load_demonstration(entry.file))
            return false;
        // Comes after the file has been accepted. A refused demonstration leaves the still board
        // loaded for the next entry to deal with.
        free_still_board();
        Level_Start(); // loads the game's own board level when none is loaded
        // Zero lets Demo_Check_Recording watch this entry for its end.
        attract.still_board_timer = 0;
        reset_ticks();
        return true;
    }
    return false;
}

// No entry could play: the game's own board level as a still board for a while.
void fall_back()
{
    std::fprintf(stderr, "kxfalrok: no entry of %s can play (%s); showing the board instead\n", kAttractFile,
                 attract.refusal.c_str());
    // The still-board mark stays off here, so the level shown is kept for a demonstration that
    // follows.
    free_still_board();
    game.set_size = 7;
    game.level = 1;
    Level_Start();
    attract.still_board_timer = FALLBACK_STILL_TICKS;
    reset_ticks();
}

} // namespace

bool Demo_File_Parse(const std::uint8_t* data, std::size_t size, const char* name, Demo_Recording& out,
                     std::string& error)
{
    // Stores the reason and returns false, so each check can report and leave in one statement.
    const auto refuse = [&](const std::string& why) {
        error = std::string("The demonstration file ") + name + " " + why;
        return false;
    };
    kx_byte_reader in(data, size);
    // Checked before the first read, so the header fields below are all present: 1 + 4 + 4 + 4 =
    // 13 bytes.
    if (size < DEMO_HEADER)
        return refuse("is shorter than its 13-byte header");
    const std::uint8_t set_size = in.u8();
    const std::int32_t level = in.s32();
    const std::int32_t steps = in.s32();
    const std::int32_t draws = in.s32();
    if (set_size != 7 && set_size != 17)
        return refuse("has a piece set of " + std::to_string(set_size) + " pieces; only 7 and 17 are played");
    if (level < 1 || level > kLastLevel)
        return refuse("starts at level " + std::to_string(level) + ", outside 1.." + std::to_string(kLastLevel));
    // The counts are signed in the file. Ruling out negative and oversized values here keeps the
    // size sum below from wrapping and the playback tables from overflowing.
    if (steps < 0 || steps > DEMO_MAX_STEPS)
        return refuse("holds " + std::to_string(steps) + " steps; at most " + std::to_string(DEMO_MAX_STEPS) +
                      " can be played");
    if (draws < 0 || draws > DEMO_MAX_DRAWS)
        return refuse("holds " + std::to_string(draws) + " random values; at most " + std::to_string(DEMO_MAX_DRAWS) +
                      " can be played");
    // A step takes one byte and a draw four: 100 steps and 20 draws make 13 + 100 + 80 = 193
    // bytes. The match must be exact, so trailing bytes are refused as well as missing ones.
    const std::size_t expected = DEMO_HEADER + static_cast<std::size_t>(steps) + 4 * static_cast<std::size_t>(draws);
    if (size != expected)
        return refuse("holds " + std::to_string(size) + " bytes where its counts make " + std::to_string(expected));
    // Nothing is written to out before this point, so a refusal leaves it unchanged.
    out.set_size = set_size;
    out.level = level;
    out.steps.resize(static_cast<std::size_t>(steps));
    in.bytes(out.steps.data(), out.steps.size());
    out.draws.resize(static_cast<std::size_t>(draws));
    for (std::int32_t& d : out.draws)
        d = in.s32();
    return true;
}

bool Attract_Parse(const char* data, std::size_t size, std::vector<Attract_Entry>& out, std::string& error)
{
    // Entries collect here and replace out only when the whole list is good; one bad line refuses
    // the list.
    std::vector<Attract_Entry> read;
    std::size_t at = 0;
    int line_number = 0;
    const auto refuse = [&](const char* why) {
        error = std::string(kAttractFile) + ", line " + std::to_string(line_number) + ": " + why;
        return false;
    };
    while (at < size) {
        // Comment and blank lines count too, so the number in an error matches the line in the
        // file.
        ++line_number;
        std::string line;
        if (!Text_Line_Next(data, size, at, ATTRACT_LINE_MAX, line))
            return refuse("the line is longer than 999 characters");
        // The first character decides the kind: '#' a demonstration, '$' a still board, '@' an
        // animation.
        if (line.empty() || (line[0] != '#' && line[0] != '$' && line[0] != '@'))
            continue; // a comment
        Attract_Entry entry{};
        if (line[0] == '$') {
            // Six characters are the least that hold '$', three digits, a separator and a
            // one-letter name. The length is tested first so that the digit tests stay inside the
            // line.
            if (line.size() < 6 || !std::isdigit(static_cast<unsigned char>(line[1])) ||
                !std::isdigit(static_cast<unsigned char>(line[2])) ||
                !std::isdigit(static_cast<unsigned char>(line[3])))
                return refuse("a still board needs three digits, a separator and a board level's name");
            entry.kind = Attract_Entry::Still;
            // "$120 castle" gives 1 * 100 + 2 * 10 + 0 = 120 and the name "castle", which starts
            // at index 5. The separator at index 4 can be any character.
            entry.still_time = static_cast<float>((line[1] - '0') * 100 + (line[2] - '0') * 10 + (line[3] - '0'));
            entry.file = line.substr(5);
        } else {
            entry.kind = line[0] == '@' ? Attract_Entry::Animation : Attract_Entry::Demonstration;
            entry.still_time = line[0] == '@' ? 1.0f : 0.0f;
            entry.file = line.substr(1);
            if (entry.kind == Attract_Entry::Animation && entry.file.size() > ATTRACT_ANIMATION_MAX)
                return refuse("an animation's name is longer than 54 characters");
        }
        // Catches a lone '#' or '@'; a still board's length check has already ensured a name.
        if (entry.file.empty())
            return refuse("the entry has no file name");
        read.push_back(std::move(entry));
    }
    out = std::move(read);
    return true;
}

void Demo_Init()
{
    start_playback_state();
    std::string bytes;
    if (!Play_Read_File(kAttractFile, bytes)) {
        Rules_Fatal("Cant open demo file");
        return;
    }
    std::vector<Attract_Entry> entries;
    std::string error;
    if (!Attract_Parse(bytes.data(), bytes.size(), entries, error)) {
        Rules_Fatal(error.c_str());
        return;
    }
    if (entries.empty()) {
        Rules_Fatal("There should be at least 1 demo is demos.dat!");
        return;
    }
    // The request is cleared once handled, so the music is not restarted with each new entry.
    if (attract.attract_music) {
        if (rules_host.music_play)
            rules_host.music_play("SND\\DEMOS.S3M");
        attract.attract_music = false;
    }
    // Each entry has one turn; one that cannot play passes it to the next.
    const int count = static_cast<int>(entries.size());
    // Only the latest refusal is kept, and fall_back prints it.
    attract.refusal.clear();
    for (int tries = 0; tries < count; ++tries) {
        // The position carries over between calls while the list is read anew, so it may lie past
        // the end. With 3 entries, position 3 wraps to 0.
        if (attract.next_entry < 0 || attract.next_entry >= count)
            attract.next_entry = 0;
        const Attract_Entry& entry = entries[static_cast<std::size_t>(attract.next_entry)];
        // Moves on before the entry is tried, so an entry that fails is not the first one tried
        // next time.
        ++attract.next_entry;
        // Repeated for each try, so that every entry starts from rewound playback whatever the one
        // before it did.
        start_playback_state();
        if (start_entry(entry))
            return;
    }
    fall_back();
}

void Attract_Mode_Start()
{
    // Closing the menu matters to the list as well, since animations are refused while it is open.
    // No entry is started here; that is left to Demo_Init.
    menu.open = false;
    menu.page = MENU_MAIN;
    menu.cursor = 0;
    game.key_delay = 0;
    game.paused = 0;
    demo.playback = 1;
}

void Demo_Check_Recording()
{
    // The recording ends when the draw index goes past the count, not when it reaches it: with 20
    // draws, index 20 still plays and 21 finishes.
    if (demo.playback && !demo.finished && attract.still_board_timer <= 0 && demo.draw_index > demo.draws)
        demo.finished = 1;
}
