// Feeds arbitrary bytes to the reader of the crop presets file as the crop
// bar reads it: the container, then every record of the array, and writes
// the records back into a container that must read again.

#include "VLCropPresetRecords.h"
#include "VLMaskedJsonFile.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QJsonDocument document;
    if (!VLMaskedJsonFile::Decode(bytes, &document))
        return 0;
    const QList<CropResolutionData> records = VLCropPresetRecords::FromJson(document);
    QJsonDocument again;
    if (!VLMaskedJsonFile::Decode(VLMaskedJsonFile::Encode(VLCropPresetRecords::ToJson(records)), &again) ||
        VLCropPresetRecords::FromJson(again) != records)
        abort();
    return 0;
}
