#pragma once

// Moves recorded layers within the layer table under undo
// (LayerMoveCommandData): each move takes a layer out and puts a full copy
// of its record in at the new index; a reverse takes every recorded layer
// out and puts each in at its partner's index, layers of every kind alike.
// The lock bits of the moved layers and the clipping masks of the document
// come back with undo. A moved layer ends up in a group its new place lies
// in (its own group when it still can), so no group's run is split; undo
// gives every layer its group back. Groups are not moved this way (taking a
// group out would take its layers with it): a move that records one changes
// nothing.
// The panel's selection follows (SelectionData).

#include "KestCommand.h"

#include <QList>
#include <QPair>
#include <QString>

class KTDocumentInterface;
class LayerMoveCommandData;
struct LayerDataItem;

class LayerMoveCommand : public KestCommand
{
public:
    // flag: kept and never read.
    LayerMoveCommand(KTDocumentInterface* document, bool flag);
    ~LayerMoveCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    // The command's data with its type (a LayerMoveCommandData::CommandType),
    // position and records; null (logged) when one of them cannot be read, a
    // record is a group, or a move to a position holds more than one layer.
    // typeError: the log line when the type or position cannot be read.
    LayerMoveCommandData* Read(KestCommandData* data, const QString& typeError, int& type, unsigned int& position,
                               QList<LayerDataItem>& records) const;
    // Puts the record in at its index, with the lock bits it had.
    void InsertLayer(const LayerDataItem& item, int record);
    // Gives every layer the redo put in a group of the place it is in now.
    void SettleGroups(const QList<LayerDataItem>& records);
    // Takes every recorded layer out and puts each record in at the index
    // `targets` gives it.
    void ReplaceLayers(const QList<LayerDataItem>& records, const QList<unsigned int>& targets);

    KTDocumentInterface* m_document;
    bool m_flag;
    QList<unsigned int> m_savedLocks;
    QList<unsigned int> m_clippingMasks;
    // Per record, the identifier of the group that held the layer when the
    // redo began (empty for none).
    QList<QString> m_ownGroups;
    // The layers put in since the step began: identifier and record.
    QList<QPair<QString, int>> m_inserted;
};
