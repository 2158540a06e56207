// The menu bar drawn inside a window with SDL2_ttf: layout, drawing, mouse and keyboard operation.
#include "win_internal.h"
#include "win_menu.h"
#include "win_queue.h"
#include "win_window.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>

namespace {

// Lays out, paints and operates a window's menu bar and its drop-downs. What is open lives in the
// window's menu_ui: the bar item, whether it is dropped, and a selection list with one entry per
// open level. layout() turns that state into rectangles afresh on every call, so painting and
// hit-testing agree. Events enter through menu_event(), change menu_ui in key() or mouse() and ask
// for a repaint, which reaches menu_draw(); a chosen command closes the menu first and is then
// posted as PLAT_WM_COMMAND. Font, text widths, textures and pop-ups are shared by the whole file,
// so menu_forget() must run per window and menu_shutdown() at the end.
const char* const k_font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int k_font_px = 13;
constexpr int k_bar_pad_x = 8;  // each side of a bar item's text
constexpr int k_item_pad_y = 4; // above and below a drop-down item's text
constexpr int k_check_w = 22;   // room for the check mark
constexpr int k_arrow_w = 22;   // room for the submenu arrow
constexpr int k_hint_gap = 28;  // between an item's text and its hint
// Full height of a separator's row; draw_drop() puts the line at half of it, 4 pixels down.
constexpr int k_sep_h = 9;

// Opened on first use by font(). While it is null the bar has height 0 and nothing is laid out or
// painted.
TTF_Font* g_font = nullptr;
// Set by the first attempt whether it succeeds or not, so a missing font file is not looked for
// again on every frame.
bool g_font_tried = false;
// Holds successful measurements only, and they hold for one font at one size, so menu_shutdown()
// empties it together with the font.
std::map<std::string, int> g_widths; // text widths in the font

// The colour is part of the key because it is baked into the rendered text: a label seen both
// plain and highlighted takes two entries.
struct text_key {
    std::string text;
    std::uint32_t rgb;
    bool operator<(const text_key& o) const { return text != o.text ? text < o.text : rgb < o.rgb; }
};
using text_cache = std::map<text_key, SDL_Texture*>;
// A texture can be used only with the renderer that made it, hence one cache per window instead of
// a shared one.
std::map<plat_window*, text_cache> g_textures; // the text pictures of each window's own renderer

// A drop-down shown as a pop-up window of its own over the desktop, so that it is not cut at the edge of
// its window. Each open level of a window's menu has one.
struct popup {
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::uint32_t id = 0;
    // Place and size last given to the pop-up, in desktop coordinates. menu_draw() compares
    // against it to move or resize only on a change, and menu_popup_event() uses it to translate
    // the pointer.
    SDL_Rect screen{};
    text_cache textures;
};
// The index in the vector is the menu level, so pop-ups are added and removed at the back only.
std::map<plat_window*, std::vector<popup>> g_popups;

// Null entries stand for texts that failed to render. This must run before the renderer goes,
// because SDL destroys a renderer's textures along with it.
void free_cache(text_cache& cache)
{
    for (auto& [key, t] : cache)
        if (t)
            SDL_DestroyTexture(t);
    cache.clear();
}

// Closes the deepest levels first until keep of them are left: with three shown and keep 1, level
// 2 goes, then level 1. A window without an entry in g_popups is left untouched, focus included.
void close_popups(plat_window* window, size_t keep = 0)
{
    auto it = g_popups.find(window);
    if (it == g_popups.end())
        return;
    bool had_keyboard = false;
    while (it->second.size() > keep) {
        popup& p = it->second.back();
        // Asked before the pop-up is destroyed, since afterwards the focus can no longer be
        // matched to it.
        had_keyboard = had_keyboard || SDL_GetKeyboardFocus() == p.sdl;
        free_cache(p.textures);
        if (p.renderer)
            SDL_DestroyRenderer(p.renderer);
        SDL_DestroyWindow(p.sdl);
        it->second.pop_back();
    }
    // An empty list must leave the map: menu_shutdown() loops until g_popups is empty and would
    // not end otherwise.
    if (it->second.empty())
        g_popups.erase(it);
    const plat_internal::window_data* d = plat_internal::data(window);
    if (d && (had_keyboard || d->focused) && d->visible)
        SDL_SetWindowInputFocus(d->sdl); // the keyboard back to the window whose menu it was
}

// Pop-up windows need a desktop that places windows where they are asked to go, and a window that is not
// full screen; elsewhere (the dummy driver of the tests, full screen) the drop-downs are drawn in the window.
bool popups_usable(const plat_internal::window_data& d)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return !d.fullscreen && driver && SDL_strcmp(driver, "x11") == 0;
}

// Returns null when SDL2_ttf or the font file is unavailable; callers treat that as having no menu
// bar. TTF_Init() is skipped when the library is already running.
TTF_Font* font()
{
    if (!g_font_tried) {
        g_font_tried = true;
        if (TTF_WasInit() || TTF_Init() == 0)
            g_font = TTF_OpenFont(k_font_path, k_font_px);
    }
    return g_font;
}

