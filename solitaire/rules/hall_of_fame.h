// The hall of fame: ten fixed-width score rows per layout, their storage in the settings file, insertion and the shown texts.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tilmorra {

// The settings file as the hall of fame sees it; the form adapts its IniFile to it.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::string ReadString(const std::string& section, const std::string& key, const std::string& def) = 0;
    virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
};

inline constexpr int kHallRanks = 10;
inline constexpr int kHallLayouts = 5; // layout numbers 1..5 have a section
// Section of each layout number 1..5 (index = number - 1).
inline constexpr std::array<const char*, kHallLayouts> HofSections = {"Traditional", "Dragon", "BigHole", "Theater",
                                                                      "Beatle"};

// A row: name padded to 8, blank, total seconds in 4, blank, malus in 4. Names are cut to
// 8 characters so the columns stay where every reader looks for them.
std::string HallRow(const std::string& name, int totalSeconds, int malus);
// The row of a key missing from the settings file: "---", rank 1 at 300 s up to rank 10 at 840 s.
std::string DefaultHallRow(int rank);
// The row the dialog puts in place of an empty string: 240 s for rank 1 up to 510 s for rank 10.
std::string EmptyHallRow(int rank);

// A row's name (positions 1-8), time (10-13) and malus (15-18) columns.
// A row read back with its leading blanks trimmed, set into its fixed columns again.
std::string RestoreRowColumns(const std::string& row);
std::string RowName(const std::string& row);
// The column as a number; false when it is not one (blanks around the digits are allowed).
bool RowTime(const std::string& row, int& seconds);
bool RowMalus(const std::string& row, int& seconds);
// Seconds as "MM:SS"; "--:--" for a column that is not a non-negative number.
std::string RowTimeText(const std::string& row);
std::string RowMalusText(const std::string& row);

// One line of the hall-of-fame dialog's list.
struct HallListItem {
    std::string Rank, Name, Time, Malus;
};

// One name of the side panel: drawn in italic for the rank of the last entry.
struct HallPanelItem {
    std::string Name, Time;
    bool Italic = false;
};

class HallOfFameTable {
public:
    // [rank 1..10][layout 1..5]; index 0 and layouts 6..10 stay unused.
    std::array<std::array<std::string, 11>, 11> HallOfFame{};

    HallOfFameTable(); // every row at its default

    // The 50 rows, layout 1..5, each rank 1..10: section HofSections[layout - 1], key "Rank<r>".
    // A missing key, or one with an empty value, gives the rank's DefaultHallRow.
    void Read(KeyValueStore& store);
    void Write(KeyValueStore& store) const;

    // Time of rank 10 on a layout (0 when it is not a number or the layout has no rows); a game
    // enters when this is greater than its total.
    int Rank10Time(int layout) const;
    // Inserts a finished game into layout 1..5; returns the rank reached, 0 when nothing was
    // inserted (a tie at rank 10, or a layout without rows). A time or malus column that is not
    // a number counts as 0.
    int AddHall(int layout, int totalSeconds, int malus, const std::string& name);

    // The dialog's ten lines for a layout (GenerateList); empty rows get EmptyHallRow first.
    std::vector<HallListItem> GenerateList(int layout);
    // The side panel's ten names and times; lastRank marks the italic one.
    std::vector<HallPanelItem> PanelItems(int layout, int lastRank) const;
};

// The dialog's layout choices, index = layout number - 1.
inline constexpr std::array<const char*, kHallLayouts> HallDialogLayouts = {
    "Traditional Layout", "Dragon Layout", "Deep Well Layout", "Arena Layout", "Beatle Layout"};
inline constexpr const char* kHallDialogCaption = "High Scores";

// Which layout the dialog opens on: the current one, layout 1 for an external layout, and 0
// (no dialog) for an external layout right after an entry.
int ScoresDialogLayout(int boardNumber, bool afterEntry);
// The dialog's label after an entry: "You reached rank #3, Player1 !".
std::string RankReachedText(int rank, const std::string& playerName);

} // namespace tilmorra
