// Tests of the RIFF reader: descending and ascending through small WAV files built here, and refusing bad ones.
#include "win_riff.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// Stores the value low byte first, whatever the byte order of the host: 0x12345678 becomes 78 56
// 34 12.
void put32(bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(bytes& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Copies exactly four characters and not the literal's ending zero, so a three-letter id has to
// carry its space, as in "fmt ".
void put_id(bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }
// A chunk with its pad byte; `size` is what the header claims (the real length unless a test lies).
bytes chunk(const char* id, const bytes& data, std::int64_t size = -1)
{
    bytes b;
    put_id(b, id);
    // The 64-bit parameter leaves room for a negative "use the real length" beside every 32-bit
    // claim: 0xFFFFFFF0 arrives as a positive number and is written as it is.
    put32(b, static_cast<std::uint32_t>(size < 0 ? std::int64_t(data.size()) : size));
    b.insert(b.end(), data.begin(), data.end());
    // The pad follows the real length, not the claimed one, and the header does not count it:
    // "abc" gives 8 + 3 + 1 = 12 bytes with a size field of 3.
    if (data.size() & 1)
        b.push_back(0);
    return b;
}
// Builds a RIFF or LIST chunk whose body starts with the form type, so the type's four bytes count
// in the size. The chunks passed in already carry their pads; `extra` is added to the claimed size
// alone, not to the bytes written.
bytes form(const char* id, const char* type, const std::vector<bytes>& chunks, std::int64_t extra = 0)
{
    bytes body;
    put_id(body, type);
    for (const bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return chunk(id, body, std::int64_t(body.size()) + extra);
}
// Writes the 16-byte format record, then cuts or zero-fills it to `size`: 14 loses the bits per
// sample, 18 gains two zero bytes.
bytes fmt16(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::size_t size = 16)
{
    bytes f;
    put16(f, 1);
    put16(f, channels);
    put32(f, rate);
    put32(f, rate * channels * bits / 8);
    put16(f, static_cast<std::uint16_t>(channels * bits / 8));
    put16(f, bits);
    f.resize(size, 0);
    return f;
}

// Keeps its own copy of the bytes, because the reader works on the block in place. The destructor
// body closes the reader before the members, and so the block, are destroyed. `result` starts at
// 1, which is no result code, so a test for PLAT_RIFF_OK proves that the open call wrote it.
struct Source {
    explicit Source(const bytes& b) : data(b) { riff = plat_riff_open_memory(data.data(), data.size(), &result); }
    ~Source() { plat_riff_close(riff); }
    bytes data;
    int result = 1;
    plat_riff* riff = nullptr;
};

TEST(Riff, DescendsAscendsAndPassesOddChunks)
{
    // RIFF WAVE: a LIST with an odd chunk inside, an odd chunk, "fmt " (18 bytes), "data" (3 bytes, odd).
    const bytes wav = form("RIFF", "WAVE",
                           {form("LIST", "INFO", {chunk("INAM", {'a', 'b', 'c'})}), chunk("junk", {1, 2, 3, 4, 5}),
                            chunk("fmt ", fmt16(2, 22050, 16, 18)), chunk("data", {7, 8, 9})});
    Source s(wav);
    ASSERT_EQ(s.result, PLAT_RIFF_OK);
    plat_riff_chunk riff{}, list{}, inner{}, fmt{}, data{};
    riff.form_type = PLAT_FOURCC_WAVE;
    ASSERT_EQ(plat_riff_descend(s.riff, &riff, nullptr, PLAT_RIFF_FINDRIFF), PLAT_RIFF_OK);
    EXPECT_EQ(riff.id, PLAT_FOURCC_RIFF);
    EXPECT_EQ(riff.data_offset, 8u);
    // The file is 88 bytes: an 8-byte header, then 80 for the form type (4), LIST (24), junk (14),
    // "fmt " (26) and "data" (12).
    EXPECT_EQ(riff.size, wav.size() - 8);
    EXPECT_EQ(plat_riff_seek(s.riff, 0, PLAT_RIFF_SEEK_CUR), 12);

    // Into the LIST and out of it again.
    list.form_type = plat_make_fourcc('I', 'N', 'F', 'O');
    ASSERT_EQ(plat_riff_descend(s.riff, &list, &riff, PLAT_RIFF_FINDLIST), PLAT_RIFF_OK);
    ASSERT_EQ(plat_riff_descend(s.riff, &inner, &list, 0), PLAT_RIFF_OK);
    EXPECT_EQ(inner.id, plat_make_fourcc('I', 'N', 'A', 'M'));
    EXPECT_EQ(inner.size, 3u);
    char name[8] = {};
    EXPECT_EQ(plat_riff_read(s.riff, name, 3), 3);
    EXPECT_STREQ(name, "abc");
    // INAM's data ends at offset 35 and the LIST at 36, so one byte remains, too few for another
    // 8-byte header.
    EXPECT_EQ(plat_riff_descend(s.riff, &inner, &list, 0), PLAT_RIFF_ERR_CHUNKNOTFOUND); // only the pad byte left
    ASSERT_EQ(plat_riff_ascend(s.riff, &list), PLAT_RIFF_OK);

    // "fmt " is found past the odd "junk" chunk and its pad byte.
    fmt.id = PLAT_FOURCC_FMT;
    // The ascent from the LIST left the position at 36. The junk chunk takes 8 + 5 + 1 bytes,
    // which puts the "fmt " header at 50; without the pad byte the search would read its header
    // from 49.
    ASSERT_EQ(plat_riff_descend(s.riff, &fmt, &riff, PLAT_RIFF_FINDCHUNK), PLAT_RIFF_OK);
    EXPECT_EQ(fmt.size, 18u);
    EXPECT_EQ(plat_riff_chunk_left(s.riff, &fmt), 18u);
    std::uint8_t f[16];
    ASSERT_EQ(plat_riff_read(s.riff, f, 16), 16);
    EXPECT_EQ(f[2], 2); // channels
    EXPECT_EQ(plat_riff_chunk_left(s.riff, &fmt), 2u);
    // Two bytes of the chunk are still unread here; ascending goes by the chunk's own offset and
    // size, so they need not be read first.
    ASSERT_EQ(plat_riff_ascend(s.riff, &fmt), PLAT_RIFF_OK);
    data.id = PLAT_FOURCC_DATA;
    ASSERT_EQ(plat_riff_descend(s.riff, &data, &riff, PLAT_RIFF_FINDCHUNK), PLAT_RIFF_OK);
    EXPECT_EQ(data.size, 3u);
    std::uint8_t d[8];
    EXPECT_EQ(plat_riff_read(s.riff, d, 3), 3);
    EXPECT_EQ(d[2], 9);
    ASSERT_EQ(plat_riff_ascend(s.riff, &data), PLAT_RIFF_OK);
    // The last data byte is at 86 and its pad at 87, so the ascent ends exactly at the file size
    // of 88.
    EXPECT_EQ(plat_riff_seek(s.riff, 0, PLAT_RIFF_SEEK_CUR), std::int64_t(wav.size()));
    EXPECT_EQ(plat_riff_descend(s.riff, &data, &riff, PLAT_RIFF_FINDCHUNK), PLAT_RIFF_ERR_CHUNKNOTFOUND);

    // Searching again from the first chunk of the form, as a rewind does.
    ASSERT_EQ(plat_riff_seek(s.riff, riff.data_offset + 4, PLAT_RIFF_SEEK_SET), 12);
    // Relies on data.id still naming "data" after the failed search above.
    ASSERT_EQ(plat_riff_descend(s.riff, &data, &riff, PLAT_RIFF_FINDCHUNK), PLAT_RIFF_OK);
    EXPECT_EQ(data.size, 3u);

    // The position is now inside the sample data, so this also checks that the call goes back to
    // the start by itself.
    plat_riff_wave w{};
    ASSERT_EQ(plat_riff_read_wave(s.riff, &w), PLAT_RIFF_OK);
    EXPECT_EQ(w.format_tag, 1);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.samples_per_sec, 22050u);
    // 22050 samples * 2 channels * 16 bits / 8 = 88200 bytes a second, and 4 bytes for each block.
    EXPECT_EQ(w.avg_bytes_per_sec, 88200u);
    EXPECT_EQ(w.block_align, 4);
    EXPECT_EQ(w.bits_per_sample, 16);
    EXPECT_EQ(w.fmt.size, 18u);
    EXPECT_EQ(w.data.data_offset, data.data_offset);
    EXPECT_EQ(plat_riff_seek(s.riff, 0, PLAT_RIFF_SEEK_CUR), std::int64_t(data.data_offset));
}

TEST(Riff, RefusesMalformedFiles)
{
    const bytes good_fmt = chunk("fmt ", fmt16(1, 11025, 8));
    bytes truncated = form("RIFF", "WAVE", {good_fmt, chunk("data", bytes(100, 0x80))});
    // The RIFF header still claims 136 bytes, which needs a file of 144, but only 104 remain, so
    // the outermost chunk already fails.
    truncated.resize(truncated.size() - 40);
    // The RIFF chunk fits the file; the "fmt " chunk inside it claims more than the RIFF holds.
    bytes oversized = form("RIFF", "WAVE", {chunk("fmt ", fmt16(1, 11025, 8, 16), 40)}, 0);
    // "fmt " has its data at 20 and claims 40 bytes, so it ends at 60: past the RIFF's end at 36,
    // yet inside the file, now 100 bytes long. Without the added zeros it would pass the end of
    // the file as well.
    oversized.resize(oversized.size() + 64, 0);
    // Each row is a whole file and the one result expected for it. The last row's data starts at
    // 44, and 44 + 0xFFFFFFF0 would wrap to 28 in 32 bits and seem to fit, so it also checks the
    // width of the sum.
    struct Case {
        const char* what;
        bytes file;
        int result;
    } cases[] = {
        {"truncated", truncated, PLAT_RIFF_ERR_TRUNCATED},
        {"fmt larger than its parent", oversized, PLAT_RIFF_ERR_OVERSIZED},
        {"not RIFF", chunk("RIFX", fmt16(1, 11025, 8)), PLAT_RIFF_ERR_CHUNKNOTFOUND},
        {"not WAVE", form("RIFF", "AVI ", {good_fmt}), PLAT_RIFF_ERR_CHUNKNOTFOUND},
        {"no data", form("RIFF", "WAVE", {good_fmt}), PLAT_RIFF_ERR_CHUNKNOTFOUND},
        {"short fmt", form("RIFF", "WAVE", {chunk("fmt ", fmt16(1, 11025, 8, 14)), chunk("data", {1, 2})}),
         PLAT_RIFF_ERR_MALFORMED},
        {"RIFF without a form type", chunk("RIFF", {'W', 'A'}), PLAT_RIFF_ERR_MALFORMED},
        {"empty", {}, PLAT_RIFF_ERR_CHUNKNOTFOUND},
        {"a header cut short", {'R', 'I', 'F', 'F', 4, 0}, PLAT_RIFF_ERR_CHUNKNOTFOUND},
        {"data past the end of the file", form("RIFF", "WAVE", {good_fmt, chunk("data", {1, 2, 3, 4}, 0xFFFFFFF0u)}),
         PLAT_RIFF_ERR_TRUNCATED},
    };
    for (const Case& c : cases) {
        Source s(c.file);
        // Opening does not look at the contents: even the empty block opens, and the refusal comes
        // from reading the chunks.
        ASSERT_EQ(s.result, PLAT_RIFF_OK);
        plat_riff_wave w{};
        EXPECT_EQ(plat_riff_read_wave(s.riff, &w), c.result) << c.what;
    }
    // A chunk larger than its parent is refused even when it fits the file.
    Source s(oversized);
    plat_riff_chunk riff{}, any{};
    ASSERT_EQ(plat_riff_descend(s.riff, &riff, nullptr, 0), PLAT_RIFF_OK);
    EXPECT_EQ(plat_riff_descend(s.riff, &any, nullptr, 0), PLAT_RIFF_OK); // against the file alone it fits
    // Back to the first chunk in the form, so that the same header is judged again, this time
    // against the RIFF.
    plat_riff_seek(s.riff, 12, PLAT_RIFF_SEEK_SET);
    EXPECT_EQ(plat_riff_descend(s.riff, &any, &riff, 0), PLAT_RIFF_ERR_OVERSIZED);
    EXPECT_STRNE(plat_riff_error_text(PLAT_RIFF_ERR_OVERSIZED), plat_riff_error_text(PLAT_RIFF_ERR_TRUNCATED));
}

TEST(Riff, ReadsAndSeeksInsideTheSource)
{
    const bytes b = {1, 2, 3, 4, 5};
    Source s(b);
    std::uint8_t out[8] = {};
    EXPECT_EQ(plat_riff_seek(s.riff, 3, PLAT_RIFF_SEEK_SET), 3);
    // From offset 3 only the bytes 4 and 5 are left, so a request for 8 gives 2.
    EXPECT_EQ(plat_riff_read(s.riff, out, 8), 2); // stops at the end
    EXPECT_EQ(out[1], 5);
    // The end of the source reads as 0, not as the -1 of a failed read.
    EXPECT_EQ(plat_riff_read(s.riff, out, 8), 0);
    EXPECT_EQ(plat_riff_seek(s.riff, -1, PLAT_RIFF_SEEK_END), 4);
    EXPECT_EQ(plat_riff_seek(s.riff, 1, PLAT_RIFF_SEEK_END), -1);
    // From position 4 this would land on -1, before the start.
    EXPECT_EQ(plat_riff_seek(s.riff, -5, PLAT_RIFF_SEEK_CUR), -1);
    EXPECT_EQ(plat_riff_seek(s.riff, 0, PLAT_RIFF_SEEK_CUR), 4); // a refused seek does not move
    EXPECT_EQ(plat_riff_size(s.riff), 5);
}

TEST(Riff, OpensFilesByPath)
{
    const bytes wav = form("RIFF", "WAVE", {chunk("fmt ", fmt16(1, 44100, 16)), chunk("data", {1, 0, 2, 0})});
    // The process id keeps test runs that share the temporary directory from using each other's
    // file.
    const std::string path = ::testing::TempDir() + "riff-test-" + std::to_string(getpid()) + ".wav";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(wav.data(), 1, wav.size(), f), wav.size());
    // Closing flushes the buffered bytes, which must be in the file before the reader opens it.
    std::fclose(f);

    int result = 1;
    plat_riff* r = plat_riff_open_file(path.c_str(), &result);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(result, PLAT_RIFF_OK);
    plat_riff_wave w{};
    ASSERT_EQ(plat_riff_read_wave(r, &w), PLAT_RIFF_OK);
    EXPECT_EQ(w.samples_per_sec, 44100u);
    std::uint8_t d[4];
    EXPECT_EQ(plat_riff_read(r, d, 4), 4);
    EXPECT_EQ(d[2], 2);
    EXPECT_EQ(plat_riff_close(r), PLAT_RIFF_OK);
    std::remove(path.c_str());

    // The file has just been removed, so the same path now serves as one that cannot be opened.
    EXPECT_EQ(plat_riff_open_file(path.c_str(), &result), nullptr);
    EXPECT_EQ(result, PLAT_RIFF_ERR_CANNOTOPEN);
}

} // namespace
