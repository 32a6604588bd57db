/*
 * Turns the bytes of a brush file into a list of tips, either computed ones (numbers only) or
 * sampled ones with a coverage image. Read takes the version and hands the data to ReadOldVersion
 * or, block by block, to ReadSamples; both cut out one record at a time as a sub-cursor and pass
 * its image part to ReadImage. A record that fails is counted and logged by Skipped, and reading
 * goes on with the next one while the lengths still fit the data. One Budget runs through the
 * whole call, so the decoded pixels of all tips share a single limit.
 */
#include "VLAbrReader.h"

#include "VLBrushParams.h"

#include "VLDiagnostics.h"

#include <algorithm>
#include <cstring>

namespace {

// ReadImage shrinks to kLargestTipSide. Were it above the largest brush, decoded tips would have
// to be scaled a second time; were it below, they would lose detail for nothing.
static_assert(VLAbrReader::kLargestTipSide == VLBrushLimits::MaximumSize, "tips as large as the largest brush");

// A bounded big-endian cursor: every read checks the bytes left, a failed
// read leaves the cursor failed.
class Cursor
{
public:
    Cursor(const uchar* data, qint64 size) : m_data(data), m_size(size) {}
    // Zero once a read has failed, so loops that run while bytes are left also end on a failure.
    qint64 Left() const { return m_ok ? m_size - m_pos : 0; }
    qint64 Pos() const { return m_pos; }
    bool Ok() const { return m_ok; }
    bool Skip(qint64 n)
    {
        // Compares with the bytes left rather than adding n to the position, so a huge length
        // cannot overflow the sum.
        if (!m_ok || n < 0 || n > m_size - m_pos)
            return m_ok = false;
        m_pos += n;
        return true;
    }
    const uchar* Take(qint64 n)
    {
        // The address is taken before Skip moves the position, and is handed out only when all n
        // bytes are there.
        const uchar* at = m_data + m_pos;
        return Skip(n) ? at : nullptr;
    }
    // Puts the bytes together with the highest first: 01 02 gives 258. A failed read gives 0, so
    // callers may read several fields in a row and test Ok once at the end.
    quint32 U(int bytes)
    {
        const uchar* p = Take(bytes);
        quint32 v = 0;
        for (int i = 0; p && i < bytes; ++i)
            v = (v << 8) | p[i];
        return v;
    }
    quint8 U8() { return quint8(U(1)); }
    quint16 U16() { return quint16(U(2)); }
    qint16 S16() { return qint16(U16()); }
    quint32 U32() { return U(4); }
    qint32 S32() { return qint32(U32()); }
    // A sub-cursor of the next n bytes, this one moved past them.
    Cursor Sub(qint64 n)
    {
        // When the bytes are missing both cursors fail, this one and the one returned. Otherwise a
        // failure inside the sub-cursor leaves this one untouched, which is what lets the callers
        // go on after a bad record.
        const uchar* at = Take(n);
        return at ? Cursor(at, n) : Cursor(nullptr, 0).Failed();
    }
    Cursor Failed()
    {
        m_ok = false;
        return *this;
    }

private:
    const uchar* m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    bool m_ok = true;
};

// The pixels the tips of one file may decode to, as the patterns of a
// presets file may: a small packed file cannot claim gigabytes.
struct Budget
{
    // Counted in pixels after scaling down, not in the pixels the file claims.
    qint64 pixelsLeft = VLAbrReader::kMaximumDecodedPixels;
    // Which items were left out and why, for the user.
    QStringList* reasons = nullptr;
};

// The image record: bounds, depth, compression and the rows. Null, with a
// reason, when a check fails. A tip larger than the engine's largest brush
// is scaled down by a whole factor while its rows are decoded (each pixel
// the mean of its block), so nothing of its full size is ever allocated.
QImage ReadImage(Cursor& in, QString* why, Budget& budget)
{
    // The fields must be read in this order. They are widened to 64 bits so that the differences
    // below cannot overflow, even for bounds at both ends of the 32-bit range.
    const qint64 top = in.S32(), left = in.S32(), bottom = in.S32(), right = in.S32();
    const int depth = in.U16();
    const int compression = in.U8();
    if (!in.Ok()) {
        *why = QStringLiteral("the image record is cut short");
        return QImage();
    }
    const qint64 width = right - left, height = bottom - top;
    if (width < 1 || height < 1 || width > VLAbrReader::kMaximumSide || height > VLAbrReader::kMaximumSide) {
        *why = QStringLiteral("the image is %1 x %2 px").arg(width).arg(height);
        return QImage();
    }
    if (depth != 8) {
        *why = QStringLiteral("the image has depth %1").arg(depth);
        return QImage();
    }
    if (compression > 1) {
        *why = QStringLiteral("unknown compression %1").arg(compression);
        return QImage();
    }
    // Checked before allocating: raw rows must lie in the record, packed
    // rows need at least their counts.
    if ((compression == 0 && width * height > in.Left()) || (compression == 1 && height * 2 > in.Left())) {
        *why = QStringLiteral("the image lies beyond its record");
        return QImage();
    }
    // The smallest whole factor that brings the larger side within the limit; the output sides
    // round up so that a partial last block still gets a pixel. With a limit of 1000, an image of
    // 2500 x 1200 gets factor 3 and becomes 834 x 400.
    const qint64 factor = (std::max(width, height) + VLAbrReader::kLargestTipSide - 1) / VLAbrReader::kLargestTipSide;
    const qint64 outWidth = (width + factor - 1) / factor, outHeight = (height + factor - 1) / factor;
    if (outWidth * outHeight > budget.pixelsLeft) {
        *why = QStringLiteral("its %1 x %2 px pass what the file's tips may take in memory").arg(outWidth).arg(outHeight);
        return QImage();
    }
    QImage image(int(outWidth), int(outHeight), QImage::Format_ARGB32);
    if (image.isNull()) {
        *why = QStringLiteral("the image is too large");
        return QImage();
    }
    // Charged as soon as the image exists; an item whose rows then fail to decode does not give
    // its pixels back.
    budget.pixelsLeft -= outWidth * outHeight;
    if (factor > 1)
        VL_LOG(QStringLiteral("A brush tip of %1 x %2 px is scaled down to %3 x %4 px, the largest brush the engine paints.")
                   .arg(width).arg(height).arg(outWidth).arg(outHeight));
    // One running sum for each output pixel, gathered over up to factor rows and columns and set
    // to zero again once its block is written.
    std::vector<quint32> sums(static_cast<std::size_t>(outWidth), 0);
    std::vector<quint16> counts;
    if (compression == 1) {
        counts.resize(std::size_t(height));
        qint64 total = 0;
        for (quint16& count : counts)
            total += count = in.U16();
        // Tested after the counts themselves have been read, so the bytes left are those of the
        // rows alone. Once this holds, none of the Sub calls below can run out of data.
        if (total > in.Left()) {
            *why = QStringLiteral("the compressed rows lie beyond their record");
            return QImage();
        }
    }
    std::vector<uchar> row(static_cast<std::size_t>(width));
    for (int y = 0; y < int(height); ++y) {
        if (compression == 0) {
            // Take cannot return null here: the size check before the allocation made sure that
            // all raw rows lie in the record.
            std::memcpy(row.data(), in.Take(width), std::size_t(width));
        } else {
            Cursor packed = in.Sub(counts[std::size_t(y)]);
            qint64 x = 0;
            while (packed.Left() > 0) {
                // The signed control byte of a PackBits run: 0 to 127 copies the next n + 1 bytes,
                // -1 to -127 repeats the next byte 1 - n times, and -128 does nothing. So 02
                // copies three bytes and FE (-2) repeats one byte three times.
                const int n = qint8(packed.U8());
                if (n >= 0) {
                    const uchar* literal = packed.Take(n + 1);
                    // Tested before the copy, since the row buffer is exactly width bytes long.
                    if (!literal || x + n + 1 > width)
                        break;
                    std::memcpy(row.data() + x, literal, std::size_t(n + 1));
                    x += n + 1;
                } else if (n != -128) {
                    const qint64 repeat = 1 - n;
                    const quint8 byte = packed.U8();
                    if (!packed.Ok() || x + repeat > width)
                        break;
                    std::memset(row.data() + x, byte, std::size_t(repeat));
                    x += repeat;
                }
            }
            // A row passes when its cursor has not failed, its bytes are used up and the pixels
            // written come to the width.
            if (!packed.Ok() || packed.Left() != 0 || x != width) {
                *why = QStringLiteral("row %1 does not decode to the width").arg(y);
                return QImage();
            }
        }
        for (qint64 x = 0; x < width; ++x)
            sums[std::size_t(x / factor)] += row[std::size_t(x)];
        // An output row is written after each full block of rows, and after the last row even when
        // its block is not full.
        if ((y + 1) % factor != 0 && y + 1 != height)
            continue;
        // The rows really summed: with factor 3 and a height of 8 the last block ends at y = 7 and
        // holds 7 % 3 + 1 = 2 rows. Dividing by a full block there would make the edge too faint.
        const qint64 rows = y % factor + 1;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y / factor)));
        for (qint64 x = 0; x < outWidth; ++x) {
            const qint64 area = rows * std::min(factor, width - x * factor);
            // The mean, rounded to the nearest level by adding half the area first. It goes into
            // the alpha of a black pixel.
            out[x] = qRgba(0, 0, 0, int((sums[std::size_t(x)] + area / 2) / area));
            sums[std::size_t(x)] = 0;
        }
    }
    return image;
}

