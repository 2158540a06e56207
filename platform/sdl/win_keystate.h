// Asynchronous key state of the falling-block game's platform layer, by virtual-key code.
#pragma once

#include "win_vkeys.h" // the virtual-key codes, shared with the key messages

// Bits of the answer: the key is down now; it was pressed since the last query of that key.
enum : short { PLAT_KEY_DOWN = static_cast<short>(0x8000), PLAT_KEY_PRESSED = 0x0001 };

// The state of virtual key vk (0..255): PLAT_KEY_DOWN and/or PLAT_KEY_PRESSED; 0 for other codes.
// The generic Shift, Control and Menu codes stand for either side. The query clears the pressed bit.
short plat_get_async_key_state(int vk);

// Starts watching key presses (the queries start it too): the window layer calls it once its video
// is up, so presses before the first query count.
void plat_keystate_start();

// The virtual key of an SDL key (scancode, keycode): letters follow the keyboard layout, everything
// else the key's place; Shift, Control and Alt give the generic codes. 0 when the key has none.
int plat_vk_from_sdl(int sdl_scancode, int sdl_keycode);

// For tests: holds (or releases) a virtual key as if it were pressed; a press sets the pressed bit.
void plat_keystate_test_set(int vk, bool down);
// Releases every held test key and clears every pressed bit.
void plat_keystate_test_reset();
