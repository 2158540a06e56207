// Tests of the engine's bitmaps: PCX reading and writing, copies and stretches, palettes and fades.
#include "kx_bitmap.h"

#include "kx_bytes.h"
#include "kx_test_support.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// A PCX file: the header for width x height (rows of line bytes; 0: the width), the run-length data, 0x0C
// and a palette.
struct pcx_shape {
    // A line of 0 is replaced by the width in pcx_file, so only tests of padding or of bad lines
    // need to set it.
    int bits = 8, planes = 1, line = 0;
};
// Nothing is checked here: the data goes in as given, so tests can pass runs that are too long,
// too short or cut off.
bytes pcx_file(int width, int height, const bytes& data, const bytes& palette = bytes(768, 0), pcx_shape shape = {})
{
    kx_byte_writer f;
    f.u8(0x0A).u8(5).u8(1).u8(static_cast<std::uint32_t>(shape.bits)).u16(0).u16(0);
    // Twelve bytes stand before the fill, so its 53 bytes put planes at offset 65 and bytes per
    // line at 66, where the reader expects them.
    f.u16(static_cast<std::uint32_t>(width - 1)).u16(static_cast<std::uint32_t>(height - 1)).fill(48 + 4 + 1);
    f.u8(static_cast<std::uint32_t>(shape.planes)).u16(static_cast<std::uint32_t>(shape.line ? shape.line : width));
    f.fill(128 - f.size());
    f.raw(data.data(), data.size()).u8(0x0C).raw(palette.data(), palette.size());
    return f.bytes();
}

bytes ramp_palette()
{
    bytes p(768);
    // As 7 is odd, 256 entries in a row are all different, so a palette read from a place one or a
    // few bytes off does not compare equal.
    for (int i = 0; i < 768; ++i)
        p[i] = static_cast<std::uint8_t>((i * 7) & 0xFF);
    return p;
}

std::string as_string(const bytes& b) { return std::string(b.begin(), b.end()); }

bytes pixels_of(const kx_bitmap& b) { return bytes(b.pixels, b.pixels + b.buffer_width * b.buffer_height); }

// A bitmap of the tracked allocator with the given pixels (and no palette).
kx_bitmap make_bitmap(int width, int height, const bytes& pixels)
{
    // Only the nominal size is filled in, as that is what kx_bitmap_create sizes the new buffer
    // by.
    kx_bitmap src{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), 0, 0, nullptr, nullptr};
    kx_bitmap b{};
    EXPECT_EQ(kx_bitmap_create(&b, &src), 1);
    // With no pixels given, the bitmap keeps the zeros it was made with. A given list must not be
    // longer than width * height.
    if (!pixels.empty())
        std::memcpy(b.pixels, pixels.data(), pixels.size());
    return b;
}

class BitmapTest : public kx_engine_test {
protected:
    void TearDown() override
    {
        // Lets a test leave its last picture in bitmap. One that has freed it already does no
        // harm, since the pointers are then null.
        kx_bitmap_free(&bitmap);
        kx_engine_test::TearDown();
    }
    kx_bitmap bitmap{};
};

TEST_F(BitmapTest, LoadsRunsRowByRowWithPalette)
{
    const bytes palette = ramp_palette();
    // C3 05 is a run of three 5s and C3 07 one of three 7s, one for each row.
    dir.write("pic.pcx", as_string(pcx_file(3, 2, {0xC3, 0x05, 0xC3, 0x07}, palette)));
    ASSERT_EQ(kx_pcx_load(&bitmap, "pic.pcx", KX_PCX_PALETTE), 1);
    EXPECT_EQ(bitmap.buffer_width, 3);
    EXPECT_EQ(bitmap.buffer_height, 2);
    EXPECT_EQ(bitmap.width, 3);
    EXPECT_EQ(pixels_of(bitmap), (bytes{5, 5, 5, 7, 7, 7}));
    ASSERT_NE(bitmap.palette, nullptr);
    EXPECT_EQ(bytes(bitmap.palette, bitmap.palette + 768), palette);
    // The next load zeroes the record without freeing it, so the picture has to be released first.
    kx_bitmap_free(&bitmap);
    EXPECT_EQ(bitmap.pixels, nullptr);

    ASSERT_EQ(kx_pcx_load(&bitmap, "pic.pcx", 0), 1);
    // The file does hold a palette; without the flag it is left unread.
    EXPECT_EQ(bitmap.palette, nullptr);
}

