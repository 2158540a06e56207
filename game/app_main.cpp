// The falling-block game's shell: brings the engine up in order, runs the message loop and shuts down.
#include "app_main.h"

#include "app_about_res.h"
#include "app_game.h"
#include "app_commands.h"
#include "app_files.h"
#include "kx_dsp_internal.h"
#include "kx_dsp_menu.h"
#include "app_menu_res.h"
#include "kx_dx.h"
#include "kx_error.h"
#include "kx_input.h"
#include "kx_io.h"
#include "kx_list.h"
#include "kx_mem.h"
#include "kx_msgbox.h"
#include "kx_player.h"
#include "kx_sample.h"
#include "kx_snd.h"
#include "kx_splash.h"
#include "kx_str.h"
#include "kx_strfile.h"
#include "kx_timer.h"
#include "win_dialog.h"
#include "win_help.h"
#include "win_icon.h"
#include "win_keystate.h"
#include "win_queue.h"
#include "win_strings.h"
#include "win_vkeys.h"
#include "win_window.h"
#include "b3d_error.h"
#include "b3d_image.h"
#include "b3d_model.h"
#include "b3d_render.h"
#include "kx_fli.h"
#include "play_host.h"
#include "play_texts.h"
#include "rules_rand.h"
#include "rules_state.h"
#include "rules_step.h"
#include "scene.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

std::uint8_t* mapa_teclado = nullptr;

