/*
 * Shows a document's channels as a list and turns clicks, menu choices and shortcuts into
 * selection changes, visibility toggles and undoable commands. Composite rows come first in the
 * model, so a row becomes a document channel number by subtracting the composite count, and the
 * commands skip composite rows. Selection follows the view's own click rules instead of the
 * toolkit's. Signals tell the outside which commands are possible, and are sent again when the
 * model, the row selection or the document selection changes. The delegate is replaced as a whole
 * whenever thumbnail size, ratio or colour transform changes.
 */
#include "KTChannelsListView.h"

#include "KTChannelDelegate.h"
#include "KTShortcut.h"

#include <DeleteChannelCommand.h>
#include <DeleteChannelCommandData.h>
#include <InsertChannelCommand.h>
#include <InsertChannelCommandData.h>
#include <KTChannelModel.h>
#include <KTDocumentChannelLockerForRead.h>
#include <KTDocumentInterface.h>
#include <KTDocumentSelectionLockerForRead.h>
#include <KestUndoStack.h>
#include <MWSelectionCommand.h>
#include <MWSelectionCommandData.h>
#include <VLDiagnostics.h>
#include <VLImage.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Compares just the four main modifiers, so a keypad flag does not disturb the result. Ctrl+Shift
// equals neither single modifier, and such a click is therefore handled as a plain one.
bool OnlyModifier(Qt::KeyboardModifiers modifiers, Qt::KeyboardModifier one)
{
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == one;
}

} // namespace

