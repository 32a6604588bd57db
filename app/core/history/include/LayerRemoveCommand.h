#pragma once

// Deletes one or more layers (LayerRemoveCommandData) and puts them back on
// undo exactly as they were: every record at its index, lowest first, then
// the lock bits of the removed layers, the clipping masks of the whole
// document and, when groups were dissolved instead of deleted, the group
// membership of every layer. A group removed whole takes the layers inside
// it along: each redo records those of them the data does not hold yet, so
// undo brings them back too. The blending thread is held back for the whole
// removal or reinsertion and the canvas composed anew once at the end. The
// layers panel's selection follows (SelectionData).

#include "KestCommand.h"

#include <QList>
#include <QMap>

class KTDocumentInterface;
class LayerRemoveCommandData;

class LayerRemoveCommand : public KestCommand
{
public:
    // flag: kept and never read.
    LayerRemoveCommand(KTDocumentInterface* document, bool flag);
    ~LayerRemoveCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

    // Dissolve the groups among the removed layers instead of deleting them
    // with their members.
    void SetNeedUngroup(bool needUngroup);

private:
    void RecordGroupMembers(LayerRemoveCommandData* data);
    void SaveFlags(const QList<unsigned int>& indices);
    void RestoreFlags(const QList<unsigned int>& indices);
    void SaveUndoClippingMaskSel(LayerRemoveCommandData* data);
    void RestoreUndoClippingMaskSel(LayerRemoveCommandData* data);
    void SaveUngroupedLayers();
    void RestoreUngroupedLayers();

    KTDocumentInterface* m_document;
    bool m_flag;
    QList<unsigned int> m_savedLocks;
    bool m_needUngroup = false;
    QMap<unsigned int, unsigned int> m_ungroupedLayers;
};
