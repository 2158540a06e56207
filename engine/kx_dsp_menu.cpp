// The display module's menu bar in the player's language, its dynamic items, and its window messages.
#include "kx_dsp_menu.h"

#include "kx_dsp_internal.h"
#include "kx_msgbox.h"
#include "kx_splash.h"
#include "win_instance.h"
#include "win_menu.h"
#include "win_queue.h"
#include "win_vkeys.h"
#include "win_window.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

kx_dsp_state& S() { return kx_dsp_g; }

// Writes the module's flag and, once a config is there, the game's own variable through its
// pointer, so the two stay equal. The window procedure tests only the module's copy.
void set_active(int value)
{
    S().active = value;
    if (S().config && S().config->active)
        *S().config->active = value;
}

// After a menu command the next click-like message marks the window active again.
void post_activate() { plat_post_message(S().window, PLAT_WM_LBUTTONDOWN, 0, 0); }

// The menu command and F4 both switch by posting the release of Alt+Enter, so the work happens in
// one place, the PLAT_WM_SYSKEYUP case of kx_dsp_wndproc, and only after the current message is
// done.
void post_alt_enter()
{
    plat_post_message(S().window, PLAT_WM_SYSKEYUP, PLAT_VK_RETURN, plat_key_lparam(0x1C, false, true, true, true));
}

// Turns the game's language id into the Windows language id of the menu resource: English, French,
// Spanish, German, Italian. 0 means the id has no menu, and kx_dsp_set_menu_language reports it.
unsigned resource_language(int id)
{
    switch (id) {
    case 1: return 1033;
    case 2: return 1036;
    case 3: return 1034;
    case 4: return 1031;
    case 5: return 1040;
    default: return 0;
    }
}

// The depth presets and resolution commands look for: 8 with the 256-colour flag, else the current one.
int wanted_depth()
{
    const kx_video_mode* m = kx_dsp_current_mode();
    return S().colours256 ? 8 : (m ? m->depth : 0);
}

// Item flags of preset i by the current mode: greyed without its mode, and in a window below 640 x 480.
unsigned preset_flags(const kx_dsp_preset& p)
{
    const kx_video_mode* m = kx_dsp_current_mode();
    const bool exists = kx_dsp_find_mode(p.width, p.height, wanted_depth()) >= 0;
    const bool enabled = exists && ((p.width >= 640 && p.height >= 480) || S().fullscreen);
    // Independent of the grey state and of the depth: in a window whose mode is 320x240, a preset
    // of that size is both checked and greyed.
    const bool checked = m && p.width == m->width && p.height == m->height;
    return (enabled ? PLAT_MF_ENABLED : PLAT_MF_GRAYED) | (checked ? PLAT_MF_CHECKED : PLAT_MF_UNCHECKED);
}

// Also false without a current mode or a preset list. In the first case append_current_size adds
// nothing either, so no "(Default)" item appears.
bool preset_has_current_size()
{
    const kx_video_mode* m = kx_dsp_current_mode();
    const kx_dsp_preset* presets = S().config ? S().config->presets : nullptr;
    for (int i = 0; m && presets && presets[i].width != 0; ++i)
        if (presets[i].width == m->width && presets[i].height == m->height)
            return true;
    return false;
}

// Position of the "(Default)" item in the preset menu, -1 when it is not there.
int current_size_item()
{
    plat_menu* menu = S().preset_menu;
    const int count = plat_get_menu_item_count(menu);
    for (int i = 0; i < count; ++i)
        if (plat_get_menu_item_id(menu, i) == KX_DSP_CMD_CURRENT_SIZE)
            return i;
    return -1;
}

void append_current_size()
{
    const kx_video_mode* m = kx_dsp_current_mode();
    if (!m || !S().preset_menu)
        return;
    // Large enough for any two int values: 11 characters each, the x, the 10 of " (Default)" and
    // the terminator make 34.
    char text[48];
    std::snprintf(text, sizeof text, "%dx%d (Default)", m->width, m->height);
    // The separator and the item go in as a pair; sync_current_size relies on the separator
    // standing directly before the item.
    plat_append_menu(S().preset_menu, PLAT_MF_SEPARATOR, 0, nullptr);
    plat_append_menu(S().preset_menu, PLAT_MF_STRING | PLAT_MF_CHECKED, KX_DSP_CMD_CURRENT_SIZE, text);
}

