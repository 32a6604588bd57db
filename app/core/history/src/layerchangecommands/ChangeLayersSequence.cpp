/*
 * Replays and reverses a reordering of the document's layers from a recorded sequence. Redo keeps
 * the panel selection in this object and the clipping masks in the command data, then applies the
 * order and lets the document update groups and masks for the moved layers. Undo applies the
 * inverse order, then puts back groups, selection, masks and colours in that order. The selection
 * it shows is the one the last redo on the same object saved.
 */
#include "ChangeLayersSequence.h"

#include "ChangeLayersSequenceData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "KestLayerSequence.h"
#include "KestPanelRows.h"
#include "LogDebug.h"

#include <KTDocumentModel.h>

#include <algorithm>

namespace {

// The type id is compared before the static_cast, so null data and data of another kind both come
// back as null and the callers need one test.
ChangeLayersSequenceData* Sequence(KestCommandData* data)
{
    return data && data->GetDataType() == KestDataType_ChangeLayersSequenceData
               ? static_cast<ChangeLayersSequenceData*>(data)
               : nullptr;
}

// Moved rows count from 0 while the layers they stand for are one higher: rows 0 and 2 give layers
// 1 and 3.
QList<unsigned int> Layers(const QList<int>& rows)
{
    QList<unsigned int> layers;
    for (int row : rows)
        layers.append(unsigned(row + 1));
    return layers;
}

} // namespace

ChangeLayersSequence::ChangeLayersSequence(KTDocumentModel* model, QItemSelectionModel* selection)
    : m_model(model)
    , m_selection(selection)
{
}

ChangeLayersSequence::~ChangeLayersSequence() = default;

void ChangeLayersSequence::RedoExecute(KestCommandData* data)
{
    ChangeLayersSequenceData* change = Sequence(data);
    KTDocumentInterface* document = m_model ? m_model->GetDocument() : nullptr;
    if (!change || !document)
        return;
    QList<unsigned int> sequence = change->GetRedoSequence();
    // Tested before anything is touched, so a sequence that no longer fits the layer count leaves
    // selection, masks and document state as they were.
    if (!KestIsLayerPermutation(sequence, document->GetLayerCount())) {
        KEST_LOG_DEBUG(QStringLiteral("Cannot redo change layers seq."));
        return;
    }
    const QList<unsigned int> layers = Layers(change->GetMovedRows());
    m_model->SetDropIndicator(change->GetDropIndicator());
    // The selection and the clipping masks must be taken before SetLayersSequence; afterwards they
    // would describe the new order and undo could not return to the old one.
    SaveUndoSel();
    change->SetClippingMaskSequence(document->GetClippingMaskLayers());
    document->SetLayersSequence(sequence);
    QList<int> rows = change->GetMovedRows();
    document->CheckGroup(layers, sequence, rows);
    document->UpdateClippingMasks(layers);
    RestoreRedoSel(change->GetSelectedRows(), change->IsLayerSel());
    KestStepDocumentState(document, +1);
}

void ChangeLayersSequence::UndoExecute(KestCommandData* data)
{
    ChangeLayersSequenceData* change = Sequence(data);
    KTDocumentInterface* document = m_model ? m_model->GetDocument() : nullptr;
    if (!change || !document)
        return;
    const QList<unsigned int> sequence = change->GetRedoSequence();
    if (!KestIsLayerPermutation(sequence, document->GetLayerCount())) {
        KEST_LOG_DEBUG(QStringLiteral("Cannot undo change layers seq."));
        return;
    }
    // Moved-from rows are positions before the move, so these indexes are right once the inverse
    // order below has been applied, not earlier.
    const QList<unsigned int> layers = Layers(change->GetMovedFromRows());
    const QList<int> groups = change->GetGroupIndexes();
    const QList<QColor> colors = change->GetColors();
    // The inverse swaps position and value: {0, 2, 3, 1} becomes {0, 3, 1, 2}, which sends the
    // layers back where they came from.
    document->SetLayersSequence(KestInverseSequence(sequence));
    // The lists are as long as the moved-from rows when the panel made them;
    // a shorter one puts back what it holds.
    for (int j = 0; j < std::min(layers.size(), groups.size()); ++j)
        document->SetLayerGroup(layers[j], unsigned(groups[j]), false);
    RestoreUndoSel();
    RestoreUndoClippingMaskSel(change);
    for (int j = 0; j < std::min(layers.size(), colors.size()); ++j)
        document->SetLayerColor(layers[j], colors[j]);
    KestStepDocumentState(document, -1);
}

void ChangeLayersSequence::SaveUndoSel()
{
    const KestPanelRows saved = KestSavePanelRows(m_selection, m_model);
    m_savedRows = saved.rows;
    m_savedEditTarget = saved.layerIsTarget;
}

void ChangeLayersSequence::RestoreUndoSel()
{
    RestoreRedoSel(m_savedRows, m_savedEditTarget);
}

void ChangeLayersSequence::RestoreRedoSel(const QList<int>& rows, bool layerSelected)
{
    KestPanelRows shown;
    shown.rows = rows;
    shown.layerIsTarget = layerSelected;
    KestShowPanelRows(m_selection, m_model, shown);
}

// Called from UndoExecute after the old order is back, because the saved indexes belong to that
// order. The data type and the document were checked there and are not checked again.
void ChangeLayersSequence::RestoreUndoClippingMaskSel(KestCommandData* data)
{
    // The whole clipping state as the redo found it, also when that was none:
    // the move may have made layers clipping masks that were not.
    KestRestoreClippingMasks(m_model->GetDocument(),
                             static_cast<ChangeLayersSequenceData*>(data)->GetClippingMaskSequence());
}
