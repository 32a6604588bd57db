// The layers list's layer order: the Arrange operations, the row moves
// behind them, and dragging rows and dropping rows or files on the list.
#include "KTLayersListView.h"

#include "VLDocumentView.h"
#include "private/KTLayersListOrder.h"

#include <ChangeLayersSequence.h>
#include <ChangeLayersSequenceData.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KestUndoStack.h>
#include <VLApplication.h>

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

constexpr int kLayerArrangeEvent = 174;

// The local files a drag brings, each once; none when it brings anything
// that is not a local file.
QStringList DraggedLocalFiles(const QMimeData* data)
{
    // An empty list means "not a file drag" to the enter, move and drop handlers, so null data and
    // data without URLs end up the same as a refused drag.
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        // One remote or relative URL discards everything gathered so far, so a mixed drag is never
        // taken in part.
        if (!url.isLocalFile() || QFileInfo(url.toLocalFile()).isRelative())
            return {};
        if (!files.contains(url.toLocalFile()))
            files << url.toLocalFile();
    }
    return files;
}

// Bridges the two numberings used here: a list row r is the document's layer r + 1, so rows {0, 2}
// shifted by 1 become layers {1, 3}.
QSet<int> ShiftedRows(const QList<int>& rows, int by)
{
    QSet<int> set;
    for (int row : rows)
        set.insert(row + by);
    return set;
}

} // namespace

// ---------------------------------------------------------------------------
// Moves

void KTLayersListView::ExpandGroupRows(QList<int>& rows) const
{
    // Adds the member rows of every group in the list, at the end and without sorting. With row 3
    // a group of two layers, l is 4, n is 2, and rows 4 and 5 are appended.
    KTDocumentInterface* document = Document();
    if (!document)
        return;
    // The size is read again on each pass, so appended members are visited too and a group among
    // them is expanded in turn. The contains check keeps rows unique and lets the loop end.
    for (int i = 0; i < rows.size(); ++i) {
        const uint l = uint(rows.at(i) + 1);
        if (!document->IsGroup(l))
            continue;
        const int n = int(document->GetGroupLayerCount(l));
        for (int member = rows.at(i) + 1; member <= rows.at(i) + n; ++member)
            if (!rows.contains(member))
                rows << member;
    }
}

// Common path of all moves except the reversal. It changes no order itself: it works out the new
// row order and the new layer order, then pushes a command carrying both the result and the former
// state. Target is a row in the numbering before the move, and nothing happens without a model,
// document or undo stack.
void KTLayersListView::MoveRows(const QList<int>& given, int target, bool after)
{
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    KestUndoStack* stack = History();
    if (!layers || !document || !stack)
        return;
    // The given rows stay untouched beside the expanded copy, because the selection after the move
    // covers only what was given, not the group members that travel along.
    QList<int> rows = given;
    ExpandGroupRows(rows);
    // Groups and colors run parallel to rows, entry by entry, so they must be read after the
    // expansion and in the same order.
    QList<int> groups;
    QList<QColor> colors;
    for (int row : rows) {
        groups << int(document->GetLayerGroup(uint(row + 1)));
        colors << document->GetLayerColor(uint(row + 1));
    }
    const KTLayersListOrder::Form form = after ? KTLayersListOrder::After : KTLayersListOrder::Before;
    const QSet<int> listed(rows.begin(), rows.end());
    const QList<int> rowOrder =
        KTLayersListOrder::Gather(KTLayersListOrder::Sequence(layers->rowCount()), listed, target, form);
    // These hold positions in the new order, not old rows. If rowOrder is 2, 0, 1, 3 and row 2 is
    // the one being moved, moved becomes {0}.
    QList<int> moved;
    QList<int> selected;
    for (int p = 0; p < rowOrder.size(); ++p) {
        if (listed.contains(rowOrder.at(p)))
            moved << p;
        if (given.contains(rowOrder.at(p)))
            selected << p;
    }
    // The count is taken after expansion, so a group with members counts as several rows. A single
    // row keeps its present selected state; otherwise the flag is true for a move before the
    // target and false for one after it.
    const bool layerSelected = rows.size() == 1 ? layers->GetLayerSelected(rows.first()) : !after;
    // The same gathering again, in layer numbers: rows and target both go up by one. Layer index 0
    // has no row but still takes a place in the sequence, so the two orders must not be
    // interchanged.
    QList<unsigned int> order;
    for (int index : KTLayersListOrder::Gather(KTLayersListOrder::Sequence(int(document->GetLayerCount())),
                                               ShiftedRows(rows, 1), target + 1, form))
        order << uint(index);
    auto command = std::make_unique<ChangeLayersSequence>(layers, selectionModel());
    command->SetCommandData(
        new ChangeLayersSequenceData(order, moved, rows, groups, colors, selected, m_dropIndicator, layerSelected));
    command->setText(rows.size() <= 1 ? tr("Move layer") : tr("Move layers"));
    // Releasing gives up the unique_ptr's hold on the command as it is passed to the stack; the
    // pointer must not be used here afterwards.
    stack->push(command.release());
}

