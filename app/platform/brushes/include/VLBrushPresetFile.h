#pragma once

// The presets file of a brush tool: a CBOR document opening with the
// self-describe tag, a map {"magic": "VLBRUSHPRESETS", "version": 1,
// "tool": the file name, "brushes": [...]}. A brush is a map keyed by the
// stored-settings keys (present value under the key, default under its
// "_def" twin, second-tip role under "_db") and by our own keys for what
// those lack; a sampled tip's coverage is an 8-bit grey PNG under
// "tip_image". Keys this version does not use are kept with the brush and
// written back unchanged. docs/brushes.md lists the keys.
//
// Outside input: the file is refused over 64 MiB, a list over 10,000
// brushes and a tip PNG whose header claims a side over 2500 px are
// refused before decoding, and a brush whose values are unusable is
// skipped with a log line.

#include <QByteArray>
#include <QList>
#include <QString>

class QCborMap;
class QCborStreamWriter;
class VLBrushImpl;

class VLBrushPresetFile
{
public:
    static constexpr int kVersion = 1;
    static constexpr qint64 kMaximumFileSize = 64 * 1024 * 1024;
    static constexpr int kMaximumBrushes = 10000;
    static const char* const kMagic;

    struct Result
    {
        // New brushes the caller owns (adopt them into a factory).
        QList<VLBrushImpl*> brushes;
        // The file's version; 0 when the document did not decode.
        int version = 0;
        // Entries left out for unusable values.
        int skipped = 0;
    };

    static QByteArray Encode(const QString& tool, const QList<const VLBrushImpl*>& brushes);
    // False, with a reason, when the document does not decode as a presets
    // file; brushes that decode come back either way.
    static bool Decode(const QByteArray& bytes, Result* result, QString* error);

    // The file on disk. Read refuses an oversized file. A file of a newer
    // version is first copied beside as "<file>.v<N>" (once), so what this
    // version cannot keep is not lost. Write goes through a QSaveFile, so a
    // cut-short write leaves the old file whole.
    static bool Read(const QString& path, Result* result, QString* error);
    static bool Write(const QString& path, const QString& tool, const QList<const VLBrushImpl*>& brushes,
                      QString* error);

private:
    // One entry; null, with a reason, when a value is unusable.
    static VLBrushImpl* DecodeBrush(const QCborMap& entry, QString* why);
    static void EncodeBrush(const VLBrushImpl& brush, QCborStreamWriter& writer);
};
