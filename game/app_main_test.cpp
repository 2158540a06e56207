// Tests of the program's start-up, window procedure, main loop and shutdown, run whole on the dummy driver.
#include "app_main.h"

#include "app_about_res.h"
#include "app_commands.h"
#include "app_files.h"
#include "kx_bytes.h"
#include "kx_dsp_internal.h"
#include "kx_test_support.h"
#include "packer.h"
#include "win_dialog.h"
#include "win_help.h"
#include "win_menu.h"
#include "win_queue.h"
#include "win_strings.h"
#include "win_timer.h"
#include "win_vkeys.h"
#include "win_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// What the main loop's hook does: at pass `at` it posts one message to the main window.
struct pass_plan {
    int at = 3;
    unsigned message = PLAT_WM_COMMAND;
    plat_wparam wparam = APP_CMD_EXIT;
    plat_lparam lparam = 0;
    // Seen at the first pass.
    int splash_showing = -1;
    bool window_visible = false;
    std::string first_menu;
    int last_pass = -1;
    std::vector<bool> samples; // which sound ids 1..22 had a sample at the first pass
};
pass_plan g_plan;
std::vector<std::pair<int, plat_msg>> g_extra; // further messages by pass
std::function<void(int pass)> g_inspect;       // looks at the running program at every pass

void on_pass(int pass)
{
    g_plan.last_pass = pass;
    plat_window* w = kx_dsp_g.window;
    if (pass == 0) {
        g_plan.splash_showing = kx_dsp_g.splash_window != nullptr;
        g_plan.window_visible = !plat_show_window(w, PLAT_SW_SHOW) ? false : true;
        g_plan.first_menu = plat_get_menu_string(plat_get_menu(w), 0, PLAT_MF_BYPOSITION);
        for (int id = 1; id <= APP_SAMPLE_SLOTS; ++id)
            g_plan.samples.push_back(App_Sample(id) != nullptr);
    }
    if (g_inspect)
        g_inspect(pass);
    for (const auto& [at, msg] : g_extra)
        if (at == pass)
            plat_post_message(w, msg.message, msg.wparam, msg.lparam);
    if (pass == g_plan.at)
        plat_post_message(w, g_plan.message, g_plan.wparam, g_plan.lparam);
    if (pass > 5000) // the program did not end: end the test rather than hang
        plat_post_quit_message(99);
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_dir = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        g_plan = pass_plan{};
        g_extra.clear();
        g_inspect = nullptr;
        App_Set_Pass_Hook(on_pass);
        write_data();
    }
    // The splash picture, the palette and the game's own resource file (the board level, the levels, the
    // fonts and the texts of the game are in it); the test's texts file stands beside it.
    void write_data()
    {
        std::vector<std::uint8_t> pixels(64 * 40, 3), palette(768, 0);
        palette[9] = 200;
        kx_bitmap picture{0, 0, 64, 40, 64, 40, palette.data(), pixels.data()};
        std::filesystem::create_directories(dir.file("DATA"));
        ASSERT_EQ(kx_pcx_save(&picture, dir.file("DATA/SPL.PCX").c_str(), nullptr), 1);
        dir.write("DATA/GAME.PAL", std::string(768, '\x10'));
        std::filesystem::copy_file(std::filesystem::path(KXFALROK_DATA_DIR) / app_files::kResourceFile,
                                   dir.file(app_files::kResourceFile),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        App_Set_Pass_Hook(nullptr);
        g_inspect = nullptr;
        plat_set_dialog_hook({});
        plat_flush_messages();
        std::filesystem::current_path(old_dir);
    }
    // The texts file with a class of its own: a class stays taken for as long as the process runs.
    void texts(const std::string& memory_format = "%s octets", const std::string& palette = "DATA\\GAME.PAL")
    {
        static int serial = 0;
        const std::string class_name = "KxProgramTest" + std::to_string(getpid()) + "_" + std::to_string(++serial);
        dir.write("DATA/TEXTS.TXT", "[Application]\r\nStartSplash=Splash\r\nINIFile=TEST.INI\r\nMultiLanguage=1\r\n"
                                    "Language=2\r\nTitle=Test Game\r\nClass=" +
                                        class_name + "\r\nHLPFile=HELP.HTM\r\nPALFile=" + palette +
                                        "\r\nVersion=Version 9\r\n\r\n"
                                        "[Splash_fre]\r\nBitmap=DATA\\SPL.PCX\r\nText=Chargement\r\n\r\n"
                                        "[AboutBox_fre]\r\nTitle=A propos de %s\r\nMemory=" +
                                        memory_format +
                                        "\r\nCopyright1=C1\r\nCopyright2=C2\r\nReserved=R\r\nLicense=L\r\n");
    }
    int run() { return WinMain(nullptr, nullptr, "", PLAT_SW_SHOWNORMAL); }
    void expect_clean_end()
    {
        const App_Shutdown_Report r = App_Last_Shutdown();
        EXPECT_EQ(r.ran, 1);
        EXPECT_EQ(r.files_open, 0);
        EXPECT_EQ(r.memory_balanced, 1);
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    }

    kx_temp_dir dir;
    std::filesystem::path old_dir;
    kx_box_recorder boxes;
};

