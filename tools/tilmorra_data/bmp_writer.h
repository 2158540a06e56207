// Writes pictures as uncompressed 24-bit Windows BMP files (BITMAPINFOHEADER, bottom-up rows).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tdata {

// The file image of a 24-bit BMP of the picture (alpha is dropped).
QByteArray encodeBmp24(const QImage& image);

// Writes encodeBmp24(image) to path; false with the reason in error when the file cannot be written.
bool writeBmp24(const QImage& image, const QString& path, QString& error);

} // namespace tdata
