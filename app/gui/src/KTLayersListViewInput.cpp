// The layers list's mouse, cursors, thumbnail sizes, keyboard navigation
// and wheel.
#include "KTLayersListView.h"

#include "KTChannelsListView.h"
#include "KTLayerDelegate.h"
#include "VLDocumentView.h"

#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <VLApplication.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Kinds 1 and 2 get their own label and the rest, groups and fill layers among them, are reported
// as Raster. The text goes into usage statistics and has no effect on the layers.
QString UsageKindName(int kind)
{
    if (kind == 1)
        return QStringLiteral("Text");
    if (kind == 2)
        return QStringLiteral("Adjustment");
    return QStringLiteral("Raster");
}

// Compares the four main modifiers as a set, so Shift together with Control does not pass as
// Shift. Other bits, such as the keypad flag, are masked out first and cannot spoil a match.
bool ExactlyModifier(Qt::KeyboardModifiers modifiers, Qt::KeyboardModifier one)
{
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == one;
}

} // namespace

// ---------------------------------------------------------------------------
// Pointer tests

QPoint KTLayersListView::CursorInViewport() const
{
    return viewport()->mapFromGlobal(QCursor::pos());
}

// The delegate decides which part of a row was hit, from a position relative to the row's top left
// corner. The index is written even when the result is -1, which stands for no model, no row under
// the point or no delegate.
int KTLayersListView::HitAt(const QPoint& pos, QModelIndex* index) const
{
    *index = indexAt(pos);
    if (!LayersModel() || !index->isValid() || !m_delegate)
        return -1;
    const QRect rect = visualRect(*index);
    return m_delegate->MouseClick(*index, pos - rect.topLeft(), rect);
}

// The key handlers come without a mouse position, so this variant reads the cursor's place itself;
// the mouse handlers call ClippingHitAt with the event's own position.
int KTLayersListView::GetClippingHit(int key) const
{
    return ClippingHitAt(CursorInViewport(), key);
}

bool KTLayersListView::IsThumbnailSelectionHit(int key) const
{
    return ThumbnailHitAt(CursorInViewport(), key);
}

// Tells what an Alt click at pos would do: 0 creates a clipping mask, 1 releases the existing one,
// 2 means neither. The mouse press and the cursor both use this answer, so the cursor shown
// matches the action that follows.
int KTLayersListView::ClippingHitAt(const QPoint& pos, int key) const
{
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    // Control switches this off even with Alt held, because Control on a thumbnail belongs to
    // ThumbnailHitAt.
    const bool alt = (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier);
    // The key parameter lets a key handler count the key just pressed as held, whatever
    // keyboardModifiers() reports at that moment. Mouse callers pass 0 and depend on the held
    // modifiers alone.
    if (!alt && key != Qt::Key_Alt)
        return 2;
    QModelIndex index;
    const int hit = HitAt(pos, &index);
    KTDocumentInterface* document = Document();
    if (hit < 0 || !document)
        return 2;
    // Layer indexes run one ahead of rows, so row 2 is layer 3. The candidate test then asks about
    // layer 4, the one directly below it.
    const uint l = uint(index.row() + 1);
    if (!IsClippingCandidate(l + 1) || !IsSameGroupAsBelow(l) || hit != KTLayerDelegate::LayerThumbnailArea)
        return 2;
    return document->IsClippingMask(l) ? 1 : 0;
}

// Extra modifiers next to Control do not matter here: they choose later, in
// SelectionOpFromModifiers, how the new selection combines with the old one.
bool KTLayersListView::ThumbnailHitAt(const QPoint& pos, int key) const
{
    if (!(QApplication::keyboardModifiers() & Qt::ControlModifier) && key != Qt::Key_Control)
        return false;
    QModelIndex index;
    const int hit = HitAt(pos, &index);
    return hit == KTLayerDelegate::LayerThumbnailArea || hit == KTLayerDelegate::MaskThumbnailArea;
}

