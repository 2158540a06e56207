// The generated level table read back with the game's own levels reader.
#include "levels.h"
#include "rules_levels.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Generates the level table in memory, parses it with Levels_Parse and checks the entries that
// come back, so no file on disk is needed. read_back() reports a failed parse with EXPECT_TRUE,
// because ASSERT_TRUE does not compile in a function that returns a value; the calling test then
// goes on with whatever the table holds.
Level_Table read_back()
{
    const std::string file = kxdata::levels_file();
    Level_Table table;
    std::string error;
    EXPECT_TRUE(Levels_Parse(file.data(), file.size(), table, error)) << error;
    return table;
}

TEST(KxfalrokLevels, FortyEightLevelsReadBackWithCrLfLines)
{
    const std::string file = kxdata::levels_file();
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\n') {
            ASSERT_TRUE(i > 0 && file[i - 1] == '\r') << i;
        }
    }
    // One more than the number of levels, because entries are indexed by level number: the tests
    // read level 1 from entry[1] and level 48 from entry[48].
    EXPECT_EQ(read_back().count, kxdata::kLevelCount + 1);
}

TEST(KxfalrokLevels, LevelsGrowHarderSmoothly)
{
    const Level_Table t = read_back();
    EXPECT_LE(t.entry[1].goal, 12);
    EXPECT_LE(t.entry[1].gravity, 0.1f);
    EXPECT_EQ(t.entry[1].single_interval, 0);
    EXPECT_EQ(t.entry[1].rising_interval, 0);
    EXPECT_GE(t.entry[48].goal, 35);
    EXPECT_GE(t.entry[48].gravity, 0.55f);
    for (int l = 2; l <= kxdata::kLevelCount; ++l) {
        SCOPED_TRACE(l);
        const Level_Entry &a = t.entry[l - 1], &b = t.entry[l];
        EXPECT_GE(b.goal, a.goal);
        EXPECT_LE(b.goal - a.goal, 2);
        EXPECT_GE(b.gravity, a.gravity);
        EXPECT_LE(b.gravity - a.gravity, 0.03f);
        // Once on, the board events come more and more often.
        if (a.single_interval != 0) {
            // Level 3 is written with 0 and level 4 with 14, so the step from never to on must
            // stay out of this comparison.
            EXPECT_LE(b.single_interval, a.single_interval);
        }
        if (a.rising_interval != 0) {
            EXPECT_LE(b.rising_interval, a.rising_interval);
        }
    }
    EXPECT_GT(t.entry[48].single_interval, 0);
    EXPECT_GT(t.entry[48].rising_interval, 0);
}

TEST(KxfalrokLevels, PresetRowsDifferAndNeverFillARow)
{
    const Level_Table t = read_back();
    std::set<std::string> looks;
    int towers = 0;
    for (int l = 1; l <= kxdata::kLevelCount; ++l) {
        std::string look;
        for (int k = 0; k < LEVEL_ROWS; ++k) {
            const std::string row = t.entry[l].rows[k];
            // A wrong length ends the test here, before the column loop below reads cells 0 to 9.
            ASSERT_EQ(row.size(), 10u);
            EXPECT_NE(row.find('.'), std::string::npos) << "level " << l << " row " << k;
            look += row;
        }
        looks.insert(look);
        // A tower: a column filled in all of the bottom four rows with an empty cell beside it.
        for (int c = 0; c < 10; ++c) {
            bool tall = true;
            for (int k = 2; k < LEVEL_ROWS; ++k)
                tall = tall && t.entry[l].rows[k][c] != '.';
            if (tall) {
                // Leaving at the first tall column counts a level once, so the total is of levels,
                // not columns.
                ++towers;
                break;
            }
        }
    }
    EXPECT_GE(looks.size(), 40u);
    EXPECT_GE(towers, 3);
}

} // namespace
