/*
 * Turns a left-button drag on the canvas into one undoable change of the current layer's pixels.
 * The press checks CanCorrect, puts a rectangle item in the scene and locks the document; moves
 * drag one corner of the item; the release reads the rectangle, drops the item and passes the area
 * to CorrectRect. That runs the operation on a copy of the layer, writes the result back and
 * pushes the command. The drag lives in m_dragging, m_item and m_locked between these calls, and
 * ending it means clearing all three so that the lock taken at the press is released once. While a
 * view is attached, signals from its document, model and layer selection refresh the cursor.
 */
#include "VLRedEyeCorrection.h"

#include "ControlNode.h"
#include "GeometryItem.h"
#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentLayerLockerForWrite.h"
#include "KTDocumentModel.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "RectangleItem.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLPixelRatioRound.h"
#include "VLRedEyeOperation.h"
#include "VLRedEyeToolbar.h"
#include "VLSelectionPainter.h"
#include "VLStringHelper.h"
#include "VLToolBarManager.h"
#include "VLToolBoxGroups.h"
#include "VLToolWidgetManager.h"

#include <QGraphicsScene>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// Null when the view or its model is missing, so a non-null result also tells the caller that both
// exist.
KTDocumentInterface* RedEyeDocumentOf(VLDocumentView* view)
{
    return view && view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
}

} // namespace

// The pixel ratio is cut to a whole number and kept at 1 or more, so 2.0 gives 2, while 1.5 and
// 0.5 both give 1. OnMouseRelease multiplies the dragged rectangle's corners by it.
VLRedEyeCorrection::VLRedEyeCorrection()
    : VLUserInteractionTool(QStringLiteral("{00000000-0000-0000-0000-000000000010}"), QStringLiteral("RedEye"),
                            QString(), 1),
      m_pixelFactor(std::max(1, int(VLPixelRatioRound::GetPixelRatio())))
{
}

VLRedEyeCorrection::~VLRedEyeCorrection()
{
    // The bar leaves the manager before it is deleted, so the manager is not left holding a dead
    // pointer. It is null when Initialize never ran.
    if (m_bar) {
        VLToolBarManager::Remove(m_bar);
        delete m_bar;
    }
    DropItem();
    if (m_locked)
        m_locked->Unlock();
}

QPixmap VLRedEyeCorrection::GetIcon()
{
    return QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:red-eyes-icon.png")));
}

QString VLRedEyeCorrection::GetTitle()
{
    return tr("Healing: Red eyes reduction");
}

