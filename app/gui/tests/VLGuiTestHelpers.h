#pragma once

// Helpers of the gui tests: mouse events sent the way the window system
// delivers them (a press to the widget under the pointer, moves and the
// release to the widget that took the press), key events with auto-repeat,
// and windows that are shown and active, as shortcuts need.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace VLGuiTest {

inline void Mouse(QWidget* target, QEvent::Type type, const QPointF& local, Qt::MouseButton button,
                  Qt::MouseButtons buttons)
{
    QMouseEvent e(type, local, QPointF(target->mapToGlobal(local.toPoint())), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

inline void Press(QWidget* target, const QPointF& local, Qt::MouseButton button = Qt::LeftButton)
{
    Mouse(target, QEvent::MouseButtonPress, local, button, button);
}

inline void Move(QWidget* grabber, const QPointF& local, Qt::MouseButtons held = Qt::LeftButton)
{
    Mouse(grabber, QEvent::MouseMove, local, Qt::NoButton, held);
}

inline void Release(QWidget* grabber, const QPointF& local, Qt::MouseButton button = Qt::LeftButton)
{
    Mouse(grabber, QEvent::MouseButtonRelease, local, button, Qt::NoButton);
}

inline void Key(QObject* target, QEvent::Type type, int key, bool autoRepeat = false,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent e(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &e);
}

// Shows the window and makes it the active one; shortcuts of the
// application context fire only while some window of the program is active.
inline bool ShowActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace VLGuiTest
