#pragma once

// One editing pass over a text layer under undo
// (TextLayerChangeCommandData): whatever the pass changed in the text, its
// format, deformation, placement or paragraphs becomes one step. The caller
// records every setting before the pass and pushes the command delayed; at
// the commit the command reads every setting after the pass from the
// document. Redo and undo write all sixteen settings back and render the
// layer anew. An index that names no text layer changes and steps nothing:
// rendering would replace another layer's pixels.

#include "KestPropertyCommand.h"

class TextLayerChangeCommand : public KestPropertyCommand
{
public:
    explicit TextLayerChangeCommand(KTDocumentInterface* document);

protected:
    void Record(KestCommandData* data) override;
    bool Apply(KestCommandData* data, bool redo) override;
};
