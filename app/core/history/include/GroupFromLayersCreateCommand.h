#pragma once

// Wraps layers into a new group under undo (GroupFromLayersCreateCommandData;
// pushed by the layers panel inside the macro "Create group from layers",
// after releasing the layers' clipping masks). Redo reorders the table so
// the layers stand together, remembers each one's group and colour label,
// creates the group around them and gives it the visibility, collapsed
// state and locks it had when last undone (visible, expanded and unlocked
// at first: the panel changes these without undo steps of their own); undo
// dissolves the group, puts back the layers' groups and labels, the former
// order and the clipping masks of the document. The rows of collapsed groups stay hidden in the panel's
// list.
//
// Every check comes before any change: a redo whose order does not fit the
// table or whose name is empty, and an undo that finds no such group at the
// index or an order that does not fit, change and step nothing.

#include "KestCommand.h"

#include <QColor>
#include <QList>
#include <QListView>
#include <QPointer>

class KTDocumentModel;

class GroupFromLayersCreateCommand : public KestCommand
{
public:
    GroupFromLayersCreateCommand(KTDocumentModel* model, QListView* listView);
    ~GroupFromLayersCreateCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    void SaveUndoGroupIndexesOfLayers(const QList<unsigned int>& layers);
    void SaveUndoColors(const QList<unsigned int>& layers);
    void UndoGroupIndexesOfLayers(const QList<unsigned int>& layers);
    void RestoreUndoColors(const QList<unsigned int>& layers);
    void CheckHiddenRows();

    KTDocumentModel* m_model;
    QPointer<QListView> m_listView;
    QList<unsigned int> m_savedGroups;
    bool m_groupVisible = true;
    bool m_groupCollapsed = false;
    unsigned int m_groupLocks = 0;
    QList<QColor> m_savedColors;
    // The clipping masks of the document when the last redo began: the
    // layers clipped to the group lose their base when undo dissolves it.
    QList<unsigned int> m_clippingMasks;
    // The last redo made the group.
    bool m_grouped = false;
};
