// Modal dialogs drawn by the layer: templates by name, dialog units, the modal loop, painting and buttons.
#include "win_dialog.h"

#include "win_icon.h"
#include "win_internal.h"
#include "win_queue.h"
#include "win_vkeys.h"
#include "win_window.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <utility>

// Runs modal dialogs from registered templates: finds the template by name, scales its dialog
// units by the font, creates a popup window and pumps the message queue until the dialog procedure
// calls plat_end_dialog. The loop offers keys to dialog_key first; other messages go to
// dialog_window_proc, which asks the caller's procedure and then paints or tracks the buttons.
// Both report a chosen button through command(). Open dialogs sit in g_running, a stack searched
// by window, so item access by window works only while the dialog is on it. With a hook set,
// answer_by_hook takes the place of the loop.
struct plat_dlg_item {
    const plat_dialog_item* tpl;
    std::string text;
    plat_rect px; // in client pixels
};

namespace {

const char* const k_font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const k_class = "plat_dialog";
constexpr std::uint32_t k_face = 0xD4D0C8;   // dialog and button face
constexpr std::uint32_t k_light = 0xFFFFFF;  // raised edges, top and left
constexpr std::uint32_t k_shadow = 0x808080; // inner bottom and right edge
constexpr std::uint32_t k_dark = 0x404040;   // outer bottom and right edge
constexpr std::uint32_t k_text = 0x000000;

// One open dialog, allocated by open_dialog and freed by close_dialog. The template is pointed to,
// not copied, so it must outlive the dialog. focus and pressed are indexes into items, not ids,
// and -1 means none.
struct dialog_state {
    std::string name;
    const plat_dialog_template* tpl = nullptr;
    plat_window* window = nullptr;
    plat_window* owner = nullptr;
    plat_dlgproc proc = nullptr;
    std::vector<plat_dlg_item> items;
    int focus = -1;      // focused button
    int pressed = -1;    // button held down by the mouse
    bool inside = false; // the mouse is over the held button
    // Set by plat_end_dialog while the window still exists; the loop closes the dialog later, so
    // the procedure may go on using it until it returns.
    bool ended = false;
    plat_lresult result = 0;
    TTF_Font* font = nullptr;
    // These values stay when the font cannot be opened: an item 40 units wide is then 40 * 6 / 4 =
    // 60 pixels.
    int base_x = 6, base_y = 13; // dialog base units in pixels
    // Set only while a hook answers the dialog.
    plat_dialog_record* record = nullptr;
};

std::map<std::string, const plat_dialog_template*> g_templates; // by lower-case name
// A dialog procedure may open another dialog, whose loop then runs inside the outer one's.
std::vector<dialog_state*> g_running;                           // innermost last
plat_dialog_hook g_hook;
// Lives on after the dialog so that a test can read it; the next hooked dialog overwrites it.
plat_dialog_record g_last_record;

std::string lower(const char* s)
{
    std::string r = s ? s : "";
    // std::tolower accepts only unsigned char values and EOF, so a negative char has to be cast
    // first.
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Returns null for a window whose dialog has not joined g_running yet or has already left it,
// which is how messages during creation and destruction are told apart.
dialog_state* state_of(plat_window* window)
{
    for (dialog_state* s : g_running)
        if (s->window == window && window)
            return s;
    return nullptr;
}

// The first item with the id wins when ids repeat. The pointer stays good until the dialog closes,
// because items does not grow after open_dialog.
plat_dlg_item* item_of(dialog_state* s, int id)
{
    if (!s)
        return nullptr;
    for (plat_dlg_item& it : s->items)
        if (it.tpl->id == id)
            return &it;
    return nullptr;
}

// A window that a running dialog disables: its owner, or a dialog that has another one open above it.
bool disabled(plat_window* window)
{
    if (!window)
        return false;
    // The second test covers an inner dialog opened without an owner: the dialog beneath it must
    // still take no input.
    for (dialog_state* s : g_running)
        if (s->owner == window || (s != g_running.back() && s->window == window))
            return true;
    return false;
}

// a * b / c rounded to the nearest, halves away from zero: 7 * 6 / 4 is 10.5 and gives (42 + 2) /
// 4 = 11. A zero c gives 0. The product has to fit in an int.
int mul_div(int a, int b, int c) { return c ? (a * b + (a * b >= 0 ? c / 2 : -c / 2)) / c : 0; }

// A horizontal unit is a quarter of base_x, a vertical one an eighth of base_y: with 6 and 13, a
// 50 by 14 button is 75 by 23 pixels. The size is rounded apart from the position, so equal items
// stay equal wherever they stand.
plat_rect to_pixels(const dialog_state& s, int x, int y, int cx, int cy)
{
    const int l = mul_div(x, s.base_x, 4), t = mul_div(y, s.base_y, 8);
    return {l, t, l + mul_div(cx, s.base_x, 4), t + mul_div(cy, s.base_y, 8)};
}

// The font and its base units, as a desktop derives them: the average width of the 52 letters, the line height.
void open_font(dialog_state& s)
{
    if (TTF_Init() != 0)
        return;
    // The fixed 96 dpi ties the layout to the point size alone, not to the display.
    s.font = TTF_OpenFontDPI(k_font_path, std::max(1, s.tpl->point_size), 96, 96);
    if (!s.font) {
        // SDL_ttf counts its initialisations, so this balances the TTF_Init above; after a success
        // close_font does it.
        TTF_Quit();
        return;
    }
    int w = 0, h = 0;
    // Rounds w / 52 to the nearest: a width of 338 averages 6.5, and (13 + 1) / 2 gives 7.
    if (TTF_SizeUTF8(s.font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &w, &h) == 0 && w > 0)
        s.base_x = (w / 26 + 1) / 2;
    s.base_y = std::max(1, TTF_FontHeight(s.font));
}

void close_font(dialog_state& s)
{
    // A set font stands for one TTF_Init still to be balanced. The font goes first, since it must
    // not be closed after the library has shut down.
    if (s.font) {
        TTF_CloseFont(s.font);
        TTF_Quit();
        s.font = nullptr;
    }
}

// The one way to the dialog procedure, so the record misses no message. Recording comes before the
// call, which puts messages sent from inside the procedure after the one that caused them.
plat_lresult call_proc(dialog_state* s, unsigned message, plat_wparam wparam, plat_lparam lparam)
{
    if (s->record)
        s->record->messages.push_back(message);
    return s->proc(s->window, message, wparam, lparam);
}

// Reports a choice; closing is up to the procedure, which has to call plat_end_dialog. The id need
// not belong to an item: Escape sends PLAT_DLG_IDCANCEL in any dialog, and lparam is then null.
// Once the dialog has ended, further choices are dropped so they cannot change the answer.
void command(dialog_state* s, int id)
{
    if (s->ended)
        return;
    call_proc(s, PLAT_WM_COMMAND, static_cast<plat_wparam>(id & 0xFFFF), reinterpret_cast<plat_lparam>(item_of(s, id)));
}

bool is_button(const plat_dlg_item& it) { return it.tpl->kind == PLAT_DLG_BUTTON; }

// "&Ok" shows "Ok" with the O underlined; "&&" is a plain "&".
std::string strip_prefix(const std::string& text, int* mnemonic_at)
{
    std::string out;
    *mnemonic_at = -1;
    // "A&&B &Ok" becomes "A&B Ok" with the mnemonic at 4, a byte index into the result. Only the
    // first mnemonic counts, and an "&" at the very end is kept as it is.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && *mnemonic_at < 0)
                *mnemonic_at = static_cast<int>(out.size());
        }
        out += text[i];
    }
    return out;
}

