#include "WarpLayerCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"
#include "WarpLayerCommandData.h"

#include <QMatrix4x4>

namespace {

// The data of the command's type, or null with "Error input data." (the
// first getter then fails); false without a document.
bool Check(KTDocumentInterface* document, KestCommandData* data, WarpLayerCommandData*& warp)
{
    if (!document) {
        KEST_LOG_DEBUG(QStringLiteral("Wrong document."));
        return false;
    }
    warp = nullptr;
    if (!data || data->GetDataType() != KestDataType_WarpLayerCommandData)
        KEST_LOG_DEBUG(QStringLiteral("Error input data."));
    else
        warp = static_cast<WarpLayerCommandData*>(data);
    return true;
}

void GetFailed()
{
    KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
}

// A layer whose pixels are its own: neither an adjustment layer (none) nor
// a group (its image is the document's composite).
bool HasOwnPixels(KTDocumentInterface* document, unsigned int index)
{
    const int kind = document->GetLayerType(index);
    if (kind == KTDocumentInterface::AdjustmentLayer || kind == KTDocumentInterface::GroupLayer ||
        !document->GetLayerImage(index)) {
        KEST_LOG_DEBUG(QStringLiteral("The layer has no image to change."));
        return false;
    }
    return true;
}

} // namespace

WarpLayerCommand::WarpLayerCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_firstRedo(flag)
{
}

WarpLayerCommand::~WarpLayerCommand() = default;

void WarpLayerCommand::RedoExecute(KestCommandData* data)
{
    WarpLayerCommandData* warp = nullptr;
    if (!Check(m_document, data, warp))
        return;
    unsigned int i = 0;
    if (!warp || !warp->GetLayerID(i))
        return GetFailed();
    if (!HasOwnPixels(m_document, i))
        return;
    const bool text = m_document->GetLayerType(i) == KTDocumentInterface::TextLayer;
    // A text layer's pixels come from its text: every redo renders them.
    if (!m_firstRedo && !text) {
        m_firstRedo = true;
        m_document->LayerDataChangedExternal(i);
        KestStepDocumentState(m_document, +1);
        return;
    }
    QRect R;
    VLImageRGBA32 P;
    QTransform Tr, Tu;
    if (!warp->GetRedoGeometry(R) || !warp->GetRedoImage(P) || !warp->GetRedoTextTransform(Tr) ||
        !warp->GetUndoTextTransform(Tu))
        return GetFailed();
    if (text) {
        // The transformation the text was drawn and placed with, translation
        // and all: the text is drawn again from it.
        const QTransform applied = KestRenderTextLayer(m_document, i, Tr, true);
        m_document->SetTextTransformation(i, QMatrix4x4(applied));
    } else {
        m_document->SetLayerImage(i, P);
        m_document->SetLayerPosition(i, R.topLeft());
        m_document->LayerDataChangedExternal(i);
    }
    m_document->BlendRect(QRect());
    KestStepDocumentState(m_document, +1);
}

void WarpLayerCommand::UndoExecute(KestCommandData* data)
{
    WarpLayerCommandData* warp = nullptr;
    if (!Check(m_document, data, warp))
        return;
    QTransform Tu;
    QRect G, R;
    VLImageRGBA32 Q;
    unsigned int i = 0;
    if (!warp || !warp->GetUndoTextTransform(Tu) || !warp->GetUndoGeometry(G) || !warp->GetRedoGeometry(R) ||
        !warp->GetUndoImage(Q) || !warp->GetLayerID(i))
        return GetFailed();
    if (!HasOwnPixels(m_document, i))
        return;
    m_document->SetLayerImage(i, Q);
    m_document->SetLayerPosition(i, G.topLeft());
    if (m_document->GetLayerType(i) == KTDocumentInterface::TextLayer)
        m_document->SetTextTransformation(i, QMatrix4x4(Tu));
    m_document->LayerDataChangedExternal(i);
    m_document->BlendRect(R | G);
    KestStepDocumentState(m_document, -1);
}
