#include "PathCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"
#include "PathCommandData.h"

#include <KTPathsListModel.h>

namespace {

// Points move by minus the offset first, then through the stored transform.
QTransform Effective(const QTransform& transform, const QPoint& offset)
{
    return QTransform::fromTranslate(-offset.x(), -offset.y()) * transform;
}

} // namespace

PathCommand::PathCommand(KTDocumentInterface* document)
    : m_document(document)
{
}

void PathCommand::RedoExecute(KestCommandData* data)
{
    if (!data || !m_document)
        return;
    if (KTPathsListModel* model = m_document->GetPathListModel()) {
        switch (data->GetDataType()) {
        case KestDataType_InsertPathCommandData:
            RedoInsert(model, data);
            break;
        case KestDataType_RemovePathCommandData:
            RedoRemove(model, data);
            break;
        case KestDataType_TransformPathCommandData:
            RedoTransform(model, data);
            break;
        case KestDataType_DuplicatePathCommandData:
            RedoDuplicate(model, data);
            break;
        case KestDataType_TransformPointsCommandData:
            RedoTransformPoints(model, data);
            break;
        default:
            break;
        }
    }
    KestStepDocumentState(m_document, +1);
}

void PathCommand::UndoExecute(KestCommandData* data)
{
    if (!data || !m_document)
        return;
    if (KTPathsListModel* model = m_document->GetPathListModel()) {
        switch (data->GetDataType()) {
        case KestDataType_InsertPathCommandData:
            UndoInsert(model, data);
            break;
        case KestDataType_RemovePathCommandData:
            UndoRemove(model, data);
            break;
        case KestDataType_TransformPathCommandData:
        case KestDataType_TransformPointsCommandData:
            UndoTransform(model, data);
            break;
        case KestDataType_DuplicatePathCommandData:
            UndoDuplicate(model, data);
            break;
        default:
            break;
        }
    }
    KestStepDocumentState(m_document, -1);
}

void PathCommand::RedoInsert(KTPathsListModel* model, KestCommandData* data)
{
    auto* insert = static_cast<InsertPathCommandData*>(data);
    int index = 0;
    QString name;
    KTPath path;
    if (insert->GetPathIndex(index) && insert->GetPathName(name) && insert->GetPath(path))
        model->InsertPath(index, path, name);
}

void PathCommand::RedoRemove(KTPathsListModel* model, KestCommandData* data)
{
    auto* remove = static_cast<RemovePathCommandData*>(data);
    int index = 0;
    remove->SetRemoved(false);
    if (!remove->GetPathIndex(index))
        return;
    const int rows = model->rowCount();
    model->RemovePath(index);
    remove->SetRemoved(model->rowCount() < rows);
}

void PathCommand::RedoTransform(KTPathsListModel* model, KestCommandData* data)
{
    auto* transform = static_cast<TransformPathCommandData*>(data);
    int index = 0;
    KTPath path;
    QPoint offset;
    QTransform t;
    QList<int> subpaths;
    if (!transform->GetPathIndex(index) || !transform->GetPath(path) || !transform->GetTransformOffset(offset) ||
        !transform->GetTransform(t) || !transform->GetSubpathIndexes(subpaths))
        return;
    const QTransform effective = Effective(t, offset);
    if (subpaths.isEmpty()) {
        for (KTSubPath& sub : path)
            TransformPath(sub.first, effective);
    } else {
        for (int sub : subpaths)
            if (sub >= 0 && sub < path.size())
                TransformPath(path[sub].first, effective);
    }
    model->SetPath(index, path);
}

void PathCommand::RedoDuplicate(KTPathsListModel* model, KestCommandData* data)
{
    auto* duplicate = static_cast<DuplicatePathCommandData*>(data);
    int index = 0;
    QString name;
    duplicate->SetInsertedRow(-1);
    if (!duplicate->GetPathIndex(index) || !duplicate->GetPathName(name))
        return;
    if (index < 0 || index >= model->rowCount()) {
        KEST_LOG_DEBUG(QStringLiteral("Wrong path index = %1").arg(index));
        return;
    }
    // The path as it stands now, not as it was when the command was built.
    const int row = model->rowCount();
    model->InsertPath(row, model->GetPath(index), name);
    if (model->rowCount() > row)
        duplicate->SetInsertedRow(row);
}

void PathCommand::RedoTransformPoints(KTPathsListModel* model, KestCommandData* data)
{
    auto* points = static_cast<TransformPointsCommandData*>(data);
    if (!points->IsApplied()) {
        // The editor has moved the points already.
        points->SetApplied();
        return;
    }
    int index = 0;
    KTPath path;
    QTransform t;
    QPoint offset;
    if (!points->GetPathIndex(index) || !points->GetPath(path) || !points->GetTransform(t) ||
        !points->GetTransformOffset(offset))
        return;
    const QTransform effective = Effective(t, offset);
    for (KTSubPath& sub : path)
        TransformPoints(sub.first, effective);
    model->SetPath(index, path);
}

void PathCommand::UndoInsert(KTPathsListModel* model, KestCommandData* data)
{
    int index = 0;
    if (static_cast<InsertPathCommandData*>(data)->GetPathIndex(index))
        model->RemovePath(index);
}

void PathCommand::UndoRemove(KTPathsListModel* model, KestCommandData* data)
{
    auto* remove = static_cast<RemovePathCommandData*>(data);
    int index = 0;
    QString name;
    KTPath path;
    if (!remove->IsRemoved())
        return;
    remove->SetRemoved(false);
    if (remove->GetPathIndex(index) && remove->GetPathName(name) && remove->GetPath(path))
        model->InsertPath(index, path, name);
}

void PathCommand::UndoTransform(KTPathsListModel* model, KestCommandData* data)
{
    auto* transform = static_cast<TransformPathCommandData*>(data);
    int index = 0;
    KTPath path;
    if (transform->GetPathIndex(index) && transform->GetPath(path))
        model->SetPath(index, path);
}

void PathCommand::UndoDuplicate(KTPathsListModel* model, KestCommandData* data)
{
    auto* duplicate = static_cast<DuplicatePathCommandData*>(data);
    const int row = duplicate->GetInsertedRow();
    if (row >= 0 && row < model->rowCount())
        model->RemovePath(row);
    duplicate->SetInsertedRow(-1);
}
