// The display module: single instance, the main window, its settings, the display modes and switching them.
#include "kx_dsp.h"

#include "kx_dsp_internal.h"
#include "kx_input.h"
#include "kx_io.h"
#include "kx_mem.h"
#include "kx_msgbox.h"
#include "kx_report.h"
#include "kx_strfile.h"
#include "win_instance.h"
#include "win_queue.h"
#include "win_timer.h"
#include "win_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Creates the single main window, keeps its place and mode in the settings file, lists the display
// modes and switches between them, windowed or full screen. The functions share the one state
// defined here. kx_dsp_init comes first: it resets that state, loads the settings, creates the
// window and probes the modes. kx_dsp_start then sets the chosen mode, and kx_dsp_shutdown ends
// the run. Modes are passed around as indexes into the probed table, where -1 means none, and a
// new window size reaches the view bitmap through kx_dsp_fit_window and kx_dsp_on_size.
kx_dsp_state kx_dsp_g{};

void kx_dsp_install_hooks()
{
    // Static because it is handed over by pointer. The address of palette_set in it stays right
    // when kx_dsp_init assigns a fresh state, since the object itself does not move.
    static const kx_screen screen{kx_dsp_g.palette, &kx_dsp_g.palette_set, kx_pix_set_palette, kx_pix_set_entry,
                                  kx_dsp_show_bitmap};
    kx_screen_install(&screen);
    kx_report_set_handler(kx_msgbox);
}

namespace {

const char kSection[] = "Display";

// The configuration's flags are optional: a null pointer means the caller does not want that
// value.
void set_var(std::int32_t* variable, std::int32_t value)
{
    if (variable)
        *variable = value;
}

// Can be null before kx_dsp_init has stored a configuration, so functions that may run early check
// it.
kx_dsp_config* cfg() { return kx_dsp_g.config; }

// A string key of the settings file; false when it is missing or empty.
bool read_key(const char* key, char* buffer, int size)
{
    const char* ini = kx_io_settings_path();
    // Emptied first, so the caller holds a valid string even when there is no settings file.
    buffer[0] = '\0';
    return ini && kx_io_get_string(kSection, key, buffer, size, ini) > 0;
}

void write_key(const char* key, const char* value)
{
    if (const char* ini = kx_io_settings_path())
        kx_io_put_string(kSection, key, value, ini);
}

void write_int(const char* key, std::int32_t value)
{
    if (const char* ini = kx_io_settings_path())
        kx_io_put_int(kSection, key, value, ini);
}

// The preset carrying flag, or null.
const kx_dsp_preset* preset_with(int flag)
{
    if (!cfg() || !cfg()->presets)
        return nullptr;
    // The table ends at the entry of width 0, and the first preset carrying the flag wins.
    for (const kx_dsp_preset* p = cfg()->presets; p->width != 0; ++p)
        if (p->flags & flag)
            return p;
    return nullptr;
}

// Switches to the preset's 8-bit mode in full screen and fits the view to it. When there is no
// such preset or mode nothing changes, and the result is 1 all the same.
int preset_fullscreen(int flag)
{
    const kx_dsp_preset* preset = preset_with(flag);
    const int index = preset ? kx_dsp_find_mode(preset->width, preset->height, 8) : -1;
    if (index < 0)
        return 1;
    // Set before the change, because kx_dsp_change_mode files the index under full or windowed by
    // this flag.
    kx_dsp_g.fullscreen = 1;
    kx_dsp_change_mode(index);
    // The mode is asked for again instead of using index, as a failed change falls back to the
    // desktop mode. kx_dsp_resize takes differences: from a 640x480 buffer to 320x200 they are
    // -320 and -280.
    if (const kx_video_mode* m = kx_dsp_current_mode())
        kx_dsp_resize(&kx_dsp_g.view, m->width - kx_dsp_g.view.buffer_width, m->height - kx_dsp_g.view.buffer_height,
                      &kx_dsp_g.full_rect);
    return 1;
}

// Reads the window's rectangles into the state, the client one also in screen coordinates.
void read_window_rects()
{
    plat_window* w = kx_dsp_g.window;
    plat_get_window_rect(w, &kx_dsp_g.window_rect);
    plat_get_client_rect(w, &kx_dsp_g.client_rect);
    plat_point origin{0, 0};
    plat_client_to_screen(w, &origin);
    // The right and bottom of the client rectangle serve as its width and height. With the origin
    // at 104,150 and a 320x200 client area this gives 104,150,424,350.
    kx_dsp_g.client_screen = {origin.x, origin.y, origin.x + kx_dsp_g.client_rect.right,
                              origin.y + kx_dsp_g.client_rect.bottom};
}

bool in_on_size = false; // fit_window and on_size call each other; one round is enough

} // namespace

