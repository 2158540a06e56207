// Tests of the About dialog resource and the program icon.
#include "app_about_res.h"
#include "win_dialog.h"
#include "win_icon.h"
#include "win_window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Reads back what app_register_about_resources gives the platform layer: first the template and
// icon as data, then the dialog run through a procedure. This initializer runs before the tests
// and picks SDL's dummy video driver, so they need no display.
const bool g_headless = [] {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    return true;
}();

// Registration is done once for the suite, while the hook is cleared after every test so that it
// can't answer a dialog opened by a later one.
struct About : ::testing::Test {
    static void SetUpTestSuite() { app_register_about_resources(); }
    void TearDown() override { plat_set_dialog_hook(nullptr); }
};

TEST_F(About, TemplateAsTheProgramNeedsIt)
{
    // The name is registered as "AboutBox"; looking it up in lower case also checks that case is
    // ignored.
    const plat_dialog_template* t = plat_find_dialog_resource("aboutbox");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cx, 168);
    EXPECT_EQ(t->cy, 96);
    EXPECT_EQ(t->point_size, 8);
    ASSERT_EQ(t->item_count, 9);
    for (int i = 0; i < 7; ++i) { // the seven lines, 10 units apart
        SCOPED_TRACE(i);
        const plat_dialog_item& it = t->items[i];
        EXPECT_EQ(it.kind, PLAT_DLG_STATIC);
        // Item order matters here: index 6, the last line of text, must have id 107 and y 70.
        EXPECT_EQ(it.id, 101 + i);
        EXPECT_EQ(it.x, 4);
        EXPECT_EQ(it.y, 10 + 10 * i);
        EXPECT_EQ(it.cx, 160);
        EXPECT_EQ(it.cy, 8);
    }
    const plat_dialog_item& icon = t->items[7];
    EXPECT_EQ(icon.kind, PLAT_DLG_ICON);
    EXPECT_EQ(icon.id, 108);
    EXPECT_EQ(icon.x, 4);
    EXPECT_EQ(icon.y, 4);
    EXPECT_STREQ(icon.text, "KXFALROK");
    const plat_dialog_item& ok = t->items[8];
    EXPECT_EQ(ok.kind, PLAT_DLG_BUTTON);
    EXPECT_EQ(ok.id, 1);
    EXPECT_EQ((std::vector<int>{ok.x, ok.y, ok.cx, ok.cy}), (std::vector<int>{70, 80, 29, 14}));
    EXPECT_STREQ(ok.text, "&Ok");
    EXPECT_TRUE(ok.flags & PLAT_DLG_DEFAULT);
}

TEST_F(About, IconIsA32PixelPictureWithRoundedCorners)
{
    const plat_icon* icon = plat_load_icon(nullptr, "KXFALROK");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    // draw_icon zeroes the corners after all drawing, because canvas::put always leaves a pixel
    // opaque.
    EXPECT_EQ(icon->argb[0] >> 24, 0u);               // transparent corner
    EXPECT_EQ(icon->argb[16 * 32 + 16] >> 24, 0xFFu); // opaque inside
    // Compares addresses, not pixels: the registered icon must point at the static array itself.
    EXPECT_EQ(icon->argb, app_icon_pixels());
}

TEST_F(About, RunsThroughTheHookWithTheGameStyleProcedure)
{
    // The template's caption is just "About", so the record must be taken after the procedure has
    // handled PLAT_WM_INITDIALOG.
    plat_set_dialog_hook([](plat_window*, const plat_dialog_record& r) {
        EXPECT_EQ(r.caption, "About Kxfalrok");
        EXPECT_EQ(r.items.front(), (std::pair<int, std::string>{101, "Kxfalrok"}));
        return 1;
    });
    auto proc = [](plat_window* dialog, unsigned m, plat_wparam wp, plat_lparam) -> plat_lresult {
        if (m == PLAT_WM_INITDIALOG) {
            plat_set_window_text(dialog, "About Kxfalrok");
            plat_set_dlg_item_text(dialog, APP_ABOUT_TITLE, "Kxfalrok");
            return 1;
        }
        // The command id is in the low 16 bits: 1 is the Ok button, 2 the usual cancel id, which
        // no item of the template carries.
        if (m == PLAT_WM_COMMAND && ((wp & 0xFFFF) == 1 || (wp & 0xFFFF) == 2)) {
            plat_end_dialog(dialog, 1);
            return 1;
        }
        return 0;
    };
    EXPECT_EQ(plat_dialog_box(nullptr, app_about_dialog_name, nullptr, proc), 1);
}

} // namespace