// Gives 0 for an empty text, without a font or on a failed measurement. Those cases are not
// cached, so they are tried again at the next call.
int text_width(const std::string& s)
{
    // The bar is laid out for every frame shown; its few texts are measured once.
    if (const auto it = g_widths.find(s); it != g_widths.end())
        return it->second;
    int w = 0, h = 0;
    if (!font() || s.empty() || TTF_SizeUTF8(font(), s.c_str(), &w, &h) != 0)
        return 0;
    g_widths.emplace(s, w);
    return w;
}

int line_height() { return font() ? TTF_FontHeight(font()) : 0; }
// layout() uses this both for the height of the box and for the rows in it, so the two add up.
// With a 16 pixel line a text row is 16 + 2 * 4 = 24 high.
int item_height(const plat_menu_item& it)
{
    return (it.flags & PLAT_MF_SEPARATOR) ? k_sep_h : line_height() + 2 * k_item_pad_y;
}

// One open drop-down in window coordinates. items runs parallel to menu->items, separators
// included, so an index found in one is valid in the other.
struct drop {
    plat_menu* menu;
    SDL_Rect box;
    std::vector<SDL_Rect> items;
};
// bar has one rectangle per bar item, and drops[level] belongs to menu_ui.selection[level]. drops
// can be shorter than selection, as the walk stops where no submenu follows.
struct layout_t {
    std::vector<SDL_Rect> bar;
    std::vector<drop> drops;
};

// Follows the selection from the bar downwards: the selected item of each level supplies the
// submenu and the anchor of the next. The result is empty without a menu or a font, and holds just
// the bar when nothing is dropped.
layout_t layout(plat_window* window)
{
    layout_t l;
    auto* d = plat_internal::data(window);
    if (!d || !d->menu || !font())
        return l;
    const int bh = plat_internal::menu_bar_height();
    int x = 4;
    for (const auto& it : d->menu->items) {
        std::string label, hint;
        int at;
        plat_menu_split_text(it.text, &label, &hint, &at);
        int w = text_width(label) + 2 * k_bar_pad_x;
        l.bar.push_back({x, 0, w, bh});
        x += w;
    }
    if (!d->menu_ui.open || !d->menu_ui.dropped || d->menu_ui.bar_item < 0 ||
        d->menu_ui.bar_item >= static_cast<int>(d->menu->items.size()))
        return l;
    plat_menu* m = d->menu->items[static_cast<size_t>(d->menu_ui.bar_item)].sub;
    // Top left corner wanted for the next drop-down; the first hangs from the lower left corner of
    // its bar item.
    SDL_Point at{l.bar[static_cast<size_t>(d->menu_ui.bar_item)].x, bh};
    // Each drop-down is placed, and moved if need be, so that it shows whole: on the desktop's usable area
    // when it is a pop-up window of its own, else inside the window (a submenu that has no room on the right
    // of its menu opens on its left, as a desktop's menus do). Coordinates are the window's.
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetWindowSize(d->sdl, &bounds.w, &bounds.h);
    if (popups_usable(*d)) {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(d->sdl, &wx, &wy);
        SDL_Rect usable{};
        // Desktop bounds become window coordinates by taking off the window's position. For a
        // window at x = 300 on a display starting at 0, bounds.x is -300, so a drop-down may lie
        // at negative coordinates, left of its window.
        if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(d->sdl)), &usable) == 0 && usable.w > 0)
            bounds = {usable.x - wx, usable.y - wy, usable.w, usable.h};
    }
    const int right_edge = bounds.x + bounds.w, bottom_edge = bounds.y + bounds.h;
    int parent_left = at.x;
    for (size_t level = 0; m && level < d->menu_ui.selection.size(); ++level) {
        // h starts with the 2 pixel margin above the first row; the margin below the last is added
        // after the loop. The rows are later placed from at.y + 2 to match.
        int label_w = 0, hint_w = 0, h = 2;
        for (const auto& it : m->items) {
            std::string label, hint;
            int mn;
            plat_menu_split_text(it.text, &label, &hint, &mn);
            label_w = std::max(label_w, text_width(label));
            hint_w = std::max(hint_w, text_width(hint));
            h += item_height(it);
        }
        // The hint column and its gap take room only if some item has a hint. Label 80 and hint 40
        // give 22 + 80 + 28 + 40 + 22 = 192; label 30 without hints gives 74, which the minimum
        // raises to 120.
        int w = k_check_w + label_w + (hint_w ? k_hint_gap + hint_w : 0) + k_arrow_w;
        w = std::max(w, 120);
        h += 2;
        // With the parent at 400, w = 200, at.x = 598 and a right edge of 700, the submenu flips
        // to 400 - 200 + 2 = 202 and overlaps its parent by 2 pixels. The first level, or a
        // submenu without room on the left either, is pushed back to the right edge instead, but
        // not past the left one.
        if (bounds.w > 0 && at.x + w > right_edge)
            at.x =
                level == 0 || parent_left - w + 2 < bounds.x ? std::max(bounds.x, right_edge - w) : parent_left - w + 2;
        if (bounds.h > 0 && at.y + h > bottom_edge)
            at.y = std::max(bounds.y, bottom_edge - h);
        drop dr{m, {at.x, at.y, w, h}, {}};
        int y = at.y + 2;
        for (const auto& it : m->items) {
            dr.items.push_back({at.x + 2, y, w - 4, item_height(it)});
            y += item_height(it);
        }
        l.drops.push_back(dr);
        // -1 means that nothing is selected in this drop-down yet, so no deeper level can follow.
        int sel = d->menu_ui.selection[level];
        if (sel < 0 || sel >= static_cast<int>(m->items.size()))
            break;
        SDL_Rect r = dr.items[static_cast<size_t>(sel)];
        parent_left = dr.box.x;
        // The submenu overlaps its parent by 2 pixels. Starting 2 above the selected row cancels
        // the top margin, so the submenu's first row lines up with that row.
        at = {dr.box.x + dr.box.w - 2, r.y - 2};
        m = m->items[static_cast<size_t>(sel)].sub;
    }
    return l;
}