// Gives null for an index outside the table, -1 included, so callers must test the result before
// use.
const kx_video_mode* kx_dsp_current_mode()
{
    const int i = kx_dsp_g.current;
    return i >= 0 && i < kx_dsp_g.mode_count ? &kx_dsp_g.modes[i] : nullptr;
}

int kx_dsp_init(kx_dsp_config* config)
{
    kx_dsp_install_hooks();
    if (!config || !config->class_name)
        return 0;
    // Instances are told apart by the class name alone; the title plays no part.
    if (plat_window* other = plat_find_window(config->class_name, nullptr)) {
        // Another instance runs on this display: it comes to the front instead, and the player who started
        // this one from a terminal learns why nothing new appears.
        std::fprintf(stderr, "%s: already running on this display; that window is brought to the front.\n",
                     config->title && *config->title ? config->title : config->class_name);
        plat_window* popup = plat_get_last_active_popup(other);
        plat_bring_window_to_top(other);
        if (popup && popup != other)
            plat_bring_window_to_top(popup);
        if (plat_is_iconic(other))
            plat_show_window(other, PLAT_SW_SHOW);
        else
            plat_set_foreground_window(other);
        return 0;
    }

    // The splash window and the box owner may already be there: the splash shows before the display starts.
    kx_dsp_state& s = kx_dsp_g;
    plat_window* splash = s.splash_window;
    kx_bitmap* splash_bitmap = s.splash_bitmap;
    void (*splash_paint)(plat_window*) = s.splash_paint;
    plat_window* owner = s.box_owner;
    // Drops all that an earlier run left behind. A field that must survive a new init has to be
    // copied out and back like the four around this line.
    s = kx_dsp_state{};
    s.splash_window = splash;
    s.splash_bitmap = splash_bitmap;
    s.splash_paint = splash_paint;
    s.box_owner = owner;
    s.config = config;
    // No mode is chosen yet. kx_dsp_probe relies on the negative current to know that it still has
    // to pick one.
    s.current = s.windowed = s.full = s.desktop = -1;
    s.lowres_preset = s.hires_preset = -1;

    // Sizes of zero or less become 1, so the view is not allocated empty.
    const int vw = std::max<int>(1, config->view_width), vh = std::max<int>(1, config->view_height);
    s.view.width = s.view.buffer_width = static_cast<std::int16_t>(vw);
    s.view.height = s.view.buffer_height = static_cast<std::int16_t>(vh);
    s.view.pixels =
        static_cast<std::uint8_t*>(kx_mem_calloc(static_cast<std::size_t>(vw) * static_cast<std::size_t>(vh), 1));
    if (!s.view.pixels)
        return 0;

    // The order matters here. Loading resizes the view, so the view must exist already, and it
    // sets the rectangle the window is created with. Marking full screen overwrites the key that
    // loading has just read, so it must come after.
    kx_dsp_load_settings();
    kx_dsp_mark_fullscreen();
    // A failed probe is tried once more, while a failed window creation ends the start at once.
    if (!kx_dsp_create_window(config) || (!kx_dsp_probe() && !kx_dsp_probe())) {
        kx_bitmap_free(&s.view);
        return 0;
    }
    s.language_changed = config->language_changed;
    kx_dsp_set_menu_language(config);
    plat_set_priority_class(PLAT_HIGH_PRIORITY_CLASS);
    return 1;
}

