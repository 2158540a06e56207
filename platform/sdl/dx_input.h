// Input devices of the falling-block game's platform layer: keyboard, mouse and joysticks read by state.
#pragma once

#include <cstdint>

// Results: 0 and above succeed, below 0 fail.
enum : int {
    PLAT_DI_OK = 0,
    PLAT_DI_NOEFFECT = 1,         // nothing to do: already (un)acquired, or a device that needs no polling
    PLAT_DIERR_INVALIDPARAM = -1, // a bad argument, or a device used before its data format is set
    PLAT_DIERR_OLDVERSION = -2,   // the caller wants a newer interface than this layer offers
    PLAT_DIERR_DEVICENOTREG = -3, // no such device is attached
    PLAT_DIERR_NOTACQUIRED = -4,
    PLAT_DIERR_INPUTLOST = -5,       // the device was taken away (focus lost, unplugged); acquire it again
    PLAT_DIERR_OTHERAPPHASPRIO = -6, // a foreground device while the program's window is in the background
    PLAT_DIERR_ACQUIRED = -7,        // not allowed while acquired
    PLAT_DIERR_UNSUPPORTED = -8,     // the device kind has no such property
    PLAT_DIERR_NOTFOUND = -9,        // the device has no such axis
    PLAT_DIERR_NOINTERFACE = -10,
    PLAT_DIERR_OUTOFMEMORY = -11,
    PLAT_DIERR_GENERIC = -12,
};
inline bool plat_di_failed(int result) { return result < 0; }

// The interface version this layer offers; plat_input_create accepts 0x0300 up to it.
constexpr unsigned PLAT_DI_VERSION = 0x0500;

// Cooperative level flags: one of exclusive/non-exclusive and one of foreground/background.
enum : unsigned {
    PLAT_DISCL_EXCLUSIVE = 0x1,
    PLAT_DISCL_NONEXCLUSIVE = 0x2,
    PLAT_DISCL_FOREGROUND = 0x4,
    PLAT_DISCL_BACKGROUND = 0x8,
};

enum : int { PLAT_DI_KEYBOARD = 1, PLAT_DI_MOUSE = 2, PLAT_DI_JOYSTICK = 3 };

// Names a device: the system keyboard, the system mouse, or a joystick by the instance that
// enumeration reports.
struct plat_device_guid {
    int kind;
    int instance;
};
inline constexpr plat_device_guid PLAT_GUID_SYS_KEYBOARD{PLAT_DI_KEYBOARD, 0};
inline constexpr plat_device_guid PLAT_GUID_SYS_MOUSE{PLAT_DI_MOUSE, 0};

struct plat_joystick_info {
    plat_device_guid guid;
    char name[128];
};
// Return true to go on with the next joystick, false to stop.
using plat_enum_joysticks_callback = bool (*)(const plat_joystick_info* info, void* user);

// Data formats: the state record that plat_device_get_state fills.
enum : int { PLAT_DF_KEYBOARD = 1, PLAT_DF_MOUSE = 2, PLAT_DF_JOYSTICK = 3 };

// Keyboard state: PLAT_KEYBOARD_STATE_SIZE bytes by PC scan code (set 1; extended keys 0x80 + code),
// 0x80 while the key is down.
constexpr unsigned PLAT_KEYBOARD_STATE_SIZE = 256;

// Mouse state: movement since the last read, buttons 0 left, 1 right, 2 middle, 3 first extra (0x80 down).
struct plat_mouse_state {
    std::int32_t x, y, z;
    std::uint8_t buttons[4];
};

// Joystick state: axes in the range set for them (0..65535 until set), pov hats in hundredths of a
// degree clockwise from up (0xFFFFFFFF when centred), buttons 0x80 while pressed; absent parts read 0.
struct plat_joystick_state {
    std::int32_t x, y, z;
    std::int32_t rx, ry, rz;
    std::int32_t sliders[2];
    std::uint32_t pov[4];
    std::uint8_t buttons[32];
};

// Joystick axes, the targets of the range and dead-zone properties.
enum : int { PLAT_AXIS_X = 0, PLAT_AXIS_Y, PLAT_AXIS_Z, PLAT_AXIS_RX, PLAT_AXIS_RY, PLAT_AXIS_RZ };

// Dead zone and saturation are in 0..PLAT_DI_ZONE_MAX of the axis' travel from its centre.
constexpr unsigned PLAT_DI_ZONE_MAX = 10000;

struct plat_input;
struct plat_input_device;