TEST_F(ProgramTest, StartsInTheSavedLanguageAndExitsCleanly)
{
    texts();
    EXPECT_EQ(run(), 0);
    EXPECT_GE(g_plan.last_pass, g_plan.at);
    EXPECT_EQ(g_plan.splash_showing, 0); // gone before the loop
    EXPECT_TRUE(g_plan.window_visible);
    EXPECT_EQ(g_plan.first_menu, "&Jeu");
    EXPECT_EQ(App_Start_Failed(), 0);
    expect_clean_end();
    EXPECT_NE(dir.read("TEST.INI").find("Fullscreen=0"), std::string::npos);
    EXPECT_NE(dir.read("TEST.INI").find("Language=2"), std::string::npos);
}

TEST_F(ProgramTest, ClosingTheWindowOrAltF4EndsItToo)
{
    const struct {
        unsigned message;
        plat_wparam wparam;
        plat_lparam lparam;
    } ways[] = {{PLAT_WM_CLOSE, 0, 0},
                {PLAT_WM_SYSCOMMAND, PLAT_SC_CLOSE, 0},
                {PLAT_WM_SYSKEYDOWN, PLAT_VK_F4, plat_key_lparam(0x3E, false, true, false, false)}};
    for (const auto& way : ways) {
        texts();
        g_plan = pass_plan{};
        g_plan.message = way.message;
        g_plan.wparam = way.wparam;
        g_plan.lparam = way.lparam;
        EXPECT_EQ(run(), 0) << way.message;
        EXPECT_LT(g_plan.last_pass, 5000) << way.message;
        expect_clean_end();
    }
}

TEST_F(ProgramTest, FullScreenAndSnapshotKeysWorkInTheRunningProgram)
{
    texts();
    g_extra = {{1, {nullptr, PLAT_WM_KEYDOWN, PLAT_VK_F4, 0, 0, {}}},
               {20, {nullptr, PLAT_WM_KEYDOWN, PLAT_VK_F9, 0, 0, {}}}};
    g_plan.at = 40;
    EXPECT_EQ(run(), 0);
    expect_clean_end();
    EXPECT_TRUE(std::filesystem::exists(dir.file("Snap0000.pcx")));
    EXPECT_NE(dir.read("TEST.INI").find("Fullscreen=1"), std::string::npos); // the next run starts in full screen
}

TEST_F(ProgramTest, AboutBoxShowsTheTextsOfTheLanguage)
{
    texts("%s octets"); // a format that does not take the memory count is shown as it stands
    plat_set_dialog_hook([](plat_window*, const plat_dialog_record&) { return APP_ABOUT_OK; });
    g_extra = {{1, {nullptr, PLAT_WM_COMMAND, APP_CMD_ABOUT, 0, 0, {}}}};
    EXPECT_EQ(run(), 0);
    expect_clean_end();
    const plat_dialog_record& r = plat_last_dialog_record();
    EXPECT_EQ(r.name, "AboutBox");
    EXPECT_EQ(r.caption, "A propos de Test Game");
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.result, 1);
    auto item = [&r](int id) {
        for (const auto& [i, text] : r.items)
            if (i == id)
                return text;
        return std::string("<none>");
    };
    EXPECT_EQ(item(APP_ABOUT_TITLE), "Test Game");
    EXPECT_EQ(item(APP_ABOUT_VERSION), "Version 9");
    EXPECT_EQ(item(APP_ABOUT_MEMORY), "%s octets");
    EXPECT_EQ(item(APP_ABOUT_COPYRIGHT1), "C1");
    EXPECT_EQ(item(APP_ABOUT_LICENSE), "L");

    texts("Memoire : %d octets");
    EXPECT_EQ(run(), 0);
    const std::string memory = item(APP_ABOUT_MEMORY);
    EXPECT_EQ(memory.rfind("Memoire : ", 0), 0u);
    EXPECT_GT(std::stoi(memory.substr(10)), 0); // the tracker holds the game's blocks while it runs
}

