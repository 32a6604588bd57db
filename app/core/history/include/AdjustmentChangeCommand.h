#pragma once

// A change of an adjustment layer's parameters under undo
// (AdjustmentChangeCommandData). The layers panel records the session blob
// before the edit and pushes the command delayed while the adjustment's
// widget changes the session directly; at the commit the command reads the
// session's final blob, so a series of edits is one step. Redo and undo give
// the adjustment one blob back and recompose the whole canvas. An index
// that names no adjustment layer (any more), or a blob the adjustment
// refuses, changes and steps nothing.

#include "KestPropertyCommand.h"

class AdjustmentChangeCommand : public KestPropertyCommand
{
public:
    explicit AdjustmentChangeCommand(KTDocumentInterface* document);

protected:
    void Record(KestCommandData* data) override;
    bool Apply(KestCommandData* data, bool redo) override;
};
