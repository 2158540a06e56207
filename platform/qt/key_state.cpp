// Asynchronous key state: which keys, named by Windows virtual-key codes, are down or were pressed since last asked.
#include "key_state.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace plat {

namespace {

// X keysyms of the numeric keypad, with and without Num Lock, and of the keys that have no Qt::Key
// of their own on the keypad.
int keypadFromKeysym(quint32 sym)
{
    switch (sym) {
    case 0xFFB0:
    case 0xFF9E: return VK_NUMPAD0; // KP_0, KP_Insert
    case 0xFFB1:
    case 0xFF9C: return VK_NUMPAD1; // KP_1, KP_End
    case 0xFFB2:
    case 0xFF99: return VK_NUMPAD2; // KP_2, KP_Down
    case 0xFFB3:
    case 0xFF9B: return VK_NUMPAD3; // KP_3, KP_Next
    case 0xFFB4:
    case 0xFF96: return VK_NUMPAD4; // KP_4, KP_Left
    case 0xFFB5:
    case 0xFF9D: return VK_NUMPAD5; // KP_5, KP_Begin
    case 0xFFB6:
    case 0xFF98: return VK_NUMPAD6; // KP_6, KP_Right
    case 0xFFB7:
    case 0xFF95: return VK_NUMPAD7; // KP_7, KP_Home
    case 0xFFB8:
    case 0xFF97: return VK_NUMPAD8; // KP_8, KP_Up
    case 0xFFB9:
    case 0xFF9A: return VK_NUMPAD9; // KP_9, KP_Prior
    case 0xFFAE:
    case 0xFF9F: return VK_DECIMAL; // KP_Decimal, KP_Delete
    case 0xFFAA: return VK_MULTIPLY;
    case 0xFFAB: return VK_ADD;
    case 0xFFAD: return VK_SUBTRACT;
    case 0xFFAF: return VK_DIVIDE;
    case 0xFF8D: return VK_RETURN; // KP_Enter
    default: return 0;
    }
}

// The keypad by Qt key, for platforms that give no keysym (Num Lock on or off).
int keypadFromQtKey(int key)
{
    switch (key) {
    case Qt::Key_0:
    case Qt::Key_Insert: return VK_NUMPAD0;
    case Qt::Key_1:
    case Qt::Key_End: return VK_NUMPAD1;
    case Qt::Key_2:
    case Qt::Key_Down: return VK_NUMPAD2;
    case Qt::Key_3:
    case Qt::Key_PageDown: return VK_NUMPAD3;
    case Qt::Key_4:
    case Qt::Key_Left: return VK_NUMPAD4;
    case Qt::Key_5:
    case Qt::Key_Clear: return VK_NUMPAD5;
    case Qt::Key_6:
    case Qt::Key_Right: return VK_NUMPAD6;
    case Qt::Key_7:
    case Qt::Key_Home: return VK_NUMPAD7;
    case Qt::Key_8:
    case Qt::Key_Up: return VK_NUMPAD8;
    case Qt::Key_9:
    case Qt::Key_PageUp: return VK_NUMPAD9;
    case Qt::Key_Period:
    case Qt::Key_Comma:
    case Qt::Key_Delete: return VK_DECIMAL;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Enter: return VK_RETURN;
    default: return 0;
    }
}

int fromQtKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // the same codes, 'A'..'Z'
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key; // '0'..'9'
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

} // namespace

int virtualKeyOf(const QKeyEvent& event)
{
    if (const int vk = keypadFromKeysym(event.nativeVirtualKey()))
        return vk;
    if (event.modifiers() & Qt::KeypadModifier)
        if (const int vk = keypadFromQtKey(event.key()))
            return vk;
    // Letters by their label: on an X11 keyboard the keysym of a letter is its Latin code.
    const quint32 sym = event.nativeVirtualKey();
    if (sym >= 'a' && sym <= 'z')
        return static_cast<int>(sym - 'a' + 'A');
    if ((sym >= 'A' && sym <= 'Z') || (sym >= '0' && sym <= '9'))
        return static_cast<int>(sym);
    return fromQtKey(event.key());
}

AsyncKeyState::AsyncKeyState() { QCoreApplication::instance()->installEventFilter(this); }

AsyncKeyState& AsyncKeyState::instance()
{
    // Owned by the application so that it goes away with it.
    static AsyncKeyState* table = [] {
        auto* t = new AsyncKeyState;
        t->setParent(QCoreApplication::instance());
        return t;
    }();
    return *table;
}

AsyncKeyState::State AsyncKeyState::query(int vk)
{
    if (vk < 0 || vk >= static_cast<int>(keys_.size()))
        return {};
    const State s = keys_[vk];
    keys_[vk].pressed = false;
    return s;
}

int16_t AsyncKeyState::getAsyncKeyState(int vk)
{
    const State s = query(vk);
    return static_cast<int16_t>((s.down ? 0x8000 : 0) | (s.pressed ? 0x0001 : 0));
}

void AsyncKeyState::clear() { keys_.fill(State{}); }

void AsyncKeyState::keyChanged(int vk, bool down)
{
    if (vk <= 0 || vk >= static_cast<int>(keys_.size()))
        return;
    if (down)
        keys_[vk].pressed = true;
    keys_[vk].down = down;
}

bool AsyncKeyState::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Qt hands one key event to several objects on its way (the window, the focus widget, its
        // parents); marking a key down or up twice changes nothing.
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key repeats as release-press pairs: it stays down all the while.
        if (key->isAutoRepeat() && event->type() == QEvent::KeyRelease)
            break;
        keyChanged(virtualKeyOf(*key), event->type() == QEvent::KeyPress);
        break;
    }
    case QEvent::ApplicationDeactivate: clear(); break;
    default: break;
    }
    return false;
}

} // namespace plat
