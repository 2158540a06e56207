// The hall of fame: the fixed-width rows, their settings keys, insertion and the texts the dialog and the side panel show.
#include "hall_of_fame.h"

#include <cstdio>

#include "game.h"

namespace tilmorra {

namespace {

// Keeps a table of score rows for each layout as fixed-width text, and turns those rows into
// numbers and display strings. Rows are built by HallRow and taken apart again by Column and
// ParseNumber, so both sides depend on the same column positions. The HallOfFame array is the
// shared state: Read fills it from the settings store, AddHall shifts and inserts rows,
// GenerateList and PanelItems format them, and Write stores them. Ranks and layouts count from 1,
// and methods that take a layout check it before indexing.
bool ValidLayout(int layout) { return layout >= 1 && layout <= kHallLayouts; }

std::string Pad4(int value)
{
    // Four is a minimum width: values from -999 to 9999 fill exactly four characters, while a
    // longer one is not cut and would shift the columns after it.
    char text[24];
    std::snprintf(text, sizeof text, "%4d", value);
    return text;
}

// Characters from 1-based position `from`, at most `count`; empty past the end.
std::string Column(const std::string& row, std::size_t from, std::size_t count)
{
    // The test comes first because substr throws when its start lies beyond the end; a count
    // running past the end is merely clipped.
    return from - 1 < row.size() ? row.substr(from - 1, count) : std::string();
}

// Skips outer blanks, takes one optional sign, then accepts digits only, so "1 2" fails. The
// output is written only on success, which leaves the caller's initial value in place otherwise.
bool ParseNumber(const std::string& column, int& value)
{
    const std::size_t begin = column.find_first_not_of(' ');
    if (begin == std::string::npos)
        return false;
    const std::size_t end = column.find_last_not_of(' ') + 1;
    std::size_t i = begin;
    const bool negative = column[i] == '-';
    if (negative || column[i] == '+')
        ++i;
    // A sign with no digit after it is not a number.
    if (i == end)
        return false;
    long v = 0;
    for (; i < end; ++i) {
        if (column[i] < '0' || column[i] > '9')
            return false;
        v = v * 10 + (column[i] - '0'); // at most 4 characters: no overflow
    }
    value = static_cast<int>(negative ? -v : v);
    return true;
}

std::string MinSecOrDashes(bool ok, int seconds) { return ok && seconds >= 0 ? FormatMinSec(seconds, false) : "--:--"; }

int NumberOrZero(bool ok, int value) { return ok ? value : 0; }

} // namespace

// Cuts or pads the name to 8, which gives 8 + 1 + 4 + 1 + 4 = 18 characters. "Bartholomew" with 61
// and 0 becomes "Bartholo   61    0".
std::string HallRow(const std::string& name, int totalSeconds, int malus)
{
    std::string row = name.substr(0, 8);
    row.resize(8, ' ');
    return row + " " + Pad4(totalSeconds) + " " + Pad4(malus);
}

// The literal's nine characters cover the name column and its separator, so the time starts at
// position 10 as in HallRow.
std::string DefaultHallRow(int rank) { return "---      " + Pad4((rank + 4) * 60) + "    0"; }
std::string EmptyHallRow(int rank) { return "---      " + Pad4((rank + 7) * 30) + "    0"; }

// A row is never shorter than its 18 columns when written; the settings file trims leading blanks
// on reading, so a row of a blank name comes back short and is set into its columns again.
std::string RestoreRowColumns(const std::string& row)
{
    constexpr std::size_t kRowWidth = 18;
    // The blanks go in front because the trimmed ones were there: "123    7" has 8 characters and
    // gets ten blanks back, which puts 123 into the time column.
    return row.size() < kRowWidth ? std::string(kRowWidth - row.size(), ' ') + row : row;
}

std::string RowName(const std::string& row) { return Column(row, 1, 8); }
bool RowTime(const std::string& row, int& seconds) { return ParseNumber(Column(row, 10, 4), seconds); }
bool RowMalus(const std::string& row, int& seconds) { return ParseNumber(Column(row, 15, 4), seconds); }

std::string RowTimeText(const std::string& row)
{
    int s = 0;
    const bool ok = RowTime(row, s);
    return MinSecOrDashes(ok, s);
}

std::string RowMalusText(const std::string& row)
{
    int s = 0;
    const bool ok = RowMalus(row, s);
    return MinSecOrDashes(ok, s);
}

HallOfFameTable::HallOfFameTable()
{
    for (int layout = 1; layout <= kHallLayouts; ++layout)
        for (int rank = 1; rank <= kHallRanks; ++rank)
            HallOfFame[rank][layout] = DefaultHallRow(rank);
}

void HallOfFameTable::Read(KeyValueStore& store)
{
    for (int layout = 1; layout <= kHallLayouts; ++layout)
        for (int rank = 1; rank <= kHallRanks; ++rank) {
            const std::string stored =
                store.ReadString(HofSections[layout - 1], "Rank" + std::to_string(rank), DefaultHallRow(rank));
            // A key left without a value holds no row at all: it reads as a missing one.
            const bool empty = stored.find_first_not_of(' ') == std::string::npos;
            HallOfFame[rank][layout] = empty ? DefaultHallRow(rank) : RestoreRowColumns(stored);
        }
}

void HallOfFameTable::Write(KeyValueStore& store) const
{
    for (int layout = 1; layout <= kHallLayouts; ++layout)
        for (int rank = 1; rank <= kHallRanks; ++rank)
            store.WriteString(HofSections[layout - 1], "Rank" + std::to_string(rank), HallOfFame[rank][layout]);
}

int HallOfFameTable::Rank10Time(int layout) const
{
    if (!ValidLayout(layout))
        return 0;
    int t = 0;
    const bool ok = RowTime(HallOfFame[kHallRanks][layout], t);
    return NumberOrZero(ok, t);
}

int HallOfFameTable::AddHall(int layout, int totalSeconds, int malus, const std::string& name)
{
    if (!ValidLayout(layout))
        return 0;
    // Reads the table at the moment of the call, so it must be used before the rows are shifted
    // below.
    auto timeOf = [&](int r) {
        int t = 0;
        const bool ok = RowTime(HallOfFame[r][layout], t);
        return NumberOrZero(ok, t);
    };
    int rank = kHallRanks;
    // Runs through to rank 1 without stopping, so the smallest rank whose time is at least the new
    // one wins. With times 125, unreadable, 300 and a new 200, the result is rank 3. Callers
    // compare with Rank10Time beforehand, because the rank starts at 10 and stays there when no
    // row qualifies.
    for (int r = kHallRanks; r >= 1; --r)
        if (timeOf(r) >= totalSeconds)
            rank = r;
    // A tie goes below an equal or smaller malus; one step only.
    int rowMalus = 0;
    const bool malusOk = RowMalus(HallOfFame[rank][layout], rowMalus);
    if (timeOf(rank) == totalSeconds && NumberOrZero(malusOk, rowMalus) <= malus) {
        if (rank == kHallRanks)
            return 0;
        ++rank;
    }
    // Copies from the bottom up so that each row is moved before it is overwritten; the old rank
    // 10 row drops out.
    for (int r = kHallRanks; r > rank; --r)
        HallOfFame[r][layout] = HallOfFame[r - 1][layout];
    HallOfFame[rank][layout] = HallRow(name, totalSeconds, malus);
    return rank;
}

std::vector<HallListItem> HallOfFameTable::GenerateList(int layout)
{
    std::vector<HallListItem> items;
    if (!ValidLayout(layout))
        return items;
    for (int rank = 1; rank <= kHallRanks; ++rank) {
        // A reference, so a filled-in row stays in the table and later counts for AddHall and
        // Write.
        std::string& row = HallOfFame[rank][layout];
        if (row.empty())
            row = EmptyHallRow(rank);
        items.push_back({std::to_string(rank), RowName(row), RowTimeText(row), RowMalusText(row)});
    }
    return items;
}

std::vector<HallPanelItem> HallOfFameTable::PanelItems(int layout, int lastRank) const
{
    std::vector<HallPanelItem> items;
    if (!ValidLayout(layout))
        return items;
    for (int rank = 1; rank <= kHallRanks; ++rank) {
        const std::string& row = HallOfFame[rank][layout];
        // Ranks start at 1, so a lastRank of 0 marks no line.
        items.push_back({RowName(row), RowTimeText(row), rank == lastRank});
    }
    return items;
}

int ScoresDialogLayout(int boardNumber, bool afterEntry)
{
    if (ValidLayout(boardNumber))
        return boardNumber;
    return afterEntry ? 0 : 1;
}

std::string RankReachedText(int rank, const std::string& playerName)
{
    return "You reached rank #" + std::to_string(rank) + ", " + playerName + " !";
}

} // namespace tilmorra
