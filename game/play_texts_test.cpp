// Tests of the messages and credits files, the language callback and the preferences.
#include "play_texts.h"

#include "app_files.h"
#include "kx_strfile.h"
#include "play_test_support.h"
#include "rules_state.h"

#include <string>
#include <vector>

namespace {

// A messages file of count lines "#M<n>", with message 24 and 26 holding their bar; overrides replace
// single messages.
std::string messages_file(int count, const std::vector<std::pair<int, std::string>>& overrides = {})
{
    std::vector<std::string> texts;
    for (int n = 0; n < count; ++n)
        texts.push_back("M" + std::to_string(n));
    // Messages 24 and 26 exist only from 27 lines on; the short files of the refusal tests must
    // not index them.
    if (count > 26)
        texts[24] = texts[26] = "VOL ----------";
    // Applied last, so an override can also replace a bar. Its number must be below count.
    for (const auto& [n, text] : overrides)
        texts[static_cast<std::size_t>(n)] = text;
    // Every file begins with a line without '#', so each load also shows that such lines are
    // skipped and not counted.
    std::string file = "; a comment line\r\n";
    for (const std::string& t : texts)
        file += "#" + t + "\r\n";
    return file;
}

// The play modules' fixture: the file layer in a temporary directory, fatal texts recorded.
class Texts : public Play_Test {};

// error holds only the start of the expected text, which lets a case leave out the wording after
// the part it is about.
struct Messages_Case {
    const char* name;
    std::string file;
    const char* error; // nullptr: loads; else the start of the fatal text
    int count;
};

TEST_F(Texts, MessagesFilesAndWhatEachGives)
{
    // The '#' counts towards the line length, so this is one character over the limit.
    const std::string long_line = "#" + std::string(999, 'A'); // 1000 characters with the '#'
    // The cases sit in pairs on both sides of a limit: 58 and 59 messages, 69 and 70, a volume
    // item of 25 and 26 characters, and lines of 999 and 1000. For the rows, "POINTS" has 6
    // characters, so a word of 20 makes 26 and passes while 21 makes 27 and fails. The line of 999
    // x is a comment and leaves the count at 59. The last case ends without a CR and its text
    // still counts as the 59th message.
    const Messages_Case cases[] = {
        {"the 59 the game uses", messages_file(59), nullptr, 59},
        {"69 messages", messages_file(69), nullptr, 69},
        {"a 70th message", messages_file(70), "Too many game messages !!", 0},
        {"58 messages", messages_file(58), "The messages file DATA\\M.TXT holds 58 messages; the game needs 59", 0},
        {"an empty file", "", "The messages file DATA\\M.TXT holds 0 messages", 0},
        {"no bar in message 24", messages_file(59, {{24, "MUSIC"}}),
         "The messages file DATA\\M.TXT needs a bar of ten '-' in message 24", 0},
        {"a bar of nine", messages_file(59, {{26, "SOUND ---------"}}),
         "The messages file DATA\\M.TXT needs a bar of ten '-' in message 26", 0},
        {"message 24 past its 25 characters", messages_file(59, {{24, "MUSIC VOLUME IS ----------"}}),
         "The messages file DATA\\M.TXT needs a bar of ten '-' in message 24", 0},
        {"a bar of 25 characters", messages_file(59, {{24, "MUSIC VOLUME ----------  "}}), nullptr, 59},
        {"a level word of 26", messages_file(59, {{22, std::string(26, 'L')}}),
         "The messages file DATA\\M.TXT has a message 22 longer than 25", 0},
        {"a world word of 26", messages_file(59, {{54, std::string(26, 'W')}}),
         "The messages file DATA\\M.TXT has a message 54 longer than 25", 0},
        {"a rows word and the points word beyond 26", messages_file(59, {{48, "POINTS"}, {51, std::string(21, 'T')}}),
         "The messages file DATA\\M.TXT has messages 51 and 48 longer than 26", 0},
        {"the same at 26", messages_file(59, {{48, "POINTS"}, {51, std::string(20, 'T')}}), nullptr, 59},
        {"a line of 999 characters", messages_file(59) + std::string(999, 'x') + "\r\n", nullptr, 59},
        {"a line of 1000 characters", messages_file(59) + long_line + "\r\n",
         "A line of a texts file is longer than 999 characters", 0},
        {"the last line without its CR", messages_file(58) + "#LAST", nullptr, 59},
    };
    for (const Messages_Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused file keeps the earlier texts, so the table is emptied first; only then does a
        // count of 0 prove that nothing was loaded.
        Free_Game_Messages();
        ASSERT_TRUE(Load_Game_Messages(nullptr) == false); // no name: refused, and reported
        // The null name has just recorded a fatal text, which would spoil the count of one below.
        fatals.clear();
        write("DATA\\M.TXT", c.file);
        const bool loaded = Load_Game_Messages("DATA\\M.TXT");
        EXPECT_EQ(loaded, c.error == nullptr);
        if (c.error) {
            ASSERT_EQ(fatals.size(), 1u);
            // rfind from position 0 finds the text only at the very start, which makes this a
            // prefix test.
            EXPECT_EQ(fatals[0].rfind(c.error, 0), 0u) << fatals[0];
            EXPECT_EQ(Game_Message_Count(), 0);
        } else {
            EXPECT_TRUE(fatals.empty()) << fatals[0];
            EXPECT_EQ(Game_Message_Count(), c.count);
        }
    }
}

TEST_F(Texts, ARefusedFileKeepsTheMessagesAlreadyLoaded)
{
    // Message 0 is written as a '#' alone. It must keep its place, or the later messages would all
    // move down by one.
    write("DATA\\GOOD.TXT", messages_file(59, {{0, ""}, {18, "PAUSE"}}));
    write("DATA\\SHORT.TXT", messages_file(10));
    ASSERT_TRUE(Load_Game_Messages("DATA\\GOOD.TXT"));
    EXPECT_STREQ(Game_Message(0), "") << "a '#' alone is an empty message";
    // The short file opens and parses but fails the check, while the missing one fails on opening.
    // Both paths must leave the table alone.
    EXPECT_FALSE(Load_Game_Messages("DATA\\SHORT.TXT"));
    EXPECT_FALSE(Load_Game_Messages("DATA\\MISSING.TXT"));
    EXPECT_EQ(fatals.back(), "Cant open messages.txt file");
    EXPECT_STREQ(Game_Message(18), "PAUSE");
    EXPECT_EQ(Game_Message_Count(), 59);
}

TEST_F(Texts, MessageNumbersOutsideTheFileGiveAnEmptyText)
{
    // With 60 messages the last number is 59. It is readable although the game needs only 0 to 58,
    // and 60 is the first one outside.
    write("DATA\\M.TXT", messages_file(60));
    ASSERT_TRUE(Load_Game_Messages("DATA\\M.TXT"));
    EXPECT_STREQ(Game_Message(59), "M59");
    for (int n : {-1, 60, 69, 70, 1000})
        EXPECT_STREQ(Game_Message(n), "") << n;
}

TEST_F(Texts, CreditsFillFromTheFirstSlotAndTheRestAreEmpty)
{
    std::string file;
    // 149 lines are the most a credits file may hold, so they fill 0 to 148 and slot 149 stays
    // empty.
    for (int i = 0; i < 149; ++i)
        file += "#CREDIT " + std::to_string(i) + "\r\n";
    write("DATA\\C.TXT", file);
    ASSERT_TRUE(Load_Credits("DATA\\C.TXT"));
    EXPECT_EQ(Game_Credit_Count(), 149);
    EXPECT_STREQ(Game_Credit(148), "CREDIT 148");
    EXPECT_STREQ(Game_Credit(149), "");
    EXPECT_STREQ(Game_Credit(-1), "");

    // The same lines with one more. The whole file is refused instead of being cut at the limit,
    // and the 149 from before remain.
    write("DATA\\C150.TXT", file + "#ONE TOO MANY\r\n");
    EXPECT_FALSE(Load_Credits("DATA\\C150.TXT"));
    EXPECT_EQ(fatals.back(), "Too many credits messages !!");
    EXPECT_EQ(Game_Credit_Count(), 149);
    EXPECT_FALSE(Load_Credits("DATA\\NONE.TXT"));
    EXPECT_EQ(fatals.back(), "Cant open credits.txt file");
}

TEST_F(Texts, TheLanguageCallbackLoadsTheFilesTheTextsFileNames)
{
    // Only two languages have keys. Index 0 reads the "eng" ones and index 1 the "fre" ones.
    write(app_files::kTextsFile, "[Messages]\r\nMessages_eng=DATA\\E.TXT\r\nCredits_eng=DATA\\EC.TXT\r\n"
                                 "Messages_fre=DATA\\F.TXT\r\nCredits_fre=DATA\\FC.TXT\r\n\r\n");
    write("DATA\\E.TXT", messages_file(59, {{18, "PAUSE"}}));
    write("DATA\\EC.TXT", "#THANKS\r\n");
    // Message 18 differs between the two files, which shows which language was loaded last.
    write("DATA\\F.TXT", messages_file(59, {{18, "PAUSE FR"}}));
    write("DATA\\FC.TXT", "#MERCI\r\n#A TOUS\r\n");

    Load_Texts(1);
    EXPECT_STREQ(Game_Message(18), "PAUSE FR");
    // The French credits have two lines and the English one, so the count tells that the credits
    // changed along with the messages.
    EXPECT_EQ(Game_Credit_Count(), 2);
    Load_Texts(0);
    EXPECT_STREQ(Game_Message(18), "PAUSE");
    EXPECT_STREQ(Game_Credit(0), "THANKS");
    Load_Texts(2); // Spanish has no keys: the texts stay
    EXPECT_STREQ(Game_Message(18), "PAUSE");
    // Back to French, so finding "PAUSE" after the first index of the loop proves that the first
    // language was really loaded.
    Load_Texts(1);
    for (int index : {-1, 3, 1000}) { // outside the language table: the first language
        Load_Texts(index);
        EXPECT_STREQ(Game_Message(18), "PAUSE") << index;
    }
    // Neither a missing key nor an index outside the table is an error, so nothing may be
    // reported.
    EXPECT_TRUE(fatals.empty());
}

TEST_F(Texts, PreferencesDefaultOnAFirstStartAndRoundTripThroughTheSettingsFile)
{
    const std::string texts = "[Application]\r\nGame_Version=1\r\n\r\n";
    write(app_files::kTextsFile, texts);
    // A value that is not the default, so the check below shows that loading wrote the field even
    // without a settings file.
    game_preferences.Stars = 7;
    Load_Preferences();
    const Game_Preferences defaults;
    EXPECT_EQ(game_preferences.Stars, 1);
    EXPECT_EQ(game_preferences.Extended_Set, defaults.Extended_Set);
    EXPECT_EQ(game_preferences.Rotate_Clockwise, 1);
    EXPECT_EQ(game_preferences.Game_Version, 1) << "read from the texts file";

    // In field order: Stars 0, Planets 1, Board_Floor 0, Board_Shake 1, Animated_Pieces 0,
    // Rotate_Clockwise 0, Extended_Set 1 and Game_Version 5. The 5 must not be saved.
    game_preferences = Game_Preferences{0, 1, 0, 1, 0, 0, 1, 5};
    Save_Preferences();
    EXPECT_EQ(dir.read("DATA/TEXTS.TXT"), texts) << "the texts file is not written";
    const std::string settings = dir.read("settings.ini");
    EXPECT_NE(settings.find("Rotate_Clockwise=0"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("Game_Version"), std::string::npos) << settings;

    // Forgets the values in memory, so those checked below can only come from the files.
    game_preferences = Game_Preferences{};
    Load_Preferences();
    EXPECT_EQ(game_preferences.Stars, 0);
    EXPECT_EQ(game_preferences.Planets, 1);
    EXPECT_EQ(game_preferences.Board_Floor, 0);
    EXPECT_EQ(game_preferences.Board_Shake, 1);
    EXPECT_EQ(game_preferences.Animated_Pieces, 0);
    EXPECT_EQ(game_preferences.Rotate_Clockwise, 0);
    EXPECT_EQ(game_preferences.Extended_Set, 1);
    // The 1 of the texts file, not the 5 that was in memory when saving.
    EXPECT_EQ(game_preferences.Game_Version, 1);
}

TEST_F(Texts, ASettingsFileWithoutPreferencesGivesTheDefaults)
{
    // The settings file exists but has only another section, which must count the same as missing
    // keys.
    dir.write("settings.ini", "[Display]\r\nWidth=640\r\n\r\n");
    // Starts away from the defaults, so a field that loading skipped would keep its value here and
    // fail the check.
    game_preferences = Game_Preferences{0, 0, 0, 0, 0, 0, 1, 1};
    Load_Preferences();
    const Game_Preferences defaults;
    EXPECT_EQ(game_preferences.Stars, defaults.Stars);
    EXPECT_EQ(game_preferences.Animated_Pieces, defaults.Animated_Pieces);
    EXPECT_EQ(game_preferences.Extended_Set, 0);
    EXPECT_EQ(game_preferences.Game_Version, 2) << "no texts file: the default";
}

} // namespace