// The "(Default)" item stands, with the current size, exactly while no preset has that size.
void sync_current_size()
{
    // The item carries the size in its text, so it is taken out and appended again rather than
    // kept when the mode changes.
    const int at = current_size_item();
    if (at >= 0) {
        // The item goes before its separator so that the lower position stays valid. With three
        // presets at 0 to 2, the separator is at 3 and the item at 4: 4 is deleted, then 3.
        plat_delete_menu(S().preset_menu, static_cast<unsigned>(at), PLAT_MF_BYPOSITION);
        if (at > 0)
            plat_delete_menu(S().preset_menu, static_cast<unsigned>(at - 1), PLAT_MF_BYPOSITION); // its separator
    }
    if (!preset_has_current_size())
        append_current_size();
}

// The item text of 50003 per language id; ids without their own texts show the English ones.
const char* fullscreen_item_text(int language, bool fullscreen)
{
    // The text names the state the command leads to, not the present one: in full screen it offers
    // the window.
    switch (language) {
    case 2:
        // The accented letters are UTF-8 bytes. The second text is split after \xa9 because the c
        // of "cran" is a hex digit and would otherwise be read as part of the escape.
        return fullscreen ? "&Fen\xc3\xaatre\tF4"
                          : "&Plein \xc3\xa9"
                            "cran\tF4";
    case 3: return fullscreen ? "&Ventana\tF4" : "&Pantalla completa\tF4";
    default: return fullscreen ? "&Window\tF4" : "&Fullscreen\tF4";
    }
}

// The view 12 pixels narrower, wider, lower or higher within the full-screen rectangle.
void resize_fullscreen_view(int dw, int dh)
{
    if (S().fullscreen)
        kx_dsp_resize(&S().view, dw, dh, &S().full_rect);
}

// Flips the 256-colour flag and looks for the current size at the new depth. Switching on asks for
// 8 bits; switching off asks for the desktop's depth, or the current one when no desktop mode is
// known. From 640x480 at 8 bits on a 32-bit desktop, switching off looks for 640x480 at 32.
void command_256_colours()
{
    kx_dsp_state& s = S();
    const kx_video_mode* m = kx_dsp_current_mode();
    if (!m)
        return;
    s.colours256 = !s.colours256;
    int depth = 8;
    if (!s.colours256)
        depth = s.desktop >= 0 ? s.modes[s.desktop].depth : m->depth;
    const int index = kx_dsp_find_mode(m->width, m->height, depth);
    if (index < 0) {
        // The flag must go back when no mode fits, since wanted_depth and the menu's check mark
        // are taken from it.
        s.colours256 = !s.colours256;
        kx_msgbox("This resolution isn't supported!", nullptr, 0);
        return;
    }
    kx_dsp_change_mode(index);
}

// Brings the view back to the configured size. In a window the outer rectangle keeps its top left
// corner; in full screen kx_dsp_resize takes differences, so a configured width of 640 against a
// buffer of 616 asks for +24.
void command_default_size()
{
    kx_dsp_state& s = S();
    const kx_dsp_config* c = s.config;
    if (!s.fullscreen)
        kx_dsp_fit_window(s.window_rect.left, s.window_rect.top, c->view_width, c->view_height, nullptr);
    else
        kx_dsp_resize(&s.view, c->view_width - s.view.buffer_width, c->view_height - s.view.buffer_height,
                      &s.full_rect);
}

// The index is the item's place in the config's language list, because kx_dsp_build_language_menu
// numbers the items in list order. The new id must be stored before the menu is loaded, as
// kx_dsp_set_menu_language reads it from there.
void command_language(int i)
{
    kx_dsp_config* c = S().config;
    if (!c->multi_language || i >= S().language_items || !c->languages || !c->language)
        return;
    if (c->languages[i].id == *c->language)
        return; // the language in use: nothing changes
    *c->language = c->languages[i].id;
    kx_dsp_set_menu_language(c);
}