namespace {

using app_files::kTextsFile;
const char kApplication[] = "Application";

// How far start-up got: shutdown takes down exactly what came up.
enum Stage { STAGE_NONE, STAGE_BASE, STAGE_FILES, STAGE_DISPLAY, STAGE_INPUT, STAGE_SOUND, STAGE_STARTED, STAGE_TIMER };

const kx_dsp_preset kPresets[] = {
    {320, 200, KX_PRESET_LOWRES}, {640, 480, KX_PRESET_HIRES}, {800, 600, 0}, {1024, 768, 0}, {0, 0, 0}};
const kx_dsp_language kLanguages[] = {{"English", "eng", 1},
                                      {"Fran\xc3\xa7"
                                       "ais",
                                       "fre", 2},
                                      {"Espa\xc3\xb1ol", "spa", 3},
                                      {nullptr, nullptr, 0}};

// The effects by sound id - 1; id 22 has no file and its slot stays empty.
static_assert(app_files::kSampleCount == APP_SAMPLE_SLOTS - 1);

// --- Shell state ---
std::atomic<std::int32_t> Tick_Count{0};
std::int32_t g_active = 0, g_ready = 0, g_fullscreen = 0, g_lowres = 0, g_hires = 0;
std::int32_t g_language = 0;
std::int32_t g_game_ready = 0, g_running = 1, g_help_open = 0, g_redraw_pending = 0;
std::int32_t Anim_State = 0;
kx_fli g_animation{};
bool g_animation_started = false; // during this pass: the pass then runs no game step
std::uint8_t g_cycle = 0;         // red of palette entry 245, advanced by the step slots
std::uint8_t* g_game_palette = nullptr;
kx_sample* Sample_Slots[APP_SAMPLE_SLOTS] = {};
// The music module and its loaded flag; the timer thread reads both.
qmx_module* g_music = nullptr;
std::int32_t g_music_loaded = 0;
// The sound module keeps these current: the activation word it last saw and the [Sound] settings.
std::int32_t g_sound_active = 0, g_digital_music = 1, g_sound_effects = 1, g_music_volume = 75, g_sound_volume = 75,
             g_interpolation = 4;
kx_video_mode g_mode{};
kx_bitmap g_view{};
kx_player g_player{};
unsigned g_timer = 0;
Stage g_stage = STAGE_NONE;
bool g_game_started = false; // Game_Init ran: shutdown frees the game's data
void* g_instance = nullptr;

// Texts-file values; a value holds one character less than its buffer.
char g_title[30], g_class[30], g_help_file[15], g_palette_file[15], g_splash_section[30], g_resource_file[15],
    g_settings_file[15];

kx_dx_config g_dx_config{};
kx_module_config g_error_config{0}, g_list_config{0}, g_mem_config{0}, g_str_config{0}, g_player_config{0};
kx_io_config g_io_config{};
kx_inp_config g_inp_config{};
kx_snd_config g_snd_config{};
kx_dsp_config g_dsp{};
kx_dsp_start_config g_start{};

void (*g_pass_hook)(int) = nullptr;
void (*g_trace)(const char*) = nullptr;
App_Shutdown_Report g_report{};
int g_start_failed = 0;

// The steps of start-up and shutdown, for a test that follows them.
void trace(const char* step)
{
    if (g_trace)
        g_trace(step);
}
int traced(int result)
{
    if (g_trace) {
        char text[32];
        std::snprintf(text, sizeof text, "  -> %d", result);
        g_trace(text);
    }
    return result;
}
template <typename T> T* traced(T* result)
{
    trace(result ? "  -> ok" : "  -> none");
    return result;
}

std::int32_t read_flag(std::int32_t& flag)
{
    return std::atomic_ref<std::int32_t>(flag).load(std::memory_order_relaxed);
}

void set_key(int code)
{
    if (mapa_teclado)
        mapa_teclado[code] = 1;
}

bool ctrl_and_shift()
{
    return (plat_get_async_key_state(PLAT_VK_CONTROL) & PLAT_KEY_DOWN) &&
           (plat_get_async_key_state(PLAT_VK_SHIFT) & PLAT_KEY_DOWN);
}

void read_text(const char* section, const char* key, char* buffer, int size, const char* file = kTextsFile)
{
    buffer[0] = '\0';
    kx_io_get_string(section, key, buffer, size, file);
}

// The language callback: the messages and credits of the language now chosen.
void load_texts_callback() { Load_Texts(kx_dsp_language_index(&g_dsp)); }

void configure()
{
    g_dsp = kx_dsp_config{};
    g_dsp.class_name = g_class;
    g_dsp.title = g_title;
    g_dsp.menu_name = app_menu_resource_name;
    g_dsp.second_name = app_menu_resource_name;
    g_dsp.icon_name = app_icon_name;
    g_dsp.cursor_name = nullptr;
    g_dsp.presets = kPresets;
    g_dsp.window_x = g_dsp.window_y = -1;
    g_dsp.view_width = g_dsp.min_width = 320;
    g_dsp.view_height = g_dsp.min_height = 200;
    g_dsp.game_menu_pos = APP_MENU_GAME;
    g_dsp.language_menu_pos = APP_MENU_LANGUAGE;
    g_dsp.language = &g_language;
    g_dsp.languages = kLanguages;
    g_dsp.language_changed = load_texts_callback;
    g_dsp.display_menu_pos = APP_MENU_DISPLAY;
    g_dsp.preset_menu_pos = APP_MENU_PRESETS;
    g_dsp.all_modes_menu_pos = 0;
    g_dsp.all_modes_first_pos = 2;
    g_dsp.default_fullscreen = 0;
    g_dsp.active = &g_active;
    g_dsp.ready = &g_ready;
    g_dsp.fullscreen = &g_fullscreen;
    g_dsp.lowres_in_use = &g_lowres;
    g_dsp.hires_in_use = &g_hires;
    g_dsp.window_proc = Game_Window_Hook;
    g_start = kx_dsp_start_config{0, &g_mode, &g_view, View_Resize_Callback, 1, 1};
    g_io_config = kx_io_config{0, g_resource_file, g_settings_file, nullptr};
    g_snd_config = kx_snd_config{0,
                                 &g_sound_active,
                                 &g_digital_music,
                                 &g_sound_effects,
                                 &g_music_volume,
                                 &g_sound_volume,
                                 &g_interpolation,
                                 APP_MENU_SOUND,
                                 APP_MENU_QUALITY};
}

void reset_state()
{
    Fatal_Error_Reset(); // a run starts without the fatal errors or the close request of one before
    Tick_Count = 0;
    g_active = g_ready = g_fullscreen = g_lowres = g_hires = 0;
    g_language = 0;
    g_game_ready = 0;
    g_running = 1;
    g_help_open = g_redraw_pending = 0;
    Anim_State = 0;
    g_animation = kx_fli{};
    g_animation_started = false;
    g_cycle = 0;
    g_game_palette = nullptr;
    for (kx_sample*& slot : Sample_Slots)
        slot = nullptr;
    g_music = nullptr;
    g_music_loaded = 0;
    g_sound_active = 0;
    g_digital_music = g_sound_effects = 1;
    g_music_volume = g_sound_volume = 75;
    g_interpolation = 4;
    g_mode = kx_video_mode{};
    g_view = kx_bitmap{};
    g_player = kx_player{};
    g_timer = 0;
    g_stage = STAGE_NONE;
    g_game_started = false;
    for (char* b : {g_title, g_class, g_help_file, g_palette_file, g_splash_section, g_resource_file, g_settings_file})
        b[0] = '\0';
}

// Takes down what start-up brought up, in the order of the shutdown.
void shutdown_modules()
{
    g_report = App_Shutdown_Report{0, 1, 1};
    if (g_stage >= STAGE_TIMER) {
        trace("stop kx_timer");
        kx_timer_stop(&g_timer);
    }
    Tick_Count = 0;
    if (g_stage >= STAGE_SOUND) {
        trace("stop music");
        kx_mus_stop(g_music);
    }
    if (g_game_started) {
        trace("game shutdown");
        Game_Shutdown();
    }
    g_game_started = false;
    if (g_stage >= STAGE_SOUND) {
        kx_mus_free(g_music);
        g_music = nullptr;
        g_music_loaded = 0;
        trace("free samples");
        for (kx_sample*& slot : Sample_Slots) {
            if (slot)
                kx_snd_free_sample(slot);
            slot = nullptr;
        }
        trace("stop kx_snd");
        kx_snd_shutdown();
    }
    kx_fli_free(&g_animation);
    if (g_game_palette) {
        trace("free palette");
        kx_pal_free(g_game_palette);
    }
    g_game_palette = nullptr;
    if (g_stage >= STAGE_DISPLAY) {
        trace("stop kx_dsp");
        kx_dsp_shutdown();
    }
    if (g_stage >= STAGE_INPUT) {
        trace("stop kx_plr");
        kx_plr_free_all();
        trace("stop kx_inp");
        kx_inp_shutdown();
    }
    if (g_stage >= STAGE_FILES) {
        g_report.files_open = kx_io_open_count();
        trace("stop kx_io");
        kx_io_shutdown();
    }
    if (g_stage >= STAGE_BASE) {
        trace("stop kx_str");
        kx_str_shutdown();
        trace("stop kx_mem");
        g_report.memory_balanced = kx_mem_shutdown();
        trace("stop kx_list");
        kx_list_shutdown();
        trace("stop kx_error");
        kx_error_shutdown();
    }
    trace("stop kx_dx");
    kx_dx_shutdown();
    if (g_help_open)
        plat_help(g_dsp.main_window, g_help_file, PLAT_HELP_QUIT, 0);
    g_help_open = 0;
    g_stage = STAGE_NONE;
}

// A start-up that cannot go on says what is wrong, in a box and on the terminal.
void startup_error(const char* format, ...)
{
    char text[400];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "kxfalrok: %s\n", text);
    kx_msgbox(text, g_title[0] ? g_title : "kxfalrok", PLAT_MB_OK | PLAT_MB_ICONSTOP);
}