// Fills in the saved mode, the window rectangle, the full-screen flag and the full-screen
// rectangle. A missing key has its own fallback and does not affect the others.
void kx_dsp_load_settings()
{
    kx_dsp_state& s = kx_dsp_g;
    const kx_dsp_config* c = cfg();
    char text[130];
    long a = 0, b = 0, d = 0, e = 0;
    int depth = 0;
    s.has_saved = 0;
    // All three numbers are needed, as in 640x480x8. Otherwise has_saved stays 0 and the probe
    // starts from the desktop mode.
    if (read_key("Resolution", text, sizeof text) && std::sscanf(text, "%ldx%ldx%d", &a, &b, &depth) == 3) {
        s.saved_width = static_cast<std::int32_t>(a);
        s.saved_height = static_cast<std::int32_t>(b);
        s.saved_depth = static_cast<std::int16_t>(depth);
        s.has_saved = 1;
    }

    // Without a saved place the window is centred at the view size with its menu bar.
    plat_rect r{0, 0, c->view_width, c->view_height};
    plat_adjust_window_rect(&r, PLAT_WS_OVERLAPPEDWINDOW, true);
    // A negative configured place means centred, counted with the frame: an outer width of 328 on
    // a screen 1024 wide gives (1024 - 328) / 2 = 348.
    const long x = c->window_x >= 0 ? c->window_x : (plat_screen_width() - (r.right - r.left)) / 2;
    const long y = c->window_y >= 0 ? c->window_y : (plat_screen_height() - (r.bottom - r.top)) / 2;
    char fallback[64];
    // The size here is that of the client area, since kx_dsp_fit_window adds the frame itself.
    std::snprintf(fallback, sizeof fallback, "%ld,%ld,%ld,%ld", x, y, static_cast<long>(c->view_width),
                  static_cast<long>(c->view_height));

    if (!read_key("WindowPosition", text, sizeof text))
        std::snprintf(text, sizeof text, "%s", fallback);
    // Cleared so that kx_dsp_fit_window takes its windowed branch. No mode is known yet, and its
    // full-screen branch would return without a rectangle. The real flag is read afterwards.
    s.fullscreen = 0;
    if (std::sscanf(text, "%ld,%ld,%ld,%ld", &a, &b, &d, &e) == 4)
        kx_dsp_fit_window(static_cast<int>(a), static_cast<int>(b), static_cast<int>(d), static_cast<int>(e),
                          &s.window_rect);

    // Read as text first only to see whether the key is there, so that a stored 0 counts and is
    // not replaced by the default.
    if (read_key("Fullscreen", text, sizeof text)) {
        std::int32_t value = 0;
        kx_io_get_int(kSection, "Fullscreen", &value, kx_io_settings_path());
        s.fullscreen = value;
    } else {
        s.fullscreen = c->default_fullscreen;
    }

    if (!read_key("FullPosition", text, sizeof text))
        std::snprintf(text, sizeof text, "%s", fallback);
    // The file keeps a place and a size, the state keeps edges: 10,20,640,480 becomes
    // 10,20,650,500.
    if (std::sscanf(text, "%ld,%ld,%ld,%ld", &a, &b, &d, &e) == 4)
        s.full_rect = {static_cast<std::int32_t>(a), static_cast<std::int32_t>(b), static_cast<std::int32_t>(a + d),
                       static_cast<std::int32_t>(b + e)};
}

void kx_dsp_save_settings()
{
    const kx_dsp_state& s = kx_dsp_g;
    char text[96];
    write_int("Fullscreen", s.fullscreen);
    // Without a current mode the stored resolution is left as it was.
    if (const kx_video_mode* m = kx_dsp_current_mode()) {
        std::snprintf(text, sizeof text, "%dx%dx%d", m->width, m->height, m->depth);
        write_key("Resolution", text);
    }
    // The place is the outer window's and the size is the client area's, the same mix that
    // kx_dsp_fit_window expects when this is loaded again.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", s.window_rect.left, s.window_rect.top,
                  s.client_rect.right - s.client_rect.left, s.client_rect.bottom - s.client_rect.top);
    write_key("WindowPosition", text);
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", s.full_rect.left, s.full_rect.top,
                  s.full_rect.right - s.full_rect.left, s.full_rect.bottom - s.full_rect.top);
    write_key("FullPosition", text);
}

