// Tests of the asynchronous key state: down now, pressed since the last query, and the virtual keys of SDL keys.
#include "win_keystate.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// The key state lives in globals of the program, so a key left held by one test would show up in
// the next. Clearing on both sides keeps the tests independent of their order.
class AsyncKeyState : public ::testing::Test {
protected:
    void SetUp() override { plat_keystate_test_reset(); }
    void TearDown() override { plat_keystate_test_reset(); }
};

TEST_F(AsyncKeyState, PressedBitLastsUntilTheNextQuery)
{
    plat_keystate_test_set(PLAT_VK_CONTROL, true);
    // The operator widens both bits to int, and the cast brings them back to the short that the
    // query returns.
    EXPECT_EQ(plat_get_async_key_state(PLAT_VK_CONTROL), short(PLAT_KEY_DOWN | PLAT_KEY_PRESSED));
    // The first query took the pressed bit, while the key is still held.
    EXPECT_EQ(plat_get_async_key_state(PLAT_VK_CONTROL), PLAT_KEY_DOWN);
    plat_keystate_test_set(PLAT_VK_CONTROL, false);
    EXPECT_EQ(plat_get_async_key_state(PLAT_VK_CONTROL), 0);

    // Pressed and let go between two queries: the press is still seen, once.
    plat_keystate_test_set('A', true);
    plat_keystate_test_set('A', false);
    EXPECT_EQ(plat_get_async_key_state('A'), PLAT_KEY_PRESSED);
    EXPECT_EQ(plat_get_async_key_state('A'), 0);
}

TEST_F(AsyncKeyState, GenericModifierStandsForEitherSide)
{
    plat_keystate_test_set(PLAT_VK_RSHIFT, true);
    // Setting the right Shift marks only its own code, so this answer comes from looking at both
    // sides of the generic one.
    EXPECT_TRUE(plat_get_async_key_state(PLAT_VK_SHIFT) & PLAT_KEY_DOWN);
    EXPECT_TRUE(plat_get_async_key_state(PLAT_VK_RSHIFT) & PLAT_KEY_DOWN);
    EXPECT_FALSE(plat_get_async_key_state(PLAT_VK_LSHIFT) & PLAT_KEY_DOWN);
    // The nearest codes outside 0..255 on either end must be turned away before they index the
    // arrays.
    EXPECT_EQ(plat_get_async_key_state(-1), 0);
    EXPECT_EQ(plat_get_async_key_state(256), 0);
}

TEST_F(AsyncKeyState, PressesArriveFromSdlEvents)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The watch sees only events added after it is set, so this has to precede the pushes.
    plat_keystate_start();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_LCTRL;
    e.key.keysym.sym = SDLK_LCTRL;
    SDL_PushEvent(&e);
    e.key.keysym.scancode = SDL_SCANCODE_Q; // the A key of a French keyboard
    e.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&e);
    // Empties the queue before any query. The presses still count, because the watch noted them
    // when they were pushed.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    // Exactly the pressed bit is expected: a pushed event does not change SDL's keyboard state, so
    // the key never reads as down. The next line shows that this query did not use up the bit of
    // the left code.
    EXPECT_EQ(plat_get_async_key_state(PLAT_VK_CONTROL), PLAT_KEY_PRESSED);
    EXPECT_EQ(plat_get_async_key_state(PLAT_VK_LCONTROL), PLAT_KEY_PRESSED);
    EXPECT_EQ(plat_get_async_key_state('A'), PLAT_KEY_PRESSED);
    // The key's place must not be marked as well when its keycode is a letter.
    EXPECT_EQ(plat_get_async_key_state('Q'), 0);
    EXPECT_EQ(plat_get_async_key_state('A'), 0);
    SDL_Quit();
}

TEST(VirtualKeysOfSdl, FromSdlKeys)
{
    struct Case {
        int scancode, keycode, vk;
    };
    // Rows cover letters by layout, a letter falling back to its place, numbered runs, generic
    // modifiers, and an unknown key that gives 0.
    const Case cases[] = {
        {SDL_SCANCODE_A, SDLK_a, 'A'},
        {SDL_SCANCODE_Q, SDLK_a, 'A'},         // letters follow the layout
        {SDL_SCANCODE_A, 0x444, 'A'},          // a layout without Latin letters keeps the key's place
        {SDL_SCANCODE_1, SDLK_AMPERSAND, '1'}, // digits keep their place
        {SDL_SCANCODE_RETURN, SDLK_RETURN, PLAT_VK_RETURN},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, PLAT_VK_RETURN},
        {SDL_SCANCODE_TAB, SDLK_TAB, PLAT_VK_TAB},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, PLAT_VK_ESCAPE},
        {SDL_SCANCODE_F1, SDLK_F1, PLAT_VK_F1},
        {SDL_SCANCODE_F8, SDLK_F8, PLAT_VK_F1 + 7},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, PLAT_VK_CONTROL},
        {SDL_SCANCODE_LALT, SDLK_LALT, PLAT_VK_MENU},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, PLAT_VK_NUMPAD0 + 7},
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, PLAT_VK_SUBTRACT},
        {SDL_SCANCODE_UP, SDLK_UP, PLAT_VK_UP},
        {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat_vk_from_sdl(c.scancode, c.keycode), c.vk) << SDL_GetScancodeName(SDL_Scancode(c.scancode));
}

} // namespace
