#pragma once

// Dissolves groups under undo (UngroupCommandData; pushed by the layers
// panel inside the macro "Ungroup", after releasing the clipping masks): the
// group layer goes and the layers inside it stay where they are, in the
// group's own enclosing group. Undo creates each group again at its index
// around the same layers, with its name, blend mode, label, opacity,
// visibility, collapsed state, locks and mask, and gives every layer inside
// back its colour label and the document its clipping masks.
//
// Several groups are dissolved from the highest index down and created again
// from the lowest up, so every recorded index and member count stays right,
// nested groups included. A redo checks every group before it dissolves one:
// an index that is no group changes and steps nothing.

#include "KestCommand.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QListView>
#include <QPointer>

class KTDocumentModel;

class UngroupCommand : public KestCommand
{
public:
    UngroupCommand(KTDocumentModel* model, QListView* listView);
    ~UngroupCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    KTDocumentModel* m_model;
    QPointer<QListView> m_listView;
    // Taken by the last redo before it changed anything: the colour label of
    // every layer (a group created again gives its colour to members without
    // one) and the clipping masks (dissolving a group releases the layers
    // clipped to it). Empty while no redo has dissolved the groups.
    QList<QColor> m_labels;
    QList<unsigned int> m_clippingMasks;
    // Of each dissolved group, by the group's index, as the last redo found
    // it: its enclosing group (a group created again without members has
    // none of theirs to take), and its lock bits, visibility and collapsed
    // state, which the layers panel changes without undo steps of their own
    // (also after an undo, before the redo: the record holds them as they
    // were when the user first ungrouped).
    struct Dissolved
    {
        unsigned int enclosing = 0;
        unsigned int locks = 0;
        bool visible = true;
        bool collapsed = false;
    };
    QHash<unsigned int, Dissolved> m_dissolvedGroups;
    bool m_dissolved = false;
};
