// A small Standard MIDI File writer: tracks of timed events, encoded as a format 1 file.
#include "midi_writer.h"

#include <algorithm>
#include <cmath>

namespace tdata {

namespace {

uint8_t clamp7(int v) { return uint8_t(std::clamp(v, 0, 127)); }

// Writes value in groups of seven bits, highest group first, with the top bit set on each byte but
// the last. The loop collects the groups from the low end, so buf holds them reversed and is
// emptied backwards. For 480 it stores 0x60, then 0x83, and puts out 83 60. A 32-bit value needs
// at most five groups, which is the size of buf; zero still gives one byte.
void putVarLen(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t buf[5];
    int n = 0;
    buf[n++] = value & 0x7F;
    while ((value >>= 7) != 0)
        buf[n++] = uint8_t(0x80 | (value & 0x7F));
    while (n > 0)
        out.push_back(buf[--n]);
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

} // namespace

void MidiTrack::add(uint32_t tick, int order, std::vector<uint8_t> bytes)
{
    events_.push_back({tick, order, uint32_t(events_.size()), std::move(bytes)});
}

void MidiTrack::name(const std::string& text)
{
    std::vector<uint8_t> b = {0xFF, 0x03};
    putVarLen(b, uint32_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    add(0, 0, std::move(b));
}

void MidiTrack::tempo(uint32_t tick, double bpm)
{
    // The event stores microseconds per quarter note in three bytes: 92 beats a minute give
    // 652174.
    const uint32_t us = uint32_t(std::lround(60000000.0 / bpm));
    add(tick, 0, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)});
}

void MidiTrack::timeSignature(uint32_t tick, int numerator, int denominatorPower)
{
    add(tick, 0, {0xFF, 0x58, 0x04, uint8_t(numerator), uint8_t(denominatorPower), 24, 8});
}

void MidiTrack::program(uint32_t tick, int channel, int program)
{
    add(tick, 2, {uint8_t(0xC0 | (channel & 15)), clamp7(program)});
}

void MidiTrack::control(uint32_t tick, int channel, int controller, int value)
{
    add(tick, 2, {uint8_t(0xB0 | (channel & 15)), clamp7(controller), clamp7(value)});
}

void MidiTrack::note(uint32_t tick, uint32_t duration, int channel, int key, int velocity)
{
    const uint8_t k = clamp7(key);
    // A note-on with velocity 0 counts as a note-off, hence the lower bound of 1.
    add(tick, 3, {uint8_t(0x90 | (channel & 15)), k, uint8_t(std::clamp(velocity, 1, 127))});
    // At one tick note-offs sort before note-ons, so a zero length would end the note before it
    // began and leave it sounding; one tick is the minimum.
    add(tick + std::max<uint32_t>(duration, 1), 1, {uint8_t(0x80 | (channel & 15)), k, 64});
}

uint32_t MidiTrack::lastTick() const
{
    uint32_t last = 0;
    for (const Event& e : events_)
        last = std::max(last, e.tick);
    return last;
}

std::vector<uint8_t> MidiTrack::encode(uint32_t endTick) const
{
    std::vector<Event> sorted = events_;
    // Events may be added in any order, but a delta time cannot be negative, so they are sorted by
    // tick first. The sequence number settles ties, because std::sort does not keep the order of
    // equal elements.
    std::sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        if (a.order != b.order)
            return a.order < b.order;
        return a.sequence < b.sequence;
    });
    std::vector<uint8_t> body;
    uint32_t now = 0;
    for (const Event& e : sorted) {
        putVarLen(body, e.tick - now);
        now = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    // An endTick before the last event gives a delta of 0 here instead of an unsigned wrap.
    putVarLen(body, std::max(endTick, now) - now);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> out = {'M', 'T', 'r', 'k'};
    put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> encodeMidiFile(const std::vector<MidiTrack>& tracks, int division, uint32_t endTick)
{
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    out.push_back(uint8_t(tracks.size() >> 8));
    out.push_back(uint8_t(tracks.size()));
    out.push_back(uint8_t(division >> 8));
    out.push_back(uint8_t(division));
    for (const MidiTrack& t : tracks) {
        const std::vector<uint8_t> chunk = t.encode(endTick);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

} // namespace tdata
