// Feeds arbitrary bytes to the checks of a RAW library package: as a
// checksum list, and as an archive whose entries, once their sizes pass, the
// ZIP reader unpacks one by one before the whole package is verified. The
// seeds in corpus/crudolib_package_fuzz are small packages of the updater's
// shape (stored and deflated entries, a checksum list and a signature).

#include "VLCrudolibPackage.h"

#include <QBuffer>
#include <QtGui/private/qzipreader_p.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Far below the program's limit, so that the fuzzer's memory bound holds.
constexpr qint64 kLimit = qint64(8) * 1024 * 1024;

void MessagesOff(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(&MessagesOff);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QHash<QString, QByteArray> digests;
    VLCrudolibPackage::ParseChecksums(bytes, &digests);

    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QZipReader reader(&buffer);
    QString reason;
    if (!reader.exists() || !VLCrudolibPackage::CheckEntrySizes(bytes, reader, kLimit, &reason))
        return 0;
    qint64 total = 0;
    for (const QZipReader::FileInfo& info : reader.fileInfoList()) {
        VLCrudolibPackage::IsSafeEntryPath(info.filePath);
        total += reader.fileData(info.filePath).size();
    }
    if (total > kLimit)
        std::abort();  // the count let more through than it allows
    VLCrudolibPackage::Verified verified;
    VLCrudolibPackage::Verify(bytes, QStringLiteral("crudolib.dll"), QByteArray(32, '\x07'), &verified, &reason);
    return 0;
}
