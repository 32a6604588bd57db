// The brush exchange file reader against a writer of the layout: each
// version's tips as written, and hostile files that yield only their good
// items.

#include "VLAbrReader.h"
#include "VLBrushFactoryImpl.h"
#include "IBrush.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/resource.h>

namespace {

// Appends big-endian numbers and raw bytes. Each call returns the writer, so a record reads as one
// chain in file order. U8 keeps the low byte only, which is what lets U16 pass its value unmasked.
class Writer
{
public:
    QByteArray bytes;
    Writer& U8(int v) { bytes.append(char(v)); return *this; }
    Writer& U16(int v) { return U8(v >> 8).U8(v); }
    Writer& U32(quint32 v) { return U16(int(v >> 16)).U16(int(v & 0xFFFF)); }
    Writer& Raw(const QByteArray& b) { bytes.append(b); return *this; }
};

// A test tip: a gradient ramp with a hole, w x h.
QByteArray Levels(int w, int h, int seed)
{
    // Neighbours in a row differ by 37 modulo 256, so these rows never hold two equal bytes side
    // by side and PackRow stores them as literals only.
    QByteArray levels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            levels.append(char((x * 37 + y * 11 + seed) % 256));
    return levels;
}

QByteArray PackRow(const QByteArray& row)
{
    // Runs of equal bytes where they repeat, literals otherwise.
    QByteArray out;
    int i = 0;
    while (i < row.size()) {
        int run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            // A run of n is stored as 1 - n and the byte, so 30 equal bytes become -29 and one
            // byte. The cap of 128 stops at -127, as PackBits reserves -128.
            out.append(char(1 - run)).append(row[i]);
            i += run;
        } else {
            int n = 1;
            // A literal ends at the first byte equal to the one before it, which has then already
            // been taken: "abb" becomes the literal "ab" and the literal "b". That is longer than
            // need be but decodes to the same row.
            while (i + n < row.size() && n < 128 && row[i + n] != row[i + n - 1])
                ++n;
            out.append(char(n - 1)).append(row.mid(i, n));
            i += n;
        }
    }
    return out;
}

// The image record; packed: height row counts and PackBits rows.
QByteArray ImageRecord(int w, int h, const QByteArray& levels, bool packed, int depth = 8,
                       std::function<QByteArray(const QByteArray&)> pack = PackRow)
{
    Writer record;
    // Top, left, bottom, right. The origin is off zero so that a reader taking bottom and right
    // for the size would fail: a 40 x 6 image has the bounds 5, 7, 11, 47.
    record.U32(5).U32(7).U32(quint32(5 + h)).U32(quint32(7 + w)).U16(depth).U8(packed ? 1 : 0);
    // The levels go in as given, with no check against w x h; a test uses this to write an image
    // shorter than its bounds.
    if (!packed)
        return record.Raw(levels).bytes;
    QList<QByteArray> rows;
    for (int y = 0; y < h; ++y)
        rows << pack(levels.mid(y * w, w));
    // All row lengths come before the first row's data, so the rows are packed in advance.
    for (const QByteArray& row : rows)
        record.U16(row.size());
    for (const QByteArray& row : rows)
        record.Raw(row);
    return record.bytes;
}

QByteArray Record(int type, const QByteArray& body)
{
    return Writer().U16(type).U32(quint32(body.size())).Raw(body).bytes;
}

// The angle is signed in 16 bits: -20 is written as 0xFFEC and has to come back as -20.
QByteArray Computed(int spacing, int diameter, int roundness, int angle, int hardness)
{
    return Record(1, Writer().U32(0).U16(spacing).U16(diameter).U16(roundness).U16(angle & 0xFFFF).U16(hardness).bytes);
}

QByteArray Sampled(int version, int spacing, const QString& name, const QByteArray& image)
{
    Writer body;
    body.U32(0).U16(spacing);
    // Only version 2 records carry a name, in UTF-16 units with a length that counts the closing
    // zero: seven characters are written with length 8.
    if (version == 2) {
        body.U32(quint32(name.size() + 1));
        for (QChar c : name)
            body.U16(c.unicode());
        body.U16(0);
    }
    body.U8(1).U16(0).U16(0).U16(0).U16(0).Raw(image);
    return Record(2, body.bytes);
}