// Written at once so that a run ending without shutdown starts the next one in full screen.
void kx_dsp_mark_fullscreen() { write_int("Fullscreen", 1); }

// Needs window_rect, which kx_dsp_load_settings sets. The class is registered first because the
// window is created by its name.
int kx_dsp_create_window(kx_dsp_config* config)
{
    kx_dsp_state& s = kx_dsp_g;
    const plat_window_class window_class{PLAT_CS_VREDRAW | PLAT_CS_HREDRAW | PLAT_CS_DBLCLKS, config->window_proc,
                                         config->class_name, config->menu_name};
    if (!plat_register_class(&window_class))
        return 0;
    const plat_rect& r = s.window_rect;
    plat_window* w = plat_create_window(config->class_name, config->title, PLAT_WS_OVERLAPPEDWINDOW, r.left, r.top,
                                        r.right - r.left, r.bottom - r.top, nullptr, nullptr);
    if (!w)
        return 0;
    s.window = w;
    config->main_window = w;
    // Only the stacking order changes: with the two flags the zeros for place and size are
    // ignored.
    plat_set_window_pos(w, PLAT_Z_TOP, 0, 0, 0, 0, PLAT_SWP_NOMOVE | PLAT_SWP_NOSIZE);
    read_window_rects();
    // An owner set before the display started is kept; otherwise message boxes belong to the new
    // window.
    if (!s.box_owner) {
        s.box_owner = w;
        kx_msgbox_set_owner(w);
    }
    return 1;
}

// Called back by the enumeration in kx_dsp_probe for one mode at a time, and copies it into the
// next free slot of the table.
int kx_dsp_enum_mode(const dd_surface_desc* mode, void*)
{
    kx_dsp_state& s = kx_dsp_g;
    if (s.mode_count >= KX_DSP_MAX_MODES)
        return DD_ENUMRET_CANCEL;
    kx_video_mode& m = s.modes[s.mode_count++];
    m.width = mode->width;
    m.height = mode->height;
    m.depth = static_cast<std::int16_t>(mode->format.bits);
    m.refresh = mode->refresh_rate;
    // Standard VGA is tested first, so a mode with both flags counts as such, and kx_dsp_find_mode
    // passes over it.
    m.kind = (mode->caps & DD_CAPS_STANDARDVGAMODE) ? KX_MODE_STANDARD_VGA
             : (mode->caps & DD_CAPS_MODEX)         ? KX_MODE_X
                                                    : KX_MODE_NORMAL;
    // Stops the enumeration as soon as the last slot is filled.
    return s.mode_count >= KX_DSP_MAX_MODES ? DD_ENUMRET_CANCEL : DD_ENUMRET_OK;
}

