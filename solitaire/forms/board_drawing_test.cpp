// Tests of the board drawing on a small synthetic tileset: tile composition, stacks, the short lower edge, highlights, the hit map and backgrounds.
#include "board_drawing.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <memory>

namespace tilmorra {
namespace {

constexpr QRgb kBlack = 0xff000000u, kWhite = 0xffffffffu;
constexpr QRgb kGround = 0xff204060u; // the background
constexpr QRgb kPick1 = 0xff30c030u, kPick = 0xffc0c030u;

// The tile's outline inside its 46 x 56 box: face plus 6-pixel edges on the left and below.
bool InShape(int x, int y) { return x + y >= 6 && x + y <= 95; }
// Each face shows a rectangle inset by 4 pixels, in a colour of its own.
bool InFace(int x, int y) { return x >= 4 && y >= 4 && x < 36 && y < 46; }
QRgb FaceColour(int face) { return qRgb(8 * face, 255 - 5 * face, 3 * face); }
// The blank tile's pixels differ by position, so any offset shows.
QRgb BlankColour(int x, int y) { return qRgb(100 + x, 40 + 3 * y, 200); }

// Column and row of each face in the tileset, as the tileset contract lays them out.
QPoint Slot(int face)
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
        return {face - 32, 4};
    return {face - 35, 3};
}

QImage SyntheticTileset()
{
    QImage t(370, 568, QImage::Format_RGB32);
    t.fill(0xff808080u);
    for (int face = 1; face <= 42; ++face) {
        const QPoint s = Slot(face);
        const int fx = 41 * s.x() + 1, fy = 51 * s.y() + 1;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 40; ++x) {
                t.setPixel(fx + x, fy + y, InFace(x, y) ? FaceColour(face) : kBlack);
                t.setPixel(fx + x, fy + 312 + y, InFace(x, y) ? kBlack : kWhite);
            }
    }
    for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 46; ++x) {
            t.setPixel(x, 256 + y, InShape(x, y) ? BlankColour(x, y) : kBlack);
            t.setPixel(138 + x, 256 + y, InShape(x, y) ? kBlack : kWhite);
        }
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 40; ++x) {
            t.setPixel(52 + x, 256 + y, kPick1);
            t.setPixel(98 + x, 256 + y, kPick);
        }
    return t;
}

// What a composed tile of a face looks like at (x, y) of its 46 x 56 box.
QRgb Composed(int face, int x, int y)
{
    QRgb v = InShape(x, y) ? BlankColour(x, y) : kBlack;
    if (x >= 6 && y < 50) {
        const int fx = x - 6;
        v = InFace(fx, y) ? FaceColour(face) : v; // (v AND mask) OR face
    }
    return v;
}
QRgb Mask(int x, int y) { return InShape(x, y) ? kBlack : kWhite; }

// The face corner by the board geometry, without the large window's offset.
QPoint Corner(int x, int y, int level) { return {20 * x + 6 * level - 46, 25 * y - 6 * level - 59}; }

// An expected picture built from the rules above, tile by tile in drawing order.
class Expected {
public:
    QImage image{kBufferWidth, kBufferHeight, QImage::Format_RGB32};
    Expected() { image.fill(kGround); }
    void Tile(int x, int y, int level, int tile, bool shortEdge = false)
    {
        const QPoint c = Corner(x, y, level);
        const int face = Deck[tile];
        for (int dy = 0; dy < 56; ++dy)
            for (int dx = 0; dx < 46; ++dx) {
                const int X = c.x() - 6 + dx, Y = c.y() + dy;
                if (X < 0 || Y < 0 || X >= kBufferWidth || Y >= kBufferHeight)
                    continue;
                const QRgb d = image.pixel(X, Y);
                QRgb v;
                if (!shortEdge || dy < 50)
                    v = (d & Mask(dx, dy)) | Composed(face, dx, dy);
                else if (dx < 21)
                    v = Composed(face, dx, dy);
                else if (dx < 27)
                    v = (d & Mask(dx + 19, dy)) | Composed(face, dx + 19, dy);
                else
                    v = d;
                image.setPixel(X, Y, v);
            }
    }
};

class BoardDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        d = std::make_unique<BoardDrawing>(bigWindow);
        d->PaiBuffer = SyntheticTileset();
        d->ChangeTexture();
        d->ImageFond.fill(kGround);
        request.board = &board;
    }
    void Draw() { d->DrawBoard(request); }
    // Index of the first differing pixel, or -1.
    static QString FirstDifference(const QImage& a, const QImage& b)
    {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return QString("(%1, %2): %3 instead of %4")
                        .arg(x)
                        .arg(y)
                        .arg(a.pixel(x, y), 0, 16)
                        .arg(b.pixel(x, y), 0, 16);
        return {};
    }

    bool bigWindow = false; // the game's flag, as the drawing reads it
    std::unique_ptr<BoardDrawing> d;
    Board board;
    DrawRequest request;
};

TEST_F(BoardDrawingTest, ComposesEachTileFromBlankTileAndFace)
{
    for (int face : {1, 10, 19, 28, 32, 36, 39, 42}) {
        const QPoint slot = d->FacePos[face];
        EXPECT_EQ(slot, QPoint(Slot(face).x() * 46, Slot(face).y() * 56));
        for (int y = 0; y < 56; ++y)
            for (int x = 0; x < 46; ++x)
                ASSERT_EQ(d->Pai.pixel(slot.x() + x, slot.y() + y), Composed(face, x, y))
                    << face << " " << x << "," << y;
    }
}

TEST_F(BoardDrawingTest, OneTileAndATwoLevelStackArePixelExact)
{
    board.PlaceTile(5, 10, 8, 1);
    Draw();
    Expected one;
    one.Tile(10, 8, 1, 5);
    EXPECT_EQ(FirstDifference(d->Screen, one.image), QString());

    // A level-2 tile standing half on two level-1 tiles, 6 pixels right and 6 up.
    board.PlaceTile(1, 12, 8, 1);
    board.PlaceTile(120, 11, 8, 2);
    Draw();
    Expected stack;
    stack.Tile(12, 8, 1, 1); // x runs from 34 down to 1
    stack.Tile(10, 8, 1, 5);
    stack.Tile(11, 8, 2, 120);
    EXPECT_EQ(FirstDifference(d->Screen, stack.image), QString());
}

TEST_F(BoardDrawingTest, LowerEdgeIsShortenedOverTheLowerRightNeighbour)
{
    board.PlaceTile(5, 10, 8, 1);
    board.PlaceTile(9, 11, 10, 1); // one row of tiles lower, half a tile right
    Draw();
    Expected e;
    e.Tile(11, 10, 1, 9);
    e.Tile(10, 8, 1, 5, true);
    EXPECT_EQ(FirstDifference(d->Screen, e.image), QString());
}

TEST_F(BoardDrawingTest, HighlightsUseTheFaceGroundsOrInvert)
{
    board.PlaceTile(5, 10, 8, 1);
    const QPoint c = Corner(10, 8, 1);
    struct Case {
        const char* what;
        Highlights h;
        QRgb outsideFace; // a face-area pixel outside the face's own shape
    };
    const QRgb plain = Composed(2, 6, 0);
    const Case cases[] = {
        {"player 1 pick", {{5, 0, 0, 0}, {}, 0, false}, kPick1},
        {"player 1 second pick", {{0, 5, 0, 0}, {}, 0, false}, kPick1},
        {"player 2 pick", {{0, 0, 5, 0}, {}, 0, false}, kPick},
        {"hint", {{}, {0, 5}, 0, false}, kPick},
        {"colour hover", {{}, {}, 5, false}, kPick},
        {"inverted pick", {{5, 0, 0, 0}, {}, 0, true}, (plain ^ kWhite) | kBlack},
        {"inverted hover", {{}, {}, 5, true}, (plain ^ kWhite) | kBlack},
        {"none", {{}, {}, 0, false}, plain},
    };
    for (const Case& k : cases) {
        request.highlights = k.h;
        Draw();
        EXPECT_EQ(d->Screen.pixel(c.x(), c.y()), k.outsideFace) << k.what;
        const QRgb face = k.h.Invert ? (FaceColour(2) ^ kWhite) | kBlack : FaceColour(2);
        EXPECT_EQ(d->Screen.pixel(c.x() + 20, c.y() + 25), face) << k.what;
        EXPECT_EQ(d->Screen.pixel(c.x() - 3, c.y() + 30), Composed(2, 3, 30)) << k.what << ": edge untouched";
    }
}

