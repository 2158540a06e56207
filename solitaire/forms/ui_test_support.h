// Mouse events sent straight to a widget, for the solitaire's widget tests.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tilmorra_test {

// Builds a mouse event at a widget-local point and delivers it synchronously through sendEvent, so
// the widget's handler has finished when press, release or click returns.
inline void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    const QPointF local(at);
    const QPointF global = widget->mapToGlobal(local);
    // The held set describes the state after the event: a press includes its own button, a release
    // leaves none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, local, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* w, Qt::MouseButton b, QPoint at) { sendMouse(w, QEvent::MouseButtonPress, b, at); }
inline void release(QWidget* w, Qt::MouseButton b, QPoint at) { sendMouse(w, QEvent::MouseButtonRelease, b, at); }
inline void click(QWidget* w, Qt::MouseButton b = Qt::LeftButton)
{
    const QPoint centre = w->rect().center();
    press(w, b, centre);
    release(w, b, centre);
}

} // namespace tilmorra_test
