/*
 * Creates a document with an undo stack for each test and tears both down again, builds the sample
 * content the tests change, and records the document's state as crop data. Push,
 * BuildLayeredDocument and RecordCrop work on what SetUp creates, so it has to succeed first.
 * RecordCrop reads whatever the document holds at that moment and must therefore be called before
 * the crop is pushed.
 */
#include "KestDocumentFixture.h"

#include "CropCommandData.h"
#include "KestCommandSupport.h"

#include <KTColorSampleModel.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTPathsListModel.h>
#include <SolidColorFillLayerData.h>

#include <QMatrix4x4>

void KestDocumentFixture::SetUp()
{
    KTDocumentFactory::InitInstance();
    document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    // A failed ASSERT in SetUp keeps GoogleTest from running the test body, but TearDown still
    // runs, then with an empty stack pointer.
    ASSERT_NE(document, nullptr);
    document->StopBlending();
    stack.reset(new KestUndoStack);
    // As the document view binds its history.
    stack->SetDocument(document);
    stack->SetInitialMeta(QStringLiteral("New"), QStringLiteral("default"));
}

void KestDocumentFixture::TearDown()
{
    // The commands were made with a pointer to the document, so the stack goes before the
    // documents, and the documents before the factory that releases them.
    stack.reset();
    for (KTDocumentInterface* created : KTDocumentFactory::Instance()->CreatedDocuments())
        KTDocumentFactory::Instance()->Release(created);
    KTDocumentFactory::ReleaseInstance();
}

void KestDocumentFixture::Push(KestCommand* command, KestCommandData* data)
{
    // Pushing applies the command at once, so it must already have its data.
    command->SetCommandData(data);
    stack->push(command);
}

namespace {

void AddText(KTDocumentInterface* document, uint index, const QString& text, const QPoint& at,
             const QMatrix4x4& transformation)
{
    ASSERT_TRUE(document->InsertTextLayer(text, index));
    QFont font;
    font.setPixelSize(22);
    document->SetLayerText(index, text);
    document->SetLayerFont(index, font);
    document->SetLayerTextBrush(index, QBrush(QColor(200, 30, 60)));
    document->SetHorizontalStretch(index, 100);
    document->SetVerticalStretch(index, 100);
    document->SetTextPosition(index, at);
    document->SetTextTransformation(index, transformation);
    // Rendered last, once text, font, stretch, position and transformation are set.
    // BuildLayeredDocument reads the rectangle of the turned text right afterwards.
    KestRenderTextLayer(document, index, QTransform());
}

} // namespace

KTPath KestDocumentFixture::MakePath(int subpaths, double shift)
{
    KTPath path;
    for (int s = 0; s < subpaths; ++s) {
        QList<KTPathElement> elements;
        // Each sub-path starts 30 further along both axes: with shift 0 the corners of the second
        // are (50, 50), (90, 60) and (65, 85). A caller that takes first() of the result must ask
        // for at least one sub-path.
        const double base = 20 + 30 * s + shift;
        elements.append(KTPathElement(QPointF(base, base), QPointF(base - 4, base), QPointF(base + 4, base),
                                      KTPathElement::CurveStartElement, false));
        elements.append(KTPathElement(QPointF(base + 40, base + 10), KTPathElement::LineToElement));
        elements.append(KTPathElement(QPointF(base + 15, base + 35), KTPathElement::LineToElement));
        elements[1].SetActive(true);
        path.append(KTSubPath(elements, s == 0 ? KTPathsListModel::Replace : KTPathsListModel::Subtract));
    }
    return path;
}

