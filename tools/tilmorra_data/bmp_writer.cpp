// Writes pictures as uncompressed 24-bit Windows BMP files (BITMAPINFOHEADER, bottom-up rows).
#include "bmp_writer.h"

#include "kx_bytes.h"

#include <QFile>

namespace tdata {

// Encodes a picture into a complete BMP in memory, then writes it out in one go. The sizes are
// worked out first because the header, which comes before the pixels, states them. writeBmp24
// opens and truncates the target before encoding, so a failed write leaves no earlier content
// behind.
QByteArray encodeBmp24(const QImage& source)
{
    // One 32-bit QRgb per pixel, which the scan line cast below relies on.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const uint32_t width = uint32_t(image.width());
    const uint32_t height = uint32_t(image.height());
    // Width 5 needs 15 bytes: (15 + 3) & ~3 gives 16, one byte of padding.
    const uint32_t rowBytes = (width * 3 + 3) & ~3u; // rows are padded to 4 bytes
    const uint32_t pixelBytes = rowBytes * height;
    const uint32_t headerBytes = 14 + 40;

    kx_byte_writer header;
    header.raw("BM").u32(headerBytes + pixelBytes).u32(0).u32(headerBytes);
    header.u32(40).u32(width).u32(height);        // positive height: the last row comes first
    header.u16(1).u16(24).u32(0).u32(pixelBytes); // BI_RGB
    header.u32(2835).u32(2835).u32(0).u32(0);     // 72 dpi
    QByteArray out;
    out.reserve(int(headerBytes + pixelBytes));
    out.append(reinterpret_cast<const char*>(header.data()), qsizetype(header.size()));
    // y is signed so that the loop can end below 0.
    for (int y = int(height) - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (uint32_t x = 0; x < width; ++x) {
            out.append(char(qBlue(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qRed(line[x])));
        }
        for (uint32_t pad = width * 3; pad < rowBytes; ++pad)
            out.append('\0');
    }
    return out;
}

bool writeBmp24(const QImage& image, const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = encodeBmp24(image);
    // A short write counts as a failure too.
    if (file.write(bytes) != bytes.size()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace tdata
