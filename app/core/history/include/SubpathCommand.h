#pragma once

// Changes inside one path of a document under undo: a sub-path inserted or
// removed, the points of one or of several sub-paths changed, told apart by
// the class of the data (SubpathCommandData.h). Whole paths belong to
// PathCommand. The push performs the change.

#include "KestCommand.h"

class KTDocumentInterface;
class KTPathsListModel;

class SubpathCommand : public KestCommand
{
public:
    explicit SubpathCommand(KTDocumentInterface* document);

    void RedoExecute(KestCommandData* data) override;
    void UndoExecute(KestCommandData* data) override;

private:
    void RedoInsert(KTPathsListModel* model, KestCommandData* data);
    void RedoRemoveSubpath(KTPathsListModel* model, KestCommandData* data);
    void RedoChange(KTPathsListModel* model, KestCommandData* data);
    void RedoChangeMultiSubpaths(KTPathsListModel* model, KestCommandData* data);
    void UndoInsert(KTPathsListModel* model, KestCommandData* data);
    void UndoRemoveSubpath(KTPathsListModel* model, KestCommandData* data);
    void UndoChange(KTPathsListModel* model, KestCommandData* data);
    void UndoChangeMultiSubpaths(KTPathsListModel* model, KestCommandData* data);

    KTDocumentInterface* m_document;
};