void VLRedEyeCorrection::Initialize()
{
    VLUserInteractionTool::Initialize();
    // The bar has to exist before LoadSettings can restore the intensity, which is skipped while
    // m_bar is null.
    m_bar = new VLRedEyeToolbar(nullptr);
    RegisterToolUI(m_bar, nullptr);
    m_cursor = QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:red-eyes_cursor.png"))), 0, 0);
    // Registers the image under the key that CorrectRect gives to its command; the two strings
    // must stay the same.
    KestCommand::SetIcon(QStringLiteral("VLRedEyeCorrection:icon"),
                         QImage(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:red-eyes-icon_24.png"))));
    VLToolBoxGroups::Bind(VLToolBoxGroups::HealingGroup, VLToolBoxGroups::RedEyeMember, GetActivateAction(),
                          GetTitle(), QIcon(GetIcon()));
}

// ---- settings -------------------------------------------------------------------

void VLRedEyeCorrection::LoadSettings()
{
    if (m_bar) {
        bool number = false;
        // A stored value that does not parse as a number falls back to 1.0, the same as a missing
        // one.
        const double level = VLApplication::GetUserValue(QStringLiteral("RedEye/Intensity"), 1.0).toDouble(&number);
        m_bar->SetIntensity(number ? level : 1.0);
    }
    if (VLActivateAction* action = GetActivateAction())
        action->SetChecked(ReadIntSetting(QStringLiteral("RedEye/Active"), 0) != 0);
}

void VLRedEyeCorrection::SaveSettings()
{
    VLActivateAction* action = GetActivateAction();
    VLApplication::SetUserValue(QStringLiteral("RedEye/Active"), action && action->IsChecked() ? 1 : 0);
    if (m_bar)
        VLApplication::SetUserValue(QStringLiteral("RedEye/Intensity"), m_bar->GetIntensity());
}

// ---- the tool's frame -------------------------------------------------------------

QString VLRedEyeCorrection::GetModeName() const
{
    return QStringLiteral("Red_eye");
}

void VLRedEyeCorrection::ShowToolUI(bool show)
{
    // Only showing is handled here; a call with false changes nothing.
    if (!show)
        return;
    // The tool registered a bar but no widget, hence the null here.
    VLToolWidgetManager::Activate(nullptr);
    VLToolBarManager::Activate(m_bar);
}

void VLRedEyeCorrection::OnViewAttached(VLDocumentView* view)
{
    VLUserInteractionTool::OnViewAttached(view);
    if (!view)
        return;
    // The connections are unique, so attaching the same view twice does not make a slot run twice.
    // Each one made here has its matching disconnect in OnViewDetached; keep the two lists in
    // step.
    if (KTDocumentInterface* document = RedEyeDocumentOf(view))
        connect(document, &KTDocumentInterface::LocksChanged, this, &VLRedEyeCorrection::OnLocksChanged,
                Qt::UniqueConnection);
    if (KTDocumentModel* model = view->GetModel()) {
        connect(model, &KTDocumentModel::MaskSelectedChanged, this, &VLRedEyeCorrection::OnMaskSelected,
                Qt::UniqueConnection);
        connect(model, &KTDocumentModel::LayerSelectedChanged, this, &VLRedEyeCorrection::OnLayerSelected,
                Qt::UniqueConnection);
    }
    if (QItemSelectionModel* selection = view->GetLayerSelection())
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                &VLRedEyeCorrection::OnLayerSelectionChanged, Qt::UniqueConnection);
}

void VLRedEyeCorrection::OnViewDetached(VLDocumentView* view)
{
    // A view that goes while a rectangle is being dragged takes the drag
    // with it.
    if (m_dragging)
        Cancel();
    if (view) {
        if (KTDocumentInterface* document = RedEyeDocumentOf(view))
            disconnect(document, &KTDocumentInterface::LocksChanged, this, &VLRedEyeCorrection::OnLocksChanged);
        if (KTDocumentModel* model = view->GetModel()) {
            disconnect(model, &KTDocumentModel::MaskSelectedChanged, this, &VLRedEyeCorrection::OnMaskSelected);
            disconnect(model, &KTDocumentModel::LayerSelectedChanged, this, &VLRedEyeCorrection::OnLayerSelected);
        }
        if (QItemSelectionModel* selection = view->GetLayerSelection())
            disconnect(selection, &QItemSelectionModel::selectionChanged, this,
                       &VLRedEyeCorrection::OnLayerSelectionChanged);
    }
    VLUserInteractionTool::OnViewDetached(view);
}

KTDocumentInterface* VLRedEyeCorrection::Document() const
{
    return RedEyeDocumentOf(GetDocumentView());
}

// Asked at every press and every cursor update, so the cursor shown and the answer to a press
// follow the same rule.
bool VLRedEyeCorrection::CanCorrect() const
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = Document();
    const int layer = GetCurrentLayerIndex();
    if (!document || layer < 1)
        return false;
    // No null check is needed: a non-null document already proves that the view and its model
    // exist.
    KTDocumentModel* model = view->GetModel();
    // Layers count from 1 in the document and from 0 in the model, so layer 3 is asked for as 2.
    // Either of the two lock bits is enough to refuse.
    if (model->GetMaskSelected(layer - 1) || (model->GetLockFlags(layer - 1) & (0x2 | 0x8)))
        return false;
    return document->GetLayerType(uint(layer)) == KTDocumentInterface::RasterLayer;
}

