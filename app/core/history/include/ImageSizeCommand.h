#pragma once

// The Image Size change under undo: a new resolution and, when resampling,
// a new pixel size to which every raster layer, every layer mask and every
// path is scaled with the chosen method (the selection is cleared). Redo
// scales what the document holds; undo puts the recorded state back. The
// push performs the change; a resolution-only change is a step like any
// other and marks the document changed.

#include "KestCommand.h"

class ImageSizeCommandData;
class KTDocumentInterface;

class ImageSizeCommand : public KestCommand
{
public:
    explicit ImageSizeCommand(KTDocumentInterface* document);

    void RedoExecute(KestCommandData* data) override;
    void UndoExecute(KestCommandData* data) override;

private:
    // The data of the step, or null (logged) when it, its values or the
    // document are missing, or when it resamples to or from a canvas size
    // the document refuses.
    ImageSizeCommandData* Checked(KestCommandData* data) const;

    KTDocumentInterface* m_document;
};