// The input object. version above PLAT_DI_VERSION: PLAT_DIERR_OLDVERSION; below 0x0300: INVALIDPARAM.
int plat_input_create(unsigned version, plat_input** out);
// Releases the object (devices made from it stay usable until released). Returns 0.
unsigned plat_input_release(plat_input* input);
// Calls back once per attached joystick.
int plat_input_enum_joysticks(plat_input* input, plat_enum_joysticks_callback callback, void* user);
// A device, with one reference. A joystick that is not attached: PLAT_DIERR_DEVICENOTREG.
int plat_input_create_device(plat_input* input, plat_device_guid guid, plat_input_device** out);

// The polled interface of a device: another reference to the same device, released on its own.
int plat_device_query_polled(plat_input_device* device, plat_input_device** out);
// Drops one reference (an acquired device is unacquired with its last); returns the references left.
unsigned plat_device_release(plat_input_device* device);

// The format must suit the device kind; not while acquired.
int plat_device_set_data_format(plat_input_device* device, int format);
// window is the program's window (not null); flags as above.
int plat_device_set_cooperative_level(plat_input_device* device, void* window, unsigned flags);
// Joysticks only (else PLAT_DIERR_UNSUPPORTED), not while acquired; min < max; zone <= PLAT_DI_ZONE_MAX.
int plat_device_set_range(plat_input_device* device, int axis, std::int32_t min, std::int32_t max);
int plat_device_set_dead_zone(plat_input_device* device, int axis, std::uint32_t zone);

// A foreground device is acquired only while the program's window has the focus
// (PLAT_DIERR_OTHERAPPHASPRIO otherwise); acquiring an exclusive mouse captures the pointer.
int plat_device_acquire(plat_input_device* device);
int plat_device_unacquire(plat_input_device* device);
// Reads a joystick's hardware into its state; keyboard and mouse answer PLAT_DI_NOEFFECT.
int plat_device_poll(plat_input_device* device);
// Copies the device's state into data; size must be that of the data format's record.
// A foreground device whose window lost the focus answers PLAT_DIERR_INPUTLOST once and is unacquired.
int plat_device_get_state(plat_input_device* device, unsigned size, void* data);

// The PC scan code (as in the keyboard state) of an SDL scancode; 0 for a key that has none.
unsigned char plat_scan_code_of(int sdl_scancode);

// --- For tests: input without devices, and failures on demand ---
// Holds a keyboard state byte (ORed with the real keyboard; 0 releases it). code 0..255.
void plat_input_test_set_key(unsigned code, unsigned char value);
// Adds movement that the next mouse read reports; holds or releases a mouse button 0..3.
void plat_input_test_move_mouse(int dx, int dy);
void plat_input_test_set_mouse_button(int button, bool down);
// Attaches a virtual joystick with 3 axes and 4 buttons; returns its instance for plat_device_guid
// (kind PLAT_DI_JOYSTICK), or -1.
int plat_input_test_attach_joystick();
// Raw values as the hardware gives them: axis -32768..32767, buttons pressed or not.
void plat_input_test_set_joystick_axis(int instance, int axis, int value);
void plat_input_test_set_joystick_button(int instance, int button, bool down);
void plat_input_test_detach_joystick(int instance);
// Operations that a failure can be armed for.
enum : int {
    PLAT_DI_OP_CREATE = 1,
    PLAT_DI_OP_CREATE_DEVICE,
    PLAT_DI_OP_SET_DATA_FORMAT,
    PLAT_DI_OP_SET_COOPERATIVE_LEVEL,
    PLAT_DI_OP_SET_RANGE,
    PLAT_DI_OP_SET_DEAD_ZONE,
    PLAT_DI_OP_QUERY_POLLED,
    PLAT_DI_OP_ACQUIRE,
    PLAT_DI_OP_POLL,
    PLAT_DI_OP_GET_STATE,
};
// The next `times` calls of op (-1: every call) on devices of kind (0: any) and axis (-1: any; for
// the properties) answer result. PLAT_DIERR_INPUTLOST also unacquires the device, as a real loss does.
void plat_input_test_fail(int op, int kind, int axis, int result, int times);
// Whether the program's window counts as having the focus: 1 yes, 0 no, -1 from SDL (the default;
// the dummy and offscreen video drivers, and no video at all, count as having it).
void plat_input_test_set_foreground(int state);
// Whether an exclusive mouse holds the pointer now (only while its window shows full screen).
bool plat_input_test_pointer_held(const plat_input_device* device);
// Clears held keys, movement, buttons, armed failures and the foreground override; detaches the
// virtual joysticks.
void plat_input_test_reset();
