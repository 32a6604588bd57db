// Feeds arbitrary bytes to the reader of the EXIF list a velx file stores
// (each record its little-endian tag and a zero-ended text). What reads
// writes back to the same list, and the APP1 block a JPEG save makes of it
// is a whole little-endian TIFF structure behind "Exif\0\0". Run with
// VL_FUZZ_WRITE_SEEDS=DIR once to write a few stored lists as seeds.

#include "VLEXIFElement.h"
#include "VLExifBlock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    const auto write = [&](const char* name, const QList<VLEXIFElement>& elements, const QByteArray& tail) {
        QFile file(QDir(folder).filePath(QLatin1String(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(VLEXIFElement::ToRawDataList(elements) + tail);
    };
    QList<VLEXIFElement> camera;
    for (int type = VLEXIFElement::FirstType; type <= VLEXIFElement::LastType; ++type)
        camera.append(VLEXIFElement(type, QStringLiteral("%1").arg(type * 7)));
    write("every_type", camera, QByteArray());
    write("cut_short", camera.mid(0, 5), QByteArray("\x01", 1));
    write("texts", {VLEXIFElement(15, QStringLiteral("Kamera \u00e4\u00f6")), VLEXIFElement(16, QString())},
          QByteArray());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(Quiet);
    const QByteArray seeds = qgetenv("VL_FUZZ_WRITE_SEEDS");
    if (!seeds.isEmpty()) {
        WriteSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    bool whole = false;
    const QList<VLEXIFElement> elements = VLEXIFElement::FromRawDataList(bytes, &whole);
    bool again = false;
    if (VLEXIFElement::FromRawDataList(VLEXIFElement::ToRawDataList(elements), &again) != elements || !again)
        Fail("a stored EXIF list does not read back as written");
    for (const VLEXIFElement& element : elements) {
        VLEXIFElement::GetTypeName(element.GetType());
        VLEXIFElement::GetDescription(element.GetType());
    }
    const QByteArray block = VLExifBlock::Encode(elements);
    if (block.isEmpty())
        return 0;
    if (block.size() < 14 || !block.startsWith(QByteArray("Exif\0\0II*\0", 10)))
        Fail("an APP1 block without its headers");
    // The first directory lies inside the block, and an APP1 segment holds it.
    const quint32 first = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(block.constData() + 10));
    if (first < 8 || qint64(first) + 2 > block.size() - 6 || block.size() > 65533)
        Fail("an APP1 block whose first directory is outside it");
    return 0;
}
