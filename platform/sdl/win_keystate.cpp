// Asynchronous key state: SDL's keyboard and mouse state for "down now", an event watch for "pressed since".
#include "win_keystate.h"

#include <SDL.h>

#include <atomic>

namespace {

// Indexed by virtual key. Atomic because SDL runs an event watch on whichever thread adds the
// event, while queries may come from another.
std::atomic<bool> g_pressed[256];
// Keys held by the test functions. They are kept apart from SDL's own state, and down_now accepts
// a key from either source.
std::atomic<bool> g_test_down[256];

// The left or right code of a modifier key, 0 for other keys.
int sided_vk(int sc)
{
    switch (sc) {
    case SDL_SCANCODE_LSHIFT: return PLAT_VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return PLAT_VK_RSHIFT;
    case SDL_SCANCODE_LCTRL: return PLAT_VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return PLAT_VK_RCONTROL;
    case SDL_SCANCODE_LALT: return PLAT_VK_LMENU;
    case SDL_SCANCODE_RALT: return PLAT_VK_RMENU;
    default: return 0;
    }
}

// The virtual key of a key by its place on a US keyboard.
int place_vk(int sc)
{
    // The ranges rely on SDL numbering these keys in unbroken runs: F8 is seven after F1 and gives
    // PLAT_VK_F1 + 7. F13 to F24 form a run of their own, hence the separate offset of 12.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return '1' + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return PLAT_VK_F1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
        return PLAT_VK_F1 + 12 + (sc - SDL_SCANCODE_F13);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return PLAT_VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
    // The 0 keys stand here because SDL numbers them after 9, on the main row and on the keypad
    // alike, so they do not fit the runs above.
    switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return PLAT_VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return PLAT_VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return PLAT_VK_BACK;
    case SDL_SCANCODE_TAB: return PLAT_VK_TAB;
    case SDL_SCANCODE_SPACE: return PLAT_VK_SPACE;
    case SDL_SCANCODE_MINUS: return PLAT_VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return PLAT_VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return PLAT_VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return PLAT_VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return PLAT_VK_OEM_5;
    case SDL_SCANCODE_NONUSHASH: return PLAT_VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return PLAT_VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return PLAT_VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return PLAT_VK_OEM_3;
    case SDL_SCANCODE_COMMA: return PLAT_VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return PLAT_VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return PLAT_VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return PLAT_VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return PLAT_VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return PLAT_VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return PLAT_VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return PLAT_VK_PAUSE;
    case SDL_SCANCODE_INSERT: return PLAT_VK_INSERT;
    case SDL_SCANCODE_HOME: return PLAT_VK_HOME;
    case SDL_SCANCODE_PAGEUP: return PLAT_VK_PRIOR;
    case SDL_SCANCODE_DELETE: return PLAT_VK_DELETE;
    case SDL_SCANCODE_END: return PLAT_VK_END;
    case SDL_SCANCODE_PAGEDOWN: return PLAT_VK_NEXT;
    case SDL_SCANCODE_RIGHT: return PLAT_VK_RIGHT;
    case SDL_SCANCODE_LEFT: return PLAT_VK_LEFT;
    case SDL_SCANCODE_DOWN: return PLAT_VK_DOWN;
    case SDL_SCANCODE_UP: return PLAT_VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return PLAT_VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return PLAT_VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return PLAT_VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return PLAT_VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return PLAT_VK_ADD;
    case SDL_SCANCODE_KP_ENTER: return PLAT_VK_RETURN;
    case SDL_SCANCODE_KP_0: return PLAT_VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return PLAT_VK_DECIMAL;
    case SDL_SCANCODE_APPLICATION: return PLAT_VK_APPS;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return PLAT_VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return PLAT_VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return PLAT_VK_MENU;
    case SDL_SCANCODE_LGUI: return PLAT_VK_LWIN;
    case SDL_SCANCODE_RGUI: return PLAT_VK_RWIN;
    default: return 0;
    }
}

// Buttons other than these three give 0, which the callers take as having no virtual key.
int button_vk(int button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return PLAT_VK_LBUTTON;
    case SDL_BUTTON_RIGHT: return PLAT_VK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return PLAT_VK_MBUTTON;
    default: return 0;
    }
}

