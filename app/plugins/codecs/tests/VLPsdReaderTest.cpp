// The PSD reader and its document building on files of the tests' own
// writer: layers in file order with names, offsets, blend modes, opacity,
// visibility, clipping and masks; depths; text and adjustment layers with
// the raw values they are handed; every status; hostile files; cancelling;
// many reads at once on a busy pool.

#include "VLCodecsTestSupport.h"
#include "VLPsdTestWriter.h"

#include "VLImagePSDReadProcessor.h"
#include "VLImagePSDReader.h"

#include <KTDocumentLayerLockerForRead.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>
#include <VLUID.h>

#include <QBrush>
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QMutex>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrentRun>

#include <cmath>

#include <sys/resource.h>

using namespace VLPsdTest;

namespace {

quint32 PsdPixel(const VLImage<KTRGBA32i, 128, 128>& image, int x, int y)
{
    // The result is packed as 0xAARRGGBB. x and y count from the corner of the image, not of the
    // canvas, so a layer's offset has to be left out by the caller.
    return image.GetPixel(x, y).value;
}

quint32 Gradient(int x, int y)
{
    // Products above 255 run into the next higher byte. At (23, 15) the parts are 460, 450 and 38,
    // which combine to 0xFFCDC226. That does no harm because file and expectation use the same
    // function, but the channels are separate only up to x = 12 and y = 8.
    return 0xFF000000u | quint32(x * 20) << 16 | quint32(y * 30) << 8 | quint32(x + y);
}

quint32 HalfTransparent(int x, int y)
{
    // With alpha at 128, a colour multiplied by alpha on the way would come back at about half its
    // value and be noticed.
    return 0x80000000u | quint32(200 - x) << 16 | quint32(y) << 8 | 7u;
}

// Every sample of every channel apart from its neighbours'.
quint32 Patchwork(int x, int y)
{
    // Alpha stays between 128 and 255. No pixel is fully transparent, so there is no place where a
    // lost colour could be excused.
    return quint32(128 + (x * 13 + y * 7) % 128) << 24 | quint32(x * 9 & 255) << 16 | quint32(y * 17 & 255) << 8 |
           quint32(x * y & 255);
}

// An adjustment that records the raw values it is handed.
class RecordingAdjustment : public VLAdjustment
{
public:
    explicit RecordingAdjustment(const QString& id) : m_id(id) {}
    QString GetPluginName() const override { return m_id; }
    QString GetPluginID() const override { return m_id; }
    QString GetName() const override { return m_id; }
    QString GetID() const override { return m_id; }
    // Declares that the adjustment can be used as a layer, the role in which the reader needs it
    // here.
    int GetFlags() const override { return MayBeLayer; }
    // Stores the blob without interpreting it and reports success. The tests compare the bytes
    // with what the file should lead to.
    bool SetValue(const QString& session, const QByteArray& value) override
    {
        // One lock covers both lists, so calls from several threads cannot interleave between the
        // two appends.
        QMutexLocker locker(&m_mutex);
        values.append(value);
        sessions.append(session);
        return true;
    }
    // Entry i here and entry i in sessions come from the same call.
    QList<QByteArray> values;
    QStringList sessions;

private:
    QString m_id;
    QMutex m_mutex;
};

class VLPsdReaderTest : public VLCodecsDocumentTest
{
protected:
    void SetUp() override
    {
        VLCodecsDocumentTest::SetUp();
        // Without a directory to write to, the tests would fail later with misleading statuses, so
        // SetUp stops them here.
        ASSERT_TRUE(m_dir.isValid());
    }
    // The file is written out and closed when the local QFile is destroyed on return, before the
    // caller opens the path. A second call with the same name replaces the contents.
    QString Save(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Reads a file as a document; the status in *status.
    KTDocumentInterface* Open(const QByteArray& bytes, int* status, const QString& name = QStringLiteral("f.psd"))
    {
        // The reader is gone when this function returns, but the document goes on being used by
        // the tests and must not depend on it.
        VLImagePSDReader reader;
        KTDocumentInterface* document = reader.ReadDocument(Save(name, bytes), false, nullptr);
        *status = reader.GetStatus();
        // Null whenever the read failed. The tests set their status to -1 beforehand, so a 0 is a
        // real result.
        return document;
    }
    // The flattened picture of a file; the status in *status.
    VLImage<KTRGBA32i, 128, 128> Flattened(const QByteArray& bytes, int* status)
    {
        // ReadImage goes through the whole composition, so masks, opacity and visibility show in
        // the pixels. Open is for looking at single layers.
        VLImagePSDReader reader;
        const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(Save(QStringLiteral("flat.psd"), bytes), false,
                                                                    nullptr);
        *status = reader.GetStatus();
        return image;
    }
    // Removes the directory and the saved files when the fixture is destroyed.
    QTemporaryDir m_dir;
};

quint32 Red(int, int)
{
    // Without regard to the position, so a pixel that differs from this after flattening was
    // changed by a mask or by the composition.
    return 0xFFFF0000u;
}

// A record of a section divider setting (1 open folder, 3 bounding divider).
PsdLayer GroupRecord(const QByteArray& name, int kind, bool visible = true)
{
    // Neither a rectangle nor channels are set: such a record carries structure, not pixels.
    PsdLayer layer;
    layer.name = name;
    layer.visible = visible;
    layer.blendKey = "pass";
    layer.blocks = Block("lsct", BE().U32(quint32(kind)).Bytes());
    return layer;
}

} // namespace

TEST_F(VLPsdReaderTest, LayersEnterInFileOrderWithTheirProperties)
{
    File file;
    file.width = 24;
    file.height = 16;
    // The last argument leaves out the alpha plane, so this layer must come back fully opaque.
    PsdLayer bottom = PixelLayer("Bottom", QRect(0, 0, 24, 16), PackBits, Gradient, false);
    PsdLayer middle = PixelLayer("Middle", QRect(3, 2, 6, 5), Zip, HalfTransparent);
    middle.blendKey = "mul ";
    middle.opacity = 128;
    middle.hasMask = true;
    middle.mask.rect = QRect(4, 3, 2, 2);
    middle.mask.defaultColor = 0;
    // Four samples row by row, so the one at (1, 1) of the mask is 0x40.
    middle.channels.append({-2, EncodeChannel(QByteArray("\x10\x20\x30\x40", 4), 2, 2, 8, Raw)});
    // Reaches over the left and the lower edge of the canvas, to x = -2 and y = 17. This is well
    // within one canvas size of the edges, so the rectangle must come back unchanged.
    PsdLayer top = PixelLayer("Top", QRect(-2, 10, 5, 8), ZipPredicted, Gradient);
    top.blendKey = "pass";
    top.visible = false;
    top.clipping = 1;
    top.blocks = Block("luni", BE().Unicode(QString::fromUtf8("Überschrift")).Bytes());
    top.hasMask = true; // an empty rectangle revealing all: a canvas-sized revealing mask
    top.mask.rect = QRect();
    top.mask.defaultColor = 255;
    // The file lists its layers from the bottom up, while the document counts from the top down.
    file.layers = {bottom, middle, top};

    int status = -1;
    KTDocumentInterface* document = nullptr;
    VLTest::LogCapture log;
    document = Open(Write(file), &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetDocumentSize(), QSize(24, 16));
    // Three layers from the file and the document's own cache layer at index 0.
    ASSERT_EQ(document->GetLayerCount(), 4u);
    // The file's topmost layer at index 1.
    EXPECT_EQ(document->GetLayerName(1), QString::fromUtf8("Überschrift"));
    EXPECT_EQ(document->GetLayerName(2), QStringLiteral("Middle"));
    EXPECT_EQ(document->GetLayerName(3), QStringLiteral("Bottom"));
    EXPECT_EQ(document->GetLayerRect(1), QRect(-2, 10, 5, 8));
    EXPECT_EQ(document->GetLayerRect(2), QRect(3, 2, 6, 5));
    EXPECT_EQ(document->GetLayerBlendMode(1), 0) << "pass-through becomes Normal";
    EXPECT_TRUE(log.Has(QStringLiteral("Missing unsupported layer blend mode [PASS_THROUGH] layer name [")));
    EXPECT_EQ(document->GetLayerBlendMode(2), 1);
    // Can be compared exactly because the expectation is the same division in the same type.
    EXPECT_EQ(document->GetLayerOpacity(2), 128 / 255.0);
    EXPECT_EQ(document->GetLayerOpacity(3), 1.0);
    EXPECT_FALSE(document->IsLayerVisible(1));
    EXPECT_TRUE(document->IsLayerVisible(2));
    EXPECT_TRUE(document->IsClippingMask(1));
    EXPECT_FALSE(document->IsClippingMask(2));
    {
        // The lock is held as long as the image reference is in use.
        KTDocumentLayerLockerForRead lock(document, 2);
        const VLImage<KTRGBA32i, 128, 128>& image = *document->GetLayerImage(2);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(PsdPixel(image, x, y), HalfTransparent(x, y)) << x << "," << y;
    }
    {
        KTDocumentLayerLockerForRead lock(document, 3);
        // The lower right corner, far from the start of the packed data. One row unpacked with a
        // wrong length would shift everything after it.
        EXPECT_EQ(PsdPixel(*document->GetLayerImage(3), 23, 15), Gradient(23, 15));
    }
    ASSERT_TRUE(document->HasLayerMask(2));
    EXPECT_EQ(document->GetMaskRect(2), QRect(4, 3, 2, 2));
    // A mask sample is stored as the alpha of a white pixel: 0x40 becomes 0x40FFFFFF.
    EXPECT_EQ(document->GetLayerMask(2)->GetPixel(1, 1).value, 0x40FFFFFFu);
    ASSERT_TRUE(document->HasLayerMask(1));
    // The empty rectangle in the file has turned into one of the canvas size.
    EXPECT_EQ(document->GetMaskRect(1), QRect(0, 0, 24, 16));
    EXPECT_EQ(document->GetLayerMask(1)->GetPixel(23, 15).value, 0xFFFFFFFFu);
}

TEST_F(VLPsdReaderTest, DepthsMissingPlanesEmptyLayersAndGroups)
{
    // One packed and one predicted method for the deeper samples. The file is made from 8-bit
    // pixels, and the reader must bring them back to exactly these values.
    for (int depth : {16, 32}) {
        File file;
        file.depth = depth;
        file.layers = {PixelLayer("deep", QRect(0, 0, 4, 4), depth == 16 ? PackBits : ZipPredicted, Gradient, true,
                                  depth)};
        int status = -1;
        KTDocumentInterface* document = Open(Write(file), &status);
        ASSERT_EQ(status, 0) << depth;
        KTDocumentLayerLockerForRead lock(document, 1);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(PsdPixel(*document->GetLayerImage(1), x, y), Gradient(x, y)) << depth;
    }
    // A record without its green plane is an opaque white rectangle; an
    // empty rectangle an empty layer; groups and dividers are left out and
    // their layers keep their place.
    File file;
    PsdLayer noGreen = PixelLayer("no green", QRect(1, 1, 2, 2), Raw, Gradient);
    // The planes are in the order red, green, blue, alpha, so index 1 is green.
    noGreen.channels.removeAt(1);
    PsdLayer divider = PixelLayer("</Layer group>", QRect(), Raw, Gradient, false);
    divider.blocks = Block("lsct", BE().U32(3).Bytes());
    PsdLayer empty = PixelLayer("empty", QRect(), Raw, Gradient);
    PsdLayer group = PixelLayer("Group", QRect(), Raw, Gradient, false);
    group.blocks = Block("lsct", BE().U32(1).Bytes());
    // From the bottom up: the divider marks the lower end of the group and the group's own record
    // the upper end, with the two layers in between.
    file.layers = {divider, noGreen, empty, group};
    VLTest::LogCapture log;
    int status = -1;
    KTDocumentInterface* document = Open(Write(file), &status);
    ASSERT_EQ(status, 0);
    // The cache layer and the two layers with content of their own; the divider and the group
    // record take no index.
    ASSERT_EQ(document->GetLayerCount(), 3u);
    EXPECT_EQ(document->GetLayerName(1), QStringLiteral("empty"));
    EXPECT_TRUE(document->GetLayerRect(1).isEmpty());
    EXPECT_EQ(document->GetLayerName(2), QStringLiteral("no green"));
    {
        KTDocumentLayerLockerForRead lock(document, 2);
        // The remaining planes hold a gradient, and none of it may show: the whole rectangle turns
        // white.
        EXPECT_EQ(PsdPixel(*document->GetLayerImage(2), 1, 1), 0xFFFFFFFFu);
    }
    EXPECT_TRUE(log.Has(QStringLiteral("Missing unsupported layer type [SECTION_DIVIDER] layer name [</Layer group>]")));
    EXPECT_TRUE(log.Has(QStringLiteral("Missing unsupported layer type [OPEN_FOLDER] layer name [Group]")));

    // Only groups: the cache layer alone. No records at all: the merged
    // image as the one layer.
    File groups;
    groups.layers = {group, divider};
    // A file of group records does have records, so the merged image is not used in place of
    // layers.
    EXPECT_EQ(Open(Write(groups), &status)->GetLayerCount(), 1u);
    EXPECT_EQ(status, 0);
    File none;
    EXPECT_EQ(Open(Write(none), &status)->GetLayerCount(), 2u);
    EXPECT_EQ(status, 0);
}

TEST_F(VLPsdReaderTest, StatusesOfRefusedAndDamagedFiles)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        // The reader reports 16 for a header it rejects or data that is damaged, and 32 for a
        // colour mode or a size it does not take. Each case fixes which of the two applies.
        int status;
    };
    File version2;
    version2.version = 2;
    File reserved;
    // The last of the six reserved bytes, so a check that stops early would miss it.
    reserved.reserved[5] = 1;
    File cmyk;
    cmyk.mode = 4;
    File grey;
    grey.mode = 1;
    File wide;
    // One more than the 30000 pixels the format allows per side.
    wide.width = 30001;
    File huge;
    huge.layers = {PixelLayer("huge", QRect(0, 0, 2, 2), Raw, Gradient)};
    QByteArray hugeBytes = Write(huge);
    // The record's right edge: 2 -> 0x7FFF0000.
    const int rect = hugeBytes.indexOf(QByteArray("\x00\x00\x00\x02\x00\x00\x00\x02", 8), 40);
    // A record stores its edges as top, left, bottom, right. The search finds bottom and right,
    // both 2, so the right edge starts four bytes further on. Both copies below overwrite just
    // that.
    QByteArray hugeRect = hugeBytes;
    hugeRect.replace(rect + 4, 4, QByteArray("\x7F\xFF\x00\x00", 4));
    QByteArray negativeRect = hugeBytes;
    // 0xFFFFFF00 is -256 as a signed number. The right edge then lies left of the left edge at 0,
    // and the width would be negative.
    negativeRect.replace(rect + 4, 4, QByteArray("\xFF\xFF\xFF\x00", 4));
    File cut;
    cut.layers = {PixelLayer("cut", QRect(0, 0, 8, 8), Zip, Gradient)};
    const QByteArray whole = Write(cut);
    QByteArray badZip = whole;
    // Looks for the compression code 2 and the first zlib byte 0x78. Eight bytes on is inside the
    // deflated data, past the code and the header.
    const int zipAt = badZip.indexOf(QByteArray("\x00\x02\x78", 3)) + 8;
    badZip[zipAt] = char(badZip[zipAt] ^ 0x55);
    // A second record whose signature is wrong: the section is damaged.
    File twoRecords;
    twoRecords.layers = {PixelLayer("a", QRect(0, 0, 2, 2), Raw, Gradient),
                         PixelLayer("b", QRect(0, 0, 2, 2), Raw, Gradient)};
    QByteArray badSignature = Write(twoRecords);
    // Needs two records: the first is read correctly, and the file must be refused all the same
    // instead of opening with one layer.
    badSignature[badSignature.indexOf("8BIMnorm", badSignature.indexOf("8BIMnorm") + 1)] = 'X';
    // Channel data that leaves part of the plane unwritten, or uses a
    // method the format does not have.
    const auto redChannel = [](const QByteArray& channel) {
        // Puts the given bytes in place of the red channel of an otherwise correct file. The layer
        // is 8 x 8 on a 4 x 4 canvas, which keeps coordinates up to 7, so the whole plane is
        // needed and a missing part cannot be clipped away.
        File file;
        file.layers = {PixelLayer("r", QRect(0, 0, 8, 8), Raw, Gradient)};
        file.layers[0].channels[0].data = channel;
        return Write(file);
    };
    BE shortRows;
    shortRows.U16(PackBits);
    // Each of the eight rows is two bytes long, a control byte 0 and one sample. That is a correct
    // row of one pixel where eight are needed, and the lengths agree with the data.
    for (int y = 0; y < 8; ++y)
        shortRows.U16(2);
    for (int y = 0; y < 8; ++y)
        shortRows.U8(0).U8(0x40);
    // A complete and valid stream, but of 32 bytes for a plane of 64.
    const QByteArray shortZip = BE().U16(Zip).Raw(Deflate(QByteArray(32, char(0x40)))).Bytes();
    // 64 bytes would be exactly one raw plane, so nothing but the compression code is wrong here.
    const QByteArray unknownMethod = BE().U16(4).Raw(QByteArray(64, char(0x40))).Bytes();
    // A channel length two too long: every later plane would be read two
    // bytes off (here still raw zeros), and the channel data runs past its
    // section.
    File small;
    small.layers = {PixelLayer("s", QRect(0, 0, 2, 2), Raw, [](int, int) { return 0u; }, false)};
    QByteArray longChannel = Write(small);
    // Finds the start of the channel table: id 0 with length 6, then id 1 with length 6. The
    // length is two bytes of code and four samples. Offset 5 is the lowest byte of the first
    // length, which grows from 6 to 8.
    const int table = longChannel.indexOf(QByteArray("\x00\x00\x00\x00\x00\x06\x00\x01\x00\x00\x00\x06", 12));
    longChannel[table + 5] = 8;

    for (const Case& c : {Case{"version 2", Write(version2), 16}, Case{"reserved", Write(reserved), 16},
                          Case{"CMYK", Write(cmyk), 32}, Case{"grey", Write(grey), 32},
                          Case{"width 30001", Write(wide), 32},
                          Case{"huge rectangle", hugeRect, 16}, Case{"negative rectangle", negativeRect, 16},
                          Case{"corrupt zip", badZip, 16}, Case{"record signature", badSignature, 16},
                          Case{"short PackBits rows", redChannel(shortRows.Bytes()), 16},
                          Case{"short zip stream", redChannel(shortZip), 16},
                          Case{"compression method 4", redChannel(unknownMethod), 16},
                          Case{"channel length past the section", longChannel, 16}}) {
        int status = -1;
        VLTest::LogCapture log;
        // A refused file gives no document at all, not one with the layers read so far.
        EXPECT_EQ(Open(c.bytes, &status), nullptr) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
    }
    int status = -1;
    VLImagePSDReader reader;
    EXPECT_EQ(reader.ReadDocument(m_dir.filePath(QStringLiteral("missing.psd")), false, nullptr), nullptr);
    // A file that cannot be opened has a status of its own, 2.
    EXPECT_EQ(reader.GetStatus(), 2);
    // A file cut anywhere ends in a status or in what it still holds; it
    // never hangs or reads past its bytes.
    for (int length = 0; length < whole.size(); length += 7) {
        VLTest::LogCapture log;
        // The document and a status of 0 have to go together for each length; a null document with
        // status 0, or a document with an error, is a failure.
        KTDocumentInterface* document = Open(whole.left(length), &status);
        EXPECT_EQ(document != nullptr, status == 0) << length;
    }
    // The size query reads only the header and leaves the status alone.
    QByteArray signature = Write(File());
    // Damages the first byte, so the size query has to refuse the file by its signature.
    signature[0] = 'X';
    EXPECT_FALSE(reader.GetImageSize(Save(QStringLiteral("sig.psd"), signature)).isValid());
    // Still the 2 from the missing file above: the size query failed, but it did not write its own
    // status.
    EXPECT_EQ(reader.GetStatus(), 2);
    // The size is reported although reading the same file ends in status 32. The limit on the size
    // belongs to the reading, not to the query.
    EXPECT_EQ(reader.GetImageSize(Save(QStringLiteral("wide.psd"), Write(wide))), QSize(30001, 4));
}

