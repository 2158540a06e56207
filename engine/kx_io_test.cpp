// Tests of the file layer: the resource file's members (by hand and from the packer), bad resource files,
// plain files with Windows-style names, files left open at shutdown.
#include "kx_test_support.h"

#include "packer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

std::string xored(std::string bytes, unsigned char key)
{
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
    return bytes;
}

// A resource file of one member, every byte spelled out here so the packer's habits cannot hide a fault.
std::string hand_made_resource()
{
    const std::string member = xored("Hi\nyou", 0x0F); // 6 bytes at offset 0
    const std::string table = xored(std::string("Dat\\A.txt\0alt\0"
                                                "\x00\x00\x00\x00" // offset
                                                "\x06\x00\x00\x00" // size
                                                "\x99\x99\x99\x99" // unused
                                                "\x0F",            // member key
                                                14 + 13),
                                    0x5A);
    const std::string trailer("\xCE\xFA\xBE\xBA" // magic
                              "\x06\x00\x00\x00" // table offset
                              "\x01\x00\x00\x00" // one member
                              "\x5A",            // table key
                              13);
    return member + table + trailer;
}

class FileLayer : public kx_engine_test {
protected:
    // Three members packed with different keys; the middle one is followed by the third.
    void pack_fixture()
    {
        std::vector<kxpack::Member> members(3);
        members[0] = {"DATA\\FONT.DAT", "FONT.DAT", {'f', 'o', 'n', 't'}, 0x33};
        members[1] = {"DATA\\HI_SCORE.DAT", "", std::vector<std::uint8_t>(16, 0x11), 0xA5};
        const std::string lines = "first line\r\nsecond\nlast";
        members[2] = {"DATA\\TEXTS.TXT", "texts", {lines.begin(), lines.end()}, 0x00};
        std::string error;
        ASSERT_TRUE(kxpack::write(dir.file("3DFALRO.DAT"), members, 0x77, &error)) << error;
        ASSERT_EQ(start_io("3DFALRO.DAT"), 1);
        ASSERT_EQ(kx_io_member_count(), 3);
    }
    std::string read_all(const char* name)
    {
        kx_file* file = kx_io_fopen(name, "rb");
        if (!file)
            return "<none>";
        std::string bytes;
        for (int c; (c = kx_io_fgetc(file)) != EOF;)
            bytes += static_cast<char>(c);
        kx_io_fclose(file);
        return bytes;
    }
};

TEST_F(FileLayer, HandMadeResourceFileReads)
{
    dir.write("res.dat", hand_made_resource());
    ASSERT_EQ(start_io("res.dat"), 1);
    ASSERT_EQ(kx_io_member_count(), 1);
    EXPECT_STREQ(kx_io_member(0)->name, "DAT\\A.TXT"); // upper-cased on loading
    EXPECT_STREQ(kx_io_member(0)->alternate_name, "ALT");

    for (const char* name : {"dat\\a.TXT", "Alt"}) {
        kx_file* file = kx_io_fopen(name, "rb");
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->entry, 1);
        char line[32];
        ASSERT_NE(kx_io_fgets(line, sizeof line, file), nullptr);
        EXPECT_STREQ(line, "Hi"); // a member's line comes without its line feed
        ASSERT_NE(kx_io_fgets(line, sizeof line, file), nullptr);
        EXPECT_STREQ(line, "you"); // the last line, no line feed, stops at the member's end
        EXPECT_EQ(kx_io_fgets(line, sizeof line, file), nullptr);
        EXPECT_NE(kx_io_feof(file), 0);
        kx_io_fclose(file);
    }
    // Other characters must match exactly: a slash is not the stored backslash.
    EXPECT_EQ(read_all("dat/a.txt"), "<none>");
}