// The data start-up cannot do without: the resource file, and the texts file with the keys that name the
// window, the settings file and the palette. Checked before anything writes the settings file.
bool data_usable(int resource_loaded)
{
    if (!resource_loaded) {
        char path[4096];
        const bool there = kx_io_resolve(g_resource_file, path, sizeof path) && std::filesystem::is_regular_file(path);
        startup_error(there ? "%s is damaged: its table of contents cannot be read. Reinstall the game's data."
                            : "%s is missing: the game's pictures, sounds and palette are in it. Reinstall the game's "
                              "data.",
                      g_resource_file);
        return false;
    }
    kx_file* texts = kx_io_fopen(kTextsFile, "rb");
    if (!texts) {
        startup_error("%s is missing: the game's texts and settings names are in it.", kTextsFile);
        return false;
    }
    const bool empty = kx_io_fgetc(texts) == EOF;
    kx_io_fclose(texts);
    if (empty) {
        startup_error("%s is empty.", kTextsFile);
        return false;
    }
    for (const char* key : {"Title", "Class", "INIFile", "PALFile"}) {
        char value[64];
        read_text(kApplication, key, value, sizeof value);
        if (value[0] == '\0') {
            startup_error("%s is damaged: the key \"%s\" of section [%s] is missing.", kTextsFile, key, kApplication);
            return false;
        }
    }
    return true;
}

