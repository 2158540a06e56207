// The attract animations: frames drawn straight in palette indices, so that still parts stay the same
// bytes from frame to frame and the deltas carry only what moves.
#include "animations.h"

#include "kx_fli_writer.h"
#include "palette.h"
#include "quantise.h"
#include "record.h"
#include "splash.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kxdata {
namespace {

constexpr int W = kAttractWidth, H = kAttractHeight;

// A small fixed generator: the same frames on every build.
struct Rng {
    std::uint32_t state;
    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }
};

void put(Frame& f, int x, int y, int index)
{
    if (x >= 0 && x < W && y >= 0 && y < H)
        f[static_cast<std::size_t>(y * W + x)] = static_cast<std::uint8_t>(index);
}

void fill_rect(Frame& f, int x0, int y0, int w, int h, int index)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            put(f, x, y, index);
}

// Deep space: the nebula ramp's darkest steps in an ordered dither, brighter clouds here and there.
Frame space()
{
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    struct Cloud {
        double x, y, r, strength;
    };
    Rng rng{0x5350414Eu};
    std::vector<Cloud> clouds;
    for (int i = 0; i < 7; ++i)
        clouds.push_back({rng.unit() * W, rng.unit() * H * 0.8, 30 + rng.unit() * 60, 1.5 + rng.unit() * 2.5});
    Frame f(static_cast<std::size_t>(W * H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double level = 1.2 * (1.0 - static_cast<double>(y) / H);
            for (const Cloud& c : clouds) {
                const double d = std::hypot(x - c.x, (y - c.y) * 1.4) / c.r;
                level += c.strength * std::exp(-d * d);
            }
            const int whole = static_cast<int>(level);
            const int step = std::min(7, whole + ((level - whole) * 16 > bayer[y % 4][x % 4] ? 1 : 0));
            f[static_cast<std::size_t>(y * W + x)] = static_cast<std::uint8_t>(step == 0 ? 0 : PAL_NEBULA + step - 1);
        }
    return f;
}

// Still stars for a background that does not move: greys and the star tints.
void still_stars(Frame& f, std::uint32_t seed, int count)
{
    Rng rng{seed};
    for (int i = 0; i < count; ++i) {
        const int x = static_cast<int>(rng.next() % W), y = static_cast<int>(rng.next() % H);
        const int tone = rng.next() % 3 == 0 ? PAL_GLOW + static_cast<int>(rng.next() % 4)
                                             : PAL_GREY + 8 + static_cast<int>(rng.next() % 20);
        put(f, x, y, tone);
    }
}

// --- The title over a starfield flying past --------------------------------------------------------

struct Title {
    int width = 0, height = 0;
    std::vector<int> pixels; // -1 where the title does not cover the frame
};

// The title as the splash draws it, smaller: gold letters extruded down and to the right.
Title draw_title()
{
    QImage image(W, 80, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(46);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    QPainterPath path;
    path.addText(0, 0, font, "KXFALROK");
    const QRectF box = path.boundingRect();
    path.translate((W - box.width()) / 2 - box.left() - 3, 16 - box.top());
    auto entry = [](int i) {
        const Rgb c = game_palette()[i];
        return QColor(c.r, c.g, c.b);
    };
    p.setPen(Qt::NoPen);
    for (int i = 6; i >= 1; --i) {
        p.setBrush(entry(PAL_GOLD + 1 + (6 - i) / 2));
        p.drawPath(path.translated(i * 0.5, i * 0.8));
    }
    paint_gold_face(p, path, 1.0);
    p.end();

    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::black);
    QPainter over(&opaque);
    over.drawImage(0, 0, image);
    over.end();
    // Only the gold ramp: the letters keep one family of colours whatever lies behind them.
    const IndexedImage indexed = quantise(opaque, game_palette(), PAL_GOLD, PAL_GOLD + PAL_RAMP - 1);
    Title t;
    t.width = image.width();
    t.height = image.height();
    t.pixels.assign(static_cast<std::size_t>(t.width * t.height), -1);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            if (qAlpha(image.pixel(x, y)) >= 110)
                t.pixels[static_cast<std::size_t>(y * t.width + x)] =
                    indexed.pixels[static_cast<std::size_t>(y * t.width + x)];
    return t;
}

struct Star {
    double x, y, z;
};

} // namespace