// Lists the modes through a DirectDraw object that lives only for this call, then chooses the one
// to start with: the saved mode when the table has it, else the desktop's. Gives 0 when a step
// fails or no mode can be chosen.
int kx_dsp_probe()
{
    kx_dsp_state& s = kx_dsp_g;
    s.started = s.surfaces_ready = 0;
    set_var(cfg()->ready, 0);
    dd_object* dd = nullptr;
    if (dd_create(&dd) != DD_OK)
        return kx_dsp_fatal("DirectDraw Init FAILED 01");
    const char* failure = nullptr;
    dd_caps caps{};
    dd_surface_desc desktop{};
    s.mode_count = 0; // a second try starts the table afresh
    // The steps run in order and the first failure ends the chain, so the text shown tells which
    // step it was.
    if (dd_set_cooperative_level(dd, s.window,
                                 DD_SCL_FULLSCREEN | DD_SCL_ALLOWREBOOT | DD_SCL_NOWINDOWCHANGES | DD_SCL_EXCLUSIVE |
                                     DD_SCL_ALLOWMODEX) != DD_OK)
        failure = "DirectDraw Init FAILED 03";
    else if (dd_get_caps(dd, &caps) != DD_OK)
        failure = "DirectDraw Init FAILED 03A";
    else if (dd_enum_display_modes(dd,
                                   DD_EDM_REFRESHRATES |
                                       ((caps.surface_caps & DD_CAPS_STANDARDVGAMODE) ? DD_EDM_STANDARDVGAMODES : 0u),
                                   kx_dsp_enum_mode, nullptr) != DD_OK)
        failure = "DirectDraw Init FAILED 03B";
    else if (dd_get_display_mode(dd, &desktop) != DD_OK)
        failure = "DirectDraw Init FAILED 03C";
    // The object is released before the message box opens.
    if (failure) {
        dd_release(dd);
        return kx_dsp_fatal(failure);
    }

    // The saved mode is looked for first, and the loop ends at its first match. The pass below
    // then replaces current only if this one found nothing.
    for (int i = 0; i < s.mode_count && s.current < 0; ++i)
        if (s.has_saved && s.modes[i].width == s.saved_width && s.modes[i].height == s.saved_height &&
            s.modes[i].depth == s.saved_depth)
            s.current = static_cast<std::int16_t>(i);
    bool first = true;
    // Several entries can match the desktop, as the refresh rate is not compared. With matches at
    // 3 and 7, desktop becomes 7, and current becomes 3 if no saved mode was found.
    for (int i = 0; i < s.mode_count; ++i) {
        const kx_video_mode& m = s.modes[i];
        if (m.width == desktop.width && m.height == desktop.height && m.depth == desktop.format.bits) {
            s.desktop = static_cast<std::int16_t>(i); // the last such entry wins
            if (first && s.current < 0)
                s.current = static_cast<std::int16_t>(i);
            first = false;
        }
    }
    // A window starts in the desktop's mode, full screen in the chosen one. From here on the two
    // are remembered separately.
    s.windowed = s.desktop;
    s.full = s.current;
    if (const kx_video_mode* m = kx_dsp_current_mode(); m && m->depth == 8)
        s.colours256 = 1;
    dd_release(dd);

    if (s.current < 0 || s.desktop < 0) {
        kx_msgbox("We could not determine the graphic mode. You probably tried to run this programm from a fullscreen "
                  "DOS shell. Now that we are back into windows mode we are going to check the video modes one last "
                  "time. If you get this message again then there is something we cannot figure out on your system "
                  "and this program will quit.You should try to run it again by double clicking on its icon...",
                  nullptr, 0);
        return 0;
    }
    return 1;
}

// Gives the first match, whatever its refresh rate, or -1. Callers must check for -1 before using
// the index.
int kx_dsp_find_mode(int width, int height, int depth)
{
    for (int i = 0; i < kx_dsp_g.mode_count; ++i) {
        const kx_video_mode& m = kx_dsp_g.modes[i];
        if (m.width == width && m.height == height && m.depth == depth && m.kind != KX_MODE_STANDARD_VGA)
            return i;
    }
    return -1;
}

void kx_dsp_change_mode(int index)
{
    kx_dsp_state& s = kx_dsp_g;
    // Remembered for the present kind of display, so that kx_dsp_toggle_fullscreen can come back
    // to it.
    if (s.fullscreen)
        s.full = static_cast<std::int16_t>(index);
    else
        s.windowed = static_cast<std::int16_t>(index);
    s.current = static_cast<std::int16_t>(index);
    if (kx_dsp_set_mode())
        return;
    // The new mode failed: the desktop's mode in a window is the one fallback.
    s.fullscreen = 0;
    s.current = s.desktop;
    if (!kx_dsp_set_mode()) {
        kx_msgbox("Error switching mode, Quitting!", "Fatal Error", 0);
        // The close is posted, not carried out here, so this function still returns to its caller
        // with no mode set.
        plat_post_message(s.window, PLAT_WM_CLOSE, 0, 0);
    } else {
        kx_msgbox("An error occured while switching video mode. Using default video mode.", nullptr, 0);
    }
}

