#pragma once

// The renaming of a layer under undo (LayerNameChangeCommandData): the layer
// delegate records the old and the new name and pushes the command; its
// first redo renames the layer. The same name again is still a step. An
// index outside the layer table changes and steps nothing.

#include "KestPropertyCommand.h"

class LayerNameChangeCommand : public KestPropertyCommand
{
public:
    explicit LayerNameChangeCommand(KTDocumentInterface* document);

protected:
    bool Apply(KestCommandData* data, bool redo) override;
};
