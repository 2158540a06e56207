// Tests of the canvas copy modes: exact bits and clipping at the pictures' edges.
#include "canvas.h"

#include <gtest/gtest.h>

#include <random>

using plat::CopyMode;

namespace {

// Checks picture copies pixel by pixel against a plain model of the raster operations. Pictures
// are filled with seeded noise, so each run sees the same bits, and the destination is kept as it
// was before the copy. A result pixel must then equal either the model's value for the source and
// old destination pixels or, outside the copied area, the old pixel itself. The mode tests run
// once per copy mode through the parameterized fixture; clipping, format conversion and a failed
// load have tests of their own.
QImage noise(int w, int h, unsigned seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, 0xff000000u | (rng() & 0xffffffu));
    return img;
}

quint32 expected(CopyMode mode, quint32 s, quint32 d)
{
    switch (mode) {
    case CopyMode::SrcCopy: return s;
    case CopyMode::SrcAnd: return s & d;
    case CopyMode::SrcPaint: return s | d;
    // XOR of two opaque pixels clears the top byte (0xff ^ 0xff = 0), while a 32-bit RGB picture
    // reads back with 0xff there, so it is put back. AND and OR of two 0xff bytes keep it without
    // help.
    case CopyMode::SrcInvert: return 0xff000000u | ((s ^ d) & 0xffffffu);
    }
    return 0;
}

} // namespace

class CopyModes : public ::testing::TestWithParam<CopyMode> {};

TEST_P(CopyModes, EveryBitAsTheRasterOperationSays)
{
    const QImage src = noise(46, 56, 1);
    const QImage before = noise(100, 80, 2);
    QImage dst = before;
    // The destination is 56 - 10 = 46 wide and 61 - 5 = 56 high, exactly the source's size, so
    // nothing is stretched and source (0, 0) lands on (10, 5).
    plat::copyRect(dst, plat::ltrb(10, 5, 56, 61), src, src.rect(), GetParam());
    for (int y = 0; y < dst.height(); ++y)
        for (int x = 0; x < dst.width(); ++x) {
            const bool inside = x >= 10 && x < 56 && y >= 5 && y < 61;
            const quint32 want =
                inside ? expected(GetParam(), src.pixel(x - 10, y - 5), before.pixel(x, y)) : before.pixel(x, y);
            ASSERT_EQ(dst.pixel(x, y), want) << "at " << x << "," << y;
        }
}

TEST_P(CopyModes, StretchedCopyKeepsTheBitsOfEachSourcePixel)
{
    const QImage src = noise(4, 4, 3);
    const QImage before = noise(8, 8, 4);
    QImage dst = before;
    // Doubling both sides gives each source pixel a 2 by 2 block: destination (5, 2) must come
    // from source (2, 1).
    plat::copyRect(dst, QRect(0, 0, 8, 8), src, src.rect(), GetParam());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(dst.pixel(x, y), expected(GetParam(), src.pixel(x / 2, y / 2), before.pixel(x, y)))
                << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(All, CopyModes,
                         ::testing::Values(CopyMode::SrcCopy, CopyMode::SrcAnd, CopyMode::SrcPaint,
                                           CopyMode::SrcInvert));

TEST(Canvas, ClipsAtBothPicturesEdgesAndLeavesTheRestAlone)
{
    const QImage src = noise(20, 20, 5);
    const QImage before = noise(30, 30, 6);
    struct Case {
        QRect dst, src;
    } cases[] = {
        {QRect(-5, -3, 10, 10), QRect(0, 0, 10, 10)}, // off the destination's top-left
        {QRect(25, 26, 10, 10), QRect(0, 0, 10, 10)}, // off its bottom-right
        {QRect(4, 4, 10, 10), QRect(15, -4, 10, 10)}, // the source rectangle leaves the source picture
        {QRect(40, 40, 5, 5), QRect(0, 0, 5, 5)},     // wholly outside: nothing happens
    };
    for (const Case& c : cases) {
        QImage dst = before;
        plat::copyRect(dst, c.dst, src, c.src, CopyMode::SrcCopy);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                // The source point is worked out without clipping, then tested against both
                // rectangles. In the third case (4, 4) maps to source (15, -4) and must stay as it
                // was, while (4, 8) maps to (15, 0) and is copied.
                const QPoint from = QPoint(x, y) - c.dst.topLeft() + c.src.topLeft();
                const bool copied = c.dst.contains(x, y) && src.rect().contains(from);
                ASSERT_EQ(dst.pixel(x, y), copied ? src.pixel(from) : before.pixel(x, y))
                    << "case dst " << c.dst.x() << "," << c.dst.y() << " at " << x << "," << y;
            }
    }
}

TEST(Canvas, DrawImageConvertsOtherFormats)
{
    QImage mask(2, 1, QImage::Format_Indexed8);
    mask.setColorCount(2);
    mask.setColor(0, 0xff000000u);
    mask.setColor(1, 0xffffffffu);
    mask.setPixel(0, 0, 0);
    mask.setPixel(1, 0, 1);
    QImage dst(2, 1, QImage::Format_RGB32);
    dst.fill(0xff123456u);
    // ANDing with the mask's black pixel clears the colour and ANDing with its white one keeps it.
    // This holds only if the palette colours, not the indices 0 and 1, are combined.
    plat::drawImage(dst, 0, 0, mask, CopyMode::SrcAnd);
    EXPECT_EQ(dst.pixel(0, 0), 0xff000000u);
    EXPECT_EQ(dst.pixel(1, 0), 0xff123456u);
}

TEST(Canvas, LoadPictureNamesTheProblem)
{
    QImage img;
    QString error;
    EXPECT_FALSE(plat::loadPicture(QStringLiteral("/nonexistent/ti-china.bmp"), img, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ti-china.bmp")));
    EXPECT_TRUE(img.isNull());
}
