// Tests of the demonstration files, the attract list and the start of its entries.
#include "play_demos.h"

#include "kx_bytes.h"
#include "play_menu.h"
#include "play_test_support.h"
#include "rules_step.h"

#include <string>
#include <vector>

namespace {

// Builds a demonstration file in memory. The counts in the header come from steps and draws, while
// steps_present and draws_present, when not negative, say how many values really follow, so a case
// can make a header that disagrees with its body. With 50 steps and steps_present 10 the file is
// 13 + 10 = 23 bytes, though its counts promise 63.
std::string demo_file(int set_size, std::int32_t level, std::int32_t steps, std::int32_t draws, int steps_present = -1,
                      int draws_present = -1)
{
    kx_byte_writer out;
    // The order is the file's own: one byte and three 32-bit values, 1 + 3 * 4 = 13 bytes of
    // header.
    out.u8(static_cast<std::uint8_t>(set_size)).s32(level).s32(steps).s32(draws);
    // Step bytes cycle through 0..31 and the draws below count up from 1000, so a test can tell
    // from a value alone which index it was read from.
    for (int i = 0; i < (steps_present < 0 ? steps : steps_present); ++i)
        out.u8(static_cast<std::uint8_t>(i % 32));
    for (int i = 0; i < (draws_present < 0 ? draws : draws_present); ++i)
        out.s32(1000 + i);
    const auto bytes = out.bytes();
    return std::string(bytes.begin(), bytes.end());
}

// One file and its expected outcome. The error text is only a prefix, so a case may stop before
// the part of the message it does not care about.
struct Demo_Case {
    const char* name;
    std::string bytes;
    const char* error; // the refusal's start after the file's name; nullptr: read
};

TEST(Demo_File, FilesAndWhatEachGives)
{
    // The accepted cases sit on the limits (levels 1 and 49 in range, 20000 steps, 10000 draws,
    // both counts 0) and the refused ones just outside them. The size cases follow 13 + N + 4 M:
    // two steps and three of four promised draws give 13 + 2 + 12 = 27 bytes, where 31 are due.
    const Demo_Case cases[] = {
        {"classic, level 3", demo_file(7, 3, 5, 2), nullptr},
        {"extended, level 49, the tables full", demo_file(17, 49, 20000, 10000), nullptr},
        {"no steps and no draws", demo_file(7, 1, 0, 0), nullptr},
        {"12 bytes", demo_file(7, 1, 0, 0).substr(0, 12), "is shorter than its 13-byte header"},
        {"set size 0", demo_file(0, 1, 0, 0), "has a piece set of 0 pieces"},
        {"set size 8", demo_file(8, 1, 0, 0), "has a piece set of 8 pieces"},
        {"set size 16", demo_file(16, 1, 0, 0), "has a piece set of 16 pieces"},
        {"level 0", demo_file(7, 0, 0, 0), "starts at level 0, outside 1..49"},
        {"level 50", demo_file(7, 50, 0, 0), "starts at level 50"},
        {"a negative level", demo_file(7, -5, 0, 0), "starts at level -5"},
        {"N beyond the step table", demo_file(7, 1, 20001, 0), "holds 20001 steps; at most 20000"},
        {"a negative N", demo_file(7, 1, -1, 0, 0), "holds -1 steps"},
        {"M beyond the draw table", demo_file(7, 1, 0, 10001), "holds 10001 random values; at most 10000"},
        {"a negative M", demo_file(7, 1, 0, -3, 0, 0), "holds -3 random values"},
        {"N larger than the file", demo_file(7, 1, 50, 0, 10), "holds 23 bytes where its counts make 63"},
        {"M larger than the file", demo_file(7, 1, 2, 4, 2, 3), "holds 27 bytes where its counts make 31"},
        {"a byte after the draws", demo_file(7, 1, 2, 1) + "x", "holds 20 bytes where its counts make 19"},
    };
    for (const Demo_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Demo_Recording r;
        // A level no file can give marks the record, so a parse that wrote to it before refusing
        // would show up below.
        r.level = -99;
        std::string error;
        const bool ok = Demo_File_Parse(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(),
                                        "LEVEL\\X.DEM", r, error);
        EXPECT_EQ(ok, c.error == nullptr) << error;
        if (c.error) {
            // Searching backwards from position 0 can match only at the very start, so this checks
            // that the message begins with the text.
            EXPECT_EQ(error.rfind(std::string("The demonstration file LEVEL\\X.DEM ") + c.error, 0), 0u) << error;
            EXPECT_EQ(r.level, -99) << "a refusal leaves the record alone";
        }
    }
    // The loop above checks only acceptance and refusal; this part checks that every field lands
    // in its place, with a set size and level other than the record's defaults of 7 and 1.
    Demo_Recording r;
    std::string error;
    const std::string good = demo_file(17, 3, 5, 2);
    ASSERT_TRUE(Demo_File_Parse(reinterpret_cast<const std::uint8_t*>(good.data()), good.size(), "x", r, error));
    EXPECT_EQ(r.set_size, 17);
    EXPECT_EQ(r.level, 3);
    EXPECT_EQ(r.steps, (std::vector<std::uint8_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(r.draws, (std::vector<std::int32_t>{1000, 1001}));
}

// One attract list, with the entries it should give in order. The time is compared for the first
// entry alone, and not at all when the list is empty.
struct List_Case {
    const char* name;
    std::string file;
    const char* error; // nullptr: read
    std::vector<std::pair<Attract_Entry::Kind, std::string>> entries;
    float first_time;
};

TEST(Attract_List, ListsAndWhatEachGives)
{
    using K = Attract_Entry;
    const List_Case cases[] = {
        {"the three kinds among comments",
         "; the list\r\n#LEVEL\\LEVEL01.DEM\r\nnot an entry\r\n\r\n$300 level\\still1.def\r\n@anim\\title.flc\r\n",
         nullptr,
         {{K::Demonstration, "LEVEL\\LEVEL01.DEM"}, {K::Still, "level\\still1.def"}, {K::Animation, "anim\\title.flc"}},
         0},
        {"a still board's time", "$042,level\\b.def", nullptr, {{K::Still, "level\\b.def"}}, 42},
        {"an empty list", "; nothing\r\n", nullptr, {}, 0},
        {"a still board without its digits", "$3x0 level\\b.def\r\n", "data\\demos.dat, line 1: a still board", {}, 0},
        {"a still board without a name", "\r\n$300 \r\n", "data\\demos.dat, line 2: a still board", {}, 0},
        {"a demonstration without a name", "#\r\n", "data\\demos.dat, line 1: the entry has no file name", {}, 0},
        {"an animation name of 54",
         std::string("@").append(54, 'a'),
         nullptr,
         {{K::Animation, std::string(54, 'a')}},
         1},
        {"an animation name of 55",
         std::string("@").append(55, 'a'),
         "data\\demos.dat, line 1: an animation's name",
         {},
         0},
        {"a line of 1000 characters",
         std::string("#").append(999, 'a'),
         "data\\demos.dat, line 1: the line is longer",
         {},
         0},
    };
    for (const List_Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Attract_Entry> entries;
        std::string error;
        const bool ok = Attract_Parse(c.file.data(), c.file.size(), entries, error);
        EXPECT_EQ(ok, c.error == nullptr) << error;
        if (c.error) {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            // After a refusal the content of the entries is left unchecked.
            continue;
        }
        // The counts must agree before the loop, which indexes both lists with the same i.
        ASSERT_EQ(entries.size(), c.entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].kind, c.entries[i].first);
            EXPECT_EQ(entries[i].file, c.entries[i].second);
        }
        if (!entries.empty()) {
            EXPECT_EQ(entries[0].still_time, c.first_time);
        }
    }
}

// Replaces the host's board and animation calls with recorders, so the tests see what Demo_Init
// asked for without any real level or animation. The hooks capture nothing and reach the running
// test through self().
class Attract : public Play_Test {
protected:
    std::vector<std::string> loaded_levels, animations;
    int frees = 0;
    bool animations_open = true;
    int own_level_loads = 0;

