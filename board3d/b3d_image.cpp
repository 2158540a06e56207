// PCX reading, the 5x7 font, transparency tables, the background, and checked allocation.
#include "b3d_image.h"

#include "b3d_error.h"
#include "b3d_model.h"
#include "kx_bytes.h"
#include "kx_io.h"
#include "kx_mem.h"

#include <algorithm>
#include <cstring>

// Turns picture, font and table files into tracked memory blocks held in globals, and draws text
// and the background from them into Render_Target. A load reads the whole file, hands the bytes to
// a decoder that checks sizes before it copies, and frees the file again. Counts and loaded flags
// say which globals are valid, so the free functions may run at any stage. The background must be
// loaded, then resized, before it can be drawn. Failures go through Fatal_Error, which returns, so
// each function cleans up and reports failure to its caller itself.
std::uint8_t* Font_Glyphs = nullptr;
// Glyph number for each character byte. Bytes without an entry hold 0 and so draw as the letter a.
std::uint8_t Font_Map[256];
std::uint8_t* Transparency_Tables[TRANSPARENCY_TABLE_MAX];
// Slots below this count hold tables; freeing and blend lookups both rely on it.
std::uint8_t Transparency_Table_Count = 0;
// Points into the shading table's block and owns nothing, so it has to be cleared whenever the
// tables are freed.
std::uint8_t* Identity_Shade_Row = nullptr;
Pcx_Image Background_Image{};
std::uint8_t Background_Loaded = 0;
// A separate block at drawing size. The original picture stays in Background_Image, so another
// resize starts from full detail.
Scaled_Picture Scaled_Background{};
std::uint8_t Scaled_Background_Loaded = 0;

// Callers still have to test for null, because Fatal_Error returns after reporting.
void* Alloc_Named(std::size_t size, const char* name)
{
    void* p = kx_mem_malloc(size);
    if (!p) {
        Fatal_Error("Can't allocate more memory");
        return nullptr;
    }
    kx_mem_set_name(p, name);
    return p;
}

void Safe_Free(void* pointer)
{
    if (!pointer) {
        Fatal_Error("Trying to free a NULL pointer");
        return;
    }
    kx_mem_free(pointer);
}

bool Read_Whole_File(const char* name, std::uint8_t** data, std::size_t* size)
{
    *size = 0;
    *data = kx_io_load_file(name, size);
    return *data != nullptr;
}

namespace {

// The whole file handed to decode and freed again; one that cannot be opened is fatal: "<cant_open> : <name>".
template <class Decode> bool load_whole(const char* name, const char* cant_open, Decode decode)
{
    // The block is freed as soon as decode returns, on success or failure, so a decoder must copy
    // what it wants to keep.
    std::uint8_t* data;
    std::size_t size;
    if (!Read_Whole_File(name, &data, &size)) {
        Fatal_Error("%s : %s", cant_open, name);
        return false;
    }
    const bool ok = decode(data, size);
    kx_mem_free(data);
    return ok;
}

} // namespace

// --- PCX ---

bool Decode_Pcx_Line(std::uint8_t* buffer, const std::uint8_t* data, std::size_t size, std::size_t* at,
                     std::int32_t byte_count, std::int32_t colour_offset)
{
    // Bytes with both top bits set carry a run length in the low six bits and the value in the
    // next byte: 0xC5, 7 means five sevens. Any other byte is a single pixel. The position is
    // handed back only when the line is complete, so a failed call leaves *at unchanged.
    std::int32_t written = 0;
    std::size_t i = *at;
    while (written < byte_count) {
        if (i >= size)
            return false;
        const std::uint8_t b = data[i++];
        std::int32_t run = 1;
        std::uint8_t value = b;
        if ((b & 0xC0) == 0xC0) {
            if (i >= size)
                return false;
            run = b & 0x3F;
            value = data[i++];
        }
        // A run that passes the line's end is cut there.
        run = std::min(run, byte_count - written);
        // The offset wraps within a byte, so a negative shift works too: value 2 with offset 250
        // becomes 252, and value 10 with offset -10 becomes 0.
        std::memset(buffer + written, static_cast<std::uint8_t>(value + colour_offset), static_cast<std::size_t>(run));
        written += run;
    }
    *at = i;
    return true;
}

