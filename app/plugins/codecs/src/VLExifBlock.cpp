#include "VLExifBlock.h"

#include <VLEXIFElement.h>

#include <QMap>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace VLExifBlock {

namespace {

enum Format : quint16 { Ascii = 2, Short = 3, Long = 4, Rational = 5, Undefined = 7, SignedRational = 10 };
enum Directory { Main, Exif };

struct Field
{
    int type;      // the element's type number
    quint16 tag;   // the EXIF tag
    Directory directory;
    Format format;
    bool dateOnly; // a date the reader may have taken from the file's times
};

// In tag order within each directory, as TIFF wants the entries.
const Field kFields[] = {
    {8, 0x010E, Main, Ascii, false},            // ImageDescription
    {9, 0x010F, Main, Ascii, false},            // Make
    {10, 0x0110, Main, Ascii, false},           // Model
    {22, 0x0132, Main, Ascii, true},            // DateTime
    {23, 0x013B, Main, Ascii, false},           // Artist
    {37, 0x8298, Main, Ascii, false},           // Copyright
    {38, 0x829A, Exif, Rational, false},        // ExposureTime
    {39, 0x829D, Exif, Rational, false},        // FNumber
    {42, 0x8822, Exif, Short, false},           // ExposureProgram
    {44, 0x8827, Exif, Short, false},           // ISOSpeedRatings
    {47, 0x9003, Exif, Ascii, true},            // DateTimeOriginal
    {48, 0x9004, Exif, Ascii, true},            // DateTimeDigitized
    {51, 0x9201, Exif, SignedRational, false},  // ShutterSpeedValue
    {52, 0x9202, Exif, Rational, false},        // ApertureValue
    {53, 0x9203, Exif, SignedRational, false},  // BrightnessValue
    {54, 0x9204, Exif, SignedRational, false},  // ExposureBiasValue
    {55, 0x9205, Exif, Rational, false},        // MaxApertureValue
    {56, 0x9206, Exif, Rational, false},        // SubjectDistance
    {57, 0x9207, Exif, Short, false},           // MeteringMode
    {58, 0x9208, Exif, Short, false},           // LightSource
    {59, 0x9209, Exif, Short, false},           // Flash
    {60, 0x920A, Exif, Rational, false},        // FocalLength
    {63, 0x9290, Exif, Ascii, true},            // SubSecTime
    {64, 0x9291, Exif, Ascii, true},            // SubSecTimeOriginal
    {65, 0x9292, Exif, Ascii, true},            // SubSecTimeDigitized
    {76, 0xA215, Exif, Rational, false},        // ExposureIndex
    {77, 0xA217, Exif, Short, false},           // SensingMethod
};

constexpr quint16 kExifPointerTag = 0x8769;
constexpr quint16 kExifVersionTag = 0x9000;
// An APP1 segment holds at most 65,533 bytes; texts are cut well below.
constexpr int kLongestText = 2000;

struct Entry
{
    quint16 tag = 0;
    Format format = Undefined;
    quint32 count = 0;
    QByteArray data; // the value's bytes, little-endian
};

void Put16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void Put32(QByteArray& out, quint32 v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((v >> shift) & 0xFF));
}

void Set32(QByteArray& out, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xFF);
}

// "1/250", "-1/3" or a decimal such as "2.8"; false for anything else, a
// zero denominator and values that do not fit the format.
bool ParseRational(const QString& text, bool isSigned, qint64* numerator, qint64* denominator)
{
    static const QRegularExpression fraction(QStringLiteral("^\\s*(-?\\d+)\\s*/\\s*(\\d+)\\s*$"));
    const qint64 high = isSigned ? std::numeric_limits<qint32>::max() : std::numeric_limits<quint32>::max();
    const qint64 low = isSigned ? std::numeric_limits<qint32>::min() : 0;
    const QRegularExpressionMatch match = fraction.match(text);
    if (match.hasMatch()) {
        bool okN = false, okD = false;
        const qint64 n = match.captured(1).toLongLong(&okN);
        const qint64 d = match.captured(2).toLongLong(&okD);
        if (!okN || !okD || d == 0 || n < low || n > high || d > high)
            return false;
        *numerator = n;
        *denominator = d;
        return true;
    }
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    const double scaled = std::round(value * 1000.0);
    if (scaled < double(low) || scaled > double(high))
        return false;
    *numerator = qint64(scaled);
    *denominator = 1000;
    return true;
}

