// Tests of how the upper layers reach down: the display puts its box under the base and its palette and
// screen under the bitmaps as soon as it starts.
#include "kx_bitmap.h"
#include "kx_dsp_internal.h"
#include "kx_msgbox.h"
#include "kx_report.h"
#include "kx_test_support.h"

#include <algorithm>
#include <vector>

namespace {

using Layers = kx_engine_test;

TEST_F(Layers, DisplayPutsItsBoxAndPaletteUnderTheLowerLayers)
{
    kx_report_set_handler(nullptr);
    kx_screen_install(nullptr);
    EXPECT_NE(kx_pal_current(), kx_dsp_g.palette);
    kx_pal_set_entry(7, 1, 2, 3);
    EXPECT_EQ(kx_pal_current()[21], 1);
    EXPECT_EQ(kx_dsp_g.palette[21], 0) << "no display palette is touched";
    kx_bitmap nothing{};
    kx_screen_show(&nothing, 0); // shown nowhere, and no fault

    // The splash sets the box owner before the display starts: from then on the display's box and palette.
    kx_msgbox_set_owner(nullptr);
    EXPECT_EQ(kx_report_get_handler(), &kx_msgbox);
    EXPECT_EQ(kx_pal_current(), kx_dsp_g.palette);
    std::vector<std::uint8_t> palette(KX_PALETTE_SIZE, 9);
    kx_pal_set(palette.data());
    EXPECT_EQ(kx_dsp_g.palette_set, 1);
    EXPECT_EQ(kx_dsp_g.palette[100], 9);
    kx_error_alert("through the display");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Alert");

    kx_report_set_handler(nullptr);
    kx_screen_install(nullptr);
    kx_dsp_g.palette_set = 0;
    std::fill(std::begin(kx_dsp_g.palette), std::end(kx_dsp_g.palette), 0);
}

} // namespace
