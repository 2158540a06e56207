// The layout editor's panel (level buttons, tiles left, layout name) and its menu bar EditorMenu.
#include "editor_panel.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "flat_button.h"

namespace tilmorra {

namespace {

// Builds the strip of widgets used while a layout is edited, placed at fixed pixel positions, and
// the menu that ends the editing. The panel keeps no level state of its own: a click goes out
// through a callback, then ShowLevels reads LevelButtons back into the buttons. The menu likewise
// just reports which item was chosen.
QFont pixelFont(const QString& family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel* addLabel(QWidget* panel, const QString& text, int x, int width)
{
    auto* label = new QLabel(text, panel);
    label->setGeometry(x, 9, width, 17);
    label->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
    return label;
}

} // namespace

// levels is kept by reference, so the LevelButtons object must outlive the panel.
TEditorPanel::TEditorPanel(const LevelButtons& levels, std::function<void(int level)> levelClick, QWidget* parent)
    : QFrame(parent), levels_(levels), levelClick_(std::move(levelClick))
{
    setObjectName(QStringLiteral("EditorPanel"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    setFixedHeight(kEditorPanelHeight);

    addLabel(this, QStringLiteral("Level"), 8, 40);
    for (int level = 1; level <= kLevels; ++level) {
        auto* button = new plat::FlatButton(QString::number(level), this);
        button->setObjectName(QStringLiteral("Level%1").arg(level));
        // A step of 28 leaves 3 pixels between buttons. Level 5 spans 162 to 187, clear of the
        // "Tiles left" label at 200.
        button->setGeometry(50 + 28 * (level - 1), 5, 25, 25);
        // A click on a level leaves the keyboard focus where it was, for instance in the name
        // edit.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
        button->setTextColor(QColor(0, 0, 128));
        // One group in which all may be up; the editor's LevelButtons decide, the buttons follow.
        button->setGroupIndex(1);
        button->setAllowAllUp(true);
        connect(button, &QAbstractButton::clicked, this, [this, level] {
            if (levelClick_)
                levelClick_(level);
            // Runs after the callback so that it shows the new levels, and also without one, so
            // that a click cannot leave a button out of step with levels_.
            ShowLevels();
        });
        Level[level - 1] = button;
    }
    addLabel(this, QStringLiteral("Tiles left"), 200, 62);
    Label4 = addLabel(this, QString(), 264, 40);
    Label4->setObjectName(QStringLiteral("Label4"));
    QPalette maroon = Label4->palette();
    maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
    Label4->setPalette(maroon);
    addLabel(this, QStringLiteral("Layout Name"), 312, 84);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(398, 6, 200, 23);
    // Needs the whole Level array filled, as it goes through each pointer.
    ShowLevels();
    // An explicit hide keeps the panel from appearing along with its parent.
    hide();
}

void TEditorPanel::SetCount(int count) { Label4->setText(QString::number(count)); }

void TEditorPanel::ShowLevels()
{
    for (int level = 1; level <= kLevels; ++level)
        Level[level - 1]->setDownState(levels_.Down(level));
}

std::array<QAction*, 3> BuildEditorMenu(QMenuBar& bar, std::function<void(EditorExit item)> exit)
{
    QMenu* menu = bar.addMenu(QStringLiteral("Exit"));
    const std::pair<const char*, EditorExit> items[] = {{kEditorSaveItem, EditorExit::Save},
                                                        {kEditorSaveAsItem, EditorExit::SaveAs},
                                                        {kEditorDontSaveItem, EditorExit::DontSave}};
    std::array<QAction*, 3> actions{};
    for (int i = 0; i < 3; ++i) {
        const auto [caption, which] = items[i];
        actions[i] = menu->addAction(QString::fromLatin1(caption));
        // Each connection holds its own copy of exit, so the callback outlives this call. The
        // action is also the context object, and the connection ends with it.
        QObject::connect(actions[i], &QAction::triggered, actions[i], [exit, which = which] {
            if (exit)
                exit(which);
        });
    }
    return actions;
}

} // namespace tilmorra