// Renders each text and colour once per cache. A failure is stored as null too, so it is not
// repeated every frame and callers must check the result. The cache must be the one belonging to
// r.
SDL_Texture* text_texture(text_cache& cache, SDL_Renderer* r, const std::string& s, std::uint32_t rgb)
{
    auto key = text_key{s, rgb};
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    // Colours are 0xRRGGBB: 0x3874D8 splits into red 0x38, green 0x74 and blue 0xD8.
    SDL_Color c{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255};
    SDL_Surface* surf = TTF_RenderUTF8_Blended(font(), s.c_str(), c);
    SDL_Texture* t = surf ? SDL_CreateTextureFromSurface(r, surf) : nullptr;
    if (surf)
        SDL_FreeSurface(surf);
    cache[key] = t;
    return t;
}

void color(SDL_Renderer* r, std::uint32_t rgb)
{
    SDL_SetRenderDrawColor(r, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb),
                           255);
}

// Length in bytes of the UTF-8 character starting at s[i].
size_t utf8_len(const std::string& s, size_t i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(n, s.size() - i);
}

// x and y are the top left corner of the text. The hint part is split off here and left to
// draw_hint().
void draw_label(text_cache& cache, SDL_Renderer* r, const std::string& text, int x, int y, std::uint32_t rgb,
                bool underline)
{
    std::string label, hint;
    int at;
    plat_menu_split_text(text, &label, &hint, &at);
    if (SDL_Texture* t = label.empty() ? nullptr : text_texture(cache, r, label, rgb)) {
        int w, h;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        SDL_Rect dst{x, y, w, h};
        SDL_RenderCopy(r, t, nullptr, &dst);
    }
    if (underline && at >= 0) {
        // The underline is placed by measuring the text before the mnemonic: for "Exit" with
        // offset 1 it starts after the width of "E" and is as wide as "x". The line ends at ux +
        // uw - 1 because SDL draws both end points.
        int ux = x + text_width(label.substr(0, static_cast<size_t>(at)));
        int uw = text_width(label.substr(static_cast<size_t>(at), utf8_len(label, static_cast<size_t>(at))));
        int uy = y + TTF_FontAscent(font()) + 2;
        color(r, rgb);
        SDL_RenderDrawLine(r, ux, uy, ux + uw - 1, uy);
    }
}

// right is the edge where the hint ends, so hints of different lengths line up on their right
// side.
void draw_hint(text_cache& cache, SDL_Renderer* r, const std::string& text, int right, int y, std::uint32_t rgb)
{
    std::string label, hint;
    int at;
    plat_menu_split_text(text, &label, &hint, &at);
    if (hint.empty())
        return;
    if (SDL_Texture* t = text_texture(cache, r, hint, rgb)) {
        int w, h;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        SDL_Rect dst{right - w, y, w, h};
        SDL_RenderCopy(r, t, nullptr, &dst);
    }
}

// Two strokes, drawn again one pixel lower for thickness. The mark is 9 pixels high, which is why
// draw_drop() centres it with (ir.h - 9) / 2.
void draw_check(SDL_Renderer* r, int x, int y, std::uint32_t rgb)
{
    color(r, rgb);
    for (int t = 0; t < 2; ++t) {
        SDL_RenderDrawLine(r, x, y + 4 + t, x + 3, y + 7 + t);
        SDL_RenderDrawLine(r, x + 3, y + 7 + t, x + 9, y + t);
    }
}

// Four columns shrinking from 9 pixels to 3 form a triangle pointing right.
void draw_arrow(SDL_Renderer* r, int x, int y, std::uint32_t rgb)
{
    color(r, rgb);
    for (int i = 0; i < 4; ++i)
        SDL_RenderDrawLine(r, x + i, y + i, x + i, y + 8 - i);
}

