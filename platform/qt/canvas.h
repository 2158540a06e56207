// Picture copies with the four copy modes of the board drawing, on 32-bit RGB images.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

namespace plat {

// The raster operations the board drawing uses, with their classic meaning on every bit.
enum class CopyMode {
    SrcCopy,   // dst = src
    SrcAnd,    // dst = src AND dst
    SrcPaint,  // dst = src OR dst
    SrcInvert, // dst = src XOR dst
};

// A canvas copy: the source rectangle of src goes to the destination rectangle of dst. Both
// rectangles are clipped against their pictures; what falls outside either picture is skipped and
// leaves the destination pixels as they were. Rectangles of different sizes stretch the source
// (nearest pixel). dst must be Format_RGB32; src is converted to it when it is not.
void copyRect(QImage& dst, const QRect& dstRect, const QImage& src, const QRect& srcRect,
              CopyMode mode = CopyMode::SrcCopy);

// Draw the whole of src with its top-left corner at (x, y).
void drawImage(QImage& dst, int x, int y, const QImage& src, CopyMode mode = CopyMode::SrcCopy);

// A rectangle given as left, top, right, bottom with right and bottom exclusive, as the drawing
// code writes them.
inline QRect ltrb(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

// Load a picture file (BMP and the other formats Qt reads) as Format_RGB32. On failure the image
// is left untouched and error says why.
bool loadPicture(const QString& path, QImage& image, QString* error = nullptr);

} // namespace plat
