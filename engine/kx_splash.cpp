// The splash window shown from the start of the program until the game has loaded, and the snapshot.
#include "kx_splash.h"

#include "kx_bitmap.h"
#include "kx_dsp_internal.h"
#include "kx_mem.h"
#include "kx_msgbox.h"
#include "kx_str.h"
#include "kx_strfile.h"
#include "win_window.h"

#include <cstdio>
#include <cstring>

namespace {

// Puts up a popup window with a palette picture and an optional line of text read from a string
// file, takes it down again, and saves the display's view under numbered names. Showing fills one
// file-wide state and publishes the window, bitmap and paint function in kx_dsp_g; closing undoes
// both and brings up the main window. Painting reads that state, so the palette and text are
// copied before the first paint is asked for and freed after the window is destroyed.
const char kClassName[] = "Splash Screen";

struct splash_state {
    kx_dsp_config* config = nullptr;
    // Non-null exactly while a splash is up; showing, closing and kx_splash_showing decide by it.
    plat_window* window = nullptr;
    // kx_dsp_g.splash_bitmap points at this member while the window is up, so it must not be freed
    // before that pointer is cleared.
    kx_bitmap picture{};
    std::uint8_t* colours = nullptr; // the palette the picture is painted through (tracked); null: no picture
    char* text = nullptr;            // tracked copy, or null
    int text_x = 0, text_y = 0;
    std::uint32_t text_rgb = 0;
};
splash_state g;
bool g_class_registered = false; // classes live as long as the process

// A key of the splash section; missing keys read as empty.
void read_key(const char* file, const char* section, const char* key, char* buffer, int size)
{
    buffer[0] = '\0';
    kx_io_get_string(section, key, buffer, size, file);
}

// A missing key leaves an empty text, which converts to 0: without PosX and PosY the text sits at
// the top-left corner, and without the colour keys it is black.
int read_number(const char* file, const char* section, const char* key)
{
    char text[32];
    read_key(file, section, key, text, sizeof text);
    return kx_str_to_int(text);
}

// The pointers go back to null so that a later paint or close does not use or free the blocks
// again.
void free_resources()
{
    if (g.colours)
        kx_mem_free(g.colours);
    if (g.text)
        kx_mem_free(g.text);
    g.colours = nullptr;
    g.text = nullptr;
    kx_bitmap_free(&g.picture);
}

// The owner is kept in two places, the display state and the message box module, and both must
// change together.
void set_owner(plat_window* owner)
{
    kx_dsp_g.box_owner = owner;
    kx_msgbox_set_owner(owner);
}

} // namespace

int kx_splash_show(const char* file_name, const char* section, kx_dsp_config* config)
{
    // Only one splash can exist, so a second call closes the first, which also shows the main
    // window if there is one.
    if (g.window)
        kx_splash_close();
    if (!file_name || !section)
        return 0;

    char path[256];
    read_key(file_name, section, "Bitmap", path, sizeof path);
    if (path[0] == '\0')
        return 0;
    // A picture loaded without a palette cannot be painted and counts as a failure; whatever was
    // loaded is released.
    if (!kx_pcx_load(&g.picture, path, KX_PCX_PALETTE) || !g.picture.palette) {
        kx_bitmap_free(&g.picture);
        return 0;
    }

    if (!g_class_registered) {
        const plat_window_class window_class{PLAT_CS_VREDRAW | PLAT_CS_HREDRAW | PLAT_CS_DBLCLKS, kx_splash_wndproc,
                                             kClassName, nullptr};
        // The flag stays false when registering fails, so the next call tries again.
        g_class_registered = plat_register_class(&window_class);
        if (!g_class_registered) {
            kx_bitmap_free(&g.picture);
            return 0;
        }
    }

    // The client area is the picture, centred on the screen.
    const std::uint32_t style = PLAT_WS_POPUP | PLAT_WS_VISIBLE | PLAT_WS_DLGFRAME;
    // The rectangle starts as the client area and grows by the frame, so left and top may turn
    // negative and the size must be taken as a difference. With a 3-pixel frame, a width of 64
    // becomes -3 to 67, which is 70.
    plat_rect r{0, 0, g.picture.buffer_width, g.picture.buffer_height};
    plat_adjust_window_rect(&r, style, false);
    const int width = r.right - r.left, height = r.bottom - r.top;
    g.config = config;
    // The desktop lists the window by the program's title (it has no caption of its own to show it).
    const char* title = config && config->title ? config->title : "";
    g.window = plat_create_window(kClassName, title, style, (plat_screen_width() - width) / 2,
                                  (plat_screen_height() - height) / 2, width, height, nullptr, nullptr);
    if (!g.window) {
        kx_bitmap_free(&g.picture);
        return 0;
    }

    // The picture and the text are kept only when their palette block could be made.
    g.colours = static_cast<std::uint8_t*>(kx_mem_malloc(KX_PALETTE_SIZE));
    if (g.colours) {
        kx_mem_set_name(g.colours, "splash palette");
        std::memcpy(g.colours, g.picture.palette, KX_PALETTE_SIZE);
        char text[256];
        read_key(file_name, section, "Text", text, sizeof text);
        if (text[0] != '\0') {
            // The terminator is counted, so the copy below brings it along.
            const std::size_t length = std::strlen(text) + 1;
            g.text = static_cast<char*>(kx_mem_malloc(length));
            if (g.text) {
                kx_mem_set_name(g.text, "splash text");
                std::memcpy(g.text, text, length);
            }
            g.text_x = read_number(file_name, section, "PosX");
            g.text_y = read_number(file_name, section, "PosY");
            // Packed as 0xRRGGBB: 255, 128 and 0 give 0xFF8000. The mask keeps each part in its
            // own byte, so 256 wraps to 0.
            g.text_rgb = static_cast<std::uint32_t>(read_number(file_name, section, "ColorR") & 0xFF) << 16 |
                         static_cast<std::uint32_t>(read_number(file_name, section, "ColorG") & 0xFF) << 8 |
                         static_cast<std::uint32_t>(read_number(file_name, section, "ColorB") & 0xFF);
        }
    }

    // The zero position and size are ignored because of the NOMOVE and NOSIZE flags; only the
    // stacking order and visibility change.
    plat_set_window_pos(g.window, PLAT_Z_TOPMOST, 0, 0, 0, 0, PLAT_SWP_NOSIZE | PLAT_SWP_NOMOVE | PLAT_SWP_SHOWWINDOW);
    plat_invalidate(g.window);
    plat_update_window(g.window);
    kx_dsp_g.splash_window = g.window;
    kx_dsp_g.splash_bitmap = &g.picture;
    kx_dsp_g.splash_paint = kx_splash_paint;
    set_owner(g.window);
    plat_set_cursor(PLAT_CURSOR_NONE);
    return 1;
}

