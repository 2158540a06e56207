// Asynchronous key state: which keys, named by Windows virtual-key codes, are down or were pressed since last asked.
#pragma once

#include <QObject>

#include <array>
#include <cstdint>

class QKeyEvent;

namespace plat {

// Virtual-key codes the key table knows besides 'A'..'Z' (65..90) and '0'..'9' (48..57).
enum VirtualKey : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD1,
    VK_NUMPAD2,
    VK_NUMPAD3,
    VK_NUMPAD4,
    VK_NUMPAD5,
    VK_NUMPAD6,
    VK_NUMPAD7,
    VK_NUMPAD8,
    VK_NUMPAD9,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
};

// The virtual-key code of a key event, or 0 for a key the table does not know. Letters and digits
// follow the keyboard layout's labels, as the original's codes did. The numeric keypad gives its
// VK_NUMPAD codes whether Num Lock is on or off, so the two-player keys work either way.
int virtualKeyOf(const QKeyEvent& event);

// Kept by an event filter on the application; query it from the user-interface thread.
class AsyncKeyState : public QObject {
    Q_OBJECT
public:
    struct State {
        bool down = false;    // held now
        bool pressed = false; // went down since the previous query of this key
    };

    // The one table of the application, its filter installed on first use (a QCoreApplication must exist).
    static AsyncKeyState& instance();

    // Answers for one key and clears its "pressed since" mark.
    State query(int vk);
    // The same answer in the Windows form: 0x8000 when down, 0x0001 when pressed since the last query.
    int16_t getAsyncKeyState(int vk);
    // Forgets every key (also done when the application loses the focus, so no key stays stuck).
    void clear();

    // Feeds one key change, as the filter does.
    void keyChanged(int vk, bool down);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AsyncKeyState();
    std::array<State, 256> keys_{};
};

} // namespace plat
