// Tests of the string files: prefix matching, line ends, long lines, and rewrites against before/after files.
#include "kx_test_support.h"

#include "kx_strfile.h"
#include "packer.h"

#include <unistd.h>

#include <string>

namespace {

using StringFiles = kx_engine_test;

TEST_F(StringFiles, ReadingMatchesByPrefix)
{
    // Line ends are mixed on purpose, because the reader must strip both "\r\n" and "\n". The
    // repeated Dup shows that the first match wins.
    dir.write("s.ini", "[SoundFX]\r\nSoundVolume=60\r\nMusicVolume=75\r\nKey = 5\r\nTrail=ab  \r\n"
                       "Lone\r\nDup=1\nDup=2\n[Next]\nOther=1\n");
    // Key "Sound" stops at SoundVolume=60, skips one character, the V, and returns the 8
    // characters "olume=60". In "Key = 5" the skipped character is the space, so the equals sign
    // stays in the value. Trailing spaces are kept.
    struct Case {
        const char* section;
        const char* key;
        const char* text;
        int count;
    } cases[] = {
        {"Sound", "MusicVolume", "75", 2},
        {"Sound", "Sound", "olume=60", 8}, // prefix match; the separator is skipped whatever it is
        {"SoundFX", "Key", "= 5", 3},
        {"Sound", "Trail", "ab  ", 4},
        {"Sound", "Lone", "", 0}, // a key alone on its line reads as empty
        {"Sound", "Dup", "1", 1},
        {"Next", "Other", "1", 1},
    };
    for (const Case& c : cases) {
        // The old contents make sure that an empty value really clears the buffer.
        char text[64] = "old";
        // The name differs in case from the file on disk and must still find it.
        EXPECT_EQ(kx_io_get_string(c.section, c.key, text, sizeof text, "S.INI"), c.count) << c.key;
        EXPECT_STREQ(text, c.text) << c.key;
    }
}

TEST_F(StringFiles, FailuresRecordTheirDetail)
{
    dir.write("s.ini", "[Sound]\nMusicVolume=12345\n[Other]\nGone=1\n");
    char text[4] = "old";
    char extra[128];
    // A value that does not fit is still delivered in part: three characters and the closing zero,
    // with 3 returned. Error 15 reports the cut, and its detail keeps the whole value.
    EXPECT_EQ(kx_io_get_string("Sound", "MusicVolume", text, sizeof text, "s.ini"), 3);
    EXPECT_STREQ(text, "123");
    EXPECT_EQ(kx_error_last_code(), 15);
    EXPECT_STREQ(kx_error_extra(extra, sizeof extra), "[Sound]MusicVolume=12345");

    EXPECT_EQ(kx_io_get_string("Sound", "Gone", text, sizeof text, "s.ini"), 0); // past the section's end
    EXPECT_STREQ(text, "");
    EXPECT_EQ(kx_error_last_code(), 14);
    EXPECT_STREQ(kx_error_extra(extra, sizeof extra), "[Sound]Gone");

    // A missing section gives 13 with the section's name alone, while a missing key gives 14 with
    // both names.
    EXPECT_EQ(kx_io_get_string("Display", "Mode", text, sizeof text, "s.ini"), 0);
    EXPECT_EQ(kx_error_last_code(), 13);
    EXPECT_STREQ(kx_error_extra(extra, sizeof extra), "Display");

    // Starting from 99 shows that a missing key stores 0 instead of leaving the variable alone.
    std::int32_t value = 99;
    EXPECT_EQ(kx_io_get_int("Sound", "Missing", &value, "s.ini"), 0);
    EXPECT_EQ(value, 0);
    // With no file at all the error is the file layer's own 1, not 13 or 14.
    EXPECT_EQ(kx_io_get_int("Sound", "Music", &value, "none.ini"), 0);
    EXPECT_EQ(kx_error_last_code(), 1);
    // "Music" matches MusicVolume=12345. After the key and the skipped V, 11 characters remain.
    EXPECT_EQ(kx_io_get_int("Sound", "Music", &value, "s.ini"), 11);
    EXPECT_EQ(value, 0); // "olume=12345" has no leading digits
    EXPECT_EQ(kx_io_get_int("Sound", "MusicVolume", &value, "s.ini"), 5);
    EXPECT_EQ(value, 12345);
    // The fixture starts the modules with report flags 0, so none of these errors may open a box.
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(StringFiles, LongLinesAreReadInPiecesOf254)
{
    // The line is 300 characters long: 254 a's fill the first piece exactly, so the bracket
    // becomes the first character of the second.
    const std::string tail(46, 'b');
    dir.write("s.ini", "[B]\n" + std::string(254, 'a') + "[A" + tail.substr(2) + "\nK=found\n");
    char text[300];
    // The second piece begins with "[" and counts as a header of its own.
    EXPECT_EQ(kx_io_get_string("A", "K", text, sizeof text, "s.ini"), 5);
    EXPECT_STREQ(text, "found");
    dir.write("t.ini", "[B]\nLong=" + std::string(300, 'v') + "\n");
    // The first piece holds "Long=" and 249 v's. The other 51 arrive as a separate piece and are
    // not joined on, although the buffer has room for them.
    EXPECT_EQ(kx_io_get_string("B", "Long", text, sizeof text, "t.ini"), 254 - 5);
}

TEST_F(StringFiles, ReadingAMemberOfTheResourceFile)
{
    std::vector<kxpack::Member> members(1);
    const std::string texts = "[Application]\r\nTitle=Kxfalrok\r\n";
    members[0] = {"DATA\\TEXTS.TXT", "", {texts.begin(), texts.end()}, 0x42};
    ASSERT_TRUE(kxpack::write(dir.file("res.dat"), members, 0x13));
    // The fixture started the file layer without a resource file, so it is restarted on the one
    // just written. The member is then asked for in lower case although it was packed in upper
    // case.
    ASSERT_EQ(start_io("res.dat"), 1);
    char text[32];
    EXPECT_EQ(kx_io_get_string("Application", "Title", text, sizeof text, "data\\texts.txt"), 8);
    EXPECT_STREQ(text, "Kxfalrok");
}

// Whole files are compared, so a rewrite that touched other lines or their line ends would show
// up.
TEST_F(StringFiles, WritingAgainstBeforeAndAfter)
{
    // A key that is not found goes before the first line of its section that starts with a line
    // feed, a carriage return or a bracket, or at the end of the file. The added line ends in a
    // bare line feed even among "\r\n" lines. A section that is not found is appended after an
    // empty line.
    struct Case {
        const char* what;
        const char* before; // null: no file
        const char* section;
        const char* key;
        const char* after;
    } cases[] = {
        {"missing file", nullptr, "Sound", "Music", "[Sound]\nMusic=7\n"},
        {"header last", "[Sound]\n", "Sound", "Music", "[Sound]\nMusic=7\n"},
        {"header last without line feed", "[Sound]", "Sound", "Music", "[Sound]\nMusic=7\n"},
        {"replaced in place", "[Sound]\nA=1\nMusic=3\nB=2\n", "Sound", "Music", "[Sound]\nA=1\nMusic=7\nB=2\n"},
        {"first of two replaced", "[Sound]\nMusic=1\nMusic=2\n", "Sound", "Music", "[Sound]\nMusic=7\nMusic=2\n"},
        {"before the empty line", "[Sound]\nA=1\n\n[Next]\nB=2\n", "Sound", "Music",
         "[Sound]\nA=1\nMusic=7\n\n[Next]\nB=2\n"},
        {"before the next header", "[Sound]\nA=1\n[Next]\n", "Sound", "Music", "[Sound]\nA=1\nMusic=7\n[Next]\n"},
        {"before a carriage-return line", "[Sound]\r\nA=1\r\n\r\n[Next]\r\n", "Sound", "Music",
         "[Sound]\r\nA=1\r\nMusic=7\n\r\n[Next]\r\n"},
        {"new section", "[Other]\nX=1\n", "Sound", "Music", "[Other]\nX=1\n\n[Sound]\nMusic=7\n"},
        {"new section after a last line without line feed", "[Other]\nX=1", "Sound", "Music",
         "[Other]\nX=1\n\n[Sound]\nMusic=7\n"},
        {"prefix header matches", "[SoundFX]\nMusic=1\n", "Sound", "Music", "[SoundFX]\nMusic=7\n"},
    };
    for (const Case& c : cases) {
        // Removes the result of the row before, so that a row without contents really starts with
        // no file.
        std::filesystem::remove(dir.file("s.ini"));
        if (c.before)
            dir.write("s.ini", c.before);
        EXPECT_EQ(kx_io_put_int(c.section, c.key, 7, "s.ini"), 1) << c.what;
        EXPECT_EQ(dir.read("s.ini"), c.after) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir.file("s.ini.bak"))) << c.what;
        // The temporary file must have been renamed over the old one, not copied and left behind.
        EXPECT_FALSE(std::filesystem::exists(dir.file("s.ini.tmp"))) << c.what;
        std::int32_t value = 0;
        // Reading back uses the same prefix matching as writing, so both must settle on the same
        // line, also where the key occurs twice.
        EXPECT_GT(kx_io_get_int(c.section, c.key, &value, "s.ini"), 0) << c.what;
        EXPECT_EQ(value, 7) << c.what;
    }
    // The last row left [SoundFX] with Music=7. "Sound" matches that header, and Volume is added
    // at the end of its section.
    EXPECT_EQ(kx_io_put_int("Sound", "Volume", -12, "s.ini"), 1);
    char text[8];
    kx_io_get_string("Sound", "Volume", text, sizeof text, "s.ini");
    EXPECT_STREQ(text, "-12");
}

