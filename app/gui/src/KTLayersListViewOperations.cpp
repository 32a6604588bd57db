// The layers list's operations: create, delete, duplicate, merge and
// flatten; masks and clipping masks; groups, colour labels, text conversion
// and image loading; and the reactions to the document's mask and clipping
// signals.
#include "KTLayersListView.h"

#include "KTDocumentManager.h"
#include "KTDuplicateLayerDialog.h"
#include "private/KTLayersListOrder.h"
#include "VLDocumentView.h"
#include "VLGroupDialog.h"
#include "private/KTProgressTimers.h"

#include <ChangeCommandHelper.h>
#include <ClippingMaskCreateCommand.h>
#include <ClippingMaskCreateCommandData.h>
#include <ClippingMaskRemoveCommand.h>
#include <ClippingMaskRemoveCommandData.h>
#include <ColorCommand.h>
#include <ColorCommandData.h>
#include <GroupFromLayersCreateCommand.h>
#include <GroupFromLayersCreateCommandData.h>
#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentModel.h>
#include <KTMessageBox.h>
#include <KTSelectionMaskHelper.h>
#include <KestUndoStack.h>
#include <LayerCreateCommand.h>
#include <LayerCreateCommandData.h>
#include <LayerDataItem.h>
#include <LayerMaskCreateCommand.h>
#include <LayerMaskCreateCommandData.h>
#include <LayerMaskEnable.h>
#include <LayerMaskRemoveCommand.h>
#include <LayerMaskRemoveCommandData.h>
#include <LayerRemoveCommand.h>
#include <LayerRemoveCommandData.h>
#include <MWSelectionCommand.h>
#include <MWSelectionCommandData.h>
#include <UngroupCommand.h>
#include <UngroupCommandData.h>
#include <VLApplication.h>

#include <QAction>
#include <QApplication>
#include <QSet>

#include <exception>
#include <memory>

namespace {

// These values are compared with what GetLayerType returns, so they must keep matching the
// document's kinds. The mouse code tests the same numbers as literals.
constexpr int kOpRaster = 0;
constexpr int kOpText = 1;
constexpr int kOpAdjustment = 2;
constexpr int kOpGroup = 3;
constexpr int kOpFill = 4;
// Not a layer kind: it is the mode a new group starts with in OnCreateGroupFromLayers.
constexpr uint kOpPassThrough = 100;

// Labels for usage statistics; groups and fill layers have no label of their own and count as
// Raster.
QString LayerKindLabel(int kind)
{
    if (kind == kOpText)
        return QStringLiteral("Text");
    if (kind == kOpAdjustment)
        return QStringLiteral("Adjustment");
    return QStringLiteral("Raster");
}

// Runs an operation where the user started it: a standard exception is
// logged with its text, any other as unknown; the operation just ends.
template <class F>
void GuardedLayerOperation(const char* file, int line, F&& body)
{
    try {
        // Nothing is rethrown, so the caller's code after the guarded block still runs when the
        // command was never pushed. A return inside the body leaves only the body, not the calling
        // method.
        body();
    } catch (const std::exception& error) {
        qWarning("[%s:%d] Unexpected exception %s", file, line, error.what());
    } catch (...) {
        qWarning("[%s:%d] Unexpected unknown exception", file, line);
    }
}

// Pushes a built command (its data handed over) under its text; the stack
// owns it from the call on.
void PushLayerCommand(KestUndoStack* stack, std::unique_ptr<KestCommand> command, KestCommandData* data,
                      const QString& text)
{
    // Data and text go in first, because after release() the command belongs to the stack and is
    // no longer reachable here.
    command->SetCommandData(data);
    command->setText(text);
    stack->push(command.release());
}

// The selection combination the held modifiers ask for; the set must match
// exactly.
SelectionCommandData::LogicalOp SelectionOpFromModifiers(Qt::KeyboardModifiers held)
{
    // Drops bits such as the keypad flag, which would make the exact comparisons below fail.
    const Qt::KeyboardModifiers mods =
        held & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return SelectionCommandData::Unite;
    if (mods == (Qt::ControlModifier | Qt::AltModifier))
        return SelectionCommandData::Subtract;
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
        return SelectionCommandData::Intersect;
    // Control alone ends here, so a plain Control click on a thumbnail replaces the selection,
    // while adding Shift unites and adding Alt subtracts.
    return SelectionCommandData::Replace;
}

} // namespace

// ---------------------------------------------------------------------------
// Shared steps

KestUndoStack* KTLayersListView::History() const
{
    // Null without a view. Callers test it before building commands, since PushLayerCommand uses
    // the stack unchecked.
    return m_view ? m_view->GetHistory() : nullptr;
}