TEST_F(VLPsdReaderTest, MemoryCheckRefusesBeforeDecoding)
{
    File file;
    // 300 x 300 pixels at four bytes each are 360000 bytes for one image, a third of the mebibyte
    // that the provider below reports.
    file.width = 300;
    file.height = 300;
    file.layers = {PixelLayer("big", QRect(0, 0, 300, 300), PackBits, Gradient)};
    // The provider is shared by the whole process. It is set before the manager is made and stays
    // in place until that manager is gone.
    KTDocumentManager::SetMemoryInfoProvider(OneMebibyte);
    {
        // The inner block ends the life of this manager before the provider is taken back.
        TinyMemoryManager manager;
        int status = -1;
        EXPECT_EQ(Open(Write(file), &status), nullptr);
        EXPECT_EQ(status, 64);
    }
    // Left in place, the provider would make later tests run short of memory. The checks above are
    // EXPECT and not ASSERT, so this line is reached even if they fail.
    KTDocumentManager::SetMemoryInfoProvider(nullptr);
}

// Small hostile files: a 1 x 1 canvas with a 30000 x 30000 layer whose
// channels hold no data, and a layer far outside the canvas, open as empty
// layers without a plane of their size being made (the whole read stays far
// below the size of one such plane, 3.6 GB as an image).
TEST_F(VLPsdReaderTest, LayersThatHoldNoPixelsCostNothing)
{
    // The four channels are there and each holds just its two-byte compression code. The record
    // promises 30000 x 30000 pixels and delivers none.
    const auto emptyChannels = [](const QByteArray& name, const QRect& rect) {
        PsdLayer layer;
        layer.name = name;
        layer.rect = rect;
        for (int id : {-1, 0, 1, 2})
            layer.channels.append(VLPsdTest::Channel{id, BE().U16(Raw).Bytes()});
        return layer;
    };
    File file;
    file.width = 1;
    file.height = 1;
    file.layers = {emptyChannels("huge", QRect(0, 0, 30000, 30000)),
                   PixelLayer("far away", QRect(29000, 29000, 4, 4), PackBits, Gradient)};
    // Moves the finished layer to x = -29000 and y = 20000. Width and height stay 4, so the
    // encoded planes still match the rectangle; a 1 x 1 canvas keeps coordinates from -1 to 1, and
    // nothing of this layer.
    file.layers[1].rect = QRect(-30000 + 1000, 20000, 4, 4);
    const QByteArray bytes = Write(file);
    // Makes sure the file is as small as the case requires, so that memory used by the read cannot
    // be explained by its input.
    ASSERT_LT(bytes.size(), 400);
    // The peak of the process so far may come from other tests: what this
    // read adds to it is measured.
    rusage before{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &before), 0);
    int status = -1;
    KTDocumentInterface* document = Open(bytes, &status);
    rusage after{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &after), 0);
    ASSERT_EQ(status, 0);
    ASSERT_NE(document, nullptr);
    // Starts at 1 because index 0 is the cache layer, which has the size of the canvas.
    for (quint32 layer = 1; layer < document->GetLayerCount(); ++layer)
        EXPECT_TRUE(document->GetLayerRect(layer).isEmpty()) << document->GetLayerName(layer).toStdString();
    // Linux gives ru_maxrss in KiB, so the limit is 500 MiB. A single image of the huge layer
    // would take 30000 * 30000 * 4 bytes and exceed it several times.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 500 * 1024) << "growth of the peak resident size in KiB";
}

