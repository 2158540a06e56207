// Message dialogs of the solitaire: a text, a caption, the information icon or none, one OK button.
#include "message_box.h"

#include <QMessageBox>

namespace plat {

namespace {

MessageBoxHook& hook()
{
    static MessageBoxHook h;
    return h;
}

} // namespace

void showMessage(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon)
{
    if (hook()) {
        hook()(MessageRecord{caption, text, icon});
        return;
    }
    QMessageBox box(icon == MessageIcon::Information ? QMessageBox::Information : QMessageBox::NoIcon, caption, text,
                    QMessageBox::Ok, parent);
    // The texts are the game's own plain words, never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void setMessageBoxHook(MessageBoxHook h) { hook() = std::move(h); }

} // namespace plat
