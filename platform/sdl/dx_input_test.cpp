// Tests of the input devices: the scan-code table, device set-up and its failures, injected keyboard, mouse and joystick.
#include "dx_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

int g_window; // stands for the program's window; the layer only needs a handle

// Gives each test a fresh input object and a list of devices to release. A test that creates a
// device directly instead of through open() has to add it to devices_ itself, or its reference is
// never dropped.
class InputDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Held keys, armed failures and the focus override belong to the layer, not to an input
        // object, so whatever an earlier test left behind would otherwise carry over into this
        // one.
        plat_input_test_reset();
        ASSERT_EQ(plat_input_create(PLAT_DI_VERSION, &input_), PLAT_DI_OK);
    }
    void TearDown() override
    {
        // One release per entry, because an entry stands for one reference. A test that takes a
        // second reference has to drop that one itself.
        for (auto* d : devices_)
            plat_device_release(d);
        plat_input_release(input_);
        // Comes after the releases, so virtual joysticks are detached only once the devices made
        // on them are gone. It also protects the tests that run without this fixture.
        plat_input_test_reset();
    }
    // A device with its data format and cooperative level set, as the engine makes them.
    plat_input_device* open(plat_device_guid guid, int format, unsigned level)
    {
        plat_input_device* d = nullptr;
        // EXPECT rather than ASSERT, since the ASSERT macros return without a value and cannot be
        // used in a function that returns a pointer.
        EXPECT_EQ(plat_input_create_device(input_, guid, &d), PLAT_DI_OK);
        if (!d)
            return nullptr;
        // Listed before the rest of the set-up, so TearDown releases the device even when one of
        // the next two calls fails.
        devices_.push_back(d);
        EXPECT_EQ(plat_device_set_data_format(d, format), PLAT_DI_OK);
        EXPECT_EQ(plat_device_set_cooperative_level(d, &g_window, level), PLAT_DI_OK);
        return d;
    }
    plat_input_device* keyboard()
    {
        return open(PLAT_GUID_SYS_KEYBOARD, PLAT_DF_KEYBOARD, PLAT_DISCL_NONEXCLUSIVE | PLAT_DISCL_FOREGROUND);
    }
    plat_input_device* joystick(int instance)
    {
        auto* d = open({PLAT_DI_JOYSTICK, instance}, PLAT_DF_JOYSTICK, PLAT_DISCL_NONEXCLUSIVE | PLAT_DISCL_FOREGROUND);
        if (d) {
            // Only x and y are set up. The z axis keeps its default range, which the joystick test
            // relies on when it expects 32768. Both properties must be set here, before the caller
            // acquires, because an acquired device refuses them.
            for (int axis : {PLAT_AXIS_X, PLAT_AXIS_Y}) {
                EXPECT_EQ(plat_device_set_range(d, axis, -128, 128), PLAT_DI_OK);
                // 5000 of PLAT_DI_ZONE_MAX (10000) makes half of the travel on each side of the
                // centre dead.
                EXPECT_EQ(plat_device_set_dead_zone(d, axis, 5000), PLAT_DI_OK);
            }
        }
        return d;
    }
    plat_input* input_ = nullptr;
    std::vector<plat_input_device*> devices_;
};

