#include "MergeCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "KestPanelRows.h"
#include "MergeCommandData.h"

#include <KTDocumentModel.h>

#include <QCoreApplication>

namespace {

MergeCommandData* Merge(KestCommandData* data)
{
    return data && data->GetDataType() == KestDataType_MergeCommandData ? static_cast<MergeCommandData*>(data)
                                                                         : nullptr;
}

} // namespace

MergeCommand::MergeCommand(KTDocumentModel* model, QItemSelectionModel* selection)
    : m_model(model)
    , m_selection(selection)
{
}

MergeCommand::~MergeCommand() = default;

void MergeCommand::RedoExecute(KestCommandData* data)
{
    KTDocumentInterface* document = m_model ? m_model->GetDocument() : nullptr;
    MergeCommandData* merge = Merge(data);
    // Without its values there is nothing to put in: an index of -1 would
    // insert an empty layer at the bottom.
    if (!document || !merge)
        return;
    SaveSelection();
    const unsigned int index = merge->LayerID();
    m_inserted = document->InsertLayerWithImage(QCoreApplication::translate("MergeCommand", "Merge layer"),
                                                merge->MergeResult(), merge->MergePos(), merge->BlendMode(),
                                                merge->Opacity(), index);
    if (!m_inserted)
        return;
    document->SetLayerGroup(index, merge->GroupID(), false);
    SelectMerge(int(index) - 1);
}

void MergeCommand::UndoExecute(KestCommandData* data)
{
    KTDocumentInterface* document = m_model ? m_model->GetDocument() : nullptr;
    MergeCommandData* merge = Merge(data);
    // Only the layer the redo put in goes; any other at that index stays.
    if (!document || !merge || !m_inserted)
        return;
    KestBlendingSuspension blending(document);
    document->DeleteLayer(merge->LayerID());
    m_inserted = false;
    RestoreSelection();
}

void MergeCommand::SaveSelection()
{
    const KestPanelRows saved = KestSavePanelRows(m_selection, m_model);
    m_savedRows = saved.rows;
    m_savedEditTarget = saved.layerIsTarget;
}

void MergeCommand::RestoreSelection()
{
    KestPanelRows saved;
    saved.rows = m_savedRows;
    saved.layerIsTarget = m_savedEditTarget;
    KestShowPanelRows(m_selection, m_model, saved);
}

void MergeCommand::SelectMerge(int row)
{
    KestPanelRows merged;
    merged.rows = {row};
    KestShowPanelRows(m_selection, m_model, merged);
}