// What the parser finds wrong goes to the program's log, where a report
// is looked for, not to standard output.
TEST_F(VLPsdReaderTest, ParserMessagesGoToTheLog)
{
    File file;
    file.layers = {PixelLayer("odd", QRect(0, 0, 4, 4), Raw, Gradient)};
    // Replaces the green channel by one with an undefined code. The 16 zeros are a full raw plane,
    // so the code alone causes the message.
    file.layers[0].channels[1].data = BE().U16(7).Raw(QByteArray(16, '\0')).Bytes();
    VLTest::LogCapture log;
    int status = -1;
    // Neither the document nor the status is checked here; another test does that for such a file.
    Open(Write(file), &status);
    EXPECT_TRUE(log.Has(QStringLiteral("Unsupported compression type 7"))) << log.Lines().join('\n').toStdString();
}

// A layer reaching far beyond the canvas keeps its pixels over the canvas
// and one canvas width and height beyond each edge (as a layer partly off
// the canvas keeps them); beyond that nothing is allocated or decoded: a
// 1 x 1 canvas with a 12000 x 12000 layer of ZIP data (a plane of 144 MB in
// a few hundred kilobytes) reads as a 3 x 3 layer.
TEST_F(VLPsdReaderTest, LayerFarBeyondTheCanvasIsClippedBeforeAnythingIsAllocated)
{
    // One plane is 12000 * 12000 = 144 million samples. The four channels together would be 576
    // million.
    const int side = 12000;
    const QByteArray zeros = DeflateZeros(qint64(side) * side);
    ASSERT_FALSE(zeros.isEmpty());
    PsdLayer huge;
    huge.name = "huge";
    // The canvas lies near the middle of the layer, so about 6000 rows have to be inflated and
    // thrown away before the first kept one. A limit that merely stopped reading early would not
    // be enough.
    huge.rect = QRect(-side / 2, -side / 2, side, side);
    for (int id : {-1, 0, 1, 2})
        huge.channels.append(VLPsdTest::Channel{id, BE().U16(Zip).Raw(zeros).Bytes()});
    File file;
    file.width = 1;
    file.height = 1;
    file.layers = {huge};
    const QByteArray bytes = Write(file);
    // Four channels in less than a mebibyte: the file is small, and what it unpacks to is not.
    ASSERT_LT(bytes.size(), 1 << 20);
    // The peak of the process so far may come from other tests: what this
    // read adds to it is measured.
    rusage before{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &before), 0);
    int status = -1;
    KTDocumentInterface* document = Open(bytes, &status);
    rusage after{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &after), 0);
    ASSERT_EQ(status, 0);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->GetLayerCount(), 2u);
    // One canvas width and height on each side of the single pixel gives x and y from -1 to 1.
    EXPECT_EQ(document->GetLayerRect(1), QRect(-1, -1, 3, 3));
    // The limit of 200 MiB leaves room for working buffers but not for two of the full planes.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "growth of the peak resident size in KiB";
}