// Finds the lowest free number, filling gaps: with "Layer 1" and "Layer 3" taken, the prefix
// "Layer " yields "Layer 2". With placeholder set, the prefix must contain %1, which is where the
// number goes; otherwise the number is appended.
QString KTLayersListView::ProposeName(const QString& prefix, bool placeholder) const
{
    KTDocumentInterface* document = Document();
    QSet<QString> taken;
    if (document)
        for (uint i = 0; i < document->GetLayerCount(); ++i)
            taken.insert(document->GetLayerName(i));
    // Needs no upper limit, because the set of taken names is finite and each round tries a new
    // one.
    for (int n = 1;; ++n) {
        const QString candidate = placeholder ? prefix.arg(n) : prefix + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

// ---------------------------------------------------------------------------
// Create

void KTLayersListView::AddLayer(bool silent)
{
    KTWaitCursor cursor;
    cursor.Set();
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    KestUndoStack* stack = History();
    if (!layers || !document || !stack)
        return;
    // The topmost selected row decides where the layer goes, then the current row, then row 0. A
    // list without rows ends the method.
    QModelIndex target = currentIndex();
    const QList<int> rows = SelectedRows();
    if (!rows.isEmpty())
        target = layers->index(*std::min_element(rows.begin(), rows.end()), 0);
    if (!target.isValid())
        target = layers->index(0, 0);
    if (!target.isValid())
        return;
    const int row = target.row();
    GuardedLayerOperation(__FILE__, __LINE__, [&] {
        auto* data = new LayerCreateCommandData(selectionModel(), LayerCreateCommandData::RasterLayer, -1);
        // The command gets the target's own index, and the same row is selected once it has been
        // pushed.
        data->SetLayerId(uint(row + 1));
        data->SetBlendMode(0);
        if (!silent) {
            int groupRow = -1;
            // GetGroupIndex reports a row, while SetGroup takes a layer index with 0 for no group:
            // group row 3 becomes 4. The silent variant skips this and sets no group.
            const bool inGroup = row < int(document->GetLayerCount()) && layers->GetGroupIndex(row, groupRow);
            data->SetGroup(inGroup && groupRow >= 0 ? uint(groupRow + 1) : 0u);
        }
        data->SetOpacity(1.0);
        data->SetLayerName(ProposeName(QObject::tr("Layer "), false));
        PushLayerCommand(stack, std::make_unique<LayerCreateCommand>(document, true), data,
             silent ? tr("New layer") : tr("Create layer"));
    });
    // Cleared first, since Select adds to the selection and the old rows would stay selected
    // beside the new one.
    selectionModel()->clearSelection();
    selectionModel()->setCurrentIndex(layers->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Current);
    if (!silent)
        VLApplication::SendStatisticsEvent(QStringLiteral("layer_new_layer"));
}

void KTLayersListView::OnAddLayer()
{
    AddLayer(false);
}

void KTLayersListView::OnAddLayerSilent()
{
    AddLayer(true);
}

void KTLayersListView::OnNewTextLayer()
{
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    KestUndoStack* stack = History();
    if (!layers || !document || !stack)
        return;
    QModelIndex target = layers->index(0, 0);
    // Unlike AddLayer, this takes the last entry of the selection rather than the topmost row, and
    // ignores the current index. Without a selection the text layer goes to row 0.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        target = selected.last();
    const int row = target.isValid() ? target.row() : 0;
    GuardedLayerOperation(__FILE__, __LINE__, [&] {
        auto* data = new LayerCreateCommandData(selectionModel(), LayerCreateCommandData::TextLayer, -1);
        data->SetLayerId(uint(row + 1));
        data->SetBlendMode(0);
        data->SetOpacity(1.0);
        data->SetLayerName(ProposeName(QObject::tr("New text layer "), false));
        PushLayerCommand(stack, std::make_unique<LayerCreateCommand>(document, true), data, tr("New text layer"));
    });
    selectionModel()->clearSelection();
    selectionModel()->setCurrentIndex(layers->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Current);
}

// ---------------------------------------------------------------------------
// Delete

void KTLayersListView::PushRemoval(LayerRemoveCommandData* data)
{
    KTDocumentInterface* document = Document();
    // The kinds are reported before the push, while the data is still in hand; afterwards it
    // belongs to the command.
    for (int i = 0; i < data->GetLayerCount(); ++i) {
        LayerDataItem item;
        if (data->GetLayerInfo(item, i))
            VLApplication::SendStatisticsEvent(QStringLiteral("layer_delete_layer"), 0,
                                               {{QStringLiteral("type"), LayerKindLabel(int(item.kind))}});
    }
    PushLayerCommand(History(), std::make_unique<LayerRemoveCommand>(document, true), data, tr("Delete layer"));
}

void KTLayersListView::OnDeleteLayer()
{
    // The action is looked up by its translated text. If it exists and is disabled, the deletion
    // is refused here too, whichever way this method was called.
    QAction* entry = m_rowActions.value(tr("Delete layer"));
    if (entry && !entry->isEnabled())
        return;
    KTWaitCursor cursor;
    cursor.Set();
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    if (!layers || !document || !History())
        return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    int anchor = -1;
    GuardedLayerOperation(__FILE__, __LINE__, [&] {
        auto data = std::make_unique<LayerRemoveCommandData>(selectionModel());
        // With nothing selected, the current row is deleted. If there is none either, the return
        // leaves anchor at -1 and the method ends right after the guarded block.
        if (selected.isEmpty()) {
            if (!currentIndex().isValid())
                return;
            anchor = currentIndex().row();
            data->AddLayerInfo(uint(anchor + 1), document);
        } else {
            QList<uint> taken;
            for (const QModelIndex& index : selected) {
                const uint l = uint(index.row() + 1);
                // A group takes its members along: a group at index 3 with two layers removes 3, 4
                // and 5.
                const uint last = document->IsGroup(l) ? l + document->GetGroupLayerCount(l) : l;
                for (uint i = l; i <= last; ++i) {
                    // A member selected together with its group would otherwise be recorded twice.
                    if (taken.contains(i))
                        continue;
                    taken << i;
                    data->AddLayerInfo(i, document);
                }
                anchor = index.row();
            }
        }
        PushRemoval(data.release());
    });
    // Still -1 when no row was collected, so the selection must not be touched.
    if (anchor < 0)
        return;
    selectionModel()->clearSelection();
    // The layer count includes index 0, which has no row, so the remaining rows number one less.
    // Deleting the last of five rows gives anchor 4 and a count of 5; row 4 no longer exists, so
    // row 3 is selected. In other cases the layer that moved up into the anchor row is selected.
    const int row = int(document->GetLayerCount()) != anchor + 1 ? anchor : anchor - 1;
    const QModelIndex next = layers->index(row, 0);
    if (next.isValid())
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::Select | QItemSelectionModel::Current);
    else
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// ---------------------------------------------------------------------------
// Duplicate

void KTLayersListView::OnDuplicateLayer()
{
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    const QList<int> rows = SelectedRows();
    if (!layers || !document || rows.isEmpty() || !layers->index(rows.first(), 0).isValid())
        return;
    if (KestUndoStack* stack = History())
        stack->commit();
    VLApplication::FlushData();
    // Read before the dialog runs, because copies added by it can shift the layer indexes.
    const int kind = document->GetLayerType(uint(rows.first() + 1));
    KTDuplicateLayerDialog dialog(layers, selectionModel(), this);
    dialog.setWindowFlags(dialog.windowFlags() | Qt::Tool);
    dialog.activateWindow();
    dialog.Exec(true);
    // Only a dialog that ended with result 1 counts as a duplication in the statistics.
    if (dialog.Result() == 1)
        VLApplication::SendStatisticsEvent(QStringLiteral("layer_duplicate_layer"), 0,
                                           {{QStringLiteral("type"), LayerKindLabel(kind)}});
}

// Skips the dialog and the usage event, and checks for no selected row itself; the view is handed
// to Duplicate, which does the rest.
void KTLayersListView::OnDuplicateLayerSilent()
{
    if (!m_view)
        return;
    if (KestUndoStack* stack = History())
        stack->commit();
    VLApplication::FlushData();
    KTDuplicateLayerDialog::Duplicate(m_view);
}

// ---------------------------------------------------------------------------
// Merge

void KTLayersListView::Merge(const QList<uint>& indexes, bool flag, const char* event)
{
    // Shared by the four merge entries, which differ in the indexes they collect, the flag and the
    // event name. The list holds layer indexes, not rows.
    VLApplication::FlushData();
    KTWaitCursor cursor;
    cursor.Set();
    KTDocumentModel* layers = LayersModel();
    if (!layers || !History())
        return;
    GuardedLayerOperation(__FILE__, __LINE__, [&] {
        ChangeCommandHelper::MakeMergeCommand(indexes, selectionModel(), layers, History(), flag);
    });
    // Taken down explicitly once the merge has ended, rather than at the end of the method.
    cursor.Remove();
    VLApplication::SendStatisticsEvent(QLatin1String(event));
}

void KTLayersListView::OnFlattenImage()
{
    KTDocumentInterface* document = Document();
    if (!document)
        return;
    QList<uint> indexes;
    // Starts at 1 because index 0 is not a row of the list; a count of 4 gives layers 1, 2 and 3.
    for (uint i = 1; i < document->GetLayerCount(); ++i)
        indexes << i;
    Merge(indexes, false, "layer_flatten_image");
}

void KTLayersListView::OnMergeDown()
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (!Document() || selected.isEmpty())
        return;
    // The layer below has the next higher index, so row 2 merges layers 3 and 4. With several rows
    // selected, the first entry of the selection decides.
    const uint l = uint(selected.first().row() + 1);
    Merge({l, l + 1}, false, "layer_merge_down");
}

void KTLayersListView::OnMergeLayers()
{
    KTDocumentInterface* document = Document();
    if (!document || !selectionModel())
        return;
    QList<uint> indexes;
    bool invisible = false;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        const uint l = uint(index.row() + 1);
        indexes << l;
        // A layer counts as invisible when it is hidden itself or when a group around it is
        // hidden.
        invisible = invisible || !document->IsLayerVisible(l) || !document->IsGroupChainVisible(l);
    }
    // The question appears only if a selected layer is invisible. No is the default, and any
    // answer other than Yes cancels the merge.
    if (invisible
        && KTMessageBox::Question(this, tr("Warning"), tr("Remove invisible layers"),
                                  KTMessageBox::Yes | KTMessageBox::No, KTMessageBox::No)
            != KTMessageBox::Yes)
        return;
    // The one merge entry that passes true for the flag.
    Merge(indexes, true, "layer_merge_layers");
}

