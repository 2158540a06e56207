// Builds the tileset picture: faces with their masks, the blank tile, the highlight grounds, the tile mask.
#include "tileset.h"

#include <QPainter>

#include <algorithm>

namespace tdata {

namespace {

// Blends channel by channel: t = 0 gives a, t = 1 gives b. The 0.5 turns int()'s truncation into
// rounding, so 249 mixed halfway with 255 is int(252.5) = 252. Keep t within 0..1, or a channel
// can leave the range 0..255.
QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor(int(a.red() + (b.red() - a.red()) * t + 0.5), int(a.green() + (b.green() - a.green()) * t + 0.5),
                  int(a.blue() + (b.blue() - a.blue()) * t + 0.5));
}

// A 40 x 50 face ground: a soft top-to-bottom gradient of base inside a rim.
QColor groundPixel(const QColor& top, const QColor& bottom, const QColor& rim, int x, int y)
{
    // The rim is tested first, so it also owns the corner pixels and the ends of the light lines
    // below.
    if (x == 0 || y == 0 || x == kFaceW - 1 || y == kFaceH - 1)
        return rim;
    if (x == 1 || y == 1)
        return mix(top, QColor(255, 255, 255), 0.5); // the light catches the upper left
    // The divisor is 50 + 0.35 * 40 = 64, which keeps t between 0 and 1: pixel (2, 2) gives 2.7 /
    // 64 = 0.04 and (38, 48) gives 61.3 / 64 = 0.96. The x term tilts the gradient, so the right
    // side is slightly further along than the left.
    return mix(top, bottom, (y + 0.35 * x) / (kFaceH + 0.35 * kFaceW));
}

// Shares groundPixel and the face rim with the plain ground, so a highlighted face differs only in
// its tint.
QImage highlightGround(const TilePalette& pal, const QColor& tint)
{
    QImage img(kFaceW, kFaceH, QImage::Format_RGB32);
    for (int y = 0; y < kFaceH; ++y)
        for (int x = 0; x < kFaceW; ++x)
            img.setPixel(x, y, groundPixel(tint.lighter(115), tint, pal.faceRim, x, y).rgb());
    return img;
}

const QRgb kBlack = 0xFF000000;
const QRgb kWhite = 0xFFFFFFFF;

// Ten columns and six rows of lines enclose 9 x 5 slots. The height of 256 is 5 * 51 + 1, so the
// last row line is included; with top at 312 the grid ends on row 567, the picture's last.
void drawSeparators(QImage& img, int top)
{
    for (int c = 0; c <= 9; ++c)
        for (int y = top; y < top + 256; ++y)
            img.setPixel(41 * c, y, kSeparator);
    for (int r = 0; r <= 5; ++r)
        for (int x = 0; x < kTilesetW; ++x)
            img.setPixel(x, top + 51 * r, kSeparator);
}

} // namespace

// The colours are positional and must follow the field order of TilePalette. Lacquer leaves the
// switch for the final return, which also serves a value outside the enum.
TilePalette tilePalette(TileStyle style)
{
    switch (style) {
    case TileStyle::China:
        return {QColor(255, 249, 232), QColor(244, 228, 194), QColor(190, 160, 120), QColor(236, 220, 184),
                QColor(214, 118, 36),  QColor(110, 52, 16),   QColor(255, 212, 100), QColor(150, 212, 255),
                QColor(210, 28, 34),   QColor(18, 138, 66),   QColor(26, 78, 190),   QColor(26, 20, 20),
                QColor(236, 178, 28),  QColor(238, 112, 150), QColor(140, 56, 172),  QColor(242, 118, 26)};
    case TileStyle::Ivory:
        return {QColor(251, 247, 231), QColor(236, 228, 201), QColor(176, 166, 138), QColor(228, 220, 192),
                QColor(196, 183, 148), QColor(98, 88, 68),    QColor(238, 216, 140), QColor(186, 208, 230),
                QColor(162, 34, 34),   QColor(38, 102, 68),   QColor(34, 54, 118),   QColor(30, 30, 34),
                QColor(186, 146, 58),  QColor(198, 116, 128), QColor(108, 66, 128),  QColor(186, 106, 48)};
    case TileStyle::Lacquer: break;
    }
    return {QColor(253, 245, 224), QColor(240, 225, 188), QColor(168, 118, 78), QColor(236, 214, 172),
            QColor(150, 20, 26),   QColor(58, 6, 6),      QColor(255, 198, 86), QColor(168, 228, 180),
            QColor(196, 20, 28),   QColor(16, 120, 74),   QColor(22, 60, 160),  QColor(20, 14, 14),
            QColor(220, 160, 20),  QColor(232, 100, 140), QColor(122, 40, 150), QColor(230, 104, 20)};
}

// The rows do not follow face order: face 1 lies in row 2 and face 19 in row 0. Dragons and winds
// start at column 4, after the four flowers and seasons, for example face 36 at (4, 4) and face 42
// at (7, 3). The face is not range-checked; 0 would give column -1.
QPoint faceSlot(int face)
{
    if (face <= 9)
        return {face - 1, 2};
    if (face <= 18)
        return {face - 10, 1};
    if (face <= 27)
        return {face - 19, 0};
    if (face <= 31)
        return {face - 28, 4};
    if (face <= 35)
        return {face - 32, 3};
    if (face <= 38)
        return {face - 36 + 4, 4};
    return {face - 39 + 4, 3};
}

QColor faceGround(const TilePalette& pal, int x, int y)
{
    return groundPixel(pal.faceTop, pal.faceBottom, pal.faceRim, x, y);
}

