// Standard MIDI File reader (formats 0 and 1): events of all tracks merged in time, with the tempo map applied.
#include "midi_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

constexpr uint64_t kMaxLengthUs = 24ull * 3600 * 1000000; // a day: anything longer is a broken file
constexpr size_t kMaxFileSize = 16u << 20;

// A bounded cursor over the file image: every read checks what is left first.
class Reader {
public:
    // The reader does not own the bytes; the image must stay alive while it is used.
    Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    size_t left() const { return static_cast<size_t>(end_ - p_); }
    bool u8(uint8_t& v)
    {
        if (left() < 1)
            return false;
        v = *p_++;
        return true;
    }
    bool peek(uint8_t& v) const
    {
        if (left() < 1)
            return false;
        v = *p_;
        return true;
    }
    // Numbers are stored high byte first: 0x01 0xE0 reads as 480. When too little is left, the
    // cursor stays where it was.
    bool u16(uint16_t& v)
    {
        if (left() < 2)
            return false;
        v = static_cast<uint16_t>(p_[0] << 8 | p_[1]);
        p_ += 2;
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (left() < 4)
            return false;
        v = uint32_t(p_[0]) << 24 | uint32_t(p_[1]) << 16 | uint32_t(p_[2]) << 8 | p_[3];
        p_ += 4;
        return true;
    }
    // Variable-length quantity: at most four bytes of seven bits.
    bool vlq(uint32_t& v)
    {
        v = 0;
        // Each byte adds seven low bits, and a set top bit says another follows: 0x81 0x48 gives 1
        // * 128 + 72 = 200. A fourth byte that still asks for more is refused, so a value never
        // exceeds 0x0FFFFFFF.
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!u8(b))
                return false;
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }
    // Hands out a pointer into the image, not a copy. The length is compared with what is left
    // before the pointer moves, so a huge length from the file cannot carry the cursor past the
    // end.
    bool bytes(size_t n, const uint8_t*& out)
    {
        if (left() < n)
            return false;
        out = p_;
        p_ += n;
        return true;
    }
    bool skip(size_t n)
    {
        const uint8_t* ignored;
        return bytes(n, ignored);
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
// messages two. Meant for status bytes below 0xF0 only.
int dataBytesFor(uint8_t status)
{
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Appends the events of one track chunk in rising tick order. The reader covers just this chunk,
// so no length inside it can reach into the next one. On failure the events read so far stay in
// the vector; the caller drops them with its local file.
bool readTrack(Reader& r, uint16_t track, std::vector<MidiEvent>& events, uint64_t& endTick, std::string& error)
{
    const std::string where = "track " + std::to_string(track + 1);
    uint64_t tick = 0;
    uint8_t running = 0;
    while (r.left() > 0) {
        uint32_t delta;
        if (!r.vlq(delta)) {
            error = where + ": bad or cut-off delta time";
            return false;
        }
        // The sum has 64 bits because seventeen deltas of the largest size already exceed 32 bits.
        tick += delta;
        uint8_t status;
        if (!r.peek(status)) {
            error = where + ": event missing after its delta time";
            return false;
        }
        MidiEvent ev;
        ev.tick = tick;
        ev.track = track;
        // The byte was only peeked at, so it is consumed here only if it is a real status. A data
        // byte stays in place and is read below as data1: after 0x90 60 90, the bytes 62 90 make
        // another note-on.
        if (status & 0x80) {
            r.skip(1);
        } else if (running) {
            status = running; // running status: this byte is already the first data byte
        } else {
            error = where + ": data byte without a status";
            return false;
        }
        if (status < 0xF0) {
            running = status;
            ev.kind = MidiEvent::Channel;
            ev.status = status;
            if (!r.u8(ev.data1) || (dataBytesFor(status) == 2 && !r.u8(ev.data2))) {
                error = where + ": channel message cut off";
                return false;
            }
            // data2 is still 0 for messages with one data byte, so a single test covers both
            // kinds.
            if ((ev.data1 | ev.data2) & 0x80) {
                error = where + ": channel message with a data byte above 127";
                return false;
            }
            events.push_back(std::move(ev));
        } else if (status == 0xF0 || status == 0xF7) {
            // A system exclusive or meta event ends running status; a data byte straight after it
            // is then refused rather than read with an old status.
            running = 0;
            uint32_t len;
            const uint8_t* payload;
            if (!r.vlq(len) || !r.bytes(len, payload)) {
                error = where + ": system exclusive message longer than the track";
                return false;
            }
            ev.kind = MidiEvent::SysEx;
            ev.status = status;
            // The payload points into the caller's buffer, so the event takes its own copy.
            ev.data.assign(payload, payload + len);
            events.push_back(std::move(ev));
        } else if (status == 0xFF) {
            running = 0;
            uint8_t type;
            uint32_t len;
            const uint8_t* payload;
            if (!r.u8(type) || !r.vlq(len) || !r.bytes(len, payload)) {
                error = where + ": meta event longer than the track";
                return false;
            }
            ev.kind = MidiEvent::Meta;
            ev.status = 0xFF;
            ev.data1 = type;
            ev.data.assign(payload, payload + len);
            // The tempo map later reads three payload bytes without looking at the size, so any
            // other length must be refused here.
            if (type == 0x51 && len != 3) {
                error = where + ": tempo event of " + std::to_string(len) + " bytes";
                return false;
            }
            const bool end = type == 0x2F;
            events.push_back(std::move(ev));
            if (end)
                break; // what follows the end of the track is not part of it
        } else {
            error = where + ": status byte " + std::to_string(status) + " is not allowed in a file";
            return false;
        }
    }
    // A chunk that runs out without an end-of-track event is accepted; its end is then the tick of
    // its last event, or 0 for an empty chunk.
    endTick = tick;
    return true;
}

} // namespace

// Works in four steps: check the header, collect the events of all tracks, sort them by tick, turn
// ticks into microseconds. Everything is built in a local file and moved to out at the very end,
// which keeps out empty on every failure.
bool parseMidiFile(const uint8_t* data, size_t size, MidiFile& out, std::string& error)
{
    out = MidiFile{};
    Reader r(data, size);
    uint32_t magic, headerLen;
    uint16_t format, tracks, division;
    if (!r.u32(magic) || magic != 0x4D546864) { // "MThd"
        error = "not a MIDI file (no MThd header)";
        return false;
    }
    if (!r.u32(headerLen) || headerLen < 6 || headerLen > r.left() || !r.u16(format) || !r.u16(tracks) ||
        !r.u16(division)) {
        error = "MIDI header cut off";
        return false;
    }
    // The three words read above took 6 bytes. A longer header is accepted and its remainder
    // passed over; the length check has already made sure those bytes exist.
    r.skip(headerLen - 6);
    if (format > 1) {
        error = "MIDI format " + std::to_string(format) + " is not supported (only 0 and 1)";
        return false;
    }
    if (tracks == 0 || (format == 0 && tracks != 1)) {
        error = "MIDI format " + std::to_string(format) + " with " + std::to_string(tracks) + " tracks";
        return false;
    }
    // timeAt divides by this word, or by its low byte in the frame-based form, so neither may be
    // zero.
    if (division == 0 || ((division & 0x8000) && (division & 0xFF) == 0)) {
        error = "MIDI time division of 0";
        return false;
    }
    // With the top bit set, the high byte is the negated frame rate and the low byte the ticks a
    // frame: 0xE728 means 25 frames of 40 ticks.
    const int8_t smpteFormat = static_cast<int8_t>(division >> 8);
    if ((division & 0x8000) && smpteFormat != -24 && smpteFormat != -25 && smpteFormat != -29 && smpteFormat != -30) {
        error = "MIDI time division with " + std::to_string(-smpteFormat) + " frames a second";
        return false;
    }

    MidiFile file;
    file.format = format;
    file.trackCount = tracks;
    file.division = division;
    uint64_t lastTick = 0;
    int found = 0;
    // Only track chunks raise the count. The loop still ends, as every round takes at least the 8
    // bytes of a chunk head.
    while (found < tracks) {
        uint32_t id, len;
        if (!r.u32(id) || !r.u32(len)) {
            error = "the file holds " + std::to_string(found) + " of its " + std::to_string(tracks) + " tracks";
            return false;
        }
        const uint8_t* chunk;
        if (!r.bytes(len, chunk)) {
            error = "chunk " + std::to_string(found + 1) + " is longer than the file";
            return false;
        }
        if (id != 0x4D54726B) // "MTrk"; chunks of other kinds are skipped
            continue;
        Reader tr(chunk, len);
        uint64_t endTick = 0;
        if (!readTrack(tr, static_cast<uint16_t>(found), file.events, endTick, error))
            return false;
        lastTick = std::max(lastTick, endTick);
        ++found;
    }

    // The sort must be stable: tracks were appended one after another, and events at the same tick
    // have to keep that order, such as a program change before the note that needs it.
    std::stable_sort(file.events.begin(), file.events.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });

    // Ticks to microseconds through the tempo map (tempo events from any track, in time order).
    const bool smpte = division & 0x8000;
    uint32_t tempo = 500000; // microseconds a quarter note until the first tempo event
    uint64_t baseTick = 0;
    uint64_t baseUs = 0;
    // Time counts from the last tempo change, kept in baseTick and baseUs; the tick must not lie
    // before it, or the unsigned difference wraps. The 128-bit product leaves room for large
    // ticks, so the range can be checked before narrowing.
    auto timeAt = [&](uint64_t tick) -> unsigned __int128 {
        const unsigned __int128 dt = tick - baseTick;
        if (smpte) {
            const unsigned fps = static_cast<unsigned>(-smpteFormat);
            const unsigned perFrame = division & 0xFF;
            // The true rate is 30000/1001: at 40 ticks a frame, 1200 ticks (30 frames) last
            // 1001000 microseconds.
            if (fps == 29) // drop-frame: 29.97 frames a second
                return baseUs + dt * 1000000u * 1001u / (30000u * perFrame);
            return baseUs + dt * 1000000u / (fps * perFrame);
        }
        return baseUs + dt * tempo / division;
    };
    for (MidiEvent& ev : file.events) {
        const unsigned __int128 t = timeAt(ev.tick);
        if (t > kMaxLengthUs) {
            error = "the piece lasts longer than a day";
            return false;
        }
        ev.timeUs = static_cast<uint64_t>(t);
        // The tempo event itself was timed at the old tempo and now becomes the new base. With 96
        // ticks a quarter, a change to 1000000 at tick 96 sets the base to 500000, so tick 192
        // falls at 1500000. Frame-based ticks have a fixed length, so tempo does not touch them.
        if (!smpte && ev.kind == MidiEvent::Meta && ev.data1 == 0x51) {
            baseTick = ev.tick;
            baseUs = ev.timeUs;
            tempo = uint32_t(ev.data[0]) << 16 | uint32_t(ev.data[1]) << 8 | ev.data[2];
            if (tempo == 0)
                tempo = 1;
        }
    }
    // A track may end after the last tempo change or well before it; the maximum keeps the
    // subtraction in timeAt from wrapping.
    const unsigned __int128 end = timeAt(std::max(lastTick, baseTick));
    if (end > kMaxLengthUs) {
        error = "the piece lasts longer than a day";
        return false;
    }
    file.lengthUs = static_cast<uint64_t>(end);
    out = std::move(file);
    return true;
}

bool loadMidiFile(const std::string& path, MidiFile& out, std::string& error)
{
    out = MidiFile{};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t n;
    bool tooLarge = false;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Checked before the block is appended, so the buffer never outgrows the limit; a file of
        // exactly 16 MiB still passes.
        if (data.size() + n > kMaxFileSize) {
            tooLarge = true;
            break;
        }
        data.insert(data.end(), chunk, chunk + n);
    }
    // The error flag belongs to the stream and must be read before fclose.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    if (tooLarge) {
        error = "\"" + path + "\" is too large for a MIDI file";
        return false;
    }
    std::string why;
    // An empty file arrives here with size 0 and is refused for its missing header.
    if (!parseMidiFile(data.data(), data.size(), out, why)) {
        error = "\"" + path + "\": " + why;
        return false;
    }
    return true;
}

} // namespace plat