bool Decode_Pcx_File(const std::uint8_t* data, std::size_t size, const char* name, std::int32_t colour_offset,
                     Pcx_Image* image)
{
    *image = Pcx_Image{};
    if (size < 128) {
        Fatal_Error("The PCX file is shorter than its header : %s", name);
        return false;
    }
    // Header fields are little-endian and signed: bytes 0xFE, 0xFF read as -2. The sizes are then
    // computed as 32-bit values, so the +1 cannot overflow.
    auto s16 = [data](int at) { return static_cast<std::int16_t>(data[at] | data[at + 1] << 8); };
    const std::int32_t rows = s16(10) - s16(6) + 1;
    const std::int32_t row_length = s16(8) - s16(4) + 1;
    const std::int32_t bytes_per_line = s16(66);
    if (rows < 1 || row_length < 1) {
        Fatal_Error("The PCX file has no pixels (xmin %i xmax %i ymin %i ymax %i) : %s", s16(4), s16(8), s16(6),
                    s16(10), name);
        return false;
    }
    // Each row is later copied from a line buffer of bytes_per_line bytes, so a shorter line would
    // make that copy read past the buffer.
    if (bytes_per_line < row_length) {
        Fatal_Error("The PCX file's bytes per line (%i) are fewer than its row length (%i) : %s", bytes_per_line,
                    row_length, name);
        return false;
    }
    // One file byte yields at most 63 pixels: a larger picture cannot be in the file.
    if (static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(bytes_per_line) >
        static_cast<std::uint64_t>(size - 128) * 63) {
        // Tested before the pixels are allocated, so a tiny file claiming 32768 rows is refused
        // without asking for the memory.
        Fatal_Error("The PCX file is shorter than its picture : %s", name);
        return false;
    }
    auto* pixels = static_cast<std::uint8_t*>(
        kx_mem_malloc(static_cast<std::size_t>(rows) * static_cast<std::size_t>(row_length)));
    if (!pixels) {
        Fatal_Error("Can't allocate more memory");
        Fatal_Error("Not enough memory for loading the file : %s", name);
        return false;
    }
    kx_mem_set_name(pixels, "pcx data in load pcx file");
    // Lines are decoded at their full stored length, padding included, so they need a buffer of
    // their own; decoding straight into pixels would run over into the next row.
    auto* line =
        static_cast<std::uint8_t*>(Alloc_Named(static_cast<std::size_t>(bytes_per_line), "buffer in cargar pcx"));
    if (!line) {
        kx_mem_free(pixels);
        Fatal_Error("Not enough memory for buffer_aux");
        return false;
    }
    // Pixel data starts right after the 128-byte header, and at carries the position from one line
    // to the next.
    std::size_t at = 128;
    bool ok = true;
    for (std::int32_t r = 0; r < rows && ok; ++r) {
        ok = Decode_Pcx_Line(line, data, size, &at, bytes_per_line, colour_offset);
        // Only row_length bytes are kept. With 3 pixels stored in 4 bytes, the fourth is dropped
        // and the rows lie next to each other.
        std::memcpy(pixels + static_cast<std::size_t>(r) * static_cast<std::size_t>(row_length), line,
                    static_cast<std::size_t>(row_length));
    }
    kx_mem_free(line);
    if (!ok) {
        kx_mem_free(pixels);
        Fatal_Error("The PCX file is shorter than its picture : %s", name);
        return false;
    }
    *image = Pcx_Image{rows, row_length, pixels};
    return true;
}

bool Load_Pcx_File(const char* name, std::int32_t, std::int32_t first_index, std::int32_t destination_index,
                   Pcx_Image* image)
{
    *image = Pcx_Image{};
    // Only the difference of the two indexes matters: 20 and 10 add 10 to every pixel, equal
    // indexes leave the values as stored.
    return load_whole(name, "Cant open the file", [&](const std::uint8_t* data, std::size_t size) {
        return Decode_Pcx_File(data, size, name, destination_index - first_index, image);
    });
}

// --- 5x7 font ---

