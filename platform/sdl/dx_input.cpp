// Input devices on SDL: the keyboard by PC scan code, relative mouse movement, joysticks with range and dead zone.
#include "dx_input.h"

#include "win_internal.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// Hands out keyboard, mouse and joystick state through reference-counted devices with error codes.
// A device is created, given a data format, perhaps a cooperative level and axis settings, then
// acquired; those settings are refused while it is acquired. Each read first passes
// check_readable, which drops the acquisition when focus or the stick is gone, so the caller must
// acquire again. Keyboard and mouse are read live, a joystick from its last poll. The
// plat_input_test functions feed file-wide state that the same paths consult: injected input,
// forced failures and a forced focus.
struct plat_input {
    bool joysticks = false; // SDL's joystick subsystem is up for enumeration
};

// One opened device. Losing or giving up the acquisition leaves the format, cooperation and axis
// settings in place, so acquiring again is enough to go on.
struct plat_input_device {
    // The range reported to the caller and the part of the travel around the centre that counts as
    // rest.
    struct axis_props {
        std::int32_t min = 0;
        std::int32_t max = 65535;
        std::uint32_t dead_zone = 0;
    };

    int refs = 1;
    int kind = 0;
    SDL_Joystick* joystick = nullptr;
    // 0 until a format is set; plat_device_acquire refuses the device before that.
    int format = 0;
    unsigned cooperation = PLAT_DISCL_NONEXCLUSIVE | PLAT_DISCL_BACKGROUND;
    // Consulted only to see whether this window fills the screen; the device does not own it.
    void* window = nullptr;
    bool acquired = false;
    bool held = false; // the pointer is held (relative mode) for this exclusive mouse
    // Indexed by the axis number, which is also SDL's. The two sliders have no entry and cannot be
    // adjusted.
    axis_props axes[6];
    plat_joystick_state polled{}; // a joystick's state as of its last poll
};

