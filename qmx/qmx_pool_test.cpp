// Tests of the block pool, the parallel-array layouts and the roll back of a failed song activation.
#include "qmx_test_support.h"

#include <cstring>

namespace {

using qmx_pool_test = qmx_test;

// Seventeen allocations are one more than a block holds, so the last lands in slot 0 of a second,
// chained block.
TEST_F(qmx_pool_test, blocks_chain_free_reuse_and_release)
{
    qmx_pool* pool = qmx_pool_create();
    std::vector<void*> blocks;
    for (int i = 0; i < 17; ++i)
        blocks.push_back(qmx_pool_alloc(pool, 10, 8, 0));
    for (void* b : blocks) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 8, 0u);
    }
    EXPECT_EQ(qmx_pool_used(pool), 17);
    // The first free slot in chain order is taken again.
    EXPECT_EQ(qmx_pool_free(pool, blocks[3]), 1);
    // The slot was emptied by the first call, so the same address is no longer found.
    EXPECT_EQ(qmx_pool_free(pool, blocks[3]), 0);
    EXPECT_EQ(qmx_pool_free(pool, nullptr), 0);
    // Slots 0 to 2 are still taken, which makes slot 3 the first free one; the count returns to
    // 17.
    blocks[3] = qmx_pool_alloc(pool, 10, 4, 0);
    EXPECT_EQ(qmx_pool_used(pool), 17);
    EXPECT_EQ(qmx_pool_release(pool), 0) << "blocks are still held";
    for (void* b : blocks)
        EXPECT_EQ(qmx_pool_free(pool, b), 1);
    EXPECT_EQ(qmx_pool_release(pool), 1);
    EXPECT_EQ(qmx_pool_release(nullptr), 0);
}

// Two rounds: marked blocks vanish while the unmarked one stays, then a block whose mark was
// cleared survives the same call.
TEST_F(qmx_pool_test, roll_back_frees_exactly_the_owned_blocks)
{
    qmx_pool* pool = qmx_pool_create();
    void* kept = qmx_pool_alloc(pool, 8, 4, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(qmx_pool_alloc(pool, 8, 4, 1), nullptr);
    qmx_pool_free_owned(pool);
    EXPECT_EQ(qmx_pool_used(pool), 1);
    // Goes into a slot the roll back has just emptied.
    void* committed = qmx_pool_alloc(pool, 8, 4, 1);
    qmx_pool_clear_owned(pool);
    qmx_pool_free_owned(pool);
    EXPECT_EQ(qmx_pool_used(pool), 2);
    // Sizes that cannot be held, a bad alignment and a failing engine allocator give null.
    EXPECT_EQ(qmx_pool_alloc(pool, 0xFFFFFFFFu, 8, 0), nullptr);
    EXPECT_EQ(qmx_pool_alloc(pool, 8, 3, 0), nullptr);
    // The chain has free slots, so the request that fails is the one for the data, not one for a
    // new block.
    qmx_pool_fail_after(0);
    EXPECT_EQ(qmx_pool_alloc(pool, 8, 4, 0), nullptr);
    // None of the three refused requests may have used up a slot.
    EXPECT_EQ(qmx_pool_used(pool), 2);
    qmx_pool_free(pool, kept);
    qmx_pool_free(pool, committed);
    EXPECT_EQ(qmx_pool_release(pool), 1);
}

// Destinations for a layout with elements of 1, 4 and 2 bytes, where only the words use the second
// count.
struct arrays {
    qmx_count n{}, m{};
    std::uint8_t* bytes = nullptr;
    std::uint32_t* words = nullptr; // n x m
    std::uint16_t* halves = nullptr;
};

TEST_F(qmx_pool_test, layout_resize_keeps_every_array_and_zeroes_the_growth)
{
    arrays a;
    const qmx_layout_entry entries[] = {{1, 1, nullptr, nullptr, reinterpret_cast<void**>(&a.bytes)},
                                        {2, 4, &a.m, nullptr, reinterpret_cast<void**>(&a.words)},
                                        {1, 2, nullptr, nullptr, reinterpret_cast<void**>(&a.halves)},
                                        {0, 0, nullptr, nullptr, nullptr}};
    const qmx_layout layout{&a.n, entries};
    qmx_pool* pool = qmx_pool_create();

    // All counts 0: nothing allocated, every array null, success.
    EXPECT_EQ(qmx_layout_alloc(&layout, pool, 0), 0);
    EXPECT_EQ(a.bytes, nullptr);
    EXPECT_EQ(a.words, nullptr);
    EXPECT_EQ(qmx_pool_used(pool), 0);

    a.n.current = 16;
    a.m.current = 1;
    // Allocating again without a free is fine here, since the empty layout took no block.
    ASSERT_EQ(qmx_layout_alloc(&layout, pool, 0), 0);
    EXPECT_EQ(qmx_layout_base(&layout), a.bytes);
    // 16 bytes, 16 x 1 words of 4 bytes and 16 halves of 2 bytes make 112, with no padding.
    EXPECT_EQ(qmx_layout_size(&layout), 16u + 64 + 32);
    for (int i = 0; i < 16; ++i) {
        a.bytes[i] = std::uint8_t(i + 1);
        a.words[i] = 1000u + i;
        a.halves[i] = std::uint16_t(500 + i);
    }
    a.n.current = 20;
    a.m.current = 5;
    ASSERT_EQ(qmx_layout_resize(&layout, pool, 0), 0);
    // Still one block: the old one was freed after the copy.
    EXPECT_EQ(qmx_pool_used(pool), 1);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(a.bytes[i], i < 16 ? i + 1 : 0);
        EXPECT_EQ(a.halves[i], i < 16 ? 500 + i : 0);
        // Word i moves from index i to i * 5, so old values appear in column 0 only and the other
        // columns are zero.
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(a.words[i * 5 + j], i < 16 && j == 0 ? 1000u + i : 0u) << i << "," << j;
    }
    // A failed resize leaves the arrays as they were.
    std::uint8_t* before = a.bytes;
    // Asks for 40 rows while 20 are carved; the clear further down must go by the 20.
    a.n.current = 40;
    qmx_pool_fail_after(0);
    EXPECT_EQ(qmx_layout_resize(&layout, pool, 0), 1);
    EXPECT_EQ(a.bytes, before);
    EXPECT_EQ(a.n.allocated, 20u);
    qmx_layout_clear(&layout);
    EXPECT_EQ(a.words[0], 0u);
    qmx_layout_free(&layout, pool);
    EXPECT_EQ(a.bytes, nullptr);
    EXPECT_EQ(qmx_pool_release(pool), 1);
}

