// Tests of the layer's modal dialogs: the test hook, the modal loop's keys and mouse, items, owner and icons.
#include "win_dialog.h"
#include "win_icon.h"
#include "win_queue.h"
#include "win_vkeys.h"
#include "win_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const bool g_headless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

// A small icon of one colour, easy to find in the presented picture.
const std::vector<std::uint32_t> k_icon_pixels(8 * 8, 0xFF12AB34u);
const plat_icon k_icon{8, 8, k_icon_pixels.data()};

const plat_dialog_item k_items[] = {
    {PLAT_DLG_STATIC, 101, 4, 10, 100, 8, "first", 0},  {PLAT_DLG_STATIC, 102, 4, 20, 100, 8, "second", 0},
    {PLAT_DLG_ICON, 108, 4, 2, 20, 20, "TEST_ICON", 0}, {PLAT_DLG_BUTTON, 1, 20, 40, 30, 14, "&Ok", PLAT_DLG_DEFAULT},
    {PLAT_DLG_BUTTON, 3, 60, 40, 30, 14, "&Later", 0},
};
const plat_dialog_template k_dialog{"Test dialog", 120, 60, "Arial", 8, k_items, 5};

// What the dialog procedure saw, and what it does.
struct script {
    std::vector<unsigned> order; // INITDIALOG and COMMAND in the order they came
    std::vector<int> commands;
    bool end_on_command = true;
    std::vector<plat_msg> post_at_init; // posted from INITDIALOG (window null: the dialog)
    std::vector<std::uint8_t> presented;
    int presented_w = 0, presented_h = 0;
};
script g_script;

plat_lresult test_proc(plat_window* dialog, unsigned message, plat_wparam wparam, plat_lparam)
{
    if (message == PLAT_WM_INITDIALOG) {
        g_script.order.push_back(message);
        plat_set_dlg_item_text(dialog, 102, "changed");
        plat_set_window_text(dialog, "New caption");
        for (plat_msg m : g_script.post_at_init)
            plat_post_message(m.window ? m.window : dialog, m.message, m.wparam, m.lparam);
        return 1;
    }
    if (message == PLAT_WM_COMMAND) {
        g_script.order.push_back(message);
        g_script.commands.push_back(static_cast<int>(wparam & 0xFFFF));
        plat_read_presented(dialog, &g_script.presented, &g_script.presented_w, &g_script.presented_h);
        if (g_script.end_on_command)
            plat_end_dialog(dialog, static_cast<int>(wparam & 0xFFFF));
        return 1;
    }
    return 0;
}

std::vector<unsigned> g_owner_seen;
plat_lresult owner_proc(plat_window* w, unsigned m, plat_wparam wp, plat_lparam lp)
{
    g_owner_seen.push_back(m);
    return m == PLAT_WM_CLOSE ? 0 : plat_def_window_proc(w, m, wp, lp);
}

bool owner_saw(unsigned message)
{
    for (unsigned m : g_owner_seen)
        if (m == message)
            return true;
    return false;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::string name = "dlg-owner-" + std::to_string(getpid());
        static bool registered = false;
        if (!registered) {
            plat_window_class c{0, owner_proc, name.c_str(), nullptr};
            ASSERT_TRUE(plat_register_class(&c));
            plat_register_dialog_resource("TestDialog", &k_dialog);
            plat_register_icon_resource("test_icon", &k_icon);
            registered = true;
        }
        owner = plat_create_window(name.c_str(), "owner", PLAT_WS_OVERLAPPEDWINDOW, 50, 50, 400, 300, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        plat_show_window(owner, PLAT_SW_SHOW);
        plat_flush_messages();
        g_script = script{};
        g_owner_seen.clear();
    }
    void TearDown() override
    {
        plat_set_dialog_hook(nullptr);
        plat_set_capture(false);
        plat_destroy_window(owner);
        plat_flush_messages();
    }
    static plat_msg key(unsigned vk)
    {
        return {nullptr, PLAT_WM_KEYDOWN, vk, plat_key_lparam(0, false, false, false, false), 0, {0, 0}};
    }
    plat_window* owner = nullptr;
};

