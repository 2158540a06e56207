// The link label: which target a click opens, the refused targets, the colour while pressed and the Copy item.
#include "url_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>

#include <vector>

#include "ui_test_support.h"

namespace tilmorra {
namespace {

using tilmorra_test::press;
using tilmorra_test::release;

// Drives real labels with synthetic mouse and context-menu events and checks what they would open,
// how they are coloured and what they copy. The fixture installs a hook that records each link in
// opened and answers true, so no desktop program starts. The hook captures the fixture, so
// TearDown must remove it before the fixture is destroyed.
class UrlLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUrlOpenHook([this](const QUrl& url) {
            opened.push_back(url.toString());
            return true;
        });
    }
    void TearDown() override { setUrlOpenHook({}); }
    std::vector<QString> opened;
};

TEST_F(UrlLabelTest, ClickOpensUrlOrCaptionAndRefusesWhatIsNoLink)
{
    struct Case {
        const char *url, *caption, *opened; // opened: nullptr when nothing opens
    } cases[] = {
        {"https://www.tilmorra.example/", "Our site", "https://www.tilmorra.example/"},
        {"   ", "http://caption.example/", "http://caption.example/"}, // blank URL: the caption
        {"", "  ", nullptr},                                           // neither: nothing
        {"  http://padded.example/  ", "x", "http://padded.example/"},
        {"mailto:team@tilmorra.example", "Mail us", "mailto:team@tilmorra.example"},
        {"file:///etc/passwd", "x", nullptr},
        {"/usr/bin/xterm", "x", nullptr},
        {"javascript:alert(1)", "x", nullptr},
        {"http://", "x", nullptr},
    };
    for (const Case& c : cases) {
        // The list is shared by all rows, so a link left from the previous one would be counted
        // again.
        opened.clear();
        TUrlLabel label(QString::fromLatin1(c.caption), QString::fromLatin1(c.url));
        // A release counts as a click only inside the label's rectangle, so the size must contain
        // (5, 5).
        label.resize(120, 20);
        press(&label, Qt::LeftButton, {5, 5});
        release(&label, Qt::LeftButton, {5, 5});
        if (c.opened) {
            ASSERT_EQ(opened.size(), 1u) << c.url;
            EXPECT_EQ(opened[0], QString::fromLatin1(c.opened));
        } else {
            // front() is evaluated only when the check fails, and then the list has an element.
            EXPECT_TRUE(opened.empty()) << c.url << " opened " << opened.front().toStdString();
        }
    }
}

TEST_F(UrlLabelTest, LeftButtonShowsActiveColourAndRestoresTheFormerOne)
{
    TUrlLabel label(QStringLiteral("link"), QString());
    label.resize(80, 20);
    EXPECT_EQ(label.FontColor(), QColor(0, 0, 255));
    EXPECT_EQ(label.ActiveColor, QColor(0x80, 0, 0x80));
    EXPECT_TRUE(label.font().underline());
    // A bitmap shape shows that the picture loaded; the fallback would report PointingHandCursor.
    EXPECT_EQ(label.cursor().shape(), Qt::BitmapCursor); // the "HAND" picture
    EXPECT_EQ(label.cursor().hotSpot(), QPoint(12, 1));
    // Differs from the default blue, so the test can tell restoring the former colour from
    // resetting to the default.
    const QColor before(12, 34, 56);
    label.SetFontColor(before);
    press(&label, Qt::LeftButton, {4, 4});
    EXPECT_EQ(label.FontColor(), label.ActiveColor);
    // Released outside the label: no click, but the colour still comes back.
    release(&label, Qt::LeftButton, {400, 400});
    EXPECT_EQ(label.FontColor(), before);
    EXPECT_TRUE(opened.empty());

    press(&label, Qt::RightButton, {4, 4});
    EXPECT_EQ(label.FontColor(), before);
    release(&label, Qt::RightButton, {4, 4});
    EXPECT_EQ(label.FontColor(), before);
}

TEST_F(UrlLabelTest, CopyPutsTheCaptionOnTheClipboard)
{
    // Caption and URL differ so that the clipboard check shows which one was copied.
    TUrlLabel label(QStringLiteral("http://www.tilmorra.example/"), QStringLiteral("http://other.example/"));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_NE(label.CopyItem(), nullptr);
    EXPECT_EQ(label.CopyItem()->text(), QStringLiteral("Copy"));
    EXPECT_TRUE(label.ContextMenu()->actions().contains(label.CopyItem()));
    label.CopyItem()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("http://www.tilmorra.example/"));

    // The right button brings up that menu.
    label.resize(80, 20);
    // The label opens its menu with popup, which returns at once, so the test can go on to check
    // and hide it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), label.mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(&label, &event);
    EXPECT_TRUE(label.ContextMenu()->isVisible());
    label.ContextMenu()->hide();
}

} // namespace
} // namespace tilmorra