// With key 0 the clipping test needs Alt without Control and the thumbnail test needs Control, so
// the two do not compete. The last branch removes a cursor left from an earlier position.
void KTLayersListView::ApplyPointerCursor(const QPoint& pos)
{
    const int clip = ClippingHitAt(pos, 0);
    if (clip == 0)
        setCursor(m_clipCursor);
    else if (clip == 1)
        setCursor(m_releaseCursor);
    else if (ThumbnailHitAt(pos, 0))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void KTLayersListView::enterEvent(QEvent* event)
{
    // OnKeyPressed and OnKeyReleased act only while this is set, so modifier keys do not change
    // the cursor when the pointer is elsewhere.
    m_bHover = true;
    ApplyPointerCursor(CursorInViewport());
    // Moves reach the list through its viewport.
    setAttribute(Qt::WA_MouseTracking, true);
    viewport()->setAttribute(Qt::WA_MouseTracking, true);
    QListView::enterEvent(event);
}

void KTLayersListView::leaveEvent(QEvent* event)
{
    m_bHover = false;
    setAttribute(Qt::WA_MouseTracking, false);
    viewport()->setAttribute(Qt::WA_MouseTracking, false);
    unsetCursor();
    QListView::leaveEvent(event);
}

// Changes the cursor while the mouse rests, when no move event would do it. A clipping answer of 2
// leaves the cursor as it is.
void KTLayersListView::OnKeyPressed(int key)
{
    if (!m_bHover)
        return;
    if (key == Qt::Key_Control) {
        if (IsThumbnailSelectionHit(key))
            setCursor(Qt::PointingHandCursor);
    } else if (key == Qt::Key_Alt && !IsThumbnailSelectionHit(key)) {
        // Reached for Alt unless Control is already held over a thumbnail; in that case the hand
        // cursor stays.
        const int clip = GetClippingHit(key);
        if (clip == 0)
            setCursor(m_clipCursor);
        else if (clip == 1)
            setCursor(m_releaseCursor);
    }
}

// Releasing either key drops the special cursor even if the other is still down; the next mouse
// move chooses it afresh from the modifiers that remain.
void KTLayersListView::OnKeyReleased(int key)
{
    if (m_bHover && (key == Qt::Key_Control || key == Qt::Key_Alt))
        unsetCursor();
}

// ---------------------------------------------------------------------------
// Mouse

void KTLayersListView::ToggleVisibility(int row, bool doubleClick)
{
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    if (!layers || !document)
        return;
    const uint l = uint(row + 1);
    // The eye is no undo step, yet the file keeps what it shows or hides:
    // any layer it changed (a group's members and clipped layers too) leaves
    // the document unsaved.
    int changed = 0;
    // Counts the document's own signals rather than comparing one row, because a toggle can reach
    // several layers. The lambda refers to a local variable, so the connection must not outlive
    // this call.
    const QMetaObject::Connection watch =
        connect(document, &KTDocumentInterface::VisibilityChanged, this, [&changed] { ++changed; });
    // Runs on each way out from here. It disconnects first and then marks the document at most
    // once, however many layers changed.
    const auto unwatch = qScopeGuard([&] {
        disconnect(watch);
        if (changed)
            document->MarkDirectChange();
    });
    auto inGroup = [&] { return document->IsGroup(l) || document->GetLayerGroup(l) != 0; };
    // The argument is the visibility before the click, and the opposite is set: apply(true) hides.
    // Groups and their members go through the group call with the layer index, other layers
    // through SetVisible with the row.
    auto apply = [&](bool visible) {
        if (inGroup())
            layers->SetLayerGroupVisibility(l, !visible);
        else
            layers->SetVisible(row, !visible);
    };
    if (doubleClick) {
        if (layers->SetClippingMaskGroupEnable(row))
            apply(layers->GetVisible(row));
    } else {
        // Read before SetClippingMaskGroupEnable runs, so a single click flips the state from
        // before that call. The double click reads the state after it.
        const bool visible = layers->GetVisible(row);
        // The call returning false counts as handled, and a layer outside groups is then left
        // alone. A group or a group member is toggled in either case.
        const bool handled = !layers->SetClippingMaskGroupEnable(row);
        if (!handled || inGroup())
            apply(visible);
    }
    VLApplication::SendStatisticsEvent(QStringLiteral("layer_hide_layer"), 160,
                                       {{QStringLiteral("type"), UsageKindName(document->GetLayerType(l))}});
}

void KTLayersListView::ToggleMaskLink(int row)
{
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    if (!layers || !document)
        return;
    // Compared again after the set, so the document is marked as changed only if the model really
    // took the new link state.
    const bool linked = layers->GetMaskLinked(row);
    layers->SetMaskLinked(row, !linked);
    // No undo step; the file keeps the link.
    if (layers->GetMaskLinked(row) != linked)
        document->MarkDirectChange();
}

// A left press first acts on the part of the row under the pointer, then updates the selection,
// then picks the layer or its mask as the target, and last goes to the base class. The eye and a
// Shift press on the mask thumbnail return early and leave the selection alone.
void KTLayersListView::mousePressEvent(QMouseEvent* event)
{
    if (!model()) {
        QAbstractItemView::mousePressEvent(event);
        return;
    }
    if (m_bBlocked) {
        event->ignore();
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    QItemSelectionModel* selection = selectionModel();
    if (event->button() == Qt::RightButton) {
        // A right press on an unselected row makes it the single selection, while a press on one
        // of several selected rows keeps them all. The clear is needed because Select on its own
        // only adds.
        if (index.isValid() && selection && !selection->isSelected(index)) {
            selection->clearSelection();
            selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Current);
        }
        QAbstractItemView::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractItemView::mousePressEvent(event);
        return;
    }
    // Leftovers of the previous press are cleared before any branch can return.
    m_bSuppressDrag = false;
    m_bGroupPressed = false;
    m_groupMemberRows.clear();
    if (!index.isValid()) {
        if (selection)
            selection->clear();
        event->ignore();
        // Keeps mouseMoveEvent from passing moves to the base class until the left button is
        // released, so a press on empty space starts no drag.
        m_bSuppressDrag = true;
        QAbstractItemView::mousePressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    const int row = index.row();
    const int clip = ClippingHitAt(event->pos(), 0);
    const bool thumbnailHit = ThumbnailHitAt(event->pos(), 0);
    int hit = KTLayerDelegate::NoArea;
    if (m_delegate && document && !thumbnailHit) {
        const uint l = uint(row + 1);
        if (document->IsGroup(l)) {
            m_bGroupPressed = true;
            // A group's members sit directly beneath it: a group on row 2 with three layers
            // records rows 3, 4 and 5.
            const int n = int(document->GetGroupLayerCount(l));
            for (int i = 1; i <= n; ++i)
                m_groupMemberRows.append(row + i);
        }
        const QRect rect = visualRect(index);
        hit = m_delegate->MouseClick(index, event->pos() - rect.topLeft(), rect);
        switch (hit) {
        case KTLayerDelegate::VisibilityArea:
            ToggleVisibility(row, false);
            return;
        case KTLayerDelegate::LinkArea:
            ToggleMaskLink(row);
            break;
        case KTLayerDelegate::MaskThumbnailArea:
            if (ExactlyModifier(modifiers, Qt::ShiftModifier)) {
                // Returns before the selection step, where the same Shift would otherwise extend
                // the selection to this row.
                SetLayerMaskEnabled(!layers->GetMaskEnabled(row), l);
                event->ignore();
                return;
            }
            break;
        case KTLayerDelegate::GroupArrowArea:
            OnCollapseGroup(row);
            break;
        default:
            // A clip of 0 or 1 implies a hit on the layer thumbnail, which is why it is handled in
            // the default case. The cursor is swapped at once, since the layer's state has just
            // changed and no mouse move may follow to refresh it.
            if (clip == 1) {
                OnReleaseClippingMask(l);
                setCursor(m_clipCursor);
            } else if (clip == 0) {
                OnCreateClippingMask(l);
                setCursor(m_releaseCursor);
            }
            break;
        }
    }
    if (!thumbnailHit) {
        if (ExactlyModifier(modifiers, Qt::ShiftModifier)) {
            KTChannelsListView::SelectContiguous(selection, index);
        } else if (ExactlyModifier(modifiers, Qt::ControlModifier)) {
            KTChannelsListView::AddToSelection(selection, index);
        } else if (selection) {
            // Pressing the one row that is already selected leaves the selection untouched.
            // Otherwise reset() empties it without signals, and setCurrentIndex then announces the
            // new row.
            const QModelIndexList rows = selection->selectedRows();
            if (!(rows.size() == 1 && rows.first() == index)) {
                selection->reset();
                selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Current);
            }
        }
        // Tested after the selection was updated, so a press on a row that was not selected before
        // counts too. With several rows selected, the target stays as it was.
        if (selection && selection->selectedRows().size() == 1 && layers) {
            if (hit == KTLayerDelegate::LayerThumbnailArea || hit == KTLayerDelegate::GroupIconArea) {
                layers->SetMaskSelected(row, false);
                layers->SetLayerSelected(row, true);
                if (m_view && m_view->IsMaskVisible())
                    m_view->HideMask();
            } else if (hit == KTLayerDelegate::MaskThumbnailArea) {
                layers->SetMaskSelected(row, true);
                layers->SetLayerSelected(row, false);
                // Alt on the mask thumbnail works as a switch: it hides the mask view if it is
                // showing and opens it if not.
                if (ExactlyModifier(modifiers, Qt::AltModifier) && m_view && m_view->IsMaskVisible())
                    m_view->HideMask();
                else if (ExactlyModifier(modifiers, Qt::AltModifier))
                    OnShowLayerMask();
            }
        }
    } else if ((modifiers & Qt::ControlModifier) && layers && m_delegate) {
        const QRect rect = visualRect(index);
        // The area is looked up again because the block that fills hit is skipped for a Control
        // press on a thumbnail.
        const int area = m_delegate->MouseClick(index, event->pos() - rect.topLeft(), rect);
        if (area == KTLayerDelegate::LayerThumbnailArea)
            emit MakeSelectionFromLayerTransparency(uint(row + 1));
        else if (area == KTLayerDelegate::MaskThumbnailArea)
            emit MakeSelectionFromLayerMask(uint(row + 1));
    }
    QAbstractItemView::mousePressEvent(event);
}

void KTLayersListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bSuppressDrag = false;
    QListView::mouseReleaseEvent(event);
}

