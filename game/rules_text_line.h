// The line cutter of the game's text files (levels, messages, credits, the attract list).
#pragma once

#include <cstddef>
#include <string>

// Cuts the line that starts at data[at] up to its CR, dropping control bytes, and moves at past the CR
// and the byte after it. False as soon as the line grows past limit characters.
inline bool Text_Line_Next(const char* data, std::size_t size, std::size_t& at, std::size_t limit, std::string& line)
{
    line.clear();
    while (at < size && data[at] != '\r') {
        const unsigned char byte = static_cast<unsigned char>(data[at++]);
        if (byte >= 32)
            line.push_back(static_cast<char>(byte));
        if (line.size() > limit)
            return false;
    }
    if (at < size)
        at += 2; // the CR and the byte after it
    return true;
}
