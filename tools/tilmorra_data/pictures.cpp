// Draws the pictures compiled into the solitaire: splash, Filled, hands and mask, cursors, toolbar picture.
#include "pictures.h"

#include "scenery.h"
#include "tileset.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdint>

namespace tdata {

namespace {

// A gloved hand pointing up, its fingertip at (12, 1) of a 32 x 32 box.
QPainterPath handPath()
{
    // The parts are fused into one outline, so a stroke runs around the whole hand and not along
    // inner edges. Callers draw it unscaled into a 32 x 32 image.
    QPainterPath finger, palm, knuckles, thumb, cuff;
    finger.addRoundedRect(QRectF(10, 1, 5, 16), 2.5, 2.5);
    palm.addRoundedRect(QRectF(8, 13, 17, 14), 3.5, 3.5);
    knuckles.addRoundedRect(QRectF(14.5, 10, 3.6, 8), 1.7, 1.7);
    knuckles.addRoundedRect(QRectF(18, 11, 3.6, 8), 1.7, 1.7);
    knuckles.addRoundedRect(QRectF(21.5, 12.5, 3.4, 7), 1.6, 1.6);
    QTransform t;
    // The later call acts first on the points: the ellipse turns about its own centre, then that
    // centre moves to (7.5, 18.5). In the other order the rotation would swing it away from that
    // spot.
    t.translate(7.5, 18.5);
    t.rotate(-48);
    QPainterPath ellipse;
    ellipse.addEllipse(QPointF(0, 0), 5, 2.4);
    thumb = t.map(ellipse);
    cuff.addRect(QRectF(9.5, 26, 14, 5));
    return finger.united(palm).united(knuckles).united(thumb).united(cuff).simplified();
}

// Puts back lines that fusing the shapes removed: two gaps between the fingers and the top edge of
// the cuff.
void drawHandDetails(QPainter& p, const QColor& line)
{
    p.setPen(QPen(line, 1));
    p.drawLine(QPointF(18, 13), QPointF(18, 17));
    p.drawLine(QPointF(21.5, 14), QPointF(21.5, 18));
    p.drawLine(QPointF(9.5, 26), QPointF(23.5, 26));
}

// Splits on alpha: a pixel with any opacity belongs to the shape. The mask is black there and
// white elsewhere; the picture keeps its colour there and is black elsewhere. ANDing a background
// with the mask and then ORing in the picture thus replaces just the hand.
QImage maskToRgb(const QImage& argb, bool maskOnly)
{
    QImage out(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            const bool shows = qAlpha(c) > 0;
            out.setPixel(x, y,
                         maskOnly ? (shows ? 0xFF000000u : 0xFFFFFFFFu) : (shows ? (c | 0xFF000000u) : 0xFF000000u));
        }
    return out;
}

// The hand drawn crisp (no smoothing), so that mask and picture agree pixel for pixel.
QImage crispHand(const QColor& fill, const QColor& outline)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // A smoothed edge would have half-transparent pixels, which maskToRgb would take as solid
    // parts of the hand.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(outline, 1));
    QLinearGradient g(8, 0, 26, 32);
    g.setColorAt(0, fill.lighter(135));
    g.setColorAt(1, fill.darker(115));
    p.setBrush(g);
    p.drawPath(handPath());
    drawHandDetails(p, outline);
    return img;
}

} // namespace

QImage drawFilled()
{
    QImage img(kFaceW, kFaceH, QImage::Format_RGB32);
    img.fill(0xFFFFFFFFu);
    return img;
}

// Player 1 is red; any other number gives blue.
QImage drawHand(int player)
{
    return maskToRgb(player == 1 ? crispHand(QColor(226, 40, 40), QColor(90, 8, 8))
                                 : crispHand(QColor(40, 110, 236), QColor(8, 28, 96)),
                     false);
}

// The colours do not matter here, as the mask looks at alpha alone; what counts is that the shape
// comes from the same crispHand as the pictures.
QImage drawHandMask() { return maskToRgb(crispHand(Qt::white, Qt::white), true); }

QImage drawHandCursor()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // This picture keeps its alpha channel, so smoothed edges can blend with what lies below.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0), 1.2));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(handPath());
    drawHandDetails(p, QColor(0, 0, 0));
    return img;
}

