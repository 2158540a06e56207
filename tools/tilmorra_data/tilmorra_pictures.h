// Resource names and cursor hot spots of the pictures compiled into the solitaire (library tilmorra_pictures).
#pragma once

namespace tilmorra_pictures {

// All are PNG files under the resource prefix ":/pictures/"; they register themselves when the
// program starts (the library is an object library, so link it straight into the program).
inline constexpr const char* kSplash = ":/pictures/Splash.png"; // 480 x 459, the splash form's picture
inline constexpr const char* kFilled = ":/pictures/Filled.png"; // 40 x 50, all white (Invert selection)
inline constexpr const char* kHand1 = ":/pictures/Hand1.png";   // 32 x 32, player 1's hand, black outside it
inline constexpr const char* kHand2 = ":/pictures/Hand2.png";   // 32 x 32, player 2's hand, black outside it
inline constexpr const char* kHandMask =
    ":/pictures/HandMask.png";                                    // 32 x 32, black where a hand shows, white elsewhere
inline constexpr const char* kHandCursor = ":/pictures/HAND.png"; // 32 x 32 with alpha, the link label's pointing hand
inline constexpr const char* kTechnoCursor = ":/pictures/TECHNO.png"; // 32 x 32 with alpha, the "Cool Mouse" arrow
inline constexpr const char* kNewGame = ":/pictures/NewGame.png"; // 20 x 20 with alpha, the toolbar's New game button

inline constexpr int kHandCursorHotX = 12; // the tip of the pointing finger
inline constexpr int kHandCursorHotY = 1;
inline constexpr int kTechnoCursorHotX = 1; // the arrow's point
inline constexpr int kTechnoCursorHotY = 1;

} // namespace tilmorra_pictures