void VLRedEyeCorrection::UpdateCursor(const QPointF&)
{
    if (VLDocumentView* view = GetDocumentView())
        view->SetOverrideCursor(CanCorrect() ? m_cursor : QCursor(Qt::ForbiddenCursor));
}

// This slot and the three after it ignore their arguments and work the cursor out afresh from the
// current state. The empty point is harmless because UpdateCursor does not use its position.
void VLRedEyeCorrection::OnLocksChanged(uint, uint)
{
    UpdateCursor(QPointF());
}

void VLRedEyeCorrection::OnMaskSelected(bool)
{
    UpdateCursor(QPointF());
}

void VLRedEyeCorrection::OnLayerSelected(bool)
{
    UpdateCursor(QPointF());
}

void VLRedEyeCorrection::OnLayerSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    UpdateCursor(QPointF());
}

// ---- the drag ----------------------------------------------------------------------

QPointF VLRedEyeCorrection::ClampToCanvas(const QPointF& point) const
{
    KTDocumentInterface* document = Document();
    if (!document)
        return point;
    const QSize size = document->GetDocumentSize();
    // The upper bounds are the full width and height, not one less, because the point marks an
    // edge and not a pixel. On a canvas 800 wide, x = -5 becomes 0 and x = 805 becomes 800, so the
    // last column can be covered.
    return QPointF(qBound(0.0, point.x(), double(size.width())), qBound(0.0, point.y(), double(size.height())));
}

// Keeps one coordinate of the point and derives the other from the ratio, on the side of the
// anchor where the point lies; a zero extent counts as positive.
QPointF VLRedEyeCorrection::ConstrainToAspect(const QPointF& anchor, const QPointF& corner, const QPointF& point,
                                              double ratio)
{
    const double w0 = std::abs(corner.x() - anchor.x());
    const double h0 = std::abs(corner.y() - anchor.y());
    const double w = point.x() - anchor.x();
    const double h = point.y() - anchor.y();
    const double dx = std::abs(corner.x() - point.x());
    const double dy = std::abs(corner.y() - point.y());
    // With anchor (0, 0), corner (100, 50) and ratio 2, the point (80, 45) has dx 20 and dy 5; the
    // height shrank, so it drives and the result is (90, 45). For (80, 60) the width shrank and
    // the height did not, so the width drives and gives (80, 40). From an empty rectangle the
    // smaller move drives: (30, 10) gives (20, 10).
    const bool heightDrives =
        dx >= dy ? (h0 > std::abs(h) || w0 <= std::abs(w)) : (w0 <= std::abs(w) && h0 > std::abs(h));
    if (heightDrives)
        return QPointF(anchor.x() + (w < 0 ? -1.0 : 1.0) * std::abs(h) * ratio, point.y());
    return QPointF(point.x(), anchor.y() + (h < 0 ? -1.0 : 1.0) * std::abs(w) / ratio);
}

void VLRedEyeCorrection::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons,
                                      const Tablet::TabletProperties&)
{
    // A second left press during a drag is ignored, otherwise the document would be locked again
    // and the first item lost.
    if (button != Qt::LeftButton || m_dragging || !CanCorrect())
        return;
    VLDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = Document();
    // A document another operation holds stays as it is.
    if (!view->scene() || document->GetLockState())
        return;
    auto* item = static_cast<RectangleItem*>(GeometryItem::ItemFactory(2));
    const QPointF p = ClampToCanvas(pos);
    // The anchor is rounded to a whole position, halves upwards: 10.4 gives 10 and 10.5 gives 11.
    // The clamped point is never negative, so adding 0.5 and truncating is enough. The size starts
    // at zero, which is why a plain click ends as an empty rectangle.
    item->setRect(QRectF(std::trunc(p.x() + 0.5), std::trunc(p.y() + 0.5), 0, 0));
    view->scene()->addItem(item);
    item->setFlag(QGraphicsItem::ItemIsMovable, false);
    item->setFlag(QGraphicsItem::ItemIsSelectable, false);
    item->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    item->setAnimated(40, 6, new VLSelectionPainter(item));
    item->startAnimate();
    m_item = item;
    document->Lock();
    // The locked document is remembered itself, so that the end of the drag unlocks this one even
    // if the view then shows another or none.
    m_locked = document;
    view->EnableAutoscroll(true);
    m_dragging = 1;
}