TEST(ScanCodeTable, KeysTheGameReads)
{
    struct Case {
        SDL_Scancode sdl;
        unsigned char code;
    };
    // Extended keys carry the code of their plain twin plus 0x80: Up is 200 = 128 + 72, where 72
    // is keypad 8, and keypad Enter is 0x9C = 0x80 + 28, where 28 is Return. Mixing up the twins
    // is the easiest mistake in such a table, so both of a pair are often listed. The last entry
    // checks that a key without a code gives 0.
    const Case cases[] = {
        {SDL_SCANCODE_UP, 200},         {SDL_SCANCODE_DOWN, 208},
        {SDL_SCANCODE_LEFT, 203},       {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_RETURN, 28},      {SDL_SCANCODE_SPACE, 57},
        {SDL_SCANCODE_ESCAPE, 1},       {SDL_SCANCODE_TAB, 15},
        {SDL_SCANCODE_I, 23},           {SDL_SCANCODE_O, 24},
        {SDL_SCANCODE_P, 25},           {SDL_SCANCODE_A, 30},
        {SDL_SCANCODE_Z, 44},           {SDL_SCANCODE_1, 2},
        {SDL_SCANCODE_0, 11},           {SDL_SCANCODE_F5, 63},
        {SDL_SCANCODE_F10, 68},         {SDL_SCANCODE_F11, 87},
        {SDL_SCANCODE_KP_7, 0x47},      {SDL_SCANCODE_KP_8, 72},
        {SDL_SCANCODE_KP_4, 75},        {SDL_SCANCODE_KP_6, 77},
        {SDL_SCANCODE_KP_2, 80},        {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_KP_MINUS, 74},    {SDL_SCANCODE_KP_PLUS, 78},
        {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_RCTRL, 0x9D},     {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_RALT, 0xB8},      {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_DELETE, 0xD3},    {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat_scan_code_of(c.sdl), c.code) << SDL_GetScancodeName(c.sdl);
}

TEST(ScanCodeTable, NoTwoKeysShareACode)
{
    // Backslash has two SDL names for one key, as has mute.
    std::map<unsigned char, int> owner;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const unsigned char code = plat_scan_code_of(sc);
        // Code 0 means no code and is shared by many keys, so it cannot count as a clash. The two
        // named scancodes are the second names mentioned above and would repeat a code already
        // taken.
        if (!code || sc == SDL_SCANCODE_NONUSHASH || sc == SDL_SCANCODE_AUDIOMUTE)
            continue;
        // emplace leaves an existing entry alone, so on a clash the iterator points at the key
        // that took the code first and the message can name both keys.
        const auto [it, fresh] = owner.emplace(code, sc);
        EXPECT_TRUE(fresh) << SDL_GetScancodeName(SDL_Scancode(sc)) << " and "
                           << SDL_GetScancodeName(SDL_Scancode(it->second)) << " share " << int(code);
    }
}

TEST(InputObject, VersionAndArmedFailure)
{
    plat_input* input = nullptr;
    EXPECT_EQ(plat_input_create(0x0700, &input), PLAT_DIERR_OLDVERSION);
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(plat_input_create(0x0200, &input), PLAT_DIERR_INVALIDPARAM);
    // Creation involves no device, hence kind 0 and axis -1, which match anything. With a count of
    // 1 the failure is used up by the next create call, so the one after it can succeed.
    plat_input_test_fail(PLAT_DI_OP_CREATE, 0, -1, PLAT_DIERR_GENERIC, 1);
    EXPECT_EQ(plat_input_create(0x0500, &input), PLAT_DIERR_GENERIC);
    // 0x0300 is the lowest version accepted, so this checks the lower bound as well as the end of
    // the armed failure.
    ASSERT_EQ(plat_input_create(0x0300, &input), PLAT_DI_OK);
    plat_input_release(input);
}

TEST_F(InputDevices, KeyboardReadsHeldKeysByScanCode)
{
    auto* kb = keyboard();
    std::uint8_t keys[PLAT_KEYBOARD_STATE_SIZE];
    // The format and level are already set, so only the missing acquire can explain the refusal.
    EXPECT_EQ(plat_device_get_state(kb, sizeof keys, keys), PLAT_DIERR_NOTACQUIRED);
    ASSERT_EQ(plat_device_acquire(kb), PLAT_DI_OK);
    EXPECT_EQ(plat_device_acquire(kb), PLAT_DI_NOEFFECT);
    plat_input_test_set_key(200, 0x80);
    plat_input_test_set_key(57, 0x80);
    ASSERT_EQ(plat_device_get_state(kb, sizeof keys, keys), PLAT_DI_OK);
    // Checks all 256 bytes, so a key landing on a wrong code shows up too. Injected keys are ORed
    // with the real keyboard, so a key physically held during the run would fail here.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(keys[i], (i == 200 || i == 57) ? 0x80 : 0) << i;
    // One byte short of the keyboard record: the size has to match exactly.
    EXPECT_EQ(plat_device_get_state(kb, 255, keys), PLAT_DIERR_INVALIDPARAM);
    EXPECT_EQ(plat_device_poll(kb), PLAT_DI_NOEFFECT);
}

