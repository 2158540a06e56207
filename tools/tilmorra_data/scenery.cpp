// Draws the backgrounds, the hall-of-fame panel and the theme picture.
#include "scenery.h"

#include "tileset.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tdata {

namespace {

// Integer hash noise in 0..1, the same on every run.
double hashNoise(uint32_t x, uint32_t y, uint32_t seed)
{
    // Unsigned arithmetic wraps modulo 2^32 by definition, so the products may overflow freely and
    // give the same value on each platform.
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits are divided by their own largest value, so both 0 and 1 can come out; x, y
    // and seed all zero give exactly 0.
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

// A small fixed-seed generator for placing things.
struct Lcg {
    // The whole sequence follows from this start value. A call to next() added or removed in the
    // middle of a drawing moves whatever is placed after it.
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        // The low 8 bits are dropped because they repeat with short periods in a generator of this
        // kind. The largest result is (2^24 - 1) / 2^24, so 1 is never reached.
        return (state >> 8) / double(1 << 24);
    }
};

// Scales the three colour channels by f, rounding to the nearest value and clamping: a channel of
// 200 with f = 1.5 gives 300 and is held at 255. qRgb makes the result opaque, so the alpha of c
// is lost.
QRgb shade(QRgb c, double f)
{
    auto ch = [f](int v) { return std::clamp(int(v * f + 0.5), 0, 255); };
    return qRgb(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)));
}

// A four-petal flower of the silk pattern.
void silkFlower(QPainter& p, QPointF c, double r, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The petals sit on the diagonals at 0.55 r with a radius of 0.42 r, so the flower reaches
    // 0.97 r and stays inside r. The painter is left without a pen.
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 2 + M_PI / 4;
        p.drawEllipse(QPointF(c.x() + r * 0.55 * std::cos(a), c.y() + r * 0.55 * std::sin(a)), r * 0.42, r * 0.42);
    }
    p.setBrush(colour.lighter(135));
    p.drawEllipse(c, r * 0.24, r * 0.24);
}

// Woven texture over a picture: fine threads and a little irregularity, periodic in the picture size.
void weave(QImage& img, uint32_t seed, double strength)
{
    for (int y = 0; y < img.height(); ++y) {
        // The cast needs a 32-bit format, and the pixels are changed in place. A painter working
        // on the image has to be ended first.
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The checkerboard repeats every 2 pixels and the darker rows every 3, so a picture
            // tiles without a seam if its width is even and its height a multiple of 6, as with
            // 160 x 144. The thread value runs from -1.1 to 0.7; at strength 1 the final factor
            // lies between 0.905 and 1.075.
            const double thread = ((x + y) % 2 == 0 ? 1.0 : -1.0) * 0.5 + (y % 3 == 0 ? -0.6 : 0.2);
            const double n = hashNoise(uint32_t(x), uint32_t(y), seed) - 0.5;
            line[x] = shade(line[x], 1.0 + strength * (thread * 0.05 + n * 0.08));
        }
    }
}

// A band of key fret (the meander) between two lines.
void fretBand(QPainter& p, const QRectF& r, const QColor& colour)
{
    p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    const double s = r.height() - 4;
    const bool vertical = r.height() > r.width();
    const double len = vertical ? r.height() : r.width();
    // One key is as long as the band is thick inside a margin of 2 on both sides. The narrow side
    // has to be more than 4, or t would not advance in the loop below.
    const double unit = vertical ? r.width() - 4 : s;
    // Just whole keys are drawn. A side band 424 high and 16 wide has keys of 12, so 35 of them
    // run from 2 to 422 and fill it exactly; a band 692 long takes 57 and leaves a small gap at
    // its end.
    for (double t = 2; t + unit <= len - 2; t += unit) {
        QPainterPath m;
        auto pt = [&](double a, double b) { // a along the band, b across, both in units
            return vertical ? QPointF(r.left() + 2 + b * unit, r.top() + t + a * unit)
                            : QPointF(r.left() + t + a * unit, r.top() + 2 + b * unit);
        };
        m.moveTo(pt(0.1, 1.0));
        m.lineTo(pt(0.1, 0.1));
        m.lineTo(pt(0.8, 0.1));
        m.lineTo(pt(0.8, 0.7));
        m.lineTo(pt(0.4, 0.7));
        m.lineTo(pt(0.4, 0.4));
        p.drawPath(m);
    }
}

