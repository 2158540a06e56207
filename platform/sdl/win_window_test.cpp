// Tests of the layer's windows, message queue, key translation, menus and menu bar.
#include "dx_input.h"
#include "win_instance.h"
#include "win_internal.h"
#include "win_menu.h"
#include "win_queue.h"
#include "win_timer.h"
#include "win_vkeys.h"
#include "win_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Headless unless the run asks for a real display: SDL's dummy video driver.
const bool g_headless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

struct seen {
    unsigned message;
    plat_wparam wparam;
    plat_lparam lparam;
};
std::vector<seen> g_seen;

plat_lresult recording_proc(plat_window* w, unsigned m, plat_wparam wp, plat_lparam lp)
{
    g_seen.push_back({m, wp, lp});
    return plat_def_window_proc(w, m, wp, lp);
}

bool saw(unsigned message, plat_wparam wparam)
{
    for (const auto& s : g_seen)
        if (s.message == message && s.wparam == wparam)
            return true;
    return false;
}

std::string unique_class(const char* base) { return std::string(base) + "-" + std::to_string(getpid()); }

const plat_menu_template_item k_menu[] = {
    {0, PLAT_MF_POPUP, 0, "&Game"},
    {1, 0, 40004, "&Back to Game"},
    {1, PLAT_MF_SEPARATOR, 0, ""},
    {1, 0, 40005, "E&xit\tAlt+F4"},
    {0, PLAT_MF_POPUP, 0, "&Display"},
    {1, PLAT_MF_GRAYED, 50001, "&Low-res Fullscreen"},
    {1, 0, 50003, "&Fullscreen\tF4"},
    {1, PLAT_MF_POPUP, 0, "Change &Resolution"},
    {2, 0, 50100, "320x200"},
    {2, PLAT_MF_CHECKED, 50101, "640x480"},
    {0, 0, 0, nullptr},
};

class Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::string name = unique_class("win-test");
        static bool registered = false;
        if (!registered) {
            plat_window_class c{PLAT_CS_DBLCLKS, recording_proc, name.c_str(), nullptr};
            ASSERT_TRUE(plat_register_class(&c));
            registered = true;
        }
        window = plat_create_window(name.c_str(), "test", PLAT_WS_OVERLAPPEDWINDOW, 10, 20, 340, 260, nullptr,
                                    plat_load_menu_template(k_menu));
        ASSERT_NE(window, nullptr);
        plat_show_window(window, PLAT_SW_SHOW);
        plat_flush_messages();
        g_seen.clear();
    }
    void TearDown() override
    {
        if (plat_is_window(window))
            plat_destroy_window(window);
        plat_flush_messages();
    }

    // Runs every queued message through translate and dispatch, like the game's loop.
    void run_queue()
    {
        plat_msg m;
        while (plat_peek_message(&m, nullptr, 0, 0, PLAT_PM_REMOVE)) {
            if (m.message == PLAT_WM_QUIT) {
                quit = true;
                continue;
            }
            plat_translate_message(&m);
            plat_dispatch_message(&m);
        }
    }

    void push_key(SDL_Keycode sym, SDL_Scancode sc, bool down, Uint16 mod = 0, bool repeat = false)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window_id();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }

    std::uint32_t window_id() { return plat_internal::data(window)->sdl_id; }

    plat_window* window = nullptr;
    bool quit = false;
};

