// Draws the 42 tile faces: craks, bamboos, dots, flowers, seasons, dragons and winds.
#include "tileset.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <vector>

namespace tdata {

namespace {

// A glyph is a list of brush strokes, each a polyline in a unit box.
using Stroke = std::vector<QPointF>;
using Glyph = std::vector<Stroke>;

// Scales the unit-box strokes to the given box and draws them with a round pen. The pen is not
// scaled, so a stroke on the edge of the box sticks out by half its width.
void drawGlyph(QPainter& p, const Glyph& glyph, const QRectF& box, qreal width, const QColor& colour)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // Without this, a stroke that turns a corner would be filled with whatever brush the last
    // drawing left behind.
    p.setBrush(Qt::NoBrush);
    for (const Stroke& stroke : glyph) {
        // A path of its own for each stroke keeps the end of one from being joined to the start of
        // the next.
        QPainterPath path;
        for (size_t i = 0; i < stroke.size(); ++i) {
            const QPointF pt(box.left() + stroke[i].x() * box.width(), box.top() + stroke[i].y() * box.height());
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        p.drawPath(path);
    }
}

// The numerals one to nine written as brush strokes.
const Glyph& numeralGlyph(int n)
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<Glyph> glyphs = {
        {{{0.05, 0.5}, {0.95, 0.45}}},
        {{{0.2, 0.22}, {0.8, 0.2}}, {{0.04, 0.8}, {0.96, 0.76}}},
        {{{0.15, 0.1}, {0.85, 0.08}}, {{0.25, 0.47}, {0.75, 0.45}}, {{0.04, 0.9}, {0.96, 0.86}}},
        {{{0.1, 0.08}, {0.1, 0.94}},
         {{0.1, 0.08}, {0.9, 0.08}, {0.9, 0.94}},
         {{0.1, 0.92}, {0.9, 0.92}},
         {{0.38, 0.12}, {0.36, 0.5}, {0.22, 0.68}},
         {{0.6, 0.12}, {0.6, 0.55}, {0.76, 0.64}}},
        {{{0.1, 0.06}, {0.9, 0.06}},
         {{0.46, 0.06}, {0.36, 0.92}},
         {{0.18, 0.46}, {0.74, 0.46}, {0.7, 0.92}},
         {{0.02, 0.92}, {0.98, 0.92}}},
        {{{0.44, 0.0}, {0.56, 0.14}},
         {{0.05, 0.34}, {0.95, 0.34}},
         {{0.36, 0.55}, {0.12, 0.94}},
         {{0.62, 0.55}, {0.9, 0.92}}},
        {{{0.05, 0.42}, {0.95, 0.3}}, {{0.4, 0.02}, {0.4, 0.82}, {0.52, 0.94}, {0.94, 0.94}, {0.96, 0.76}}},
        {{{0.4, 0.08}, {0.34, 0.52}, {0.04, 0.92}}, {{0.6, 0.14}, {0.7, 0.56}, {0.96, 0.92}}},
        {{{0.42, 0.0}, {0.42, 0.42}, {0.06, 0.96}},
         {{0.08, 0.3}, {0.66, 0.3}, {0.66, 0.84}, {0.76, 0.95}, {0.97, 0.95}, {0.98, 0.78}}},
    };
    // n has to be 1 to 9, as nothing checks it here: 1 picks entry 0 and 9 picks entry 8.
    return glyphs[size_t(n - 1)];
}

// The character written under the numeral of every crak.
const Glyph kCrak = {
    {{0.04, 0.12}, {0.96, 0.12}},
    {{0.3, 0.0}, {0.3, 0.24}},
    {{0.7, 0.0}, {0.7, 0.24}},
    {{0.2, 0.32}, {0.8, 0.32}, {0.8, 0.6}, {0.2, 0.6}, {0.2, 0.32}},
    {{0.5, 0.32}, {0.5, 0.6}},
    {{0.2, 0.46}, {0.8, 0.46}},
    {{0.1, 1.0}, {0.1, 0.7}, {0.9, 0.7}, {0.9, 0.95}, {0.8, 1.0}},
    {{0.5, 0.6}, {0.5, 0.84}},
    {{0.3, 0.93}, {0.5, 0.82}, {0.72, 0.94}},
};

// The four winds, east, south, west, north.
const Glyph& windGlyph(int w)
{
    static const std::vector<Glyph> glyphs = {
        {{{0.08, 0.14}, {0.92, 0.14}},
         {{0.22, 0.28}, {0.78, 0.28}, {0.78, 0.6}, {0.22, 0.6}, {0.22, 0.28}},
         {{0.22, 0.44}, {0.78, 0.44}},
         {{0.5, 0.0}, {0.5, 1.0}},
         {{0.44, 0.66}, {0.08, 0.96}},
         {{0.56, 0.66}, {0.92, 0.96}}},
        {{{0.08, 0.12}, {0.92, 0.12}},
         {{0.5, 0.0}, {0.5, 0.26}},
         {{0.14, 1.0}, {0.14, 0.32}, {0.86, 0.32}, {0.86, 0.94}, {0.74, 1.0}},
         {{0.34, 0.42}, {0.5, 0.54}, {0.66, 0.42}},
         {{0.3, 0.64}, {0.7, 0.64}},
         {{0.3, 0.82}, {0.7, 0.82}},
         {{0.5, 0.54}, {0.5, 1.0}}},
        {{{0.04, 0.1}, {0.96, 0.1}},
         {{0.12, 1.0}, {0.12, 0.36}, {0.88, 0.36}, {0.88, 1.0}},
         {{0.12, 0.92}, {0.88, 0.92}},
         {{0.38, 0.1}, {0.38, 0.56}, {0.2, 0.74}},
         {{0.62, 0.1}, {0.62, 0.62}, {0.8, 0.7}}},
        {{{0.36, 0.0}, {0.36, 0.96}},
         {{0.04, 0.36}, {0.36, 0.36}},
         {{0.04, 0.82}, {0.36, 0.62}},
         {{0.64, 0.0}, {0.64, 0.86}, {0.74, 0.95}, {0.96, 0.95}, {0.97, 0.8}},
         {{0.64, 0.42}, {0.94, 0.24}}},
    };
    // Unlike the numerals, the winds count from 0, so w has to be 0 to 3.
    return glyphs[size_t(w)];
}

// A wide box crossed by one long upright stroke. Like the other glyph constants here it is built
// during static initialisation, so drawFaceArt should not be called from a static initialiser in
// another source file.
const Glyph kRedDragon = {
    {{0.12, 0.3}, {0.12, 0.72}},
    {{0.12, 0.3}, {0.88, 0.3}, {0.88, 0.72}},
    {{0.12, 0.7}, {0.88, 0.7}},
    {{0.5, 0.0}, {0.5, 1.0}},
};

const Glyph kGreenDragon = {
    {{0.1, 0.04}, {0.32, 0.2}},
    {{0.24, 0.0}, {0.44, 0.1}},
    {{0.6, 0.02}, {0.9, 0.2}},
    {{0.78, 0.04}, {0.6, 0.2}},
    {{0.08, 0.3}, {0.4, 0.3}, {0.36, 0.48}, {0.1, 0.48}, {0.08, 0.66}, {0.42, 0.66}, {0.38, 0.92}, {0.28, 0.86}},
    {{0.58, 0.28}, {0.58, 0.44}, {0.92, 0.44}, {0.92, 0.28}},
    {{0.54, 0.58}, {0.9, 0.58}, {0.58, 0.98}},
    {{0.62, 0.66}, {0.96, 0.98}},
};

// Writes a short mark into the 9 x 11 box at the top left of the face. The font and pen stay
// changed afterwards.
void cornerText(QPainter& p, const QString& text, const QColor& colour)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(2, 1, 9, 11), Qt::AlignCenter, text);
}