void KestDocumentFixture::BuildLayeredDocument()
{
    document->SetDocumentSize(QSize(300, 200));
    document->SetDPI(72);

    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Photo"), PatternImage(200, 120, 3, false),
                                               QPoint(10, 20), 0, 1.0, 1));
    ASSERT_TRUE(document->CreateLayerMask(1, RampMask(200, 120), true));
    AddText(document, 2, QStringLiteral("Title"), QPoint(40, 150), QMatrix4x4());
    QMatrix4x4 turn;
    turn.translate(180, 40);
    // QMatrix4x4 applies the last call first, so the text turns about its own origin, which then
    // lands on (180, 40).
    turn.rotate(30, 0, 0, 1);
    AddText(document, 3, QStringLiteral("Turned"), QPoint(0, 0), turn);
    // The extent of the text depends on the font, so the mask takes its size from the rendered
    // rectangle and not from fixed numbers.
    const QRect turned = document->GetLayerRect(3);
    ASSERT_TRUE(document->CreateLayerMask(3, RampMask(turned.width(), turned.height()), true));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Inside"), PatternImage(64, 64, 5, false),
                                               QPoint(50, 60), 0, 1.0, 4));
    // The group takes index 4 and its member goes to 5, which is why the fill layer below is
    // inserted at 6.
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Group"), 0, Qt::transparent, 1.0, {4}, 4));
    ASSERT_EQ(document->GetLayerType(4), KTDocumentInterface::GroupLayer);
    ASSERT_TRUE(document->CreateLayerMask(4, RampMask(300, 200), false));
    document->SetMaskPosition(4, QPoint(-20, 10));
    ASSERT_TRUE(document->InsertFillLayer(QStringLiteral("Fill"), 6, 0, new SolidColorFillLayerData(Qt::darkCyan)));
    ASSERT_TRUE(document->CreateLayerMask(6, RampMask(120, 90), true));
    document->SetMaskPosition(6, QPoint(100, 70));
    ASSERT_EQ(document->GetLayerCount(), 7u);

    ASSERT_TRUE(document->InsertChannelWithImage(QStringLiteral("Alpha 1"), RampMask(90, 70), 0));
    document->SetChannelPosition(0, QPoint(5, 5));
    ASSERT_TRUE(document->InsertChannel(QStringLiteral("Alpha 2"), 1));

    KTPathsListModel* paths = document->GetPathListModel();
    paths->InsertPath(0, MakePath(2, 0), QStringLiteral("Path 1"));
    paths->InsertPath(1, MakePath(1, 12.5), QStringLiteral("Path 2"));

    KTColorSampleModel* samples = document->GetColorSamples();
    samples->InsertPoint(0, QPoint(12, 34), QColor());
    samples->InsertPoint(1, QPoint(150, 99), QColor());
    samples->SetDisplayFormat(1, KTColorSampleModel::SampleCMYK);

    VLImageRGBA32 selection(80, 60, false);
    selection.Fill(0xFF000000u);
    document->SetSelectionMask(selection, QPoint(30, 40));
    // Comes last, so the state starts at 0 whatever the calls above did to it; the history test
    // compares it with the row of the stack.
    document->SetDocumentState(0);
}

CropCommandData* KestDocumentFixture::RecordCrop(const QTransform& transform, const QSize& size, bool keep,
                                                 bool smooth) const
{
    auto* data = new CropCommandData;
    data->SetUndoCanvasSize(document->GetDocumentSize());
    data->SetRedoData(transform, size, keep, smooth);
    for (uint i = 1; i < document->GetLayerCount(); ++i) {
        const int kind = document->GetLayerType(i);
        const bool hasMask = document->HasLayerMask(i);
        const QRect maskRect = hasMask ? document->GetMaskRect(i) : QRect();
        const QRect layerRect = document->GetLayerRect(i);
        const QTransform text = document->GetTextTransformation(i).toTransform();
        KTDocumentLayerLockerForRead locker(document, i);
        const VLImageRGBA32* maskImage = hasMask ? document->GetLayerMaskForRead(i) : nullptr;
        const VLImageRGBA32 mask = maskImage ? *maskImage : VLImageRGBA32();
        // Raster layers are recorded with pixels, text layers with their transformation instead,
        // the rest with their mask alone; a group without a mask gets no record. In the built
        // document layers 1 and 5 get pixels, 2 and 3 a transformation, 4 and 6 just a mask.
        if (kind == KTDocumentInterface::RasterLayer)
            data->SetUndoLayerData(i, layerRect, *document->GetLayerImageForRead(i), hasMask, maskRect, mask);
        else if (kind == KTDocumentInterface::TextLayer)
            data->SetUndoLayerData(i, layerRect, text, QTransform(), hasMask, maskRect, mask);
        else if (kind != KTDocumentInterface::GroupLayer || hasMask)
            data->SetUndoLayerData(i, hasMask, maskRect, mask);
    }
    data->SetUndoPathList(document->GetPathListModel()->GetPaths());
    return data;
}