TEST_F(Windows, KeysBecomeKeyAndSystemKeyMessages)
{
    struct {
        SDL_Keycode sym;
        SDL_Scancode sc;
        bool down;
        Uint16 mod;
        bool repeat;
        unsigned message;
        unsigned vk;
        unsigned scan;
        bool alt_bit, was_down_bit, up_bit;
    } cases[] = {
        {SDLK_a, SDL_SCANCODE_A, true, 0, false, PLAT_WM_KEYDOWN, 'A', 30, false, false, false},
        {SDLK_a, SDL_SCANCODE_A, true, 0, true, PLAT_WM_KEYDOWN, 'A', 30, false, true, false},
        {SDLK_a, SDL_SCANCODE_A, false, 0, false, PLAT_WM_KEYUP, 'A', 30, false, true, true},
        {SDLK_F4, SDL_SCANCODE_F4, true, 0, false, PLAT_WM_KEYDOWN, PLAT_VK_F4, 62, false, false, false},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, true, KMOD_LALT, false, PLAT_WM_SYSKEYDOWN, PLAT_VK_RETURN, 28, true, false,
         false},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, false, KMOD_LALT, false, PLAT_WM_SYSKEYUP, PLAT_VK_RETURN, 28, true, true,
         true},
        {SDLK_TAB, SDL_SCANCODE_TAB, false, KMOD_LALT, false, PLAT_WM_SYSKEYUP, PLAT_VK_TAB, 15, true, true, true},
        {SDLK_F10, SDL_SCANCODE_F10, true, 0, false, PLAT_WM_SYSKEYDOWN, PLAT_VK_F10, 68, false, false, false},
        {SDLK_UP, SDL_SCANCODE_UP, true, 0, false, PLAT_WM_KEYDOWN, PLAT_VK_UP, 72, false, false, false},
        {SDLK_1, SDL_SCANCODE_1, true, 0, false, PLAT_WM_KEYDOWN, '1', 2, false, false, false},
    };
    for (const auto& c : cases) {
        push_key(c.sym, c.sc, c.down, c.mod, c.repeat);
        plat_msg m{};
        ASSERT_TRUE(plat_peek_message(&m, window, PLAT_WM_KEYDOWN, PLAT_WM_SYSKEYUP, PLAT_PM_REMOVE)) << c.vk;
        EXPECT_EQ(m.message, c.message) << c.vk;
        EXPECT_EQ(m.wparam, c.vk);
        std::uint32_t lp = static_cast<std::uint32_t>(m.lparam);
        EXPECT_EQ(lp & 0xFFFF, 1u);
        EXPECT_EQ((lp >> 16) & 0xFF, c.scan) << c.vk;
        EXPECT_EQ((lp >> 29) & 1, c.alt_bit ? 1u : 0u) << c.vk;
        EXPECT_EQ((lp >> 30) & 1, c.was_down_bit ? 1u : 0u) << c.vk;
        EXPECT_EQ((lp >> 31) & 1, c.up_bit ? 1u : 0u) << c.vk;
    }
}

TEST_F(Windows, TranslateAddsCharactersRightAfterTheirKey)
{
    push_key(SDLK_p, SDL_SCANCODE_P, true);
    push_key(SDLK_F1, SDL_SCANCODE_F1, true);
    plat_msg m{};
    ASSERT_TRUE(plat_peek_message(&m, nullptr, 0, 0, PLAT_PM_REMOVE));
    EXPECT_TRUE(plat_translate_message(&m));
    ASSERT_TRUE(plat_peek_message(&m, nullptr, 0, 0, PLAT_PM_REMOVE));
    EXPECT_EQ(m.message, PLAT_WM_CHAR);
    EXPECT_EQ(m.wparam, static_cast<plat_wparam>('p'));
    ASSERT_TRUE(plat_peek_message(&m, nullptr, 0, 0, PLAT_PM_REMOVE));
    EXPECT_EQ(m.wparam, PLAT_VK_F1);
    EXPECT_FALSE(plat_translate_message(&m)); // F1 has no character
}

// The default handling ends no loop: a splash window that goes while it is the only window (the main
// window not made yet) must leave the program running. Only the program's own quit request ends it.
TEST_F(Windows, CloseDestroysButOnlyTheProgramEndsTheLoop)
{
    plat_post_message(window, PLAT_WM_CLOSE, 0, 0);
    run_queue();
    EXPECT_FALSE(plat_is_window(window));
    EXPECT_TRUE(saw(PLAT_WM_DESTROY, 0));
    EXPECT_FALSE(quit);
    plat_post_quit_message(0);
    run_queue();
    EXPECT_TRUE(quit);
}

