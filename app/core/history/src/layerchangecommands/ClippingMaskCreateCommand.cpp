/*
 * Makes the selected layers clipping masks, and undoes that by restoring the document's whole mask
 * list as it was before. Redo saves that list in the command data and notes in m_created whether
 * the document accepted the change. Undo acts only when it did, so the document state is stepped
 * back only after it was stepped forward.
 */
#include "ClippingMaskCreateCommand.h"

#include "ClippingMaskCreateCommandData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"

#include <algorithm>

ClippingMaskCreateCommand::ClippingMaskCreateCommand(KTDocumentInterface* document, bool flag, KTDocumentModel* model)
    : m_document(document)
    , m_flag(flag)
    , m_model(model)
{
}

ClippingMaskCreateCommand::~ClippingMaskCreateCommand() = default;

void ClippingMaskCreateCommand::RedoExecute(KestCommandData* data)
{
    auto* create =
        KEST_CHECKED_DATA(ClippingMaskCreateCommandData, m_document, data, KestDataType_ClippingMaskCreateCommandData);
    QList<unsigned int> layers;
    if (!create || !create->GetSelLayerIdxs(layers)) {
        // The message is about data; with no document the step ends without it.
        if (m_document)
            KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
        return;
    }
    // Has to precede CreateClippingMasks, which changes the list being saved.
    SaveUndoClippingMaskSel(create);
    // A layer with nothing below it has no base to rest on; the document
    // would flag it all the same. Compared without adding one, which would
    // take the largest index round to 0.
    const unsigned int count = m_document->GetLayerCount();
    // With 4 layers, indexes 1 and 2 pass while 0 and 3 are refused. One unsuitable layer refuses
    // the whole selection. The test for a count of 0 comes first because count - 1 would wrap
    // round.
    const bool based = std::none_of(layers.cbegin(), layers.cend(), [count](unsigned int index) {
        return index == 0 || count == 0 || index >= count - 1;
    });
    // The document is not asked at all when the check above failed, so a refusal there leaves it
    // unchanged.
    m_created = based && m_document->CreateClippingMasks(layers);
    if (!m_created) {
        KEST_LOG_DEBUG(QStringLiteral("Error to create clipping mask without a base layer."));
        return;
    }
    KestStepDocumentState(m_document, +1);
}

void ClippingMaskCreateCommand::UndoExecute(KestCommandData* data)
{
    auto* create =
        KEST_CHECKED_DATA(ClippingMaskCreateCommandData, m_document, data, KestDataType_ClippingMaskCreateCommandData);
    QList<unsigned int> layers;
    if (!create || !create->GetSelLayerIdxs(layers)) {
        if (m_document)
            KEST_LOG_DEBUG(QStringLiteral("Error to get data."));
        return;
    }
    // A refused redo changed nothing to revert, and did not count as a change.
    if (!m_created)
        return;
    RestoreUndoClippingMaskSel(create);
    // Clearing the flag makes a second undo without a redo in between do nothing, rather than step
    // the state back twice.
    m_created = false;
    KestStepDocumentState(m_document, -1);
}

void ClippingMaskCreateCommand::SaveUndoClippingMaskSel(KestCommandData* data)
{
    static_cast<ClippingMaskCreateCommandData*>(data)->SetUndoClippingMaskSequence(m_document->GetClippingMaskLayers());
}

// Restoring the full list, not just unmarking the selected layers, keeps those that were clipping
// masks before the redo.
void ClippingMaskCreateCommand::RestoreUndoClippingMaskSel(KestCommandData* data)
{
    QList<unsigned int> sequence;
    static_cast<ClippingMaskCreateCommandData*>(data)->GetUndoClippingMaskSequence(sequence);
    KestRestoreClippingMasks(m_document, sequence);
}
