// Display surfaces: setting a mode, the pixel routines per depth, presenting, redrawing and sizing the view.
#include "kx_dsp.h"

#include "kx_dsp_internal.h"
#include "kx_mem.h"
#include "msgbox.h"
#include "win_queue.h"
#include "win_timer.h"
#include "win_window.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Several pixels are packed into one integer with the first pixel in the low bits, then copied to
// memory as bytes. With the other byte order the pixels of each group would land reversed.
static_assert(std::endian::native == std::endian::little, "the pixel routines store little-endian words");

namespace {

constexpr int kRetries = 16; // the layer never answers "still drawing"; a bound keeps a bad answer from hanging us

kx_dsp_state& S() { return kx_dsp_g; }

// The configuration's variables are optional; a null pointer means the game doesn't want to be
// told.
void set_var(std::int32_t* variable, std::int32_t value)
{
    if (variable)
        *variable = value;
}

// The part of a bitmap placed at its position that falls on the locked surface.
struct span {
    const std::uint8_t* src;
    std::uint8_t* dst;
    // Width and height count pixels, the pitches below count bytes. A source pixel is one byte, a
    // destination pixel one to four.
    int width, height;
    std::ptrdiff_t src_pitch, dst_pitch;
};

// Works out the visible part and answers false when there is nothing to copy, in which case the
// span is left unset. For a 20 pixel wide bitmap at x = -5 on a surface 12 wide, x0 is 5 and x1 is
// min(20, 12 + 5) = 17: 12 pixels are copied, from source column 5 to surface column 0.
bool clip(const dd_surface_desc* desc, const kx_bitmap* b, int bytes, span* out)
{
    if (!desc || !desc->pixels || !b || !b->pixels || b->buffer_width <= 0 || b->buffer_height <= 0)
        return false;
    // The callers keep the picture inside; cutting here only guards the surface's memory.
    const int x0 = std::max(0, -static_cast<int>(b->x)), y0 = std::max(0, -static_cast<int>(b->y));
    const int x1 = std::min<int>(b->buffer_width, desc->width - b->x);
    const int y1 = std::min<int>(b->buffer_height, desc->height - b->y);
    if (x0 >= x1 || y0 >= y1)
        return false;
    out->src_pitch = b->buffer_width;
    out->dst_pitch = desc->pitch;
    out->src = b->pixels + y0 * out->src_pitch + x0;
    out->dst = static_cast<std::uint8_t*>(desc->pixels) + (b->y + y0) * out->dst_pitch +
               static_cast<std::ptrdiff_t>(b->x + x0) * bytes;
    out->width = x1 - x0;
    out->height = y1 - y0;
    return true;
}

// --- 8 bits per pixel: rows copied, the palette is the screen's ---

void copy8(const dd_surface_desc* desc, const kx_bitmap* b)
{
    span s;
    if (!clip(desc, b, 1, &s))
        return;
    for (int row = 0; row < s.height; ++row)
        std::memcpy(s.dst + row * s.dst_pitch, s.src + row * s.src_pitch, static_cast<std::size_t>(s.width));
}

// The palette is 256 packed triples of red, green and blue, 768 bytes in all.
void entries_of(const std::uint8_t* palette, dd_color out[256])
{
    for (int i = 0; i < 256; ++i)
        out[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], DD_PC_NOCOLLAPSE};
}

// The first call after a mode set creates the palette and attaches it to the primary surface;
// later calls just replace its entries. kx_dsp_release clears dd_pal, so a new primary gets a new
// palette. The pixels hold indexes, so a change shows without copying the view again.
void set_palette8(const std::uint8_t* palette)
{
    kx_dsp_state& st = S();
    if (!st.dd || !st.primary)
        return;
    dd_color entries[256];
    entries_of(palette, entries);
    if (!st.dd_pal) {
        if (dd_create_palette(st.dd, DD_PCAPS_8BIT | DD_PCAPS_ALLOW256, entries, &st.dd_pal) == DD_OK)
            dd_surface_set_palette(st.primary, st.dd_pal);
    } else {
        dd_palette_set_entries(st.dd_pal, 0, 0, 256, entries);
    }
}

void set_entry8(int index, int red, int green, int blue)
{
    if (!S().dd_pal)
        return;
    const dd_color c{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue),
                     DD_PC_NOCOLLAPSE};
    dd_palette_set_entries(S().dd_pal, 0, index, 1, &c);
}

// --- 16, 24 and 32 bits per pixel: one table lookup per pixel ---

std::uint32_t rgb32(int red, int green, int blue)
{
    // Gives 0x00RRGGBB, so 255, 128, 0 becomes 0xFF8000. The top byte has to stay zero: row24 ORs
    // neighbouring pixels together and a stray bit there would colour the next pixel.
    return static_cast<std::uint32_t>(red & 0xFF) << 16 | static_cast<std::uint32_t>(green & 0xFF) << 8 |
           static_cast<std::uint32_t>(blue & 0xFF);
}