TEST_F(BitmapTest, RefusesFilesItCannotHold)
{
    struct bad {
        const char* what;
        bytes file;
    };
    bytes huge = pcx_file(100, 100, {0xC1, 1});
    // Bytes 8 and 9 hold the last column. 0xFFFF there gives a width of 65536, which the reader
    // refuses before it looks at how much data there is.
    huge[8] = huge[9] = 0xFF; // width 65536: more than the record holds
    // The first file has 828 bytes where 897 are the least. The last asks for 900 million pixels
    // from four data bytes and the marker, which can make at most 160.
    const bad cases[] = {
        {"shorter than header and palette", bytes(128 + 700, 0)},
        {"width past 16 bits", huge},
        {"more pixels than the data can make", pcx_file(30000, 30000, {0xFF, 1, 0xFF, 1})},
    };
    for (const bad& c : cases) {
        dir.write("bad.pcx", as_string(c.file));
        EXPECT_EQ(kx_pcx_load(&bitmap, "bad.pcx", KX_PCX_PALETTE), 0) << c.what;
        EXPECT_EQ(bitmap.pixels, nullptr) << c.what;
        EXPECT_EQ(kx_pcx_decode(&bitmap, c.file.data(), c.file.size(), KX_PCX_PALETTE), 0) << c.what;
    }
    EXPECT_EQ(kx_pcx_load(&bitmap, "missing.pcx", 0), 0);
    // After all the refusals no file of the file layer may still be open.
    EXPECT_EQ(kx_io_open_count(), 0);
}

// Rows padded past the width (an odd width in even lines, or more) keep the width and drop the padding.
TEST_F(BitmapTest, PaddedRowsKeepTheWidth)
{
    // line is the row length in the file. It is larger than width in each case, so every row
    // carries padding that must not show up in pixels.
    struct Case {
        const char* what;
        int width, height, line;
        bytes data, pixels;
    } cases[] = {
        {"odd width in even lines", 3, 2, 4, {1, 2, 3, 9, 4, 5, 6, 9}, {1, 2, 3, 4, 5, 6}},
        {"a run across the padding into the next row", 2, 2, 3, {0xC4, 7, 8, 8}, {7, 7, 7, 8}},
        {"a run over several rows", 1, 3, 2, {0xC5, 6, 1}, {6, 6, 6}},
        {"a 0xC0 pixel and a long pad", 2, 2, 6, {0xC1, 0xC0, 1, 0xC4, 0xEE, 2, 3, 0xC4, 0xEE}, {0xC0, 1, 2, 3}},
    };
    // In the case of several rows the file rows are 2 long and the picture is 1 wide: the run of
    // five covers places 0 to 4 and the single 1 falls on place 5, which is padding, so only 6 6 6
    // remains.
    for (const Case& c : cases) {
        const bytes file = pcx_file(c.width, c.height, c.data, bytes(768, 0), {8, 1, c.line});
        dir.write("pad.pcx", as_string(file));
        ASSERT_EQ(kx_pcx_load(&bitmap, "pad.pcx", 0), 1) << c.what;
        EXPECT_EQ(bitmap.buffer_width, c.width) << c.what;
        EXPECT_EQ(pixels_of(bitmap), c.pixels) << c.what;
        kx_bitmap_free(&bitmap);
    }

    // The writer's files of odd widths read back whole.
    const bytes pixels = {1, 2, 3, 0xC9, 5, 5, 5, 8, 9, 10, 11, 12, 13, 14, 15};
    kx_bitmap b = make_bitmap(5, 3, pixels);
    ASSERT_EQ(kx_pcx_save(&b, dir.file("odd.pcx").c_str(), nullptr), 1);
    kx_bitmap_free(&b);
    ASSERT_EQ(kx_pcx_load(&bitmap, "odd.pcx", 0), 1);
    EXPECT_EQ(bitmap.buffer_width, 5);
    EXPECT_EQ(pixels_of(bitmap), pixels);
}

