// Builds small Standard MIDI Files byte by byte for the music tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace plat_test {

using Bytes = std::vector<uint8_t>;

inline void put32(Bytes& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(v >> s));
}

inline void putVlq(Bytes& b, uint32_t v)
{
    uint8_t tmp[4];
    int n = 0;
    do {
        tmp[n++] = v & 0x7F;
        v >>= 7;
    } while (v && n < 4);
    while (n > 1)
        b.push_back(tmp[--n] | 0x80);
    b.push_back(tmp[0]);
}

// A track: events given as delta time and raw bytes (status may be left out for running status).
struct Track {
    Bytes body;
    Track& ev(uint32_t delta, std::initializer_list<uint8_t> bytes)
    {
        putVlq(body, delta);
        body.insert(body.end(), bytes);
        return *this;
    }
    Track& tempo(uint32_t delta, uint32_t usPerQuarter)
    {
        return ev(delta,
                  {0xFF, 0x51, 0x03, uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)});
    }
    Track& end(uint32_t delta) { return ev(delta, {0xFF, 0x2F, 0x00}); }
};

inline Bytes smf(uint16_t format, uint16_t division, std::initializer_list<Track> tracks)
{
    Bytes b = {'M', 'T', 'h', 'd'};
    put32(b, 6);
    b.push_back(0);
    b.push_back(static_cast<uint8_t>(format));
    b.push_back(0);
    b.push_back(static_cast<uint8_t>(tracks.size()));
    b.push_back(static_cast<uint8_t>(division >> 8));
    b.push_back(static_cast<uint8_t>(division));
    for (const Track& t : tracks) {
        b.insert(b.end(), {'M', 'T', 'r', 'k'});
        put32(b, static_cast<uint32_t>(t.body.size()));
        b.insert(b.end(), t.body.begin(), t.body.end());
    }
    return b;
}

} // namespace plat_test
