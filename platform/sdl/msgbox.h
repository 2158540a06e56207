// Message boxes of the falling-block game's platform layer, with a hook that lets tests answer them.
#pragma once

#include <functional>

// Flags and results keep the values the game's code was written against.
enum : unsigned {
    PLAT_MB_OK = 0x0000,
    PLAT_MB_OKCANCEL = 0x0001,
    PLAT_MB_YESNO = 0x0004,
    PLAT_MB_ICONSTOP = 0x0010,
    PLAT_MB_ICONQUESTION = 0x0020,
    PLAT_MB_ICONEXCLAMATION = 0x0030,
    PLAT_MB_ICONINFORMATION = 0x0040,
    PLAT_MB_TOPMOST = 0x40000,
};
enum : int { PLAT_IDOK = 1, PLAT_IDCANCEL = 2, PLAT_IDYES = 6, PLAT_IDNO = 7 };

// owner is the layer's window handle or null; the result is one of PLAT_ID*.
int plat_message_box(void* owner, const char* text, const char* title, unsigned flags);

// A hook replaces the real box: it sees every box and answers at once. An empty hook restores the box.
using plat_message_box_hook = std::function<int(void* owner, const char* text, const char* title, unsigned flags)>;
void plat_set_message_box_hook(plat_message_box_hook hook);