// Upper case, because dialog_key compares it with virtual key codes, which for letters and digits
// are the ASCII capitals and digits: "&Yes" gives 'Y'. 0 means there is none.
int mnemonic_of(const plat_dlg_item& it)
{
    int at = -1;
    std::string label = strip_prefix(it.text, &at);
    return at >= 0 ? std::toupper(static_cast<unsigned char>(label[static_cast<size_t>(at)])) : 0;
}

// --- Painting into the dialog's client picture ---

void fill(dialog_state& s, int l, int t, int r, int b, std::uint32_t rgb)
{
    plat_paint_fill(s.window, plat_rect{l, t, r, b}, rgb);
}

// 0 without a font, so layout and painting still work and the dialog merely lacks its labels.
int text_width(dialog_state& s, const std::string& text)
{
    int w = 0, h = 0;
    return s.font && !text.empty() && TTF_SizeUTF8(s.font, text.c_str(), &w, &h) == 0 ? w : 0;
}

// One line of text at (x, y), clipped to clip, with its mnemonic underlined.
void draw_label(dialog_state& s, const std::string& text, int x, int y, const plat_rect& clip)
{
    int at = -1;
    std::string label = strip_prefix(text, &at);
    plat_internal::window_data* d = plat_internal::data(s.window);
    if (!s.font || !d || label.empty())
        return;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(s.font, label.c_str(), SDL_Color{0, 0, 0, 255});
    // In this format the alpha is the top byte of each 32-bit pixel, which the blending below
    // relies on.
    SDL_Surface* argb = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(rendered);
    if (!argb)
        return;
    // The overlap of clip, frame and text. Starting at 0 or more keeps writes inside the frame:
    // with x = -3 and a clip from 0, the first column read is src[3].
    const int l = std::max({clip.left, 0, x}), r = std::min({clip.right, d->frame_w, x + argb->w});
    const int t = std::max({clip.top, 0, y}), b = std::min({clip.bottom, d->frame_h, y + argb->h});
    for (int py = t; py < b; ++py) {
        // Rows are stepped by pitch in bytes, since a surface may pad its rows.
        const auto* src = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                                 (py - y) * argb->pitch);
        for (int px = l; px < r; ++px) {
            const std::uint32_t a = src[px - x] >> 24;
            std::uint32_t& dst =
                d->frame[static_cast<size_t>(py) * static_cast<size_t>(d->frame_w) + static_cast<size_t>(px)];
            std::uint32_t out = 0;
            // Mixes each colour channel by alpha: black text at alpha 51 over 212 gives 212 * 204
            // / 255 = 169.
            for (int sh = 0; sh <= 16; sh += 8)
                out |= ((((k_text >> sh) & 0xFF) * a + ((dst >> sh) & 0xFF) * (255 - a)) / 255) << sh;
            dst = out;
        }
    }
    SDL_FreeSurface(argb);
    if (at >= 0) {
        size_t n = 1; // the underlined character may take several bytes
        // UTF-8 continuation bytes have the form 10xxxxxx, so a two-byte letter such as C3 A9
        // gives n = 2.
        while (static_cast<size_t>(at) + n < label.size() && (label[static_cast<size_t>(at) + n] & 0xC0) == 0x80)
            ++n;
        // The underline starts where the text before the mnemonic ends, so that part is measured
        // by itself.
        const int ux = x + text_width(s, label.substr(0, static_cast<size_t>(at)));
        const int uw = text_width(s, label.substr(static_cast<size_t>(at), n));
        const int uy = y + TTF_FontAscent(s.font) + 1;
        if (uy >= clip.top && uy < clip.bottom)
            fill(s, std::max(ux, clip.left), uy, std::min(ux + uw, clip.right), uy + 1, k_text);
    }
}

