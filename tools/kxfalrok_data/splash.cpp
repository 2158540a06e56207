// Draws the title screen: space with a nebula, stars and planets, a 3D board with blocks, the title.
#include "splash.h"

#include "palette.h"
#include "quantise.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kxdata {
namespace {

// A small fixed generator, so the picture is the same on every build and every library.
class Rng {
public:
    // The seed must not be zero: the shifts and xors in next() would then return zero for ever.
    explicit Rng(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Keeps the low 24 bits and divides by 2^24, so the result can be 0 but stays below 1.
    double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint32_t state_;
};

// Returns a palette entry as a QColor, so most of the picture is mixed from colours that quantise
// can hit. The index must lie in 0..255; alpha 255 is opaque.
QColor entry(int index, int alpha = 255)
{
    const Rgb c = game_palette()[index];
    return QColor(c.r, c.g, c.b, alpha);
}

void draw_sky(QPainter& p)
{
    QLinearGradient sky(0, 0, 0, kSplashHeight);
    sky.setColorAt(0.0, QColor(8, 10, 34));
    sky.setColorAt(0.6, QColor(4, 5, 20));
    sky.setColorAt(1.0, QColor(2, 2, 8));
    p.fillRect(0, 0, kSplashWidth, kSplashHeight, sky);

    // The nebula: soft clouds of violet and blue drifting across the upper half.
    Rng rng(0x4E42554Cu);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 26; ++i) {
        // Separate declarators draw in the order x, y, r. Every draw moves the generator on, so
        // adding, dropping or reordering one changes all the clouds that follow.
        const double x = rng.range(120, 620), y = rng.range(10, 260), r = rng.range(40, 120);
        QRadialGradient cloud(x, y, r);
        // Picks one of nebula steps 2 to 9, entries 188..195, leaving out the darkest two and the
        // lightest six.
        const int tone = PAL_NEBULA + 2 + static_cast<int>(rng.next() % 8);
        cloud.setColorAt(0.0, entry(tone, 46));
        // The rim has the same tone at alpha 0, so a cloud fades in strength without shifting in
        // hue.
        cloud.setColorAt(1.0, entry(tone, 0));
        p.setBrush(cloud);
        p.drawEllipse(QPointF(x, y), r, r);
    }
}

void draw_stars(QPainter& p)
{
    Rng rng(0x53544152u);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 420; ++i) {
        const double x = rng.range(0, kSplashWidth), y = rng.range(0, kSplashHeight);
        // Takes one of the first four glow tints, pale blue to pale yellow; the fire colours start
        // at the fifth.
        const int tint = PAL_GLOW + static_cast<int>(rng.next() % 4);
        const int alpha = 60 + static_cast<int>(rng.next() % 196);
        p.setBrush(entry(tint, alpha));
        // Antialiasing is first switched on in draw_planets, so these squares cover whole pixels
        // instead of smearing over neighbours.
        p.drawRect(QRectF(x, y, 1, 1));
    }
    // A few bright stars with a halo and four spikes.
    for (int i = 0; i < 16; ++i) {
        const double x = rng.range(10, kSplashWidth - 10), y = rng.range(8, 250), r = rng.range(3, 7);
        const QColor c = entry(PAL_GLOW + static_cast<int>(rng.next() % 3));
        QRadialGradient halo(x, y, r);
        halo.setColorAt(0.0, c);
        halo.setColorAt(0.3, QColor(c.red(), c.green(), c.blue(), 120));
        halo.setColorAt(1.0, QColor(c.red(), c.green(), c.blue(), 0));
        p.setBrush(halo);
        p.drawEllipse(QPointF(x, y), r, r);
        QLinearGradient spike(x - 3 * r, y, x + 3 * r, y);
        spike.setColorAt(0.0, QColor(c.red(), c.green(), c.blue(), 0));
        spike.setColorAt(0.5, QColor(c.red(), c.green(), c.blue(), 200));
        spike.setColorAt(1.0, QColor(c.red(), c.green(), c.blue(), 0));
        p.setBrush(spike);
        p.drawRect(QRectF(x - 3 * r, y - 0.5, 6 * r, 1));
        QLinearGradient spike_v(x, y - 3 * r, x, y + 3 * r);
        // Both spikes share the same stops, transparent at the tips and strongest in the middle;
        // only the direction of the gradient differs.
        spike_v.setStops(spike.stops());
        p.setBrush(spike_v);
        p.drawRect(QRectF(x - 0.5, y - 3 * r, 1, 6 * r));
    }
}