// The seams through which the rules, the overlays, the scene and the board engine reach the shell.
void install_hosts()
{
    App_Link_Play_Modules();
    Game_Install_Hosts();
    rules_host.play_sample = Play_Sample;
    rules_host.music_play = Music_Play;
    rules_host.reset_ticks = [] { Tick_Count = 0; };
    play_host.set_ticks = [](int ticks) { Tick_Count = ticks; };
    rules_host.present_frame = Present_Frame;
    play_host.animation_start = [](const char* name) { return Animation_Start(name) != 0; };
    play_host.show_help = [] { Show_Help(110); };
    play_host.music_volume = [] { return !kx_snd_ready() ? -1 : !g_digital_music ? -2 : g_music_volume; };
    play_host.sound_volume = [] { return !kx_snd_ready() ? -1 : !g_sound_effects ? -2 : g_sound_volume; };
    play_host.toggle_music = [] { kx_snd_toggle_music(); };
    play_host.toggle_sound = [] { kx_snd_toggle_sound(); };
    play_host.set_music_volume = kx_snd_set_music_volume;
    play_host.set_sound_volume = kx_snd_set_sound_volume;
    play_host.fullscreen = [] { return g_fullscreen != 0; };
    play_host.toggle_fullscreen = [] { kx_dsp_toggle_fullscreen(); };
    play_host.lowres_fullscreen = [] { kx_dsp_lowres_fullscreen(); };
    play_host.hires_fullscreen = [] { kx_dsp_hires_fullscreen(); };
    Set_Quit_Handler(kx_dsp_quit);
    Set_Sound_Player([](std::int32_t id) { Play_Sample(id); });
}

// A start-up step failed: what is up comes down again, and the entry returns 0.
int startup_failed()
{
    g_start_failed = 1;
    if (kx_splash_showing())
        kx_splash_close();
    if (plat_window* w = g_dsp.main_window; w && plat_is_window(w)) {
        g_running = 0;
        plat_destroy_window(w);
    }
    g_dsp.main_window = nullptr;
    shutdown_modules();
    return 0;
}

bool frame_due()
{
    return g_active && g_ready && Tick_Count.load() != 0 && g_game_ready && g_running && Anim_State == 0;
}

float elapsed() { return static_cast<float>(Tick_Count.load() + 1); }

bool still_board_shown() { return app_play.still_board_timer && app_play.still_board_timer() != 0; }

// The renderer draws into the view the display module holds now: a display change may have reallocated
// it while its callback could only mark a redraw (before the game was ready, or during an animation).
void sync_view()
{
    if (!g_view.pixels)
        return;
    Render_Target = g_view.pixels;
    const int max_x = g_view.buffer_width - 1, max_y = g_view.buffer_height - 1;
    if (Engine_Params.view_max_x != max_x || Engine_Params.view_max_y != max_y)
        Set_View_Size(max_y, max_x);
}

// The player's controls (up, down, left, right, I, O, button 1, button 2) into the key map; set only.
void fold_controls()
{
    const std::uint8_t* c = g_player.states;
    if (c[2])
        set_key(KEY_LEFT);
    else if (c[3])
        set_key(KEY_RIGHT);
    if (c[0])
        set_key(KEY_UP);
    else if (c[1])
        set_key(KEY_DOWN);
    if (c[6])
        set_key(KEY_ROTATE);
    if (c[7])
        set_key(28);
}

// One frame: scene, overlays, present, then the game steps of the ticks that arrived.
void run_frame()
{
    Tick_Count = 0;
    g_animation_started = false;
    kx_inp_poll_joystick();
    kx_plr_update();
    sync_view();
    if (demo.playback && kx_inp_any_pressed())
        set_key(30); // any key: Check_Escape makes it Escape
    fold_controls();

    if (still_board_shown())
        Draw_Background(game.camera_x, game.camera_y);
    else
        Render_Scene();
    if (app_play.draw_overlays)
        app_play.draw_overlays(elapsed());
    kx_pal_set_entry(245, g_cycle, 0, 0);
    Screen_Update();
    kx_dsp_present();
    if (app_play.key_delay_update)
        app_play.key_delay_update(elapsed());

    int slots = 0;
    if (!g_animation_started) {
        if (app_play.check_escape)
            app_play.check_escape(elapsed());
        if (Tick_Count.load() > 20)
            Tick_Count = 20;
        while (Tick_Count.load() + 1 != 0) {
            ++slots;
            game.dt = 0.3;
            if (!game.paused && game.game_over_timer == 0 && !still_board_shown())
                Game_Step();
            Tick_Count.fetch_sub(1);
        }
    }
    g_cycle = static_cast<std::uint8_t>(g_cycle + (slots ? slots : 1));
    Tick_Count = 0;
    if (app_play.clear_game_keys)
        app_play.clear_game_keys();
    else if (mapa_teclado)
        std::memset(mapa_teclado, 0, 256);
}

// While an animation plays: any key but Alt asks to skip it; one step of it, and its end.
void animation_pass()
{
    kx_inp_poll_joystick();
    kx_inp_set_key(0x38, 0);
    kx_inp_set_key(0xB8, 0);
    if (kx_inp_any_pressed())
        Anim_State = 2;
    Anim_State = Animation_Step(&g_animation, Anim_State);
    if (Anim_State == 0)
        Animation_End(&g_animation);
}