// Anything but one plane of 8 bits, or lines shorter than the width, is refused with the error recorded.
TEST_F(BitmapTest, RefusesOtherPixelFormats)
{
    // The shape gives bits, planes and line. The last case is a proper 8-bit picture whose lines
    // of 3 are shorter than its width of 4, so it fails on size and not on format.
    struct Case {
        const char* what;
        pcx_shape shape;
        int code;
    } cases[] = {
        {"24 bits in three planes", {8, 3, 0}, KX_PCX_ERR_FORMAT},    {"1 bit", {1, 1, 0}, KX_PCX_ERR_FORMAT},
        {"16 colours in four planes", {1, 4, 0}, KX_PCX_ERR_FORMAT},  {"4 bits", {4, 1, 0}, KX_PCX_ERR_FORMAT},
        {"lines shorter than the width", {8, 1, 3}, KX_PCX_ERR_SIZE},
    };
    for (const Case& c : cases) {
        const bytes file = pcx_file(4, 2, {0xC8, 1}, bytes(768, 0), c.shape);
        dir.write("other.pcx", as_string(file));
        EXPECT_EQ(kx_pcx_load(&bitmap, "other.pcx", KX_PCX_PALETTE), 0) << c.what;
        EXPECT_EQ(bitmap.pixels, nullptr) << c.what;
        EXPECT_EQ(kx_error_last_module(), kx_pcx_module()) << c.what;
        EXPECT_EQ(kx_error_last_code(), c.code) << c.what;
        // Decoding the same bytes from memory must end in the same code as loading the file.
        EXPECT_EQ(kx_pcx_decode(&bitmap, file.data(), file.size(), 0), 0) << c.what;
        EXPECT_EQ(kx_error_last_code(), c.code) << c.what;
    }
    EXPECT_STREQ(kx_error_module_name(kx_pcx_module()), "PCX");
    EXPECT_EQ(kx_pcx_load(&bitmap, "missing.pcx", 0), 0);
    EXPECT_EQ(kx_error_last_code(), KX_PCX_ERR_OPEN);
    // None of the refused pictures may leave a buffer behind.
    EXPECT_EQ(kx_mem_count(), 0);
}

TEST_F(BitmapTest, RunPastTheEndIsCutAndShortDataLeavesZeros)
{
    const bytes overflow = pcx_file(2, 2, {0xFF, 9}); // 63 pixels for 4 places
    ASSERT_EQ(kx_pcx_decode(&bitmap, overflow.data(), overflow.size(), 0), 1);
    EXPECT_EQ(pixels_of(bitmap), (bytes{9, 9, 9, 9}));
    kx_bitmap_free(&bitmap);
    // The 3 is one pixel. C2 then takes the 0x0C marker as its value and gives two more, the body
    // is used up, and the fourth pixel keeps its zero.
    const bytes dangling = pcx_file(4, 1, {3, 0xC2}); // a count with nothing after it but the marker
    ASSERT_EQ(kx_pcx_decode(&bitmap, dangling.data(), dangling.size(), 0), 1);
    EXPECT_EQ(pixels_of(bitmap), (bytes{3, 0x0C, 0x0C, 0}));
}

