// The hall-of-fame dialog: its ten rows for a table, the layout selector and the rank-reached form.
#include "high_score_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace tilmorra {
namespace {

// Checks the dialog through its public widgets: a test builds a HallOfFameTable in memory, passes
// it to a dialog, calls Prepare and compares the cell texts that rowTexts collects. The dialogs
// are never shown on screen, and the test that calls Run installs a hook first so that no modal
// loop starts. That hook outlives the test unless it is removed. rowTexts needs a row that exists,
// so the row count is asserted before the first long comparison.
QStringList rowTexts(const QTreeWidget* list, int row)
{
    QStringList texts;
    for (int c = 0; c < 4; ++c)
        texts << list->topLevelItem(row)->text(c);
    return texts;
}

TEST(HighScoreDialog, ListsTheLayoutsRowsWithTimesAsMinutesAndSeconds)
{
    HallOfFameTable hall;
    // The first index is the rank, the second the layout. 125 seconds must show as 02:05 and the
    // malus of 40 as 00:40.
    hall.HallOfFame[1][3] = HallRow("Ada", 125, 40);
    hall.HallOfFame[2][3] = "";                   // an empty row shows as the dialog's default
    hall.HallOfFame[3][3] = "Broken   12x4   ??"; // columns that are no number
    THighScore dialog(hall);
    dialog.Prepare(3);

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("High Scores"));
    EXPECT_EQ(dialog.width(), 329);
    // Only a lower bound, since the dialog grows with the fonts of the machine.
    EXPECT_GE(dialog.height(), 250);
    ASSERT_EQ(dialog.Scores->topLevelItemCount(), 10);
    const QTreeWidgetItem* header = dialog.Scores->headerItem();
    EXPECT_EQ(header->text(0) + header->text(1) + header->text(2) + header->text(3), QStringLiteral("RkNameTimeMalus"));
    EXPECT_EQ(rowTexts(dialog.Scores, 0), (QStringList{"1", "Ada     ", "02:05", "00:40"}));
    EXPECT_EQ(rowTexts(dialog.Scores, 1), (QStringList{"2", "---     ", "04:30", "00:00"}));
    EXPECT_EQ(rowTexts(dialog.Scores, 2), (QStringList{"3", "Broken  ", "--:--", "--:--"}));
    EXPECT_EQ(rowTexts(dialog.Scores, 9), (QStringList{"10", "---     ", "14:00", "00:00"}));
    EXPECT_EQ(dialog.Scores->topLevelItem(0)->textAlignment(2), Qt::AlignCenter);
    // The empty row was filled in memory, as the list always did.
    EXPECT_EQ(hall.HallOfFame[2][3], EmptyHallRow(2));

    // Browse form: the selector on the layout, no label; another layout refills the list.
    EXPECT_FALSE(dialog.ComboBox1->isHidden());
    // isHidden rather than isVisible: children of a dialog not yet shown are never visible,
    // whatever Prepare chose.
    EXPECT_TRUE(dialog.Label1->isHidden());
    EXPECT_EQ(dialog.ComboBox1->currentText(), QStringLiteral("Deep Well Layout"));
    ASSERT_EQ(dialog.ComboBox1->count(), 5);
    // Moves the index from 2 to 0, so the change signal itself must refill the list; Ada's row
    // belongs to layout 3 and disappears.
    dialog.ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(rowTexts(dialog.Scores, 0), (QStringList{"1", "---     ", "05:00", "00:00"}));
    EXPECT_EQ(dialog.BitBtn1->text(), QStringLiteral("Done"));
    EXPECT_TRUE(dialog.BitBtn1->isDefault());
}

TEST(HighScoreDialog, RankReachedFormHidesTheSelectorAndNamesThePlayer)
{
    HallOfFameTable hall;
    // 200 seconds beats the 05:00 that heads an untouched layout 1, hence rank 1 and the time
    // 03:20.
    const int rank = hall.AddHall(1, 200, 0, "Zoe");
    THighScore dialog(hall);
    dialog.Prepare(1, QString::fromStdString(RankReachedText(rank, "Zoe")));
    EXPECT_TRUE(dialog.ComboBox1->isHidden());
    EXPECT_FALSE(dialog.Label1->isHidden());
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("You reached rank #1, Zoe !"));
    EXPECT_EQ(rowTexts(dialog.Scores, 0), (QStringList{"1", "Zoe     ", "03:20", "00:00"}));
}

TEST(HighScoreDialog, RunHandsTheDialogToTheHookWithoutBlocking)
{
    HallOfFameTable hall;
    THighScore dialog(hall);
    dialog.Prepare(5);
    int seen = 0;
    setHighScoreHook([&](THighScore& shown) {
        ++seen;
        EXPECT_EQ(shown.ComboBox1->currentIndex(), 4);
        // The click runs accept before it returns, so Run finds the result already set.
        shown.BitBtn1->click();
    });
    EXPECT_EQ(dialog.Run(), QDialog::Accepted);
    // The hook refers to the local counter, so it has to go before this test returns.
    setHighScoreHook({});
    EXPECT_EQ(seen, 1);
}

} // namespace
} // namespace tilmorra
