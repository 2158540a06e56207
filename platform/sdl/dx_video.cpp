// DirectDraw-like video on memory surfaces: modes, surfaces, palettes, clippers, blits, and presenting to the window.
#include "dx_video.h"

#include "win_internal.h"
#include "win_queue.h"
#include "win_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <tuple>

// Emulates a DirectDraw-style screen in plain memory: callers draw into byte arrays, and the
// primary surface is converted to 32-bit pixels and handed to a window. A dd_object owns the lists
// of surfaces, palettes and clippers made from it. Unlock, blit, flip and palette calls on the
// primary lead to present_primary, which compares a key of everything visible with the last one
// shown and skips repeats. The current mode and the single primary are shared by all dd_objects.
// Callers set a cooperative level before creating a primary, and a lost primary must be restored
// before it is drawn to again.
struct dd_object {
    int refs = 1;
    plat_window* window = nullptr;
    unsigned level = 0;
    std::vector<dd_surface*> surfaces;
    std::vector<dd_palette*> palettes;
    std::vector<dd_clipper*> clippers;
};

struct dd_palette {
    int refs = 1;
    dd_object* owner = nullptr;
    dd_color entries[256]{};
};

struct dd_clipper {
    int refs = 1;
    dd_object* owner = nullptr;
    // Null until dd_clipper_set_window. Clipping in dd_surface_blt depends on the clipper being
    // attached, not on this window; window_of uses it to pick where the primary appears.
    plat_window* window = nullptr;
};

struct dd_surface {
    int refs = 1;
    dd_object* owner = nullptr;
    // The pitch is bytes per row and can exceed width times bytes per pixel, so rows must be
    // stepped by it.
    int width = 0, height = 0, pitch = 0;
    dd_pixel_format format{};
    unsigned caps = 0;
    // Holds pitch * height bytes, top row first. Flip swaps this vector with the back buffer's,
    // and restore refills it with zeros.
    std::vector<std::uint8_t> pixels;
    dd_surface* back = nullptr;  // primary of a flip chain: its back buffer (one reference held)
    dd_surface* front = nullptr; // back buffer: the primary it belongs to
    dd_palette* palette = nullptr;
    dd_clipper* clipper = nullptr;
    // Set by lose() on the primary and its back buffer and cleared by dd_surface_restore. Lock,
    // blit and flip refuse to work while it is set.
    bool lost = false;
    // Locks nest: each successful lock adds one and unlock takes one away, failing at zero.
    int locks = 0;
    std::uint64_t changes = 0; // counts writes that changed its pixels (or may have: a lock)
};

namespace {

struct mode {
    int width, height, bits, refresh;
};

// dd_set_display_mode records the requested mode here, and a new or restored primary takes its
// size and depth from it.
mode g_mode{0, 0, 0, 0};         // the display mode the windows show; width 0 until first asked
dd_surface* g_primary = nullptr; // at most one primary surface at a time
// One counter for all palettes, raised when entries change or a palette is attached. A change to
// an unrelated palette can cause a needless present of an 8-bit primary, but not a missed one.
std::uint64_t g_palette_changes = 0;

// What the last present showed. Presenting the same again is skipped: it would only wait for the display
// (a loop presenting an unchanged frame, or the idle game, then costs next to nothing).
struct shown_key {
    const dd_surface* surface = nullptr;
    std::uint64_t changes = 0, palette_changes = 0, frame_epoch = 0;
    plat_window* window = nullptr;
    plat_rect client{};
    plat_point origin{};
    int width = 0, height = 0;
    bool operator==(const shown_key& o) const
    {
        return surface == o.surface && changes == o.changes && palette_changes == o.palette_changes &&
               frame_epoch == o.frame_epoch && window == o.window && client.left == o.client.left &&
               client.top == o.client.top && client.right == o.client.right && client.bottom == o.client.bottom &&
               origin.x == o.origin.x && origin.y == o.origin.y && width == o.width && height == o.height;
    }
};
shown_key g_shown;
// Running totals since the program started: presents carried out, and presents skipped because the
// key matched.
int g_presents = 0, g_skipped = 0;

mode desktop_mode()
{
    SDL_DisplayMode m{};
    // Without video or a desktop mode it falls back to 640x480, so the width is not left at 0,
    // which current_mode takes to mean "not asked yet".
    if (!plat_internal::video_start() || SDL_GetDesktopDisplayMode(0, &m) != 0)
        return {640, 480, 32, 0};
    return {m.w, m.h, 32, m.refresh_rate};
}

// Returns a reference to g_mode, so dd_set_display_mode changes the mode by assigning through it.
mode& current_mode()
{
    if (g_mode.width == 0)
        g_mode = desktop_mode();
    return g_mode;
}

// Palette formats carry zero masks. Any depth other than 8, 16 or 24 gets the 32-bit layout, so
// callers validate the depth beforehand.
dd_pixel_format format_of(int bits)
{
    switch (bits) {
    case 8: return {DD_PF_PALETTEINDEXED8 | DD_PF_RGB, 8, 0, 0, 0};
    case 16: return {DD_PF_RGB, 16, 0xF800, 0x07E0, 0x001F};
    case 24: return {DD_PF_RGB, 24, 0xFF0000, 0x00FF00, 0x0000FF};
    default: return {DD_PF_RGB, 32, 0xFF0000, 0x00FF00, 0x0000FF};
    }
}

// Builds the offered modes: four fixed sizes plus the display's own, each size once and in four
// depths. It also decides what dd_set_display_mode accepts.
std::vector<mode> mode_list(bool refresh)
{
    mode desk = desktop_mode();
    std::vector<std::tuple<int, int, int>> sizes{{320, 200, 0}, {640, 480, 0}, {800, 600, 0}, {1024, 768, 0}};
    std::vector<std::tuple<int, int, int>> own;
    int n = plat_internal::video_start() ? SDL_GetNumDisplayModes(0) : 0;
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w > 0 && m.h > 0)
            own.emplace_back(m.w, m.h, m.refresh_rate);
    }
    // Added last, so the desktop size is present even when the display lists no modes or the limit
    // has been reached.
    own.emplace_back(desk.width, desk.height, desk.refresh);
    // The game keeps 100 modes: at most 20 sizes of the desktop's own, the desktop's size always among them.
    int taken = 0;
    // A size seen again only raises its refresh rate: 1920x1080 at 60 and then at 144 gives one
    // entry with 144. The desktop may come in as a 21st size, so the worst case is 4 + 21 = 25
    // sizes, times 4 depths = 100 modes.
    for (const auto& m : own) {
        const int w = std::get<0>(m), h = std::get<1>(m), r = std::get<2>(m);
        auto same = [w, h](const auto& s) { return std::get<0>(s) == w && std::get<1>(s) == h; };
        auto it = std::find_if(sizes.begin(), sizes.end(), same);
        if (it != sizes.end()) {
            std::get<2>(*it) = std::max(std::get<2>(*it), r);
        } else if (taken < 20 || (w == desk.width && h == desk.height)) {
            sizes.emplace_back(w, h, r);
            ++taken;
        }
    }
    // Orders by width, then height. Sizes are unique by now, so the refresh rate does not decide
    // the order.
    std::sort(sizes.begin(), sizes.end());
    std::vector<mode> out;
    for (const auto& [w, h, r] : sizes)
        for (int bits : {8, 16, 24, 32})
            out.push_back({w, h, bits, refresh ? r : 0});
    return out;
}

