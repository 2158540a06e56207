// FLI/FLC writer: encodes frames into the chunks the player reads. Header only, on the byte layer alone,
// so the data generator writes the attract animations with it and the tests build their files with it.
#pragma once

#include "kx_bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kx_fli_writer {

using bytes = std::vector<std::uint8_t>;

enum : std::uint16_t {
    colour_256 = 4,
    word_delta = 7,
    colour_64 = 11,
    byte_delta = 12,
    black = 13,
    byte_run = 15,
    literal = 16,
    prefix_type = 0xF100,
    frame_type = 0xF1FA,
};

// A subchunk: its type and its data (the 6-byte head is added when the frame is put together).
struct subchunk {
    std::uint16_t type;
    bytes data;
};

// One packet of a colour chunk: entries to skip, then the colours (count 256 is stored as 0).
struct colour_packet {
    std::uint8_t skip;
    std::vector<std::uint8_t> rgb; // 3 bytes an entry, 1 to 256 entries
};

inline subchunk colours(std::uint16_t type, const std::vector<colour_packet>& packets)
{
    // Sized once and filled in place: GCC 12 warns of overflows on the growth paths of byte-wise appends.
    std::size_t size = 2;
    for (const colour_packet& p : packets)
        size += 2 + p.rgb.size();
    subchunk c{type, std::vector<std::uint8_t>(size)};
    std::uint8_t* at = c.data.data();
    kx_put_le16(at, static_cast<std::uint32_t>(packets.size()));
    at += 2;
    for (const colour_packet& p : packets) {
        *at++ = p.skip;
        *at++ = static_cast<std::uint8_t>(p.rgb.size() / 3); // 256 wraps to 0
        if (!p.rgb.empty())
            std::memcpy(at, p.rgb.data(), p.rgb.size());
        at += p.rgb.size();
    }
    return c;
}

// The whole 8-bit palette in one packet; six_bit stores the components divided by 4 (type 11).
inline subchunk palette(const std::uint8_t* rgb768, bool six_bit)
{
    colour_packet p{0, std::vector<std::uint8_t>(rgb768, rgb768 + 768)};
    if (six_bit)
        for (auto& c : p.rgb)
            c = static_cast<std::uint8_t>(c >> 2);
    return colours(six_bit ? colour_64 : colour_256, {p});
}

inline subchunk black_frame() { return {black, {}}; }

inline subchunk literal_frame(const std::uint8_t* pixels, int width, int height)
{
    return {literal, bytes(pixels, pixels + static_cast<std::ptrdiff_t>(width) * height)};
}

// Runs of one line: a repeat for 3 or more equal bytes, else copies; count how many packets.
inline int encode_run_line(bytes& out, const std::uint8_t* line, int width, bool copies_only)
{
    int packets = 0;
    int x = 0;
    while (x < width) {
        int run = 1;
        while (!copies_only && x + run < width && run < 127 && line[x + run] == line[x])
            ++run;
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(line[x]);
            x += run;
        } else {
            int n = 0;
            while (x + n < width && n < 127) {
                if (!copies_only && x + n + 2 < width && line[x + n] == line[x + n + 1] &&
                    line[x + n] == line[x + n + 2])
                    break;
                ++n;
            }
            out.push_back(static_cast<std::uint8_t>(-n));
            out.insert(out.end(), line + x, line + x + n);
            x += n;
        }
        ++packets;
    }
    return packets;
}

inline subchunk byte_run_frame(const std::uint8_t* pixels, int width, int height)
{
    subchunk c{byte_run, {}};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = pixels + static_cast<std::ptrdiff_t>(y) * width;
        bytes packed;
        int packets = encode_run_line(packed, line, width, false);
        if (packets > 255) { // a count byte holds at most 255: plain copies need fewer packets
            packed.clear();
            packets = encode_run_line(packed, line, width, true);
        }
        c.data.push_back(static_cast<std::uint8_t>(packets));
        c.data.insert(c.data.end(), packed.begin(), packed.end());
    }
    return c;
}

