// Tests of the asynchronous key state: down now, pressed since the last query, and the key codes.
#include "key_state.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

using plat::AsyncKeyState;

namespace {

// Builds a key event by hand and delivers it with sendEvent, which returns after delivery, so a
// test can query the table on its next line. The widget need not be shown. keysym goes into the
// event's native virtual key.
void send(QWidget& w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = {}, quint32 keysym = 0,
          bool autoRepeat = false)
{
    QKeyEvent e(type, key, mods, 0, keysym, 0, QString(), autoRepeat);
    QApplication::sendEvent(&w, &e);
}

} // namespace

TEST(AsyncKeys, DownNowAndPressedSinceTheLastQuery)
{
    AsyncKeyState& keys = AsyncKeyState::instance();
    // The table is shared by the whole process, so marks left by another test must go first.
    keys.clear();
    QWidget w;
    send(w, QEvent::KeyPress, Qt::Key_A);
    send(w, QEvent::KeyRelease, Qt::Key_A);
    // A tap between two queries still counts once.
    AsyncKeyState::State s = keys.query('A');
    EXPECT_FALSE(s.down);
    EXPECT_TRUE(s.pressed);
    s = keys.query('A');
    EXPECT_FALSE(s.pressed);

    send(w, QEvent::KeyPress, Qt::Key_S);
    // 0x8001 joins the down bit and the pressed bit. The cast matters: the method returns a signed
    // 16-bit value, which is negative here. This query also uses up the press.
    EXPECT_EQ(keys.getAsyncKeyState('S'), int16_t(0x8001));
    // Held: still down, no new press; auto-repeat releases do not lift it.
    send(w, QEvent::KeyRelease, Qt::Key_S, {}, 0, true);
    send(w, QEvent::KeyPress, Qt::Key_S, {}, 0, true);
    // The mask compares the down bit alone.
    EXPECT_EQ(keys.getAsyncKeyState('S') & 0x8000, 0x8000);
    send(w, QEvent::KeyRelease, Qt::Key_S);
    EXPECT_EQ(keys.getAsyncKeyState('S'), 0);
    // 9999 lies beyond the 256 entries of the table and has to answer 0.
    EXPECT_EQ(keys.getAsyncKeyState(9999), 0);
}

TEST(AsyncKeys, TheTwoPlayerKeysMapToTheirCodes)
{
    // A keypad key is told either by KeypadModifier or, without it, by its native keysym. F2
    // expects 0x71, one above VK_F1.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        quint32 keysym;
        int vk;
    } cases[] = {
        {Qt::Key_8, Qt::KeypadModifier, 0, plat::VK_NUMPAD8},
        {Qt::Key_Up, Qt::KeypadModifier, 0, plat::VK_NUMPAD8}, // Num Lock off
        {Qt::Key_Up, {}, 0, plat::VK_UP},
        {Qt::Key_Clear, Qt::KeypadModifier, 0, plat::VK_NUMPAD5},
        {Qt::Key_6, {}, 0xFFB6, plat::VK_NUMPAD6},    // X keysym KP_6
        {Qt::Key_Left, {}, 0xFF96, plat::VK_NUMPAD4}, // X keysym KP_Left
        {Qt::Key_Z, {}, 'z', 'Z'},
        {Qt::Key_W, {}, 0, 'W'},
        {Qt::Key_Q, Qt::ShiftModifier, 'Q', 'Q'},
        {Qt::Key_5, {}, 0, '5'},
        {Qt::Key_Left, {}, 0, plat::VK_LEFT},
        {Qt::Key_Space, {}, 0, plat::VK_SPACE},
        {Qt::Key_F2, {}, 0, 0x71},
        {Qt::Key_Eacute, {}, 0, 0},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, 0, c.keysym, 0);
        EXPECT_EQ(plat::virtualKeyOf(e), c.vk) << "Qt key " << c.key;
    }
}

TEST(AsyncKeys, LosingTheFocusReleasesEveryKey)
{
    AsyncKeyState& keys = AsyncKeyState::instance();
    QWidget w;
    send(w, QEvent::KeyPress, Qt::Key_X);
    // This event goes to the application object itself, not to a widget.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(keys.query('X').down);
}