constexpr std::uint32_t k_bar_bg = 0xF0F0F0, k_bar_line = 0xC8C8C8, k_text = 0x1E1E1E, k_grey = 0xA0A0A0,
                        k_hot_bg = 0x3874D8, k_hot_text = 0xFFFFFF, k_drop_bg = 0xFBFBFB, k_drop_line = 0x9A9A9A,
                        k_sep = 0xD6D6D6;

// One open drop-down, moved by (ox, oy): into the window's own picture (with its shadow) or into its pop-up.
void draw_drop(plat_internal::window_data& d, const drop& dr, size_t level, SDL_Renderer* r, text_cache& cache, int ox,
               int oy, bool shadow)
{
    auto at = [ox, oy](SDL_Rect rect) { return SDL_Rect{rect.x + ox, rect.y + oy, rect.w, rect.h}; };
    const SDL_Rect box = at(dr.box);
    // Painted before the box, which then covers all but 3 pixels at the right and bottom. Blending
    // is switched off again so that the fills that follow are opaque.
    if (shadow) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 60);
        SDL_Rect under{box.x + 3, box.y + 3, box.w, box.h};
        SDL_RenderFillRect(r, &under);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    }
    color(r, k_drop_bg);
    SDL_RenderFillRect(r, &box);
    color(r, k_drop_line);
    SDL_RenderDrawRect(r, &box);
    int sel = level < d.menu_ui.selection.size() ? d.menu_ui.selection[level] : -1;
    for (size_t i = 0; i < dr.items.size(); ++i) {
        const plat_menu_item& it = dr.menu->items[i];
        const SDL_Rect ir = at(dr.items[i]);
        if (it.flags & PLAT_MF_SEPARATOR) {
            color(r, k_sep);
            SDL_RenderDrawLine(r, ir.x + 4, ir.y + ir.h / 2, ir.x + ir.w - 5, ir.y + ir.h / 2);
            continue;
        }
        // Either flag greys the item; choose() and activate_item() test the same two, so what
        // looks grey also does not act.
        bool grey = (it.flags & (PLAT_MF_GRAYED | PLAT_MF_DISABLED)) != 0;
        bool hot = sel == static_cast<int>(i);
        std::uint32_t fg = hot && !grey ? k_hot_text : grey ? k_grey : k_text;
        if (hot) {
            color(r, grey ? 0xE4E4E4 : k_hot_bg);
            SDL_RenderFillRect(r, &ir);
            if (grey)
                fg = k_grey;
        }
        int ty2 = ir.y + k_item_pad_y;
        if (it.flags & PLAT_MF_CHECKED)
            draw_check(r, ir.x + 6, ir.y + (ir.h - 9) / 2, fg);
        draw_label(cache, r, it.text, ir.x + k_check_w, ty2, fg, true);
        // The hint ends 16 pixels from the row's right edge and the submenu arrow starts 12 from
        // it, so they do not meet.
        draw_hint(cache, r, it.text, ir.x + ir.w - k_arrow_w + 6, ty2, fg);
        if (it.sub)
            draw_arrow(r, ir.x + ir.w - 12, ir.y + (ir.h - 9) / 2, fg);
    }
}

// Finds the first item that is not a separator, going from start in direction step and wrapping
// round; -1 when there is none. The double modulo admits a start just outside the list: with n =
// 5, -1 becomes 4 and 5 becomes 0. Greyed items count as selectable.
int selectable_from(plat_menu* m, int start, int step)
{
    int n = static_cast<int>(m->items.size());
    for (int k = 0; k < n; ++k) {
        int i = ((start + step * k) % n + n) % n;
        if (!(m->items[static_cast<size_t>(i)].flags & PLAT_MF_SEPARATOR))
            return i;
    }
    return -1;
}

// The menu shown at the deepest open level, null when nothing is dropped.
plat_menu* deepest(plat_internal::window_data& d, size_t* level)
{
    if (!d.menu_ui.dropped || d.menu_ui.bar_item < 0 || d.menu_ui.selection.empty())
        return nullptr;
    plat_menu* m = d.menu->items[static_cast<size_t>(d.menu_ui.bar_item)].sub;
    for (size_t i = 0; m && i + 1 < d.menu_ui.selection.size(); ++i) {
        int sel = d.menu_ui.selection[i];
        if (sel < 0 || sel >= static_cast<int>(m->items.size()))
            return nullptr;
        m = m->items[static_cast<size_t>(sel)].sub;
    }
    *level = d.menu_ui.selection.size() - 1;
    return m;
}

// item must be a valid index of the bar. An item without a submenu is only highlighted and leaves
// dropped false. A submenu with nothing selectable still gets one entry, -1, because layout()
// shows as many levels as there are entries.
void drop_bar_item(plat_internal::window_data& d, int item)
{
    d.menu_ui.bar_item = item;
    d.menu_ui.selection.clear();
    plat_menu* sub = d.menu->items[static_cast<size_t>(item)].sub;
    d.menu_ui.dropped = sub != nullptr;
    if (sub)
        d.menu_ui.selection.push_back(sub->items.empty() ? -1 : selectable_from(sub, 0, 1));
}