bool Decode_Editor_Font(const std::uint8_t* data, std::size_t size, const char* name)
{
    // The length is checked before the old font is freed, so a short file leaves the font in use
    // untouched. Bytes after the first 1568 are ignored.
    kx_byte_reader in(data, size);
    const std::uint8_t* glyphs = in.take(FONT_FILE_SIZE);
    if (!glyphs) {
        Fatal_Error("The font file holds %i of its %i bytes : %s", static_cast<int>(size), FONT_FILE_SIZE, name);
        return false;
    }
    Free_Editor_Font();
    Font_Glyphs = static_cast<std::uint8_t*>(Alloc_Named(1792, "mem font 2 in load editor font"));
    if (!Font_Glyphs) {
        Fatal_Error("Memoria insuficiente para alocar fonts ...");
        return false;
    }
    std::memcpy(Font_Glyphs, glyphs, FONT_FILE_SIZE);
    Init_Font_Map();
    return true;
}

bool Load_Editor_Font(const char* name)
{
    return load_whole(name, "Cant open the file", [name](const std::uint8_t* data, std::size_t size) {
        return Decode_Editor_Font(data, size, name);
    });
}

void Free_Editor_Font()
{
    // The test keeps a call without a font silent, since Safe_Free reports a null pointer as a
    // fatal error.
    if (Font_Glyphs)
        Safe_Free(Font_Glyphs);
    Font_Glyphs = nullptr;
}