namespace {

// A failure ordered by a test. Kind 0 fits every device kind, a negative axis fits every axis, and
// a negative times never runs out.
struct armed_failure {
    int op, kind, axis, result, times;
};

// A joystick made by a test. Its open handle is needed to feed it values, and is closed when it is
// detached.
struct virtual_stick {
    int instance;
    SDL_Joystick* joystick;
};

unsigned char g_test_keys[256];
// Movement waiting for the next mouse read, which adds it once and clears it.
int g_test_dx = 0, g_test_dy = 0;
bool g_test_buttons[4];
std::vector<armed_failure> g_failures;
std::vector<virtual_stick> g_virtual;
// Negative asks SDL for the focus, 0 forces it away, and a positive value forces it present.
int g_foreground = -1;

// Returns the result of the first armed failure that fits the call, or 0 to go on as normal. Each
// hit uses up one of its times: with 2, the first call leaves 1 and the second removes the entry.
int armed(int op, int kind, int axis = -1)
{
    for (auto it = g_failures.begin(); it != g_failures.end(); ++it) {
        // An axis is compared only when both sides name one, so a call without an axis also meets
        // a failure armed for a particular axis.
        if (it->op != op || (it->kind && it->kind != kind) || (it->axis >= 0 && axis >= 0 && it->axis != axis))
            continue;
        // Copied out because erasing the entry below ends its life.
        const int result = it->result;
        if (it->times > 0 && --it->times == 0)
            g_failures.erase(it);
        return result;
    }
    return 0;
}

// The forced state comes first, then the cases where SDL cannot tell. The last line accepts focus
// on any of the program's SDL windows, not just the device's own.
bool window_has_focus()
{
    if (g_foreground >= 0)
        return g_foreground != 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // Headless drivers give no window the focus; they stand for a player who is always there.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
        return true;
    return SDL_GetKeyboardFocus() != nullptr;
}

// Relative mode belongs to SDL as a whole, so it is switched off only if this device switched it
// on. With video already shut down, only the flag is cleared.
void release_pointer(plat_input_device* d)
{
    if (d->held && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetRelativeMouseMode(SDL_FALSE);
    d->held = false;
}

bool shows_full_screen(void* window)
{
    const plat_internal::window_data* w = plat_internal::data(static_cast<plat_window*>(window));
    return w && w->fullscreen;
}

// An exclusive mouse holds the pointer only while its window fills the screen. In a window the pointer stays
// free, so that the menu bar, the frame and the rest of the desktop remain in reach; the movement then comes
// from the ordinary motion events. Followed at every read, as the window goes in and out of full screen.
void follow_screen(plat_input_device* d)
{
    if (d->kind != PLAT_DI_MOUSE || !SDL_WasInit(SDL_INIT_VIDEO))
        return;
    const bool hold = d->acquired && (d->cooperation & PLAT_DISCL_EXCLUSIVE) && shows_full_screen(d->window);
    // SDL is called only when the state changes, so following at every read costs little.
    if (hold == d->held)
        return;
    if (!hold) {
        release_pointer(d);
        return;
    }
    SDL_SetRelativeMouseMode(SDL_TRUE);
    d->held = true;
    SDL_GetRelativeMouseState(nullptr, nullptr); // the jump of taking the pointer is no movement
}

// Used both when the caller gives the device up and when it is lost, so the pointer is freed
// either way.
void lose(plat_input_device* d)
{
    release_pointer(d);
    d->acquired = false;
}

// SDL's indices shift as sticks come and go, while instance numbers stay with one stick. The index
// is therefore looked up when needed; -1 means the stick is gone.
int joystick_index_of(int instance)
{
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance)
            return i;
    return -1;
}

// The exact size the caller's buffer must have for a format; 0 for an unknown one.
unsigned format_size(int format)
{
    switch (format) {
    case PLAT_DF_KEYBOARD: return PLAT_KEYBOARD_STATE_SIZE;
    case PLAT_DF_MOUSE: return sizeof(plat_mouse_state);
    case PLAT_DF_JOYSTICK: return sizeof(plat_joystick_state);
    default: return 0;
    }
}

// A raw axis value through the dead zone onto the axis' range: inside the zone is the centre, the
// travel beyond it is spread over the whole half-range.
std::int32_t scale_axis(int raw, const plat_input_device::axis_props& p)
{
    // The negative side of a raw value reaches one further, so each side has its own divisor and
    // both ends give exactly -1 or 1.
    const double n = raw < 0 ? raw / 32768.0 : raw / 32767.0;
    const double zone = p.dead_zone / double(PLAT_DI_ZONE_MAX);
    const double a = std::fabs(n);
    double v = 0.0;
    // With the zone at its maximum, a is never above it, so the division by 1 - zone cannot be one
    // by zero.
    if (a > zone)
        v = std::copysign((a - zone) / (1.0 - zone), n);
    // Computed in double, so a range over all 32-bit values does not overflow. With range
    // -100..100 and a zone of half the travel, raw 24575 is about 0.75, becomes about 0.5 beyond
    // the zone, and gives 50.
    const double centre = (double(p.min) + double(p.max)) / 2.0;
    const double half = (double(p.max) - double(p.min)) / 2.0;
    return static_cast<std::int32_t>(std::lround(centre + v * half));
}

// Hundredths of a degree clockwise from up. The centre, or any combination not listed, gives all
// bits set.
std::uint32_t pov_of(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
    }
}

// Stores a fresh state in the device for plat_device_get_state to copy. Axes, hats and buttons
// beyond the fixed places are left out.
void read_joystick(plat_input_device* d)
{
    SDL_JoystickUpdate();
    plat_joystick_state s{};
    // SDL's axis i goes to the i-th field here, so the order of this list decides the mapping.
    // Axes 6 and 7 become the sliders.
    std::int32_t* axes[] = {&s.x, &s.y, &s.z, &s.rx, &s.ry, &s.rz, &s.sliders[0], &s.sliders[1]};
    const int axis_count = SDL_JoystickNumAxes(d->joystick);
    // Sliders get the default range 0..65535 without a dead zone.
    const plat_input_device::axis_props slider_props;
    for (int i = 0; i < 8 && i < axis_count; ++i)
        *axes[i] = scale_axis(SDL_JoystickGetAxis(d->joystick, i), i < 6 ? d->axes[i] : slider_props);
    // Hats the stick lacks must read as centred; a 0 left here would mean up.
    for (auto& p : s.pov)
        p = 0xFFFFFFFFu;
    const int hats = SDL_JoystickNumHats(d->joystick);
    for (int i = 0; i < 4 && i < hats; ++i)
        s.pov[i] = pov_of(SDL_JoystickGetHat(d->joystick, i));
    const int buttons = SDL_JoystickNumButtons(d->joystick);
    for (int i = 0; i < 32 && i < buttons; ++i)
        s.buttons[i] = SDL_JoystickGetButton(d->joystick, i) ? 0x80 : 0;
    d->polled = s;
}

