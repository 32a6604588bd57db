#pragma once

// The colour sampler points of a document under undo: a point added, one
// removed, all removed, one dragged, told apart by the class of the data
// (ColorSamplesCommandData.h). The push performs the change; a caller that
// already moved a point on screen puts it back before pushing.

#include "KestCommand.h"

class KTColorSampleModel;
class KTDocumentInterface;

class ColorSamplesCommand : public KestCommand
{
public:
    explicit ColorSamplesCommand(KTDocumentInterface* document);

    void RedoExecute(KestCommandData* data) override;
    void UndoExecute(KestCommandData* data) override;

private:
    // False, logged, for data that is not one of the four kinds, or
    // without document.
    bool Check(KestCommandData* data) const;
    void Redo(KTColorSampleModel* model, KestCommandData* data);
    void Undo(KTColorSampleModel* model, KestCommandData* data);

    KTDocumentInterface* m_document;
};
