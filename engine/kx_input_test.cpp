// Tests of the input and player modules: bindings, the mouse and joystick rules, focus, the joystick check, errors.
#include "kx_input.h"
#include "kx_player.h"
#include "kx_test_support.h"

#include "dx_input.h"
#include "win_queue.h"
#include "win_window.h"

#include <string>
#include <unistd.h>

namespace {

// Drives the input and player modules through a simulated input platform and checks the bytes,
// states, return values and errors that come out. A test sets raw device state with the
// plat_input_test_ calls, runs a poll, then reads either the polled device blocks or the player's
// states, which kx_plr_update derives from them. The fixture owns one window whose procedure
// passes messages to kx_inp_wndproc, so focus handling is tested both by direct call and through
// the queue. The modules keep global state, so the fixture shuts them down after each test.
plat_lresult input_window_proc(plat_window* w, unsigned m, plat_wparam wp, plat_lparam lp)
{
    kx_inp_wndproc(w, m, wp, lp);
    return plat_def_window_proc(w, m, wp, lp);
}

plat_window* make_window()
{
    // Both statics live for the whole process: the class is registered on the first call and later
    // calls reuse the result. The process id keeps two test processes that run at once from using
    // the same class name.
    static const std::string name = "kx-input-test-" + std::to_string(getpid());
    static const bool registered = [] {
        plat_window_class c{0, input_window_proc, name.c_str(), nullptr};
        return plat_register_class(&c);
    }();
    if (!registered)
        return nullptr;
    return plat_create_window(name.c_str(), "input", PLAT_WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr);
}

class Input : public kx_engine_test {
protected:
    void SetUp() override
    {
        kx_engine_test::SetUp();
        plat_input_test_reset();
        window = make_window();
        ASSERT_NE(window, nullptr);
        // Drains the messages of the window's creation, so a test that peeks the queue later finds
        // only what it caused.
        plat_flush_messages();
    }
    void TearDown() override
    {
        // Players go before the input module, since control codes resolve to addresses inside its
        // key, mouse and joystick blocks. The window goes last, because the input module was given
        // it in its config.
        kx_plr_free_all();
        kx_inp_shutdown();
        if (plat_is_window(window))
            plat_destroy_window(window);
        plat_flush_messages();
        plat_input_test_reset();
        kx_engine_test::TearDown();
    }
    // The game's start-up: input, players, the one player, then the devices taken as the display does.
    int start(int diagonal = 0)
    {
        config = kx_inp_config{0, diagonal, window};
        const int ready = kx_inp_init(&config);
        kx_plr_init(&player_config);
        kx_plr_add(&player);
        kx_inp_suspend(1);
        kx_inp_poll_joystick(); // the first poll takes the joystick
        return ready;
    }
    // One frame of the game's loop.
    void frame()
    {
        // Polling comes first: kx_plr_update works from the blocks that the poll has just filled,
        // so the other order would show a press one frame late.
        kx_inp_poll_joystick();
        kx_plr_update();
    }
    std::string last_error() const
    {
        // Gives module and code in one string, such as "Input 15". For module -1 the name is empty
        // and the result is " -1", which PlayerErrorsAndControlCodes relies on.
        return std::string(kx_error_module_name(kx_error_last_module())) + " " + std::to_string(kx_error_last_code());
    }