void VLRedEyeCorrection::OnMouseMove(const QPointF& pos, const QPointF&, Qt::MouseButtons buttons,
                                     const Tablet::TabletProperties&)
{
    // The left button must be the only one held; moves with a second button down leave the
    // rectangle as it is.
    if (buttons != Qt::LeftButton || !m_dragging || !m_item)
        return;
    // Node 0 stays where the press put it and node 2 follows the pointer, so the drag may go in
    // any direction from the anchor.
    ControlNode* fixed = m_item->getCNodeByIndex(0);
    ControlNode* dragged = m_item->getCNodeByIndex(2);
    KTDocumentInterface* document = Document();
    if (!fixed || !dragged || !document)
        return;
    QPointF p = ClampToCanvas(pos);
    // The keys the application hook saw count too (a key sent to a widget
    // directly reaches no window system state).
    if ((QGuiApplication::keyboardModifiers() | KestAppKeyHook::keyboardModifiers()) & Qt::ShiftModifier) {
        // The height is raised to at least 1 to avoid dividing by zero.
        const double ratio = double(document->GetWidth()) / double(std::max(1, document->GetHeight()));
        p = ConstrainToAspect(fixed->scenePos(), dragged->scenePos(), p, ratio);
    }
    dragged->setPos(m_item->mapFromScene(p));
}

void VLRedEyeCorrection::OnMouseRelease(const QPointF&, Qt::MouseButton button, Qt::MouseButtons)
{
    if (button != Qt::LeftButton || !m_dragging)
        return;
    QRect r;
    // The rectangle has to be read before DropItem, which clears m_item.
    if (m_item)
        r = m_item->mapRectToScene(m_item->rect()).toRect();
    DropItem();
    if (VLDocumentView* view = GetDocumentView())
        view->EnableAutoscroll(false);
    if (r.isEmpty()) {
        m_dragging = 0;
        if (m_locked)
            m_locked->Unlock();
        m_locked = nullptr;
        return;
    }
    // m_dragging is still set here, so IsAllowChange refuses and new presses are ignored while the
    // correction runs; CorrectRect clears it at its end.
    CorrectRect(QRect(r.topLeft() * m_pixelFactor, r.bottomRight() * m_pixelFactor));
}

void VLRedEyeCorrection::OnKeyPressed(int key)
{
    if (key == Qt::Key_Escape && m_dragging)
        Cancel();
}

// Clearing m_item first makes a repeated call do nothing. Removing the item from the scene hands
// its ownership back to the caller, so it must be deleted here, and deleteLater waits until
// control is back in the event loop.
void VLRedEyeCorrection::DropItem()
{
    if (!m_item)
        return;
    RectangleItem* item = m_item;
    m_item = nullptr;
    if (item->scene())
        item->scene()->removeItem(item);
    item->deleteLater();
}

// Drops the drag without touching pixels or history. As m_locked is null afterwards, a second call
// does not unlock again.
void VLRedEyeCorrection::Cancel()
{
    m_dragging = 0;
    DropItem();
    if (m_locked)
        m_locked->Unlock();
    m_locked = nullptr;
    if (VLDocumentView* view = GetDocumentView())
        view->EnableAutoscroll(false);
}

// Ends as Cancel does: a rectangle still being dragged is dropped, not corrected.
void VLRedEyeCorrection::Finish()
{
    m_dragging = 1;
    Cancel();
}

// ---- the correction ------------------------------------------------------------------

