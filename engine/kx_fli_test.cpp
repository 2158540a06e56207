// Tests of the FLI/FLC player: chunk decoding, delays and looping, drawing, and bad or truncated files.
#include "kx_fli.h"

#include "kx_bytes.h"

#include "kx_display_fixture.h"
#include "kx_fli_writer.h"
#include "kx_test_support.h"
#include "win_timer.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace w = kx_fli_writer;
using bytes = std::vector<std::uint8_t>;

// The range constructor keeps zero bytes, which a C-string copy would cut at.
std::string as_string(const bytes& b) { return std::string(b.begin(), b.end()); }

// A picture with long runs (bands) and noisy single bytes, different per seed.
bytes picture(int width, int height, int seed)
{
    bytes p(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p[static_cast<std::size_t>(y * width + x)] =
                static_cast<std::uint8_t>(x < width / 2 ? 10 + y / 3 + seed : (x * 7 + y * 13 + seed * 29) % 251);
    return p;
}

// The picture with a filled block (repeats) and a few changed pixels (copies).
bytes changed(bytes p, int width, int height, int seed)
{
    for (int y = height / 4; y < height / 2; ++y)
        for (int x = 2; x < width / 2; ++x)
            p[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(200 + seed);
    for (int i = 0; i < 5; ++i)
        p[static_cast<std::size_t>(((i * 37 + seed * 11) % height) * width + (i * 53 + seed) % width)] ^= 0x5A;
    // If the loop above hit this pixel as well, the two values combine to 0x69, so it still
    // differs.
    p.back() ^= 0x33; // the last line changes too
    return p;
}

// A copy, so it can be compared after later frames have overwritten the buffer. It needs an open
// record.
bytes frame_of(const kx_fli& fli) { return bytes(fli.frame_buffer, fli.frame_buffer + fli.frame_size); }

// Keeps the record in the fixture, so it is released even when an ASSERT ends a test early.
class FliTest : public kx_engine_test {
protected:
    void TearDown() override
    {
        // Also runs for tests that have already freed the record or never filled it; the null
        // pointers make it do nothing then. It comes before the base teardown, while the engine
        // fixture is still in place.
        kx_fli_free(&fli);
        // Undone for every test, so a delay test that stops halfway cannot leave the clock
        // standing still for the next one.
        plat_timer_set_manual(false);
        kx_engine_test::TearDown();
    }
    int open_bytes(const bytes& file, int mode = 2)
    {
        dir.write("anim.fli", as_string(file));
        return kx_fli_open(&fli, "anim.fli", mode);
    }
    // Module -1 stands for no error recorded, which lets a test show that later calls raised
    // nothing.
    static void forget_last_error() { kx_error_raise(-1, 0, nullptr); }
    // Gives -1 both when nothing was recorded and when the last error came from another module.
    // Tests that want no error at all look at kx_error_last_module instead.
    int last_fli_error() const { return kx_error_last_module() == kx_fli_module() ? kx_error_last_code() : -1; }

    kx_fli fli{};
};

// One hand-built file takes the player through each chunk kind, through chunks it must skip, and
// around the loop. The deltas only work in this order, as each is applied to the frame decoded
// before it.
TEST_F(FliTest, EveryChunkKindDecodesFrameByFrame)
{
    const int width = 16, height = 8;
    // p1 is built from p0 and p2 from p1 to match the two delta frames; p3 is unrelated because a
    // literal frame replaces everything.
    const bytes p0 = picture(width, height, 0), p1 = changed(p0, width, height, 1), p2 = changed(p1, width, height, 2),
                p3 = picture(width, height, 3);
    // The skip counts from the entry after the previous packet: the first packet fills entries 0
    // and 1, so a skip of 3 leads the second to entry 5, at byte 15 of the palette.
    w::colour_packet first{0, {1, 2, 3, 4, 5, 6}}, second{3, {7, 8, 9}};
    bytes levels64;
    for (int i = 0; i < 256; ++i)
        levels64.insert(levels64.end(), {static_cast<std::uint8_t>(i % 64), 63, 0});
    // Filled with a value that no expected frame consists of, so showing it in place of the first
    // frame would fail the comparison after the loop.
    const bytes ring = w::frame({{w::literal, bytes(p0.size(), 0x77)}});
    // The header counts 6 frames: five frame chunks and the 0x1234 chunk. The prefix in front and
    // the ring frame at the end are not counted. Subchunk 99 has an unknown type, so the literal
    // after it is reached only if the player steps over it by its size.
    const bytes file =
        w::file(true, width, height, 6, 40,
                {w::chunk(w::prefix_type, bytes(10, 0)),
                 w::frame({w::colours(w::colour_256, {first, second}), w::byte_run_frame(p0.data(), width, height)}),
                 w::frame({w::colours(w::colour_64, {{0, levels64}}),
                           w::byte_delta_frame(p0.data(), p1.data(), width, height)}),
                 w::frame({w::word_delta_frame(p1.data(), p2.data(), width, height)}),
                 w::frame({{99, bytes(5, 0xEE)}, w::literal_frame(p3.data(), width, height)}),
                 w::frame({w::black_frame()}), w::chunk(0x1234, bytes(20, 0x44)), ring});
    ASSERT_EQ(open_bytes(file), 1);
    // Cleared after opening, so the last check of this test speaks for the decoding calls alone.
    forget_last_error();
    EXPECT_EQ(fli.type, KX_FLI_TYPE_FLC);
    EXPECT_EQ(fli.frame_count, 6);
    EXPECT_EQ(fli.frame_size, 128u);

    ASSERT_EQ(kx_fli_next_frame(&fli, 0), 1); // the first frame needs no wait
    EXPECT_EQ(fli.frame_index, 1);
    EXPECT_EQ(frame_of(fli), p0);
    EXPECT_EQ(fli.palette_changed, 1);
    EXPECT_EQ(bytes(fli.palette, fli.palette + 6), (bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bytes(fli.palette + 15, fli.palette + 18), (bytes{7, 8, 9}));
    // The player only sets this flag. Without the reset the next check would pass on the old
    // value.
    fli.palette_changed = 0;

    // Forced, because the 40 ms delay need not have passed yet.
    ASSERT_EQ(kx_fli_next_frame(&fli, 1), 1);
    EXPECT_EQ(frame_of(fli), p1);
    EXPECT_EQ(fli.palette_changed, 1);
    // A count of 0 is 256 entries, each 64-level component times 4.
    for (int i = 0; i < 256; ++i) {
        // The components are scaled by 4 without filling the low bits, so 63 becomes 252 and not
        // 255; entry 65 holds level 1 and gives 4.
        EXPECT_EQ(fli.palette[i * 3], (i % 64) * 4) << i;
        EXPECT_EQ(fli.palette[i * 3 + 1], 252) << i;
    }
    // Reset again to show that the following delta, literal and black frames leave the flag alone.
    fli.palette_changed = 0;

    ASSERT_EQ(kx_fli_next_frame(&fli, 1), 1);
    EXPECT_EQ(frame_of(fli), p2);
    ASSERT_EQ(kx_fli_next_frame(&fli, 1), 1);
    EXPECT_EQ(frame_of(fli), p3);
    ASSERT_EQ(kx_fli_next_frame(&fli, 1), 1);
    EXPECT_EQ(frame_of(fli), bytes(p0.size(), 0));
    EXPECT_EQ(fli.palette_changed, 0);
    // A chunk that is no frame decodes nothing but still counts.
    EXPECT_EQ(kx_fli_next_frame(&fli, 1), 0);
    // The index now equals frame_count, which is what sends the next call back to the start.
    EXPECT_EQ(fli.frame_index, 6);
    EXPECT_EQ(frame_of(fli), bytes(p0.size(), 0));
    // After the last frame the first follows; the ring frame is never shown.
    ASSERT_EQ(kx_fli_next_frame(&fli, 1), 1);
    EXPECT_EQ(fli.frame_index, 1);
    // The first frame is a full byte run, so it comes out right although the buffer held the black
    // frame.
    EXPECT_EQ(frame_of(fli), p0);
    EXPECT_EQ(kx_error_last_module(), -1) << kx_error_message(kx_error_last_module(), kx_error_last_code());
}

// Whole animations from the writer decode back to their pictures, at sizes that need long skips.
TEST_F(FliTest, WrittenAnimationsDecodeToTheirPictures)
{
    // The widths 33 and 9 are odd, so their lines do not divide into whole 16-bit words; 600 is
    // wider than one byte can count.
    struct size_case {
        bool flc;
        int width, height;
    };
    bytes pal(768);
    for (int i = 0; i < 768; ++i)
        pal[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 4 % 256); // multiples of 4 survive 6 bits
    forget_last_error();
    for (const size_case c : {size_case{false, 33, 7}, size_case{true, 600, 5}, size_case{false, 320, 200},
                              size_case{true, 320, 200}, size_case{true, 9, 3}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.flc ? " FLC" : " FLI"));
        std::vector<bytes> pictures{picture(c.width, c.height, 0)};
        // changed() takes its picture by value, so the copy is complete before push_back can move
        // the vector's storage.
        for (int i = 1; i < 4; ++i)
            pictures.push_back(changed(pictures.back(), c.width, c.height, i));
        pictures.push_back(picture(c.width, c.height, 9)); // everything changes
        const bytes file = w::animation(c.flc, c.width, c.height, 5, pal.data(), pictures);
        ASSERT_EQ(kx_fli_open_memory(&fli, file.data(), file.size(), "mem"), 1);
        // The second round starts from the last picture, so it also proves that the first frame
        // does not depend on a cleared buffer.
        for (std::size_t round = 0; round < 2; ++round)
            for (std::size_t i = 0; i < pictures.size(); ++i) {
                ASSERT_EQ(kx_fli_next_frame(&fli, 1), 1) << i;
                ASSERT_EQ(frame_of(fli), pictures[i]) << "frame " << i;
            }
        EXPECT_EQ(bytes(fli.palette, fli.palette + 768), pal);
        // Each opened record is freed before the next size reuses it.
        kx_fli_free(&fli);
        EXPECT_EQ(kx_error_last_module(), -1);
    }
}

TEST_F(FliTest, HeaderGivesSizeTypeAndDelay)
{
    // An FLI speed counts 1/70 s: 5 gives 5000 / 70 = 71 ms, rounded down, and 0 is treated as 1,
    // giving 14. An FLC speed is already in ms, with 0 raised to 1. Of 0x10028 only the low 16
    // bits count, 0x28 = 40.
    struct delay_case {
        bool flc;
        std::uint32_t speed;
        std::uint32_t delay;
    };
    for (const delay_case c : {delay_case{false, 5, 71}, delay_case{false, 0, 14}, delay_case{true, 40, 40},
                               delay_case{true, 0, 1}, delay_case{true, 0x10028, 40}}) {
        SCOPED_TRACE(c.speed);
        // Opening needs the header alone: a file without a single chunk is accepted, and the lack
        // shows only when a frame is asked for.
        ASSERT_EQ(open_bytes(w::file(c.flc, 20, 10, 3, c.speed, {}), 1), 1);
        EXPECT_EQ(fli.delay, c.delay);
        EXPECT_EQ(fli.type, c.flc ? KX_FLI_TYPE_FLC : KX_FLI_TYPE_FLI);
        EXPECT_EQ(fli.width, 20);
        EXPECT_EQ(fli.height, 10);
        EXPECT_EQ(fli.frame_size, 200u);
        EXPECT_EQ(fli.frame_count, 3);
        EXPECT_EQ(fli.frame_index, 0);
        EXPECT_EQ(fli.x + fli.y, 0);
        EXPECT_STREQ(fli.file_name, "anim.fli");
        EXPECT_EQ(fli.current_chunk, fli.data_start);
        EXPECT_EQ(fli.loop_start, fli.data_start);
        kx_fli_free(&fli);
        kx_fli_free(&fli); // a second free does nothing
        EXPECT_EQ(fli.frame_buffer, nullptr);
        EXPECT_EQ(fli.file_data, nullptr);
    }
    // Five rounds of opening and freeing leave no engine block behind.
    EXPECT_EQ(kx_mem_count(), 0);
}

// Frames advance only when the delay has passed on the tick count, also across its wrap.
TEST_F(FliTest, FramesWaitForTheirDelay)
{
    bytes pal(768, 1);
    std::vector<bytes> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.push_back(picture(8, 4, i * 5));
    // Speed 7 gives 7000 / 70 = 100 ms exactly, which keeps the steps below simple.
    ASSERT_EQ(open_bytes(w::animation(false, 8, 4, 7, pal.data(), pictures)), 1);
    ASSERT_EQ(fli.delay, 100u);
    plat_timer_set_manual(true);
    // The first frame is decoded at 0xFFFFFF69, the second 100 ms later at 0xFFFFFFCD. The third
    // is due at 0xFFFFFFCD + 100, which wraps to 49.
    plat_timer_advance(0xFFFFFFFFu - plat_tick_count() - 150); // 150 ms before the count wraps

    EXPECT_EQ(kx_fli_next_frame(&fli, 0), 1);
    EXPECT_EQ(fli.frame_index, 1);
    EXPECT_EQ(kx_fli_next_frame(&fli, 0), 0);
    plat_timer_advance(99);
    EXPECT_EQ(kx_fli_next_frame(&fli, 0), 0);
    EXPECT_EQ(fli.frame_index, 1);
    // The delay is inclusive: 99 ms is too early, exactly 100 is enough.
    plat_timer_advance(1);
    EXPECT_EQ(kx_fli_next_frame(&fli, 0), 1);
    EXPECT_EQ(fli.frame_index, 2);
    EXPECT_EQ(frame_of(fli), pictures[1]);
    // The count is now 0xFFFFFFD8, far above the wrapped due time 49. Comparing it with last_tick
    // + delay would show the frame too early; the unsigned difference from last_tick is 11, so it
    // waits.
    plat_timer_advance(11); // the due time lies past the wrap
    EXPECT_EQ(kx_fli_next_frame(&fli, 0), 0);
    plat_timer_advance(89);
    // Makes sure the count really wrapped, as it should now stand at 49; otherwise the next call
    // would prove nothing about the wrap.
    EXPECT_LT(plat_tick_count(), 100u);
    EXPECT_EQ(kx_fli_next_frame(&fli, 0), 1);
    EXPECT_EQ(fli.frame_index, 3);
    // Forced, the next frame comes at once: after the last one, the first.
    EXPECT_EQ(kx_fli_next_frame(&fli, 1), 1);
    EXPECT_EQ(fli.frame_index, 1);
    EXPECT_EQ(frame_of(fli), pictures[0]);
    // Rewound, the first frame is due at once.
    ASSERT_EQ(kx_fli_next_frame(&fli, 1), 1);
    // The forced call before this moved on to frame 2, so the rewind has something to undo. The
    // clock stands still from here, so only the rewind can make the unforced call succeed.
    kx_fli_rewind(&fli);
    EXPECT_EQ(fli.frame_index, 0);
    EXPECT_EQ(kx_fli_next_frame(&fli, 0), 1);
    EXPECT_EQ(fli.frame_index, 1);
    EXPECT_EQ(frame_of(fli), pictures[0]);
    kx_fli_clear(&fli);
    EXPECT_EQ(frame_of(fli), bytes(32, 0));
}

TEST_F(FliTest, BadFilesAreRefusedLeavingNothing)
{
    const bytes good = w::file(false, 8, 4, 1, 5, {w::frame({w::black_frame()})});
    // Patches one header byte in a copy. The fields are little-endian: 0x13 at 4 makes the magic
    // 0xAF13, 0 at 8 clears the width of 8, and 0x90 at 11 turns height 4 into 0x9004 = 36868.
    auto with = [&](std::size_t at, std::uint8_t v) {
        bytes b = good;
        b[at] = v;
        return b;
    };
    // Sets the width at byte 8 and the height at byte 10, leaving the small file behind them
    // unchanged.
    auto sized = [&](unsigned width, unsigned height) {
        bytes b = good;
        kx_put_le16(&b[8], width);
        kx_put_le16(&b[10], height);
        return b;
    };
    struct refusal {
        const char* name;
        bytes file;
        int mode;
        int code;
    };
    const std::vector<refusal> cases = {
        {"mode 0", good, 0, KX_FLI_ERR_MODE},
        {"mode 3", good, 3, KX_FLI_ERR_MODE},
        {"shorter than the header", bytes(good.begin(), good.begin() + 100), 1, KX_FLI_ERR_SHORT},
        {"empty", {}, 2, KX_FLI_ERR_SHORT},
        {"wrong magic", with(4, 0x13), 2, KX_FLI_ERR_MAGIC},
        {"no width", with(8, 0), 2, KX_FLI_ERR_SIZE},
        {"height past the bitmaps", with(11, 0x90), 2, KX_FLI_ERR_SIZE},
        // A 175-byte file declaring 32767 x 32767 once had a whole 1 GiB frame allocated.
        {"32767 x 32767", sized(32767, 32767), 1, KX_FLI_ERR_SIZE},
        {"one column past the limit", sized(KX_FLI_MAX_SIDE + 1, 1), 1, KX_FLI_ERR_SIZE},
        {"one row past the limit", sized(1, KX_FLI_MAX_SIDE + 1), 2, KX_FLI_ERR_SIZE},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so blocks allocated on the way to a refusal must have been
        // released by it.
        const long balance = kx_mem_total();
        EXPECT_EQ(open_bytes(c.file, c.mode), 0);
        EXPECT_EQ(last_fli_error(), c.code);
        EXPECT_EQ(kx_mem_total(), balance);
        EXPECT_EQ(fli.file_data, nullptr);
        EXPECT_EQ(fli.frame_buffer, nullptr);
        EXPECT_EQ(kx_io_open_count(), 0);
    }
    // The cases above follow the constant, so this line alone notices when the limit itself is
    // changed.
    EXPECT_EQ(KX_FLI_MAX_SIDE, 4096);
    // Two rows keep the allocation at 8192 bytes while the width sits right on the limit.
    ASSERT_EQ(open_bytes(sized(KX_FLI_MAX_SIDE, 2), 1), 1) << "the limit itself opens";
    EXPECT_EQ(fli.frame_size, 2u * KX_FLI_MAX_SIDE);
    kx_fli_free(&fli);
    EXPECT_EQ(kx_fli_open(&fli, "missing.fli", 1), 0);
    EXPECT_EQ(last_fli_error(), KX_FLI_ERR_OPEN);
    // One byte short of the 128-byte header; the null name is allowed.
    EXPECT_EQ(kx_fli_open_memory(&fli, good.data(), 127, nullptr), 0);
    EXPECT_EQ(last_fli_error(), KX_FLI_ERR_SHORT);
    EXPECT_NE(std::string(kx_error_message(kx_fli_module(), KX_FLI_ERR_MAGIC)), "");
    EXPECT_EQ(std::string(kx_error_module_name(kx_fli_module())), "FLI/FLC");
}

// Damaged chunks decode what is there and no further; nothing is read or written out of bounds.
TEST_F(FliTest, CorruptAndTruncatedFramesStopCleanly)
{
    const int width = 8, height = 4;
    const bytes pic = picture(width, height, 4);
    auto sub = [](std::uint16_t type, bytes data) { return w::subchunk{type, std::move(data)}; };
    // Unlike sub(), which leaves the size to the writer, this stores any size given, including one
    // that contradicts the data.
    auto raw_subchunk = [](std::uint32_t size, std::uint16_t type, const bytes& data) {
        bytes b;
        kx_byte_writer(b).u32(size).u16(type);
        b.insert(b.end(), data.begin(), data.end());
        return b;
    };
    // A frame chunk around hand-made subchunk bytes (sizes as they are given).
    auto raw_frame = [](int count, const bytes& subchunks) {
        bytes b;
        kx_byte_writer(b)
            .u32(static_cast<std::uint32_t>(16 + subchunks.size()))
            .u16(w::frame_type)
            .u16(static_cast<unsigned>(count));
        // Size, type and count take 8 bytes; zeros fill the rest of the 16-byte frame head.
        b.resize(16, 0);
        b.insert(b.end(), subchunks.begin(), subchunks.end());
        return b;
    };
    // The header counts 2 frames, so after two counted calls the third starts the animation again.
    auto file = [&](const std::vector<bytes>& chunks) { return w::file(false, width, height, 2, 5, chunks); };
    // Reads the record at the time of the call, so the checks below see the frame decoded just
    // before them.
    auto at = [&](int x, int y) { return fli.frame_buffer[y * width + x]; };
    const bytes run = w::frame({w::byte_run_frame(pic.data(), width, height)});
    bytes cut = file({run});
    ASSERT_GT(cut.size(), 9u);
    cut.erase(cut.end() - 9, cut.end()); // the last line's packets are missing; erase cannot grow it

    // A frame chunk with a usable head gives result 1 even when its contents are damaged, and the
    // error code tells of the damage. Result 0 means that no frame chunk could be entered. Code -1
    // marks data that is merely clipped to the frame or the palette.
    struct damage {
        const char* name;
        bytes file;
        int result; // of the first call
        int code;   // the FLI error recorded, -1 none
        std::function<void()> check;
    };
    const std::vector<damage> cases = {
        {"file cut inside a byte run", cut, 1, KX_FLI_ERR_TRUNCATED,
         [&] {
             EXPECT_EQ(bytes(fli.frame_buffer, fli.frame_buffer + 16), bytes(pic.begin(), pic.begin() + 16));
             // The failed call still counts as the second frame, which is why the call after it
             // loops.
             EXPECT_EQ(kx_fli_next_frame(&fli, 1), 0); // nothing follows the cut
             EXPECT_EQ(last_fli_error(), KX_FLI_ERR_TRUNCATED);
             EXPECT_EQ(kx_fli_next_frame(&fli, 1), 1); // and the animation starts again
         }},
        {"chunk of size 0", file({bytes{0, 0, 0, 0, 0xFA, 0xF1}, run}), 0, KX_FLI_ERR_CHUNK,
         [&] { EXPECT_EQ(kx_fli_next_frame(&fli, 1), 0); }},
        {"frame chunk shorter than its head", file({bytes{10, 0, 0, 0, 0xFA, 0xF1, 1, 0, 0, 0}}), 0, KX_FLI_ERR_CHUNK,
         [] {}},
        {"subchunk of size 3", file({raw_frame(2, raw_subchunk(3, w::black, {}))}), 1, KX_FLI_ERR_CHUNK, [] {}},
        {"subchunk larger than its frame",
         file({raw_frame(1, raw_subchunk(5000, w::literal, bytes(pic.begin(), pic.begin() + 10)))}), 1,
         KX_FLI_ERR_TRUNCATED, [&] { EXPECT_EQ(at(1, 1), pic[9]); }},
        {"more subchunks counted than present", file({raw_frame(3, raw_subchunk(6, w::black, {}))}), 1,
         KX_FLI_ERR_TRUNCATED, [] {}},
        {"byte delta starting above the frame",
         // Skip -2 lines, 3 lines each copying 2 bytes at x 1: only the third lands (line 0).
         file({w::frame({sub(w::byte_delta, {0xFE, 0xFF, 3, 0, 1, 1, 2, 0xA1, 0xA2, 1, 1, 2, 0xB1, 0xB2, 1, 1, 2, 0xC1, 0xC2})})}),
         1, -1, [&] {
             // The packet skips 1 pixel and copies 2, so the bytes land at x 1 and 2.
             EXPECT_EQ(at(1, 0), 0xC1);
             EXPECT_EQ(at(2, 0), 0xC2);
             EXPECT_EQ(at(1, 1), 0);
         }},
        {"byte delta with more lines than the frame",
         file({w::frame({sub(w::byte_delta, {3, 0, 200, 0, 1, 6, 0xFC, 0x42})})}), 1, KX_FLI_ERR_TRUNCATED,
         [&] { EXPECT_EQ(at(6, 3), 0x42); EXPECT_EQ(at(7, 3), 0x42); EXPECT_EQ(at(5, 3), 0); }},
        {"word delta skipping far below the frame",
         file({w::frame({sub(w::word_delta, {1, 0, 0x30, 0x8A, 1, 0, 0, 0x80, 0x11, 0x22})})}), 1, -1,
         [&] { EXPECT_EQ(frame_of(fli), bytes(32, 0)); }},
        {"word delta repeating past the end",
         file({w::frame({sub(w::word_delta, {1, 0, 0xFD, 0xFF, 1, 0, 4, 0x80, 0x11, 0x22})})}), 1, -1,
         [&] { EXPECT_EQ(at(4, 3), 0x11); EXPECT_EQ(at(7, 3), 0x22); EXPECT_EQ(at(3, 3), 0); }},
        {"colours past entry 255", file({w::frame({w::colours(w::colour_256, {{250, bytes(30, 9)}})})}), 1, -1,
         [&] { EXPECT_EQ(fli.palette[255 * 3 + 2], 9); EXPECT_EQ(fli.palette_changed, 1); }},
        {"colour packet cut short", file({w::frame({sub(w::colour_64, {1, 0, 0, 2, 1, 2, 3, 4})})}), 1,
         KX_FLI_ERR_TRUNCATED, [&] { EXPECT_EQ(fli.palette[2], 12); }},
        {"byte run past the frame", file({w::frame({sub(w::byte_run, {2, 0x7F, 5, 0x7F, 6, 1, 0, 1, 0, 0})})}), 1, -1,
         [&] { EXPECT_EQ(frame_of(fli), bytes(32, 5)); }},
        {"literal shorter than the frame", file({w::frame({sub(w::literal, bytes(pic.begin(), pic.begin() + 20))})}), 1,
         KX_FLI_ERR_TRUNCATED, [&] { EXPECT_EQ(at(3, 2), pic[19]); EXPECT_EQ(at(4, 2), 0); }},
        {"nothing after the header", w::file(false, width, height, 2, 5, {}), 0, KX_FLI_ERR_TRUNCATED,
         [&] { EXPECT_EQ(kx_fli_next_frame(&fli, 1), 0); }},
    };
    for (const damage& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case, or a code left by the one before could satisfy or spoil the check.
        forget_last_error();
        // Every one of these files opens, since chunks are examined only when a frame is decoded.
        ASSERT_EQ(open_bytes(c.file), 1);
        // Opening clears neither frame nor palette, and the checks tell untouched bytes by their
        // being 0.
        kx_fli_clear(&fli);
        std::memset(fli.palette, 0, KX_PALETTE_SIZE);
        EXPECT_EQ(kx_fli_next_frame(&fli, 1), c.result);
        EXPECT_EQ(last_fli_error(), c.code) << kx_error_message(kx_error_last_module(), kx_error_last_code());
        c.check();
        for (int i = 0; i < 4; ++i) // walking on stays inside the data
            kx_fli_next_frame(&fli, 1);
        kx_fli_free(&fli);
    }
}

// Drawing needs a display, so these tests have a fixture of their own; the record is again freed
// before the base teardown.
class FliDrawTest : public kx_display_test {
protected:
    void TearDown() override
    {
        kx_fli_free(&fli);
        kx_display_test::TearDown();
    }
    kx_fli fli{};
};

TEST_F(FliDrawTest, SmallerFrameStretchesOntoTheViewAndSameSizeShowsAsItIs)
{
    start();
    kx_bitmap& target = kx_dsp_g.view;
    // The loops below index the view with a fixed 320 x 200, so any other size has to stop the
    // test here.
    ASSERT_EQ(target.buffer_width, 320);
    ASSERT_EQ(target.buffer_height, 200);
    bytes pal(768, 0);
    pal[7 * 3] = 255;     // 7 red
    pal[8 * 3 + 2] = 255; // 8 blue
    kx_pal_set(pal.data());

    // Neighbours along a line or column differ, so a stretch that is one source pixel off shows
    // up. The view is twice the size: its pixel x 5, y 7 comes from x 2, y 3, which holds 5.
    bytes small(160 * 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            small[static_cast<std::size_t>(y * 160 + x)] = static_cast<std::uint8_t>((x + y) % 200);
    const bytes small_file = w::file(false, 160, 100, 1, 5, {w::frame({w::literal_frame(small.data(), 160, 100)})});
    ASSERT_EQ(kx_fli_open_memory(&fli, small_file.data(), small_file.size(), "small"), 1);
    ASSERT_EQ(kx_fli_next_frame(&fli, 0), 1);
    kx_fli_draw(&fli, &target, 2);
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 320; x += 5)
            ASSERT_EQ(target.pixels[y * 320 + x], small[static_cast<std::size_t>(y / 2 * 160 + x / 2)])
                << x << "," << y;
    kx_fli_free(&fli);

    // A frame of the view's own size is shown without touching the view.
    std::memset(target.pixels, 8, 320 * 200);
    // The temporary vector behind data() lives until this whole initialiser has been evaluated, so
    // the writer can still read it.
    const bytes full =
        w::file(true, 320, 200, 1, 40, {w::frame({w::literal_frame(bytes(320 * 200, 7).data(), 320, 200)})});
    ASSERT_EQ(kx_fli_open_memory(&fli, full.data(), full.size(), "full"), 1);
    ASSERT_EQ(kx_fli_next_frame(&fli, 0), 1);
    kx_fli_draw(&fli, &target, 2);
    // Still the fill value: the frame went to the display without passing through the view.
    EXPECT_EQ(target.pixels[100 * 320 + 160], 8);
    // Drawing does not present, so without this call there would be no new picture to read back.
    kx_dsp_present();
    std::vector<std::uint8_t> rgb;
    int sw = 0, sh = 0;
    ASSERT_TRUE(plat_read_presented(config.main_window, &rgb, &sw, &sh));
    const int cx = (kx_dsp_g.client_rect.right - kx_dsp_g.client_rect.left) / 2;
    // The rows read back are counted from the window's top edge, so the distance down to the
    // client area is added before half its height. The middle is sampled because a frame of
    // matching size is shown centred.
    const int cy = (kx_dsp_g.client_screen.top - kx_dsp_g.window_rect.top) +
                   (kx_dsp_g.client_rect.bottom - kx_dsp_g.client_rect.top) / 2;
    const std::uint8_t* p =
        rgb.data() + (static_cast<std::size_t>(cy) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(cx)) * 3;
    EXPECT_EQ(p[0], 255); // red: the frame, not the blue view
    EXPECT_EQ(p[2], 0);
}

} // namespace
