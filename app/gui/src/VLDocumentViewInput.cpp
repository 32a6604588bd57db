// The document view's input and overlays: panning, autoscroll, the wheel,
// keys, popups over the view, drops, path outlines, the mask view, the split
// preview and the repaint throttle.

#include "VLDocumentView.h"
#include "VLDocumentView_p.h"

#include "KTPathSelectionModel.h"
#include "KestAppKeyHook.h"
#include "VLDocumentDrops.h"

#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTPathElement.h>
#include <KTPathsListModel.h>
#include <KTViewport.h>
#include <PathStrokeItem.h>
#include <VLApplication.h>
#include <VLDiagnostics.h>
#include <VLSplitter.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// Milliseconds between autoscroll steps, about 25 a second. Each step moves by the cursor's
// distance outside the viewport, so a change here also changes the scrolling speed.
constexpr int kAutoscrollInterval = 40;
// Milliseconds between repaints while the scene keeps changing, so about 50 a second at most come
// from the throttle.
constexpr int kRepaintInterval = 20;
// Wheel movement, in the units of angleDelta, that makes one zoom step. A usual wheel notch of 120
// gives 3 steps, a zoom by 1.05 cubed, about 1.16.
constexpr int kWheelStep = 40;
constexpr double kWheelZoomStep = 1.05;

bool IsArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

// How far a point lies outside [0, extent]: negative before, positive after.
int Outside(int v, int extent)
{
    // With an extent of 800, 830 gives 30, -12 gives -12, and 800 itself still counts as inside
    // and gives 0.
    if (v > extent)
        return v - extent;
    if (v < 0)
        return v;
    return 0;
}

} // namespace

// ---- panning ----------------------------------------------------------------

void VLDocumentViewPrivate::StopPanning()
{
    // Both flags fall before the signal goes out, so a listener that asks IsPanningEnabled already
    // gets false. A drag in progress ends here too.
    panningOn = false;
    panDrag = false;
    panAnchor = q->mapFromGlobal(QCursor::pos());
    q->viewport()->setCursor(savedCursor);
    emit q->PanningEnabled(false);
}

void VLDocumentView::AllowPanning(bool allow)
{
    // Withdrawing the permission ends a running pan, even in the middle of a drag. Granting it
    // starts nothing; that takes EnablePanning or the space bar.
    d->panningAllowed = allow;
    if (!allow && d->panningOn)
        d->StopPanning();
}

bool VLDocumentView::IsPanningAllowed() const
{
    return d->panningAllowed;
}

void VLDocumentView::EnablePanning(bool enable)
{
    // This also protects savedCursor: enabling twice would save the open hand as the cursor to
    // return to, and the view would keep the hand after panning.
    if (enable == d->panningOn)
        return;
    // A refused request is logged and changes nothing; no PanningEnabled signal is sent, so a
    // caller that needs the outcome has to ask IsPanningEnabled.
    if (enable && !d->panningAllowed) {
        VL_LOG(QStringLiteral("Enable panning error because the panning function is disallowed."));
        return;
    }
    if (!enable) {
        d->StopPanning();
        return;
    }
    d->panningOn = true;
    d->panAnchor = mapFromGlobal(QCursor::pos());
    // Must be read before the hand is set on the next line, as StopPanning puts this cursor back.
    d->savedCursor = viewport()->cursor();
    viewport()->setCursor(Qt::OpenHandCursor);
    emit PanningEnabled(true);
}

bool VLDocumentView::IsPanningEnabled() const
{
    return d->panningOn;
}

void VLDocumentView::SetOverrideCursor(const QCursor& cursor)
{
    if (d->panningOn) {
        // The hand stays; the cursor shows when panning ends.
        d->savedCursor = cursor;
        return;
    }
    // One cursor is remembered, not a stack of them: RestoreOverrideCursor goes back to the one in
    // use just before the latest override.
    d->savedCursor = viewport()->cursor();
    viewport()->setCursor(cursor);
}

