// The program's compiled-in string table.
#include "win_strings.h"

#include <cstring>

namespace {

struct string_entry {
    unsigned id;
    const char* text;
};

constexpr string_entry kStrings[] = {
    {PLAT_IDS_RESOURCE_FILE, "3DFALRO.DAT"},
};

} // namespace

int plat_load_string(void* /*instance*/, unsigned id, char* buffer, int size)
{
    if (!buffer || size < 1)
        return 0;
    // Emptied before the search, so an unknown id leaves an empty string behind.
    buffer[0] = '\0';
    for (const auto& e : kStrings) {
        if (e.id != id)
            continue;
        std::size_t n = std::strlen(e.text);
        // size is at least 1 here, so the subtraction cannot go negative. With size 11 the
        // 11-character name is cut to 10, leaving buffer[10] for the zero.
        if (n > static_cast<std::size_t>(size - 1))
            n = static_cast<std::size_t>(size - 1);
        std::memcpy(buffer, e.text, n);
        buffer[n] = '\0';
        return static_cast<int>(n);
    }
    return 0;
}