// The buffer is indexed by PC scan code, and 0x80 marks a key that is down.
void read_keyboard(std::uint8_t* keys)
{
    SDL_PumpEvents();
    std::memset(keys, 0, PLAT_KEYBOARD_STATE_SIZE);
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // Codes are only set, never cleared, since two SDL keys may share one: either of those that
    // map to 0x2B keeps it down. Keys without a code are skipped.
    for (int sc = 0; sc < count; ++sc)
        if (state[sc])
            if (const unsigned char code = plat_scan_code_of(sc))
                keys[code] = 0x80;
    // Keys pressed by a test are added to the real ones.
    for (unsigned i = 0; i < PLAT_KEYBOARD_STATE_SIZE; ++i)
        keys[i] |= g_test_keys[i];
}

void read_mouse(plat_mouse_state* m)
{
    SDL_PumpEvents();
    int dx = 0, dy = 0;
    // SDL returns the movement since the last call and starts again from zero, so each movement is
    // reported once.
    const Uint32 b = SDL_GetRelativeMouseState(&dx, &dy);
    *m = plat_mouse_state{};
    m->x = dx + g_test_dx;
    m->y = dy + g_test_dy;
    g_test_dx = g_test_dy = 0;
    // The caller's buttons go left, right, middle, while SDL numbers the middle before the right.
    const int order[4] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1};
    for (int i = 0; i < 4; ++i)
        m->buttons[i] = ((b & SDL_BUTTON(order[i])) || g_test_buttons[i]) ? 0x80 : 0;
}

// Checks shared by poll and get_state: acquired, not lost.
int check_readable(plat_input_device* d, int op)
{
    if (!d->acquired)
        return PLAT_DIERR_NOTACQUIRED;
    // A forced loss must leave the device as a real one does, so it is dropped here too.
    if (const int r = armed(op, d->kind)) {
        if (r == PLAT_DIERR_INPUTLOST)
            lose(d);
        return r;
    }
    // Two real losses: a foreground device without the focus, and a joystick that was unplugged.
    if (((d->cooperation & PLAT_DISCL_FOREGROUND) && !window_has_focus()) ||
        (d->joystick && !SDL_JoystickGetAttached(d->joystick))) {
        lose(d);
        return PLAT_DIERR_INPUTLOST;
    }
    // Done after the checks, so a device that was just lost does not take the pointer.
    follow_screen(d);
    return PLAT_DI_OK;
}

} // namespace

// On failure the caller's pointer is null, except when the place for it is itself missing.
int plat_input_create(unsigned version, plat_input** out)
{
    if (!out)
        return PLAT_DIERR_INVALIDPARAM;
    *out = nullptr;
    // A caller asking for a newer interface than this layer offers is told it is too old; versions
    // below 0x0300 are refused as invalid.
    if (version > PLAT_DI_VERSION)
        return PLAT_DIERR_OLDVERSION;
    if (version < 0x0300)
        return PLAT_DIERR_INVALIDPARAM;
    if (const int r = armed(PLAT_DI_OP_CREATE, 0))
        return r;
    auto* input = new (std::nothrow) plat_input;
    if (!input)
        return PLAT_DIERR_OUTOFMEMORY;
    // Focus is this layer's business (foreground devices); SDL must not drop stick movement on its own.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // A failure here is not fatal: keyboard and mouse still work, and the enumeration simply finds
    // no sticks.
    input->joysticks = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    *out = input;
    return PLAT_DI_OK;
}

unsigned plat_input_release(plat_input* input)
{
    if (input) {
        // SDL counts the starts of a subsystem, so only a successful one is paired with a quit.
        // Joystick devices hold their own count and can outlive this object.
        if (input->joysticks)
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        delete input;
    }
    return 0;
}