void command_preset(int i)
{
    const kx_dsp_preset& p = S().config->presets[i];
    // The mode is looked up again at the moment of the command, because mode indices are not kept
    // with the items and the wanted depth changes with the 256-colour flag. Without a match
    // nothing happens.
    const int index = kx_dsp_find_mode(p.width, p.height, wanted_depth());
    if (index >= 0)
        kx_dsp_change_mode(index);
}

void on_command(unsigned id)
{
    kx_dsp_state& s = S();
    if (id == KX_DSP_CMD_LOWRES) {
        kx_dsp_lowres_fullscreen();
    } else if (id == KX_DSP_CMD_HIRES) {
        kx_dsp_hires_fullscreen();
    } else if (id == KX_DSP_CMD_FULLSCREEN) {
        post_alt_enter();
    } else if (id == KX_DSP_CMD_256COLOURS) {
        command_256_colours();
    } else if (id == KX_DSP_CMD_DEFAULT_SIZE) {
        // The two id ranges below start at a base and are as long as the number of items built.
        // The lower bound is tested first because the subtraction is unsigned and would wrap for
        // smaller ids.
        command_default_size();
    } else if (id >= KX_DSP_CMD_LANGUAGE && static_cast<int>(id - KX_DSP_CMD_LANGUAGE) < s.language_items) {
        command_language(static_cast<int>(id - KX_DSP_CMD_LANGUAGE));
    } else if (id >= KX_DSP_CMD_PRESET && static_cast<int>(id - KX_DSP_CMD_PRESET) < s.preset_items) {
        command_preset(static_cast<int>(id - KX_DSP_CMD_PRESET));
    }
    // Runs for every command, known or not: opening the menu made the game inactive through
    // on_enter_loop, and this posted message makes it active again once the command is done.
    post_activate();
}

// Entering a menu or a size/move loop: the game pauses, and in full screen the menu must be visible.
void on_enter_loop(unsigned message, plat_wparam wparam, plat_lparam lparam)
{
    kx_dsp_state& s = S();
    set_active(0);
    if (!s.fullscreen)
        return;
    const kx_video_mode* m = kx_dsp_current_mode();
    if (!m)
        return;
    // The menu is drawn by GDI, so the surface GDI draws to must be the one on screen before the
    // menu bar is drawn; after a page flip it may be the other one.
    if (m->width >= 640 && m->height >= 480) {
        if (s.dd)
            dd_flip_to_gdi_surface(s.dd);
        plat_draw_menu_bar(s.window);
        // Second pass after a switch from a smaller mode: the view is put on the new screen once,
        // then the flag is cleared.
        if (s.menu_switch) {
            kx_dsp_blit_view();
            s.menu_switch = 0;
        }
        return;
    }
    // Too small a mode for the menu: the desktop's size first, then the loop again.
    if (s.desktop < 0)
        return;
    // The desktop's size is tried at 8 bits with the 256-colour flag, else at the current depth,
    // and failing that the desktop's own mode is taken. From 320x200 at 16 bits on a 1024x768
    // desktop, 1024x768 at 16 is looked for first.
    const kx_video_mode& d = s.modes[s.desktop];
    int index = kx_dsp_find_mode(d.width, d.height, s.colours256 ? 8 : m->depth);
    if (index < 0)
        index = s.desktop;
    kx_dsp_change_mode(index);
    s.menu_switch = 1;
    // The same message is posted again, so this function runs a second time in the larger mode and
    // takes the branch above.
    plat_post_message(s.window, message, wparam, lparam);
}

// Check and grey marks of a menu bar, kept across a language change: the new bar comes from the resource
// unmarked, while the marks belong to the program's state (the sound module's checks and greyed Sound menu,
// the display's own items). The items the module builds itself are made afresh and not kept.
struct menu_marks {
    // Top-level popups have no command id, so their marks can only be matched by position; the
    // items below them are matched by id.
    std::vector<unsigned> bar;                        // by position
    std::vector<std::pair<unsigned, unsigned>> items; // id, marks
};
constexpr unsigned kMarks = PLAT_MF_CHECKED | PLAT_MF_GRAYED | PLAT_MF_DISABLED;