// Edges one pixel wide, inside r. The bottom and right strips come last and so own the top-right
// and bottom-left corners.
void frame_edges(dialog_state& s, plat_rect r, std::uint32_t top_left, std::uint32_t bottom_right)
{
    fill(s, r.left, r.top, r.right, r.top + 1, top_left);
    fill(s, r.left, r.top, r.left + 1, r.bottom, top_left);
    fill(s, r.left, r.bottom - 1, r.right, r.bottom, bottom_right);
    fill(s, r.right - 1, r.top, r.right, r.bottom, bottom_right);
}

void paint_button(dialog_state& s, int index)
{
    const plat_dlg_item& it = s.items[static_cast<size_t>(index)];
    plat_rect r = it.px;
    // Looks pressed only while the mouse is over it, which shows whether letting go would count as
    // a click.
    const bool down = s.pressed == index && s.inside;
    // The button Enter would press carries the dark outer frame.
    const bool has_focus_button = s.focus >= 0;
    // Must follow the same choice that dialog_key makes for Enter, or the frame would mark the
    // wrong button.
    const bool is_default = has_focus_button ? s.focus == index : (it.tpl->flags & PLAT_DLG_DEFAULT) != 0;
    fill(s, r.left, r.top, r.right, r.bottom, k_face);
    if (is_default) {
        frame_edges(s, r, k_text, k_text);
        // The raised edges then fall inside the dark frame instead of painting over it.
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    if (down) {
        frame_edges(s, r, k_shadow, k_shadow);
    } else {
        frame_edges(s, r, k_light, k_dark);
        frame_edges(s, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, k_face, k_shadow);
    }
    int at = -1;
    const std::string label = strip_prefix(it.text, &at);
    const int w = text_width(s, label), h = s.font ? TTF_FontHeight(s.font) : 0;
    const int shift = down ? 1 : 0;
    // Centred by the stripped label's width, but drawn from the raw text, because draw_label
    // strips it again to find the mnemonic. A held button's label moves one pixel right and down.
    draw_label(s, it.text, (r.left + r.right - w) / 2 + shift, (r.top + r.bottom - h) / 2 + shift,
               {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2});
    if (s.focus == index) { // dotted focus frame inside the edges
        const plat_rect f{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        // Every second pixel is filled, which makes the dots.
        for (int x = f.left; x < f.right; x += 2) {
            fill(s, x, f.top, x + 1, f.top + 1, k_text);
            fill(s, x, f.bottom - 1, x + 1, f.bottom, k_text);
        }
        for (int y = f.top; y < f.bottom; y += 2) {
            fill(s, f.left, y, f.left + 1, y + 1, k_text);
            fill(s, f.right - 1, y, f.right, y + 1, k_text);
        }
    }
}

// Redraws the whole client area each time, the items in template order over a fresh background.
void paint(dialog_state& s)
{
    plat_begin_paint(s.window);
    plat_rect client{};
    plat_get_client_rect(s.window, &client);
    fill(s, 0, 0, client.right, client.bottom, k_face);
    // A raised edge, so the box stands out even where no window manager frames it.
    frame_edges(s, client, k_light, k_dark);
    frame_edges(s, {1, 1, client.right - 1, client.bottom - 1}, k_face, k_shadow);
    for (size_t i = 0; i < s.items.size(); ++i) {
        const plat_dlg_item& it = s.items[i];
        switch (it.tpl->kind) {
        case PLAT_DLG_STATIC: {
            int x = it.px.left;
            if (it.tpl->flags & PLAT_DLG_CENTER) {
                int at = -1;
                // Text of 60 pixels in an item of 100 moves right by 20; text wider than its item
                // starts at the left edge and is clipped on the right.
                x += std::max(0, (it.px.right - it.px.left - text_width(s, strip_prefix(it.text, &at))) / 2);
            }
            draw_label(s, it.text, x, it.px.top, it.px);
            break;
        }
        case PLAT_DLG_ICON:
            // An icon item's text is the name of its icon.
            plat_paint_icon(s.window, it.px.left, it.px.top, plat_load_icon(nullptr, it.text.c_str()));
            break;
        case PLAT_DLG_BUTTON: paint_button(s, static_cast<int>(i)); break;
        default: break;
        }
    }
    plat_end_paint(s.window);
}

// Index of the button under the mouse, or -1. The right and bottom edges are excluded, so buttons
// that touch never both match.
int button_at(const dialog_state& s, plat_lparam lparam)
{
    const int x = plat_lparam_x(lparam), y = plat_lparam_y(lparam);
    for (size_t i = 0; i < s.items.size(); ++i) {
        const plat_rect& r = s.items[i].px;
        if (is_button(s.items[i]) && x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void move_focus(dialog_state* s, int step)
{
    const int n = static_cast<int>(s->items.size());
    for (int k = 1; k <= n; ++k) {
        // Adding n keeps the index from going negative: with 4 items, focus 0 and step -1, the
        // first try is (0 - 1 + 4) % 4 = 3. At k = n the search is back at its start, so a lone
        // button keeps the focus. With no items the loop does not run and nothing is divided by
        // zero.
        const int i = ((s->focus < 0 ? 0 : s->focus) + step * k % n + n) % n;
        if (is_button(s->items[static_cast<size_t>(i)])) {
            s->focus = i;
            break;
        }
    }
    plat_invalidate(s->window);
}

// The dialog's own keys: Enter, Escape, Tab and arrows, Space and mnemonics. true when the key was taken.
bool dialog_key(dialog_state* s, const plat_msg& m)
{
    if (m.message != PLAT_WM_KEYDOWN && m.message != PLAT_WM_SYSKEYDOWN)
        return false;
    const unsigned vk = static_cast<unsigned>(m.wparam);
    // Bit 29 of a key message's lparam tells that Alt is down, as in Win32.
    const bool alt = (m.lparam & (1 << 29)) != 0;
    if (vk == PLAT_VK_RETURN && !alt) {
        // Sent when no button has the focus and none is flagged as the default.
        int id = PLAT_DLG_IDOK;
        if (s->focus >= 0)
            id = s->items[static_cast<size_t>(s->focus)].tpl->id;
        else
            for (const plat_dlg_item& it : s->items)
                if (is_button(it) && (it.tpl->flags & PLAT_DLG_DEFAULT))
                    id = it.tpl->id;
        command(s, id);
        return true;
    }
    if (vk == PLAT_VK_ESCAPE) {
        command(s, PLAT_DLG_IDCANCEL);
        return true;
    }
    if (vk == PLAT_VK_TAB || vk == PLAT_VK_LEFT || vk == PLAT_VK_UP || vk == PLAT_VK_RIGHT || vk == PLAT_VK_DOWN) {
        // Only Tab looks at Shift, and it takes the key's state at the time of handling.
        const bool back =
            vk == PLAT_VK_LEFT || vk == PLAT_VK_UP || (vk == PLAT_VK_TAB && (SDL_GetModState() & KMOD_SHIFT));
        move_focus(s, back ? -1 : 1);
        return true;
    }
    if (vk == PLAT_VK_SPACE && !alt && s->focus >= 0) {
        command(s, s->items[static_cast<size_t>(s->focus)].tpl->id);
        return true;
    }
    // Mnemonics work with or without Alt.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        for (size_t i = 0; i < s->items.size(); ++i)
            if (is_button(s->items[i]) && mnemonic_of(s->items[i]) == static_cast<int>(vk)) {
                // The focus moves before the command, so a dialog that stays open shows which
                // button was used.
                s->focus = static_cast<int>(i);
                plat_invalidate(s->window);
                command(s, s->items[i].tpl->id);
                return true;
            }
    return false;
}

// The procedure of every dialog window: the dialog procedure first, then the layer's own handling.
plat_lresult dialog_window_proc(plat_window* w, unsigned message, plat_wparam wparam, plat_lparam lparam)
{
    if (message == PLAT_WM_DESTROY)
        return 0; // a dialog is never the window whose end ends the program
    dialog_state* s = state_of(w);
    // No state means the window is being created or destroyed. A close is swallowed then, so it
    // does not reach the default handling.
    if (!s)
        return message == PLAT_WM_CLOSE ? 0 : plat_def_window_proc(w, message, wparam, lparam);
    const plat_lresult handled = call_proc(s, message, wparam, lparam);
    // A nonzero result claims the message, except for painting: the layer draws the dialog
    // whatever the procedure answers. s is still valid here even if the procedure ended the
    // dialog, as only the code that opened it frees it.
    if (handled && message != PLAT_WM_PAINT)
        return handled;
    switch (message) {
    case PLAT_WM_PAINT: paint(*s); return 0;
    case PLAT_WM_LBUTTONDOWN:
        // A press outside the buttons gives -1 and leaves the focus alone.
        s->pressed = button_at(*s, lparam);
        s->inside = s->pressed >= 0;
        if (s->pressed >= 0)
            s->focus = s->pressed;
        plat_invalidate(w);
        return 0;
    case PLAT_WM_MOUSEMOVE:
        // Repaints only when the mouse crosses the held button's border, not on each move.
        if (s->pressed >= 0 && (button_at(*s, lparam) == s->pressed) != s->inside) {
            s->inside = !s->inside;
            plat_invalidate(w);
        }
        return 0;
    case PLAT_WM_LBUTTONUP: {
        const int was = s->pressed;
        // A click needs press and release on the same button; dragging off before letting go
        // cancels it.
        const bool click = was >= 0 && button_at(*s, lparam) == was;
        // Cleared before command(), since the procedure may open another dialog there and this
        // button would stay drawn as held for as long as that one runs.
        s->pressed = -1;
        s->inside = false;
        plat_invalidate(w);
        if (click)
            command(s, s->items[static_cast<size_t>(was)].tpl->id);
        return 0;
    }
    case PLAT_WM_CLOSE: // the close box and Alt+F4 answer like Escape
        command(s, PLAT_DLG_IDCANCEL);
        return 0;
    default: return plat_def_window_proc(w, message, wparam, lparam);
    }
}

// This test and the next take message numbers as ranges with both ends included.
bool is_key_message(unsigned m) { return m >= PLAT_WM_KEYDOWN && m <= 0x0109; }
bool is_mouse_message(unsigned m) { return m >= PLAT_WM_MOUSEMOVE && m <= 0x020E; }

// Makes the dialog's window hidden, its items laid out in pixels; the state joins the running list.
dialog_state* open_dialog(const char* name, plat_window* owner, plat_dlgproc proc)
{
    const plat_dialog_template* tpl = plat_find_dialog_resource(name);
    // Null makes plat_dialog_box return -1. An empty dialog is allowed, but a positive count needs
    // an item array.
    if (!tpl || !proc || (tpl->item_count > 0 && !tpl->items) || tpl->item_count < 0)
        return nullptr;
    // The window class is registered with the first dialog; a failed attempt is tried again with
    // the next.
    static bool registered = false;
    if (!registered) {
        const plat_window_class c{0, dialog_window_proc, k_class, nullptr};
        registered = plat_register_class(&c);
        if (!registered)
            return nullptr;
    }
    auto* s = new dialog_state;
    s->name = name;
    s->tpl = tpl;
    // An owner that is no longer a window is treated as none.
    s->owner = plat_is_window(owner) ? owner : nullptr;
    s->proc = proc;
    // Has to come before the first to_pixels, which uses the base units found here.
    open_font(*s);
    for (int i = 0; i < tpl->item_count; ++i) {
        const plat_dialog_item& t = tpl->items[i];
        plat_rect px = to_pixels(*s, t.x, t.y, t.cx, t.cy);
        // An icon that is not found keeps the size from the template.
        if (t.kind == PLAT_DLG_ICON) // icons show at their own size
            if (const plat_icon* icon = plat_load_icon(nullptr, t.text)) {
                px.right = px.left + icon->width;
                px.bottom = px.top + icon->height;
            }
        // The text is copied so that plat_set_dlg_item_text can change it without touching the
        // template.
        s->items.push_back({&t, t.text ? t.text : "", px});
        // The first button in template order starts with the focus.
        if (s->focus < 0 && t.kind == PLAT_DLG_BUTTON)
            s->focus = i;
    }
    const plat_rect size = to_pixels(*s, 0, 0, tpl->cx, tpl->cy);
    int x = -1, y = -1;
    plat_rect o{};
    if (s->owner && plat_get_window_rect(s->owner, &o)) { // first placed over the middle of its owner
        // An owner from 100 to 900 and a dialog 300 wide give (1000 - 300) / 2 = 350. Negative
        // results become 0, so the dialog does not start off the left or top.
        x = std::max(0, (o.left + o.right - size.right) / 2);
        y = std::max(0, (o.top + o.bottom - size.bottom) / 2);
    }
    s->window =
        plat_create_window(k_class, tpl->caption ? tpl->caption : "", PLAT_WS_POPUP | PLAT_WS_CAPTION | PLAT_WS_SYSMENU,
                           x, y, std::max(1, size.right), std::max(1, size.bottom), s->owner, nullptr);
    // The state is not in g_running yet, so close_dialog cannot be used for this clean-up.
    if (!s->window) {
        close_font(*s);
        delete s;
        return nullptr;
    }
    g_running.push_back(s);
    return s;
}

// Frees s along with its items, so whatever is needed afterwards has to be read first.
void close_dialog(dialog_state* s)
{
    // Leaves the list before the window is destroyed, so messages sent by the destruction find no
    // state and do not reach the procedure.
    g_running.erase(std::find(g_running.begin(), g_running.end(), s));
    // The procedure may have destroyed the window itself.
    if (plat_is_window(s->window))
        plat_destroy_window(s->window);
    close_font(*s);
    delete s;
}

// Answers without showing the window or pumping messages: the procedure sets the dialog up, the
// hook sees a record of it and returns an id, and that id is sent like a pressed button.
plat_lresult answer_by_hook(dialog_state* s)
{
    g_last_record = plat_dialog_record{};
    g_last_record.name = s->name;
    s->record = &g_last_record;
    const int focus_id = s->focus >= 0 ? s->items[static_cast<size_t>(s->focus)].tpl->id : 0;
    call_proc(s, PLAT_WM_INITDIALOG, reinterpret_cast<plat_wparam>(item_of(s, focus_id)), 0);
    // Caption, texts and position are read after PLAT_WM_INITDIALOG, so the record holds what the
    // procedure set there.
    if (plat_internal::window_data* d = plat_internal::data(s->window))
        g_last_record.caption = d->title;
    for (const plat_dlg_item& it : s->items)
        g_last_record.items.emplace_back(it.tpl->id, it.text);
    plat_get_window_rect(s->window, &g_last_record.rect);
    const plat_dialog_hook hook = g_hook; // the hook may replace itself
    const int id = hook(s->window, g_last_record);
    // If the procedure already ended the dialog during set-up, the hook has seen it but its id is
    // ignored.
    if (!s->ended && plat_is_window(s->window))
        command(s, id);
    g_last_record.ended = s->ended;
    g_last_record.result = s->result;
    // -1 when the procedure did not end the dialog on the hook's id.
    const plat_lresult result = s->ended ? s->result : -1;
    s->record = nullptr;
    close_dialog(s);
    return result;
}

} // namespace

void plat_register_dialog_resource(const char* name, const plat_dialog_template* dialog)
{
    // Only the pointer is kept, so the template must stay alive. Registering a name again, in
    // whatever case, replaces the earlier template.
    if (name && *name && dialog)
        g_templates[lower(name)] = dialog;
}

const plat_dialog_template* plat_find_dialog_resource(const char* name)
{
    // A null name is looked up as the empty one, which registration refuses, so the result is
    // null.
    auto it = g_templates.find(lower(name));
    return it == g_templates.end() ? nullptr : it->second;
}

// Returns the value given to plat_end_dialog, -1 when the dialog could not be opened, or 0 when
// the loop stopped on a quit or a vanished window before an answer. The first parameter is not
// used.
plat_lresult plat_dialog_box(void*, const char* name, plat_window* owner, plat_dlgproc proc)
{
    dialog_state* s = open_dialog(name, owner, proc);
    if (!s)
        return -1;
    if (g_hook)
        return answer_by_hook(s);

    plat_window* dlg = s->window;
    const int focus_id = s->focus >= 0 ? s->items[static_cast<size_t>(s->focus)].tpl->id : 0;
    // Sent before the window shows, so the procedure can fill in texts unseen. It may even end the
    // dialog here, and then the window is not shown.
    call_proc(s, PLAT_WM_INITDIALOG, reinterpret_cast<plat_wparam>(item_of(s, focus_id)), 0);
    if (!s->ended && plat_is_window(dlg)) {
        if (plat_internal::window_data* d = plat_internal::data(dlg); d && s->owner)
            if (plat_internal::window_data* od = plat_internal::data(s->owner))
                SDL_SetWindowModalFor(d->sdl, od->sdl); // the desktop keeps it above its owner
        plat_show_window(dlg, PLAT_SW_SHOW);
        plat_invalidate(dlg);
    }

    std::vector<plat_msg> deferred; // closes of disabled windows, posted again when the dialog ends
    bool quit = false;
    int quit_code = 0;
    while (!s->ended && plat_is_window(dlg)) {
        plat_msg m{};
        // No window filter: messages of the other windows are dispatched from here too, so they
        // can still repaint while the dialog is open.
        if (!plat_peek_message(&m, nullptr, 0, 0, PLAT_PM_REMOVE)) {
            plat_wait_message(50);
            continue;
        }
        // The peek has taken the quit off the queue, so it is remembered and posted again at the
        // end.
        if (m.message == PLAT_WM_QUIT) {
            quit = true;
            quit_code = static_cast<int>(m.wparam);
            break;
        }
        if (is_key_message(m.message) && (!m.window || disabled(m.window)))
            m.window = dlg; // the keyboard belongs to the dialog while its owner is disabled
        else if (disabled(m.window) && is_mouse_message(m.message))
            continue;
        else if (disabled(m.window) && m.message == PLAT_WM_CLOSE) {
            // Closing the program (its window's close box, or the session asking) first answers the dialog
            // like Escape; the close itself follows once the dialog has ended.
            deferred.push_back(m);
            // With dialog B open over A, and A over the main window, closing the main window
            // answers B; the close posted after B then reaches A's loop, which answers A; only
            // then does the main window get it.
            command(s, PLAT_DLG_IDCANCEL);
            continue;
        }
        // Keys the dialog takes are neither translated nor dispatched, so the procedure sees just
        // the resulting command.
        if (m.window == dlg && dialog_key(s, m))
            continue;
        plat_translate_message(&m);
        plat_dispatch_message(&m);
        if (plat_window* active = plat_get_active_window(); active && disabled(active) && plat_is_window(dlg))
            plat_set_foreground_window(dlg); // a click on the owner brings the dialog back to the front
    }

    // Result and owner are read now because close_dialog frees s.
    const plat_lresult result = s->ended ? s->result : 0;
    plat_window* owner_window = s->owner;
    close_dialog(s);
    // An owner still disabled by another running dialog must not come to the front.
    if (plat_is_window(owner_window) && !disabled(owner_window))
        plat_set_foreground_window(owner_window);
    // Posted only after the dialog has left g_running, or its owner would still count as disabled.
    for (const plat_msg& m : deferred)
        plat_post_message(m.window, m.message, m.wparam, m.lparam);
    // Passes the quit on to the loop that was running before this dialog, which has to end as
    // well.
    if (quit)
        plat_post_quit_message(quit_code);
    return result;
}

// Only marks the dialog; the loop closes it once the current message has been handled. A second
// call before that replaces the result. False when the window is not a running dialog.
bool plat_end_dialog(plat_window* dialog, plat_lresult result)
{
    dialog_state* s = state_of(dialog);
    if (!s)
        return false;
    s->ended = true;
    s->result = result;
    return true;
}

// The item belongs to the dialog and is gone once the dialog closes.
plat_dlg_item* plat_get_dlg_item(plat_window* dialog, int id) { return item_of(state_of(dialog), id); }

int plat_get_dlg_ctrl_id(const plat_dlg_item* item) { return item ? item->tpl->id : 0; }

bool plat_set_dlg_item_text(plat_window* dialog, int id, const char* text)
{
    plat_dlg_item* it = item_of(state_of(dialog), id);
    if (!it)
        return false;
    // Null text empties the item.
    it->text = text ? text : "";
    plat_invalidate(dialog);
    return true;
}

int plat_get_dlg_item_text(plat_window* dialog, int id, char* buffer, int size)
{
    const plat_dlg_item* it = item_of(state_of(dialog), id);
    if (!buffer || size <= 0) {
        return 0;
    }
    // Emptied before the item is checked, so a missing item leaves a valid empty string.
    buffer[0] = '\0';
    if (!it)
        return 0;
    // Leaves room for the terminator: "Hello" with a size of 4 gives "Hel" and returns 3.
    const size_t n = std::min(it->text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, it->text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// Converts in place, each edge by itself, whereas to_pixels rounds the size. The two can differ by
// a pixel: with base_x 6, left 1 and right 2 become 2 and 3 here, while to_pixels puts an item at
// 1 with width 1 from 2 to 4.
bool plat_map_dialog_rect(plat_window* dialog, plat_rect* rect)
{
    const dialog_state* s = state_of(dialog);
    if (!s || !rect)
        return false;
    *rect = {mul_div(rect->left, s->base_x, 4), mul_div(rect->top, s->base_y, 8), mul_div(rect->right, s->base_x, 4),
             mul_div(rect->bottom, s->base_y, 8)};
    return true;
}

// Read when a dialog opens, so one already in its loop is not affected. An empty hook brings back
// the modal loop.
void plat_set_dialog_hook(plat_dialog_hook hook) { g_hook = std::move(hook); }

// Refers to the shared record, which only hooked dialogs fill; copy it to keep it past the next
// one.
const plat_dialog_record& plat_last_dialog_record() { return g_last_record; }
