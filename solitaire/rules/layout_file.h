// Layout files (".lay"): three text lines, the header, the layout's name and 3400 cell digits.
#pragma once

#include <string>
#include <string_view>

#include "layouts.h"

namespace tilmorra {

inline constexpr const char* kLayoutHeader = "Vantro 3.0";
inline constexpr int kLayoutFileCells = kLevels * kLayoutCellsPerLevel; // 3400
// The file dialogs' filter for layout files.
inline constexpr const char* kLayoutFileFilter = "LAY Layout files (*.lay)|*.lay";

struct LayoutFile {
    std::string Name;
    LayoutShape Cells{};
};

// The result of reading: Ok, or a message for the player naming what is wrong.
struct LayoutReadResult {
    bool Ok = false;
    std::string Message;
    LayoutFile Layout;
};

// The file's text: "Vantro 3.0", the name, the cells (level 1 first, row by row, x fastest,
// "1" a slot, "0" empty), each line ended by CR LF.
std::string FormatLayoutFile(const LayoutFile& layout);

// Checks a file's text. Lines may end in CR LF, LF or CR. A layout is accepted only when the
// header matches, the cell line holds exactly 3400 characters "0" or "1", and it has 144
// slots; anything after the third line is ignored. `fileName` only names the file in messages.
LayoutReadResult ParseLayoutFile(std::string_view text, const std::string& fileName);

// Reads and checks a file (ParseLayoutFile); a file that cannot be read gives a message too.
LayoutReadResult ReadLayoutFile(const std::string& path);

// Creates or overwrites the file; false when it could not be written completely.
bool WriteLayoutFile(const std::string& path, const LayoutFile& layout);

} // namespace tilmorra