// Gives 1 when the display ends up in a window and 0 when it is in full screen.
int kx_dsp_toggle_fullscreen()
{
    kx_dsp_state& s = kx_dsp_g;
    // Flipped before the change, which stores the index by this flag.
    s.fullscreen = !s.fullscreen;
    if (s.fullscreen) {
        kx_dsp_change_mode(s.full);
    } else {
        kx_dsp_change_mode(s.windowed);
        if (s.active && s.started && s.colours256) {
            kx_pix_set_palette(s.palette);
            kx_dsp_redraw();
        }
        kx_dsp_present();
    }
    // Read from the state again, since a failed change to full screen has already put the flag
    // back to 0.
    return s.fullscreen ? 0 : 1;
}

int kx_dsp_lowres_fullscreen() { return preset_fullscreen(KX_PRESET_LOWRES); }
int kx_dsp_hires_fullscreen() { return preset_fullscreen(KX_PRESET_HIRES); }

// Takes the outer window's place and the client area's size. With out set it gives the rectangle
// without moving the window, though the view is resized and an existing window's style may change.
// Without out the window is moved as well.
void kx_dsp_fit_window(int x, int y, int width, int height, plat_rect* out)
{
    kx_dsp_state& s = kx_dsp_g;
    const kx_dsp_config* c = cfg();
    plat_window* w = s.window;
    plat_rect r{};
    int place_w = 0, place_h = 0;
    if (!s.fullscreen) {
        width = std::max<int>(width, c->min_width);
        height = std::max<int>(height, c->min_height);
        kx_dsp_resize(&s.view, width - s.view.buffer_width, height - s.view.buffer_height, nullptr);
        std::uint32_t style = PLAT_WS_OVERLAPPEDWINDOW;
        bool menu = true;
        // Before the window exists, as when the settings are loaded, the default style with a menu
        // is assumed.
        if (w) {
            style = plat_get_window_style(w) | PLAT_WS_THICKFRAME | PLAT_WS_MINIMIZEBOX | PLAT_WS_MAXIMIZEBOX;
            plat_set_window_style(w, style);
            menu = plat_get_menu(w) != nullptr;
        }
        r = {0, 0, width, height};
        plat_adjust_window_rect(&r, style, menu);
        // The frame makes the left and top edges negative. Both pairs are shifted so the outer
        // corner is at 0,0: -4,-42,324,204 becomes 0,0,328,246. The far edge has to move first,
        // while the near one still holds its old value. After this x and y place the outer corner.
        if (r.left < 0) {
            r.right -= r.left;
            r.left = 0;
        }
        if (r.top < 0) {
            r.bottom -= r.top;
            r.top = 0;
        }
        r = {r.left + x, r.top + y, r.right + x, r.bottom + y};
        // Kept inside the work area.
        plat_rect work{};
        plat_get_work_area(&work);
        // Kept aside because the lines below move only the left and top edges; the others are
        // worked out again from this size.
        const int rw = r.right - r.left, rh = r.bottom - r.top;
        if (r.left < work.left)
            r.left = work.left;
        if (r.top < work.top)
            r.top = work.top;
        if (r.left > work.right)
            r.left = 0;
        if (r.top > work.bottom)
            r.top = 0;
        // A window larger than the work area is cut to it: 1100 wide in an area of 1024 becomes
        // 1024.
        r.right = r.left + std::min(rw, work.right - work.left);
        r.bottom = r.top + std::min(rh, work.bottom - work.top);
    } else {
        const kx_video_mode* m = kx_dsp_current_mode();
        if (!m)
            return;
        r = {0, 0, m->width, m->height};
        // In full screen the window covers the whole mode, and the view may be smaller but not
        // larger.
        width = std::min(width, m->width);
        height = std::min(height, m->height);
        // The saved full-screen rectangle stays: the mode set sizes the view to it afterwards.
        kx_dsp_resize(&s.view, width - s.view.buffer_width, height - s.view.buffer_height, nullptr);
        if (w) {
            const std::uint32_t frame = PLAT_WS_THICKFRAME | PLAT_WS_MINIMIZEBOX | PLAT_WS_MAXIMIZEBOX;
            const std::uint32_t style = plat_get_window_style(w);
            if (style & frame)
                plat_set_window_style(w, (style & ~frame) | PLAT_WS_BORDER);
        }
    }
    place_w = r.right - r.left;
    place_h = r.bottom - r.top;
    if (out) {
        *out = r;
        return;
    }
    if (!w)
        return;
    plat_set_window_pos(w, PLAT_Z_KEEP, r.left, r.top, place_w, place_h, PLAT_SWP_NOZORDER);
    plat_draw_menu_bar(w);
    plat_redraw_window(w);
    // Called directly so that the stored rectangles and the view follow the new size.
    kx_dsp_on_size();
}

