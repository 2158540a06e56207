// The tile pictures: the 42 faces, the blank tile and the tileset picture the board drawing cuts them from.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

class QPainter;

namespace tdata {

// Geometry of a tileset picture: faces of 40 x 50 on a grid with 1-pixel separators, masks 312
// pixels lower, the blank tile, two highlight face backgrounds and the tile mask in between.
inline constexpr int kFaceW = 40;
inline constexpr int kFaceH = 50;
inline constexpr int kTileW = 46;
inline constexpr int kTileH = 56;
inline constexpr int kEdge = 6; // the tile's thickness, shown left of and below its face
inline constexpr int kMaskOffset = 312;
inline constexpr int kTilesetW = 9 * 41 + 1;           // 370
inline constexpr int kTilesetH = 2 * kMaskOffset - 56; // 568: faces, tile row, masks
inline constexpr QPoint kBlankTile{0, 256};
inline constexpr QPoint kPick1Face{52, 256};
inline constexpr QPoint kPickFace{98, 256};
inline constexpr QPoint kTileMask{138, 256};
inline constexpr QRgb kSeparator = 0xFF808080;

enum class TileStyle { China, Ivory, Lacquer };

struct TilePalette {
    QColor faceTop, faceBottom, faceRim;   // the face: gradient and its 1-pixel rim
    QColor edgeFace, edgeBack, edgeShadow; // the thickness: face layer, back layer, outer line
    QColor pick1, pick;                    // face backgrounds of the highlights
    QColor red, green, blue, black, gold, pink, purple, orange;
};

TilePalette tilePalette(TileStyle style);

// Column and row of a face (1..42) in the grid; faces 1-9 craks, 10-18 bamboos, 19-27 dots,
// 28-31 flowers, 32-35 seasons, 36-38 dragons, 39-42 winds.
QPoint faceSlot(int face);

// Top-left corner of a face's image in a tileset picture (add kMaskOffset to y for its mask).
inline QPoint faceOrigin(int face)
{
    const QPoint s = faceSlot(face);
    return {41 * s.x() + 1, 51 * s.y() + 1};
}

// Is pixel (x, y) of a 46 x 56 tile part of the tile's shape (face plus the two edges)?
inline bool inTileShape(int x, int y)
{
    return x >= 0 && y >= 0 && x < kTileW && y < kTileH && x + y >= kEdge && x + y <= kTileW + kFaceH - 1;
}

// Draws face f (1..42) in a 40 x 50 box at the painter's origin, on a transparent ground.
void drawFaceArt(QPainter& painter, int face, const TilePalette& palette);

// The blank tile (46 x 56), black outside its shape; and its face area's colour at (x, y) of the face.
QImage drawBlankTile(const TilePalette& palette);
QColor faceGround(const TilePalette& palette, int x, int y);

// The whole tileset picture (kTilesetW x kTilesetH).
QImage drawTileset(TileStyle style);

// A finished tile (46 x 56, transparent outside its shape) composed from a tileset picture the way
// the board does it: blank tile, then the face through its mask, 6 pixels right of the left edge.
QImage composeTile(const QImage& tileset, int face);

} // namespace tdata
