// Tests of the engine's texts and lists: the 127-character bound, trimming, conversions, list order and cursor.
#include "kx_test_support.h"

#include <string>

namespace {

using Strings = kx_engine_test;
using Lists = kx_engine_test;

// Each row copies a run of a's into one reused text and appends a run of b's, so both calls are
// tried at 127 and 128 characters.
TEST_F(Strings, CopyAndCatKeepTheBound)
{
    kx_str* text = nullptr;
    ASSERT_EQ(kx_str_create(&text), 1);
    EXPECT_STREQ(text, "");
    // 127 alone and 63+64 land exactly on the bound. 128 is refused by the copy. 64+64 copies well
    // but is refused when appended, which must leave the 64 a's as they were.
    struct Case {
        std::size_t first, second;
        int copy_ok, cat_ok;
    } cases[] = {{127, 0, 1, 1}, {128, 0, 0, 0}, {63, 64, 1, 1}, {64, 64, 1, 0}};
    for (const Case& c : cases) {
        // The text carries over between rows. Without emptying it, the refused copy of 128 would
        // leave the 127 a's of the row before, and the check for an empty text would fail.
        kx_str_copy(text, "");
        const std::string a(c.first, 'a'), b(c.second, 'b');
        EXPECT_EQ(kx_str_copy(text, a.c_str()), c.copy_ok) << c.first;
        if (!c.copy_ok) {
            EXPECT_EQ(kx_error_last_code(), 1);
            EXPECT_STREQ(text, "");
            continue;
        }
        EXPECT_EQ(kx_str_cat(text, b.c_str()), c.cat_ok) << c.first << "+" << c.second;
        EXPECT_EQ(std::string(text), c.cat_ok ? a + b : a);
    }
    // A null source has its own code, 3, apart from the 1 for a result that is too long.
    EXPECT_EQ(kx_str_copy(text, nullptr), 0);
    EXPECT_EQ(kx_error_last_code(), 3);
    EXPECT_EQ(kx_str_destroy(text), 1);
    EXPECT_EQ(kx_str_destroy(nullptr), 0);
    EXPECT_EQ(kx_error_last_code(), 2);
}

TEST_F(Strings, TextOperations)
{
    // Only blanks are trimmed: the leading tab of the third row stays while its trailing space
    // goes.
    struct Case {
        const char* before;
        const char* trimmed;
    } trims[] = {{"   ", ""}, {" a ", "a"}, {"\tx ", "\tx"}, {"", ""}, {"ab", "ab"}};
    for (const Case& c : trims) {
        char text[16];
        // Trimming works in place, so each literal is first copied into a writable array.
        std::snprintf(text, sizeof text, "%s", c.before);
        kx_str_trim(text);
        EXPECT_STREQ(text, c.trimmed) << '"' << c.before << '"';
    }
    // The byte 0xe9 lies outside ASCII and must pass through both case changes untouched, as must
    // the digit.
    char mixed[] = "aZ9\xe9q";
    kx_str_upper(mixed);
    EXPECT_STREQ(mixed, "AZ9\xe9Q");
    kx_str_lower(mixed);
    EXPECT_STREQ(mixed, "az9\xe9q");
    char path[] = "data/font.dat";
    kx_str_replace_char(path, '/', '\\');
    EXPECT_STREQ(path, "data\\font.dat");
    // Replacing with 0 ends the text at that point, which cuts off the extension.
    kx_str_replace_char(path, '.', 0);
    EXPECT_STREQ(path, "data\\font");
    EXPECT_EQ(kx_str_find("snd\\bomb.wav", "bomb"), 4);
    EXPECT_EQ(kx_str_find("snd", "wav"), -1);
}

// These run without the engine fixture, so the conversions must work with no module started.
TEST(StringConversions, TakeTheBuffersCapacity)
{
    // Four bytes hold three characters and the closing zero, so -123456 is cut to "-12".
    char small[4] = "zzz";
    kx_str_from_int(small, sizeof small, -123456);
    EXPECT_STREQ(small, "-12");
    char buffer[32];
    // The value is above 2147483647 and would come out negative if it passed through a signed
    // 32-bit type.
    EXPECT_STREQ(kx_str_from_uint(buffer, sizeof buffer, 4000000000u), "4000000000");
    EXPECT_STREQ(kx_str_from_short(buffer, sizeof buffer, -5), "-5");
    EXPECT_STREQ(kx_str_from_double(buffer, sizeof buffer, 0.5), "0.500000");
    // The 8-bit conversions write the character itself, not its number.
    EXPECT_STREQ(kx_str_from_uchar(buffer, sizeof buffer, 'k'), "k");
    kx_str_from_int(buffer, 0, 5); // no room: nothing written
    EXPECT_STREQ(buffer, "k");

    struct Case {
        const char* text;
        int value;
    } cases[] = {{"  42x", 42},
                 {"-7", -7},
                 {"+8", 8},
                 {"abc", 0},
                 {"", 0},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1},
                 {"\n 3", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(kx_str_to_int(c.text), c.value) << c.text;
    EXPECT_FLOAT_EQ(kx_str_to_float("2.5 units"), 2.5f);
}

// The cursor moves on before the item is handed out, so removing the item just returned does not
// disturb the walk.
TEST_F(Lists, RemovingDuringIterationVisitsEveryItem)
{
    kx_list* list = nullptr;
    ASSERT_EQ(kx_list_create(&list), 1);
    EXPECT_EQ(kx_list_count(list), 0);
    int items[3] = {1, 2, 3};
    for (int& item : items)
        kx_list_append(list, &item);
    int visited = 0;
    kx_list_rewind(list);
    while (kx_list_has_more(list)) {
        void* data = kx_list_next(list);
        // An assertion, not an expectation: a wrong item ends the test here instead of letting the
        // loop run on.
        ASSERT_EQ(data, &items[visited]);
        ++visited;
        EXPECT_EQ(kx_list_remove(list, data), 1);
    }
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(kx_list_count(list), 0);
    kx_list_destroy(list);
}

TEST_F(Lists, RemovingTheNodeUnderTheCursorMovesTheCursorOn)
{
    kx_list* list = nullptr;
    kx_list_create(&list);
    int items[4] = {1, 2, 3, 4};
    for (int& item : items)
        kx_list_append(list, &item);
    kx_list_rewind(list);
    EXPECT_EQ(kx_list_next(list), &items[0]);
    // The cursor now stands on the second node: removing it (or popping the tail under it) must not leave it dangling.
    EXPECT_EQ(kx_list_remove(list, &items[1]), 1);
    // Removing the second item moved the cursor to the third. Reading that one puts the cursor on
    // the fourth, which the pop then takes away, so the walk is over.
    EXPECT_EQ(kx_list_next(list), &items[2]);
    EXPECT_EQ(kx_list_pop_last(list), &items[3]);
    EXPECT_EQ(kx_list_has_more(list), 0);
    EXPECT_EQ(kx_list_next(list), nullptr);
    kx_list_destroy(list);
}

TEST_F(Lists, OrderOperations)
{
    kx_list* list = nullptr;
    kx_list_create(&list);
    // All values are 0, here and in missing below, so items can only be told apart by address. A
    // removal that compared contents would wrongly find missing.
    int a = 0, b = 0, c = 0;
    kx_list_append(list, &b);
    kx_list_append(list, &c);
    kx_list_prepend(list, &a);
    kx_list_append(list, &a);
    EXPECT_EQ(kx_list_first(list), &a);
    EXPECT_EQ(kx_list_last(list), &a);
    // The list was a, b, c, a and is now b, c, a.
    EXPECT_EQ(kx_list_remove(list, &a), 1); // only the first of the two
    EXPECT_EQ(kx_list_count(list), 3);
    EXPECT_EQ(kx_list_first(list), &b);
    int missing = 0;
    EXPECT_EQ(kx_list_remove(list, &missing), 0);
    EXPECT_EQ(kx_error_last_code(), 2);
    kx_list_pop_last(list);
    kx_list_prepend(list, &a); // a, b, c
    kx_list_reverse(list);
    EXPECT_EQ(kx_list_pop_first(list), &c);
    EXPECT_EQ(kx_list_pop_first(list), &b);
    EXPECT_EQ(kx_list_pop_first(list), &a);
    EXPECT_EQ(kx_list_pop_first(list), nullptr);

    // The pops above emptied the first list, so it is filled again as the source, which is the
    // first argument of the copy. The copy holds the same data pointers.
    kx_list* copy = nullptr;
    kx_list_create(&copy);
    kx_list_append(list, &a);
    kx_list_append(list, &b);
    kx_list_copy(list, copy);
    EXPECT_EQ(kx_list_count(copy), 2);
    EXPECT_EQ(kx_list_last(copy), &b);
    kx_list_destroy(copy);
    kx_list_destroy(list);
}

TEST_F(Lists, OwnedDataIsFreedByClear)
{
    kx_list* list = nullptr;
    kx_list_create(&list);
    // Taken after the list is created, so that only the item and what the list needs to hold it
    // can change the total.
    const long before = kx_mem_total();
    kx_list_append(list, kx_mem_malloc(50));
    // Ownership is switched on after the append and must still cover the item already in the list.
    kx_list_set_owns(list, 1);
    kx_list_clear(list);
    EXPECT_EQ(kx_mem_total(), before);
    kx_list_destroy(list);
}

TEST_F(Lists, NullListIsRefusedEverywhere)
{
    // The count is -1 rather than 0, so a null list cannot be mistaken for an empty one.
    EXPECT_EQ(kx_list_count(nullptr), -1);
    EXPECT_EQ(kx_error_last_module(), 1);
    EXPECT_EQ(kx_error_last_code(), 3);
    // The fixture's own address serves only as a data pointer that is not null.
    EXPECT_EQ(kx_list_append(nullptr, this), 0);
    EXPECT_EQ(kx_list_first(nullptr), nullptr);
    kx_list_rewind(nullptr);
    EXPECT_EQ(kx_list_has_more(nullptr), 0);
    EXPECT_EQ(kx_list_next(nullptr), nullptr);
    EXPECT_EQ(kx_error_last_code(), 3);
}

} // namespace
