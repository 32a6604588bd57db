#pragma once

// Helpers of the gui tests: mouse events sent the way the window system
// delivers them (a press to the widget under the pointer, moves and the
// release to the widget that took the press), key events with auto-repeat,
// and windows that are shown and active, as shortcuts need.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "VLTestSupport.h"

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

// Runs the named tests of this very program again in a child scaled by a
// factor (the pixel ratio is fixed when an application starts) and hands back
// its exit code and output. Inside the child the caller's test skips itself.
inline bool InScaledChild()
{
    return qEnvironmentVariableIsSet("VL_TEST_SCALED_CHILD");
}

struct ChildRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

inline ChildRun RunScaledBy(const QString& factor, const QString& filter, int timeoutMs)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
    environment.insert(QStringLiteral("VL_TEST_SCALED_CHILD"), QStringLiteral("1"));
    // The child runs the tests it is named whichever part of this program's
    // tests this run is (a run split into shards would leave it none).
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        environment.remove(QLatin1String(name));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    ChildRun run;
    // The child runs as slowly as this program: its limit stretches with
    // the tree's factor too.
    run.finished = child.waitForFinished(VLTest::Scaled(timeoutMs));
    run.output = child.readAll();
    run.exitCode = child.exitCode();
    return run;
}

inline ChildRun RunScaledByTwo(const QString& filter, int timeoutMs)
{
    return RunScaledBy(QStringLiteral("2"), filter, timeoutMs);
}

// Runs one test of this program in children scaled by the fractional 1.25
// and 1.5 and by 2, and expects it to pass in each.
inline void ExpectPassesWhenScaled(const QString& test)
{
    for (const char* factor : {"1.25", "1.5", "2"}) {
        const ChildRun run = RunScaledBy(QLatin1String(factor), test, 120000);
        ASSERT_TRUE(run.finished) << factor;
        EXPECT_EQ(run.exitCode, 0) << factor << "\n" << run.output.constData();
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << factor << "\n" << run.output.constData();
    }
}

} // namespace VLGuiTest
