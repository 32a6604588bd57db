// The velx reader and writer objects: the status of every kind of broken
// file, crafted payloads refused, saves that end badly leaving the previous
// file as it was, and the single-image form.

#include "VLCodecsTestSupport.h"
#include "VLTestSupport.h"

#include "VLCodecsPlugin.h"
#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"
#include "VLInternalPrompts.h"
#include "VLInternalReadProcessor.h"
#include "VLInternalWriteProcessor.h"
#include "VLSaveFile.h"
#include "VLVelxPng.h"

#include <KTFileIOManager.h>
#include <KTKernelTesting.h>
#include <Utils.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <memory>

using namespace VLInternalFormat;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file header of a file's bytes.
bool ReadHeader(const QByteArray& bytes, FileHeader* header)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    return device.seek(PreambleSize) && header->Read(&device, FileHeaderSize);
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class NamedAdjustment : public VLAdjustment
{
public:
    QString GetPluginName() const override { return QStringLiteral("Named"); }
    QString GetPluginID() const override { return QStringLiteral("{33333333-0000-0000-0000-000000000001}"); }
    QString GetName() const override { return QStringLiteral("Named"); }
    QString GetID() const override { return QStringLiteral("{33333333-0000-0000-0000-000000000002}"); }
    int GetFlags() const override { return MayBeLayer; }
    QString CreateSession() override { return QStringLiteral("s%1").arg(++m_next); }
    bool ReleaseSession(const QString&) override { return true; }

private:
    int m_next = 0;
};

VLInternalIOWriter* g_ioCancelTarget = nullptr;

void CancelAtChannels(const char* step)
{
    if (qstrcmp(step, "channels") == 0 && g_ioCancelTarget)
        g_ioCancelTarget->Cancel();
}

const char* g_cancelStep = nullptr;

void CancelAtStep(const char* step)
{
    if (g_cancelStep && qstrcmp(step, g_cancelStep) == 0 && g_ioCancelTarget)
        g_ioCancelTarget->Cancel();
}

void RunOutOfMemoryAtChannels(const char* step)
{
    if (qstrcmp(step, "channels") == 0)
        throw std::bad_alloc();
}

// A machine whose memory query meets an allocation that fails.
VLMemInfo FailingMemoryQuery()
{
    throw std::bad_alloc();
}

} // namespace

class VLInternalIOTest : public VLCodecsDocumentTest
{
protected:
    void SetUp() override
    {
        VLCodecsDocumentTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    }
    void TearDown() override
    {
        VLInternalWriteProcessor::SetStepHook(nullptr);
        VLInternalReadProcessor::SetReadAheadHook(nullptr);
        VLInternalIOWriter::SetSpaceQuery(nullptr);
        VLCodecsDocumentTest::TearDown();
    }

    QString Path(const QString& name) const { return m_folder.filePath(name); }

    // A small document: a raster layer with a mask, a group, a guide.
    QString WriteSmall(const QString& name)
    {
        KTDocumentInterface* d = NewDocument(QSize(64, 48));
        EXPECT_TRUE(d->InsertLayerWithImage("Base", Filled(64, 48, 0xFF336699), QPoint(), 0, 1.0, 1));
        EXPECT_TRUE(d->CreateLayerMask(1, Filled(32, 32, 0xFFFFFFFF), false));
        EXPECT_TRUE(d->InsertLayerWithImage("Top", Filled(16, 16, 0x80FF0000), QPoint(3, 4), 0, 1.0, 1));
        EXPECT_TRUE(d->CreateGroupFromLayers("Group", 0, QColor(), 1.0, {1}, 1));
        d->CreateGuide(Qt::cyan, QLineF(10, 0, 10, 48), Qt::Vertical);
        VLInternalIOWriter writer;
        writer.WriteDocument(d, Path(name), false, nullptr);
        EXPECT_EQ(writer.GetStatus(), 0);
        return Path(name);
    }

    int ReadStatus(const QString& path)
    {
        VLInternalIOReader reader;
        KTDocumentInterface* d = reader.ReadDocument(path, false, nullptr);
        if (d)
            KTDocumentFactory::Instance()->Release(d);
        return reader.GetStatus();
    }

    QTemporaryDir m_folder;
};