TEST_F(Dialogs, HookRunsInitDialogThenTheChosenButton)
{
    for (int button : {1, 3}) {
        g_script = script{};
        plat_window* seen_dialog = nullptr;
        plat_set_dialog_hook([&](plat_window* dialog, const plat_dialog_record& r) {
            seen_dialog = dialog;
            EXPECT_EQ(r.caption, "New caption");
            EXPECT_EQ(r.items.size(), 5u);
            EXPECT_EQ(r.items[0], (std::pair<int, std::string>{101, "first"}));
            EXPECT_EQ(r.items[1], (std::pair<int, std::string>{102, "changed"}));
            EXPECT_EQ(r.items[3], (std::pair<int, std::string>{1, "&Ok"}));
            return button;
        });
        EXPECT_EQ(plat_dialog_box(nullptr, "testdialog", owner, test_proc), button);
        EXPECT_EQ(g_script.order, (std::vector<unsigned>{PLAT_WM_INITDIALOG, PLAT_WM_COMMAND}));
        EXPECT_EQ(g_script.commands, std::vector<int>{button});
        EXPECT_FALSE(plat_is_window(seen_dialog)); // gone when the call returns
        const plat_dialog_record& r = plat_last_dialog_record();
        EXPECT_EQ(r.name, "testdialog");
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.result, button);
    }
}

TEST_F(Dialogs, FailuresReturnMinusOne)
{
    plat_set_dialog_hook([](plat_window*, const plat_dialog_record&) { return 1; });
    EXPECT_EQ(plat_dialog_box(nullptr, "NoSuchDialog", owner, test_proc), -1);
    EXPECT_EQ(plat_dialog_box(nullptr, "TestDialog", owner, nullptr), -1);
    g_script.end_on_command = false; // a procedure that never ends the dialog cannot block a hooked run
    EXPECT_EQ(plat_dialog_box(nullptr, "TestDialog", owner, test_proc), -1);
    EXPECT_FALSE(plat_last_dialog_record().ended);
    EXPECT_FALSE(plat_end_dialog(owner, 1)); // not a dialog
}