// Every allocation of an activation may fail: each failure leaves no song current, no block behind
// and no pointer into a freed block, and the activation after it succeeds.
TEST_F(qmx_pool_test, failed_activation_rolls_back_at_every_step)
{
    s3m::Song song = basic_song();
    song.patterns[0].at(0, 0) = {s3m::note(4, 0), 1, 64, s3m::NO_COMMAND, 0};
    qmx_module* m = load(song);
    ASSERT_NE(m, nullptr);
    qmx_set_module_slot(0, m);
    EXPECT_EQ(qmx_play_slot(5), 1);
    int failures = 0;
    // Each pass lets one more allocation through before the failure, until the activation
    // succeeds. The 40 is only an upper bound.
    for (int n = 0; n < 40; ++n) {
        qmx_stop();
        // Drops the arrays the last pass may have left, so that their allocation is part of the
        // countdown again.
        qmx_free_buffers();
        ASSERT_EQ(qmx_set_format(16, 1, 1, 0, 0, 8, 360), 0);
        // Armed after the format is set, so only what the activation allocates is counted.
        qmx_pool_fail_after(n);
        const std::uint8_t result = qmx_play_slot(0);
        // The countdown may not have run out in the pass that succeeds; left armed, it would hit a
        // later allocation.
        qmx_pool_fail_after(-1);
        if (result == 0)
            break;
        ++failures;
        EXPECT_EQ(result, 2);
        EXPECT_EQ(qmx::g.song, nullptr);
        EXPECT_EQ(qmx::g.code_block, nullptr);
        EXPECT_EQ(qmx::g.buses, nullptr);
        EXPECT_EQ(qmx::g.code_writes[36], nullptr);
    }
    // Makes sure the loop did meet failures and did not succeed at once.
    EXPECT_GE(failures, 5);
    qmx_reset_playback();
    qmx_set_params(0x10000, 44100, 0x17, 3, 0, 0, 0x100, 0x80);
    const auto out = mix16(1000);
    // After all those failures the song must still play: the output may not be all zeros.
    EXPECT_NE(std::count(out.begin(), out.end(), 0), std::ptrdiff_t(out.size()));
}

} // namespace