// Changed spans of a line in units of `unit` pixels: (start, length) pairs, small gaps merged.
inline std::vector<std::pair<int, int>> changed_spans(const std::uint8_t* before, const std::uint8_t* after, int units,
                                                      int unit)
{
    auto differs = [&](int u) {
        return std::memcmp(before + u * unit, after + u * unit, static_cast<std::size_t>(unit)) != 0;
    };
    std::vector<std::pair<int, int>> spans;
    for (int u = 0; u < units;) {
        if (!differs(u)) {
            ++u;
            continue;
        }
        int end = u + 1;
        for (int probe = end; probe < units && probe - end < 2; ++probe)
            if (differs(probe))
                end = probe + 1;
        spans.emplace_back(u, end - u);
        u = end;
    }
    return spans;
}

// Packets of a delta line: skip byte, then a signed count of copied units or of one repeated unit.
inline int encode_delta_line(bytes& out, const std::uint8_t* before, const std::uint8_t* after, int units, int unit)
{
    int packets = 0, at = 0;
    for (auto [start, length] : changed_spans(before, after, units, unit)) {
        int skip = (start - at) * unit;
        const int longest = 255 - 255 % unit; // whole units only
        while (skip > 255) {                  // a packet that skips and copies nothing
            out.push_back(static_cast<std::uint8_t>(longest));
            out.push_back(0);
            skip -= longest;
            ++packets;
        }
        const std::uint8_t* src = after + start * unit;
        int first = 1;
        for (int done = 0; done < length;) {
            int repeat = 1;
            while (done + repeat < length && repeat < 128 &&
                   std::memcmp(src + (done + repeat) * unit, src + done * unit, static_cast<std::size_t>(unit)) == 0)
                ++repeat;
            out.push_back(static_cast<std::uint8_t>(first ? skip : 0));
            first = 0;
            if (repeat >= 3) {
                out.push_back(static_cast<std::uint8_t>(-repeat));
                out.insert(out.end(), src + done * unit, src + (done + 1) * unit);
                done += repeat;
            } else {
                const int n = std::min(127, length - done);
                out.push_back(static_cast<std::uint8_t>(n));
                out.insert(out.end(), src + done * unit, src + (done + n) * unit);
                done += n;
            }
            ++packets;
        }
        at = start + length;
    }
    return packets;
}

// Byte delta from one frame to the next: only the lines between the first and last changed one.
// A line needing more than 255 packets is sent whole as copies.
inline subchunk byte_delta_frame(const std::uint8_t* before, const std::uint8_t* after, int width, int height)
{
    subchunk c{byte_delta, {}};
    auto line_of = [&](const std::uint8_t* p, int y) { return p + static_cast<std::ptrdiff_t>(y) * width; };
    int first = 0, last = height - 1;
    while (first < height &&
           std::memcmp(line_of(before, first), line_of(after, first), static_cast<std::size_t>(width)) == 0)
        ++first;
    while (last > first &&
           std::memcmp(line_of(before, last), line_of(after, last), static_cast<std::size_t>(width)) == 0)
        --last;
    if (first == height) { // nothing changed
        kx_byte_writer(c.data).u16(0);
        kx_byte_writer(c.data).u16(0);
        return c;
    }
    kx_byte_writer(c.data).u16(static_cast<unsigned>(first));
    kx_byte_writer(c.data).u16(static_cast<unsigned>(last - first + 1));
    for (int y = first; y <= last; ++y) {
        bytes packed;
        int packets = encode_delta_line(packed, line_of(before, y), line_of(after, y), width, 1);
        if (packets > 255) {
            packed.clear();
            packets = 0;
            for (int x = 0; x < width; x += 127, ++packets) {
                const int n = std::min(127, width - x);
                packed.push_back(0);
                packed.push_back(static_cast<std::uint8_t>(n));
                packed.insert(packed.end(), line_of(after, y) + x, line_of(after, y) + x + n);
            }
        }
        c.data.push_back(static_cast<std::uint8_t>(packets));
        c.data.insert(c.data.end(), packed.begin(), packed.end());
    }
    return c;
}

