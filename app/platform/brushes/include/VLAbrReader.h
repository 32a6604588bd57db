#pragma once

// Reads the tips of a brush exchange file (".abr", big-endian): the sampled
// tips of versions 1, 2 and 6 and the computed tips of versions 1 and 2.
// Version 6's descriptor, pattern and other blocks are skipped, other
// versions are refused. Every record is checked before use (sides 1 to
// 30000, each count and length within the bytes left, the image inside its
// record, each compressed row exactly the width); an item that fails a
// check is skipped and logged, the rest are read. Memory stays bounded
// whatever the file claims: tips come at most kLargestTipSide a side and
// all of them within kMaximumDecodedPixels.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

struct VLAbrTip
{
    // Sampled: the coverage (Format_ARGB32, black, alpha = coverage); null
    // for a computed tip.
    QImage coverage;
    // Computed: a round tip of these values.
    int diameter = 0;
    int roundness = 100;
    int angle = 0;
    int hardness = 100;
    int spacing = 25;
    QString name;
};

class VLAbrReader
{
public:
    static constexpr int kMaximumSide = 30000;
    // A tip larger than the engine's largest brush (VLBrushLimits::
    // MaximumSize) comes scaled down by a whole factor to at most this side.
    static constexpr int kLargestTipSide = 2500;
    // The pixels all tips of one file may decode to; a tip past it is
    // skipped with the reason.
    static constexpr qint64 kMaximumDecodedPixels = 16LL * 2500 * 2500;

    // The tips of the file's bytes; baseName names the unnamed ones
    // ("<base name> %1"). False, with a reason, for a version that is not
    // read or a header cut short; skipped counts the items left out, and
    // reasons (when given) says of each which brush of the file ("brush 3",
    // counted from 1) and why.
    static bool Read(const QByteArray& bytes, const QString& baseName, QList<VLAbrTip>* tips, int* skipped,
                     QString* error, QStringList* reasons = nullptr);
};
