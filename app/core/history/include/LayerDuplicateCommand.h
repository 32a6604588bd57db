#pragma once

// Copies one layer in place under undo (LayerDuplicateCommandData): the copy
// takes the layer's index and the layer moves one down; the copy is named
// after the layer with " copy", or " copy N" with the first N that no layer
// bears (a trailing " copy" or " copy N" of the source's name is replaced,
// not repeated). Clipping masks resting on the layer rest on the copy; undo
// deletes the copy and gives them back to the layer. The panel's selection follows
// (SelectionData). A redo that could not copy (no such layer) changes and
// steps nothing, and neither does its undo.

#include "KestCommand.h"

#include <QList>

class KTDocumentInterface;
class QString;

class LayerDuplicateCommand : public KestCommand
{
public:
    // flag: kept and never read.
    LayerDuplicateCommand(KTDocumentInterface* document, bool flag);
    ~LayerDuplicateCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    // No layer of the document bears exactly this name.
    bool NotFound(const QString& name) const;

    KTDocumentInterface* m_document;
    bool m_flag;
    // The last redo made a copy.
    bool m_duplicated = false;
    // The clipping masks that rested on the layer when the last redo began.
    QList<unsigned int> m_restingMasks;
};