TEST_F(Dialogs, ItemsTextsAndGeometry)
{
    plat_set_dialog_hook([](plat_window* dialog, const plat_dialog_record&) {
        char buffer[16];
        EXPECT_EQ(plat_get_dlg_item_text(dialog, 102, buffer, sizeof buffer), 7);
        EXPECT_STREQ(buffer, "changed");
        EXPECT_TRUE(plat_set_dlg_item_text(dialog, 101, "a longer text than fits"));
        EXPECT_EQ(plat_get_dlg_item_text(dialog, 101, buffer, 6), 5); // cut short, always ended
        EXPECT_STREQ(buffer, "a lon");
        EXPECT_EQ(plat_get_dlg_item_text(dialog, 999, buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "");
        EXPECT_FALSE(plat_set_dlg_item_text(dialog, 999, "x"));
        EXPECT_EQ(plat_get_dlg_item(dialog, 999), nullptr);
        EXPECT_EQ(plat_get_dlg_ctrl_id(plat_get_dlg_item(dialog, 108)), 108);
        // Dialog units follow the font: the client area is the template's size mapped to pixels.
        plat_rect units{0, 0, 120, 60}, client{};
        EXPECT_TRUE(plat_map_dialog_rect(dialog, &units));
        EXPECT_TRUE(plat_get_client_rect(dialog, &client));
        EXPECT_EQ(client.right, units.right);
        EXPECT_EQ(client.bottom, units.bottom);
        EXPECT_GT(units.right, 120); // 8-point text is wider than 4 pixels a character
        return 1;
    });
    EXPECT_EQ(plat_dialog_box(nullptr, "TestDialog", owner, test_proc), 1);
}

// The real modal loop on the dummy driver, driven by key messages queued before the call.
TEST_F(Dialogs, ModalLoopKeys)
{
    struct keycase {
        const char* what;
        std::vector<unsigned> keys;
        int result;
    } cases[] = {
        {"Enter presses the default button", {PLAT_VK_RETURN}, 1},
        {"Escape answers cancel", {PLAT_VK_ESCAPE}, 2},
        {"a mnemonic presses its button", {'L'}, 3},
        {"Tab moves the focus, Space presses", {PLAT_VK_TAB, PLAT_VK_SPACE}, 3},
        {"Enter presses the focused button", {PLAT_VK_TAB, PLAT_VK_RETURN}, 3},
        {"Tab wraps round", {PLAT_VK_TAB, PLAT_VK_TAB, PLAT_VK_RETURN}, 1},
    };
    for (const keycase& c : cases) {
        SCOPED_TRACE(c.what);
        g_script = script{};
        for (unsigned vk : c.keys)
            plat_post_message(owner, PLAT_WM_KEYDOWN, vk, plat_key_lparam(0, false, false, false, false));
        EXPECT_EQ(plat_dialog_box(nullptr, "TestDialog", owner, test_proc), c.result);
        EXPECT_EQ(g_script.order, (std::vector<unsigned>{PLAT_WM_INITDIALOG, PLAT_WM_COMMAND}));
    }
}

TEST_F(Dialogs, ModalLoopOwnerDisabledButMessagesFlow)
{
    plat_post_message(owner, PLAT_WM_USER + 7, 0, 0);
    plat_post_message(owner, PLAT_WM_LBUTTONDOWN, 0, 0);
    plat_post_message(nullptr, PLAT_WM_KEYDOWN, PLAT_VK_RETURN, plat_key_lparam(0, false, false, false, false));
    EXPECT_EQ(plat_dialog_box(nullptr, "TestDialog", owner, test_proc), 1);
    EXPECT_TRUE(owner_saw(PLAT_WM_USER + 7));     // window messages keep flowing
    EXPECT_FALSE(owner_saw(PLAT_WM_LBUTTONDOWN)); // the disabled owner takes no mouse input
    EXPECT_EQ(plat_get_active_window(), owner);   // and it is active again
}

TEST_F(Dialogs, ClosingTheOwnerCancelsTheDialogFirst)
{
    plat_post_message(owner, PLAT_WM_CLOSE, 0, 0); // as the owner's close box or a quit signal does
    EXPECT_EQ(plat_dialog_box(nullptr, "TestDialog", owner, test_proc), 2);
    EXPECT_FALSE(owner_saw(PLAT_WM_CLOSE)); // not while the dialog ran
    plat_msg m{};
    ASSERT_TRUE(plat_peek_message(&m, owner, PLAT_WM_CLOSE, PLAT_WM_CLOSE, PLAT_PM_REMOVE));
}

TEST_F(Dialogs, ModalLoopCloseBoxAndQuit)
{
    // The close box (a close message to the dialog) answers like Escape.
    plat_msg close{nullptr, PLAT_WM_CLOSE, 0, 0, 0, {0, 0}};
    g_script.post_at_init = {close};
    EXPECT_EQ(plat_dialog_box(nullptr, "TestDialog", owner, test_proc), 2);
    // A quit message ends the dialog with 0 and is still there for the main loop.
    g_script = script{};
    plat_post_quit_message(5);
    EXPECT_EQ(plat_dialog_box(nullptr, "TestDialog", owner, test_proc), 0);
    plat_msg m{};
    ASSERT_TRUE(plat_peek_message(&m, nullptr, 0, 0, PLAT_PM_REMOVE));
    EXPECT_EQ(m.message, PLAT_WM_QUIT);
    EXPECT_EQ(m.wparam, 5u);
}

TEST_F(Dialogs, MouseClickPressesTheButtonAndTheDialogIsDrawn)
{
    // The centre of the "&Later" button (60, 40, 30 x 14 units), clicked once the dialog has been painted
    // (posted messages come before paints, so the click is posted from the first paint).
    plat_set_capture(true);
    struct clicker {
        static plat_lresult proc(plat_window* dialog, unsigned message, plat_wparam wparam, plat_lparam lparam)
        {
            static bool clicked = false;
            if (message == PLAT_WM_INITDIALOG)
                clicked = false;
            if (message == PLAT_WM_PAINT && !clicked) {
                clicked = true;
                plat_rect r{75, 47, 0, 0};
                plat_map_dialog_rect(dialog, &r);
                const plat_lparam at = plat_make_lparam(r.left, r.top);
                plat_post_message(dialog, PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, at);
                plat_post_message(dialog, PLAT_WM_LBUTTONUP, 0, at);
            }
            return test_proc(dialog, message, wparam, lparam);
        }
    };
    EXPECT_EQ(plat_dialog_box(nullptr, "TestDialog", owner, clicker::proc), 3);
    // The picture shown before the click: the light-grey face and the icon at (4, 2) units.
    ASSERT_GT(g_script.presented_w, 0);
    auto rgb_at = [](int x, int y) {
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(g_script.presented_w) + static_cast<size_t>(x)) * 3;
        return static_cast<std::uint32_t>(g_script.presented[i]) << 16 |
               static_cast<std::uint32_t>(g_script.presented[i + 1]) << 8 | g_script.presented[i + 2];
    };
    EXPECT_EQ(rgb_at(g_script.presented_w - 4, g_script.presented_h - 4), 0xD4D0C8u);
    bool found = false;
    for (int y = 0; y < 40 && !found; ++y)
        for (int x = 0; x < 40 && !found; ++x)
            found = rgb_at(x, y) == 0x12AB34u;
    EXPECT_TRUE(found);
}

TEST_F(Dialogs, IconsByNameAndWindowIcon)
{
    EXPECT_EQ(plat_load_icon(nullptr, "TEST_ICON"), &k_icon);
    EXPECT_EQ(plat_load_icon(nullptr, "missing"), nullptr);
    EXPECT_TRUE(plat_set_window_icon(owner, &k_icon));
    EXPECT_FALSE(plat_set_window_icon(owner, nullptr));
}

} // namespace