// Rounds the row up to a multiple of 8 bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 7) & ~7
// gives 16.
int pitch_of(int width, int bits) { return (width * (bits / 8) + 7) & ~7; }

// Clears the whole description first, so the pixel pointer stays empty here; dd_surface_lock fills
// it in afterwards.
void fill_desc(const dd_surface* s, dd_surface_desc* d)
{
    std::memset(d, 0, sizeof *d);
    d->flags = DD_SD_CAPS | DD_SD_WIDTH | DD_SD_HEIGHT | DD_SD_PITCH | DD_SD_PIXELFORMAT;
    d->width = s->width;
    d->height = s->height;
    d->pitch = s->pitch;
    d->caps = s->caps;
    d->format = s->format;
    if (s->back) {
        d->flags |= DD_SD_BACKBUFFERCOUNT;
        d->back_buffer_count = 1;
    }
}

// Creates a zero-filled surface with one reference and enters it in the owner's list, which
// dd_release uses to delete whatever is left.
dd_surface* make_surface(dd_object* dd, int w, int h, const dd_pixel_format& f, unsigned caps)
{
    auto* s = new dd_surface;
    s->owner = dd;
    s->width = w;
    s->height = h;
    s->format = f;
    s->caps = caps;
    s->pitch = pitch_of(w, f.bits);
    s->pixels.assign(static_cast<size_t>(s->pitch) * static_cast<size_t>(h), 0);
    dd->surfaces.push_back(s);
    return s;
}

// Runs when the last reference goes. It unlinks the surface from the owner, the globals and its
// flip partner before deleting it, so none of them keeps a dangling pointer.
void destroy_surface(dd_surface* s)
{
    auto& list = s->owner->surfaces;
    list.erase(std::remove(list.begin(), list.end(), s), list.end());
    // The last-shown key holds the surface's address. It is cleared because a later surface could
    // be allocated at the same address and be mistaken for the frame already on screen.
    if (g_primary == s) {
        g_primary = nullptr;
        g_shown = {};
    }
    if (s->palette)
        dd_palette_release(s->palette);
    if (s->clipper)
        dd_clipper_release(s->clipper);
    // The front link is cut first, because releasing the back buffer may destroy it and it would
    // then reach back into this surface. If a caller still holds a reference, the back buffer
    // lives on unattached.
    if (s->back) {
        s->back->front = nullptr;
        dd_surface_release(s->back);
    }
    if (s->front)
        s->front->back = nullptr;
    delete s;
}

// A back buffer is the mark of full screen, since dd_create_surface makes a chain only at an
// exclusive full-screen level.
bool is_fullscreen_primary(const dd_surface* s) { return s && s == g_primary && s->back; }

// Palette index -> XRGB for an 8-bit surface: its own palette or the primary's; grey without any.
void palette_lut(const dd_surface* s, std::uint32_t lut[256])
{
    const dd_palette* p = s->palette ? s->palette : (g_primary ? g_primary->palette : nullptr);
    for (int i = 0; i < 256; ++i)
        lut[i] = p ? static_cast<std::uint32_t>(p->entries[i].red) << 16 |
                         static_cast<std::uint32_t>(p->entries[i].green) << 8 | p->entries[i].blue
                   : static_cast<std::uint32_t>(i) * 0x010101u;
}

int low_bit(std::uint32_t m) { return m ? __builtin_ctz(m) : 0; }
int bit_count(std::uint32_t m) { return __builtin_popcount(m); }

// Widens one channel of a packed pixel to 8 bits (top bits repeated into the low ones).
std::uint32_t channel(std::uint32_t px, std::uint32_t mask)
{
    int n = bit_count(mask);
    if (!n)
        return 0;
    std::uint32_t v = (px & mask) >> low_bit(mask);
    std::uint32_t out = n >= 8 ? v >> (n - 8) : v << (8 - n);
    // Each pass fills n more low bits, so a 1-bit channel needs seven passes to turn 128 into 255,
    // while 5 or 6 bits need one.
    for (int have = n; have < 8; have += n)
        out |= out >> n;
    return out & 0xFF;
}

