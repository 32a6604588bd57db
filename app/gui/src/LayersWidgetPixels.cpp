// The layers panel's pixel operations on the selection: deleting the
// selected pixels of a layer or a mask, and Layer via Copy.

#include "LayersWidget.h"

#include "KTLayersListView.h"
#include "VLApplication.h"
#include "VLDocumentView.h"

#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentModel.h>
#include <KTLayerNameHelper.h>
#include <KTMessageBox.h>
#include <KTSelectionModifier.h>
#include <KestUndoStack.h>
#include <LayerCreateCommand.h>
#include <LayerCreateCommandData.h>
#include <LayerMaskPaintCommand.h>
#include <LayerMaskPaintCommandData.h>
#include <LayerPaintCommand.h>
#include <LayerPaintCommandData.h>
#include <VLCompose.h>
#include <VLDiagnostics.h>

#include <exception>
#include <memory>

namespace {

// Runs a row modifier over the selection's bounding rectangle: the target
// lies at targetRect on the canvas, the selection mask at geometry.
template <class Modifier>
void RunOverSelection(const Modifier& modifier, VLImageRGBA32& target, const QRect& targetRect,
                      const VLImageRGBA32& selection, const QRect& geometry, const QRect& bounding)
{
    // Both images are addressed in their own pixels, so one canvas rectangle is shifted by two
    // origins. With bounding at (30,40), a target at (10,10) and a mask at (25,40), the run starts
    // at (20,30) in the target and at (5,0) in the mask. Nothing here clips the rectangle to
    // either image.
    modifier.Run(target, bounding.translated(-targetRect.topLeft()), selection, bounding.translated(-geometry.topLeft()));
}

// The image copied once and handed to a command whole.
QRect Whole(const VLImageRGBA32& image)
{
    return QRect(QPoint(0, 0), image.Size());
}

// Pushes the command, which runs it; without a history it is dropped
// unexecuted.
void PushOrDrop(KestUndoStack* history, KestCommand* command)
{
    // Either branch ends the caller's ownership, which is why callers hand over a released pointer
    // and never touch the command again.
    if (history)
        history->push(command);
    else
        delete command;
}

// Callers swallow these exceptions after logging, so this line is the only trace of an edit that
// did not happen.
void LogUnexpected(const std::exception& e)
{
    VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(e.what())));
}

// Used in the catch-all handlers, which rethrow after logging because nothing is known about what
// was thrown.
void LogUnexpectedUnknown()
{
    VL_LOG(QStringLiteral("Unexpected unknown exception"));
}

} // namespace

// The result tells whether the request was dealt with, not whether pixels changed. OnDelete goes
// on to delete a layer or a path on false, so false is kept for a missing or locked document, no
// selection, or a layer choice other than exactly one.
bool LayersWidget::DeleteSelection(const QString& text)
{
    KTDocumentModel* model = m_pDocumentView ? m_pDocumentView->GetModel() : nullptr;
    KTDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!document || document->GetLockState() || !document->HasSelection())
        return false;
    QItemSelectionModel* selection = m_pDocumentView->GetLayerSelection();
    const QModelIndexList rows = selection ? selection->selectedRows(0) : QModelIndexList();
    if (rows.size() != 1)
        return false;
    const int row = rows.first().row();
    // The document numbers layers from 1 while the list counts rows from 0: row 0 is layer 1.
    const unsigned index = unsigned(row + 1);
    // The mask is asked for before the layer's type is checked, so a selected mask can be edited
    // on a layer that is not a raster one.
    if (model->GetMaskSelected(row))
        return DeleteSelectionFromMask(document, index, text);
    // Answering true uses up the request: with a selection present, the delete key must not fall
    // through to removing this whole layer.
    if (document->GetLayerType(index) != KTDocumentInterface::RasterLayer)
        return true;
    return DeleteSelectionFromLayer(document, index, text);
}