// Rows of four pixels are gathered into whole words and stored together; the pointers never overlap.
// Left to the scalar unit: vectorised, the 256-entry lookups are slower by half.
#if defined(__GNUC__) && !defined(__clang__)
#define KX_SCALAR_LOOP __attribute__((optimize("no-tree-vectorize")))
#else
#define KX_SCALAR_LOOP
#endif

// memcpy because the target need not be aligned to 8 bytes; row24, for one, advances by 12.
void store64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

// Converts n palette indexes through the 256-entry table t. With n = 10, eight pixels go out in
// two words and the last two singly, so nothing is written past the row's end.
KX_SCALAR_LOOP void row16(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int n,
                          const std::uint16_t* __restrict t)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        store64(out + 2 * i, static_cast<std::uint64_t>(t[in[i]]) | static_cast<std::uint64_t>(t[in[i + 1]]) << 16 |
                                 static_cast<std::uint64_t>(t[in[i + 2]]) << 32 |
                                 static_cast<std::uint64_t>(t[in[i + 3]]) << 48);
    for (; i < n; ++i)
        std::memcpy(out + 2 * i, &t[in[i]], 2);
}

// Four pixels make twelve bytes: blue, green, red of each, one after the other.
KX_SCALAR_LOOP void row24(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int n,
                          const std::uint32_t* __restrict t)
{
    int i = 0;
    for (; i + 4 <= n; i += 4, out += 12) {
        const std::uint64_t p0 = t[in[i]], p1 = t[in[i + 1]], p2 = t[in[i + 2]], p3 = t[in[i + 3]];
        // Bytes 0 to 2 are p0, 3 to 5 are p1, and 6 and 7 the blue and green of p2; its red is
        // shifted out at the top and follows in the next store.
        store64(out, p0 | p1 << 24 | p2 << 48);
        // Byte 8 is the red of p2, bytes 9 to 11 are p3. Four bytes are stored and not eight, so
        // that the group ends exactly at 12.
        const std::uint32_t high = static_cast<std::uint32_t>(p2 >> 16 | p3 << 8);
        std::memcpy(out + 8, &high, 4);
    }
    // The last one to three pixels go byte by byte: a four-byte store would touch a byte beyond
    // the row.
    for (; i < n; ++i, out += 3) {
        const std::uint32_t p = t[in[i]];
        out[0] = static_cast<std::uint8_t>(p);
        out[1] = static_cast<std::uint8_t>(p >> 8);
        out[2] = static_cast<std::uint8_t>(p >> 16);
    }
}

KX_SCALAR_LOOP void row32(const std::uint8_t* __restrict in, std::uint8_t* __restrict out, int n,
                          const std::uint32_t* __restrict t)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        // Two pixels to a word, the left one in the low half.
        store64(out + 4 * i, t[in[i]] | static_cast<std::uint64_t>(t[in[i + 1]]) << 32);
        store64(out + 4 * i + 8, t[in[i + 2]] | static_cast<std::uint64_t>(t[in[i + 3]]) << 32);
    }
    for (; i < n; ++i)
        std::memcpy(out + 4 * i, &t[in[i]], 4);
}

// The depths above 8 bits look colours up while copying. The table must therefore be filled before
// the copy, and a changed palette shows only once the view is copied again.
void copy16(const dd_surface_desc* desc, const kx_bitmap* b)
{
    span s;
    if (!clip(desc, b, 2, &s))
        return;
    for (int row = 0; row < s.height; ++row)
        row16(s.src + row * s.src_pitch, s.dst + row * s.dst_pitch, s.width, S().table16);
}

void copy24(const dd_surface_desc* desc, const kx_bitmap* b)
{
    span s;
    if (!clip(desc, b, 3, &s))
        return;
    for (int row = 0; row < s.height; ++row)
        row24(s.src + row * s.src_pitch, s.dst + row * s.dst_pitch, s.width, S().table32);
}

void copy32(const dd_surface_desc* desc, const kx_bitmap* b)
{
    span s;
    if (!clip(desc, b, 4, &s))
        return;
    for (int row = 0; row < s.height; ++row)
        row32(s.src + row * s.src_pitch, s.dst + row * s.dst_pitch, s.width, S().table32);
}