// Nothing to do in this pass: sleep until there is. Ticks come only while the window is active and the
// display ready, and each wakes the wait (what the window system sent meanwhile is taken in the next pass,
// before that tick's frame); otherwise only a message (activation, restore) can start a frame.
void wait_for_work()
{
    if (read_flag(g_active) && read_flag(g_ready))
        plat_wait_wake(10);
    else
        plat_wait_message(-1);
}

int main_loop()
{
    plat_msg msg{};
    for (int pass = 0;; ++pass) {
        if (g_pass_hook)
            g_pass_hook(pass);
        const bool active = g_active != 0;
        const bool took = plat_peek_message(&msg, nullptr, 0, 0, PLAT_PM_REMOVE | (active ? PLAT_PM_NOYIELD : 0u));
        if (took) {
            if (msg.message == PLAT_WM_QUIT)
                return static_cast<int>(msg.wparam);
            plat_translate_message(&msg);
            plat_dispatch_message(&msg);
        }
        // An animation plays while the window is active and the display ready, like the frames.
        if (Anim_State != 0 && g_running && g_active && g_ready)
            animation_pass();
        if (frame_due())
            run_frame();
        else if (!took)
            wait_for_work();
    }
}

// Centres the dialog on the main window, kept on the screen.
void centre_on_main(plat_window* dialog)
{
    plat_rect d{}, m{};
    if (!plat_get_window_rect(dialog, &d) || !plat_get_window_rect(g_dsp.main_window, &m))
        return;
    int x = m.left + (m.right - m.left) / 2 - (d.right - d.left) / 2;
    int y = m.top + (m.bottom - m.top) / 2 - (d.bottom - d.top) / 2;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    plat_set_window_pos(dialog, PLAT_Z_KEEP, x, y, 0, 0, PLAT_SWP_NOSIZE | PLAT_SWP_NOZORDER);
}

} // namespace

int Format_Takes_One(const char* format, char kind)
{
    if (!format)
        return 0;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        const bool fits = kind == 'd' ? (*p == 'd' || *p == 'i') : *p == kind;
        if (!fits)
            return 0;
        ++conversions;
    }
    return conversions == 1 ? 1 : 0;
}

