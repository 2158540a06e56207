// The board drawing: tile images from a tileset picture, the off-screen board, the hit map, highlights and hover.
#pragma once

#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>
#include <vector>

#include "board.h"

namespace tilmorra {

inline constexpr int kBufferWidth = 704; // Buffer, ImageFond and the screen picture
inline constexpr int kBufferHeight = 468;
inline constexpr int kTileWidth = 46; // a drawn tile: face plus its 6-pixel edges
inline constexpr int kTileHeight = 56;
inline constexpr int kFaceWidth = 40;
inline constexpr int kFaceHeight = 50;
inline constexpr int kHitMapWidth = 255; // blocks of 3 x 3 pixels
inline constexpr int kHitMapHeight = 200;
inline constexpr int kBigWindowDx = 36;
inline constexpr int kBigWindowDy = 25;
inline constexpr int kPanelWidth = 92; // the hall-of-fame side panel
inline constexpr int kPanelHeight = 468;

// The clip value that stands for the whole board: (-1, -1, -1, -1).
inline const QRect kWholeBoard = QRect(QPoint(-1, -1), QPoint(-2, -2));

// Which tiles show highlighted, and how.
struct Highlights {
    std::array<std::uint8_t, 4> Picks{}; // player 1 first and second, player 2 first and second
    std::array<std::uint8_t, 2> HintPair{};
    std::uint8_t HighlightedTile = 0; // the colour-mode hover
    bool Invert = false;              // "Invert selection"
};

// What one redraw of the board buffer draws.
struct DrawRequest {
    const Board* board = nullptr;
    Highlights highlights;
    int topLevel = kLevels; // the editor draws only up to its highest level button down
    bool editor = false;    // also fill CellMap
    bool twoPlayer = false; // draw the two hand cursors
    std::array<TileCell, 2> cursors{};
};

// The pictures and maps of the board, free of any widget: pictures in, pictures out. The screen
// is the picture the paint box shows; everything reaches it through here.
class BoardDrawing {
public:
    // bigWindow is the game's flag of the large window (SolitaireGame::BigWindow): the drawing reads
    // it at every use and keeps no copy, so the flag lives in one place.
    explicit BoardDrawing(const bool& bigWindow);
    BoardDrawing(const bool&&) = delete; // the flag must outlive the drawing

    // --- pictures ---
    QImage PaiBuffer; // the loaded tileset or theme picture, sized to its file
    QImage Pai;       // 414 x 280: the 42 composed tiles in slots of 46 x 56
    QImage Buffer;    // the whole board, drawn off screen
    QImage ImageFond; // the background
    QImage SmallBuf;  // the screen pixels under the rectangle-mode hover frame
    QImage Screen;    // what the paint box Game shows
    QImage Filled, Hand1, Hand2, HandMask;

    // Face positions in Pai, [face 1..42], on the 46 x 56 grid.
    std::array<QPoint, 43> FacePos{};

    // HitMap[i][j]: the front-most tile drawn in the 3 x 3 block (i, j), without the BigWindow offset.
    std::array<std::array<std::uint8_t, kHitMapHeight>, kHitMapWidth> HitMap{};
    // In the editor: the cell of the highest drawn level under each block (level 0 for none),
    // at [i * kHitMapHeight + j].
    std::vector<TileCell> CellMap;

    // Board drawn kBigWindowDx right and kBigWindowDy down.
    bool BigWindow() const { return bigWindow_; }
    QRect ClipRect = kWholeBoard;

    // Hover state.
    int HighlightMode = 0; // 0 none, 1 rectangle, 2 colour
    int HoverTile = 0, PrevHoverTile = 0;
    bool HoverShown = false;
    QRect HoverRect;

    // --- geometry ---
    // Face corner of a tile standing at (x, y, level), with the BigWindow offset when it is on.
    QPoint FaceCorner(int x, int y, int level) const;
    // The whole drawn tile (46 x 56) at that cell.
    QRect TileRect(int x, int y, int level) const;
    bool ClipIsWhole() const { return ClipRect == kWholeBoard; }

    // --- drawing ---
    // Compose Pai from PaiBuffer.
    void ChangeTexture();
    // Steps 4 to 7 of the redraw: background, tiles level by level, hand cursors. A whole-board
    // redraw composes straight on Screen (the copy of step 8 is then already done), a clipped one
    // in Buffer.
    void DrawBoard(const DrawRequest& request);
    // One tile into the redraw's picture, and its part of HitMap.
    void ShowIt(const DrawRequest& request, int x, int y, int level, int tile);
    // Steps 8 and 9: Buffer (or the clip rectangle of it) to the screen, then the hover frame.
    void CopyToScreen();
    // The board hidden: the background over the screen.
    void HideBoard();
    // The tile at a board point (without the BigWindow offset); 0 for none or outside the map.
    int TileAt(int px, int py) const;
    TileCell CellAt(int px, int py) const;

    // --- hover (rectangle mode works on the screen only) ---
    void SaveHoverPatch();    // HoverRect of the screen into SmallBuf
    void RestoreHoverPatch(); // SmallBuf back at HoverRect
    void DrawHoverFrame();    // the red frame inside HoverRect

    // --- backgrounds and themes ---
    // A picture narrower or lower than the board is tiled over ImageFond, a larger one cut.
    void SetBackground(const QImage& picture);
    // "None": teal with a one-pixel black frame.
    void SetPlainBackground();
    // The background part of a theme picture, (0, 568)-(704, 1036).
    void SetThemeBackground(const QImage& theme);
    // The side-panel part of a theme picture, (612, 100)-(704, 568), as a 92 x 468 picture.
    static QImage ThemePanel(const QImage& theme);
    // ImageFond into Buffer at (0, 0).
    void BackgroundToBuffer();

private:
    const bool& bigWindow_;
    void MarkCells(int level, int x, int y);
    QImage* target_ = &Buffer; // where the current redraw composes
};

} // namespace tilmorra
