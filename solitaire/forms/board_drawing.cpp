// The board drawing: tile images from a tileset picture, the off-screen board, the hit map, highlights and hover.
#include "board_drawing.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

#include "canvas.h"

namespace tilmorra {

using plat::CopyMode;
using plat::copyRect;
using plat::ltrb;

namespace {

// Places in a tileset picture (left, top, right, bottom; right and bottom exclusive).
const QRect kBlankTile = ltrb(0, 256, 46, 312);
// The two grounds are 40 x 50, the size of a face without its edges, so a highlight repaints just
// the face area and leaves the tile's 6-pixel edges alone.
const QRect kPick1Ground = ltrb(52, 256, 92, 306);
const QRect kPickGround = ltrb(98, 256, 138, 306);
const QRect kTileMask = ltrb(138, 256, 184, 312);
const QRect kTileMaskTop = ltrb(138, 256, 184, 306);
const QRect kTileMaskCorner = ltrb(178, 306, 184, 312);
// The mask of a face lies 312 pixels straight below it, so one slot calculation serves both.
constexpr int kMaskOffset = 312;

constexpr int kPaiWidth = 9 * kTileWidth;   // 414
constexpr int kPaiHeight = 5 * kTileHeight; // 280

QImage blankPicture(int w, int h)
{
    // QImage leaves new pixels uninitialised, so the fill is what makes the untouched parts of a
    // picture black.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Column and row of a face in the tileset picture and in Pai.
QPoint faceSlot(int face)
{
    if (face <= 9)
        return {face - 1, 2}; // craks
    if (face <= 18)
        return {face - 10, 1}; // bamboos
    if (face <= 27)
        return {face - 19, 0}; // dots
    if (face <= 31)
        return {face - 28, 4}; // flowers
    if (face <= 35)
        return {face - 32, 3}; // seasons
    if (face <= 38)
        return {face - 32, 4}; // dragons, columns 4..6
    return {face - 35, 3};     // winds, columns 4..7
}

// The face of a tileset picture for a slot of Pai, and its mask.
QRect faceRect(QPoint slot)
{
    // The slot is a pixel position in Pai, turned back into column and row by the division.
    // Tileset cells are 41 x 51 with a one-pixel margin: face 20 has slot (46, 0), so column 1 and
    // row 0, and its picture starts at (42, 1).
    return QRect(41 * (slot.x() / kTileWidth) + 1, 51 * (slot.y() / kTileHeight) + 1, kFaceWidth, kFaceHeight);
}
QRect maskRect(QPoint slot) { return faceRect(slot).translated(0, kMaskOffset); }

bool overlaps(const QRect& a, const QRect& b)
{
    // QRect's right() and bottom() are the last pixels inside, so the + 1 gives exclusive edges,
    // and rectangles that merely touch do not count as overlapping.
    return a.left() < b.right() + 1 && b.left() < a.right() + 1 && a.top() < b.bottom() + 1 && b.top() < a.bottom() + 1;
}

} // namespace

BoardDrawing::BoardDrawing(const bool& bigWindow)
    : Pai(blankPicture(kPaiWidth, kPaiHeight)), Buffer(blankPicture(kBufferWidth, kBufferHeight)),
      ImageFond(blankPicture(kBufferWidth, kBufferHeight)), SmallBuf(blankPicture(kTileWidth, kTileHeight)),
      Screen(blankPicture(kBufferWidth, kBufferHeight)),
      CellMap(static_cast<std::size_t>(kHitMapWidth) * kHitMapHeight), bigWindow_(bigWindow)
{
    Filled = blankPicture(kFaceWidth, kFaceHeight);
    Filled.fill(Qt::white);
    // The table is kept for a grid of 40 x 50 and rescaled once to Pai's slots of 46 x 56.
    for (int face = 1; face <= 42; ++face) {
        const QPoint slot = faceSlot(face);
        const QPoint stored(slot.x() * kFaceWidth, slot.y() * kFaceHeight);
        // Dividing before multiplying is exact because stored is a multiple of the face size. Face
        // 37 is in column 5, row 4: stored (200, 200) becomes (230, 224).
        FacePos[face] = QPoint(stored.x() / kFaceWidth * kTileWidth, stored.y() / kFaceHeight * kTileHeight);
    }
}

QPoint BoardDrawing::FaceCorner(int x, int y, int level) const
{
    // One grid step is half a tile, 20 x 25 pixels, and each level moves the tile 6 right and 6
    // up. Cell (10, 8) on level 1 gives (160, 135).
    int px = 20 * x + 6 * level - 46, py = 25 * y - 6 * level - 59;
    if (BigWindow()) {
        px += kBigWindowDx;
        py += kBigWindowDy;
    }
    return {px, py};
}

QRect BoardDrawing::TileRect(int x, int y, int level) const
{
    const QPoint p = FaceCorner(x, y, level);
    return QRect(p.x() - 6, p.y(), kTileWidth, kTileHeight);
}

void BoardDrawing::ChangeTexture()
{
    // The order matters for each slot: the blank tile overwrites what an earlier tileset left, the
    // AND with the mask blackens the symbol's shape, and the OR puts the coloured symbol into that
    // hole. PaiBuffer must be loaded first.
    for (int face = 1; face <= 42; ++face) {
        const QPoint slot = FacePos[face];
        copyRect(Pai, QRect(slot, QSize(kTileWidth, kTileHeight)), PaiBuffer, kBlankTile);
        const QRect faceArea(slot.x() + 6, slot.y(), kFaceWidth, kFaceHeight);
        copyRect(Pai, faceArea, PaiBuffer, maskRect(slot), CopyMode::SrcAnd);
        copyRect(Pai, faceArea, PaiBuffer, faceRect(slot), CopyMode::SrcPaint);
    }
}

void BoardDrawing::BackgroundToBuffer() { copyRect(Buffer, Buffer.rect(), ImageFond, ImageFond.rect()); }

void BoardDrawing::DrawBoard(const DrawRequest& request)
{
    // A whole-board redraw is composed straight on the screen picture, which it covers entirely;
    // a clipped one in Buffer, of which only the clip rectangle reaches the screen (and so only it
    // needs the background).
    target_ = ClipIsWhole() ? &Screen : &Buffer;
    if (ClipIsWhole())
        copyRect(Screen, Screen.rect(), ImageFond, ImageFond.rect());
    else
        copyRect(*target_, ClipRect, ImageFond, ClipRect);
    // HitMap is rebuilt in full even for a clipped redraw, so tiles outside the clip stay
    // findable. CellMap is cleared and refilled only for the editor; other redraws leave its
    // contents alone.
    for (auto& column : HitMap)
        column.fill(0);
    if (request.editor)
        std::fill(CellMap.begin(), CellMap.end(), TileCell{});
    const Board& board = *request.board;
    const int top = std::clamp(request.topLevel, 0, kLevels);
    // Painting order decides what is in front, both in the picture and in the maps, where later
    // writes win. Higher levels come last. Within a level, going right to left lets a face cover
    // the left edge of its right neighbour, and going down lets a tile cover the lower edge of the
    // one above.
    for (int level = 1; level <= top; ++level)
        for (int x = kGridWidth; x >= 1; --x)
            for (int y = 1; y <= kLayoutRows; ++y) {
                const int tile = board.BoardGrid.Get(x, y, level);
                if (tile >= 1 && tile <= kTileCount)
                    ShowIt(request, x, y, level, tile);
                // Empty cells are marked too, so the editor can find a cell where no tile stands
                // yet.
                if (request.editor)
                    MarkCells(level, x, y);
            }
    if (request.twoPlayer) {
        const QImage* hands[2] = {&Hand1, &Hand2};
        for (int p = 0; p < 2; ++p) {
            const TileCell& c = request.cursors[p];
            const QPoint corner = FaceCorner(c.x, c.y, c.level) + QPoint(3, 10);
            plat::drawImage(*target_, corner.x(), corner.y(), HandMask, CopyMode::SrcAnd);
            plat::drawImage(*target_, corner.x(), corner.y(), *hands[p], CopyMode::SrcPaint);
        }
    }
}

void BoardDrawing::ShowIt(const DrawRequest& request, int x, int y, int level, int tile)
{
    const QPoint p = FaceCorner(x, y, level);
    const int px = p.x(), py = p.y();
    const QRect drawn(px - 6, py, kTileWidth, kTileHeight);
    if (ClipIsWhole() || overlaps(drawn, ClipRect)) {
        const QPoint slot = FacePos[Deck[tile]];
        const int X = slot.x(), Y = slot.y();
        // For tile (10, 8, 1) the neighbour's face starts at (180, 185), exactly where our lower
        // edge begins. The edge is therefore cut from 46 to 27 pixels: its first 21 columns are
        // copied plainly, then its last 6, the masked right-hand end, are moved left to x
        // 175..180.
        if (request.board->BoardGrid.Get(x + 1, y + 2, level) != 0) {
            // The tile one row lower and half a tile right was drawn earlier: keep our lower edge off it.
            const QRect top(px - 6, py, kTileWidth, kFaceHeight);
            copyRect(*target_, top, PaiBuffer, kTileMaskTop, CopyMode::SrcAnd);
            copyRect(*target_, top, Pai, QRect(X, Y, kTileWidth, kFaceHeight), CopyMode::SrcPaint);
            copyRect(*target_, ltrb(px - 6, py + 50, px + 15, py + 56), Pai, ltrb(X, Y + 50, X + 21, Y + 56));
            const QRect corner = ltrb(px + 15, py + 50, px + 21, py + 56);
            copyRect(*target_, corner, PaiBuffer, kTileMaskCorner, CopyMode::SrcAnd);
            copyRect(*target_, corner, Pai, ltrb(X + 40, Y + 50, X + 46, Y + 56), CopyMode::SrcPaint);
        } else {
            copyRect(*target_, drawn, PaiBuffer, kTileMask, CopyMode::SrcAnd);
            copyRect(*target_, drawn, Pai, QRect(X, Y, kTileWidth, kTileHeight), CopyMode::SrcPaint);
        }
        // Tile numbers start at 1 here, so a 0 in any of these fields matches nothing and means no
        // highlight.
        const Highlights& h = request.highlights;
        const bool picked1 = tile == h.Picks[0] || tile == h.Picks[1];
        const bool lit = picked1 || tile == h.Picks[2] || tile == h.Picks[3] || tile == h.HintPair[0] ||
                         tile == h.HintPair[1] || tile == h.HighlightedTile;
        if (lit) {
            const QRect face(px, py, kFaceWidth, kFaceHeight);
            if (!h.Invert) {
                // The ground wipes out the symbol as well, so the symbol has to be laid on again
                // with its mask.
                copyRect(*target_, face, PaiBuffer, picked1 ? kPick1Ground : kPickGround);
                copyRect(*target_, face, PaiBuffer, maskRect(slot), CopyMode::SrcAnd);
                copyRect(*target_, face, PaiBuffer, faceRect(slot), CopyMode::SrcPaint);
            } else {
                // XOR with the white picture turns each colour channel into its complement, symbol
                // included, so nothing needs redrawing.
                plat::drawImage(*target_, px, py, Filled, CopyMode::SrcInvert);
            }
        }
    }
    // The hit map is filled whether or not the tile was drawn.
    const int qx = BigWindow() ? px - 6 - kBigWindowDx : px - 6;
    const int qy = BigWindow() ? py - kBigWindowDy : py;
    // A tile claims 15 columns and 18 rows of blocks, leaving out its first row. With its box at
    // (154, 135), i0 is 51 and j0 is 45, so it takes columns 51..65 and rows 46..63, which is x
    // 153..197 and y 138..191.
    const int i0 = std::max(0, qx / 3), j0 = std::max(0, qy / 3);
    for (int i = i0; i <= i0 + 14 && i < kHitMapWidth; ++i)
        for (int j = j0 + 1; j <= j0 + 18 && j < kHitMapHeight; ++j)
            HitMap[i][j] = static_cast<std::uint8_t>(tile);
}

// The block arithmetic must stay the same as in ShowIt, or TileAt and CellAt would disagree about
// the same point.
void BoardDrawing::MarkCells(int level, int x, int y)
{
    const QPoint p = FaceCorner(x, y, level);
    const int qx = BigWindow() ? p.x() - 6 - kBigWindowDx : p.x() - 6;
    const int qy = BigWindow() ? p.y() - kBigWindowDy : p.y();
    const int i0 = std::max(0, qx / 3), j0 = std::max(0, qy / 3);
    const TileCell cell{x, y, level};
    for (int i = i0; i <= i0 + 14 && i < kHitMapWidth; ++i)
        for (int j = j0 + 1; j <= j0 + 18 && j < kHitMapHeight; ++j)
            CellMap[static_cast<std::size_t>(i) * kHitMapHeight + j] = cell;
}

void BoardDrawing::CopyToScreen()
{
    // ClipRect must still be the one DrawBoard used, since it tells which picture was composed. In
    // a clipped redraw the old frame is removed first, because parts of it may lie outside the
    // clip. A whole redraw has already painted over it, and restoring would bring back outdated
    // pixels.
    const bool frame = HighlightMode == 1 && HoverShown;
    if (ClipIsWhole()) {
        // Already there: DrawBoard composed it on the screen picture.
    } else {
        if (frame)
            RestoreHoverPatch();
        copyRect(Screen, ClipRect, Buffer, ClipRect);
    }
    if (frame) {
        // The patch is saved after the new board is on the screen and before the frame is drawn;
        // otherwise a later restore would put back old pixels or the frame itself.
        SaveHoverPatch();
        DrawHoverFrame();
    }
}

void BoardDrawing::HideBoard() { copyRect(Screen, Screen.rect(), ImageFond, ImageFond.rect()); }

int BoardDrawing::TileAt(int px, int py) const
{
    // Integer division rounds toward zero, so -1 / 3 would give block 0; negative points have to
    // be turned away before dividing.
    if (px < 0 || py < 0)
        return 0;
    const int i = px / 3, j = py / 3;
    if (i >= kHitMapWidth || j >= kHitMapHeight)
        return 0;
    return HitMap[i][j];
}

TileCell BoardDrawing::CellAt(int px, int py) const
{
    if (px < 0 || py < 0)
        return {};
    const int i = px / 3, j = py / 3;
    if (i >= kHitMapWidth || j >= kHitMapHeight)
        return {};
    return CellMap[static_cast<std::size_t>(i) * kHitMapHeight + j];
}

void BoardDrawing::SaveHoverPatch() { copyRect(SmallBuf, SmallBuf.rect(), Screen, HoverRect); }

// HoverRect must still be where the patch was saved, so restore before moving it.
void BoardDrawing::RestoreHoverPatch() { copyRect(Screen, HoverRect, SmallBuf, SmallBuf.rect()); }

void BoardDrawing::DrawHoverFrame()
{
    const int px = HoverRect.left(), py = HoverRect.top();
    QPainter painter(&Screen);
    // The 3-pixel pen reaches one pixel to each side of the line, so the frame covers px..px + 38
    // and py..py + 50. That fits in a 46 x 56 HoverRect, and restoring the patch removes all of
    // it.
    painter.setPen(QPen(Qt::red, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QPoint line[] = {
        {px + 1, py + 1}, {px + 37, py + 1}, {px + 37, py + 49}, {px + 1, py + 49}, {px + 1, py + 1}};
    painter.drawPolyline(line, 5);
}

void BoardDrawing::SetBackground(const QImage& picture)
{
    const int w = picture.width(), h = picture.height();
    // Besides having nothing to draw, a zero width or height would keep the tiling loops below
    // from ever advancing.
    if (w <= 0 || h <= 0)
        return;
    // Being too small in one direction is enough for tiling. An 800 x 300 picture is drawn at y 0
    // and 300, in a single column.
    if (w < kBufferWidth || h < kBufferHeight) {
        for (int y = 0; y <= kBufferHeight; y += h)
            for (int x = 0; x <= kBufferWidth; x += w)
                plat::drawImage(ImageFond, x, y, picture);
    } else {
        plat::drawImage(ImageFond, 0, 0, picture);
    }
}

void BoardDrawing::SetPlainBackground()
{
    QPainter painter(&ImageFond);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0, 128, 128));
    // A rectangle (0, 0)-(704, 468) with its one-pixel pen inside the bounds.
    painter.drawRect(0, 0, kBufferWidth - 1, kBufferHeight - 1);
}

void BoardDrawing::SetThemeBackground(const QImage& theme)
{
    // This band starts below the lowest face masks, which end above row 567, so one theme picture
    // can hold both the tileset and the background.
    copyRect(ImageFond, ImageFond.rect(), theme, ltrb(0, 568, 704, 1036));
}

QImage BoardDrawing::ThemePanel(const QImage& theme)
{
    QImage panel = blankPicture(kPanelWidth, kPanelHeight);
    copyRect(panel, panel.rect(), theme, ltrb(612, 100, 704, 568));
    return panel;
}

} // namespace tilmorra