void KTLayersListView::OnMergeVisible()
{
    KTDocumentInterface* document = Document();
    if (!document)
        return;
    auto shown = [document](uint i) { return document->IsLayerVisible(i) && document->IsGroupChainVisible(i); };
    QList<uint> indexes;
    const uint count = document->GetLayerCount();
    for (uint b = 1; b < count; ++b) {
        if (!shown(b))
            continue;
        // A group is merged only if it has at least one visible layer that is not itself a group.
        // A group at index 2 whose layers 3 and 4 are both hidden is left out.
        if (document->IsGroup(b)) {
            const uint n = document->GetGroupLayerCount(b);
            bool member = false;
            // Stops at the first visible member; the test against count keeps the scan inside the
            // document.
            for (uint m = b + 1; m <= b + n && m < count && !member; ++m)
                member = !document->IsGroup(m) && shown(m);
            if (!member)
                continue;
        }
        indexes << b;
    }
    Merge(indexes, false, "layer_merge_visible");
}

// ---------------------------------------------------------------------------
// Masks

bool KTLayersListView::CheckMaskMemory() const
{
    KTDocumentInterface* document = Document();
    const QList<int> rows = SelectedRows();
    // Returning true here means there is nothing to measure, not that a mask can be made:
    // OnCreateMask checks the same conditions again and stops without the memory message.
    if (!document || rows.isEmpty() || !model()->index(rows.first(), 0).isValid())
        return true;
    const uint l = uint(rows.first() + 1);
    quint64 pixels = 0;
    switch (document->GetLayerType(l)) {
    case kOpRaster:
    case kOpText: {
        const QRect rect = document->GetLayerRect(l);
        // Each side is widened before multiplying, because 70000 by 70000 no longer fits in 32
        // bits. Negative sizes are raised to 0 first, since they would turn into huge unsigned
        // values.
        pixels = quint64(qMax(0, rect.width())) * quint64(qMax(0, rect.height()));
        break;
    }
    case kOpGroup:
        // A group is measured by the whole canvas, as its mask is made from there.
        pixels = quint64(qMax(0, document->GetWidth())) * quint64(qMax(0, document->GetHeight()));
        break;
    default:
        // Adjustment and fill layers are not measured.
        return true;
    }
    KTDocumentManager* manager = KTDocumentManager::Instance();
    // Four units are asked for per pixel, so 1000 by 1000 pixels need 4,000,000. An empty area or
    // a missing manager passes the check.
    if (pixels == 0 || !manager || manager->CheckAvailableMemory(pixels * 4))
        return true;
    KTMessageBox::Critical(nullptr, tr("Warning"), tr("Not enough memory to continue. Please close some files."),
                           KTMessageBox::Close, KTMessageBox::Close);
    return false;
}

