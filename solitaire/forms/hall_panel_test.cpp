// The side panel picture: the art alone, or with the title and the ten names drawn where the panel expects them.
#include "hall_panel.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QRect>

namespace tilmorra {
namespace {

const QColor kArt(20, 40, 90);

QImage art()
{
    QImage picture(kHallPanelWidth, kHallPanelHeight, QImage::Format_RGB32);
    picture.fill(kArt);
    return picture;
}

// Pixels of the rectangle that differ from the art, and how many of them are of the colour.
struct Count {
    int changed = 0, ofColour = 0;
};
Count count(const QImage& panel, const QRect& area, QColor colour)
{
    Count n;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = panel.pixelColor(x, y);
            if (pixel != kArt)
                ++n.changed;
            if (pixel == colour)
                ++n.ofColour;
        }
    return n;
}

std::vector<HallPanelItem> tenRows(int italicRank)
{
    std::vector<HallPanelItem> items;
    for (int r = 1; r <= 10; ++r)
        items.push_back({"WWWWWWWW", "12:34", r == italicRank});
    return items;
}

TEST(HallPanel, NamesAndTimesGoToTheirRowsAndTheArtElsewhereStays)
{
    const QImage panel = ShowPanelHOF(art(), true, tenRows(0));
    ASSERT_EQ(panel.size(), QSize(92, 468));
    EXPECT_GT(count(panel, QRect(21, 50, 60, 15), QColor(255, 255, 0)).ofColour, 20); // "HALL OF"
    EXPECT_GT(count(panel, QRect(31, 70, 40, 15), QColor(255, 255, 0)).ofColour, 10); // "FAME"
    for (int r = 1; r <= 10; ++r) {
        EXPECT_GT(count(panel, QRect(15, 80 + 30 * r, 77, 12), Qt::white).ofColour, 20) << "name of rank " << r;
        EXPECT_GT(count(panel, QRect(39, 92 + 30 * r, 53, 12), QColor(0, 255, 255)).ofColour, 10)
            << "time of rank " << r;
    }
    // Nothing above the title, left of the names or below the last time.
    EXPECT_EQ(count(panel, QRect(0, 0, 92, 48), Qt::white).changed, 0);
    EXPECT_EQ(count(panel, QRect(0, 100, 13, 300), Qt::white).changed, 0);
    EXPECT_EQ(count(panel, QRect(0, 410, 92, 58), Qt::white).changed, 0);
}

TEST(HallPanel, WithoutNamesOnlyTheArtShows)
{
    const QImage panel = ShowPanelHOF(art(), false, tenRows(0));
    EXPECT_EQ(count(panel, panel.rect(), Qt::white).changed, 0);
}

TEST(HallPanel, TheNewestEntryIsDrawnInADifferentStyle)
{
    const QImage plain = ShowPanelHOF(art(), true, tenRows(0));
    const QImage marked = ShowPanelHOF(art(), true, tenRows(3));
    const QRect rank3(15, 170, 77, 12), rank4(15, 200, 77, 12);
    EXPECT_NE(plain.copy(rank3), marked.copy(rank3));
    EXPECT_EQ(plain.copy(rank4), marked.copy(rank4));
}

TEST(HallPanel, BackgroundFromTheThemeOrTheHallPicture)
{
    QImage theme(704, 1036, QImage::Format_RGB32);
    theme.fill(Qt::black);
    theme.setPixelColor(612, 100, QColor(1, 2, 3)); // the panel's top-left corner
    theme.setPixelColor(703, 567, QColor(4, 5, 6)); // its bottom-right corner
    theme.setPixelColor(611, 100, QColor(9, 9, 9)); // just outside it
    const QImage fromTheme = HallPanelBackground(&theme, art());
    EXPECT_EQ(fromTheme.pixelColor(0, 0), QColor(1, 2, 3));
    EXPECT_EQ(fromTheme.pixelColor(91, 467), QColor(4, 5, 6));
    EXPECT_EQ(fromTheme.pixelColor(1, 1), QColor(Qt::black));

    EXPECT_EQ(HallPanelBackground(nullptr, art()).pixelColor(50, 200), kArt);
    // No hof.bmp: a blank (black) panel rather than whatever was drawn before.
    const QImage blank = HallPanelBackground(nullptr, QImage());
    EXPECT_EQ(blank.size(), QSize(92, 468));
    EXPECT_EQ(blank.pixelColor(50, 200), QColor(Qt::black));
}

} // namespace
} // namespace tilmorra
