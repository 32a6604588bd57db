#include "SubpathCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "SubpathCommandData.h"

#include <KTPathsListModel.h>

namespace {

using Op = KTPathsListModel::LogicalOp;

// The lists of one direction on their sub-paths; nothing when the counts
// differ.
void SetSeveral(KTPathsListModel* model, int path, const QList<int>& subpaths,
                const QList<QList<KTPathElement>>& elements)
{
    if (subpaths.size() != elements.size())
        return;
    for (int i = 0; i < subpaths.size(); ++i)
        model->SetSubPath(path, subpaths[i], elements[i], true);
}

} // namespace

SubpathCommand::SubpathCommand(KTDocumentInterface* document)
    : m_document(document)
{
}

void SubpathCommand::RedoExecute(KestCommandData* data)
{
    if (!data || !m_document)
        return;
    if (KTPathsListModel* model = m_document->GetPathListModel()) {
        switch (data->GetDataType()) {
        case KestDataType_InsertSubpathCommandData:
            RedoInsert(model, data);
            break;
        case KestDataType_ChangeSubpathCommandData:
            RedoChange(model, data);
            break;
        case KestDataType_RemoveSubpathCommandData:
            RedoRemoveSubpath(model, data);
            break;
        case KestDataType_ChangeMultiSubpathsCommandData:
            RedoChangeMultiSubpaths(model, data);
            break;
        default:
            break;
        }
    }
    KestStepDocumentState(m_document, +1);
}

void SubpathCommand::UndoExecute(KestCommandData* data)
{
    if (!data || !m_document)
        return;
    if (KTPathsListModel* model = m_document->GetPathListModel()) {
        switch (data->GetDataType()) {
        case KestDataType_InsertSubpathCommandData:
            UndoInsert(model, data);
            break;
        case KestDataType_ChangeSubpathCommandData:
            UndoChange(model, data);
            break;
        case KestDataType_RemoveSubpathCommandData:
            UndoRemoveSubpath(model, data);
            break;
        case KestDataType_ChangeMultiSubpathsCommandData:
            UndoChangeMultiSubpaths(model, data);
            break;
        default:
            break;
        }
    }
    KestStepDocumentState(m_document, -1);
}

void SubpathCommand::RedoInsert(KTPathsListModel* model, KestCommandData* data)
{
    auto* insert = static_cast<InsertSubpathCommandData*>(data);
    int path = 0, subpath = 0, op = 0;
    QList<KTPathElement> elements;
    insert->SetAppliedSubpath(-1);
    if (!insert->GetPathIndex(path) || !insert->GetSubpathIndex(subpath) || !insert->GetData(elements) ||
        !insert->GetLogicalOp(op))
        return;
    const int count = model->GetSubPathsCount(path);
    if (model->InsertSubPath(path, subpath, elements, Op(op)))
        insert->SetAppliedSubpath(qBound(0, subpath, count));
}

void SubpathCommand::RedoRemoveSubpath(KTPathsListModel* model, KestCommandData* data)
{
    auto* remove = static_cast<RemoveSubpathCommandData*>(data);
    int path = 0, subpath = 0;
    remove->SetAppliedSubpath(-1);
    if (remove->GetPathIndex(path) && remove->GetSubpathIndex(subpath) && model->RemoveSubPath(path, subpath))
        remove->SetAppliedSubpath(subpath);
}

void SubpathCommand::RedoChange(KTPathsListModel* model, KestCommandData* data)
{
    auto* change = static_cast<ChangeSubpathCommandData*>(data);
    int path = 0, subpath = 0;
    QList<KTPathElement> elements;
    if (change->GetPathIndex(path) && change->GetSubpathIndex(subpath) && change->GetRedoData(elements))
        model->SetSubPath(path, subpath, elements, true);
}

void SubpathCommand::RedoChangeMultiSubpaths(KTPathsListModel* model, KestCommandData* data)
{
    auto* change = static_cast<ChangeMultiSubpathsCommandData*>(data);
    int path = 0;
    QList<int> subpaths;
    QList<QList<KTPathElement>> elements;
    if (change->GetPathIndex(path) && change->GetSubpathsIndexes(subpaths) && change->GetRedoData(elements))
        SetSeveral(model, path, subpaths, elements);
}

void SubpathCommand::UndoInsert(KTPathsListModel* model, KestCommandData* data)
{
    auto* insert = static_cast<InsertSubpathCommandData*>(data);
    const int landed = insert->GetAppliedSubpath();
    insert->SetAppliedSubpath(-1);
    int path = 0;
    if (landed >= 0 && insert->GetPathIndex(path))
        model->RemoveSubPath(path, landed);
}

void SubpathCommand::UndoRemoveSubpath(KTPathsListModel* model, KestCommandData* data)
{
    auto* remove = static_cast<RemoveSubpathCommandData*>(data);
    const int removed = remove->GetAppliedSubpath();
    remove->SetAppliedSubpath(-1);
    int path = 0, op = 0;
    QList<KTPathElement> elements;
    if (removed >= 0 && remove->GetPathIndex(path) && remove->GetLogicalOp(op) && remove->GetUndoData(elements))
        model->InsertSubPath(path, removed, elements, Op(op));
}

void SubpathCommand::UndoChange(KTPathsListModel* model, KestCommandData* data)
{
    auto* change = static_cast<ChangeSubpathCommandData*>(data);
    int path = 0, subpath = 0;
    QList<KTPathElement> elements;
    if (change->GetPathIndex(path) && change->GetSubpathIndex(subpath) && change->GetUndoData(elements))
        model->SetSubPath(path, subpath, elements, true);
}

void SubpathCommand::UndoChangeMultiSubpaths(KTPathsListModel* model, KestCommandData* data)
{
    auto* change = static_cast<ChangeMultiSubpathsCommandData*>(data);
    int path = 0;
    QList<int> subpaths;
    QList<QList<KTPathElement>> elements;
    if (change->GetPathIndex(path) && change->GetSubpathsIndexes(subpaths) && change->GetUndoData(elements))
        SetSeveral(model, path, subpaths, elements);
}