// The key must be four characters. The length is that of the body alone, and no padding is added
// after an odd one.
QByteArray Block(const char* key, const QByteArray& body)
{
    return Writer().Raw("8BIM").Raw(key).U32(quint32(body.size())).Raw(body).bytes;
}

QByteArray SampleItem(int subversion, const QByteArray& image)
{
    Writer item;
    // The gap between the id and the image depends on the subversion, so an item written for one
    // is misplaced when read as the other.
    item.U8(4).Raw("abcd").Raw(QByteArray(subversion == 1 ? 10 : 264, '\0')).Raw(image);
    QByteArray padded = Writer().U32(quint32(item.bytes.size())).Raw(item.bytes).bytes;
    // Items are padded to four bytes after the length field, but the length leaves the padding
    // out. A raw 5 x 3 image under subversion 1 makes 5 + 10 + 19 + 15 = 49 bytes, stored as
    // length 49 and followed by three zeros.
    while ((padded.size() - 4) % 4)
        padded.append('\0');
    return padded;
}

// The samples sit between two other blocks, so the reader has to pass over "desc" to find them.
// Its body is 7 bytes long, which puts the next block at the odd offset 23.
QByteArray Version6(int subversion, const QList<QByteArray>& items)
{
    QByteArray samples;
    for (const QByteArray& item : items)
        samples += item;
    return Writer().U16(6).U16(subversion).Raw(Block("desc", "0123456")).Raw(Block("samp", samples))
        .Raw(Block("patt", "pattern-bytes")).bytes;
}

QByteArray Levels(const QImage& coverage)
{
    // Reads the alpha channel, where the reader puts coverage, back into the byte order of the
    // generator above, so that tips compare directly with what was written.
    QByteArray levels;
    for (int y = 0; y < coverage.height(); ++y)
        for (int x = 0; x < coverage.width(); ++x)
            levels.append(char(qAlpha(coverage.pixel(x, y))));
    return levels;
}

struct Read
{
    bool ok = false;
    QList<VLAbrTip> tips;
    int skipped = 0;
    QString error;
};

// "set" is the base name from which tips without a name of their own are called "set 2" and so on.
Read ReadBytes(const QByteArray& bytes)
{
    Read read;
    read.ok = VLAbrReader::Read(bytes, QStringLiteral("set"), &read.tips, &read.skipped, &read.error);
    return read;
}

} // namespace

// Covers versions 1 and 2: a computed tip, an unknown record type to be skipped, and sampled tips
// both raw and packed.
TEST(VLAbrReader, OldVersionsGiveTheirTips)
{
    const QByteArray raw = Levels(9, 4, 1);
    const QByteArray v1 = Writer().U16(1).U16(3).Raw(Computed(30, 45, 80, -20, 60)).Raw(Record(9, "skip"))
                              .Raw(Sampled(1, 15, QString(), ImageRecord(9, 4, raw, false))).bytes;
    Read read = ReadBytes(v1);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    ASSERT_EQ(read.tips.size(), 2);
    EXPECT_EQ(read.skipped, 1);
    // A computed tip is told by its null coverage; its shape is in the numeric fields.
    EXPECT_TRUE(read.tips[0].coverage.isNull());
    EXPECT_EQ(read.tips[0].diameter, 45);
    EXPECT_EQ(read.tips[0].roundness, 80);
    EXPECT_EQ(read.tips[0].angle, -20);
    EXPECT_EQ(read.tips[0].hardness, 60);
    EXPECT_EQ(read.tips[0].spacing, 30);
    EXPECT_EQ(Levels(read.tips[1].coverage), raw);
    EXPECT_EQ(read.tips[1].spacing, 15);
    // The third record but the second tip read: the skipped record does not use up a number.
    EXPECT_EQ(read.tips[1].name, QStringLiteral("set 2"));

    QByteArray runs = Levels(40, 6, 3);
    // Puts a run into the first row, since the generator makes none and packed runs would
    // otherwise go untested.
    runs.replace(0, 30, QByteArray(30, char(255)));
    const QByteArray v2 = Writer().U16(2).U16(1)
                              .Raw(Sampled(2, 55, QStringLiteral("Grass \u00e9"), ImageRecord(40, 6, runs, true))).bytes;
    read = ReadBytes(v2);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.tips.size(), 1);
    EXPECT_EQ(read.tips[0].name, QStringLiteral("Grass \u00e9"));
    EXPECT_EQ(read.tips[0].spacing, 55);
    EXPECT_EQ(read.tips[0].coverage.size(), QSize(40, 6));
    EXPECT_EQ(Levels(read.tips[0].coverage), runs);
}

