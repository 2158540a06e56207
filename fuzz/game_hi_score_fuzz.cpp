// Fuzz target of the high-score file reader: any bytes give ten records of non-negative scores and names
// of at most three alphabet characters, and what it gives writes back and reads again unchanged.
#include "play_hi_score.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Hi_Score_Table table;
    const Hi_Score_Read read = Hi_Score_Parse(data, size, table);
    if (size != HI_SCORE_FILE_SIZE && read != Hi_Score_Read::Damaged)
        std::abort();
    for (int i = 0; i < HI_SCORE_ENTRIES; ++i) {
        if (table.score[i] < 0 || table.name[i][3] != 0)
            std::abort();
        for (int k = 0; k < 3 && table.name[i][k]; ++k)
            if (!std::memchr(kHiScoreAlphabet, table.name[i][k], sizeof kHiScoreAlphabet - 1))
                std::abort();
    }
    std::uint8_t bytes[HI_SCORE_FILE_SIZE];
    Hi_Score_Serialise(table, bytes);
    Hi_Score_Table again;
    if (Hi_Score_Parse(bytes, sizeof bytes, again) != Hi_Score_Read::Read)
        std::abort();
    for (int i = 0; i < HI_SCORE_ENTRIES; ++i)
        if (again.score[i] != table.score[i] || std::strcmp(again.name[i], table.name[i]) != 0)
            std::abort();
    return 0;
}
