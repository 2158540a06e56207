// Tests of the packer: the exact bytes of a small file, refused inputs, and many members read back by the engine.
#include "packer.h"

#include "kx_test_support.h"

#include <random>
#include <string>

namespace {

// Checks the packer against bytes worked out by hand, against inputs it must refuse, and against
// the engine's own reader. The first test fixes the layout with one two-byte member, so the table
// begins at offset 2; the table key 0xFF inverts its bytes, turning the size 2 into 0xFD. The last
// test goes through a real file, so it covers write as well as build.
TEST(Packer, WritesTheLayoutTheReaderExpects)
{
    std::vector<kxpack::Member> members(1);
    members[0] = {"a", "B", {0x10, 0x20}, 0x01};
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(kxpack::build(members, 0xFF, bytes));
    const std::vector<std::uint8_t> expected = {
        0x11,       0x21,                                           // the member, XORed with 0x01
        'a' ^ 0xFF, 0xFF, 'B' ^ 0xFF, 0xFF,                         // names and their zero bytes, XORed with 0xFF
        0xFF,       0xFF, 0xFF,       0xFF, 0xFD, 0xFF, 0xFF, 0xFF, // offset 0, size 2
        0xFF,       0xFF, 0xFF,       0xFF, 0xFE,                   // unused word, key 1
        0xCE,       0xFA, 0xBE,       0xBA, 2,    0,    0,    0,    1, 0, 0, 0, 0xFF}; // trailer
    EXPECT_EQ(bytes, expected);
}

TEST(Packer, RefusesNamesTheReaderCannotTellApart)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    // In order: no name, two names that differ only in case, an alternate equal to a later name,
    // and a zero byte inside a name. The explicit length 3 keeps that zero byte, where a plain
    // literal would end at it.
    const std::vector<std::vector<kxpack::Member>> bad = {
        {{"", "", {}, 0}},
        {{"DATA\\X", "", {}, 0}, {"data\\x", "", {}, 0}},
        {{"A", "b", {}, 0}, {"B", "", {}, 0}},
        {{std::string("A\0B", 3), "", {}, 0}},
    };
    for (const auto& members : bad) {
        EXPECT_FALSE(kxpack::build(members, 0, bytes, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(kxpack::default_key("SND\\BOMB.WAV"), kxpack::default_key("snd\\bomb.wav"));
    EXPECT_NE(kxpack::default_key(""), 0);
}

class PackerRoundTrip : public kx_engine_test {};

TEST_F(PackerRoundTrip, EveryMemberReadsBackThroughTheFileLayer)
{
    // The fixed seed gives the same sizes and contents on every run.
    std::mt19937 random(7);
    std::vector<kxpack::Member> members;
    for (int i = 0; i < 40; ++i) {
        kxpack::Member member;
        member.name = "DATA\\FILE" + std::to_string(i) + ".BIN";
        // Every third member, starting with 0, gets an alternate name, 14 of the 40.
        member.alternate_name = i % 3 ? "" : "alt" + std::to_string(i);
        member.data.resize(random() % 3000);
        for (auto& byte : member.data)
            byte = static_cast<std::uint8_t>(random());
        member.key = kxpack::default_key(member.name);
        members.push_back(std::move(member));
    }
    std::string error;
    ASSERT_TRUE(kxpack::write(dir.file("PACK.DAT"), members, 0x3C, &error)) << error;
    // The file was written as PACK.DAT, so the lower-case name also tests the lookup without
    // regard to case.
    ASSERT_EQ(start_io("pack.dat"), 1);
    ASSERT_EQ(kx_io_member_count(), 40);
    for (const auto& member : members) {
        // Members with an alternate are opened by it, the others by their main name.
        const std::string name = member.alternate_name.empty() ? member.name : member.alternate_name;
        kx_file* file = kx_io_fopen(name.c_str(), "rb");
        ASSERT_NE(file, nullptr) << name;
        // Asking for ten bytes more than the member holds shows that the read stops at its end and
        // sets the end-of-file state.
        std::vector<std::uint8_t> back(member.data.size() + 10);
        EXPECT_EQ(kx_io_fread(back.data(), 1, back.size(), file), member.data.size()) << name;
        back.resize(member.data.size());
        EXPECT_EQ(back, member.data) << name;
        EXPECT_NE(kx_io_feof(file), 0);
        kx_io_fclose(file);
    }
}

} // namespace
