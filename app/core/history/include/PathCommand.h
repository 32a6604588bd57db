#pragma once

// Changes of whole paths of a document under undo: inserted, removed,
// duplicated, transformed, selected points transformed, told apart by the
// class of the data (PathCommandData.h). Changes inside one path belong to
// SubpathCommand. The push performs the change (for selected points: only
// records it).

#include "KestCommand.h"

class KTDocumentInterface;
class KTPathsListModel;

class PathCommand : public KestCommand
{
public:
    explicit PathCommand(KTDocumentInterface* document);

    void RedoExecute(KestCommandData* data) override;
    void UndoExecute(KestCommandData* data) override;

private:
    void RedoInsert(KTPathsListModel* model, KestCommandData* data);
    void RedoRemove(KTPathsListModel* model, KestCommandData* data);
    void RedoTransform(KTPathsListModel* model, KestCommandData* data);
    void RedoDuplicate(KTPathsListModel* model, KestCommandData* data);
    void RedoTransformPoints(KTPathsListModel* model, KestCommandData* data);
    void UndoInsert(KTPathsListModel* model, KestCommandData* data);
    void UndoRemove(KTPathsListModel* model, KestCommandData* data);
    void UndoTransform(KTPathsListModel* model, KestCommandData* data);
    void UndoDuplicate(KTPathsListModel* model, KestCommandData* data);

    KTDocumentInterface* m_document;
};
