// The leak suppressions of the sanitizer runs hide what the system libraries keep, never our own leaks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

// The probe's exit status with the given sanitizer options.
int run_probe(const std::string& mode, const std::string& lsan_options)
{
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS='" + lsan_options + "' '" LSAN_PROBE "' " + mode + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LeakSuppressions, HideSystemLibraryLeaksOnly)
{
    const std::string suppressions = "suppressions=" LSAN_SUPPRESSIONS;
    ASSERT_NE(run_probe("system", ""), 0) << "the probe's font-library leak is seen without the suppressions";
    EXPECT_EQ(run_probe("none", suppressions), 0);
    EXPECT_EQ(run_probe("system", suppressions), 0) << "a block kept by the font library";
    EXPECT_NE(run_probe("ours", suppressions), 0) << "our own leak is still reported";
}

} // namespace
