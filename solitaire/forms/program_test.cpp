// The real program, started headless from a copy of its directory: it comes up, closes when asked,
// writes its settings and ends.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// True once the process catches sig, that is once the program is far enough to close on it.
bool Catches(pid_t pid, int sig)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

// Waits for the child to end; false when it is still running after the time given.
bool WaitForExit(pid_t pid, std::chrono::seconds limit, int& status)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

class TilmorraProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tilmorra_program_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // The program keeps its settings beside itself: it runs from a copy, never from the build.
        fs::copy(TILMORRA_PROGRAM_DIR, dir, fs::copy_options::recursive);
        fs::remove(dir / "Tlx.ini");
    }
    void TearDown() override { fs::remove_all(dir); }

    pid_t Start()
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            // Whole-program leak reports belong to the sanitizer runs, not to this test of the close.
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            ::chdir(dir.c_str());
            const std::string program = (dir / "tilmorra").string();
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }

    fs::path dir;
};

TEST_F(TilmorraProgramTest, ClosingTheStartedProgramWritesTheSettingsAndEndsIt)
{
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!Catches(pid, SIGTERM) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    int status = 0;
    if (!Catches(pid, SIGTERM)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the program never came up to the point where it closes on request";
    }
    ::kill(pid, SIGTERM);
    if (!WaitForExit(pid, 60s, status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the program was still running a minute after its window closed";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream ini(dir / "Tlx.ini");
    std::stringstream text;
    text << ini.rdbuf();
    EXPECT_NE(text.str().find("[Vantro]"), std::string::npos) << "the close writes the settings";
    EXPECT_NE(text.str().find("[Traditional]"), std::string::npos);
}

} // namespace