// The round emblem of the panels: a coin with a square hole in a ring of dots.
void emblem(QPainter& p, QPointF c, double r, const QColor& gold, const QColor& ground)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient is centred up and to the left of the coin, which puts the highlight there.
    QRadialGradient g(c - QPointF(r / 3, r / 3), r * 1.4);
    g.setColorAt(0, gold.lighter(140));
    g.setColorAt(1, gold.darker(130));
    p.setPen(QPen(gold.darker(160), 1));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setBrush(ground);
    // The hole is painted with the ground colour, not cut out, so what lies under the coin does
    // not show through it.
    p.drawRect(QRectF(c.x() - r * 0.3, c.y() - r * 0.3, r * 0.6, r * 0.6));
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        // The dots lie 4 outside the coin, so the emblem takes r + 5.2 around its centre: 16.2 for
        // the panel's r = 11.
        p.drawEllipse(QPointF(c.x() + (r + 4) * std::cos(a), c.y() + (r + 4) * std::sin(a)), 1.2, 1.2);
    }
}

// A panel 92 x 468: lacquer ground, a gold frame, the emblem above the title and a band of tiles below.
QImage drawPanel(const QColor& top, const QColor& bottom, const QColor& gold, TileStyle tiles)
{
    QImage img(kPanelW, kPanelH, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient ground(0, 0, 0, kPanelH);
    ground.setColorAt(0, top);
    ground.setColorAt(0.5, bottom);
    ground.setColorAt(1, top);
    p.fillRect(img.rect(), ground);
    // weave writes to the pixels directly, so the painter lets go of the image first. Starting it
    // again resets its state, which is why the render hint is set afterwards. The gold comes after
    // the weave and keeps its even colour.
    p.end();
    weave(img, 17, 0.6);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(gold, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2, 2, kPanelW - 4, kPanelH - 4));
    p.setPen(QPen(gold.darker(130), 1));
    // At half coordinates a pen one pixel wide covers whole pixels, so the thin frame stays sharp
    // under antialiasing.
    p.drawRect(QRectF(6.5, 6.5, kPanelW - 13, kPanelH - 13));
    emblem(p, QPointF(46, 27), 11, gold, bottom);
    // Faint rules between the ten rows of names (text at 80 + 30 r, times 12 lower).
    p.setPen(QPen(QColor(gold.red(), gold.green(), gold.blue(), 70), 1));
    // The rule for r = 1 is at 107.5, just above the text at 110, and the one for r = 10 at 377.5.
    for (int r = 1; r <= 10; ++r)
        p.drawLine(QPointF(12, 107.5 + 30 * (r - 1)), QPointF(80, 107.5 + 30 * (r - 1)));
    // An eleventh rule closes the tenth row from below.
    p.drawLine(QPointF(12, 407.5), QPointF(80, 407.5));
    // Three small tiles at the foot of the panel.
    const QImage set = drawTileset(tiles);
    // Face numbers as drawFaceArt counts them: the red dragon, the one of dots and the green
    // dragon.
    const int faces[] = {36, 19, 37};
    for (int i = 0; i < 3; ++i) {
        const QImage tile = composeTile(set, faces[i]).scaled(23, 28, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawImage(QPointF(11 + i * 24, 422), tile);
    }
    return img;
}

} // namespace