// Help that cannot be shown (no viewer on this desktop, or no help file) says why in a box, from F1 and
// from the Help menu alike, and the game goes on.
TEST_F(ProgramTest, HelpThatCannotBeShownSaysWhyInABox)
{
    struct viewer_reset {
        ~viewer_reset() { plat_help_set_viewer(nullptr); }
    } reset;
    texts();
    plat_help_set_viewer("kx-no-such-help-viewer");
    g_extra = {{1, {nullptr, PLAT_WM_KEYDOWN, PLAT_VK_F1, 0, 0, {}}},
               {2, {nullptr, PLAT_WM_COMMAND, APP_CMD_HELP_TOPICS, 0, 0, {}}}};
    g_plan.at = 4;

    EXPECT_EQ(run(), 0); // no help file in the folder yet
    ASSERT_EQ(boxes.boxes.size(), 2u);
    for (const auto& box : boxes.boxes) {
        EXPECT_EQ(box.title, "Test Game");
        EXPECT_NE(box.text.find("HELP.HTM is not in the game's folder"), std::string::npos) << box.text;
    }

    boxes.boxes.clear();
    dir.write("HELP.HTM", "<p>help</p>\n");
    texts();
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    const std::string& text = boxes.boxes[0].text;
    EXPECT_NE(text.find("kx-no-such-help-viewer"), std::string::npos) << text;
    EXPECT_NE(text.find(std::filesystem::canonical(dir.file("HELP.HTM")).string()), std::string::npos) << text;
    EXPECT_GE(g_plan.last_pass, g_plan.at); // the game went on after each box
}
// Data the start-up cannot do without: the program says which file and what is wrong, in a box and on the
// terminal, ends with a non-zero code and leaves the settings file as it was.
TEST_F(ProgramTest, MissingOrDamagedDataIsReportedAndTheSettingsStayAsTheyWere)
{
    const std::string settings = "[Display]\r\nFullscreen=0\r\nWindowPosition=10,20,320,200\r\n";
    const struct {
        const char* what;
        const char* file; // written over, or removed when contents is null
        const char* contents;
        std::size_t size; // 0: the whole of contents
        const char* said; // part of the report
    } cases[] = {
        {"texts missing", "DATA/TEXTS.TXT", nullptr, 0, "DATA\\TEXTS.TXT is missing"},
        {"texts empty", "DATA/TEXTS.TXT", "", 0, "DATA\\TEXTS.TXT is empty"},
        {"texts random", "DATA/TEXTS.TXT", "\x13\x88\xfe\x01garbage\n\x7f[[[=\x02", 0, "DATA\\TEXTS.TXT is damaged"},
        {"resource missing", "3DFALRO.DAT", nullptr, 0, "3DFALRO.DAT is missing"},
        {"resource truncated", "3DFALRO.DAT", "\x01\x02\x03\x04\x05", 0, "3DFALRO.DAT is damaged"},
        {"resource random", "3DFALRO.DAT", "0123456789abcdefghijklmnopqrstuvwxyz0123456789", 0,
         "3DFALRO.DAT is damaged"},
    };
    for (const auto& c : cases) {
        write_data();
        texts();
        dir.write("TEST.INI", settings);
        if (c.contents)
            dir.write(c.file, std::string(c.contents, c.size ? c.size : std::strlen(c.contents)));
        else
            std::filesystem::remove(dir.file(c.file));
        boxes.boxes.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(), 0) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(App_Start_Failed(), 1) << c.what;
        EXPECT_EQ(g_plan.last_pass, -1) << c.what;
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
        EXPECT_NE(boxes.boxes[0].text.find(c.said), std::string::npos) << c.what << ": " << boxes.boxes[0].text;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(dir.read("TEST.INI"), settings) << c.what;
        EXPECT_EQ(App_Last_Shutdown().files_open, 0) << c.what;
        EXPECT_EQ(App_Last_Shutdown().memory_balanced, 1) << c.what;
        plat_flush_messages();
    }
    boxes.boxes.clear();
}