// Greyed items and separators do nothing and leave the menu open.
void choose(plat_window* window, const plat_menu_item& it)
{
    if (it.flags & (PLAT_MF_GRAYED | PLAT_MF_DISABLED | PLAT_MF_SEPARATOR))
        return;
    // Copied before menu_close(), which sends a message and repaints, so the item is not read
    // after that. The window gets the end of the menu loop before the command, which carries the
    // low 16 bits of the id: 0x12345 arrives as 0x2345.
    unsigned id = it.id;
    plat_internal::menu_close(window);
    plat_post_message(window, PLAT_WM_COMMAND, id & 0xFFFF, 0);
}

// Enter, or a click, on item i of menu m at the given level.
void activate_item(plat_window* window, plat_internal::window_data& d, plat_menu* m, size_t level, int i)
{
    if (i < 0 || i >= static_cast<int>(m->items.size()))
        return;
    const plat_menu_item& it = m->items[static_cast<size_t>(i)];
    // Drops any deeper levels and makes sure that the entry written next exists. An item with an
    // enabled submenu then adds a level with its first selectable item; a greyed one is just
    // selected.
    d.menu_ui.selection.resize(level + 1);
    d.menu_ui.selection[level] = i;
    if (it.sub) {
        if (!(it.flags & (PLAT_MF_GRAYED | PLAT_MF_DISABLED)))
            d.menu_ui.selection.push_back(it.sub->items.empty() ? -1 : selectable_from(it.sub, 0, 1));
        return;
    }
    choose(window, it);
}

// Runs only while the menu is open and returns true on every path, key releases included, so the
// keys typed into a menu are reported as handled.
bool key(plat_window* window, plat_internal::window_data& d, const SDL_KeyboardEvent& k)
{
    if (k.type != SDL_KEYDOWN)
        return true;
    const int bar_n = static_cast<int>(d.menu->items.size());
    size_t level = 0;
    plat_menu* m = deepest(d, &level);
    switch (k.keysym.sym) {
    case SDLK_ESCAPE:
        // Escape goes back one step at a time: out of a submenu, then from the drop-down to the
        // highlighted bar, then out of the menu.
        if (d.menu_ui.selection.size() > 1)
            d.menu_ui.selection.pop_back();
        else if (d.menu_ui.dropped)
            d.menu_ui.dropped = false, d.menu_ui.selection.clear();
        else
            plat_internal::menu_close(window);
        break;
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_F10: plat_internal::menu_close(window); break;
    case SDLK_LEFT:
    case SDLK_RIGHT: {
        bool right = k.keysym.sym == SDLK_RIGHT;
        // Left inside a submenu closes that level; in the first drop-down it falls through to the
        // previous bar item.
        if (!right && d.menu_ui.selection.size() > 1) {
            d.menu_ui.selection.pop_back();
            break;
        }
        if (right && m) {
            int sel = d.menu_ui.selection[level];
            if (sel >= 0 && m->items[static_cast<size_t>(sel)].sub &&
                !(m->items[static_cast<size_t>(sel)].flags & (PLAT_MF_GRAYED | PLAT_MF_DISABLED))) {
                activate_item(window, d, m, level, sel);
                break;
            }
        }
        // Wraps at both ends: from item 0 of 4, left gives (-1 % 4 + 4) % 4 = 3. If a drop-down
        // was showing, the neighbour's is opened in its place.
        int next = ((d.menu_ui.bar_item + (right ? 1 : -1)) % bar_n + bar_n) % bar_n;
        if (d.menu_ui.dropped)
            drop_bar_item(d, next);
        else
            d.menu_ui.bar_item = next;
        break;
    }
    case SDLK_UP:
    case SDLK_DOWN:
        if (!m) {
            drop_bar_item(d, std::max(0, d.menu_ui.bar_item));
        } else if (!m->items.empty()) {
            int step = k.keysym.sym == SDLK_DOWN ? 1 : -1;
            int sel = d.menu_ui.selection[level];
            // With nothing selected, down begins at the first item and up at -1, which
            // selectable_from() wraps to the last.
            d.menu_ui.selection[level] = selectable_from(m, sel < 0 ? (step > 0 ? 0 : -1) : sel + step, step);
        }
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
        if (!m)
            drop_bar_item(d, std::max(0, d.menu_ui.bar_item));
        else
            activate_item(window, d, m, level, d.menu_ui.selection[level]);
        break;
    default: {
        // Key symbols outside printable ASCII are turned away before the cast to char, which would
        // cut them to an unrelated letter.
        if (k.keysym.sym < 32 || k.keysym.sym > 126)
            break;
        char ch = static_cast<char>(k.keysym.sym);
        if (!m) {
            int i = plat_menu_find_mnemonic(d.menu, ch);
            if (i >= 0)
                drop_bar_item(d, i);
        } else {
            int i = plat_menu_find_mnemonic(m, ch);
            // In a drop-down a mnemonic acts like Enter on its item, while on the bar it just
            // opens the drop-down.
            if (i >= 0)
                activate_item(window, d, m, level, i);
        }
        break;
    }
    }
    // Choosing a command closes the menu and sends the window a message, after which the window
    // may be gone. It is checked again here, and d must not be used from this point on.
    if (plat_is_window(window))
        plat_internal::present(window);
    return true;
}