QImage drawSilkBackground()
{
    // The size is four lattice steps of 40 across and four rows of 36 down. The number of rows has
    // to stay even because odd rows are shifted by 20; otherwise the pattern would jump at the
    // seam.
    const int w = 160, h = 144; // smaller than the board: it is tiled
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(22, 92, 66));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A lattice of diamonds with flowers at the crossings and in the middle, wrapped at the edges.
    const QColor line(34, 112, 80), flower(58, 142, 100), heart(164, 150, 72);
    p.setPen(QPen(line, 1.2));
    // k runs past both sides because a line moves 80 sideways on its way down, and the corners
    // would stay empty without the extra ones.
    for (int k = -3; k <= 7; ++k) { // through the flowers: 20 across for every 36 down
        p.drawLine(QPointF(k * 40 - 80, 0), QPointF(k * 40, h));
        p.drawLine(QPointF(k * 40, 0), QPointF(k * 40 - 80, h));
    }
    // The flowers are drawn in nine copies, shifted by whole pictures. The one at (0, 0) also
    // appears at (160, 0), (0, 144) and (160, 144), so a quarter of it lands in each corner and
    // the quarters join when tiled.
    for (int ox = -1; ox <= 1; ++ox)
        for (int oy = -1; oy <= 1; ++oy)
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const double x = i * 40 + ((j % 2) ? 20 : 0) + ox * w;
                    const double y = j * 36 + oy * h;
                    silkFlower(p, {x, y}, 9, flower);
                    p.setPen(Qt::NoPen);
                    p.setBrush(heart);
                    p.drawEllipse(QPointF(x, y), 1.6, 1.6);
                    p.setPen(QPen(line, 1.2));
                }
    p.end();
    weave(img, 3, 1.0);
    return img;
}