int plat_input_enum_joysticks(plat_input* input, plat_enum_joysticks_callback callback, void* user)
{
    if (!input || !callback)
        return PLAT_DIERR_INVALIDPARAM;
    if (!input->joysticks)
        return PLAT_DI_OK;
    // The list is taken first, so a callback that opens devices does not disturb the walk.
    std::vector<plat_joystick_info> found;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        plat_joystick_info info{};
        // The instance number, not the index, so that the guid still finds the same stick if
        // others come or go before it is opened.
        info.guid = {PLAT_DI_JOYSTICK, SDL_JoystickGetDeviceInstanceID(i)};
        const char* name = SDL_JoystickNameForIndex(i);
        // The structure starts zeroed and the last byte is never written, so a long name is cut
        // but stays terminated.
        std::strncpy(info.name, name ? name : "", sizeof info.name - 1);
        found.push_back(info);
    }
    // The callback stops the walk by returning false; that is still a success.
    for (const auto& info : found)
        if (!callback(&info, user))
            break;
    return PLAT_DI_OK;
}

int plat_input_create_device(plat_input* input, plat_device_guid guid, plat_input_device** out)
{
    if (!input || !out)
        return PLAT_DIERR_INVALIDPARAM;
    *out = nullptr;
    if (const int r = armed(PLAT_DI_OP_CREATE_DEVICE, guid.kind))
        return r;
    SDL_Joystick* joystick = nullptr;
    if (guid.kind == PLAT_DI_JOYSTICK) {
        // Each joystick device takes its own count on the subsystem, given back in
        // plat_device_release or on the failure paths below.
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            return PLAT_DIERR_DEVICENOTREG;
        const int index = joystick_index_of(guid.instance);
        joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        if (!joystick) {
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
            return PLAT_DIERR_DEVICENOTREG;
        }
    } else if (guid.kind != PLAT_DI_KEYBOARD && guid.kind != PLAT_DI_MOUSE) {
        return PLAT_DIERR_DEVICENOTREG;
    }
    auto* d = new (std::nothrow) plat_input_device;
    if (!d) {
        if (joystick) {
            SDL_JoystickClose(joystick);
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        }
        return PLAT_DIERR_OUTOFMEMORY;
    }
    d->kind = guid.kind;
    d->joystick = joystick;
    *out = d;
    return PLAT_DI_OK;
}

int plat_device_query_polled(plat_input_device* device, plat_input_device** out)
{
    if (!device || !out)
        return PLAT_DIERR_INVALIDPARAM;
    *out = nullptr;
    if (const int r = armed(PLAT_DI_OP_QUERY_POLLED, device->kind))
        return r;
    // The polled interface is the same object with one more reference, so each of the two pointers
    // needs its own release.
    ++device->refs;
    *out = device;
    return PLAT_DI_OK;
}