void kx_splash_close()
{
    // Without a splash the main window still has to come up.
    const kx_dsp_config* config = g.config ? g.config : kx_dsp_g.config;
    if (!g.window) {
        if (kx_dsp_g.window)
            plat_show_window(kx_dsp_g.window, config ? config->show_command : PLAT_SW_SHOWNORMAL);
        return;
    }
    // The window goes first, so no paint can reach the buffers freed further down.
    plat_destroy_window(g.window);
    g.window = nullptr;
    kx_dsp_g.splash_window = nullptr;
    kx_dsp_g.splash_bitmap = nullptr;
    kx_dsp_g.splash_paint = nullptr;
    // From here on boxes belong to the main window, or to none when it does not exist yet.
    set_owner(kx_dsp_g.window);
    free_resources();
    g.config = nullptr;
    if (kx_dsp_g.window)
        plat_show_window(kx_dsp_g.window, config ? config->show_command : PLAT_SW_SHOWNORMAL);
    // In full screen the view is blanked and redrawn, so nothing of the splash period stays on the
    // screen.
    if (kx_dsp_g.fullscreen) {
        kx_bitmap_clear(&kx_dsp_g.view);
        kx_dsp_redraw();
    }
}

int kx_splash_showing() { return g.window ? 1 : 0; }

void kx_splash_paint(plat_window* window)
{
    // Leaves before plat_begin_paint, so the begin and end calls stay paired.
    if (kx_dsp_g.fullscreen)
        return;
    plat_begin_paint(window);
    // The picture and the text are tested separately, as either may be absent; the text is drawn
    // last and lies over the picture.
    if (g.colours && g.picture.pixels)
        plat_paint_indexed(window, 0, 0, g.picture.pixels, g.picture.buffer_width, g.picture.buffer_height,
                           g.picture.buffer_width, g.colours);
    if (g.text)
        plat_paint_text(window, g.text_x, g.text_y, g.text, g.text_rgb);
    plat_end_paint(window);
}

plat_lresult kx_splash_wndproc(plat_window* window, unsigned message, plat_wparam wparam, plat_lparam lparam)
{
    switch (message) {
    case PLAT_WM_PAINT:
        // Returning here also skips the default handling, so in full screen neither the client
        // area nor the frame is drawn by this window.
        if (kx_dsp_g.fullscreen)
            return 0;
        kx_splash_paint(window);
        break;
    case PLAT_WM_NCPAINT:
        if (kx_dsp_g.fullscreen)
            return 0;
        break;
    default: break;
    }
    return plat_def_window_proc(window, message, wparam, lparam);
}

int kx_dsp_snapshot()
{
    char name[16];
    // Numbers run from 0 to 9999 and gaps are filled: with 0000 and 0002 taken, the next snapshot
    // is 0001 and the one after it 0003.
    for (int n = 0; n < 10000; ++n) {
        std::snprintf(name, sizeof name, "Snap%04d.pcx", n);
        if (std::FILE* existing = std::fopen(name, "rb")) {
            std::fclose(existing);
            continue;
        }
        // The save's own result is returned; a failed save does not move on to the next number.
        return kx_pcx_save(&kx_dsp_g.view, name, nullptr);
    }
    kx_msgbox("Sorry, there are already 10000 snapshots in this directory. Please delete a few of them if you want to "
              "take new ones.",
              nullptr, 0);
    return 0;
}
