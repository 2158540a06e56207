// The About dialog template and the program icon: a falling block over a starry 3D board, drawn in code.
#include "app_about_res.h"

#include "win_dialog.h"
#include "win_icon.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int k_size = 32;

// 168 x 96 dialog units in 8-point type; the texts are filled in by the dialog procedure.
const plat_dialog_item k_about_items[] = {
    {PLAT_DLG_STATIC, APP_ABOUT_TITLE, 4, 10, 160, 8, "", PLAT_DLG_CENTER},
    {PLAT_DLG_STATIC, APP_ABOUT_VERSION, 4, 20, 160, 8, "", PLAT_DLG_CENTER},
    {PLAT_DLG_STATIC, APP_ABOUT_LICENSE, 4, 30, 160, 8, "", PLAT_DLG_CENTER},
    {PLAT_DLG_STATIC, APP_ABOUT_COPYRIGHT1, 4, 40, 160, 8, "", PLAT_DLG_CENTER},
    {PLAT_DLG_STATIC, APP_ABOUT_COPYRIGHT2, 4, 50, 160, 8, "", PLAT_DLG_CENTER},
    {PLAT_DLG_STATIC, APP_ABOUT_RESERVED, 4, 60, 160, 8, "", PLAT_DLG_CENTER},
    {PLAT_DLG_STATIC, APP_ABOUT_MEMORY, 4, 70, 160, 8, "", PLAT_DLG_CENTER},
    {PLAT_DLG_ICON, APP_ABOUT_ICON, 4, 4, 0, 0, app_icon_name, 0},
    {PLAT_DLG_BUTTON, APP_ABOUT_OK, 70, 80, 29, 14, "&Ok", PLAT_DLG_DEFAULT},
};
const plat_dialog_template k_about{
    "About", 168, 96, "Arial", 8, k_about_items, static_cast<int>(std::size(k_about_items))};

struct canvas {
    std::array<std::uint32_t, k_size * k_size> px{};

    void put(int x, int y, std::uint32_t rgb, int alpha = 255)
    {
        if (x < 0 || y < 0 || x >= k_size || y >= k_size)
            return;
        std::uint32_t& d = px[static_cast<size_t>(y * k_size + x)];
        const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255));
        std::uint32_t out = 0xFF000000u;
        for (int sh = 0; sh <= 16; sh += 8)
            out |= ((((rgb >> sh) & 0xFF) * a + ((d >> sh) & 0xFF) * (255 - a)) / 255) << sh;
        d = out;
    }
    void rect(int x0, int y0, int x1, int y1, std::uint32_t rgb) // inclusive corners
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                put(x, y, rgb);
    }
    void line(int x0, int y0, int x1, int y1, std::uint32_t rgb, int alpha)
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int err = dx + dy;;) {
            put(x0, y0, rgb, alpha);
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
};

std::uint32_t mix(std::uint32_t a, std::uint32_t b, int t, int range)
{
    std::uint32_t out = 0;
    for (int sh = 0; sh <= 16; sh += 8) {
        const int ca = static_cast<int>((a >> sh) & 0xFF), cb = static_cast<int>((b >> sh) & 0xFF);
        out |= static_cast<std::uint32_t>(ca + (cb - ca) * t / range) << sh;
    }
    return out;
}

// A cube of the piece seen from the front: lit top and left, dark bottom and right.
void cube(canvas& c, int x, int y, std::uint32_t face, std::uint32_t light, std::uint32_t dark)
{
    c.rect(x, y, x + 5, y + 5, face);
    c.rect(x, y, x + 5, y, light);
    c.rect(x, y, x, y + 5, light);
    c.rect(x, y + 5, x + 5, y + 5, dark);
    c.rect(x + 5, y, x + 5, y + 5, dark);
}

std::array<std::uint32_t, k_size * k_size> draw_icon()
{
    canvas c;
    // Deep space, lighter toward the board.
    for (int y = 0; y < k_size; ++y)
        for (int x = 0; x < k_size; ++x)
            c.put(x, y, mix(0x04061A, 0x1A1450, y, k_size - 1));
    // Stars from a fixed little generator, so the icon is the same on every run.
    std::uint32_t seed = 0x2545F491u;
    for (int i = 0; i < 22; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int x = static_cast<int>(seed >> 27), y = static_cast<int>((seed >> 22) & 31) * 2 / 3;
        const int bright = 110 + static_cast<int>((seed >> 8) & 0x7F);
        c.put(x, y, (i % 5 == 0) ? 0xFFE8A0 : 0xFFFFFF, bright);
    }
    c.put(27, 4, 0xFFFFFF); // one bright star with its rays
    c.put(26, 4, 0xFFFFFF, 120);
    c.put(28, 4, 0xFFFFFF, 120);
    c.put(27, 3, 0xFFFFFF, 120);
    c.put(27, 5, 0xFFFFFF, 120);

    // The board: a floor in perspective, its rows narrowing toward the horizon at y 19.
    for (int y = 19; y < k_size; ++y) {
        const int half = 7 + (y - 19) * 8 / 12;
        for (int x = 16 - half; x < 16 + half; ++x)
            c.put(x, y, mix(0x1E3A78, 0x3A64B8, y - 19, 12));
    }
    for (int k = 0; k <= 6; ++k) // lines running into the distance
        c.line(16 - 7 + k * 14 / 6, 19, 16 - 15 + k * 30 / 6, 31, 0x8FD0FF, 150);
    for (int y : {19, 21, 24, 27, 31}) { // rows, closer together far away
        const int half = 7 + (y - 19) * 8 / 12;
        c.line(16 - half, y, 16 + half - 1, y, 0x8FD0FF, 150);
    }
    // Two landed cubes on the far row.
    cube(c, 8, 23, 0x3CB44B, 0x9BE7A3, 0x1E5A26);
    cube(c, 19, 23, 0xC83CC8, 0xF0A0F0, 0x5A1A5A);

    // The falling piece: an L of four cubes, a faint trail above it.
    for (int k = 0; k < 3; ++k)
        c.line(13 + k * 3, 0, 13 + k * 3, 3, 0xFFC040, 60 + k * 20);
    cube(c, 11, 4, 0xF08C1E, 0xFFD08A, 0x8A4A08);
    cube(c, 11, 9, 0xF08C1E, 0xFFD08A, 0x8A4A08);
    cube(c, 11, 14, 0xF08C1E, 0xFFD08A, 0x8A4A08);
    cube(c, 16, 14, 0xF08C1E, 0xFFD08A, 0x8A4A08);

    // Round the corners off.
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        c.px[static_cast<size_t>(y * k_size + x)] = 0;
    return c.px;
}

} // namespace

const std::uint32_t* app_icon_pixels()
{
    static const std::array<std::uint32_t, k_size* k_size> pixels = draw_icon();
    return pixels.data();
}

void app_register_about_resources()
{
    static const plat_icon icon{k_size, k_size, app_icon_pixels()};
    plat_register_icon_resource(app_icon_name, &icon);
    plat_register_dialog_resource(app_about_dialog_name, &k_about);
}