// The part kept of a layer that is clipped has the pixels the whole layer
// has there, by every method and depth, and so has its mask: the rows above
// are skipped by their lengths, the columns beside dropped. The same layer
// on a canvas large enough to keep all of it is the reference.
TEST_F(VLPsdReaderTest, ClippedLayerKeepsThePixelsOfTheWholeLayer)
{
    const QRect rect(-9, -5, 22, 13);
    // A 4 x 3 canvas keeps x -4 to 7 and y -3 to 5.
    const QRect kept(-4, -3, 12, 9);
    for (int depth : {8, 16, 32}) {
        for (int method : {Raw, PackBits, Zip, ZipPredicted}) {
            const std::string what = "depth " + std::to_string(depth) + ", method " + std::to_string(method);
            PsdLayer layer = PixelLayer("patchwork", rect, method, Patchwork, true, depth);
            // The mask is added at 8 bits alone; at the other depths the test compares just the
            // pixels.
            if (depth == 8) {
                QByteArray levels;
                // Neighbouring mask samples differ by 11 across and 5 down, so a mask shifted by
                // one row or column is noticed.
                for (int y = 0; y < rect.height(); ++y)
                    for (int x = 0; x < rect.width(); ++x)
                        levels.append(char(x * 11 + y * 5));
                layer.hasMask = true;
                layer.mask.rect = rect;
                layer.channels.append({-2, EncodeChannel(levels, rect.width(), rect.height(), 8, method)});
            }
            File whole;
            whole.depth = depth;
            // A 31 x 18 canvas keeps x from -31 to 61 and y from -18 to 35. The layer, -9 to 12
            // and -5 to 7, fits in with room to spare.
            whole.width = 31;
            whole.height = 18;
            whole.layers = {layer};
            // A copy of the same file with nothing but the canvas changed, so differences in the
            // result come from the clipping.
            File clipped = whole;
            clipped.width = 4;
            clipped.height = 3;
            int status = -1;
            KTDocumentInterface* reference = Open(Write(whole), &status);
            ASSERT_EQ(status, 0) << what;
            ASSERT_NE(reference, nullptr) << what;
            // If the reference were clipped too, the comparison below would look at the wrong
            // pixels.
            ASSERT_EQ(reference->GetLayerRect(1), rect) << what;
            KTDocumentInterface* document = Open(Write(clipped), &status);
            ASSERT_EQ(status, 0) << what;
            ASSERT_NE(document, nullptr) << what;
            ASSERT_EQ(document->GetLayerRect(1), kept) << what;
            KTDocumentLayerLockerForRead lockReference(reference, 1);
            KTDocumentLayerLockerForRead lock(document, 1);
            const VLImage<KTRGBA32i, 128, 128>& all = *reference->GetLayerImage(1);
            const VLImage<KTRGBA32i, 128, 128>& part = *document->GetLayerImage(1);
            // The kept part starts 5 columns and 2 rows inside the layer: -4 + 9 and -3 + 5. Its
            // pixel (0, 0) must equal the reference's pixel (5, 2).
            for (int y = 0; y < kept.height(); ++y)
                for (int x = 0; x < kept.width(); ++x)
                    ASSERT_EQ(PsdPixel(part, x, y),
                              PsdPixel(all, x + kept.left() - rect.left(), y + kept.top() - rect.top()))
                        << what << " at " << x << "," << y;
            if (depth != 8)
                continue;
            ASSERT_TRUE(document->HasLayerMask(1)) << what;
            ASSERT_EQ(reference->GetMaskRect(1), rect) << what;
            ASSERT_EQ(document->GetMaskRect(1), kept) << what;
            const auto* allMask = reference->GetLayerMask(1);
            const auto* partMask = document->GetLayerMask(1);
            for (int y = 0; y < kept.height(); ++y)
                for (int x = 0; x < kept.width(); ++x)
                    ASSERT_EQ(partMask->GetPixel(x, y).value,
                              allMask->GetPixel(x + kept.left() - rect.left(), y + kept.top() - rect.top()).value)
                        << what << " mask at " << x << "," << y;
        }
    }
    // A text record keeps the place that places its text, whatever its
    // planes keep.
    PsdLayer text = PixelLayer("text", QRect(-30, 1, 40, 2), Raw, Patchwork);
    // The layer runs from x = -30 to 9, and its planes would be cut at -4. For text the left edge
    // is a position and not just the border of some pixels.
    text.blocks = Block("TySh", TypeToolBlock(QStringLiteral("Hi"), "/FontSize 12", "warpNone", 0, 0, 0, true));
    File file;
    file.width = 4;
    file.height = 3;
    file.layers = {text};
    int status = -1;
    KTDocumentInterface* document = Open(Write(file), &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->GetLayerType(1), int(KTDocumentInterface::TextLayer));
    // With the clipped rectangle the position would be (-4, 1) and the text would move by 26
    // pixels.
    EXPECT_EQ(document->GetTextPosition(1), QPoint(-30, 1));
}

