// The S3M writer: every block of the file at a 16-byte boundary, as the format's parapointers need.
#include "s3m_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace s3m {

namespace {

// Builds an S3M module in one growing byte vector. write() lays down the header, the orders,
// zeroed pointer tables and the optional pans, then fills in each table entry once its instrument,
// pattern or sample block has a place. The put and text helpers overwrite existing bytes, low byte
// first for numbers, so the space must be allocated before they run. Layout collects the offsets
// on the way, and the sample pass reads the instrument offsets back from it.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    out[at] = std::uint8_t(v);
    out[at + 1] = std::uint8_t(v >> 8);
}
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}
// A parapointer holds the offset divided by 16, so a block must start on a multiple of 16 or the
// division would lose its low bits. Size 0x65 grows to 0x70; 0x70 stays.
void pad16(std::vector<std::uint8_t>& out)
{
    while (out.size() % 16)
        out.push_back(0);
}
// Cuts a long string at size and writes no terminator; a shorter one leaves the zeros already in
// the field.
void text(std::vector<std::uint8_t>& out, std::size_t at, const std::string& s, std::size_t size)
{
    std::memcpy(out.data() + at, s.data(), std::min(size, s.size()));
}

// Each used cell becomes a byte with the channel in bits 0 to 4 and flags in bits 5 to 7, then the
// flagged fields. Channel 2 with note 0x40, instrument 1 and volume 32 gives 62 40 01 20.
std::vector<std::uint8_t> pack(const Pattern& p)
{
    // Two bytes held for the length, known only at the end.
    std::vector<std::uint8_t> out{0, 0};
    for (const auto& row : p.rows) {
        for (int c = 0; c < 32; ++c) {
            const Cell& e = row[std::size_t(c)];
            std::uint8_t what = std::uint8_t(c);
            if (e.note != NO_NOTE || e.instrument)
                what |= 0x20;
            if (e.volume != NO_VOLUME)
                what |= 0x40;
            if (e.command != NO_COMMAND)
                what |= 0x80;
            // A cell with no flags is left out. For channel 0 its byte would be 0, which ends the
            // row.
            if (what == c)
                continue;
            out.push_back(what);
            if (what & 0x20) {
                out.push_back(e.note);
                out.push_back(e.instrument);
            }
            if (what & 0x40)
                out.push_back(e.volume);
            if (what & 0x80) {
                out.push_back(e.command);
                out.push_back(e.info);
            }
        }
        out.push_back(0);
    }
    // The length counts its own two bytes: an empty pattern gives 2 + 64 = 66.
    put16(out, 0, std::uint32_t(out.size()));
    return out;
}

} // namespace

Song::Song()
{
    channels.fill(0xFF);
    use_channels(4);
}

// Clears all 32 settings first, so a smaller n also switches off channels enabled before. n = 4
// gives 0, 8, 1, 9.
void Song::use_channels(int n)
{
    channels.fill(0xFF);
    for (int c = 0; c < n && c < 32; ++c)
        channels[std::size_t(c)] = std::uint8_t((c % 2 == 0 ? 0 : 8) + c / 2);
}