TEST_F(StringFiles, SettingsPathIsWritable)
{
    // The fixture names settings.ini inside its temporary directory as the settings file. It does
    // not exist yet, so the write creates it, starting with the header.
    EXPECT_EQ(kx_io_put_string("Preferences", "Level", "3", kx_io_settings_path()), 1);
    EXPECT_EQ(dir.read("settings.ini"), "[Preferences]\nLevel=3\n");
}

TEST_F(StringFiles, FailedRewriteLeavesTheOriginalReadable)
{
    const std::string before = "[Sound]\nMusic=1\n";
    dir.write("s.ini", before);
    // The new contents cannot be created beside the file: here a directory stands in the way.
    std::filesystem::create_directory(dir.file("s.ini.tmp"));
    // A directory cannot be opened for writing, so the call gives up before it has read or
    // replaced anything.
    EXPECT_EQ(kx_io_put_string("Sound", "Music", "9", "s.ini"), 0);
    EXPECT_EQ(dir.read("s.ini"), before);
    // Cleared away so that the failures below come from their own causes.
    std::filesystem::remove(dir.file("s.ini.tmp"));

    // An existing file that cannot be read is not replaced by the new key alone.
    if (geteuid() != 0) {
        // The guard above is needed because root passes over permission bits and the write would
        // succeed. Here opening for reading fails with an error other than ENOENT, so the file is
        // not taken for a missing one.
        std::filesystem::permissions(dir.file("s.ini"), std::filesystem::perms::none);
        EXPECT_EQ(kx_io_put_string("Sound", "Music", "9", "s.ini"), 0);
        std::filesystem::permissions(dir.file("s.ini"),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(dir.read("s.ini"), before);

        // A directory that refuses writes.
        std::filesystem::permissions(dir.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        // Creating the temporary file needs write permission on the directory, so the rewrite
        // stops there even though s.ini itself is writable.
        EXPECT_EQ(kx_io_put_string("Sound", "Music", "9", "s.ini"), 0);
        std::filesystem::permissions(dir.path, std::filesystem::perms::owner_all);
        EXPECT_EQ(dir.read("s.ini"), before);
    }
    char text[8];
    // After all the refused writes the first value must still come back through the reader, not
    // only as raw bytes.
    EXPECT_EQ(kx_io_get_string("Sound", "Music", text, sizeof text, "s.ini"), 1);
    EXPECT_STREQ(text, "1");
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.ini.bak")));
    // A name that climbs out of the file layer's directory must be refused with 0.
    EXPECT_EQ(kx_io_put_string("Sound", "Music", "9", "..\\outside.ini"), 0);
}

} // namespace
