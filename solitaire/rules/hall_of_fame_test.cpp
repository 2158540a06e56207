// Tests of the hall of fame: defaults, insertion with its tie-break, storage and the shown texts.
#include "hall_of_fame.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace tilmorra {
namespace {

// Checks the score table through its public functions, with an in-memory store standing in for the
// settings file. MapStore returns preset values to Read and records what Write sends, which lets
// tests check both content and order. The tests build their own tables, often overwrite single
// rows by hand, and then compare exact row strings, ranks or formatted times. Many expected
// numbers come from the default rows, whose times rise by 60 seconds per rank from 300 to 840.
class MapStore final : public KeyValueStore {
public:
    std::map<std::pair<std::string, std::string>, std::string> values;
    // Keeps the order of the writes, which the map loses because it sorts its keys.
    std::vector<std::pair<std::string, std::string>> writes;
    std::string ReadString(const std::string& s, const std::string& k, const std::string& d) override
    {
        auto it = values.find({s, k});
        // Hands back the caller's default without storing it, so a missing key stays missing until
        // Write.
        return it == values.end() ? d : it->second;
    }
    void WriteString(const std::string& s, const std::string& k, const std::string& v) override
    {
        values[{s, k}] = v;
        writes.push_back({s, k});
    }
};

TEST(HallOfFame, RowsHaveTheirFixedColumns)
{
    EXPECT_EQ(DefaultHallRow(1), "---       300    0");
    EXPECT_EQ(DefaultHallRow(10), "---       840    0");
    EXPECT_EQ(HallRow("Ann", 299, 40), "Ann       299   40");
    // The eleven-letter name is cut to 8 characters, and 61 is padded to four, so the columns do
    // not move.
    EXPECT_EQ(HallRow("Bartholomew", 61, 0), "Bartholo   61    0");
    EXPECT_EQ(EmptyHallRow(1), "---       240    0");
}

TEST(HallOfFame, FreshTableTakes299AtRankOneAnd840NotAtAll)
{
    HallOfFameTable hall;
    EXPECT_EQ(hall.Rank10Time(1), 840);
    EXPECT_FALSE(hall.Rank10Time(1) > 840); // a tie with rank 10 does not enter
    EXPECT_EQ(hall.AddHall(1, 299, 0, "Ann"), 1);
    EXPECT_EQ(hall.HallOfFame[1][1], "Ann       299    0");
    // Every default row moves down one rank: the former rank 1 is now second, and the former rank
    // 9 has pushed the 840 s row out.
    EXPECT_EQ(hall.HallOfFame[2][1], DefaultHallRow(1));
    EXPECT_EQ(hall.HallOfFame[10][1], DefaultHallRow(9));
    EXPECT_EQ(hall.HallOfFame[1][3], DefaultHallRow(1)); // other layouts untouched
}

TEST(HallOfFame, TiesGoBelowAnEqualOrSmallerMalus)
{
    struct Case {
        int rank3Malus, newMalus, rank;
    };
    // The new game has malus 40 each time. Against 0 or 40 it goes below the old row to rank 4;
    // against 100 it takes rank 3 itself.
    for (const Case& c : {Case{0, 40, 4}, Case{100, 40, 3}, Case{40, 40, 4}}) {
        HallOfFameTable hall;
        // 420 s is also the default time of rank 3, (3 + 4) * 60, so the table stays sorted and
        // only the malus differs.
        hall.HallOfFame[3][1] = HallRow("Old", 420, c.rank3Malus);
        EXPECT_EQ(hall.AddHall(1, 420, c.newMalus, "New"), c.rank) << c.rank3Malus;
        EXPECT_EQ(RowName(hall.HallOfFame[c.rank][1]), "New     ");
        // The old row must hold the other of the two places, 3 or 4, which shows that it was
        // shifted and not lost.
        EXPECT_EQ(RowName(hall.HallOfFame[c.rank == 3 ? 4 : 3][1]), "Old     ");
    }
    HallOfFameTable full;
    EXPECT_EQ(full.AddHall(1, 840, 0, "Late"), 0); // the tie at rank 10 inserts nothing
    EXPECT_EQ(full.HallOfFame[10][1], DefaultHallRow(10));
}

TEST(HallOfFame, ReadsDefaultsAndWritesFiftyKeysInOrder)
{
    MapStore store;
    // Theater is the fourth section, so this row must appear at layout index 4.
    store.values[{"Theater", "Rank2"}] = "Zoe       100   10";
    HallOfFameTable hall;
    hall.Read(store);
    EXPECT_EQ(hall.HallOfFame[2][4], "Zoe       100   10");
    EXPECT_EQ(hall.HallOfFame[2][5], DefaultHallRow(2));
    hall.Write(store);
    ASSERT_EQ(store.writes.size(), 50u);
    EXPECT_EQ(store.writes.front(), (std::pair<std::string, std::string>{"Traditional", "Rank1"}));
    // Ten ranks of the first layout come before it, so index 10 is the first key of the second
    // layout.
    EXPECT_EQ(store.writes[10], (std::pair<std::string, std::string>{"Dragon", "Rank1"}));
    EXPECT_EQ(store.writes.back(), (std::pair<std::string, std::string>{"Beatle", "Rank10"}));
    EXPECT_EQ((store.values[{"BigHole", "Rank7"}]), DefaultHallRow(7));
}

TEST(HallOfFame, ABlankNameSurvivesTheTrimmingOfTheSettingsFile)
{
    MapStore store;
    // "" as the player's name wrote "         123    7"; the settings file gives it back trimmed.
    store.values[{"Traditional", "Rank1"}] = "123    7";
    HallOfFameTable hall;
    hall.Read(store);
    int seconds = 0, malus = 0;
    ASSERT_TRUE(RowTime(hall.HallOfFame[1][1], seconds));
    ASSERT_TRUE(RowMalus(hall.HallOfFame[1][1], malus));
    EXPECT_EQ(seconds, 123);
    EXPECT_EQ(malus, 7);
    // The restored row equals a freshly built one character for character, so a second write
    // stores the same text.
    EXPECT_EQ(hall.HallOfFame[1][1], HallRow("", 123, 7));
}

TEST(HallOfFame, AnEmptyStoredRowShowsTheDefaultRow)
{
    MapStore store;
    store.values[{"Traditional", "Rank3"}] = "";
    // Blanks alone count as empty too, the same as a key with no value.
    store.values[{"Traditional", "Rank4"}] = "   ";
    HallOfFameTable hall;
    hall.Read(store);
    for (int rank : {3, 4}) {
        EXPECT_EQ(hall.HallOfFame[rank][1], DefaultHallRow(rank)) << rank;
        const HallListItem item = hall.GenerateList(1)[rank - 1];
        EXPECT_EQ(item.Name, "---     ");
        // The defaults are 420 s for rank 3 and 480 s for rank 4. The dialog's own filler would
        // give 300 s and 330 s, so these times show that Read had already replaced the rows.
        EXPECT_EQ(item.Time, rank == 3 ? "07:00" : "08:00");
        const HallPanelItem panel = hall.PanelItems(1, 0)[rank - 1];
        EXPECT_EQ(panel.Name, "---     ");
        EXPECT_EQ(panel.Time, item.Time);
    }
    // 410 s lies between the defaults of rank 2 (360 s) and rank 3 (420 s).
    EXPECT_EQ(hall.AddHall(1, 410, 0, "Kim"), 3) << "the default row's time counts for an entry";
}

TEST(HallOfFame, TextsShowMinutesAndDashesForBadColumns)
{
    HallOfFameTable hall;
    hall.HallOfFame[1][1] = "Ann       125   40";
    hall.HallOfFame[2][1] = "Bob       abc    x";
    hall.HallOfFame[3][1] = "";
    // The row ends before the time column begins, so the column is empty and the time shows
    // dashes.
    hall.HallOfFame[4][1] = "Cy";
    const auto list = hall.GenerateList(1);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[0].Rank, "1");
    EXPECT_EQ(list[0].Name, "Ann     ");
    EXPECT_EQ(list[0].Time, "02:05");
    EXPECT_EQ(list[0].Malus, "00:40");
    EXPECT_EQ(list[1].Time, "--:--");
    EXPECT_EQ(list[1].Malus, "--:--");
    EXPECT_EQ(hall.HallOfFame[3][1], EmptyHallRow(3)); // filled in memory
    // The filler for rank 3 is (3 + 7) * 30 = 300 s.
    EXPECT_EQ(list[2].Time, "05:00");
    EXPECT_EQ(list[3].Name, "Cy");
    EXPECT_EQ(list[3].Time, "--:--");
    // Insertion reads Bob's bad time as 0, so 200 s passes him and stops at the 300 s row.
    EXPECT_EQ(hall.AddHall(1, 200, 0, "Dee"), 3);

    const auto panel = hall.PanelItems(1, 3);
    ASSERT_EQ(panel.size(), 10u);
    EXPECT_TRUE(panel[2].Italic);
    EXPECT_FALSE(panel[0].Italic);
    EXPECT_EQ(panel[2].Name, "Dee     ");
    EXPECT_EQ(panel[2].Time, "03:20");
    // Bob stays at rank 2, above the insertion, and his unreadable time still shows as dashes.
    EXPECT_EQ(panel[1].Time, "--:--");
}

TEST(HallOfFame, DialogChoicesAndRankText)
{
    EXPECT_EQ(ScoresDialogLayout(3, false), 3);
    EXPECT_EQ(ScoresDialogLayout(6, false), 1);
    EXPECT_EQ(ScoresDialogLayout(6, true), 0);
    EXPECT_EQ(RankReachedText(3, "Player1"), "You reached rank #3, Player1 !");
}

} // namespace
} // namespace tilmorra
