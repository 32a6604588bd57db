// Feeds arbitrary bytes to the presets file reader; what it reads must
// write back into a document that reads again into as many brushes.

#include "VLBrushImpl.h"
#include "VLBrushPresetFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    VLBrushPresetFile::Result read;
    QString error;
    VLBrushPresetFile::Decode(bytes, &read, &error);
    QList<const VLBrushImpl*> brushes;
    for (VLBrushImpl* brush : read.brushes)
        brushes.append(brush);
    VLBrushPresetFile::Result again;
    if (!VLBrushPresetFile::Decode(VLBrushPresetFile::Encode(QStringLiteral("fuzz"), brushes), &again, &error) ||
        again.brushes.size() != read.brushes.size())
        abort();
    qDeleteAll(read.brushes);
    qDeleteAll(again.brushes);
    return 0;
}
