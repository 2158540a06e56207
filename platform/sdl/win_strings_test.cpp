// Tests of the string table: entries by id and the caller's buffer bound.
#include "win_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(StringTable, CopiesWithinTheBufferAndEndsWithZero)
{
    struct Case {
        unsigned id;
        int size;
        int count;
        const char* text;
    };
    const Case cases[] = {
        {PLAT_IDS_RESOURCE_FILE, 15, 11, "3DFALRO.DAT"},
        {PLAT_IDS_RESOURCE_FILE, 12, 11, "3DFALRO.DAT"}, // exactly room for the text and its end
        {PLAT_IDS_RESOURCE_FILE, 11, 10, "3DFALRO.DA"},
        {PLAT_IDS_RESOURCE_FILE, 1, 0, ""},
        {999, 15, 0, ""},
    };
    for (const auto& c : cases) {
        char buffer[32];
        // The buffer is larger than any size in the table and filled with a marker, so a write
        // beyond the size passed in shows up as a changed byte.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(plat_load_string(nullptr, c.id, buffer, c.size), c.count) << c.id << " in " << c.size;
        EXPECT_STREQ(buffer, c.text);
        // Starts at c.size, the first byte the call may not touch; for size 12 that is the byte
        // right after the ending zero.
        for (int i = c.size; i < int(sizeof buffer); ++i)
            ASSERT_EQ(buffer[i], '#') << "written past the buffer at " << i << " for size " << c.size;
    }
}

TEST(StringTable, NoBufferOrNoRoomCopiesNothing)
{
    char buffer[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(plat_load_string(nullptr, PLAT_IDS_RESOURCE_FILE, buffer, 0), 0);
    EXPECT_EQ(plat_load_string(nullptr, PLAT_IDS_RESOURCE_FILE, buffer, -5), 0);
    // The length is given because the untouched buffer has no ending zero; even the first byte
    // must keep its marker when there is no room.
    EXPECT_EQ(std::string(buffer, 4), "####");
    EXPECT_EQ(plat_load_string(nullptr, PLAT_IDS_RESOURCE_FILE, nullptr, 15), 0);
}

} // namespace
