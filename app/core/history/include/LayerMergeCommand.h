#pragma once

// Composes recorded layers into one new raster layer "Merged Layer" and takes
// other recorded layers out, in one step under undo (LayerMergeCommandData).
// Redo removes the layers recorded for deletion and inserts the result at
// the lowest recorded index, in the group that held that layer; undo removes
// the result and puts every removed layer back as it was, its lock bits and
// the clipping masks of the document included. Without a layer to compose
// nothing is inserted. The panel's selection follows (SelectionData).

#include "KestCommand.h"

#include <QList>

class KTDocumentInterface;

class LayerMergeCommand : public KestCommand
{
public:
    // flag: kept and never read.
    LayerMergeCommand(KTDocumentInterface* document, bool flag);
    ~LayerMergeCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    bool m_flag;
    // Taken by the last redo: the lock bits of the removed layers, lowest
    // index first, and the clipping masks of the document.
    QList<unsigned int> m_savedLocks;
    QList<unsigned int> m_clippingMasks;
};