    static Attract* self() { return static_cast<Attract*>(current()); }
    void SetUp() override
    {
        // The base set-up comes first, so that the states and hooks set after it are the ones the
        // test runs with.
        Play_Test::SetUp();
        // The attract state is global and keeps next_entry from call to call; without the reset a
        // test would begin in the middle of its list.
        attract = Attract_State{};
        menu = Menu_State{};
        level_table = Level_Table{};
        play_host.load_board_level = [](const char* def, const char* map) {
            self()->loaded_levels.push_back(std::string(def) + " " + map);
            return true;
        };
        play_host.free_board_level = [] { ++self()->frees; };
        play_host.animation_start = [](const char* name) {
            // The name is noted before the answer is given, so attempts that fail to open are in
            // the list too.
            self()->animations.push_back(name);
            return self()->animations_open;
        };
        // Counted apart from loaded_levels: this hook stands for the game's own board level, the
        // other for the level of a still board.
        rules_host.ensure_board_level = [] { ++self()->own_level_loads; };
    }
};

// With a single entry each call has to wrap round to it. The set size of 17 and level 4 differ
// from the defaults, so they can only have come from the file.
TEST_F(Attract, OneDemonstrationReplaysAgainAndAgainWithItsSetAndLevel)
{
    write("data\\demos.dat", "; one entry\r\n#LEVEL\\LEVEL01.DEM\r\n");
    write("LEVEL\\LEVEL01.DEM", demo_file(17, 4, 30, 20));
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        // Both flags are set wrong on purpose before each pass, to show that Demo_Init clears
        // them.
        game.paused = 1;
        demo.finished = 1;
        Demo_Init();
        EXPECT_TRUE(fatals.empty()) << fatals[0];
        EXPECT_TRUE(demo.playback);
        EXPECT_FALSE(demo.finished);
        EXPECT_FALSE(game.paused);
        EXPECT_EQ(game.set_size, 17);
        EXPECT_EQ(game.level, 4);
        EXPECT_EQ(demo.steps, 30);
        EXPECT_EQ(demo.draws, 20);
        // The last recorded draw is 1000 + 19 and the last step byte 29 % 32 = 29, so both tables
        // were filled to their end.
        EXPECT_EQ(demo.Rand_Table[19], 1019);
        EXPECT_EQ(demo.Player_Movement_Table[29], 29);
        EXPECT_EQ(attract.still_board_timer, 0.0f);
        EXPECT_TRUE(game.level_start_phase) << "the level starts";
    }
    // Three passes ask for the music once, while the board level is asked for on each pass.
    EXPECT_EQ(music, std::vector<std::string>{"SND\\DEMOS.S3M"}) << "the attract music starts once";
    EXPECT_EQ(own_level_loads, 3);
}

