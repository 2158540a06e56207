// The "Input" module: the input devices, their state blocks, acquisition around focus and the joystick check.
#include "kx_input.h"

#include "dx_input.h"
#include "kx_report.h"
#include "win_queue.h"
#include "win_window.h"

#include <algorithm>
#include <cstring>

namespace {

// Error codes of the module's message table.
enum : int {
    // These numbers go to kx_error_raise unchanged and must keep matching the entries of
    // kx_messages_input. They skip 2, 9 and 12, so new codes need explicit values; renumbering
    // would pair a failure with another message.
    ERR_CREATE = 0,
    ERR_KEYBOARD = 1,
    ERR_MOUSE = 3,
    ERR_JOY_CREATE = 4,
    ERR_JOY_FORMAT = 5,
    ERR_JOY_COOPERATION = 6,
    ERR_JOY_RANGE_X = 7,
    ERR_JOY_RANGE_Y = 8,
    ERR_JOY_DEAD_ZONE_X = 10,
    ERR_JOY_DEAD_ZONE_Y = 11,
    ERR_JOY_DEVICE2 = 13,
    ERR_JOY_ACQUIRE = 14,
    ERR_NO_JOYSTICK = 15,
    ERR_MOUSE_FORMAT = 16,
    ERR_MOUSE_COOPERATION = 17,
    ERR_KEYBOARD_FORMAT = 18,
    ERR_KEYBOARD_COOPERATION = 19,
};

constexpr int k_mouse_threshold = 12; // movement of 12 units or less on an axis is noise
// Larger movements are cut to this, so a direction byte stays within 0..128.
constexpr int k_mouse_limit = 128;
constexpr int k_check_readings = 1000;
constexpr int k_check_uncalibrated = 700;
// A device that keeps losing its input right after each acquisition must not hang the frame.
constexpr int k_lost_retries = 4;

const char* const k_uncalibrated_text =
    "Warning!  Your joystick appears to be uncalibrated!\nYou should either calibrate it or disable it.\n\n"
    "Until your joystick is successfully calibrated, you will not be able to use the joystick with this program.";

const kx_inp_config* g_config = nullptr;
int g_module = -1;
plat_input* g_input = nullptr;
plat_input_device* g_mouse = nullptr;
plat_input_device* g_keyboard = nullptr;
plat_input_device* g_joystick = nullptr; // the polled interface
bool g_joystick_present = false;
bool g_suspended = false;

// Handed out by address through the getters at the end, so they are cleared and refilled in place
// and never replaced.
std::uint8_t g_keys[KX_INP_KEYS];
std::uint8_t g_mouse_block[KX_INP_BLOCK];
std::uint8_t g_joystick_block[KX_INP_BLOCK];

// The cast works because kx_inp_config begins with the report flag that module records share; keep
// that field first. g_module is -1 until kx_inp_init registers the module.
void fail(int code) { kx_error_raise(g_module, code, reinterpret_cast<const kx_module_config*>(g_config)); }

void* main_window() { return g_config ? g_config->window : nullptr; }

// Takes the handle by reference so that the caller's own variable becomes null; a second call then
// does nothing.
void release(plat_input_device*& device)
{
    if (device) {
        plat_device_unacquire(device);
        plat_device_release(device);
    }
    device = nullptr;
}

void clear_states()
{
    std::memset(g_keys, 0, sizeof g_keys);
    std::memset(g_mouse_block, 0, sizeof g_mouse_block);
    std::memset(g_joystick_block, 0, sizeof g_joystick_block);
}

// Sets up one attached joystick; answers whether the enumeration goes on.
bool take_joystick(const plat_joystick_info* info, void*)
{
    // Runs once per joystick during plat_input_enum_joysticks. Failures up to the cooperative
    // level return true, so the next joystick still gets its chance.
    plat_input_device* device = nullptr;
    if (plat_di_failed(plat_input_create_device(g_input, info->guid, &device))) {
        fail(ERR_JOY_CREATE);
        return true;
    }
    if (plat_di_failed(plat_device_set_data_format(device, PLAT_DF_JOYSTICK))) {
        fail(ERR_JOY_FORMAT);
        release(device);
        return true;
    }
    if (plat_di_failed(plat_device_set_cooperative_level(device, main_window(),
                                                         PLAT_DISCL_NONEXCLUSIVE | PLAT_DISCL_FOREGROUND))) {
        fail(ERR_JOY_COOPERATION);
        release(device);
        return true;
    }
    struct property_step {
        bool range;
        int axis;
        int error;
    };
    // One table drives four property calls, each with its own error code. A failure here returns
    // false and ends the enumeration, but a joystick accepted earlier stays in g_joystick.
    const property_step steps[] = {
        {true, PLAT_AXIS_X, ERR_JOY_RANGE_X},
        {true, PLAT_AXIS_Y, ERR_JOY_RANGE_Y},
        {false, PLAT_AXIS_X, ERR_JOY_DEAD_ZONE_X},
        {false, PLAT_AXIS_Y, ERR_JOY_DEAD_ZONE_Y},
    };
    for (const auto& step : steps) {
        const int result = step.range ? plat_device_set_range(device, step.axis, -128, 128)
                                      : plat_device_set_dead_zone(device, step.axis, 5000);
        if (plat_di_failed(result)) {
            fail(step.error);
            release(device);
            return false;
        }
    }
    // Only the polled interface is kept. If the query fails, an earlier joystick remains in use,
    // because g_joystick is replaced only on success.
    plat_input_device* polled = nullptr;
    if (plat_di_failed(plat_device_query_polled(device, &polled))) {
        fail(ERR_JOY_DEVICE2);
    } else {
        // The last joystick that passes is used; an earlier one is given back rather than kept forever.
        release(g_joystick);
        g_joystick = polled;
        g_joystick_present = true;
    }
    // Drops the reference from creation on both paths; g_joystick holds the polled one. No
    // unacquire is needed, as the device was not acquired here.
    plat_device_release(device);
    return true;
}

// Sets up the mouse or the keyboard; null when any step failed (its error recorded).
plat_input_device* open_device(plat_device_guid guid, int format, unsigned level, int create_error, int format_error,
                               int level_error)
{
    // Each failed step raises its own code and releases the half-configured device, so the caller
    // gets either a fully configured device or null. Acquiring it is left to kx_inp_suspend or
    // kx_inp_reacquire.
    plat_input_device* device = nullptr;
    if (plat_di_failed(plat_input_create_device(g_input, guid, &device))) {
        fail(create_error);
        return nullptr;
    }
    if (plat_di_failed(plat_device_set_data_format(device, format))) {
        fail(format_error);
        release(device);
        return nullptr;
    }
    if (plat_di_failed(plat_device_set_cooperative_level(device, main_window(), level))) {
        fail(level_error);
        release(device);
        return nullptr;
    }
    return device;
}

// Reads a device; a lost one is taken again and read again while the player is with us.
int read_device(plat_input_device* device, unsigned size, void* data)
{
    // One read plus at most k_lost_retries more, so five in all. Only a lost input is retried;
    // other errors go straight back. If the acquire fails, the result is still
    // PLAT_DIERR_INPUTLOST, which the callers treat as a failed read.
    int result = plat_device_get_state(device, size, data);
    for (int tries = 0; result == PLAT_DIERR_INPUTLOST && !g_suspended && tries < k_lost_retries; ++tries) {
        if (plat_di_failed(plat_device_acquire(device)))
            break;
        result = plat_device_get_state(device, size, data);
    }
    return result;
}

std::uint8_t amount(std::int32_t value) { return static_cast<std::uint8_t>(std::clamp(value, 0, k_mouse_limit)); }

void read_mouse()
{
    // The block says what this read saw, never what an earlier one did.
    std::memset(g_mouse_block, 0, sizeof g_mouse_block);
    plat_mouse_state state{};
    if (plat_di_failed(read_device(g_mouse, sizeof state, &state)))
        return;
    // Clamping comes before the sign change below, so -x cannot overflow. A movement of -300
    // becomes -128 and is stored as 128 under KX_INP_LEFT, while -12 stays within the threshold
    // and stores nothing.
    const std::int32_t x = std::clamp(state.x, -k_mouse_limit, k_mouse_limit);
    const std::int32_t y = std::clamp(state.y, -k_mouse_limit, k_mouse_limit);
    std::uint8_t* b = g_mouse_block;
    if (x < -k_mouse_threshold)
        b[KX_INP_LEFT] = amount(-x);
    else if (x > k_mouse_threshold)
        b[KX_INP_RIGHT] = amount(x);
    if (y < -k_mouse_threshold)
        b[KX_INP_UP] = amount(-y);
    else if (y > k_mouse_threshold)
        b[KX_INP_DOWN] = amount(y);
    for (int i = 0; i < 4; ++i)
        if (state.buttons[i] & 0x80)
            b[KX_INP_BUTTON0 + i] = 0x80;
    if (g_config && g_config->diagonal)
        return;
    // One direction of each pair: the axis that moved less gives way (left with down and right with
    // up stay as they are).
    if (b[KX_INP_LEFT] && b[KX_INP_UP]) {
        // Both values are negative here, so the larger one moved less. With x = -20 and y = -50,
        // left is cleared and up keeps 50. On a tie the vertical direction stays.
        if (x >= y)
            b[KX_INP_LEFT] = 0;
        else
            b[KX_INP_UP] = 0;
    }
    if (b[KX_INP_RIGHT] && b[KX_INP_DOWN]) {
        // Both values are positive here, so the comparison turns round. With x = 40 and y = 20,
        // down is cleared and right keeps 40; a tie again keeps the vertical direction.
        if (x <= y)
            b[KX_INP_RIGHT] = 0;
        else
            b[KX_INP_DOWN] = 0;
    }
}

void read_keyboard()
{
    // A keyboard that cannot be read reports no key, rather than holding the last ones down.
    std::uint8_t keys[KX_INP_KEYS];
    // Read into a local array first, so g_keys receives a complete reading or zeros. Both branches
    // replace all 256 bytes, including values put there by kx_inp_set_key.
    if (plat_di_failed(read_device(g_keyboard, sizeof keys, keys)))
        std::memset(g_keys, 0, sizeof g_keys);
    else
        std::memcpy(g_keys, keys, sizeof keys);
}

bool any_set(const std::uint8_t* bytes, std::size_t count)
{
    return std::any_of(bytes, bytes + count, [](std::uint8_t b) { return b != 0; });
}

} // namespace

