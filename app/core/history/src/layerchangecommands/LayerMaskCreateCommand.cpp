#include "LayerMaskCreateCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LayerMaskCreateCommandData.h"
#include "LogDebug.h"

LayerMaskCreateCommand::LayerMaskCreateCommand(KTDocumentInterface* document, bool flag, KTDocumentModel* model)
    : m_document(document)
    , m_flag(flag)
    , m_model(model)
{
}

LayerMaskCreateCommand::~LayerMaskCreateCommand() = default;

void LayerMaskCreateCommand::RedoExecute(KestCommandData* data)
{
    auto* mask = KEST_CHECKED_DATA(LayerMaskCreateCommandData, m_document, data,
                                   KestDataType_LayerMaskCreateCommandData);
    if (!mask)
        return;
    unsigned int index = 0;
    QPoint offset;
    bool maskType = true;
    if (!mask->GetLayerId(index) || !mask->GetMaskOffset(offset) || !mask->GetMaskType(maskType)) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
        return;
    }
    // Replacing the mask would lose it for good: undo has no earlier mask
    // to give back.
    m_refused = m_document->HasLayerMask(index);
    if (m_refused) {
        KEST_LOG_DEBUG(QStringLiteral("The layer has a mask already."));
        return;
    }
    VLImageRGBA32 image;
    if (mask->GetImage(image)) {
        m_document->CreateLayerMask(index, image, maskType);
        m_document->SetMaskPosition(index, offset);
    }
    KestStepDocumentState(m_document, +1);
}

void LayerMaskCreateCommand::UndoExecute(KestCommandData* data)
{
    auto* mask = KEST_CHECKED_DATA(LayerMaskCreateCommandData, m_document, data,
                                   KestDataType_LayerMaskCreateCommandData);
    if (!mask)
        return;
    unsigned int index = 0;
    if (!mask->GetLayerId(index)) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
        return;
    }
    // A refused redo changed nothing to revert, and did not count as a change.
    if (m_refused)
        return;
    m_document->DeleteLayerMask(index);
    KestStepDocumentState(m_document, -1);
}