void KTLayersListView::mouseMoveEvent(QMouseEvent* event)
{
    m_mouseButtons = int(event->buttons());
    ApplyPointerCursor(event->pos());
    const QModelIndex index = indexAt(event->pos());
    if (m_delegate && index.isValid()) {
        const QRect rect = visualRect(index);
        // Only the row under the pointer is repainted, and only when the delegate reports a
        // change.
        if (m_delegate->UpdateGroupIndex(index, event->pos() - rect.topLeft(), rect))
            viewport()->update(rect);
    }
    if (!m_bSuppressDrag)
        QAbstractItemView::mouseMoveEvent(event);
}

// Qt delivers the second press of a double click here and not to mousePressEvent. The link, the
// group arrow and Shift on the mask are therefore repeated, so that fast clicking still toggles at
// each press.
void KTLayersListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_bBlocked) {
        event->ignore();
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    KTDocumentModel* layers = LayersModel();
    if (event->button() != Qt::LeftButton || !index.isValid() || !layers || !m_delegate
        || ThumbnailHitAt(event->pos(), 0))
        return;
    const int row = index.row();
    const QRect rect = visualRect(index);
    switch (m_delegate->MouseClick(index, event->pos() - rect.topLeft(), rect)) {
    case KTLayerDelegate::VisibilityArea:
        ToggleVisibility(row, true);
        break;
    case KTLayerDelegate::LinkArea:
        ToggleMaskLink(row);
        break;
    case KTLayerDelegate::MaskThumbnailArea:
        if (ExactlyModifier(QApplication::keyboardModifiers(), Qt::ShiftModifier)) {
            SetLayerMaskEnabled(!layers->GetMaskEnabled(row), uint(row + 1));
            event->ignore();
        }
        break;
    case KTLayerDelegate::NameArea:
        edit(index);
        break;
    case KTLayerDelegate::GroupArrowArea:
        OnCollapseGroup(row);
        break;
    default: {
        KTDocumentInterface* document = Document();
        const QList<int> rows = SelectedRows();
        if (!document || rows.isEmpty())
            break;
        // One adjustment layer among the selected rows is enough to open its editor, and it wins
        // over a fill: kinds 4 and 2 together emit EditAdjustment.
        bool adjustment = false, fill = false;
        for (int selected : rows) {
            const int kind = document->GetLayerType(uint(selected + 1));
            adjustment = adjustment || kind == 2;
            fill = fill || kind == 4;
        }
        if (adjustment)
            emit EditAdjustment();
        else if (fill)
            emit EditColorFillLayer();
        break;
    }
    }
}