// A lit sphere: a radial gradient from the lit side, bands, then the night side.
void draw_planet(QPainter& p, QPointF centre, double radius, int ramp, int ramp_length, int band_ramp, Rng& rng)
{
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    p.save();
    // The bands drawn below are wider than the planet, and this clip is what trims them to the
    // disc.
    p.setClipPath(disc);
    p.setPen(Qt::NoPen);
    // Screen y grows downward, so the lit side is the upper right. The far rim lies about 0.64 + 1
    // = 1.64 radii from this point, just past the body gradient's 1.6, and so takes the darkest
    // step.
    const QPointF light = centre + QPointF(radius * 0.45, -radius * 0.45);
    QRadialGradient body(light, radius * 1.6);
    body.setColorAt(0.0, entry(ramp + ramp_length - 1));
    // With a ramp of 12 the stops use steps 11, 8, 4 and 0; with 24 they use 23, 16, 8 and 0.
    body.setColorAt(0.35, entry(ramp + ramp_length * 2 / 3));
    body.setColorAt(0.8, entry(ramp + ramp_length / 3));
    body.setColorAt(1.0, entry(ramp));
    p.setBrush(body);
    p.drawEllipse(centre, radius, radius);
    // Cloud bands across the face, slightly tilted.
    p.translate(centre);
    p.rotate(-14);
    for (int i = 0; i < 9; ++i) {
        const double y = rng.range(-radius, radius), h = rng.range(radius * 0.03, radius * 0.12);
        // band_ramp needs at least ramp_length entries after it. The small grey planet passes
        // PAL_GREY + 8 and 24, which reaches 18..41 and ends exactly on the last grey.
        p.setBrush(entry(band_ramp + static_cast<int>(rng.next() % ramp_length), 60));
        p.drawRect(QRectF(-radius * 1.2, y, radius * 2.4, h));
    }
    // Drops the shift and tilt so that centre and light mean picture coordinates again. This
    // clears the whole transform, so callers must pass a painter that has none of its own.
    p.resetTransform();
    // The night side.
    QRadialGradient night(light, radius * 2.0);
    night.setColorAt(0.45, QColor(0, 0, 0, 0));
    night.setColorAt(0.85, QColor(0, 0, 8, 170));
    night.setColorAt(1.0, QColor(0, 0, 8, 235));
    p.setBrush(night);
    p.drawEllipse(centre, radius, radius);
    p.restore();
    // A thin lit rim of atmosphere.
    QPen rim(entry(ramp + ramp_length - 2, 90), 1.5);
    p.setPen(rim);
    p.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock: this one runs
    // from -30 to 120 degrees, centred on 45, the lit side. It comes after restore() so the clip
    // doesn't cut off the pen's outer half.
    p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), -30 * 16, 150 * 16);
}

// Draws one half of a tilted ring. Calling it with front false, then drawing the planet, then
// calling it with front true makes the ring pass behind and before the disc.
void draw_ring(QPainter& p, QPointF centre, double radius, bool front)
{
    p.save();
    p.translate(centre);
    p.rotate(-20);
    QPainterPath half;
    // The clip is set in the tilted coordinates, so it splits the ring along its own long axis.
    // Three radii are enough, as the widest ellipse reaches 1.81.
    half.addRect(QRectF(-radius * 3, front ? 0 : -radius * 3, radius * 6, radius * 3));
    p.setClipPath(half);
    p.setBrush(Qt::NoBrush);
    const int tones[] = {PAL_SAND + 9, PAL_SAND + 7, PAL_SAND + 10, PAL_SAND + 6};
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(entry(tones[i], 170), 2.2));
        const double r = radius * (1.45 + 0.12 * i);
        p.drawEllipse(QPointF(0, 0), r, r * 0.28);
    }
    p.restore();
}

void draw_planets(QPainter& p)
{
    // One generator serves all three planets in turn, so changing how many numbers one of them
    // draws alters the bands of those after it.
    Rng rng(0x504C4E54u);
    p.setRenderHint(QPainter::Antialiasing);
    draw_planet(p, QPointF(70, 330), 150, PAL_RUST, PAL_PLANET_RAMP, PAL_SAND, rng);
    const QPointF ringed(560, 92);
    draw_ring(p, ringed, 34, false);
    draw_planet(p, ringed, 34, PAL_OCEAN, PAL_PLANET_RAMP, PAL_OCEAN, rng);
    draw_ring(p, ringed, 34, true);
    draw_planet(p, QPointF(486, 46), 9, PAL_GREY + 4, 24, PAL_GREY + 8, rng);
}

