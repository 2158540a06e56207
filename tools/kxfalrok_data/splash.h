// The splash pictures: the title screen shown while the game loads, one per language.
#pragma once

#include "pcx_writer.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <string>

namespace kxdata {

inline constexpr int kSplashWidth = 640;
inline constexpr int kSplashHeight = 400;

// The title screen drawn in full colour (a 3D board of falling blocks in front of stars and planets,
// the title and the language's tagline). Needs a QGuiApplication for the text.
QImage draw_splash(const std::string& language);

// The title's gold face: a top-to-bottom gradient of the palette's gold ramp with a dark outline.
void paint_gold_face(QPainter& p, const QPainterPath& path, double outline);

// The same picture in the game palette's art entries, ready for encode_pcx.
IndexedImage splash_picture_pixels(const std::string& language);

} // namespace kxdata