// Brings the state in line with the window's size. In a window the view follows the client area;
// in full screen the window is put back over the whole mode. It does nothing while minimised or
// before the surfaces are ready.
void kx_dsp_on_size()
{
    kx_dsp_state& s = kx_dsp_g;
    if (s.minimised || !s.surfaces_ready || !s.window)
        return;
    if (s.fullscreen) {
        if (const kx_video_mode* m = kx_dsp_current_mode())
            plat_set_window_pos(s.window, PLAT_Z_KEEP, 0, 0, m->width, m->height,
                                PLAT_SWP_NOZORDER | PLAT_SWP_NOACTIVATE);
        kx_dsp_redraw();
        return;
    }
    read_window_rects();
    const kx_dsp_config* c = cfg();
    const int cw = s.client_rect.right - s.client_rect.left, ch = s.client_rect.bottom - s.client_rect.top;
    if (cw >= c->min_width && ch >= c->min_height) {
        kx_dsp_resize(&s.view, cw - s.view.buffer_width, ch - s.view.buffer_height, nullptr);
    } else if (!in_on_size) {
        // Too small: the window grows to the minimum. Once only, should the work area be smaller still.
        in_on_size = true;
        kx_dsp_fit_window(s.window_rect.left, s.window_rect.top, std::max<int>(cw, c->min_width),
                          std::max<int>(ch, c->min_height), nullptr);
        in_on_size = false;
    }
    kx_dsp_present();
}

// Needs a kx_dsp_init that stored its configuration. The result is that of setting the mode.
int kx_dsp_start(kx_dsp_start_config* config)
{
    kx_dsp_state& s = kx_dsp_g;
    if (!config || !s.config)
        return 0;
    s.start = config;
    s.running = 1;
    s.resized = config->resized;
    // Cleared before the mode is set, so nothing from an earlier run is left in the caller's
    // structures.
    if (config->mode)
        *config->mode = kx_video_mode{};
    if (config->view)
        *config->view = kx_bitmap{};
    const int result = kx_dsp_set_mode();
    // Done whether or not the mode could be set.
    kx_inp_suspend(1);
    if (result && s.fullscreen) {
        // Warm-up: the screen's first frames run before the game's, with a thinner picture in large modes.
        const kx_video_mode* m = kx_dsp_current_mode();
        // Only the copy gets the smaller height, so the view itself keeps its size.
        kx_bitmap copy = s.view;
        int frames = 1100;
        if (m && m->width > 320) {
            const int bytes = std::max(1, m->depth / 8);
            // The test avoids a division by zero. At 8 bits the height stays as it is; at 16 bits
            // a 640x480 buffer gives 320 * 240 / 640 = 120 lines.
            if (copy.buffer_width > 0)
                copy.buffer_height = static_cast<std::int16_t>(
                    ((copy.buffer_width / bytes) * (copy.buffer_height / bytes)) / copy.buffer_width);
            frames = 220;
        }
        const std::uint32_t begin = plat_tick_count();
        // Ends at the frame count or once more than 5000 ticks have passed, so a slow display does
        // not hold up the start for long.
        for (int i = 0; i < frames && plat_tick_count() - begin <= 5000; ++i) {
            for (int k = 0; k < 3; ++k)
                kx_dsp_show_bitmap(&copy, 0);
            kx_dsp_present();
        }
    }
    return result;
}

void kx_dsp_shutdown()
{
    kx_dsp_g.running = 0;
    kx_dsp_restore_video_mode();
}