// Fills a circle without an outline. It leaves the painter with no pen and with this fill as its
// brush, so callers set both again before they draw lines or open curves.
void disc(QPainter& p, QPointF c, qreal r, const QColor& fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(c, r, r);
}

// One dot: a coloured ring around a cream ring and a coloured centre.
void dot(QPainter& p, QPointF c, qreal r, const QColor& colour, const TilePalette& pal)
{
    // The discs go from large to small, and each covers the middle of the one before. For r = 10
    // the dark rim is 10, the colour 8.6, the light ring 6 and the centre 3.6, with a small
    // highlight up and to the left. Another order would hide the inner ones.
    disc(p, c, r, colour.darker(125));
    disc(p, c, r * 0.86, colour);
    disc(p, c, r * 0.6, pal.faceTop);
    disc(p, c, r * 0.36, colour);
    disc(p, c + QPointF(-r * 0.1, -r * 0.1), r * 0.12, pal.faceTop);
}

// Draws n dots around the face's middle at (20, 25). The one is painted directly; the other
// numbers fill a list of centres and colours and choose a radius that keeps neighbours apart, and
// the loop at the end draws them.
void drawDots(QPainter& p, int n, const TilePalette& pal)
{
    const QColor b = pal.blue, g = pal.green, r = pal.red;
    struct D {
        qreal x, y;
        QColor c;
    };
    std::vector<D> dots;
    qreal radius = 5.4;
    switch (n) {
    case 1: {
        // The large single dot is built from its own discs and returns early, because the shared
        // loop draws plain dots.
        disc(p, {20, 25}, 16, g.darker(120));
        disc(p, {20, 25}, 14.5, g);
        disc(p, {20, 25}, 12, pal.faceTop);
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            // The small dots cover the distances from 6.8 to 11.2, which fits between the red
            // centre of 6 and the edge of the light disc at 12.
            disc(p, {20 + 9 * std::cos(a), 25 + 9 * std::sin(a)}, 2.2, b);
        }
        disc(p, {20, 25}, 6, r);
        disc(p, {20, 25}, 3.6, pal.faceTop);
        disc(p, {20, 25}, 1.8, r);
        return;
    }
    case 2:
        // The centres are 22 apart and the two radii take 17, which leaves a gap of 5.
        dots = {{20, 14, b}, {20, 36, g}};
        radius = 8.5;
        break;
    case 3:
        dots = {{10, 11, b}, {20, 25, r}, {30, 39, g}};
        radius = 6.5;
        break;
    case 4:
        dots = {{12, 15, b}, {28, 15, g}, {12, 35, g}, {28, 35, b}};
        radius = 7;
        break;
    case 5:
        dots = {{11, 11, b}, {29, 11, g}, {20, 25, r}, {11, 39, g}, {29, 39, b}};
        radius = 6.2;
        break;
    case 6:
        // The green pair stands 17 above the first red row, while the red rows are 13 apart, so
        // the six reads as two and four.
        dots = {{12, 10, g}, {28, 10, g}, {12, 27, r}, {28, 27, r}, {12, 40, r}, {28, 40, r}};
        radius = 5.8;
        break;
    case 7:
        // The upper three step by (11, 4.5), almost 11.9 from centre to centre, so dots 10 wide do
        // not touch.
        dots = {{9, 8, g}, {20, 12.5, g}, {31, 17, g}, {13, 29, r}, {27, 29, r}, {13, 41, r}, {27, 41, r}};
        radius = 5;
        break;
    case 8:
        // Rows are 11 apart, at 8.5, 19.5, 30.5 and 41.5, which leaves 1 between dots of radius 5.
        for (int i = 0; i < 4; ++i) {
            dots.push_back({12, 8.5 + i * 11, b});
            dots.push_back({28, 8.5 + i * 11, b});
        }
        radius = 5;
        break;
    // Nine, and whatever number has no case above. The columns are 10.5 apart for dots 10 wide, so
    // a larger radius would make them overlap.
    default:
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                dots.push_back({9.5 + col * 10.5, 10.0 + row * 15, row == 0 ? b : row == 1 ? r : g});
        radius = 5;
        break;
    }
    for (const D& d : dots)
        dot(p, {d.x, d.y}, radius, d.c, pal);
}

