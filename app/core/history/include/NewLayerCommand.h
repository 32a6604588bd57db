#pragma once

// Puts a new layer of any kind into a document under undo, described by a
// new-layer record (NewRasterLayerData, NewTextLayerData,
// NewAdjustmentLayerData, NewGroupLayerData with its members,
// NewSolidColorFillLayerData, NewGradientFillLayerData). Redo creates the
// layer at its recorded index with its locks, mask, clipping state and
// colour label, and selects its row in the layers panel; undo deletes it
// (a group with every layer inside) and restores the panel selection from
// when the command was pushed, the layer-or-mask edit target of a single
// row included.
//
// Callers that made the layer themselves push with the first-redo flag
// false: the first redo only records the change. The text tool pushes
// delayed and commits at once; the command then reads the finished text
// layer back into its record (EndTransaction). Every push raises the
// document state by one, every undo lowers it by one and every later redo
// raises it again. A plain NewLayerData, another record or none creates and
// deletes nothing.

#include "KestCommand.h"

#include <QList>

class KTDocumentInterface;
class KTDocumentModel;
class NewLayerData;
class QItemSelectionModel;

class NewLayerCommand : public KestCommand
{
public:
    // firstRedo: false when the caller has created the layer already.
    NewLayerCommand(KTDocumentModel* model, QItemSelectionModel* selectionModel, bool firstRedo);
    ~NewLayerCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;
    void EndTransaction(KestCommandData* data) override;
    void BeginTransaction() override;

    // The rows undo selects: the given layer indices minus one; with one
    // index, whether the layer (not its mask) was the edit target.
    void SetSelectedRows(const QList<unsigned int>& indices);

    // The layer is a copy put in at the index of its source, above it: the
    // clipping masks resting on the source rest on the copy, directly
    // beneath them, and undo gives them back to the source.
    void SetCopyInPlace(bool inPlace) { m_copyInPlace = inPlace; }

protected:
    // Remembers the panel's selection for undo.
    virtual void SaveSelection();
    // As SaveSelection, storing every selected row minus one.
    void SaveInnerShadowSelection();

private:
    KTDocumentInterface* Document() const;
    void CreateLayer(KTDocumentInterface* document, NewLayerData* record);
    void CreateRasterLayer(KTDocumentInterface* document, NewLayerData* record);
    void CreateTextLayer(KTDocumentInterface* document, NewLayerData* record);
    void CreateAdjustmentLayer(KTDocumentInterface* document, NewLayerData* record);
    void CreateSolidColorFillLayer(KTDocumentInterface* document, NewLayerData* record);
    void CreateGradientFillLayer(KTDocumentInterface* document, NewLayerData* record);
    void CreateGroupLayer(KTDocumentInterface* document, NewLayerData* record);
    void SetLayerData(KTDocumentInterface* document, NewLayerData* record);
    void RestoreSelection(KTDocumentInterface* document);
    void ReadTextLayerBack(KTDocumentInterface* document, NewLayerData* record);
    void StoreSelection(int shift);
    void RestMasksOn(KTDocumentInterface* document, unsigned int index);

    KTDocumentModel* m_model;
    QItemSelectionModel* m_selectionModel;
    QList<unsigned int> m_savedRows;
    bool m_savedEditTarget = true;
    // The rows selected when the last undo began: the next redo shows them
    // again, as a walk through the history that passes this step leaves the
    // layer the user had picked after it.
    QList<int> m_rowsAtUndo;
    bool m_firstRedo;
    // Raised by BeginTransaction, so that EndTransaction lowers the state
    // only after a delayed push raised it.
    bool m_stateRaised = false;
    // The last redo completed (and counted); the undo takes back only that.
    bool m_done = false;
    bool m_copyInPlace = false;
    // The clipping masks that rested on the source of a copy in place when
    // the last redo began.
    QList<unsigned int> m_restingMasks;
};
