// Tests of the golden-run harness: the difference it shows, a missing expected file and the rewrite.
#include "golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(Golden, DifferenceNamesTheChangedLinesWithTheirContext)
{
    EXPECT_EQ(golden::Difference("a\nb\n", "a\nb\n"), "");
    const std::string expected = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
    const std::string actual = "1\n2\n3\nfour\n5\n6\n7\n8\n9\n10\n11\n";
    EXPECT_EQ(golden::Difference(expected, actual), "  2: 2\n"
                                                    "  3: 3\n"
                                                    "- 4: 4\n"
                                                    "+ 4: four\n"
                                                    "  5: 5\n"
                                                    "  6: 6\n"
                                                    "...\n"
                                                    "  9: 9\n"
                                                    "  10: 10\n"
                                                    "+ 11: 11\n");
    // The carriage return survives the split, so a change of line end alone is reported as a
    // changed line.
    EXPECT_EQ(golden::Difference("a\r\n", "a\n"), "- 1: a\r\n+ 1: a\n");
}

class GoldenFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("golden_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The file is only named here, not created, so each test starts without an expected file.
        // The variable is cleared too, or a value from the caller's environment would turn
        // comparisons into rewrites.
        file = (dir / "run.golden").string();
        ::unsetenv(golden::kUpdateVariable);
    }
    void TearDown() override
    {
        ::unsetenv(golden::kUpdateVariable);
        fs::remove_all(dir);
    }
    // Reads in binary so the check sees the exact bytes that Matches wrote.
    std::string Contents() const
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    fs::path dir;
    std::string file;
};

TEST_F(GoldenFile, AMissingFileFailsAndSaysHowToWriteIt)
{
    const auto result = golden::Matches(file, "x\n");
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("GOLDEN_UPDATE=1"), std::string::npos);
    // A comparison without the variable must not create the file, or the next run would pass
    // against unreviewed output.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(GoldenFile, TheVariableRewritesTheFileAndAnEqualRunPasses)
{
    ::setenv(golden::kUpdateVariable, "1", 1);
    EXPECT_TRUE(golden::Matches(file, "step 1\nstep 2\n"));
    EXPECT_EQ(Contents(), "step 1\nstep 2\n");
    ::setenv(golden::kUpdateVariable, "0", 1); // "0" asks for nothing
    EXPECT_TRUE(golden::Matches(file, "step 1\nstep 2\n"));
    // Only the second line differs, so the removal and the addition both carry number 2 and stand
    // next to each other.
    const auto result = golden::Matches(file, "step 1\nstep 3\n");
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("- 2: step 2\n+ 2: step 3"), std::string::npos);
    EXPECT_EQ(Contents(), "step 1\nstep 2\n") << "a failed comparison leaves the file";
}

TEST(Golden, BesideIsTheSourceFilesDirectory)
{
    EXPECT_EQ(golden::Beside("/src/solitaire/game_golden_test.cpp", "game.golden"), "/src/solitaire/game.golden");
}

} // namespace
