// The engine's "Input" module: keyboard, mouse and joystick read into state blocks, held while the window has the player.
#pragma once

#include "kx_error.h"
#include "win_types.h"

#include <cstdint>

// Handed over by the game; begins with the report flag like every module record.
struct kx_inp_config {
    std::int32_t report;   // nonzero: every failure of the module shows the report box
    std::int32_t diagonal; // 0: the mouse reports one direction of the up-left and down-right pairs
    plat_window* window;   // the display module's main window: cooperative levels and the private message
};

enum : int {
    KX_INP_KEYS = 256, // keyboard state bytes, by scan code
    KX_INP_BLOCK = 38, // bytes of the mouse and the joystick blocks
    KX_INP_UP = 0,     // block bytes: movement or deflection 1..128, or 0
    KX_INP_DOWN = 1,
    KX_INP_LEFT = 2,
    KX_INP_RIGHT = 3,
    KX_INP_BUTTON0 = 6, // buttons from here on, 0x80 while pressed (mouse 4, joystick 3)
};

// Posted on focus and clicks so that the devices are taken once the activation has settled.
constexpr unsigned KX_INP_MSG_ACQUIRE = PLAT_WM_USER + 69;

// 1 when the input object, the mouse and the keyboard are ready; the game goes on either way.
// Call after the display module made the main window. No device is acquired yet.
int kx_inp_init(const kx_inp_config* config);
void kx_inp_shutdown();

// acquire 1: take the mouse and the keyboard and hide the cursor; 0: give them back and show the
// arrow. Either way every state byte becomes 0. The joystick is left alone.
void kx_inp_suspend(int acquire);
// While suspended gives the mouse and the keyboard back, otherwise takes them; nothing else changes.
void kx_inp_reacquire();

// Reads the mouse and the keyboard.
void kx_inp_poll();
// The once-per-frame poll: mouse, keyboard, then the joystick; 1 when the joystick was read.
int kx_inp_poll_joystick();
int kx_inp_acquire_joystick();
// The start-up calibration check: 1 when the joystick stays usable or there is none.
int kx_inp_check_joystick();

// 1 when any byte of the mouse block, the joystick block or the keyboard state is not 0.
int kx_inp_any_pressed();
// One keyboard state byte; codes outside 0..255 are ignored (read as 0).
void kx_inp_set_key(int code, std::uint8_t value);
std::uint8_t kx_inp_get_key(int code);

// The module's message handler, called first for every message of the game's window; answers 1.
plat_lresult kx_inp_wndproc(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam);

// The state blocks, which the player module binds controls to (they live as long as the program).
std::uint8_t* kx_inp_keyboard_state();
std::uint8_t* kx_inp_mouse_block();
std::uint8_t* kx_inp_joystick_block();
int kx_inp_joystick_present();
int kx_inp_is_suspended();