// Glyphs run a to z from 0, A to Z from 26, digits from 52 and the listed signs from 62 to 82. The
// highest glyph ends at byte 83 x 7 = 581, well inside the font block.
void Init_Font_Map()
{
    std::memset(Font_Map, 0, sizeof Font_Map);
    for (int i = 0; i < 26; ++i) {
        Font_Map['a' + i] = static_cast<std::uint8_t>(i);
        Font_Map['A' + i] = static_cast<std::uint8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        Font_Map['0' + i] = static_cast<std::uint8_t>(52 + i);
    static const std::uint8_t kRest[][2] = {
        {'.', 62},  {',', 63},  {';', 64},  {':', 65},  {0xA8, 66}, {'?', 67},  {0xAD, 68},
        {'!', 69},  {'(', 70},  {')', 71},  {0xA4, 72}, {0xA5, 73}, {0xA0, 74}, {0x82, 75},
        {0xA1, 76}, {0xA2, 77}, {0xA3, 78}, {'-', 79},  {'$', 80},  {'%', 81},  {'/', 82},
    };
    for (const auto& r : kRest)
        Font_Map[r[0]] = r[1];
}

// A character that does not fit is left out whole, not clipped. With view_max_x 319 the last
// accepted x is 314, which fills columns 314 to 318. Only set bits are written, so the background
// shows between the strokes.
void Draw_Font_Char(std::uint8_t character, std::int32_t x, std::int32_t y, std::uint8_t colour)
{
    if (character == ' ' || !Font_Glyphs || !Render_Target)
        return;
    const Engine_Params_Block& p = Engine_Params;
    if (x < 0 || x > p.view_max_x - 5 || y < 0 || y > p.view_max_y - 7)
        return;
    const std::uint8_t* glyph = Font_Glyphs + Font_Map[character] * FONT_GLYPH_ROWS;
    // view_max_x is the last column, not the width, so a row of the target is one byte longer.
    const std::int32_t stride = p.view_max_x + 1;
    for (int r = 0; r < FONT_GLYPH_ROWS; ++r)
        for (int k = 0; k < 5; ++k)
            if (glyph[r] & (1 << (4 - k)))
                Render_Target[(y + r) * stride + x + k] = colour;
}

void Draw_Font_Text(const char* text, std::int32_t x, std::int32_t y, std::uint8_t colour)
{
    // Five columns plus one empty one make the step of 6; a space draws nothing but still
    // advances. The cast keeps bytes above 127 from becoming negative indexes into Font_Map.
    for (; *text; ++text, x += 6)
        Draw_Font_Char(static_cast<std::uint8_t>(*text), x, y, colour);
}

// --- Transparency tables ---

bool Decode_Transparency_Tables(const std::uint8_t* data, std::size_t size, const char* name)
{
    // The old tables go first, so a file refused further down leaves no tables at all, unlike a
    // refused font.
    Free_Transparency_Tables();
    kx_byte_reader in(data, size);
    const int count = in.u8();
    if (!in.ok()) {
        Fatal_Error("The transparency table file is empty : %s", name);
        return false;
    }
    if (count == 0 || count > TRANSPARENCY_TABLE_MAX) {
        Fatal_Error("A transparency table file holds 1 to %i tables, not %i : %s", TRANSPARENCY_TABLE_MAX, count, name);
        return false;
    }
    // Counts whole tables only: two tables and one stray byte give 2, too few for an announced 3.
    // Once this holds, the reads in the loop cannot run short.
    if (in.left() / TRANSPARENCY_TABLE_SIZE < static_cast<std::size_t>(count)) {
        Fatal_Error("The transparency table file holds %i whole tables of the %i it announces : %s",
                    static_cast<int>(in.left() / TRANSPARENCY_TABLE_SIZE), count, name);
        return false;
    }
    for (int k = 0; k < count; ++k) {
        auto* table = static_cast<std::uint8_t*>(
            Alloc_Named(TRANSPARENCY_TABLE_SIZE, "1 tabla trans in load transparency tables"));
        if (!table) {
            Free_Transparency_Tables();
            Fatal_Error("Not enough memory for transparency tables");
            return false;
        }
        in.bytes(table, TRANSPARENCY_TABLE_SIZE);
        Transparency_Tables[k] = table;
        // Raised after each stored table, so if a later allocation fails, Free_Transparency_Tables
        // releases just the ones already there.
        Transparency_Table_Count = static_cast<std::uint8_t>(k + 1);
    }
    // The shading table has index 4, so it exists only when at least five tables were loaded; with
    // fewer the pointer stays null.
    if (count > SHADING_TABLE)
        Identity_Shade_Row = Transparency_Tables[SHADING_TABLE] + 15 * 256;
    // A false result from this check leaves the new tables loaded; the caller learns that the
    // level does not match them.
    return Check_Blend_Indices();
}

bool Load_Transparency_Tables(const char* name)
{
    return load_whole(name, "Cant open transparency table", [name](const std::uint8_t* data, std::size_t size) {
        return Decode_Transparency_Tables(data, size, name);
    });
}

void Free_Transparency_Tables()
{
    for (int k = 0; k < Transparency_Table_Count; ++k) {
        if (Transparency_Tables[k])
            Safe_Free(Transparency_Tables[k]);
        Transparency_Tables[k] = nullptr;
    }
    Transparency_Table_Count = 0;
    Identity_Shade_Row = nullptr;
}

// Blend numbers are one higher than table indexes because 0 stands for no table: blend 2 selects
// Transparency_Tables[1].
const std::uint8_t* Blend_Table(int blend)
{
    if (blend <= 0 || blend > Transparency_Table_Count)
        return nullptr;
    return Transparency_Tables[blend - 1];
}

bool Check_Blend_Indices()
{
    // Checked only once both the level and its tables are there.
    if (!Transparency_Table_Count)
        return true;
    const int n = Transparency_Table_Count;
    // Either array may still be null when no level is loaded; it is then skipped and the check
    // passes. A blend equal to n is valid, as it names the last table.
    if (bitmap_index)
        for (int i = 0; i < bitmap_count; ++i)
            if (bitmap_index[i].blend > n) {
                Fatal_Error("Bitmap %s blends through transparency table %i, but only %i are loaded",
                            bitmap_index[i].name, bitmap_index[i].blend, n);
                return false;
            }
    if (sprites)
        for (int i = 0; i < B3D_SPRITES; ++i)
            if (sprites[i].defined && sprites[i].blend > n) {
                Fatal_Error("Sprite number %i blends through transparency table %i, but only %i are loaded", i,
                            sprites[i].blend, n);
                return false;
            }
    return true;
}

// --- Background ---

bool Load_Background(const char* name)
{
    // The first picture stays until Free_Background; a later name is not even opened while one is
    // loaded.
    if (Background_Loaded)
        return true;
    if (!Load_Pcx_File(name, 236, 10, 10, &Background_Image))
        return false;
    Background_Loaded = 1;
    return true;
}

// Builds the scaled copy by nearest-pixel sampling. The old copy is freed before the arguments are
// checked, so a size below 1 or a failed allocation leaves nothing for Draw_Background to draw.
void Resize_Background(std::int32_t height, std::int32_t width)
{
    Free_Scaled_Background();
    if (!Background_Loaded || height < 1 || width < 1)
        return;
    auto* out =
        static_cast<std::uint8_t*>(kx_mem_malloc(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)));
    if (!out) {
        Fatal_Error("Can't allocate more memory");
        Fatal_Error("Not enough memory for background");
        return;
    }
    kx_mem_set_name(out, "background data in resize background");
    const Pcx_Image& in = Background_Image;
    // Steps are 16.16 fixed point: 8 columns spread over 16 give 32768, half a source pixel, so
    // each source column appears twice. Division rounds down, so the last sample stays inside the
    // picture, and 64 bits keep the shift from overflowing.
    const std::int64_t sx = (static_cast<std::int64_t>(in.row_length) << 16) / width;
    const std::int64_t sy = (static_cast<std::int64_t>(in.rows) << 16) / height;
    std::int64_t v = 0;
    for (std::int32_t r = 0; r < height; ++r, v += sy) {
        const std::uint8_t* src =
            in.pixels + static_cast<std::size_t>(v >> 16) * static_cast<std::size_t>(in.row_length);
        std::uint8_t* dst = out + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
        std::int64_t u = 0;
        for (std::int32_t c = 0; c < width; ++c, u += sx)
            dst[c] = src[u >> 16];
    }
    Scaled_Background = Scaled_Picture{out, width, height};
    Scaled_Background_Loaded = 1;
}