TEST_F(Attract, AStillBoardShowsItsLevelsBackgroundForItsTicks)
{
    write("data\\demos.dat", "$300 level\\still1.def\r\n#LEVEL\\D.DEM\r\n");
    write("LEVEL\\D.DEM", demo_file(7, 1, 3, 3));
    Demo_Init();
    // The list names only the .def file; the .map name is made from it by changing the extension.
    EXPECT_EQ(loaded_levels, std::vector<std::string>{"level\\still1.def level\\still1.map"});
    EXPECT_EQ(attract.still_board_timer, 300.0f);
    EXPECT_TRUE(attract.still_board_loaded);
    // Only the difference is checked, so frees made during the first call do not matter.
    const int frees_before = frees;
    Demo_Init(); // the demonstration: the still board is freed first
    EXPECT_EQ(frees, frees_before + 1);
    EXPECT_FALSE(attract.still_board_loaded);
    EXPECT_EQ(attract.still_board_timer, 0.0f);
    // The list has two entries, so the third call starts again at the first and loads its board a
    // second time.
    Demo_Init(); // wraps to the still board
    EXPECT_EQ(loaded_levels.size(), 2u);
}

// The list is animation a, a still board, animation b. One call may skip several entries, and the
// test follows next_entry as it goes round the list.
TEST_F(Attract, AnimationsArePassedOverWhileTheMenuIsOpenOrWhenTheyCannotOpen)
{
    write("data\\demos.dat", "@anim\\a.flc\r\n$100 level\\s.def\r\n@anim\\b.flc\r\n");
    Demo_Init();
    EXPECT_EQ(animations, std::vector<std::string>{"anim\\a.flc"});
    // An animation that opened leaves the timer at 1.0, the entry's time, which tells it apart
    // from the board's 100.
    EXPECT_EQ(attract.still_board_timer, 1.0f);
    menu.open = true;
    Demo_Init();
    EXPECT_EQ(attract.still_board_timer, 100.0f);
    Demo_Init(); // b is passed over, a too: the still board again
    // The count staying at 1 shows that with the menu open the host is not even asked to open an
    // animation.
    EXPECT_EQ(animations.size(), 1u);
    EXPECT_EQ(loaded_levels.size(), 2u);
    menu.open = false;
    animations_open = false;
    Demo_Init(); // b cannot open: a cannot either: the still board
    // The still board was played last, so the search resumes at b, wraps to a and ends at the
    // board again; both failed attempts are recorded.
    EXPECT_EQ(animations, (std::vector<std::string>{"anim\\a.flc", "anim\\b.flc", "anim\\a.flc"}));
    EXPECT_EQ(attract.still_board_timer, 100.0f);
}