void KTLayersListView::OnCreateMask(int type)
{
    // A negative type leaves the choice to the document: an existing selection becomes the mask,
    // otherwise the whole layer is revealed.
    if (type < 0) {
        KTDocumentInterface* document = Document();
        type = document && document->HasSelection() ? LayerMaskCreateCommandData::FromSelection
                                                    : LayerMaskCreateCommandData::RevealAll;
    }
    // Done before the wait cursor is set, so the memory message does not appear under it.
    if (!CheckMaskMemory())
        return;
    KTWaitCursor cursor;
    cursor.Set();
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    const QList<int> rows = SelectedRows();
    if (!layers || !document || !History() || rows.isEmpty() || !layers->index(rows.first(), 0).isValid())
        return;
    // Depends on the order of the enum, with RevealAll lowest and FromInvertedSelection highest. A
    // new mask type has to be placed inside that range.
    if (type < LayerMaskCreateCommandData::RevealAll || type > LayerMaskCreateCommandData::FromInvertedSelection)
        return;
    const uint l = uint(rows.first() + 1);
    const auto mask = LayerMaskCreateCommandData::MaskType(type);
    // Reveal all and from source show the layer outside the mask; so does
    // hiding the selection.
    const bool flag = type == LayerMaskCreateCommandData::RevealAll || type == LayerMaskCreateCommandData::FromSource
                      || type == LayerMaskCreateCommandData::FromInvertedSelection;
    // Also relies on the enum order: FromSelection and what follows it take their pixels from the
    // selection rather than from the layer.
    const bool fromSelection = type >= LayerMaskCreateCommandData::FromSelection;
    const int kind = document->GetLayerType(l);
    GuardedLayerOperation(__FILE__, __LINE__, [&] {
        std::unique_ptr<LayerMaskCreateCommandData> data;
        // Adjustment and fill layers get an empty size here instead of a source image. With a
        // selection type they take the next branch like the other kinds.
        if (!fromSelection && (kind == kOpAdjustment || kind == kOpFill)) {
            data = std::make_unique<LayerMaskCreateCommandData>(mask, QSize(), flag);
        } else if (fromSelection) {
            data = std::make_unique<LayerMaskCreateCommandData>(mask, document->GetSelectionMask(), flag);
        } else {
            // A group's mask is made from the canvas.
            const uint source = kind == kOpGroup ? 0u : l;
            // The read lock covers just the access to the image and ends with this block, before
            // the command is pushed.
            KTDocumentLayerLockerForRead lock(document, source);
            // A null image is replaced by an empty one, so the command data still gets a valid
            // object.
            const VLImageRGBA32* image = document->GetLayerImageForRead(source);
            data = std::make_unique<LayerMaskCreateCommandData>(mask, image ? *image : VLImageRGBA32(), flag);
        }
        data->SetLayerId(l);
        // A mask made from the selection sits where the selection is; the others start at the
        // layer's top left corner.
        data->SetMaskOffset(fromSelection ? document->GetSelectionMaskOffset() : document->GetLayerRect(l).topLeft());
        PushLayerCommand(History(), std::make_unique<LayerMaskCreateCommand>(document, true, layers), data.release(),
             tr("Create mask"));
        VLApplication::SendStatisticsEvent(QStringLiteral("layer_mask_create"));
    });
}

