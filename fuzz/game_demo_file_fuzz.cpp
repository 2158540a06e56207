// Fuzz target of the demonstration-file reader: any bytes are either refused with a reason, leaving the
// record alone, or give a recording that fits the playback tables and is exactly what the file holds.
#include "play_demos.h"
#include "rules_rand.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Demo_Recording recording;
    recording.level = -77; // a mark a refusal must leave alone
    std::string error;
    if (!Demo_File_Parse(data, size, "fuzz.dem", recording, error)) {
        if (error.empty() || recording.level != -77 || !recording.steps.empty())
            std::abort();
        return 0;
    }
    if (recording.set_size != 7 && recording.set_size != 17)
        std::abort();
    if (recording.level < 1 || recording.level > 49)
        std::abort();
    if (recording.steps.size() > DEMO_MAX_STEPS || recording.draws.size() > DEMO_MAX_DRAWS)
        std::abort();
    if (size != DEMO_HEADER + recording.steps.size() + 4 * recording.draws.size())
        std::abort();
    if (!recording.steps.empty() && std::memcmp(recording.steps.data(), data + DEMO_HEADER, recording.steps.size()))
        std::abort();
    return 0;
}