TEST_F(VLPsdReaderTest, CancelledReadEndsWithStatusOneAndNoDocumentFromTheReader)
{
    File file;
    for (int i = 0; i < 6; ++i)
        file.layers.append(PixelLayer(QByteArray::number(i), QRect(0, 0, 4, 4), Raw, Gradient));
    const QString path = Save(QStringLiteral("c.psd"), Write(file));
    VLImagePSDReadProcessor job(path, nullptr);
    // Cancels before the read starts, so the outcome does not depend on how fast the layers are
    // decoded.
    job.Cancel();
    job.Read();
    EXPECT_TRUE(job.IsCancelled());
    EXPECT_EQ(job.GetStatus(), 1);
    // The job does have a document, but none of the six layers got into it: what is counted is the
    // cache layer.
    EXPECT_EQ(job.GetDocument()->GetLayerCount(), 1u);
}

TEST_F(VLPsdReaderTest, ManyReadsAtOnceOnAFullGlobalPoolAllFinish)
{
    File file;
    // The layers move down the diagonal. On the 4 x 4 canvas those from 8 on lie outside the part
    // that is kept and enter as empty layers, so they count as well.
    for (int i = 0; i < 12; ++i)
        file.layers.append(PixelLayer(QByteArray::number(i), QRect(i, i, 9, 7), i % 2 ? Zip : PackBits, Gradient));
    const QString path = Save(QStringLiteral("many.psd"), Write(file));
    // More reads than the pool has threads: each read waits only on its own
    // record tasks.
    const int reads = QThreadPool::globalInstance()->maxThreadCount() + 2;
    QList<QFuture<int>> futures;
    for (int i = 0; i < reads; ++i) {
        // The lambda copies the path and makes its own job, so the reads share nothing but the
        // file on disk.
        futures.append(QtConcurrent::run([path] {
            VLImagePSDReadProcessor job(path, nullptr);
            job.Read();
            const int layers = job.GetDocument() ? int(job.GetDocument()->GetLayerCount()) : -1;
            // A failure comes back as a negative number and thus shows its status in the test's
            // output; -1 with a status of 0 means that there was no document.
            return job.GetStatus() == 0 ? layers : -job.GetStatus();
        }));
    }
    // result() waits until its read is done. A deadlock would show as a test that does not end
    // here.
    for (QFuture<int>& future : futures)
        EXPECT_EQ(future.result(), 13);
}

TEST_F(VLPsdReaderTest, PreviewDecodesOnlyJpegThumbnails)
{
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpeg, png;
    {
        // The inner blocks close each buffer before its bytes are used.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG");
    }
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    // The header says the same for both pictures, including the format number at the start. The
    // data behind it is the one thing that tells JPEG from PNG.
    const auto thumbnail = [](const QByteArray& data) {
        return Resource(1036, BE().U32(1).U32(6).U32(4).U32(24).U32(72).U32(quint32(data.size())).U16(24).U16(1)
                                  .Raw(data)
                                  .Bytes());
    };
    VLImagePSDReader reader;
    File file;
    file.resources = thumbnail(jpeg);
    const QImage preview = reader.ReadPreview(Save(QStringLiteral("j.psd"), Write(file)));
    EXPECT_EQ(reader.GetStatus(), 0);
    EXPECT_EQ(preview.size(), QSize(6, 4));
    file.resources = thumbnail(png);
    // The PNG is a picture Qt could decode, so a null result means that the reader insisted on
    // JPEG.
    EXPECT_TRUE(reader.ReadPreview(Save(QStringLiteral("p.psd"), Write(file))).isNull());
    file.resources.clear();
    EXPECT_TRUE(reader.ReadPreview(Save(QStringLiteral("n.psd"), Write(file))).isNull());
    // A file without a thumbnail is not an error: the image is null and the status 0, so a caller
    // has to check both.
    EXPECT_EQ(reader.GetStatus(), 0);
    File cmyk;
    cmyk.mode = 4;
    reader.ReadPreview(Save(QStringLiteral("k.psd"), Write(cmyk)));
    // The preview refuses a colour mode with the same status as a full read.
    EXPECT_EQ(reader.GetStatus(), 32);
}