void KTLayersListView::wheelEvent(QWheelEvent* event)
{
    KTChannelsListView::WheelStep(verticalScrollBar(), event);
}

void KTLayersListView::resizeEvent(QResizeEvent* event)
{
    if (m_delegate)
        m_delegate->SetWidth(event->size().width());
    QListView::resizeEvent(event);
}

// ---------------------------------------------------------------------------
// Thumbnail sizes

void KTLayersListView::RebuildDelegate(int type, double ratio)
{
    // Deferred deletion keeps the old delegate alive until setItemDelegate has put the new one in
    // its place.
    if (m_delegate)
        m_delegate->deleteLater();
    m_delegate = new KTLayerDelegate(ratio, KTLayerDelegate::Type(type), m_transform, this);
    if (m_view)
        m_delegate->SetHistoryStack(m_view->GetHistory());
    // A new delegate would otherwise have no width until the next resizeEvent.
    m_delegate->SetWidth(viewport()->width());
    setItemDelegate(m_delegate);
    if (model()) {
        emit model()->dataChanged(model()->index(0, 0), model()->index(model()->rowCount(), 0));
        scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
    }
    scheduleDelayedItemsLayout();
}

// Switching a size off sends false, which is ignored; the size being switched on does the
// rebuilding. The canvas ratio is carried over from the old delegate, or is 1.0 when there is
// none.
void KTLayersListView::OnNoThumbnail(bool on)
{
    if (on)
        RebuildDelegate(KTLayerDelegate::NoThumbnails, m_delegate ? m_delegate->GetRatio() : 1.0);
}