TEST(VLAbrReader, Version6ItemsOfBothSubversions)
{
    for (int subversion : {1, 2}) {
        SCOPED_TRACE(subversion);
        const QByteArray a = Levels(5, 3, 9), b = Levels(13, 7, 2);
        const QByteArray file = Version6(subversion, {SampleItem(subversion, ImageRecord(5, 3, a, false)),
                                                      SampleItem(subversion, ImageRecord(13, 7, b, true))});
        const Read read = ReadBytes(file);
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        ASSERT_EQ(read.tips.size(), 2);
        EXPECT_EQ(Levels(read.tips[0].coverage), a);
        EXPECT_EQ(Levels(read.tips[1].coverage), b);
        EXPECT_EQ(read.tips[1].name, QStringLiteral("set 2"));
        // These items hold no spacing, so 25 is what the reader fills in itself.
        EXPECT_EQ(read.tips[1].spacing, 25);
    }
}

TEST(VLAbrReader, HostileFilesGiveOnlyTheirGoodItems)
{
    const QByteArray good = Levels(6, 2, 4);
    const QByteArray goodItem = SampleItem(1, ImageRecord(6, 2, good, true));
    // The damaged item comes first, so the good one is found only if the reader steps over the bad
    // one by its stated length.
    auto withBad = [&](const QByteArray& badImage) {
        return Version6(1, {SampleItem(1, badImage), goodItem});
    };
    // The row lengths stay true to the packed data; only the unpacked rows are one byte short, or
    // one too long in the next helper.
    auto shortRow = [](const QByteArray& row) { return PackRow(row.left(row.size() - 1)); };
    auto longRow = [](const QByteArray& row) { return PackRow(row + "x"); };
    // In order: no width, a height of 40000 with no data, a depth of 16, rows too short, rows too
    // long, and bounds that ask for 40000 bytes where 16 follow.
    const QList<QByteArray> oneGoodOfTwo = {
        withBad(ImageRecord(0, 3, QByteArray(), false)),
        withBad(Writer().U32(0).U32(0).U32(40000).U32(3).U16(8).U8(0).bytes),
        withBad(ImageRecord(4, 4, Levels(4, 4, 0), false, 16)),
        withBad(ImageRecord(4, 4, Levels(4, 4, 0), true, 8, shortRow)),
        withBad(ImageRecord(4, 4, Levels(4, 4, 0), true, 8, longRow)),
        withBad(ImageRecord(200, 200, Levels(4, 4, 0), false)),
    };
    for (const QByteArray& file : oneGoodOfTwo) {
        const Read read = ReadBytes(file);
        // Damaged items do not fail the read; they are only counted as skipped.
        ASSERT_TRUE(read.ok);
        ASSERT_EQ(read.tips.size(), 1);
        EXPECT_EQ(read.skipped, 1);
        EXPECT_EQ(Levels(read.tips[0].coverage), good);
    }
    // A count past the end, a record length past the end, a version not read.
    EXPECT_TRUE(ReadBytes(Writer().U16(1).U16(500).Raw(Computed(1, 2, 3, 4, 5)).bytes).tips.size() == 1);
    // As a signed 32 bit number this length is -16, which a plain "not larger than what is left"
    // test would let through.
    EXPECT_TRUE(ReadBytes(Writer().U16(2).U16(1).U16(2).U32(0xFFFFFFF0).bytes).tips.isEmpty());
    // A version that is not read fails the whole file and must give a reason, unlike a damaged
    // item.
    const Read five = ReadBytes(Writer().U16(5).U16(1).bytes);
    EXPECT_FALSE(five.ok);
    EXPECT_FALSE(five.error.isEmpty());
    // Cut at every byte: never more than was written, never a crash.
    const QByteArray whole = Version6(2, {goodItem, SampleItem(2, ImageRecord(6, 2, good, false))});
    // Starts at length 0, so empty input is covered too, as are cuts inside every header and
    // length field.
    for (int length = 0; length < whole.size(); ++length)
        EXPECT_LE(ReadBytes(whole.left(length)).tips.size(), 2);
}