// The count and the log line are kept in any case; the reason goes to the caller only if a list
// was given.
void Skipped(int* skipped, Budget& budget, const QString& what, const QString& why)
{
    ++*skipped;
    if (budget.reasons)
        budget.reasons->append(QStringLiteral("%1: %2").arg(what, why));
    VL_LOG(QStringLiteral("A brush tip was skipped (%1): %2.").arg(what, why));
}

// Reads the counted records of versions 1 and 2. A length past the end stops the loop, as the
// start of the next record is then unknown; other failures cost just the one record.
void ReadOldVersion(Cursor& in, int version, QList<VLAbrTip>* tips, int* skipped, Budget& budget)
{
    const int count = in.U16();
    for (int i = 0; i < count && in.Ok() && in.Left() > 0; ++i) {
        const int type = in.U16();
        const quint32 length = in.U32();
        if (!in.Ok() || length > in.Left()) {
            Skipped(skipped, budget, QStringLiteral("brush %1").arg(i + 1), QStringLiteral("its length lies past the end"));
            return;
        }
        Cursor record = in.Sub(length);
        VLAbrTip tip;
        if (type == 1) {
            // Four bytes passed over; the tip's fields start after them, here and in the sampled
            // record below.
            record.U32();
            tip.spacing = record.U16();
            tip.diameter = record.U16();
            tip.roundness = record.U16();
            tip.angle = record.S16();
            tip.hardness = record.U16();
            // One test covers all the reads above, because the cursor stays failed after the first
            // short one.
            if (!record.Ok() || tip.diameter < 1) {
                Skipped(skipped, budget, QStringLiteral("brush %1").arg(i + 1), QStringLiteral("a computed tip cut short"));
                continue;
            }
            tips->append(tip);
        } else if (type == 2) {
            record.U32();
            tip.spacing = record.U16();
            if (version == 2) {
                const quint32 units = record.U32();
                // Widened before doubling, since twice a 32-bit count may not fit in 32 bits. It
                // also bounds the loop that builds the name.
                if (!record.Ok() || qint64(units) * 2 > record.Left()) {
                    Skipped(skipped, budget, QStringLiteral("brush %1").arg(i + 1), QStringLiteral("its name lies past the end"));
                    continue;
                }
                const uchar* p = record.Take(qint64(units) * 2);
                QString name;
                for (quint32 u = 0; u < units; ++u)
                    name.append(QChar(ushort((p[2 * u] << 8) | p[2 * u + 1])));
                // A closing null unit is not kept as part of the name.
                if (name.endsWith(QChar(0)))
                    name.chop(1);
                tip.name = name;
            }
            record.U8();
            record.Skip(8);
            QString why = QStringLiteral("the record is cut short");
            tip.coverage = record.Ok() ? ReadImage(record, &why, budget) : QImage();
            if (tip.coverage.isNull()) {
                Skipped(skipped, budget, QStringLiteral("brush %1").arg(i + 1), why);
                continue;
            }
            tips->append(tip);
        } else {
            Skipped(skipped, budget, QStringLiteral("brush %1").arg(i + 1), QStringLiteral("type %1 is not read").arg(type));
        }
    }
}