// Start-up in its fixed order.
int WinMain(void* instance, void*, const char* command_line, int show_command)
{
    reset_state();
    configure();
    g_start_failed = 0;
    g_instance = instance;
    g_dsp.instance = instance;
    g_dsp.command_line = command_line;
    g_dsp.show_command = show_command;
    g_dsp.window_proc = Game_Window_Hook;

    trace("start kx_dx_check");
    if (!traced(kx_dx_check(&g_dx_config))) {
        g_start_failed = 1;
        return 0;
    }
    trace("start kx_error");
    kx_error_init(&g_error_config);
    trace("start kx_list");
    kx_list_init(&g_list_config);
    trace("start kx_mem");
    kx_mem_init(&g_mem_config);
    trace("start kx_str");
    kx_str_init(&g_str_config);
    g_stage = STAGE_BASE;

    if (plat_load_string(instance, PLAT_IDS_RESOURCE_FILE, g_resource_file, sizeof g_resource_file) == 0) {
        kx_msgbox("Couldn't load the resource strings", nullptr, 0);
        return startup_failed();
    }
    trace("start kx_io");
    const int resource_loaded = traced(kx_io_init(&g_io_config));
    g_stage = STAGE_FILES;
    trace("check data");
    if (!data_usable(resource_loaded))
        return startup_failed();

    trace("read start-up keys");
    std::int32_t value = 0;
    read_text(kApplication, "StartSplash", g_splash_section, sizeof g_splash_section);
    read_text(kApplication, "INIFile", g_settings_file, sizeof g_settings_file);
    kx_io_get_int(kApplication, "MultiLanguage", &value, kTextsFile);
    g_dsp.multi_language = value;
    kx_io_get_int(kApplication, "Language", &value, kTextsFile);
    g_language = value;

    // The title first: the splash window carries it for the desktop.
    read_text(kApplication, "Title", g_title, sizeof g_title);
    trace("language");
    kx_dsp_load_language(&g_dsp);
    const int language = kx_dsp_language_index(&g_dsp);
    if (language >= 0) { // a language outside the table has no splash; the menu then says so
        char section[64];
        std::snprintf(section, sizeof section, "%s_%s", g_splash_section, kLanguages[language].code);
        trace("show splash");
        traced(kx_splash_show(kTextsFile, section, &g_dsp));
    }

    trace("read window keys");
    read_text(kApplication, "Class", g_class, sizeof g_class);
    read_text(kApplication, "HLPFile", g_help_file, sizeof g_help_file);

    app_register_menu_resources();
    app_register_about_resources();
    // The texts load during kx_dsp_init (the language callback): their seams must be in place.
    install_hosts();
    trace("start kx_dsp");
    if (!traced(kx_dsp_init(&g_dsp)))
        return startup_failed();
    g_stage = STAGE_DISPLAY;
    // Texts the game cannot use have been reported; without them it cannot go on.
    if (Fatal_Error_Count() > 0)
        return startup_failed();
    plat_set_window_icon(g_dsp.main_window, plat_load_icon(instance, app_icon_name));
    kx_timer_set_fatal(kx_dsp_fatal);

    g_inp_config = kx_inp_config{0, 0, g_dsp.main_window};
    trace("start kx_inp");
    kx_inp_init(&g_inp_config);
    trace("start kx_plr");
    kx_plr_init(&g_player_config);
    g_stage = STAGE_INPUT;

    trace("start kx_snd");
    traced(kx_snd_init(&g_snd_config)); // without a device the game runs silent: no sample loads, none plays
    g_stage = STAGE_SOUND;
    trace("load samples");
    for (int id = 1; id < APP_SAMPLE_SLOTS; ++id)
        Sample_Slots[id - 1] = kx_snd_load_sample(app_files::kSampleNames[static_cast<std::size_t>(id - 1)]);

    trace("add player");
    kx_plr_add(&g_player);
    trace("joysticks");
    kx_inp_check_joystick();

    trace("start display");
    if (!traced(kx_dsp_start(&g_start)))
        return startup_failed();
    g_stage = STAGE_STARTED;

    read_text(kApplication, "PALFile", g_palette_file, sizeof g_palette_file);
    trace("load palette");
    g_game_palette = traced(kx_pal_load(g_palette_file));
    if (!g_game_palette) {
        startup_error("The palette %s cannot be read.", g_palette_file);
        return startup_failed();
    }

    trace("start kx_timer");
    g_timer = kx_timer_start(Timer_Tick, 10);
    trace(g_timer ? "  -> ok" : "  -> none");
    if (!g_timer)
        return startup_failed();
    g_stage = STAGE_TIMER;

    if (g_redraw_pending)
        View_Resize_Callback();
    Render_Target = g_view.pixels;
    Engine_Params.view_max_x = g_view.buffer_width - 1;
    Engine_Params.view_max_y = g_view.buffer_height - 1;
    const unsigned seed = plat_tick_count() & 0xFFFFu;
    std::srand(seed);
    Game_Rand_Seed(seed);

    g_game_started = true;
    trace("game init");
    if (Game_Init(Engine_Params.view_max_x, Engine_Params.view_max_y)) {
        if (app_play.demo_init) {
            trace("demo init");
            app_play.demo_init();
        }
        trace("game ready");
        g_game_ready = 1;
        if (app_play.attract_mode_start) {
            trace("attract mode start");
            app_play.attract_mode_start();
        }
    }
    // After a fatal error in the game's start-up the loop only takes the close its box asked for.
    trace("close splash");
    kx_splash_close();
    trace("set palette");
    kx_pal_set(g_game_palette);
    trace("main loop");
    const int code = main_loop();
    trace("quit");
    return code;
}

void Timer_Tick(unsigned, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t)
{
    if (read_flag(g_active) && read_flag(g_ready)) {
        Tick_Count.fetch_add(1, std::memory_order_relaxed);
        plat_wake_message_wait(); // a frame may be due
    }
    // The music ring is refilled whether the window is active or not; the sound module's activation
    // word is 0 while it is not.
    if (read_flag(g_digital_music) && read_flag(g_sound_active) && read_flag(g_music_loaded))
        kx_mus_update(std::atomic_ref<qmx_module*>(g_music).load(std::memory_order_acquire));
}

// The loaded flag goes first and comes last, so the timer never refills a module being replaced.
void Music_Stop()
{
    if (!read_flag(g_music_loaded))
        return;
    std::atomic_ref<std::int32_t>(g_music_loaded).store(0, std::memory_order_release);
    kx_mus_stop(g_music);
    kx_mus_free(g_music);
    std::atomic_ref<qmx_module*>(g_music).store(nullptr, std::memory_order_release);
}