// Works on a private copy of the layer: crop the old pixels, run the deletion, crop the new
// pixels, and put both crops in a command. The document itself is written only when the pushed
// command runs.
bool LayersWidget::DeleteSelectionFromLayer(KTDocumentInterface* document, unsigned index, const QString& text)
{
    VLApplication::FlushData();
    const QRect layerRect = document->GetLayerRect(index);
    const QRect geometry = document->GetSelectionGeometry();
    VLImageRGBA32 layer;
    {
        // The image pointer is used only while the lock is held; the copy is what outlives it. A
        // null pointer leaves the copy empty.
        KTDocumentLayerLockerForRead lock(document, index);
        if (const VLImageRGBA32* image = document->GetLayerImageForRead(index))
            layer = *image;
    }
    const VLImageRGBA32 selection = document->GetSelectionMask();
    // Only the overlap can change. A 100x100 layer at (10,10) and a 50x20 selection at (90,50)
    // give a 20x20 rectangle at (90,50), which is (80,40) in the layer's own pixels.
    const QRect changed = geometry.intersected(layerRect);
    if (changed.isEmpty())
        return true;
    const QRect inLayer = changed.translated(-layerRect.topLeft());
    std::unique_ptr<LayerPaintCommand> command;
    try {
        // Crops share whole tiles where they can: the undo image costs no
        // copy of the tiles the selection leaves alone.
        const VLImageRGBA32 undo = layer.Crop(inLayer);
        // This overwrites the copy, so the undo crop has to be taken before it and the redo crop
        // after it.
        RunOverSelection(KTBlend::KTSelectionPixelModifier<DeleteLayerPixel>(), layer, layerRect, selection, geometry,
                         document->GetSelectionBoundingRect());
        auto data = std::make_unique<LayerPaintCommandData>();
        data->SetLayerID(index);
        {
            KTDocumentLayerLockerForRead lock(document, index);
            // The two geometries differ on purpose of content: undo gets the layer's full
            // rectangle, redo only the changed one, while both images are crops of the changed
            // size.
            data->SetUndoGeometry(layerRect);
            const VLImageRGBA32 redo = layer.Crop(inLayer);
            data->SetUndoImage(undo, Whole(undo));
            data->SetRedoImage(redo, Whole(redo));
            data->SetRedoGeometry(changed);
        }
        command = std::make_unique<LayerPaintCommand>(document, true);
        // The data is released only once the command exists, so a throwing constructor still
        // leaves it to its unique_ptr.
        command->SetCommandData(data.release());
        command->setText(text);
    } catch (const std::exception& e) {
        LogUnexpected(e);
        return true;
    } catch (...) {
        LogUnexpectedUnknown();
        throw;
    }
    // Pushing happens after the try block, so an exception thrown while the command runs is not
    // swallowed by the handlers above.
    PushOrDrop(History(), command.release());
    return true;
}