int kx_inp_init(const kx_inp_config* config)
{
    // The pointer is kept, not a copy, so the record must outlive the module's use. Module and
    // config are set before the first call that can fail, since fail() needs both.
    g_config = config;
    g_module = kx_error_register_module("Input", &kx_messages_input);
    g_input = nullptr;
    // Handles are set to null without being released, so kx_inp_shutdown must come before another
    // init.
    g_mouse = g_keyboard = g_joystick = nullptr;
    g_joystick_present = false;
    g_suspended = false;
    clear_states();

    if (plat_di_failed(plat_input_create(PLAT_DI_VERSION, &g_input))) {
        g_input = nullptr;
        fail(ERR_CREATE);
        return 0;
    }
    // Needs g_input, which the callback uses to create devices. Joystick failures are reported but
    // do not affect the return value.
    plat_input_enum_joysticks(g_input, take_joystick, nullptr);

    g_mouse = open_device(PLAT_GUID_SYS_MOUSE, PLAT_DF_MOUSE, PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_FOREGROUND, ERR_MOUSE,
                          ERR_MOUSE_FORMAT, ERR_MOUSE_COOPERATION);
    // A mouse that failed still leaves the keyboard to set up: the game is played with the arrows.
    g_keyboard = open_device(PLAT_GUID_SYS_KEYBOARD, PLAT_DF_KEYBOARD, PLAT_DISCL_NONEXCLUSIVE | PLAT_DISCL_FOREGROUND,
                             ERR_KEYBOARD, ERR_KEYBOARD_FORMAT, ERR_KEYBOARD_COOPERATION);
    return g_mouse && g_keyboard ? 1 : 0;
}

