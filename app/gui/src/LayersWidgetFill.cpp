// The paths tab's fill and stroke: the current path filled into the selected
// layer or its mask as one "Fill path" step, or handed to a painting tool
// that strokes it like a user's stroke.

#include "LayersWidget.h"

#include "KTFillOptionsDialog.h"
#include "KTLayersListView.h"
#include "KTMdiArea.h"
#include "PathListView.h"
#include "StrokeOptionsDialog.h"
#include "VLApplication.h"
#include "VLDocumentView.h"

#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentModel.h>
#include <KTMessageBox.h>
#include <KTPathsListModel.h>
#include <KTProgressTimers.h>
#include <KestUndoStack.h>
#include <LayerMaskPaintCommand.h>
#include <LayerMaskPaintCommandData.h>
#include <LayerPaintCommand.h>
#include <LayerPaintCommandData.h>
#include <VLBrushPlugin.h>
#include <VLBrushToolManager.h>
#include <VLCompose.h>
#include <VLDiagnostics.h>
#include <VLFillPath.h>

#include <QMainWindow>

#include <exception>
#include <memory>

namespace {

// Composes the whole source onto the whole destination, through the
// document's selection when there is one; rect is the destination's place
// on the canvas.
// Only the part under the path's bounds (in the images' coordinates) is
// composed: the fill is transparent elsewhere, and every fill mode leaves
// the destination as it is under a transparent source.
void ComposeThroughSelection(KTDocumentInterface* document, const VLImageRGBA32& source, int mode,
                             VLImageRGBA32& destination, const QRect& rect, const QRect& bounds, double opacity,
                             bool keepTransparency)
{
    // Both callers pass a source and a destination of the same size, so one rectangle serves for
    // both. Bounds that stick out of the image are cut here: bounds at (-3, -3) of size 10x10
    // leave a part at (0, 0) of size 7x7.
    const QRect part = bounds.intersected(QRect(QPoint(0, 0), destination.Size()));
    if (part.isEmpty())
        return;
    // The selection mask has its own origin, so the part goes from image coordinates to the canvas
    // and from there into the mask. With the destination at (100, 50), the selection at (80, 40)
    // and a part at (5, 5), the mask is read from (25, 15).
    if (document->HasSelection())
        ComposeMaskOn(source, part, mode, destination, part, opacity, document->GetSelectionMask(),
                      part.translated(rect.topLeft() - document->GetSelectionGeometry().topLeft()), false,
                      keepTransparency);
    else
        Compose(source, part, mode, destination, part, opacity, keepTransparency);
}

// Pushes the command on the history (which runs it) or drops it without one.
void PushFill(KestUndoStack* history, KestCommand* command)
{
    // Either branch takes the command over, so callers must not touch the pointer afterwards.
    // Without a history the fill never reaches the document.
    if (history)
        history->push(command);
    else
        delete command;
}

} // namespace

// Succeeds only with exactly one selected layer index and a valid current path. On false neither
// output has been written, so the caller must not use them.
bool LayersWidget::FillTarget(unsigned& index, QPainterPath& shape) const
{
    QItemSelectionModel* layers = m_pLayersListView->selectionModel();
    if (!layers || layers->selectedIndexes().size() != 1)
        return false;
    auto* paths = qobject_cast<KTPathsListModel*>(m_pPathList->model());
    QItemSelectionModel* pathSelection = m_pPathList->selectionModel();
    if (!paths || !m_pDocumentView || !pathSelection || !Document())
        return false;
    const QModelIndex current = pathSelection->currentIndex();
    if (!current.isValid())
        return false;
    // Layer indexes passed to the document are one above the list's rows: row 0 becomes index 1.
    // RunFill takes the one off again when it asks the layers model.
    index = unsigned(layers->selectedIndexes().first().row() + 1);
    shape = paths->CalcShape(paths->GetPath(current.row()));
    return true;
}

// Unlike FillTarget it doesn't look at the layer selection. A path without sub-paths still returns
// true, with an empty outline; on false the outline is left as it was.
bool LayersWidget::StrokeOutline(QPainterPath& outline) const
{
    auto* paths = qobject_cast<KTPathsListModel*>(m_pPathList->model());
    QItemSelectionModel* pathSelection = m_pPathList->selectionModel();
    if (!paths || !m_pDocumentView || !pathSelection || !Document())
        return false;
    const QModelIndex current = pathSelection->currentIndex();
    if (!current.isValid())
        return false;
    // Every sub-path's outline in order; their logical operations play no
    // part in a stroke.
    outline = QPainterPath();
    // addPath keeps the sub-paths apart; connectPath would draw a line from the end of one to the
    // start of the next.
    for (const KTSubPath& subPath : paths->GetPath(current.row()))
        outline.addPath(ConvertFrom(subPath.first));
    return true;
}