std::vector<Frame> title_frames()
{
    constexpr int kFrames = 72;
    const Frame background = space();
    const Title title = draw_title();
    Rng rng{0x57415250u};
    std::vector<Star> stars(170);
    for (Star& s : stars)
        s = {rng.unit() * 2 - 1, rng.unit() * 2 - 1, 0.05 + rng.unit()};
    std::vector<Frame> frames;
    for (int k = 0; k < kFrames; ++k) {
        Frame f = background;
        // Stars fly toward the viewer and come back far away when they pass.
        for (Star& s : stars) {
            s.z -= 0.014;
            if (s.z <= 0.05)
                s.z += 1.0;
            const int x = static_cast<int>(W / 2 + s.x * 120 / s.z), y = static_cast<int>(H / 2 + s.y * 90 / s.z);
            const int bright = std::clamp(static_cast<int>((1.1 - s.z) * 40), 10, 31);
            put(f, x, y, PAL_GREY + bright);
            if (s.z < 0.35) { // near ones are larger, bluish, with a short trail back toward the centre
                put(f, x + 1, y, PAL_GLOW + 1);
                put(f, x, y + 1, PAL_GLOW);
                put(f, x + 1, y + 1, PAL_GREY + bright);
                const double dx = x - W / 2, dy = y - H / 2, length = std::max(1.0, std::hypot(dx, dy));
                for (int i = 2; i <= 5; ++i)
                    put(f, x - static_cast<int>(dx / length * i), y - static_cast<int>(dy / length * i),
                        PAL_GREY + bright - 3 * i);
            }
        }
        // The title comes down and settles, then a shine sweeps across it.
        const double t = std::min(1.0, k / 24.0);
        const double eased = 1 - (1 - t) * (1 - t) * (1 - t);
        const int top = static_cast<int>(-title.height + eased * (title.height + 40));
        const int shine = k >= 30 && k < 54 ? (k - 30) * 18 - 40 : -1000;
        for (int y = 0; y < title.height; ++y)
            for (int x = 0; x < title.width; ++x) {
                int v = title.pixels[static_cast<std::size_t>(y * title.width + x)];
                if (v < 0)
                    continue;
                if (std::abs(x + y / 2 - shine) < 9)
                    v = std::min(PAL_GOLD + PAL_RAMP - 1, v + 4);
                put(f, x, top + y, v);
            }
        frames.push_back(std::move(f));
    }
    return frames;
}

// --- A board of falling pieces ---------------------------------------------------------------------

namespace {

constexpr int kCell = 13, kBoardX = (W - 10 * kCell) / 2, kBoardY = 6;

// The three tones of a block (its shadowed edges, its face, its lit edges).
struct Tones {
    int dark, face, lit;
};
Tones ramp16(int first) { return {first + 4, first + PAL_RAMP_FULL - 1, first + 14}; }

// The tones of a cell code's block; false for nothing drawn.
bool block_tones(int code, Tones& t)
{
    if (code > CELL_MOVING && code < CELL_HIDDEN)
        code -= CELL_MOVING;
    if (code >= 1 && code <= 12) {
        t = ramp16(pal_piece((code - 1) % PAL_PIECE_COUNT, 0));
        return true;
    }
    switch (code) {
    case CELL_BOMB_BLOCK: t = {PAL_GREY + 2, PAL_GREY + 6, PAL_GREY + 12}; return true;
    case CELL_WEIGHT_BLOCK:
    case CELL_ANCHOR_BLOCK: t = ramp16(PAL_STEEL); return true;
    case CELL_COLUMN_FILL:
    case CELL_ROW_FILL:
    case CELL_LEVEL_FILL: t = ramp16(PAL_GOLD); return true;
    case CELL_SINGLE: t = {PAL_GREY + 10, PAL_GREY + 18, PAL_GREY + 26}; return true;
    case CELL_RISING: t = {PAL_RUST + 2, PAL_RUST + 7, PAL_RUST + 11}; return true;
    default: return false;
    }
}

void draw_block(Frame& f, int x0, int y0, const Tones& t)
{
    fill_rect(f, x0, y0, kCell - 1, kCell - 1, t.face);
    fill_rect(f, x0, y0, kCell - 1, 2, t.lit);
    fill_rect(f, x0, y0, 2, kCell - 1, t.lit);
    fill_rect(f, x0 + 1, y0 + kCell - 3, kCell - 2, 2, t.dark);
    fill_rect(f, x0 + kCell - 3, y0 + 1, 2, kCell - 2, t.dark);
}

void draw_hit(Frame& f, int x0, int y0, int phase)
{
    for (int y = 0; y < kCell - 1; ++y)
        for (int x = 0; x < kCell - 1; ++x) {
            const int d = std::abs(x - kCell / 2) + std::abs(y - kCell / 2);
            put(f, x0 + x, y0 + y, PAL_GLOW + std::clamp(2 + (d + phase) % 5, 2, PAL_GLOW_COUNT - 1));
        }
}

Frame board_background()
{
    Frame f = space();
    still_stars(f, 0x424F4152u, 140);
    // The board's frame of steel and its dark back with a faint grid.
    fill_rect(f, kBoardX - 5, kBoardY - 2, 10 * kCell + 10, 14 * kCell + 7, PAL_STEEL + 6);
    fill_rect(f, kBoardX - 3, kBoardY, 10 * kCell + 6, 14 * kCell + 3, PAL_STEEL + 3);
    fill_rect(f, kBoardX, kBoardY, 10 * kCell, 14 * kCell, PAL_NEBULA);
    for (int r = 0; r < 14; ++r)
        for (int c = 0; c < 10; ++c)
            put(f, kBoardX + c * kCell + kCell / 2, kBoardY + r * kCell + kCell / 2, PAL_NEBULA + 3);
    return f;
}

} // namespace