// Walks the items of one sample block. The block is passed by value, so moving through it leaves
// the caller's cursor alone.
void ReadSamples(Cursor block, int subversion, QList<VLAbrTip>* tips, int* skipped, Budget& budget)
{
    int item = 0;
    while (block.Ok() && block.Left() >= 4) {
        const quint32 length = block.U32();
        if (length > block.Left()) {
            Skipped(skipped, budget, QStringLiteral("brush %1").arg(item + 1), QStringLiteral("its length lies past the end"));
            return;
        }
        Cursor sample = block.Sub(length);
        // Items are padded to a multiple of four: length 10 is followed by 2 bytes, length 12 by
        // none. Padding missing after the last item is no failure, hence the minimum with the
        // bytes left.
        block.Skip(std::min<qint64>((4 - length % 4) % 4, block.Left()));
        const int idLength = sample.U8();
        sample.Skip(idLength);
        // The bytes between the item's id and its image record, whose number depends on the
        // sub-version.
        sample.Skip(subversion == 1 ? 10 : 264);
        VLAbrTip tip;
        QString why = QStringLiteral("the item is cut short");
        tip.coverage = sample.Ok() ? ReadImage(sample, &why, budget) : QImage();
        if (tip.coverage.isNull())
            Skipped(skipped, budget, QStringLiteral("brush %1").arg(item + 1), why);
        else
            tips->append(tip);
        // Counts skipped items too, so the number in a message is the item's place in the block.
        ++item;
    }
}

} // namespace

