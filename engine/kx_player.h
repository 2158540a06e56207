// The engine's "Player" module: each player's eight controls bound to keyboard, mouse and joystick bytes.
#pragma once

#include "kx_error.h"

#include <cstdint>

enum : int {
    KX_PLR_CONTROLS = 8,
    KX_PLR_KEYBOARD = 0, // binding sources, in the order of kx_player::bindings
    KX_PLR_MOUSE = 1,
    KX_PLR_JOYSTICK = 2,
};

// Control codes: 0-255 a keyboard byte, 400-437 a mouse block byte, 500-537 a joystick block byte.
enum : int { KX_PLR_MOUSE_CODE = 400, KX_PLR_JOYSTICK_CODE = 500 };

// Control kinds answered by kx_plr_control_kind.
enum : std::uint8_t { KX_PLR_KIND_KEYBOARD = 0, KX_PLR_KIND_MOUSE = 0x90, KX_PLR_KIND_JOYSTICK = 0xF4 };

struct kx_player {
    std::uint8_t* bindings[KX_PLR_CONTROLS][3]; // keyboard, mouse, joystick byte per control; null binds nothing
    std::uint8_t states[KX_PLR_CONTROLS];       // 0 when off: the three bound bytes ORed
    kx_player* owner;                           // the caller's record that receives the states
};

// 0 for a null record; else registers the module, creates the list and arms the default bindings
// (arrows, I, O, space, Enter; mouse and joystick directions and buttons 0 and 1) for the next player.
int kx_plr_init(const kx_module_config* config);
// Adds a player whose states are written into owner's; 1 when added.
int kx_plr_add(kx_player* owner);
// Removes every player of owner; 0 for a null owner or one never added.
int kx_plr_remove(kx_player* owner);
// Combines the bound bytes of every player into its owner's states.
void kx_plr_update();
// Binds control i of every player of owner to codes[i] in the source the code's kind selects;
// invalid codes bind nothing.
void kx_plr_assign(kx_player* owner, const int codes[KX_PLR_CONTROLS]);
// The state byte of a control code, null (and error 2) for an invalid code.
std::uint8_t* kx_plr_control_ptr(int code);
std::uint8_t kx_plr_control_kind(int code);
void kx_plr_free_all();