// One channel of a 16- or 32-bit format widened to 8 bits, worked out once per conversion: a table for
// channels of up to 8 bits, a shift for wider ones.
struct channel_map {
    // The span is the mask moved down to bit 0, and so the largest value the channel can take: 31
    // for mask 0xF800.
    std::uint32_t mask = 0, span = 0;
    int low = 0, bits = 0;
    std::uint8_t widen[256] = {};

    explicit channel_map(std::uint32_t m) : mask(m), low(low_bit(m)), bits(bit_count(m))
    {
        span = mask >> low;
        // An empty mask has span 0 and fills only entry 0 with 0, so a missing channel reads as
        // black.
        if (span < 256)
            for (std::uint32_t v = 0; v <= span; ++v)
                widen[v] = static_cast<std::uint8_t>(channel(v << low, mask));
    }
    std::uint32_t operator()(std::uint32_t px) const
    {
        const std::uint32_t v = (px & mask) >> low;
        if (span < 256)
            return widen[v];
        // Adding one to an unbroken run of bits clears them all: 0x3FF + 1 = 0x400 shares no bit
        // with 0x3FF, so 10 bits are simply shifted right by 2. A mask with gaps goes through
        // channel() instead.
        const bool contiguous = ((span + 1) & span) == 0;
        return contiguous ? (v >> (bits - 8)) & 0xFF : channel(px, mask);
    }
};

// Copies n 32-bit pixels with their top byte cleared. The two areas must not overlap, as
// __restrict promises. Going through memcpy avoids alignment and aliasing trouble when a byte
// array is read as wider words.
void drop_spare_bytes(const std::uint8_t* __restrict src, std::uint32_t* __restrict out, int n)
{
    int x = 0;
    for (; x + 2 <= n; x += 2) { // two pixels a word
        std::uint64_t pair;
        std::memcpy(&pair, src + 4 * x, 8);
        pair &= 0x00FFFFFF00FFFFFFull;
        std::memcpy(out + x, &pair, 8);
    }
    // Handles the last pixel when n is odd.
    for (; x < n; ++x) {
        std::uint32_t px;
        std::memcpy(&px, src + 4 * x, 4);
        out[x] = px & 0xFFFFFFu;
    }
}

// Tells whether the pixels already have the output layout, so that to_xrgb can mask them instead
// of taking channels apart.
bool is_xrgb(const dd_pixel_format& f)
{
    return f.bits == 32 && f.red_mask == 0xFF0000u && f.green_mask == 0xFF00u && f.blue_mask == 0xFFu;
}

// Converts a width x height area of s starting at (sx, sy) into XRGB rows; parts outside s stay as they are.
void to_xrgb(const dd_surface* s, int sx, int sy, int width, int height, std::uint32_t* dst, int dst_pitch)
{
    std::uint32_t lut[256];
    if (s->format.bits == 8)
        palette_lut(s, lut);
    // Built once per call because filling the tables costs more than converting a pixel. The 8-
    // and 24-bit cases do not use them.
    const channel_map red(s->format.red_mask), green(s->format.green_mask), blue(s->format.blue_mask);
    const bool xrgb = is_xrgb(s->format);
    for (int row = 0; row < height; ++row) {
        int y = sy + row;
        if (y < 0 || y >= s->height)
            continue;
        const std::uint8_t* src = s->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
        std::uint32_t* out = dst + static_cast<std::ptrdiff_t>(row) * dst_pitch;
        // Limits the columns to those inside the source. With sx = -10, width 100 and a source 50
        // wide, x0 is 10 and x1 is 60, so output columns 10 to 59 read source columns 0 to 49.
        int x0 = std::max(0, -sx), x1 = std::min(width, s->width - sx);
        switch (s->format.bits) {
        case 8:
            for (int x = x0; x < x1; ++x)
                out[x] = lut[src[sx + x]];
            break;
        case 16:
            for (int x = x0; x < x1; ++x) {
                // Put together from single bytes, low byte first, matching the order in which
                // store_pixel writes them.
                std::uint32_t px = src[2 * (sx + x)] | static_cast<std::uint32_t>(src[2 * (sx + x) + 1]) << 8;
                out[x] = red(px) << 16 | green(px) << 8 | blue(px);
            }
            break;
        case 24:
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = src + 3 * (sx + x); // blue, green, red
                out[x] = static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
            }
            break;
        default:
            if (xrgb) { // the screen's own layout: only the spare byte goes
                if (x0 < x1)
                    drop_spare_bytes(src + 4 * (sx + x0), out + x0, x1 - x0);
                break;
            }
            for (int x = x0; x < x1; ++x) {
                std::uint32_t px;
                std::memcpy(&px, src + 4 * (sx + x), 4);
                out[x] = red(px) << 16 | green(px) << 8 | blue(px);
            }
            break;
        }
    }
}

// The clipper's window wins over the one given with the cooperative level. Both are checked for
// still being alive, and null means there is nowhere to show the picture.
plat_window* window_of(const dd_surface* primary)
{
    if (primary->clipper && plat_is_window(primary->clipper->window))
        return primary->clipper->window;
    return plat_is_window(primary->owner->window) ? primary->owner->window : nullptr;
}