// Returns the references left; only the last release frees the device.
unsigned plat_device_release(plat_input_device* device)
{
    if (!device)
        return 0;
    if (--device->refs > 0)
        return static_cast<unsigned>(device->refs);
    // Frees the pointer if this device held it. The stick is then closed before its count on the
    // subsystem is given up.
    lose(device);
    if (device->joystick) {
        SDL_JoystickClose(device->joystick);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    delete device;
    return 0;
}

int plat_device_set_data_format(plat_input_device* device, int format)
{
    if (!device)
        return PLAT_DIERR_INVALIDPARAM;
    if (device->acquired)
        return PLAT_DIERR_ACQUIRED;
    if (const int r = armed(PLAT_DI_OP_SET_DATA_FORMAT, device->kind))
        return r;
    // Each kind of device accepts just its own format, on which the reads in plat_device_get_state
    // rely.
    const bool fits = (format == PLAT_DF_KEYBOARD && device->kind == PLAT_DI_KEYBOARD) ||
                      (format == PLAT_DF_MOUSE && device->kind == PLAT_DI_MOUSE) ||
                      (format == PLAT_DF_JOYSTICK && device->kind == PLAT_DI_JOYSTICK);
    if (!fits)
        return PLAT_DIERR_INVALIDPARAM;
    device->format = format;
    return PLAT_DI_OK;
}

int plat_device_set_cooperative_level(plat_input_device* device, void* window, unsigned flags)
{
    if (!device || !window)
        return PLAT_DIERR_INVALIDPARAM;
    const unsigned share = flags & (PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_NONEXCLUSIVE);
    const unsigned when = flags & (PLAT_DISCL_FOREGROUND | PLAT_DISCL_BACKGROUND);
    // Exactly one flag of each pair must be given: both or neither is refused, and so is any bit
    // above the lowest four.
    if ((share != PLAT_DISCL_EXCLUSIVE && share != PLAT_DISCL_NONEXCLUSIVE) ||
        (when != PLAT_DISCL_FOREGROUND && when != PLAT_DISCL_BACKGROUND) || (flags & ~0xFu))
        return PLAT_DIERR_INVALIDPARAM;
    if (device->acquired)
        return PLAT_DIERR_ACQUIRED;
    if (const int r = armed(PLAT_DI_OP_SET_COOPERATIVE_LEVEL, device->kind))
        return r;
    device->cooperation = flags;
    device->window = window;
    return PLAT_DI_OK;
}

int plat_device_set_range(plat_input_device* device, int axis, std::int32_t min, std::int32_t max)
{
    if (!device || axis < PLAT_AXIS_X || axis > PLAT_AXIS_RZ || min >= max)
        return PLAT_DIERR_INVALIDPARAM;
    if (device->kind != PLAT_DI_JOYSTICK)
        return PLAT_DIERR_UNSUPPORTED;
    if (device->acquired)
        return PLAT_DIERR_ACQUIRED;
    if (const int r = armed(PLAT_DI_OP_SET_RANGE, device->kind, axis))
        return r;
    // A stick with three axes accepts numbers 0 to 2 and reports the others as not found.
    if (axis >= SDL_JoystickNumAxes(device->joystick))
        return PLAT_DIERR_NOTFOUND;
    // Takes effect at the next read of the stick, as scale_axis applies it to raw values. min <
    // max was checked above.
    device->axes[axis].min = min;
    device->axes[axis].max = max;
    return PLAT_DI_OK;
}

int plat_device_set_dead_zone(plat_input_device* device, int axis, std::uint32_t zone)
{
    if (!device || axis < PLAT_AXIS_X || axis > PLAT_AXIS_RZ || zone > PLAT_DI_ZONE_MAX)
        return PLAT_DIERR_INVALIDPARAM;
    if (device->kind != PLAT_DI_JOYSTICK)
        return PLAT_DIERR_UNSUPPORTED;
    if (device->acquired)
        return PLAT_DIERR_ACQUIRED;
    if (const int r = armed(PLAT_DI_OP_SET_DEAD_ZONE, device->kind, axis))
        return r;
    if (axis >= SDL_JoystickNumAxes(device->joystick))
        return PLAT_DIERR_NOTFOUND;
    // A share of PLAT_DI_ZONE_MAX, measured from the centre to either end.
    device->axes[axis].dead_zone = zone;
    return PLAT_DI_OK;
}

int plat_device_acquire(plat_input_device* device)
{
    if (!device || !device->format)
        return PLAT_DIERR_INVALIDPARAM;
    if (const int r = armed(PLAT_DI_OP_ACQUIRE, device->kind))
        return r;
    // Acquiring twice is harmless: the second call changes nothing and says so.
    if (device->acquired)
        return PLAT_DI_NOEFFECT;
    // Refused without the focus, so a program in the background has to try again once it is in
    // front.
    if ((device->cooperation & PLAT_DISCL_FOREGROUND) && !window_has_focus())
        return PLAT_DIERR_OTHERAPPHASPRIO;
    if (device->joystick && !SDL_JoystickGetAttached(device->joystick))
        return PLAT_DIERR_INPUTLOST;
    device->acquired = true;
    if (device->kind == PLAT_DI_MOUSE) {
        follow_screen(device);
        // Needed here as well, since follow_screen discards old movement only when it takes the
        // pointer.
        SDL_GetRelativeMouseState(nullptr, nullptr); // movement from before the acquisition is not ours
    }
    // Fills the state at once, so reading before the first poll gives real values instead of
    // zeros.
    if (device->joystick)
        read_joystick(device);
    return PLAT_DI_OK;
}

int plat_device_unacquire(plat_input_device* device)
{
    if (!device)
        return PLAT_DIERR_INVALIDPARAM;
    if (!device->acquired)
        return PLAT_DI_NOEFFECT;
    // The same path as a loss, but here the caller asked for it.
    lose(device);
    return PLAT_DI_OK;
}

int plat_device_poll(plat_input_device* device)
{
    if (!device)
        return PLAT_DIERR_INVALIDPARAM;
    // Checked for all kinds, so polling a keyboard or mouse can also report a loss, although there
    // is nothing to poll.
    if (const int r = check_readable(device, PLAT_DI_OP_POLL))
        return r;
    if (!device->joystick)
        return PLAT_DI_NOEFFECT;
    read_joystick(device);
    return PLAT_DI_OK;
}

int plat_device_get_state(plat_input_device* device, unsigned size, void* data)
{
    if (!device || !data)
        return PLAT_DIERR_INVALIDPARAM;
    if (const int r = check_readable(device, PLAT_DI_OP_GET_STATE))
        return r;
    // Must match exactly. As it comes after the checks above, a lost device is reported as lost
    // even when the size is wrong.
    if (size != format_size(device->format))
        return PLAT_DIERR_INVALIDPARAM;
    switch (device->format) {
    case PLAT_DF_KEYBOARD: read_keyboard(static_cast<std::uint8_t*>(data)); break;
    case PLAT_DF_MOUSE: read_mouse(static_cast<plat_mouse_state*>(data)); break;
    // A copy of the last poll. Without another poll the same values come back each time.
    case PLAT_DF_JOYSTICK: std::memcpy(data, &device->polled, sizeof device->polled); break;
    }
    return PLAT_DI_OK;
}

// Turns an SDL scan code into the PC code used as index by read_keyboard; 0 means the key has
// none.
unsigned char plat_scan_code_of(int sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        // Set 1 numbers the letters by their rows on the keyboard.
        static const unsigned char letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                  0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                  0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        return letters[sc - SDL_SCANCODE_A];
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0)
        return static_cast<unsigned char>(0x02 + (sc - SDL_SCANCODE_1)); // 1..9 then 0
    // F1 to F10 are consecutive, 0x3B to 0x44. F11 and F12 lie elsewhere and are in the switch
    // below.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return static_cast<unsigned char>(0x3B + (sc - SDL_SCANCODE_F1));
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F15)
        return static_cast<unsigned char>(0x64 + (sc - SDL_SCANCODE_F13));
    switch (sc) {
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_LCTRL: return 0x1D;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_NONUSHASH: return 0x2B; // the same key's place on ISO keyboards
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_LALT: return 0x38;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x45;
    case SDL_SCANCODE_SCROLLLOCK: return 0x46;
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_INTERNATIONAL2: return 0x70; // kana
    case SDL_SCANCODE_INTERNATIONAL1: return 0x73; // ro
    case SDL_SCANCODE_INTERNATIONAL4: return 0x79; // convert
    case SDL_SCANCODE_INTERNATIONAL5: return 0x7B; // no convert
    case SDL_SCANCODE_INTERNATIONAL3: return 0x7D; // yen
    case SDL_SCANCODE_KP_EQUALS: return 0x8D;
    // Extended keys: 0x80 + the code that follows the 0xE0 prefix.
    case SDL_SCANCODE_AUDIOPREV: return 0x90;
    case SDL_SCANCODE_AUDIONEXT: return 0x99;
    // For example 0x80 + 0x1C, where 0x1C is the main Enter key.
    case SDL_SCANCODE_KP_ENTER: return 0x9C;
    case SDL_SCANCODE_RCTRL: return 0x9D;
    case SDL_SCANCODE_MUTE: return 0xA0;
    case SDL_SCANCODE_AUDIOMUTE: return 0xA0;
    case SDL_SCANCODE_CALCULATOR: return 0xA1;
    case SDL_SCANCODE_AUDIOPLAY: return 0xA2;
    case SDL_SCANCODE_AUDIOSTOP: return 0xA4;
    case SDL_SCANCODE_VOLUMEDOWN: return 0xAE;
    case SDL_SCANCODE_VOLUMEUP: return 0xB0;
    case SDL_SCANCODE_AC_HOME: return 0xB2;
    case SDL_SCANCODE_KP_COMMA: return 0xB3;
    case SDL_SCANCODE_KP_DIVIDE: return 0xB5;
    case SDL_SCANCODE_PRINTSCREEN: return 0xB7;
    case SDL_SCANCODE_RALT: return 0xB8;
    case SDL_SCANCODE_PAUSE: return 0xC5;
    case SDL_SCANCODE_HOME: return 0xC7;
    case SDL_SCANCODE_UP: return 0xC8;
    case SDL_SCANCODE_PAGEUP: return 0xC9;
    case SDL_SCANCODE_LEFT: return 0xCB;
    case SDL_SCANCODE_RIGHT: return 0xCD;
    case SDL_SCANCODE_END: return 0xCF;
    case SDL_SCANCODE_DOWN: return 0xD0;
    case SDL_SCANCODE_PAGEDOWN: return 0xD1;
    case SDL_SCANCODE_INSERT: return 0xD2;
    case SDL_SCANCODE_DELETE: return 0xD3;
    case SDL_SCANCODE_LGUI: return 0xDB;
    case SDL_SCANCODE_RGUI: return 0xDC;
    case SDL_SCANCODE_APPLICATION: return 0xDD;
    case SDL_SCANCODE_POWER: return 0xDE;
    case SDL_SCANCODE_SLEEP: return 0xDF;
    case SDL_SCANCODE_AC_SEARCH: return 0xE5;
    case SDL_SCANCODE_AC_BOOKMARKS: return 0xE6;
    case SDL_SCANCODE_AC_REFRESH: return 0xE7;
    case SDL_SCANCODE_AC_STOP: return 0xE8;
    case SDL_SCANCODE_AC_FORWARD: return 0xE9;
    case SDL_SCANCODE_AC_BACK: return 0xEA;
    case SDL_SCANCODE_COMPUTER: return 0xEB;
    case SDL_SCANCODE_MAIL: return 0xEC;
    case SDL_SCANCODE_MEDIASELECT: return 0xED;
    default: return 0;
    }
}

