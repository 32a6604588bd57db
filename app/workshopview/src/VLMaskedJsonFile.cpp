/*
 * Stores JSON documents as a four-byte big-endian length followed by the JSON text, with every
 * byte of the text XORed with one constant. Decode works on bytes in memory and Read on a file,
 * but both use the same length check and parser. Write builds the bytes with Encode and replaces
 * the target only on commit. Read and Decode return false on failure and, if the caller passed a
 * string, fill in the reason.
 */
#include "VLMaskedJsonFile.h"

#include "VLSettingsFileAccess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QtEndian>

namespace VLMaskedJsonFile {

namespace {

// One shared gate for the whole process, empty until SetCommitGateForTesting fills it. There is no
// locking around it.
VLMaskedJsonFile::CommitGate& Gate()
{
    static VLMaskedJsonFile::CommitGate gate;
    return gate;
}

void SetWhy(QString* why, const QString& text)
{
    if (why)
        *why = text;
}

// The announced body length, or -1 with the reason when it cannot be right
// for a file of `available` body bytes.
qint64 CheckedLength(const char header[4], qint64 available, QString* why)
{
    // The length is signed, so header bytes FF FF FF FF read as -1 and are refused by the first
    // test.
    const qint32 length = qFromBigEndian<qint32>(header);
    if (length <= 0) {
        SetWhy(why, QStringLiteral("The file announces no contents (length %1).").arg(length));
        return -1;
    }
    if (length > kMaxBody) {
        SetWhy(why, QStringLiteral("The file announces %1 bytes, more than a preset file may hold.").arg(length));
        return -1;
    }
    if (length > available) {
        SetWhy(why, QStringLiteral("The file is truncated: %1 bytes announced, %2 present.").arg(length).arg(available));
        return -1;
    }
    return length;
}

bool ParseBody(const QByteArray& masked, QJsonDocument* document, QString* why)
{
    // Parses into a local first, so the caller's document stays untouched when the text is
    // damaged.
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(Masked(masked), &error);
    if (error.error != QJsonParseError::NoError) {
        SetWhy(why, QStringLiteral("The file is damaged: %1 at byte %2.").arg(error.errorString()).arg(error.offset));
        return false;
    }
    *document = parsed;
    return true;
}

} // namespace

// XOR with the same byte undoes itself, so this one function both masks and unmasks. The argument
// is a copy that detaches on data(), which leaves the caller's bytes unchanged.
QByteArray Masked(QByteArray bytes)
{
    char* data = bytes.data();
    for (int i = 0, n = bytes.size(); i < n; ++i)
        data[i] = char(quint8(data[i]) ^ kMaskByte);
    return bytes;
}

QByteArray Encode(const QJsonDocument& document)
{
    const QByteArray body = Masked(document.toJson(QJsonDocument::Indented));
    QByteArray file(4, '\0');
    // The length counts the body without the header: a body of 300 bytes gets the header 00 00 01
    // 2C and makes a file of 304 bytes.
    qToBigEndian<qint32>(qint32(body.size()), file.data());
    file += body;
    return file;
}

bool Decode(const QByteArray& fileBytes, QJsonDocument* document, QString* why)
{
    if (fileBytes.size() < 4) {
        SetWhy(why, QStringLiteral("The file is too short to hold a length."));
        return false;
    }
    const qint64 length = CheckedLength(fileBytes.constData(), fileBytes.size() - 4, why);
    if (length < 0)
        return false;
    // Takes exactly the announced bytes; with 6 announced and 8 present, the last 2 are ignored.
    return ParseBody(fileBytes.mid(4, int(length)), document, why);
}

bool Read(const QString& path, QJsonDocument* document, QString* why)
{
    QFile file;
    QString reason;
    if (!VLSettingsFileAccess::OpenForReading(file, path, &reason)) {
        // An empty reason from OpenForReading is taken to mean that the file is missing.
        SetWhy(why, reason.isEmpty() ? QStringLiteral("The file does not exist.")
                                     : QStringLiteral("The file cannot be opened: %1.").arg(reason));
        return false;
    }
    char header[4];
    if (file.read(header, 4) != 4) {
        SetWhy(why, QStringLiteral("The file is too short to hold a length."));
        return false;
    }
    // The bytes on disk bound the length before anything is allocated.
    const qint64 length = CheckedLength(header, file.size() - 4, why);
    if (length < 0)
        return false;
    const QByteArray body = file.read(length);
    // The size was checked before, yet a read can still come up short, so the count is compared
    // again.
    if (body.size() != length) {
        SetWhy(why, QStringLiteral("The file is truncated: %1 bytes announced, %2 read.").arg(length).arg(body.size()));
        return false;
    }
    return ParseBody(body, document, why);
}

bool Write(const QString& path, const QJsonDocument& document)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Encode(document);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // The gate is asked when all bytes are written but not yet committed. If it answers false, the
    // new contents are dropped and an existing file at the path stays as it was.
    if (Gate() && !Gate()()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void SetCommitGateForTesting(CommitGate gate)
{
    Gate() = std::move(gate);
}

} // namespace VLMaskedJsonFile