TEST_F(VLPsdReaderTest, FlattenedImageAndReadingIntoADocument)
{
    File file;
    file.width = 6;
    file.height = 5;
    // An opaque layer over the whole canvas at normal blending, so the flattened picture must
    // equal the layer itself.
    file.layers = {PixelLayer("all", QRect(0, 0, 6, 5), Raw, Gradient, false)};
    const QString path = Save(QStringLiteral("flat.psd"), Write(file));
    VLImagePSDReader reader;
    const VLImage<KTRGBA32i, 128, 128> image = reader.ReadImage(path, false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_EQ(image.Size(), QSize(6, 5));
    // 5 * 20, 4 * 30 and 5 + 4 give 0xFF647809 in the last pixel.
    EXPECT_EQ(PsdPixel(image, 5, 4), Gradient(5, 4));
    // Here the document exists before the read. ReadInto has to give it the size of the file and
    // add the layer, and the count is again one more than the file's because of the cache layer.
    KTDocumentInterface* document = NewDocument();
    reader.ReadInto(path, QByteArray(), document, false, nullptr);
    EXPECT_EQ(document->GetDocumentSize(), QSize(6, 5));
    EXPECT_EQ(document->GetLayerCount(), 2u);
}

TEST_F(VLPsdReaderTest, TextLayersTakeTextFontColourAndWarp)
{
    QByteArray font = QByteArray("\xFE\xFF", 2);
    // Builds the name in big-endian UTF-16, a zero byte and the letter, as engine data holds it.
    for (char c : QByteArray("NoSuchFace-Italic"))
        font.append('\0').append(c);
    const QByteArray engine = "/FontSize 11.9\n/Underline false\n/FillColor << /Values [ 1 1 0 0 ] >>"
                              "/FontSet [ << /Name (" + font + ") >> ]";
    File file;
    file.width = 40;
    file.height = 20;
    PsdLayer text;
    text.name = "Caption";
    // The rectangle has no area. A text layer takes its position from the corner and its content
    // from the type block, so it must not be treated as an empty layer.
    text.rect = QRect(5, 6, 0, 0);
    text.blocks = Block("TySh", TypeToolBlock(QStringLiteral("Hi"), engine, "warpArc", 25, 3, -4, true));
    file.layers = {text};
    VLTest::LogCapture log;
    int status = -1;
    KTDocumentInterface* document = Open(Write(file), &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(document->GetLayerCount(), 2u);
    EXPECT_EQ(document->GetLayerType(1), int(KTDocumentInterface::TextLayer));
    EXPECT_EQ(document->GetLayerText(1), QStringLiteral("Hi"));
    const QFont f = document->GetLayerFont(1);
    // The point size is an integer, and 11.9 is cut to 11, not rounded to 12.
    EXPECT_EQ(f.pointSize(), 11);
    // Italic comes from the ending of the font name, although that font does not exist here. The
    // weight stays normal because the name says nothing about it.
    EXPECT_TRUE(f.italic());
    EXPECT_EQ(f.weight(), int(QFont::Normal));
    // The engine data lists alpha, red, green, blue, so 1 1 0 0 is opaque red.
    EXPECT_EQ(document->GetLayerTextBrush(1).color(), QColor(255, 0, 0, 255));
    // The message names the font without its style part, as that is the name looked for.
    EXPECT_TRUE(log.Has(QStringLiteral("Missing unsupported text style [NoSuchFace] layer name [Caption]")));
    EXPECT_EQ(document->GetDeformationStyle(1), 1);
    // The last argument of the type block above was true for horizontal, and the document's flag
    // is false for it: the two have opposite senses.
    EXPECT_FALSE(document->GetDeformationOrientation(1));
    EXPECT_EQ(document->GetDeformationBend(1), 25);
    EXPECT_EQ(document->GetDeformationHDistortion(1), 3);
    EXPECT_EQ(document->GetDeformationVDistortion(1), -4);
    EXPECT_EQ(document->GetTextPosition(1), QPoint(5, 6));
    EXPECT_EQ(document->GetTextRenderMode(1), 2);
}

namespace {

// What the recording adjustments receive during one read.
struct AdjustmentRun
{
    AdjustmentRun()
    {
        // The manager is a single instance for the process. If another user has already made one,
        // it is borrowed, and the destructor must not release it.
        if (!VLAdjustmentManager::GetInstance()) {
            VLAdjustmentManager::InitInstance();
            owned = true;
        }
        // Threshold is left out on purpose of the case below, which needs a type the reader knows
        // but for which no adjustment is registered.
        for (const QString& id : {VLUID::ADJ_LEVELS, VLUID::ADJ_HUE_SATURATION, VLUID::ADJ_BLACK_AND_WHITE,
                                  VLUID::ADJ_CURVES, VLUID::ADJ_POSTERIZE}) {
            adjustments.append(new RecordingAdjustment(id));
            VLAdjustmentManager::GetInstance()->Register(adjustments.last());
        }
    }
    ~AdjustmentRun()
    {
        for (RecordingAdjustment* adjustment : adjustments) {
            // Unregisters before deleting, so the manager does not hold a pointer to a deleted
            // adjustment even for a moment.
            VLAdjustmentManager::GetInstance()->Unregister(adjustment->GetID());
            delete adjustment;
        }
        // Comes last because the loop above still needs the instance.
        if (owned)
            VLAdjustmentManager::ReleaseInstance();
    }
    // Null for an id the constructor did not register. The tests use the result directly, so they
    // may ask just for the five listed there.
    RecordingAdjustment* Of(const QString& id) const
    {
        for (RecordingAdjustment* adjustment : adjustments)
            if (adjustment->GetID() == id)
                return adjustment;
        return nullptr;
    }
    QList<RecordingAdjustment*> adjustments;
    bool owned = false;
};

PsdLayer AdjustmentLayerOf(const QByteArray& name, const char* key, const QByteArray& content)
{
    PsdLayer layer;
    layer.name = name;
    // The block is the whole content of the record: an adjustment has neither planes nor a
    // rectangle here.
    layer.blocks = Block(key, content);
    return layer;
}

} // namespace

TEST_F(VLPsdReaderTest, AdjustmentLayersHandTheirRawValuesOn)
{
    // Must exist before the file is opened, since the reader looks for the adjustments while it
    // builds the document.
    AdjustmentRun run;
    BE levels;
    levels.U16(2);
    for (int r = 0; r < 4; ++r)
        levels.U16(10 + r).U16(240).U16(0).U16(255).U16(100 + r);
    BE bw;
    // Three of the six colours are given, and the count says so.
    bw.U32(16).Unicode(QString()).DKey("null").U32(3);
    bw.DKey("Rd  ").Key("long").U32(40).DKey("Grn ").Key("long").U32(-10).DKey("Bl  ").Key("long").U32(0);
    File file;
    file.layers = {AdjustmentLayerOf("Levels", "levl", levels.Bytes()),
                   AdjustmentLayerOf("Hue", "hue2", BE().U16(2).U8(0).U8(0).U16(0).U16(0).U16(0).U16(-30).U16(15)
                                                        .U16(-5).Bytes()),
                   AdjustmentLayerOf("B&W", "blwh", bw.Bytes()), AdjustmentLayerOf("Curves", "curv", QByteArray(8, 0)),
                   AdjustmentLayerOf("Vibrance", "vibA", QByteArray(8, 0)),
                   AdjustmentLayerOf("Threshold", "thrs", BE().U16(128).Bytes())};
    VLTest::LogCapture log;
    int status = -1;
    KTDocumentInterface* document = Open(Write(file), &status);
    ASSERT_EQ(status, 0);
    // Vibrance has no counterpart; threshold has one, but no adjustment of
    // it is loaded: both are left out.
    ASSERT_EQ(document->GetLayerCount(), 5u);
    EXPECT_TRUE(log.Has(QStringLiteral("Missing unsupported adjustment layer type [VIBRANCE] layer name [Vibrance]")));
    EXPECT_TRUE(log.Has(QStringLiteral("Missing unsupported adjustment layer type [THRESHOLD] layer name [Threshold]")));
    // The last usable record of the file is the topmost layer. Counting down from there puts Hue
    // at 3 and Levels at 4.
    EXPECT_EQ(document->GetLayerName(1), QStringLiteral("Curves"));
    EXPECT_EQ(document->GetLayerType(1), int(KTDocumentInterface::AdjustmentLayer));

    // Splits a blob into 32-bit numbers. QDataStream reads big-endian unless told otherwise, and a
    // length that is not a multiple of four would show in the count.
    const auto ints = [](const QByteArray& blob) {
        QList<qint32> values;
        QDataStream in(blob);
        while (!in.atEnd()) {
            qint32 v;
            in >> v;
            values.append(v);
        }
        return values;
    };
    ASSERT_EQ(run.Of(VLUID::ADJ_LEVELS)->values.size(), 1);
    const QList<qint32> levelValues = ints(run.Of(VLUID::ADJ_LEVELS)->values[0]);
    // Four records of five numbers.
    ASSERT_EQ(levelValues.size(), 20);
    // The order changes on the way: the file has gamma last, the adjustment gets it first. 10,
    // 240, 0, 255, 100 becomes 100, 10, 240, 0, 255.
    EXPECT_EQ(levelValues.mid(0, 5), (QList<qint32>{100, 10, 240, 0, 255}));
    EXPECT_EQ(levelValues.mid(15, 5), (QList<qint32>{103, 13, 240, 0, 255}));
    // The hue of -30 is passed on as 360 - 30 = 330, while the other two keep their signs.
    EXPECT_EQ(ints(run.Of(VLUID::ADJ_HUE_SATURATION)->values.value(0)), (QList<qint32>{330, 15, -5, 0}));
    QDataStream bwIn(run.Of(VLUID::ADJ_BLACK_AND_WHITE)->values.value(0));
    double red = 0, green = 0, blue = 0;
    bwIn >> red >> green >> blue;
    // The file's 40 becomes (40 + 200) * 0.002. In the same way -10 gives 190 and 0 gives 200
    // times the factor. The product is formed in float and then widened; computed in double it
    // would differ in the last digits and the exact comparison would fail.
    EXPECT_EQ(red, double(240 * 0.002f));
    EXPECT_EQ(green, double(190 * 0.002f));
    EXPECT_EQ(blue, double(200 * 0.002f));
    EXPECT_TRUE(run.Of(VLUID::ADJ_CURVES)->values.isEmpty()) << "curves keep their defaults";
    // Each blob went to the session of its own layer.
    QString session;
    // Index 4 is the Levels layer, the lowest one. Its session must be the one that received the
    // blob, or the values would land on another layer.
    ASSERT_TRUE(document->GetAdjustmentID(4, session));
    EXPECT_EQ(run.Of(VLUID::ADJ_LEVELS)->sessions.value(0), session);
    // The document composes with the adjustments: it goes before they do.
    KTDocumentFactory::Instance()->Release(document);
}

TEST_F(VLPsdReaderTest, MasksHideOrRevealOutsideTheirRectangleAsTheFileSays)
{
    // An opaque red layer over the canvas; the mask's samples inside its
    // rectangle are `level`, its default colour rules everywhere else.
    struct Case
    {
        const char* what;
        QRect rect;
        // Applies outside the rectangle. An empty rectangle has no inside, so this value decides
        // for the whole canvas, as two of the cases show.
        int defaultColor;
        int flags;
        int level;
        int insideAlpha;
        int outsideAlpha;
        // Whether the document's mask is active. In the disabled case both sample and default
        // colour would hide everything, and yet the expected alpha is 255; the mask is kept, just
        // not applied.
        bool enabled;
    };
    for (const Case& c : {Case{"hides inside, reveals outside", QRect(2, 2, 3, 3), 255, 0, 0, 0, 255, true},
                          Case{"reveals inside, hides outside", QRect(2, 2, 3, 3), 0, 0, 255, 255, 0, true},
                          Case{"empty rectangle hiding all", QRect(), 0, 0, 0, 0, 0, true},
                          Case{"empty rectangle revealing all", QRect(), 255, 0, 0, 255, 255, true},
                          Case{"disabled", QRect(2, 2, 3, 3), 0, 2, 0, 255, 255, false}}) {
        File file;
        file.width = 8;
        file.height = 8;
        PsdLayer layer = PixelLayer("masked", QRect(0, 0, 8, 8), Raw, Red, false);
        layer.hasMask = true;
        layer.mask.rect = c.rect;
        layer.mask.defaultColor = c.defaultColor;
        layer.mask.flags = c.flags;
        // The rectangles are square. For the empty one the width is 0, and the channel has no
        // samples.
        const int side = c.rect.width();
        layer.channels.append({-2, EncodeChannel(QByteArray(side * side, char(c.level)), side, side, 8, Raw)});
        file.layers = {layer};
        int status = -1;
        const VLImage<KTRGBA32i, 128, 128> image = Flattened(Write(file), &status);
        ASSERT_EQ(status, 0) << c.what;
        // The point (3, 3) is the middle of the rectangle from 2 to 4. The two points below are
        // opposite corners of the canvas, so a mask stretched over the canvas or shifted to its
        // origin does not pass.
        EXPECT_EQ(int(PsdPixel(image, 3, 3) >> 24), c.insideAlpha) << c.what;
        EXPECT_EQ(int(PsdPixel(image, 0, 7) >> 24), c.outsideAlpha) << c.what;
        EXPECT_EQ(int(PsdPixel(image, 7, 0) >> 24), c.outsideAlpha) << c.what;
        // Reads the same bytes again as a document, because the flattened image does not tell
        // whether a mask was dropped or switched off.
        KTDocumentInterface* document = Open(Write(file), &status);
        ASSERT_TRUE(document && document->HasLayerMask(1)) << c.what;
        EXPECT_EQ(document->IsMaskEnabled(1), c.enabled) << c.what;
    }
}

TEST_F(VLPsdReaderTest, EveryBlendKeyTakesTheDocumentModeItMeans)
{
    // Keys with no counterpart become Normal with a log line.
    const QList<QPair<QByteArray, int>> keys = {
        {"pass", 0}, {"norm", 0}, {"diss", 0},  {"dark", 7}, {"mul ", 1}, {"idiv", 11}, {"lbrn", 0},
        {"dkCl", 7}, {"lite", 6}, {"scrn", 2},  {"div ", 10}, {"lddg", 12}, {"lgCl", 6}, {"over", 3},
        {"sLit", 8}, {"hLit", 9}, {"vLit", 0},  {"lLit", 0}, {"pLit", 0}, {"hMix", 0}, {"diff", 4},
        {"smud", 5}, {"fsub", 0}, {"fdiv", 0},  {"hue ", 0}, {"sat ", 0}, {"colr", 0}, {"lum ", 0},
        {"what", 0},
        // Keys some writers store byte-reversed.
        {" lum", 1}, {"krad", 7}};
    File file;
    for (const auto& key : keys) {
        // The key also serves as the layer's name, so a wrong mode or a log line can be traced
        // back to its key.
        PsdLayer layer = PixelLayer(key.first, QRect(0, 0, 2, 2), Raw, Gradient);
        layer.blendKey = key.first;
        file.layers.append(layer);
    }
    VLTest::LogCapture log;
    int status = -1;
    KTDocumentInterface* document = Open(Write(file), &status);
    ASSERT_EQ(status, 0);
    // 31 keys and the cache layer: an unknown key costs a layer its mode, not its place.
    ASSERT_EQ(document->GetLayerCount(), uint(keys.size() + 1));
    for (int i = 0; i < keys.size(); ++i) {
        // The first record of the file is the lowest layer and has the highest index: key 0 is at
        // 31, the last key at 1.
        const uint index = uint(keys.size() - i);
        EXPECT_EQ(document->GetLayerName(index), QString::fromLatin1(keys[i].first));
        EXPECT_EQ(document->GetLayerBlendMode(index), keys[i].second) << keys[i].first.constData();
    }
    EXPECT_TRUE(log.Has(QStringLiteral("Missing unsupported layer blend mode [HARD_MIX] layer name [hMix]")));
    // The other direction: a key that has a counterpart must not be reported, even if several keys
    // share that mode.
    EXPECT_FALSE(log.Has(QStringLiteral("layer name [lite]")));
}

TEST_F(VLPsdReaderTest, LayersInsideAHiddenGroupStayHidden)
{
    // Bottom to top: a layer outside any group, then a hidden group holding
    // a layer and a visible group of its own, then a visible group.
    File file;
    // A group's own record lies above its layers and its divider below them. A reader going from
    // the bottom up meets the layers before it knows whether their group is visible, so the state
    // has to be found from the group record further on.
    file.layers = {PixelLayer("below", QRect(0, 0, 2, 2), Raw, Gradient),
                   GroupRecord("</Layer group>", 3),
                   PixelLayer("in hidden", QRect(0, 0, 2, 2), Raw, Gradient),
                   GroupRecord("</Layer group>", 3),
                   PixelLayer("nested", QRect(0, 0, 2, 2), Raw, Gradient),
                   GroupRecord("inner", 1),
                   GroupRecord("outer", 2, false),
                   GroupRecord("</Layer group>", 3),
                   PixelLayer("in shown", QRect(0, 0, 2, 2), Raw, Gradient),
                   GroupRecord("shown", 1),
                   PixelLayer("top", QRect(0, 0, 2, 2), Raw, Gradient),
                   // A divider with no group above it.
                   GroupRecord("</Layer group>", 3)};
    VLTest::LogCapture log;
    int status = -1;
    KTDocumentInterface* document = Open(Write(file), &status);
    ASSERT_EQ(status, 0);
    // Five layers and the cache layer. The seven group records and dividers take no place.
    ASSERT_EQ(document->GetLayerCount(), 6u);
    const QStringList names = {QStringLiteral("top"), QStringLiteral("in shown"), QStringLiteral("nested"),
                               QStringLiteral("in hidden"), QStringLiteral("below")};
    // "nested" sits in a visible group inside a hidden one and is hidden too: a layer shows only
    // if all groups around it do. "in shown" proves that the hidden state ends with its group.
    const QList<bool> visible = {true, true, false, false, true};
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(document->GetLayerName(uint(i + 1)), names[i]);
        // The layers themselves are marked visible in the file, so a false here can come just from
        // their groups.
        EXPECT_EQ(document->IsLayerVisible(uint(i + 1)), visible[i]) << names[i].toStdString();
    }
}

TEST_F(VLPsdReaderTest, FillOpacityScalesTheLayerOpacity)
{
    File file;
    PsdLayer layer = PixelLayer("filled", QRect(0, 0, 2, 2), Raw, Gradient);
    layer.opacity = 204;
    // The value is the first byte; three zeros fill the block up to four.
    layer.blocks = Block("iOpa", BE().U8(128).U8(0).U8(0).U8(0).Bytes());
    file.layers = {layer};
    int status = -1;
    KTDocumentInterface* document = Open(Write(file), &status);
    ASSERT_EQ(status, 0);
    // 0.8 times 128 / 255 is about 0.4016. A small tolerance allows for either order of the
    // multiplications.
    EXPECT_NEAR(document->GetLayerOpacity(1), 204 / 255.0 * 128 / 255.0, 1e-9);
}

TEST_F(VLPsdReaderTest, AFileWithoutLayersShowsItsMergedImage)
{
    // The merged image's planes, red, green and blue, of a 5 x 3 picture;
    // a fourth channel is a saved selection, not transparency.
    const auto planes = [](int depth, int channels) {
        // Plane after plane and not pixel by pixel, which is how the file stores its merged image.
        QByteArray bytes;
        for (int c = 0; c < channels; ++c)
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) {
                    const quint32 pixel = Gradient(x, y);
                    // The shifts are 16, 8 and 0 for red, green and blue. The fourth plane gets
                    // 0x11 everywhere; used as alpha it would make the picture almost transparent.
                    const char v = c < 3 ? char(pixel >> (16 - 8 * c)) : char(0x11);
                    bytes.append(v);
                    // The low byte of a 16-bit sample. The reader has to drop it to get back the
                    // 8-bit value in front of it.
                    if (depth == 16)
                        bytes.append(char(0x5A));
                }
        return bytes;
    };
    struct Case
    {
        const char* what;
        bool layerSection;
        int depth;
        int channels;
        int method;
    };
    for (const Case& c : {Case{"no layer section, raw", false, 8, 3, Raw},
                          Case{"no layer records, PackBits", true, 8, 4, PackBits},
                          Case{"16 bits, PackBits", false, 16, 3, PackBits}}) {
        File file;
        file.width = 5;
        file.height = 3;
        file.depth = c.depth;
        file.channels = c.channels;
        file.layerSection = c.layerSection;
        file.merged = planes(c.depth, c.channels);
        file.mergedMethod = c.method;
        int status = -1;
        KTDocumentInterface* document = Open(Write(file), &status);
        ASSERT_EQ(status, 0) << c.what;
        // The cache layer and one made from the merged image, whether the layer section is absent
        // or merely has no records.
        ASSERT_EQ(document->GetLayerCount(), 2u) << c.what;
        KTDocumentLayerLockerForRead lock(document, 1);
        const VLImage<KTRGBA32i, 128, 128>& image = *document->GetLayerImage(1);
        ASSERT_EQ(image.Size(), QSize(5, 3)) << c.what;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(PsdPixel(image, x, y), Gradient(x, y)) << c.what << " " << x << "," << y;
    }
    // Merged data cut short is damaged.
    File cut;
    cut.layerSection = false;
    QByteArray bytes = Write(cut);
    // Removes five bytes from the end of the file, and the merged image is what stands there.
    bytes.chop(5);
    int status = -1;
    VLTest::LogCapture log;
    EXPECT_EQ(Open(bytes, &status), nullptr);
    EXPECT_EQ(status, 16);
}