// Presets and languages each have a range of 200 ids here. Marks of these items must not be
// carried over, since the build functions work them out afresh from the current mode and language.
bool built_here(unsigned id)
{
    return id == KX_DSP_CMD_CURRENT_SIZE || (id >= KX_DSP_CMD_PRESET && id < KX_DSP_CMD_PRESET + 200) ||
           (id >= KX_DSP_CMD_LANGUAGE && id < KX_DSP_CMD_LANGUAGE + 200) || id == KX_DSP_MENU_PLACEHOLDER;
}

// Walks the menu depth first and records its command items. A popup leaves no entry of its own,
// only those of the items inside it.
void collect_marks(plat_menu* menu, menu_marks& marks)
{
    const int count = plat_get_menu_item_count(menu);
    for (int i = 0; i < count; ++i) {
        if (plat_menu* sub = plat_get_sub_menu(menu, i)) {
            collect_marks(sub, marks);
            continue;
        }
        const unsigned id = plat_get_menu_item_id(menu, i);
        const int state = plat_get_menu_state(menu, static_cast<unsigned>(i), PLAT_MF_BYPOSITION);
        // An id of 0xFFFFFFFF or a negative state means there is no command item to find again in
        // the new bar. Other state bits than the marks are masked off.
        if (id != 0xFFFFFFFFu && state >= 0 && !built_here(id))
            marks.items.emplace_back(id, static_cast<unsigned>(state) & kMarks);
    }
}

menu_marks marks_of(plat_menu* bar)
{
    menu_marks marks;
    const int count = plat_get_menu_item_count(bar);
    for (int i = 0; i < count; ++i) {
        const int state = plat_get_menu_state(bar, static_cast<unsigned>(i), PLAT_MF_BYPOSITION);
        // An entry is pushed even when the state cannot be read, so that the index in the list
        // stays the position in the bar.
        marks.bar.push_back(state >= 0 ? static_cast<unsigned>(state) & kMarks : 0u);
    }
    collect_marks(bar, marks);
    return marks;
}

void apply_marks(plat_menu* bar, const menu_marks& marks)
{
    // The bars may differ in length; only positions present in both are touched. Top-level entries
    // get their grey state back, not check marks.
    const int count = plat_get_menu_item_count(bar);
    for (int i = 0; i < count && i < static_cast<int>(marks.bar.size()); ++i)
        plat_enable_menu_item(bar, static_cast<unsigned>(i),
                              PLAT_MF_BYPOSITION |
                                  (marks.bar[static_cast<size_t>(i)] & (PLAT_MF_GRAYED | PLAT_MF_DISABLED)));
    // Looking items up by id lets them keep their marks wherever they stand in the other
    // language's bar. A state without marks unchecks and enables the item, overriding what the
    // resource says.
    for (const auto& [id, state] : marks.items) {
        plat_check_menu_item(bar, id, PLAT_MF_BYCOMMAND | (state & PLAT_MF_CHECKED));
        plat_enable_menu_item(bar, id, PLAT_MF_BYCOMMAND | (state & (PLAT_MF_GRAYED | PLAT_MF_DISABLED)));
    }
}

} // namespace

// Called once per language in which the menu resource exists. Returning true goes on to the next
// language; false ends the search once the wanted bar is in the window.
bool kx_dsp_load_menu_cb(unsigned language, void* context)
{
    auto* search = static_cast<kx_dsp_menu_search*>(context);
    if (language != search->wanted)
        return true;
    kx_dsp_state& s = S();
    plat_menu* menu = plat_load_menu(s.config->menu_name, language);
    if (!menu)
        return true;
    search->found = 1;
    // The marks must be read before the old bar is destroyed. At the first call there is no old
    // bar, and the new one keeps the marks of its resource.
    if (plat_menu* old = plat_get_menu(s.window)) {
        apply_marks(menu, marks_of(old));
        plat_destroy_menu(old);
    }
    plat_set_menu(s.window, menu);
    return false;
}

