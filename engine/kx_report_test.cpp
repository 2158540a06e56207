// Tests of the base layer's box: the installed handler shows every base box, and without one the plain box does.
#include "kx_report.h"
#include "kx_test_support.h"

#include <string>
#include <vector>

namespace {

// Checks that a base box goes to the installed handler, and to the plain box while there is none,
// by counting what each of the two has recorded.
std::vector<std::string> g_handled;

int record(const char* text, const char* title, unsigned)
{
    g_handled.push_back(std::string(title ? title : "") + ": " + text);
    // Differs from the PLAT_IDOK expected of the plain box below, so the result also shows which
    // of the two answered.
    return PLAT_IDCANCEL;
}

using ReportBox = kx_engine_test;

TEST_F(ReportBox, BaseBoxesGoThroughTheInstalledHandlerElseThePlainBox)
{
    ASSERT_EQ(kx_report_get_handler(), nullptr) << "the base alone has no handler";
    kx_error_alert("first");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Alert");

    g_handled.clear();
    kx_report_set_handler(record);
    kx_error_alert("second");
    EXPECT_EQ(kx_report_box("third", "Memory Info", PLAT_MB_OK), PLAT_IDCANCEL);
    EXPECT_EQ(g_handled, (std::vector<std::string>{"Alert: second", "Memory Info: third"}));
    EXPECT_EQ(boxes.boxes.size(), 1u) << "the plain box stays away while a handler is installed";

    // Taking the handler out again also keeps it from outliving this test.
    kx_report_set_handler(nullptr);
    EXPECT_EQ(kx_report_box(nullptr, nullptr, PLAT_MB_OK), PLAT_IDOK);
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

} // namespace
