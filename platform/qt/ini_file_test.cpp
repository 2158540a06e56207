// Tests of the settings file: profile lookups, defaults, Booleans, damaged files and the safe rewrite.
#include "ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using plat::IniFile;

namespace {

// Runs IniFile against real files, each test in a temporary directory of its own. A test usually
// puts bytes on disk with write, changes them through one IniFile, then checks the raw result with
// contents or loads it into a second IniFile, so that what is compared comes from the disk and not
// from memory. Several tests also count the directory's entries to show that the temporary file is
// gone. The permission tests depend on who runs them: one is skipped for root, another moves its
// check into a child process under a different user.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep runs at the same time apart; leftovers under the same name
        // are removed first.
        dir_ = fs::temp_directory_path() / ("ini_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "Tlx.ini").string();
    }
    void TearDown() override
    {
        // A test may have taken the write permission off the directory, and then its files could
        // not be deleted.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before an IniFile opens it.
    void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string contents() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
    std::string path_;
};

} // namespace

TEST_F(IniFileTest, FirstStartWithoutAFileGivesEveryDefault)
{
    IniFile ini(path_);
    EXPECT_EQ(ini.Error(), "");
    EXPECT_EQ(ini.ReadInteger("Vantro", "Highlight", 0), 0);
    EXPECT_TRUE(ini.ReadBool("Vantro", "Invert", true));
    EXPECT_FALSE(ini.ReadBool("Vantro", "NeverWarn", false));
    EXPECT_EQ(ini.ReadString("Vantro", "CurrentPlayer1", "Player1"), "Player1");
    EXPECT_FALSE(fs::exists(path_)) << "reading alone creates no file";
}

TEST_F(IniFileTest, RoundTripKeepsKeysInTheOrderWritten)
{
    {
        IniFile ini(path_);
        ini.WriteInteger("Vantro", "Highlight", 2);
        ini.WriteBool("Vantro", "Invert", true);
        ini.WriteBool("Vantro", "ShowMoves", false);
        ini.WriteString("Vantro", "CurrentPlayer1", "Kim");
        ini.WriteString("Traditional", "1", "Kim     00:42 00:10");
        ini.WriteInteger("Vantro", "Background", -3);
        ASSERT_TRUE(ini.UpdateFile()) << ini.Error();
    }
    // Background was written after the Traditional section existed, yet lands after the last
    // Vantro entry and above the blank line that separates the two.
    EXPECT_EQ(contents(),
              "[Vantro]\r\nHighlight=2\r\nInvert=1\r\nShowMoves=0\r\nCurrentPlayer1=Kim\r\nBackground=-3\r\n"
              "\r\n[Traditional]\r\n1=Kim     00:42 00:10\r\n");
    IniFile again(path_);
    EXPECT_EQ(again.ReadInteger("vantro", "HIGHLIGHT", 0), 2) << "sections and keys ignore case";
    EXPECT_TRUE(again.ReadBool("Vantro", "Invert", false));
    EXPECT_FALSE(again.ReadBool("Vantro", "ShowMoves", true));
    EXPECT_EQ(again.ReadString("Vantro", "CurrentPlayer1", ""), "Kim");
    EXPECT_EQ(again.ReadString("Traditional", "1", ""), "Kim     00:42 00:10");
    EXPECT_EQ(again.ReadInteger("Vantro", "Background", 1), -3);
}

TEST_F(IniFileTest, RewritingChangesValuesInPlaceAndKeepsOtherLines)
{
    write("; written by hand\n[Vantro]\nHighlight = 1\nUnknown=keep me\n\n[Other]\nx=1\n");
    IniFile ini(path_);
    ini.WriteInteger("VANTRO", "highlight", 2);
    ini.WriteBool("Vantro", "Invert", false);
    ASSERT_TRUE(ini.UpdateFile());
    // The replaced line takes the caller's spelling of the key and loses the blanks round '=',
    // while the header keeps its own spelling. LF endings come out as CR LF.
    EXPECT_EQ(contents(), "; written by hand\r\n[Vantro]\r\nhighlight=2\r\nUnknown=keep me\r\nInvert=0\r\n\r\n"
                          "[Other]\r\nx=1\r\n");
}

