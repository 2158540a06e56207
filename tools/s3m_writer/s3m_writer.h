// Writes S3M modules from a description in code: header, orders, instruments with their samples,
// packed patterns, parapointers on 16-byte boundaries and the default pans.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace s3m {

constexpr std::uint8_t NO_NOTE = 0xFF, NOTE_OFF = 0xFE, NO_VOLUME = 0xFF, NO_COMMAND = 0xFF;

// A note byte: octave 0..9 in the high nibble, semitone 0..11 in the low one (octave 4, semitone 0 is C-4).
constexpr std::uint8_t note(int octave, int semitone) { return std::uint8_t(octave << 4 | semitone); }
// The same from a MIDI-like number where 60 is C-4.
constexpr std::uint8_t note_number(int n) { return note(n / 12 - 1, n % 12); }
// An effect letter 'A'..'Z' as the command byte.
constexpr std::uint8_t command(char letter) { return std::uint8_t(letter - 'A' + 1); }

struct Cell {
    std::uint8_t note = NO_NOTE;
    std::uint8_t instrument = 0; // 1-based, 0 = none
    std::uint8_t volume = NO_VOLUME;
    std::uint8_t command = NO_COMMAND;
    std::uint8_t info = 0;
};

struct Pattern {
    std::array<std::array<Cell, 32>, 64> rows{};
    bool present = true; // false: parapointer 0, the empty pattern
    Cell& at(int row, int channel) { return rows[std::size_t(row)][std::size_t(channel)]; }
};

struct Sample {
    std::string name;
    std::vector<std::int16_t> data; // 16-bit values; 8-bit samples keep the high byte
    bool sixteen_bit = false;
    bool loop = false;
    std::uint32_t loop_begin = 0, loop_end = 0;
    std::uint32_t c2spd = 8363;
    std::uint8_t volume = 64;
    bool empty = false; // an empty instrument slot (type 0)
};

struct Song {
    std::string title = "untitled";
    std::uint16_t version = 0x1320; // Cwt/v
    std::uint16_t flags = 0;
    bool unsigned_samples = false;                                                 // Ffi 2
    std::uint8_t global_volume = 64, speed = 6, tempo = 125, master_volume = 0xB0; // bit 7: stereo
    std::array<std::uint8_t, 32> channels{}; // settings; filled by default_channels
    std::array<std::uint8_t, 32> pans{};     // 0x20 | pan 0..15, or 0 for the default
    bool pan_table = true;
    std::vector<std::uint8_t> orders;
    std::vector<Sample> samples;
    std::vector<Pattern> patterns;

    Song();
    // Channels 0..n-1 enabled, alternating left (0..7) and right (8..15) settings; the rest unused.
    void use_channels(int n);
};

// Where each part landed, so tests can damage a field.
struct Layout {
    std::size_t orders = 0, instrument_pointers = 0, pattern_pointers = 0, pans = 0;
    std::vector<std::size_t> instruments, samples, patterns;
};

std::vector<std::uint8_t> write(const Song& song, Layout* layout = nullptr);

// Sample makers shared by the tests and the music.
std::vector<std::int16_t> sine_cycle(int length, int amplitude);
std::vector<std::int16_t> constant(int length, int value);

} // namespace s3m
