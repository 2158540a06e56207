// Fuzz target of the MIDI file reader: any bytes give a piece or a clear error, never a crash.
#include "midi_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    plat::MidiFile file;
    std::string error;
    if (plat::parseMidiFile(data, size, file, error)) {
        // What the player relies on: events in time order, none after the end.
        uint64_t last = 0;
        for (const plat::MidiEvent& ev : file.events) {
            if (ev.timeUs < last || ev.timeUs > file.lengthUs)
                std::abort();
            last = ev.timeUs;
        }
    } else if (error.empty() || !file.events.empty()) {
        std::abort();
    }
    return 0;
}