// Shows the primary surface: in full screen the whole mode scaled, in a window the part under the client area.
int present_primary()
{
    dd_surface* p = g_primary;
    if (!p)
        return DD_ERR_GENERIC;
    if (p->lost)
        return DD_ERR_SURFACELOST;
    plat_window* w = window_of(p);
    // Having no window counts as success: drawing goes on in memory and nothing is shown.
    if (!w)
        return DD_OK;
    shown_key key;
    key.surface = p;
    key.changes = p->changes;
    // Palettes do not affect deeper formats, so the counter is left out of their key and palette
    // changes cause no extra presents.
    key.palette_changes = p->format.bits == 8 ? g_palette_changes : 0;
    key.window = w;
    key.width = p->width;
    key.height = p->height;
    // A windowed primary stands for the whole screen, so moving or resizing the window shows
    // another part of it and must change the key. In full screen the whole surface is shown and
    // these fields stay zero.
    if (!p->back) {
        plat_get_client_rect(w, &key.client);
        key.origin = plat_internal::client_origin(w);
    }
    // Read before the comparison, so a frame touched by something else since the last present no
    // longer matches and is drawn again.
    key.frame_epoch = plat_internal::frame_epoch(w);
    if (key == g_shown) {
        ++g_skipped;
        return DD_OK;
    }
    if (p->back) {
        std::uint32_t* f = plat_internal::frame(w, p->width, p->height, true);
        to_xrgb(p, 0, 0, p->width, p->height, f, p->width);
    } else {
        const plat_rect& c = key.client;
        std::uint32_t* f = plat_internal::frame(w, c.right, c.bottom, false);
        const bool inside = key.origin.x >= 0 && key.origin.y >= 0 && key.origin.x + c.right <= p->width &&
                            key.origin.y + c.bottom <= p->height;
        // to_xrgb leaves pixels beyond the primary untouched, so old contents would show there.
        // The fill is skipped when the client area lies wholly within the surface and every pixel
        // gets written.
        if (!inside) // what lies off the screen shows black
            std::fill(f, f + static_cast<size_t>(c.right) * static_cast<size_t>(c.bottom), 0u);
        to_xrgb(p, key.origin.x, key.origin.y, c.right, c.bottom, f, c.right);
    }
    plat_internal::present(w);
    ++g_presents;
    // Presenting may itself move the epoch. Storing the earlier value could make the next,
    // unchanged present look different.
    key.frame_epoch = plat_internal::frame_epoch(w); // the frame as this present left it
    g_shown = key;
    return DD_OK;
}

// Marks the flip pair as lost together; dd_surface_restore likewise brings both back together.
void lose(dd_surface* primary)
{
    primary->lost = true;
    if (primary->back)
        primary->back->lost = true;
}

// Registered by dd_create. Losing focus costs a full-screen primary its surfaces, while a windowed
// primary keeps its own. Gaining focus does nothing here: the program has to call
// dd_surface_restore.
void on_focus(plat_window* window, bool focused)
{
    if (!focused && is_fullscreen_primary(g_primary) && window_of(g_primary) == window)
        lose(g_primary);
}

// Requires a non-empty rectangle lying fully inside the surface; right and bottom are exclusive,
// so right may equal the width.
bool valid_rect(const plat_rect& r, const dd_surface* s)
{
    return r.left >= 0 && r.top >= 0 && r.right <= s->width && r.bottom <= s->height && r.left < r.right &&
           r.top < r.bottom;
}

// Stores a pixel; true when that changed it.
bool store_pixel(std::uint8_t* p, int bytes, std::uint32_t v)
{
    bool changed = false;
    for (int i = 0; i < bytes; ++i) {
        const auto b = static_cast<std::uint8_t>(v >> (8 * i));
        changed = changed || p[i] != b;
        p[i] = b;
    }
    return changed;
}

// Copies n bytes; true when that changed the destination. Once a change is known (changed_before) nothing
// is compared any more.
bool copy_bytes(std::uint8_t* to, const std::uint8_t* from, size_t n, bool changed_before = false)
{
    if (!changed_before && std::memcmp(to, from, n) == 0)
        return false;
    std::memcpy(to, from, n);
    return true;
}

// Masks are ignored at 8 bits, where the pixels are palette indices. Blits copy raw bytes, so
// formats that differ here cannot be mixed.
bool same_format(const dd_pixel_format& a, const dd_pixel_format& b)
{
    return a.bits == b.bits &&
           (a.bits == 8 || (a.red_mask == b.red_mask && a.green_mask == b.green_mask && a.blue_mask == b.blue_mask));
}

// Expects a non-null surface: null would compare equal while no primary exists.
bool refers_to_primary(const dd_surface* s) { return s == g_primary; }

} // namespace

int dd_create(dd_object** out)
{
    if (!out)
        return DD_ERR_INVALIDPARAMS;
    *out = nullptr;
    if (!plat_internal::video_start())
        return DD_ERR_GENERIC;
    plat_internal::set_focus_listener(on_focus);
    current_mode();
    *out = new dd_object;
    return DD_OK;
}

// Returns the new count, or 0 for null, as the other add-ref functions do.
int dd_add_ref(dd_object* dd) { return dd ? ++dd->refs : 0; }

// Pointers to surfaces, palettes and clippers of this object are invalid once its count reaches 0,
// even if callers still hold references.
int dd_release(dd_object* dd)
{
    if (!dd)
        return 0;
    if (--dd->refs > 0)
        return dd->refs;
    // Everything made from the object goes with it, whatever its own references.
    for (dd_surface* s : dd->surfaces) {
        if (g_primary == s)
            g_primary = nullptr;
        delete s;
    }
    for (dd_palette* p : dd->palettes)
        delete p;
    for (dd_clipper* c : dd->clippers)
        delete c;
    delete dd;
    return 0;
}

