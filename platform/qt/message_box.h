// Message dialogs of the solitaire: a text, a caption, the information icon or none, one OK button.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace plat {

enum class MessageIcon { None, Information };

// Shows the box modally; returns when the player closes it.
void showMessage(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon = MessageIcon::None);

// Tests set a hook that sees every box and closes it at once. An empty hook restores the real box.
struct MessageRecord {
    QString caption;
    QString text;
    MessageIcon icon;
};
using MessageBoxHook = std::function<void(const MessageRecord& box)>;
void setMessageBoxHook(MessageBoxHook hook);

} // namespace plat