KTChannelsListView::KTChannelsListView(QWidget* parent) : QListView(parent)
{
    m_delegate = new KTChannelDelegate(1.0, KTChannelDelegate::SmallThumbnails, nullptr, this);
    setItemDelegate(m_delegate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_menu = new QMenu(this);
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    // The texts are marked for translation here and translated by tr() in the loop. The initial
    // check mark compares the untranslated text, so it does not depend on the language.
    const struct
    {
        const char* text;
        void (KTChannelsListView::*slot)(bool);
    } entries[] = {
        {QT_TR_NOOP("No thumbnails"), &KTChannelsListView::OnNoThumbnail},
        {QT_TR_NOOP("Small thumbnails"), &KTChannelsListView::OnSmallThumbnail},
        {QT_TR_NOOP("Medium thumbnails"), &KTChannelsListView::OnMediumThumbnail},
        {QT_TR_NOOP("Large thumbnails"), &KTChannelsListView::OnLargeThumbnail},
    };
    for (const auto& entry : entries) {
        QAction* action = m_menu->addAction(tr(entry.text));
        action->setCheckable(true);
        group->addAction(action);
        // Checked before the signal is connected: nothing runs.
        action->setChecked(QLatin1String(entry.text) == QLatin1String("Small thumbnails"));
        // In an exclusive group one choice toggles two actions, the old one off and the new one
        // on. The slots therefore act on true and ignore false.
        connect(action, &QAction::toggled, this, entry.slot);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &KTChannelsListView::OnCustomContextMenuRequested);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Stops the toolkit from changing the selection on a click, which leaves SelectIndex,
    // AddToSelection and SelectContiguous in charge.
    setSelectionMode(QAbstractItemView::NoSelection);
}

KTChannelsListView::~KTChannelsListView()
{
    // Runs before the base class deletes its children, so a shortcut that is a child of the view
    // is already gone from that list and is not deleted twice.
    qDeleteAll(m_shortcuts);
}

KTChannelModel* KTChannelsListView::ChannelModel() const
{
    // Null when no model is set or when it is of another type; callers have to check.
    return qobject_cast<KTChannelModel*>(model());
}

KTDocumentInterface* KTChannelsListView::ChannelDocument() const
{
    KTChannelModel* channels = ChannelModel();
    // A non-null result implies a non-null ChannelModel(), which the tests below use without
    // checking again.
    return channels ? channels->GetDocument() : nullptr;
}

void KTChannelsListView::setModel(QAbstractItemModel* newModel)
{
    // The old document has to be disconnected before the pointer is replaced, or its selection
    // changes would keep reaching this view.
    if (m_connectedDocument)
        disconnect(m_connectedDocument, &KTDocumentInterface::SelectionChanged, this,
                   &KTChannelsListView::OnDocumentSelectionChanged);
    m_connectedDocument = nullptr;
    qDeleteAll(m_shortcuts);
    // qDeleteAll frees the objects but leaves their pointers in the list, so the list must be
    // emptied before new ones are added.
    m_shortcuts.clear();
    // From here on ChannelModel() and ChannelDocument() answer for the new model; the code below
    // depends on this order.
    QListView::setModel(newModel);
    if (KTChannelModel* channels = ChannelModel()) {
        for (int row = 0; row < channels->rowCount(); ++row) {
            const QKeySequence key = channels->GetShortcut(channels->index(row, 0));
            if (key.isEmpty())
                continue;
            auto* shortcut = new KTShortcut(this, key);
            // OnChannelShortcut reads this key back to tell the model which channel was asked for.
            shortcut->SetKey(key);
            connect(shortcut, &KTShortcut::Activated, this, &KTChannelsListView::OnChannelShortcut);
            m_shortcuts.append(shortcut);
        }
    }
    if (KTDocumentInterface* document = ChannelDocument()) {
        m_connectedDocument = document;
        connect(document, &KTDocumentInterface::SelectionChanged, this,
                &KTChannelsListView::OnDocumentSelectionChanged);
    }
    // A new model can change each of the four answers, including to false when it is null or has
    // no document.
    emit DeleteAllow(IsDeleteAllow());
    emit NewLayerAllow(IsNewLayerAllow());
    emit SaveAsChannelAllow(IsSaveAsChannelAllow());
    emit LoadAsSelectionAllow(IsLoadAsSelectionAllow());
}

void KTChannelsListView::SetHistory(KestUndoStack* stack)
{
    // The stack is not deleted by this view. With a null stack, Push runs commands directly.
    m_stack = stack;
}

void KTChannelsListView::SetColorTransformation(KTColorTransformBase* transform)
{
    // Must be stored before the rebuild, because RebuildDelegate hands m_transform to the new
    // delegate. Ratio and type carry over from the current one.
    m_transform = transform;
    RebuildDelegate(m_delegate ? m_delegate->GetRatio() : 1.0, m_delegate ? m_delegate->GetType() : 0);
}

// ---------------------------------------------------------------------------
// Allow tests

QList<int> KTChannelsListView::SelectedChannelRows() const
{
    // These are model rows, composite ones included, so callers compare them with the composite
    // count. The list is empty while there is no selection model.
    QList<int> rows;
    if (selectionModel()) {
        for (const QModelIndex& index : selectionModel()->selectedRows())
            rows.append(index.row());
    }
    return rows;
}

bool KTChannelsListView::IsNewLayerAllow() const
{
    return ChannelDocument() != nullptr;
}

bool KTChannelsListView::IsSaveAsChannelAllow() const
{
    KTDocumentInterface* document = ChannelDocument();
    return document && document->HasSelection();
}

bool KTChannelsListView::IsDeleteAllow() const
{
    if (!ChannelDocument())
        return false;
    const int composite = ChannelModel()->GetCompositeChannelsCount();
    const QList<int> rows = SelectedChannelRows();
    // One real channel among the selected rows is enough. With one composite row, a selection of
    // rows 0 and 2 allows deletion, while row 0 alone does not; OnDeleteCurrentChannel later skips
    // the composite rows.
    return std::any_of(rows.begin(), rows.end(), [composite](int row) { return row >= composite; });
}

bool KTChannelsListView::IsLoadAsSelectionAllow() const
{
    if (!ChannelDocument())
        return false;
    const QList<int> rows = SelectedChannelRows();
    // A selection can be loaded from one channel at a time, so two selected rows give false even
    // if both are real channels.
    return rows.size() == 1 && rows.first() >= ChannelModel()->GetCompositeChannelsCount();
}

void KTChannelsListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The base class goes first so that it has dealt with the change before listeners react to the
    // signals.
    QListView::selectionChanged(selected, deselected);
    emit LoadAsSelectionAllow(IsLoadAsSelectionAllow());
    emit DeleteAllow(IsDeleteAllow());
}

void KTChannelsListView::OnDocumentSelectionChanged()
{
    // Of the four tests, this is the one that asks the document whether it has a selection.
    emit SaveAsChannelAllow(IsSaveAsChannelAllow());
}

// ---------------------------------------------------------------------------
// Names and commands