void KTLayersListView::MoveRowsBefore(const QList<int>& rows, int target)
{
    MoveRows(rows, target, false);
}

void KTLayersListView::MoveRowsAfter(const QList<int>& rows, int target)
{
    MoveRows(rows, target, true);
}

void KTLayersListView::SendArrangeEvent(const QString& type)
{
    VLApplication::SendStatisticsEvent(QStringLiteral("layer_arrange"), kLayerArrangeEvent,
                                       {{QStringLiteral("type"), type}});
}

void KTLayersListView::OnBringForward()
{
    // The empty check must come before min_element, whose result could not be dereferenced for an
    // empty list.
    const QList<int> rows = SelectedRows();
    if (!LayersModel() || rows.isEmpty())
        return;
    // The topmost selected row sets the target for the whole selection: rows 3 and 5 go before row
    // 2. With row 0 selected the target is held at 0.
    MoveRowsBefore(rows, std::max(0, *std::min_element(rows.begin(), rows.end()) - 1));
    SendArrangeEvent(QStringLiteral("Bring forward"));
}

void KTLayersListView::OnBringToFront()
{
    if (!LayersModel())
        return;
    MoveRowsBefore(SelectedRows(), 0);
    SendArrangeEvent(QStringLiteral("Bring to front"));
}

void KTLayersListView::OnSendBackward()
{
    const QList<int> rows = SelectedRows();
    if (!LayersModel() || rows.isEmpty())
        return;
    const int last = model()->rowCount() - 1;
    // The mirror case, led by the lowest selected row: with six rows, rows 1 and 4 go after row 5.
    // If row 5 is itself selected, the target stays 5.
    MoveRowsAfter(rows, std::min(last, *std::max_element(rows.begin(), rows.end()) + 1));
    SendArrangeEvent(QStringLiteral("Send backward"));
}

void KTLayersListView::OnSendToBack()
{
    if (!LayersModel())
        return;
    MoveRowsAfter(SelectedRows(), model()->rowCount() - 1);
    SendArrangeEvent(QStringLiteral("Send to back"));
}

void KTLayersListView::OnReverse()
{
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    KestUndoStack* stack = History();
    if (!layers || !document || !stack)
        return;
    const QList<int> rows = SelectedRows();
    QList<int> groups;
    QList<QColor> colors;
    QList<int> indexes;
    for (int row : rows) {
        indexes << row + 1;
        groups << int(document->GetLayerGroup(uint(row + 1)));
        colors << document->GetLayerColor(uint(row + 1));
    }
    QList<unsigned int> order;
    for (uint i = 0; i < document->GetLayerCount(); ++i)
        order << i;
    // Selected layers swap places among their own slots, and all others stay put. With seven
    // layers and indexes 2, 4 and 5, the order becomes 0, 1, 5, 3, 4, 2, 6. The copy is needed
    // because later steps read slots that earlier ones have overwritten.
    if (indexes.size() >= 2) {
        std::sort(indexes.begin(), indexes.end());
        const QList<unsigned int> before = order;
        for (int j = 0; j < indexes.size(); ++j)
            order[indexes.at(j)] = before.at(indexes.at(indexes.size() - 1 - j));
    }
    auto command = std::make_unique<ChangeLayersSequence>(layers, selectionModel());
    // A reversal fills the same set of rows it started from, so one list serves as the moved, the
    // original and the selected rows.
    command->SetCommandData(
        new ChangeLayersSequenceData(order, rows, rows, groups, colors, rows, m_dropIndicator, true));
    command->setText(rows.size() < 2 ? tr("Reverse layer") : tr("Reverse layers"));
    stack->push(command.release());
    SendArrangeEvent(QStringLiteral("Reverse"));
}