// Serves both 24 and 32 bits, whose copy routines share table32.
void set_palette32(const std::uint8_t* palette)
{
    for (int i = 0; i < 256; ++i)
        S().table32[i] = rgb32(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
}

void set_entry32(int index, int red, int green, int blue)
{
    if (index >= 0 && index < 256)
        S().table32[index] = rgb32(red, green, blue);
}

// Depends on the channel layout that kx_pix_select stores. Entries made for one layout are wrong
// for another, so after a mode set with other masks the palette has to be set again; kx_dsp_redraw
// does that before it copies.
void set_palette16(const std::uint8_t* palette)
{
    for (int i = 0; i < 256; ++i)
        S().table16[i] = kx_pix_rgb16(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
}

void set_entry16(int index, int red, int green, int blue)
{
    if (index >= 0 && index < 256)
        S().table16[index] = kx_pix_rgb16(red, green, blue);
}

// Pixels outside the surface are dropped, so callers such as kx_dsp_draw_masked may pass positions
// that hang over the edge.
template <int Bytes> void put_pixel(const dd_surface_desc* desc, int x, int y, std::uint8_t index)
{
    if (!desc || !desc->pixels || x < 0 || y < 0 || x >= desc->width || y >= desc->height)
        return;
    std::uint8_t* p =
        static_cast<std::uint8_t*>(desc->pixels) + static_cast<std::ptrdiff_t>(y) * desc->pitch + x * Bytes;
    if constexpr (Bytes == 1) {
        *p = index;
    } else if constexpr (Bytes == 2) {
        std::memcpy(p, &S().table16[index], 2);
    } else {
        std::memcpy(p, &S().table32[index], Bytes); // low byte first: blue, green, red (and the spare byte)
    }
}

// The value fills every byte, padding at the row ends included. It is a palette index at 8 bits
// only; at 16 bits a value of 0x12 makes pixels of 0x1212.
void clear_surface(const dd_surface_desc* desc, std::uint8_t value)
{
    if (desc && desc->pixels && desc->pitch > 0 && desc->height > 0)
        std::memset(desc->pixels, value,
                    static_cast<std::size_t>(desc->pitch) * static_cast<std::size_t>(desc->height));
}

// Channel width and shift of a 16-bit mask: the kept top bits of a component land on the mask.
void channel_layout(std::uint32_t mask, std::uint8_t* bits, std::int16_t* shift)
{
    // For the mask 0x07E0 the count is 6, the highest bit 10 and the lowest 5, so the shift is 5 +
    // 6 - 8 = 3. For 0x001F it is 0 + 5 - 8 = -3, a shift to the right. An empty mask gives 0
    // bits, and kx_pix_rgb16 then adds nothing for that channel.
    const int count = std::popcount(mask);
    const int highest = mask ? 31 - std::countl_zero(mask) : 0;
    const int low = mask ? highest + 1 - count : 0; // cleared bits below the highest set bit
    *bits = static_cast<std::uint8_t>(count);
    *shift = static_cast<std::int16_t>(low + count - 8);
}

// --- Presenting ---

int present_windowed()
{
    kx_dsp_state& st = S();
    if (!st.primary || !st.back)
        return 0;
    // The client area's place on the screen, as it is now.
    plat_point origin{0, 0};
    plat_client_to_screen(st.window, &origin);
    plat_get_client_rect(st.window, &st.client_rect);
    st.client_screen = {origin.x, origin.y, origin.x + st.client_rect.right, origin.y + st.client_rect.bottom};
    // Same size as the target, so the back surface is copied from its top left corner without
    // scaling.
    const plat_rect source{0, 0, st.client_rect.right, st.client_rect.bottom};
    dd_blt_fx fx{};
    fx.size = 100;
    // Starting from "still drawing" makes the loop run at least once.
    int result = DD_ERR_WASSTILLDRAWING;
    for (int i = 0; i < kRetries && result == DD_ERR_WASSTILLDRAWING; ++i)
        result = dd_surface_blt(st.primary, &st.client_screen, st.back, &source, DD_BLT_WAIT, &fx);
    if (result == DD_OK)
        return 1;
    // Restoring also redraws the view into the back surface, but the copy is not repeated here;
    // the next present brings it to the screen.
    if (result == DD_ERR_SURFACELOST)
        return kx_dsp_restore_surfaces() == DD_OK ? 1 : 0;
    return 0;
}

int present_flip()
{
    // Answers 1 on every path, so a caller cannot tell a failed flip from a good one.
    kx_dsp_state& st = S();
    if (!st.primary)
        return 1;
    int result = DD_ERR_WASSTILLDRAWING;
    for (int i = 0; i < kRetries && result == DD_ERR_WASSTILLDRAWING; ++i)
        result = dd_surface_flip(st.primary, nullptr, 0);
    if (result == DD_ERR_SURFACELOST)
        kx_dsp_restore_surfaces();
    return 1;
}

int present_fullscreen()
{
    kx_dsp_state& st = S();
    if (!st.primary || !st.back)
        return 0;
    int result = DD_ERR_WASSTILLDRAWING;
    // Copies full_rect alone; the rest of the screen keeps the black that kx_dsp_redraw put into
    // both buffers.
    for (int i = 0; i < kRetries && result == DD_ERR_WASSTILLDRAWING; ++i)
        result = dd_surface_blt(st.primary, &st.full_rect, st.back, &st.full_rect, DD_BLT_WAIT, nullptr);
    if (result == DD_OK)
        return 1;
    // The restore is tried only for a lost surface. If it fails, or the error was another one, the
    // message box comes up.
    if (result == DD_ERR_SURFACELOST && kx_dsp_restore_surfaces() == DD_OK)
        return 1;
    plat_message_box(nullptr, "DDRVAL!=DD_OK", nullptr, PLAT_MB_OK);
    return 0;
}

// The game's copies of the mode and the view.
void publish()
{
    // The view is copied by value, pixel pointer included. After a resize has moved the pixels the
    // game's copy is stale until this runs again.
    kx_dsp_state& st = S();
    if (!st.start)
        return;
    if (st.start->mode)
        if (const kx_video_mode* m = kx_dsp_current_mode())
            *st.start->mode = *m;
    if (st.start->view)
        *st.start->view = st.view;
}

} // namespace

std::uint16_t kx_pix_rgb16(int red, int green, int blue)
{
    const int c[3] = {red & 0xFF, green & 0xFF, blue & 0xFF};
    std::uint32_t pixel = 0;
    for (int k = 0; k < 3; ++k) {
        const int bits = S().bits16[k], shift = S().shift16[k];
        // Keeps the top bits of the component. With 5, 6 and 5 bits, the colour 255, 128, 255
        // gives 0xF8 << 8 = 0xF800, 0x80 << 3 = 0x0400 and 0xF8 >> 3 = 0x001F, together 0xFC1F.
        const std::uint32_t kept = bits >= 8 ? static_cast<std::uint32_t>(c[k]) : c[k] & (0xFFu << (8 - bits)) & 0xFFu;
        pixel += shift >= 0 ? kept << shift : kept >> -shift;
    }
    return static_cast<std::uint16_t>(pixel);
}

// Picks the routines for the surface's depth; the other kx_pix_ functions call through them. An
// unknown depth or a null format empties the set and answers 0, after which those calls do
// nothing.
int kx_pix_select(const dd_pixel_format* format)
{
    kx_pixel_backend& pix = S().pix;
    switch (format ? format->bits : 0) {
    case 8: pix = {copy8, set_palette8, set_entry8, put_pixel<1>, clear_surface}; return 1;
    case 16:
        // The layouts are stored before any palette is set, since set_palette16 builds its table
        // from them.
        channel_layout(format->red_mask, &S().bits16[0], &S().shift16[0]);
        channel_layout(format->green_mask, &S().bits16[1], &S().shift16[1]);
        channel_layout(format->blue_mask, &S().bits16[2], &S().shift16[2]);
        pix = {copy16, set_palette16, set_entry16, put_pixel<2>, clear_surface};
        return 1;
    case 24: pix = {copy24, set_palette32, set_entry32, put_pixel<3>, clear_surface}; return 1;
    case 32: pix = {copy32, set_palette32, set_entry32, put_pixel<4>, clear_surface}; return 1;
    default: pix = {}; return 0;
    }
}

void kx_pix_copy_view(const dd_surface_desc* desc, const kx_bitmap* bitmap)
{
    if (S().pix.copy_view)
        S().pix.copy_view(desc, bitmap);
}

void kx_pix_set_palette(const std::uint8_t* palette)
{
    if (S().pix.set_palette && palette)
        S().pix.set_palette(palette);
}

void kx_pix_set_entry(int index, int red, int green, int blue)
{
    // The one range check the 8-bit routine relies on; set_entry8 passes the index on as it is.
    if (S().pix.set_entry && index >= 0 && index < 256)
        S().pix.set_entry(index, red, green, blue);
}

void kx_pix_put_pixel(const dd_surface_desc* desc, int x, int y, std::uint8_t index)
{
    if (S().pix.put_pixel)
        S().pix.put_pixel(desc, x, y, index);
}

void kx_pix_clear(const dd_surface_desc* desc, std::uint8_t value)
{
    if (S().pix.clear)
        S().pix.clear(desc, value);
}

void kx_pix_set_palette_windowed8(const std::uint8_t* palette)
{
    // The desktop's twenty reserved colours, which a window shares with every other program.
    static const std::uint8_t reserved[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                                 {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                                 {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                                 {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                                 {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    kx_dsp_state& st = S();
    if (!st.dd || !st.primary || !palette)
        return;
    dd_color entries[256];
    entries_of(palette, entries);
    for (int i = 0; i < 10; ++i) {
        // Entries 0 to 9 and 246 to 255 take the reserved colours, so the game's own colours at
        // those indexes are not shown.
        entries[i] = {reserved[i][0], reserved[i][1], reserved[i][2], 0};
        entries[246 + i] = {reserved[10 + i][0], reserved[10 + i][1], reserved[10 + i][2], 0};
    }
    if (!st.dd_pal) {
        if (dd_create_palette(st.dd, DD_PCAPS_8BIT | DD_PCAPS_ALLOW256, entries, &st.dd_pal) == DD_OK)
            dd_surface_set_palette(st.primary, st.dd_pal);
    } else {
        // Entries 10 to 245 are the 236 in between. The reserved ones were written when the
        // palette was created and stay untouched.
        dd_palette_set_entries(st.dd_pal, 0, 10, 236, entries + 10);
    }
}

// Rebuilds everything for the current mode: the old objects go, then come display object, mode,
// surfaces and pixel routines, and last the sizes and the picture. It answers 0 at the first
// failure, with ready still 0; what was made by then stays in the state until the next
// kx_dsp_release.
int kx_dsp_set_mode()
{
    kx_dsp_state& st = S();
    const kx_dsp_config* c = st.config;
    if (!c)
        return 0;
    st.started = st.surfaces_ready = 0;
    // The game is told before the surfaces go, so that it does not draw on them while they are
    // rebuilt.
    set_var(c->ready, 0);
    kx_dsp_release();
    const kx_video_mode* m = kx_dsp_current_mode();
    if (!m)
        return 0;

    // The order matters: the display object must exist first, and the cooperative level must be
    // set before the mode may be changed. The || chain stops at the first step that fails.
    if (dd_create(&st.dd) != DD_OK ||
        dd_set_cooperative_level(st.dd, st.window,
                                 DD_SCL_FULLSCREEN | DD_SCL_ALLOWREBOOT | DD_SCL_NOWINDOWCHANGES | DD_SCL_EXCLUSIVE |
                                     DD_SCL_ALLOWMODEX) != DD_OK ||
        dd_set_display_mode(st.dd, m->width, m->height, m->depth, m->refresh,
                            m->kind == KX_MODE_STANDARD_VGA ? DD_SDM_STANDARDVGAMODE : 0u) != DD_OK)
        return 0;

    dd_surface_desc desc{};
    if (st.fullscreen) {
        desc.flags = DD_SD_CAPS | DD_SD_BACKBUFFERCOUNT;
        desc.caps = DD_CAPS_PRIMARYSURFACE | DD_CAPS_FLIP | DD_CAPS_COMPLEX;
        desc.back_buffer_count = 1;
        if (dd_create_surface(st.dd, &desc, &st.primary) != DD_OK ||
            dd_surface_get_attached(st.primary, DD_CAPS_BACKBUFFER, &st.back) != DD_OK)
            return 0;
        // Mode X shows a picture by swapping the buffers, the other full-screen modes by copying
        // full_rect from back to primary.
        st.present = m->kind == KX_MODE_X ? present_flip : present_fullscreen;
    } else {
        if (st.splash_window && st.splash_paint)
            st.splash_paint(st.splash_window);
        desc.flags = DD_SD_CAPS;
        desc.caps = DD_CAPS_PRIMARYSURFACE;
        if (dd_create_surface(st.dd, &desc, &st.primary) != DD_OK)
            return 0;
        dd_clipper* clipper = nullptr;
        if (dd_create_clipper(st.dd, 0, &clipper) != DD_OK)
            return 0;
        const bool clipped = dd_clipper_set_window(clipper, 0, st.window) == DD_OK &&
                             dd_surface_set_clipper(st.primary, clipper) == DD_OK;
        dd_clipper_release(clipper); // the surface keeps its own reference
        if (!clipped)
            return 0;
        // A window has no flip chain, so the back is a plain surface of its own. It has the size
        // of the mode, and kx_dsp_resize keeps the view within that, so a larger view needs no new
        // surface.
        dd_surface_desc off{};
        off.flags = DD_SD_CAPS | DD_SD_HEIGHT | DD_SD_WIDTH;
        off.caps = DD_CAPS_OFFSCREENPLAIN | DD_CAPS_SYSTEMMEMORY;
        off.width = m->width;
        off.height = m->height;
        if (dd_create_surface(st.dd, &off, &st.back) != DD_OK)
            return 0;
        plat_point origin{0, 0};
        plat_client_to_screen(st.window, &origin);
        st.client_screen = {origin.x, origin.y, origin.x + st.client_rect.right, origin.y + st.client_rect.bottom};
        st.present = present_windowed;
    }

    // The routines are chosen by the format the surface really has and not by the depth that was
    // asked for.
    dd_surface_desc back{};
    if (dd_surface_get_desc(st.back, &back) != DD_OK || !kx_pix_select(&back.format))
        return 0;

    // Has to be set before the drawing below, because kx_dsp_redraw does nothing without it.
    // started stays 0 until the end, which keeps kx_dsp_resize from redrawing on its own; one
    // redraw follows when the sizes are final.
    st.surfaces_ready = 1;
    // No usable client area yet, so the configured view size stands in.
    if (st.client_rect.right <= st.client_rect.left || st.client_rect.bottom <= st.client_rect.top)
        st.client_rect = {0, 0, c->view_width, c->view_height};
    kx_dsp_fit_window(st.window_rect.left, st.window_rect.top, st.client_rect.right - st.client_rect.left,
                      st.client_rect.bottom - st.client_rect.top, nullptr);
    kx_dsp_update_menu();

    if (st.fullscreen) {
        plat_rect& r = st.full_rect;
        // A rectangle too large for the mode shrinks to the room inside the margins. With a mode
        // 640 wide and a margin_x of 20, anything wider than 620 becomes 10 to 630.
        if (r.right - r.left > m->width - c->margin_x) {
            r.left = c->margin_x / 2;
            r.right = m->width - c->margin_x / 2;
        }
        if (r.bottom - r.top > m->height - c->margin_y) {
            r.top = c->margin_y / 2;
            r.bottom = m->height - c->margin_y / 2;
        }
        // Passes the difference between the wanted and the present size: a rectangle of 620 and a
        // view of 600 ask for +20. The call also centres the view and writes its place back to
        // full_rect.
        kx_dsp_resize(&st.view, (r.right - r.left) - st.view.buffer_width, (r.bottom - r.top) - st.view.buffer_height,
                      &st.full_rect);
        plat_sleep(250);
    }
    if (!st.minimised)
        kx_dsp_redraw();

    publish();
    st.started = 1;
    // Told last, when view, mode and surfaces are all in place and published.
    set_var(c->ready, 1);
    set_var(c->fullscreen, st.fullscreen);
    kx_dsp_mark_presets();
    return 1;
}

// May be called at any time, also twice or after a set-up that stopped halfway: what is null is
// skipped and every pointer is cleared afterwards. With present cleared, kx_dsp_present answers 0.
void kx_dsp_release()
{
    kx_dsp_state& st = S();
    st.started = st.surfaces_ready = 0;
    if (st.config)
        set_var(st.config->ready, 0);
    // Each one gives back its own reference; the display object takes whatever is left with it.
    if (st.clipper)
        dd_clipper_release(st.clipper);
    if (st.dd_pal)
        dd_palette_release(st.dd_pal);
    if (st.back)
        dd_surface_release(st.back);
    if (st.primary)
        dd_surface_release(st.primary);
    if (st.dd)
        dd_release(st.dd);
    st.clipper = nullptr;
    st.dd_pal = nullptr;
    st.back = st.primary = nullptr;
    st.dd = nullptr;
    st.present = nullptr;
}

int kx_dsp_present() { return S().present ? S().present() : 0; }

// A restored surface has lost its contents, hence the redraw. kx_dsp_lock restores the primary
// directly instead of through here, as the redraw itself locks and the two would call each other.
int kx_dsp_restore_surfaces()
{
    if (!S().primary)
        return DD_ERR_GENERIC;
    const int result = dd_surface_restore(S().primary);
    if (result == DD_OK)
        kx_dsp_redraw();
    return result;
}

// Answers 1 only with the surface locked, and the caller must then call kx_dsp_unlock. After a
// failure the description is all zero, and its null pixel pointer makes the pixel routines do
// nothing.
int kx_dsp_lock(dd_surface* surface, dd_surface_desc* desc)
{
    if (!desc)
        return 0;
    std::memset(desc, 0, sizeof *desc);
    if (!surface)
        return 0;
    for (int i = 0; i < kRetries; ++i) {
        const int result = dd_surface_lock(surface, nullptr, desc, DD_LOCK_WAIT);
        if (result == DD_OK)
            return 1;
        if (result == DD_ERR_WASSTILLDRAWING)
            continue;
        if (result == DD_ERR_SURFACELOST) {
            // While the program is not in front the surface cannot come back: draw nothing this time.
            if (!S().primary || dd_surface_restore(S().primary) != DD_OK)
                break;
            continue;
        }
        // Any other error is taken as final: the window is asked to close and the frame is given
        // up.
        std::memset(desc, 0, sizeof *desc);
        plat_post_message(S().window, PLAT_WM_CLOSE, 0, 0);
        return 0;
    }
    std::memset(desc, 0, sizeof *desc);
    return 0;
}

void kx_dsp_unlock(dd_surface* surface)
{
    if (surface)
        dd_surface_unlock(surface, nullptr);
}

// Draws into the back surface only, so the picture appears with the next present. Bit 0 of the
// flags centres it and overwrites the bitmap's own position: 320 pixels in an area of 640 start at
// 160. A bitmap larger than the area gets a negative position, and clip cuts the overhang.
void kx_dsp_show_bitmap(kx_bitmap* bitmap, int flags)
{
    kx_dsp_state& st = S();
    if (!bitmap || !st.back)
        return;
    if (flags & 1) {
        int area_w = st.client_rect.right - st.client_rect.left, area_h = st.client_rect.bottom - st.client_rect.top;
        if (st.fullscreen)
            if (const kx_video_mode* m = kx_dsp_current_mode()) {
                area_w = m->width;
                area_h = m->height;
            }
        bitmap->x = static_cast<std::int16_t>((area_w - bitmap->buffer_width) / 2);
        bitmap->y = static_cast<std::int16_t>((area_h - bitmap->buffer_height) / 2);
    }
    dd_surface_desc desc;
    if (!kx_dsp_lock(st.back, &desc))
        return;
    kx_pix_copy_view(&desc, bitmap);
    kx_dsp_unlock(st.back);
}

// Draws the module's view into the back surface. It answers 1 on every path, also when there is no
// surface or the lock fails.
int kx_dsp_redraw()
{
    kx_dsp_state& st = S();
    if (!st.surfaces_ready || !st.back)
        return 1;
    dd_surface_desc desc;
    if (st.fullscreen) {
        if (st.splash_window && st.splash_bitmap) {
            // The splash picture is drawn into the view itself, so it replaces what the game had
            // there.
            kx_bitmap_clear(&st.view);
            kx_bitmap_blit(&st.view, st.splash_bitmap, nullptr, nullptr, KX_BLIT_CENTER);
            kx_pix_set_palette(st.splash_bitmap->palette);
        } else {
            kx_pix_set_palette(st.palette);
        }
        // Both buffers of the chain end up holding the picture.
        for (int pass = 0; pass < 2; ++pass) {
            dd_blt_fx fx{};
            fx.size = sizeof fx;
            fx.fill_color = 0;
            dd_surface_blt(st.back, nullptr, nullptr, nullptr, DD_BLT_COLORFILL | DD_BLT_WAIT, &fx);
            if (kx_dsp_lock(st.back, &desc)) {
                kx_pix_copy_view(&desc, &st.view);
                kx_dsp_unlock(st.back);
            }
            // The flip after the first pass brings the finished buffer to the front and leaves the
            // other one as back for the second pass.
            if (pass == 0 && st.primary)
                dd_surface_flip(st.primary, nullptr, DD_FLIP_WAIT);
        }
        return 1;
    }
    if (kx_dsp_lock(st.back, &desc)) {
        // Until the game has set a palette there is none worth applying. It goes before the copy
        // because the deeper modes translate through the table it fills.
        if (st.palette_set)
            kx_pix_set_palette(st.palette);
        kx_pix_copy_view(&desc, &st.view);
        kx_dsp_unlock(st.back);
    }
    return 1;
}

int kx_dsp_blit_view()
{
    kx_dsp_state& st = S();
    if (!st.primary)
        return 1;
    // Copies the structure but shares the pixels, so the position can be changed for the screen
    // without moving the view. In a window the primary is the whole desktop, hence the client
    // area's place on it.
    kx_bitmap copy = st.view;
    if (!st.fullscreen) {
        copy.x = static_cast<std::int16_t>(st.client_screen.left);
        copy.y = static_cast<std::int16_t>(st.client_screen.top);
    }
    dd_surface_desc desc;
    if (kx_dsp_lock(st.primary, &desc)) {
        kx_pix_copy_view(&desc, &copy);
        kx_dsp_unlock(st.primary);
    }
    return 1;
}

void kx_dsp_resize(kx_bitmap* view, int width_change, int height_change, plat_rect* out)
{
    kx_dsp_state& st = S();
    const kx_dsp_config* c = st.config;
    const kx_video_mode* m = kx_dsp_current_mode();
    if (!view || !c || !m)
        return; // no mode chosen yet: no limits to size against
    int x = 0, y = 0;
    // In full screen the view is centred in the room the margins leave; with 640, a margin of 20
    // and a width of 600, x is 10. In a window it sits at 0, 0 and out is not written.
    if (st.fullscreen) {
        x = (m->width - c->margin_x - view->buffer_width) / 2;
        y = (m->height - c->margin_y - view->buffer_height) / 2;
        if (out)
            *out = {x, y, x + view->buffer_width, y + view->buffer_height};
    }
    view->x = static_cast<std::int16_t>(x);
    view->y = static_cast<std::int16_t>(y);
    // A call without changes therefore just centres the view again.
    if (width_change == 0 && height_change == 0)
        return;

    int width = view->buffer_width, height = view->buffer_height;
    const int new_width = width + width_change, new_height = height + height_change;
    // Each axis is accepted or refused as a whole and on its own, so a step too far in width still
    // lets the height change. 32767 is the most the 16-bit size fields hold.
    if (new_width >= c->min_width && new_width <= m->width - c->margin_x && new_width <= 32767) {
        width = new_width;
        if (st.fullscreen) {
            // Half the change goes to each side: growing by 12 moves the left edge 6 to the left,
            // and the view stays centred.
            x -= width_change / 2;
            if (out) {
                out->left = x;
                out->right = x + width;
            }
        }
    }
    if (new_height >= c->min_height && new_height <= m->height - c->margin_y && new_height <= 32767) {
        height = new_height;
        if (st.fullscreen) {
            y -= height_change / 2;
            if (out) {
                out->top = y;
                out->bottom = y + height;
            }
        }
    }
    if (width == view->buffer_width && height == view->buffer_height)
        return;

    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    void* pixels = view->pixels ? kx_mem_realloc(view->pixels, size) : kx_mem_malloc(size);
    // The view's size is still the old one here, since the fields are set only after the
    // allocation succeeded.
    if (!pixels) {
        kx_dsp_fatal("Sorry, I can't allocate enough memory! Please close other applications and try again");
        return;
    }
    if (c->debug)
        kx_mem_set_name(pixels, "kx_dsp resize");
    view->pixels = static_cast<std::uint8_t*>(pixels);
    view->buffer_width = static_cast<std::int16_t>(width);
    view->buffer_height = static_cast<std::int16_t>(height);
    view->x = static_cast<std::int16_t>(x);
    view->y = static_cast<std::int16_t>(y);
    // Rows are packed at the new width, so old pixels would appear sheared. The view starts black
    // and the resized callback lets the game fill it.
    std::memset(view->pixels, 0, size);
    // Comes before the callback because the pixels may have moved, and the game would otherwise
    // draw through its old pointer. Other bitmaps resized here are not the game's view and are not
    // published.
    if (view == &st.view)
        publish();
    if (st.resized && st.running)
        st.resized();
    if (st.started)
        kx_dsp_redraw();
}

void kx_dsp_free_view() { kx_bitmap_free(&S().view); }

void kx_dsp_gdi_view()
{
    kx_dsp_state& st = S();
    if (st.fullscreen || !st.dd)
        return;
    // Brings the surface the desktop draws on to the front first, then the menu bar, then the
    // view, which goes straight to the primary.
    dd_flip_to_gdi_surface(st.dd);
    plat_draw_menu_bar(st.window);
    kx_dsp_blit_view();
}

std::uint8_t kx_dsp_count_bits(std::uint16_t value) { return static_cast<std::uint8_t>(std::popcount(value)); }

void kx_dsp_draw_masked(const dd_surface_desc* desc, const kx_bitmap* bitmap)
{
    if (!desc || !bitmap || !bitmap->pixels)
        return;
    for (int row = 0; row < bitmap->buffer_height; ++row)
        for (int col = 0; col < bitmap->buffer_width; ++col) {
            const std::uint8_t index = bitmap->pixels[row * bitmap->buffer_width + col];
            // Index 0 is transparent and leaves the surface as it is.
            if (index != 0)
                kx_pix_put_pixel(desc, bitmap->x + col, bitmap->y + row, index);
        }
}

// Moves the sprite one step and advances its animation. The old position and frame are saved
// first, so they describe the previous step after the call.
void kx_dsp_sprite_step(kx_dsp_sprite* sp)
{
    if (!sp)
        return;
    sp->old_x = sp->x;
    sp->old_y = sp->y;
    sp->old_frame = sp->frame;
    // Handles one axis. At 98 with speed 5 and a limit of 100, next is 103: bouncing leaves 98 and
    // turns the speed to -5, so the next step gives 93; holding stops at 100 with speed 0. Any
    // other mode ignores the limits.
    auto axis = [sp](std::int32_t& pos, std::int32_t& vel, std::int32_t lo, std::int32_t hi) {
        const std::int32_t next = pos + vel;
        if (sp->mode == KX_SPRITE_BOUNCE) {
            if (next < lo || next > hi)
                vel = -vel; // turns round where it stands
            else
                pos = next;
        } else if (sp->mode == KX_SPRITE_HOLD) {
            if (next < lo || next > hi) {
                // std::clamp is undefined when the upper limit lies below the lower one; the max
                // turns such a pair into lo.
                pos = std::clamp(next, lo, std::max(lo, hi));
                vel = 0;
            } else {
                pos = next;
            }
        } else {
            pos = next;
        }
    };
    axis(sp->x, sp->vx, sp->min_x, sp->max_x);
    axis(sp->y, sp->vy, sp->min_y, sp->max_y);
    // The frame changes on every delay-th call: with a delay of 3, on the third and the sixth. A
    // delay of 0 or 1 changes it each time, and without frames nothing is counted.
    if (sp->frames > 0 && ++sp->wait >= sp->delay) {
        sp->wait = 0;
        sp->frame = sp->frame + 1 >= sp->frames ? 0 : sp->frame + 1;
    }
}
