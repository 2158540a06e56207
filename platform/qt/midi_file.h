// Standard MIDI File reader (formats 0 and 1): events of all tracks merged in time, with the tempo map applied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct MidiEvent {
    enum Kind : uint8_t { Channel, SysEx, Meta };
    uint64_t timeUs = 0; // from the start of the piece
    uint64_t tick = 0;
    Kind kind = Channel;
    uint8_t status = 0; // channel messages: 0x80..0xEF; sysex: 0xF0 or 0xF7; meta: 0xFF
    uint8_t data1 = 0;  // channel messages: first data byte; meta: the meta type
    uint8_t data2 = 0;  // channel messages with two data bytes: the second
    uint16_t track = 0;
    std::vector<uint8_t> data; // sysex and meta payload (a sysex without its leading F0)
};

struct MidiFile {
    int format = 0; // 0 or 1
    int trackCount = 0;
    int division = 0;              // the header's division word as stored
    uint64_t lengthUs = 0;         // time of the last event of any track (its end-of-track event included)
    std::vector<MidiEvent> events; // by time; events at the same tick keep track order, then file order

    uint64_t lengthMs() const { return (lengthUs + 999) / 1000; }
};

// Reads a whole file image. On a bad file returns false and says what is wrong in error;
// out is then left empty.
bool parseMidiFile(const uint8_t* data, size_t size, MidiFile& out, std::string& error);

// Reads the file from disk (at most 16 MiB) and parses it.
bool loadMidiFile(const std::string& path, MidiFile& out, std::string& error);

} // namespace plat
