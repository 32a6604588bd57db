#pragma once

// Small helpers shared by the test executables.

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace VLTest {

// The source folder of the library under test (set by ctest), for fixtures.
inline QString SourceDir()
{
    return QString::fromLocal8Bit(qgetenv("VL_TEST_SOURCE_DIR"));
}

// The private home folder that the test entry point made for this run.
inline QString HomeDir()
{
    return QDir::homePath();
}

} // namespace VLTest
