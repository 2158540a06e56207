// The resource-file packer: named members, each XORed with its key, a scrambled table and the trailer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kxpack {

struct Member {
    std::string name;           // as the game spells it, e.g. "DATA\\FONT.DAT" (matched without regard to case)
    std::string alternate_name; // a second name the member answers to; may be empty
    std::vector<std::uint8_t> data;
    std::uint8_t key = 0; // stored bytes are data XOR key; 0 stores them as they are
};

// A key of 1..255 drawn from the name, so a rebuild gives the same bytes.
std::uint8_t default_key(const std::string& name);

// The whole resource file: members in order, then the table of content XORed with table_key, then
// the 13-byte trailer. False (with a reason in error) for an empty or doubled name, a name holding a
// zero byte, or a file past 4 GiB.
bool build(const std::vector<Member>& members, std::uint8_t table_key, std::vector<std::uint8_t>& out,
           std::string* error = nullptr);

// build, then written to path through a temporary file and a rename.
bool write(const std::string& path, const std::vector<Member>& members, std::uint8_t table_key,
           std::string* error = nullptr);

} // namespace kxpack
