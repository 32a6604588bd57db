#include "KestPaintExecution.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LayerPaintCommandData.h"
#include "LogDebug.h"

#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentLayerLockerForWrite.h>
#include <VLCompose.h>

#include <optional>

namespace {

// Where the layer and the mask command differ.
struct TargetOps
{
    KestPaintTarget target;
    KTDocumentInterface* document;
    unsigned int index;

    bool IsMask() const { return target == KestPaintTarget::Mask; }
    unsigned int DataType() const
    {
        return IsMask() ? KestDataType_LayerMaskPaintCommandData : KestDataType_LayerPaintCommandData;
    }
    QRect Rect() const { return IsMask() ? document->GetMaskRect(index) : document->GetLayerRect(index); }
    void Notify() const
    {
        if (IsMask())
            document->LayerMaskChangedExternal(index);
        else
            document->LayerDataChangedExternal(index);
    }
    void SetPosition(const QPoint& position) const
    {
        if (IsMask()) {
            // The mask holds blending back only while its offset moves.
            KestBlendingSuspension suspension(document, KestBlendingSuspension::RecomposeNothing);
            document->SetMaskPosition(index, position);
        } else {
            document->SetLayerPosition(index, position);
        }
    }
    // The pixel a grown image starts with: a mask's background.
    KTRGBA32i Background() const
    {
        bool maskType = true;
        if (IsMask() && document->GetMaskType(index, maskType) && maskType)
            return KTRGBA32i(0xFF000000u);
        return KTRGBA32i(0u);
    }
    // The image to write, found before any layer lock is taken (the
    // document's queries take the layer's lock themselves). Adjustment layers
    // have no pixels of their own and a group's image is the document's
    // composite: neither is a paint target. Nor is the mask of a layer that
    // has none.
    VLImageRGBA32* Image() const
    {
        if (IsMask())
            return document->HasLayerMask(index) ? document->GetLayerMask(index) : nullptr;
        const int kind = document->GetLayerType(index);
        if (kind == KTDocumentInterface::AdjustmentLayer || kind == KTDocumentInterface::GroupLayer)
            return nullptr;
        return document->GetLayerImage(index);
    }
};

LayerPaintCommandData* PaintData(const TargetOps& ops, KestCommandData* data)
{
    if (!data || data->GetDataType() != ops.DataType()) {
        KEST_LOG_DEBUG(QStringLiteral("Error input data."));
        return nullptr;
    }
    return static_cast<LayerPaintCommandData*>(data);
}

bool Failed()
{
    KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
    return false;
}

bool Refused()
{
    KEST_LOG_DEBUG(QStringLiteral("The layer has no image to change."));
    return false;
}

} // namespace

void KestPaintRedo(KestPaintTarget target, KTDocumentInterface* document, KestCommandData* data, bool& firstRedo)
{
    if (!document) {
        KEST_LOG_DEBUG(QStringLiteral("Wrong document."));
        return;
    }
    TargetOps ops{target, document, 0};
    LayerPaintCommandData* paint = PaintData(ops, data);
    if (!paint || !paint->GetLayerID(ops.index)) {
        Failed();
        return;
    }
    VLImageRGBA32* image = ops.Image();
    if (!image) {
        Refused();
        return;
    }
    if (!firstRedo) {
        firstRedo = true;
        ops.Notify();
        KestStepDocumentState(document, +1);
        return;
    }
    QRect R, p;
    VLImageRGBA32 P;
    if (!paint->GetRedoGeometry(R) || !paint->GetRedoImage(P, p)) {
        Failed();
        return;
    }

    const QRect L = ops.Rect();
    const QRect I = L & R;
    // The layer holds blending back over the whole copy; the mask only
    // while its offset moves (TargetOps::SetPosition).
    std::optional<KestBlendingSuspension> suspension;
    if (!ops.IsMask())
        suspension.emplace(document);
    if (I == R) {
        {
            KTDocumentLayerLockerForWrite locker(document, ops.index);
            ComposeSource(P, p, *image, I.translated(-L.topLeft()));
        }
        ops.Notify();
        if (suspension)
            suspension->RecomposeOnly(I);
        else
            document->BlendRect(I);
    } else {
        const QRect U = L | R;
        const KTRGBA32i background = ops.Background();
        VLImageRGBA32 N;
        {
            KTDocumentLayerLockerForRead locker(document, ops.index);
            N = VLImageRGBA32(U.width(), U.height(), image->IsTiled());
            if (background != 0u)
                N.Fill(background);
            DrawImage(N, VLCompositionMode_Source, L.topLeft() - U.topLeft(), *image, 1.0, false);
            ComposeSource(P, p, N, R.translated(-U.topLeft()));
        }
        {
            KTDocumentLayerLockerForWrite locker(document, ops.index);
            *image = N;
        }
        ops.SetPosition(U.topLeft());
        ops.Notify();
        if (suspension)
            suspension->RecomposeOnly(U);
        else
            document->BlendRect(U);
    }
    suspension.reset();
    KestStepDocumentState(document, +1);
}

void KestPaintUndo(KestPaintTarget target, KTDocumentInterface* document, KestCommandData* data)
{
    if (!document) {
        KEST_LOG_DEBUG(QStringLiteral("Wrong document."));
        return;
    }
    TargetOps ops{target, document, 0};
    LayerPaintCommandData* paint = PaintData(ops, data);
    QRect G, R, q;
    VLImageRGBA32 Q;
    if (!paint || !paint->GetUndoGeometry(G) || !paint->GetRedoGeometry(R) || !paint->GetUndoImage(Q, q) ||
        !paint->GetLayerID(ops.index)) {
        Failed();
        return;
    }
    VLImageRGBA32* image = ops.Image();
    if (!image) {
        Refused();
        return;
    }

    std::optional<KestBlendingSuspension> suspension;
    if (!ops.IsMask())
        suspension.emplace(document);
    const QRect I = G & R;
    if (I == R) {
        {
            KTDocumentLayerLockerForWrite locker(document, ops.index);
            ComposeSource(Q, q, *image, I.translated(-G.topLeft()));
        }
        ops.Notify();
        if (suspension)
            suspension->RecomposeOnly(R);
        else
            document->BlendRect(R);
    } else {
        // The redo grew the image: cut it back to the recorded rectangle.
        const QRect L = ops.Rect();
        VLImageRGBA32 N;
        {
            KTDocumentLayerLockerForRead locker(document, ops.index);
            N = VLImageRGBA32(G.width(), G.height(), image->IsTiled());
            ComposeSource(*image, QRect(G.left() - L.left(), G.top() - L.top(), G.width(), G.height()), N,
                          N.GetImageRect());
            // A change wholly beyond the old rectangle held none of its
            // pixels; an empty target would stand for the whole image.
            if (!I.isEmpty())
                ComposeSource(Q, q, N, I.translated(-G.topLeft()));
        }
        {
            KTDocumentLayerLockerForWrite locker(document, ops.index);
            *image = N;
        }
        ops.SetPosition(G.topLeft());
        ops.Notify();
        if (suspension)
            suspension->RecomposeOnly(G | R);
        else
            document->BlendRect(G | R);
    }
    suspension.reset();
    KestStepDocumentState(document, -1);
}
