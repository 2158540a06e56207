// Writes demonstration files in the layout the game's reader takes.
#include "demo_file.h"

#include "rules_rand.h"
#include "rules_state.h"

namespace {

// Checks a recording against the limits of the replay and writes it out as a flat run of bytes.
// Counts, level and draws go through one helper that emits four bytes, lowest first, so the output
// does not depend on the machine's byte order: 20000 becomes 20 4E 00 00 in hex.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

} // namespace

bool Demo_File_Encode(const Demo_File& demo, std::vector<std::uint8_t>& out, std::string& error)
{
    if (demo.set_size != 7 && demo.set_size != PIECE_TYPES) {
        error = "the piece set must hold 7 or 17 pieces";
        return false;
    }
    if (demo.level < 1 || demo.level >= LEVEL_TABLE_SIZE) {
        error = "the level must be 1..49";
        return false;
    }
    if (demo.steps.size() > static_cast<std::size_t>(DEMO_MAX_STEPS)) {
        error = "more than 20000 steps";
        return false;
    }
    if (demo.draws.size() > static_cast<std::size_t>(DEMO_MAX_DRAWS)) {
        error = "more than 10000 random draws";
        return false;
    }
    // Cleared only after the checks, so a refused recording leaves the caller's bytes as they
    // were.
    out.clear();
    out.reserve(DEMO_FILE_HEADER + demo.steps.size() + 4 * demo.draws.size());
    out.push_back(demo.set_size);
    put32(out, static_cast<std::uint32_t>(demo.level));
    put32(out, static_cast<std::uint32_t>(demo.steps.size()));
    put32(out, static_cast<std::uint32_t>(demo.draws.size()));
    out.insert(out.end(), demo.steps.begin(), demo.steps.end());
    // A negative draw keeps its two's complement bits: -5 is written FB FF FF FF.
    for (std::int32_t d : demo.draws)
        put32(out, static_cast<std::uint32_t>(d));
    return true;
}
