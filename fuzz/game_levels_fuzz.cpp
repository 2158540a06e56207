// Fuzz target of the levels-file reader: any bytes either give a whole table of good levels or are
// refused with a message, leaving the table as it was.
#include "rules_levels.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Level_Table table;
    table.count = -5; // a mark a refusal must leave alone
    table.entry[7].goal = 999;
    std::string error;
    const bool ok = Levels_Parse(reinterpret_cast<const char*>(data), size, table, error);
    if (!ok) {
        if (error.empty() || table.count != -5 || table.entry[7].goal != 999)
            std::abort();
        return 0;
    }
    if (table.count < 1 || table.count > 49)
        std::abort();
    for (int level = 1; level < table.count; ++level) {
        const Level_Entry& e = table.entry[level];
        if (e.goal < 1 || e.gravity < 0 || e.single_interval < 0 || e.rising_interval < 0)
            std::abort();
        for (const auto& row : e.rows) {
            if (std::strlen(row) != 10)
                std::abort();
            for (int i = 0; i < 10; ++i)
                if (row[i] != ' ' && row[i] != '.' && (row[i] < '0' || row[i] > '9'))
                    std::abort();
        }
    }
    return 0;
}