int dd_set_cooperative_level(dd_object* dd, plat_window* window, unsigned flags)
{
    if (!dd)
        return DD_ERR_INVALIDPARAMS;
    // Without the exclusive flag a null window is accepted; the primary then needs a clipper with
    // a window to be seen.
    if ((flags & DD_SCL_EXCLUSIVE) && !plat_is_window(window))
        return DD_ERR_INVALIDPARAMS;
    dd->window = window;
    dd->level = flags;
    return DD_OK;
}

// Reports that surfaces live in system memory and offers no capabilities in the first field.
int dd_get_caps(dd_object* dd, dd_caps* caps)
{
    if (!dd || !caps)
        return DD_ERR_INVALIDPARAMS;
    caps->caps = 0;
    caps->surface_caps = DD_CAPS_BACKBUFFER | DD_CAPS_COMPLEX | DD_CAPS_FLIP | DD_CAPS_FRONTBUFFER |
                         DD_CAPS_OFFSCREENPLAIN | DD_CAPS_PALETTE | DD_CAPS_PRIMARYSURFACE | DD_CAPS_SYSTEMMEMORY;
    return DD_OK;
}

int dd_enum_display_modes(dd_object* dd, unsigned flags, dd_enum_modes_callback callback, void* context)
{
    if (!dd || !callback)
        return DD_ERR_INVALIDPARAMS;
    for (const mode& m : mode_list(flags & DD_EDM_REFRESHRATES)) {
        dd_surface_desc d{};
        d.flags = DD_SD_WIDTH | DD_SD_HEIGHT | DD_SD_PITCH | DD_SD_PIXELFORMAT | DD_SD_REFRESHRATE;
        d.width = m.width;
        d.height = m.height;
        d.pitch = pitch_of(m.width, m.bits);
        d.refresh_rate = m.refresh;
        d.format = format_of(m.bits);
        // Lets the callback stop the enumeration; that still counts as success.
        if (callback(&d, context) == DD_ENUMRET_CANCEL)
            break;
    }
    return DD_OK;
}

int dd_get_display_mode(dd_object* dd, dd_surface_desc* desc)
{
    if (!dd || !desc)
        return DD_ERR_INVALIDPARAMS;
    const mode& m = current_mode();
    std::memset(desc, 0, sizeof *desc);
    desc->flags = DD_SD_WIDTH | DD_SD_HEIGHT | DD_SD_PITCH | DD_SD_PIXELFORMAT | DD_SD_REFRESHRATE;
    desc->width = m.width;
    desc->height = m.height;
    desc->pitch = pitch_of(m.width, m.bits);
    desc->refresh_rate = m.refresh;
    desc->format = format_of(m.bits);
    return DD_OK;
}

// Accepts only sizes and depths that mode_list offers, and needs the exclusive level. The refresh
// rate is stored without being checked against the list.
int dd_set_display_mode(dd_object* dd, int width, int height, int bits, int refresh_rate, unsigned)
{
    if (!dd)
        return DD_ERR_INVALIDPARAMS;
    if (!(dd->level & DD_SCL_EXCLUSIVE))
        return DD_ERR_NOEXCLUSIVEMODE;
    bool offered = false;
    for (const mode& m : mode_list(false))
        offered |= m.width == width && m.height == height && m.bits == bits;
    if (!offered)
        return DD_ERR_INVALIDMODE;
    mode& cur = current_mode();
    // Worked out before the assignment, because cur refers to g_mode itself. A new refresh rate
    // alone neither loses the primary nor notifies the windows.
    bool changed = cur.width != width || cur.height != height || cur.bits != bits;
    cur = {width, height, bits, refresh_rate};
    if (changed) {
        if (g_primary) // the old screen's surfaces do not survive a new mode
            lose(g_primary);
        for (plat_window* w : plat_internal::windows())
            plat_post_message(w, PLAT_WM_DISPLAYCHANGE, static_cast<plat_wparam>(bits),
                              plat_make_lparam(width, height));
    }
    return DD_OK;
}

// Goes through dd_set_display_mode, so it also needs the exclusive level. The desktop's size is
// always in the list and its depth is 32, so the mode itself is accepted.
int dd_restore_display_mode(dd_object* dd)
{
    if (!dd)
        return DD_ERR_INVALIDPARAMS;
    mode d = desktop_mode();
    return dd_set_display_mode(dd, d.width, d.height, d.bits, d.refresh, 0);
}

// Only checks the object; there is no separate surface to switch to.
int dd_flip_to_gdi_surface(dd_object* dd) { return dd ? DD_OK : DD_ERR_INVALIDPARAMS; }

