// Feeds arbitrary files to the reader of the pattern files the user puts in
// the patterns folder (any image format the program reads), then makes a
// brush texture of what it read as the texture page does. A pattern that
// reads keeps within the pattern's side limit.

#include "VLBrushParams.h"
#include "VLBrushTexture.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* g_folder = nullptr;

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet);
    new QGuiApplication(*argc, *argv);
    g_folder = new QTemporaryDir;
    return g_folder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = g_folder->filePath(QStringLiteral("pattern"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QImage pattern = VLBrushTexture::LoadPattern(path);
    if (pattern.isNull())
        return 0;
    if (pattern.width() > VLBrushLimits::MaximumPatternSide || pattern.height() > VLBrushLimits::MaximumPatternSide ||
        pattern.format() != QImage::Format_ARGB32)
        Fail("a pattern outside its limits");
    for (const int scale : {100, 50}) {
        const auto texture = VLBrushTexture::Make(pattern, scale, scale - 100, 100 - scale);
        if (!texture || texture->Width() < 1 || texture->Height() < 1)
            Fail("a pattern that read makes no texture");
    }
    return 0;
}