void KTLayersListView::OnCreateRevealMask()
{
    OnCreateMask(LayerMaskCreateCommandData::RevealAll);
}

void KTLayersListView::OnCreateHideMask()
{
    OnCreateMask(LayerMaskCreateCommandData::HideAll);
}

void KTLayersListView::OnMakeMaskFromTransparency()
{
    OnCreateMask(LayerMaskCreateCommandData::FromTransparency);
}

void KTLayersListView::OnMakeMaskFromSource()
{
    OnCreateMask(LayerMaskCreateCommandData::FromSource);
}

void KTLayersListView::OnCreateRevealSelectionMask()
{
    OnCreateMask(LayerMaskCreateCommandData::FromSelection);
}

void KTLayersListView::OnCreateHideSelectionMask()
{
    OnCreateMask(LayerMaskCreateCommandData::FromInvertedSelection);
}

void KTLayersListView::OnRemoveMask()
{
    KTWaitCursor cursor;
    cursor.Set();
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    const QList<int> rows = SelectedRows();
    if (!layers || !document || !History() || rows.isEmpty() || !layers->index(rows.first(), 0).isValid())
        return;
    const int row = rows.first();
    const uint l = uint(row + 1);
    GuardedLayerOperation(__FILE__, __LINE__, [&] {
        // Image, offset, enabled state and mask type are read before the push, because they can no
        // longer be taken from the document once the mask is gone.
        auto data = std::make_unique<LayerMaskRemoveCommandData>();
        VLImageRGBA32 copy;
        document->CopyLayerMask(l, copy);
        bool maskType = true;
        document->GetMaskType(l, maskType);
        data->SetMaskImage(copy);
        data->SetLayerId(l);
        data->SetMaskOffset(layers->GetMaskOffset(row));
        data->SetMaskState(layers->GetMaskEnabled(row));
        data->SetMaskType(maskType);
        PushLayerCommand(History(), std::make_unique<LayerMaskRemoveCommand>(document, true), data.release(),
                         tr("Remove mask"));
        VLApplication::SendStatisticsEvent(QStringLiteral("layer_mask_remove"));
    });
}

// Takes a layer index, not a row, so callers add 1. The command holds its own arguments and is
// pushed directly, without a data object.
void KTLayersListView::SetLayerMaskEnabled(bool enable, uint index)
{
    KTDocumentInterface* document = Document();
    if (!document || !History())
        return;
    GuardedLayerOperation(__FILE__, __LINE__, [&] {
        auto command = std::make_unique<LayerMaskEnable>(document, index, enable);
        command->setText(enable ? tr("Enable mask") : tr("Disable mask"));
        History()->push(command.release());
    });
    VLApplication::SendStatisticsEvent(enable ? QStringLiteral("layer_mask_enable")
                                              : QStringLiteral("layer_mask_hide"));
}

