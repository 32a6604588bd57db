// Feeds arbitrary bytes to the presets file reader, with two pattern files
// for the names to find (and one that is named but missing); what it reads
// must write back into a document that reads again into as many brushes.

#include "VLBrushImpl.h"
#include "VLBrushPresetFile.h"

#include <QDir>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QStringList& PatternFiles()
{
    static const QStringList files = [] {
        const QString folder = QDir::temp().filePath(QStringLiteral("brush_preset_fuzz_patterns"));
        QDir().mkpath(folder);
        QStringList made;
        for (int i = 0; i < 2; ++i) {
            QImage image(3 + i, 2, QImage::Format_ARGB32);
            image.fill(qRgba(40 * i, 90, 200, 255));
            made << QDir(folder).filePath(QStringLiteral("p%1.png").arg(i));
            image.save(made.last());
        }
        made << QDir(folder).filePath(QStringLiteral("missing.png"));
        return made;
    }();
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    VLBrushPresetFile::Result read;
    QString error;
    VLBrushPresetFile::Decode(bytes, &read, &error, PatternFiles());
    QList<const VLBrushImpl*> brushes;
    for (VLBrushImpl* brush : read.brushes)
        brushes.append(brush);
    VLBrushPresetFile::Result again;
    if (!VLBrushPresetFile::Decode(VLBrushPresetFile::Encode(QStringLiteral("fuzz"), brushes, PatternFiles()), &again,
                                   &error, PatternFiles()) ||
        again.brushes.size() != read.brushes.size())
        abort();
    qDeleteAll(read.brushes);
    qDeleteAll(again.brushes);
    return 0;
}
