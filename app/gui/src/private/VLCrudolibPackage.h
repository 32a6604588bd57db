#pragma once

// The checks of a downloaded RAW library package before anything of it is
// installed: the bounded unpacking of every entry, the checksum list and its
// detached signature, and the entry paths that may be written. Outside bytes
// throughout; nothing here touches a file. Only QtCore, the ZIP reader of
// QtGui and libcrypto are used, so the fuzz target builds this file alone.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

class QZipReader;

namespace VLCrudolibPackage {

// No download and no package, summed over its unpacked entries, may be
// larger than this.
constexpr qint64 MaxBytes = qint64(256) * 1024 * 1024;

// The checksum list and its signature, as named in the archive (matched
// without regard to case).
QString ChecksumListName();
QString SignatureName();

// path -> digest text as listed (64 hexadecimal digits, either case).
// Lines end with CR LF; a line without two blanks is ignored and a later
// line for a path replaces an earlier one. False when the list is not of
// that form: a bare LF, a digest that is not 64 hexadecimal digits, or no
// useful line at all.
bool ParseChecksums(const QByteArray& text, QHash<QString, QByteArray>* digests);

// Lower-case hexadecimal SHA-256 of the bytes.
QByteArray Sha256Hex(const QByteArray& data);

// Whether the signature is a valid Ed25519 signature of the message under
// the raw 32-byte public key. An empty or malformed key verifies nothing.
bool VerifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

// A relative path with no empty, "." or ".." component and no back slash or
// control character: one that names a place inside the program folder.
bool IsSafeEntryPath(const QString& path);

// Walks the archive's directory as the ZIP reader does and unpacks each
// entry in a bounded stream, counting its bytes as they come: false (with
// the reason) when the directory is damaged or disagrees with the reader's,
// when an entry unpacks to more than its header claims, or when the entries
// together pass the limit. Only after this may the reader unpack an entry
// in one piece.
bool CheckEntrySizes(const QByteArray& archive, const QZipReader& reader, qint64 limit, QString* reason);

struct Entry
{
    QString path;
    QByteArray data;
};

struct Verified
{
    QVector<Entry> files;  // the library files to install, in archive order
};

// The whole verification of a package: sizes, the signed checksum list and
// the digest and path of every library file (the entries whose paths
// contain the library name; symbolic links are skipped). On failure the
// reason is one of the program's log lines.
bool Verify(const QByteArray& archive, const QString& libraryName, const QByteArray& publicKey, Verified* out,
            QString* reason);

} // namespace VLCrudolibPackage