// Makes either the primary, whose size and format come from the current mode whatever the
// description asks, or an off-screen surface of the requested size.
int dd_create_surface(dd_object* dd, const dd_surface_desc* desc, dd_surface** out)
{
    if (!out)
        return DD_ERR_INVALIDPARAMS;
    *out = nullptr;
    if (!dd || !desc || !(desc->flags & DD_SD_CAPS))
        return DD_ERR_INVALIDPARAMS;
    const mode& m = current_mode();
    if (desc->caps & DD_CAPS_PRIMARYSURFACE) {
        if (g_primary)
            return DD_ERR_PRIMARYSURFACEALREADYEXISTS;
        // A level of 0 means that dd_set_cooperative_level has not set any flags yet.
        if (!dd->level)
            return DD_ERR_NOEXCLUSIVEMODE;
        // Both the flip capability and a back buffer count are needed for a chain. A count other
        // than 1 is an invalid parameter, and a missing exclusive or full-screen flag reports the
        // mode error.
        bool chain = (desc->caps & DD_CAPS_FLIP) && (desc->flags & DD_SD_BACKBUFFERCOUNT);
        if (chain &&
            (desc->back_buffer_count != 1 || !(dd->level & DD_SCL_EXCLUSIVE) || !(dd->level & DD_SCL_FULLSCREEN)))
            return chain && desc->back_buffer_count != 1 ? DD_ERR_INVALIDPARAMS : DD_ERR_NOEXCLUSIVEMODE;
        dd_surface* p = make_surface(dd, m.width, m.height, format_of(m.bits),
                                     desc->caps | DD_CAPS_FRONTBUFFER | DD_CAPS_VIDEOMEMORY);
        if (chain) {
            dd_surface* b = make_surface(dd, m.width, m.height, format_of(m.bits),
                                         DD_CAPS_BACKBUFFER | DD_CAPS_FLIP | DD_CAPS_COMPLEX | DD_CAPS_VIDEOMEMORY);
            // The back buffer's first reference belongs to the primary and is given up in
            // destroy_surface.
            p->back = b;
            b->front = p;
        }
        g_primary = p;
        // A primary without a chain passes false here, so creating one asks for a windowed
        // display.
        plat_internal::set_fullscreen(dd->window, chain);
        *out = p;
        return DD_OK;
    }
    // The limit of 16384 keeps the sizes manageable: 16384 pixels of 4 bytes make a pitch of
    // 65536, and 16384 such rows take 1 GiB.
    if (!(desc->flags & DD_SD_WIDTH) || !(desc->flags & DD_SD_HEIGHT) || desc->width <= 0 || desc->height <= 0 ||
        desc->width > 16384 || desc->height > 16384)
        return DD_ERR_INVALIDPARAMS;
    // Without a format in the description the surface matches the screen's mode, so it can be
    // blitted to the primary directly.
    dd_pixel_format f = format_of(m.bits);
    if (desc->flags & DD_SD_PIXELFORMAT) {
        f = desc->format;
        if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32)
            return DD_ERR_INVALIDPIXELFORMAT;
        // Replaces the caller's 8-bit description with the standard one, so its masks are zero.
        // Deeper formats keep the masks they came with.
        if (f.bits == 8)
            f = format_of(8);
    }
    *out = make_surface(dd, desc->width, desc->height, f, desc->caps | DD_CAPS_OFFSCREENPLAIN);
    return DD_OK;
}

int dd_create_palette(dd_object* dd, unsigned, const dd_color entries[256], dd_palette** out)
{
    if (!out)
        return DD_ERR_INVALIDPARAMS;
    *out = nullptr;
    if (!dd || !entries)
        return DD_ERR_INVALIDPARAMS;
    auto* p = new dd_palette;
    p->owner = dd;
    // Entries are copied, so later changes to the caller's array have no effect;
    // dd_palette_set_entries is the way to change them.
    std::memcpy(p->entries, entries, sizeof p->entries);
    dd->palettes.push_back(p);
    *out = p;
    return DD_OK;
}

int dd_create_clipper(dd_object* dd, unsigned, dd_clipper** out)
{
    if (!out)
        return DD_ERR_INVALIDPARAMS;
    *out = nullptr;
    if (!dd)
        return DD_ERR_INVALIDPARAMS;
    auto* c = new dd_clipper;
    c->owner = dd;
    dd->clippers.push_back(c);
    *out = c;
    return DD_OK;
}

int dd_surface_add_ref(dd_surface* s) { return s ? ++s->refs : 0; }

int dd_surface_release(dd_surface* s)
{
    if (!s)
        return 0;
    if (--s->refs > 0)
        return s->refs;
    destroy_surface(s);
    return 0;
}

// The back buffer gains a reference for the caller, who has to release it. This comes on top of
// the one the primary holds.
int dd_surface_get_attached(dd_surface* s, unsigned caps, dd_surface** out)
{
    if (!out)
        return DD_ERR_INVALIDPARAMS;
    *out = nullptr;
    if (!s || !(caps & DD_CAPS_BACKBUFFER))
        return DD_ERR_INVALIDPARAMS;
    if (!s->back)
        return DD_ERR_NOTFOUND;
    dd_surface_add_ref(s->back);
    *out = s->back;
    return DD_OK;
}

int dd_surface_get_desc(dd_surface* s, dd_surface_desc* desc)
{
    if (!s || !desc)
        return DD_ERR_INVALIDPARAMS;
    fill_desc(s, desc);
    return DD_OK;
}

// Hands out a pointer straight into the pixel memory. Changes to a locked primary are not
// presented by the lock itself, but by the matching unlock.
int dd_surface_lock(dd_surface* s, const plat_rect* rect, dd_surface_desc* desc, unsigned)
{
    if (!s || !desc)
        return DD_ERR_INVALIDPARAMS;
    if (s->lost)
        return DD_ERR_SURFACELOST;
    if (rect && !valid_rect(*rect, s))
        return DD_ERR_INVALIDRECT;
    fill_desc(s, desc);
    std::uint8_t* p = s->pixels.data();
    // Points at the rectangle's first pixel, while the reported pitch and size remain those of the
    // whole surface. At 16 bits with a pitch of 1280, left 10 and top 2 give 2 * 1280 + 10 * 2 =
    // 2580 bytes.
    if (rect)
        p += static_cast<size_t>(rect->top) * static_cast<size_t>(s->pitch) +
             static_cast<size_t>(rect->left) * static_cast<size_t>(s->format.bits / 8);
    desc->pixels = p;
    ++s->locks;
    return DD_OK;
}

int dd_surface_unlock(dd_surface* s, void*)
{
    if (!s)
        return DD_ERR_INVALIDPARAMS;
    if (s->locks == 0)
        return DD_ERR_NOTLOCKED;
    --s->locks;
    ++s->changes; // a lock may have written anything
    if (refers_to_primary(s))
        present_primary();
    return DD_OK;
}