TEST_F(BitmapTest, SaveWritesShortestRuns)
{
    struct row_case {
        bytes row;
        bytes data;
    };
    // 100 equal pixels split into 63 and 37. A lone 0xC5 needs a count in front while 0x3F does
    // not. In the last row the pair of 2s becomes a run and the lone 0xC0 a run of one.
    const row_case cases[] = {
        {bytes(100, 7), {0xFF, 7, 0xE5, 7}},
        {{0xC5}, {0xC1, 0xC5}},
        {{0x3F}, {0x3F}},
        {{1, 2, 2, 0xC0, 3}, {1, 0xC2, 2, 0xC1, 0xC0, 3}},
    };
    for (const row_case& c : cases) {
        kx_bitmap b = make_bitmap(static_cast<int>(c.row.size()), 1, c.row);
        const std::string path = dir.file("row.pcx");
        ASSERT_EQ(kx_pcx_save(&b, path.c_str(), nullptr), 1);
        const std::string file = dir.read("row.pcx");
        // 769 is the marker byte plus the 768 of the palette, so the data lies between byte 128
        // and the last 769 bytes.
        ASSERT_EQ(file.size(), 128 + c.data.size() + 769);
        EXPECT_EQ(bytes(file.begin() + 128, file.end() - 769), c.data);
        EXPECT_EQ(static_cast<std::uint8_t>(file[file.size() - 769]), 0x0C);
        EXPECT_EQ(static_cast<std::uint8_t>(file[0]), 0x0A);
        EXPECT_EQ(static_cast<std::uint8_t>(file[65]), 1);
        EXPECT_EQ(static_cast<std::uint8_t>(file[66]), c.row.size() & 0xFF);
        kx_bitmap_free(&b);
    }
}

