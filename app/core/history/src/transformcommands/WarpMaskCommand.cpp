/*
 * Redoes and undoes a warp of a layer mask by swapping in the mask image and position recorded in
 * the command's data. Both directions check the data, fetch the values and go through Install, and
 * the document state is stepped only when Install succeeds. The exception is the first redo of a
 * command built with a false flag, which only announces a change already made.
 */
#include "WarpMaskCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"
#include "WarpMaskCommandData.h"

namespace {

// The data of the command's type, or null with "Error input data." (the
// first getter then fails); false without a document.
bool CheckMaskWarp(KTDocumentInterface* document, KestCommandData* data, WarpMaskCommandData*& warp)
{
    if (!document) {
        KEST_LOG_DEBUG(QStringLiteral("Wrong document."));
        return false;
    }
    warp = nullptr;
    // The type number is compared before the static_cast, which checks nothing itself.
    if (!data || data->GetDataType() != KestDataType_WarpMaskCommandData)
        KEST_LOG_DEBUG(QStringLiteral("Error input data."));
    else
        warp = static_cast<WarpMaskCommandData*>(data);
    return true;
}

void MaskGetFailed()
{
    KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
}

// Puts the mask in at the offset and asks for `blend` (the places the mask
// leaves and takes) to be composed anew.
bool Install(KTDocumentInterface* document, unsigned int i, const VLImageRGBA32& mask, const QPoint& offset,
             const QRect& blend)
{
    if (!document->HasLayerMask(i)) {
        KEST_LOG_DEBUG(QStringLiteral("The layer has no mask."));
        return false;
    }
    // The second callback ignores the image it is given and returns the recorded mask, so the old
    // pixels are replaced, not blended.
    KestReplaceLayerImage(
        document, i, [&] { return document->GetLayerMask(i); }, [&](const VLImageRGBA32&) { return mask; });
    document->SetMaskPosition(i, offset);
    document->LayerMaskChangedExternal(i);
    document->BlendRect(blend);
    return true;
}

} // namespace

WarpMaskCommand::WarpMaskCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_firstRedo(flag)
{
}

WarpMaskCommand::~WarpMaskCommand() = default;

void WarpMaskCommand::RedoExecute(KestCommandData* data)
{
    WarpMaskCommandData* warp = nullptr;
    if (!CheckMaskWarp(m_document, data, warp))
        return;
    unsigned int i = 0;
    if (!warp || !warp->GetLayerID(i))
        return MaskGetFailed();
    if (!m_firstRedo) {
        // Set once and never cleared, so each later redo installs the recorded mask.
        m_firstRedo = true;
        m_document->LayerMaskChangedExternal(i);
        KestStepDocumentState(m_document, +1);
        return;
    }
    QRect R;
    VLImageRGBA32 P;
    if (!warp->GetRedoGeometry(R) || !warp->GetRedoImage(P))
        return MaskGetFailed();
    // GetMaskRect is read before Install moves the mask. With the mask at (0,0) and R at (10,10),
    // both 20x20, the area is (0,0) 30x30.
    if (Install(m_document, i, P, R.topLeft(), R | m_document->GetMaskRect(i)))
        KestStepDocumentState(m_document, +1);
}

void WarpMaskCommand::UndoExecute(KestCommandData* data)
{
    WarpMaskCommandData* warp = nullptr;
    if (!CheckMaskWarp(m_document, data, warp))
        return;
    QRect G, R;
    VLImageRGBA32 Q;
    unsigned int i = 0;
    if (!warp || !warp->GetUndoGeometry(G) || !warp->GetRedoGeometry(R) || !warp->GetUndoImage(Q) ||
        !warp->GetLayerID(i))
        return MaskGetFailed();
    if (Install(m_document, i, Q, G.topLeft(), R | G))
        KestStepDocumentState(m_document, -1);
}
