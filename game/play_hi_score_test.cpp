// Tests of the high-score file, the check after a game over, the name entry and the table's drawing.
#include "play_hi_score.h"

#include "kx_bytes.h"
#include "play_test_support.h"

#include <string>
#include <vector>

namespace {

// Builds one 8-byte record. The name is padded with NULs or cut to four bytes; four full letters
// give a record without a terminator, which a case below needs.
std::string record(std::int32_t score, const std::string& name4)
{
    std::uint8_t bytes[8];
    kx_put_le32(bytes, static_cast<std::uint32_t>(score));
    std::string r(reinterpret_cast<const char*>(bytes), 4);
    r += name4;
    r.resize(8, '\0');
    return r;
}

// Ten records: scores 1000, 900, .. 100 and names "A  ", "B  "...; the file as the game writes it.
std::string table_file()
{
    // The names come out as "AZZ" to "JZZ", so the first letter tells which record a line came
    // from after records have moved.
    std::string file;
    for (int i = 0; i < 10; ++i)
        file += record(1000 - 100 * i, std::string(1, static_cast<char>('A' + i)) + "ZZ");
    return file;
}

// Resets the score globals for each test, since the table, its flag and the entry outlive a single
// test.
class Hi_Scores : public Play_Test {
protected:
    void SetUp() override
    {
        Play_Test::SetUp();
        hi_scores = Hi_Score_Defaults();
        hi_scores_loaded = false;
        name_entry = Name_Entry{};
    }
    // Presses one key for one frame of the name entry, then lets the key delay run out.
    bool frame_with(int scan_code)
    {
        // Other keys are let go first, so the frame sees exactly one key.
        release_all();
        press(scan_code);
        const bool ended = Name_Entry_Update(1.0f);
        release_all();
        // A key sets a delay of 17, 34 or 51 that would make the next frame ignore its key;
        // clearing it lets each call act.
        game.key_delay = 0;
        return ended;
    }
};

// Goes from file to table and back to the same 80 bytes, then removes the file to reach the
// defaults.
TEST_F(Hi_Scores, TheFileRoundTripsAndTheDefaultsFillWhatIsMissing)
{
    write(kHiScoreFile, table_file());
    EXPECT_EQ(Hi_Score_Load(), Hi_Score_Read::Read);
    EXPECT_EQ(kx_io_open_count(), 0) << "the file is closed again";
    // Record 3 holds 1000 - 300 = 700.
    EXPECT_EQ(hi_scores.score[3], 700);
    EXPECT_STREQ(hi_scores.name[3], "DZZ");
    ASSERT_TRUE(Hi_Score_Save());
    EXPECT_EQ(kx_io_open_count(), 0);
    EXPECT_EQ(read(kHiScoreFile), table_file());

    std::filesystem::remove(dir.path + "/data/hi_score.dat");
    // Spoils one score first, so finding 100 afterwards proves that the load replaced the table.
    hi_scores.score[0] = 5;
    EXPECT_EQ(Hi_Score_Load(), Hi_Score_Read::Missing);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(hi_scores.score[i], 100);
        EXPECT_STREQ(hi_scores.name[i], "AAA");
    }
}

// Checks the first and the last record, the two ends where a damaged head or a short tail would
// show. In the good file the tenth score is 100, the same as a default.
struct File_Case {
    const char* name;
    std::string bytes;
    Hi_Score_Read read;
    int score0, score9;
    const char* name0;
};

TEST_F(Hi_Scores, ShortAndDamagedFilesKeepTheirWholeGoodRecords)
{
    const std::string good = table_file();
    // Damage is counted for the whole file but repaired record by record: with 81 bytes all ten
    // records are kept and the result is still Damaged. The short name is built with an explicit
    // length of 4, because a plain literal would end at its first NUL.
    const File_Case cases[] = {
        {"empty", "", Hi_Score_Read::Damaged, 100, 100, "AAA"},
        {"one record and a half", good.substr(0, 12), Hi_Score_Read::Damaged, 1000, 100, "AZZ"},
        {"79 bytes: the last record is not whole", good.substr(0, 79), Hi_Score_Read::Damaged, 1000, 100, "AZZ"},
        {"81 bytes", good + "x", Hi_Score_Read::Damaged, 1000, 100, "AZZ"},
        {"names without a terminator keep three letters", record(50, "ABCD") + good.substr(8), Hi_Score_Read::Read, 50,
         100, "ABC"},
        {"a short name", record(50, std::string("AB\0\0", 4)) + good.substr(8), Hi_Score_Read::Read, 50, 100, "AB"},
        {"a letter outside the alphabet", record(50, "AbC") + good.substr(8), Hi_Score_Read::Damaged, 100, 100, "AAA"},
        {"a byte above 127", record(50, "A\xC9Z") + good.substr(8), Hi_Score_Read::Damaged, 100, 100, "AAA"},
        {"a negative score", record(-1, "ABC") + good.substr(8), Hi_Score_Read::Damaged, 100, 100, "AAA"},
    };
    for (const File_Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left unset on purpose: the parse has to fill every record, even from an empty file.
        Hi_Score_Table table;
        EXPECT_EQ(Hi_Score_Parse(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), table), c.read);
        EXPECT_EQ(table.score[0], c.score0);
        EXPECT_EQ(table.score[9], c.score9);
        EXPECT_STREQ(table.name[0], c.name0);
        // Every name must be terminated, since the drawing and the saving treat it as a string.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(table.name[i][3], '\0');
    }
}

