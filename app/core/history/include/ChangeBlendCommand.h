#pragma once

// A change of one layer's blend mode under undo (ChangeBlendModeCommandData),
// the twin of ChangeOpacityCommand: pushed delayed while the user picks
// modes, it records at the commit the mode the layer then has, so the
// series is one step. A layer index outside the layer table changes and
// steps nothing.

#include "KestPropertyCommand.h"

class ChangeBlendCommand : public KestPropertyCommand
{
public:
    explicit ChangeBlendCommand(KTDocumentInterface* document);

protected:
    void Record(KestCommandData* data) override;
    bool Apply(KestCommandData* data, bool redo) override;
};