// Doesn't write to the layer itself: it builds the finished image beside the old one and puts both
// into a command, and the layer changes when the history runs that command. The shape comes in
// canvas coordinates and by value, because it is moved below.
void LayersWidget::FillLayerPixels(KTDocumentInterface* document, unsigned index, QPainterPath shape,
                                   const QBrush& brush, int mode, double opacity)
{
    const QRect layerRect = document->GetLayerRect(index);
    // The layer grows to hold the whole path. A layer at (10, 10) of size 100x100 and path bounds
    // at (0, 20) of size 50x50 give a rectangle at (0, 10) of size 110x100. The shape then moves
    // by (0, -10), so that it is relative to the new image's corner.
    const QRect united = layerRect.united(shape.boundingRect().toRect());
    shape.translate(-united.topLeft());
    KTDocumentLayerLockerForRead lock(document, index);
    // The old layer for undo: a copy that shares the layer's tiles (no
    // later write into either can reach the other).
    VLImageRGBA32 old;
    if (const VLImageRGBA32* image = document->GetLayerImageForRead(index))
        old = *image;
    // The brush goes into an image of its own rather than straight over the pixels, so that mode,
    // opacity, selection and transparency lock are all applied in one composing step.
    VLImageRGBA32 fill(united.width(), united.height(), false);
    ::FillPath(fill, shape, QPainter::CompositionMode_Source, brush, false);
    VLImageRGBA32 result(united.width(), united.height(), false);
    // The old pixels go back to their place in the larger image; in the example above that is (10,
    // 0).
    DrawImage(result, VLCompositionMode_Source, layerRect.topLeft() - united.topLeft(), old, 1.0, false);
    const bool keep = (document->GetLayerLocks(index) & LockTransparentBit) != 0;
    // toAlignedRect rounds outwards, so pixels the path only partly covers at its edge are
    // composed too: an extent from 2.3 to 7.6 takes in columns 2 to 7.
    ComposeThroughSelection(document, fill, mode, result, united, shape.boundingRect().toAlignedRect(), opacity, keep);

    // Undo and redo each carry an image with its own rectangle, since the layer may have grown and
    // undo has to bring back the old size as well. The unique_ptrs hold data and command until
    // they are handed on, so an exception on the way to RunFill's handlers leaks neither.
    auto data = std::make_unique<LayerPaintCommandData>();
    data->SetUndoImage(old, QRect());
    data->SetRedoImage(result, QRect());
    data->SetUndoGeometry(layerRect);
    data->SetRedoGeometry(united);
    data->SetLayerID(index);
    auto command = std::make_unique<LayerPaintCommand>(document, true);
    command->SetCommandData(data.release());
    command->setText(tr("Fill path"));
    // Pushing runs the command at once, so the read lock is given up first; otherwise the command
    // would run while this method still holds the layer.
    lock.Unlock();
    PushFill(History(), command.release());
}

// Follows the same steps as FillLayerPixels, but on the mask's rectangle and image. It takes no
// mode, because a mask is composed with the mask painting mode whatever the dialog says.
void LayersWidget::FillLayerMask(KTDocumentInterface* document, unsigned index, QPainterPath shape,
                                 const QBrush& brush, double opacity)
{
    const QRect maskRect = document->GetMaskRect(index);
    const QRect united = maskRect.united(shape.boundingRect().toRect());
    shape.translate(-united.topLeft());
    KTDocumentLayerLockerForRead lock(document, index);
    VLImageRGBA32 old;
    if (const VLImageRGBA32* mask = document->GetLayerMaskForRead(index))
        old = *mask;
    bool reveal = false;
    VLImageRGBA32 result(united.width(), united.height(), false);
    // Beyond the old mask a revealing mask goes on revealing.
    if (document->GetMaskType(index, reveal) && reveal)
        result.Fill(KTRGBA32i(0xff000000u));
    // The first pass lays down opaque black inside the shape. The second draws the brush with
    // SourceIn, which scales it by the alpha already there, so a half transparent brush ends up
    // half transparent and nothing appears outside the shape.
    VLImageRGBA32 fill(united.width(), united.height(), false);
    ::FillPath(fill, shape, QPainter::CompositionMode_Source, QBrush(QColor::fromRgba(0xff000000u)), false);
    ::FillPath(fill, shape, QPainter::CompositionMode_SourceIn, brush, false);
    // Has to come after the reveal fill above: the old mask replaces only its own area, and the
    // margin gained by growing keeps the filled value. Drawn the other way round, the fill would
    // wipe out the old mask.
    DrawImage(result, VLCompositionMode_Source, maskRect.topLeft() - united.topLeft(), old, 1.0, false);
    ComposeThroughSelection(document, fill, VLCompositionMode_MaskPaint, result, united,
                            shape.boundingRect().toAlignedRect(), opacity, false);

    auto data = std::make_unique<LayerMaskPaintCommandData>();
    data->SetUndoImage(old, QRect());
    data->SetRedoImage(result, QRect());
    data->SetUndoGeometry(maskRect);
    data->SetRedoGeometry(united);
    data->SetLayerID(index);
    auto command = std::make_unique<LayerMaskPaintCommand>(document, true);
    command->setText(tr("Fill path"));
    command->SetCommandData(data.release());
    // As with the pixels, the lock goes before the push, which runs the command.
    lock.Unlock();
    PushFill(History(), command.release());
}

