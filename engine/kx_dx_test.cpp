// Tests of the requirement check: it passes when the layer's video starts, else shows its message.
#include "kx_test_support.h"

#include "kx_dx.h"

#include <cstdlib>
#include <string>

namespace {

// The record starts with -1 in both result fields, so the later values prove that the check wrote
// them. The box recorder must exist before the check runs, or a box could be missed.
TEST(RequirementCheck, PassesWhenTheVideoCanStart)
{
    kx_box_recorder boxes;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    kx_dx_config config{0, -1, -1};
    EXPECT_EQ(kx_dx_check(&config), 1);
    EXPECT_EQ(config.version, 0x500);
    EXPECT_EQ(config.platform, 1);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(RequirementCheck, ShowsTheRequirementWhenItCannot)
{
    kx_box_recorder boxes;
    const char* saved = std::getenv("SDL_VIDEODRIVER");
    // Copied before the variable is changed, because setenv may invalidate the pointer that getenv
    // returned.
    const std::string keep = saved ? saved : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    kx_dx_config config{0, -1, -1};
    EXPECT_EQ(kx_dx_check(&config), 0);
    // Restored before the assertions, since ASSERT_EQ leaves the test at once when it fails.
    saved ? setenv("SDL_VIDEODRIVER", keep.c_str(), 1) : unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(config.version, 0);
    EXPECT_EQ(config.platform, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Sorry, but this program requires Direct/X 5.0 or newer to be installed on a "
                                   "Windows 9x system. Click Ok to exit.");
    EXPECT_EQ(boxes.boxes[0].title, ""); // no title: the default one
    EXPECT_EQ(boxes.boxes[0].flags, unsigned(PLAT_MB_OK));
}

} // namespace