TEST_F(InputDevices, SetUpMistakesAreRefused)
{
    plat_input_device* d = nullptr;
    EXPECT_EQ(plat_input_create_device(input_, {PLAT_DI_JOYSTICK, 987654}, &d), PLAT_DIERR_DEVICENOTREG);
    // Created directly, since open() would set the format and level that the following lines need
    // to be missing.
    ASSERT_EQ(plat_input_create_device(input_, PLAT_GUID_SYS_MOUSE, &d), PLAT_DI_OK);
    devices_.push_back(d);
    EXPECT_EQ(plat_device_acquire(d), PLAT_DIERR_INVALIDPARAM); // no data format yet
    EXPECT_EQ(plat_device_set_data_format(d, PLAT_DF_KEYBOARD), PLAT_DIERR_INVALIDPARAM);
    // The flags are valid here, so the null window alone causes the refusal. The next call has a
    // good window but asks for exclusive and non-exclusive at once.
    EXPECT_EQ(plat_device_set_cooperative_level(d, nullptr, PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_FOREGROUND),
              PLAT_DIERR_INVALIDPARAM);
    EXPECT_EQ(plat_device_set_cooperative_level(d, &g_window,
                                                PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_NONEXCLUSIVE | PLAT_DISCL_FOREGROUND),
              PLAT_DIERR_INVALIDPARAM);
    EXPECT_EQ(plat_device_set_range(d, PLAT_AXIS_X, -128, 128), PLAT_DIERR_UNSUPPORTED);
    EXPECT_EQ(plat_device_set_data_format(d, PLAT_DF_MOUSE), PLAT_DI_OK);
    // Both cooperative level calls above failed, so this also shows that a data format is enough
    // for acquiring.
    ASSERT_EQ(plat_device_acquire(d), PLAT_DI_OK);
    // Even the format already in force is refused while the device is acquired.
    EXPECT_EQ(plat_device_set_data_format(d, PLAT_DF_MOUSE), PLAT_DIERR_ACQUIRED);
}

TEST_F(InputDevices, MouseReportsMovementSinceTheLastReadAndButtons)
{
    auto* mouse = open(PLAT_GUID_SYS_MOUSE, PLAT_DF_MOUSE, PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_FOREGROUND);
    ASSERT_EQ(plat_device_acquire(mouse), PLAT_DI_OK);
    // Movement adds up between reads: x is -20 + 0 = -20 and y is 10 + 20 = 30.
    plat_input_test_move_mouse(-20, 10);
    plat_input_test_move_mouse(0, 20);
    plat_input_test_set_mouse_button(1, true);
    plat_mouse_state m{};
    ASSERT_EQ(plat_device_get_state(mouse, sizeof m, &m), PLAT_DI_OK);
    EXPECT_EQ(m.x, -20);
    EXPECT_EQ(m.y, 30);
    EXPECT_EQ(m.buttons[0], 0);
    EXPECT_EQ(m.buttons[1], 0x80);
    // The first read used up the movement, so the same record now gets zeros, while the button is
    // a state and stays.
    ASSERT_EQ(plat_device_get_state(mouse, sizeof m, &m), PLAT_DI_OK);
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.y, 0);
    EXPECT_EQ(m.buttons[1], 0x80); // held until let go
}