QImage drawBlankTile(const TilePalette& pal)
{
    QImage img(kTileW, kTileH, QImage::Format_RGB32);
    img.fill(kBlack);
    for (int y = 0; y < kTileH; ++y) {
        for (int x = 0; x < kTileW; ++x) {
            if (!inTileShape(x, y))
                continue;
            // Face pixels have x + y from 6 to 94, inside the shape's limits of 6 and 95, so the
            // cut corners never take a piece of the face.
            if (x >= kEdge && y < kFaceH) {
                img.setPixel(x, y, faceGround(pal, x - kEdge, y).rgb());
                continue;
            }
            // Thickness: a layer of the face's material, then the coloured back, then the outline.
            const int depth = std::max(x < kEdge ? kEdge - x : 0, y >= kFaceH ? y - kFaceH + 1 : 0);
            QColor c = depth <= 2 ? pal.edgeFace : depth == 3 ? mix(pal.edgeFace, pal.edgeBack, 0.5) : pal.edgeBack;
            if (depth == 1)
                c = c.darker(108);
            if (y >= kFaceH)
                c = c.darker(118); // the lower edge faces away from the light
            // The two sums trace the slanted corners cut by inTileShape; a change to that shape
            // has to be repeated here.
            const bool outline = x == 0 || y == kTileH - 1 || x + y == kEdge || x + y == kTileW + kFaceH - 1;
            img.setPixel(x, y, (outline ? pal.edgeShadow : c).rgb());
        }
    }
    return img;
}

QImage drawTileset(TileStyle style)
{
    const TilePalette pal = tilePalette(style);
    QImage set(kTilesetW, kTilesetH, QImage::Format_RGB32);
    set.fill(kBlack);
    // Every mask slot starts white: nothing of an unused slot shows.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 9; ++c)
            for (int y = 0; y < kFaceH; ++y)
                for (int x = 0; x < kFaceW; ++x)
                    set.setPixel(41 * c + 1 + x, 51 * r + 1 + kMaskOffset + y, kWhite);
    drawSeparators(set, 0);
    drawSeparators(set, kMaskOffset);

    for (int face = 1; face <= 42; ++face) {
        QImage art(kFaceW, kFaceH, QImage::Format_ARGB32_Premultiplied);
        art.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixels of art are read.
            QPainter painter(&art);
            drawFaceArt(painter, face, pal);
        }
        const QPoint o = faceOrigin(face);
        for (int y = 0; y < kFaceH; ++y) {
            for (int x = 0; x < kFaceW; ++x) {
                const QRgb a = art.pixel(x, y); // premultiplied-aware: pixel() returns plain ARGB
                const int alpha = qAlpha(a);
                // Skipped pixels keep a black image and a white mask, the pair that leaves the
                // tile underneath unchanged.
                if (alpha < 20)
                    continue; // faint fringe: the ground shows
                // The image holds the face already blended over the plain tile's ground, so that
                // ANDing the mask and ORing the image reproduces the smooth edge on the tile.
                const QColor g = faceGround(pal, x, y);
                // With alpha 128, a red of 200 over a ground red of 250 becomes int(100.4 + 124.5
                // + 0.5) = 225.
                const double t = alpha / 255.0;
                const QColor out(int(qRed(a) * t + g.red() * (1 - t) + 0.5),
                                 int(qGreen(a) * t + g.green() * (1 - t) + 0.5),
                                 int(qBlue(a) * t + g.blue() * (1 - t) + 0.5));
                set.setPixel(o.x() + x, o.y() + y, out.rgb());
                // Image and mask are written together, since composeTile needs a black mask pixel
                // wherever the image holds colour.
                set.setPixel(o.x() + x, o.y() + kMaskOffset + y, kBlack);
            }
        }
    }

    QPainter painter(&set);
    painter.drawImage(kBlankTile, drawBlankTile(pal));
    painter.drawImage(kPick1Face, highlightGround(pal, pal.pick1));
    painter.drawImage(kPickFace, highlightGround(pal, pal.pick));
    // The painter has to let go of the picture before setPixel writes to it directly.
    painter.end();
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < kTileW; ++x)
            set.setPixel(kTileMask.x() + x, kTileMask.y() + y, inTileShape(x, y) ? kBlack : kWhite);
    return set;
}

QImage composeTile(const QImage& tileset, int face)
{
    // RGB32 gives a known pixel layout with full alpha, whatever format the caller's picture has.
    const QImage src = tileset.convertToFormat(QImage::Format_RGB32);
    const QPoint o = faceOrigin(face);
    QImage tile(kTileW, kTileH, QImage::Format_ARGB32);
    tile.fill(Qt::transparent);
    for (int y = 0; y < kTileH; ++y) {
        for (int x = 0; x < kTileW; ++x) {
            if (!inTileShape(x, y))
                continue;
            QRgb v = src.pixel(kBlankTile.x() + x, kBlankTile.y() + y);
            if (x >= kEdge && y < kFaceH) {
                const QRgb mask = src.pixel(o.x() + x - kEdge, o.y() + kMaskOffset + y);
                const QRgb image = src.pixel(o.x() + x - kEdge, o.y() + y);
                // A white mask keeps v and ORs in black, which adds nothing; a black mask clears
                // v's colour, so the image pixel replaces it.
                v = (v & mask) | image;
            }
            tile.setPixel(x, y, v | 0xFF000000u);
        }
    }
    return tile;
}

} // namespace tdata