bool MakeEntry(const Field& field, const QString& text, Entry* entry)
{
    entry->tag = field.tag;
    entry->format = field.format;
    switch (field.format) {
    case Ascii: {
        QByteArray bytes = text.trimmed().toUtf8().left(kLongestText);
        if (bytes.isEmpty() || bytes.contains('\0'))
            return false;
        bytes.append('\0');
        entry->count = quint32(bytes.size());
        entry->data = bytes;
        return true;
    }
    case Short: {
        // The library writes several values as "a, b"; the first stands.
        bool ok = false;
        const uint value = text.section(QLatin1Char(','), 0, 0).trimmed().toUInt(&ok);
        if (!ok || value > 0xFFFF)
            return false;
        entry->count = 1;
        Put16(entry->data, quint16(value));
        return true;
    }
    case Rational:
    case SignedRational: {
        qint64 n = 0, d = 1;
        if (!ParseRational(text, field.format == SignedRational, &n, &d))
            return false;
        entry->count = 1;
        Put32(entry->data, quint32(n));
        Put32(entry->data, quint32(d));
        return true;
    }
    default:
        return false;
    }
}

// One directory at offset `at` of the TIFF structure (entries in tag order),
// its values that do not fit an entry after it; returns the bytes.
QByteArray WriteDirectory(const std::vector<Entry>& entries, quint32 at)
{
    QByteArray out;
    Put16(out, quint16(entries.size()));
    const quint32 valuesAt = at + 2 + 12 * quint32(entries.size()) + 4;
    QByteArray values;
    for (const Entry& entry : entries) {
        Put16(out, entry.tag);
        Put16(out, entry.format);
        Put32(out, entry.count);
        if (entry.data.size() <= 4) {
            out.append(entry.data);
            out.append(QByteArray(4 - entry.data.size(), '\0'));
        } else {
            Put32(out, valuesAt + quint32(values.size()));
            values.append(entry.data);
            if (values.size() % 2)
                values.append('\0'); // offsets stay even
        }
    }
    Put32(out, 0); // no further directory
    return out + values;
}

} // namespace

QByteArray Encode(const QList<VLEXIFElement>& elements)
{
    QMap<int, QString> texts; // the first element of each type
    for (const VLEXIFElement& element : elements) {
        if (!texts.contains(element.GetType()) && element.GetValue().canConvert<QString>())
            texts.insert(element.GetType(), element.GetValue().toString());
    }
    std::vector<Entry> main;
    std::vector<Entry> exif;
    bool describes = false;
    for (const Field& field : kFields) {
        Entry entry;
        if (!texts.contains(field.type) || !MakeEntry(field, texts.value(field.type), &entry))
            continue;
        describes = describes || !field.dateOnly;
        (field.directory == Main ? main : exif).push_back(entry);
    }
    if (!describes)
        return QByteArray();

    if (!exif.empty()) {
        Entry version;
        version.tag = kExifVersionTag;
        version.format = Undefined;
        version.count = 4;
        version.data = QByteArrayLiteral("0230");
        // In its place by tag: the exposure entries come before it.
        const auto at = std::find_if(exif.begin(), exif.end(),
                                     [](const Entry& entry) { return entry.tag > kExifVersionTag; });
        exif.insert(at, version);
        Entry pointer;
        pointer.tag = kExifPointerTag;
        pointer.format = Long;
        pointer.count = 1;
        pointer.data = QByteArray(4, '\0'); // set below
        main.push_back(pointer); // the highest tag of the main directory
    }

    // The TIFF header, then the main directory at 8, then the EXIF one.
    QByteArray tiff("II", 2);
    Put16(tiff, 42);
    Put32(tiff, 8);
    QByteArray first = WriteDirectory(main, 8);
    if (!exif.empty()) {
        const quint32 exifAt = 8 + quint32(first.size());
        // The pointer is the last entry of the main directory.
        Set32(first, 2 + 12 * int(main.size() - 1) + 8, exifAt);
        tiff += first;
        tiff += WriteDirectory(exif, exifAt);
    } else {
        tiff += first;
    }
    return QByteArray("Exif\0\0", 6) + tiff;
}

} // namespace VLExifBlock
