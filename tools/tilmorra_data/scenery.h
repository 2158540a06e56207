// The pictures shipped beside the solitaire: backgrounds, the hall-of-fame panel and the theme.
#pragma once

#include <QImage>

namespace tdata {

inline constexpr int kBoardW = 704;
inline constexpr int kBoardH = 468;
inline constexpr int kPanelW = 92;
inline constexpr int kPanelH = 468;
inline constexpr int kThemeW = 704;
inline constexpr int kThemeH = 1036;
inline constexpr int kThemePanelX = 612;
inline constexpr int kThemePanelY = 100;
inline constexpr int kThemeBackgroundY = 568;

// "bk-china.bmp": a silk table cloth, a small picture the board tiles without seams.
QImage drawSilkBackground();
// "bk-skywa.bmp": a sky over still water at dusk, the full board size.
QImage drawSkyBackground();
// "hof.bmp": the hall-of-fame side panel, dark in the middle where names and times go.
QImage drawHallPanel();
// "chinese.bmp": lacquer tiles above, its own panel and a lacquer-room background below.
QImage drawTheme();

} // namespace tdata