void kx_inp_shutdown()
{
    // The devices go before the input object that created them.
    release(g_mouse);
    release(g_keyboard);
    release(g_joystick);
    g_joystick_present = false;
    if (g_input)
        plat_input_release(g_input);
    g_input = nullptr;
    clear_states();
}

void kx_inp_suspend(int acquire)
{
    if (acquire) {
        if (g_mouse)
            plat_device_acquire(g_mouse);
        plat_set_cursor(PLAT_CURSOR_NONE);
        if (g_keyboard)
            plat_device_acquire(g_keyboard);
    } else {
        if (g_mouse)
            plat_device_unacquire(g_mouse);
        plat_set_cursor(PLAT_CURSOR_ARROW);
        if (g_keyboard)
            plat_device_unacquire(g_keyboard);
    }
    // Keys held at the moment of the switch would otherwise still look pressed. The flag set next
    // stops the poll functions from taking lost devices back while suspended.
    clear_states();
    g_suspended = !acquire;
}

void kx_inp_reacquire()
{
    for (plat_input_device* device : {g_mouse, g_keyboard}) {
        if (!device)
            continue;
        if (g_suspended)
            plat_device_unacquire(device);
        else
            plat_device_acquire(device);
    }
}

void kx_inp_poll()
{
    if (g_mouse)
        read_mouse();
    if (g_keyboard)
        read_keyboard();
}