void VLDocumentView::RestoreOverrideCursor()
{
    viewport()->setCursor(d->savedCursor);
}

void VLDocumentView::OnKeyPress(int key)
{
    // A held key may report itself repeatedly; once panning is on, the repeats fall through here.
    if (key == Qt::Key_Space && d->panningAllowed && !d->panningOn)
        EnablePanning(true);
}

void VLDocumentView::OnKeyRelease(int key)
{
    // Letting go of the space bar during a drag does not cut the drag short. The pan then ends in
    // mouseReleaseEvent, which finds the bar up when the button is released.
    if (key == Qt::Key_Space && d->panningOn && !d->panDrag)
        d->StopPanning();
}

void VLDocumentView::mousePressEvent(QMouseEvent* event)
{
    if (!d->panningOn) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    // While panning is on, presses of the other buttons are swallowed as well, so the scene's
    // items don't react under the hand.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    d->panAnchor = event->pos();
    viewport()->setCursor(Qt::ClosedHandCursor);
    d->panDrag = true;
}

void VLDocumentView::mouseMoveEvent(QMouseEvent* event)
{
    if (d->panningOn) {
        event->accept();
        // Moves without a held button are consumed too, which keeps hover effects in the scene
        // quiet while the open hand shows.
        if (!d->panDrag)
            return;
        const QPoint position = event->pos();
        // The canvas follows the hand, so the bar moves against the mouse. With the anchor at 100,
        // the mouse now at 90 and the bar at 300, the new value is 310.
        horizontalScrollBar()->setValue(d->panAnchor.x() + horizontalScrollBar()->value() - position.x());
        verticalScrollBar()->setValue(d->panAnchor.y() + verticalScrollBar()->value() - position.y());
        // The anchor moves along, so the next event adds its own movement alone. Left at the press
        // point, it would add the whole drag again with each move.
        d->panAnchor = position;
        return;
    }
    // Autoscroll begins when a drag with the left button, and no other, leaves the viewport. The
    // test for -1 keeps it to one timer, however many moves arrive outside.
    if (d->autoscrollEnabled && event->buttons() == Qt::LeftButton && !viewport()->rect().contains(event->pos()) &&
        d->autoscrollTimer == -1)
        d->autoscrollTimer = startTimer(kAutoscrollInterval);
    QGraphicsView::mouseMoveEvent(event);
}

void VLDocumentView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!d->panningOn) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Another button released during the drag does not end it, and a left release without a drag
    // has nothing to finish.
    if (event->button() != Qt::LeftButton || !d->panDrag)
        return;
    // Cleared before the choice below: if the space bar is still held, OnKeyRelease must later
    // find no drag, or it would not end panning.
    d->panDrag = false;
    // The held space bar keeps the hand only in the view in front: one left
    // during the drag never hears the bar's release and would stay a hand.
    if (KestAppKeyHook::KeyState(Qt::Key_Space) && !d->keyHookConnections.isEmpty())
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        d->StopPanning();
}

// ---- autoscroll and the repaint throttle ---------------------------------------

void VLDocumentView::EnableAutoscroll(bool enable)
{
    d->autoscrollEnabled = enable;
    // Enabling starts no timer; mouseMoveEvent does that once a drag leaves the viewport.
    if (!enable)
        d->StopTimer(d->autoscrollTimer);
}

bool VLDocumentView::IsAutoscrollEnabled() const
{
    return d->autoscrollEnabled;
}