// Loads the bar for the language the config points to, then fills in its dynamic items. The
// enumeration callback works on the shared state, so the state's config and window must be set
// before this call.
void kx_dsp_set_menu_language(kx_dsp_config* config)
{
    if (!config || !config->language)
        return;
    kx_dsp_menu_search search{resource_language(*config->language), 0};
    if (search.wanted == 0) {
        kx_msgbox("Unsupported language", nullptr, 0);
        return;
    }
    if (!config->menu_name || !plat_enum_menu_languages(config->menu_name, kx_dsp_load_menu_cb, &search) ||
        !search.found) {
        kx_msgbox("Menu not found in the resource", nullptr, 0);
        return;
    }
    // The submenu handles in the state still belong to the destroyed bar; both build functions
    // fetch them anew, so they must run before anything else uses those handles.
    kx_dsp_build_mode_menus();
    kx_dsp_build_language_menu();
    // The Display menu's own marks and the full-screen item's text follow the current mode, as after a mode set.
    if (S().started)
        kx_dsp_update_menu();
    // The game is told last, when the new menu is complete.
    if (S().language_changed)
        S().language_changed();
}

// Fills the resolution menu of a freshly loaded bar and notes which presets are the low and high
// resolution ones. It expects the placeholder at position 0, so it must run once per loaded bar.
void kx_dsp_build_mode_menus()
{
    kx_dsp_state& s = S();
    const kx_dsp_config* c = s.config;
    plat_menu* bar = plat_get_menu(s.window);
    s.display_menu = plat_get_sub_menu(bar, c->display_menu_pos);
    s.preset_menu = plat_get_sub_menu(s.display_menu, c->preset_menu_pos);
    s.preset_items = 0;
    // -1 stays when no preset carries the flag; if several do, the last one counts.
    s.lowres_preset = s.hires_preset = -1;
    if (s.preset_menu)
        plat_remove_menu(s.preset_menu, 0, PLAT_MF_BYPOSITION); // the placeholder

    // Without a preset menu the loop does not run at all, so the item count stays 0 and on_command
    // accepts no preset id.
    for (int i = 0; s.preset_menu && c->presets && c->presets[i].width != 0; ++i) {
        const kx_dsp_preset& p = c->presets[i];
        if (p.flags & KX_PRESET_LOWRES)
            s.lowres_preset = i;
        if (p.flags & KX_PRESET_HIRES)
            s.hires_preset = i;
        char text[32];
        std::snprintf(text, sizeof text, "%dx%d", p.width, p.height);
        // The id is the base plus the preset's index, which on_command subtracts again: the third
        // preset gets base + 2 and comes back as 2.
        plat_append_menu(s.preset_menu, PLAT_MF_STRING | preset_flags(p), KX_DSP_CMD_PRESET + static_cast<unsigned>(i),
                         text);
        ++s.preset_items;
    }
    if (s.preset_menu && !preset_has_current_size())
        append_current_size();

    // From now on Standard VGA modes are found, set and presented as Mode X.
    for (int i = 0; i < s.mode_count; ++i)
        if (s.modes[i].kind == KX_MODE_STANDARD_VGA)
            s.modes[i].kind = KX_MODE_X;
}

void kx_dsp_build_language_menu()
{
    kx_dsp_state& s = S();
    const kx_dsp_config* c = s.config;
    s.game_menu = plat_get_sub_menu(plat_get_menu(s.window), c->game_menu_pos);
    s.language_items = 0;
    // A game with one language loses the whole language entry of its game menu, and the item count
    // of 0 keeps on_command from accepting language ids.
    if (!c->multi_language) {
        if (s.game_menu)
            plat_delete_menu(s.game_menu, static_cast<unsigned>(c->language_menu_pos), PLAT_MF_BYPOSITION);
        s.language_menu = nullptr;
        return;
    }
    s.language_menu = plat_get_sub_menu(s.game_menu, c->language_menu_pos);
    if (!s.language_menu)
        return;
    plat_remove_menu(s.language_menu, 0, PLAT_MF_BYPOSITION); // the placeholder
    for (int i = 0; c->languages && c->languages[i].name; ++i) {
        const bool current = c->language && c->languages[i].id == *c->language;
        plat_append_menu(s.language_menu, PLAT_MF_STRING | (current ? PLAT_MF_CHECKED : PLAT_MF_UNCHECKED),
                         KX_DSP_CMD_LANGUAGE + static_cast<unsigned>(i), c->languages[i].name);
        ++s.language_items;
    }
}