TEST_F(BoardDrawingTest, HitMapFindsTheFrontTileUpToItsEdges)
{
    board.PlaceTile(5, 10, 8, 1);   // drawn at (154, 135)-(200, 191)
    board.PlaceTile(120, 11, 7, 2); // covers its upper right part
    Draw();
    struct Case {
        int x, y, tile;
    };
    const Case cases[] = {
        {153, 140, 5},                    // the left edge's block
        {152, 140, 0},                    // just left of it
        {160, 190, 5},                    // the lowest block row
        {160, 192, 0},   {160, 137, 0},   // the first block row is left to the tile above
        {190, 170, 5},   {190, 145, 120}, // where the upper tile covers the lower one
        {182, 140, 120}, {178, 140, 5},   // left of the upper tile
        {190, 130, 120},                  // the upper tile alone
        {-5, 10, 0},     {800, 900, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d->TileAt(c.x, c.y), c.tile) << c.x << "," << c.y;
}

TEST_F(BoardDrawingTest, ClippedRedrawChangesTheScreenOnlyInTheClipButMapsEveryTile)
{
    board.PlaceTile(5, 10, 8, 1);
    Draw();
    d->CopyToScreen();
    const QImage before = d->Screen.copy();
    board.PlaceTile(9, 30, 8, 1);
    request.highlights.Picks = {5, 0, 0, 0};
    d->ClipRect = d->TileRect(10, 8, 1);
    Draw();
    d->CopyToScreen();
    const QPoint far = Corner(30, 8, 1), near = Corner(10, 8, 1);
    EXPECT_EQ(d->Screen.pixel(far.x() + 20, far.y() + 25), kGround);
    EXPECT_EQ(d->TileAt(far.x() + 20, far.y() + 25), 9);
    EXPECT_EQ(d->Screen.pixel(near), kPick1); // the picked tile's face ground
    EXPECT_EQ(before.pixel(near), Composed(2, 6, 0));
    for (int y = 0; y < kBufferHeight; ++y)
        for (int x = 0; x < kBufferWidth; ++x)
            if (!d->ClipRect.contains(x, y)) {
                ASSERT_EQ(d->Screen.pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
}

TEST_F(BoardDrawingTest, BigWindowMovesTheBoardButNotTheHitMap)
{
    bigWindow = true;
    board.PlaceTile(5, 10, 8, 1);
    Draw();
    const QPoint c = Corner(10, 8, 1) + QPoint(kBigWindowDx, kBigWindowDy);
    EXPECT_EQ(d->Screen.pixel(c.x() + 20, c.y() + 25), FaceColour(2));
    EXPECT_EQ(d->TileAt(Corner(10, 8, 1).x() + 20, Corner(10, 8, 1).y() + 25), 5);
}

TEST_F(BoardDrawingTest, SmallBackgroundIsTiledLargeOneCut)
{
    QImage small(100, 100, QImage::Format_RGB32);
    small.fill(0xff112233u);
    small.setPixel(0, 0, 0xffabcdefu);
    d->SetBackground(small);
    for (int y = 0; y <= 400; y += 100)
        for (int x = 0; x <= 700; x += 100)
            EXPECT_EQ(d->ImageFond.pixel(x, y), 0xffabcdefu) << x << "," << y;
    QImage large(800, 600, QImage::Format_RGB32);
    large.fill(0xff445566u);
    large.setPixel(703, 467, 0xff010203u);
    d->SetBackground(large);
    EXPECT_EQ(d->ImageFond.pixel(0, 0), 0xff445566u);
    EXPECT_EQ(d->ImageFond.pixel(703, 467), 0xff010203u);
    d->SetPlainBackground();
    EXPECT_EQ(d->ImageFond.pixel(0, 0), kBlack); // the pen's frame
    EXPECT_EQ(d->ImageFond.pixel(300, 200), qRgb(0, 128, 128));
}

TEST_F(BoardDrawingTest, EditorCellMapHoldsTheHighestDrawnLevel)
{
    request.editor = true;
    request.topLevel = 2;
    Draw();
    const QPoint c = Corner(10, 8, 2);
    const TileCell cell = d->CellAt(c.x() + 20, c.y() + 25);
    EXPECT_EQ(cell.level, 2);
    EXPECT_EQ(d->CellAt(-1, 0).level, 0);
}

} // namespace
} // namespace tilmorra
