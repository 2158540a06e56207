// The hall of fame through the main window: a finished game enters, the dialog names the rank and the side panel shows the row.
#include "tilmorra_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <vector>

#include "file_dialog.h"
#include "hall_panel.h"
#include "high_score_dialog.h"
#include "message_box.h"

namespace tilmorra {
namespace {

const char* const kDataFiles[] = {"ti-china.bmp", "ti-ivory.bmp", "chinese.bmp", "bk-china.bmp",
                                  "bk-skywa.bmp", "hof.bmp",      "tlx.rtf"};

struct SeenDialog {
    bool selectorHidden = false;
    QString label, firstName, firstTime;
};

class HallOfFameFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : kDataFiles)
            ASSERT_TRUE(QFile::copy(QStringLiteral(TILMORRA_TEST_DATA_DIR "/") + name, dir.path() + "/" + name))
                << name;
        plat::setMessageBoxHook([this](const plat::MessageRecord& box) { boxes.push_back(box); });
        plat::setOpenDialogHook([](plat::OpenDialog&) { return false; });
        setHighScoreHook([this](THighScore& d) {
            dialogs.push_back({d.ComboBox1->isHidden(), d.Label1->text(), d.Scores->topLevelItem(0)->text(1).trimmed(),
                               d.Scores->topLevelItem(0)->text(2)});
            d.accept();
        });
        TTilmorra::Options options;
        options.ProgramDir = dir.path();
        options.ScreenWidth = 1024;
        options.ScreenHeight = 768;
        options.Audio = false;
        form = std::make_unique<TTilmorra>(options);
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        setHighScoreHook({});
        plat::setMessageBoxHook({});
        plat::setOpenDialogHook({});
    }
    void ClickTile(int tile)
    {
        const TileCell& p = form->Game().TilePos[tile];
        const QPoint at = form->Drawing().FaceCorner(p.x, p.y, p.level) + QPoint(20, 25);
        QWidget* box = form->GameBox();
        QMouseEvent release(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(box, &release);
    }

    QTemporaryDir dir;
    std::vector<plat::MessageRecord> boxes;
    std::vector<SeenDialog> dialogs;
    std::unique_ptr<TTilmorra> form;
};

TEST_F(HallOfFameFormTest, AFinishedGameEntersAndShowsInTheDialogAndThePanel)
{
    TTilmorra& f = *form;
    TilmorraGame& g = f.Game();
    f.CurrentPlayerName = QStringLiteral("Zoe");
    ASSERT_FALSE(g.Stopped);
    ASSERT_TRUE(f.Item(QStringLiteral("Theme/Use Theme"))->isChecked()); // the panel art comes from the theme

    // Options > "Show Hall of fame" widens the window by the panel and draws the names.
    const int narrow = f.width();
    f.Item(QStringLiteral("Options/Show Hall of fame"))->trigger();
    EXPECT_EQ(f.width(), narrow + kHallPanelWidth);
    EXPECT_FALSE(f.HofBox()->isHidden());
    f.FullRedraw();
    const QImage before = f.SaveHof.copy();
    const QRect rank1Name(15, 110, 77, 12);

    // The board down to one free pair, taken at once: 0 s of play, rank 1 of Traditional.
    g.BoardGrid.Clear();
    g.TilePos.fill({});
    g.PlaceTile(1, 10, 10, 1);
    g.PlaceTile(2, 20, 10, 1);
    g.TilesLeft = 2;
    f.FullRedraw(); // the hit map learns the new board
    ClickTile(1);
    ClickTile(2);
    f.Peindre(); // the next paint finds the board empty and runs the end of game

    ASSERT_EQ(g.TilesLeft, 0);
    EXPECT_TRUE(g.Finished);
    EXPECT_EQ(g.LastRank, 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, QStringLiteral("You made a high score !"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].selectorHidden);
    EXPECT_EQ(dialogs[0].label, QStringLiteral("You reached rank #1, Zoe !"));
    EXPECT_EQ(dialogs[0].firstName, QStringLiteral("Zoe"));
    EXPECT_EQ(dialogs[0].firstTime, QStringLiteral("00:00"));

    // The panel now holds the new row, drawn as the newest entry.
    EXPECT_NE(f.SaveHof.copy(rank1Name), before.copy(rank1Name));
    const QImage expected =
        ShowPanelHOF(HallPanelBackground(&f.Drawing().PaiBuffer, f.HofPic), true, g.HallPanelItems());
    EXPECT_EQ(f.SaveHof, expected);

    // Browsing afterwards shows the selector again; the panel goes and the window narrows.
    f.ShowScores(false);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_FALSE(dialogs[1].selectorHidden);
    EXPECT_EQ(dialogs[1].firstName, QStringLiteral("Zoe"));
    f.Item(QStringLiteral("Options/Show Hall of fame"))->trigger();
    EXPECT_EQ(f.width(), narrow);
    EXPECT_TRUE(f.HofBox()->isHidden());
}

TEST_F(HallOfFameFormTest, ARiversGameShowsThePanelWithoutNames)
{
    TTilmorra& f = *form;
    f.Item(QStringLiteral("Options/Show Hall of fame"))->trigger();
    f.Game().NewArcadeTilmorraGame1Click();
    f.FullRedraw();
    EXPECT_EQ(f.SaveHof, ShowPanelHOF(HallPanelBackground(&f.Drawing().PaiBuffer, f.HofPic), false, {}));
}

} // namespace
} // namespace tilmorra
