#pragma once

// Helpers of the kernel tests: synthesised mouse events sent the way the
// window system delivers them (to the widget under the pointer, propagating
// to its parents), and a recorder of signal order.

#include "KTKernelTesting.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace KTTest {

inline bool SendMouse(QWidget* target, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
    return e.isAccepted();
}

inline void Press(QWidget* target, const QPoint& local)
{
    SendMouse(target, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
}

// A move while the left button is held, to a global point, delivered to the
// widget that took the press (as the implicit grab does).
inline void DragTo(QWidget* grabber, const QPoint& global)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(grabber->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grabber, &e);
}

inline void Release(QWidget* grabber, const QPoint& global)
{
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(grabber->mapFromGlobal(global)), QPointF(global),
                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grabber, &e);
}

// Every kernel test starts with the testing seam off and clean.
class KernelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTKernelTesting::SetEnabled(false);
        KTKernelTesting::Reset();
    }
    void TearDown() override
    {
        KTKernelTesting::SetEnabled(false);
        KTKernelTesting::Reset();
    }
};

} // namespace KTTest
