// A small Standard MIDI File writer: tracks of timed events, encoded as a format 1 file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tdata {

class MidiTrack {
public:
    void name(const std::string& text);
    void tempo(uint32_t tick, double quarterNotesPerMinute);
    void timeSignature(uint32_t tick, int numerator, int denominatorPower);
    void program(uint32_t tick, int channel, int program);
    void control(uint32_t tick, int channel, int controller, int value);
    // A note from tick to tick + duration; key and velocity are clamped to 0..127 (velocity 1..127).
    void note(uint32_t tick, uint32_t duration, int channel, int key, int velocity);

    // The track chunk ("MTrk"), ended by an end-of-track event at endTick (or at the last event).
    std::vector<uint8_t> encode(uint32_t endTick) const;
    uint32_t lastTick() const;

private:
    struct Event {
        uint32_t tick;
        int order; // at one tick: meta first, then note-offs, controls, note-ons
        uint32_t sequence;
        std::vector<uint8_t> bytes;
    };
    void add(uint32_t tick, int order, std::vector<uint8_t> bytes);
    std::vector<Event> events_;
};

// A format 1 file: header with the division (ticks per quarter note), then each track.
std::vector<uint8_t> encodeMidiFile(const std::vector<MidiTrack>& tracks, int division, uint32_t endTick);

} // namespace tdata