// Brings the existing items into line with the current mode, depth flag and full-screen state. It
// changes items in place and relies on the handles and counts left by kx_dsp_build_mode_menus.
void kx_dsp_update_menu()
{
    kx_dsp_state& s = S();
    plat_menu* bar = plat_get_menu(s.window);
    if (!bar || !s.config)
        return;
    plat_check_menu_item(bar, KX_DSP_CMD_256COLOURS,
                         PLAT_MF_BYCOMMAND | (s.colours256 ? PLAT_MF_CHECKED : PLAT_MF_UNCHECKED));
    const int language = s.config->language ? *s.config->language : 1;
    // The item is replaced under its own id, so later calls and on_command still find it.
    plat_modify_menu(bar, KX_DSP_CMD_FULLSCREEN, PLAT_MF_BYCOMMAND | PLAT_MF_STRING, KX_DSP_CMD_FULLSCREEN,
                     fullscreen_item_text(language, s.fullscreen != 0));
    if (!s.preset_menu)
        return;
    for (int i = 0; i < s.preset_items; ++i) {
        const unsigned flags = preset_flags(s.config->presets[i]);
        const unsigned id = KX_DSP_CMD_PRESET + static_cast<unsigned>(i);
        // Only the grey and check bits are passed on; when they are absent the value means enabled
        // and unchecked, so old marks are cleared too.
        plat_enable_menu_item(s.preset_menu, id, PLAT_MF_BYCOMMAND | (flags & PLAT_MF_GRAYED));
        plat_check_menu_item(s.preset_menu, id, PLAT_MF_BYCOMMAND | (flags & PLAT_MF_CHECKED));
    }
    sync_current_size();
}

