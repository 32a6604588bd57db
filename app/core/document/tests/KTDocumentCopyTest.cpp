// Copies made by the factory: shared tiles, independence after a write,
// rebound links, fresh identifiers; releasing leaves nothing behind.

#include "DocumentTestSupport.h"
#include "VLTestSupport.h"

#include "GuideItem.h"
#include "KTBlendingSuspension.h"
#include "KTPathsListModel.h"
#include "SolidColorFillLayerData.h"

#include <KTFileIOManager.h>
#include <VLHeldFiles.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>

namespace {

class KTDocumentCopyTest : public DocumentTest
{
protected:
    // 1 clip (clipping mask on 2), 2 base (red label), 3 group "G" (blue),
    // 4 member without label, 5 member with a mask, 6 fill.
    KTDocumentInterface* Scripted()
    {
        KTDocumentInterface* document = NewDocument();
        document->InsertFillLayer("Fill", 1, 0, new SolidColorFillLayerData(Qt::yellow));
        document->InsertLayerWithImage("Masked", Filled(32, 32, 0xFF00FF00), QPoint(3, 4), 0, 1.0, 1);
        document->InsertLayerWithImage("Plain", Filled(16, 16, 0xFF0000FF), QPoint(), 0, 1.0, 1);
        document->CreateGroupFromLayers("G", 0, Qt::blue, 0.5, {1, 2}, 1);
        document->InsertLayerWithImage("Base", Filled(200, 150, 0xFFFF0000), QPoint(), 14, 0.25, 1);
        document->InsertLayerWithImage("Clip", Filled(10, 10, 0xFF00FFFF), QPoint(), 0, 1.0, 1);
        document->CreateClippingMasks({1});
        document->CreateLayerMask(5, Filled(32, 32, 0xFF000000), true);
        Entry(document, 2).layer->colorLabel = Qt::red;
        Entry(document, 4).layer->colorLabel = QColor(Qt::transparent);
        document->InsertChannel("Alpha 1", 0);
        document->AddChannel("Alpha 2", Filled(8, 8, 0x80000000));
        document->SetDPI(300);
        TakeRequests(document);
        return document;
    }
};

TEST_F(KTDocumentCopyTest, CopyKeepsEveryPropertyWithFreshIdentifiersAndReboundLinks)
{
    KTDocumentInterface* source = Scripted();
    const QStringList sourceUIDs = [&] {
        QStringList uids;
        for (uint i = 0; i < source->GetLayerCount(); ++i)
            uids << source->GetLayerUID(i);
        return uids;
    }();
    // The copy's label rule: a label-less layer in a group shows the group's.
    Entry(source, 4).layer->colorLabel = QColor(Qt::transparent);

    KTDocumentInterface* copy = KTDocumentFactory::Instance()->Copy(source);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetLayerCount(), source->GetLayerCount());
    for (uint i = 0; i < copy->GetLayerCount(); ++i) {
        EXPECT_EQ(copy->GetLayerType(i), source->GetLayerType(i)) << i;
        EXPECT_EQ(copy->GetLayerName(i), source->GetLayerName(i)) << i;
        EXPECT_EQ(copy->GetLayerBlendMode(i), source->GetLayerBlendMode(i)) << i;
        EXPECT_DOUBLE_EQ(copy->GetLayerOpacity(i), source->GetLayerOpacity(i)) << i;
        EXPECT_EQ(Entry(copy, i).layer->flags, Entry(source, i).layer->flags) << i;
        EXPECT_FALSE(sourceUIDs.contains(copy->GetLayerUID(i))) << i;
        EXPECT_EQ(source->GetLayerUID(i), sourceUIDs[int(i)]) << i;
    }
    // Links point into the copy's own table.
    EXPECT_EQ(Entry(copy, 1).layer->clipBase, Entry(copy, 2).layer);
    EXPECT_EQ(Entry(copy, 1).AsRaster()->image.GetClipBase(), &Entry(copy, 2).AsRaster()->image);
    EXPECT_EQ(Entry(copy, 4).layer->parentGroup, Entry(copy, 3).layer);
    EXPECT_EQ(Entry(copy, 5).layer->parentGroup, Entry(copy, 3).layer);
    EXPECT_EQ(copy->GetGroupLayerCount(3), 2u);
    // Labels: an ungrouped raster keeps its own; a grouped one without a
    // label shows the group's.
    EXPECT_EQ(copy->GetLayerColor(2), QColor(Qt::red));
    EXPECT_EQ(copy->GetLayerColor(4), QColor(Qt::blue));
    EXPECT_EQ(copy->GetMaskRect(5), source->GetMaskRect(5));

