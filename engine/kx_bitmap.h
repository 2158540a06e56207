// The engine's 8-bit bitmaps: PCX files, copies and stretches, and the current palette with its fades.
#pragma once

#include "kx_error.h"

#include <cstddef>
#include <cstdint>

// An 8-bit picture. Every routine works on the buffer size; width and height are the nominal size.
struct kx_bitmap {
    std::int16_t x, y;                        // where it goes on the screen surface
    std::int16_t width, height;               // nominal size
    std::int16_t buffer_width, buffer_height; // the pixel buffer's real size; the row length is buffer_width
    std::uint8_t* palette;                    // 768 bytes of red, green, blue, or null; owned
    std::uint8_t* pixels;                     // buffer_width x buffer_height bytes; owned
};

// A rectangle of a bitmap: top-left corner and size.
struct kx_rect16 {
    std::int16_t x, y, width, height;
};

enum : int {
    KX_PCX_PALETTE = 1,  // kx_pcx_load: read the palette too
    KX_BLIT_CENTER = 1,  // kx_bitmap_blit: centre the smaller extent of a plain copy in the larger
    KX_BLIT_STRETCH = 2, // kx_bitmap_blit: stretch the source rectangle onto the destination's
    KX_PALETTE_SIZE = 768,
    KX_PCX_HEADER = 128,
};

// Error codes recorded under the module "PCX" (the reader has no report flag of its own).
enum : int {
    KX_PCX_ERR_OPEN = 0,
    KX_PCX_ERR_SHORT = 1,
    KX_PCX_ERR_FORMAT = 2, // not one plane of 8 bits
    KX_PCX_ERR_SIZE = 3,
    KX_PCX_ERR_MEMORY = 4,
};
extern const kx_error_table kx_messages_pcx;
// The registry number of "PCX", registering it when the registry does not hold it yet.
int kx_pcx_module();

// Only 8-bit pictures of one plane are read; rows are read by the header's bytes per line (at least the
// width), and the bytes past the width are dropped.
// 1 when loaded through the file layer (plain file or resource member); the record is zeroed first.
int kx_pcx_load(kx_bitmap* bitmap, const char* file_name, int flags);
// The same from a PCX file held in memory; files too short or with impossible sizes answer 0.
int kx_pcx_decode(kx_bitmap* bitmap, const std::uint8_t* data, std::size_t size, int flags);
// Writes the clip (null: the whole buffer) as a plain file; the palette is the bitmap's or else the
// display's current one. 1 when written; a failed save leaves no file.
int kx_pcx_save(const kx_bitmap* bitmap, const char* path, const kx_rect16* clip);

// Copies (or with KX_BLIT_STRETCH stretches) a source rectangle into a destination rectangle; null is the
// whole buffer. The rectangles must lie inside their bitmaps.
void kx_bitmap_blit(kx_bitmap* destination, const kx_bitmap* source, const kx_rect16* destination_rect,
                    const kx_rect16* source_rect, int flags);
void kx_bitmap_clear(kx_bitmap* bitmap);
void kx_bitmap_free(kx_bitmap* bitmap);
// A zeroed picture of the source's position and size, without a palette; 1 when made.
int kx_bitmap_create(kx_bitmap* destination, const kx_bitmap* source);

// The display's side of palettes and pictures, which the display module installs when it starts. Without it
// the current palette is kept here and applied nowhere, and pictures are shown nowhere.
struct kx_screen {
    std::uint8_t* palette;     // the current palette, 768 bytes
    std::int32_t* palette_set; // set by kx_pal_set
    void (*apply_palette)(const std::uint8_t* palette);
    void (*apply_entry)(int index, int red, int green, int blue);
    void (*show_bitmap)(kx_bitmap* bitmap, int flags);
};
// The record must live as long as it is installed; null removes it.
void kx_screen_install(const kx_screen* screen);
// The current palette: the display's once installed, else the one kept here.
std::uint8_t* kx_pal_current();
// Shows a bitmap on the screen (the display's kx_dsp_show_bitmap once installed).
void kx_screen_show(kx_bitmap* bitmap, int flags);

// The last 768 bytes of a file as a new palette (free it with kx_pal_free), or null.
std::uint8_t* kx_pal_load(const char* file_name);
void kx_pal_free(std::uint8_t* palette);
// Makes the palette current and applies it to the screen.
void kx_pal_set(const std::uint8_t* palette);
// Changes one entry of the current palette (indices outside 0-255 are ignored).
void kx_pal_set_entry(int index, int red, int green, int blue);
// Moves entries first .. first + count - 1 one step toward the colour; the number not yet there.
int kx_pal_fade_step(std::uint8_t* palette, std::uint8_t first, std::uint8_t count, const std::uint8_t* target_rgb,
                     std::uint8_t step);
// The same toward the entries of the same index in a target palette.
int kx_pal_fade_to_palette(std::uint8_t* palette, std::uint8_t first, std::uint8_t count, const std::uint8_t* target,
                           std::uint8_t step);