// A tip larger than the largest brush is scaled down while its rows are
// decoded, each pixel the mean of its block: an 8 MB file of one packed
// 23000 x 23000 tip does not take the 2 GB its full size would.
TEST(VLAbrReader, TipsLargerThanTheLargestBrushAreScaledDownWithinABudget)
{
    // 2600 x 5: halved to 1300 x 3, the last band one row high.
    const int w = 2600, h = 5;
    const QByteArray levels = Levels(w, h, 9);
    const Read small = ReadBytes(Version6(1, {SampleItem(1, ImageRecord(w, h, levels, false))}));
    ASSERT_EQ(small.tips.size(), 1);
    const QImage& halved = small.tips[0].coverage;
    ASSERT_EQ(halved.size(), QSize(1300, 3));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 1300; x += 97) {
            int sum = 0, n = 0;
            // Works out the expected mean on its own. Row 2 of the result has only source row 4 to
            // draw on, so n is 2 there instead of 4.
            for (int dy = 0; dy < 2 && 2 * y + dy < h; ++dy)
                for (int dx = 0; dx < 2; ++dx, ++n)
                    sum += quint8(levels[(2 * y + dy) * w + 2 * x + dx]);
            EXPECT_EQ(qAlpha(halved.pixel(x, y)), (sum + n / 2) / n) << x << "," << y;
        }
    }

    const int side = 23000;
    // 179 runs of 128 and one of 88 make 360 bytes per row, or about 8 MB for 23000 rows.
    const QByteArray row = PackRow(QByteArray(side, char(200)));
    Writer record;
    record.U32(0).U32(0).U32(side).U32(side).U16(8).U8(1);
    for (int y = 0; y < side; ++y)
        record.U16(row.size());
    for (int y = 0; y < side; ++y)
        record.Raw(row);
    const QByteArray file = Version6(1, {SampleItem(1, record.bytes)});
    // The peak resident size never falls, so it is taken after the file is built; the difference
    // then shows only what reading adds.
    rusage before{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &before), 0);
    const Read huge = ReadBytes(file);
    rusage after{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &after), 0);
    ASSERT_EQ(huge.tips.size(), 1);
    const QImage& tip = huge.tips[0].coverage;
    EXPECT_LE(std::max(tip.width(), tip.height()), 2500);
    EXPECT_EQ(tip.width(), tip.height());
    // Averaging equal levels leaves them at 200 whatever the scale, and the centre pixel shows
    // that decoding went on past the first rows.
    EXPECT_EQ(qAlpha(tip.pixel(tip.width() / 2, tip.height() / 2)), 200);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 500 * 1024) << "growth of the peak resident size in KiB";

    // Many large tips: those past the file's budget are skipped, with the
    // reason.
    QList<QByteArray> items;
    // Exactly at the 2500 limit, so nothing is scaled and each tip costs its full 6,250,000 pixels
    // of the budget. The even level keeps the packed file small.
    const QByteArray big = ImageRecord(2500, 2500, QByteArray(2500 * 2500, char(9)), true);
    for (int i = 0; i < 20; ++i)
        items << SampleItem(1, big);
    const Read many = ReadBytes(Version6(1, items));
    // Holds only while the budget is at most 20 such tips; raising the constant beyond that calls
    // for more items here.
    EXPECT_EQ(many.tips.size(), int(VLAbrReader::kMaximumDecodedPixels / (2500 * 2500)));
    EXPECT_EQ(many.skipped, 20 - many.tips.size());
}

