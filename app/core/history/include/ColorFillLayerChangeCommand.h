#pragma once

// Sets a new solid colour on a colour-fill layer under undo
// (ColorFillLayerChangeCommandData): redo the new colour, undo the previous
// one. The push applies the new colour. A layer index that no longer names
// a solid-colour fill layer changes nothing and steps no state.

#include "KestCommand.h"

class KTDocumentInterface;

class ColorFillLayerChangeCommand : public KestCommand
{
public:
    explicit ColorFillLayerChangeCommand(KTDocumentInterface* document);

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    void Apply(KestCommandData* data, bool redo);

    KTDocumentInterface* m_document;
};
