// The pictures compiled into the solitaire: splash, Filled, the two hands and their mask, cursors, toolbar.
#pragma once

#include <QImage>

namespace tdata {

QImage drawSplash();         // 480 x 459
QImage drawFilled();         // 40 x 50 white
QImage drawHand(int player); // 32 x 32, player 1 or 2, black outside the hand
QImage drawHandMask();       // 32 x 32, black where the hands show
QImage drawHandCursor();     // 32 x 32 ARGB
QImage drawTechnoCursor();   // 32 x 32 ARGB
QImage drawNewGameButton();  // 20 x 20 ARGB

} // namespace tdata