// Each list makes the search go all the way round without a player. It must then end in the
// fallback and not loop for ever or report a fatal error.
TEST_F(Attract, AListWhereNoEntryCanPlayFallsBackToTheBoardsBackground)
{
    const struct {
        const char* name;
        std::string list;
        bool menu_open;
    } cases[] = {
        {"only animations, the menu open", "@a.flc\r\n@b.flc\r\n", true},
        {"only animations that cannot open", "@a.flc\r\n", false},
        {"only damaged demonstrations", "#LEVEL\\BAD.DEM\r\n#LEVEL\\MISSING.DEM\r\n", false},
    };
    // The header promises 50 steps and 10 follow. MISSING.DEM is not written at all, so the third
    // case covers both a damaged and an absent file.
    write("LEVEL\\BAD.DEM", demo_file(7, 1, 50, 0, 10));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("data\\demos.dat", c.list);
        menu.open = c.menu_open;
        animations_open = false;
        own_level_loads = 0;
        // Cleared in each round, so the ticks found afterwards were set by this call and not left
        // by the case before.
        attract.still_board_timer = 0;
        Demo_Init();
        EXPECT_TRUE(fatals.empty());
        EXPECT_EQ(attract.still_board_timer, static_cast<float>(FALLBACK_STILL_TICKS));
        EXPECT_EQ(own_level_loads, 1) << "the game's own board level";
        EXPECT_FALSE(attract.refusal.empty());
    }
}

// A piece set of 9 makes the first file unplayable; the same call must go on to the second, and
// the reason stays readable in attract.refusal.
TEST_F(Attract, ADamagedDemonstrationPassesItsTurnToTheNextEntry)
{
    write("data\\demos.dat", "#LEVEL\\BAD.DEM\r\n#LEVEL\\GOOD.DEM\r\n");
    write("LEVEL\\BAD.DEM", demo_file(9, 1, 0, 0));
    write("LEVEL\\GOOD.DEM", demo_file(7, 2, 4, 4));
    Demo_Init();
    EXPECT_EQ(game.level, 2);
    EXPECT_EQ(attract.refusal,
              "The demonstration file LEVEL\\BAD.DEM has a piece set of 9 pieces; only 7 and 17 are played");
    // The index is one past the entry that played, here equal to the list's length; wrapping to 0
    // is left to the next call.
    EXPECT_EQ(attract.next_entry, 2);
}