QImage drawSkyBackground()
{
    QImage img(kBoardW, kBoardH, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int horizon = 300;
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(18, 26, 78));
    sky.setColorAt(0.45, QColor(70, 64, 140));
    sky.setColorAt(0.8, QColor(206, 110, 120));
    sky.setColorAt(1, QColor(250, 176, 110));
    p.fillRect(QRect(0, 0, kBoardW, horizon), sky);
    // Stars, clouds and water lines draw from this one sequence in turn, so changing the number of
    // stars also moves the clouds and the shimmer.
    Lcg rng{20240601u};
    for (int i = 0; i < 90; ++i) { // stars in the upper sky
        // Declarators are evaluated from left to right, so x, y and s take their numbers in a
        // fixed order; as arguments of one call they would not.
        const double x = rng.next() * kBoardW, y = rng.next() * 150, s = 0.5 + rng.next() * 1.1;
        p.setPen(Qt::NoPen);
        // Stars fade towards the horizon, from alpha 250 at the top to 90 at y = 150.
        p.setBrush(QColor(255, 250, 230, int(90 + 160 * (1 - y / 150))));
        p.drawEllipse(QPointF(x, y), s, s);
    }
    p.setBrush(QColor(250, 246, 226));
    p.drawEllipse(QPointF(590, 70), 20, 20); // the moon, a crescent
    // A dark disc, shifted right and up, covers most of the moon and leaves the crescent at the
    // lower left.
    p.setBrush(QColor(26, 34, 90));
    p.drawEllipse(QPointF(600, 63), 18, 18);
    // The glow fades to full transparency at its rim, so no edge shows. Its lower half falls below
    // the horizon and is covered when the water is filled in.
    QRadialGradient sun(QPointF(230, horizon), 120);
    sun.setColorAt(0, QColor(255, 236, 170, 255));
    sun.setColorAt(0.2, QColor(255, 200, 120, 200));
    sun.setColorAt(1, QColor(255, 160, 100, 0));
    p.setBrush(sun);
    p.drawEllipse(QPointF(230, horizon), 120, 120);
    for (int i = 0; i < 9; ++i) { // long evening clouds
        const double x = rng.next() * kBoardW, y = 120 + rng.next() * 140, w = 80 + rng.next() * 160;
        p.setBrush(QColor(255, 190, 170, 60));
        p.drawEllipse(QPointF(x, y), w / 2, 4 + rng.next() * 5);
    }
    // Far hills and a pagoda on the ridge.
    QPainterPath far;
    far.moveTo(0, horizon);
    // The waves take at most 34 off the base height of 34, so this ridge never dips below the
    // horizon. 704 is a multiple of 8, so the last point meets the right edge.
    for (int x = 0; x <= kBoardW; x += 8)
        far.lineTo(x, horizon - 34 - 22 * std::sin(x / 70.0) - 12 * std::sin(x / 23.0 + 1));
    far.lineTo(kBoardW, horizon);
    p.setBrush(QColor(92, 62, 110));
    p.drawPath(far);
    QPainterPath nearHills;
    nearHills.moveTo(0, horizon);
    for (int x = 0; x <= kBoardW; x += 6)
        nearHills.lineTo(x, horizon - 8 - std::max(0.0, 60 * std::sin((x - 380) / 120.0)) - 6 * std::sin(x / 17.0));
    nearHills.lineTo(kBoardW, horizon);
    p.setBrush(QColor(50, 34, 70));
    p.drawPath(nearHills);
    // The near ridge peaks where its sine argument is pi / 2, at x = 380 + 188.5, so the pagoda
    // stands on the crest. Its base is about 7 below the top of the ridge, which avoids a gap
    // under it.
    const double px = 568, base = horizon - 66;
    p.setBrush(QColor(40, 26, 56));
    // Storeys rise by 13 and narrow by 3 on both sides. A storey's wall ends 14 above its y, just
    // inside the next roof, so the parts overlap.
    for (int level = 0; level < 5; ++level) {
        const double y = base - level * 13, half = 20 - level * 3;
        QPainterPath roof;
        roof.moveTo(px - half - 5, y - 1);
        roof.quadTo(px - half, y - 5, px - half + 4, y - 7);
        roof.lineTo(px + half - 4, y - 7);
        roof.quadTo(px + half, y - 5, px + half + 5, y - 1);
        roof.closeSubpath();
        p.drawPath(roof);
        p.drawRect(QRectF(px - half + 5, y - 14, 2 * half - 10, 8));
    }
    // The spire ends at base - 66, which is the top of the fifth storey's wall.
    p.drawRect(QRectF(px - 1, base - 80, 2, 14));
    // Water: the sky mirrored and darkened, with shimmering lines.
    QLinearGradient water(0, horizon, 0, kBoardH);
    water.setColorAt(0, QColor(196, 120, 120));
    water.setColorAt(0.25, QColor(80, 66, 126));
    water.setColorAt(1, QColor(14, 20, 60));
    p.fillRect(QRect(0, horizon, kBoardW, kBoardH - horizon), water);
    for (int i = 0; i < 160; ++i) {
        // The power pulls the numbers towards 0 and crowds the lines near the horizon: 0.5 becomes
        // about 0.33 and gives y = 357 instead of 386.
        const double y = horizon + 2 + std::pow(rng.next(), 1.6) * (kBoardH - horizon);
        const double spread = 30 + (y - horizon) * 1.2;
        const double x = 230 + (rng.next() - 0.5) * spread * 2;
        const double w = 6 + rng.next() * (10 + (y - horizon) / 5);
        // y can come close to 470, just past the picture. The extra 20 in the divisor keeps the
        // alpha above zero there, at about 19.
        const int alpha = int(200 * (1 - (y - horizon) / (kBoardH - horizon + 20)));
        p.setPen(QPen(QColor(255, 214, 150, alpha), 1.2));
        p.drawLine(QPointF(x - w / 2, y), QPointF(x + w / 2, y));
    }
    for (int i = 0; i < 80; ++i) {
        const double y = horizon + 4 + rng.next() * (kBoardH - horizon);
        const double x = rng.next() * kBoardW, w = 10 + rng.next() * 40;
        p.setPen(QPen(QColor(160, 150, 220, 50), 1));
        p.drawLine(QPointF(x, y), QPointF(x + w, y));
    }
    p.end();
    return img;
}

