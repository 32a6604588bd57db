#pragma once

// A change of the canvas in which every recorded layer, every layer mask and
// every path goes through one transform and the canvas takes a new size:
// crop, straighten, auto crop and canvas size all come down to it. Redo
// transforms what the layers hold at that moment; undo puts every recorded
// image, position, text transformation and path back. The push performs
// the change.

#include "KestCommand.h"

class CropCommandData;
class KTDocumentInterface;

class CropCommand : public KestCommand
{
public:
    explicit CropCommand(KTDocumentInterface* document);

    void RedoExecute(KestCommandData* data) override;
    void UndoExecute(KestCommandData* data) override;

private:
    // The data of a crop, or null (logged) without it or without document.
    CropCommandData* Checked(KestCommandData* data) const;

    KTDocumentInterface* m_document;
};
