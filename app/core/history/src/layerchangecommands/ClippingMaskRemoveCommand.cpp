/*
 * Releases the selected layers from being clipping masks and, on undo, makes them so again. The
 * layer list in the command data links the two steps: redo narrows it to what the document really
 * released, and undo and later redos work from that narrowed list.
 */
#include "ClippingMaskRemoveCommand.h"

#include "ClippingMaskRemoveCommandData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"

ClippingMaskRemoveCommand::ClippingMaskRemoveCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_flag(flag)
{
}

ClippingMaskRemoveCommand::~ClippingMaskRemoveCommand() = default;

void ClippingMaskRemoveCommand::RedoExecute(KestCommandData* data)
{
    auto* remove =
        KEST_CHECKED_DATA(ClippingMaskRemoveCommandData, m_document, data, KestDataType_ClippingMaskRemoveCommandData);
    QList<unsigned int> layers;
    if (!remove || !remove->GetSelLayerIdxs(layers)) {
        if (m_document)
            KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
        return;
    }
    if (layers.isEmpty())
        return;
    // With layers 2 and 3 selected and only 3 a clipping mask, the released list is {3}, and undo
    // leaves layer 2 alone.
    const QList<unsigned int> released = m_document->ReleaseClippingMasks(layers);
    // From now on the data names only what was released, so undo makes no
    // layer a clipping mask that was none.
    remove->SetSelLayerIdxs(released);
    if (!released.isEmpty())
        KestStepDocumentState(m_document, +1);
}

void ClippingMaskRemoveCommand::UndoExecute(KestCommandData* data)
{
    auto* remove =
        KEST_CHECKED_DATA(ClippingMaskRemoveCommandData, m_document, data, KestDataType_ClippingMaskRemoveCommandData);
    QList<unsigned int> layers;
    if (!remove || !remove->GetSelLayerIdxs(layers)) {
        if (m_document)
            KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
        return;
    }
    // The list is also empty after a redo that released nothing. Such a redo did not step the
    // document state, so the undo must not step it back.
    if (layers.isEmpty())
        return;
    m_document->CreateClippingMasks(layers);
    KestStepDocumentState(m_document, -1);
}
