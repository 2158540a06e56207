// The open-file dialog, taking its filters in the "Description (*.ext)|*.ext" form the game code writes.
#include "file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace plat {

namespace {

// Converts pipe-separated filters to Qt name filters and runs a modal file dialog with them,
// unless a hook is set to answer in its place. Execute asks the hook first and passes it the
// dialog object itself, so either way the choice comes back in FileName. The hook sits in a
// function-local static, made on first use and shared by all dialogs.
OpenDialogHook& hook()
{
    static OpenDialogHook h;
    return h;
}

} // namespace

QStringList filterToQt(const QString& filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts come in pairs, description then patterns; an odd count leaves the last description
    // without patterns.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns;
        if (i + 1 < parts.size())
            for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
                patterns << (p.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : p.trimmed());
        // A pattern of blanks trims to nothing; dropping it here lets the "*" fallback below
        // apply.
        patterns.removeAll(QString());
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        if (description.isEmpty() && i + 1 >= parts.size())
            continue; // a trailing "|"
        const QString joined = patterns.join(QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses of the text.
        QString shown = description;
        if (shown.endsWith(QLatin1Char(')'))) {
            const qsizetype open = shown.lastIndexOf(QLatin1Char('('));
            // The text between the last "(" and the closing ")": in "BMP (*.bmp)" open is 4 and
            // the size 11, so 11 - 4 - 2 = 5 characters, "*.bmp".
            QString inside = shown.mid(open + 1, shown.size() - open - 2);
            inside.replace(QLatin1Char(';'), QLatin1Char(' '));
            inside.replace(QLatin1String("*.*"), QLatin1String("*"));
            // Equal patterns are rewritten in Qt's form rather than added twice, so "All files
            // (*.*)" becomes "All files (*)".
            if (open >= 0 && inside.simplified() == joined)
                shown = shown.left(open) + QLatin1Char('(') + joined + QLatin1Char(')');
            else
                shown += QStringLiteral(" (%1)").arg(joined);
        } else {
            shown += (shown.isEmpty() ? QStringLiteral("(%1)") : QStringLiteral(" (%1)")).arg(joined);
        }
        out << shown;
    }
    return out;
}

bool OpenDialog::Execute(QWidget* parent)
{
    if (hook())
        return hook()(*this);
    QFileDialog dialog(parent, Title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(filterToQt(Filter));
    QString dir = InitialDir;
    if (!FileName.isEmpty()) {
        const QFileInfo info(FileName);
        // InitialDir, when given, wins over the directory of FileName.
        if (dir.isEmpty())
            dir = info.absolutePath();
        dialog.selectFile(info.fileName());
    }
    if (!dir.isEmpty())
        dialog.setDirectory(dir);
    // On a cancel FileName keeps its earlier value.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    return true;
}

void setOpenDialogHook(OpenDialogHook h) { hook() = std::move(h); }

} // namespace plat
