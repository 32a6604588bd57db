// Both raster change commands: one algorithm, with the table of what the
// mask does differently (its rectangle, image, position call, recomposition
// only while the mask is enabled, notification, and a mask made when the
// layer has none).

#include "KTChangeLayerRasterCommand.h"
#include "KTChangeMaskRasterCommand.h"

#include "KTChangeRasterData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"

#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForWrite.h>

namespace {

enum class Target
{
    Layer,
    Mask
};

// Checks the type tag before the static_cast, because the cast itself would accept a record of
// another command. A non-null answer also promises that the document is not null and that index
// was filled in, which the redo and undo methods rely on without testing again.
KTChangeRasterData* RasterData(KTDocumentInterface* document, KestCommandData* data, unsigned int& index)
{
    if (!document || !data || data->GetDataType() != KestDataType_KTChangeRasterData) {
        KEST_LOG_DEBUG(QStringLiteral("Command error. No docuemnt or no command data."));
        return nullptr;
    }
    auto* raster = static_cast<KTChangeRasterData*>(data);
    if (!raster->GetLayerID(index)) {
        KEST_LOG_DEBUG(QStringLiteral("An internal error"));
        return nullptr;
    }
    return raster;
}

// The layer's image to replace, or null (logged) for a layer without pixels
// of its own: an adjustment layer has none and a group's image is the
// document's composite.
VLImageRGBA32* LayerImage(KTDocumentInterface* document, unsigned int index)
{
    const int kind = document->GetLayerType(index);
    VLImageRGBA32* image = kind == KTDocumentInterface::AdjustmentLayer || kind == KTDocumentInterface::GroupLayer
                               ? nullptr
                               : document->GetLayerImage(index);
    if (!image)
        KEST_LOG_DEBUG(QStringLiteral("The layer has no image to change."));
    return image;
}

void Notify(Target target, KTDocumentInterface* document, unsigned int index)
{
    if (target == Target::Mask)
        document->LayerMaskChangedExternal(index);
    else
        document->LayerDataChangedExternal(index);
}

// Puts the image in at the position (steps 5 to 7 of both directions).
void Replace(Target target, KTDocumentInterface* document, unsigned int index, VLImageRGBA32& slot,
             const VLImageRGBA32& image, const QPoint& position)
{
    // The old rectangle is read before the position changes; joined with the new one it covers
    // both what the old pixels uncover and what the new ones cover. An old rectangle of 100x100 at
    // (0,0) and a new image of the same size at (50,20) give 150x120 at (0,0).
    const QRect current = target == Target::Mask ? document->GetMaskRect(index) : document->GetLayerRect(index);
    const QRect U = QRect(position, image.Size()) | current;
    {
        // The write lock covers the assignment alone and ends with this block, so the position,
        // blend and notify calls below run without it being held here.
        KTDocumentLayerLockerForWrite locker(document, index);
        slot = image;
    }
    if (target == Target::Mask) {
        document->SetMaskPosition(index, position);
        // A disabled mask has no part in the composite, so the composed pixels stay as they are;
        // position and notification are still brought up to date.
        if (document->IsMaskEnabled(index))
            document->BlendRect(U);
    } else {
        document->SetLayerPosition(index, position);
        document->BlendRect(U);
    }
    Notify(target, document, index);
}

} // namespace

// ---- the layer ----------------------------------------------------------------

KTChangeLayerRasterCommand::KTChangeLayerRasterCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_firstRedo(flag)
{
}

// While m_firstRedo is still false, the run writes no pixels: it takes the change as already made,
// notifies and counts the state. Later runs write the redo image, and constructing with true makes
// the first run write too. The state counter moves just on the paths that succeed.
void KTChangeLayerRasterCommand::RedoExecute(KestCommandData* data)
{
    unsigned int index = 0;
    KTChangeRasterData* raster = RasterData(m_document, data, index);
    if (!raster)
        return;
    VLImageRGBA32* slot = LayerImage(m_document, index);
    if (!slot)
        return;
    if (!m_firstRedo) {
        m_firstRedo = true;
        Notify(Target::Layer, m_document, index);
        KestStepDocumentState(m_document, +1);
        return;
    }
    QPoint position;
    VLImageRGBA32 image;
    if (!raster->GetRedoImage(position, image)) {
        KEST_LOG_DEBUG(QStringLiteral("An internal error"));
        return;
    }
    Replace(Target::Layer, m_document, index, *slot, image, position);
    KestStepDocumentState(m_document, +1);
}