void Music_Play(const char* file_name)
{
    Music_Stop();
    if (!file_name || !*file_name)
        return;
    qmx_module* module = kx_mus_load(file_name);
    if (!module)
        return;
    std::atomic_ref<qmx_module*>(g_music).store(module, std::memory_order_release);
    if (g_digital_music)
        kx_mus_start(module);
    // Loaded whether or not the music is on: the music switch starts it later and the timer refills it.
    std::atomic_ref<std::int32_t>(g_music_loaded).store(1, std::memory_order_release);
}

plat_lresult Game_Window_Hook(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam)
{
    switch (message) {
    case PLAT_WM_CLOSE:
        trace("close");
        App_Shutdown();
        break;
    case PLAT_WM_KEYDOWN:
        switch (wparam) {
        case PLAT_VK_TAB: set_key(15); break;
        case PLAT_VK_RETURN:
            if (demo.playback)
                set_key(28); // in a game Enter reaches the rules only as the player's second button
            break;
        case PLAT_VK_ESCAPE: set_key(1); break;
        case 'A':
            if (ctrl_and_shift())
                Engine_Params.sprite_smoothing = !Engine_Params.sprite_smoothing;
            break;
        case 'L':
            if (ctrl_and_shift())
                set_key(63); // skip the level
            break;
        case 'P': set_key(25); break;
        case PLAT_VK_F1: Show_Help(110); break;
        case PLAT_VK_F6: set_key(64); break;
        case PLAT_VK_F7: set_key(74); break;
        case PLAT_VK_F8: set_key(78); break;
        default: break;
        }
        break;
    case PLAT_WM_COMMAND:
        switch (wparam & 0xFFFF) {
        case APP_CMD_BACK_TO_GAME: plat_post_message(window, PLAT_WM_LBUTTONDOWN, 0, 0); break;
        case APP_CMD_EXIT: plat_post_message(window, PLAT_WM_CLOSE, 0, 0); break;
        case APP_CMD_HELP_TOPICS: Show_Help(110); break;
        case APP_CMD_ABOUT: plat_dialog_box(g_instance, app_about_dialog_name, window, AboutBox_Proc); break;
        default: break;
        }
        break;
    default: break;
    }
    kx_inp_wndproc(window, message, wparam, lparam);
    kx_snd_wndproc(window, message, wparam, lparam);
    return kx_dsp_wndproc(window, message, wparam, lparam);
}

// The renderer's size follows the view at once, even while the drawing waits (before the game is ready,
// during an animation): whatever draws next into the new pixels, a loading text or a frame, must not use
// the size of the view from before.
void View_Resize_Callback()
{
    Render_Target = g_view.pixels;
    if (!g_game_ready) {
        Engine_Params.view_max_x = g_view.buffer_width - 1;
        Engine_Params.view_max_y = g_view.buffer_height - 1;
        g_redraw_pending = 1;
        return;
    }
    Set_View_Size(g_view.buffer_height - 1, g_view.buffer_width - 1);
    if (Anim_State != 0) {
        g_redraw_pending = 1;
        return;
    }
    if (still_board_shown())
        Draw_Background(game.camera_x, game.camera_y);
    else
        Render_Scene();
    g_redraw_pending = 0;
}

// An animation's frame reaches the screen only while the window is active and the display ready, as the
// game's frames do: a full-screen surface cannot be presented before then.
static void present_animation()
{
    if (g_active && g_ready)
        kx_dsp_present();
}

void Play_Sample(int id)
{
    if (g_sound_effects && id >= 1 && id <= APP_SAMPLE_SLOTS && Sample_Slots[id - 1])
        kx_snd_play_sample(Sample_Slots[id - 1], 0);
}

int Animation_Start(const char* file_name)
{
    Anim_State = 0;
    if (!kx_fli_open(&g_animation, file_name, 2))
        return 0;
    Anim_State = 1;
    g_animation_started = true;
    kx_fli_clear(&g_animation);
    kx_fli_draw(&g_animation, &g_view, 2);
    present_animation();
    return 1;
}

int Animation_Step(kx_fli* animation, int state)
{
    if (state == 1 && animation->frame_index < animation->frame_count) {
        kx_fli_next_frame(animation, 0);
        if (animation->palette_changed) {
            kx_pal_set(animation->palette);
            animation->palette_changed = 0;
        }
        kx_fli_draw(animation, &g_view, 2);
        present_animation();
        return 1;
    }
    if (state == 1) {
        static const std::uint8_t black[3] = {0, 0, 0};
        if (kx_pal_fade_step(animation->palette, 10, 236, black, 10)) {
            kx_pal_set(animation->palette);
            kx_fli_draw(animation, &g_view, 2);
            present_animation();
            return 1;
        }
    }
    kx_fli_clear(animation);
    kx_fli_draw(animation, &g_view, 2);
    present_animation();
    return 0;
}