// Sees every event as it enters SDL's queue, without taking it from the message queue.
int SDLCALL watch_presses(void*, SDL_Event* e)
{
    if (e->type == SDL_KEYDOWN) {
        const int sc = e->key.keysym.scancode;
        // One press can set two bits: the left Control key marks both PLAT_VK_CONTROL and
        // PLAT_VK_LCONTROL. Each is cleared only by a query of its own code. A result of 0 means
        // no key, so nothing is marked.
        if (const int vk = plat_vk_from_sdl(sc, e->key.keysym.sym))
            g_pressed[vk] = true;
        if (const int vk = sided_vk(sc))
            g_pressed[vk] = true;
    } else if (e->type == SDL_MOUSEBUTTONDOWN) {
        if (const int vk = button_vk(e->button.button))
            g_pressed[vk] = true;
    }
    // SDL ignores what an event watch returns, so this value cannot drop the event.
    return 1;
}

// The sided codes a generic code stands for (0 when it is not generic).
void sides_of(int vk, int& left, int& right)
{
    left = right = 0;
    if (vk == PLAT_VK_SHIFT)
        left = PLAT_VK_LSHIFT, right = PLAT_VK_RSHIFT;
    else if (vk == PLAT_VK_CONTROL)
        left = PLAT_VK_LCONTROL, right = PLAT_VK_RCONTROL;
    else if (vk == PLAT_VK_MENU)
        left = PLAT_VK_LMENU, right = PLAT_VK_RMENU;
}

// Asks three sources in turn: the test keys, the mouse buttons and the keyboard. It does not pump
// events, so SDL's part of the answer is as old as the last pump.
bool down_now(int vk)
{
    int left, right;
    sides_of(vk, left, right);
    // A test key is held under the exact code it was given, so a generic code must also look at
    // its two sides. The right Shift held by a test answers for PLAT_VK_SHIFT too, but not for
    // PLAT_VK_LSHIFT.
    if (g_test_down[vk] || (left && (g_test_down[left] || g_test_down[right])))
        return true;
    if (const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr)) {
        for (int b = SDL_BUTTON_LEFT; b <= SDL_BUTTON_X2; ++b)
            if ((buttons & SDL_BUTTON(b)) && button_vk(b) == vk)
                return true;
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // Several physical keys can share one virtual key, such as Return and keypad Enter, so the
    // scan goes over the scancodes and translates those that are down. Comparing the sided code as
    // well lets the left Control key match either of its two codes.
    for (int sc = 0; sc < count; ++sc) {
        if (keys[sc] && (sided_vk(sc) == vk || plat_vk_from_sdl(sc, SDL_GetKeyFromScancode(SDL_Scancode(sc))) == vk))
            return true;
    }
    return false;
}

} // namespace

void plat_keystate_start()
{
    // SDL forgets its watches when its event loop stops, so the watch is set again each time; removing
    // it first keeps it single.
    SDL_DelEventWatch(watch_presses, nullptr);
    SDL_AddEventWatch(watch_presses, nullptr);
}

short plat_get_async_key_state(int vk)
{
    // The code indexes the 256-entry arrays directly, so this check has to come before any use of
    // it.
    if (vk < 0 || vk > 255)
        return 0;
    // Done on every query, so the watch is back even after SDL was shut down and started again.
    plat_keystate_start();
    short state = 0;
    if (down_now(vk))
        state |= PLAT_KEY_DOWN;
    // Reads and clears in one atomic step. A press arriving from the watch at the same moment is
    // either reported now or kept for the next query, never lost in between.
    if (g_pressed[vk].exchange(false))
        state |= PLAT_KEY_PRESSED;
    return state;
}

int plat_vk_from_sdl(int sdl_scancode, int sdl_keycode)
{
    // The keycode decides when it is a Latin letter: the key at Q's place with keycode SDLK_a
    // gives 'A'. Any other keycode, such as 0x444 from a layout without Latin letters, falls
    // through to the key's place.
    if (sdl_keycode >= SDLK_a && sdl_keycode <= SDLK_z)
        return 'A' + (sdl_keycode - SDLK_a);
    return place_vk(sdl_scancode);
}

void plat_keystate_test_set(int vk, bool down)
{
    if (vk < 0 || vk > 255)
        return;
    g_test_down[vk] = down;
    // A release leaves the pressed bit alone, so a key set and let go between two queries is still
    // reported once.
    if (down)
        g_pressed[vk] = true;
}

void plat_keystate_test_reset()
{
    for (int i = 0; i < 256; ++i) {
        g_test_down[i] = false;
        g_pressed[i] = false;
    }
}