    EXPECT_EQ(copy->GetChannelCount(), 2u);
    EXPECT_EQ(copy->GetChannelName(0), QStringLiteral("Alpha 1"));
    EXPECT_EQ(copy->GetChannelName(1), QStringLiteral("Alpha 2"));
    EXPECT_EQ(*copy->GetChannelImageForRead(1), *source->GetChannelImageForRead(1));

    EXPECT_EQ(copy->GetDPI(), 300);
    EXPECT_TRUE(copy->GetDocumentName().isEmpty());
    EXPECT_NE(copy->GetDocumentIdentifier(), QString());
    EXPECT_FALSE(copy->HasSelection());
    EXPECT_EQ(copy->GetDocumentSize(), source->GetDocumentSize());
    // A copy asks for its first composition.
    EXPECT_EQ(TakeRequests(copy), QList<QRect>{QRect()});
}

TEST_F(KTDocumentCopyTest, CopiesShareTilesUntilOneIsWritten)
{
    KTDocumentInterface* source = Scripted();
    KTDocumentInterface* copy = KTDocumentFactory::Instance()->Copy(source);
    VLImageRGBA32& sourceImage = Entry(source, 2).AsRaster()->image;
    VLImageRGBA32& copyImage = Entry(copy, 2).AsRaster()->image;
    EXPECT_TRUE(copyImage.SharesStorageWith(sourceImage));

    copy->LockLayerForWrite(2);
    copyImage.SetPixel(0, 0, 0xFF000000);
    copy->UnlockLayer(2);
    EXPECT_EQ(quint32(sourceImage.GetPixel(0, 0)), 0xFFFF0000u);
    EXPECT_EQ(quint32(copyImage.GetPixel(0, 0)), 0xFF000000u);
    // Only the written tile parted.
    EXPECT_TRUE(copyImage.SharesStorageWith(sourceImage));
    EXPECT_FALSE(copyImage.IsTileShared(0, 0));

    // Releasing the source leaves the copy whole.
    ASSERT_TRUE(KTDocumentFactory::Instance()->Release(source));
    KTRGBA32i pixel;
    ASSERT_TRUE(copy->GetLayerPixel(2, QPoint(150, 140), pixel));
    EXPECT_EQ(quint32(pixel), 0xFFFF0000u);
}

// A fill layer of the copy has a colour of its own: a new colour for it
// leaves the source's fill as it was.
TEST_F(KTDocumentCopyTest, AFillLayerOfTheCopyChangesAlone)
{
    KTDocumentInterface* source = Scripted();
    KTDocumentInterface* copy = KTDocumentFactory::Instance()->Copy(source);
    ASSERT_NE(copy, nullptr);
    copy->SetFillColor(6, Qt::red);
    QColor color;
    ASSERT_TRUE(copy->GetFillColor(6, color));
    EXPECT_EQ(color, QColor(Qt::red));
    ASSERT_TRUE(source->GetFillColor(6, color));
    EXPECT_EQ(color, QColor(Qt::yellow));
}