    plat_window* window = nullptr;
    kx_inp_config config{};
    kx_module_config player_config{0};
    kx_player player{};
};

TEST_F(Input, DefaultBindingsReachTheEightControls)
{
    const int stick = plat_input_test_attach_joystick();
    ASSERT_GE(stick, 0);
    ASSERT_EQ(start(), 1);
    ASSERT_EQ(kx_inp_joystick_present(), 1);

    enum Source { KEY, MOUSE_MOVE, MOUSE_BUTTON, STICK_AXIS, STICK_BUTTON };
    struct Case {
        Source source;
        int a, b;    // key code; dx, dy; button; axis, raw value; button
        int control; // the control that must light up
        int state;
    };
    // Keys and buttons read 0x80, while movement gives a size: dy -40 puts 40 in control 0. A
    // stick pushed fully either way gives 128, though the raw ends are -32768 and 32767.
    const Case cases[] = {
        {KEY, 200, 0, 0, 0x80},
        {KEY, 208, 0, 1, 0x80},
        {KEY, 203, 0, 2, 0x80},
        {KEY, 205, 0, 3, 0x80},
        {KEY, 23, 0, 4, 0x80},
        {KEY, 24, 0, 5, 0x80},
        {KEY, 57, 0, 6, 0x80},
        {KEY, 28, 0, 7, 0x80},
        {MOUSE_MOVE, 0, -40, 0, 40},
        {MOUSE_MOVE, 0, 50, 1, 50},
        {MOUSE_MOVE, -60, 0, 2, 60},
        {MOUSE_MOVE, 70, 0, 3, 70},
        {MOUSE_BUTTON, 0, 0, 6, 0x80},
        {MOUSE_BUTTON, 1, 0, 7, 0x80},
        {STICK_AXIS, PLAT_AXIS_Y, -32768, 0, 128},
        {STICK_AXIS, PLAT_AXIS_Y, 32767, 1, 128},
        {STICK_AXIS, PLAT_AXIS_X, -32768, 2, 128},
        {STICK_AXIS, PLAT_AXIS_X, 32767, 3, 128},
        {STICK_BUTTON, 0, 0, 6, 0x80},
        {STICK_BUTTON, 1, 0, 7, 0x80},
    };
    for (const auto& c : cases) {
        switch (c.source) {
        case KEY: plat_input_test_set_key(c.a, 0x80); break;
        case MOUSE_MOVE: plat_input_test_move_mouse(c.a, c.b); break;
        case MOUSE_BUTTON: plat_input_test_set_mouse_button(c.a, true); break;
        case STICK_AXIS: plat_input_test_set_joystick_axis(stick, c.a, c.b); break;
        case STICK_BUTTON: plat_input_test_set_joystick_button(stick, c.a, true); break;
        }
        frame();
        // All controls are compared, not just the expected one, so a source that also reaches a
        // second control fails, and so does a value left over from the case before.
        for (int i = 0; i < KX_PLR_CONTROLS; ++i)
            EXPECT_EQ(player.states[i], i == c.control ? c.state : 0)
                << "source " << c.source << " " << c.a << "," << c.b << " control " << i;
        switch (c.source) {
        case KEY: plat_input_test_set_key(c.a, 0); break;
        case MOUSE_MOVE: break; // a read takes the movement
        case MOUSE_BUTTON: plat_input_test_set_mouse_button(c.a, false); break;
        case STICK_AXIS: plat_input_test_set_joystick_axis(stick, c.a, 0); break;
        case STICK_BUTTON: plat_input_test_set_joystick_button(stick, c.a, false); break;
        }
    }
}

TEST_F(Input, OnlyTheFirstPlayerGetsTheDefaultBindings)
{
    // start adds the fixture's player first, so second is the one without default bindings. Key 57
    // is the default for control 6.
    start();
    kx_player second{};
    ASSERT_EQ(kx_plr_add(&second), 1);
    plat_input_test_set_key(57, 0x80);
    frame();
    EXPECT_EQ(player.states[6], 0x80);
    for (int i = 0; i < KX_PLR_CONTROLS; ++i)
        EXPECT_EQ(second.states[i], 0) << i;

    // Binding the second player by code: invalid codes leave a control as it was.
    const int codes[KX_PLR_CONTROLS] = {17, 31, 30, 32, 256, 600, 406, 507};
    // Codes 17, 31, 30 and 32 are keys, 406 is byte 6 of the mouse block and 507 is byte 7 of the
    // joystick block. 256 and 600 fall outside the ranges, so they raise Player 2 while the valid
    // codes are still bound.
    kx_plr_assign(&second, codes);
    EXPECT_EQ(last_error(), "Player 2");
    plat_input_test_set_key(17, 0x80); // W
    plat_input_test_set_mouse_button(0, true);
    frame();
    EXPECT_EQ(second.states[0], 0x80);
    EXPECT_EQ(second.states[6], 0x80);
    EXPECT_EQ(second.states[4] | second.states[5] | second.states[1], 0);

    // An invalid code keeps the first player's I key on control 4; a mouse code replaces only the mouse.
    const int first_codes[KX_PLR_CONTROLS] = {200, 208, 203, 205, 256, 437, 57, 28};
    // Code 437 is the last byte of the mouse block. It replaces control 5's mouse binding and
    // leaves its key, because a control holds a separate binding for each kind of device.
    kx_plr_assign(&player, first_codes);
    plat_input_test_reset();
    plat_input_test_set_key(23, 0x80);
    plat_input_test_set_key(24, 0x80);
    frame();
    EXPECT_EQ(player.states[4], 0x80);
    EXPECT_EQ(player.states[5], 0x80); // O is still bound beside the new mouse byte

    // The second call finds the player already gone, so it returns 0 and raises code 1; code 0 is
    // for a null player.
    EXPECT_EQ(kx_plr_remove(&second), 1);
    EXPECT_EQ(kx_plr_remove(&second), 0);
    EXPECT_EQ(last_error(), "Player 1");
}

TEST_F(Input, MouseReportsOneDirectionPerPairWithoutTheDiagonalFlag)
{
    struct Case {
        int dx, dy, diagonal;
        int up, down, left, right;
    };
    // Up is paired with left, and down with right. With the flag off the larger of a pair wins and
    // a tie goes to the vertical one: (-20,-30) gives up 30 and no left, (20,20) gives down 20
    // alone. Directions from different pairs do not compete, so (-20,20) gives both down 20 and
    // left 20. With the flag on, both of a pair stay. Movement of 12 is dropped and 13 is kept,
    // and 500 and 900 are capped at 128.
    const Case cases[] = {
        {-20, -30, 0, 30, 0, 0, 0},  {-30, -20, 0, 0, 0, 30, 0}, {20, 20, 0, 0, 20, 0, 0},  {-20, 20, 0, 0, 20, 20, 0},
        {20, -20, 0, 20, 0, 0, 20},  {-20, -20, 0, 20, 0, 0, 0}, {30, 20, 0, 0, 0, 0, 30},  {12, -12, 0, 0, 0, 0, 0},
        {-13, 13, 0, 0, 13, 13, 0},  {-500, 0, 0, 0, 0, 128, 0}, {0, 900, 0, 0, 128, 0, 0}, {20, 20, 1, 0, 20, 0, 20},
        {-20, -30, 1, 30, 0, 20, 0},
    };
    for (const auto& c : cases) {
        // The diagonal flag is part of the config passed to kx_inp_init, so each case restarts the
        // modules to change it.
        kx_inp_shutdown();
        kx_plr_free_all();
        start(c.diagonal);
        plat_input_test_move_mouse(c.dx, c.dy);
        kx_inp_poll_joystick();
        const std::uint8_t* b = kx_inp_mouse_block();
        EXPECT_EQ(b[KX_INP_UP], c.up) << c.dx << "," << c.dy << " diagonal " << c.diagonal;
        EXPECT_EQ(b[KX_INP_DOWN], c.down) << c.dx << "," << c.dy << " diagonal " << c.diagonal;
        EXPECT_EQ(b[KX_INP_LEFT], c.left) << c.dx << "," << c.dy << " diagonal " << c.diagonal;
        EXPECT_EQ(b[KX_INP_RIGHT], c.right) << c.dx << "," << c.dy << " diagonal " << c.diagonal;
    }
    // A mouse that stopped reports nothing on the next read, through either poll.
    plat_input_test_move_mouse(-40, 0);
    kx_inp_poll();
    EXPECT_EQ(kx_inp_mouse_block()[KX_INP_LEFT], 40);
    kx_inp_poll();
    EXPECT_EQ(kx_inp_mouse_block()[KX_INP_LEFT], 0);
}

TEST_F(Input, JoystickDeflectionPassesTheDeadZoneAndMapsTo128)
{
    const int stick = plat_input_test_attach_joystick();
    start();
    struct Case {
        int raw;
        int low, high; // left and right (for X), up and down (for Y)
    };
    // 24576 lies halfway between 16384 and 32768 and gives 64, half of 128, which fits a dead zone
    // over the inner half of the travel. 16000 falls inside it and gives 0.
    const Case cases[] = {
        {0, 0, 0}, {16000, 0, 0}, {-16000, 0, 0}, {24576, 0, 64}, {-24576, 64, 0}, {32767, 0, 128}, {-32768, 128, 0},
    };
    for (const auto& c : cases) {
        for (int axis : {PLAT_AXIS_X, PLAT_AXIS_Y}) {
            plat_input_test_set_joystick_axis(stick, PLAT_AXIS_X, 0);
            plat_input_test_set_joystick_axis(stick, PLAT_AXIS_Y, 0);
            plat_input_test_set_joystick_axis(stick, axis, c.raw);
            ASSERT_EQ(kx_inp_poll_joystick(), 1);
            const std::uint8_t* b = kx_inp_joystick_block();
            // Low raw values mean left on X and up on Y, so one pair of expected values serves
            // both axes.
            const int low = axis == PLAT_AXIS_X ? KX_INP_LEFT : KX_INP_UP;
            const int high = axis == PLAT_AXIS_X ? KX_INP_RIGHT : KX_INP_DOWN;
            EXPECT_EQ(b[low], c.low) << "raw " << c.raw << " axis " << axis;
            EXPECT_EQ(b[high], c.high) << "raw " << c.raw << " axis " << axis;
        }
    }
    plat_input_test_set_joystick_button(stick, 2, true);
    plat_input_test_set_joystick_button(stick, 3, true); // the block has three buttons
    kx_inp_poll_joystick();
    EXPECT_EQ(kx_inp_joystick_block()[KX_INP_BUTTON0 + 2], 0x80);
    EXPECT_EQ(kx_inp_joystick_block()[KX_INP_BUTTON0 + 3], 0);
}

TEST_F(Input, TheLastJoystickThatPassesIsUsed)
{
    const int first = plat_input_test_attach_joystick();
    const int second = plat_input_test_attach_joystick();
    ASSERT_GE(second, 0);
    start();
    plat_input_test_set_joystick_axis(first, PLAT_AXIS_X, 32767);
    kx_inp_poll_joystick();
    EXPECT_EQ(kx_inp_joystick_block()[KX_INP_RIGHT], 0);
    plat_input_test_set_joystick_axis(second, PLAT_AXIS_X, 32767);
    kx_inp_poll_joystick();
    EXPECT_EQ(kx_inp_joystick_block()[KX_INP_RIGHT], 128);
}

TEST_F(Input, AnyPressedIgnoresTheClearedAltKeys)
{
    start();
    frame();
    EXPECT_EQ(kx_inp_any_pressed(), 0);
    plat_input_test_set_key(0x38, 0x80);
    plat_input_test_set_key(0xB8, 0x80);
    kx_inp_poll_joystick();
    EXPECT_EQ(kx_inp_any_pressed(), 1);
    // kx_inp_set_key changes the polled copy and not the device: the simulated keys stay down, and
    // the next poll brings them back.
    kx_inp_set_key(0x38, 0);
    kx_inp_set_key(0xB8, 0);
    EXPECT_EQ(kx_inp_any_pressed(), 0);
    kx_inp_set_key(256, 0x80); // outside the keyboard: ignored
    kx_inp_set_key(-1, 0x80);
    EXPECT_EQ(kx_inp_any_pressed(), 0);
    EXPECT_EQ(kx_inp_get_key(-1), 0);
    plat_input_test_set_mouse_button(3, true);
    kx_inp_poll_joystick();
    // The poll above has read the held Alt keys again, so they are cleared once more. Otherwise
    // they, and not mouse button 3, could make the check below pass.
    kx_inp_set_key(0x38, 0);
    kx_inp_set_key(0xB8, 0);
    EXPECT_EQ(kx_inp_any_pressed(), 1);
    EXPECT_EQ(kx_inp_mouse_block()[KX_INP_BUTTON0 + 3], 0x80);
}

TEST_F(Input, SuspendedDevicesReadZeroAndLostOnesAreTakenAgain)
{
    start();
    plat_input_test_set_key(57, 0x80);
    plat_input_test_set_mouse_button(0, true);
    frame();
    ASSERT_EQ(player.states[6], 0x80);

    // An argument of 0 releases the devices and 1 takes them, the reverse of what the name
    // suggests.
    kx_inp_suspend(0); // as around a message box
    EXPECT_EQ(kx_inp_is_suspended(), 1);
    EXPECT_EQ(kx_inp_any_pressed(), 0);
    // A loss reported while suspended must not lead to the keyboard being taken back, so the held
    // key still reads 0 after the frame.
    plat_input_test_fail(PLAT_DI_OP_GET_STATE, PLAT_DI_KEYBOARD, -1, PLAT_DIERR_INPUTLOST, 1);
    frame();
    EXPECT_EQ(player.states[6], 0);
    EXPECT_EQ(kx_inp_any_pressed(), 0);

    kx_inp_suspend(1);
    frame();
    EXPECT_EQ(player.states[6], 0x80);

    // A loss while the player is with us: taken again and read in the same poll.
    plat_input_test_fail(PLAT_DI_OP_GET_STATE, PLAT_DI_KEYBOARD, -1, PLAT_DIERR_INPUTLOST, 1);
    plat_input_test_fail(PLAT_DI_OP_GET_STATE, PLAT_DI_MOUSE, -1, PLAT_DIERR_INPUTLOST, 1);
    frame();
    EXPECT_EQ(kx_inp_get_key(57), 0x80);
    EXPECT_EQ(kx_inp_mouse_block()[KX_INP_BUTTON0], 0x80);

    // A device lost again after every acquisition gives up instead of spinning, and reports nothing.
    plat_input_test_fail(PLAT_DI_OP_GET_STATE, PLAT_DI_KEYBOARD, -1, PLAT_DIERR_INPUTLOST, -1);
    // The count of -1 makes the failure repeat without end, where 1 made it happen once. The frame
    // must still return, with key 57 at 0 although it is held.
    frame();
    EXPECT_EQ(kx_inp_get_key(57), 0);
}

TEST_F(Input, WindowMessagesTakeAndReleaseTheDevices)
{
    start();
    struct Case {
        unsigned message;
        plat_wparam wparam;
        int suspended_after;
    };
    // Win32 uses the low four bits of a WM_SYSCOMMAND value internally, so a minimise command with
    // extra bits, here 2, must still be recognised. WM_ACTIVATE has the state in its low word and
    // the minimised flag in its high word, so comparing the whole value would miss the case with 1
    // << 16.
    const Case cases[] = {
        {PLAT_WM_KILLFOCUS, 0, 1},
        {PLAT_WM_ENTERMENULOOP, 0, 1},
        {PLAT_WM_ENTERSIZEMOVE, 0, 1},
        {PLAT_WM_SYSCOMMAND, PLAT_SC_MINIMIZE, 1},
        {PLAT_WM_SYSCOMMAND, PLAT_SC_MINIMIZE | 2, 1},
        {PLAT_WM_ACTIVATE, PLAT_WA_INACTIVE, 1},
        {PLAT_WM_ACTIVATE, PLAT_WA_INACTIVE | 1u << 16, 1}, // deactivated while minimised
        {PLAT_WM_SYSCOMMAND, PLAT_SC_RESTORE, 0},
        {PLAT_WM_ACTIVATE, PLAT_WA_ACTIVE, 0},
        {PLAT_WM_ACTIVATE, PLAT_WA_CLICKACTIVE, 0},
        {KX_INP_MSG_ACQUIRE, 0, 0},
    };
    for (const auto& c : cases) {
        // An argument of 1 takes the devices, so a case that expects them released starts with
        // them taken, and the reverse. A message that did nothing would fail the check.
        kx_inp_suspend(c.suspended_after ? 1 : 0); // start from the other state
        EXPECT_EQ(kx_inp_wndproc(window, c.message, c.wparam, 0), 1);
        EXPECT_EQ(kx_inp_is_suspended(), c.suspended_after) << std::hex << c.message << " " << c.wparam;
        kx_inp_wndproc(window, PLAT_WM_SETCURSOR, 0, 0);
        // plat_set_cursor returns the cursor it replaces, so this call reads what WM_SETCURSOR
        // chose and also puts the arrow back for the next case.
        EXPECT_EQ(plat_set_cursor(PLAT_CURSOR_ARROW), c.suspended_after ? PLAT_CURSOR_ARROW : PLAT_CURSOR_NONE);
    }

    // Focus and clicks take the devices through the private message, once the queue delivers it.
    for (unsigned message : {PLAT_WM_SETFOCUS, PLAT_WM_LBUTTONDOWN}) {
        kx_inp_suspend(0);
        plat_flush_messages();
        kx_inp_wndproc(window, message, 0, 0);
        EXPECT_EQ(kx_inp_is_suspended(), 1);
        plat_msg m{};
        ASSERT_TRUE(plat_peek_message(&m, window, KX_INP_MSG_ACQUIRE, KX_INP_MSG_ACQUIRE, PLAT_PM_REMOVE));
        // Dispatching goes through input_window_proc to kx_inp_wndproc, which takes the devices.
        plat_dispatch_message(&m);
        EXPECT_EQ(kx_inp_is_suspended(), 0) << std::hex << message;
    }

    // Keys held while the focus is away read 0 until it is back.
    plat_input_test_set_key(200, 0x80);
    frame();
    ASSERT_EQ(player.states[0], 0x80);
    plat_input_test_set_foreground(0);
    kx_inp_wndproc(window, PLAT_WM_KILLFOCUS, 0, 0);
    frame();
    EXPECT_EQ(player.states[0], 0);
    // Being in the foreground again is not enough: the keys stay at 0 until the acquire message
    // arrives.
    plat_input_test_set_foreground(1);
    frame();
    EXPECT_EQ(player.states[0], 0);
    kx_inp_wndproc(window, KX_INP_MSG_ACQUIRE, 0, 0);
    frame();
    EXPECT_EQ(player.states[0], 0x80);
}

TEST_F(Input, AJoystickHeldAsideThroughTheCheckIsDisabled)
{
    const int stick = plat_input_test_attach_joystick();
    config = kx_inp_config{0, 0, window};
    ASSERT_EQ(kx_inp_init(&config), 1);
    EXPECT_EQ(kx_inp_check_joystick(), 1); // idle: kept
    EXPECT_TRUE(boxes.boxes.empty());

    plat_input_test_set_joystick_axis(stick, PLAT_AXIS_X, -32768);
    EXPECT_EQ(kx_inp_check_joystick(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Warning!");
    EXPECT_EQ(boxes.boxes[0].text,
              "Warning!  Your joystick appears to be uncalibrated!\nYou should either calibrate it or disable it.\n\n"
              "Until your joystick is successfully calibrated, you will not be able to use the joystick with this "
              "program.");
    // The failed check takes the joystick out of use: a poll returns 0, and the axis that is still
    // held full left no longer reaches the block.
    EXPECT_EQ(kx_inp_joystick_present(), 0);
    EXPECT_EQ(kx_inp_poll_joystick(), 0);
    EXPECT_EQ(kx_inp_joystick_block()[KX_INP_LEFT], 0);
    EXPECT_EQ(kx_inp_check_joystick(), 1); // none left to check
}

TEST_F(Input, EveryDeviceFailureIsRecordedUnderInput)
{
    plat_input_test_attach_joystick();
    struct Case {
        int op, kind, axis, result;
        int code;
        int ready;     // kx_inp_init's answer
        int joystick;  // a joystick in use afterwards
        bool keyboard; // the keyboard still reads
    };
    // Keyboard and mouse are required and the joystick is optional: a fault in either of the first
    // two makes kx_inp_init return 0, a joystick fault leaves it at 1. Set-up carries on after a
    // device fault, so the joystick still works when the keyboard is refused.
    const Case cases[] = {
        {PLAT_DI_OP_CREATE, 0, -1, PLAT_DIERR_GENERIC, 0, 0, 0, false},
        {PLAT_DI_OP_CREATE_DEVICE, PLAT_DI_KEYBOARD, -1, PLAT_DIERR_GENERIC, 1, 0, 1, false},
        {PLAT_DI_OP_CREATE_DEVICE, PLAT_DI_MOUSE, -1, PLAT_DIERR_GENERIC, 3, 0, 1, true},
        {PLAT_DI_OP_CREATE_DEVICE, PLAT_DI_JOYSTICK, -1, PLAT_DIERR_GENERIC, 4, 1, 0, true},
        {PLAT_DI_OP_SET_DATA_FORMAT, PLAT_DI_JOYSTICK, -1, PLAT_DIERR_GENERIC, 5, 1, 0, true},
        {PLAT_DI_OP_SET_COOPERATIVE_LEVEL, PLAT_DI_JOYSTICK, -1, PLAT_DIERR_GENERIC, 6, 1, 0, true},
        {PLAT_DI_OP_SET_RANGE, PLAT_DI_JOYSTICK, PLAT_AXIS_X, PLAT_DIERR_GENERIC, 7, 1, 0, true},
        {PLAT_DI_OP_SET_RANGE, PLAT_DI_JOYSTICK, PLAT_AXIS_Y, PLAT_DIERR_GENERIC, 8, 1, 0, true},
        {PLAT_DI_OP_SET_DEAD_ZONE, PLAT_DI_JOYSTICK, PLAT_AXIS_X, PLAT_DIERR_GENERIC, 10, 1, 0, true},
        {PLAT_DI_OP_SET_DEAD_ZONE, PLAT_DI_JOYSTICK, PLAT_AXIS_Y, PLAT_DIERR_GENERIC, 11, 1, 0, true},
        {PLAT_DI_OP_QUERY_POLLED, PLAT_DI_JOYSTICK, -1, PLAT_DIERR_NOINTERFACE, 13, 1, 0, true},
        {PLAT_DI_OP_SET_DATA_FORMAT, PLAT_DI_MOUSE, -1, PLAT_DIERR_GENERIC, 16, 0, 1, true},
        {PLAT_DI_OP_SET_COOPERATIVE_LEVEL, PLAT_DI_MOUSE, -1, PLAT_DIERR_GENERIC, 17, 0, 1, true},
        {PLAT_DI_OP_SET_DATA_FORMAT, PLAT_DI_KEYBOARD, -1, PLAT_DIERR_GENERIC, 18, 0, 1, false},
        {PLAT_DI_OP_SET_COOPERATIVE_LEVEL, PLAT_DI_KEYBOARD, -1, PLAT_DIERR_GENERIC, 19, 0, 1, false},
    };
    for (const auto& c : cases) {
        kx_inp_shutdown();
        // Armed after the shutdown and with a count of 1, so the fault strikes the first matching
        // call of this kx_inp_init and does not carry over into the next case.
        plat_input_test_fail(c.op, c.kind, c.axis, c.result, 1);
        config = kx_inp_config{0, 0, window};
        EXPECT_EQ(kx_inp_init(&config), c.ready) << "code " << c.code;
        EXPECT_EQ(last_error(), "Input " + std::to_string(c.code));
        EXPECT_EQ(kx_inp_joystick_present(), c.joystick) << "code " << c.code;
        kx_inp_suspend(1);
        plat_input_test_set_key(28, 0x80);
        kx_inp_poll_joystick();
        EXPECT_EQ(kx_inp_get_key(28) != 0, c.keyboard) << "code " << c.code;
        plat_input_test_set_key(28, 0);
    }
    EXPECT_STREQ(kx_error_message(kx_error_last_module(), 13), "Joystick couldn't convert to Device2!");

    // Acquiring the joystick: none at all, then a refusal.
    kx_inp_shutdown();
    plat_input_test_fail(PLAT_DI_OP_CREATE_DEVICE, PLAT_DI_JOYSTICK, -1, PLAT_DIERR_GENERIC, 1);
    kx_inp_init(&config);
    EXPECT_EQ(kx_inp_acquire_joystick(), 0);
    EXPECT_EQ(last_error(), "Input 15");
    kx_inp_shutdown();
    kx_inp_init(&config);
    // Armed after kx_inp_init, so the fault meets the explicit acquire call. It fires once: the
    // first call gives code 14 and the second succeeds.
    plat_input_test_fail(PLAT_DI_OP_ACQUIRE, PLAT_DI_JOYSTICK, -1, PLAT_DIERR_GENERIC, 1);
    EXPECT_EQ(kx_inp_acquire_joystick(), 0);
    EXPECT_EQ(last_error(), "Input 14");
    EXPECT_EQ(kx_inp_acquire_joystick(), 1);
}

TEST_F(Input, PlayerErrorsAndControlCodes)
{
    EXPECT_EQ(kx_plr_init(nullptr), 0);
    ASSERT_EQ(kx_plr_init(&player_config), 1);
    EXPECT_EQ(kx_plr_add(nullptr), 0);
    EXPECT_EQ(last_error(), "Player 0");
    EXPECT_EQ(kx_plr_remove(nullptr), 0);
    EXPECT_EQ(last_error(), "Player 0");
    EXPECT_EQ(kx_plr_remove(&player), 0);
    EXPECT_EQ(last_error(), "Player 1");

    struct Case {
        int code;
        std::uint8_t* byte;
        std::uint8_t kind;
    };
    // Codes fall into three ranges: 0 to 255 for keys, 400 to 437 for mouse bytes and 500 to 537
    // for joystick bytes. So 437 is byte 37, the last of its block, and 438 has no byte.
    const Case cases[] = {
        {0, kx_inp_keyboard_state(), KX_PLR_KIND_KEYBOARD},
        {255, kx_inp_keyboard_state() + 255, KX_PLR_KIND_KEYBOARD},
        {400, kx_inp_mouse_block(), KX_PLR_KIND_MOUSE},
        {437, kx_inp_mouse_block() + 37, KX_PLR_KIND_MOUSE},
        {500, kx_inp_joystick_block(), KX_PLR_KIND_JOYSTICK},
        {537, kx_inp_joystick_block() + 37, KX_PLR_KIND_JOYSTICK},
        {256, nullptr, 0},
        {-1, nullptr, 0},
        {399, nullptr, 0},
        {438, nullptr, 0},
        {538, nullptr, 0},
    };
    for (const auto& c : cases) {
        // Sets a neutral last error, so a Player 2 left by an earlier case cannot be mistaken for
        // a new one. A valid code must leave it at " -1".
        kx_error_raise(-1, -1, nullptr);
        EXPECT_EQ(kx_plr_control_ptr(c.code), c.byte) << c.code;
        EXPECT_EQ(kx_plr_control_kind(c.code), c.kind) << c.code;
        EXPECT_EQ(last_error(), c.byte ? " -1" : "Player 2") << c.code;
    }
}

} // namespace