// The mask entries act on the row the one-row check read their state from:
// the one selected row. The history selects rows again without moving the
// current index, so after a new adjustment layer with its mask the current
// row may still be the layer below, which has no mask.
int KTLayersListView::MaskEntryRow() const
{
    const QList<int> rows = SelectedRows();
    if (rows.size() == 1)
        return rows.first();
    // With no row or several rows selected, the current row stands in. The -1 for no row at all is
    // what the callers test for.
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void KTLayersListView::OnLayerMaskEnable()
{
    if (const int row = MaskEntryRow(); row >= 0)
        SetLayerMaskEnabled(true, uint(row + 1));
}

void KTLayersListView::OnLayerMaskDisable()
{
    if (const int row = MaskEntryRow(); row >= 0)
        SetLayerMaskEnabled(false, uint(row + 1));
}

// Emits the same signal as a Control click on the mask thumbnail.
void KTLayersListView::OnCreateSelectionFromMask()
{
    if (const int row = MaskEntryRow(); row >= 0)
        emit MakeSelectionFromLayerMask(uint(row + 1));
}

// Turns a layer's mask or its transparency into the document's selection as one undo step. The
// held modifiers are read while this runs, so a Control and Shift click adds to the existing
// selection.
void KTLayersListView::MakeSelectionFrom(uint index, bool fromMask)
{
    KTDocumentInterface* document = Document();
    if (!m_view || !document || !History())
        return;
    GuardedLayerOperation(__FILE__, __LINE__, [&] {
        KTSelectionMaskHelper helper(document);
        QRect rect;
        VLImageRGBA32 image =
            fromMask ? helper.MakeSelectionFromMaskData(index, rect) : helper.MakeSelectionMaskFromAlpha(index, rect);
        // An empty result is not an error: with a selection present, an empty image and rectangle
        // are still pushed under the chosen operation. Without one there is nothing to change, so
        // no undo step is made.
        if (image.Width() == 0 || image.Height() == 0) {
            if (!document->HasSelection())
                return;
            image = VLImageRGBA32();
            rect = QRect();
        }
        const SelectionCommandData::LogicalOp op = SelectionOpFromModifiers(QApplication::keyboardModifiers());
        auto data = std::make_unique<MWSelectionCommandData>();
        const bool hadSelection = document->HasSelection();
        // Tells the command whether there was a selection to go back to; the old mask and its
        // position are stored only if there was.
        data->SetNoUndoSelection(!hadSelection);
        if (hadSelection)
            data->SetUndoSel(document->GetSelectionGeometry().topLeft(), document->GetSelectionMask());
        data->SetRedoSel(rect.topLeft(), image, op);
        PushLayerCommand(History(), std::make_unique<MWSelectionCommand>(document, true), data.release(),
             fromMask ? tr("Select from mask") : tr("Select from transparency"));
        if (fromMask)
            VLApplication::SendStatisticsEvent(QStringLiteral("layer_mask_create_selection"));
    });
}

void KTLayersListView::OnMakeSelectionFromLayerMask(uint index)
{
    MakeSelectionFrom(index, true);
}

void KTLayersListView::OnMakeSelectionFromLayerTransparency(uint index)
{
    MakeSelectionFrom(index, false);
}

// ---------------------------------------------------------------------------
// Clipping masks

void KTLayersListView::ChangeClipping(uint index, bool create)
{
    KTWaitCursor cursor;
    cursor.Set();
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    if (!layers || !document || !History())
        return;
    // Index 0 means the selected rows, while any other value names a single layer. That works
    // because 0 is not the index of a row.
    QList<uint> list;
    if (index != 0) {
        // The lowest layer has nothing beneath it to clip to. With a count of 5, index 4 is
        // refused and 3 is accepted.
        if (index + 1 >= document->GetLayerCount())
            return;
        list << index;
    } else {
        for (const QModelIndex& selected : selectionModel()->selectedIndexes())
            list << uint(selected.row() + 1);
        if (list.isEmpty())
            return;
    }
    GuardedLayerOperation(__FILE__, __LINE__, [&] {
        if (create)
            PushLayerCommand(History(), std::make_unique<ClippingMaskCreateCommand>(document, true, layers),
                 new ClippingMaskCreateCommandData(list), tr("Create clipping mask"));
        else
            PushLayerCommand(History(), std::make_unique<ClippingMaskRemoveCommand>(document, true),
                 new ClippingMaskRemoveCommandData(list), tr("Release clipping mask"));
    });
}

void KTLayersListView::OnCreateClippingMask(uint index)
{
    ChangeClipping(index, true);
}

void KTLayersListView::OnReleaseClippingMask(uint index)
{
    ChangeClipping(index, false);
}

// ---------------------------------------------------------------------------
// Reactions to the document's mask and clipping signals

void KTLayersListView::MaskRefresh()
{
    // Emits nothing for three or more rows, while OnClippingMaskEnabled sends Selected2Above for
    // those as well.
    const int n = SelectedRows().size();
    if (n == 1)
        emit SelectedOne();
    else if (n == 2)
        emit Selected2Above();
}

void KTLayersListView::OnClippingMaskEnabled()
{
    const int n = SelectedRows().size();
    if (n == 1)
        emit SelectedOne();
    else if (n >= 2)
        emit Selected2Above();
}

// The layer becomes the target only if it is the single selected row; a change to another layer
// must not move the user's choice between layer and mask.
void KTLayersListView::OnClippingMaskCreated(uint index)
{
    OnClippingMaskEnabled();
    const QList<int> rows = SelectedRows();
    if (rows.size() == 1 && index == uint(rows.first() + 1) && LayersModel())
        LayersModel()->SetLayerSelected(rows.first(), true);
}

void KTLayersListView::OnClippingMaskReleased(uint index)
{
    OnClippingMaskCreated(index);
}

// A new mask on the single selected layer becomes the target in place of the layer's pixels, the
// same state a press on the mask thumbnail sets.
void KTLayersListView::OnMaskCreated(uint index, bool)
{
    MaskRefresh();
    const QList<int> rows = SelectedRows();
    if (rows.size() == 1 && index == uint(rows.first() + 1) && LayersModel()) {
        LayersModel()->SetMaskSelected(rows.first(), true);
        LayersModel()->SetLayerSelected(rows.first(), false);
    }
}

void KTLayersListView::OnMaskDeleted(uint index)
{
    MaskRefresh();
    const QList<int> rows = SelectedRows();
    KTDocumentInterface* document = Document();
    if (rows.size() != 1 || !document)
        return;
    // Hides the mask view only if it shows the mask of this very layer. The view keeps a UID, so
    // the index is translated before comparing.
    if (m_view && m_view->IsMaskVisible() && m_view->GetVisibleMaskLayer() == document->GetLayerUID(index))
        m_view->HideMask();
    // With the mask gone, the target goes back to the layer itself.
    if (index == uint(rows.first() + 1) && LayersModel())
        LayersModel()->SetLayerSelected(rows.first(), true);
}

void KTLayersListView::OnMaskEnabled(uint, bool)
{
    MaskRefresh();
}

// ---------------------------------------------------------------------------
// Groups, colour labels, conversion, loading

void KTLayersListView::OnCreateGroupFromLayers(uint index, bool silent)
{
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    if (!layers || !document || !History())
        return;
    QList<int> rows;
    // A nonzero index is used as a row here, so 4 means the layer with index 5; 0 stands for the
    // selected rows.
    if (index != 0)
        rows << int(index);
    else
        rows = SelectedRows();
    // The first entry becomes the anchor further down, so the topmost row has to come first.
    std::sort(rows.begin(), rows.end());

    VLGroupDialog::GroupData chosen;
    chosen.name = ProposeName(tr("Group %1"), true);
    chosen.mode = int(kOpPassThrough);
    chosen.color = VLGroupDialog::NoColor;
    chosen.opacity = 1.0;
    if (!silent) {
        VLGroupDialog dialog(chosen.name, chosen.mode, chosen.color, 100.0, nullptr);
        // The document stays locked while the dialog is open. The unlock comes before the answer
        // is tested, so cancelling releases it as well.
        document->Lock();
        const int answer = dialog.Exec(true);
        document->Unlock();
        if (answer != 1)
            return;
        chosen = dialog.GetData();
    }
    KTWaitCursor cursor;
    cursor.Set();

    // Must run before the anchor and the sets below are taken, since it can change the list of
    // rows.
    ExpandGroupRows(rows);
    const int anchor = rows.isEmpty() ? 0 : rows.first();
    const QSet<int> listed(rows.begin(), rows.end());
    const QList<int> rowOrder = KTLayersListOrder::Gather(KTLayersListOrder::Sequence(layers->rowCount()), listed,
                                                          anchor, KTLayersListOrder::After);
    // Members are positions in the new order, not the old rows. If rows 1 and 3 are listed and the
    // gathered order is 0, 1, 3, 2, positions 1 and 2 hold listed rows and the members are layers
    // 2 and 3.
    QList<uint> members;
    for (int p = 0; p < rowOrder.size(); ++p)
        if (listed.contains(rowOrder.at(p)))
            members << uint(p + 1);
    std::sort(members.begin(), members.end());
    // The same rows as layer indexes, for a second gathering over the document's layer count. The
    // anchor is shifted by one for the same reason.
    QSet<int> listedIndexes;
    for (int row : rows)
        listedIndexes.insert(row + 1);
    QList<uint> order;
    for (int i : KTLayersListOrder::Gather(KTLayersListOrder::Sequence(int(document->GetLayerCount())), listedIndexes,
                                           anchor + 1, KTLayersListOrder::After))
        order << uint(i);

    // Clipping masks that would straddle the group's edge are released.
    QList<uint> release;
    for (int row : rows) {
        const uint e = uint(row + 1);
        QList<uint> masks = document->GetClippingMasks(e);
        if (masks.isEmpty())
            continue;
        std::sort(masks.begin(), masks.end());
        // The base is the layer directly below the lowest of its masks: masks 3 and 4 have base 5.
        const uint base = masks.last() + 1;
        // If the base joins the group, its masks left outside are released; if a mask joins
        // without its base, that mask is released. Grouping only layer 5 releases 3 and 4, and
        // grouping only layer 3 releases 3.
        if (e == base) {
            for (uint m : masks)
                if (!listedIndexes.contains(int(m)) && !release.contains(m))
                    release << m;
        } else if (!listedIndexes.contains(int(base)) && !release.contains(e)) {
            release << e;
        }
    }

    QColor color = VLGroupDialog::GetGroupColor(chosen.color).second;
    // Without a chosen colour, the new group takes the colour of the group that already encloses
    // its first member, if there is one.
    if (!members.isEmpty() && color == QColor(Qt::transparent)) {
        const uint enclosing = document->GetLayerGroup(members.first());
        if (enclosing > 0)
            color = document->GetLayerColor(enclosing);
    }
    GuardedLayerOperation(__FILE__, __LINE__, [&] {
        // Both commands are built before beginMacro, so an exception while building them leaves no
        // macro open.
        auto releaseCommand = std::make_unique<ClippingMaskRemoveCommand>(document, true);
        releaseCommand->SetCommandData(new ClippingMaskRemoveCommandData(release));
        auto group = std::make_unique<GroupFromLayersCreateCommand>(layers, this);
        group->SetCommandData(new GroupFromLayersCreateCommandData(chosen.name, chosen.mode, color, chosen.opacity,
                                                                  members, order, 1));
        KestUndoStack* stack = History();
        // The macro makes both steps one entry in the history. The release goes first, so that no
        // clipping relation crosses the edge when the group is made.
        stack->beginMacro(tr("Create group from layers"), QStringLiteral("default"));
        stack->push(releaseCommand.release());
        stack->push(group.release());
        stack->endMacro();
    });
    OnClippingMaskEnabled();
}

void KTLayersListView::OnCreateGroupFromLayersSilent()
{
    OnCreateGroupFromLayers(0, true);
}

void KTLayersListView::OnUngroup(uint index)
{
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    if (!layers || !document || !History())
        return;
    uint g = 0;
    if (index != 0) {
        // A nonzero index is a row, as in OnCreateGroupFromLayers, so 3 names the group at index
        // 4. With 0, exactly one selected row is required.
        g = index + 1;
    } else {
        const QList<int> rows = SelectedRows();
        if (rows.size() != 1)
            return;
        g = uint(rows.first() + 1);
    }
    QList<uint> release;
    // The layer just above the group may be clipped to it, and would lose its base when the group
    // goes: for a group at 4, layer 3 is released. The test for 2 keeps index 0 out.
    if (g >= 2 && document->IsClippingMask(g - 1))
        release << g - 1;
    GuardedLayerOperation(__FILE__, __LINE__, [&] {
        auto releaseCommand = std::make_unique<ClippingMaskRemoveCommand>(document, true);
        releaseCommand->SetCommandData(new ClippingMaskRemoveCommandData(release));
        auto ungroup = std::make_unique<UngroupCommand>(layers, this);
        ungroup->SetCommandData(new UngroupCommandData(document, {int(g)}));
        KestUndoStack* stack = History();
        // Release and ungroup form one undo step, in the same order as when grouping.
        stack->beginMacro(tr("Ungroup"), QStringLiteral("default"));
        stack->push(releaseCommand.release());
        stack->push(ungroup.release());
        stack->endMacro();
    });
    OnClippingMaskEnabled();
}

void KTLayersListView::OnCollapseGroup(int row)
{
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    if (!layers || !document)
        return;
    const uint group = uint(row + 1);
    // Kept so that the document is marked as changed only when the collapse state really differs
    // afterwards.
    const bool collapsed = document->IsGroupCollapsed(group);
    document->SetGroupCollapsed(group, !layers->IsGroupCollapseChecked(row));
    // No undo step; the file keeps the collapse.
    if (document->IsGroupCollapsed(group) != collapsed)
        document->MarkDirectChange();
}

void KTLayersListView::OnSetLayerColor(QAction* action)
{
    KTDocumentModel* layers = LayersModel();
    KTDocumentInterface* document = Document();
    if (!layers || !document || !History() || !action)
        return;
    QList<int> list;
    for (int row : SelectedRows())
        list << row + 1;
    if (list.isEmpty())
        return;
    // The list grows while it is walked and its size is read anew each round, so nested groups
    // appended here are expanded too. The contains test keeps duplicates out: a group at 2 with
    // two layers adds 3 and 4 once.
    for (int i = 0; i < list.size(); ++i) {
        const uint l = uint(list.at(i));
        if (!document->IsGroup(l))
            continue;
        const uint n = document->GetGroupLayerCount(l);
        for (uint m = l + 1; m <= l + n; ++m)
            if (!list.contains(int(m)))
                list << int(m);
    }
    std::sort(list.begin(), list.end());
    const QVariant value = action->data();
    // An action without a colour passes an invalid QColor on to the command, not some default
    // colour.
    const QColor color = value.canConvert<QColor>() ? value.value<QColor>() : QColor();
    GuardedLayerOperation(__FILE__, __LINE__, [&] {
        PushLayerCommand(History(), std::make_unique<ColorCommand>(layers), new ColorCommandData(list, color),
                         tr("Set color"));
    });
}

void KTLayersListView::OnConvertTextToImage()
{
    KTDocumentModel* layers = LayersModel();
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty() || !layers || !layers->index(rows.first(), 0).isValid() || !History())
        return;
    {
        // The block ends the wait cursor's life before the usage event is sent.
        KTWaitCursor cursor;
        cursor.Set();
        ChangeCommandHelper::MakeRasterLayerFromTextLayer(History(), layers, selectionModel(), uint(rows.first() + 1),
                                                          tr("Convert text layer"));
    }
    VLApplication::SendStatisticsEvent(QStringLiteral("layer_rasterize_text"));
}

// Works for exactly one selected raster layer; text, groups, adjustments and fills are ignored
// without a message.
void KTLayersListView::OnLoadImageToLayer()
{
    KTDocumentInterface* document = Document();
    const QList<int> rows = SelectedRows();
    if (document && rows.size() == 1 && document->GetLayerType(uint(rows.first() + 1)) == kOpRaster)
        emit LoadImageToLayer(uint(rows.first() + 1));
}

// The layer's kind does not matter here, only that it has a mask to load into.
void KTLayersListView::OnLoadImageToMask()
{
    KTDocumentInterface* document = Document();
    const QList<int> rows = SelectedRows();
    if (document && rows.size() == 1 && document->HasLayerMask(uint(rows.first() + 1)))
        emit LoadImageToMask(uint(rows.first() + 1));
}

// While the flag is set, mousePressEvent and mouseDoubleClickEvent ignore their events, so no
// click can toggle, select or edit a layer.
void KTLayersListView::OnBlockChange(bool blocked)
{
    if (blocked)
        setCursor(Qt::ForbiddenCursor);
    else
        unsetCursor();
    m_bBlocked = blocked;
}