// Layer, path and document are settled before the dialog opens, and the dialog only changes brush,
// mode and opacity. Without it the fill uses the foreground colour, SourceOver and full opacity.
void LayersWidget::RunFill(bool withDialog)
{
    unsigned index = 0;
    QPainterPath shape;
    if (!FillTarget(index, shape))
        return;
    KTDocumentInterface* document = Document();
    // A selected mask sends the fill to the mask instead of the pixels, and also decides which
    // foreground colour or dialog brush is used.
    const bool toMask = Model() && Model()->GetMaskSelected(int(index) - 1);
    QBrush brush(toMask ? VLApplication::GetMaskForeground() : VLApplication::GetForeground());
    int mode = VLCompositionMode_SourceOver;
    double opacity = 1.0;
    KTWaitCursor wait;
    if (withDialog) {
        KTFillOptionsDialog dialog(KTMdiArea::MainWindow());
        if (dialog.Exec() != 1)
            return;
        brush = toMask ? dialog.GetContentsMaskBrush() : dialog.GetContentsBrush();
        mode = dialog.GetCompositionMode();
        // The dialog gives a percentage and the composing takes a factor: 75 becomes 0.75.
        opacity = dialog.GetOpacity() * 0.01;
        wait.Set();
    }
    try {
        if (toMask)
            FillLayerMask(document, index, shape, brush, opacity);
        else
            FillLayerPixels(document, index, shape, brush, mode, opacity);
    } catch (const std::exception& e) {
        // A standard exception ends here: it is logged and reported, and the program goes on.
        // After a dialog the wait cursor is taken off while the message is up and set again
        // afterwards.
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(e.what())));
        const bool waiting = withDialog;
        if (waiting)
            wait.Remove();
        KTMessageBox::Critical(this, tr("Operation error."), tr("Cannot complete operation. Unexpected error occurred."),
                               KTMessageBox::Close, KTMessageBox::Close);
        if (waiting)
            wait.Set();
    } catch (...) {
        VL_LOG(QStringLiteral("Unexpected unknown exception"));
        wait.Remove();
        KTMessageBox::Warning(this, tr("Operation error"),
                              tr("Cannot complete operation. Unexpected error occurred.\nApplication will stop!"),
                              KTMessageBox::Close, KTMessageBox::Close);
        // An exception of unknown type is passed on after the message, so callers of FillPath and
        // FillPathWithForeground can still see it.
        throw;
    }
}

void LayersWidget::FillPath()
{
    RunFill(true);
}

void LayersWidget::FillPathWithForeground()
{
    RunFill(false);
}

// Pushes no command itself; the plugin of the tool chosen in the dialog does the painting. The
// outline is read before the dialog opens, so no dialog appears without a current path.
void LayersWidget::StrokePath()
{
    QPainterPath outline;
    if (!StrokeOutline(outline))
        return;
    StrokeOptionsDialog dialog(m_pPathList);
    if (dialog.Exec(true) != 1)
        return;
    VLBrushToolManager* manager = VLBrushToolManager::GetInstance();
    VLBrushPlugin* plugin = manager ? manager->GetPlugin(dialog.GetCurrentToolID()) : nullptr;
    if (plugin)
        plugin->PaintPath(outline);
}

void LayersWidget::OnStrokeWithBrush()
{
    QPainterPath outline;
    if (!StrokeOutline(outline))
        return;
    VLBrushToolManager* manager = VLBrushToolManager::GetInstance();
    // Takes the main brush without asking. A missing manager or plugin ends the call quietly.
    if (VLBrushPlugin* plugin = manager ? manager->GetMainBrushPlugin() : nullptr)
        plugin->PaintPath(outline);
}
