/*
 * Drives a real document through a real view so tests can check layer and mask pixels. Bind must
 * come first, because the other non-static helpers use the document or view it stores. Tests then
 * add layers built by the image generators, select layers, masks or a rectangle, and read pixels
 * back as copies to compare. Layer indices passed to these helpers are document indices, one
 * higher than the matching row in the view's model.
 */
#include "VLEngineFixture.h"

#include "VLTestDocuments.h"

#include <KTDocumentFactory.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentModel.h>
#include <KestUndoStack.h>
#include <VLDocumentView.h>

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <sstream>

void EngineTest::SetUp()
{
    KTDocumentFactory::InitInstance();
}

void EngineTest::TearDown()
{
    // The view goes before the document pointer is cleared. Deferred deletions are then flushed by
    // hand, since they otherwise wait for an event loop to run.
    view.reset();
    document = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void EngineTest::Bind(QSize canvas)
{
    document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    // A failed assertion returns from Bind only, leaving the view unset while the calling test
    // continues.
    ASSERT_TRUE(VLTest::StopBlendingThenResize(document, canvas));
    view.reset(new VLDocumentView);
    view->SetDocument(document);
}

uint EngineTest::AddLayer(const VLImage<KTRGBA32i, 128, 128>& image, const QPoint& at)
{
    // The count before insertion is the index of the new top layer.
    const uint index = document->GetLayerCount();
    EXPECT_TRUE(document->InsertLayerWithImage(QStringLiteral("Layer"), image, at, 0, 1.0, index));
    return index;
}

void EngineTest::SelectLayers(const QList<uint>& layers)
{
    QItemSelectionModel* selection = view->GetLayerSelection();
    // Clearing first makes the list replace the earlier selection; an empty list leaves nothing
    // selected.
    selection->clearSelection();
    for (uint layer : layers)
        selection->select(view->GetModel()->index(int(layer) - 1, 0), QItemSelectionModel::Select);
}

void EngineTest::SelectMask(uint layer, bool on)
{
    view->GetModel()->SetMaskSelected(int(layer) - 1, on);
}

void EngineTest::SelectRect(const QRect& rect)
{
    VLImage<KTRGBA32i, 128, 128> mask(rect.width(), rect.height(), false);
    mask.Fill(KTRGBA32i(0xFFFFFFFFu));
    document->SetSelectionMask(mask, rect.topLeft());
}

VLImage<KTRGBA32i, 128, 128> EngineTest::Layer(uint index) const
{
    KTDocumentLayerLockerForRead locker(document, index);
    const VLImage<KTRGBA32i, 128, 128>* image = document->GetLayerImageForRead(index);
    // The copy is made while the read lock is still held; a null image yields an empty one.
    return image ? image->Clone(false) : VLImage<KTRGBA32i, 128, 128>();
}

VLImage<KTRGBA32i, 128, 128> EngineTest::Mask(uint index) const
{
    VLImage<KTRGBA32i, 128, 128> mask;
    document->CopyLayerMask(index, mask);
    return mask.Clone(false);
}

KestUndoStack* EngineTest::Stack() const
{
    return view->GetHistory();
}

VLImage<KTRGBA32i, 128, 128> EngineTest::Noise(int width, int height, quint32 seed, bool opaque)
{
    VLImage<KTRGBA32i, 128, 128> image(width, height, true);
    // Unsigned arithmetic wraps, so a seed gives the same pixels on every run. The added 1 starts
    // seed 0 at state 1, as xorshift never leaves zero.
    quint32 state = seed * 2654435761u + 1u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            image.SetPixel(x, y, KTRGBA32i(opaque ? (state | 0xFF000000u) : state));
        }
    return image;
}

VLImage<KTRGBA32i, 128, 128> EngineTest::Smooth(int width, int height)
{
    VLImage<KTRGBA32i, 128, 128> image(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With width 100, x = 50 gives 130 and x = 99 gives 228.
            const int r = 30 + (200 * x) / std::max(1, width);
            const int g = 30 + (200 * y) / std::max(1, height);
            const int b = int(128 + 100 * std::sin((x + 2 * y) / 9.0));
            image.SetPixel(x, y, KTRGBA32i(r, g, b, 255));
        }
    return image;
}

std::string EngineTest::Difference(const VLImage<KTRGBA32i, 128, 128>& a, const VLImage<KTRGBA32i, 128, 128>& b)
{
    std::ostringstream out;
    // Returning here keeps the loop below within both images.
    if (a.Size() != b.Size()) {
        out << "sizes " << a.Width() << "x" << a.Height() << " and " << b.Width() << "x" << b.Height();
        return out.str();
    }
    int count = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y).value != b.GetPixel(x, y).value) {
                // Five differing pixels print three entries, then "5 pixels differ".
                if (count < 3)
                    out << "(" << x << ", " << y << ") " << std::hex << a.GetPixel(x, y).value << " vs "
                        << b.GetPixel(x, y).value << std::dec << "; ";
                ++count;
            }
    if (count)
        out << count << " pixels differ";
    return out.str();
}

void EngineTest::Barrier(QObject* object)
{
    // The empty call queues behind events already posted at normal priority. The object's thread
    // must be running an event loop and must not be the caller's, or this deadlocks.
    QMetaObject::invokeMethod(object, []() {}, Qt::BlockingQueuedConnection);
}