void VLDocumentView::timerEvent(QTimerEvent* event)
{
    // -1 stands for no running timer, here and for the repaint timer.
    if (event->timerId() == d->autoscrollTimer && d->autoscrollTimer != -1) {
        // The cursor and the buttons are polled, not taken from events: a mouse resting outside
        // the viewport sends no moves, yet scrolling has to go on.
        const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
        if (viewport()->rect().contains(cursor) || QApplication::mouseButtons() != Qt::LeftButton) {
            d->StopTimer(d->autoscrollTimer);
            return;
        }
        // The further out the cursor, the faster the scroll: 30 pixels past the right edge adds 30
        // per tick, roughly 750 a second. An axis on which the cursor is still inside adds 0, and
        // the bar clamps the sum to its range.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + Outside(cursor.x(), viewport()->width()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() + Outside(cursor.y(), viewport()->height()));
        return;
    }
    if (event->timerId() == d->repaintTimer && d->repaintTimer != -1) {
        // A tick with changes waiting repaints once for all of them and keeps the timer; a quiet
        // tick ends it. Changes at 0, 5 and 12 ms thus ask for a repaint at 0 and one at about 20,
        // and the timer stops at about 40.
        if (d->repaintPending) {
            viewport()->update();
            d->repaintPending = false;
        } else {
            d->StopTimer(d->repaintTimer);
        }
        return;
    }
    QGraphicsView::timerEvent(event);
}

void VLDocumentView::OnSceneChanged(QList<QRectF>)
{
    // The first change after a quiet spell is painted without delay and opens the interval in
    // which later ones are gathered.
    if (d->repaintTimer == -1) {
        d->repaintTimer = startTimer(kRepaintInterval);
        viewport()->update();
        d->repaintPending = false;
    } else {
        d->repaintPending = true;
    }
}

// ---- wheel and keys ------------------------------------------------------------

void VLDocumentView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const QPoint angle = event->angleDelta();
    // The modifiers are compared as a whole, so a combination such as Ctrl+Alt matches no branch:
    // the event is accepted and nothing moves.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    if (modifiers == Qt::AltModifier) {
        // Some window systems turn the wheel horizontal under Alt, others
        // leave it vertical.
        const int delta = angle.x() != 0 ? angle.x() : angle.y();
        // An event without movement (the start or end of a touchpad
        // gesture) has no direction and leaves what was left alone.
        if (delta == 0)
            return;
        // Small movements add up as long as the direction holds. With 30 and then 30 more, the
        // first makes no step and leaves 30; the second makes 60, one step, and leaves 20. A turn
        // the other way, say -30 after that 20, drops the remainder and starts from -30.
        const int total = d->wheelRemainder * delta > 0 ? delta + d->wheelRemainder : delta;
        const int steps = total / kWheelStep;
        // Integer division and remainder both round toward zero, so the remainder keeps the sign
        // of the movement, which the product test above relies on.
        d->wheelRemainder = total % kWheelStep;
        // Negative steps divide by the same factor, so equal turns up and down cancel out as long
        // as no zoom limit comes between. The point under the cursor is passed as the centre.
        if (steps != 0)
            Scale(std::pow(kWheelZoomStep, steps), ConvertCoordinates(event->position()));
    } else if (modifiers == Qt::ControlModifier) {
        // Either axis will do, horizontal first, so a plain vertical wheel scrolls sideways under
        // Ctrl.
        const int delta = angle.x() != 0 ? angle.x() : angle.y();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta);
    } else if (modifiers == Qt::NoModifier) {
        // Vertical movement wins here. A positive delta lowers the bar: 120 takes it from 300 to
        // 180, and the canvas moves down.
        const int delta = angle.y() != 0 ? angle.y() : angle.x();
        verticalScrollBar()->setValue(verticalScrollBar()->value() - delta);
    }
}