// Cases that break also pass the message on to the default procedure; cases that return 0 suppress
// the system's own handling.
plat_lresult kx_dsp_wndproc(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam)
{
    kx_dsp_state& s = S();
    switch (message) {
    case PLAT_WM_DESTROY: plat_post_quit_message(0); break;
    case PLAT_WM_MOVE:
    case PLAT_WM_SIZE:
        // While the user drags or sizes the window, on_enter_loop has made it inactive, so those
        // changes are taken over here; moves and sizes that arrive while it is active are ignored.
        if (!s.active)
            kx_dsp_on_size();
        break;
    case PLAT_WM_ACTIVATE: {
        // The high word tells whether the window is minimised; only the low word is the activation.
        const int value = static_cast<int>(wparam & 0xFFFF);
        set_active(value);
        plat_set_priority_class(value ? PLAT_HIGH_PRIORITY_CLASS : PLAT_NORMAL_PRIORITY_CLASS);
        if (value && s.started) {
            // In 256 colours another program may have changed the screen's palette in the
            // meantime, so it is set before the view is drawn again.
            if (s.colours256)
                kx_pix_set_palette(s.palette);
            kx_dsp_redraw();
        }
        break;
    }
    case PLAT_WM_PAINT:
        // Beginning and ending the paint marks the window as painted; without it Windows would
        // keep sending this message. The picture is presented here only in a window while the
        // splash shows.
        plat_begin_paint(window);
        if (s.started && !s.fullscreen && s.splash_window && s.present)
            s.present();
        plat_end_paint(window);
        break;
    case PLAT_WM_DISPLAYCHANGE: {
        const kx_video_mode* m = kx_dsp_current_mode();
        // The low word is the width and the high word the height: 0x02580320 gives 800 x 600.
        const int width = static_cast<int>(lparam & 0xFFFF), height = static_cast<int>((lparam >> 16) & 0xFFFF);
        const int depth = static_cast<int>(wparam);
        // The message comes through the queue: one that a later switch has overtaken is not the display's
        // mode any more and is left alone (else two quick switches would undo each other for ever).
        dd_surface_desc shown{};
        const bool still_so = s.dd && dd_get_display_mode(s.dd, &shown) == DD_OK && shown.width == width &&
                              shown.height == height && shown.format.bits == depth;
        // After the module's own switch the sizes agree and nothing is done; only a change made
        // elsewhere leads to a mode set.
        if (s.started && m && still_so && (width != m->width || height != m->height || depth != m->depth)) {
            const int index = kx_dsp_find_mode(width, height, depth);
            if (index >= 0)
                kx_dsp_change_mode(index);
        }
        break;
    }
    case PLAT_WM_NCPAINT:
    case PLAT_WM_NCACTIVATE:
        // Keeps Windows from drawing the frame and title over the full screen or the splash.
        // Entering the menu clears the active flag, so the frame is drawn normally then.
        if (s.active && s.started && (s.fullscreen || s.splash_window))
            return 0;
        break;
    case PLAT_WM_KEYDOWN:
        switch (wparam) {
        case '1': resize_fullscreen_view(-12, 0); break;
        case '2': resize_fullscreen_view(12, 0); break;
        case '3': resize_fullscreen_view(0, -12); break;
        case '4': resize_fullscreen_view(0, 12); break;
        case PLAT_VK_F4:
            post_alt_enter();
            post_activate();
            break;
        case PLAT_VK_F9: kx_dsp_snapshot(); break;
        default: break;
        }
        break;
    case PLAT_WM_SYSKEYUP:
        if (wparam == PLAT_VK_RETURN) {
            kx_dsp_toggle_fullscreen();
            post_activate();
        } else if (wparam == PLAT_VK_TAB && s.fullscreen) {
            // The minimise request waits in the queue while the switch on the next line runs at
            // once, so full screen is left before the window is minimised.
            plat_post_message(s.window, PLAT_WM_SYSCOMMAND, PLAT_SC_MINIMIZE, 0);
            kx_dsp_toggle_fullscreen();
            post_activate();
        }
        break;
    case PLAT_WM_COMMAND:
        if (s.config)
            on_command(static_cast<unsigned>(wparam & 0xFFFF));
        break;
    case PLAT_WM_SYSCOMMAND:
        // Windows uses the low four bits of the command itself, so they are masked off before
        // comparing.
        switch (wparam & 0xFFF0) {
        case PLAT_SC_MINIMIZE:
            set_active(0);
            s.minimised = 1;
            break;
        // Maximising is replaced by the low resolution full-screen command; returning 0 keeps the
        // window from being maximised as well.
        case PLAT_SC_MAXIMIZE: plat_post_message(s.window, PLAT_WM_COMMAND, KX_DSP_CMD_LOWRES, 0); return 0;
        case PLAT_SC_RESTORE:
            set_active(1);
            s.minimised = 0;
            if (s.started)
                kx_dsp_redraw();
            break;
        case PLAT_SC_SCREENSAVE:
        // Swallowing these keeps the screen saver and the monitor's power saving from starting.
        case PLAT_SC_MONITORPOWER: return 0;
        default: break;
        }
        break;
    // Serves real clicks and the message from post_activate, which is how the game resumes after a
    // menu command or a mode switch.
    case PLAT_WM_LBUTTONDOWN:
        if (s.fullscreen && s.started)
            kx_dsp_redraw();
        set_active(1);
        break;
    case PLAT_WM_ENTERMENULOOP:
    case PLAT_WM_ENTERSIZEMOVE: on_enter_loop(message, wparam, lparam); break;
    case PLAT_WM_QUERYNEWPALETTE:
    case PLAT_WM_PALETTECHANGED:
        // Windows sends the palette change to the window that caused it too; comparing the sender
        // keeps the module from answering its own change and starting an endless exchange.
        if ((message == PLAT_WM_QUERYNEWPALETTE || reinterpret_cast<plat_window*>(wparam) != window) && s.dd_pal &&
            s.primary)
            dd_surface_set_palette(s.primary, s.dd_pal);
        break;
    default: break;
    }
    return plat_def_window_proc(window, message, wparam, lparam);
}