// --- The board in perspective -------------------------------------------------------------------

struct Vec {
    double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The vector must not be zero, as its length is a divisor.
Vec unit(Vec a) { return a * (1.0 / std::sqrt(dot(a, a))); }

class Camera {
public:
    // Builds three perpendicular unit axes from the view direction. Looking along +z gives right =
    // +x and up = +y. The view must not be straight up or down, or the cross product with the
    // vertical is zero.
    Camera(Vec eye, Vec target, double focal, QPointF centre) : eye_(eye), focal_(focal), centre_(centre)
    {
        forward_ = unit(target - eye);
        right_ = unit(cross(Vec{0, 1, 0}, forward_));
        up_ = cross(forward_, right_);
    }
    // Divides by the depth along the view direction, so points must lie in front of the eye. With
    // a focal length of 420, one unit sideways at depth 28 is 15 pixels. The vertical part is
    // subtracted because screen y grows downward.
    QPointF project(Vec p) const
    {
        const Vec d = p - eye_;
        const double z = dot(d, forward_);
        return {centre_.x() + focal_ * dot(d, right_) / z, centre_.y() - focal_ * dot(d, up_) / z};
    }
    Vec eye() const { return eye_; }

private:
    Vec eye_, forward_, right_, up_;
    double focal_;
    QPointF centre_;
};

// Board cells as the game counts them: 15 rows from the top, 12 columns, walls at 0 and 11, floor row 14.
constexpr int kRows = 15, kCols = 12;
// Values 0..6 are piece colours, passed straight to pal_piece; the named values stay outside that
// range.
enum Cell : int { EMPTY = -1, WALL = 100, BOMB = 101 };

// World position of a cell corner: x across, y up, z toward the viewer (the board's back is z = 0).
Vec corner(double col, double row_from_top, double depth) { return {col - 6.0, 7.5 - row_from_top, -depth}; }

// Returns the fixed scene as b[row][column]. The order matters: cells are emptied first, then the
// walls, floor, stack and falling piece are written over them.
std::array<std::array<int, kCols>, kRows> board_cells()
{
    std::array<std::array<int, kCols>, kRows> b;
    for (auto& row : b)
        row.fill(EMPTY);
    for (int r = 0; r < kRows; ++r)
        b[r][0] = b[r][kCols - 1] = WALL;
    b[kRows - 1].fill(WALL);
    // The stack: piece colours 0..6 by the shapes that made it, a hole or two in each row.
    const char* stack[] = {
        "..........", // row 7
        "..........",
        "......2...", // row 9
        "1....2223.", "11.4.55333", "61444.5500", "6660..0000",
    };
    // The seven strings fill rows 7..13 and the ten columns between the walls: the first character
    // of the fourth string lands in b[10][1]. Digits must stay in 0..6 to select a piece ramp.
    for (int i = 0; i < 7; ++i)
        for (int c = 0; c < 10; ++c)
            if (stack[i][c] != '.')
                b[7 + i][c + 1] = stack[i][c] - '0';
    // The falling piece: a T two rows above the stack.
    b[3][4] = b[3][5] = b[3][6] = b[4][5] = 6;
    return b;
}

// A block face waiting to be sorted and painted. The corners run around the outline, so 0 and 2
// are opposite: draw_board averages them for the centre, and draw_face runs the sheen between
// them.
struct Face {
    std::array<Vec, 4> corners;
    Vec normal;
    int cell;
    int side; // 0 front, 1 top, 2 bottom, 3 left, 4 right
    // Squared distance from the eye to the face's centre; used only for ordering.
    double distance;
};

// Shades by moving along the cell's own ramp, so a block keeps its hue. A piece starts at step 10:
// its top is 13 and that top's outline 13 - 6 = 7. A wall starts at 7, and its right side's
// outline, 7 - 4 - 6 = -3, is clamped to 0.
QColor face_colour(int cell, int side, int step_shift)
{
    int base;
    if (cell == WALL)
        base = PAL_STEEL + 7;
    else
        base = pal_piece(cell, PAL_RAMP_FULL - 1);
    // Indexed by Face::side, so both must keep the same numbering.
    const int shift[] = {0, 3, -5, -3, -4};
    const int ramp_first = cell == WALL ? PAL_STEEL : pal_piece(cell, 0);
    const int step = std::clamp(base - ramp_first + shift[side] + step_shift, 0, PAL_RAMP - 1);
    return entry(ramp_first + step);
}

void draw_face(QPainter& p, const Camera& cam, const Face& f)
{
    QPolygonF quad;
    for (const Vec& v : f.corners)
        quad << cam.project(v);
    p.setPen(QPen(face_colour(f.cell, f.side, -6), 0.8));
    p.setBrush(face_colour(f.cell, f.side, 0));
    p.drawPolygon(quad);
    // Only front faces get the bevel; the others are finished as flat quads.
    if (f.side != 0)
        return;
    // A bevelled front: an inset square lit from the top left.
    const QPointF mid = (quad[0] + quad[1] + quad[2] + quad[3]) / 4.0;
    QPolygonF inset;
    // Pulls each projected corner towards the middle, leaving 26 percent of that distance as the
    // bevel's border.
    for (const QPointF& q : quad)
        inset << mid + (q - mid) * 0.74;
    QLinearGradient sheen(inset[0], inset[2]);
    sheen.setColorAt(0.0, face_colour(f.cell, 0, 4));
    sheen.setColorAt(0.55, face_colour(f.cell, 0, 1));
    sheen.setColorAt(1.0, face_colour(f.cell, 0, -1));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawPolygon(inset);
}

void draw_board(QPainter& p)
{
    // The eye stands left of, above and in front of the board. It is about 28 units from the
    // target, so a cell there is some 15 pixels wide.
    const Camera cam({-7.5, 9.0, -25.0}, {0.6, -0.8, 0.0}, 420.0, QPointF(kSplashWidth * 0.5 + 40, 258));
    const auto cells = board_cells();

    // The floor under the board: tiles fading out toward the viewer.
    p.setRenderHint(QPainter::Antialiasing);
    for (int z = 0; z < 7; ++z) {
        for (int x = -3; x < kCols + 3; ++x) {
            // Height of the floor row's lower edge: 7.5 - 15 = -7.5.
            const double y = 7.5 - kRows;
            QPolygonF tile;
            tile << cam.project({x - 6.0, y, -z * 1.0}) << cam.project({x - 5.0, y, -z * 1.0})
                 << cam.project({x - 5.0, y, -z - 1.0}) << cam.project({x - 6.0, y, -z - 1.0});
            // At column 6 the alpha falls from 200 in the back row to 32 in the front one; far
            // corners would go below zero, hence the max.
            const int alpha = std::max(0, 200 - z * 28 - std::abs(x - 6) * 14);
            p.setPen(QPen(entry(PAL_NEBULA + 6, alpha / 2), 0.8));
            // For negative x the remainder can be -1, which still counts as true, so the chequer
            // pattern carries on to the left.
            p.setBrush(entry((x + z) % 2 ? PAL_STEEL + 2 : PAL_STEEL + 1, alpha));
            p.drawPolygon(tile);
        }
    }

    // The board's back: a dark pane with the cell grid.
    QPolygonF back;
    // Covers only the playing area, columns 1..10 and rows 0..13; walls and floor are drawn as
    // blocks.
    back << cam.project(corner(1, 0, 0)) << cam.project(corner(11, 0, 0)) << cam.project(corner(11, 14, 0))
         << cam.project(corner(1, 14, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(entry(PAL_NEBULA + 1, 200));
    p.drawPolygon(back);
    p.setPen(QPen(entry(PAL_NEBULA + 5, 150), 0.8));
    for (int c = 1; c <= 11; ++c)
        p.drawLine(cam.project(corner(c, 0, 0)), cam.project(corner(c, 14, 0)));
    for (int r = 0; r <= 14; ++r)
        p.drawLine(cam.project(corner(1, r, 0)), cam.project(corner(11, r, 0)));

    // Every visible face of every block, far to near; faces between two blocks never show.
    std::vector<Face> faces;
    // Cells outside the board count as empty, so the outer sides of walls and floor are not
    // treated as covered.
    auto filled = [&](int r, int c) {
        return r >= 0 && r < kRows && c >= 0 && c < kCols && cells[r][c] != EMPTY && cells[r][c] != BOMB;
    };
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            const int cell = cells[r][c];
            if (cell == EMPTY || cell == BOMB)
                continue;
            const double x0 = c, x1 = c + 1, t = r, b = r + 1;
            // The order matches Face::side and the covered array below, as one index s serves all
            // three. Back faces are not listed.
            const Face candidates[] = {
                {{corner(x0, t, 1), corner(x1, t, 1), corner(x1, b, 1), corner(x0, b, 1)}, {0, 0, -1}, cell, 0, 0},
                {{corner(x0, t, 0), corner(x1, t, 0), corner(x1, t, 1), corner(x0, t, 1)}, {0, 1, 0}, cell, 1, 0},
                {{corner(x0, b, 1), corner(x1, b, 1), corner(x1, b, 0), corner(x0, b, 0)}, {0, -1, 0}, cell, 2, 0},
                {{corner(x0, t, 0), corner(x0, t, 1), corner(x0, b, 1), corner(x0, b, 0)}, {-1, 0, 0}, cell, 3, 0},
                {{corner(x1, t, 1), corner(x1, t, 0), corner(x1, b, 0), corner(x1, b, 1)}, {1, 0, 0}, cell, 4, 0},
            };
            // The front is never covered, because the board is one cell deep.
            const bool covered[] = {false, filled(r - 1, c), filled(r + 1, c), filled(r, c - 1), filled(r, c + 1)};
            for (int s = 0; s < 5; ++s) {
                if (covered[s])
                    continue;
                Face f = candidates[s];
                const Vec centre = (f.corners[0] + f.corners[2]) * 0.5;
                // Drops faces turned away from the eye. With the eye at x = -7.5 and y = 9, beyond
                // the board's left and top edges, only front, top and left faces remain; another
                // eye position may need the others.
                if (dot(f.normal, cam.eye() - centre) <= 0)
                    continue;
                const Vec d = centre - cam.eye();
                f.distance = dot(d, d);
                faces.push_back(f);
            }
        }
    }
    // Nearer faces must be painted last to hide farther ones. The stable sort keeps faces at equal
    // distance in scan order, so the result does not depend on the library's sort.
    std::stable_sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.distance > b.distance; });
    // Antialiased edges would mix in whatever lies beneath along the seams between neighbouring
    // faces.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Face& f : faces)
        draw_face(p, cam, f);
    p.setRenderHint(QPainter::Antialiasing);

    // A bomb falling in the next column, its fuse alight.
    const QPointF bomb = cam.project(corner(8.5, 5.5, 0.5));
    const QPointF edge = cam.project(corner(9.0, 5.5, 0.5));
    // Half a cell's projected width, slightly reduced, so the bomb keeps its fit if the camera
    // changes.
    const double radius = std::abs(edge.x() - bomb.x()) * 0.95;
    QRadialGradient shell(bomb + QPointF(-radius * 0.35, -radius * 0.4), radius * 1.3);
    shell.setColorAt(0.0, entry(PAL_GREY + 20));
    shell.setColorAt(0.3, entry(PAL_GREY + 7));
    shell.setColorAt(1.0, entry(PAL_GREY));
    p.setPen(QPen(entry(PAL_GREY + 1), 1.0));
    p.setBrush(shell);
    p.drawEllipse(bomb, radius, radius);
    p.setPen(QPen(entry(PAL_GOLD + 6), 2.0));
    const QPointF fuse_start = bomb + QPointF(radius * 0.45, -radius * 0.8);
    QPainterPath fuse(fuse_start);
    fuse.quadTo(fuse_start + QPointF(radius * 0.6, -radius * 0.5), fuse_start + QPointF(radius * 0.3, -radius * 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(fuse);
    // Must equal the end point of the fuse curve above, or the flame comes loose from the fuse.
    const QPointF spark = fuse_start + QPointF(radius * 0.3, -radius * 1.0);
    QRadialGradient flame(spark, radius * 0.7);
    flame.setColorAt(0.0, entry(PAL_GLOW + 2));
    flame.setColorAt(0.4, entry(PAL_GLOW + 4, 220));
    flame.setColorAt(1.0, entry(PAL_GLOW + 6, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(flame);
    p.drawEllipse(spark, radius * 0.7, radius * 0.7);
}

// --- Title and tagline --------------------------------------------------------------------------

const char* tagline(const std::string& language)
{
    if (language == "fre")
        return "Des blocs qui tombent en trois dimensions";
    if (language == "spa")
        return "Bloques que caen en tres dimensiones";
    return "Falling blocks in three dimensions";
}

void draw_title(QPainter& p, const std::string& language)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Qt substitutes another font if this one is not installed, which changes the lettering; the
    // title is still centred, as its position comes from the measured outline.
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(70);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    QPainterPath title;
    title.addText(0, 0, font, "KXFALROK");
    const QRectF box = title.boundingRect();
    // Centres the measured outline, then moves it 6 pixels left to balance the extrusion, which
    // reaches 9 * 0.55, about 5 pixels, to the right. The baseline sits at y = 84.
    title.translate((kSplashWidth - box.width()) / 2 - box.left() - 6, 84);

    // A violet glow behind, then the letters extruded down and to the right, then the lit face.
    for (int w = 14; w >= 4; w -= 5) {
        p.setPen(QPen(entry(PAL_NEBULA + 8, 40), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(title);
    }
    p.setPen(Qt::NoPen);
    // Goes from the deepest copy to the nearest, so each covers the one behind; the gold rises
    // from step 1 at i = 9 to step 5 at i = 1.
    for (int i = 9; i >= 1; --i) {
        p.setBrush(entry(PAL_GOLD + 1 + (9 - i) / 2));
        p.drawPath(title.translated(i * 0.55, i * 0.9));
    }
    paint_gold_face(p, title, 1.2);

    QFont small("DejaVu Sans");
    small.setPixelSize(15);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    p.setFont(small);
    const QRectF line(0, 100, kSplashWidth, 22);
    // The dark copy, one pixel down and right, goes first as a shadow for the light text.
    p.setPen(entry(PAL_NEBULA + 1));
    p.drawText(line.translated(1, 1), Qt::AlignHCenter | Qt::AlignVCenter, QString::fromUtf8(tagline(language)));
    p.setPen(entry(PAL_GLOW + 1));
    p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromUtf8(tagline(language)));
}

// A dark band along the bottom for the loading text the game writes over the picture.
void draw_text_band(QPainter& p)
{
    QLinearGradient band(0, kSplashHeight - 40, 0, kSplashHeight);
    band.setColorAt(0.0, QColor(0, 0, 0, 0));
    band.setColorAt(0.5, QColor(2, 2, 10, 190));
    band.setColorAt(1.0, QColor(2, 2, 10, 230));
    p.fillRect(0, kSplashHeight - 40, kSplashWidth, 40, band);
}

} // namespace

// Fills a path with gold shaded over its own height, so letters of any size get the full range. It
// leaves its brush and pen set on the painter.
void paint_gold_face(QPainter& p, const QPainterPath& path, double outline)
{
    const QRectF face = path.boundingRect();
    QLinearGradient gold(0, face.top(), 0, face.bottom());
    gold.setColorAt(0.0, entry(PAL_GOLD + 15));
    // Two ramp steps pass within a tenth of the height here, against three in each 0.45 above and
    // below, which puts a visible break across the middle.
    gold.setColorAt(0.45, entry(PAL_GOLD + 12));
    gold.setColorAt(0.55, entry(PAL_GOLD + 10));
    gold.setColorAt(1.0, entry(PAL_GOLD + 7));
    p.setBrush(gold);
    p.setPen(QPen(entry(PAL_GOLD + 3), outline));
    p.drawPath(path);
}

// Paints back to front, so the order of the calls decides what covers what. A new QImage has
// undefined pixels, and draw_sky must come first because it fills the whole area.
QImage draw_splash(const std::string& language)
{
    QImage image(kSplashWidth, kSplashHeight, QImage::Format_RGB32);
    QPainter p(&image);
    draw_sky(p);
    draw_stars(p);
    draw_planets(p);
    draw_board(p);
    draw_text_band(p);
    draw_title(p, language);
    // Finishes painting while the image still exists and before it is handed to the caller.
    p.end();
    return image;
}

IndexedImage splash_picture_pixels(const std::string& language)
{
    // Limiting the search to 10..244 keeps the desktop's fixed colours and the cycled entry 245
    // out of the picture.
    return quantise(draw_splash(language), game_palette(), PAL_FIRST_ART, PAL_LAST_ART);
}

} // namespace kxdata