void VLDocumentView::keyPressEvent(QKeyEvent* event)
{
    // QGraphicsView would hand the arrows to the scene or scroll with them. Accepting them here
    // prevents both and also keeps them from going on to the parent widget.
    if (IsArrow(event->key())) {
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void VLDocumentView::keyReleaseEvent(QKeyEvent* event)
{
    if (IsArrow(event->key())) {
        event->accept();
        return;
    }
    QGraphicsView::keyReleaseEvent(event);
}

void VLDocumentView::focusInEvent(QFocusEvent* event)
{
    // A modifier let go while another window had the keys must not stay
    // held for the tools of this view.
    KestAppKeyHook::instance()->SyncModifiers();
    QGraphicsView::focusInEvent(event);
}

// ---- popups over the view --------------------------------------------------------

void VLDocumentViewPrivate::StopWatchingPopup()
{
    // Gives the popup back the mouse tracking it had when enterEvent found it. Calling this with
    // no popup watched is fine, and the enter, leave and hide paths rely on that.
    if (watchedPopup) {
        watchedPopup->removeEventFilter(q);
        watchedPopup->setAttribute(Qt::WA_MouseTracking, popupTrackingSaved);
    }
    watchedPopup = nullptr;
}

void VLDocumentView::enterEvent(QEvent* event)
{
    // Must come first: entering again under the same popup would otherwise save the tracking
    // forced on below as the popup's own setting.
    d->StopWatchingPopup();
    if (QWidget* popup = QApplication::activePopupWidget()) {
        d->watchedPopup = popup;
        // An open popup receives the mouse moves in place of the view. With tracking on, it gets
        // them without a held button too, and eventFilter passes them on to this view.
        popup->installEventFilter(this);
        d->popupTrackingSaved = popup->testAttribute(Qt::WA_MouseTracking);
        popup->setMouseTracking(true);
    }
    QGraphicsView::enterEvent(event);
}

void VLDocumentView::leaveEvent(QEvent* event)
{
    d->StopWatchingPopup();
    QGraphicsView::leaveEvent(event);
}

bool VLDocumentView::eventFilter(QObject* watched, QEvent* event)
{
    // The renderer takes its size from the viewport widget, so each resize is passed on as it
    // arrives, provided a renderer exists.
    if (watched == viewport() && event->type() == QEvent::Resize && d->viewport) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        d->viewport->Resize(size.width(), size.height());
    } else if (watched == viewport() && event->type() == QEvent::Hide) {
        // Other widgets may paint where the viewport was: once shown again
        // it paints all of itself.
        d->paintedSize = QSize();
    } else if (d->watchedPopup && watched == d->watchedPopup.data()) {
        if (event->type() == QEvent::MouseMove) {
            // The event's own position is in the popup's coordinates, so the global cursor is
            // mapped into this view instead.
            const QPoint position = mapFromGlobal(QCursor::pos());
            // The made-up move carries no buttons, so it cannot start autoscroll.
            QMouseEvent move(QEvent::MouseMove, position, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            mouseMoveEvent(&move);
        } else if (event->type() == QEvent::Hide) {
            d->StopWatchingPopup();
        }
    }
    return QGraphicsView::eventFilter(watched, event);
}

// ---- drops ---------------------------------------------------------------------------

void VLDocumentView::dragEnterEvent(QDragEnterEvent* event)
{
    // The same test serves entering and moving, so the answer the user sees comes from one place.
    VLDocumentDrops::AcceptIfWanted(event);
}

void VLDocumentView::dragMoveEvent(QDragMoveEvent* event)
{
    VLDocumentDrops::AcceptIfWanted(event);
}

void VLDocumentView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void VLDocumentView::dropEvent(QDropEvent* event)
{
    VLDocumentDrops::Deliver(event, this);
}

// ---- path outlines -----------------------------------------------------------------

KTPathsListModel* VLDocumentViewPrivate::Paths() const
{
    KTDocumentInterface* document = model->GetDocument();
    // Null without a document; the outline methods check for it before they draw.
    return document ? document->GetPathListModel() : nullptr;
}

QPainterPath VLDocumentViewPrivate::Outline(const QList<KTPathElement>& elements) const
{
    const QPainterPath path = ConvertFrom(elements);
    // Path coordinates are divided by the screen's pixel ratio to match the scene: at a ratio of
    // 2, x = 300 becomes 150. At 1 the mapping is skipped.
    return pixelRatio == 1.0 ? path : QTransform::fromScale(1.0 / pixelRatio, 1.0 / pixelRatio).map(path);
}

PathStrokeItem* VLDocumentViewPrivate::MakePathItem(const QList<KTPathElement>& elements) const
{
    auto* item = new PathStrokeItem(Outline(elements));
    // A pen of width 0 is cosmetic in Qt: the line stays one pixel wide at each zoom.
    item->setPen(QPen(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    item->useInverseColor(true);
    return item;
}

int VLDocumentViewPrivate::CurrentPathRow() const
{
    // -1 stands for no current path. It also comes out of an invalid current index, whose row is
    // -1.
    return pathSelection ? pathSelection->currentIndex().row() : -1;
}

bool VLDocumentViewPrivate::CurrentSubPath(int path, int sub, QList<KTPathElement>& elements) const
{
    KTPathsListModel* paths = Paths();
    KTPathsListModel::LogicalOp op;
    // The checks run left to right, so the model is asked for elements only when the path is the
    // current one. A false result means elements must not be used; op is needed for the call and
    // then dropped.
    return paths && CurrentPathRow() == path && paths->GetSubPath(path, sub, elements, op);
}

void VLDocumentView::RemovePathFromScene()
{
    // pathItems owns the outlines. Each item is asked for its own scene, which may be none, and
    // leaves it before it is deleted.
    for (PathStrokeItem* item : qAsConst(d->pathItems)) {
        if (QGraphicsScene* itemScene = item->scene())
            itemScene->removeItem(item);
        delete item;
    }
    d->pathItems.clear();
}

void VLDocumentView::OnPathChanged(const QItemSelection&, const QItemSelection&)
{
    // The old outlines go before the checks, so with no document, no scene, or a selection of none
    // or several rows, nothing stays drawn.
    RemovePathFromScene();
    KTPathsListModel* paths = d->Paths();
    if (!paths || !scene() || !d->pathSelection)
        return;
    const QModelIndexList rows = d->pathSelection->selectedRows();
    if (rows.size() != 1)
        return;
    const KTPath path = paths->GetPath(rows.first().row());
    // The items are appended in the order of the subpaths. The handlers below use a subpath's
    // number as the index into pathItems and depend on this.
    for (const KTSubPath& sub : path) {
        PathStrokeItem* item = d->MakePathItem(sub.first);
        scene()->addItem(item);
        d->pathItems << item;
    }
}

void VLDocumentView::OnSubpathInserted(int path, int sub)
{
    QList<KTPathElement> elements;
    if (!scene() || !d->CurrentSubPath(path, sub, elements))
        return;
    PathStrokeItem* item = d->MakePathItem(elements);
    scene()->addItem(item);
    // The position is clamped to the list: with 3 items, 5 goes to 3, the end, and -1 to 0.
    d->pathItems.insert(std::max(0, std::min(sub, int(d->pathItems.size()))), item);
}

void VLDocumentView::OnSubpathChanged(int path, int sub)
{
    QList<KTPathElement> elements;
    // The bounds come first, since at() must not be called with an index outside the list.
    if (sub < 0 || sub >= d->pathItems.size() || !d->pathItems.at(sub) || !d->CurrentSubPath(path, sub, elements))
        return;
    // The item stays in the scene with its pen; its shape alone is replaced.
    d->pathItems.at(sub)->setPath(d->Outline(elements));
}

void VLDocumentView::OnSubpathRemoved(int path, int sub)
{
    // The row is compared directly, without CurrentSubPath: a removal needs no elements from the
    // model.
    if (d->CurrentPathRow() != path || sub < 0 || sub >= d->pathItems.size() || !d->pathItems.at(sub))
        return;
    // Deleting a graphics item also takes it out of its scene. takeAt moves the later items down
    // by one, so their indexes match the subpaths again.
    delete d->pathItems.takeAt(sub);
}

// ---- mask view -----------------------------------------------------------------------

void VLDocumentView::OnActivateMaskView()
{
    KTDocumentInterface* document = d->model->GetDocument();
    if (!document || !d->layerSelection)
        return;
    const QModelIndexList rows = d->layerSelection->selectedRows();
    if (rows.size() != 1)
        return;
    // The document counts layers from 1 and the selection model counts rows from 0, so row 0 is
    // layer 1.
    const uint index = uint(rows.first().row() + 1);
    if (!document->HasLayerMask(index))
        return;
    // The layer's UID is kept rather than its index. A non-empty value doubles as the sign that a
    // mask is shown, which IsMaskVisible and OnDeactivateMaskView read.
    d->visibleMaskLayer = document->GetLayerUID(index);
    d->viewport->AttachToMask(index);
}

void VLDocumentView::OnDeactivateMaskView()
{
    // Without a shown mask there is nothing to detach, so calling this twice has no further
    // effect.
    if (d->visibleMaskLayer.isEmpty())
        return;
    d->viewport->DetachFromMask();
    d->visibleMaskLayer.clear();
}

void VLDocumentView::ShowMask()
{
    OnActivateMaskView();
}

void VLDocumentView::HideMask()
{
    OnDeactivateMaskView();
}

void VLDocumentView::EnableViewModeSwitching(bool enable)
{
    d->maskKeysAllowed = enable;
    d->UpdateMaskKeys();
}

QString VLDocumentView::GetVisibleMaskLayer() const
{
    return d->visibleMaskLayer;
}

bool VLDocumentView::IsMaskVisible() const
{
    return !d->visibleMaskLayer.isEmpty();
}

// ---- split preview ---------------------------------------------------------------------

void VLDocumentView::CreatePreview()
{
    // Callers pair CreatePreview with RemovePreview; a second one replaces
    // the line.
    delete d->previewSplitter;
    d->previewSplitter = new VLSplitter(Qt::Vertical, this);
    d->previewSplitter->SetPosition(0.5);
    // Gives HideSplitter a position to return to, the middle, if it is told to show the line
    // before it has ever hidden it.
    d->splitterPosition = 0.5;
    d->previewSplitter->show();
    d->viewport->CreatePreview();
    // The user's drags go straight to the renderer. Deleting the line also drops this connection,
    // so a replaced line leaves none behind.
    connect(d->previewSplitter, &VLSplitter::PositionChanged, d->viewport, &KTViewport::MovePreviewSplitter);
}

void VLDocumentView::MovePreviewSplitter(double position)
{
    if (!d->previewSplitter)
        return;
    // Set first and read back below, so the renderer gets the position the line really holds.
    d->previewSplitter->SetPosition(position);
    // The line announces the user's drags only; a move by the program goes
    // to the renderer from here.
    d->viewport->MovePreviewSplitter(d->previewSplitter->GetPosition());
}

void VLDocumentView::HideSplitter(bool hide)
{
    if (!d->previewSplitter)
        return;
    if (hide) {
        // Saved before the line is pushed to the end: a line at 0.3 is remembered as 0.3, moves to
        // 1.0 and is hidden, and showing it again brings back 0.3.
        d->splitterPosition = d->previewSplitter->GetPosition();
        MovePreviewSplitter(1.0);
        d->previewSplitter->hide();
    } else {
        MovePreviewSplitter(d->splitterPosition);
        d->previewSplitter->show();
    }
    // The setting holds true for a hidden line. It is reached only while a preview exists, so a
    // call without one leaves the stored value as it was.
    VLApplication::SetUserValue(VLApplication::PreviewSplitter, hide);
}

void VLDocumentView::RemovePreview()
{
    d->viewport->RemovePreview();
    delete d->previewSplitter;
    // The null pointer makes MovePreviewSplitter and HideSplitter return early, and lets
    // CreatePreview delete it again without harm.
    d->previewSplitter = nullptr;
}
