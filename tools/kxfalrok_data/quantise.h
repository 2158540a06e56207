// Turns drawn RGB pictures into 8-bit pictures in a range of palette entries, with gentle dithering.
#pragma once

#include "palette.h"
#include "pcx_writer.h"

#include <QImage>

namespace kxdata {

// Every pixel becomes one of the entries first..last of the palette (the nearest colour after
// error diffusion at three quarters strength, so gradients stay smooth without speckling flat areas).
IndexedImage quantise(const QImage& image, const Palette& palette, int first, int last);

} // namespace kxdata