TEST_F(BitmapTest, SaveClipsOrRefuses)
{
    bytes pixels(8 * 4);
    // Each pixel holds its own index, so the first pixel of a saved clip tells where the clip
    // began: 22 is row 2, column 6 of a picture 8 wide.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i);
    kx_bitmap b = make_bitmap(8, 4, pixels);
    struct clip_case {
        kx_rect16 clip;
        int result, width, height, first;
    };
    const clip_case cases[] = {
        {{-10, 0, 10, 2}, 0, 0, 0, 0}, // wholly to the left
        {{0, 4, 2, 2}, 0, 0, 0, 0},    // below the bottom
        {{0, 0, 0, 2}, 0, 0, 0, 0},    // empty
        {{-2, -1, 5, 3}, 1, 3, 2, 0},  // negative corner moved in
        {{6, 2, 10, 10}, 1, 2, 2, 22}, // cut at the right and bottom
    };
    for (const clip_case& c : cases) {
        const std::string path = dir.file("clip.pcx");
        // The file of the case before is removed, so the check for existence below speaks only of
        // this save.
        std::remove(path.c_str());
        EXPECT_EQ(kx_pcx_save(&b, path.c_str(), &c.clip), c.result) << c.clip.x << "," << c.clip.y;
        if (!c.result) {
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        ASSERT_EQ(kx_pcx_load(&bitmap, path.c_str(), 0), 1);
        EXPECT_EQ(bitmap.buffer_width, c.width);
        EXPECT_EQ(bitmap.buffer_height, c.height);
        EXPECT_EQ(bitmap.pixels[0], c.first);
        kx_bitmap_free(&bitmap);
    }
    kx_bitmap_free(&b);
}

TEST_F(BitmapTest, RoundTripKeepsPixelsAndPalette)
{
    bytes pixels(37 * 23);
    // The seed is fixed, so each run tests the same picture. About one pixel in five becomes 0xC7,
    // a value that cannot be written bare.
    unsigned seed = 12345;
    for (auto& p : pixels) {
        seed = seed * 1103515245u + 12345u;
        p = static_cast<std::uint8_t>((seed >> 16) % 5 == 0 ? 0xC7 : (seed >> 20)); // runs and high bytes
    }
    kx_bitmap b = make_bitmap(37, 23, pixels);
    const bytes palette = ramp_palette();
    // Taken from the engine's allocator because kx_bitmap_free will release it with kx_mem_free.
    b.palette = static_cast<std::uint8_t*>(kx_mem_malloc(768));
    std::memcpy(b.palette, palette.data(), 768);
    const std::string path = dir.file("round.pcx");
    ASSERT_EQ(kx_pcx_save(&b, path.c_str(), nullptr), 1);
    ASSERT_EQ(kx_pcx_load(&bitmap, "round.pcx", KX_PCX_PALETTE), 1);
    EXPECT_EQ(pixels_of(bitmap), pixels);
    EXPECT_EQ(bytes(bitmap.palette, bitmap.palette + 768), palette);
    kx_bitmap_free(&b);
}

TEST_F(BitmapTest, WithoutItsOwnPaletteTheCurrentOneIsSaved)
{
    bytes current(768);
    for (int i = 0; i < 768; ++i)
        current[i] = static_cast<std::uint8_t>(255 - i % 256);
    // The bitmap made next has no palette, so the save has to fall back on this one.
    kx_pal_set(current.data());
    kx_bitmap b = make_bitmap(2, 2, {1, 2, 3, 4});
    ASSERT_EQ(kx_pcx_save(&b, dir.file("cur.pcx").c_str(), nullptr), 1);
    // kx_pal_load reads the last 768 bytes of a file of whatever kind, and in a PCX file those are
    // the palette.
    std::uint8_t* loaded = kx_pal_load("cur.pcx");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(bytes(loaded, loaded + 768), current);
    kx_pal_free(loaded);
    kx_bitmap_free(&b);

    dir.write("short.pal", std::string(100, 'x'));
    EXPECT_EQ(kx_pal_load("short.pal"), nullptr);
    EXPECT_EQ(kx_pal_load("none.pal"), nullptr);
}

// A picture written by a tool of another hand reads with its pixels and its palette.
TEST_F(BitmapTest, ReadsPictureOfAnotherWriter)
{
    // The test needs an outside program, so it is skipped, not failed, where the shell does not
    // find convert.
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "convert is not installed";
    for (const char* colours : {"16", "64"}) {
        const std::string pcx = dir.file("gradient.pcx"), txt = dir.file("gradient.txt");
        // convert makes the PCX file, then turns that same file into a text list of its pixels,
        // which gives a second reading to compare with ours.
        const std::string make = std::string("convert -size 40x30 gradient:red-blue -colors ") + colours +
                                 " -type Palette 'pcx:" + pcx + "' && convert '" + pcx + "' -depth 8 'txt:" + txt + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
        ASSERT_EQ(kx_pcx_load(&bitmap, "gradient.pcx", KX_PCX_PALETTE), 1);
        ASSERT_EQ(bitmap.buffer_width, 40);
        ASSERT_EQ(bitmap.buffer_height, 30);
        std::FILE* f = std::fopen(txt.c_str(), "r");
        ASSERT_NE(f, nullptr);
        char line[256];
        int checked = 0;
        while (std::fgets(line, sizeof line, f)) {
            int x, y, r, g, b;
            // Lines without a position and three colour values, such as the list's heading, are
            // passed over.
            if (std::sscanf(line, "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5)
                continue;
            // Compares colours, not indices: the pixel is looked up in the loaded palette, so a
            // mistake in either the pixels or the palette shows.
            const std::uint8_t* rgb = bitmap.palette + 3 * bitmap.pixels[y * 40 + x];
            ASSERT_EQ(rgb[0], r) << x << "," << y;
            ASSERT_EQ(rgb[1], g) << x << "," << y;
            ASSERT_EQ(rgb[2], b) << x << "," << y;
            ++checked;
        }
        std::fclose(f);
        // Without this count, a text list in a form that sscanf cannot read would pass with
        // nothing compared.
        EXPECT_EQ(checked, 40 * 30);
        kx_bitmap_free(&bitmap);
    }
}

TEST_F(BitmapTest, StretchesRepeatOrSkipOrDrawNothing)
{
    struct stretch_case {
        int sw, sh, dw, dh;
        bool drawn;
    };
    // Both axes double, both halve, or one doubles while the other halves; the last must leave the
    // destination as it was.
    const stretch_case cases[] = {{160, 100, 320, 200, true}, {320, 200, 160, 100, true}, {160, 200, 320, 100, false}};
    for (const stretch_case& c : cases) {
        bytes pixels(static_cast<std::size_t>(c.sw * c.sh));
        // The values run from 1 to 250 and are never 0, so a destination pixel that was not
        // written cannot be taken for a drawn one.
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x)
                pixels[y * c.sw + x] = static_cast<std::uint8_t>(1 + (x * 3 + y * 7) % 250);
        kx_bitmap src = make_bitmap(c.sw, c.sh, pixels);
        kx_bitmap dst = make_bitmap(c.dw, c.dh, {});
        kx_bitmap_blit(&dst, &src, nullptr, nullptr, KX_BLIT_STRETCH);
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) {
                // Doubling shows each source pixel twice, so x / 2 is its source; halving takes
                // the even columns and rows, hence x * 2.
                const int sx = c.sw < c.dw ? x / 2 : x * 2, sy = c.sh < c.dh ? y / 2 : y * 2;
                const std::uint8_t want = c.drawn ? pixels[sy * c.sw + sx] : 0;
                ASSERT_EQ(dst.pixels[y * c.dw + x], want) << c.sw << "->" << c.dw << " at " << x << "," << y;
            }
        kx_bitmap_free(&src);
        kx_bitmap_free(&dst);
    }
}

TEST_F(BitmapTest, CentredCopyPlacesTheSmallerInTheLarger)
{
    kx_bitmap small = make_bitmap(2, 2, {1, 2, 3, 4});
    kx_bitmap large = make_bitmap(6, 4, {});
    // The margins are (6 - 2) / 2 = 2 columns and (4 - 2) / 2 = 1 row, so the copy starts at index
    // 1 * 6 + 2 = 8.
    kx_bitmap_blit(&large, &small, nullptr, nullptr, KX_BLIT_CENTER);
    EXPECT_EQ(pixels_of(large), (bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The other way round the middle of the larger one is taken.
    kx_bitmap_clear(&small);
    // With each pixel holding its index, the middle 2 x 2 block reads 8, 9 and, a row of 6 further
    // on, 14, 15.
    for (int i = 0; i < 24; ++i)
        large.pixels[i] = static_cast<std::uint8_t>(i);
    kx_bitmap_blit(&small, &large, nullptr, nullptr, KX_BLIT_CENTER);
    EXPECT_EQ(pixels_of(small), (bytes{8, 9, 14, 15}));
    // A plain copy between rectangles takes the smaller size from both corners.
    kx_rect16 to{1, 1, 5, 5}, from{0, 0, 1, 2};
    kx_bitmap_blit(&large, &small, &to, &from, 0);
    EXPECT_EQ(large.pixels[7], 8);
    EXPECT_EQ(large.pixels[13], 14);
    EXPECT_EQ(large.pixels[8], 8);
    kx_bitmap_free(&small);
    kx_bitmap_free(&large);
}

TEST(PaletteFade, StepsLandOnTheTargetAndCountTheMoving)
{
    std::uint8_t palette[768] = {};
    const std::uint8_t target[3] = {255, 0, 100};
    palette[0] = 250;
    palette[1] = 5;
    palette[2] = 100; // entry 0: lands in one step
    palette[3] = 255;
    palette[4] = 0;
    palette[5] = 100; // entry 1: already there
    palette[6] = 200;
    palette[7] = 60;
    palette[8] = 130; // entry 2: several steps
    // Entry 0 lands in this very call and still counts, since it differed before the step; entry 1
    // does not. That makes two.
    EXPECT_EQ(kx_pal_fade_step(palette, 0, 3, target, 10), 2);
    EXPECT_EQ(bytes(palette, palette + 9), (bytes{255, 0, 100, 255, 0, 100, 210, 50, 120}));
    // Starts at 1 for the call above. Entry 2 has 55 and 60 to go in its first two components, six
    // steps of 10 each, and the seventh call returns 0 and ends the loop.
    int steps = 1;
    while (kx_pal_fade_step(palette, 0, 3, target, 10) != 0)
        ++steps;
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(bytes(palette + 6, palette + 9), (bytes{255, 0, 100}));
    // A range reaching past entry 255 stops there.
    EXPECT_EQ(kx_pal_fade_step(palette, 250, 255, target, 10), 6);

    std::uint8_t goal[768];
    for (int i = 0; i < 768; ++i)
        goal[i] = static_cast<std::uint8_t>(i);
    std::uint8_t moving[768] = {};
    // Each entry goes to its own goal: entry 0 reaches 0 1 2 at once, while in entry 1 the goal of
    // 5 is more than one step of 4 away, so that component stops at 4.
    EXPECT_EQ(kx_pal_fade_to_palette(moving, 0, 2, goal, 4), 2);
    EXPECT_EQ(bytes(moving, moving + 6), (bytes{0, 1, 2, 3, 4, 4}));
}

} // namespace