// What lies beyond the mask's rectangle decides the path. A hiding mask can change only inside its
// rectangle and goes through a command alone; a revealing mask may have to grow first, and its new
// image is set on the document before the command is built.
bool LayersWidget::DeleteSelectionFromMask(KTDocumentInterface* document, unsigned index, const QString& text)
{
    VLApplication::FlushData();
    const QRect maskRect = document->GetMaskRect(index);
    const QRect geometry = document->GetSelectionGeometry();
    const QRect bounding = document->GetSelectionBoundingRect();
    VLImageRGBA32 mask;
    {
        KTDocumentLayerLockerForRead lock(document, index);
        if (const VLImageRGBA32* image = document->GetLayerMaskForRead(index))
            mask = *image;
    }
    const VLImageRGBA32 selection = document->GetSelectionMask();
    bool reveal = false;
    // A failed type query counts as a hiding mask, which keeps the mask at its present size.
    if (!document->GetMaskType(index, reveal))
        reveal = false;
    // Keeps the old pixels for the undo image, since the hiding branch writes into the mask copy
    // itself.
    const VLImageRGBA32 previous = mask;

    std::unique_ptr<LayerMaskPaintCommand> command;
    if (!reveal) {
        // Outside its rectangle a hiding mask hides already.
        const QRect changed = geometry.intersected(maskRect);
        if (changed.isEmpty())
            return true;
        const QRect inMask = changed.translated(-maskRect.topLeft());
        try {
            RunOverSelection(KTBlend::KTSelectionPixelModifier<DeleteMaskPixel>(), mask, maskRect, selection, geometry,
                             bounding);
            auto data = std::make_unique<LayerMaskPaintCommandData>();
            data->SetLayerID(index);
            {
                KTDocumentLayerLockerForRead lock(document, index);
                data->SetUndoGeometry(maskRect);
                const VLImageRGBA32 undo = previous.Crop(inMask);
                const VLImageRGBA32 redo = mask.Crop(inMask);
                data->SetUndoImage(undo, Whole(undo));
                data->SetRedoImage(redo, Whole(redo));
                data->SetRedoGeometry(changed);
            }
            command = std::make_unique<LayerMaskPaintCommand>(document, true);
            command->SetCommandData(data.release());
            command->setText(text);
        } catch (const std::exception& e) {
            LogUnexpected(e);
            return true;
        } catch (...) {
            LogUnexpectedUnknown();
            throw;
        }
        PushOrDrop(History(), command.release());
        return true;
    }

    // A revealing mask shows the layer beyond its rectangle too: it grows
    // over the selected part of the canvas first, revealing there.
    const QRect canvas(QPoint(0, 0), document->GetDocumentSize());
    // Take a 100x100 canvas, a 30x30 mask at (20,20) and a 40x10 selection at (40,40). The
    // selected part of the canvas is the whole selection, and uniting it with the mask gives 60x30
    // at (20,20). A selection that misses both canvas and mask leaves the mask's rectangle as it
    // was.
    const QRect grown = canvas.united(maskRect).intersected(geometry).united(maskRect);
    VLImageRGBA32 enlarged(grown.width(), grown.height(), false);
    try {
        // The fill comes first and the old mask is laid over it; the other order would wipe the
        // old mask. The offset is the mask's place in the grown image: a mask at x 20 in an image
        // starting at x 5 lands at column 15.
        enlarged.Fill(KTRGBA32i(0xff000000u));
        if (!mask.IsEmpty())
            ComposeSource(mask, QRect(), enlarged, maskRect.translated(-grown.topLeft()));
    } catch (...) {
        // Up to here only local images were touched, so the document is unchanged when the user
        // sees this message.
        KTMessageBox::Warning(this, tr("Operation error"), tr("Cannot remove mask pixels. Unexpected error occurred."),
                              KTMessageBox::Close, KTMessageBox::Close);
        return true;
    }
    const QRect changed = geometry.intersected(grown);
    try {
        RunOverSelection(KTBlend::KTSelectionPixelModifier<DeleteMaskPixel>(), enlarged, grown, selection, geometry,
                         bounding);
        // Image and position belong together: the enlarged image starts at the grown rectangle's
        // corner, so with the old position the mask would be displaced whenever it grew to the
        // left or upwards.
        document->SetLayerMask(index, enlarged);
        document->SetMaskPosition(index, grown.topLeft());
        if (!changed.isEmpty())
            document->BlendRect(changed);
        auto data = std::make_unique<LayerMaskPaintCommandData>();
        data->SetLayerID(index);
        {
            KTDocumentLayerLockerForRead lock(document, index);
            data->SetUndoGeometry(maskRect);
            VLImageRGBA32 undo(changed.width(), changed.height(), false);
            // The undo image is as large as the whole change, although the old mask may cover only
            // part of it.
            undo.CopyRect(previous, changed.translated(-maskRect.topLeft()), Whole(undo));
            const VLImageRGBA32 redo = enlarged.CopyRegion(changed.translated(-grown.topLeft()));
            // Undo cuts the mask back to its old rectangle and puts back the
            // part of the change that lay on it: the undo image's pixels
            // there, at their place.
            const QRect kept = changed.intersected(maskRect);
            // In the example above the change is 40x10 at (40,40) and the old mask ends after x
            // 49, so the kept part is 10x10 at (40,40), or (0,0) within the undo image.
            data->SetUndoImage(undo, kept.isEmpty() ? Whole(undo) : kept.translated(-changed.topLeft()));
            data->SetRedoImage(redo, Whole(redo));
            data->SetRedoGeometry(changed);
        }
        // The flag is false here, unlike in the other commands of these functions, because the
        // document already holds the new mask.
        command = std::make_unique<LayerMaskPaintCommand>(document, false);
        command->SetCommandData(data.release());
        command->setText(text);
    } catch (const std::exception& e) {
        LogUnexpected(e);
        return true;
    } catch (...) {
        LogUnexpectedUnknown();
        throw;
    }
    PushOrDrop(History(), command.release());
    return true;
}

