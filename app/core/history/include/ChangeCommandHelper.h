#pragma once

// The factories of the composite layer operations: each reads what its
// commands need from the document, builds them and hands them to the view's
// undo stack in one call, as one step (a macro where several commands make
// it) or as the pending command of an edit that goes on. Without an undo
// stack the change is made at once, without history, where the operation
// allows it.
//
// Every factory builds all its commands before it hands any over, owns them
// until the stack takes one (the stack owns a command from the call on,
// whatever happens there), ends a macro it opened on every way out, and
// takes back what a macro had done when a later part of it fails. A
// standard exception makes the duplicates and the merge answer false; other
// exceptions, and every exception of the other factories, are logged and
// passed on.

#include <QtCore/qcontainerfwd.h>
#include <QtGlobal>

class KestUndoStack;
class KTColorTransformBase;
class KTDocumentInterface;
class KTDocumentModel;
class NewLayerData;
class QBrush;
class QFont;
class QItemSelectionModel;
class QMatrix4x4;
class QPoint;
class QSize;
class QString;
class QTransform;

class ChangeCommandHelper
{
public:
    // A copy of the layer (a group with everything inside it) above it in
    // its document, named, with the opacity and blend mode given: "Duplicate
    // layer". False for no document, index 0 or a layer that cannot be read.
    static bool MakeDuplicateLayerCommand(uint index, const QString& name, double opacity, uint blendMode,
                                          QItemSelectionModel* selectionModel, KTDocumentModel* model,
                                          KestUndoStack* stack);
    // A copy of a layer of the source document at an index of the target
    // document, its pixels through the colour transform (may be null); the
    // copy joins the group of the target's layer it is put above, and has
    // no colour label.
    static bool MakeDuplicateLayerCommand(uint sourceIndex, uint targetIndex, const QString& name, double opacity,
                                          uint blendMode, QItemSelectionModel* selectionModel,
                                          KTDocumentModel* sourceModel, KTDocumentModel* targetModel,
                                          KestUndoStack* stack, KTColorTransformBase* transform);

    // The layers composed into one raster layer at the lowest one's index,
    // in its group, and taken out ("Merge layers": the removal, with groups
    // dissolved, and the merged layer). False for fewer than two layers, the
    // cache layer among them or nothing composed. flag: handed to the
    // document's composition.
    static bool MakeMergeCommand(const QList<uint>& indexes, QItemSelectionModel* selectionModel,
                                 KTDocumentModel* model, KestUndoStack* stack, bool flag);

    // The canvas through a transform to a new size (crop, straighten, auto
    // crop, canvas size), every layer, mask and path recorded; with a
    // selection the step clears it first, and undo brings it back. False for
    // a size out of bounds or a change that changes nothing. Shows the wait
    // cursor while it works.
    static bool MakeCropCommand(KTDocumentInterface* document, const QString& text, const QTransform& transform,
                                const QSize& size, bool keep, bool smooth, KestUndoStack* stack, const QString& icon);

    // A text layer created at once while the user types, its command pending
    // in the stack until the edit ends (it records the finished layer then).
    // Without a stack the document just counts one change more.
    static bool MakeNewTextCommand(KestUndoStack* stack, KTDocumentModel* model, QItemSelectionModel* selectionModel,
                                   uint index, const QString& text, const QString& name, const QFont& font,
                                   const QBrush& brush, const QPoint& position, int style, int renderMode,
                                   double hDistortion, double vDistortion, double bend, bool orientation,
                                   const QMatrix4x4& transformation, uint blendMode, double opacity, uint locks);

    // An editing pass over a text layer, its command pending in the stack
    // with every setting of the layer as it is now; the commit records the
    // settings the pass leaves. Without a stack nothing is recorded.
    static bool MakeChangeTextLayerCommand(KestUndoStack* stack, KTDocumentInterface* document, uint index,
                                           const QString& text, const QString& icon);

    // The text layer replaced by a raster layer of its pixels in one step:
    // mask, opacity, blend mode, locks, clipping, group and colour label
    // stay, and so do the layers clipped to it.
    static bool MakeRasterLayerFromTextLayer(KestUndoStack* stack, KTDocumentModel* model,
                                             QItemSelectionModel* selectionModel, uint index, const QString& text);

    // One layer taken out; without a stack deleted at once.
    static bool RemoveLayer(KestUndoStack* stack, KTDocumentInterface* document, QItemSelectionModel* selectionModel,
                            uint index, const QString& text, const QString& icon);

private:
    // The transform that takes a transformed text layer through the crop as
    // its rendering will place it: its own transformation, the shift that
    // puts its drawn bounds at the origin, then the crop's.
    static QTransform MakeFullTransform(KTDocumentInterface* document, uint index, const QTransform& transform);

    // The new-layer records of a layer, by kind; null when the layer cannot
    // be read (a standard exception on the way included).
    static NewLayerData* SetNewRasterData(uint index, KTDocumentInterface* document, KTColorTransformBase* transform);
    static NewLayerData* SetNewTextData(uint index, KTDocumentInterface* document);
    static NewLayerData* SetNewAdjustmentData(uint index, KTDocumentInterface* document);
    static NewLayerData* SetNewColorFillData(uint index, KTDocumentInterface* document);
    // The group and every layer inside it; members' pixels go through the
    // colour transform too.
    static NewLayerData* SetNewGroupData(uint index, KTDocumentInterface* document, KTColorTransformBase* transform);
    static NewLayerData* SetNewLayerData(int kind, uint index, KTDocumentInterface* document,
                                         KTColorTransformBase* transform);
    // The fields every kind shares, read from the layer at the index.
    static bool SetLayerData(NewLayerData* record, uint index, const QString& name, double opacity, uint blendMode,
                             KTDocumentInterface* document);
};