TEST_F(InputDevices, FocusLossLosesForegroundDevicesUntilTheyAreAcquiredAgain)
{
    auto* kb = keyboard();
    std::uint8_t keys[PLAT_KEYBOARD_STATE_SIZE];
    plat_input_test_set_foreground(0);
    EXPECT_EQ(plat_device_acquire(kb), PLAT_DIERR_OTHERAPPHASPRIO);
    plat_input_test_set_foreground(1);
    ASSERT_EQ(plat_device_acquire(kb), PLAT_DI_OK);
    plat_input_test_set_foreground(0);
    // The loss is reported by the read. This first read answers INPUTLOST and unacquires the
    // device, so the second one finds it simply not acquired.
    EXPECT_EQ(plat_device_get_state(kb, sizeof keys, keys), PLAT_DIERR_INPUTLOST);
    EXPECT_EQ(plat_device_get_state(kb, sizeof keys, keys), PLAT_DIERR_NOTACQUIRED);
    plat_input_test_set_foreground(1);
    // PLAT_DI_OK instead of PLAT_DI_NOEFFECT proves that regaining the focus did not acquire the
    // device by itself.
    ASSERT_EQ(plat_device_acquire(kb), PLAT_DI_OK);
    EXPECT_EQ(plat_device_get_state(kb, sizeof keys, keys), PLAT_DI_OK);

    // A background device does not care.
    auto* bg = open(PLAT_GUID_SYS_KEYBOARD, PLAT_DF_KEYBOARD, PLAT_DISCL_NONEXCLUSIVE | PLAT_DISCL_BACKGROUND);
    plat_input_test_set_foreground(0);
    ASSERT_EQ(plat_device_acquire(bg), PLAT_DI_OK);
    EXPECT_EQ(plat_device_get_state(bg, sizeof keys, keys), PLAT_DI_OK);
}