QString KTChannelsListView::NewChannelName() const
{
    KTDocumentInterface* document = ChannelDocument();
    if (!document)
        return QString();
    const QString base = tr("New channel");
    // The base text is escaped because a translation may contain characters with a meaning in
    // patterns. The translation of "New channel %1" has to contain that of "New channel", a space
    // and the number, or earlier names are not recognised and numbering does not advance.
    const QRegularExpression pattern(QStringLiteral("%1 \\d+").arg(QRegularExpression::escape(base)));
    const QRegularExpression nonDigits(QStringLiteral("\\D+"));
    // In 64 bits, so the largest number a name can hold still has a next one.
    qint64 largest = 0;
    for (uint channel = 0; channel < document->GetChannelCount(); ++channel) {
        QString name = document->GetChannelName(channel);
        if (!pattern.match(name).hasMatch())
            continue;
        name.remove(nonDigits);
        largest = std::max<qint64>(largest, name.toInt());
    }
    // Continues after the highest number in use and does not fill gaps: with "New channel 2" and
    // "New channel 7" present the result is "New channel 8". With no matching name it is "New
    // channel 1".
    return tr("New channel %1").arg(largest + 1);
}

KTDocumentInterface* KTChannelsListView::CommandDocument() const
{
    // Differs from ChannelDocument() by logging a model that has no document. Commands use this
    // one, the frequently repeated tests the silent one.
    KTChannelModel* channels = ChannelModel();
    if (!channels)
        return nullptr;
    if (!channels->GetDocument()) {
        VL_LOG(QStringLiteral("Channel model has null document."));
        return nullptr;
    }
    return channels->GetDocument();
}

void KTChannelsListView::Push(KestCommand* command)
{
    // Takes the command over, so callers must not touch it afterwards. Without a stack the command
    // runs once and is deleted: the change happens but cannot be undone.
    if (m_stack) {
        m_stack->push(command);
        return;
    }
    command->redo();
    delete command;
}

void KTChannelsListView::OnNewChannel()
{
    KTDocumentInterface* document = CommandDocument();
    if (!document)
        return;
    auto* data = new InsertChannelCommandData;
    data->SetActionType(InsertChannelCommandData::NewChannel);
    // Channels count from 0, so the current count is the number just after the last one: with
    // three channels, 0 to 2, the new one gets 3.
    data->SetChannelNumber(document->GetChannelCount());
    data->SetChannelName(NewChannelName());
    auto* command = new InsertChannelCommand(document);
    command->setText(tr("New channel"));
    command->SetCommandData(data);
    Push(command);
}

void KTChannelsListView::OnSaveSelectionAsChannel()
{
    KTDocumentInterface* document = CommandDocument();
    if (!document)
        return;
    auto* data = new InsertChannelCommandData;
    // Same steps as OnNewChannel; the action type is what makes the command take the document's
    // selection.
    data->SetActionType(InsertChannelCommandData::SaveSelection);
    data->SetChannelNumber(document->GetChannelCount());
    data->SetChannelName(NewChannelName());
    auto* command = new InsertChannelCommand(document);
    command->setText(tr("Insert channel"));
    command->SetCommandData(data);
    Push(command);
}

void KTChannelsListView::OnDeleteCurrentChannel()
{
    KTDocumentInterface* document = CommandDocument();
    if (!document || !selectionModel())
        return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const int composite = ChannelModel()->GetCompositeChannelsCount();
    // Name, position and pixels are gathered before the command is pushed, while the channels
    // still exist.
    auto* data = new DeleteChannelCommandData;
    int recorded = 0;
    for (const QModelIndex& index : rows) {
        if (index.row() < composite)
            continue;
        // With four composite rows, row 5 is channel 1. The check above keeps the subtraction from
        // going negative, which would wrap to a huge unsigned number.
        const uint channel = uint(index.row() - composite);
        const VLImageRGBA32* image = document->GetChannelImageForRead(channel);
        // A channel without an image is still recorded, with an empty image at the origin, so that
        // it counts as one to delete.
        if (image)
            data->InsertUndoData(channel, document->GetChannelName(channel), document->GetChannelRect(channel).topLeft(),
                                 *image);
        else
            data->InsertUndoData(channel, document->GetChannelName(channel), QPoint(0, 0), VLImageRGBA32());
        ++recorded;
    }
    // Reached when just composite rows were selected. No command exists yet to take the data, so
    // it is freed here.
    if (recorded == 0) {
        delete data;
        return;
    }
    auto* command = new DeleteChannelCommand(document, selectionModel());
    command->setText(recorded == 1 ? tr("Delete channel") : tr("Delete channels"));
    command->SetCommandData(data);
    Push(command);
}