// ---------------------------------------------------------------------------
// Drag and drop

void KTLayersListView::startDrag(Qt::DropActions supportedActions)
{
    if (m_mouseButtons & Qt::RightButton)
        return;
    // Dragging over the list and dropping rows on it leave the mode at NoSelection, so it is put
    // back before a new drag starts.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAttribute(Qt::WA_MacShowFocusRect, true);
    setFocus(Qt::OtherFocusReason);
    // The focus rectangle is switched off again before the base call, which does not return until
    // the drag is over.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QListView::startDrag(supportedActions);
}

void KTLayersListView::dragEnterEvent(QDragEnterEvent* event)
{
    // File drags are accepted here without asking the base class, which would judge them by the
    // model's own MIME types.
    if (m_view && !DraggedLocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    QAbstractItemView::dragEnterEvent(event);
}

void KTLayersListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_view) {
        // A group cannot land on or beside its own members; the rule is for
        // drags of this list's rows, files from outside are taken as on
        // entry.
        QList<int> dragged;
        // Row drags are tested first, so data that carries both rows and file URLs is handled as
        // rows while a group is pressed. The dragged list is only filled to satisfy the call.
        if (m_bGroupPressed && LayersModel() && LayersModel()->GetDraggedRows(event->mimeData(), dragged)) {
            if (IsOwnGroupTarget(event))
                event->setDropAction(Qt::IgnoreAction);
        } else if (!DraggedLocalFiles(event->mimeData()).isEmpty()) {
            event->acceptProposedAction();
            return;
        }
    }
    QListView::dragMoveEvent(event);
    setSelectionMode(QAbstractItemView::NoSelection);
}

bool KTLayersListView::IsOwnGroupTarget(const QDropEvent* event) const
{
    QList<int> dragged;
    // Only the row under the pointer counts, so above, below and on a member are all treated
    // alike. Over empty space indexAt gives row -1.
    return m_bGroupPressed && LayersModel() && LayersModel()->GetDraggedRows(event->mimeData(), dragged)
           && m_groupMemberRows.contains(indexAt(event->pos()).row());
}

void KTLayersListView::dropEvent(QDropEvent* event)
{
    // Refused on move; a drop that comes anyway changes nothing.
    if (m_view && IsOwnGroupTarget(event)) {
        event->ignore();
        setSelectionMode(QAbstractItemView::NoSelection);
        return;
    }
    if (m_view) {
        if (LayersModel()) {
            event->acceptProposedAction();
            // Stored before the base class handles the drop, since MoveRows passes this value on
            // to the command data.
            m_dropIndicator = int(dropIndicatorPosition());
        }
        const QStringList files = DraggedLocalFiles(event->mimeData());
        if (!files.isEmpty()) {
            // Files go out by signal alone; the base class never sees such a drop, and the
            // selection mode is left as it is.
            emit DropFiles(files);
            return;
        }
    }
    QListView::dropEvent(event);
    setSelectionMode(QAbstractItemView::NoSelection);
}

void KTLayersListView::OnDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                      const QModelIndex& parent)
{
    KTDocumentModel* layers = LayersModel();
    QList<int> rows;
    if (!layers || action != Qt::MoveAction || !layers->GetDraggedRows(data, rows))
        return;
    // The flag is up for the whole move, and the guard's destructor lowers it on every way out,
    // exceptions included.
    m_bDropping = true;
    struct Clear
    {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_bDropping};
    // Qt passes row -1 for a drop on an item or on empty space: the rows go after that item, or
    // after the last row. Any other value is an insertion point, which equals the row count for a
    // drop below the last item.
    if (row == -1)
        MoveRowsAfter(rows, parent.isValid() ? parent.row() : layers->rowCount() - 1);
    else
        MoveRowsBefore(rows, row);
    SendArrangeEvent(QStringLiteral("Drag and Drop"));
}