// Returns false only for a header it cannot read. True may still come with an empty list, so
// callers must look at the tips themselves; reasons may be null, the other pointers may not.
bool VLAbrReader::Read(const QByteArray& bytes, const QString& baseName, QList<VLAbrTip>* tips, int* skipped,
                       QString* error, QStringList* reasons)
{
    tips->clear();
    *skipped = 0;
    Cursor in(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    Budget budget;
    budget.reasons = reasons;
    const int version = in.U16();
    if (!in.Ok()) {
        *error = QStringLiteral("The file is too short.");
        return false;
    }
    if (version == 1 || version == 2) {
        ReadOldVersion(in, version, tips, skipped, budget);
    } else if (version == 6) {
        const int subversion = in.U16();
        if (!in.Ok() || (subversion != 1 && subversion != 2)) {
            *error = QStringLiteral("Sub-version %1 is not read.").arg(subversion);
            return false;
        }
        // Twelve bytes are a block's signature, key and length. Having them is what makes both
        // Take calls below non-null; a shorter rest ends the reading quietly.
        while (in.Ok() && in.Left() >= 12) {
            const uchar* signature = in.Take(4);
            const QByteArray key(reinterpret_cast<const char*>(in.Take(4)), 4);
            const quint32 length = in.U32();
            if (std::memcmp(signature, "8BIM", 4) != 0 || length > in.Left()) {
                // Counted and logged but not added to the reasons, so skipped can be larger than
                // the number of reasons. The tips read before this block stay.
                ++*skipped;
                VL_LOG(QStringLiteral("The brush file's blocks end in a damaged block."));
                break;
            }
            Cursor block = in.Sub(length);
            if (key == "samp")
                ReadSamples(block, subversion, tips, skipped, budget);
        }
    } else {
        *error = QStringLiteral("Version %1 is not read.").arg(version);
        return false;
    }
    // Fills in what the records did not give: version 6 items get a spacing of 25, and nameless
    // tips are numbered by their place among the tips read, not by their place in the file.
    for (int i = 0; i < tips->size(); ++i) {
        VLAbrTip& tip = (*tips)[i];
        if (version == 6)
            tip.spacing = 25;
        if (tip.name.isEmpty())
            tip.name = QStringLiteral("%1 %2").arg(baseName).arg(i + 1);
    }
    return true;
}