// The value is merged into every keyboard read until it is set to 0 or reset. Codes outside the
// table are ignored.
void plat_input_test_set_key(unsigned code, unsigned char value)
{
    if (code < 256)
        g_test_keys[code] = value;
}

// Several moves before a read add up.
void plat_input_test_move_mouse(int dx, int dy)
{
    g_test_dx += dx;
    g_test_dy += dy;
}

// Stays down until released here or reset. The numbers follow the order in read_mouse: left,
// right, middle, X1.
void plat_input_test_set_mouse_button(int button, bool down)
{
    if (button >= 0 && button < 4)
        g_test_buttons[button] = down;
}

// Returns the new stick's instance number, or -1 with everything undone. The count on the
// subsystem is kept until the stick is detached.
int plat_input_test_attach_joystick()
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return -1;
    // Three axes, four buttons and no hat, so its hats read as centred and axes from 3 on are not
    // found.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 4, 0);
    SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!joystick) {
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return -1;
    }
    const int instance = SDL_JoystickInstanceID(joystick);
    g_virtual.push_back({instance, joystick});
    return instance;
}

// An unknown instance is ignored. The value is limited before the cast, which would otherwise wrap
// it, and shows up at the next joystick update, such as a poll.
void plat_input_test_set_joystick_axis(int instance, int axis, int value)
{
    for (const auto& v : g_virtual)
        if (v.instance == instance)
            SDL_JoystickSetVirtualAxis(v.joystick, axis, static_cast<Sint16>(SDL_clamp(value, -32768, 32767)));
}