TEST_F(IniFileTest, ValuesAsTheProfileFunctionsReadThem)
{
    write("[S]\r\nplain=  padded value  \r\nquoted=\" kept \"\r\nbig=99999999999\r\nhex=$1F\r\nhex2=0x10\r\n"
          "neg=-7\r\nword=yes\r\nfive=5\r\nzero=0\r\nempty=\r\ndup=first\r\ndup=second\r\n");
    IniFile ini(path_);
    EXPECT_EQ(ini.ReadString("S", "plain", ""), "padded value");
    // Blanks are trimmed before the quotes come off, so those inside the quotes survive.
    EXPECT_EQ(ini.ReadString("S", "quoted", ""), " kept ");
    EXPECT_EQ(ini.ReadString("S", "empty", "def"), "") << "a key that is there but empty is not missing";
    EXPECT_EQ(ini.ReadString("S", "dup", ""), "first");
    struct Case {
        const char* key;
        // Each default differs from what a wrong parse would be likely to give; big fits 64 bits
        // but not an int, and $1F is 16 + 15 = 31.
        int def;
        int want;
    } ints[] = {{"big", 4, 4},  {"hex", 0, 31},  {"hex2", 0, 16},  {"neg", 0, -7},
                {"word", 9, 9}, {"empty", 3, 3}, {"missing", 6, 6}};
    for (const Case& c : ints)
        EXPECT_EQ(ini.ReadInteger("S", c.key, c.def), c.want) << c.key;
    EXPECT_TRUE(ini.ReadBool("S", "five", false)) << "any integer but 0 is true";
    EXPECT_FALSE(ini.ReadBool("S", "zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "word", true)) << "not a number: the default";
    EXPECT_FALSE(ini.ReadBool("S", "word", false));
}

TEST_F(IniFileTest, DamagedFileReadsWhatItCanAndDefaultsTheRest)
{
    // The first header is never closed and the next two lines hold no entry, so the proper
    // [Vantro] further down is the one that is found.
    std::string junk = "[Vantro\r\n\x01\x02\xff garbage without equals\r\n=no key\r\n[Vantro]\r\nHighlight=2";
    // The length is given because a string built from the literal alone would end at the first
    // null.
    junk += std::string("\0\0", 2) + "\r\nShowTime=1\n"; // a null byte inside a value, and LF alone
    write(junk);
    IniFile ini(path_);
    EXPECT_EQ(ini.ReadInteger("Vantro", "Highlight", 0), 0) << "a value with a null byte is not a number";
    EXPECT_TRUE(ini.ReadBool("Vantro", "ShowTime", false));
    EXPECT_FALSE(ini.ReadBool("Vantro", "Missing", false));
    ini.WriteInteger("Vantro", "Highlight", 1);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_NE(contents().find("garbage without equals"), std::string::npos) << "lines it cannot read are kept";
}

TEST_F(IniFileTest, LineBreaksInAValueCannotAddKeys)
{
    IniFile ini(path_);
    ini.WriteString("Vantro", "CurrentPlayer1", "Kim\r\nHighlight=2");
    ASSERT_TRUE(ini.UpdateFile());
    IniFile again(path_);
    EXPECT_EQ(again.ReadInteger("Vantro", "Highlight", 0), 0);
    // CR and LF became a blank each, and the line is split at its first '=', so the rest stays in
    // the value.
    EXPECT_EQ(again.ReadString("Vantro", "CurrentPlayer1", ""), "Kim  Highlight=2");
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFileWhole)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only directory all the same";
    write("[Vantro]\r\nHighlight=1\r\n");
    IniFile ini(path_);
    ini.WriteInteger("Vantro", "Highlight", 2);
    // The file itself stays writable and passes the access check; it is creating the temporary
    // file in the directory that fails.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_NE(ini.Error().find("Tlx.ini"), std::string::npos);
    fs::permissions(dir_, fs::perms::owner_all);
    // Compared while ini is still alive: its change is pending, and its destructor will write it
    // now that the directory is writable again.
    EXPECT_EQ(contents(), "[Vantro]\r\nHighlight=1\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1) << "no temporary left";
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    fs::create_directory(path_); // a directory where the file should be: it exists but cannot be read
    IniFile ini(path_);
    EXPECT_NE(ini.Error(), "");
    ini.WriteInteger("Vantro", "Highlight", 2);
    // Refused because of the failed read, before the path is touched; the destructor's own attempt
    // ends the same way.
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_TRUE(fs::is_directory(path_));
}

TEST_F(IniFileTest, WriteReplacesTheFileWithoutATemporaryLeft)
{
    write("[Vantro]\nHighlight=1\n");
    {
        IniFile ini(path_);
        ini.WriteInteger("Vantro", "Highlight", 0);
    } // the destructor writes what is pending
    IniFile again(path_);
    // The default 5 is neither the old value nor the new one, so a lost key would show.
    EXPECT_EQ(again.ReadInteger("Vantro", "Highlight", 5), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

TEST_F(IniFileTest, ReplacingKeepsTheOldFilesMode)
{
    write("[Vantro]\r\nHighlight=1\r\n");
    // Mode 0640 differs from both the 0600 of the temporary file and the 0644 a new file gets
    // under the common mask 022.
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    IniFile ini(path_);
    ini.WriteInteger("Vantro", "Highlight", 2);
    ASSERT_TRUE(ini.UpdateFile()) << ini.Error();
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(IniFile(path_).ReadInteger("Vantro", "Highlight", 0), 2);
}

// Runs check as a user who owns neither the file nor the test: as root, in a child process of user
// nobody; otherwise as ourselves, since a file without write permission refuses its owner too.
bool asOtherUser(const fs::path& dir, const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();
    constexpr uid_t kNobody = 65534;
    // False makes the caller's expectation fail, so a setup that did not work cannot pass for a
    // successful check.
    if (::chown(dir.c_str(), kNobody, kNobody) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, since after setuid the process may no longer change it. The result
        // travels as the exit status, and _exit keeps the child from running the test program's
        // own exit work.
        const bool ok = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && check();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal counts as a failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(IniFileTest, AReadOnlyFileIsNotReplacedEvenInAWritableDirectory)
{
    write("[Vantro]\r\nHighlight=1\r\n");
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Anyone may create and rename files here, so only the check on the file's own permission can
    // refuse the write.
    fs::permissions(dir_, fs::perms::all);
    // Returns a bool instead of using EXPECT, because a failure recorded in a child process would
    // not reach the parent's report.
    const bool refused = asOtherUser(dir_, [&] {
        IniFile ini(path_);
        // Shows that the file was read, so the refusal below is about writing.
        if (ini.ReadInteger("Vantro", "Highlight", 0) != 1)
            return false;
        ini.WriteInteger("Vantro", "Highlight", 2);
        return !ini.UpdateFile() && ini.Error().find("Tlx.ini") != std::string::npos &&
               ini.Error().find("Permission denied") != std::string::npos;
    });
    EXPECT_TRUE(refused) << "the write must fail and say why";
    EXPECT_EQ(contents(), "[Vantro]\r\nHighlight=1\r\n");
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1) << "no temporary left";
}

TEST_F(IniFileTest, AStaleTemporaryOfAnInterruptedCloseIsReplacedNotAddedTo)
{
    // What a close killed between the write and the rename leaves behind, once as a file and once
    // as a link that must not lead the write elsewhere.
    const fs::path stale = dir_ / "Tlx.ini.tmp";
    const fs::path elsewhere = dir_ / "elsewhere";
    for (bool link : {false, true}) {
        fs::remove(stale);
        if (link) {
            std::ofstream(elsewhere) << "untouched";
            fs::create_symlink(elsewhere, stale);
        } else {
            std::ofstream(stale) << "[Vantro]\r\nHigh";
        }
        IniFile ini(path_);
        // The second pass finds the 2 of the first. It must write another value, or nothing would
        // count as changed and the link would stay.
        ini.WriteInteger("Vantro", "Highlight", link ? 3 : 2);
        ASSERT_TRUE(ini.UpdateFile()) << ini.Error();
        EXPECT_EQ(IniFile(path_).ReadInteger("Vantro", "Highlight", 0), link ? 3 : 2);
        // symlink_status looks at the name itself and not at what a link points to.
        EXPECT_FALSE(fs::exists(fs::symlink_status(stale))) << "link " << link;
        if (link) {
            std::ifstream in(elsewhere);
            std::string text;
            in >> text;
            EXPECT_EQ(text, "untouched");
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 2); // Tlx.ini, elsewhere
}
