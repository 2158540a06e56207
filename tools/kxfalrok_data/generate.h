// Every file the falling-block game reads that the generator makes, and where each one goes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kxdata {

using Bytes = std::vector<std::uint8_t>;

// Plain: a file of its own beside the program (the texts file, which the game rewrites; files opened
// outside the file layer, such as the help document). Packed: a member of the resource file. Both: a
// member that the tests also read as a plain file (the demonstrations and animations).
enum class Placement { Plain, Packed, Both };

struct DataFile {
    std::string name; // as the game spells it, e.g. "DATA\\GAME.PAL"
    Placement placement;
    std::function<Bytes()> make;
};

// The one table of generated files. A later kind of data adds its rows here; packed rows become
// members of the resource file in table order.
const std::vector<DataFile>& data_files();

// Writes the plain files under dir ("\" becomes "/", folders are created) and the resource file
// "3DFALRO.DAT" with every packed member. False with the reason in error.
bool generate(const std::string& dir, std::string& error);

} // namespace kxdata
