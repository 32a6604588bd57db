#pragma once

// Reads a CBOR document from outside into a QCborValue without trusting
// what it claims: a first walk reads every string chunk by chunk, each
// chunk's size checked against the bytes left before anything is
// allocated, with the nesting bounded; only then does Qt's decoder build
// the value. QCborValue::fromCbor alone allocates a string's claimed length
// up front, so a few crafted bytes could ask for gigabytes.

#include <QByteArray>
#include <QCborValue>
#include <QString>

class QCborStreamReader;

namespace VLCborSafeReader {

constexpr int kMaximumDepth = 64;

// The one top-level item of bytes (tags kept as QCborTag values). False,
// with a reason, for anything malformed, cut short or nested too deep;
// bytes after the item count as malformed.
bool Read(const QByteArray& bytes, QCborValue* value, QString* error);

// The walk of Read alone: true when bytes hold one well-formed item whose
// every size fits them, so Qt's decoders and stream reader may then read any
// part of it without allocating more than the input holds.
bool Check(const QByteArray& bytes, QString* error);

// Walks past the item at the reader with the checks of Read; depth is the
// item's nesting in its document (bounded as in Read). Once it answers true,
// Qt's decoder may read the item from its bytes.
bool SkipItem(QCborStreamReader& reader, qint64 total, int depth = 0);

// A byte or text string item at the reader, chunk by chunk; total is the
// size of the whole input.
bool ReadString(QCborStreamReader& reader, qint64 total, QByteArray* bytes);

} // namespace VLCborSafeReader