void VLRedEyeCorrection::CorrectRect(const QRect& rect)
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = Document();
    const int layer = GetCurrentLayerIndex();
    // Every return from this method has to go through this step, or the document stays locked and
    // the tool keeps refusing changes.
    const auto end = [this] {
        m_dragging = 0;
        if (m_locked)
            m_locked->Unlock();
        m_locked = nullptr;
    };
    if (!view || !document || layer < 1 || !m_bar) {
        end();
        return;
    }
    // The progress window's loop carries out what is queued, steps waiting
    // for the history among them: from the copy of the layer to the push the
    // history stays where the copy was taken.
    const KestHistoryHold hold(view->GetHistory());
    const uint index = uint(layer);
    const QRect layerRect = document->GetLayerRect(index);
    // Cuts the area to the layer and moves it from canvas to layer coordinates. With the layer's
    // corner at (100, 50), an area at (80, 60) of 50 x 40 is cut to (100, 60), 30 x 40, and
    // becomes (0, 10), 30 x 40.
    const QRect part = rect.intersected(layerRect).translated(-layerRect.topLeft());
    VLImageRGBA32 working;
    VLImageRGBA32 selection;
    QPoint maskOffset;
    {
        // The operation works on copies taken under the locks, so no layer or selection lock is
        // held while it runs.
        KTDocumentLayerLockerForRead locker(document, index);
        if (const VLImageRGBA32* image = document->GetLayerImage(index))
            working = *image;
        document->LockSelectionMaskForRead();
        // The mask offset is made relative to the layer's corner too, to match the part and the
        // working image.
        maskOffset = document->GetSelectionMaskOffset() - layerRect.topLeft();
        selection = document->GetSelectionMask();
        document->UnlockSelectionMask();
    }
    VLRedEyeOperation operation(m_bar->GetIntensity(), working, selection, part, maskOffset, view);
    operation.SetCancelButtonVisible(false);
    operation.SetProgressLabel(tr("Red eyes reduction:"));
    // Any result other than 1 leaves the layer and the history as they were.
    if (operation.Execute() != 1) {
        end();
        return;
    }
    operation.WaitForFinished();
    // A reference into the operation, which therefore has to live until the pixels are written
    // back below.
    const VLImageRGBA32& corrected = operation.GetWorkingImage();

    auto* data = new LayerPaintCommandData;
    data->SetLayerID(index);
    // Back in canvas coordinates, which BlendRect and the command's redo geometry use; with a
    // selection it is cut further to the selection's rectangle.
    QRect changed = part.translated(layerRect.topLeft());
    {
        // The undo pixels must be copied before the write below replaces them. This block also
        // releases the read lock before the write lock is asked for.
        KTDocumentLayerLockerForRead locker(document, index);
        const VLImageRGBA32* before = document->GetLayerImage(index);
        data->SetUndoGeometry(layerRect);
        if (document->HasSelection())
            changed = document->GetSelectionGeometry().intersected(changed);
        const QRect inLayer = changed.translated(-layerRect.topLeft());
        // The stored images are cropped to the changed area, so their own rectangle starts at (0,
        // 0). With the layer's corner at (100, 50), a change at (110, 60) of 20 x 10 is copied
        // from (10, 10) and stored as (0, 0), 20 x 10.
        const QRect whole(0, 0, inLayer.width(), inLayer.height());
        VLImageRGBA32 undo;
        VLImageRGBA32 redo;
        if (!inLayer.isEmpty() && before) {
            undo = before->CopyRegion(inLayer);
            redo = corrected.CopyRegion(inLayer);
        }
        data->SetUndoImage(undo, whole);
        data->SetRedoImage(redo, whole);
        data->SetRedoGeometry(changed);
    }
    {
        KTDocumentLayerLockerForWrite locker(document, index);
        if (VLImageRGBA32* image = document->GetLayerImage(index))
            *image = corrected;
    }
    // Comes after the write, so that the blend takes in the corrected pixels.
    document->BlendRect(changed);
    auto* command = new LayerPaintCommand(document, false);
    command->SetCommandData(data);
    command->setText(tr("Red eyes reduction"));
    command->SetIcon(QStringLiteral("VLRedEyeCorrection:icon"));
    // Without a history to push it to, the command is deleted here; the corrected pixels stay in
    // the layer.
    if (KestUndoStack* history = view->GetHistory())
        history->push(command);
    else
        delete command;
    end();
}