TEST_F(KTDocumentCopyTest, AdjustmentLayerCopyOpensItsOwnSessionWithTheSameData)
{
    RecordingAdjustment adjustment;
    KTDocumentInterface* source = NewDocument();
    ASSERT_TRUE(source->InsertAdjustmentLayer("Levels", 1, &adjustment));
    const QString sourceSession = adjustment.open.first();
    adjustment.blobs[sourceSession] = "levels 1 2 3";

    KTDocumentInterface* copy = KTDocumentFactory::Instance()->Copy(source);
    ASSERT_EQ(adjustment.open.size(), 2);
    const QString copySession = adjustment.open.last();
    EXPECT_NE(copySession, sourceSession);
    EXPECT_EQ(adjustment.blobs.value(copySession), QByteArray("levels 1 2 3"));
    EXPECT_TRUE(adjustment.attached.contains(copySession));

    KTDocumentFactory::Instance()->Release(copy);
    EXPECT_EQ(adjustment.released, QStringList{copySession});
    EXPECT_EQ(adjustment.open, QStringList{sourceSession});

    // A pixel change below the adjustment layer reaches its session.
    ASSERT_TRUE(source->AddLayerFromImage("Below", VLImageRGBA32(4, 4)));
    QSignalSpy changed(source, &KTDocumentInterface::LayerDataChanged);
    source->LayerDataChangedExternal(2);
    EXPECT_EQ(adjustment.changed, QStringList{sourceSession});
    EXPECT_EQ(changed.size(), 1);
    KTDocumentFactory::Instance()->Release(source);
    EXPECT_TRUE(adjustment.open.isEmpty());
}

// This process's page files only: a test program run by hand shares the
// temporary folder with other programs that keep page files of their own.
// Those it holds open count as well as those still named in a folder.
QStringList PageFiles()
{
    QStringList files;
    const QString mine = QStringLiteral("velmora*_%1_*.page").arg(QCoreApplication::applicationPid());
    QDirIterator it(QDir::tempPath(), {mine}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    const QRegExp match(mine, Qt::CaseSensitive, QRegExp::Wildcard);
    for (const VLTest::HeldFile& held : VLTest::HeldFiles()) {
        if (match.exactMatch(QFileInfo(held.path).fileName()))
            files << held.descriptor;
    }
    files.sort();
    return files;
}

TEST_F(KTDocumentCopyTest, ReleasingDocumentsLeavesNoPageFile)
{
    const QStringList before = PageFiles();
    KTDocumentInterface* source = Scripted();
    KTDocumentInterface* copy = KTDocumentFactory::Instance()->Copy(source);
    EXPECT_TRUE(KTDocumentFactory::Instance()->Release(copy));
    EXPECT_TRUE(KTDocumentFactory::Instance()->Release(source));
    EXPECT_EQ(PageFiles(), before);
}

TEST_F(KTDocumentCopyTest, DocumentAnnouncesItsCloseBeforeItGoes)
{
    KTDocumentInterface* document = NewDocument();
    QSignalSpy closing(document, &KTDocumentInterface::AboutToClose);
    QSignalSpy destroyed(document, &QObject::destroyed);
    KTDocumentFactory::Instance()->Release(document);
    EXPECT_EQ(closing.size(), 1);
    EXPECT_EQ(destroyed.size(), 1);
}

TEST_F(KTDocumentCopyTest, AFailingBlendingThreadIsReplacedAndTheFailureForwarded)
{
    KTDocumentInterface* document = NewDocument();
    KTBlendingThread* failing = Thread(document);
    QSignalSpy exception(document, &KTDocumentInterface::Exception);
    emit failing->Exception(QStringLiteral("BadAlloc exception in KTBlendingThread"));
    ASSERT_TRUE(exception.wait(VLTest::Scaled(10000)));
    EXPECT_EQ(exception.first().first().toString(), QStringLiteral("BadAlloc exception in KTBlendingThread"));
    ASSERT_NE(Thread(document), nullptr);
    EXPECT_NE(Thread(document), failing);
    document->BlendAll();
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect()});
}

TEST_F(KTDocumentCopyTest, SuspendedBlendingDropsRequestsUntilResumed)
{
    KTDocumentInterface* document = NewDocument();
    document->SuspendBlending(true, true);
    document->SuspendBlending(false, false); // a forced hold needs a forced release
    document->BlendRect(QRect(0, 0, 5, 5));
    EXPECT_TRUE(TakeRequests(document).isEmpty());
    document->SuspendBlending(false, true);
    document->BlendRect(QRect(0, 0, 5, 5));
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect(0, 0, 5, 5)});
    // After a forced hold and its release (a file read), the plain holds of
    // commands still hold.
    document->SuspendBlending(true, false);
    document->BlendRect(QRect(1, 1, 5, 5));
    EXPECT_TRUE(TakeRequests(document).isEmpty());
    document->SuspendBlending(false, false);
    document->BlendRect(QRect(2, 2, 5, 5));
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect(2, 2, 5, 5)});
}