// In a narrow window a drop-down and its submenu are moved so that they show whole: the submenu that has no
// room on the right opens on the left, and a click on what is shown chooses it.
TEST_F(Windows, DropDownsShowWholeInsideANarrowWindow)
{
    plat_set_window_pos(window, PLAT_Z_KEEP, 0, 0, 240, 260, PLAT_SWP_NOMOVE | PLAT_SWP_NOZORDER);
    plat_internal::menu_open(window, 1, true);
    plat_internal::data(window)->menu_ui.selection = {2, 0}; // "Change Resolution" open
    const std::vector<plat_rect> boxes = plat_internal::menu_drop_boxes(window);
    ASSERT_EQ(boxes.size(), 2u);
    for (const plat_rect& b : boxes) {
        EXPECT_GE(b.left, 0);
        EXPECT_LE(b.right, 240);
        EXPECT_GE(b.top, 0);
        EXPECT_LE(b.bottom, 260);
    }
    EXPECT_LT(boxes[1].left, boxes[0].left + (boxes[0].right - boxes[0].left) / 2); // not to the right of it
    // A click on the second item of the submenu where it is drawn.
    const plat_rect& sub = boxes[1];
    const int item_h = (sub.bottom - sub.top - 4) / 2;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.windowID = window_id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = (sub.left + sub.right) / 2;
    e.button.y = sub.top + 2 + item_h + item_h / 2;
    EXPECT_TRUE(plat_internal::menu_event(window, e));
    run_queue();
    EXPECT_TRUE(saw(PLAT_WM_COMMAND, 50101));
}

// Pointing at the selected item that has a submenu opens the submenu.
TEST_F(Windows, PointingAtTheSelectedItemOpensItsSubmenu)
{
    plat_internal::menu_open(window, 1, true);
    plat_internal::data(window)->menu_ui.selection = {2}; // "Change Resolution", reached with the arrow keys
    const std::vector<plat_rect> boxes = plat_internal::menu_drop_boxes(window);
    ASSERT_EQ(boxes.size(), 1u);
    const plat_rect& drop = boxes[0];
    const int item_h = (drop.bottom - drop.top - 4) / 3;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_id();
    e.motion.x = (drop.left + drop.right) / 2;
    e.motion.y = drop.top + 2 + 2 * item_h + item_h / 2;
    EXPECT_TRUE(plat_internal::menu_event(window, e));
    EXPECT_EQ(plat_internal::menu_drop_boxes(window).size(), 2u);
    EXPECT_TRUE(plat_internal::menu_event(window, e)); // pointing on leaves it open
    EXPECT_EQ(plat_internal::menu_drop_boxes(window).size(), 2u);
    plat_internal::menu_close(window);
}

TEST_F(Windows, AltF4ClosesTheWindow)
{
    push_key(SDLK_F4, SDL_SCANCODE_F4, true, KMOD_LALT);
    run_queue();
    EXPECT_TRUE(saw(PLAT_WM_SYSCOMMAND, PLAT_SC_CLOSE));
    EXPECT_FALSE(plat_is_window(window));
}

TEST_F(Windows, QuitComesAfterTheMessagesPostedBeforeIt)
{
    plat_post_message(window, PLAT_WM_USER + 1, 7, 0);
    plat_post_quit_message(3);
    plat_msg m{};
    ASSERT_TRUE(plat_peek_message(&m, nullptr, 0, 0, PLAT_PM_REMOVE));
    EXPECT_EQ(m.message, PLAT_WM_USER + 1);
    ASSERT_TRUE(plat_peek_message(&m, nullptr, 0, 0, PLAT_PM_REMOVE));
    EXPECT_EQ(m.message, PLAT_WM_QUIT);
    EXPECT_EQ(m.wparam, 3u);
    EXPECT_FALSE(plat_peek_message(&m, nullptr, PLAT_WM_QUIT, PLAT_WM_QUIT, PLAT_PM_REMOVE));
}

