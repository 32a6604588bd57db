/*
 * Decides whether the bytes of a downloaded package may be used, and hands back the unpacked
 * library entries when they may. Verify drives the work in a fixed order: overall size, directory
 * and entry sizes, checksum list, signature over that list, then the digest of each library entry.
 * CheckEntrySizes reads the ZIP structures itself, through ReadDirectory and UnpackedSize, because
 * QZipReader may unpack only after the claimed sizes are known to be true. Everything works on one
 * archive in memory, and the parallel steps share it read-only while writing to one slot per
 * index.
 */
#include "VLCrudolibPackage.h"

#include "VLParallel.h"

#include <QBuffer>
#include <QtGui/private/qzipreader_p.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <memory>

namespace VLCrudolibPackage {

namespace {

constexpr int kDigestLength = 64;
constexpr int kEd25519KeyLength = 32;
constexpr int kEd25519SignatureLength = 64;

// Reads a little-endian 16-bit value, so bytes 34 12 give 0x1234. There is no range check: the
// caller must know that at and at + 1 lie inside the array. The cast to uchar keeps bytes above
// 0x7f from being sign-extended.
quint16 U16(const QByteArray& bytes, qint64 at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + at;
    return quint16(p[0] | (p[1] << 8));
}

quint32 U32(const QByteArray& bytes, qint64 at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + at;
    // Each byte is widened before its shift: a top byte of 0x80 or more shifted by 24 as a plain
    // int would run into the sign bit.
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

bool IsHexDigest(const QByteArray& text)
{
    if (text.size() != kDigestLength)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// One central directory header, with the fields needed to find and count its data. The sizes are
// the archive's claims; unpacked holds what UnpackedSize really counted and stays -1 until then, a
// value no claimed size can equal.
struct DirectoryEntry
{
    QByteArray name;
    quint32 compressedSize = 0;
    quint32 size = 0;
    quint32 localOffset = 0;
    qint64 unpacked = -1;  // counted
};

// The directory as the ZIP reader finds it: the last end-of-directory
// record within the final 64 KiB, then its count of central headers read
// one after the other, stopping at the first that is cut short or wrong.
bool ReadDirectory(const QByteArray& archive, QVector<DirectoryEntry>* entries)
{
    constexpr qint64 kEndRecord = 22;
    constexpr qint64 kCentralHeader = 46;
    const qint64 size = archive.size();
    qint64 end = -1;
    // The end record is 22 bytes followed by a comment of at most 65535 bytes, so the search
    // starts at the last place the record fits and moves back one byte at a time. An archive
    // shorter than 22 bytes leaves the loop at once and fails.
    for (qint64 back = 0; back <= 65535; ++back) {
        const qint64 at = size - kEndRecord - back;
        if (at < 0)
            break;
        if (U32(archive, at) == 0x06054b50u) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return false;
    qint64 at = U32(archive, end + 16);
    const int count = U16(archive, end + 10);
    for (int i = 0; i < count; ++i) {
        // The range test comes first so that U32 and the field reads below stay inside the
        // archive. Leaving the loop early still returns true with fewer entries; CheckEntrySizes
        // notices by comparing the count with the reader's.
        if (at + kCentralHeader > size || U32(archive, at) != 0x02014b50u)
            break;
        DirectoryEntry entry;
        entry.compressedSize = U32(archive, at + 20);
        entry.size = U32(archive, at + 24);
        entry.localOffset = U32(archive, at + 42);
        const qint64 nameLength = U16(archive, at + 28);
        // Name, extra field and comment follow the fixed header. With a 10-byte name, 4 extra
        // bytes and no comment, the next header starts 46 + 14 = 60 bytes further on.
        const qint64 rest = nameLength + U16(archive, at + 30) + U16(archive, at + 32);
        if (at + kCentralHeader + rest > size)
            break;
        entry.name = archive.mid(int(at + kCentralHeader), int(nameLength));
        entries->append(entry);
        at += kCentralHeader + rest;
    }
    return true;
}

// The bytes an entry unpacks to, stopping as soon as they pass the bound:
// -1 when they pass it or the data is damaged.
qint64 UnpackedSize(const QByteArray& archive, const DirectoryEntry& entry, qint64 bound)
{
    constexpr qint64 kLocalHeader = 30;
    const qint64 local = entry.localOffset;
    if (local + kLocalHeader > archive.size())
        return -1;
    // The name and extra lengths are taken from the local header, since its extra field may differ
    // in length from the one in the central directory.
    const qint64 data = local + kLocalHeader + U16(archive, local + 26) + U16(archive, local + 28);
    const int method = U16(archive, local + 8);
    // The reader takes room for the whole claimed data before it reads:
    // the data must lie within the archive.
    if (data > archive.size() || qint64(entry.compressedSize) > archive.size() - data)
        return -1;
    const qint64 available = entry.compressedSize;
    // Stored data is its own output, so its length is the count and nothing needs to be read.
    if (method == 0)
        return available <= bound ? available : -1;
    if (method != 8)
        return -1;  // a method the reader cannot unpack
    z_stream stream{};
    // Negative window bits select raw deflate, the form ZIP uses, without a zlib header or
    // checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return -1;
    // Created only once inflateInit2 has succeeded, so every return below releases the stream's
    // memory.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, &inflateEnd);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(archive.constData() + data));
    stream.avail_in = uInt(available);
    unsigned char chunk[16384];
    qint64 produced = 0;
    for (;;) {
        // The same chunk is overwritten on each pass, because only the count matters. Memory use
        // stays constant, and at most one chunk beyond the bound is produced before the loop gives
        // up.
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        const int result = inflate(&stream, Z_NO_FLUSH);
        produced += qint64(sizeof(chunk) - stream.avail_out);
        if (produced > bound)
            return -1;
        if (result == Z_STREAM_END)
            return produced;
        // The output chunk is renewed on every pass, so Z_BUF_ERROR with no input left means the
        // data ended without an end mark. The count so far is returned for the caller to compare
        // with the claimed size.
        if (result != Z_OK)
            return result == Z_BUF_ERROR && stream.avail_in == 0 ? produced : -1;
    }
}

} // namespace

QString ChecksumListName()
{
    return QStringLiteral("files.sha256sum");
}

QString SignatureName()
{
    return QStringLiteral("files.sha256sum.sig");
}

bool ParseChecksums(const QByteArray& text, QHash<QString, QByteArray>* digests)
{
    // Cleared first, so entries of an earlier list never mix with this one. After a false return
    // the hash may hold the lines read before the bad one.
    digests->clear();
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == '\n' && (i == 0 || text.at(i - 1) != '\r'))
            return false;
    }
    const QList<QByteArray> lines = text.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // The first pair of blanks splits the line, so a path may itself contain blanks. The empty
        // piece after a final line end has no pair and is skipped.
        const int blanks = line.indexOf("  ");
        if (blanks < 0)
            continue;
        const QByteArray digest = line.left(blanks);
        if (!IsHexDigest(digest))
            return false;
        digests->insert(QString::fromUtf8(line.mid(blanks + 2)), digest);
    }
    return !digests->isEmpty();
}

QByteArray Sha256Hex(const QByteArray& data)
{
    // libcrypto's digest uses the processor's SHA extensions where Qt's own
    // portable one does not.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_sha256(), nullptr) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

bool VerifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    if (publicKey.size() != kEd25519KeyLength || signature.size() != kEd25519SignatureLength)
        return false;
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument is null because Ed25519 does its own hashing; for the same reason the
    // message goes to EVP_DigestVerify in one call instead of in parts.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size())) == 1;
}

bool IsSafeEntryPath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : path) {
        // Only printable ASCII passes. The colon is refused because on Windows it can introduce a
        // drive, as in "C:".
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return false;
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        // "a//b", "a/../b" and "a/" all fail here, the last through its empty final part, so a
        // folder's closing slash must be removed before the call.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

bool CheckEntrySizes(const QByteArray& archive, const QZipReader& reader, qint64 limit, QString* reason)
{
    QVector<DirectoryEntry> entries;
    const QVector<QZipReader::FileInfo> infos = reader.fileInfoList();
    // The two lists are compared by index below, so they must have equal length first.
    if (!ReadDirectory(archive, &entries) || entries.size() != infos.size()) {
        *reason = QStringLiteral("Unable to open ZIP reader.");
        return false;
    }
    // The reader makes room for the claimed size before it unpacks and grows
    // it without bound when the data goes on: every entry must unpack to
    // exactly what it claims, counted as it comes, and the claims together
    // stay within the limit.
    qint64 total = 0;
    for (int i = 0; i < entries.size(); ++i) {
        QString name = QString::fromLatin1(entries.at(i).name);
        // QZipReader reports a folder without its closing slash, while the raw name keeps it;
        // "lib/" becomes "lib" before the comparison.
        if (infos.at(i).isDir && name.endsWith(QLatin1Char('/')))
            name.chop(1);
        if (!IsSafeEntryPath(name) || name != infos.at(i).filePath) {
            *reason = QStringLiteral("Extract phase: Unsafe entry path - %1").arg(name);
            return false;
        }
        // Summed in 64 bits and tested after each addition, before anything is unpacked. With a
        // limit of 256 MiB, two entries claiming 150 MiB each fail at the second.
        total += entries.at(i).size;
        if (total > limit) {
            *reason = QStringLiteral("Extract phase: The size of %1 is damaged or too large").arg(name);
            return false;
        }
    }
    // The entries are counted side by side on the pool, the calling thread
    // among them (a check run inside a pool task may find no other thread).
    DirectoryEntry* const counted = entries.data(); // detached here, once
    VLParallelFor(entries.size(), [&archive, counted](int i) {
        DirectoryEntry& entry = counted[i];
        entry.unpacked = UnpackedSize(archive, entry, entry.size);
    });
    // Checked in archive order after all counting is done, so the entry named in the reason does
    // not depend on thread timing.
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).unpacked != qint64(entries.at(i).size)) {
            *reason = QStringLiteral("Extract phase: The size of %1 is damaged or too large").arg(infos.at(i).filePath);
            return false;
        }
    }
    return true;
}