// One bamboo stick centred at c, of the given length, turned by angle degrees.
void stick(QPainter& p, QPointF c, qreal length, qreal angle, const QColor& colour)
{
    // The stick is drawn upright around the origin while the painter is moved and turned. Without
    // save and restore the shifts would add up from stick to stick.
    p.save();
    p.translate(c);
    p.rotate(angle);
    const qreal w = 4.8;
    // The gradient runs across the stick, dark at both sides and light a little left of the
    // middle, which makes it look round.
    QLinearGradient grad(-w / 2, 0, w / 2, 0);
    grad.setColorAt(0, colour.darker(140));
    grad.setColorAt(0.4, colour.lighter(125));
    grad.setColorAt(1, colour.darker(150));
    p.setPen(Qt::NoPen);
    p.setBrush(grad);
    p.drawRoundedRect(QRectF(-w / 2, -length / 2, w, length), 1.6, 1.6);
    p.setBrush(colour.darker(190));
    // Three knots, slightly wider than the stick. For length 19 they start at -9.1, -0.6 and 7.9
    // and are 1.2 high, so the outer two stay 0.4 inside the ends.
    for (qreal y : {-length / 2 + 0.4, -0.6, length / 2 - 1.6})
        p.drawRoundedRect(QRectF(-w / 2 - 0.5, y, w + 1, 1.2), 0.5, 0.5);
    p.restore();
}

