// Icon resources: a table of compiled-in pictures, the window icon through SDL, drawing into a client picture.
#include "win_icon.h"

#include "win_internal.h"
#include "win_window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

namespace {

// The table is built on the first call, so an icon can be registered even while other files'
// static objects are still being constructed.
std::map<std::string, const plat_icon*>& icons()
{
    static std::map<std::string, const plat_icon*> table; // by lower-case name
    return table;
}

std::string lower(const char* s)
{
    std::string r = s ? s : "";
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Both registering and use go through this test, so a caller may hand in an icon that never went
// through the table.
bool usable(const plat_icon* icon) { return icon && icon->argb && icon->width > 0 && icon->height > 0; }

} // namespace

void plat_register_icon_resource(const char* name, const plat_icon* icon)
{
    // A name that is null or empty, or an icon without pixels or size, leaves the table as it was.
    if (!name || !*name || !usable(icon))
        return;
    icons()[lower(name)] = icon;
}

const plat_icon* plat_load_icon(void*, const char* name)
{
    // A null name becomes an empty string here. Registration refuses empty names, so the lookup
    // then finds nothing.
    auto it = icons().find(lower(name));
    return it == icons().end() ? nullptr : it->second;
}

bool plat_set_window_icon(plat_window* window, const plat_icon* icon)
{
    plat_internal::window_data* d = plat_internal::data(window);
    if (!d || !d->sdl || !usable(icon))
        return false;
    // SDL copies the picture: the surface only lends it the pixels for the call.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon->argb), icon->width,
                                                        icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return false;
    SDL_SetWindowIcon(d->sdl, s);
    SDL_FreeSurface(s);
    return true;
}

void plat_paint_icon(plat_window* window, int x, int y, const plat_icon* icon)
{
    plat_internal::window_data* d = plat_internal::data(window);
    if (!d || !usable(icon))
        return;
    // The client size has to be known before the frame is fetched, because an unscaled frame is
    // made to fit it.
    plat_rect client{};
    plat_get_client_rect(window, &client);
    // A picture the video layer shows scaled keeps its size; any other follows the client area.
    std::uint32_t* frame =
        d->frame_scaled ? d->frame.data() : plat_internal::frame(window, client.right, client.bottom, false);
    if (!frame)
        return;
    // Clips to the frame on all four sides. With y = -5 the first row drawn is 5 and lands on
    // frame row 0. An icon wholly outside draws nothing.
    for (int row = std::max(0, -y); row < icon->height && y + row < d->frame_h; ++row)
        for (int col = std::max(0, -x); col < icon->width && x + col < d->frame_w; ++col) {
            const std::uint32_t src =
                icon->argb[static_cast<size_t>(row) * static_cast<size_t>(icon->width) + static_cast<size_t>(col)];
            const std::uint32_t a = src >> 24;
            std::uint32_t& dst =
                frame[static_cast<size_t>(y + row) * static_cast<size_t>(d->frame_w) + static_cast<size_t>(x + col)];
            std::uint32_t out = 0;
            // Blends blue, green and red in turn, at shifts 0, 8 and 16. With alpha 128, source
            // 200 over 100 gives (200 * 128 + 100 * 127) / 255 = 150. Alpha 255 gives the source
            // exactly and alpha 0 leaves the colour below. The top byte stays 0, as the frame
            // holds no alpha.
            for (int sh = 0; sh <= 16; sh += 8) {
                const std::uint32_t s8 = (src >> sh) & 0xFF, d8 = (dst >> sh) & 0xFF;
                out |= ((s8 * a + d8 * (255 - a)) / 255) << sh;
            }
            dst = out;
        }
}
