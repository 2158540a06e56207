// Tests of the dialog helpers: the filter conversion and the hooks that answer boxes and dialogs at once.
#include "file_dialog.h"
#include "message_box.h"

#include <gtest/gtest.h>

// Exercises the dialog helpers without a window on the screen. The filter conversion is checked
// from a table of inputs and expected lists, while the other tests install a hook, call the helper
// and compare what the hook saw with what came back. A hook stays in force after the call that
// used it, so a test that sets one must clear it before its captured locals go away.
TEST(FileDialog, FiltersBecomeQtFilters)
{
    // The "Odd" row has parentheses that differ from its pattern, so both are kept; the "Pictures"
    // row has none and gets its patterns appended.
    struct Case {
        const char* in;
        QStringList out;
    } cases[] = {
        {"BMP Tileset files (*.bmp)|*.bmp", {"BMP Tileset files (*.bmp)"}},
        {"LAY Layout files (*.lay)|*.lay", {"LAY Layout files (*.lay)"}},
        {"Pictures|*.bmp;*.dib|All files (*.*)|*.*", {"Pictures (*.bmp *.dib)", "All files (*)"}},
        {"Odd (*.txt)|*.bmp", {"Odd (*.txt) (*.bmp)"}},
        {"Only a description", {"Only a description (*)"}},
        {"Trailing|*.mid|", {"Trailing (*.mid)"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::filterToQt(QString::fromLatin1(c.in)), c.out) << c.in;
}

TEST(FileDialog, HookAnswersWithoutShowingAnything)
{
    QString seenFilter;
    plat::setOpenDialogHook([&](plat::OpenDialog& d) {
        seenFilter = d.Filter;
        d.FileName = QStringLiteral("/tmp/mine.lay");
        return true;
    });
    plat::OpenDialog dialog;
    dialog.Filter = QStringLiteral("LAY Layout files (*.lay)|*.lay");
    // The hook works on this very object by reference, so the name it sets is readable in dialog
    // afterwards.
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/mine.lay"));
    EXPECT_EQ(seenFilter, dialog.Filter);
    plat::setOpenDialogHook([](plat::OpenDialog&) { return false; });
    EXPECT_FALSE(dialog.Execute());
    plat::setOpenDialogHook({});
}

TEST(MessageBox, HookRecordsEachBox)
{
    std::vector<plat::MessageRecord> boxes;
    plat::setMessageBoxHook([&](const plat::MessageRecord& r) { boxes.push_back(r); });
    plat::showMessage(nullptr, QStringLiteral("Tilmorra Master 1.0"), QStringLiteral("No more moves !"));
    plat::showMessage(nullptr, QStringLiteral("Board finished"), QStringLiteral("DRAW GAME !"),
                      plat::MessageIcon::Information);
    // Cleared before the assertions, because a failing ASSERT leaves the test at once and the hook
    // would still refer to the destroyed vector.
    plat::setMessageBoxHook({});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Tilmorra Master 1.0"));
    EXPECT_EQ(boxes[0].icon, plat::MessageIcon::None);
    EXPECT_EQ(boxes[1].text, QStringLiteral("DRAW GAME !"));
    EXPECT_EQ(boxes[1].icon, plat::MessageIcon::Information);
}
