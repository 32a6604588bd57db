/*
 * Writes and reads the parts of a history record that take more than one plain value or a
 * conversion: flags, colours, text paragraphs and gradients. The write and read functions form
 * pairs that must keep the same order and types, since the stream holds bare values. A failure
 * ends in false, and the target may then be partly filled. Reader and writer are not tested for
 * null, so callers must pass valid ones.
 */
#include "KestRecordFields.h"

#include "IReader.h"
#include "IWriter.h"

#include <GradientFillLayerData.h>
#include <TextParagraphParams.h>

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QList>
#include <QString>

namespace {

// Six values of four bytes, 24 in total; KestReadParagraphs refuses a paragraph of another length.
constexpr int ParagraphBytes = 6 * 4;
// The smallest stored stop: a double and an empty string's length.
constexpr int StopBytes = 8 + 4;

} // namespace

bool KestWriteFlag(IWriter* writer, bool flag)
{
    return writer->Write(int(flag ? 1 : 0));
}

bool KestReadFlag(IReader* reader, bool& flag)
{
    int value = 0;
    if (!reader->Read(value))
        return false;
    flag = value != 0;
    return true;
}

QString KestColorText(const QColor& color)
{
    // HexArgb puts alpha first, so half-transparent red (255, 0, 0, 128) becomes #80ff0000; the
    // plain name() would drop the alpha.
    return color.name(QColor::HexArgb);
}

bool KestWriteColor(IWriter* writer, const QColor& color)
{
    return writer->Write(KestColorText(color));
}

bool KestReadColor(IReader* reader, QColor& color)
{
    QString text;
    if (!reader->Read(text))
        return false;
    // Text that is no colour gives an invalid QColor and still answers true; false means the read
    // itself failed.
    color = QColor(text);
    return true;
}

bool KestWriteParagraphs(IWriter* writer, const QList<TextParagraphParams>& paragraphs)
{
    bool ok = writer->Write(int(paragraphs.size()));
    for (const TextParagraphParams& p : paragraphs) {
        // A paragraph becomes a byte array of its own, stored with its length, which is where the
        // 4 + 24 = 28 bytes per entry on the reading side come from.
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << p.alignment << p.leftIndent << p.rightIndent << p.firstLineLeftIndent << p.spaceBefore
               << p.spaceAfter;
        ok = ok && writer->Write(bytes);
    }
    return ok;
}

bool KestReadParagraphs(IReader* reader, QList<TextParagraphParams>& paragraphs)
{
    paragraphs.clear();
    int count = 0;
    if (!reader->ReadCount(count, 4 + ParagraphBytes))
        return false;
    for (int i = 0; i < count; ++i) {
        QByteArray bytes;
        if (!reader->Read(bytes) || bytes.size() != ParagraphBytes)
            return false;
        QDataStream stream(bytes);
        TextParagraphParams p;
        stream >> p.alignment >> p.leftIndent >> p.rightIndent >> p.firstLineLeftIndent >> p.spaceBefore >>
            p.spaceAfter;
        // Not part of the stored bytes, so it is set anew for each paragraph read.
        p.flag = true;
        paragraphs.append(p);
    }
    return true;
}

// The gradient is split into a line and a look part because a fill record stores a value of its
// own between the two.
bool KestWriteGradientLine(IWriter* writer, const GradientFillLayerData& gradient)
{
    bool ok = writer->Write(gradient.baseLine) && writer->Write(gradient.additionalValue) &&
              writer->Write(int(gradient.gradientStops.size()));
    for (auto it = gradient.gradientStops.cbegin(); ok && it != gradient.gradientStops.cend(); ++it)
        ok = writer->Write(it->first) && KestWriteColor(writer, it->second);
    return ok;
}

bool KestReadGradientLine(IReader* reader, GradientFillLayerData& gradient)
{
    gradient.gradientStops.clear();
    int count = 0;
    if (!reader->Read(gradient.baseLine) || !reader->Read(gradient.additionalValue) ||
        !reader->ReadCount(count, StopBytes))
        return false;
    for (int i = 0; i < count; ++i) {
        double position = 0.0;
        QColor color;
        if (!reader->Read(position) || !KestReadColor(reader, color))
            return false;
        gradient.gradientStops.append(qMakePair(position, color));
    }
    return true;
}

bool KestWriteGradientLook(IWriter* writer, const GradientFillLayerData& gradient)
{
    return writer->Write(gradient.gradientStyle) && writer->Write(gradient.gradientAngle) &&
           writer->Write(gradient.gradientScale) && writer->Write(int(gradient.gradientReverse ? 1 : 0)) &&
           writer->Write(int(gradient.gradientDrawOutside ? 1 : 0));
}

bool KestReadGradientLook(IReader* reader, GradientFillLayerData& gradient)
{
    int reverse = 0;
    int drawOutside = 0;
    if (!reader->Read(gradient.gradientStyle) || !reader->Read(gradient.gradientAngle) ||
        !reader->Read(gradient.gradientScale) || !reader->Read(reverse) || !reader->Read(drawOutside))
        return false;
    // The two flags go in after the reads succeeded; style, angle and scale are read in place.
    gradient.gradientReverse = reverse != 0;
    gradient.gradientDrawOutside = drawOutside != 0;
    return true;
}