// Word delta from one frame to the next, in pixel pairs; the width must be even.
inline subchunk word_delta_frame(const std::uint8_t* before, const std::uint8_t* after, int width, int height)
{
    subchunk c{word_delta, {}};
    kx_byte_writer(c.data).u16(0); // the line count, filled in below
    int lines = 0, skipped = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* b = before + static_cast<std::ptrdiff_t>(y) * width;
        const std::uint8_t* a = after + static_cast<std::ptrdiff_t>(y) * width;
        bytes packed;
        const int packets = encode_delta_line(packed, b, a, width / 2, 2);
        if (packets == 0) {
            ++skipped;
            continue;
        }
        for (; skipped > 0; skipped -= std::min(skipped, 32767))
            kx_byte_writer(c.data).u16(static_cast<unsigned>(-std::min(skipped, 32767)) & 0xFFFF);
        kx_byte_writer(c.data).u16(static_cast<unsigned>(packets));
        c.data.insert(c.data.end(), packed.begin(), packed.end());
        ++lines;
    }
    kx_put_le16(c.data.data(), static_cast<std::uint32_t>(lines));
    return c;
}

// A frame chunk of subchunks, each with its 6-byte head; the frame's head is 16 bytes.
inline bytes frame(const std::vector<subchunk>& parts)
{
    bytes out;
    kx_byte_writer(out).u32(0);
    kx_byte_writer(out).u16(frame_type);
    kx_byte_writer(out).u16(static_cast<unsigned>(parts.size()));
    out.resize(16, 0);
    for (const subchunk& s : parts) {
        kx_byte_writer(out).u32(static_cast<std::uint32_t>(s.data.size() + 6));
        kx_byte_writer(out).u16(s.type);
        out.insert(out.end(), s.data.begin(), s.data.end());
    }
    kx_put_le32(out.data(), static_cast<std::uint32_t>(out.size()));
    return out;
}

// Any chunk of a type and data (a prefix chunk, or a kind the player passes over).
inline bytes chunk(std::uint16_t type, const bytes& data)
{
    bytes out;
    kx_byte_writer(out).u32(static_cast<std::uint32_t>(data.size() + 6));
    kx_byte_writer(out).u16(type);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The 128-byte header and the chunks after it. flc: magic 0xAF12 with the speed in ms, else
// 0xAF11 with the speed in 1/70 s. The first two frame offsets of an FLC point at the first two
// frame chunks.
inline bytes file(bool flc, int width, int height, int frames, std::uint32_t speed, const std::vector<bytes>& chunks)
{
    bytes out(128, 0);
    std::size_t at = 0;
    std::vector<std::uint32_t> frame_offsets;
    for (const bytes& c : chunks) {
        if (c.size() >= 6 && kx_get_le16(c.data() + 4) == frame_type)
            frame_offsets.push_back(static_cast<std::uint32_t>(128 + at));
        at += c.size();
    }
    std::uint8_t* h = out.data();
    kx_put_le32(h, static_cast<std::uint32_t>(128 + at));
    kx_put_le16(h + 4, flc ? 0xAF12 : 0xAF11);
    kx_put_le16(h + 6, static_cast<std::uint32_t>(frames));
    kx_put_le16(h + 8, static_cast<std::uint32_t>(width));
    kx_put_le16(h + 10, static_cast<std::uint32_t>(height));
    h[12] = 8; // bits per pixel
    if (flc)
        kx_put_le32(h + 16, speed);
    else
        kx_put_le16(h + 16, speed);
    if (flc && frame_offsets.size() >= 2) {
        kx_put_le32(h + 80, frame_offsets[0]);
        kx_put_le32(h + 84, frame_offsets[1]);
    }
    for (const bytes& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

// A whole animation: the palette and a byte run first, then deltas (word deltas in an FLC of even
// width), and the closing ring frame back to the first picture.
inline bytes animation(bool flc, int width, int height, std::uint32_t speed, const std::uint8_t* rgb768,
                       const std::vector<bytes>& pictures)
{
    std::vector<bytes> chunks;
    auto delta = [&](const bytes& before, const bytes& after) {
        return flc && width % 2 == 0 ? word_delta_frame(before.data(), after.data(), width, height)
                                     : byte_delta_frame(before.data(), after.data(), width, height);
    };
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (i == 0)
            chunks.push_back(frame({palette(rgb768, !flc), byte_run_frame(pictures[0].data(), width, height)}));
        else
            chunks.push_back(frame({delta(pictures[i - 1], pictures[i])}));
    }
    if (!pictures.empty())
        chunks.push_back(frame({delta(pictures.back(), pictures.front())}));
    return file(flc, width, height, static_cast<int>(pictures.size()), speed, chunks);
}

} // namespace kx_fli_writer
