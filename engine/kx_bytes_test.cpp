// Tests of the byte layer: fields in little-endian order, reads that stop at the end, nested readers.
#include "kx_bytes.h"

#include <gtest/gtest.h>

namespace {

// Checks the byte layer from both sides. What the writer produces is compared byte for byte and
// then read back, reads beyond the buffer must give 0 and leave the reader short, and a sub-reader
// must stop at its own length while the outer one goes on after it. The WAV header is read back
// field by field. The tests build their own buffers and share no state, so their order does not
// matter.
TEST(Bytes, WriterAndReaderAgreeOnEveryField)
{
    kx_byte_writer w;
    w.u8(0xAB).u16(0x1234).u32(0xDEADBEEF).s16(-2).s32(-70000).raw("tag!").fill(3, 7);
    const std::vector<std::uint8_t> expected = {0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0xFE, 0xFF, 0x90,
                                                0xEE, 0xFE, 0xFF, 't',  'a',  'g',  '!',  7,    7,    7};
    EXPECT_EQ(w.bytes(), expected);

    kx_byte_reader r(w.data(), w.size());
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0xDEADBEEFu);
    EXPECT_EQ(r.s16(), -2);
    EXPECT_EQ(r.s32(), -70000);
    EXPECT_TRUE(r.tag("tag!"));
    EXPECT_EQ(r.left(), 3u);
    EXPECT_TRUE(r.skip(3));
    EXPECT_TRUE(r.at_end());
    EXPECT_TRUE(r.ok());

    w.patch_u16(1, 0xBEEF);
    // The buffer holds 20 bytes, so a four-byte field at 18 would end at 22. The last byte must
    // still be the 7 that fill wrote.
    w.patch_u32(w.size() - 2, 1); // does not fit: ignored
    EXPECT_EQ(kx_get_le16(w.data() + 1), 0xBEEF);
    EXPECT_EQ(w.bytes().back(), 7);
}

TEST(Bytes, ReadsPastTheEndGiveZeroAndStayShort)
{
    const std::uint8_t three[] = {1, 2, 3};
    struct Case {
        const char* what;
        std::uint32_t (*read)(kx_byte_reader&);
    } cases[] = {
        {"u32 of three bytes", [](kx_byte_reader& r) { return r.u32(); }},
        {"u16 after two",
         [](kx_byte_reader& r) {
             // Takes two of the three bytes. The next u16 finds one byte left and must give 0, not
             // a half-read 3.
             r.u16();
             return std::uint32_t(r.u16());
         }},
        {"skip of four",
         [](kx_byte_reader& r) {
             r.skip(4);
             return std::uint32_t(r.u8());
         }},
        {"seek past the end",
         [](kx_byte_reader& r) {
             r.seek(4);
             return std::uint32_t(r.u8());
         }},
    };
    for (const Case& c : cases) {
        kx_byte_reader r(three, sizeof three);
        EXPECT_EQ(c.read(r), 0u) << c.what;
        EXPECT_TRUE(r.short_of_data()) << c.what;
        EXPECT_EQ(r.u8(), 0) << c.what << ": a short reader reads nothing more";
    }
    // A null buffer counts as empty whatever size is claimed for it.
    kx_byte_reader none(nullptr, 10);
    EXPECT_EQ(none.size(), 0u);
    // Filled with nines so that the zeroing done by a failed read shows.
    std::uint8_t out[2] = {9, 9};
    EXPECT_FALSE(none.bytes(out, 2));
    EXPECT_EQ(out[0] | out[1], 0);
}

TEST(Bytes, SubReaderIsBoundedByItsLength)
{
    const std::uint8_t data[] = {2, 0, 0xAA, 0xBB, 0xCC};
    kx_byte_reader r(data, sizeof data);
    // The length prefix is read before sub runs, so the inner reader starts at 0xAA and covers
    // 0xAA and 0xBB.
    kx_byte_reader inner = r.sub(r.u16());
    EXPECT_EQ(inner.u16(), 0xBBAA);
    EXPECT_EQ(inner.u8(), 0);
    EXPECT_TRUE(inner.short_of_data());
    EXPECT_EQ(r.u8(), 0xCC) << "the outer reader continues after the inner one";

    kx_byte_reader r2(data, sizeof data);
    // Nine bytes are asked for and five are there: the inner reader gets the five, and both
    // readers turn short.
    kx_byte_reader cut = r2.sub(9);
    EXPECT_TRUE(cut.short_of_data()) << "a length beyond the data";
    EXPECT_EQ(cut.size(), sizeof data);
    EXPECT_TRUE(r2.short_of_data());
}

TEST(Bytes, WavHeaderIsThePlainPcmLayout)
{
    kx_byte_writer w;
    // Two channels of 16 bits make a 4-byte block, hence 44100 * 4 = 176400 bytes a second. The
    // RIFF size is 36 + 8 = 44.
    kx_put_wav_header(w, 2, 44100, 16, 8);
    ASSERT_EQ(w.size(), 44u);
    kx_byte_reader r(w.data(), w.size());
    EXPECT_TRUE(r.tag("RIFF"));
    EXPECT_EQ(r.u32(), 44u);
    EXPECT_TRUE(r.tag("WAVE"));
    EXPECT_TRUE(r.tag("fmt "));
    EXPECT_EQ(r.u32(), 16u);
    EXPECT_EQ(r.u16(), 1);
    EXPECT_EQ(r.u16(), 2);
    EXPECT_EQ(r.u32(), 44100u);
    EXPECT_EQ(r.u32(), 176400u);
    EXPECT_EQ(r.u16(), 4);
    EXPECT_EQ(r.u16(), 16);
    EXPECT_TRUE(r.tag("data"));
    EXPECT_EQ(r.u32(), 8u);
}

} // namespace