// In the tests the fatal seam records its message and returns, so one test can go through all
// three failures. The messages pile up, which is why the later checks look at the last one.
TEST_F(Attract, AMissingEmptyOrDamagedListIsReported)
{
    Demo_Init();
    EXPECT_EQ(fatals, std::vector<std::string>{"Cant open demo file"});
    write("data\\demos.dat", "; no entries\r\n");
    Demo_Init();
    EXPECT_EQ(fatals.back(), "There should be at least 1 demo is demos.dat!");
    write("data\\demos.dat", "$1 x\r\n");
    Demo_Init();
    EXPECT_EQ(fatals.back().rfind("data\\demos.dat, line 1: a still board", 0), 0u);
}

TEST_F(Attract, TheRecordingDrivesTheStepAndItsEndFinishesTheDemonstration)
{
    // Steps and draws of a game played by the rules, recorded, then replayed from the file.
    write("data\\demos.dat", "#LEVEL\\REC.DEM\r\n");
    // The step count goes into the header and also bounds the replay loop below, so the two must
    // stay the same number.
    const int kSteps = 400;
    std::vector<std::int32_t> draws;
    // The multiplier scatters the draws over 0..32767 in a fixed order: i = 5 gives 39595 - 32768
    // = 6827. Each run therefore replays the same game.
    for (int i = 0; i < 200; ++i)
        draws.push_back((i * 7919) % 32768);
    kx_byte_writer out;
    out.u8(7).s32(1).s32(kSteps).s32(static_cast<std::int32_t>(draws.size()));
    // The rotate test comes first, so a step divisible by both 40 and 9, such as 0 or 360, is a
    // rotation.
    for (int i = 0; i < kSteps; ++i)
        out.u8(static_cast<std::uint8_t>(i % 40 == 0 ? STEP_ROTATE : (i % 9 == 0 ? STEP_LEFT : 0)));
    for (std::int32_t d : draws)
        out.s32(d);
    const auto bytes = out.bytes();
    write("LEVEL\\REC.DEM", std::string(bytes.begin(), bytes.end()));

    Demo_Init();
    int steps = 0;
    // The level-start phase uses draws but no recorded steps. The bound of 10000 turns a phase
    // that never ends into a failed assertion instead of a hang.
    while (game.level_start_phase && steps < 10000) {
        Game_Step();
        ++steps;
    }
    ASSERT_FALSE(game.level_start_phase);
    EXPECT_EQ(demo.step_index, 0) << "the recording starts when the level-start phase ends";
    EXPECT_EQ(demo.draw_index, 6) << "the piece in play, the next and the preview";
    int played = 0;
    // The check runs after each step, as it does once a frame in the game. The ten spare steps let
    // a late finish be seen as a wrong count.
    while (!demo.finished && played < kSteps + 10) {
        Game_Step();
        Demo_Check_Recording();
        ++played;
    }
    EXPECT_EQ(played, kSteps + 1) << "finished at the end of the step after the last recorded one";
    EXPECT_LE(demo.draw_index, demo.draws);
}

// Two draws are too few even for the level start, which takes 6 in the test above, while 20000
// steps would keep the replay going. Only the check on the draws can end it this early.
TEST_F(Attract, AReplayThatNeedsMoreDrawsThanItRecordedStops)
{
    write("data\\demos.dat", "#LEVEL\\FEW.DEM\r\n");
    write("LEVEL\\FEW.DEM", demo_file(7, 1, 20000, 2));
    Demo_Init();
    int steps = 0;
    while (!demo.finished && steps < 20000) {
        Game_Step();
        Demo_Check_Recording();
        ++steps;
    }
    EXPECT_TRUE(demo.finished);
    EXPECT_LT(demo.step_index, 10) << "stopped at the first draw past the recording";
    EXPECT_TRUE(fatals.empty());
}

} // namespace