TEST_F(VLPsdReaderTest, LocksComeFromTheFlagsAndTheProtectionBlock)
{
    struct Case
    {
        const char* what;
        int flags;
        // Wider than 32 bits, so the setting 0x80000000 stays positive and -1 is free to mean that
        // there is no block.
        qint64 protection; // -1: no block
        uint locks;
    };
    // In the block, bit 0 locks transparency, bit 1 the pixels and bit 2 the position, so 5 is the
    // first and the last together. The top bit stands for everything. The flags byte of the record
    // can lock transparency even without a block.
    const QList<Case> cases = {
        {"none", 0, -1, 0},
        {"transparency in the flags", 1, -1, KTDocumentInterface::FlagLockTransparentPixels},
        {"transparency and position", 0, 5,
         KTDocumentInterface::FlagLockTransparentPixels | KTDocumentInterface::FlagLockPosition},
        {"pixels", 0, 2, KTDocumentInterface::FlagLockImagePixels},
        {"everything", 0, 0x80000000LL, KTDocumentInterface::FlagLockAll}};
    File file;
    for (const Case& c : cases) {
        PsdLayer layer = PixelLayer(c.what, QRect(0, 0, 2, 2), Raw, Gradient);
        if (c.protection >= 0)
            layer.blocks = Block("lspf", BE().U32(quint32(c.protection)).Bytes());
        file.layers.append(layer);
    }
    QByteArray bytes = Write(file);
    // The flags byte follows blend key, opacity and clipping.
    for (int i = 0, at = 0; i < cases.size(); ++i) {
        // Starts where the last hit ended, so each turn moves on to the next record. Eight bytes
        // skip signature and blend key; opacity and clipping are the next two, and the flags come
        // third.
        at = bytes.indexOf("8BIMnorm", at) + 8;
        // Adds the bit to what the writer put there, so the visibility of the layer is not
        // disturbed.
        bytes[at + 2] = char(bytes[at + 2] | cases[i].flags);
    }
    int status = -1;
    KTDocumentInterface* document = Open(bytes, &status);
    ASSERT_EQ(status, 0);
    // Cases are in file order and the indices run the other way, so case 0 is at index 5. Just the
    // lock bits are compared.
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(document->GetLayerLocks(uint(cases.size() - i)) & KTDocumentInterface::FlagLockBits, cases[i].locks)
            << cases[i].what;
}