// Does not look at m_firstRedo: the undo image is written back in any case, and the counter steps
// by -1 to balance the redo.
void KTChangeLayerRasterCommand::UndoExecute(KestCommandData* data)
{
    unsigned int index = 0;
    KTChangeRasterData* raster = RasterData(m_document, data, index);
    if (!raster)
        return;
    QPoint position;
    VLImageRGBA32 image;
    if (!raster->GetUndoImage(position, image)) {
        KEST_LOG_DEBUG(QStringLiteral("An internal error"));
        return;
    }
    VLImageRGBA32* slot = LayerImage(m_document, index);
    if (!slot)
        return;
    Replace(Target::Layer, m_document, index, *slot, image, position);
    KestStepDocumentState(m_document, -1);
}

// ---- the mask -----------------------------------------------------------------

KTChangeMaskRasterCommand::KTChangeMaskRasterCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_firstRedo(flag)
{
}

// Follows the layer's redo, but a missing mask is treated by phase: the notify-only first run
// refuses it, while a run that writes the image creates the mask.
void KTChangeMaskRasterCommand::RedoExecute(KestCommandData* data)
{
    unsigned int index = 0;
    KTChangeRasterData* raster = RasterData(m_document, data, index);
    if (!raster)
        return;
    const bool hasMask = m_document->HasLayerMask(index);
    if (!m_firstRedo) {
        if (!hasMask) {
            KEST_LOG_DEBUG(QStringLiteral("The layer has no mask."));
            return;
        }
        m_firstRedo = true;
        Notify(Target::Mask, m_document, index);
        KestStepDocumentState(m_document, +1);
        return;
    }
    QPoint position;
    VLImageRGBA32 image;
    if (!raster->GetRedoImage(position, image)) {
        KEST_LOG_DEBUG(QStringLiteral("An internal error"));
        return;
    }
    if (!hasMask) {
        // A mask to load the image into: the layer's own mask type, the
        // loaded image, the recorded position.
        bool maskType = true;
        m_document->GetMaskType(index, maskType);
        // Read before CreateLayerMask, which switches the mask on; undo needs the earlier value.
        const bool enabled = m_document->IsMaskEnabled(index);
        if (!m_document->CreateLayerMask(index, image, maskType)) {
            KEST_LOG_DEBUG(QStringLiteral("The layer has no mask."));
            return;
        }
        // Set after the creation succeeded, this tells UndoExecute to delete the mask instead of
        // writing the undo image into it.
        m_createdMask = true;
        m_enabledBeforeMask = enabled;
    }
    // Fetched after the possible creation, so the pointer belongs to the mask that exists now. For
    // a new mask Replace stores the same image again and sets the recorded position, which
    // CreateLayerMask was not given.
    VLImageRGBA32* slot = m_document->GetLayerMask(index);
    if (!slot) {
        KEST_LOG_DEBUG(QStringLiteral("The layer has no mask."));
        return;
    }
    Replace(Target::Mask, m_document, index, *slot, image, position);
    KestStepDocumentState(m_document, +1);
}

void KTChangeMaskRasterCommand::UndoExecute(KestCommandData* data)
{
    unsigned int index = 0;
    KTChangeRasterData* raster = RasterData(m_document, data, index);
    if (!raster)
        return;
    QPoint position;
    VLImageRGBA32 image;
    if (!raster->GetUndoImage(position, image)) {
        KEST_LOG_DEBUG(QStringLiteral("An internal error"));
        return;
    }
    if (m_createdMask) {
        // Taken before the deletion, since this is the area that must be composed again once the
        // mask is gone.
        const QRect mask = m_document->GetMaskRect(index);
        m_document->DeleteLayerMask(index);
        // Position and enabled flag are kept by the document apart from the mask image, so both
        // are put back after the mask is gone.
        m_document->SetMaskPosition(index, position);
        if (m_document->IsMaskEnabled(index) != m_enabledBeforeMask)
            m_document->SetMaskEnabled(index, m_enabledBeforeMask);
        m_createdMask = false;
        m_document->BlendRect(mask);
        Notify(Target::Mask, m_document, index);
        KestStepDocumentState(m_document, -1);
        return;
    }
    // No mask is created here: without one the undo stops and the state counter stays put.
    VLImageRGBA32* slot = m_document->HasLayerMask(index) ? m_document->GetLayerMask(index) : nullptr;
    if (!slot) {
        KEST_LOG_DEBUG(QStringLiteral("The layer has no mask."));
        return;
    }
    Replace(Target::Mask, m_document, index, *slot, image, position);
    KestStepDocumentState(m_document, -1);
}