// Paints from back to front: branch, legs and tail first, then the body over their upper ends, and
// wing, breast, neck and head on top. Changing the order would uncover the joints.
void drawBird(QPainter& p, const TilePalette& pal)
{
    // A peacock-like bird standing on a branch.
    p.setPen(QPen(pal.orange.darker(160), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 45), QPointF(36, 42));
    p.setPen(QPen(pal.gold.darker(150), 1.2, Qt::SolidLine, Qt::RoundCap));
    // The legs start at y = 34, and the body, which reaches down to 35, later hides their tops.
    p.drawLine(QPointF(19, 34), QPointF(18, 43));
    p.drawLine(QPointF(23, 34), QPointF(24, 42.5));
    for (int i = 0; i < 3; ++i) { // tail feathers
        QPainterPath tail;
        // The feathers share a root inside the body ellipse, which covers it, and fan out to (4,
        // 38), (6.5, 41) and (9, 44).
        tail.moveTo(16, 30);
        tail.quadTo(8 - i * 1.5, 34 + i * 2, 4 + i * 2.5, 38 + i * 3);
        p.setPen(QPen(i == 1 ? pal.blue : pal.green, 2.4, Qt::SolidLine, Qt::RoundCap));
        // Needed on each pass, because disc leaves a solid brush that would fill the curve of the
        // next feather.
        p.setBrush(Qt::NoBrush);
        p.drawPath(tail);
        disc(p, {4.0 + i * 2.5, 38.0 + i * 3}, 1.9, pal.gold);
        disc(p, {4.0 + i * 2.5, 38.0 + i * 3}, 0.9, pal.blue);
    }
    QRadialGradient body(QPointF(20, 26), 11);
    body.setColorAt(0, pal.green.lighter(130));
    body.setColorAt(1, pal.green.darker(130));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(QPointF(21, 28), 9.5, 7);
    QPainterPath wing;
    wing.moveTo(14, 25);
    wing.quadTo(21, 20, 27, 27);
    wing.quadTo(20, 32, 14, 25);
    p.setBrush(pal.red);
    p.drawPath(wing);
    QPainterPath breast;
    breast.moveTo(26, 22);
    breast.quadTo(32, 28, 25, 35);
    breast.quadTo(28, 28, 24, 23);
    p.setBrush(pal.orange);
    p.drawPath(breast);
    p.setPen(QPen(pal.green.darker(120), 2.8, Qt::SolidLine, Qt::RoundCap));
    // The head disc drawn next covers the upper end of the neck.
    p.drawLine(QPointF(25, 23), QPointF(27.5, 16)); // neck
    disc(p, {28, 14}, 4.4, pal.red);
    QPainterPath beak;
    beak.moveTo(31.5, 12.6);
    beak.lineTo(37, 14.6);
    // The outline is left open; filling a path closes it, and there is no pen to show the missing
    // side.
    beak.lineTo(31.5, 15.8);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.gold.darker(110));
    p.drawPath(beak);
    disc(p, {29, 13.4}, 1.1, pal.black);
    p.setPen(QPen(pal.gold, 1.1, Qt::SolidLine, Qt::RoundCap)); // crest
    p.drawLine(QPointF(26.5, 10.5), QPointF(25, 5.5));
    p.drawLine(QPointF(28, 10), QPointF(28.5, 5));
    disc(p, {25, 5.5}, 1.1, pal.blue);
    disc(p, {28.5, 5}, 1.1, pal.blue);
}