void kx_dsp_restore_video_mode()
{
    kx_dsp_state& s = kx_dsp_g;
    if (s.started) {
        // Saved before the lines below change the flag and the mode. This also replaces the
        // full-screen mark that kx_dsp_init wrote.
        kx_dsp_save_settings();
        kx_dsp_save_language(s.config);
        kx_bitmap_clear(&s.view);
        kx_dsp_redraw();
        // The desktop's mode is set again only when another one is in use and the desktop is at
        // least 640 wide or 480 high.
        if (s.current != s.desktop && s.desktop >= 0 &&
            (s.modes[s.desktop].width >= 640 || s.modes[s.desktop].height >= 480)) {
            s.fullscreen = 0;
            s.current = s.desktop;
            if (!kx_dsp_set_mode())
                kx_msgbox("Error restoring video mode!", nullptr, 0);
        }
    }
    // Runs even if the display was never started, because kx_dsp_init has already allocated the
    // view.
    kx_dsp_release();
    kx_dsp_free_view();
}

void kx_dsp_activate(int on)
{
    // Only exactly 1 means active; other values, 2 included, count as inactive.
    const int value = on == 1 ? 1 : 0;
    plat_set_priority_class(value ? PLAT_HIGH_PRIORITY_CLASS : PLAT_NORMAL_PRIORITY_CLASS);
    kx_dsp_g.active = value;
    if (cfg())
        set_var(cfg()->active, value);
}

void kx_dsp_quit()
{
    // Cleared at once, as the posted close is handled only later.
    kx_dsp_g.active = 0;
    if (cfg())
        set_var(cfg()->active, 0);
    plat_post_message(kx_dsp_g.window, PLAT_WM_CLOSE, 0, 0);
}

// Returns 0 every time, so a failing caller can report and return in one statement.
int kx_dsp_fatal(const char* text)
{
    kx_msgbox(text, cfg() ? cfg()->title : nullptr, 0);
    plat_post_message(kx_dsp_g.window, PLAT_WM_CLOSE, 0, 0);
    return 0;
}

void kx_dsp_mark_presets()
{
    const kx_dsp_config* c = cfg();
    if (!c)
        return;
    // Both are cleared first, so neither stays set when no mode is current.
    set_var(c->lowres_in_use, 0);
    set_var(c->hires_in_use, 0);
    const kx_video_mode* m = kx_dsp_current_mode();
    if (!m)
        return;
    const kx_dsp_preset* low = preset_with(KX_PRESET_LOWRES);
    const kx_dsp_preset* high = preset_with(KX_PRESET_HIRES);
    // Depth is not compared, so 640x480 at 16 bits also counts as the 640x480 preset. If both
    // presets had the same size, the low one would win.
    if (low && low->width == m->width && low->height == m->height)
        set_var(c->lowres_in_use, 1);
    else if (high && high->width == m->width && high->height == m->height)
        set_var(c->hires_in_use, 1);
}

// Gives the place in the table, not the language's id, or -1 when the id is not listed. The table
// must end with a null name.
int kx_dsp_language_index(const kx_dsp_config* config)
{
    if (!config || !config->languages || !config->language)
        return -1;
    for (int i = 0; config->languages[i].name; ++i)
        if (config->languages[i].id == *config->language)
            return i;
    return -1;
}

// Gives the stored id and also writes it to the configuration. A result of 0 can mean that nothing
// was stored, and then the configured language is left alone.
int kx_dsp_load_language(kx_dsp_config* config)
{
    const char* ini = kx_io_settings_path();
    if (!config || !config->multi_language || !ini)
        return 0;
    char text[32];
    if (kx_io_get_string("Application", "Language", text, sizeof text, ini) <= 0)
        return 0;
    std::int32_t value = 0;
    kx_io_get_int("Application", "Language", &value, ini);
    set_var(config->language, value);
    return value;
}

// Writes the key that kx_dsp_load_language reads, under the same condition that several languages
// are in use.
void kx_dsp_save_language(const kx_dsp_config* config)
{
    const char* ini = kx_io_settings_path();
    if (config && config->multi_language && config->language && ini)
        kx_io_put_int("Application", "Language", *config->language, ini);
}
