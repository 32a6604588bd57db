#pragma once

// Support of the brush settings panel tests: the brush plug-in loaded as the
// program loads it (the stroke preview copies brushes through the program's
// brush factory), generated pattern files registered with the application
// once per run, and a wait for the preview's stroke.

#include "BrushPagesTestSupport.h"
#include "VLTestSupport.h"
#include "BrushPreview.h"
#include "IBrushFactory.h"
#include "VLApplication.h"
#include "VLBrushPainter.h"
#include "VLBrushTraceProcessor.h"
#include "VLPluginLoader.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace VLBrushPanelTest {

inline IBrushFactory* LoadedBrushFactory()
{
    static VLPluginLoader* loader = nullptr;
    if (!loader && !VLApplication::GetBrushFactory()) {
        loader = new VLPluginLoader(QCoreApplication::applicationDirPath(), QString());
        loader->LoadPlugins(QStringList{QStringLiteral(VL_BRISTLES_FILE)});
    }
    return VLApplication::GetBrushFactory();
}

// The sizes of the generated patterns, in the order the application lists
// them (file names sort as the indexes).
inline QList<QSize> PatternSizes()
{
    return {{32, 32}, {64, 48}, {32, 32}, {40, 24}, {32, 16}};
}

// A pattern of opaque pixels that differ from one another.
inline QImage PatternImage(const QSize& size, int seed)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba((x * 7 + seed * 40) & 0xFF, (y * 11) & 0xFF, (x * y + seed) & 0xFF, 255));
    return image;
}

// The application's patterns: the generated files, registered once (the
// application only ever adds patterns). Returns their paths.
inline int& FirstPatternIndexStore()
{
    static int first = 0;
    return first;
}

inline QStringList Patterns()
{
    static QTemporaryDir* folder = nullptr;
    static QStringList files;
    if (!folder) {
        FirstPatternIndexStore() = VLApplication::GetPatternCount();
        folder = new QTemporaryDir;
        const QList<QSize> sizes = PatternSizes();
        for (int i = 0; i < sizes.size(); ++i) {
            const QString file = QDir(folder->path()).filePath(QStringLiteral("pattern%1.png").arg(i));
            PatternImage(sizes.at(i), i).save(file);
            files.append(file);
        }
        VLApplication::GetInstance()->LoadPatterns(folder->path());
    }
    return files;
}

// The application's index of generated pattern i.
inline int PatternIndex(int i)
{
    Patterns();
    return FirstPatternIndexStore() + i;
}

// Waits until the preview's painter has reported `count` finished strokes
// since the spy was made.
inline bool WaitForStrokes(QSignalSpy& spy, int count)
{
    while (spy.count() < count) {
        if (!spy.wait(VLTest::Scaled(20000)))
            return false;
    }
    return true;
}

} // namespace VLBrushPanelTest