void drawBamboos(QPainter& p, int n, const TilePalette& pal)
{
    const QColor g = pal.green, b = pal.blue.lighter(110), r = pal.red;
    // A blue-green made by averaging the channels of the green and the lightened blue, used to set
    // some sticks apart from their neighbours.
    const QColor gb = QColor((g.red() + b.red()) / 2, (g.green() + b.green()) / 2, (g.blue() + b.blue()) / 2);
    switch (n) {
    case 1: drawBird(p, pal); break;
    case 2:
        // With two rows the sticks are 19 long and centred at 14 and 36, so they span 4.5 to 23.5
        // and 26.5 to 45.5 with 3 between them.
        stick(p, {20, 14}, 19, 0, gb);
        stick(p, {20, 36}, 19, 0, g);
        break;
    case 3:
        stick(p, {20, 14}, 19, 0, gb);
        stick(p, {13, 36}, 19, 0, g);
        stick(p, {27, 36}, 19, 0, g);
        break;
    case 4:
        stick(p, {13, 14}, 19, 0, gb);
        stick(p, {27, 14}, 19, 0, g);
        stick(p, {13, 36}, 19, 0, g);
        stick(p, {27, 36}, 19, 0, gb);
        break;
    case 5:
        for (QPointF c : {QPointF(10, 14), QPointF(30, 14), QPointF(10, 36), QPointF(30, 36)})
            stick(p, c, 19, 0, g);
        // The middle stick overlaps both rows in height, so the outer ones stand at 10 and 30 to
        // leave it room.
        stick(p, {20, 25}, 19, 0, r);
        break;
    case 6:
        for (int col = 0; col < 3; ++col) {
            stick(p, {10.0 + col * 10, 14}, 19, 0, g);
            stick(p, {10.0 + col * 10, 36}, 19, 0, gb);
        }
        break;
    case 7:
        // Three rows need shorter sticks: 13 long with centres 15 apart, which leaves 2 between
        // them.
        stick(p, {20, 10}, 13, 0, r);
        for (int col = 0; col < 3; ++col) {
            stick(p, {10.0 + col * 10, 25}, 13, 0, g);
            stick(p, {10.0 + col * 10, 40}, 13, 0, gb);
        }
        break;
    case 8:
        // Two rows of four, the inner sticks leaning into an M above and a W below.
        stick(p, {7.5, 14}, 19, 0, g);
        stick(p, {32.5, 14}, 19, 0, g);
        // Positive angles turn clockwise. At 20 degrees the upper end moves right by 9.5 *
        // sin(20), about 3.2, so it goes from 15.5 to 18.7 while its mirror image comes to 21.3:
        // the pair leans together at the top.
        stick(p, {15.5, 14}, 19, 20, gb);
        stick(p, {24.5, 14}, 19, -20, gb);
        stick(p, {7.5, 36}, 19, 0, g);
        stick(p, {32.5, 36}, 19, 0, g);
        // The signs are swapped against the upper row, so this pair leans together at the bottom.
        stick(p, {15.5, 36}, 19, -20, gb);
        stick(p, {24.5, 36}, 19, 20, gb);
        break;
    default:
        // The nine, coloured by column: green, red, blue-green. Other numbers without a case end
        // here too.
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                stick(p, {10.0 + col * 10, 10.0 + row * 15}, 13, 0, col == 1 ? r : (col == 0 ? g : gb));
        break;
    }
}

// Draws five round petals, the first pointing straight up because y grows downwards, and then the
// heart over the place where they meet. The petals reach 1.05 r from the centre.
void blossom(QPainter& p, QPointF c, qreal r, const QColor& petal, const QColor& heart)
{
    p.setPen(QPen(petal.darker(130), 0.7));
    p.setBrush(petal);
    for (int i = 0; i < 5; ++i) {
        const qreal a = -M_PI / 2 + i * 2 * M_PI / 5;
        p.drawEllipse(QPointF(c.x() + r * 0.55 * std::cos(a), c.y() + r * 0.55 * std::sin(a)), r * 0.5, r * 0.5);
    }
    disc(p, c, r * 0.3, heart);
}

// Draws a pointed leaf from two curves that share their ends. The control points lie off the
// middle by bulge times the length, and a quadratic curve goes half way to its control point, so
// the full width is also bulge times the length: from (21, 15) to (21, 5) with 0.45 the leaf is 10
// long and 4.5 wide.
void leaf(QPainter& p, QPointF from, QPointF to, qreal bulge, const QColor& colour)
{
    const QPointF mid = (from + to) / 2;
    const QPointF d = to - from;
    const QPointF n(-d.y() * bulge, d.x() * bulge);
    QPainterPath path;
    path.moveTo(from);
    path.quadTo(mid + n, to);
    path.quadTo(mid - n, from);
    p.setPen(QPen(colour.darker(140), 0.6));
    p.setBrush(colour);
    p.drawPath(path);
}

