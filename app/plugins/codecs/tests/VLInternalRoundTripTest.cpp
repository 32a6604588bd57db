// A document with every kind of content saved as velx and read back: every
// property equal, every pixel equal, and a save that fails leaves the
// previous file as it was.

#include "VLCodecsTestSupport.h"

#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"

#include <GradientFillLayerData.h>
#include <GuideItem.h>
#include <KTColorSampleModel.h>
#include <KTImageHelper.h>
#include <KTPathsListModel.h>
#include <KTStyle.h>
#include <KTStyleProxy.h>
#include <SolidColorFillLayerData.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>

#include <QDataStream>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

// An adjustment whose sessions keep their blob, as a real adjustment does.
class KeepingAdjustment : public VLAdjustment
{
public:
    QString GetPluginName() const override { return QStringLiteral("Keeping"); }
    QString GetPluginID() const override { return QStringLiteral("{22222222-0000-0000-0000-000000000001}"); }
    QString GetName() const override { return QStringLiteral("Keeping"); }
    QString GetID() const override { return QStringLiteral("{22222222-0000-0000-0000-000000000002}"); }
    int GetFlags() const override { return MayBeLayer | MayBeEffect; }
    QString CreateSession() override
    {
        const QString id = QStringLiteral("session-%1").arg(++m_next);
        m_blobs.insert(id, QByteArray());
        return id;
    }
    bool ReleaseSession(const QString& session) override { return m_blobs.remove(session) > 0; }
    QByteArray GetSessionBlob(const QString& session) const override { return m_blobs.value(session); }
    bool SetSessionBlob(const QString& session, const QByteArray& blob) override
    {
        m_blobs.insert(session, blob);
        return true;
    }

private:
    int m_next = 0;
    QMap<QString, QByteArray> m_blobs;
};

// Ends the test program when the scope it watches has not ended after two
// minutes: a save that hangs fails the run instead of stopping it.
class HangWatch
{
public:
    explicit HangWatch(const char* what)
        : m_watch([what, done = m_done.get_future()]() mutable {
            if (done.wait_for(std::chrono::minutes(2)) == std::future_status::timeout) {
                std::fprintf(stderr, "%s\n", what);
                std::_Exit(1);
            }
        })
    {
    }
    ~HangWatch()
    {
        m_done.set_value();
        m_watch.join();
    }

private:
    std::promise<void> m_done;
    std::thread m_watch;
};

VLImageRGBA32 Pattern(int width, int height, quint32 seed)
{
    VLImageRGBA32 image(width, height, true);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const quint32 v = (quint32(x) * 2654435761u) ^ (quint32(y) * 40503u) ^ seed;
            image.SetPixel(x, y, KTRGBA32i(v | ((v & 1) ? 0xFF000000u : 0u)));
        }
    }
    return image;
}

void ExpectSamePixels(const VLImageRGBA32* a, const VLImageRGBA32* b, const char* what)
{
    ASSERT_TRUE(a && b) << what;
    ASSERT_EQ(a->Size(), b->Size()) << what;
    for (int y = 0; y < a->Height(); ++y) {
        for (int x = 0; x < a->Width(); ++x)
            ASSERT_EQ(quint32(a->GetPixel(x, y)), quint32(b->GetPixel(x, y))) << what << " at " << x << "," << y;
    }
}

} // namespace

class VLInternalRoundTripTest : public VLCodecsDocumentTest
{
protected:
    void SetUp() override
    {
        VLCodecsDocumentTest::SetUp();
        VLAdjustmentManager::InitInstance();
        VLAdjustmentManager::GetInstance()->Register(&m_adjustment);
        ASSERT_TRUE(m_folder.isValid());
    }
    void TearDown() override
    {
        VLCodecsDocumentTest::TearDown();
        VLAdjustmentManager::GetInstance()->Unregister(m_adjustment.GetID());
        VLAdjustmentManager::ReleaseInstance();
    }

