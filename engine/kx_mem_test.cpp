// Tests of the memory tracker: balance round trips, names, strangers, reallocation, overflow, the leak report.
#include "kx_test_support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using MemoryTracker = kx_engine_test;

TEST_F(MemoryTracker, AllocateAndFreeBringTheBalanceBack)
{
    const long before = kx_mem_total();
    const int elements = kx_mem_count();
    void* a = kx_mem_malloc(100);
    void* b = kx_mem_calloc(3, 7);
    ASSERT_TRUE(a && b);
    // Offset 20 is the last byte of 3 x 7 = 21, so the zero fill is checked right to its end.
    EXPECT_EQ(static_cast<unsigned char*>(b)[20], 0);
    EXPECT_EQ(kx_mem_count(), elements + 2);
    // Each block counts its size, its element and its list node.
    EXPECT_EQ(kx_mem_total(), before + 100 + 21 + 2 * long(sizeof(KX_MEM_ELE) + sizeof(kx_list_node)));
    kx_mem_set_name(a, "first name");
    kx_mem_set_name(a, "second");
    // The second name replaces the first: drop_name takes the 11 bytes of "first name" off the
    // balance, which leaves the 7 of "second" with its terminator.
    EXPECT_EQ(kx_mem_total(), before + 100 + 21 + 2 * long(sizeof(KX_MEM_ELE) + sizeof(kx_list_node)) + 7);
    // Freeing a must also release its name; otherwise those 7 bytes would keep the balance above
    // its starting value.
    EXPECT_EQ(kx_mem_free(a), 0);
    EXPECT_EQ(kx_mem_free(b), 0);
    EXPECT_EQ(kx_mem_total(), before);
    EXPECT_EQ(kx_mem_count(), elements);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MemoryTracker, FreeingNullRecordsError0)
{
    const long before = kx_mem_total();
    EXPECT_EQ(kx_mem_free(nullptr), 1);
    // The tracker raises errors under the number it got when it registered, and the test expects
    // that to be 2.
    EXPECT_EQ(kx_error_last_module(), 2);
    EXPECT_EQ(kx_error_last_code(), 0);
    EXPECT_EQ(kx_mem_total(), before);
}

TEST_F(MemoryTracker, StrangerPointerIsReportedAndLeftAlone)
{
    const long before = kx_mem_total();
    char on_stack[16] = "untouched";
    EXPECT_EQ(kx_mem_free(on_stack), 0); // never handed to free(): that would corrupt the heap
    // kx_mem_free returns 0 for a stranger just as for a real free, so the box is the sign that
    // nothing was released.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Warning, did not add with kx_malloc()");
    EXPECT_EQ(boxes.boxes[0].title, "Alert");
    EXPECT_STREQ(on_stack, "untouched");
    EXPECT_EQ(kx_mem_total(), before);

    EXPECT_EQ(kx_mem_realloc(on_stack, 64), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "Trying to kx_mem_realloc() something that did not add with kx_mem_malloc()");
    EXPECT_EQ(kx_mem_total(), before);
}

TEST_F(MemoryTracker, ReallocMovesTheElementAndCountsTheDifference)
{
    auto* block = static_cast<char*>(kx_mem_malloc(10));
    // Nine digits and the terminator fill the 10 bytes exactly, so the string comparison below
    // covers the whole old block.
    std::memcpy(block, "123456789", 10);
    kx_mem_set_name(block, "grown");
    const long before = kx_mem_total();
    auto* grown = static_cast<char*>(kx_mem_realloc(block, 5000));
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "123456789");
    // The element, its list node and the name are reused, so the balance moves by 5000 - 10 = 4990
    // alone.
    EXPECT_EQ(kx_mem_total(), before + 4990);
    EXPECT_EQ(kx_mem_realloc(nullptr, 5), nullptr);
    EXPECT_EQ(kx_error_last_code(), 4);
    // The lookup goes by address, so this works because the realloc stored the new pointer in the
    // element; a stale one would raise an alert.
    kx_mem_free(grown);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MemoryTracker, FailedReallocKeepsTheCallersBlockTracked)
{
    void* block = kx_mem_malloc(32);
    const long before = kx_mem_total();
    // 2^40 is above the tracker's limit of 2^31 - 1, so std::realloc is not even called and the
    // block keeps its place and size.
    EXPECT_EQ(kx_mem_realloc(block, std::size_t(1) << 40), nullptr);
    EXPECT_EQ(kx_error_last_code(), 1);
    EXPECT_EQ(kx_mem_total(), before);
    EXPECT_EQ(kx_mem_free(block), 0); // still known: no alert, really freed
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MemoryTracker, OversizedRequestsFailCleanly)
{
    const long before = kx_mem_total();
    // The guard compares the count with limit / 4 before multiplying, so the product that would
    // wrap is never formed.
    EXPECT_EQ(kx_mem_calloc(SIZE_MAX / 2, 4), nullptr); // count x size overflows
    EXPECT_EQ(kx_error_last_code(), 3);
    // The product is 2^32, which fits a 64-bit size_t but would become 0 in the element's signed
    // 32-bit size.
    EXPECT_EQ(kx_mem_calloc(0x10000, 0x10000), nullptr); // past the 32-bit size of an element
    EXPECT_EQ(kx_mem_malloc(std::size_t(1) << 40), nullptr);
    EXPECT_EQ(kx_error_last_code(), 1);
    EXPECT_EQ(kx_mem_total(), before);
}