void KTChannelsListView::OnLoadChannelAsSelection()
{
    KTDocumentInterface* document = CommandDocument();
    // Works from the current row, not the selected ones. AddToSelection keeps the two in step by
    // making the last remaining selected row current.
    const QModelIndex current = currentIndex();
    if (!document || !current.isValid())
        return;
    const int composite = ChannelModel()->GetCompositeChannelsCount();
    if (current.row() < composite)
        return;
    const uint channel = uint(current.row() - composite);
    auto* data = new MWSelectionCommandData;
    {
        // The lock is taken before the image is fetched and held until the data is filled. The
        // block ends before Push, so the command does not run while this function still holds its
        // read locks.
        KTDocumentChannelLockerForRead channelLock(document, channel);
        const VLImageRGBA32* image = document->GetChannelImageForRead(channel);
        if (!image) {
            delete data;
            return;
        }
        const bool hasSelection = document->HasSelection();
        // Records whether there was a selection to return to. The old mask and position are read
        // just when there was one.
        data->SetNoUndoSelection(!hasSelection);
        if (hasSelection) {
            KTDocumentSelectionLockerForRead selectionLock(document);
            data->SetUndoSel(document->GetSelectionGeometry().topLeft(), document->GetSelectionMask());
        }
        data->SetRedoSel(document->GetChannelRect(channel).topLeft(), *image, SelectionCommandData::Replace);
    }
    auto* command = new MWSelectionCommand(document, true);
    command->setText(tr("Load selection"));
    command->SetCommandData(data);
    Push(command);
}

// ---------------------------------------------------------------------------
// Mouse and wheel

QStyleOptionViewItem KTChannelsListView::RowOption(const QModelIndex& index) const
{
    QStyleOptionViewItem option = viewOptions();
    // The view's general options carry no row position. The delegate needs the row's rectangle, in
    // the same viewport coordinates as the mouse event, to find the element under the pointer.
    option.rect = visualRect(index);
    return option;
}

void KTChannelsListView::SelectIndex(QItemSelectionModel* selection, const QModelIndex& index)
{
    if (!selection)
        return;
    const QModelIndexList rows = selection->selectedRows();
    // A click on the sole selected row changes nothing and so sends no signals. If several rows
    // are selected, a click on one of them reduces the selection to it.
    if (rows.size() == 1 && rows.first() == index)
        return;
    selection->clearSelection();
    selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Current);
}

void KTChannelsListView::AddToSelection(QItemSelectionModel* selection, const QModelIndex& index)
{
    if (!selection || !index.isValid())
        return;
    // Ctrl+click toggles one row. From row 2 selected, a click on 4 selects both and leaves no
    // current row; a click on 2 then leaves 4, which becomes current; a further click on 4 empties
    // the selection and clear() drops the current row too.
    if (!selection->hasSelection()) {
        selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Current);
        return;
    }
    if (selection->isSelected(index)) {
        selection->select(index, QItemSelectionModel::Deselect);
        const QModelIndexList rest = selection->selectedRows();
        if (rest.size() == 1)
            selection->setCurrentIndex(rest.first(), QItemSelectionModel::NoUpdate);
        else if (rest.isEmpty())
            selection->clear();
        return;
    }
    // With several rows selected none counts as current, so OnLoadChannelAsSelection finds no
    // valid row and does nothing.
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    selection->select(index, QItemSelectionModel::Select);
}

void KTChannelsListView::SelectContiguous(QItemSelectionModel* selection, const QModelIndex& index)
{
    if (!selection || !index.isValid())
        return;
    // Copied before clearing, because the anchor is taken from the old selection.
    const QItemSelection before = selection->selection();
    selection->clearSelection();
    if (before.isEmpty()) {
        selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Current);
        return;
    }
    // The anchor is the top of the first selected range, not the last clicked row. With row 3
    // selected, Shift+click on 6 selects 3 to 6; Shift+click on 1 then selects 1 to 3, since the
    // top was still 3.
    const QModelIndex anchor = before.first().topLeft();
    const int from = std::min(anchor.row(), index.row());
    const int to = std::max(anchor.row(), index.row());
    // The click hit the anchor itself, so the range shrinks to that row, which also becomes
    // current.
    if (from == to) {
        selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Current);
        return;
    }
    const QAbstractItemModel* model = index.model();
    // Both ends are included. The current row is not moved here.
    selection->select(QItemSelection(model->index(from, 0), model->index(to, 0)), QItemSelectionModel::Select);
}

void KTChannelsListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    // A press on the empty area below the rows keeps the selection as it is.
    if (!index.isValid())
        return;
    // A press on the check box leaves the selection alone; the visibility changes on release, in
    // mouseReleaseEvent.
    if (m_delegate && m_delegate->MouseClick(event->pos(), RowOption(index), index) == 1)
        return;
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    if (OnlyModifier(modifiers, Qt::ShiftModifier))
        SelectContiguous(selectionModel(), index);
    else if (OnlyModifier(modifiers, Qt::ControlModifier))
        AddToSelection(selectionModel(), index);
    else
        SelectIndex(selectionModel(), index);
    // The toolkit's own handling prepares drags and makes the row current;
    // the current row stays the one the selection rule left.
    const QPersistentModelIndex current = currentIndex();
    QListView::mousePressEvent(event);
    if (selectionModel() && currentIndex() != current)
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

void KTChannelsListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    KTChannelModel* channels = ChannelModel();
    // Uses the same hit test as the press, so the area that toggles visibility is exactly the one
    // that does not select.
    if (index.isValid() && channels && m_delegate
        && m_delegate->MouseClick(event->pos(), RowOption(index), index) == 1)
        channels->SetVisible(index, !channels->IsVisible(index));
}

void KTChannelsListView::WheelStep(QScrollBar* bar, QWheelEvent* event)
{
    // Moves one step per event however large the delta is, so 120 and 480 both scroll up by one.
    // The scroll bar keeps the value within its range at either end.
    bar->setValue(event->angleDelta().y() > 0 ? bar->value() - 1 : bar->value() + 1);
    // Accepting keeps the event from going on to a parent widget, which might scroll as well.
    event->accept();
}

void KTChannelsListView::wheelEvent(QWheelEvent* event)
{
    WheelStep(verticalScrollBar(), event);
}

// ---------------------------------------------------------------------------
// Delegates, menu and shortcuts

void KTChannelsListView::RebuildDelegate(double ratio, int type)
{
    // Deletion is deferred because the view still uses the old delegate until setItemDelegate
    // below has switched to the new one.
    if (m_delegate)
        m_delegate->deleteLater();
    m_delegate = new KTChannelDelegate(ratio, KTChannelDelegate::Type(type), m_transform, this);
    setItemDelegate(m_delegate);
    if (model()) {
        emit model()->dataChanged(model()->index(0, 0), model()->index(model()->rowCount(), 0));
        // Another thumbnail type can change row heights and push the current row out of view.
        scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
    }
    scheduleDelayedItemsLayout();
}

void KTChannelsListView::OnNoThumbnail(bool on)
{
    // The call with false comes from the entry losing its check mark; ignoring it gives one
    // rebuild per choice. The canvas ratio is kept.
    if (on)
        RebuildDelegate(m_delegate ? m_delegate->GetRatio() : 1.0, KTChannelDelegate::NoThumbnails);
}

void KTChannelsListView::OnSmallThumbnail(bool on)
{
    if (on)
        RebuildDelegate(m_delegate ? m_delegate->GetRatio() : 1.0, KTChannelDelegate::SmallThumbnails);
}

void KTChannelsListView::OnMediumThumbnail(bool on)
{
    if (on)
        RebuildDelegate(m_delegate ? m_delegate->GetRatio() : 1.0, KTChannelDelegate::MediumThumbnails);
}

void KTChannelsListView::OnLargeThumbnail(bool on)
{
    if (on)
        RebuildDelegate(m_delegate ? m_delegate->GetRatio() : 1.0, KTChannelDelegate::LargeThumbnails);
}

void KTChannelsListView::OnSetCanvasSize(QSize size)
{
    // Width over height, so 800 by 400 gives 2.0. The cast avoids integer division, and a zero
    // height falls back to a square instead of dividing by zero.
    const double ratio = size.height() == 0 ? 1.0 : double(size.width()) / size.height();
    RebuildDelegate(ratio, m_delegate ? m_delegate->GetType() : KTChannelDelegate::SmallThumbnails);
}

void KTChannelsListView::OnCustomContextMenuRequested(const QPoint& pos)
{
    // For a scrolling view the position is relative to the viewport, so it is the viewport that
    // maps it to the screen. popup() returns at once, and the choice arrives through the toggled
    // signals.
    m_menu->popup(viewport()->mapToGlobal(pos));
}

void KTChannelsListView::OnChannelShortcut()
{
    // All the shortcuts share this slot, so the sender tells which one fired. It is null on a
    // direct call, and then nothing happens.
    auto* shortcut = qobject_cast<KTShortcut*>(sender());
    if (KTChannelModel* channels = ChannelModel(); shortcut && channels)
        channels->OnTrigger(shortcut->Key());
}