TEST_F(InputDevices, ArmedFailuresAnswerTheirCodeWhereTheyAreArmed)
{
    plat_input_device* d = nullptr;
    plat_input_test_fail(PLAT_DI_OP_CREATE_DEVICE, PLAT_DI_MOUSE, -1, PLAT_DIERR_GENERIC, 1);
    EXPECT_EQ(plat_input_create_device(input_, PLAT_GUID_SYS_MOUSE, &d), PLAT_DIERR_GENERIC);
    EXPECT_EQ(d, nullptr);

    // Failures are matched by operation and kind, not by device, so they can be armed before the
    // device exists. Creating it uses up neither of them.
    plat_input_test_fail(PLAT_DI_OP_SET_DATA_FORMAT, PLAT_DI_KEYBOARD, -1, PLAT_DIERR_GENERIC, 1);
    plat_input_test_fail(PLAT_DI_OP_SET_COOPERATIVE_LEVEL, PLAT_DI_KEYBOARD, -1, PLAT_DIERR_INVALIDPARAM, 1);
    ASSERT_EQ(plat_input_create_device(input_, PLAT_GUID_SYS_KEYBOARD, &d), PLAT_DI_OK);
    devices_.push_back(d);
    EXPECT_EQ(plat_device_set_data_format(d, PLAT_DF_KEYBOARD), PLAT_DIERR_GENERIC);
    EXPECT_EQ(plat_device_set_data_format(d, PLAT_DF_KEYBOARD), PLAT_DI_OK);
    const unsigned level = PLAT_DISCL_NONEXCLUSIVE | PLAT_DISCL_FOREGROUND;
    EXPECT_EQ(plat_device_set_cooperative_level(d, &g_window, level), PLAT_DIERR_INVALIDPARAM);
    EXPECT_EQ(plat_device_set_cooperative_level(d, &g_window, level), PLAT_DI_OK);

    // A count of -1 never runs out, so both calls fail until the reset below. That reset leaves
    // the device with its format and level, and it can be acquired at once.
    plat_input_test_fail(PLAT_DI_OP_ACQUIRE, 0, -1, PLAT_DIERR_OTHERAPPHASPRIO, -1);
    EXPECT_EQ(plat_device_acquire(d), PLAT_DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(plat_device_acquire(d), PLAT_DIERR_OTHERAPPHASPRIO);
    plat_input_test_reset();
    ASSERT_EQ(plat_device_acquire(d), PLAT_DI_OK);

    // A lost read unacquires, as a real loss does; the engine acquires again and reads again.
    std::uint8_t keys[PLAT_KEYBOARD_STATE_SIZE];
    plat_input_test_fail(PLAT_DI_OP_GET_STATE, PLAT_DI_KEYBOARD, -1, PLAT_DIERR_INPUTLOST, 1);
    EXPECT_EQ(plat_device_get_state(d, sizeof keys, keys), PLAT_DIERR_INPUTLOST);
    EXPECT_EQ(plat_device_get_state(d, sizeof keys, keys), PLAT_DIERR_NOTACQUIRED);
    ASSERT_EQ(plat_device_acquire(d), PLAT_DI_OK);
    EXPECT_EQ(plat_device_get_state(d, sizeof keys, keys), PLAT_DI_OK);
}

TEST_F(InputDevices, JoystickThroughRangeAndDeadZone)
{
    const int stick = plat_input_test_attach_joystick();
    ASSERT_GE(stick, 0) << SDL_GetError();
    struct Found {
        int instance;
        bool seen = false;
    } found{stick};
    plat_input_enum_joysticks(
        input_,
        [](const plat_joystick_info* info, void* user) {
            auto* f = static_cast<Found*>(user);
            // Real joysticks may be attached as well, so the search looks for one instance and
            // keeps a match found earlier, instead of counting devices.
            f->seen |= info->guid.kind == PLAT_DI_JOYSTICK && info->guid.instance == f->instance;
            return true;
        },
        &found);
    EXPECT_TRUE(found.seen);

    auto* joy = joystick(stick);
    ASSERT_NE(joy, nullptr);
    plat_input_device* polled = nullptr;
    ASSERT_EQ(plat_device_query_polled(joy, &polled), PLAT_DI_OK);
    // The polled interface is the same pointer with one more reference. Releasing it leaves 1, the
    // reference that devices_ holds for TearDown.
    EXPECT_EQ(polled, joy);
    EXPECT_EQ(plat_device_release(polled), 1u); // the engine drops the first interface and keeps this one
    EXPECT_EQ(plat_device_poll(joy), PLAT_DIERR_NOTACQUIRED);
    ASSERT_EQ(plat_device_acquire(joy), PLAT_DI_OK);
    EXPECT_EQ(plat_device_set_range(joy, PLAT_AXIS_X, 0, 10), PLAT_DIERR_ACQUIRED);

    struct Case {
        int raw;
        int reported;
    };
    // Half the travel from the centre is dead; the rest spreads over 0..128.
    const Case cases[] = {{0, 0},      {10000, 0},   {-16000, 0},    {16384, 0},
                          {24576, 64}, {32767, 128}, {-32768, -128}, {-24576, -64}};
    // The dead zone ends at 16384, half of 32768, and that value itself still reads 0. Beyond it,
    // 24576 gives (24576 - 16384) / 16384 * 128 = 64. A full push of 32767 has to reach 128
    // although it is one short of 32768.
    for (const auto& c : cases) {
        plat_input_test_set_joystick_axis(stick, 0, c.raw);
        // The y axis gets the mirrored value, so each case tests both directions and shows that
        // the axes are not swapped.
        plat_input_test_set_joystick_axis(stick, 1, -c.raw);
        // The read returns what the last poll fetched, so each new raw value needs a poll first.
        ASSERT_EQ(plat_device_poll(joy), PLAT_DI_OK);
        plat_joystick_state s{};
        ASSERT_EQ(plat_device_get_state(joy, sizeof s, &s), PLAT_DI_OK);
        EXPECT_EQ(s.x, c.reported) << c.raw;
        EXPECT_EQ(s.y, -c.reported) << c.raw;
        EXPECT_EQ(s.z, 32768) << "an axis left at its default range sits in its middle";
    }
    plat_input_test_set_joystick_button(stick, 1, true);
    plat_device_poll(joy);
    plat_joystick_state s{};
    plat_device_get_state(joy, sizeof s, &s);
    EXPECT_EQ(s.buttons[0], 0);
    EXPECT_EQ(s.buttons[1], 0x80);
    // The virtual stick has no hat. It reads as centred rather than 0, since 0 would mean pushed
    // up.
    EXPECT_EQ(s.pov[0], 0xFFFFFFFFu);

    plat_input_test_detach_joystick(stick);
    EXPECT_EQ(plat_device_poll(joy), PLAT_DIERR_INPUTLOST);
    // Unlike a lost focus, a detached joystick cannot be won back by acquiring again.
    EXPECT_EQ(plat_device_acquire(joy), PLAT_DIERR_INPUTLOST);
}

TEST_F(InputDevices, JoystickPropertyFailuresByAxis)
{
    const int stick = plat_input_test_attach_joystick();
    ASSERT_GE(stick, 0) << SDL_GetError();
    plat_input_device* d = nullptr;
    // Made directly because joystick() would call the properties itself and run into the failures
    // armed below.
    ASSERT_EQ(plat_input_create_device(input_, {PLAT_DI_JOYSTICK, stick}, &d), PLAT_DI_OK);
    devices_.push_back(d);
    // Armed for y only, so the range call on x passes without using it up. The dead-zone failure
    // is armed the other way round, for x.
    plat_input_test_fail(PLAT_DI_OP_SET_RANGE, PLAT_DI_JOYSTICK, PLAT_AXIS_Y, PLAT_DIERR_UNSUPPORTED, 1);
    plat_input_test_fail(PLAT_DI_OP_SET_DEAD_ZONE, PLAT_DI_JOYSTICK, PLAT_AXIS_X, PLAT_DIERR_UNSUPPORTED, 1);
    EXPECT_EQ(plat_device_set_range(d, PLAT_AXIS_X, -128, 128), PLAT_DI_OK);
    EXPECT_EQ(plat_device_set_range(d, PLAT_AXIS_Y, -128, 128), PLAT_DIERR_UNSUPPORTED);
    EXPECT_EQ(plat_device_set_dead_zone(d, PLAT_AXIS_X, 5000), PLAT_DIERR_UNSUPPORTED);
    EXPECT_EQ(plat_device_set_dead_zone(d, PLAT_AXIS_Y, 5000), PLAT_DI_OK);
    // One above PLAT_DI_ZONE_MAX, the first value out of range.
    EXPECT_EQ(plat_device_set_dead_zone(d, PLAT_AXIS_Y, 10001), PLAT_DIERR_INVALIDPARAM);
    EXPECT_EQ(plat_device_set_range(d, PLAT_AXIS_RZ, -1, 1), PLAT_DIERR_NOTFOUND); // the stick has 3 axes
    // An empty range is refused: min has to be strictly below max.
    EXPECT_EQ(plat_device_set_range(d, PLAT_AXIS_X, 5, 5), PLAT_DIERR_INVALIDPARAM);
    plat_input_test_fail(PLAT_DI_OP_QUERY_POLLED, PLAT_DI_JOYSTICK, -1, PLAT_DIERR_NOINTERFACE, 1);
    plat_input_device* polled = nullptr;
    EXPECT_EQ(plat_device_query_polled(d, &polled), PLAT_DIERR_NOINTERFACE);
    EXPECT_EQ(polled, nullptr);
}

} // namespace
