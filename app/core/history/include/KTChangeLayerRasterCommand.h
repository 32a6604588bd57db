#pragma once

// The whole image of one layer replaced, with its position, under undo
// ("Load image to layer"). The data is a KTChangeRasterData. A layer without
// pixels of its own (adjustment, group) is refused with a log line.

#include "KestCommand.h"

class KTDocumentInterface;

class KTChangeLayerRasterCommand : public KestCommand
{
public:
    // flag: the first-redo flag; false when the image is already in place.
    KTChangeLayerRasterCommand(KTDocumentInterface* document, bool flag);

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    bool m_firstRedo;
};