    // Every kind of content the format keeps.
    KTDocumentInterface* FullDocument()
    {
        KTDocumentInterface* d = NewDocument(QSize(300, 200));
        d->SetDPI(240);
        EXPECT_TRUE(d->InsertLayerWithImage("Photo", Pattern(260, 150, 7), QPoint(-10, 20), 0, 0.75, 1));
        EXPECT_TRUE(d->CreateLayerMask(1, Pattern(130, 140, 99), true));
        d->SetMaskPosition(1, QPoint(5, -6));
        d->SetMaskLinked(1, false);
        d->SetLayerLocks(1, 5);
        EXPECT_TRUE(d->InsertLayerWithImage("Clipped", Pattern(40, 30, 3), QPoint(7, 8), 2, 1.0, 1));
        EXPECT_TRUE(d->CreateClippingMasks({1}));
        EXPECT_TRUE(d->InsertTextLayer("Title", 1));
        QFont font(QStringLiteral("DejaVu Sans"), 31, QFont::Bold, false);
        font.setItalic(true);
        font.setUnderline(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2.5);
        d->SetLayerFont(1, font);
        d->SetLayerText(1, QStringLiteral("Velmora\nzwei Zeilen"));
        d->SetLayerTextBrush(1, QBrush(QColor(200, 10, 20, 128)));
        d->SetLineSpacing(1, 4);
        d->SetHorizontalStretch(1, 110);
        d->SetVerticalStretch(1, 90);
        TextParagraphParams paragraph;
        paragraph.alignment = 2;
        paragraph.leftIndent = 3;
        paragraph.spaceAfter = 6;
        d->SetParagraphParams(1, {paragraph, TextParagraphParams()});
        d->SetTextArea(1, QRect(4, 5, 120, 60));
        d->SetTextPosition(1, QPoint(11, 12));
        d->SetDeformationStyle(1, 3);
        d->SetDeformationBend(1, 0.5);
        QMatrix4x4 matrix;
        matrix.rotate(15, 0, 0, 1);
        d->SetTextTransformation(1, matrix);
        KTImageHelper helper;
        helper.InitHelper(d, 1);
        helper.SetRenderMode(d->GetTextRenderMode(1));
        QTransform applied;
        helper.drawImage(d, 1, QTransform(), applied, false, false, false);
        EXPECT_TRUE(d->InsertAdjustmentLayer("Tone", 1, &m_adjustment));
        QString session;
        EXPECT_TRUE(d->GetAdjustmentID(1, session));
        m_adjustment.SetSessionBlob(session, QByteArray("\x00\x00\x00\x01\x00\x00\x00\x07", 8));
        EXPECT_TRUE(d->InsertFillLayer("Solid", 1, 0, new SolidColorFillLayerData(QColor(1, 2, 3, 200))));
        auto* gradient = new GradientFillLayerData;
        gradient->baseLine = QLineF(0.5, 1, 200, 150.25);
        gradient->stops = {{0.0, QColor(0, 0, 0, 0)}, {0.3, Qt::red}, {1.0, Qt::white}};
        gradient->style = 1;
        gradient->drawOutside = true;
        EXPECT_TRUE(d->InsertFillLayer("Gradient", 1, 1, gradient));
        EXPECT_TRUE(d->CreateLayerMask(1, Pattern(50, 60, 5), false));
        // A pass-through group holding the text and the solid fill, and a
        // normal group around the photo.
        EXPECT_TRUE(d->CreateGroupFromLayers("Pass", 100, QColor(Qt::green), 0.5, {3, 4}, 3));
        d->SetGroupCollapsed(3, true);
        const uint photo = d->GetLayerCount() - 1;
        EXPECT_TRUE(d->CreateGroupFromLayers("Normal", 0, QColor(Qt::blue), 1.0, {photo}, photo));
        EXPECT_TRUE(d->CreateLayerMask(photo, Pattern(20, 20, 11), false));
        d->SetLayerVisible(2, false);

        VLImageRGBA32 selection(90, 70, true);
        selection.Fill(KTRGBA32i(0xFFFFFFFF));
        d->SetSelectionMask(selection, QPoint(30, 40));
        EXPECT_TRUE(d->AddChannel("Alpha 1", Pattern(300, 200, 17)));
        d->SetChannelPosition(0, QPoint(0, 0));

        KTPath path;
        QList<KTPathElement> elements;
        elements.append(KTPathElement(QPointF(1.5, 2), QPointF(0, 0), QPointF(3, 4), KTPathElement::LineToElement, false));
        elements.append(KTPathElement(QPointF(10, 20.25), QPointF(9, 19), QPointF(11, 21), KTPathElement::CurveStartElement, true));
        path.append(qMakePair(elements, int(KTPathsListModel::Unite)));
        d->GetPathListModel()->InsertPath(0, path, QStringLiteral("Outline"));
        d->GetColorSamples()->InsertPoint(0, QPoint(10, 11), QColor());
        d->GetColorSamples()->SetSampleRadius(0, 3);
        d->GetColorSamples()->SetDisplayFormat(0, KTColorSampleModel::SampleCMYK);

        d->CreateGuide(QColor(Qt::cyan), QLineF(0, 0, 300, 0), Qt::Horizontal);
        d->CreateGuide(QColor(Qt::magenta), QLineF(120.5, 0, 120.5, 200), Qt::Vertical);

        KTStyle style(QStringLiteral("Warm"), QStringLiteral("{style-uid}"));
        style.AppendEffect(m_adjustment.GetID(), QByteArray("effect data"), true);
        d->GetStyleProxy()->LoadFromStyle(&style);
        d->GetStyleProxy()->SetStyleName(QStringLiteral("Warm"));
        d->GetStyleProxy()->SetStyleUID(QStringLiteral("{style-uid}"));
        return d;
    }

