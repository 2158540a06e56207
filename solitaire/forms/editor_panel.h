// The layout editor's panel (level buttons, tiles left, layout name) and its menu bar EditorMenu.
#pragma once

#include <QFrame>

#include <array>
#include <functional>

#include "layout_editor.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;

namespace plat {
class FlatButton;
}

namespace tilmorra {

inline constexpr int kEditorPanelHeight = 35;

// Shown in place of the toolbar while editing. The level buttons show the editor's LevelButtons;
// a click goes to levelClick (Level1Click) and the buttons then show the new state.
class TEditorPanel : public QFrame {
    Q_OBJECT
public:
    TEditorPanel(const LevelButtons& levels, std::function<void(int level)> levelClick, QWidget* parent = nullptr);

    std::array<plat::FlatButton*, kLevels> Level{}; // "1".."5"
    QLabel* Label4 = nullptr;                       // tiles still to place
    QLineEdit* Edit1 = nullptr;                     // the layout's name

    void SetCount(int count);
    // The buttons' down states from the editor's LevelButtons.
    void ShowLevels();

private:
    const LevelButtons& levels_;
    std::function<void(int)> levelClick_;
};

// The editor's menu bar: one menu "Exit" with "Save", "Save as..." and "Don't save", each
// handed to exit (SaveandexitClick). Returns the three items in that order.
std::array<QAction*, 3> BuildEditorMenu(QMenuBar& bar, std::function<void(EditorExit item)> exit);

} // namespace tilmorra
