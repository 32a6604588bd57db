// Feeds arbitrary bytes to the colour profile reader as a file's embedded
// profile reaches it (a JPEG's or PNG's ICC block, a velx profile record).
// A profile that loads keeps exactly its declared bytes, loads again from
// them, and converts a row of pixels to and from sRGB without a fault. Run
// with VL_FUZZ_WRITE_SEEDS=DIR once to write the engine's own sRGB profile,
// whole and with trailing bytes, as seeds.

#include "KTRGBA32ColorProfileTransform.h"
#include "VLCMSProfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(Quiet);
    const QByteArray seeds = qgetenv("VL_FUZZ_WRITE_SEEDS");
    if (!seeds.isEmpty()) {
        const QDir folder(QString::fromLocal8Bit(seeds));
        QDir().mkpath(folder.path());
        const QByteArray srgb = VLCMSProfile::CreateSRGB().ToByteArray();
        for (const auto& seed : {std::make_pair("srgb.icc", srgb), std::make_pair("srgb_trailing.icc", srgb + "tail")}) {
            QFile file(folder.filePath(QLatin1String(seed.first)));
            if (file.open(QIODevice::WriteOnly))
                file.write(seed.second);
        }
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    VLCMSProfile profile;
    QString error;
    if (!profile.Load(bytes, &error)) {
        if (!profile.IsEmpty())
            Fail("a refused profile is not empty");
        if (error.isEmpty())
            Fail("a refused profile gives no reason");
        return 0;
    }
    const QByteArray kept = profile.ToByteArray();
    if (kept.isEmpty() || !bytes.startsWith(kept) || profile.GetMemSize() != quint32(kept.size()))
        Fail("a loaded profile keeps other bytes than it read");
    if (VLCMSProfile::FromByteArray(kept) != profile)
        Fail("a loaded profile does not load again from its bytes");
    profile.GetInfo();
    if (profile.GetColorSpace() == VLCMSProfile::NoColorSpace)
        Fail("a loaded profile has no colour space");
    if (profile.GetColorSpace() != VLCMSProfile::RGBColorSpace)
        return 0;
    std::vector<quint32> row(64);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = 0xFF000000u | quint32(i * 0x040309u);
    const VLCMSProfile srgb = VLCMSProfile::CreateSRGB();
    KTRGBA32ColorProfileTransform(profile, srgb).Process(row.data(), int(row.size()));
    KTRGBA32ColorProfileTransform(srgb, profile).Process(row.data(), int(row.size()));
    return 0;
}
