// Picture copies with the four copy modes of the board drawing, on 32-bit RGB images.
#include "canvas.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace plat {

namespace {

QPainter::CompositionMode compositionFor(CopyMode mode) {
    switch (mode) {
    case CopyMode::SrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case CopyMode::SrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case CopyMode::SrcInvert: return QPainter::RasterOp_SourceXorDestination;
    case CopyMode::SrcCopy: break;
    }
    return QPainter::CompositionMode_Source;
}

// Same-size copy of already clipped rectangles, done word by word so the result is exact.
void copyClipped(QImage& dst, QPoint to, const QImage& src, const QRect& from, CopyMode mode) {
    for (int row = 0; row < from.height(); ++row) {
        const auto* s = reinterpret_cast<const quint32*>(src.constScanLine(from.top() + row)) + from.left();
        auto* d = reinterpret_cast<quint32*>(dst.scanLine(to.y() + row)) + to.x();
        const int n = from.width();
        switch (mode) {
        case CopyMode::SrcCopy: for (int i = 0; i < n; ++i) d[i] = s[i]; break;
        case CopyMode::SrcAnd: for (int i = 0; i < n; ++i) d[i] &= s[i]; break;
        case CopyMode::SrcPaint: for (int i = 0; i < n; ++i) d[i] |= s[i]; break;
        // RGB32 keeps its unused top byte at 0xff.
        case CopyMode::SrcInvert: for (int i = 0; i < n; ++i) d[i] = (d[i] ^ s[i]) | 0xff000000u; break;
        }
    }
}

}  // namespace

void copyRect(QImage& dst, const QRect& dstRect, const QImage& srcIn, const QRect& srcRect, CopyMode mode) {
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

void drawImage(QImage& dst, int x, int y, const QImage& src, CopyMode mode) {
    copyRect(dst, QRect(QPoint(x, y), src.size()), src, src.rect(), mode);
}

bool loadPicture(const QString& path, QImage& image, QString* error) {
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

}  // namespace plat