// The right and bottom edges are outside, so a point on the border of two adjacent items belongs
// to one of them.
bool inside(const SDL_Rect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// Returns true when the menu has used up the event and false when it should go on to the window.
// Coordinates are the window's and can lie outside it when menu_popup_event() passes on a pointer
// over a pop-up.
bool mouse(plat_window* window, plat_internal::window_data& d, const SDL_Event& e)
{
    int x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
    int y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
    layout_t l = layout(window);
    // In full screen the top strip counts as the bar only while the menu is open; otherwise its
    // clicks belong to the window.
    const bool bar_shown = !d.fullscreen || d.menu_ui.open;
    // Drop-downs first: they lie over the client area.
    for (size_t level = l.drops.size(); level-- > 0;) {
        const drop& dr = l.drops[level];
        if (!inside(dr.box, x, y))
            continue;
        for (size_t i = 0; i < dr.items.size(); ++i) {
            if (!inside(dr.items[i], x, y))
                continue;
            const plat_menu_item& it = dr.menu->items[i];
            if (it.flags & PLAT_MF_SEPARATOR)
                break;
            if (e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN) {
                // Pointing at an item with a submenu opens it, also when the item was already the selected one
                // (the first item of a fresh drop-down, or one reached with the arrow keys).
                const bool opens = it.sub && !(it.flags & (PLAT_MF_GRAYED | PLAT_MF_DISABLED));
                // An item that opens a submenu should leave level + 2 entries, others level + 1.
                // The size is compared first, so selection[level] is read only when it exists.
                // Coming back from a deeper level changes the size and so closes what lies below.
                bool changed = d.menu_ui.selection.size() != level + 1 + (opens ? 1 : 0) ||
                               d.menu_ui.selection[level] != static_cast<int>(i);
                if (changed || e.type == SDL_MOUSEBUTTONDOWN) {
                    d.menu_ui.selection.resize(level + 1);
                    d.menu_ui.selection[level] = static_cast<int>(i);
                    // Opened by the pointer, a submenu starts with nothing highlighted, unlike one
                    // opened from the keyboard.
                    if (opens)
                        d.menu_ui.selection.push_back(-1);
                    plat_internal::present(window);
                }
            } else if (!it.sub) {
                // Commands are chosen on release, so one can press on the bar, drag to an item and
                // let go.
                choose(window, it);
            }
            break;
        }
        return true;
    }
    bool on_bar = bar_shown && y >= 0 && y < plat_internal::menu_bar_height();
    if (on_bar) {
        int hit = -1;
        for (size_t i = 0; i < l.bar.size(); ++i)
            if (inside(l.bar[i], x, y))
                hit = static_cast<int>(i);
        // A press on the item already dropped closes it, on another item opens that one, and on
        // the empty part of the bar closes the menu.
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
            if (hit < 0) {
                plat_internal::menu_close(window);
            } else if (d.menu_ui.open && d.menu_ui.dropped && d.menu_ui.bar_item == hit) {
                plat_internal::menu_close(window);
            } else {
                plat_internal::menu_open(window, hit, true);
            }
        } else if (e.type == SDL_MOUSEMOTION && d.menu_ui.open && d.menu_ui.dropped && hit >= 0 &&
                   hit != d.menu_ui.bar_item) {
            drop_bar_item(d, hit);
            plat_internal::present(window);
        }
        return true;
    }
    if (!d.menu_ui.open)
        return false;
    if (e.type == SDL_MOUSEBUTTONDOWN) // a click outside ends the menu loop and goes nowhere else
        plat_internal::menu_close(window);
    return true;
}

} // namespace