// Draws flower n, 1 to 4, and its number; a number without a case gives the lotus. Stems come
// first so that the blossoms cover their ends.
void drawFlower(QPainter& p, int n, const TilePalette& pal)
{
    const QColor brown = pal.orange.darker(220);
    switch (n) {
    case 1: // plum blossom on a branch
        p.setPen(QPen(brown, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(5, 47), QPointF(14, 34), QPointF(22, 26), QPointF(35, 10)}));
        p.setPen(QPen(brown, 1.4, Qt::SolidLine, Qt::RoundCap));
        // Both twigs start at corners of the main branch, (14, 34) and (22, 26), so they look
        // grown from it.
        p.drawLine(QPointF(14, 34), QPointF(30, 38));
        p.drawLine(QPointF(22, 26), QPointF(16, 14));
        blossom(p, {16, 14}, 8, pal.pink, pal.gold);
        blossom(p, {30, 37}, 8, pal.pink, pal.gold);
        blossom(p, {25, 23}, 7, pal.pink.lighter(110), pal.red);
        disc(p, {35, 10}, 2, pal.pink.darker(115));
        break;
    case 2: // orchid
        leaf(p, {20, 47}, {4, 20}, 0.12, pal.green);
        leaf(p, {20, 47}, {36, 24}, 0.12, pal.green);
        leaf(p, {20, 47}, {28, 34}, 0.2, pal.green.darker(115));
        p.setPen(QPen(pal.green.darker(130), 1.2));
        p.drawLine(QPointF(20, 46), QPointF(20, 18));
        for (int i = 0; i < 3; ++i) {
            // Three petals fan out around straight up, 1.1 radians or about 63 degrees apart.
            const qreal a = -M_PI / 2 + (i - 1) * 1.1;
            leaf(p, {20, 16}, {20 + 10 * std::cos(a), 16 + 10 * std::sin(a)}, 0.35, pal.purple);
        }
        leaf(p, {20, 16}, {13, 23}, 0.3, pal.purple.lighter(120));
        leaf(p, {20, 16}, {27, 23}, 0.3, pal.purple.lighter(120));
        disc(p, {20, 16}, 2, pal.gold);
        break;
    case 3: { // chrysanthemum
        p.setPen(QPen(pal.green.darker(120), 1.6));
        p.drawLine(QPointF(20, 30), QPointF(21, 47));
        leaf(p, {21, 40}, {9, 35}, 0.3, pal.green);
        leaf(p, {21, 43}, {33, 37}, 0.3, pal.green);
        // The long outer petals go first, so the short ring lies on top of them. Its turn of 0.2
        // radians keeps the two rings from starting in line.
        for (int ring = 0; ring < 2; ++ring) {
            const int petals = ring == 0 ? 16 : 10;
            const qreal len = ring == 0 ? 12 : 7;
            for (int i = 0; i < petals; ++i) {
                const qreal a = i * 2 * M_PI / petals + ring * 0.2;
                leaf(p, {20, 20}, {20 + len * std::cos(a), 20 + len * std::sin(a)}, 0.18,
                     ring == 0 ? pal.gold : pal.orange);
            }
        }
        disc(p, {20, 20}, 2.5, pal.orange.darker(130));
        break;
    }
    default: { // lotus on its pad
        p.setPen(Qt::NoPen);
        p.setBrush(pal.green);
        // Angles are in sixteenths of a degree, counter-clockwise from the right. Starting at 110
        // and sweeping 320 ends at 70, which leaves a notch of 40 degrees at the back of the pad.
        p.drawPie(QRectF(5, 34, 30, 12), 110 * 16, 320 * 16);
        for (int i = -2; i <= 2; ++i) {
            // The tips drop by 4.5 for each step away from the middle: (20, 15), then y = 19.5 and
            // y = 24 at the sides.
            const QPointF tip(20 + i * 6.5, 15 + std::abs(i) * 4.5);
            leaf(p, {20, 36}, tip, 0.28, i == 0 ? pal.pink.lighter(108) : pal.pink);
        }
        leaf(p, {20, 36}, {20, 24}, 0.4, pal.pink.lighter(120));
        disc(p, {20, 33}, 2.4, pal.gold);
        break;
    }
    }
    // The number comes after the picture so that nothing paints over it.
    cornerText(p, QString::number(n), pal.red);
}

