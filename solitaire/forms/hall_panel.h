// The hall-of-fame side panel's picture SaveHof: the panel art with "HALL OF" / "FAME" and the ten names and times.
#pragma once

#include <QImage>

#include <vector>

#include "hall_of_fame.h"

namespace tilmorra {

inline constexpr int kHallPanelWidth = 92;
inline constexpr int kHallPanelHeight = 468;

// The panel's art: with a theme in use, the theme picture's panel (612, 100)-(704, 568);
// otherwise hof.bmp at (0, 0). Without either the panel is black.
QImage HallPanelBackground(const QImage* themePicture, const QImage& hofPic);

// SaveHof, 92 x 468: the art, and unless showNames is false (Rivers game, external layout,
// editor) the title and the ten rows: names in white Courier New at (15, 80 + 30 r), bold or
// italic for the newest entry, times in aqua at (39, 92 + 30 r).
QImage ShowPanelHOF(const QImage& background, bool showNames, const std::vector<HallPanelItem>& items);

} // namespace tilmorra
