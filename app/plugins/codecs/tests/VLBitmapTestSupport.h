#pragma once

// Shared pieces of the bitmap tests: the outside tools that make and check
// files (the set-up script installs them; a test whose tool is missing
// skips), raw pixel bytes, and the image library set up as the plug-in does
// it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <KTRGBA32i.h>
#include <VLImage.h>

#include <gtest/gtest.h>

namespace VLBitmapTest {

// The path of a working tool, or empty. "convert" and "identify" must be the
// image library's own (a stand-in may shadow them on the search path).
QString Tool(const QString& name);
// Runs a tool to the end; its standard output in *out. True on exit code 0.
bool RunTool(const QString& tool, const QStringList& arguments, QByteArray* out = nullptr);
// The image library set up once for the process, as the plug-in does.
void InitializeLibrary();
// Writes bytes to a file.
void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
// width x height pixels given as 0xAARRGGBB values, as raw "rgba" bytes.
QByteArray RawRGBA(const QList<quint32>& pixels);
// A flat image of the given pixels (row after row).
VLImage<KTRGBA32i, 128, 128> Image(int width, int height, const QList<quint32>& pixels);
// The most memory the process has held since the last call (-1 where the
// system does not tell).
qint64 PeakResidentSinceLast();

} // namespace VLBitmapTest

#define VL_REQUIRE_TOOL(variable, name)                                                   \
    const QString variable = VLBitmapTest::Tool(QStringLiteral(name));                    \
    if (variable.isEmpty())                                                               \
        GTEST_SKIP() << name << " is missing (scripts/setup.sh installs it)";