// Either fills a rectangle with one colour or copies from a surface of the same format, stretching
// where the sizes differ. A clipper on the destination trims what sticks out; without one such a
// rectangle is an error.
int dd_surface_blt(dd_surface* dst, const plat_rect* dst_rect, dd_surface* src, const plat_rect* src_rect,
                   unsigned flags, const dd_blt_fx* fx)
{
    if (!dst)
        return DD_ERR_INVALIDPARAMS;
    if (dst->lost || (src && src->lost))
        return DD_ERR_SURFACELOST;
    plat_rect d = dst_rect ? *dst_rect : plat_rect{0, 0, dst->width, dst->height};
    const int bytes = dst->format.bits / 8;
    bool changed = false;
    if (flags & DD_BLT_COLORFILL) {
        if (!fx)
            return DD_ERR_INVALIDPARAMS;
        if (dst->clipper)
            d = {std::max(0, d.left), std::max(0, d.top), std::min(dst->width, d.right),
                 std::min(dst->height, d.bottom)};
        // With a clipper, a fill that ends up with nothing visible is a success; without one, an
        // empty rectangle is refused.
        if (d.left >= d.right || d.top >= d.bottom)
            return dst->clipper ? DD_OK : DD_ERR_INVALIDRECT;
        if (!valid_rect(d, dst))
            return DD_ERR_INVALIDRECT;
        for (int y = d.top; y < d.bottom; ++y) {
            std::uint8_t* row = dst->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(dst->pitch);
            for (int x = d.left; x < d.right; ++x)
                changed |=
                    store_pixel(row + static_cast<size_t>(x) * static_cast<size_t>(bytes), bytes, fx->fill_color);
        }
    } else {
        if (!src)
            return DD_ERR_INVALIDPARAMS;
        if (!same_format(dst->format, src->format))
            return DD_ERR_INVALIDPIXELFORMAT;
        plat_rect s = src_rect ? *src_rect : plat_rect{0, 0, src->width, src->height};
        if (!valid_rect(s, src) || d.left >= d.right || d.top >= d.bottom)
            return DD_ERR_INVALIDRECT;
        const int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
        // Only the visible part is trimmed. The original rectangle d stays as it was, since source
        // positions are measured from it and clipping must not alter the scale.
        plat_rect shown = d;
        if (dst->clipper) // the clipper cuts what falls off the surface
            shown = {std::max(0, d.left), std::max(0, d.top), std::min(dst->width, d.right),
                     std::min(dst->height, d.bottom)};
        else if (!valid_rect(d, dst))
            return DD_ERR_INVALIDRECT;
        if (shown.left < shown.right && shown.top < shown.bottom) {
            // A copy of the source first, so that a blit within one surface reads what was there before.
            std::vector<std::uint8_t> from;
            const std::uint8_t* base = src->pixels.data();
            if (src == dst) {
                from = src->pixels;
                base = from.data();
            }
            for (int y = shown.top; y < shown.bottom; ++y) {
                // Picks the source row by proportion, rounding down. With d.top = -10, a height of
                // 100 and a source height of 50, row 0 reads source row 10 * 50 / 100 = 5. The
                // wider type keeps the product from overflowing.
                int sy = s.top + static_cast<int>(static_cast<long long>(y - d.top) * sh / dh);
                const std::uint8_t* srow = base + static_cast<size_t>(sy) * static_cast<size_t>(src->pitch);
                std::uint8_t* drow = dst->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(dst->pitch);
                // Equal widths allow whole rows to be copied even when the height is stretched. A
                // destination starting at -8 and shown from 0 begins 8 pixels into the source row.
                if (dw == sw) {
                    changed = copy_bytes(
                        drow + static_cast<size_t>(shown.left) * static_cast<size_t>(bytes),
                        srow + static_cast<size_t>(s.left + shown.left - d.left) * static_cast<size_t>(bytes),
                        static_cast<size_t>(shown.right - shown.left) * static_cast<size_t>(bytes), changed);
                } else {
                    for (int x = shown.left; x < shown.right; ++x) {
                        int sx = s.left + static_cast<int>(static_cast<long long>(x - d.left) * sw / dw);
                        changed |= copy_bytes(drow + static_cast<size_t>(x) * static_cast<size_t>(bytes),
                                              srow + static_cast<size_t>(sx) * static_cast<size_t>(bytes),
                                              static_cast<size_t>(bytes));
                    }
                }
            }
        }
    }
    // One step per blit is enough, as the key only tests for a difference. If nothing changed, the
    // present below is normally skipped.
    if (changed)
        ++dst->changes;
    if (refers_to_primary(dst))
        present_primary();
    return DD_OK;
}

// Swaps the pixel storage without copying, so afterwards the back buffer holds the previous front
// image. This relies on both surfaces having the same size and format, which creation and restore
// ensure. The override surface and the flags are ignored.
int dd_surface_flip(dd_surface* s, dd_surface*, unsigned)
{
    if (!s || !s->back)
        return DD_ERR_INVALIDPARAMS;
    if (s->lost || s->back->lost)
        return DD_ERR_SURFACELOST;
    std::swap(s->pixels, s->back->pixels);
    ++s->changes;
    ++s->back->changes;
    if (refers_to_primary(s))
        present_primary();
    return DD_OK;
}

int dd_surface_is_lost(dd_surface* s)
{
    if (!s)
        return DD_ERR_INVALIDPARAMS;
    return s->lost ? DD_ERR_SURFACELOST : DD_OK;
}

