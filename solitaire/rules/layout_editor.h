// The layout editor's own state: the five level buttons, the Exit menu's items and the editor's texts.
#pragma once

#include <array>

#include "board.h"

namespace tilmorra {

// Items of the editor's "Exit" menu.
enum class EditorExit { Save, SaveAs, DontSave };
inline constexpr const char* kEditorSaveItem = "Save";
inline constexpr const char* kEditorSaveAsItem = "Save as...";
inline constexpr const char* kEditorDontSaveItem = "Don't save";
inline constexpr const char* kEditorUnfinished = "You haven't finished building the layout yet !";

// The level buttons "1".."5": one group in which all may be up; "5" is down at first.
class LevelButtons {
public:
    // A click: a button that is down goes up; one that is up goes down and the others up.
    void Click(int level);
    bool Down(int level) const { return level >= 1 && level <= kLevels && down_[level - 1]; }
    void Reset() { down_ = {false, false, false, false, true}; }
    // The highest level the editor draws: the highest button down; all five when none is.
    int TopLevel() const;

private:
    std::array<bool, kLevels> down_{false, false, false, false, true};
};

// Are the nine cells x-1..x+1, y-1..y+1 of the level empty, so that a tile may go at (x, y)?
bool EditorCellFree(const Grid& grid, int x, int y, int level);

} // namespace tilmorra