TEST_F(VLInternalIOTest, EveryBrokenFileGetsItsStatus)
{
    const QByteArray good = ReadAll(WriteSmall("good.velx"));
    ASSERT_EQ(ReadStatus(Path("good.velx")), 0);
    const int firstPng = good.indexOf("\x89PNG", int(PreambleSize + FileHeaderSize) + 100);
    ASSERT_GT(firstPng, 0) << "a layer PNG after the thumbnail";

    struct Case
    {
        const char* name;
        std::function<QByteArray()> bytes;
        int status;
    };
    const Case cases[] = {
        {"another format's magic", [&] { return QByteArray("GIF89a\0\0\0\0", 10) + good.mid(10); }, 32},
        {"too short for the magic", [&] { return good.left(5); }, 16},
        {"a changed header byte",
         [&] {
             QByteArray b = good;
             b[int(PreambleSize) + 83] = char(b[int(PreambleSize) + 83] ^ 0x10);
             return b;
         },
         16},
        {"a stated header size of 105",
         [&] {
             QByteArray b = good;
             b[7] = char(105);
             return b;
         },
         16},
        {"cut inside a layer PNG", [&] { return good.left(firstPng + 40); }, 16},
        {"a layer PNG replaced by another image format",
         [&] {
             QByteArray b = good;
             b.replace(firstPng, 8, QByteArray("BM\x36\x00\x00\x00\x00\x00", 8));
             return b;
         },
         256},
        {"a PNG wider than the limit",
         [&] {
             QByteArray b = good;
             qToBigEndian(quint32(1000001), b.data() + firstPng + 16);
             const quint32 crc = Utils::CRC32(0, b.constData() + firstPng + 12, 17);
             qToBigEndian(crc, b.data() + firstPng + 29);
             return b;
         },
         16},
    };
    for (const Case& c : cases) {
        WriteAll(Path("broken.velx"), c.bytes());
        EXPECT_EQ(ReadStatus(Path("broken.velx")), c.status) << c.name;
    }
    EXPECT_EQ(ReadStatus(Path("missing.velx")), 2);
    QDir(m_folder.path()).mkdir(QStringLiteral("folder.velx"));
    EXPECT_EQ(ReadStatus(Path("folder.velx")), 4);

    const QStringList leftovers = QDir(KTFileIOManager::GetTemporaryPath()).entryList({QStringLiteral("~velx*")});
    EXPECT_TRUE(leftovers.isEmpty()) << qPrintable(leftovers.join(' '));
}

// A canvas wider or taller than documents may be (its header intact) is
// refused as too large before any layer is read, as for other formats:
// a document of another size would not show the file as it is.
TEST_F(VLInternalIOTest, CanvasLargerThanDocumentsAllowIsTooLarge)
{
    const QByteArray good = ReadAll(WriteSmall("canvas.velx"));
    for (const QSize& size : {QSize(30001, 48), QSize(64, 40000)}) {
        FileHeader header;
        ASSERT_TRUE(ReadHeader(good, &header));
        header.width = quint32(size.width());
        header.height = quint32(size.height());
        header.StoreCRC();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(header.Write(&out));
        QByteArray bytes = good;
        bytes.replace(int(PreambleSize), out.data().size(), out.data());
        WriteAll(Path("canvas.velx"), bytes);
        EXPECT_EQ(ReadStatus(Path("canvas.velx")), 8) << size.width();
    }
}

TEST_F(VLInternalIOTest, ThumbnailsLargerThanTheFormatAllowsAreRefused)
{
    VLInternalIOReader reader;
    const QImage preview = reader.ReadPreview(WriteSmall("small.velx"));
    EXPECT_EQ(reader.GetStatus(), 0);
    EXPECT_FALSE(preview.isNull());
    EXPECT_LE(qMax(preview.width(), preview.height()), 256);

    // A file whose thumbnail blob holds a 2000 x 2000 PNG.
    QImage big(2000, 2000, QImage::Format_ARGB32);
    big.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_EQ(VLVelxPng::Encode(big, &buffer), VLVelxPng::Result::Ok);
    FileHeader header;
    header.width = header.height = 2000;
    header.resolution = 72;
    header.SetBlobSizes(quint64(png.size()), 0, 0, 0, 0);
    header.StoreCRC();
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    file.write(Magic);
    file.write((LEBytes() << quint64(106) << quint64(0)).Bytes());
    header.Write(&file);
    file.write(png);
    WriteAll(Path("bigthumb.velx"), file.data());
    EXPECT_TRUE(reader.ReadPreview(Path("bigthumb.velx")).isNull());
    EXPECT_EQ(reader.GetStatus(), 16);
    EXPECT_EQ(reader.GetImageSize(Path("bigthumb.velx")), QSize(2000, 2000));
    EXPECT_EQ(reader.GetImageSize(Path("missing.velx")), QSize(-1, -1));
}

