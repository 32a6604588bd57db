#pragma once

// Sets a new gradient on a gradient fill layer under undo
// (GradientFillLayerChangeCommandData): the fields go into the document's
// own gradient of the layer, which then renders the layer anew. Redo the
// new gradient, undo the previous one; the push applies the new one. A
// layer index that no longer names a gradient fill layer changes nothing
// and steps no state.

#include "KestCommand.h"

class KTDocumentInterface;

class GradientFillLayerChangeCommand : public KestCommand
{
public:
    explicit GradientFillLayerChangeCommand(KTDocumentInterface* document);

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    void Apply(KestCommandData* data, bool redo);

    KTDocumentInterface* m_document;
};