std::vector<std::uint8_t> write(const Song& song, Layout* layout)
{
    Layout l;
    std::vector<std::uint8_t> out(0x60, 0);
    text(out, 0, song.title, 27);
    out[0x1C] = 0x1A;
    out[0x1D] = 16;
    put16(out, 0x20, std::uint32_t(song.orders.size()));
    put16(out, 0x22, std::uint32_t(song.samples.size()));
    put16(out, 0x24, std::uint32_t(song.patterns.size()));
    put16(out, 0x26, song.flags);
    put16(out, 0x28, song.version);
    // Must agree with the offset added to the sample values below.
    put16(out, 0x2A, song.unsigned_samples ? 2 : 1);
    std::memcpy(out.data() + 0x2C, "SCRM", 4);
    out[0x30] = song.global_volume;
    out[0x31] = song.speed;
    out[0x32] = song.tempo;
    out[0x33] = song.master_volume;
    out[0x35] = song.pan_table ? 252 : 0;
    for (int c = 0; c < 32; ++c)
        out[0x40 + std::size_t(c)] = song.channels[std::size_t(c)];

    l.orders = out.size();
    out.insert(out.end(), song.orders.begin(), song.orders.end());
    l.instrument_pointers = out.size();
    out.resize(out.size() + 2 * song.samples.size());
    l.pattern_pointers = out.size();
    out.resize(out.size() + 2 * song.patterns.size());
    l.pans = out.size();
    if (song.pan_table)
        out.insert(out.end(), song.pans.begin(), song.pans.end());

    // Instrument headers, then patterns, then sample data.
    for (std::size_t i = 0; i < song.samples.size(); ++i) {
        pad16(out);
        l.instruments.push_back(out.size());
        put16(out, l.instrument_pointers + 2 * i, std::uint32_t(out.size() / 16));
        out.resize(out.size() + 80, 0);
    }
    for (std::size_t p = 0; p < song.patterns.size(); ++p) {
        if (!song.patterns[p].present) {
            // The 0 keeps Layout's indices in step with song.patterns; the table entry stays 0
            // too.
            l.patterns.push_back(0);
            continue;
        }
        pad16(out);
        l.patterns.push_back(out.size());
        put16(out, l.pattern_pointers + 2 * p, std::uint32_t(out.size() / 16));
        const auto packed = pack(song.patterns[p]);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    for (std::size_t i = 0; i < song.samples.size(); ++i) {
        const Sample& s = song.samples[i];
        const std::size_t h = l.instruments[i];
        out[h] = s.empty ? 0 : 1;
        text(out, h + 1, s.name, 12);
        text(out, h + 0x30, s.name, 27);
        std::memcpy(out.data() + h + 0x4C, "SCRS", 4);
        out[h + 0x1C] = s.volume;
        out[h + 0x1F] = std::uint8_t((s.loop ? 1 : 0) | (s.sixteen_bit ? 4 : 0));
        // Length in sample values, not bytes.
        put32(out, h + 0x10, std::uint32_t(s.data.size()));
        put32(out, h + 0x14, s.loop_begin);
        put32(out, h + 0x18, s.loop_end);
        put32(out, h + 0x20, s.c2spd);
        pad16(out);
        l.samples.push_back(out.size());
        // A 24-bit parapointer, high byte first and apart: offset 0x123450 is paragraph 0x12345,
        // stored as 01, 45 23.
        const std::uint32_t para = std::uint32_t(out.size() / 16);
        out[h + 0x0D] = std::uint8_t(para >> 16);
        put16(out, h + 0x0E, para & 0xFFFF);
        // Moves the signed range to unsigned: -32768 becomes 0 and silence 0x8000.
        const int offset = song.unsigned_samples ? 0x8000 : 0;
        for (std::int16_t v : s.data) {
            const std::uint16_t word = std::uint16_t(v + offset);
            if (s.sixteen_bit) {
                out.push_back(std::uint8_t(word));
                out.push_back(std::uint8_t(word >> 8));
            } else {
                out.push_back(std::uint8_t(word >> 8));
            }
        }
    }
    pad16(out);
    if (layout)
        *layout = l;
    return out;
}

// Stops one step before the full turn, so a loop does not play the zero point twice. Length 4,
// amplitude 1000: 0, 1000, 0, -1000.
std::vector<std::int16_t> sine_cycle(int length, int amplitude)
{
    std::vector<std::int16_t> out(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        out[std::size_t(i)] = std::int16_t(std::lround(amplitude * std::sin(2 * M_PI * i / length)));
    return out;
}

std::vector<std::int16_t> constant(int length, int value)
{
    return std::vector<std::int16_t>(std::size_t(length), std::int16_t(value));
}

} // namespace s3m