QImage drawTechnoCursor()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow; // a slim arrow with a notched tail, its point at (1, 1)
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 22);
    arrow.lineTo(6.5, 17);
    arrow.lineTo(10.5, 26);
    arrow.lineTo(14, 24.5);
    arrow.lineTo(10, 15.5);
    arrow.lineTo(17, 15.5);
    arrow.closeSubpath();
    // Painted from back to front: the wide translucent stroke comes first, so that the arrow
    // covers its inner part and leaves a rim.
    p.setPen(QPen(QColor(0, 200, 255, 70), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); // the glow
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
    QLinearGradient g(1, 1, 14, 24);
    g.setColorAt(0, QColor(220, 255, 255));
    g.setColorAt(0.5, QColor(40, 200, 240));
    g.setColorAt(1, QColor(20, 60, 200));
    p.setPen(QPen(QColor(0, 10, 40), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(arrow);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.drawLine(QPointF(2.6, 5), QPointF(2.6, 17));
    return img;
}

QImage drawNewGameButton()
{
    QImage img(20, 20, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const QImage set = drawTileset(TileStyle::China);
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(6, 5, 12, 14.6), composeTile(set, 36));
    // Drawn second, so it overlaps the tile behind it.
    p.drawImage(QRectF(1, 3, 12, 14.6), composeTile(set, 19));
    // A spark: a fresh deal.
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, alternating between radius 4.6 and 1.8, make five points.
        // The first is at -90 degrees, which is up because y grows downwards: (15.5, -0.1).
        const double a = -M_PI / 2 + i * M_PI / 5, r = (i % 2) ? 1.8 : 4.6;
        const QPointF pt(15.5 + r * std::cos(a), 4.5 + r * std::sin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(150, 90, 0), 0.8));
    p.setBrush(QColor(255, 214, 40));
    p.drawPath(star);
    return img;
}

QImage drawSplash()
{
    const int w = 480, h = 459;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient ground(QPointF(w / 2.0, h * 0.55), 360);
    ground.setColorAt(0, QColor(30, 110, 80));
    ground.setColorAt(1, QColor(6, 34, 26));
    p.fillRect(img.rect(), ground);
    p.setPen(QPen(QColor(214, 170, 70), 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(6, 6, w - 12, h - 12));
    p.setPen(QPen(QColor(214, 170, 70), 1));
    p.drawRect(QRectF(12.5, 12.5, w - 25, h - 25));

    QFont title(QStringLiteral("DejaVu Serif"));
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    const QRect titleRect(0, 26, w, 56);
    p.setPen(QColor(40, 10, 0));
    p.drawText(titleRect.translated(2, 2), Qt::AlignCenter, QStringLiteral("Tilmorra Master 1.0"));
    p.setPen(QColor(246, 204, 96));
    p.drawText(titleRect, Qt::AlignCenter, QStringLiteral("Tilmorra Master 1.0"));
    QFont sub(QStringLiteral("DejaVu Serif"));
    sub.setPixelSize(17);
    sub.setItalic(true);
    p.setFont(sub);
    p.setPen(QColor(232, 224, 196));
    p.drawText(QRect(0, 82, w, 26), Qt::AlignCenter, QStringLiteral("The tile-matching solitaire"));

    // A small pyramid of tiles drawn the way the board stacks them.
    const QImage set = drawTileset(TileStyle::China);
    struct Level {
        int x0, y0, cols, rows;
    };
    // Origins are in half-tile steps, sizes in whole tiles, from the bottom level up. The top
    // level starts at row step 3, an odd one, so it sits across the two rows below.
    const Level levels[] = {{0, 0, 8, 4}, {2, 2, 6, 2}, {4, 2, 4, 2}, {6, 3, 2, 1}};
    // A fixed seed makes the same faces appear on each run; they come out as 1 to 42.
    uint32_t seed = 12345u;
    int lv = 0;
    for (const Level& L : levels) {
        ++lv;
        // Where tile pictures overlap, the later one wins: levels go from the bottom up, columns
        // from right to left, rows from top to bottom.
        for (int c = L.cols - 1; c >= 0; --c) {
            for (int r = 0; r < L.rows; ++r) {
                seed = seed * 1103515245u + 12345u;
                const int face = int((seed >> 16) % 42) + 1;
                const int cx = L.x0 + 2 * c, cy = L.y0 + 2 * r;
                // A half step is 20 x 25 pixels, and each level shifts 6 right and 6 up to look
                // raised. The first level starts at (77, 145), the top one at (215, 202).
                const int px = 20 * cx + 6 * lv + 71, py = 25 * cy - 6 * lv + 151;
                p.drawImage(px - kEdge + 3, py + 4, [&] { // a soft shadow under each tile
                    QImage s(kTileW, kTileH, QImage::Format_ARGB32);
                    s.fill(Qt::transparent);
                    QPainter sp(&s);
                    sp.setPen(Qt::NoPen);
                    sp.setBrush(QColor(0, 0, 0, 60));
                    sp.drawRoundedRect(QRectF(4, 2, 40, 52), 3, 3);
                    return s;
                }());
                p.drawImage(px - kEdge, py, composeTile(set, face));
            }
        }
    }
    p.setFont(sub);
    p.setPen(QColor(232, 224, 196));
    p.drawText(QRect(0, 398, w, 24), Qt::AlignCenter,
               QStringLiteral("Take the free tiles in pairs and clear the board"));
    return img;
}

} // namespace tdata
