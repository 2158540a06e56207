// The open-file dialog, taking its filters in the "Description (*.ext)|*.ext" form the game code writes.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace plat {

// "BMP Tileset files (*.bmp)|*.bmp|All files (*.*)|*.*" becomes one Qt filter per pair,
// "BMP Tileset files (*.bmp)" and "All files (*)". Patterns of a pair may be joined by ";".
// A description that does not already end in its patterns gets them added in parentheses.
// A trailing description without a pattern uses "*".
QStringList filterToQt(const QString& filter);

// The one open-file dialog of the main form. Execute shows it modally and returns true with
// FileName set when a file was chosen. With MustExist false (the default, as when saving a layout)
// a new name may be typed.
class OpenDialog {
public:
    QString Filter;
    QString FileName; // the chosen file; also the file shown at first
    QString InitialDir;
    QString Title;
    bool MustExist = false;

    bool Execute(QWidget* parent = nullptr);
};

// Tests set a hook that answers every dialog at once: it gets the dialog and returns true with
// FileName set, or false for a cancel. An empty hook restores the real dialog.
using OpenDialogHook = std::function<bool(OpenDialog& dialog)>;
void setOpenDialogHook(OpenDialogHook hook);

} // namespace plat
