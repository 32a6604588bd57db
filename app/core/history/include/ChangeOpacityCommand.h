#pragma once

// A change of one layer's opacity under undo (ChangeOpacityCommandData),
// made for a slider dragged through many values: the layers panel records
// the opacity before the drag and the layer, pushes the command delayed and
// sets the layer's opacity directly while the drag goes on. At the commit
// the command records the opacity the layer then has, so the whole drag is
// one step: undo sets the opacity from before it, redo the one at its end.
// A layer index outside the layer table changes and steps nothing.

#include "KestPropertyCommand.h"

class ChangeOpacityCommand : public KestPropertyCommand
{
public:
    explicit ChangeOpacityCommand(KTDocumentInterface* document);

protected:
    void Record(KestCommandData* data) override;
    bool Apply(KestCommandData* data, bool redo) override;
};