// Copies a view-sized window of the scaled picture, moved in proportion to the position in the
// world, which gives the background its slower scrolling.
void Draw_Background(double x, double y)
{
    if (!Scaled_Background_Loaded || !Render_Target)
        return;
    const Engine_Params_Block& p = Engine_Params;
    const std::int32_t w = Scaled_Background.width, h = Scaled_Background.height;
    const std::int32_t m = p.view_max_x, n = p.view_max_y;
    // The world's width in world units; both axes are divided by it, so x and y scroll at rates
    // based on the same length.
    const double u = static_cast<double>(p.world_width) * p.cell_size;
    std::int32_t x_offset = Trunc_To_Int(x / u * (w - 1 - (m + 1)));
    // Starts from the vertical centre and moves up as y grows. For a height of 8 and a view of 4
    // rows, y = 0 gives row 2, and large y values are clamped to row 0.
    std::int32_t y_offset = Trunc_To_Int(Trunc_To_Int((h - (n + 1)) / 2) - y / u * (h - (n + 1)));
    // Zero is applied last on purpose: for a picture 2 wide in a view of 4 the upper limit is -2,
    // and the outer max turns it into 0.
    x_offset = std::max(0, std::min(x_offset, w - (m + 1)));
    y_offset = std::max(0, std::min(y_offset, h - (n + 1)));
    // A picture smaller than the view (a scale below 100) covers what it can.
    const std::int32_t columns = std::min(m + 1, w - x_offset);
    // Limits the copy to the rows the picture has; the target keeps its earlier contents beyond
    // them.
    const std::int32_t rows = std::min(n + 1, h - y_offset);
    for (std::int32_t r = 0; r < rows; ++r)
        std::memcpy(Render_Target + static_cast<std::size_t>(r) * static_cast<std::size_t>(m + 1),
                    Scaled_Background.pixels + static_cast<std::size_t>(r + y_offset) * static_cast<std::size_t>(w) +
                        x_offset,
                    static_cast<std::size_t>(columns));
}

// Resetting the struct and the flag together makes a second call do nothing.
void Free_Scaled_Background()
{
    if (Scaled_Background_Loaded && Scaled_Background.pixels)
        Safe_Free(Scaled_Background.pixels);
    Scaled_Background = Scaled_Picture{};
    Scaled_Background_Loaded = 0;
}

// Releases both the scaled copy and the original, after which Load_Background accepts a new
// picture.
void Free_Background()
{
    Free_Scaled_Background();
    if (Background_Loaded && Background_Image.pixels)
        Safe_Free(Background_Image.pixels);
    Background_Image = Pcx_Image{};
    Background_Loaded = 0;
}
