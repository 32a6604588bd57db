#pragma once

// The whole mask of one layer replaced, with its position, under undo
// ("Load image to mask"). The data is a KTChangeRasterData. A layer without
// a mask gets one (of the layer's mask type) from the redo, and the undo
// removes it again.

#include "KestCommand.h"

class KTDocumentInterface;

class KTChangeMaskRasterCommand : public KestCommand
{
public:
    // flag: the first-redo flag; false when the mask is already in place.
    KTChangeMaskRasterCommand(KTDocumentInterface* document, bool flag);

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentInterface* m_document;
    bool m_firstRedo;
    // The last redo made the mask: the undo takes it away.
    bool m_createdMask = false;
    // The layer's mask-enabled flag before the mask was made.
    bool m_enabledBeforeMask = false;
};