namespace plat_internal {

// Leaves 4 pixels above and below the text. 0 without a font.
int menu_bar_height() { return font() ? line_height() + 8 : 0; }

// Also switches items while the menu is open; PLAT_WM_ENTERMENULOOP is sent only on the change
// from closed to open. An out-of-range bar_item is clamped, and an empty bar does not open.
void menu_open(plat_window* window, int bar_item, bool dropped)
{
    window_data* d = data(window);
    if (!d || !d->menu || d->menu->items.empty())
        return;
    bar_item = std::clamp(bar_item, 0, static_cast<int>(d->menu->items.size()) - 1);
    bool was_open = d->menu_ui.open;
    d->menu_ui.open = true;
    if (dropped)
        drop_bar_item(*d, bar_item);
    else
        d->menu_ui.bar_item = bar_item, d->menu_ui.dropped = false, d->menu_ui.selection.clear();
    if (!was_open)
        plat_send_message(window, PLAT_WM_ENTERMENULOOP, 0, 0);
    present(window);
}

void menu_close(plat_window* window)
{
    window_data* d = data(window);
    if (!d || !d->menu_ui.open)
        return;
    // The state is reset before the message goes out, so a nested menu_close() returns at once and
    // each opening gets one PLAT_WM_EXITMENULOOP.
    d->menu_ui = {};
    close_popups(window);
    plat_send_message(window, PLAT_WM_EXITMENULOOP, 0, 0);
    present(window);
}

// Returns true when the event belonged to a pop-up, even if its window has no data any more. Event
// types not listed here get id 0, which matches no pop-up.
bool menu_popup_event(const SDL_Event& e)
{
    const std::uint32_t id = e.type == SDL_WINDOWEVENT                                        ? e.window.windowID
                             : e.type == SDL_MOUSEMOTION                                      ? e.motion.windowID
                             : (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) ? e.button.windowID
                                                                                              : 0;
    for (auto& [window, shown] : g_popups) {
        for (const popup& p : shown) {
            if (p.id != id || id == 0)
                continue;
            window_data* d = data(window);
            if (!d)
                return true;
            if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                    present(window);
                return true;
            }
            // A pointer over a pop-up is the pointer over the window's menu, in the window's coordinates.
            int wx = 0, wy = 0;
            SDL_GetWindowPosition(d->sdl, &wx, &wy);
            SDL_Event moved = e;
            if (e.type == SDL_MOUSEMOTION) {
                moved.motion.windowID = d->sdl_id;
                // A pointer at x = 10 in a pop-up at 500, with the window at 300, becomes 10 + 500
                // - 300 = 210.
                moved.motion.x += p.screen.x - wx;
                moved.motion.y += p.screen.y - wy;
            } else {
                moved.button.windowID = d->sdl_id;
                moved.button.x += p.screen.x - wx;
                moved.button.y += p.screen.y - wy;
            }
            // Handling the event may close pop-ups and change g_popups, so the loop must be left
            // straight after it without touching p or the iterators.
            menu_event(window, moved);
            return true;
        }
    }
    return false;
}

bool menu_popup_has(std::uint32_t sdl_id)
{
    for (const auto& [window, shown] : g_popups)
        for (const popup& p : shown)
            if (p.id == sdl_id && sdl_id != 0)
                return true;
    return false;
}

// Keys reach the menu only while it is open, but mouse events are examined in either state because
// a click on the bar is what opens it.
bool menu_event(plat_window* window, const SDL_Event& e)
{
    window_data* d = data(window);
    if (!d || !d->menu)
        return false;
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        if (!d->menu_ui.open)
            return false;
        return key(window, *d, e.key);
    }
    if (e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
        return mouse(window, *d, e);
    return false;
}

// r must be the window's own renderer, as cached textures are tied to it. The bar is painted on r;
// showing r is left to the caller, while pop-ups are presented here.
void menu_draw(plat_window* window, SDL_Renderer* r, int width, int top)
{
    window_data* d = data(window);
    if (!d || !d->menu || !font())
        return;
    const int bh = menu_bar_height();
    color(r, k_bar_bg);
    SDL_Rect bar{0, top, width, bh};
    SDL_RenderFillRect(r, &bar);
    color(r, k_bar_line);
    SDL_RenderDrawLine(r, 0, top + bh - 1, width - 1, top + bh - 1);
    layout_t l = layout(window);
    const int ty = (bh - line_height()) / 2;
    for (size_t i = 0; i < l.bar.size(); ++i) {
        const plat_menu_item& it = d->menu->items[i];
        bool hot = d->menu_ui.open && d->menu_ui.bar_item == static_cast<int>(i);
        bool grey = (it.flags & (PLAT_MF_GRAYED | PLAT_MF_DISABLED)) != 0;
        if (hot) {
            color(r, k_hot_bg);
            SDL_Rect hr{l.bar[i].x, top + 2, l.bar[i].w, bh - 4};
            SDL_RenderFillRect(r, &hr);
        }
        draw_label(g_textures[window], r, it.text, l.bar[i].x + k_bar_pad_x, top + ty,
                   hot    ? k_hot_text
                   : grey ? k_grey
                          : k_text,
                   true);
    }
    if (!popups_usable(*d)) {
        // Removes pop-ups left over from before, for instance when the window has gone full screen
        // with its menu open.
        close_popups(window);
        for (size_t level = 0; level < l.drops.size(); ++level)
            draw_drop(*d, l.drops[level], level, r, g_textures[window], 0, 0, true);
        return;
    }
    // Each open level in a pop-up window of its own at the drop-down's place on the screen.
    close_popups(window, l.drops.size());
    if (l.drops.empty())
        return; // the window's place is asked of the window system: not for every frame
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(d->sdl, &wx, &wy);
    auto& shown = g_popups[window];
    for (size_t level = 0; level < l.drops.size(); ++level) {
        const drop& dr = l.drops[level];
        const SDL_Rect screen{wx + dr.box.x, wy + dr.box.y, dr.box.w, dr.box.h};
        // No window exists for this level yet. Adding it at the back keeps index and level equal.
        if (level == shown.size()) {
            popup p;
            p.sdl = SDL_CreateWindow("", screen.x, screen.y, screen.w, screen.h,
                                     SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR |
                                         SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_HIDDEN);
            // Deeper levels must be given up too: without this entry, shown[level] would be out of
            // range.
            if (!p.sdl)
                break;
            p.renderer = SDL_CreateRenderer(p.sdl, -1, 0);
            if (!p.renderer)
                p.renderer = SDL_CreateRenderer(p.sdl, -1, SDL_RENDERER_SOFTWARE);
            p.id = SDL_GetWindowID(p.sdl);
            p.screen = screen;
            shown.push_back(std::move(p));
            // Shown only once it is in g_popups, where menu_popup_has() and menu_popup_event()
            // look it up by id.
            SDL_ShowWindow(shown.back().sdl);
            // Without a window manager a window shown is handed the keyboard: the menu's window keeps it.
            SDL_SetWindowInputFocus(d->sdl);
        }
        // Taken after the push_back above, which can move the elements and would leave an earlier
        // reference dangling.
        popup& p = shown[level];
        if (p.screen.x != screen.x || p.screen.y != screen.y)
            SDL_SetWindowPosition(p.sdl, screen.x, screen.y);
        if (p.screen.w != screen.w || p.screen.h != screen.h)
            SDL_SetWindowSize(p.sdl, screen.w, screen.h);
        p.screen = screen;
        if (!p.renderer)
            continue;
        // Shifting by the negative corner puts the box at 0, 0 of its own window.
        draw_drop(*d, dr, level, p.renderer, p.textures, -dr.box.x, -dr.box.y, false);
        SDL_RenderPresent(p.renderer);
    }
}

