// The undo temporary files: every value type back as it was written, the
// byte layout of the fixed forms, the open and close rules, exclusive
// creation, and refusal of damaged files.
#include "KestReaderWriter.h"

#include "HistoryTestSupport.h"

#include <GuideItem.h>
#include <KTPathElement.h>

#include <QBrush>
#include <QDataStream>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QLineF>
#include <QMatrix4x4>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTransform>

#include <lz4.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

// GoogleTest builds a new fixture for every test, so each one works in a temporary directory of
// its own and can use the same default file name without meeting files of another test.
class ReaderWriterTest : public ::testing::Test
{
protected:
    QString Name(const QString& leaf = QStringLiteral("~velxtmp.test")) const { return m_dir.filePath(leaf); }

    QByteArray FileBytes(const QString& name) const
    {
        // A file that cannot be opened gives an empty array, the same result as an empty file.
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A file holding `bytes`, opened for reading through a reader.
    std::unique_ptr<KestReaderWriter> ReaderOver(const QByteArray& bytes)
    {
        // The bytes go in through the raw overload, which adds no length or type, so the file is
        // exactly what the test composed. The reader owns its file and deletes it when destroyed,
        // so the caller must keep the pointer while reading.
        auto io = std::make_unique<KestReaderWriter>();
        // The counter gives each file a name of its own. EXPECT is used because ASSERT cannot
        // return from a function that has a result.
        EXPECT_TRUE(io->Open(Name(QStringLiteral("~velxtmp.raw%1").arg(m_counter++))));
        EXPECT_EQ(io->Write(bytes.constData(), bytes.size()), bytes.size());
        EXPECT_TRUE(io->Close());
        // The second Open turns the same object to reading.
        EXPECT_TRUE(io->Open(QString()));
        return io;
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/rw-XXXXXX")};
    int m_counter = 0;
};

// QDataStream writes big-endian by default, four bytes for each value, so Ints({7}) is 00 00 00
// 07.
QByteArray Ints(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (qint32 value : values)
        stream << value;
    return bytes;
}

// Builds equal elements on every call, so a test can use one call for the input and another for
// the expected value. The first element has both flags set, the second is made without them.
QList<KTPathElement> Elements()
{
    KTPathElement a(QPointF(1.5, 2.5), QPointF(0, 1), QPointF(3, 4), KTPathElement::CurveStartElement, true);
    a.SetActive(true);
    KTPathElement b(QPointF(-7, 8.25), KTPathElement::LineToElement);
    return {a, b};
}

} // namespace

TEST_F(ReaderWriterTest, EveryValueTypeReadsBackAsWritten)
{
    QImage qimage(3, 2, QImage::Format_ARGB32);
    qimage.fill(0x80102030);
    // One pixel differs from the fill and has four different channel values, so swapped channels
    // or a lost position would show.
    qimage.setPixel(2, 1, 0xFFABCDEF);
    QPainterPath painterPath;
    painterPath.moveTo(1, 2);
    painterPath.cubicTo(3, 4, 5, 6, 7, 8);
    // Not Qt's default fill rule, so a reader that dropped it would be noticed.
    painterPath.setFillRule(Qt::WindingFill);
    // The second subpath has no elements, which checks that an empty list inside a path keeps its
    // place.
    const KTPath path{{Elements(), 2}, {{}, 0}};
    // Holds a zero and a negative byte, so the raw form cannot depend on a terminator.
    const char raw[] = {1, 2, 3, 0, -1};
    QLinearGradient gradient(0, 0, 10, 10);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    const QBrush brush(gradient);
    QFont font(QStringLiteral("Sans"), 17);
    font.setBold(true);
    QMatrix4x4 matrix;
    matrix.rotate(30, 0, 0, 1);
    const GuideItem guide(QPen(), QColor(10, 20, 30), QLineF(0, 5, 100, 5), Qt::Horizontal);
    const VLImageRGBA32 tiled = PatternImage(300, 140, 7);
    const VLImageRGBA32 flat = PatternImage(33, 9, 8, false);

    // The values carry no type tags (an int is just its four bytes), so the reads below must
    // follow the order of the writes exactly. A value that took too many or too few bytes would
    // spoil those after it.
    KestReaderWriter io;
    ASSERT_TRUE(io.Open(Name()));
    EXPECT_TRUE(io.Write(qimage));
    EXPECT_TRUE(io.Write(-123456));
    // Larger than 2147483647, so it does not fit a signed int.
    EXPECT_TRUE(io.Write(4000000000u));
    // Has no exact binary form, so the equality check below needs all the bits of the double back.
    EXPECT_TRUE(io.Write(-0.1));
    EXPECT_TRUE(io.Write(Elements()));
    EXPECT_TRUE(io.Write(path));
    EXPECT_TRUE(io.Write(painterPath));
    EXPECT_TRUE(io.Write(QPoint(-3, 9)));
    EXPECT_TRUE(io.Write(QPointF(0.25, -8.5)));
    // The raw overload returns the number of bytes, not a bool.
    EXPECT_EQ(io.Write(raw, 5), 5);
    EXPECT_TRUE(io.Write(QRect(1, 2, 30, 40)));
    EXPECT_TRUE(io.Write(QSize(640, 480)));
    EXPECT_TRUE(io.Write(QStringLiteral("Ebene \u00e4\u4e00")));
    EXPECT_TRUE(io.Write(QTransform(1, 2, 3, 4, 5, 6)));
    EXPECT_TRUE(io.Write(tiled));
    EXPECT_TRUE(io.Write(brush));
    EXPECT_TRUE(io.Write(matrix));
    EXPECT_TRUE(io.Write(font));
    // The length is given because of the zero inside: 5 + 1 + 6 = 12 bytes. Without it the array
    // would end after "bytes".
    EXPECT_TRUE(io.Write(QByteArray("bytes\0inside", 12)));
    EXPECT_TRUE(io.Write(guide));
    EXPECT_TRUE(io.Write(QLineF(1, 2, 3, 4)));
    EXPECT_TRUE(io.Write(flat));
    EXPECT_TRUE(io.Write(QByteArray()));
    ASSERT_TRUE(io.Close());

    ASSERT_TRUE(io.Open(QString()));
    QImage qimageBack;
    int intBack = 0;
    unsigned int uintBack = 0;
    double doubleBack = 0;
    QList<KTPathElement> elementsBack;
    KTPath pathBack;
    QPainterPath painterPathBack;
    QPoint pointBack;
    QPointF pointFBack;
    char rawBack[5] = {};
    QRect rectBack;
    QSize sizeBack;
    QString stringBack;
    QTransform transformBack;
    VLImageRGBA32 tiledBack, flatBack;
    QBrush brushBack;
    QMatrix4x4 matrixBack;
    QFont fontBack;
    // Starts with content, so the read has to replace it. The check at the end asks for isNull,
    // which an array that is merely empty would not pass.
    QByteArray bytesBack, nullBack("x");
    GuideItem guideBack;
    QLineF lineBack;
    EXPECT_TRUE(io.Read(qimageBack));
    EXPECT_TRUE(io.Read(intBack));
    EXPECT_TRUE(io.Read(uintBack));
    EXPECT_TRUE(io.Read(doubleBack));
    EXPECT_TRUE(io.Read(elementsBack));
    EXPECT_TRUE(io.Read(pathBack));
    EXPECT_TRUE(io.Read(painterPathBack));
    EXPECT_TRUE(io.Read(pointBack));
    EXPECT_TRUE(io.Read(pointFBack));
    EXPECT_EQ(io.Read(rawBack, 5), 5);
    EXPECT_TRUE(io.Read(rectBack));
    EXPECT_TRUE(io.Read(sizeBack));
    EXPECT_TRUE(io.Read(stringBack));
    EXPECT_TRUE(io.Read(transformBack));
    EXPECT_TRUE(io.Read(tiledBack));
    EXPECT_TRUE(io.Read(brushBack));
    EXPECT_TRUE(io.Read(matrixBack));
    EXPECT_TRUE(io.Read(fontBack));
    EXPECT_TRUE(io.Read(bytesBack));
    EXPECT_TRUE(io.Read(guideBack));
    EXPECT_TRUE(io.Read(lineBack));
    EXPECT_TRUE(io.Read(flatBack));
    EXPECT_TRUE(io.Read(nullBack));

    EXPECT_EQ(qimageBack, qimage);
    EXPECT_EQ(qimageBack.format(), QImage::Format_ARGB32);
    EXPECT_EQ(intBack, -123456);
    EXPECT_EQ(uintBack, 4000000000u);
    EXPECT_EQ(doubleBack, -0.1);
    ASSERT_EQ(elementsBack.size(), 2);
    EXPECT_EQ(elementsBack, Elements());
    // The flags are checked on their own, so the result does not depend on what the comparison of
    // elements covers.
    EXPECT_TRUE(elementsBack[0].IsActive());
    EXPECT_TRUE(elementsBack[0].GetBrokenFlag());
    EXPECT_EQ(pathBack, path);
    EXPECT_EQ(painterPathBack, painterPath);
    EXPECT_EQ(painterPathBack.fillRule(), Qt::WindingFill);
    EXPECT_EQ(pointBack, QPoint(-3, 9));
    EXPECT_EQ(pointFBack, QPointF(0.25, -8.5));
    EXPECT_EQ(QByteArray(rawBack, 5), QByteArray(raw, 5));
    EXPECT_EQ(rectBack, QRect(1, 2, 30, 40));
    EXPECT_EQ(sizeBack, QSize(640, 480));
    EXPECT_EQ(stringBack, QStringLiteral("Ebene \u00e4\u4e00"));
    EXPECT_EQ(transformBack, QTransform(1, 2, 3, 4, 5, 6));
    // The storage form is checked apart from the pixels, here and for the flat image.
    EXPECT_TRUE(tiledBack.IsTiled());
    EXPECT_EQ(tiledBack, tiled);
    EXPECT_EQ(brushBack, brush);
    EXPECT_EQ(matrixBack, matrix);
    EXPECT_EQ(fontBack, font);
    EXPECT_EQ(bytesBack, QByteArray("bytes\0inside", 12));
    EXPECT_EQ(guideBack, guide);
    EXPECT_EQ(lineBack, QLineF(1, 2, 3, 4));
    EXPECT_FALSE(flatBack.IsTiled());
    EXPECT_EQ(flatBack, flat);
    EXPECT_TRUE(nullBack.isNull());
}

TEST_F(ReaderWriterTest, FixedFormsAreWrittenByteForByte)
{
    // A 200 x 130 tiled image has 2 x 2 slots; only slots 0 and 3 hold
    // storage and only they are written, each with its index.
    VLImageRGBA32 image(200, 130, true);
    image.SetPixel(5, 6, KTRGBA32i(0xFF112233u));
    // Tiles are 128 pixels wide and high, so (150, 129) falls in column 1, row 1, which is slot 1
    // * 2 + 1 = 3.
    image.SetPixel(150, 129, KTRGBA32i(0x80445566u));

    KestReaderWriter io;
    ASSERT_TRUE(io.Open(Name()));
    ASSERT_TRUE(io.Write(7));
    ASSERT_TRUE(io.Write(2.0));
    ASSERT_TRUE(io.Write(QImage()));
    ASSERT_TRUE(io.Write(VLImageRGBA32(300, 200, true)));
    ASSERT_TRUE(io.Write(VLImageRGBA32(0, 5, false)));
    ASSERT_TRUE(io.Write(image));
    ASSERT_TRUE(io.Close());

    const QByteArray bytes = FileBytes(io.GetFileName());
    QByteArray expected = Ints({7});
    // 2.0 as a big-endian IEEE 754 double: exponent bits 0x400 and an empty fraction.
    expected += QByteArray::fromHex("4000000000000000");
    expected += Ints({0, 0, 0, 0});          // null QImage: width, height, format, length
    expected += Ints({1, 300, 200, 0});      // tiled, no tile with storage
    expected += Ints({0, 0, 5});             // flat and empty: the header alone
    expected += Ints({1, 200, 130, 2, 0});   // two tiles, the first at slot 0
    // The fixed part is 76 bytes, and at least the size of the first block must follow before the
    // rest can be parsed.
    ASSERT_GE(bytes.size(), expected.size() + 4);
    EXPECT_EQ(bytes.left(expected.size()).toHex(), expected.toHex());

    // Each tile: its LZ4 block decompresses to the tile's 65,536 bytes.
    QDataStream stream(bytes.mid(expected.size()));
    // The compressed bytes are not compared directly, since another LZ4 release may pack the same
    // tile differently. Sizes and index are read here, the contents checked after decompression.
    qint32 size0 = 0;
    stream >> size0;
    QByteArray block0(size0, '\0');
    stream.readRawData(block0.data(), size0);
    qint32 index1 = 0, size1 = 0;
    stream >> index1 >> size1;
    QByteArray block1(size1, '\0');
    stream.readRawData(block1.data(), size1);
    EXPECT_EQ(stream.status(), QDataStream::Ok);
    // Nothing may be left over, which shows that slots 1 and 2 wrote nothing at all.
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(index1, 3);
    for (auto [block, tx, ty] : {std::make_tuple(block0, 0, 0), std::make_tuple(block1, 1, 1)}) {
        QByteArray tile(int(VLImageRGBA32::TileBytes), '\0');
        // Returns the decompressed length, or a negative number for a malformed block. A full tile
        // is required even at slot 3, where the image covers just 72 x 2 pixels.
        ASSERT_EQ(LZ4_decompress_safe(block.constData(), tile.data(), block.size(), tile.size()), tile.size());
        EXPECT_EQ(std::memcmp(tile.constData(), image.GetTile(tx, ty), tile.size()), 0);
    }
}

TEST_F(ReaderWriterTest, ImagesReadBackWithTheirPixelsAndTiles)
{
    // 300 pixels need 3 tiles each way, so there are 9 slots.
    VLImageRGBA32 filled(300, 300, true);
    filled.Fill(KTRGBA32i(0xFF00FF00u)); // every slot shares one tile
    VLImageRGBA32 sparse(1000, 600, true);
    // 1000 x 600 makes 8 x 5 slots, and this pixel lies in the very last one, index 39.
    sparse.SetPixel(999, 599, KTRGBA32i(0xFFFFFFFFu));
    VLImageRGBA32 empty(1000, 600, true);

    KestReaderWriter io;
    ASSERT_TRUE(io.Open(Name()));
    for (const VLImageRGBA32* image : {&filled, &sparse, &empty})
        ASSERT_TRUE(io.Write(*image));
    ASSERT_TRUE(io.Close());
    ASSERT_TRUE(io.Open(QString()));
    for (const VLImageRGBA32* image : {&filled, &sparse, &empty}) {
        VLImageRGBA32 back;
        ASSERT_TRUE(io.Read(back));
        EXPECT_EQ(back, *image);
        // Tiles are counted as well, because a blank tile with storage could hold the same pixels
        // as a slot without any.
        int tiles = 0;
        for (int ty = 0; ty < back.TilesDown(); ++ty)
            for (int tx = 0; tx < back.TilesAcross(); ++tx)
                tiles += back.HasTile(tx, ty) ? 1 : 0;
        EXPECT_EQ(tiles, image == &filled ? 9 : image == &sparse ? 1 : 0);
    }
}

TEST_F(ReaderWriterTest, OpenCloseAndMarkRules)
{
    // Must exist before the calls whose message it is to catch.
    LogCapture log;
    KestReaderWriter io;
    // Before the first Open the typed calls return false and the raw one returns -1.
    EXPECT_FALSE(io.Write(1));
    int value = 0;
    EXPECT_FALSE(io.Read(value));
    EXPECT_EQ(io.Write("ab", 2), -1);

    ASSERT_TRUE(io.Open(Name()));
    const QString file = io.GetFileName();
    EXPECT_TRUE(io.Write(5));
    EXPECT_TRUE(io.Write(6));
    ASSERT_TRUE(io.Close());
    EXPECT_FALSE(io.Write(7)) << "closed";

    // Every later Open reads the same file, whatever the name.
    ASSERT_TRUE(io.Open(Name(QStringLiteral("other"))));
    EXPECT_EQ(io.GetFileName(), file);
    // The refused Open must leave the reader as it was: the read after it still gets the first
    // value, 5.
    EXPECT_FALSE(io.Open(QString()));
    EXPECT_TRUE(log.Has(QStringLiteral("Open fail. File already opened only for read.")));
    ASSERT_TRUE(io.Read(value));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(io.Write(8)) << "nothing is written after a read";
    // Reading again from the start after a seek.
    ASSERT_TRUE(io.Seek(4));
    ASSERT_TRUE(io.Read(value));
    EXPECT_EQ(value, 6);
    EXPECT_FALSE(io.Read(value)) << "past the end";
    // Passes whether the seek itself fails or the read after it does; either way no value comes
    // back until the file is opened again.
    EXPECT_FALSE(io.Seek(0) && io.Read(value)) << "a failed read fails the rest until the next open";
    io.Close();
    ASSERT_TRUE(io.Open(QString()));
    EXPECT_TRUE(io.Read(value));
    EXPECT_EQ(FileBytes(file), Ints({5, 6})) << "the failed write added nothing";

    {
        // Destroying a writer that was not opened must leave the other writer's file in place.
        KestReaderWriter unopened;
    }
    EXPECT_TRUE(QFile::exists(file));
    {
        // Once opened, a writer takes its file with it when it is destroyed.
        KestReaderWriter doomed;
        ASSERT_TRUE(doomed.Open(Name(QStringLiteral("doomed"))));
    }
    EXPECT_FALSE(QFile::exists(Name(QStringLiteral("doomed"))));
}

TEST_F(ReaderWriterTest, FilesAreCreatedExclusivelyAndPrivately)
{
    // A file that stands at the name and a link planted at the next one are
    // left alone; the writer takes a free name.
    const QString name = Name();
    QFile existing(name);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    const QString victim = Name(QStringLiteral("victim"));
    QFile victimFile(victim);
    ASSERT_TRUE(victimFile.open(QIODevice::WriteOnly));
    victimFile.write("victim");
    victimFile.close();
    // The link points at the victim, so a create that followed links would write into that file.
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(name + "_1").constData()), 0);

    KestReaderWriter io;
    ASSERT_TRUE(io.Open(name));
    // The name and then "_1" are taken, so the second suffix is the first free one.
    EXPECT_EQ(io.GetFileName(), name + "_2");
    ASSERT_TRUE(io.Write(1));
    ASSERT_TRUE(io.Close());
    EXPECT_EQ(FileBytes(name), QByteArray("keep"));
    EXPECT_EQ(FileBytes(victim), QByteArray("victim"));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(io.GetFileName()).constData(), &info), 0);
    // The mask keeps the permission bits alone. 0600 lets the owner read and write and gives
    // nobody else access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Discard deletes the file; the next Open creates a new one.
    io.Discard();
    EXPECT_FALSE(QFile::exists(name + "_2"));
    // After Discard the object is back at its beginning: Open uses the new name and the file can
    // be written, whereas after a Close it would reopen the old file for reading.
    ASSERT_TRUE(io.Open(Name(QStringLiteral("fresh"))));
    EXPECT_TRUE(io.Write(2));
}