// Without a selection this duplicates the layer. Otherwise it prepares two commands, one creating
// a raster layer and one painting the selected pixels into it, and pushes them as one step. The
// source layer is only read.
void LayersWidget::OnNewLayerBySelection()
{
    KTDocumentInterface* document = m_pDocumentView ? Document() : nullptr;
    if (!document || document->GetLockState())
        return;
    if (!document->HasSelection()) {
        m_pLayersListView->OnDuplicateLayerSilent();
        return;
    }
    QItemSelectionModel* layers = m_pDocumentView->GetLayerSelection();
    const QModelIndexList rows = layers ? layers->selectedRows(0) : QModelIndexList();
    if (rows.size() != 1)
        return;
    const int row = rows.first().row();
    const unsigned index = unsigned(row + 1);
    if (document->GetLayerType(index) != KTDocumentInterface::RasterLayer)
        return;
    const QRect layerRect = document->GetLayerRect(index);
    const QRect geometry = document->GetSelectionGeometry();
    const QRect bounding = document->GetSelectionBoundingRect();
    // The new layer is only as large as the overlap of the layer and the selection's bounding
    // rectangle, not the size of the source.
    const QRect copied = layerRect.intersected(bounding);
    if (copied.isEmpty())
        return;

    KestUndoStack* history = History();
    std::unique_ptr<LayerCreateCommand> create;
    std::unique_ptr<LayerPaintCommand> paint;
    try {
        // A copy that shares the layer's tiles: the rule's writes detach
        // only the tiles it reaches, and the new layer's image shares them.
        VLImageRGBA32 pixels;
        {
            KTDocumentLayerLockerForRead lock(document, index);
            const VLImageRGBA32* image = document->GetLayerImageForRead(index);
            if (!image)
                return;
            pixels = *image;
        }
        const VLImageRGBA32 selection = document->GetSelectionMask();
        RunOverSelection(KTBlend::KTSelectionModifier<SelectedLayerPixels>(), pixels, layerRect, selection, geometry,
                         bounding);

        auto createData = std::make_unique<LayerCreateCommandData>(layers, LayerCreateCommandData::RasterLayer, -1);
        createData->SetLayerId(index);
        // Blend mode and opacity start at fixed values instead of following the source layer; only
        // the group is taken over from it.
        createData->SetBlendMode(0);
        createData->SetOpacity(1.0);
        createData->SetGroup(document->GetLayerGroup(index));
        createData->SetLayerName(KTLayerNameHelper::MakeDefaultName(document, KTLayerNameHelper::NewLayerName, index));
        create = std::make_unique<LayerCreateCommand>(document, true);
        create->SetCommandData(createData.release());

        auto paintData = std::make_unique<LayerPaintCommandData>();
        // The number is the source layer's until the creation has run, so this command is
        // meaningful only after it.
        paintData->SetLayerID(index);
        // A layer just created has no earlier pixels, so the undo side stays empty.
        paintData->SetUndoGeometry(QRect());
        paintData->SetUndoImage(VLImageRGBA32(), QRect());
        const VLImageRGBA32 redo = pixels.Crop(copied.translated(-layerRect.topLeft()));
        paintData->SetRedoImage(redo, Whole(redo));
        paintData->SetRedoGeometry(copied);
        paint = std::make_unique<LayerPaintCommand>(document, true);
        paint->SetCommandData(paintData.release());
    } catch (const std::exception& e) {
        LogUnexpected(e);
        return;
    } catch (...) {
        LogUnexpectedUnknown();
        throw;
    }
    // Leaving here destroys both commands through their unique_ptrs, so without a history nothing
    // is changed.
    if (!history)
        return;
    // The macro makes creation and painting a single undo step, with creation pushed first.
    history->beginMacro(tr("Past selection as new layer"), QStringLiteral("default"));
    history->push(create.release());
    history->push(paint.release());
    history->endMacro();
    // The pointer cannot be null here, since a null one would have given no rows and an earlier
    // return. The row chosen next is the one the source had before the creation.
    layers->clearSelection();
    layers->setCurrentIndex(Model() ? Model()->index(row, 0) : QModelIndex(),
                            QItemSelectionModel::Select | QItemSelectionModel::Current);
}