// Draws season n, 1 to 4, and its number; a number without a case gives winter. The cases set
// their own pen and brush, since the helpers leave theirs behind.
void drawSeason(QPainter& p, int n, const TilePalette& pal)
{
    switch (n) {
    case 1: { // spring: a sprout with buds
        p.setPen(Qt::NoPen);
        p.setBrush(pal.orange.darker(200));
        // The chord from 0 to 180 degrees is the upper half of the ellipse: a mound with its top
        // at 40 and its flat side at 47. The stem starts at 42, inside it.
        p.drawChord(QRectF(4, 40, 32, 14), 0, 180 * 16);
        p.setPen(QPen(pal.green.darker(110), 1.8, Qt::SolidLine, Qt::RoundCap));
        QPainterPath stem;
        stem.moveTo(20, 42);
        stem.cubicTo(18, 34, 24, 26, 21, 14);
        // The brush still holds the colour of the soil and would fill the bend of the stem.
        p.setBrush(Qt::NoBrush);
        p.drawPath(stem);
        leaf(p, {20, 36}, {7, 27}, 0.3, pal.green);
        leaf(p, {21, 30}, {34, 22}, 0.3, pal.green.lighter(115));
        leaf(p, {21, 15}, {21, 5}, 0.45, pal.pink);
        leaf(p, {21, 15}, {15, 8}, 0.35, pal.pink.darker(110));
        leaf(p, {21, 15}, {27, 8}, 0.35, pal.pink.darker(110));
        break;
    }
    case 2: { // summer: the sun over the sea
        p.setPen(QPen(pal.orange, 1.6, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 12; ++i) {
            const qreal a = i * M_PI / 6;
            // The rays run from 10 to 15 off the centre and the disc has a radius of 8, so a
            // narrow ring of the face shows between them.
            p.drawLine(QPointF(20 + 10 * std::cos(a), 20 + 10 * std::sin(a)),
                       QPointF(20 + 15 * std::cos(a), 20 + 15 * std::sin(a)));
        }
        QRadialGradient sun(QPointF(18, 18), 9);
        sun.setColorAt(0, pal.gold.lighter(130));
        sun.setColorAt(1, pal.orange);
        p.setPen(Qt::NoPen);
        p.setBrush(sun);
        p.drawEllipse(QPointF(20, 20), 8, 8);
        p.setPen(QPen(pal.blue, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        for (int row = 0; row < 2; ++row) {
            QPainterPath wave;
            const qreal y = 39 + row * 5;
            wave.moveTo(4, y);
            // Four arcs of 8 take the wave from x = 4 to 36. The control point is 3.5 up, so a
            // crest rises half of that, 1.75.
            for (int k = 0; k < 4; ++k)
                wave.quadTo(8 + k * 8, y - 3.5, 12 + k * 8, y);
            p.drawPath(wave);
        }
        break;
    }
    case 3: { // autumn: a maple leaf
        QPainterPath m;
        // The outline runs clockwise from the tip and is symmetric about x = 20: a point at x has
        // a partner at 40 - x, such as (23, 14) and (17, 14). Move points in pairs to keep the
        // leaf even.
        const QPointF pts[] = {{20, 6},  {23, 14}, {30, 10}, {28, 19}, {36, 19}, {31, 25}, {35, 29}, {25, 30}, {21, 36},
                               {19, 36}, {15, 30}, {5, 29},  {9, 25},  {4, 19},  {12, 19}, {10, 10}, {17, 14}};
        m.moveTo(pts[0]);
        for (const QPointF& pt : pts)
            m.lineTo(pt);
        m.closeSubpath();
        // The gradient spans the leaf exactly, from its tip at 6 to its lower edge at 36.
        QLinearGradient grad(0, 6, 0, 36);
        grad.setColorAt(0, pal.red);
        grad.setColorAt(1, pal.orange);
        p.setPen(QPen(pal.red.darker(140), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(grad);
        p.drawPath(m);
        p.setPen(QPen(pal.red.darker(150), 1.3, Qt::SolidLine, Qt::RoundCap));
        // The middle vein runs on past the blade to 45 and so forms the stalk as well.
        p.drawLine(QPointF(20, 12), QPointF(20, 45));
        p.drawLine(QPointF(20, 27), QPointF(29, 18));
        p.drawLine(QPointF(20, 27), QPointF(11, 18));
        break;
    }
    default: { // winter: a snowflake over a snowy hill
        p.setPen(QPen(pal.blue, 1.8, Qt::SolidLine, Qt::RoundCap));
        const QPointF c(20, 21);
        for (int i = 0; i < 6; ++i) {
            // The six arms are 60 degrees apart, starting straight down. They reach from y = 8 to
            // 34 and stay clear of the hill, whose top is at 40.
            const qreal a = i * M_PI / 3 + M_PI / 2;
            const QPointF dir(std::cos(a), std::sin(a));
            p.drawLine(c, c + dir * 13);
            for (qreal at : {6.0, 10.0}) {
                const QPointF base = c + dir * at;
                for (int s : {-1, 1}) {
                    const qreal b = a + s * 0.8;
                    // Side twigs turn 0.8 radians, about 46 degrees, away from the arm and point
                    // outwards, 4 long at the inner place and 3 at the outer. Comparing at with
                    // 6.0 is exact, since it is a copy of that same literal.
                    p.drawLine(base, base + QPointF(std::cos(b), std::sin(b)) * (at == 6.0 ? 4.0 : 3.0));
                }
            }
        }
        disc(p, c, 2.2, pal.blue.lighter(130));
        p.setPen(QPen(pal.blue.lighter(150), 1.4));
        p.setBrush(pal.faceTop.lighter(104));
        p.drawChord(QRectF(2, 40, 36, 16), 0, 180 * 16);
        break;
    }
    }
    // Seasons carry a blue number and flowers a red one, so the two sets of 1 to 4 can be told
    // apart.
    cornerText(p, QString::number(n), pal.blue);
}

} // namespace

// Picks the drawing for a face numbered 1 to 42 and turns it into the number within its suit: 23
// becomes 23 - 18, the five of dots. Numbers above 42 draw nothing. Pen, brush, font and render
// hint stay changed, so a caller that needs its own has to save them.
void drawFaceArt(QPainter& p, int face, const TilePalette& pal)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    // Later branches test just the upper end of their range and rely on the ones before, so their
    // order matters.
    if (face >= 1 && face <= 9) {
        // The numeral's box begins at x = 12, just right of the corner mark, which ends at 11, and
        // it ends at y = 17, above the character's box at 22.
        drawGlyph(p, numeralGlyph(face), QRectF(12, 4, 23, 13), 2.5, pal.black);
        drawGlyph(p, kCrak, QRectF(8, 22, 24, 23), 2.1, pal.red);
        cornerText(p, QString::number(face), pal.red);
    } else if (face <= 18) {
        drawBamboos(p, face - 9, pal);
    } else if (face <= 27) {
        drawDots(p, face - 18, pal);
    } else if (face <= 31) {
        drawFlower(p, face - 27, pal);
    } else if (face <= 35) {
        drawSeason(p, face - 31, pal);
    } else if (face == 36) {
        drawGlyph(p, kRedDragon, QRectF(7, 6, 26, 38), 3.6, pal.red);
    } else if (face == 37) {
        // This glyph has twice as many strokes as the red dragon, and the thinner pen keeps them
        // from running together.
        drawGlyph(p, kGreenDragon, QRectF(6, 7, 28, 36), 2.4, pal.green);
    } else if (face == 38) {
        // The white dragon: an empty frame.
        p.setPen(QPen(pal.blue, 2.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(7, 7, 26, 36));
        p.setPen(QPen(pal.blue, 1.2));
        // The inner frame lies 3.5 inside the outer one on each side, so both are centred on (20,
        // 25).
        p.drawRect(QRectF(10.5, 10.5, 19, 29));
    } else if (face <= 42) {
        static const char* letters[] = {"E", "S", "W", "N"};
        // Faces 39 to 42 become 0 to 3, the index shared by the glyphs and the letters, so both
        // lists have to stay in the order east, south, west, north. The box starts at y = 12,
        // where the corner mark ends.
        drawGlyph(p, windGlyph(face - 39), QRectF(9, 12, 24, 32), 2.5, pal.black);
        cornerText(p, QString::fromLatin1(letters[face - 39]), pal.red);
    }
}

} // namespace tdata