TEST_F(Windows, AltAloneOpensTheMenuAndArrowsAndEnterChooseAnItem)
{
    push_key(SDLK_LALT, SDL_SCANCODE_LALT, true, KMOD_LALT);
    push_key(SDLK_LALT, SDL_SCANCODE_LALT, false, 0);
    run_queue();
    ASSERT_TRUE(saw(PLAT_WM_ENTERMENULOOP, 0));
    ASSERT_TRUE(plat_menu_is_open(window));
    // Right to Display, down drops it (the greyed first item is highlighted), down, Enter.
    push_key(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true);
    push_key(SDLK_DOWN, SDL_SCANCODE_DOWN, true);
    push_key(SDLK_DOWN, SDL_SCANCODE_DOWN, true);
    push_key(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    run_queue();
    EXPECT_TRUE(saw(PLAT_WM_COMMAND, 50003));
    EXPECT_TRUE(saw(PLAT_WM_EXITMENULOOP, 0));
    EXPECT_FALSE(plat_menu_is_open(window));
    // No key of the menu reached the procedure as a key message.
    EXPECT_FALSE(saw(PLAT_WM_KEYDOWN, PLAT_VK_DOWN));
}

TEST_F(Windows, MnemonicsOpenMenusAndChooseAndGreyedItemsAreNotChosen)
{
    push_key(SDLK_d, SDL_SCANCODE_D, true, KMOD_LALT); // Alt+D drops Display
    run_queue();
    ASSERT_TRUE(plat_menu_is_open(window));
    push_key(SDLK_l, SDL_SCANCODE_L, true); // greyed: nothing
    push_key(SDLK_r, SDL_SCANCODE_R, true); // opens Change Resolution
    push_key(SDLK_DOWN, SDL_SCANCODE_DOWN, true);
    push_key(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    run_queue();
    EXPECT_FALSE(saw(PLAT_WM_COMMAND, 50001));
    EXPECT_TRUE(saw(PLAT_WM_COMMAND, 50101));
}

TEST_F(Windows, EscapeLeavesTheMenuWithoutACommand)
{
    push_key(SDLK_F10, SDL_SCANCODE_F10, true);
    push_key(SDLK_F10, SDL_SCANCODE_F10, false);
    run_queue();
    ASSERT_TRUE(plat_menu_is_open(window));
    push_key(SDLK_DOWN, SDL_SCANCODE_DOWN, true);
    push_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
    push_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
    run_queue();
    EXPECT_FALSE(plat_menu_is_open(window));
    EXPECT_TRUE(saw(PLAT_WM_EXITMENULOOP, 0));
    for (const auto& s : g_seen)
        EXPECT_NE(s.message, PLAT_WM_COMMAND);
}

TEST_F(Windows, ClickOnTheBarDropsAMenuAndAClickOnAnItemChoosesIt)
{
    plat_set_capture(true);
    plat_draw_menu_bar(window);
    auto click = [&](int x, int y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window_id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    };
    click(12, 5, true); // "Game"
    click(12, 5, false);
    run_queue();
    ASSERT_TRUE(plat_menu_is_open(window));
    EXPECT_TRUE(saw(PLAT_WM_ENTERMENULOOP, 0));
    // The first item lies just below the bar.
    plat_rect wr{}, cr{};
    plat_get_window_rect(window, &wr);
    plat_get_client_rect(window, &cr);
    int bar = (wr.bottom - wr.top) - cr.bottom;
    click(40, bar + 8, true);
    click(40, bar + 8, false);
    run_queue();
    EXPECT_TRUE(saw(PLAT_WM_COMMAND, 40004));
    EXPECT_FALSE(saw(PLAT_WM_LBUTTONDOWN, 0));
    // A click in the client area with the menu closed is a button message in client coordinates.
    click(50, bar + 30, true);
    run_queue();
    bool found = false;
    for (const auto& s : g_seen)
        if (s.message == PLAT_WM_LBUTTONDOWN)
            found = plat_lparam_x(s.lparam) == 50 && plat_lparam_y(s.lparam) == 30;
    EXPECT_TRUE(found);
    plat_set_capture(false);
}

// The game's exclusive mouse must not take the pointer from a window: held, it is out of reach of the menu bar
// and the frame, and its clicks come at a made-up place. Only a window filling the screen holds it.
TEST_F(Windows, ExclusiveMouseHoldsThePointerOnlyInFullScreen)
{
    plat_input* input = nullptr;
    ASSERT_EQ(plat_input_create(PLAT_DI_VERSION, &input), PLAT_DI_OK);
    plat_input_device* mouse = nullptr;
    ASSERT_EQ(plat_input_create_device(input, PLAT_GUID_SYS_MOUSE, &mouse), PLAT_DI_OK);
    ASSERT_EQ(plat_device_set_data_format(mouse, PLAT_DF_MOUSE), PLAT_DI_OK);
    ASSERT_EQ(plat_device_set_cooperative_level(mouse, window, PLAT_DISCL_EXCLUSIVE | PLAT_DISCL_FOREGROUND),
              PLAT_DI_OK);
    plat_mouse_state m{};
    auto read = [&] { EXPECT_EQ(plat_device_get_state(mouse, sizeof m, &m), PLAT_DI_OK); };
    ASSERT_EQ(plat_device_acquire(mouse), PLAT_DI_OK);
    EXPECT_FALSE(plat_input_test_pointer_held(mouse));
    plat_internal::set_fullscreen(window, true);
    read();
    EXPECT_TRUE(plat_input_test_pointer_held(mouse));
    plat_internal::set_fullscreen(window, false);
    read();
    EXPECT_FALSE(plat_input_test_pointer_held(mouse));
    plat_internal::set_fullscreen(window, true);
    read();
    ASSERT_TRUE(plat_input_test_pointer_held(mouse));
    EXPECT_EQ(plat_device_unacquire(mouse), PLAT_DI_OK);
    EXPECT_FALSE(plat_input_test_pointer_held(mouse));
    plat_internal::set_fullscreen(window, false);
    plat_device_release(mouse);
    plat_input_release(input);
}

// The procedure hides the cursor over its client area while the game runs; over the menu bar the arrow shows.
TEST_F(Windows, ArrowShowsOverTheMenuBar)
{
    plat_set_cursor(PLAT_CURSOR_NONE);
    ASSERT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_id();
    e.motion.x = 12;
    e.motion.y = 5;
    SDL_PushEvent(&e);
    run_queue();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_FALSE(plat_menu_is_open(window)); // only shown, not opened
}

TEST_F(Windows, RectanglesCountTheMenuBar)
{
    plat_rect r{0, 0, 320, 200};
    ASSERT_TRUE(plat_adjust_window_rect(&r, PLAT_WS_OVERLAPPEDWINDOW, true));
    const int bar = -r.top;
    EXPECT_GT(bar, 10);
    EXPECT_EQ(r.bottom, 200);
    ASSERT_TRUE(plat_set_window_pos(window, PLAT_Z_KEEP, 30, 40, 320, 200 + bar, PLAT_SWP_NOZORDER));
    EXPECT_TRUE(saw(PLAT_WM_SIZE, PLAT_SIZE_RESTORED));
    EXPECT_EQ(plat_lparam_x(g_seen.back().lparam), 320);
    EXPECT_EQ(plat_lparam_y(g_seen.back().lparam), 200);
    plat_rect c{};
    plat_get_client_rect(window, &c);
    EXPECT_EQ(c.right, 320);
    EXPECT_EQ(c.bottom, 200);
    plat_point p{0, 0};
    plat_client_to_screen(window, &p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40 + bar);
    plat_rect work{};
    ASSERT_TRUE(plat_get_work_area(&work));
    EXPECT_GT(work.right - work.left, 0);
}

// A size the window system gives the window comes inside a sizing loop, as a drag of its frame does; a size the
// program sets comes alone.
TEST_F(Windows, ASizeFromTheWindowSystemComesAsASizingLoop)
{
    ASSERT_TRUE(plat_set_window_pos(window, PLAT_Z_KEEP, 10, 20, 400, 300, PLAT_SWP_NOZORDER));
    plat_pump_events();
    run_queue();
    EXPECT_TRUE(saw(PLAT_WM_SIZE, PLAT_SIZE_RESTORED));
    EXPECT_FALSE(saw(PLAT_WM_ENTERSIZEMOVE, 0));
    g_seen.clear();

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.windowID = window_id();
    e.window.data1 = 640;
    e.window.data2 = 500;
    SDL_PushEvent(&e);
    plat_pump_events();
    run_queue();
    std::vector<unsigned> order;
    for (const auto& s : g_seen)
        if (s.message == PLAT_WM_ENTERSIZEMOVE || s.message == PLAT_WM_SIZE || s.message == PLAT_WM_EXITSIZEMOVE)
            order.push_back(s.message);
    EXPECT_EQ(order, (std::vector<unsigned>{PLAT_WM_ENTERSIZEMOVE, PLAT_WM_SIZE, PLAT_WM_EXITSIZEMOVE}));
    plat_rect r{};
    plat_get_window_rect(window, &r);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 500);
}

TEST_F(Windows, PaintComesWhenTheQueueIsEmptyAndStopsOnceValidated)
{
    plat_invalidate(window);
    plat_post_message(window, PLAT_WM_USER, 0, 0);
    plat_msg m{};
    ASSERT_TRUE(plat_peek_message(&m, nullptr, 0, 0, PLAT_PM_REMOVE));
    EXPECT_EQ(m.message, PLAT_WM_USER);
    ASSERT_TRUE(plat_peek_message(&m, nullptr, 0, 0, PLAT_PM_REMOVE));
    EXPECT_EQ(m.message, PLAT_WM_PAINT);
    plat_dispatch_message(&m); // the default handling validates
    EXPECT_FALSE(plat_peek_message(&m, nullptr, 0, 0, PLAT_PM_REMOVE));
}

TEST_F(Windows, PresentedFrameShowsTheMenuBarAndThePaintedClientArea)
{
    plat_set_capture(true);
    const std::uint8_t pixels[4] = {1, 1, 1, 1};
    std::uint8_t palette[768] = {};
    palette[3] = 200, palette[4] = 10, palette[5] = 30;
    plat_begin_paint(window);
    plat_paint_indexed(window, 0, 0, pixels, 2, 2, 2, palette);
    plat_end_paint(window);
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(plat_read_presented(window, &rgb, &w, &h));
    plat_rect c{};
    plat_get_client_rect(window, &c);
    const int bar = h - c.bottom;
    ASSERT_GT(bar, 0);
    const std::uint8_t* client = &rgb[static_cast<size_t>(bar * w) * 3];
    EXPECT_EQ(client[0], 200);
    EXPECT_EQ(client[1], 10);
    EXPECT_EQ(client[2], 30);
    EXPECT_EQ(rgb[3 * (w - 1)], 0xF0); // the bar's light grey at the top right
    plat_set_capture(false);
}

TEST(Menus, ItemsChecksGreyAndRemoval)
{
    plat_menu* bar = plat_create_menu();
    plat_menu* sub = plat_create_popup_menu();
    ASSERT_TRUE(plat_append_menu(sub, PLAT_MF_STRING, 50001, "&Low"));
    ASSERT_TRUE(plat_append_menu(sub, PLAT_MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(plat_append_menu(sub, PLAT_MF_CHECKED, 50002, "&High"));
    ASSERT_TRUE(plat_append_menu(bar, PLAT_MF_POPUP, reinterpret_cast<std::uintptr_t>(sub), "&Display"));
    EXPECT_FALSE(plat_append_menu(bar, PLAT_MF_POPUP, reinterpret_cast<std::uintptr_t>(sub), "twice"));
    EXPECT_EQ(plat_get_sub_menu(bar, 0), sub);
    EXPECT_EQ(plat_get_menu_item_count(sub), 3);
    // By command the submenus are searched.
    EXPECT_EQ(plat_check_menu_item(bar, 50001, PLAT_MF_BYCOMMAND | PLAT_MF_CHECKED), 0);
    EXPECT_EQ(plat_check_menu_item(bar, 50001, PLAT_MF_UNCHECKED), static_cast<int>(PLAT_MF_CHECKED));
    EXPECT_EQ(plat_enable_menu_item(bar, 50002, PLAT_MF_GRAYED), 0);
    EXPECT_EQ(plat_get_menu_state(sub, 2, PLAT_MF_BYPOSITION), static_cast<int>(PLAT_MF_CHECKED | PLAT_MF_GRAYED));
    EXPECT_EQ(plat_check_menu_item(bar, 59999, PLAT_MF_CHECKED), -1);
    ASSERT_TRUE(plat_modify_menu(bar, 50002, PLAT_MF_STRING, 50002, "&Window\tF4"));
    EXPECT_EQ(plat_get_menu_string(sub, 2, PLAT_MF_BYPOSITION), "&Window\tF4");
    ASSERT_TRUE(plat_remove_menu(sub, 0, PLAT_MF_BYPOSITION));
    EXPECT_EQ(plat_get_menu_item_id(sub, 0), 0u); // the separator moved up
    EXPECT_FALSE(plat_remove_menu(sub, 9, PLAT_MF_BYPOSITION));
    // Removing a submenu item leaves the submenu alive; deleting destroys it.
    ASSERT_TRUE(plat_remove_menu(bar, 0, PLAT_MF_BYPOSITION));
    EXPECT_TRUE(plat_is_menu(sub));
    ASSERT_TRUE(plat_append_menu(bar, PLAT_MF_POPUP, reinterpret_cast<std::uintptr_t>(sub), "&Display"));
    ASSERT_TRUE(plat_delete_menu(bar, 0, PLAT_MF_BYPOSITION));
    EXPECT_FALSE(plat_is_menu(sub));
    EXPECT_TRUE(plat_destroy_menu(bar));
}

TEST(Menus, TextSplitsIntoLabelHintAndMnemonic)
{
    struct {
        const char* text;
        const char* label;
        const char* hint;
        int at;
    } cases[] = {
        {"E&xit\tAlt+F4", "Exit", "Alt+F4", 1},
        {"&Game", "Game", "", 0},
        {"Fish && &Chips", "Fish & Chips", "", 7},
        {"Plein écran &basse res.", "Plein écran basse res.", "", 13},
        {"plain", "plain", "", -1},
        {"trailing&", "trailing&", "", -1},
    };
    for (const auto& c : cases) {
        std::string label, hint;
        int at = 0;
        plat_menu_split_text(c.text, &label, &hint, &at);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(hint, c.hint);
        EXPECT_EQ(at, c.at) << c.text;
    }
}

TEST(Menus, MnemonicLookupSkipsGreyedItems)
{
    plat_menu* m = plat_load_menu_template(k_menu);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(plat_menu_find_mnemonic(m, 'd'), 1);
    EXPECT_EQ(plat_menu_find_mnemonic(m, 'G'), 0);
    plat_menu* display = plat_get_sub_menu(m, 1);
    EXPECT_EQ(plat_menu_find_mnemonic(display, 'l'), -1);
    EXPECT_EQ(plat_menu_find_mnemonic(display, 'f'), 1);
    EXPECT_EQ(plat_menu_find_mnemonic(display, 'z'), -1);
    plat_destroy_menu(m);
}

TEST(Menus, ResourcesByNameAndLanguage)
{
    static const plat_menu_template_item bad[] = {{0, 0, 1, "a"}, {2, 0, 2, "skips a level"}, {0, 0, 0, nullptr}};
    plat_register_menu_resource("testmenu", 1033, k_menu);
    plat_register_menu_resource("TESTMENU", 1036, k_menu);
    plat_register_menu_resource("broken", 1033, bad);
    std::vector<unsigned> langs;
    EXPECT_TRUE(plat_enum_menu_languages(
        "TestMenu",
        [](unsigned l, void* ctx) {
            static_cast<std::vector<unsigned>*>(ctx)->push_back(l);
            return true;
        },
        &langs));
    EXPECT_EQ(langs, (std::vector<unsigned>{1033, 1036}));
    EXPECT_FALSE(plat_enum_menu_languages(
        "none", [](unsigned, void*) { return true; }, nullptr));
    plat_menu* m = plat_load_menu("testmenu", 1036);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(plat_get_menu_item_count(m), 2);
    EXPECT_EQ(plat_get_menu_item_id(plat_get_sub_menu(plat_get_sub_menu(m, 1), 2), 1), 50101u);
    EXPECT_EQ(plat_get_menu_state(m, 50101, PLAT_MF_BYCOMMAND), static_cast<int>(PLAT_MF_CHECKED));
    plat_destroy_menu(m);
    EXPECT_EQ(plat_load_menu("testmenu", 1034), nullptr);
    EXPECT_EQ(plat_load_menu("broken", 1033), nullptr);
}

TEST(Instance, ASecondStartFindsTheFirstAndAsksItToTheFront)
{
    const std::string name = unique_class("instance");
    EXPECT_FALSE(plat_instance_signal(name.c_str(), true));
    ASSERT_TRUE(plat_instance_claim(name.c_str()));
    EXPECT_TRUE(plat_instance_claim(name.c_str())); // already ours
    const int before = plat_instance_raise_count();
    EXPECT_TRUE(plat_instance_signal(name.c_str(), false)); // only asks whether it runs
    EXPECT_TRUE(plat_instance_signal(name.c_str(), true));
    for (int i = 0; i < 50 && plat_instance_raise_count() == before; ++i) {
        plat_instance_poll();
        SDL_Delay(2);
    }
    EXPECT_EQ(plat_instance_raise_count(), before + 1);
    // Another program's window: found by class, and showing it asks that program.
    plat_window* other = plat_find_window(name.c_str(), nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(plat_is_window(other));
    plat_set_priority_class(PLAT_HIGH_PRIORITY_CLASS);
    EXPECT_EQ(plat_get_priority_class(), PLAT_HIGH_PRIORITY_CLASS);
}

// The timer's calls alone do not end a wait for messages: a program with nothing due sleeps through them.
// Another thread's wake-up ends even an endless wait, and so does an event of the window system that queues no
// message (an activation is sent to the procedure at once), so the program looks at what it changed.
TEST_F(Windows, AWaitSleepsThroughTimerCallsAndEndsOnAWakeOrAnActivation)
{
    run_queue(); // the window's first paint
    static std::atomic<int> calls{0};
    calls = 0;
    unsigned id = plat_timer_set_event(
        5, 5, [](unsigned, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t) { ++calls; }, 0,
        PLAT_TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    int returns = 0;
    for (const std::uint32_t start = SDL_GetTicks(); SDL_GetTicks() - start < 200;) {
        plat_wait_message(200);
        ++returns;
    }
    plat_timer_kill_event(id);
    EXPECT_GE(calls.load(), 5);
    EXPECT_LE(returns, 3); // woken at each call it would be some forty

    // A one-shot wake-up, and a late one that only ends the test should the first be lost.
    auto wake = [](unsigned, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t) { plat_wake_message_wait(); };
    const unsigned soon = plat_timer_set_event(20, 20, wake, 0, PLAT_TIME_ONESHOT);
    const unsigned late = plat_timer_set_event(4000, 4000, wake, 0, PLAT_TIME_ONESHOT);
    std::uint32_t start = SDL_GetTicks();
    EXPECT_FALSE(plat_wait_message(-1));
    EXPECT_LT(SDL_GetTicks() - start, 2500u);
    plat_timer_kill_event(soon);
    plat_timer_kill_event(late);
    // A wake-up asked for before the wait ends the next wait.
    plat_wake_message_wait();
    EXPECT_FALSE(plat_wait_message(5000));

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = window_id();
    SDL_PushEvent(&e);
    plat_pump_events();
    g_seen.clear();
    static std::uint32_t s_window_id = 0;
    s_window_id = window_id();
    const unsigned focus = plat_timer_set_event(
        20, 20,
        [](unsigned, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
            SDL_Event gained{};
            gained.type = SDL_WINDOWEVENT;
            gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            gained.window.windowID = s_window_id;
            SDL_PushEvent(&gained);
        },
        0, PLAT_TIME_ONESHOT);
    const unsigned guard = plat_timer_set_event(4000, 4000, wake, 0, PLAT_TIME_ONESHOT);
    start = SDL_GetTicks();
    plat_wait_message(-1);
    EXPECT_LT(SDL_GetTicks() - start, 2500u);
    EXPECT_TRUE(saw(PLAT_WM_ACTIVATE, PLAT_WA_ACTIVE));
    plat_timer_kill_event(focus);
    plat_timer_kill_event(guard);
}

// A wait for a wake-up alone: another thread's wake-up ends it at once (one asked for before it, too), else it
// runs to its end.
TEST(Queue, AWaitForAWakeUpEndsOnItOrAtItsEnd)
{
    plat_flush_messages();
    auto wake = [](unsigned, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t) { plat_wake_message_wait(); };
    const unsigned soon = plat_timer_set_event(20, 20, wake, 0, PLAT_TIME_ONESHOT);
    std::uint32_t start = SDL_GetTicks();
    EXPECT_TRUE(plat_wait_wake(5000));
    EXPECT_LT(SDL_GetTicks() - start, 2500u);
    plat_timer_kill_event(soon);
    plat_wake_message_wait();
    EXPECT_TRUE(plat_wait_wake(5000));
    start = SDL_GetTicks();
    EXPECT_FALSE(plat_wait_wake(60));
    EXPECT_GE(SDL_GetTicks() - start, 50u);
}

// One instance per user and display: a copy on another X display does not count, another screen of the
// same display does.
TEST(Instance, AnotherDisplayHasItsOwnInstance)
{
    const char* old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    const std::string name = unique_class("instance-display");
    setenv("DISPLAY", ":71", 1);
    ASSERT_TRUE(plat_instance_claim(name.c_str()));
    setenv("DISPLAY", ":72", 1);
    EXPECT_FALSE(plat_instance_signal(name.c_str(), false));
    setenv("DISPLAY", ":71.0", 1);
    EXPECT_TRUE(plat_instance_signal(name.c_str(), false));
    unsetenv("DISPLAY");
    EXPECT_FALSE(plat_instance_signal(name.c_str(), false));
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
}

} // namespace