int dd_surface_restore(dd_surface* s)
{
    if (!s)
        return DD_ERR_INVALIDPARAMS;
    // A back buffer leads to its primary, so restoring either one restores the pair.
    dd_surface* head = s->front ? s->front : s;
    if (!head->lost && !(head->back && head->back->lost))
        return DD_OK;
    // A full-screen primary can return only while its window is active and not minimised; until
    // then callers get DD_ERR_WRONGMODE and can try again.
    if (head == g_primary && head->back) {
        plat_window* w = window_of(head);
        if (!w || plat_get_active_window() != w || plat_is_iconic(w))
            return DD_ERR_WRONGMODE;
    }
    if (head == g_primary) {
        // A surface of an older mode comes back in the current one.
        const mode& m = current_mode();
        for (dd_surface* x : {head, head->back}) {
            if (!x)
                continue;
            x->width = m.width;
            x->height = m.height;
            x->format = format_of(m.bits);
            x->pitch = pitch_of(m.width, m.bits);
        }
    }
    // The old picture is not kept: both surfaces come back filled with zeros and have to be
    // redrawn. Raising the counters makes the next present differ from the last one shown, and
    // nothing is presented here.
    for (dd_surface* x : {head, head->back}) {
        if (!x)
            continue;
        x->pixels.assign(static_cast<size_t>(x->pitch) * static_cast<size_t>(x->height), 0);
        x->lost = false;
        ++x->changes;
    }
    return DD_OK;
}

int dd_surface_set_palette(dd_surface* s, dd_palette* palette)
{
    if (!s)
        return DD_ERR_INVALIDPARAMS;
    // The new reference is taken before the old one is dropped. Setting the palette already
    // attached, when the surface holds its last reference, would otherwise delete it. Null
    // detaches.
    if (palette)
        dd_palette_add_ref(palette);
    if (s->palette)
        dd_palette_release(s->palette);
    s->palette = palette;
    ++g_palette_changes;
    if (refers_to_primary(s) && s->format.bits == 8)
        present_primary();
    return DD_OK;
}

// On success the caller receives a reference and must release it. Without a palette the output is
// null and an error is returned.
int dd_surface_get_palette(dd_surface* s, dd_palette** out)
{
    if (!s || !out)
        return DD_ERR_INVALIDPARAMS;
    *out = s->palette;
    if (!s->palette)
        return DD_ERR_NOPALETTEATTACHED;
    dd_palette_add_ref(s->palette);
    return DD_OK;
}

int dd_surface_set_clipper(dd_surface* s, dd_clipper* clipper)
{
    if (!s)
        return DD_ERR_INVALIDPARAMS;
    // Adds before releasing, for the same reason as in dd_surface_set_palette.
    if (clipper)
        dd_clipper_add_ref(clipper);
    if (s->clipper)
        dd_clipper_release(s->clipper);
    s->clipper = clipper;
    return DD_OK;
}

int dd_palette_add_ref(dd_palette* p) { return p ? ++p->refs : 0; }

// A surface holds a reference to its palette, so releasing the creator's own reference leaves an
// attached palette alive.
int dd_palette_release(dd_palette* p)
{
    if (!p)
        return 0;
    if (--p->refs > 0)
        return p->refs;
    auto& list = p->owner->palettes;
    list.erase(std::remove(list.begin(), list.end(), p), list.end());
    delete p;
    return 0;
}

int dd_palette_set_entries(dd_palette* p, unsigned, int first, int count, const dd_color* entries)
{
    // The range must end within the 256 entries: first 250 with count 6 fits, while count 7 is
    // refused.
    if (!p || !entries || first < 0 || count < 0 || first + count > 256)
        return DD_ERR_INVALIDPARAMS;
    // Compared before the copy overwrites the old entries. Writing the same colours again leaves
    // the counter alone, so the present that follows can be skipped.
    if (std::memcmp(p->entries + first, entries, sizeof(dd_color) * static_cast<size_t>(count)) != 0)
        ++g_palette_changes;
    std::memcpy(p->entries + first, entries, sizeof(dd_color) * static_cast<size_t>(count));
    if (g_primary && g_primary->palette == p && g_primary->format.bits == 8 && !g_primary->lost)
        present_primary(); // an 8-bit screen shows a new colour at once
    return DD_OK;
}

int dd_palette_get_entries(dd_palette* p, unsigned, int first, int count, dd_color* entries)
{
    if (!p || !entries || first < 0 || count < 0 || first + count > 256)
        return DD_ERR_INVALIDPARAMS;
    std::memcpy(entries, p->entries + first, sizeof(dd_color) * static_cast<size_t>(count));
    return DD_OK;
}

int dd_clipper_add_ref(dd_clipper* c) { return c ? ++c->refs : 0; }

int dd_clipper_release(dd_clipper* c)
{
    if (!c)
        return 0;
    if (--c->refs > 0)
        return c->refs;
    auto& list = c->owner->clippers;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    delete c;
    return 0;
}

int dd_clipper_set_window(dd_clipper* c, unsigned, plat_window* window)
{
    // Needs a live window, so null cannot be used to detach one.
    if (!c || !plat_is_window(window))
        return DD_ERR_INVALIDPARAMS;
    c->window = window;
    return DD_OK;
}

// Returns DD_ERR_GENERIC without a primary and DD_ERR_SURFACELOST while it is lost. An unchanged
// picture that is skipped still returns DD_OK.
int dd_present_primary() { return present_primary(); }

// Either pointer may be null when that count is not wanted.
void dd_test_present_counts(int* shown, int* skipped)
{
    if (shown)
        *shown = g_presents;
    if (skipped)
        *skipped = g_skipped;
}

// Loses a windowed primary as well, which on_focus does not do.
void dd_test_lose_surfaces()
{
    if (g_primary)
        lose(g_primary);
}