// A damaged meta block, or a damaged end: the document holds what can be
// read (the blocks, and the meta text where it checks out), is marked
// modified, and the user is told which file is damaged.
TEST_F(VLInternalIOTest, DamagedMetaBlockIsReportedAndMarksTheDocumentModified)
{
    const QByteArray good = ReadAll(WriteSmall("meta.velx"));
    const struct
    {
        const char* what;
        std::function<QByteArray()> bytes;
        uint layers;
    } cases[] = {
        {"a changed group name in the meta text",
         [&] {
             QByteArray b = good;
             const int at = b.lastIndexOf("\"Name\":\"Group\"");
             EXPECT_GT(at, 0);
             b[at + 9] = 'X';
             return b;
         },
         3},
        {"the last byte cut off", [&] { return good.left(good.size() - 1); }, 3},
        {"cut where the meta block begins",
         [&] {
             const quint64 text = qFromLittleEndian<quint64>(good.constData() + good.size() - TrailerSize + 8);
             return good.left(int(text - 2 - SelectionHeader::Size));
         },
         3},
        // The meta text checks out by its own checksums: the group is kept.
        {"a changed byte in the end marker",
         [&] {
             QByteArray b = good;
             b[b.size() - 4] = 'X';
             return b;
         },
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(Path("meta.velx"), c.bytes());
        VLInternalIOReader reader;
        KTDocumentInterface* d = reader.ReadDocument(Path("meta.velx"), false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 0) << "what the blocks hold is there";
        ASSERT_TRUE(d);
        EXPECT_EQ(d->GetLayerCount(), c.layers) << "3: the group of the meta text is not";
        EXPECT_NE(d->GetDocumentState(), 0);

        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(0x400);
        VLInternalReadProcessor job(Path("meta.velx"), nullptr, nullptr);
        job.Read();
        ASSERT_TRUE(job.IsMetaDamaged());
        VLInternalPrompts::ReportDamagedMeta(job, true, nullptr);
        const auto calls = KTKernelTesting::MessageBoxCalls();
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_TRUE(calls[0].text.contains(QStringLiteral("Part of the file \"%1\" is damaged").arg(Path("meta.velx"))))
            << qPrintable(calls[0].text);
    }
}

TEST_F(VLInternalIOTest, LayersAfterAMissingAdjustmentKeepTheirSettings)
{
    VLAdjustmentManager::InitInstance();
    NamedAdjustment adjustment;
    VLAdjustmentManager::GetInstance()->Register(&adjustment);
    KTDocumentInterface* d = NewDocument(QSize(32, 32));
    ASSERT_TRUE(d->InsertLayerWithImage("Bottom", Filled(32, 32, 0xFF0000FF), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(d->InsertAdjustmentLayer("Tone", 1, &adjustment));
    ASSERT_TRUE(d->InsertLayerWithImage("Clip", Filled(8, 8, 0xFF00FF00), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(d->InsertLayerWithImage("Labelled", Filled(8, 8, 0xFFFF0000), QPoint(), 0, 1.0, 1));
    d->SetLayerColor(1, QColor(Qt::yellow));
    ASSERT_TRUE(d->CreateGroupFromLayers("Group", 0, QColor(Qt::red), 1.0, {1, 2}, 1));
    // 1 Group, 2 Labelled, 3 Clip, 4 Tone, 5 Bottom.
    VLInternalIOWriter writer;
    writer.WriteDocument(d, Path("adj.velx"), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    VLAdjustmentManager::GetInstance()->Unregister(adjustment.GetID());

    // The layer of the missing adjustment stays where it was, and so does
    // every entry of the meta text.
    VLInternalIOReader reader;
    KTDocumentInterface* read = reader.ReadDocument(Path("adj.velx"), false, nullptr);
    EXPECT_EQ(reader.GetStatus(), 0);
    EXPECT_EQ(read->GetDocumentState(), 0);
    ASSERT_EQ(read->GetLayerCount(), 6u);
    EXPECT_EQ(read->GetLayerName(1), QStringLiteral("Group"));
    EXPECT_EQ(read->GetLayerName(2), QStringLiteral("Labelled"));
    EXPECT_EQ(read->GetLayerColor(2).rgba(), QColor(Qt::yellow).rgba());
    EXPECT_EQ(read->GetLayerGroup(2), 1u);
    EXPECT_EQ(read->GetLayerGroup(3), 1u);
    EXPECT_EQ(read->GetLayerName(4), QStringLiteral("Tone"));
    EXPECT_EQ(read->GetLayerType(4), int(KTDocumentInterface::AdjustmentLayer));
    EXPECT_EQ(read->GetLayerGroup(4), 0u);
    EXPECT_EQ(read->GetLayerName(5), QStringLiteral("Bottom"));
    EXPECT_EQ(read->GetLayerGroup(5), 0u);
    // The documents go before the adjustment their layer holds.
    for (KTDocumentInterface* document : KTDocumentFactory::Instance()->CreatedDocuments())
        KTDocumentFactory::Instance()->Release(document);
    VLAdjustmentManager::ReleaseInstance();
}

TEST_F(VLInternalIOTest, ReadIntoKeepsTheDocumentWhenTheFileIsBroken)
{
    const QByteArray good = ReadAll(WriteSmall("into.velx"));
    WriteAll(Path("cut.velx"), good.left(good.size() / 2));
    KTDocumentInterface* target = NewDocument(QSize(20, 20));
    ASSERT_TRUE(target->InsertLayerWithImage("Keep", Filled(20, 20, 0xFFFFFFFF), QPoint(), 0, 1.0, 1));

    VLInternalIOReader reader;
    reader.ReadInto(Path("cut.velx"), QByteArray(), target, false, nullptr);
    EXPECT_NE(reader.GetStatus(), 0);
    ASSERT_EQ(target->GetLayerCount(), 2u);
    EXPECT_EQ(target->GetLayerName(1), QStringLiteral("Keep"));

    reader.ReadInto(Path("into.velx"), QByteArray(), target, false, nullptr);
    EXPECT_EQ(reader.GetStatus(), 0);
    EXPECT_EQ(target->GetLayerName(1), QStringLiteral("Group"));
}

TEST_F(VLInternalIOTest, SavesThatEndBadlyLeaveThePreviousFile)
{
    const QString target = WriteSmall("previous.velx");
    const QByteArray previous = ReadAll(target);
    KTDocumentInterface* d = NewDocument(QSize(64, 64));
    ASSERT_TRUE(d->InsertLayerWithImage("Other", Filled(64, 64, 0xFF00FF00), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(d->AddChannel("Alpha", Filled(64, 64, 0xFFFFFFFF)));

    // Too little free space: nothing written.
    struct Space
    {
        quint64 free;
        int status;
    };
    static quint64 s_free = 0;
    static QString s_askedFor;
    for (const Space& space : {Space{VLInternalIOWriter::MinimumFreeSpace, 8}, Space{0, 8}}) {
        s_free = space.free;
        VLInternalIOWriter::SetSpaceQuery([](const QString& path) {
            s_askedFor = path;
            return s_free;
        });
        VLInternalIOWriter writer;
        writer.WriteDocument(d, target, false, nullptr);
        EXPECT_EQ(writer.GetStatus(), space.status);
        EXPECT_EQ(ReadAll(target), previous);
        // The volume of the target's folder, not of the folder's parent.
        EXPECT_EQ(QFileInfo(s_askedFor).absolutePath(), QFileInfo(target).absolutePath());
    }
    s_free = VLInternalIOWriter::MinimumFreeSpace + 1;
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return s_free; });

    // Cancelled in the middle.
    VLInternalIOWriter writer;
    g_ioCancelTarget = &writer;
    VLInternalWriteProcessor::SetStepHook(CancelAtChannels);
    writer.WriteDocument(d, target, false, nullptr);
    VLInternalWriteProcessor::SetStepHook(nullptr);
    g_ioCancelTarget = nullptr;
    EXPECT_EQ(writer.GetStatus(), 4);
    EXPECT_EQ(ReadAll(target), previous);

    // Memory running out in the middle: a write error, nothing thrown, no
    // temporary file left.
    VLInternalWriteProcessor::SetStepHook(RunOutOfMemoryAtChannels);
    EXPECT_NO_THROW(writer.WriteDocument(d, target, false, nullptr));
    VLInternalWriteProcessor::SetStepHook(nullptr);
    EXPECT_EQ(writer.GetStatus(), 2);
    EXPECT_EQ(ReadAll(target), previous);
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{QFileInfo(target).fileName()});

    // A target that cannot be written reports the job's error, also with the
    // real volume query, which finds no volume for a folder that is not there.
    for (const bool realQuery : {false, true}) {
        SCOPED_TRACE(realQuery ? "real volume query" : "ample space");
        if (realQuery)
            VLInternalIOWriter::SetSpaceQuery(nullptr);
        writer.WriteDocument(d, Path("no/such/folder/x.velx"), false, nullptr);
        EXPECT_EQ(writer.GetStatus(), 2);
    }
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return s_free; });

    // A full disk and a killed process, in a child process each.
    QProcess full;
    full.start(QStringLiteral(VL_SAVE_CHILD), {QStringLiteral("fsize"), target, QStringLiteral("4096")});
    ASSERT_TRUE(full.waitForFinished(VLTest::Scaled(120000)));
    EXPECT_EQ(full.exitCode(), 2);
    EXPECT_EQ(ReadAll(target), previous);

    ASSERT_TRUE(KillSaveChildWhilePaused(target));
    EXPECT_EQ(ReadAll(target), previous);
    EXPECT_EQ(ReadStatus(target), 0);

    // And a write that succeeds replaces it.
    writer.WriteDocument(d, target, false, nullptr);
    EXPECT_EQ(writer.GetStatus(), 0);
    EXPECT_NE(ReadAll(target), previous);
}

// A disk that fills while a save runs (after the free space was found
// enough): whichever write meets it, the save reports the full disk, and the
// previous file stays with nothing beside it. The seam fails as the system
// does on a full device, which a write to /dev/full shows.
TEST_F(VLInternalIOTest, ADiskThatFillsDuringTheSaveIsAFullDisk)
{
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_EQ(full.write("x", 1), -1);
    EXPECT_TRUE(VLSaveFile::IsNoSpaceError(full)) << full.errorString().toStdString();
    full.close();

    const QString target = WriteSmall("filled.velx");
    const QByteArray previous = ReadAll(target);
    KTDocumentInterface* d = NewDocument(QSize(64, 64));
    ASSERT_TRUE(d->InsertLayerWithImage("Other", Filled(64, 64, 0xFF00FF00), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(d->AddChannel("Alpha", Filled(64, 64, 0xFFFFFFFF)));
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    const QString whole = Path("whole.velx");
    const QString flat = Path("flat.velx");
    const VLImage<KTRGBA32i, 128, 128> image = Filled(64, 64, 0xFF0000FF);
    {
        VLInternalIOWriter writer;
        writer.WriteDocument(d, whole, false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0);
        writer.WriteImage(image, flat, false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0);
    }
    const qint64 size = QFileInfo(whole).size();
    const qint64 flatSize = QFileInfo(flat).size();
    ASSERT_TRUE(QFile::remove(whole) && QFile::remove(flat));
    // In the header, in the thumbnail, in the middle and at the last write.
    const struct
    {
        qint64 document;
        qint64 image;
    } rooms[] = {{0, 0}, {40, 40}, {size / 2, flatSize / 2}, {size - 1, flatSize - 1}};
    for (const auto& room : rooms) {
        SCOPED_TRACE(room.document);
        VLInternalIOWriter writer;
        VLSaveFile::SetSpaceLimit(room.document);
        writer.WriteDocument(d, target, false, nullptr);
        EXPECT_EQ(writer.GetStatus(), 8);
        VLSaveFile::SetSpaceLimit(room.image);
        writer.WriteImage(image, target, false, nullptr);
        EXPECT_EQ(writer.GetStatus(), 8) << "a flat image written as a layered file";
        VLSaveFile::SetSpaceLimit(-1);
        EXPECT_EQ(ReadAll(target), previous);
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{QFileInfo(target).fileName()});
    }
    // Other write errors stay write errors.
    VLInternalIOWriter writer;
    writer.WriteDocument(d, Path("no/such/folder/x.velx"), false, nullptr);
    EXPECT_EQ(writer.GetStatus(), 2);
    writer.WriteDocument(d, target, false, nullptr);
    EXPECT_EQ(writer.GetStatus(), 0);
    VLInternalIOWriter::SetSpaceQuery(nullptr);
}

// Cancel pressed at any step, the last moment included: the status tells
// what happened to the file. Cancelled leaves the previous bytes; success
// means the new document is there.
TEST_F(VLInternalIOTest, CancelAtAnyStepAgreesWithTheFile)
{
    const QString target = WriteSmall("late.velx");
    const QByteArray previous = ReadAll(target);
    KTDocumentInterface* d = NewDocument(QSize(40, 30));
    ASSERT_TRUE(d->InsertLayerWithImage("New", Filled(40, 30, 0xFF00FF00), QPoint(), 0, 1.0, 1));
    for (const char* step : {"layers", "channels", "meta", "commit"}) {
        SCOPED_TRACE(step);
        VLInternalIOWriter writer;
        g_ioCancelTarget = &writer;
        g_cancelStep = step;
        VLInternalWriteProcessor::SetStepHook(CancelAtStep);
        writer.WriteDocument(d, target, false, nullptr);
        VLInternalWriteProcessor::SetStepHook(nullptr);
        g_ioCancelTarget = nullptr;
        g_cancelStep = nullptr;
        const QByteArray now = ReadAll(target);
        if (writer.GetStatus() == 4) {
            EXPECT_EQ(now, previous);
        } else {
            EXPECT_EQ(writer.GetStatus(), 0);
            VLInternalIOReader reader;
            KTDocumentInterface* back = reader.ReadDocument(target, false, nullptr);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->GetDocumentSize(), QSize(40, 30));
            KTDocumentFactory::Instance()->Release(back);
            WriteAll(target, previous);
        }
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
    }
}

TEST_F(VLInternalIOTest, FlatImagesAreWrittenAsOneBackgroundLayer)
{
    VLImageRGBA32 image(300, 120, true);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 300; ++x)
            image.SetPixel(x, y, KTRGBA32i(quint32(x * 131 + y * 7) | 0x80000000u));
    }
    image.SetDPI(150);
    VLInternalIOWriter writer;
    writer.WriteImage(image, Path("flat.velx"), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);

    const QByteArray bytes = ReadAll(Path("flat.velx"));
    EXPECT_NE(bytes.right(7), Magic) << "no trailer";
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    device.seek(PreambleSize);
    FileHeader header;
    ASSERT_TRUE(header.Read(&device, FileHeaderSize));
    EXPECT_EQ(header.resolution, 150u);
    EXPECT_EQ(header.blockOffset, header.thumbnailSize);
    device.seek(device.pos() + qint64(header.blockOffset) + 2);
    LayerHeader layer;
    ASSERT_TRUE(layer.Read(&device));
    EXPECT_EQ(layer.GetName(), QStringLiteral("Background layer"));
    RasterHeader raster;
    ASSERT_TRUE(raster.Read(&device));
    EXPECT_EQ(layer.payloadSize, 28 + raster.dataSize);
    EXPECT_EQ(quint64(device.size() - device.pos()), raster.dataSize) << "the file ends with the PNG";

    VLInternalIOReader reader;
    const QImage preview = reader.ReadPreview(Path("flat.velx"));
    EXPECT_EQ(preview.size(), QSize(256, 102));
    const VLImageRGBA32 back = reader.ReadImage(Path("flat.velx"), false, nullptr);
    EXPECT_EQ(reader.GetStatus(), 0);
    ASSERT_EQ(back.Size(), image.Size());
    KTDocumentInterface* d = reader.ReadDocument(Path("flat.velx"), false, nullptr);
    ASSERT_EQ(d->GetLayerCount(), 2u);
    const VLImageRGBA32* layerImage = d->GetLayerImageForRead(1);
    for (int y = 0; y < 120; y += 7) {
        for (int x = 0; x < 300; x += 11)
            ASSERT_EQ(quint32(layerImage->GetPixel(x, y)), quint32(image.GetPixel(x, y)));
    }
    EXPECT_TRUE(QDir(KTFileIOManager::GetTemporaryPath()).entryList({QStringLiteral("~velx*")}).isEmpty());

    // The pixels pass through a file in the temporary folder, which other
    // users may share: it is the user's alone.
    const QString staged = VLInternalWriteProcessor::MakeTemporaryPngPath();
    ASSERT_FALSE(staged.isEmpty());
    EXPECT_EQ(QFileInfo(staged).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(staged);
}

TEST(VLCodecsPluginTest, OffersTheLayeredFormat)
{
    VLCodecsPlugin plugin;
    EXPECT_EQ(plugin.GetFormatFlags(QStringLiteral("VELX")), 3);
    VLImageFileReader* reader = plugin.CreateReader(QStringLiteral("velx"));
    VLImageFileWriter* writer = plugin.CreateWriterByUID(QStringLiteral("{00000000-0000-0000-0000-000000000002}"));
    ASSERT_TRUE(reader && writer);
    EXPECT_EQ(writer->GetFormatFlags(QStringLiteral("png")), 4);
    EXPECT_FALSE(plugin.ReleaseReader(writer));
    EXPECT_TRUE(plugin.ReleaseReader(reader));
    EXPECT_TRUE(plugin.ReleaseWriter(writer));
    EXPECT_FALSE(plugin.ReleaseWriter(nullptr));
}

TEST_F(VLInternalIOTest, MorePlanesThanCodingWindowComeBackInOrder)
{
    // A pool of one thread codes two planes at a time; twelve planes make
    // the window move.
    auto one = std::make_unique<VLTest::PoolThreads>(1);
    KTDocumentInterface* d = NewDocument(QSize(40, 30));
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(d->InsertLayerWithImage(QStringLiteral("L%1").arg(i), Filled(40, 30, 0xFF000000u | quint32(i * 40)),
                                            QPoint(i, i), 0, 1.0, 1));
        ASSERT_TRUE(d->CreateLayerMask(1, Filled(20, 20, 0xFF000000u | quint32(i * 40 + 1)), false));
    }
    VLInternalIOWriter writer;
    writer.WriteDocument(d, Path("many.velx"), false, nullptr);
    one.reset();
    ASSERT_EQ(writer.GetStatus(), 0);

    VLInternalIOReader reader;
    KTDocumentInterface* read = reader.ReadDocument(Path("many.velx"), false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_EQ(read->GetLayerCount(), 7u);
    for (uint i = 1; i < 7; ++i) {
        EXPECT_EQ(quint32(read->GetLayerImageForRead(i)->GetPixel(3, 3)),
                  quint32(d->GetLayerImageForRead(i)->GetPixel(3, 3)));
        EXPECT_EQ(quint32(read->GetLayerMaskForRead(i)->GetPixel(3, 3)),
                  quint32(d->GetLayerMaskForRead(i)->GetPixel(3, 3)));
    }
}

// Opening a layered file decodes its planes side by side; the bar of that
// stage moves forward only and ends full, whichever thread decoded the last
// plane.
TEST_F(VLInternalIOTest, ReadProgressOfPlanesMovesForwardAndEndsFull)
{
    KTDocumentInterface* d = NewDocument(QSize(160, 120));
    for (int i = 0; i < 8; ++i) {
        VLImageRGBA32 image(160, 120, true);
        quint32 seed = quint32(i + 1) * 2654435761u;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 160; ++x) {
                seed = seed * 1664525u + 1013904223u;
                image.SetPixel(x, y, KTRGBA32i(seed | 0xFF000000u));
            }
        }
        ASSERT_TRUE(d->InsertLayerWithImage(QStringLiteral("L%1").arg(i), image, QPoint(), 0, 1.0, 1));
    }
    VLInternalIOWriter writer;
    writer.WriteDocument(d, Path("planes.velx"), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);

    VLInternalIOReader reader;
    std::vector<std::vector<int>> stages;
    QObject::connect(&reader, &VLImageFileReader::ProgressStageChanged, [&](const QString&) { stages.emplace_back(); });
    QObject::connect(&reader, &VLImageFileReader::ReadProgressChanged, [&](int value) {
        if (!stages.empty())
            stages.back().push_back(value);
    });
    KTDocumentInterface* read = reader.ReadDocument(Path("planes.velx"), false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    KTDocumentFactory::Instance()->Release(read);
    QCoreApplication::processEvents();
    ASSERT_FALSE(stages.empty());
    const std::vector<int>& planes = stages.front();
    ASSERT_FALSE(planes.empty());
    EXPECT_TRUE(std::is_sorted(planes.begin(), planes.end())) << ::testing::PrintToString(planes);
    EXPECT_EQ(planes.back(), 100) << ::testing::PrintToString(planes);
}

// Every plane (a layer's image by its own bounds, its mask by its own) goes
// through the program's memory check before its pixels exist: on a machine
// that cannot take one, the open is refused as out of memory.
TEST_F(VLInternalIOTest, PlanesTheMemoryCheckRefusesFailTheOpen)
{
    struct Case
    {
        QSize layer;
        QSize mask; // empty: no mask
        int status;
    };
    const Case cases[] = {
        {QSize(500, 400), QSize(), 64},         // 800 kB, above 75 % of 1 MiB
        {QSize(100, 100), QSize(500, 400), 64}, // the mask alone is too large
        {QSize(100, 100), QSize(200, 100), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        KTDocumentInterface* d = NewDocument(QSize(500, 400));
        ASSERT_TRUE(d->InsertLayerWithImage("Layer", Filled(c.layer.width(), c.layer.height(), 0xFF204060), QPoint(),
                                            0, 1.0, 1));
        if (!c.mask.isEmpty()) {
            ASSERT_TRUE(d->CreateLayerMask(1, Filled(c.mask.width(), c.mask.height(), 0xFFFFFFFF), false));
        }
        VLInternalIOWriter writer;
        writer.WriteDocument(d, Path("memory.velx"), false, nullptr);
        ASSERT_EQ(writer.GetStatus(), 0);
        KTDocumentManager::SetMemoryInfoProvider(OneMebibyte);
        {
            TinyMemoryManager manager;
            EXPECT_EQ(ReadStatus(Path("memory.velx")), c.status);
        }
        KTDocumentManager::SetMemoryInfoProvider(nullptr);
    }
}

// A save's bar counts the planes as they are written, from start to end
// once: it never goes back for the next layer, mask or channel.
TEST_F(VLInternalIOTest, WriteProgressCountsPlanesForwardOnce)
{
    KTDocumentInterface* d = NewDocument(QSize(64, 48));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(d->InsertLayerWithImage(QStringLiteral("L%1").arg(i), Filled(64, 48, 0xFF000000u | quint32(i)),
                                            QPoint(), 0, 1.0, 1));
        ASSERT_TRUE(d->CreateLayerMask(1, Filled(32, 32, 0xFFFFFFFF), false));
    }
    ASSERT_TRUE(d->AddChannel("Alpha", Filled(64, 48, 0xFFFFFFFF)));
    VLInternalIOWriter writer;
    std::vector<int> values;
    QObject::connect(&writer, &VLImageFileWriter::WriteProgressChanged, [&](int value) { values.push_back(value); });
    writer.WriteDocument(d, Path("progress.velx"), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    QCoreApplication::processEvents();
    ASSERT_FALSE(values.empty());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << ::testing::PrintToString(values);
    EXPECT_EQ(values.back(), 100) << ::testing::PrintToString(values);
}

// Memory running out during an open: the reader reports out of memory and
// gives no document, nothing escapes it.
TEST_F(VLInternalIOTest, MemoryRunningOutWhileOpeningIsOutOfMemory)
{
    const QString path = WriteSmall("open.velx");
    KTDocumentManager::SetMemoryInfoProvider(FailingMemoryQuery);
    {
        TinyMemoryManager manager;
        VLInternalIOReader reader;
        KTDocumentInterface* d = nullptr;
        EXPECT_NO_THROW(d = reader.ReadDocument(path, false, nullptr));
        EXPECT_EQ(reader.GetStatus(), 64);
        if (d)
            KTDocumentFactory::Instance()->Release(d);
    }
    KTDocumentManager::SetMemoryInfoProvider(nullptr);
}

namespace {

QString g_replacement;

// Another program saves over the file being opened: a new file takes its
// name while the reader holds the old one open.
void SaveOverTheFileBeingRead(const QString& fileName)
{
    if (g_replacement.isEmpty())
        return;
    ASSERT_EQ(std::rename(QFile::encodeName(g_replacement).constData(), QFile::encodeName(fileName).constData()), 0);
    g_replacement.clear();
}

} // namespace

// A file saved over while it is opened: the open reads the file it opened,
// every plane with its own layer, never the pixels of the file that took its
// name meanwhile.
TEST_F(VLInternalIOTest, AFileSavedOverWhileOpeningKeepsItsOwnPixels)
{
    const quint32 old = 0xFF102030;
    const quint32 newer = 0xFF302010; // the same bytes in another order: PNGs of the same length
    KTDocumentInterface* d = NewDocument(QSize(96, 64));
    ASSERT_TRUE(d->InsertLayerWithImage("Old", Filled(96, 64, old), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(d->InsertLayerWithImage("Over", Filled(40, 30, old), QPoint(5, 6), 0, 1.0, 2));
    const QString opened = Path("opened.velx");
    VLInternalIOWriter writer;
    writer.WriteDocument(d, opened, false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);

    // The file saved over it: the same records, the planes in the other
    // colour at the same places.
    QByteArray bytes = ReadAll(opened);
    for (const QSize& size : {QSize(96, 64), QSize(40, 30)}) {
        const auto png = [&size](quint32 colour) {
            QByteArray coded;
            QBuffer buffer(&coded);
            buffer.open(QIODevice::WriteOnly);
            EXPECT_EQ(VLVelxPng::Encode(Filled(size.width(), size.height(), colour), &buffer, VLVelxPng::Callbacks()),
                      VLVelxPng::Result::Ok);
            return coded;
        };
        const QByteArray from = png(old);
        const QByteArray to = png(newer);
        ASSERT_EQ(from.size(), to.size());
        const int at = bytes.indexOf(from);
        ASSERT_GT(at, 0) << size.width() << "x" << size.height();
        bytes.replace(at, from.size(), to);
    }
    g_replacement = Path("newer.velx");
    WriteAll(g_replacement, bytes);

    VLInternalReadProcessor::SetReadAheadHook(SaveOverTheFileBeingRead);
    VLInternalIOReader reader;
    KTDocumentInterface* read = reader.ReadDocument(opened, false, nullptr);
    VLInternalReadProcessor::SetReadAheadHook(nullptr);
    ASSERT_TRUE(g_replacement.isEmpty()) << "the file was saved over";
    ASSERT_EQ(ReadAll(opened), bytes);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetLayerCount(), 3u);
    for (uint i = 1; i < 3; ++i)
        EXPECT_EQ(quint32(read->GetLayerImageForRead(i)->GetPixel(2, 2)), old) << "layer " << i;
    KTDocumentFactory::Instance()->Release(read);
}
