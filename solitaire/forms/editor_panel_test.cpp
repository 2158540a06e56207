// The editor's panel and menu: level buttons reaching Level1Click, their down states, the count and the Exit items.
#include "editor_panel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <vector>

#include "flat_button.h"
#include "modes_test_support.h"
#include "ui_test_support.h"

namespace tilmorra {
namespace {

using tilmorra_test::click;

// Checks the panel first against a real game from the fixture, then against a bare LevelButtons,
// and the menu against a list that records its calls. Clicks go through the real widgets, and the
// results are read both from the buttons and from the object behind them. downStates turns the
// buttons into a list, level 1 first, so that one comparison covers the whole row.
std::vector<bool> downStates(const TEditorPanel& panel)
{
    std::vector<bool> down;
    for (auto* button : panel.Level)
        down.push_back(button->downState());
    return down;
}

TEST(EditorPanel, LevelButtonsGoThroughLevel1ClickAndShowTheEditorsLevels)
{
    ModesFixture f;
    // The panel refers to the game's own EditorLevels, so what Level1Click changes there is what
    // the buttons read back.
    TEditorPanel panel(f.game.EditorLevels, [&](int level) { f.game.Level1Click(level); });
    EXPECT_EQ(panel.objectName(), QStringLiteral("EditorPanel"));
    EXPECT_EQ(panel.height(), 35);
    EXPECT_TRUE(panel.isHidden());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(panel.Level[i]->text(), QString::number(i + 1));
    EXPECT_EQ(downStates(panel), (std::vector<bool>{false, false, false, false, true}));

    // Counted from here, because building the fixture may already have caused redraws.
    const int redraws = f.view.fullRedraws;
    click(panel.Level[1]); // "2" down, "5" up
    EXPECT_EQ(downStates(panel), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_TRUE(f.game.EditorLevels.Down(2));
    EXPECT_EQ(f.view.fullRedraws, redraws + 1);
    click(panel.Level[1]); // all may be up
    EXPECT_EQ(downStates(panel), (std::vector<bool>(5, false)));
    // With no button down, TopLevel still answers 5.
    EXPECT_EQ(f.game.EditorLevels.TopLevel(), 5);
    EXPECT_EQ(f.view.fullRedraws, redraws + 2);

    // A reset of the editor's levels shows on the buttons.
    f.game.EditorLevels.Reset();
    // The panel is not told of changes made behind its back, so the buttons stay as they were
    // until this call.
    panel.ShowLevels();
    EXPECT_EQ(downStates(panel), (std::vector<bool>{false, false, false, false, true}));
}

TEST(EditorPanel, CountLabelAndNameEdit)
{
    LevelButtons levels;
    TEditorPanel panel(levels, {});
    panel.SetCount(144);
    EXPECT_EQ(panel.Label4->text(), QStringLiteral("144"));
    // Zero must appear as a digit and not as an empty label.
    panel.SetCount(0);
    EXPECT_EQ(panel.Label4->text(), QStringLiteral("0"));
    EXPECT_EQ(panel.Edit1->objectName(), QStringLiteral("Edit1"));
    click(panel.Level[0]); // no handler: the click changes nothing and does not crash
    EXPECT_EQ(levels.TopLevel(), 5);
}

TEST(EditorMenu, ExitItemsCallSaveandexitWithTheirItem)
{
    QMenuBar bar;
    std::vector<EditorExit> calls;
    const auto items = BuildEditorMenu(bar, [&](EditorExit which) { calls.push_back(which); });
    ASSERT_EQ(bar.actions().size(), 1);
    EXPECT_EQ(bar.actions()[0]->text(), QStringLiteral("Exit"));
    const char* captions[] = {"Save", "Save as...", "Don't save"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i]->text(), QString::fromLatin1(captions[i]));
        // Fires the action without opening the menu; the loop order is what the recorded list is
        // compared with.
        items[i]->trigger();
    }
    EXPECT_EQ(calls, (std::vector<EditorExit>{EditorExit::Save, EditorExit::SaveAs, EditorExit::DontSave}));
}

} // namespace
} // namespace tilmorra
