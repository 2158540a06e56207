// The "Player" module: the list of players, their bindings to the input blocks and the combined control states.
#include "kx_player.h"

#include "kx_input.h"
#include "kx_list.h"
#include "kx_mem.h"

namespace {

// The numbers are the codes passed to kx_error_raise; callers are promised error 2 for an invalid
// control code.
enum : int { ERR_NULL_PLAYER = 0, ERR_NOT_REGISTERED = 1, ERR_NO_SUCH_CONTROL = 2 };

// The first player's controls: up, down, left, right, two unused, first and second button.
struct default_binding {
    int keyboard, mouse, joystick;
};
// The row is the control's index in bindings and states. The columns are control codes that
// kx_plr_control_ptr turns into addresses: row 6 gives key 57 and byte 6 of the mouse and joystick
// blocks.
constexpr default_binding k_defaults[KX_PLR_CONTROLS] = {
    {200, 400, 500}, // up arrow
    {208, 401, 501}, // down arrow
    {203, 402, 502}, // left arrow
    {205, 403, 503}, // right arrow
    {23, 404, 504},  // I
    {24, 405, 505},  // O
    {57, 406, 506},  // space, mouse button 0, joystick button 0
    {28, 407, 507},  // Enter, mouse button 1, joystick button 1
};

// One past the last valid code: mouse codes run from 400 to 437, so this is 438.
constexpr int k_mouse_end = int{KX_PLR_MOUSE_CODE} + int{KX_INP_BLOCK};
constexpr int k_joystick_end = int{KX_PLR_JOYSTICK_CODE} + int{KX_INP_BLOCK};

// The pointer itself is kept and handed on with each error, so the caller's config must outlive
// the module.
const kx_module_config* g_config = nullptr;
int g_module = -1;
// The list holds records allocated here, not the callers' own. It is null before init and after
// kx_plr_free_all, which the functions below check.
kx_list* g_players = nullptr;
// True from a successful init until one player has taken the defaults; removing that player does
// not arm it again.
bool g_defaults_armed = false;

void fail(int code) { kx_error_raise(g_module, code, g_config); }

// An unbound source counts as not pressed.
std::uint8_t read(const std::uint8_t* byte) { return byte ? *byte : 0; }

} // namespace

int kx_plr_init(const kx_module_config* config)
{
    if (!config)
        return 0;
    g_config = config;
    g_module = kx_error_register_module("Player", &kx_messages_player);
    // A repeated init releases the old players first, or the new list would replace the only
    // pointer to them. This also disarms the defaults, so arming has to come later.
    if (g_players)
        kx_plr_free_all();
    if (!kx_list_create(&g_players))
        return 0;
    g_defaults_armed = true;
    return 1;
}

// The owner is not copied: kx_plr_update writes through the pointer, so the record must stay valid
// until its player is removed. The same owner can be added more than once.
int kx_plr_add(kx_player* owner)
{
    if (!owner) {
        fail(ERR_NULL_PLAYER);
        return 0;
    }
    if (!g_players)
        return 0;
    // The zero fill matters: null bindings and zero states are what a player without defaults
    // starts with.
    auto* player = static_cast<kx_player*>(kx_mem_calloc(1, sizeof(kx_player)));
    if (!player)
        return 0;
    kx_mem_set_name(player, "kx_player");
    player->owner = owner;
    // A failed append leaves the defaults armed for the next player that is added.
    if (!kx_list_append(g_players, player)) {
        kx_mem_free(player);
        return 0;
    }
    if (g_defaults_armed) {
        for (int i = 0; i < KX_PLR_CONTROLS; ++i) {
            // The binding stores an address and later updates read through it, so the input blocks
            // must stay where they are now.
            player->bindings[i][KX_PLR_KEYBOARD] = kx_plr_control_ptr(k_defaults[i].keyboard);
            player->bindings[i][KX_PLR_MOUSE] = kx_plr_control_ptr(k_defaults[i].mouse);
            player->bindings[i][KX_PLR_JOYSTICK] = kx_plr_control_ptr(k_defaults[i].joystick);
        }
        g_defaults_armed = false;
    }
    return 1;
}

