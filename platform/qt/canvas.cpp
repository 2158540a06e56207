// Picture copies with the four copy modes of the board drawing, on 32-bit RGB images.
#include "canvas.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace plat {

namespace {

QPainter::CompositionMode compositionFor(CopyMode mode)
{
    switch (mode) {
    case CopyMode::SrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case CopyMode::SrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case CopyMode::SrcInvert: return QPainter::RasterOp_SourceXorDestination;
    case CopyMode::SrcCopy: break;
    }
    return QPainter::CompositionMode_Source;
}

// Same-size copy of already clipped rectangles, done word by word so the result is exact.
// The row pointers are taken once: scanLine() checks for sharing on every call.
template <typename Op>
void copyRows(quint32* d, qsizetype dstStride, const quint32* s, qsizetype srcStride, int width, int height, Op op)
{
    for (int row = 0; row < height; ++row, d += dstStride, s += srcStride) {
        // bits() detaches the destination from any picture sharing its data, so the two rows never
        // alias and the loop may run several words at once.
        quint32* __restrict dr = d;
        const quint32* __restrict sr = s;
        for (int i = 0; i < width; ++i)
            dr[i] = op(dr[i], sr[i]);
    }
}

void copyClipped(QImage& dst, QPoint to, const QImage& src, const QRect& from, CopyMode mode)
{
    const qsizetype dstStride = dst.bytesPerLine() / 4;
    const qsizetype srcStride = src.bytesPerLine() / 4;
    auto* d = reinterpret_cast<quint32*>(dst.bits()) + to.y() * dstStride + to.x();
    const auto* s = reinterpret_cast<const quint32*>(src.constBits()) + from.top() * srcStride + from.left();
    const int w = from.width(), h = from.height();
    switch (mode) {
    case CopyMode::SrcCopy: copyRows(d, dstStride, s, srcStride, w, h, [](quint32, quint32 b) { return b; }); break;
    case CopyMode::SrcAnd:
        copyRows(d, dstStride, s, srcStride, w, h, [](quint32 a, quint32 b) { return a & b; });
        break;
    case CopyMode::SrcPaint:
        copyRows(d, dstStride, s, srcStride, w, h, [](quint32 a, quint32 b) { return a | b; });
        break;
    // RGB32 keeps its unused top byte at 0xff.
    case CopyMode::SrcInvert:
        copyRows(d, dstStride, s, srcStride, w, h, [](quint32 a, quint32 b) { return (a ^ b) | 0xff000000u; });
        break;
    }
}

} // namespace

void copyRect(QImage& dst, const QRect& dstRect, const QImage& srcIn, const QRect& srcRect, CopyMode mode)
{
    if (dst.isNull() || srcIn.isNull() || dstRect.isEmpty() || srcRect.isEmpty())
        return;
    if (dst.format() != QImage::Format_RGB32)
        dst = dst.convertToFormat(QImage::Format_RGB32);
    const QImage src = srcIn.format() == QImage::Format_RGB32 ? srcIn : srcIn.convertToFormat(QImage::Format_RGB32);

    if (dstRect.size() == srcRect.size()) {
        // Clip the source against its picture, move the destination with it, then clip that.
        QRect from = srcRect & src.rect();
        QRect to = from.translated(dstRect.topLeft() - srcRect.topLeft());
        const QRect toClipped = to & dst.rect();
        if (toClipped.isEmpty())
            return;
        from.translate(toClipped.topLeft() - to.topLeft());
        from.setSize(toClipped.size());
        copyClipped(dst, toClipped.topLeft(), src, from, mode);
        return;
    }

    // Stretching copy: the painter clips at the destination's edges; the source part outside the
    // picture is cut off together with its share of the destination.
    const QRect from = srcRect & src.rect();
    if (from.isEmpty())
        return;
    const double sx = double(dstRect.width()) / srcRect.width();
    const double sy = double(dstRect.height()) / srcRect.height();
    const QRectF to(dstRect.left() + (from.left() - srcRect.left()) * sx,
                    dstRect.top() + (from.top() - srcRect.top()) * sy, from.width() * sx, from.height() * sy);
    QPainter p(&dst);
    p.setCompositionMode(compositionFor(mode));
    p.drawImage(to, src, from);
}

void drawImage(QImage& dst, int x, int y, const QImage& src, CopyMode mode)
{
    copyRect(dst, QRect(QPoint(x, y), src.size()), src, src.rect(), mode);
}

bool loadPicture(const QString& path, QImage& image, QString* error)
{
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("Cannot open file \"%1\".").arg(path);
        return false;
    }
    QImageReader reader(path);
    QImage loaded = reader.read();
    if (loaded.isNull()) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a valid picture: %2").arg(path, reader.errorString());
        return false;
    }
    image = loaded.convertToFormat(QImage::Format_RGB32);
    return true;
}

} // namespace plat
