// Feeds arbitrary bytes to the brush exchange file reader.

#include "VLAbrReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QList<VLAbrTip> tips;
    int skipped = 0;
    QString error;
    VLAbrReader::Read(bytes, QStringLiteral("fuzz"), &tips, &skipped, &error);
    // A tip without coverage is allowed. One wider than the reader's own limit traps, so the
    // fuzzer reports the input as a crash.
    for (const VLAbrTip& tip : tips)
        if (!tip.coverage.isNull() && tip.coverage.width() > VLAbrReader::kMaximumSide)
            __builtin_trap();
    return 0;
}