std::vector<Frame> board_frames()
{
    // A stretch of the late extended demonstration around its first rows cleared, one frame every six steps.
    const Shipped_Demo& source = Shipped_Demos().back();
    Record_Result recorded;
    std::string error;
    if (!Demo_Record(source.options, recorded, error))
        throw std::runtime_error("board animation: " + error);
    const auto& trace = recorded.trace;
    std::size_t first_flash = 0;
    for (std::size_t k = 0; k < trace.size() && first_flash == 0; ++k)
        for (const auto& row : trace[k].cells)
            for (std::int16_t code : row)
                if (code > CELL_HIDDEN && code < 200)
                    first_flash = k;
    const std::size_t start = first_flash > 300 ? first_flash - 300 : 0;
    constexpr int kFrames = 84, kStepsPerFrame = 6;
    if (start + kFrames * kStepsPerFrame > trace.size())
        throw std::runtime_error("board animation: the recording is too short");

    const Frame background = board_background();
    Rng twinkle{0x54574B4Cu};
    std::vector<std::pair<int, int>> twinkling;
    while (twinkling.size() < 24) { // beside the board only
        const int x = static_cast<int>(twinkle.next() % W), y = static_cast<int>(twinkle.next() % H);
        if (x < kBoardX - 8 || x > kBoardX + 10 * kCell + 8)
            twinkling.emplace_back(x, y);
    }
    std::vector<Frame> frames;
    for (int k = 0; k < kFrames; ++k) {
        Frame f = background;
        for (std::size_t i = 0; i < twinkling.size(); ++i) {
            const int phase = static_cast<int>((static_cast<std::size_t>(k) * 3 + i * 7) % 16);
            const int tone = PAL_GREY + 10 + (phase < 8 ? phase : 15 - phase) * 3;
            const auto [x, y] = twinkling[i];
            put(f, x, y, tone);
            if (phase == 7) { // at its brightest a star shows its cross
                put(f, x - 1, y, PAL_GLOW);
                put(f, x + 1, y, PAL_GLOW);
                put(f, x, y - 1, PAL_GLOW);
                put(f, x, y + 1, PAL_GLOW);
            }
        }
        const Step_State& s = trace[start + static_cast<std::size_t>(k * kStepsPerFrame)];
        for (int r = 0; r < PLAY_ROWS; ++r)
            for (int c = 0; c < 10; ++c) {
                const int code = s.cells[r][c];
                const int x = kBoardX + c * kCell, y = kBoardY + r * kCell;
                if (code == CELL_BOMB_HIT || code == CELL_ANCHOR_HIT)
                    draw_hit(f, x, y, k);
                else if (Tones t; block_tones(code, t))
                    draw_block(f, x, y, t);
            }
        frames.push_back(std::move(f));
    }
    return frames;
}

namespace {

Bytes animation_file(bool flc, std::uint32_t speed, const std::vector<Frame>& frames)
{
    const auto rgb = palette_bytes(game_palette());
    return kx_fli_writer::animation(flc, W, H, speed, rgb.data(), frames);
}

} // namespace

Bytes title_animation() { return animation_file(true, 60, title_frames()); }
Bytes board_animation() { return animation_file(false, 4, board_frames()); }

} // namespace kxdata
