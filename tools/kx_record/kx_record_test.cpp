// The recorded demonstrations: every shipped file replays through the rules exactly as it was
// recorded, the first one against its golden run, and damaged files are refused or stop cleanly.
#include "demo_file.h"
#include "record.h"

#include "golden.h"
#include "play_demos.h"
#include "rules_levels.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "rules_step.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the demonstration format and its replay from three sides: the encoder's bytes, the game's
// reader, and the rules stepped on a loaded recording. A file is read whole, parsed into a
// Demo_File, copied into the global tables by the fixture's start, and only then stepped. The
// shipped names use backslashes, which become slashes to open them here; a file that cannot be
// opened comes back as no bytes, so the comparisons fail on it. The last test runs the recorder
// program itself and looks at its files and exit codes.
Bytes read_shipped(const std::string& name)
{
    std::string path = std::string(KXFALROK_DIR) + "/" + name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The top byte is made unsigned before its shift, because 0x80 or more moved up by 24 does not fit
// a signed int. FB FF FF FF reads back as -5.
std::int32_t le32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// The game's reader of demonstration files.
bool load_demo(const Bytes& file, Demo_File& out, std::string* why = nullptr)
{
    Demo_Recording r;
    std::string error;
    // On a refusal out keeps its old content and the reason is handed on only if the caller asked
    // for it.
    if (!Demo_File_Parse(file.data(), file.size(), "demo", r, error)) {
        if (why)
            *why = error;
        return false;
    }
    out = Demo_File{r.set_size, r.level, r.steps, r.draws};
    return true;
}

// The attract loop's start of a demonstration: the tables filled, the level started, the level-start
// phase stepped through. Then steps(k) replays.
class Replay : public ::testing::Test {
protected:
    // Leaves the game at the point where the next Game_Step takes the first recorded step.
    void start(const Demo_File& d)
    {
        std::string error;
        ASSERT_TRUE(Demo_Replay_Reset(d.set_size, d.level, error)) << error;
        // The tables are global and outlast a replay, so a shorter recording would otherwise be
        // followed by the tail of the one before it.
        std::memset(demo.Player_Movement_Table, 0, sizeof demo.Player_Movement_Table);
        std::memset(demo.Rand_Table, 0, sizeof demo.Rand_Table);
        // The tests here pass only recordings that came through load_demo, so both counts have
        // already met the reader's table limits when they are copied.
        std::copy(d.steps.begin(), d.steps.end(), demo.Player_Movement_Table);
        std::copy(d.draws.begin(), d.draws.end(), demo.Rand_Table);
        demo.steps = static_cast<std::int32_t>(d.steps.size());
        demo.draws = static_cast<std::int32_t>(d.draws.size());
        // Comes after the tables and counts are set, so they are in place for whatever the level
        // start takes from them.
        Level_Start();
        for (int k = 0; game.level_start_phase && k < 1000; ++k)
            Game_Step();
        ASSERT_EQ(game.level_start_phase, 0);
        // The level-start phase must not use up recorded steps, or the whole replay would run
        // shifted against its trace.
        ASSERT_EQ(demo.step_index, 0);
    }
    // The flag is global, so a test that stops halfway would otherwise hand playback on to the
    // next one.
    void TearDown() override { demo.playback = 0; }
};

TEST_F(Replay, EveryShippedDemonstrationReplaysAsItWasRecorded)
{
    ASSERT_EQ(Shipped_Demos().size(), 4u);
    // Between them the shipped files must cover both the 7-piece and the 17-piece set; one kind
    // alone fails at the end.
    bool classic = false, extended = false;
    for (const Shipped_Demo& shipped : Shipped_Demos()) {
        SCOPED_TRACE(shipped.name);
        Record_Result recorded;
        std::string error;
        ASSERT_TRUE(Demo_Record(shipped.options, recorded, error)) << error;
        Bytes expected;
        ASSERT_TRUE(Demo_File_Encode(recorded.demo, expected, error)) << error;
        const Bytes file = read_shipped(shipped.name);
        // Holds only while recording is repeatable: the same options must give the same bytes on
        // each run.
        ASSERT_EQ(file, expected) << "the build tree's file is not the recorder's";

        Demo_File d;
        ASSERT_TRUE(load_demo(file, d));
        EXPECT_GE(d.steps.size(), 6000u) << "a minute of play or more";
        EXPECT_GT(recorded.rows_cleared, 5);
        if (d.set_size == PIECE_TYPES) {
            EXPECT_GT(recorded.specials, 3);
        }
        classic = classic || d.set_size == 7;
        extended = extended || d.set_size == PIECE_TYPES;

        start(d);
        for (std::size_t k = 0; k < recorded.trace.size(); ++k) {
            ASSERT_EQ(demo.finished, 0) << "finished early at step " << k;
            Game_Step();
            Demo_Check_Recording();
            // Compared step by step, so a failure names the first step that went apart and not
            // just a wrong final score.
            ASSERT_TRUE(Step_State_Now() == recorded.trace[k]) << "step " << k;
        }
        EXPECT_EQ(demo.finished, 1); // at the end of the step after the recorded ones
        // The replay must use up exactly the recorded draws, with none left over.
        EXPECT_EQ(demo.draw_index, demo.draws);
    }
    EXPECT_TRUE(classic && extended);
}

// Draws the play area as text, one character a cell, for the golden file. The tests run in order,
// so the exact codes are settled before the ranges: 0 is a dot, 1 to 9 are digits, 10 to 17 are a
// to h (13 gives d), and codes above CELL_MOVING or CELL_HIDDEN follow. A code that fits none of
// them shows as a star.
std::string board_text()
{
    std::string out;
    for (int r = 0; r < PLAY_ROWS; ++r) {
        out += '|';
        for (int c = PLAY_FIRST_COLUMN; c <= PLAY_LAST_COLUMN; ++c) {
            const int code = game.board.cell[r][c];
            out += code == 0                          ? '.'
                   : code < 10                        ? static_cast<char>('0' + code)
                   : code <= 17                       ? static_cast<char>('a' + code - 10)
                   : code > CELL_MOVING && code < 100 ? '@'
                   : code > CELL_HIDDEN && code < 200 ? '~'
                                                      : '*';
        }
        out += "|\n";
    }
    return out;
}

// A change of this run, of the first demonstration or of the rules shows here; explain it in the commit.
TEST_F(Replay, TheFirstDemonstrationGoldenRun)
{
    const Shipped_Demo& first = Shipped_Demos().front();
    Demo_File d;
    ASSERT_TRUE(load_demo(read_shipped(first.name), d));
    start(d);
    std::string dump = std::string(first.name) + ": set " + std::to_string(d.set_size) + " level " +
                       std::to_string(d.level) + ", " + std::to_string(d.steps.size()) + " steps, " +
                       std::to_string(d.draws.size()) + " draws\n";
    // One step more than recorded, because finished is set in the step after the last recorded
    // one.
    for (std::size_t step = 1; step <= d.steps.size() + 1; ++step) {
        Game_Step();
        // The board is dumped at 500, 1000 and so on, and once at the end: a recording of 6200
        // steps would give twelve dumps up to 6000 and a last one at 6201.
        if (step % 500 == 0 || step == d.steps.size() + 1) {
            dump += "step " + std::to_string(step) + " score " + std::to_string(game.score) + " lines left " +
                    std::to_string(game.lines_left) + " draws " + std::to_string(demo.draw_index) + "\n";
            dump += board_text();
        }
    }
    EXPECT_EQ(demo.finished, 1);
    GOLDEN_EXPECT("first_demo.golden", dump);
}

TEST(DemoFile, TheWriterRefusesWhatTheGameCannotReplay)
{
    struct Case {
        const char* what;
        Demo_File demo;
    };
    // Each case breaks one limit and keeps the other fields valid, so the refusal can only come
    // from the field it names.
    const Case cases[] = {
        {"set size 0", {0, 1, {}, {}}},
        {"set size 8", {8, 1, {}, {}}},
        {"set size 16", {16, 1, {}, {}}},
        {"level 0", {7, 0, {}, {}}},
        {"level 50", {17, 50, {}, {}}},
        {"20001 steps", {7, 1, Bytes(20001, 0), {}}},
        {"10001 draws", {7, 1, {}, std::vector<std::int32_t>(10001, 0)}},
    };
    for (const Case& c : cases) {
        Bytes out;
        std::string error;
        EXPECT_FALSE(Demo_File_Encode(c.demo, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    Bytes out;
    std::string error;
    // The largest values still allowed, right next to the refused ones: level 49, 20000 steps and
    // 10000 draws.
    ASSERT_TRUE(Demo_File_Encode({17, 49, Bytes(20000, 2), std::vector<std::int32_t>(10000, -5)}, out, error));
    EXPECT_EQ(out.size(), 13u + 20000u + 40000u);
    // 20000 is 0x4E20 and 10000 is 0x2710, so their low bytes 0x20 and 0x10 come first.
    const Bytes head = {17, 49, 0, 0, 0, 0x20, 0x4E, 0, 0, 0x10, 0x27, 0, 0};
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 13), head);
    EXPECT_EQ(Bytes(out.end() - 4, out.end()), (Bytes{0xFB, 0xFF, 0xFF, 0xFF}));
}

// Damaged copies of a shipped file, through the game's reader: counts beyond the tables or the file, a
// set size the rules do not know, a level outside the table are refused; a recording whose replay asks
// for more draws than it holds stops there, and no draw or step past the recording is read.
TEST_F(Replay, DamagedDemonstrationsAreRefusedOrStopCleanly)
{
    const Bytes good = read_shipped(Shipped_Demos().back().name);
    // Makes sure the header is there before the cases below cut it and patch its fields.
    ASSERT_GT(good.size(), 100u);
    // Returns a copy with four bytes replaced at the given offset, lowest first; the good file
    // stays whole for the next case.
    auto with = [&](std::size_t at, std::int32_t v) {
        Bytes b = good;
        for (int k = 0; k < 4; ++k)
            b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k));
        return b;
    };
    struct Case {
        const char* what;
        Bytes file;
    };
    const std::int32_t n = le32(&good[5]);
    // The offsets are those of the header: 1 the level, 5 the step count N, 9 the draw count M.
    // Twelve bytes are one short of the header. Raising N by 1000 or M by one leaves the body as
    // it is, so the counts ask for more bytes than follow.
    const std::vector<Case> refused = {
        {"empty", {}},
        {"header cut", Bytes(good.begin(), good.begin() + 12)},
        {"last draw cut", Bytes(good.begin(), good.end() - 1)},
        {"N past the table", with(5, DEMO_MAX_STEPS + 1)},
        {"N negative", with(5, -1)},
        {"N past the file", with(5, n + 1000)},
        {"M past the table", with(9, DEMO_MAX_DRAWS + 1)},
        {"M past the file", with(9, le32(&good[9]) + 1)},
        {"level 0", with(1, 0)},
        {"level 50", with(1, 50)},
        {"set size 0",
         [&] {
             // The set size is a single byte; the four-byte patch at offset 0 would also overwrite
             // the low three bytes of the level.
             Bytes b = good;
             b[0] = 0;
             return b;
         }()},
        {"set size 8",
         [&] {
             Bytes b = good;
             b[0] = 8;
             return b;
         }()},
        {"set size 16",
         [&] {
             Bytes b = good;
             b[0] = 16;
             return b;
         }()},
    };
    for (const Case& c : refused) {
        Demo_File d;
        std::string why;
        EXPECT_FALSE(load_demo(c.file, d, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }

    // Its draws cut to a few: the replay runs out of them and stops before its steps end.
    Demo_File d;
    ASSERT_TRUE(load_demo(good, d));
    d.draws.resize(12);
    Bytes cut;
    std::string error;
    // Encoded again so that the stored count matches the twelve draws. The reader then accepts the
    // file, and the shortage shows only during the replay.
    ASSERT_TRUE(Demo_File_Encode(d, cut, error)) << error;
    ASSERT_TRUE(load_demo(cut, d));
    start(d);
    int steps = 0;
    std::int32_t before = 0;
    for (; steps < DEMO_MAX_STEPS && !demo.finished; ++steps) {
        // Holds the draw index from before the latest step. After the loop it tells where the
        // stopping step began: it may start at 12 at most and must end above 12, as when the
        // thirteenth draw is asked for.
        before = demo.draw_index;
        Game_Step();
        Demo_Check_Recording();
    }
    EXPECT_EQ(demo.finished, 1);
    EXPECT_LT(steps, static_cast<int>(d.steps.size()));
    EXPECT_LE(before, 12) << "stopped in the step that first asked for a draw it did not record";
    EXPECT_GT(demo.draw_index, 12);
}

} // namespace

namespace {

// Runs the recorder through the shell with its output thrown away and returns its exit code, or -1
// when it did not exit normally, so a crash matches none of the expected codes.
int run(const std::string& arguments)
{
    const int status = std::system((std::string(KX_RECORD_PATH) + " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The command line writes the shipped files as the build does, and refuses what it cannot record.
TEST(KxRecord, TheCommandWritesTheShippedDemonstrationsAndRefusesBadArguments)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::string dir = ::testing::TempDir() + "kx_record_cli_" + std::to_string(getpid());
    ASSERT_EQ(run("--shipped " + dir), 0);
    for (const Shipped_Demo& d : Shipped_Demos()) {
        std::string path = dir + "/" + d.name;
        for (char& c : path)
            if (c == '\\')
                c = '/';
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), read_shipped(d.name))
            << d.name;
    }
    ASSERT_EQ(run("--set 17 --level 3 --seed 5 --steps 3000 --out " + dir + "/one.dem"), 0);
    std::ifstream in(dir + "/one.dem", std::ios::binary);
    Demo_File d;
    ASSERT_TRUE(load_demo(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), d));
    EXPECT_EQ(d.set_size, 17);
    EXPECT_EQ(d.level, 3);
    // The step option is an upper limit, so the recording may end earlier.
    EXPECT_LE(d.steps.size(), 3000u);

    // Exit code 2 stands for a command line that is refused before anything is recorded: a value
    // out of range, an option without its value, an unknown option, or neither or both of the two
    // targets. The empty string is the run with no arguments.
    for (const char* bad : {"", "--set 8 --out x", "--level 49 --out x", "--steps 20001 --out x", "--drop 2 --out x",
                            "--out", "--out x --shipped y", "--colour red --out x"})
        EXPECT_EQ(run(bad), 2) << bad;
    // Needs one.dem from the run above: the arguments are fine and the recording is made, but
    // writing it fails, which is code 1 and not 2.
    EXPECT_EQ(run("--out " + dir + "/one.dem/x.dem"), 1) << "a file stands where its folder should be";
    std::filesystem::remove_all(dir);
}

} // namespace
