#include "LayerMaskRemoveCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LayerMaskRemoveCommandData.h"
#include "LogDebug.h"

LayerMaskRemoveCommand::LayerMaskRemoveCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_flag(flag)
{
}

LayerMaskRemoveCommand::~LayerMaskRemoveCommand() = default;

void LayerMaskRemoveCommand::RedoExecute(KestCommandData* data)
{
    auto* mask = KEST_CHECKED_DATA(LayerMaskRemoveCommandData, m_document, data,
                                   KestDataType_LayerMaskRemoveCommandData);
    if (!mask)
        return;
    unsigned int index = 0;
    if (!mask->GetLayerId(index)) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
        return;
    }
    if (m_document->HasLayerMask(index))
        mask->SetMaskLinked(m_document->IsMaskLinked(index));
    m_document->DeleteLayerMask(index);
    KestStepDocumentState(m_document, +1);
}

void LayerMaskRemoveCommand::UndoExecute(KestCommandData* data)
{
    auto* mask = KEST_CHECKED_DATA(LayerMaskRemoveCommandData, m_document, data,
                                   KestDataType_LayerMaskRemoveCommandData);
    if (!mask)
        return;
    VLImageRGBA32 image;
    unsigned int index = 0;
    QPoint offset;
    bool maskType = true;
    bool enabled = true;
    bool linked = false;
    if (!mask->GetMaskImage(image) || !mask->GetLayerId(index) || !mask->GetMaskOffset(offset) ||
        !mask->GetMaskType(maskType) || !mask->GetMaskState(enabled) || !mask->GetMaskLinked(linked)) {
        KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
        return;
    }
    m_document->CreateLayerMask(index, image, maskType);
    m_document->SetMaskPosition(index, offset);
    m_document->SetMaskEnabled(index, enabled);
    m_document->SetMaskLinked(index, linked);
    KestStepDocumentState(m_document, -1);
}