TEST_F(ReaderWriterTest, DamagedFilesAreRefusedWithoutReadingOutOfBounds)
{
    QByteArray tile(int(VLImageRGBA32::TileBytes), '\x5a');
    QByteArray block(LZ4_compressBound(tile.size()), '\0');
    // LZ4_compress_default returns the real length, and the buffer made for the worst case is cut
    // to it. The result is a valid block, so a case built from it fails for its one altered field.
    block.resize(LZ4_compress_default(tile.constData(), block.data(), tile.size(), block.size()));
    // Compresses to a valid block that yields just 1000 bytes, too few for a tile of 65,536 or for
    // a row of 1000 pixels, which needs 4000.
    QByteArray shortRaw(1000, '\x11');
    QByteArray shortBlock(LZ4_compressBound(shortRaw.size()), '\0');
    shortBlock.resize(LZ4_compress_default(shortRaw.constData(), shortBlock.data(), shortRaw.size(), shortBlock.size()));
    const int bound = LZ4_compressBound(tile.size());

    using Reader = std::function<bool(KestReaderWriter&)>;
    // The target starts with content in this and the next four readers, so a refused read must
    // also clear it and not leave old or half-read data behind.
    const Reader image = [](KestReaderWriter& io) {
        VLImageRGBA32 target(4, 4, true);
        const bool ok = io.Read(target);
        EXPECT_TRUE(target.IsNull());
        return ok;
    };
    const Reader qimage = [](KestReaderWriter& io) {
        QImage target(2, 2, QImage::Format_ARGB32);
        const bool ok = io.Read(target);
        EXPECT_TRUE(target.isNull());
        return ok;
    };
    const Reader painterPath = [](KestReaderWriter& io) {
        QPainterPath target;
        target.lineTo(5, 5);
        const bool ok = io.Read(target);
        EXPECT_TRUE(target.isEmpty());
        return ok;
    };
    const Reader elements = [](KestReaderWriter& io) {
        QList<KTPathElement> target = Elements();
        const bool ok = io.Read(target);
        EXPECT_TRUE(target.isEmpty());
        return ok;
    };
    const Reader bytes = [](KestReaderWriter& io) {
        QByteArray target("x");
        const bool ok = io.Read(target);
        EXPECT_TRUE(target.isEmpty());
        return ok;
    };

    // One damaged file: the label for the trace, its bytes, and the reader that must refuse them.
    struct Case
    {
        const char* what;
        QByteArray bytes;
        Reader read;
    };
    // A tiled image is kind, width, height and tile count, then index, size and block for each
    // tile. An image of 128 x 128 has one slot, so a count of 2 or an index of 1 is outside it.
    // 1280 x 1280 has 100 slots, so a count of 90 fits the table and has to be refused for the few
    // bytes left. A 2 x 2 ARGB32 QImage needs 16 bytes, so a length of 15 is wrong.
    const Case cases[] = {
        {"truncated header", Ints({1, 128}), image},
        {"unknown kind", Ints({2, 128, 128, 0}), image},
        {"negative side", Ints({1, -1, 128, 0}), image},
        {"impossible side", Ints({1, 1 << 30, 1 << 30, 0}), image},
        {"count past the slots", Ints({1, 128, 128, 2}) + Ints({0, 0, 0, 0, 0, 0}), image},
        {"count past the bytes", Ints({1, 1280, 1280, 90}) + Ints({0, 1}), image},
        {"index outside the table", Ints({1, 128, 128, 1, 1, block.size()}) + block, image},
        {"negative index", Ints({1, 128, 128, 1, -1, block.size()}) + block, image},
        {"negative block size", Ints({1, 128, 128, 1, 0, -5}) + block, image},
        {"zero block size", Ints({1, 128, 128, 1, 0, 0}) + block, image},
        {"block size past the bound", Ints({1, 128, 128, 1, 0, bound + 1}) + QByteArray(bound + 1, 'a'), image},
        {"block size past the bytes", Ints({1, 128, 128, 1, 0, block.size() + 10}) + block, image},
        {"block of too few bytes", Ints({1, 128, 128, 1, 0, shortBlock.size()}) + shortBlock, image},
        {"garbage block", Ints({1, 128, 128, 1, 0, 64}) + QByteArray(64, '\xff'), image},
        {"truncated block", Ints({1, 128, 128, 1, 0, block.size()}) + block.left(block.size() / 2), image},
        {"rows past the bytes", Ints({0, 100, 100000, 5}) + QByteArray(20, '\0'), image},
        {"row of too few bytes", Ints({0, 1000, 1, shortBlock.size()}) + shortBlock, image},
        {"QImage length not its size", Ints({2, 2, int(QImage::Format_ARGB32), 15}) + QByteArray(16, '\0'), qimage},
        {"QImage length past the bytes", Ints({2, 2, int(QImage::Format_ARGB32), 16}) + QByteArray(8, '\0'), qimage},
        {"QImage impossible format", Ints({2, 2, 999, 16}) + QByteArray(16, '\0'), qimage},
        {"QImage null with bytes", Ints({0, 0, 0, 4}) + QByteArray(4, '\0'), qimage},
        {"painter path count past the bytes", Ints({0x7fffffff, 0}), painterPath},
        {"painter path unknown element", Ints({1, 9}) + QByteArray(16, '\0') + Ints({0, 0}), painterPath},
        {"path elements past the bytes", Ints({0x7fffffff, 1, 2}), elements},
        {"byte array past the bytes", Ints({1000}) + QByteArray(10, 'a'), bytes},
    };
    // ReadCount takes the least number of bytes an item needs, here 8, and refuses a count that
    // the rest of the file cannot hold. The target must then be 0, not its old 7.
    const Reader count = [](KestReaderWriter& io) {
        int target = 7;
        const bool ok = io.ReadCount(target, 8);
        EXPECT_EQ(target, 0);
        return ok;
    };
    const Case more[] = {
        {"negative count", Ints({-1}) + QByteArray(64, '\0'), count},
        {"count past the bytes", Ints({9}) + QByteArray(64, '\0'), count},
    };
    for (const Case& c : more) {
        SCOPED_TRACE(c.what);
        auto io = ReaderOver(c.bytes);
        EXPECT_FALSE(c.read(*io));
    }
    {
        // The boundary itself is accepted: 8 items of 8 bytes use up the 64 bytes left, where 9
        // items would need 72.
        auto io = ReaderOver(Ints({8}) + QByteArray(64, '\0'));
        int fits = 0;
        EXPECT_TRUE(io->ReadCount(fits, 8));
        EXPECT_EQ(fits, 8);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new file for every case, so the failed state of one reader cannot carry over to the
        // next.
        auto io = ReaderOver(c.bytes);
        EXPECT_FALSE(c.read(*io));
        // Some cases leave enough bytes in the file for an int, so this read fails because the
        // earlier refusal is remembered, not because the data has run out.
        int after = 0;
        EXPECT_FALSE(io->Read(after)) << "a read after a refused value fails too";
    }
}