TEST_F(VLPsdReaderTest, AMaskChannelWithoutDataTakesTheDefaultColourAtEveryDepth)
{
    // The default colour is an 8-bit number at any depth. Copied into a deeper plane unscaled, 255
    // would be 255 of 65535 at 16 bits and hide nearly everything.
    for (int depth : {8, 16, 32}) {
        File file;
        file.width = 6;
        file.height = 6;
        file.depth = depth;
        PsdLayer layer = PixelLayer("masked", QRect(0, 0, 6, 6), Raw, Red, false, depth);
        layer.hasMask = true;
        layer.mask.rect = QRect(1, 1, 3, 3);
        layer.mask.defaultColor = 255;
        layer.channels.append({-2, BE().U16(Raw).Bytes()});
        file.layers = {layer};
        int status = -1;
        const VLImage<KTRGBA32i, 128, 128> image = Flattened(Write(file), &status);
        ASSERT_EQ(status, 0) << depth;
        // (2, 2) is inside the mask's rectangle, where the plane had to be filled, and (5, 5)
        // outside, where the default applies directly. Both must leave the red layer unchanged.
        EXPECT_EQ(PsdPixel(image, 2, 2), 0xFFFF0000u) << depth;
        EXPECT_EQ(PsdPixel(image, 5, 5), 0xFFFF0000u) << depth;
    }
}

TEST_F(VLPsdReaderTest, ARenderedVectorMaskMasksALayerWithoutAPixelMask)
{
    // Mask flag bit 3: the mask channel holds the vector mask's rendering.
    File file;
    file.width = 8;
    file.height = 8;
    PsdLayer layer = PixelLayer("shape", QRect(0, 0, 8, 8), Raw, Red, false);
    layer.hasMask = true;
    layer.mask.rect = QRect(2, 2, 3, 3);
    layer.mask.defaultColor = 255;
    layer.mask.flags = 8;
    // Nine zero samples hide the rectangle from 2 to 4, and the default colour of 255 shows the
    // rest.
    layer.channels.append({-2, EncodeChannel(QByteArray(9, '\0'), 3, 3, 8, Raw)});
    file.layers = {layer};
    int status = -1;
    const VLImage<KTRGBA32i, 128, 128> image = Flattened(Write(file), &status);
    ASSERT_EQ(status, 0);
    // Were the mask ignored because it is marked as a vector mask, this pixel would be opaque red
    // like the one at the corner.
    EXPECT_EQ(PsdPixel(image, 3, 3) >> 24, 0u);
    EXPECT_EQ(PsdPixel(image, 0, 0), 0xFFFF0000u);
}
