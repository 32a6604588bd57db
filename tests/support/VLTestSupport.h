#pragma once

// Small helpers shared by the test executables.

#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSemaphore>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "VLLogCapture.h"
#include "VLTestFolders.h"
#include "VLTestPutBack.h"

namespace VLTest {

// A wait's limit (there only to end a hang), stretched by the factor of
// the tree the program was built in: instrumented programs run several
// times slower, and every test's own waits have to stretch with them.
inline int Scaled(int milliseconds)
{
#ifdef VL_TEST_TIMEOUT_SCALE
    return milliseconds * VL_TEST_TIMEOUT_SCALE;
#else
    return milliseconds;
#endif
}

// Holds the global pool at a number of threads for its life and then puts
// back the number it found, whatever way the test leaves (a failed
// assertion returns early): every later test runs with the pool the
// program sized.
class PoolThreads
{
public:
    explicit PoolThreads(int threads) : m_found(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }
    ~PoolThreads() { QThreadPool::globalInstance()->setMaxThreadCount(m_found); }
    PoolThreads(const PoolThreads&) = delete;
    PoolThreads& operator=(const PoolThreads&) = delete;

private:
    const int m_found;
};

// Runs work as a task of the global pool held to one thread, as on a
// machine of one processor: a task there that waits for more work queued on
// the same pool, without doing it itself, waits for ever. True when the
// work ended within the limit. After a missed limit the pool gets a second
// thread until the work ends, so the hung wait goes on, the test can report
// it and the pool is left as it was found.
inline bool EndsInATaskOfAPoolOfOneThread(const std::function<void()>& work, int milliseconds = 20000)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int found = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    const auto ended = std::make_shared<QSemaphore>();
    pool->start([work, ended] {
        work();
        ended->release();
    });
    const bool inTime = ended->tryAcquire(1, Scaled(milliseconds));
    if (!inTime) {
        pool->setMaxThreadCount(std::max(found, 2));
        ended->acquire();
    }
    pool->setMaxThreadCount(found);
    return inTime;
}

// The source folder of the library under test (set by ctest), for fixtures.
inline QString SourceDir()
{
    return QString::fromLocal8Bit(qgetenv("VL_TEST_SOURCE_DIR"));
}

// The child of parent with that object name; a failure (naming it) when
// there is none.
template <class T>
T* NamedChild(QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The whole content of a file; empty when it cannot be read.
inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The private home folder that the test entry point made for this run.
inline QString HomeDir()
{
    return QDir::homePath();
}

// Forgets the keyboard modifiers the application holds from the last key
// event (see VLTestInputState.cpp).
void ClearKeyboardModifiers();

// Every test starts with no modifier held, whatever the test before it
// pressed last.
class FreshInputState : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override { ClearKeyboardModifiers(); }
};

// Deletes what a test scheduled with deleteLater when the test ends, as the
// program's event loop would: the test runner never returns to one, so the
// objects would otherwise live to the end of the process (and be reported as
// leaks).
class DeferredDeletions : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Sizes the global pool as the program does (VLTestPool.cpp).
void SizeGlobalPoolAsTheProgramDoes();

// Every test leaves the global pool with the threads it found: a test that
// changed their number and did not put it back fails, and the number is
// put back for the tests after it, which would otherwise run on a pool the
// program never has.
class PoolSizeKept : public ::testing::EmptyTestEventListener
{
public:
    PoolSizeKept() : m_threads(QThreadPool::globalInstance()->maxThreadCount()) {}
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int left = pool->maxThreadCount();
        if (left == m_threads)
            return;
        ADD_FAILURE() << "The test left the global pool at " << left << " threads, not the " << m_threads
                      << " it found.";
        pool->setMaxThreadCount(m_threads);
    }

private:
    const int m_threads;
};

// Runs every test under an application object of type App on the offscreen
// platform, with a private, empty home folder, so no test reads or writes the
// developer's own settings, and with the global pool sized as the program
// sizes it (one thread on a machine of one processor). The home and every
// temporary file and folder of the tests live in the program's own
// temporary folder, which goes when the tests end (TemporaryRoot); the
// settings folders of the home, the temporary folder and the file I/O
// manager's temporary path are put back after every test. A page file left
// behind fails the run. Test executables whose code needs a particular
// application object (the core's) call it from a main() of their own.
template <class App>
int RunAllTests(int argc, char** argv)
{
    TemporaryRoot root;
    if (!root.IsValid())
        return 2;
    root.UseHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        App app(argc, argv);
        QCoreApplication::setOrganizationName("Velmora");
        QCoreApplication::setApplicationName("Velmora");
        SizeGlobalPoolAsTheProgramDoes();
        // The end of a test reaches the listeners last to first: the
        // settings are put back after every other listener's end (objects
        // whose deletion was deferred may still write theirs).
        ::testing::UnitTest::GetInstance()->listeners().Append(new SettingsPutBack(root.Home()));
        ::testing::UnitTest::GetInstance()->listeners().Append(new TemporaryPathPutBack);
        ::testing::UnitTest::GetInstance()->listeners().Append(new DeferredDeletions);
        ::testing::UnitTest::GetInstance()->listeners().Append(new FreshInputState);
        ::testing::UnitTest::GetInstance()->listeners().Append(new PoolSizeKept);
        result = RUN_ALL_TESTS();
    }
    const QStringList pages = root.PageFilesLeft();
    if (!pages.isEmpty()) {
        fprintf(stderr, "Page files left after the tests:\n%s\n", qPrintable(pages.join(QLatin1Char('\n'))));
        for (const QString& page : pages)
            QFile::remove(page);
        result = 1;
    }
    root.Remove();
    return result;
}

// Gives host each built-in theme's style sheet in turn, with the theme's
// pictures on the "theme:" search path, and calls check(theme) under it;
// the search path and host's own sheet are put back afterwards.
template <class Check>
void ForEachThemeSheet(QWidget* host, Check check)
{
    const QStringList searchPaths = QDir::searchPaths(QStringLiteral("theme"));
    const QString ownSheet = host->styleSheet();
    for (const char* theme : {"Dark", "Light", "Medium"}) {
        const QString folder = QStringLiteral(":/") + QLatin1String(theme);
        QFile sheet(folder + QStringLiteral("/velmora.qss"));
        EXPECT_TRUE(sheet.open(QIODevice::ReadOnly)) << theme;
        QDir::setSearchPaths(QStringLiteral("theme"), {folder});
        host->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        check(theme);
    }
    host->setStyleSheet(ownSheet);
    QDir::setSearchPaths(QStringLiteral("theme"), searchPaths);
}

// How many different colours the widget paints: a button whose picture is
// missing paints one or two.
inline int PaintedColours(QWidget* widget)
{
    const QImage shot = widget->grab().toImage();
    QSet<QRgb> seen;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            seen.insert(shot.pixel(x, y));
    return seen.size();
}

} // namespace VLTest
