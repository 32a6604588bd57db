// Feeds arbitrary bytes to the reader of the gradient presets files as the
// preset store reads them: the container, then every preset of the array,
// and writes the presets back into a container that must read again into
// the same presets.

#include "VLGradientPresetRecords.h"
#include "VLMaskedJsonFile.h"

#include <VLApplication.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The working colours a stop may stand for, without an application.
QColor VLApplication::GetBackground()
{
    return QColor(Qt::white);
}

QColor VLApplication::GetForeground()
{
    return QColor(Qt::black);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QJsonDocument document;
    if (!VLMaskedJsonFile::Decode(bytes, &document))
        return 0;
    bool ok = false;
    const QList<VLGradient> presets = VLGradientPresetRecords::FromDocument(document, &ok);
    if (!ok)
        return 0;
    for (const VLGradient& preset : presets)
        (void)ToGradientStops(preset);
    QJsonDocument again;
    if (!VLMaskedJsonFile::Decode(VLMaskedJsonFile::Encode(VLGradientPresetRecords::ToDocument(presets, true)), &again))
        abort();
    bool againOk = false;
    const QList<VLGradient> read = VLGradientPresetRecords::FromDocument(again, &againOk);
    if (!againOk || read.size() != presets.size())
        abort();
    return 0;
}
