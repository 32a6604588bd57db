#pragma once

// The presets file of a brush tool: a CBOR document opening with the
// self-describe tag, a map {"magic": "VLBRUSHPRESETS", "version": 1,
// "tool": the file name, "brushes": [...]}. A brush is a map keyed by the
// stored-settings keys (present value under the key, default under its
// "_def" twin, second-tip role under "_db") and by our own keys for what
// those lack; a sampled tip's coverage is an 8-bit grey PNG under
// "tip_image", the dual brush's second tip a map of its own under
// "dual_tip". The texture pattern goes by the pattern file's name under
// "texture_uuid" (found again among the pattern files at load, whatever
// place it has taken) and, while the texture is on, by a copy of its image
// in the document's "patterns" list, used when the name is no pattern file
// any more. Keys this version does not use are kept with the brush and
// written back unchanged. docs/brushes.md lists the keys.
//
// Outside input: the file is refused over 64 MiB, a list over 10,000
// brushes and a tip PNG whose header claims a side over 2500 px are
// refused before decoding, a stored pattern claiming more than 8192 px a
// side or past the file's pattern budget is left out, a brush whose tips
// (by their PNG headers, second tips included) pass what is left of the
// file's tip budget, taken in file order, is skipped with a log line naming
// it, and a brush whose values are unusable is skipped with a log line (an
// unusable second tip is dropped, the brush kept).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QCborMap;
class QCborStreamWriter;
class VLBrushImpl;

class VLBrushPresetFile
{
public:
    static constexpr int kVersion = 1;
    static constexpr qint64 kMaximumFileSize = 64 * 1024 * 1024;
    static constexpr int kMaximumBrushes = 10000;
    // The decoded pixels of the stored patterns of one file.
    static constexpr qint64 kMaximumPatternPixels = 2LL * 8192 * 8192;
    // The pixels of the sampled tips of one file, second tips included:
    // what one brush exchange file may bring (16 tips of the largest side)
    // and room for four more. At 1.33 bytes a pixel held, about 170 MB.
    static constexpr qint64 kMaximumTipPixels = 20LL * 2500 * 2500;
    static const char* const kMagic;

    struct Result
    {
        // New brushes the caller owns (adopt them into a factory).
        QList<VLBrushImpl*> brushes;
        // The file's version; 0 when the document did not decode.
        int version = 0;
        // Entries left out for unusable values or past the tip budget.
        int skipped = 0;
        // Why, one line each, naming the brush where it has a name.
        QStringList reasons;
    };

    // The pixels the sampled tips of brush take in a file (its tip and the
    // second tips it writes), as reading counts them against
    // kMaximumTipPixels. Whatever adds brushes to a file keeps their total
    // within it, so a written file always reads back whole.
    static qint64 TipPixels(const VLBrushImpl& brush);

    // patternFiles: the texture pattern files in the editor's numbering (a
    // pattern index is a place in it).
    static QByteArray Encode(const QString& tool, const QList<const VLBrushImpl*>& brushes,
                             const QStringList& patternFiles = {});
    // False, with a reason, when the document does not decode as a presets
    // file; brushes that decode come back either way.
    static bool Decode(const QByteArray& bytes, Result* result, QString* error,
                       const QStringList& patternFiles = {});

    // The file on disk. Read refuses an oversized file. A file of a newer
    // version is first copied beside as "<file>.v<N>" (once), so what this
    // version cannot keep is not lost. Write goes through a QSaveFile, so a
    // cut-short write leaves the old file whole.
    static bool Read(const QString& path, Result* result, QString* error, const QStringList& patternFiles = {});
    static bool Write(const QString& path, const QString& tool, const QList<const VLBrushImpl*>& brushes,
                      QString* error, const QStringList& patternFiles = {});

private:
    class Patterns;
    // One entry; null, with a reason, when a value is unusable.
    static VLBrushImpl* DecodeBrush(const QCborMap& entry, Patterns& patterns, QString* why);
    // pattern, defaultPattern: the places of the present and default
    // texture's images in the document's pattern list, -1 for none.
    static void EncodeBrush(const VLBrushImpl& brush, QCborStreamWriter& writer, const QStringList& patternFiles,
                            int pattern, int defaultPattern);
};