int kx_plr_remove(kx_player* owner)
{
    if (!owner) {
        fail(ERR_NULL_PLAYER);
        return 0;
    }
    int removed = 0;
    if (g_players) {
        kx_list_rewind(g_players);
        while (kx_list_has_more(g_players)) {
            auto* player = static_cast<kx_player*>(kx_list_next(g_players));
            // The walk continues after a match, so an owner added twice loses both records.
            if (player->owner != owner)
                continue;
            // The record leaves the list before its memory is freed, so the list never holds a
            // dangling pointer.
            kx_list_remove(g_players, player);
            kx_mem_free(player);
            ++removed;
        }
    }
    if (!removed) {
        fail(ERR_NOT_REGISTERED);
        return 0;
    }
    return 1;
}

void kx_plr_update()
{
    if (!g_players)
        return;
    kx_list_rewind(g_players);
    while (kx_list_has_more(g_players)) {
        auto* player = static_cast<kx_player*>(kx_list_next(g_players));
        for (int i = 0; i < KX_PLR_CONTROLS; ++i) {
            // A player added after the first has no bindings: its states stay 0.
            const std::uint8_t* const* b = player->bindings[i];
            // A state is on when nonzero, not when equal to 1: bytes 0x80, 0 and 1 give 0x81.
            const auto state =
                static_cast<std::uint8_t>(read(b[KX_PLR_KEYBOARD]) | read(b[KX_PLR_MOUSE]) | read(b[KX_PLR_JOYSTICK]));
            player->states[i] = state;
            // With two players for one owner, the later one in the list overwrites the earlier
            // one's states; they are not combined.
            player->owner->states[i] = state;
        }
    }
}

// An owner without a player changes nothing and records no error.
void kx_plr_assign(kx_player* owner, const int codes[KX_PLR_CONTROLS])
{
    if (!g_players || !codes)
        return;
    kx_list_rewind(g_players);
    while (kx_list_has_more(g_players)) {
        auto* player = static_cast<kx_player*>(kx_list_next(g_players));
        if (player->owner != owner)
            continue;
        for (int i = 0; i < KX_PLR_CONTROLS; ++i) {
            std::uint8_t* byte = kx_plr_control_ptr(codes[i]);
            if (!byte)
                continue; // recorded by kx_plr_control_ptr; the control keeps its bindings
            // The kind is asked only once the code is known to be valid, so a bad code raises one
            // error instead of two.
            const std::uint8_t kind = kx_plr_control_kind(codes[i]);
            const int source = kind == KX_PLR_KIND_MOUSE      ? KX_PLR_MOUSE
                               : kind == KX_PLR_KIND_JOYSTICK ? KX_PLR_JOYSTICK
                                                              : KX_PLR_KEYBOARD;
            // One source is replaced and the other two stay. Code 400 for control 0 sets its mouse
            // byte, and a default up arrow keeps working.
            player->bindings[i][source] = byte;
        }
    }
}

// The code minus its range's base is the offset in that block: 406 is byte 6 of the mouse block.
// Codes between the ranges, such as 300, and negative ones are errors.
std::uint8_t* kx_plr_control_ptr(int code)
{
    if (code >= 0 && code < KX_INP_KEYS)
        return kx_inp_keyboard_state() + code;
    if (code >= KX_PLR_MOUSE_CODE && code < k_mouse_end)
        return kx_inp_mouse_block() + (code - KX_PLR_MOUSE_CODE);
    if (code >= KX_PLR_JOYSTICK_CODE && code < k_joystick_end)
        return kx_inp_joystick_block() + (code - KX_PLR_JOYSTICK_CODE);
    fail(ERR_NO_SUCH_CONTROL);
    return nullptr;
}

// The ranges must match those of kx_plr_control_ptr. An invalid code returns 0, the same value as
// the keyboard kind, so only the raised error tells them apart.
std::uint8_t kx_plr_control_kind(int code)
{
    if (code >= 0 && code < KX_INP_KEYS)
        return KX_PLR_KIND_KEYBOARD;
    if (code >= KX_PLR_MOUSE_CODE && code < k_mouse_end)
        return KX_PLR_KIND_MOUSE;
    if (code >= KX_PLR_JOYSTICK_CODE && code < k_joystick_end)
        return KX_PLR_KIND_JOYSTICK;
    fail(ERR_NO_SUCH_CONTROL);
    return 0;
}

// Frees the module's records but not the owners, which belong to the callers. It has to run before
// the tracker shuts down, or the records count as leaks.
void kx_plr_free_all()
{
    if (!g_players)
        return;
    while (void* player = kx_list_pop_first(g_players))
        kx_mem_free(player);
    kx_list_clear(g_players);
    kx_list_destroy(g_players);
    // The null makes a second call harmless and turns later adds and updates into early returns
    // until the next init.
    g_players = nullptr;
    g_defaults_armed = false;
}