TEST_F(FileLayer, MemberSeekTellAndEnd)
{
    pack_fixture();
    kx_file* file = kx_io_fopen("data\\font.dat", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(kx_io_ftell(file), 0);
    EXPECT_EQ(kx_io_fseek(file, 0, SEEK_END), 0);
    EXPECT_EQ(kx_io_ftell(file), 4);
    EXPECT_NE(kx_io_feof(file), 0);
    EXPECT_EQ(kx_io_fseek(file, -1, SEEK_CUR), 0);
    EXPECT_EQ(kx_io_feof(file), 0);
    EXPECT_EQ(kx_io_fgetc(file), 't');
    EXPECT_NE(kx_io_feof(file), 0); // at once after the last byte
    EXPECT_EQ(kx_io_fgetc(file), EOF);
    EXPECT_EQ(kx_io_fseek(file, -1, SEEK_SET), -1); // before the member's start
    kx_io_rewind(file);
    char bytes[8];
    std::memset(bytes, '#', sizeof bytes);
    // A short read descrambles only what it read and says how many whole items came.
    EXPECT_EQ(kx_io_fread(bytes, 1, sizeof bytes, file), 4u);
    EXPECT_EQ(std::string(bytes, 8), "font####");
    kx_io_rewind(file);
    EXPECT_EQ(kx_io_fread(bytes, 3, 2, file), 1u);
    kx_io_fclose(file);
    EXPECT_EQ(read_all("FONT.DAT"), "font");
}

TEST_F(FileLayer, PlainFileSeekTellAndEnd)
{
    dir.write("DATA/Texts.txt", "one\r\ntwo\n");
    kx_file* file = kx_io_fopen("data\\TEXTS.TXT", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->entry, 0);
    char line[32];
    ASSERT_NE(kx_io_fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "one\r\n"); // a plain file's line keeps its line end
    ASSERT_NE(kx_io_fgets(line, sizeof line, file), nullptr);
    EXPECT_EQ(kx_io_feof(file), 0); // not yet: no read went past the end
    EXPECT_EQ(kx_io_fgetc(file), EOF);
    EXPECT_NE(kx_io_feof(file), 0);
    EXPECT_EQ(kx_io_fseek(file, 0, SEEK_END), 0);
    EXPECT_EQ(kx_io_ftell(file), 9);
    kx_io_fclose(file);
}

TEST_F(FileLayer, MemberWriteStaysInPlaceAndInsideTheMember)
{
    pack_fixture();
    const auto size_before = std::filesystem::file_size(dir.file("3DFALRO.DAT"));
    kx_file* file = kx_io_fopen("DATA\\HI_SCORE.DAT", "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->entry, 2);
    const std::string record = "SCORES..........TOO LONG";
    EXPECT_EQ(kx_io_fwrite(record.data(), 1, record.size(), file), 16u); // clamped to the member
    EXPECT_EQ(kx_io_fputc('x', file), EOF);
    EXPECT_EQ(kx_io_fputs("more", file), EOF);
    EXPECT_EQ(kx_error_last_code(), 2);
    kx_io_fclose(file);
    EXPECT_EQ(std::filesystem::file_size(dir.file("3DFALRO.DAT")), size_before);
    EXPECT_FALSE(std::filesystem::exists(dir.file("DATA")));
    EXPECT_EQ(read_all("data\\hi_score.dat"), record.substr(0, 16));
    EXPECT_EQ(read_all("texts"), "first line\r\nsecond\nlast"); // the next member is untouched

    // Stored bytes are the plain bytes XORed with the member key.
    const std::string raw = dir.read("3DFALRO.DAT");
    EXPECT_EQ(raw.substr(4, 16), xored(record.substr(0, 16), 0xA5));

    // Every write mode updates in place; a read after a write on the same stream sees the write.
    for (const char* mode : {"w", "ab", "a+", "w+b", "r+b"}) {
        kx_file* again = kx_io_fopen("data\\hi_score.dat", mode);
        ASSERT_NE(again, nullptr) << mode;
        EXPECT_EQ(kx_io_ftell(again), 0) << mode;
        EXPECT_EQ(kx_io_fputs("AB", again), 1);
        char back[3] = {};
        EXPECT_EQ(kx_io_fread(back, 1, 2, again), 2u);
        EXPECT_STREQ(back, "OR") << mode;
        kx_io_fclose(again);
    }
    EXPECT_EQ(std::filesystem::file_size(dir.file("3DFALRO.DAT")), size_before);
}

TEST_F(FileLayer, WriteRoundTripLeavesTheCallersBufferAlone)
{
    pack_fixture();
    kx_file* file = kx_io_fopen("DATA\\FONT.DAT", "r+b");
    ASSERT_NE(file, nullptr);
    const char bytes[] = "FONT";
    char copy[5];
    std::memcpy(copy, bytes, sizeof copy);
    EXPECT_EQ(kx_io_fwrite(copy, 2, 2, file), 2u);
    EXPECT_STREQ(copy, "FONT");
    kx_io_fclose(file);
    EXPECT_EQ(read_all("font.dat"), "FONT");
}

TEST_F(FileLayer, MemberThatCannotBeWrittenFailsTheOpen)
{
    pack_fixture();
    // The resource file is replaced under the loaded table by something no mode can write.
    std::filesystem::remove(dir.file("3DFALRO.DAT"));
    std::filesystem::create_directory(dir.file("3DFALRO.DAT"));
    EXPECT_EQ(kx_io_fopen("DATA\\HI_SCORE.DAT", "wb"), nullptr);
    EXPECT_EQ(kx_error_last_code(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("DATA"))); // no plain file the member would hide
    EXPECT_EQ(kx_io_open_count(), 0);
}

TEST_F(FileLayer, BadResourceFilesAreRefusedAndPlainFilesStillOpen)
{
    const std::string good = hand_made_resource();
    auto with = [&](std::size_t at, const std::string& bytes) {
        std::string changed = good;
        changed.replace(at, bytes.size(), bytes);
        return changed;
    };
    const std::size_t trailer = good.size() - 13;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"8 bytes", good.substr(good.size() - 8)},
        {"12 bytes", good.substr(good.size() - 12)},
        {"wrong magic", with(trailer, "\xCE\xFA\xBE\xBB")},
        {"table offset at the trailer", with(trailer + 4, std::string("\x21\x00\x00\x00", 4))},
        {"table offset past the file", with(trailer + 4, "\xFF\xFF\xFF\x7F")},
        {"count past the table", with(trailer + 8, std::string("\x02\x00\x00\x00", 4))},
        {"huge count", with(trailer + 8, "\xFF\xFF\xFF\xFF")},
        {"name without its end", with(6 + 9, std::string(1, char(0x5A ^ 'x')))},
        {"member past the table", with(6 + 14 + 4, std::string(1, char(0x5A ^ 0x07)))},
    };
    dir.write("plain.txt", "still here");
    for (const Case& c : cases) {
        dir.write("res.dat", c.bytes);
        EXPECT_EQ(start_io("res.dat"), 0) << c.what;
        EXPECT_EQ(kx_error_last_code(), 9) << c.what;
        EXPECT_EQ(kx_io_member_count(), 0) << c.what;
        EXPECT_EQ(read_all("PLAIN.TXT"), "still here") << c.what;
        EXPECT_EQ(kx_io_open_count(), 0) << c.what;
    }
    EXPECT_EQ(start_io("missing.dat"), 0);
    EXPECT_EQ(start_io(nullptr), 1);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FileLayer, NamesStayInsideTheProgramsDirectory)
{
    dir.write("Snd/Bomb.WAV", "boom");
    EXPECT_EQ(read_all("snd\\bomb.wav"), "boom");
    EXPECT_EQ(read_all("SND/./BOMB.wav"), "boom");
    EXPECT_EQ(read_all((dir.path + "/snd/bomb.wav").c_str()), "boom");
    for (const char* name : {"..\\secret", "snd\\..\\..\\secret", "/etc/passwd", "C:\\AUTOEXEC.BAT", ""}) {
        EXPECT_EQ(kx_io_fopen(name, "rb"), nullptr) << name;
        EXPECT_EQ(kx_error_last_code(), 1);
        EXPECT_EQ(kx_io_fopen(name, "wb"), nullptr) << name;
    }
    // A new file is created under the existing directory's own spelling.
    kx_file* file = kx_io_fopen("SND\\new.raw", "wb");
    ASSERT_NE(file, nullptr);
    kx_io_fputs("x", file);
    kx_io_fclose(file);
    EXPECT_EQ(dir.read("Snd/new.raw"), "x");
    EXPECT_EQ(kx_io_open_count(), 0);
}