// The guard holds its own kind for its life and resumes it on every way
// out, a throw included, leaving a hold of the other kind in place.
TEST_F(KTDocumentCopyTest, TheBlendingSuspensionGuardResumesItsOwnKind)
{
    for (const auto kind : {KTBlendingSuspension::Plain, KTBlendingSuspension::Forced}) {
        KTDocumentInterface* document = NewDocument();
        try {
            const KTBlendingSuspension suspension(document, kind);
            document->BlendRect(QRect(0, 0, 5, 5));
            EXPECT_TRUE(TakeRequests(document).isEmpty()) << kind;
            throw 1;
        } catch (int) {
        }
        document->BlendRect(QRect(1, 1, 5, 5));
        EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect(1, 1, 5, 5)}) << kind;

        const bool otherForced = kind == KTBlendingSuspension::Plain;
        document->SuspendBlending(true, otherForced);
        {
            const KTBlendingSuspension suspension(document, kind);
        }
        document->BlendRect(QRect(2, 2, 5, 5));
        EXPECT_TRUE(TakeRequests(document).isEmpty()) << kind;
        document->SuspendBlending(false, otherForced);
    }
}

// A changed layer style restyles the composite: the layers are unchanged,
// so no composition is asked for.
TEST_F(KTDocumentCopyTest, AStyleChangeAsksForNoComposition)
{
    KTDocumentInterface* document = NewDocument();
    TakeRequests(document);
    Concrete(document)->OnStyleChanged();
    EXPECT_TRUE(TakeRequests(document).isEmpty());
}

} // namespace

namespace {

class KTDocumentModelsCopyTest : public DocumentTest
{
};

// Staged guides, paths, colour samples and models belong to each document:
// a copy takes copies, and either can go first.
TEST_F(KTDocumentModelsCopyTest, CopyTakesGuidesAndPathsOfItsOwn)
{
    KTDocumentInterface* source = NewDocument(QSize(400, 300));
    source->CreateGuide(Qt::cyan, QLineF(0, 10, 400, 10), Qt::Horizontal);
    source->CreateGuide(Qt::magenta, QLineF(20, 0, 20, 300), Qt::Vertical);
    ASSERT_TRUE(source->HasGuides());
    ASSERT_NE(source->GetPathListModel(), nullptr);
    ASSERT_NE(source->GetColorSamples(), nullptr);
    KTPath path;
    path.append(qMakePair(QList<KTPathElement>{KTPathElement(QPointF(1, 1), KTPathElement::ElementType(0)),
                                              KTPathElement(QPointF(50, 60), KTPathElement::ElementType(0))},
                          0));
    source->GetPathListModel()->PushBackPath(path, QStringLiteral("Outline"));
    QMap<int, GuideItem*> viewGuides;
    source->SetGuidesRef(&viewGuides);
    EXPECT_FALSE(source->HasGuidesRef());

    KTDocumentInterface* copy = KTDocumentFactory::Instance()->Copy(source);
    ASSERT_EQ(copy->GetGuides().size(), 2);
    EXPECT_NE(copy->GetGuides().first(), source->GetGuides().first());
    EXPECT_EQ(copy->GetGuides().first()->GetLine(), QLineF(0, 10, 400, 10));
    EXPECT_EQ(copy->GetGuides().last()->GetOrientation(), Qt::Vertical);
    EXPECT_EQ(copy->GetGuidesRef(), &viewGuides);
    ASSERT_NE(copy->GetPathListModel(), nullptr);
    EXPECT_NE(copy->GetPathListModel(), source->GetPathListModel());
    EXPECT_EQ(copy->GetPathListModel()->GetPathName(0), QStringLiteral("Outline"));
    EXPECT_EQ(copy->GetPathListModel()->GetPath(0), path);
    EXPECT_NE(copy->GetColorSamples(), source->GetColorSamples());

    EXPECT_TRUE(KTDocumentFactory::Instance()->Release(source));
    EXPECT_EQ(copy->GetGuides().first()->GetColor(), QColor(Qt::cyan));
    copy->ReleaseGuides();
    EXPECT_FALSE(copy->HasGuides());
}

} // namespace
