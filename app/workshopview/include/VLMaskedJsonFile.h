#pragma once

// Files of "length + masked JSON": a signed 32-bit big-endian byte count N,
// then N bytes of UTF-8 JSON, each combined by exclusive or with one fixed
// mask byte. The crop bar keeps its user presets so
// ("user_crop_resolutions.dat"); the gradient presets use the same form.
//
// Decisions recorded here:
// - One mask constant and one reader and writer for every such file.
// - The reader trusts nothing the file announces: a length of 0 or less,
//   above kMaxBody (16 MiB) or beyond the bytes that follow loads nothing,
//   and nothing of that length is allocated before the bytes are there.
// - The writer goes through QSaveFile: the new contents go to a temporary
//   file renamed over the old one, so a crash or a failed write leaves the
//   old file byte-identical. A failed write changes nothing on disk.

#include <QByteArray>
#include <QString>

#include <functional>

class QJsonDocument;

namespace VLMaskedJsonFile {

constexpr quint8 kMaskByte = 0x5A;
constexpr qint64 kMaxBody = 16 * 1024 * 1024;

// Each byte combined with kMaskByte (the same call masks and unmasks).
QByteArray Masked(QByteArray bytes);

// The whole file as bytes (length field and masked body) for a document,
// written indented.
QByteArray Encode(const QJsonDocument& document);

// The document of a file's bytes. False (and *why set, when given) for a bad
// length, a short body or a body that is not JSON.
bool Decode(const QByteArray& fileBytes, QJsonDocument* document, QString* why = nullptr);

// Reads a file: false when it is missing, unreadable or damaged (see Decode);
// never reads more than kMaxBody + 4 bytes.
bool Read(const QString& path, QJsonDocument* document, QString* why = nullptr);

// Writes a file in place of the old one through a temporary file. False when
// the file could not be written; the old file is then untouched.
bool Write(const QString& path, const QJsonDocument& document);

// For tests: called after the new contents are written and before the
// rename; answering false abandons the write as a crash there would.
using CommitGate = std::function<bool()>;
void SetCommitGateForTesting(CommitGate gate);

} // namespace VLMaskedJsonFile