// Makes the save fail in two ways: first a folder occupies the temporary file's name, then the
// data folder is itself a file.
TEST_F(Hi_Scores, ATableThatCannotBeWrittenIsReportedAndTheOldOneStays)
{
    write(kHiScoreFile, table_file());
    std::filesystem::create_directories(dir.path + "/data/hi_score.dat.new"); // the new file cannot be made
    // The table in memory now differs from the file, so an old file that had been overwritten
    // would be noticed.
    hi_scores = Hi_Score_Defaults();
    EXPECT_FALSE(Hi_Score_Save());
    EXPECT_EQ(read(kHiScoreFile), table_file());
    // Drops the first failure's message, so the count below belongs to the second alone.
    fatals.clear();

    std::filesystem::remove_all(dir.path + "/data");
    dir.write("data", "a file where the folder should be");
    EXPECT_FALSE(Hi_Score_Save());
    ASSERT_EQ(fatals.size(), 1u);
    EXPECT_EQ(fatals[0], "Cant create hi_score file");
    EXPECT_EQ(kx_io_open_count(), 0);
}

TEST_F(Hi_Scores, PlacesZeroToFourEnterAndTheRestDoNot)
{
    // The pairs sit on both sides of each limit. A tie goes below the older score, so 1000 takes
    // place 1, and 600, equal to the fifth, takes none.
    const struct {
        std::int32_t score;
        int place;
    } cases[] = {{1001, 0}, {1000, 1}, {901, 1}, {701, 3}, {700, 4}, {601, 4}, {600, -1}, {599, -1}, {0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        // File and game state are renewed for each score, as the flag set by a placed score would
        // still be up when a later one should win nothing.
        write(kHiScoreFile, table_file());
        game = Game_State{};
        music.clear();
        EXPECT_EQ(Hi_Score_Check(c.score), c.place);
        if (c.place < 0) {
            EXPECT_FALSE(game.name_entry_active);
            EXPECT_FALSE(hi_scores_loaded);
            EXPECT_TRUE(music.empty());
            continue;
        }
        EXPECT_TRUE(game.name_entry_active);
        EXPECT_EQ(game.game_over_timer, 1.0f);
        EXPECT_EQ(music, std::vector<std::string>{"SND\\HISCORE.S3M"});
        EXPECT_EQ(hi_scores.score[c.place], c.score);
        EXPECT_STREQ(hi_scores.name[c.place], "AAA");
        // The records below move down one place; the old tenth drops out.
        EXPECT_EQ(hi_scores.score[c.place + 1], 1000 - 100 * c.place);
        // The old ninth record, 1000 - 800 = 200, is now the tenth.
        EXPECT_EQ(hi_scores.score[9], 200);
    }
}

// Runs one entry from "AAA" to the saved " BA"; each row starts from the state the row before
// left, so their order matters.
TEST_F(Hi_Scores, TheNameEntryKeysAndTheSavedName)
{
    write(kHiScoreFile, table_file());
    load_messages();
    ASSERT_EQ(Hi_Score_Check(5000), 0);
    const struct {
        int key;
        char letters[4];
        int cursor;
    } steps[] = {
        {72, "BAA", 0},                 // up on A gives B
        {80, "AAA", 0},                 // down again
        {80, " AA", 0},                 // down on A gives the blank
        {80, "=AA", 0},                 // down on the blank gives '='
        {72, " AA", 0},                 // up on '=' gives the blank
        {75, " AA", 0},                 // left at the first letter stays
        {77, " AA", 1},                 // right
        {72, " BA", 1}, {57, " BA", 2}, // Space moves on
        {77, " BA", 3},                 // right onto the end mark
        {72, " BA", 3},                 // up and down do nothing there
        {80, " BA", 3}, {77, " BA", 3}, // nothing right of the end mark
        {75, " BA", 2}, {28, " BA", 3}, // Enter moves on
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_FALSE(frame_with(s.key));
        EXPECT_STREQ(hi_scores.name[0], s.letters);
        EXPECT_EQ(name_entry.cursor, s.cursor);
    }
    // The cursor stands on 3, so this press takes it to 4 and ends the entry.
    EXPECT_TRUE(frame_with(28)) << "Enter on the end mark saves";
    EXPECT_FALSE(game.name_entry_active);
    EXPECT_EQ(name_entry.place, -1);
    EXPECT_EQ(game.game_over_timer, 0.0f);
    // The blank in front is an ordinary character of the name and is kept in the file.
    EXPECT_EQ(read(kHiScoreFile).substr(0, 8), record(5000, " BA"));
    EXPECT_EQ(read(kHiScoreFile).size(), 80u);
    // Six of the up and down presses changed a letter; the two made on the end mark are silent.
    EXPECT_EQ(count_sound(12), 6);
}

// The key is never let go, so only the delay separates one press from the next.
TEST_F(Hi_Scores, FourPressesOfSpaceSaveAAAAndTheKeyDelayHoldsAHeldKey)
{
    // A score of 300 beats the default 100 and takes the first place.
    ASSERT_EQ(Hi_Score_Check(300), 0); // no file: the defaults of 100
    press(57);
    int frames = 0;
    while (!Name_Entry_Update(1.0f) && frames < 1000) {
        ++frames;
        // Counts the delay down by one tick a frame and stops it at exactly 0, the value the key
        // test asks for.
        game.key_delay = game.key_delay > 1.0f ? game.key_delay - 1.0f : 0.0f;
    }
    // The presses fall on frames 0, 51, 102 and 153, and the fourth ends the entry before it is
    // counted.
    EXPECT_EQ(frames, 3 * 51) << "each press waits out the key delay of 51";
    EXPECT_EQ(count_sound(13), 4);
    EXPECT_EQ(read(kHiScoreFile).substr(0, 8), record(300, "AAA"));
}

TEST_F(Hi_Scores, TheTableIsDrawnWithTheLineBeingEnteredInTintZero)
{
    load_messages({{17, "HIGH SCORES"}, {33, "END"}});
    write(kHiScoreFile, table_file());
    // 950 goes between 1000 and 900, so the entered line is the second one and not the first,
    // which is tinted when no entry runs.
    ASSERT_EQ(Hi_Score_Check(950), 1);
    drawn.clear();
    Name_Entry_Update(0.5f); // the blink flag turns on
    // The blink flag turns on after the first frame has drawn, so the marks appear only in the
    // second. Clearing here leaves that frame alone to be checked.
    drawn.clear();
    Name_Entry_Update(0.5f);

    const Drawn* title = find_text("HIGH SCORES");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->left, 81 - 11 * 11 / 2) << "11 letters are too wide at 14: size 125 / 11 + 2";
    EXPECT_EQ(title->top, 2);
    EXPECT_EQ(title->width, 13);
    EXPECT_EQ(title->advance, 11);
    const Drawn* score = find_text("950");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->left, 88 + 9 * 4);
    EXPECT_EQ(score->top, 23 + 19);
    EXPECT_EQ(score->tint, 0);
    // During the entry the best line loses its tint 0 to the line being entered.
    EXPECT_EQ(find_text("1000")->tint, 7);
    EXPECT_EQ(find_text("1000")->left, 88 + 9 * 3);
    EXPECT_EQ(find_text("2")->left, 10);
    EXPECT_EQ(find_text("END")->left, 66);
    // The cursor is on the first letter, so the end mark is drawn steady in tint 7.
    EXPECT_EQ(find_text("END")->tint, 7);
    EXPECT_EQ(find_text("AAA")->left, 38);
    // One mark above and one below the letter at 42: their tops are 32 and 52.
    int marks = 0;
    for (const Drawn& d : drawn)
        if (d.text == "-") {
            ++marks;
            EXPECT_EQ(d.left, 38);
            EXPECT_TRUE(d.top == 13 + 19 || d.top == 33 + 19) << d.top;
        }
    EXPECT_EQ(marks, 2);
    // The insertion pushed 600 from fifth to sixth; it is still in the table but no longer drawn.
    EXPECT_EQ(find_text("600"), nullptr) << "only the five best are shown";
}

} // namespace