TEST_F(ProgramTest, AMissingPaletteStopsTheStartUpAndTakesItAllDown)
{
    texts("%s octets", "DATA\\NOPAL.PAL");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(App_Start_Failed(), 1);
    EXPECT_EQ(g_plan.last_pass, -1); // the loop never ran
    const App_Shutdown_Report r = App_Last_Shutdown();
    EXPECT_EQ(r.files_open, 0);
    EXPECT_EQ(r.memory_balanced, 1);
    EXPECT_EQ(kx_dsp_g.splash_window, nullptr);
    EXPECT_FALSE(plat_is_window(kx_dsp_g.window));
}

// An effect's file under the test directory ("snd\\bomb.wav" is snd/bomb.wav).
std::string effect_path(const char* name)
{
    std::string path = name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// A short mono 16-bit PCM file: RIFF, WAVE, a 16-byte "fmt " chunk, then "data".
std::string tiny_wav()
{
    kx_byte_writer w;
    kx_put_wav_header(w, 1, 22050, 16, 64).fill(64);
    return std::string(w.view());
}

// Every effect of the game's data loads into its slot, and id 22 stays empty.
// F3 goes through the sound module's handler and turns the effects off for the next run.
TEST_F(ProgramTest, SamplesLoadIntoTheirSlotsWhenThereIsASoundDevice)
{
    texts();
    g_extra = {{1, {nullptr, PLAT_WM_KEYDOWN, PLAT_VK_F3, 0, 0, {}}}};
    g_plan.at = 10;
    EXPECT_EQ(run(), 0);
    expect_clean_end();
    ASSERT_EQ(g_plan.samples.size(), 22u);
    for (int id = 1; id <= 22; ++id)
        EXPECT_EQ(g_plan.samples[id - 1], id <= 21) << "sound id " << id;
    EXPECT_NE(dir.read("TEST.INI").find("SoundEffects=0"), std::string::npos);
}

// After a language change the Sound menu keeps its checks, and F2 still shows on it.
TEST_F(ProgramTest, SoundChecksSurviveALanguageChange)
{
    texts();
    struct marks {
        std::string game;
        bool music, effects, medium;
    };
    std::vector<marks> seen;
    g_inspect = [&seen](int pass) {
        if (pass != 30 && pass != 60)
            return;
        plat_menu* bar = plat_get_menu(kx_dsp_g.window);
        auto on = [bar](unsigned id) {
            return (plat_get_menu_state(bar, id, PLAT_MF_BYCOMMAND) & PLAT_MF_CHECKED) != 0;
        };
        seen.push_back({plat_get_menu_string(bar, 0, PLAT_MF_BYPOSITION), on(KX_SND_CMD_MUSIC), on(KX_SND_CMD_EFFECTS),
                        on(KX_SND_CMD_QUALITY4)});
    };
    g_extra = {{1, {nullptr, PLAT_WM_COMMAND, KX_DSP_CMD_LANGUAGE, 0, 0, {}}},
               {31, {nullptr, PLAT_WM_KEYDOWN, PLAT_VK_F2, 0, 0, {}}}};
    g_plan.at = 70;
    EXPECT_EQ(run(), 0);
    expect_clean_end();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].game, "&Game");
    EXPECT_TRUE(seen[0].music);
    EXPECT_TRUE(seen[0].effects);
    EXPECT_TRUE(seen[0].medium);
    EXPECT_FALSE(seen[1].music); // F2 turned the music off, on the new menu
    EXPECT_TRUE(seen[1].effects);
}

// With nothing due the loop waits for the next message or tick instead of spinning: in a third of a second
// an idle program makes a few dozen passes (a spinning one makes tens of thousands).
TEST_F(ProgramTest, AnIdleLoopWaitsForTheNextMessageOrTick)
{
    texts();
    std::chrono::steady_clock::time_point first{};
    int passes = 0;
    g_inspect = [&](int pass) {
        if (pass == 0)
            first = std::chrono::steady_clock::now();
        passes = pass;
        if (pass > 0 && std::chrono::steady_clock::now() - first > std::chrono::milliseconds(330))
            plat_post_message(kx_dsp_g.window, PLAT_WM_COMMAND, APP_CMD_EXIT, 0);
    };
    g_plan.at = -1;
    EXPECT_EQ(run(), 0);
    expect_clean_end();
    EXPECT_LT(passes, 1000);
}