int kx_inp_poll_joystick()
{
    // Cleared up front so that each early return below leaves the joystick at rest. The mouse
    // block is cleared here too because kx_inp_poll skips read_mouse when there is no mouse.
    std::memset(g_joystick_block, 0, sizeof g_joystick_block);
    std::memset(g_mouse_block, 0, sizeof g_mouse_block);
    kx_inp_poll();
    if (!g_joystick_present || !g_joystick)
        return 0;

    // A polled device must be polled before its state is read, or the state could be old.
    const int polled = plat_device_poll(g_joystick);
    if (plat_di_failed(polled)) {
        // Taken on its first poll (nothing else acquires it) and after a loss; read from the next frame.
        if ((polled == PLAT_DIERR_NOTACQUIRED || polled == PLAT_DIERR_INPUTLOST) && !g_suspended)
            plat_device_acquire(g_joystick);
        return 0;
    }
    plat_joystick_state state{};
    const int read = plat_device_get_state(g_joystick, sizeof state, &state);
    // The input can still be lost between the poll and this read. Unlike the acquire above,
    // kx_inp_acquire_joystick reports a failure.
    if (plat_di_failed(read)) {
        if (read == PLAT_DIERR_INPUTLOST && !g_suspended)
            kx_inp_acquire_joystick();
        return 0;
    }
    // The dead zone is applied by the device; the range is -128..128.
    std::uint8_t* b = g_joystick_block;
    // The device range already matches the block, so no scaling is needed: x = -64 stores 64 under
    // KX_INP_LEFT.
    if (state.x < 0)
        b[KX_INP_LEFT] = amount(-state.x);
    else if (state.x > 0)
        b[KX_INP_RIGHT] = amount(state.x);
    if (state.y < 0)
        b[KX_INP_UP] = amount(-state.y);
    else if (state.y > 0)
        b[KX_INP_DOWN] = amount(state.y);
    for (int i = 0; i < 3; ++i)
        if (state.buttons[i] & 0x80)
            b[KX_INP_BUTTON0 + i] = 0x80;
    return 1;
}

int kx_inp_acquire_joystick()
{
    if (!g_joystick) {
        fail(ERR_NO_JOYSTICK);
        return 0;
    }
    if (plat_di_failed(plat_device_acquire(g_joystick))) {
        fail(ERR_JOY_ACQUIRE);
        return 0;
    }
    return 1;
}

