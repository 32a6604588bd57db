#pragma once

// Moves recorded layers within the layer table under undo
// (LayerMoveCommandData): each move takes a layer out and puts a full copy
// of its record in at the new index; a reverse takes every recorded layer
// out and puts each in at its partner's index, layers of every kind alike.
// The lock bits of the moved layers and the clipping masks of the document
// come back with undo. Groups are not moved this way (taking a group out
// would take its layers with it): a move that records one changes nothing.
// The panel's selection follows (SelectionData).

#include "KestCommand.h"

#include <QList>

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
    // Takes every recorded layer out and puts each record in at the index
    // `targets` gives it.
    void ReplaceLayers(const QList<LayerDataItem>& records, const QList<unsigned int>& targets);

    KTDocumentInterface* m_document;
    bool m_flag;
    QList<unsigned int> m_savedLocks;
    QList<unsigned int> m_clippingMasks;
};