// While the window is inactive no tick comes and no frame can run: the loop sleeps until a message comes instead
// of passing at the tick rate (thirty passes in the 300 ms here). Activated again, it runs at the ticks again.
TEST_F(ProgramTest, AnInactiveProgramSleepsUntilAMessageComes)
{
    texts();
    using clock = std::chrono::steady_clock;
    enum { WAIT_ACTIVE, INACTIVE, ACTIVE_AGAIN, ENDING } phase = WAIT_ACTIVE;
    clock::time_point since{};
    int inactive_passes = 0, active_passes = 0, was_active = 0;
    unsigned timer = 0;
    plat_window* const* main_window = &kx_dsp_g.window;
    g_inspect = [&](int pass) {
        plat_window* w = *main_window;
        switch (phase) {
        case WAIT_ACTIVE:
            if (App_Active() && pass > 2) {
                plat_post_message(w, PLAT_WM_ACTIVATE, PLAT_WA_INACTIVE, 0);
                // Only a wake-up from another thread ends the sleep: the test's own, once.
                timer = plat_timer_set_event(
                    300, 300,
                    [](unsigned, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
                        plat_wake_message_wait();
                    },
                    0, PLAT_TIME_ONESHOT);
                since = clock::now();
                phase = INACTIVE;
            } else if (pass > 1000) {
                plat_post_message(w, PLAT_WM_COMMAND, APP_CMD_EXIT, 0);
                phase = ENDING;
            }
            break;
        case INACTIVE:
            ++inactive_passes;
            if (clock::now() - since >= std::chrono::milliseconds(300)) {
                was_active = App_Active();
                plat_post_message(w, PLAT_WM_ACTIVATE, PLAT_WA_ACTIVE, 0);
                since = clock::now();
                phase = ACTIVE_AGAIN;
            }
            break;
        case ACTIVE_AGAIN:
            if (App_Active())
                ++active_passes;
            if (active_passes >= 10 || clock::now() - since > std::chrono::seconds(3)) {
                plat_post_message(w, PLAT_WM_COMMAND, APP_CMD_EXIT, 0);
                phase = ENDING;
            }
            break;
        case ENDING: break;
        }
    };
    g_plan.at = -1;
    EXPECT_EQ(run(), 0);
    if (timer)
        plat_timer_kill_event(timer);
    expect_clean_end();
    ASSERT_NE(timer, 0u) << "the window never became active";
    EXPECT_EQ(was_active, 0);
    EXPECT_LE(inactive_passes, 5);
    EXPECT_GE(active_passes, 10);
}

// No audio device: the program still starts and ends cleanly, silent, with every slot empty.
TEST_F(ProgramTest, WithoutASoundDeviceTheProgramRunsSilent)
{
    texts();
    std::filesystem::create_directories(dir.file("snd"));
    for (const char* name : app_files::kSampleNames)
        dir.write(effect_path(name), tiny_wav());
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "kx-no-such-driver", 1);
    plat_set_dialog_hook([](plat_window*, const plat_dialog_record&) { return 1; });
    const int result = run();
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(result, 0);
    EXPECT_GE(g_plan.last_pass, g_plan.at);
    const App_Shutdown_Report r = App_Last_Shutdown();
    EXPECT_EQ(r.files_open, 0);
    EXPECT_EQ(r.memory_balanced, 1);
    ASSERT_EQ(g_plan.samples.size(), 22u);
    for (int id = 1; id <= 22; ++id)
        EXPECT_FALSE(g_plan.samples[id - 1]) << "sound id " << id;
}

// The resource file's name reaches the program through its string table; it is the name the data is made under.
TEST(DataNames, TheStringTableNamesTheResourceFileTheGeneratorWrites)
{
    char name[64] = {};
    ASSERT_GT(plat_load_string(nullptr, PLAT_IDS_RESOURCE_FILE, name, sizeof name), 0);
    EXPECT_STREQ(name, app_files::kResourceFile);
}

TEST(FormatCheck, OneConversionOfTheRightKind)
{
    const struct {
        const char* format;
        char kind;
        int ok;
    } cases[] = {{"About %s", 's', 1},   {"%-20s!", 's', 1},    {"100%% %s", 's', 1}, {"%d bytes", 'd', 1},
                 {"%i", 'd', 1},         {"About", 's', 0},     {"%s %s", 's', 0},    {"%d", 's', 0},
                 {"%s", 'd', 0},         {"%ld bytes", 'd', 0}, {"%*d", 'd', 0},      {"%n%d", 'd', 0},
                 {"trailing %", 's', 0}, {"%5.2d", 'd', 1}};
    for (const auto& c : cases)
        EXPECT_EQ(Format_Takes_One(c.format, c.kind), c.ok) << c.format;
    EXPECT_EQ(Format_Takes_One(nullptr, 's'), 0);
}

} // namespace
