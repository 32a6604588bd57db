#pragma once

// Small DNG files for the RAW tests, made at test time by make_dng.py beside
// this file with Debian's own python3 and its tifffile and numpy (another
// python first on the path may not have them). No camera file is committed;
// VL_RAW_SAMPLE may name one for a manual run.

#include <QFileInfo>
#include "VLTestSupport.h"
#include <QProcess>
#include <QString>
#include <QStringList>

namespace VLDngFiles {

inline QString Python()
{
    return QStringLiteral("/usr/bin/python3");
}

// Writes a width x height DNG (options: "--orientation", "N",
// "--no-preview"); empty with the reason in *why when it cannot.
inline QString Make(const QString& path, int width, int height, const QStringList& options = {},
                    QString* why = nullptr)
{
    if (!QFileInfo(Python()).isExecutable()) {
        if (why)
            *why = QStringLiteral("python3 is missing");
        return QString();
    }
    QProcess process;
    process.start(Python(), QStringList{QStringLiteral(VL_TEST_SUPPORT_DIR "/make_dng.py"), path,
                                        QString::number(width), QString::number(height)} +
                                options);
    if (!process.waitForFinished(VLTest::Scaled(120000)) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (why)
            *why = QStringLiteral("make_dng.py failed (python3-tifffile and python3-numpy needed): ") +
                   QString::fromLocal8Bit(process.readAllStandardError());
        return QString();
    }
    return path;
}

} // namespace VLDngFiles

#define VL_REQUIRE_DNG(variable, path, ...)                                                         \
    QString variable##Why;                                                                          \
    const QString variable = VLDngFiles::Make((path), __VA_ARGS__, &variable##Why);                 \
    if (variable.isEmpty())                                                                         \
        GTEST_SKIP() << variable##Why.toStdString();
