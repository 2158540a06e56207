// The main window's side of the layouts and the layout editor: layout checks, layout files, the editor's panel and menu.
#include "tilmorra_form.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>

#include "editor_panel.h"
#include "media_buttons.h"
#include "tilmorra_form_internal.h"

namespace tilmorra {

void TTilmorra::SetLayoutCheck(int boardNumber)
{
    layoutTraditional_->setChecked(boardNumber == kTraditional);
    layoutDeepWell_->setChecked(boardNumber == kDeepWell);
    layoutArena_->setChecked(boardNumber == kArena);
    layoutBeatle_->setChecked(boardNumber == kBeatle);
    layoutExternal_->setChecked(boardNumber == kExternalLayout);
}

bool TTilmorra::AskLayoutFile(bool forSaving, std::string& path)
{
    OpenDialog.Filter = QString::fromLatin1(kLayoutFileFilter);
    OpenDialog.MustExist = !forSaving;
    OpenDialog.FileName = q(path);
    if (!OpenDialog.Execute(this))
        return false;
    path = s(OpenDialog.FileName);
    return true;
}

TileCell TTilmorra::CellAt(int px, int py) { return drawing_.CellAt(px, py); }

void TTilmorra::EditorUiShown(bool shown, const std::string& name, int count)
{
    mainMenu_->setVisible(!shown);
    editorMenu_->setVisible(shown);
    if (shown) {
        editorPanel_->Edit1->setText(q(name));
        SetEditorCount(count);
        editorPanel_->ShowLevels();
        tools_->hide();
        editorPanel_->show();
    } else {
        // A hidden name field that kept the focus would take the menus' shortcuts (Ctrl+A, Ctrl+C,
        // Ctrl+Z are its own editing keys): the window takes the focus back. Ask the window, not the
        // application: while the file dialog of "Save as..." is up, the field is the window's focus
        // without being the application's, and gets it again when the dialog goes.
        const bool hadFocus = editorPanel_->isAncestorOf(focusWidget());
        editorPanel_->hide();
        if (hadFocus || editorPanel_->isAncestorOf(focusWidget())) {
            if (QWidget* focused = focusWidget())
                focused->clearFocus();
            setFocus(Qt::OtherFocusReason);
        }
        // The toolbar comes back only if the player has not switched it off, so the menu's check
        // mark keeps telling the truth.
        const bool toolbarOn = showToolbar_->isChecked();
        tools_->setVisible(toolbarOn);
        mediaButtons_->setVisible(toolbarOn);
    }
    FitWindow();
}

void TTilmorra::SetEditorCount(int count) { editorPanel_->SetCount(count); }

std::string TTilmorra::EditorNameText() { return s(editorPanel_->Edit1->text()); }

} // namespace tilmorra