TEST(VLAbrReader, FactoryImportMakesBrushes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Leaves.abr"));
    {
        // The inner scope closes the file, which flushes it to disk before the import opens it by
        // path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Writer().U16(1).U16(2).Raw(Computed(40, 30, 100, 0, 100))
                       .Raw(Sampled(1, 20, QString(), ImageRecord(8, 8, Levels(8, 8, 7), false))).bytes);
    }
    VLBrushFactoryImpl factory;
    QList<IBrush*> brushes;
    QString error;
    ASSERT_TRUE(factory.ImportAbr(path, brushes, &error)) << error.toStdString();
    ASSERT_EQ(brushes.size(), 2);
    // The computed tip's diameter becomes the brush size; for the sampled one below it is the 8
    // pixel side of the image.
    EXPECT_EQ(brushes[0]->GetSize(), 30);
    EXPECT_DOUBLE_EQ(brushes[0]->GetSpacing(), 40);
    // Unnamed tips take the base name of the file, without its extension, and their number.
    EXPECT_EQ(brushes[1]->GetName(), QStringLiteral("Leaves 2"));
    EXPECT_EQ(brushes[1]->GetSize(), 8);
    for (IBrush* brush : brushes)
        EXPECT_TRUE(factory.ReleaseBrush(brush));
    QList<IBrush*> none;
    QFile bad(dir.filePath(QStringLiteral("bad.abr")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The length is given because the data starts with a zero byte and would be empty as a C
    // string. It holds version 6, subversion 1 and no blocks, which must fail and leave the list
    // empty.
    bad.write("\x00\x06\x00\x01", 4);
    bad.close();
    EXPECT_FALSE(factory.ImportAbr(bad.fileName(), none, &error));
    EXPECT_TRUE(none.isEmpty());
}

// A file of many damaged items gives a message of the first few and the
// count, not one line for each.
TEST(VLAbrReader, FactoryImportNamesTheFirstSkippedItemsAndTheCount)
{
    QTemporaryDir dir;
    VLBrushFactoryImpl factory;
    struct Case
    {
        const char* what;
        bool good; // one tip reads
        QString start;
    };
    // The expected text differs in the first damaged brush: number 2 when a good tip stands before
    // it, number 1 when there is none.
    const Case cases[] = {
        {"read in part", true, QStringLiteral("300 of the file's brushes could not be read (brush 2: the image has depth 16; ")},
        {"nothing read", false, QStringLiteral("No tip could be read (brush 1: the image has depth 16; ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Writer file;
        // The count in the header must match the records written below: one good and 300 damaged,
        // or the 300 alone.
        file.U16(1).U16(c.good ? 301 : 300);
        if (c.good)
            file.Raw(Sampled(1, 20, QString(), ImageRecord(8, 8, Levels(8, 8, 7), false)));
        // Eight bytes are just what 2 x 2 pixels of 16 bits take, so the depth is the only thing
        // to object to and the message can be foretold.
        for (int i = 0; i < 300; ++i)
            file.Raw(Sampled(1, 20, QString(), ImageRecord(2, 2, QByteArray(8, char(1)), false, 16)));
        const QString path = dir.filePath(QStringLiteral("many.abr"));
        // Both cases write to the same path; opening with WriteOnly empties the file left by the
        // first.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.bytes);
        out.close();
        QList<IBrush*> brushes;
        QString error;
        // An import that reads at least one tip succeeds and still fills in the error text, so
        // success does not mean the text is empty.
        EXPECT_EQ(factory.ImportAbr(path, brushes, &error), c.good);
        EXPECT_EQ(brushes.size(), c.good ? 1 : 0);
        EXPECT_TRUE(error.startsWith(c.start)) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("; and 295 more)."))) << error.toStdString();
        // Five items named and 295 counted add up to the 300 skipped.
        EXPECT_EQ(error.count(QStringLiteral("depth 16")), 5);
        for (IBrush* brush : brushes)
            factory.ReleaseBrush(brush);
    }
}

// A real file for a manual run: VL_ABR_FILE names it, its tips go to
// VL_ABR_OUT (or the temporary folder) as PNGs to look at.
TEST(VLAbrReader, RealFileFromTheEnvironment)
{
    const QString path = qEnvironmentVariable("VL_ABR_FILE");
    // Without the variable the test is skipped rather than failed, so ordinary runs need no sample
    // file.
    if (path.isEmpty())
        GTEST_SKIP() << "VL_ABR_FILE not set";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Read read = ReadBytes(file.readAll());
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    const QString out = qEnvironmentVariable("VL_ABR_OUT", QDir::tempPath());
    // Computed tips have no image to save but still use up an index, so the numbers in the file
    // names can have gaps.
    for (int i = 0; i < read.tips.size(); ++i)
        if (!read.tips[i].coverage.isNull())
            read.tips[i].coverage.save(QStringLiteral("%1/abr_tip_%2.png").arg(out).arg(i));
    std::printf("%d tips, %d skipped\n", int(read.tips.size()), read.skipped);
}
