// Writes all of the solitaire's generated data: the files beside the program and the compiled-in pictures.
#pragma once

#include <QString>
#include <QStringList>

namespace tdata {

// The files written beside the program, in the order they are written.
QStringList runFileNames();
// The pictures compiled into the program (PNG files, without the ".png").
QStringList pictureNames();

// Writes the tilesets, backgrounds, theme, panel, music and help text into dir.
bool generateRunFiles(const QString& dir, QString& error);
// Writes the pictures as PNG files plus "tilmorra_pictures.qrc" (prefix "/pictures") into dir.
bool generatePictures(const QString& dir, QString& error);

} // namespace tdata