void plat_input_test_set_joystick_button(int instance, int button, bool down)
{
    for (const auto& v : g_virtual)
        if (v.instance == instance)
            SDL_JoystickSetVirtualButton(v.joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
}

// Acts as unplugging: a device still open on this stick is found lost at its next poll or read.
void plat_input_test_detach_joystick(int instance)
{
    for (auto it = g_virtual.begin(); it != g_virtual.end(); ++it) {
        if (it->instance != instance)
            continue;
        const int index = joystick_index_of(instance);
        SDL_JoystickClose(it->joystick);
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        g_virtual.erase(it);
        // Erasing ends the iterator's validity, so the loop must not go on.
        return;
    }
}

// Zero times arms nothing, and a negative count lasts until the reset. When several entries fit,
// the one armed first is used.
void plat_input_test_fail(int op, int kind, int axis, int result, int times)
{
    if (times != 0)
        g_failures.push_back({op, kind, axis, result, times});
}

void plat_input_test_set_foreground(int state) { g_foreground = state; }

bool plat_input_test_pointer_held(const plat_input_device* device) { return device && device->held; }

// Brings the injected state back to its start, so one test does not affect the next. Devices are
// not touched.
void plat_input_test_reset()
{
    std::memset(g_test_keys, 0, sizeof g_test_keys);
    g_test_dx = g_test_dy = 0;
    for (bool& b : g_test_buttons)
        b = false;
    g_failures.clear();
    g_foreground = -1;
    // Each call removes the entry it is given, which is what ends this loop.
    while (!g_virtual.empty())
        plat_input_test_detach_joystick(g_virtual.back().instance);
}