void KTLayersListView::OnSmallThumbnail(bool on)
{
    if (on)
        RebuildDelegate(KTLayerDelegate::SmallThumbnails, m_delegate ? m_delegate->GetRatio() : 1.0);
}

void KTLayersListView::OnMediumThumbnail(bool on)
{
    if (on)
        RebuildDelegate(KTLayerDelegate::MediumThumbnails, m_delegate ? m_delegate->GetRatio() : 1.0);
}

void KTLayersListView::OnLargeThumbnail(bool on)
{
    if (on)
        RebuildDelegate(KTLayerDelegate::LargeThumbnails, m_delegate ? m_delegate->GetRatio() : 1.0);
}

void KTLayersListView::OnSetCanvasSize(QSize size)
{
    // A canvas of 800 by 400 gives 2.0. A height of 0 falls back to 1.0 instead of dividing by
    // zero.
    const double ratio = size.height() == 0 ? 1.0 : double(size.width()) / size.height();
    RebuildDelegate(m_delegate ? m_delegate->GetType() : KTLayerDelegate::SmallThumbnails, ratio);
}

// ---------------------------------------------------------------------------
// Keyboard navigation

namespace {

void SelectLayerRow(QItemSelectionModel* selection, QAbstractItemModel* model, int row)
{
    if (!selection || !model)
        return;
    const QModelIndex index = model->index(row, 0);
    // Checked before clearing, so a row outside the model, such as -1 from an empty list, leaves
    // the selection as it is.
    if (!index.isValid())
        return;
    // clear() also drops the current index and select() does not set a new one, so afterwards the
    // selected row tells which layer is meant.
    selection->clear();
    selection->select(index, QItemSelectionModel::Select);
}

} // namespace

void KTLayersListView::OnTopmostLayerSelect()
{
    SelectLayerRow(selectionModel(), model(), 0);
}

void KTLayersListView::OnLowestLayerSelect()
{
    if (model())
        SelectLayerRow(selectionModel(), model(), model()->rowCount() - 1);
}

// Moves up the list from the topmost selected row and wraps at the top: rows 2 and 4 selected lead
// to row 1, and row 0 leads to the last row. With nothing selected it starts at the last row.
void KTLayersListView::OnNextLayerSelect()
{
    if (!model() || !selectionModel())
        return;
    const QList<int> rows = SelectedRows();
    int row = model()->rowCount() - 1;
    if (!rows.isEmpty()) {
        row = *std::min_element(rows.begin(), rows.end()) - 1;
        if (row < 0)
            row = model()->rowCount() - 1;
    }
    SelectLayerRow(selectionModel(), model(), row);
}

// The mirror of OnNextLayerSelect: rows 2 and 4 selected lead to row 5, a step past the end wraps
// to row 0, and no selection also gives row 0.
void KTLayersListView::OnPreviousLayerSelect()
{
    if (!model() || !selectionModel())
        return;
    const QList<int> rows = SelectedRows();
    int row = 0;
    if (!rows.isEmpty()) {
        row = *std::max_element(rows.begin(), rows.end()) + 1;
        if (row >= model()->rowCount())
            row = 0;
    }
    SelectLayerRow(selectionModel(), model(), row);
}