int kx_inp_check_joystick()
{
    if (!g_joystick_present)
        return 1; // nothing to read: the count would stay 0
    // Each reading can add 2, one per axis, so the count runs up to 2000. A single axis off centre
    // needs 701 readings to exceed the limit; both axes together need 351, which gives 702.
    int moved = 0;
    for (int i = 0; i < k_check_readings; ++i) {
        kx_inp_poll_joystick();
        const std::uint8_t* b = g_joystick_block;
        if (b[KX_INP_UP] || b[KX_INP_DOWN])
            ++moved;
        if (b[KX_INP_LEFT] || b[KX_INP_RIGHT])
            ++moved;
    }
    if (moved <= k_check_uncalibrated)
        return 1;
    kx_report_box(k_uncalibrated_text, "Warning!", PLAT_MB_OK);
    // Clearing the flag is enough to stop joystick reads, as kx_inp_poll_joystick tests it first.
    // The device itself is held until kx_inp_shutdown.
    g_joystick_present = false;
    std::memset(g_joystick_block, 0, sizeof g_joystick_block);
    return 0;
}

int kx_inp_any_pressed()
{
    // Looks at the blocks as the last poll left them and reads no device. Mouse movement beyond
    // the threshold counts as well as buttons and keys.
    return any_set(g_mouse_block, sizeof g_mouse_block) || any_set(g_joystick_block, sizeof g_joystick_block) ||
                   any_set(g_keys, sizeof g_keys)
               ? 1
               : 0;
}

void kx_inp_set_key(int code, std::uint8_t value)
{
    // The value lasts until the next successful or failed keyboard read, or until the states are
    // cleared.
    if (code >= 0 && code < KX_INP_KEYS)
        g_keys[code] = value;
}

std::uint8_t kx_inp_get_key(int code) { return code >= 0 && code < KX_INP_KEYS ? g_keys[code] : 0; }

plat_lresult kx_inp_wndproc(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam)
{
    switch (message) {
    case PLAT_WM_ACTIVATE:
        // The low word is the activation state; the high word only says whether the window is minimised.
        kx_inp_suspend((wparam & 0xFFFF) != PLAT_WA_INACTIVE ? 1 : 0);
        break;
    // Posted rather than done at once: the message returns through the queue and reaches
    // KX_INP_MSG_ACQUIRE below.
    case PLAT_WM_SETFOCUS:
    case PLAT_WM_LBUTTONDOWN: plat_post_message(window, KX_INP_MSG_ACQUIRE, 0, 0); break;
    case KX_INP_MSG_ACQUIRE: kx_inp_suspend(1); break;
    // Menus and window dragging need the cursor, so the exclusively held mouse is given back for
    // them as on loss of focus.
    case PLAT_WM_KILLFOCUS:
    case PLAT_WM_ENTERMENULOOP:
    case PLAT_WM_ENTERSIZEMOVE: kx_inp_suspend(0); break;
    // The system uses the low four bits of the command itself, so they are masked off before
    // comparing.
    case PLAT_WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) == PLAT_SC_MINIMIZE)
            kx_inp_suspend(0);
        else if ((wparam & 0xFFF0) == PLAT_SC_RESTORE)
            kx_inp_suspend(1);
        break;
    case PLAT_WM_SETCURSOR: plat_set_cursor(g_suspended ? PLAT_CURSOR_ARROW : PLAT_CURSOR_NONE); break;
    default: break;
    }
    return 1;
}

std::uint8_t* kx_inp_keyboard_state() { return g_keys; }
std::uint8_t* kx_inp_mouse_block() { return g_mouse_block; }
std::uint8_t* kx_inp_joystick_block() { return g_joystick_block; }
int kx_inp_joystick_present() { return g_joystick_present ? 1 : 0; }
int kx_inp_is_suspended() { return g_suspended ? 1 : 0; }
