// Golden runs of the program's start-up and shutdown, headless, on its generated data: the modules started and
// stopped in order, the boxes shown and the files the file layer opened and closed.
#include "app_commands.h"
#include "app_main.h"

#include "golden.h"
#include "kx_dsp_internal.h"
#include "kx_io.h"
#include "kx_test_support.h"
#include "win_queue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::ostringstream g_dump;
std::string g_dir; // the run's directory, left out of the names
// An open not yet written: closed straight away, it is written as one line "read".
std::string g_open_name, g_open_mode;

void flush_open()
{
    if (!g_open_name.empty())
        g_dump << "    open " << g_open_name << " (" << g_open_mode << ")\n";
    g_open_name.clear();
}

void on_step(const char* step)
{
    flush_open();
    g_dump << step << "\n";
}

void on_file(const char* name, const char* mode, int event)
{
    std::string n = name;
    if (n.rfind(g_dir, 0) == 0)
        n = n.substr(g_dir.size());
    if (event == KX_IO_CLOSED && n == g_open_name) {
        g_dump << "    read " << n << " (" << g_open_mode << ")\n";
        g_open_name.clear();
        return;
    }
    flush_open();
    switch (event) {
    case KX_IO_OPENED:
        g_open_name = n;
        g_open_mode = mode;
        break;
    case KX_IO_NOT_OPENED: g_dump << "    cannot open " << n << " (" << mode << ")\n"; break;
    default: g_dump << "    close " << n << "\n"; break;
    }
}

// The program ends itself through its Exit command a few passes into its loop.
void on_pass(int pass)
{
    if (pass == 3)
        plat_post_message(kx_dsp_g.window, PLAT_WM_COMMAND, APP_CMD_EXIT, 0);
    if (pass > 5000)
        plat_post_quit_message(99);
}

class ProgramGolden : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The generated data as the build leaves it beside the program.
        std::filesystem::copy(KXFALROK_DIR, dir.path, std::filesystem::copy_options::recursive);
        std::filesystem::remove(dir.file("kxfalrok"));
        std::filesystem::remove(dir.file("KXFALROK.INI"));
        texts = dir.read("DATA/TEXTS.TXT");
        ASSERT_NE(texts.find("\nClass="), std::string::npos);
        old_dir = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        g_dir = std::filesystem::current_path().string() + "/";
        g_dump.str("");
        App_Set_Pass_Hook(on_pass);
        App_Set_Trace(on_step);
        kx_io_set_observer(on_file);
        plat_set_message_box_hook([](void*, const char* text, const char* title, unsigned) {
            flush_open();
            g_dump << "box [" << title << "] " << text << "\n";
            return PLAT_IDOK;
        });
    }
    void TearDown() override
    {
        App_Set_Pass_Hook(nullptr);
        App_Set_Trace(nullptr);
        kx_io_set_observer(nullptr);
        plat_set_message_box_hook({});
        plat_flush_messages();
        std::filesystem::current_path(old_dir);
    }
    void run(const char* title)
    {
        // Each run a window class of its own: a class stays claimed for as long as the process runs.
        std::string own = texts;
        const auto at = own.find("\nClass=") + 7;
        own.replace(at, own.find_first_of("\r\n", at) - at,
                    "Golden" + std::to_string(getpid()) + "_" + std::to_string(++serial));
        dir.write("DATA/TEXTS.TXT", own);
        g_dump << "# " << title << "\n";
        const int code = WinMain(nullptr, nullptr, "", PLAT_SW_SHOWNORMAL);
        const App_Shutdown_Report r = App_Last_Shutdown();
        flush_open();
        g_dump << "exit " << code << (App_Start_Failed() ? ", start-up failed" : "") << "; files left open "
               << r.files_open << ", memory balanced " << r.memory_balanced << "\n\n";
    }

    static inline int serial = 0;
    std::string texts;
    kx_temp_dir dir;
    std::filesystem::path old_dir;
};

TEST_F(ProgramGolden, StartUpAndShutdown)
{
    // The same drivers whatever the caller's environment: the runs must not depend on the machine.
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    const char* old_video = std::getenv("SDL_VIDEODRIVER");
    const std::string saved_video = old_video ? old_video : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    run("a first start with a sound device: no settings yet");
    run("the next start reads the settings the first one wrote");
    setenv("SDL_AUDIODRIVER", "kx-no-such-driver", 1);
    run("no sound device: the game runs silent");
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    if (old_video)
        setenv("SDL_VIDEODRIVER", saved_video.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    std::filesystem::remove(dir.file("3DFALRO.DAT"));
    run("no resource file: start-up says so and stops");
    GOLDEN_EXPECT("app_main_golden_test.golden", g_dump.str());
}

} // namespace