// Turns x, y, width, height into left, top, right, bottom: {10, 20, 120, 60} becomes {10, 20, 130,
// 80}. In window coordinates, outermost level first; empty when nothing is dropped.
std::vector<plat_rect> menu_drop_boxes(plat_window* window)
{
    std::vector<plat_rect> boxes;
    for (const drop& dr : layout(window).drops)
        boxes.push_back({dr.box.x, dr.box.y, dr.box.x + dr.box.w, dr.box.y + dr.box.h});
    return boxes;
}

// Must run while the window's renderer still exists, since destroying the renderer frees these
// textures as well.
void menu_forget(plat_window* window)
{
    close_popups(window);
    auto it = g_textures.find(window);
    if (it == g_textures.end())
        return;
    for (auto& [key, t] : it->second)
        if (t)
            SDL_DestroyTexture(t);
    g_textures.erase(it);
}

// Textures go while their renderers must still be alive, and the font is closed before SDL2_ttf is
// shut down. With g_font_tried reset, a later call of font() opens everything again.
void menu_shutdown()
{
    while (!g_popups.empty())
        close_popups(g_popups.begin()->first);
    for (auto& [w, cache] : g_textures)
        for (auto& [key, t] : cache)
            if (t)
                SDL_DestroyTexture(t);
    g_textures.clear();
    if (g_font) {
        TTF_CloseFont(g_font);
        g_font = nullptr;
        TTF_Quit();
    }
    g_font_tried = false;
    g_widths.clear();
}

// Blends text straight into a pixel buffer of width * height values whose rows follow each other
// without padding. x and y may be negative or beyond the buffer: whatever falls outside is clipped
// pixel by pixel.
void draw_text_into(std::uint32_t* pixels, int width, int height, int x, int y, const char* text, std::uint32_t rgb)
{
    if (!pixels || !font())
        return;
    SDL_Color c{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(font(), text, c);
    if (!s)
        return;
    // Fixes the layout to alpha in the top byte and blue in the lowest, which the shifts below
    // rely on.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb)
        return;
    for (int row = 0; row < argb->h; ++row) {
        int ty = y + row;
        if (ty < 0 || ty >= height)
            continue;
        // Surface rows are stepped by pitch in bytes, as they may be longer than their visible
        // pixels.
        const auto* src =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + row * argb->pitch);
        for (int col = 0; col < argb->w; ++col) {
            int tx = x + col;
            if (tx < 0 || tx >= width)
                continue;
            std::uint32_t a = src[col] >> 24;
            std::uint32_t& dst = pixels[static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)];
            std::uint32_t out = 0;
            for (int sh = 0; sh <= 16; sh += 8) {
                std::uint32_t s8 = (src[col] >> sh) & 0xFF, d8 = (dst >> sh) & 0xFF;
                // Weighted mean per colour channel: text 30 over 240 with alpha 51 gives (30 * 51
                // + 240 * 204) / 255 = 198. The loop covers the three low bytes, so the top byte
                // of the result is 0.
                out |= ((s8 * a + d8 * (255 - a)) / 255) << sh;
            }
            dst = out;
        }
    }
    SDL_FreeSurface(argb);
}

} // namespace plat_internal