TEST_F(FileLayer, FilesLeftOpenAreClosedAndListedAtShutdown)
{
    dir.write("a.txt", "a");
    ASSERT_NE(kx_io_fopen("a.txt", "rb"), nullptr);
    ASSERT_NE(kx_io_fopen("A.TXT", "rb"), nullptr);
    EXPECT_EQ(kx_io_open_count(), 2);
    kx_io_shutdown();
    EXPECT_EQ(kx_error_last_code(), 8);
    EXPECT_TRUE(boxes.boxes.empty()); // quiet with every flag at 0

    start_io(nullptr);
    io_config.report = 1;
    ASSERT_NE(kx_io_fopen("a.txt", "rb"), nullptr);
    kx_io_shutdown();
    started_io = false;
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].title, "Alert"); // error 8 reported under the flag
    EXPECT_EQ(boxes.boxes[1].text, "Name: 'a.txt' File not closed.");
    EXPECT_EQ(boxes.boxes[1].title, "File I/O Info");
    start_io(nullptr);
}

TEST_F(FileLayer, FailedCloseStillReleasesTheRecord)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::filesystem::create_symlink("/dev/full", dir.file("full"));
    kx_file* file = kx_io_fopen("full", "wb");
    ASSERT_NE(file, nullptr);
    kx_io_fputc('x', file);
    EXPECT_NE(kx_io_fclose(file), 0);
    EXPECT_EQ(kx_error_last_code(), 4);
    EXPECT_EQ(kx_io_open_count(), 0);
    kx_io_shutdown();
    EXPECT_EQ(kx_error_last_code(), 4); // nothing left open
    start_io(nullptr);
}

TEST_F(FileLayer, SettingsPathAndCurrentDirectory)
{
    const char* path = kx_io_settings_path();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), std::filesystem::path(dir.path).lexically_normal().string() + "/settings.ini");
    EXPECT_EQ(kx_io_settings_path(), path); // built once
    char cwd[4096];
    kx_io_current_dir(cwd, sizeof cwd);
    EXPECT_EQ(cwd[std::strlen(cwd) - 1], '/');
    EXPECT_EQ(kx_io_fclose(nullptr), EOF);
    EXPECT_EQ(kx_error_last_code(), 7);
}

} // namespace