QImage drawHallPanel()
{
    return drawPanel(QColor(70, 12, 16), QColor(36, 6, 10), QColor(214, 170, 70), TileStyle::China);
}

QImage drawTheme()
{
    // The parts meet exactly: the panel ends at 612 + 92 = 704 and 100 + 468 = 568, where the room
    // begins, and the room ends at 568 + 468 = 1036.
    QImage theme(kThemeW, kThemeH, QImage::Format_RGB32);
    theme.fill(qRgb(0, 0, 0));
    QPainter p(&theme);
    p.drawImage(0, 0, drawTileset(TileStyle::Lacquer));
    p.drawImage(kThemePanelX, kThemePanelY,
                drawPanel(QColor(22, 20, 18), QColor(8, 8, 8), QColor(222, 176, 72), TileStyle::Lacquer));

    // The room: red lacquer with faint gold clouds inside a fret border.
    QImage room(kBoardW, kBoardH, QImage::Format_RGB32);
    {
        // The inner block ends this painter before weave touches the pixels of the room.
        QPainter r(&room);
        r.setRenderHint(QPainter::Antialiasing);
        QRadialGradient ground(QPointF(kBoardW / 2.0, kBoardH / 2.0), 460);
        ground.setColorAt(0, QColor(150, 26, 24));
        ground.setColorAt(1, QColor(64, 6, 8));
        r.fillRect(room.rect(), ground);
        Lcg rng{77u};
        r.setPen(QPen(QColor(230, 170, 70, 46), 2, Qt::SolidLine, Qt::RoundCap));
        r.setBrush(Qt::NoBrush);
        for (int i = 0; i < 26; ++i) { // scroll clouds: a row of curls
            const double x = 40 + rng.next() * (kBoardW - 80), y = 40 + rng.next() * (kBoardH - 80);
            const double s = 8 + rng.next() * 8;
            // Angles are in sixteenths of a degree, so this is the upper half of a circle. Curls
            // are 2 s wide but 1.4 s apart and overlap, with the middle one raised by half of s.
            for (int k = 0; k < 3; ++k)
                r.drawArc(QRectF(x + k * s * 1.4, y - (k == 1 ? s * 0.5 : 0), s * 2, s * 2), 0, 180 * 16);
            r.drawLine(QPointF(x - s, y + s), QPointF(x + s * 5, y + s));
        }
        fretBand(r, QRectF(6, 6, kBoardW - 12, 16), QColor(220, 170, 70));
        fretBand(r, QRectF(6, kBoardH - 22, kBoardW - 12, 16), QColor(220, 170, 70));
        // The side bands run between the top and bottom ones, so no corner is drawn twice.
        fretBand(r, QRectF(6, 22, 16, kBoardH - 44), QColor(220, 170, 70));
        fretBand(r, QRectF(kBoardW - 22, 22, 16, kBoardH - 44), QColor(220, 170, 70));
    }
    weave(room, 9, 0.5);
    p.drawImage(0, kThemeBackgroundY, room);

    // The unused corner beside the tiles carries the theme's name.
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(kTilesetW + 10, 10, kThemePanelX - kTilesetW - 20, 80), QColor(64, 6, 8));
    // The size is set in pixels, so it does not depend on screen resolution. Qt substitutes
    // another font if this family is not installed.
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(230, 180, 80));
    p.drawText(QRect(kTilesetW + 10, 10, kThemePanelX - kTilesetW - 20, 80), Qt::AlignCenter,
               QStringLiteral("Red Lacquer"));
    p.end();
    return theme;
}

} // namespace tdata