void Animation_End(kx_fli* animation)
{
    kx_fli_free(animation);
    *animation = kx_fli{};
    kx_bitmap_clear(&g_view);
    Screen_Update();
    kx_pal_set(g_game_palette);
    if (app_play.demo_init)
        app_play.demo_init();
    if (g_redraw_pending)
        View_Resize_Callback();
}

void App_Shutdown()
{
    if (!g_running || g_stage == STAGE_NONE)
        return; // already shut down
    g_running = 0;
    shutdown_modules();
}

plat_lresult AboutBox_Proc(plat_window* dialog, unsigned message, plat_wparam wparam, plat_lparam)
{
    if (message == PLAT_WM_INITDIALOG) {
        const int language = kx_dsp_language_index(&g_dsp);
        char section[40], value[80], text[80];
        std::snprintf(section, sizeof section, "AboutBox_%s", kLanguages[language >= 0 ? language : 0].code);

        plat_set_dlg_item_text(dialog, APP_ABOUT_TITLE, g_title);
        read_text(section, "Title", value, sizeof value);
        if (Format_Takes_One(value, 's'))
            std::snprintf(text, sizeof text, value, g_title);
        else
            std::snprintf(text, sizeof text, "%s", value);
        plat_set_window_text(dialog, text);

        read_text(kApplication, "Version", value, sizeof value);
        plat_set_dlg_item_text(dialog, APP_ABOUT_VERSION, value);
        read_text(section, "Memory", value, sizeof value);
        if (Format_Takes_One(value, 'd'))
            std::snprintf(text, sizeof text, value, static_cast<int>(kx_mem_total()));
        else
            std::snprintf(text, sizeof text, "%s", value);
        plat_set_dlg_item_text(dialog, APP_ABOUT_MEMORY, text);

        const struct {
            int id;
            const char* key;
        } lines[] = {{APP_ABOUT_COPYRIGHT1, "Copyright1"},
                     {APP_ABOUT_COPYRIGHT2, "Copyright2"},
                     {APP_ABOUT_RESERVED, "Reserved"},
                     {APP_ABOUT_LICENSE, "License"}};
        for (const auto& line : lines) {
            read_text(section, line.key, value, sizeof value);
            plat_set_dlg_item_text(dialog, line.id, value);
        }
        centre_on_main(dialog);
        return 1;
    }
    if (message == PLAT_WM_COMMAND && ((wparam & 0xFFFF) == 1 || (wparam & 0xFFFF) == 2)) {
        plat_end_dialog(dialog, 1);
        return 1;
    }
    return 0;
}

int Show_Help(int context)
{
    if (g_fullscreen)
        kx_dsp_toggle_fullscreen();
    kx_dsp_activate(2);
    const bool opened =
        plat_help(g_dsp.main_window, g_help_file, PLAT_HELP_CONTEXT, static_cast<std::uintptr_t>(context));
    if (opened) {
        g_help_open = 1;
    } else {
        // The player asked for help: nothing showing would look like a dead key.
        kx_msgbox(plat_help_error(), g_title, PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION);
        kx_dsp_activate(1);
    }
    return opened ? 1 : 0;
}

void Screen_Update() { kx_dsp_show_bitmap(&g_view, 0); }

void Present_Frame()
{
    Screen_Update();
    kx_dsp_present();
}

std::uint8_t Get_Fullscreen() { return static_cast<std::uint8_t>(g_fullscreen); }
int Get_Music_Volume() { return g_music_volume; }
int Get_Sound_Volume() { return g_sound_volume; }

void App_Set_Pass_Hook(void (*hook)(int pass)) { g_pass_hook = hook; }
void App_Set_Trace(void (*trace)(const char* step)) { g_trace = trace; }
App_Shutdown_Report App_Last_Shutdown() { return g_report; }
int App_Start_Failed() { return g_start_failed; }
kx_bitmap* App_View() { return &g_view; }
std::int32_t App_Active() { return g_active; }
std::int32_t App_Tick_Count() { return Tick_Count.load(); }
std::int32_t App_Animation_State() { return Anim_State; }
kx_sample* App_Sample(int id) { return id >= 1 && id <= APP_SAMPLE_SLOTS ? Sample_Slots[id - 1] : nullptr; }