TEST_F(MemoryTracker, ThreadsAllocateAtTheSameTime)
{
    const long before = kx_mem_total();
    // Sizes run from 16 to 79. Each round takes the lock in three separate calls, so the two
    // threads interleave between them. If one thread saw the other's bypass count, its block would
    // get no element and freeing it would raise an alert.
    auto churn = [] {
        for (int i = 0; i < 2000; ++i) {
            void* p = kx_mem_malloc(static_cast<std::size_t>(16 + i % 64));
            kx_mem_set_name(p, "job array");
            kx_mem_free(p);
        }
    };
    std::thread timer(churn);
    churn();
    // The join comes before the balance is read, so no block of the other thread is still counted.
    timer.join();
    EXPECT_EQ(kx_mem_total(), before);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MemoryTracker, LeakReportListsEachBlockWhenAFlagIsSet)
{
    kx_io_shutdown(); // the file layer's list would count in the balance
    started_io = false;
    // Quiet by default: nothing shows, but the result tells.
    void* quiet = kx_mem_malloc(8);
    EXPECT_EQ(kx_mem_shutdown(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
    // Shutdown discarded the elements, so kx_mem_free would no longer know this block; it goes
    // straight back to the heap.
    std::free(quiet);

    mem_config.report = 1;
    // Starting again zeroes the balance, so the 8 bytes leaked above do not enter the second
    // report.
    kx_mem_init(&mem_config);
    void* named = kx_mem_malloc(40);
    kx_mem_set_name(named, "hi score name");
    void* unnamed = kx_mem_malloc(2);
    kx_mem_free(unnamed);
    EXPECT_EQ(kx_mem_shutdown(), 0);
    // One box is for the named block and one for the byte total; the block freed in time adds
    // none.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "Pointer not freed before exit! Name: 'hi score name' Size: '40'");
    EXPECT_EQ(boxes.boxes[0].title, "Memory Info");
    EXPECT_EQ(boxes.boxes[0].flags, unsigned(PLAT_MB_OK));
    // The list node is missing from the sum because shutdown destroys the list before it reads the
    // balance. What stays is 40 bytes, the element and the 14 bytes of the name.
    const long left = 40 + long(sizeof(KX_MEM_ELE)) + long(std::strlen("hi score name") + 1);
    EXPECT_EQ(boxes.boxes[1].text, "Memory not all freed: " + std::to_string(left) + " bytes left");
    EXPECT_EQ(boxes.boxes[1].title, "Alert");
    std::free(named);

    mem_config.report = 0;
    kx_mem_init(&mem_config); // for TearDown
    // The file layer starts after the tracker, because kx_mem_init resets the balance and the
    // element list and would forget what was allocated earlier.
    start_io(nullptr);
    boxes.boxes.clear();
}

TEST_F(MemoryTracker, ShutdownWithEverythingFreedReturns1)
{
    kx_io_shutdown();
    started_io = false;
    kx_mem_free(kx_mem_malloc(3));
    EXPECT_EQ(kx_mem_shutdown(), 1);
    // The balance can still be read after shutdown; it is the element list that is gone.
    EXPECT_EQ(kx_mem_total(), 0);
    kx_mem_init(&mem_config);
    start_io(nullptr);
}

// The helper touches no tracker state, so a plain TEST without the fixture is enough.
TEST(MemoryHelpers, CompareIsUnsignedByFirstDifference)
{
    // As signed bytes 0x80 would be less than 0x7F and the result would flip. The third bytes, 3
    // and 9, point the other way, so they show that the first difference decides.
    const unsigned char a[] = {1, 0x80, 3};
    const unsigned char b[] = {1, 0x7F, 9};
    EXPECT_EQ(kx_mem_compare(a, b, 3), 1);
    EXPECT_EQ(kx_mem_compare(b, a, 3), -1);
    EXPECT_EQ(kx_mem_compare(a, a, 3), 0);
}

} // namespace