bool Verify(const QByteArray& archive, const QString& libraryName, const QByteArray& publicKey, Verified* out,
            QString* reason)
{
    // Emptied at the start and filled only after the last check, so a failed call leaves no files
    // behind.
    out->files.clear();
    if (archive.size() > MaxBytes) {
        *reason = QStringLiteral("Data is too large.");
        return false;
    }
    QByteArray bytes = archive;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QZipReader reader(&buffer);
    if (!reader.exists()) {
        *reason = QStringLiteral("Unable to open ZIP reader.");
        return false;
    }
    const QVector<QZipReader::FileInfo> infos = reader.fileInfoList();
    if (infos.isEmpty()) {
        *reason = QStringLiteral("ZIP file list is empty.");
        return false;
    }
    // Must stay ahead of the first fileData call below, which unpacks an entry in one piece.
    if (!CheckEntrySizes(archive, reader, MaxBytes, reason))
        return false;

    // Gives the path as the archive spells it, since fileData is asked with that spelling. The
    // whole path is compared, so a list inside a folder is not found; of several matches the first
    // wins.
    const auto find = [&infos](const QString& name) {
        for (const QZipReader::FileInfo& info : infos) {
            if (info.isFile && info.filePath.compare(name, Qt::CaseInsensitive) == 0)
                return info.filePath;
        }
        return QString();
    };
    const QString listPath = find(ChecksumListName());
    const QString signaturePath = find(SignatureName());
    const QByteArray list = listPath.isEmpty() ? QByteArray() : reader.fileData(listPath);
    QHash<QString, QByteArray> digests;
    if (listPath.isEmpty() || !ParseChecksums(list, &digests)) {
        *reason = QStringLiteral("Extract phase: Library hash is missed or malformed");
        return false;
    }
    // The signature covers the raw bytes of the list, the same bytes the digests were parsed from.
    // The digests are not used until this has passed.
    if (signaturePath.isEmpty() || !VerifySignature(list, reader.fileData(signaturePath), publicKey)) {
        *reason = QStringLiteral("Extract phase: The signature of the library hash is missed or invalid");
        return false;
    }
    // One library entry and the outcome of its digest check, filled in by the pool task that owns
    // its index.
    struct Job
    {
        Entry entry;
        bool matches = false;
    };
    QVector<Job> jobs;
    for (const QZipReader::FileInfo& info : infos) {
        if (info.filePath.contains(libraryName) && !info.isSymLink && !info.isDir)
            jobs.append(Job{Entry{info.filePath, QByteArray()}, false});
    }
    // Unpacked and hashed side by side on the pool, the calling thread among
    // them, each with a reader of its own over the same bytes.
    Job* const checked = jobs.data(); // detached here, once
    VLParallelFor(jobs.size(), [&archive, &digests, checked](int i) {
        Job& job = checked[i];
        QByteArray bytes = archive;
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        // A reader moves the position of its device, so tasks cannot share one.
        QZipReader own(&device);
        job.entry.data = own.fileData(job.entry.path);
        // The listed digest may be in either case and is lowered to match Sha256Hex; the path
        // lookup is case-sensitive.
        job.matches = Sha256Hex(job.entry.data) == digests.value(job.entry.path).toLower();
    });
    QVector<Entry> files;
    // A single mismatch rejects the whole package, and the first one in archive order is reported.
    for (const Job& job : qAsConst(jobs)) {
        if (!job.matches) {
            *reason = QStringLiteral("Extract phase: The hash of %0 does not match the specified").arg(job.entry.path);
            return false;
        }
        files.append(job.entry);
    }
    out->files = files;
    return true;
}

} // namespace VLCrudolibPackage