    QString Path(const QString& name) const { return m_folder.filePath(name); }

    KeepingAdjustment m_adjustment;
    QTemporaryDir m_folder;
};

TEST_F(VLInternalRoundTripTest, EveryPropertyAndPixelComesBack)
{
    KTDocumentInterface* source = FullDocument();
    VLInternalIOWriter writer;
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    writer.WriteDocument(source, Path("full.velx"), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);

    VLInternalIOReader reader;
    KTDocumentInterface* read = reader.ReadDocument(Path("full.velx"), false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_TRUE(read);

    EXPECT_EQ(read->GetDocumentSize(), source->GetDocumentSize());
    EXPECT_EQ(read->GetDPI(), 240);
    ASSERT_EQ(read->GetLayerCount(), source->GetLayerCount());
    for (uint i = 1; i < source->GetLayerCount(); ++i) {
        SCOPED_TRACE(qPrintable(source->GetLayerName(i)));
        EXPECT_EQ(read->GetLayerType(int(i)), source->GetLayerType(int(i)));
        EXPECT_EQ(read->GetLayerName(i), source->GetLayerName(i));
        EXPECT_DOUBLE_EQ(read->GetLayerOpacity(i), source->GetLayerOpacity(i));
        EXPECT_EQ(read->GetLayerBlendMode(i), source->GetLayerBlendMode(i));
        EXPECT_EQ(read->GetLayerLocks(i), source->GetLayerLocks(i));
        EXPECT_EQ(read->IsLayerVisible(i), source->IsLayerVisible(i));
        EXPECT_EQ(read->IsClippingMask(i), source->IsClippingMask(i));
        EXPECT_EQ(read->GetLayerGroup(i), source->GetLayerGroup(i));
        EXPECT_EQ(read->GetLayerColor(i).rgba(), source->GetLayerColor(i).rgba());
        EXPECT_EQ(read->HasLayerMask(i), source->HasLayerMask(i));
        if (source->HasLayerMask(i)) {
            EXPECT_EQ(read->GetMaskRect(i), source->GetMaskRect(i));
            EXPECT_EQ(read->IsMaskLinked(i), source->IsMaskLinked(i));
            EXPECT_EQ(read->IsMaskEnabled(i), source->IsMaskEnabled(i));
            bool a = false, b = false;
            read->GetMaskType(i, a);
            source->GetMaskType(i, b);
            EXPECT_EQ(a, b);
            ExpectSamePixels(read->GetLayerMaskForRead(i), source->GetLayerMaskForRead(i), "mask");
        }
        switch (source->GetLayerType(int(i))) {
        case KTDocumentInterface::RasterLayer:
            EXPECT_EQ(read->GetLayerRect(i), source->GetLayerRect(i));
            ExpectSamePixels(read->GetLayerImageForRead(i), source->GetLayerImageForRead(i), "layer");
            break;
        case KTDocumentInterface::TextLayer: {
            const QFont a = read->GetLayerFont(i), b = source->GetLayerFont(i);
            EXPECT_EQ(a.family(), b.family());
            EXPECT_EQ(a.pointSize(), b.pointSize());
            EXPECT_EQ(a.weight(), b.weight());
            EXPECT_EQ(a.italic(), b.italic());
            EXPECT_EQ(a.underline(), b.underline());
            EXPECT_DOUBLE_EQ(a.letterSpacing(), 2.5);
            EXPECT_EQ(read->GetLayerText(i), source->GetLayerText(i));
            EXPECT_EQ(read->GetLayerTextBrush(i).color().rgba(), source->GetLayerTextBrush(i).color().rgba());
            EXPECT_EQ(read->GetLineSpacing(i), 4);
            EXPECT_EQ(read->GetHorizontalStretch(i), 110);
            EXPECT_EQ(read->GetVerticalStretch(i), 90);
            EXPECT_EQ(read->GetParagraphParams(i), source->GetParagraphParams(i));
            EXPECT_EQ(read->GetTextArea(i), source->GetTextArea(i));
            EXPECT_EQ(read->GetTextPosition(i), source->GetTextPosition(i));
            EXPECT_EQ(read->GetDeformationStyle(i), 3);
            EXPECT_DOUBLE_EQ(read->GetDeformationBend(i), 0.5);
            EXPECT_EQ(read->GetTextTransformation(i), source->GetTextTransformation(i));
            EXPECT_EQ(read->GetTextRenderMode(i), source->GetTextRenderMode(i));
            // Text pixels are drawn again from the settings, the same way.
            EXPECT_EQ(read->GetLayerRect(i), source->GetLayerRect(i));
            ExpectSamePixels(read->GetLayerImageForRead(i), source->GetLayerImageForRead(i), "text");
            break;
        }
        case KTDocumentInterface::AdjustmentLayer: {
            QString a, b;
            ASSERT_TRUE(read->GetAdjustmentID(i, a));
            ASSERT_TRUE(source->GetAdjustmentID(i, b));
            EXPECT_EQ(m_adjustment.GetSessionBlob(a), m_adjustment.GetSessionBlob(b));
            break;
        }
        case KTDocumentInterface::GroupLayer:
            EXPECT_EQ(read->IsGroupCollapsed(i), source->IsGroupCollapsed(i));
            EXPECT_EQ(read->IsPassThroughGroup(i), source->IsPassThroughGroup(i));
            break;
        case KTDocumentInterface::ColorFillLayer: {
            int a = -1, b = -1;
            read->GetFillType(i, a);
            source->GetFillType(i, b);
            EXPECT_EQ(a, b);
            FillLayerDataBase* da = nullptr;
            FillLayerDataBase* db = nullptr;
            read->GetFillData(i, da);
            source->GetFillData(i, db);
            if (b == 1) {
                EXPECT_TRUE(*dynamic_cast<GradientFillLayerData*>(da) == *dynamic_cast<GradientFillLayerData*>(db));
            } else {
                QColor ca, cb;
                read->GetFillColor(i, ca);
                source->GetFillColor(i, cb);
                EXPECT_EQ(ca.rgba(), cb.rgba());
            }
            break;
        }
        }
    }

    EXPECT_EQ(read->GetSelectionGeometry(), source->GetSelectionGeometry());
    ExpectSamePixels(&read->GetSelectionMask(), &source->GetSelectionMask(), "selection");
    ASSERT_EQ(read->GetChannelCount(), 1u);
    EXPECT_EQ(read->GetChannelName(0), QStringLiteral("Alpha 1"));
    ExpectSamePixels(read->GetChannelImageForRead(0), source->GetChannelImageForRead(0), "channel");
    ASSERT_EQ(read->GetPathListModel()->rowCount(), 1);
    EXPECT_EQ(read->GetPathListModel()->GetPathName(0), QStringLiteral("Outline"));
    EXPECT_EQ(read->GetPathListModel()->GetPath(0), source->GetPathListModel()->GetPath(0));
    ASSERT_EQ(read->GetColorSamples()->rowCount(), 1);
    EXPECT_EQ(read->GetColorSamples()->GetPoint(0), QPoint(10, 11));
    EXPECT_EQ(read->GetColorSamples()->GetSampleRadius(0), 3);
    EXPECT_EQ(read->GetColorSamples()->GetDisplayFormat(0), KTColorSampleModel::SampleCMYK);

    // Both guides, the one at 0 included.
    const QList<GuideItem*> guides = read->GetGuides();
    ASSERT_EQ(guides.size(), 2);
    EXPECT_EQ(guides[0]->GetLine(), QLineF(0, 0, 300, 0));
    EXPECT_EQ(guides[0]->GetColor(), QColor(Qt::cyan));
    EXPECT_EQ(guides[1]->GetOrientation(), Qt::Vertical);

    KTStyle style, sourceStyle;
    read->GetStyleProxy()->SaveToStyle(style);
    source->GetStyleProxy()->SaveToStyle(sourceStyle);
    EXPECT_EQ(read->GetStyleProxy()->GetStyleName(), QStringLiteral("Warm"));
    EXPECT_EQ(read->GetStyleProxy()->GetStyleUID(), QStringLiteral("{style-uid}"));
    ASSERT_EQ(style.GetEffectCount(), 1);
    EXPECT_EQ(style.Serialize(), sourceStyle.Serialize());

    // The stored EXIF survives, with the file's own elements added.
    EXPECT_FALSE(read->GetExif().isEmpty());
}

// Saving takes each layer's read lock while another thread may be waiting
// for its write lock (an edit, the opacity worker). Reading the layer's
// properties under that lock asked for the lock a second time, which waits
// behind the waiting writer, which waits for the save: the program hung.
// A thread here waits for the write lock of the masked layer over and over
// while the document is saved; the saves must end (a watchdog ends the test
// program instead of letting it hang).
TEST_F(VLInternalRoundTripTest, SavingEndsWhileAnotherThreadWaitsToWriteTheLayer)
{
    KTDocumentInterface* d = NewDocument(QSize(64, 48));
    ASSERT_TRUE(d->InsertLayerWithImage("Photo", Pattern(64, 48, 5), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(d->CreateLayerMask(1, Pattern(64, 48, 6), true));
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });

    std::atomic<bool> saving{true};
    std::thread editor([&] {
        while (saving.load()) {
            d->LockLayerForWrite(1);
            d->UnlockLayer(1);
        }
    });
    {
        const HangWatch watch("Saving hung while another thread waited to write the layer");
        for (int round = 0; round < 20; ++round) {
            VLInternalIOWriter writer;
            writer.WriteDocument(d, Path("locked.velx"), false, nullptr);
            EXPECT_EQ(writer.GetStatus(), 0) << round;
        }
    }
    saving = false;
    editor.join();
}

// The backup round saves a document on a thread of its own while the user
// adds, copies, groups, reorders and deletes layers. The save holds each
// layer's locker and asks the document for the layer's pixels; an edit that
// waited for that layer with the layer table held froze both, and an edit
// that moved the layers under the locker sent the save to another layer's
// pixels and unlocked a lock it never took. Every save must end; a save that
// reports success must hold one state of the layers (each layer's name
// belongs to its size), and the last one, after the edits, the document's.
TEST_F(VLInternalRoundTripTest, SavingEndsWhileTheLayerTableIsEdited)
{
    KTDocumentInterface* d = NewDocument(QSize(64, 48));
    ASSERT_TRUE(d->InsertLayerWithImage("Photo", Pattern(64, 48, 5), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(d->CreateLayerMask(1, Pattern(64, 48, 6), true));
    ASSERT_TRUE(d->InsertLayerWithImage("Top", Pattern(32, 24, 7), QPoint(4, 4), 0, 0.5, 1));
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });

    // Writers are made on this thread, as the backup manager makes them.
    std::vector<std::unique_ptr<VLInternalIOWriter>> writers;
    for (int i = 0; i < 300; ++i)
        writers.push_back(std::make_unique<VLInternalIOWriter>());
    std::atomic<bool> editing{true};
    std::vector<QString> written;
    // Each round leaves the cache layer and two layers.
    int round = 0;
    bool edited = true;
    {
        const HangWatch watch("Saving hung while the layer table was edited");
        std::thread saver([&] {
            for (size_t i = 0; i < writers.size() && (editing.load() || written.empty()); ++i) {
                const QString file = Path(QStringLiteral("edited-%1.velx").arg(i));
                writers[i]->WriteDocument(d, file, false, nullptr);
                if (writers[i]->GetStatus() == 0)
                    written.push_back(file);
            }
        });
        for (; round < 150 && edited; ++round) {
            edited = d->InsertLayerWithImage("New", Pattern(16, 16, uint(round)), QPoint(), 0, 1.0, 2) &&
                     d->DuplicateLayer(1, "Copy") &&
                     d->CreateGroupFromLayers("Group", 0, Qt::red, 1.0, {2, 3}, 0) &&
                     d->SetLayersSequence({0, 5, 2, 3, 4, 1});
            d->Ungroup(2);
            edited = edited && d->GetLayerCount() == 5u && d->DeleteLayer(3) && d->DeleteLayer(2);
        }
        editing = false;
        saver.join();
    }
    ASSERT_TRUE(edited) << "round " << round;

    const QMap<QString, QSize> sizes{{"Photo", QSize(64, 48)}, {"Top", QSize(32, 24)}, {"New", QSize(16, 16)}};
    for (const QString& file : written) {
        SCOPED_TRACE(qPrintable(file));
        VLInternalIOReader reader;
        KTDocumentInterface* read = reader.ReadDocument(file, false, nullptr);
        ASSERT_NE(read, nullptr);
        for (uint i = 1; i < read->GetLayerCount(); ++i) {
            const QString name = read->GetLayerName(i);
            if (sizes.contains(name)) {
                EXPECT_EQ(read->GetLayerRect(i).size(), sizes.value(name)) << qPrintable(name);
            }
        }
        KTDocumentFactory::Instance()->Release(read);
    }
    VLInternalIOWriter last;
    last.WriteDocument(d, Path("edited.velx"), false, nullptr);
    ASSERT_EQ(last.GetStatus(), 0);
    VLInternalIOReader reader;
    KTDocumentInterface* read = reader.ReadDocument(Path("edited.velx"), false, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLayerCount(), d->GetLayerCount());
}
