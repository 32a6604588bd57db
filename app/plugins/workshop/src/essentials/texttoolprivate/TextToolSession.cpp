// The life of a text edit (TextToolPrivate): starting it on a new or an
// existing text layer, committing and cancelling it, and recording the
// changes made while no edit is open.

#include "TextTool_p.h"

#include "ChangeCommandHelper.h"
#include "IDocumentView.h"
#include "KTDocumentInterface.h"
#include "KestUndoStack.h"
#include "NewTextLayerCommand.h"
#include "NewTextLayerData.h"
#include "TextLayerChangeCommand.h"
#include "TextLayerChangeCommandData.h"
#include "TextToolSupport.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLTextDeformation.h"
#include "VLTextToolbar.h"

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <memory>

// ---- starting, committing and cancelling ----------------------------------------------------

void TextToolPrivate::SelectOnlyRow(int row)
{
    // Rows count from 0 while layer indexes count from 1, so callers pass the index minus one. A
    // negative row is ignored, which covers the case of no layer being left to select.
    VLDocumentView* view = GetDocumentView() ? GetDocumentView()->GetView() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection || row < 0)
        return;
    // The tool's own selection handler is cut off while the selection is rebuilt, so it does not
    // react to the cleared state in between. The result of disconnect tells whether it was
    // connected at all, and only then is it connected again.
    const bool wasConnected = disconnect(selection, &QItemSelectionModel::selectionChanged, this,
                                   &TextToolPrivate::OnSelectionChanged);
    selection->clearSelection();
    // One call both selects the row and makes it current. Selecting alone would leave the current
    // index on the former layer.
    selection->setCurrentIndex(selection->model()->index(row, 0),
                               QItemSelectionModel::Select | QItemSelectionModel::Current | QItemSelectionModel::Rows);
    if (wasConnected)
        m_viewLinks << connect(selection, &QItemSelectionModel::selectionChanged, this,
                               &TextToolPrivate::OnSelectionChanged);
}

void TextToolPrivate::RestoreLayerSelection()
{
    VLDocumentView* view = GetDocumentView() ? GetDocumentView()->GetView() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection)
        return;
    const bool wasConnected = disconnect(selection, &QItemSelectionModel::selectionChanged, this,
                                         &TextToolPrivate::OnSelectionChanged);
    selection->clearSelection();
    // The saved values are layer indexes counted from 1, so index 3 selects row 2. The rows are
    // added one by one to the cleared selection, and the current index is not set here.
    for (unsigned index : m_selectionBeforeEdit)
        selection->select(selection->model()->index(int(index) - 1, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (wasConnected)
        m_viewLinks << connect(selection, &QItemSelectionModel::selectionChanged, this,
                               &TextToolPrivate::OnSelectionChanged);
}

// Opens an edit on the current text layer if the point hits it, and otherwise on a newly inserted
// layer. Both branches must leave m_helper, m_area, m_text, m_caret and m_textOrigin ready,
// because the common end places the caret from them.
void TextToolPrivate::StartEditing(const QPoint& point, bool forceNew)
{
    KTDocumentInterface* document = GetDocument();
    if (!document)
        return;
    // The selection is saved before a new layer can alter it. RestoreLayerSelection uses it when
    // that layer is dropped, and the command for a new layer receives it on commit.
    m_selectionBeforeEdit.clear();
    for (int index : GetSelectedLayerIndexes())
        m_selectionBeforeEdit << unsigned(index);
    // The history is committed before the edit touches the document, so that steps still pending
    // do not mix with those of the edit.
    if (KestUndoStack* stack = GetHistory())
        stack->commit();

    const int current = GetCurrentLayerIndex();
    // By default a new layer goes to index 1, outside any group. With layer 4 current, a hit text
    // layer is edited in place at 4, a group layer puts the new layer at 5 inside group 4, and
    // another layer puts it at 4 in that layer's own group. forceNew skips all this and keeps the
    // default.
    uint index = 1;
    uint group = 0;
    m_editsExisting = 0;
    if (current > 0 && !forceNew) {
        group = document->GetLayerGroup(uint(current));
        const int kind = document->GetLayerType(uint(current));
        if (kind == KTDocumentInterface::TextLayer && GetLayerHitRect(uint(current)).contains(point)) {
            m_editsExisting = 1;
            index = uint(current);
        } else if (kind == KTDocumentInterface::GroupLayer) {
            group = uint(current);
            index = uint(current) + 1;
        } else {
            index = uint(current);
        }
    }
    m_editedDocument = document;
    m_editedLayer = int(index);

    if (!m_editsExisting) {
        // A frame can be dragged in any direction, so the smaller coordinate is taken on each
        // axis. A drag from (80, 60) to (20, 90) places the text at (20, 60). Without a frame the
        // clicked point is used.
        QPoint position = point;
        if (!m_area.isEmpty() && (!m_dragStart.isNull() || !m_dragEnd.isNull()))
            position = QPoint(std::min(m_dragStart.x(), m_dragEnd.x()), std::min(m_dragStart.y(), m_dragEnd.y()));
        m_text.clear();
        m_caret = 0;
        CreateTextLayer(index, TextToolText("Text Layer"), GetToolbarFont(), QBrush(m_toolbar->GetColor()), position,
                        VLTextDeformation(), m_toolbar->GetLineSpacing(), m_toolbar->GetHorizontalStretch(),
                        m_toolbar->GetVerticalStretch(), m_toolbar->IsAntialiasing(), 0, m_area);
        document->SetLayerGroup(index, group, false);
        document->UpdateClippingMasks({index});
        // The new layer has to become the current one: rendering, committing and cancelling find
        // the layer through GetCurrentLayerIndex, not through m_editedLayer.
        SelectOnlyRow(int(index) - 1);
        // The layer is moved to its place by its transformation. With QTransform the left factor
        // acts first, so an existing transformation is applied before the shift and does not scale
        // or rotate the shift itself.
        const QTransform present = document->GetTextTransformation(index).toTransform();
        const QTransform move = QTransform::fromTranslate(position.x(), position.y());
        document->SetTextTransformation(index, QMatrix4x4(present.isIdentity() ? move : present * move));
        m_area.moveTopLeft(QPoint(0, 0));
        // CreateTextLayer may have refitted the frame to the font, so the stored one is read back
        // and the edit works with the same size as the document.
        if (!m_area.isEmpty())
            m_area = document->GetTextArea(index);
        // The helper set up in CreateTextLayer predates the group and the transformation, so a
        // fresh one is made from the layer's present state.
        m_helper = KTImageHelper();
        m_helper.InitHelper(document, index);
        m_helper.SetRenderMode(document->GetTextRenderMode(index));
        m_textOrigin = QRectF(position, QSizeF(0, 0));
        // The bar is disconnected so that showing the new layer's warp is not taken for a change
        // by the user.
        DisconnectToolbar();
        m_toolbar->SetDeformation(GetLayerDeformation(int(index)));
        ConnectToolbar();
        m_toolbar->SetWarpEnabled(true);
        m_toolbar->SetTextSettingsMenuEnabled(true);
    } else {
        // This object owns the snapshot and replaces it at the start of the next edit of an
        // existing layer. RestoreLayer writes these values back on cancel and OnCommit copies them
        // into the undo data, so a property added here belongs in both of those as well.
        delete m_snapshot;
        m_snapshot = new TextLayerChangeCommandData;
        m_snapshot->SetLayerID(index);
        m_snapshot->SetUndoBend(document->GetDeformationBend(index));
        m_snapshot->SetUndoBrush(document->GetLayerTextBrush(index));
        m_snapshot->SetUndoFont(document->GetLayerFont(index));
        m_snapshot->SetUndoHDistortion(document->GetDeformationHDistortion(index));
        m_snapshot->SetUndoOrientation(document->GetDeformationOrientation(index));
        m_snapshot->SetUndoPosition(document->GetTextPosition(index));
        m_snapshot->SetUndoRenderMode(document->GetTextRenderMode(index));
        m_snapshot->SetUndoStyle(document->GetDeformationStyle(index));
        m_snapshot->SetUndoText(document->GetLayerText(index));
        m_snapshot->SetUndoTransformation(document->GetTextTransformation(index));
        m_snapshot->SetUndoVDistortion(document->GetDeformationVDistortion(index));
        m_snapshot->SetUndoLineSpacing(document->GetLineSpacing(index));
        m_snapshot->SetUndoHorizontalStretch(document->GetHorizontalStretch(index));
        m_snapshot->SetUndoVerticalStretch(document->GetVerticalStretch(index));
        m_snapshot->SetUndoParagraphParams(document->GetParagraphParams(index));
        m_snapshot->SetUndoTextArea(document->GetTextArea(index));
        m_text = m_snapshot->GetUndoText();
        m_textOrigin = QRectF(document->GetLayerRect(index).topLeft(), QSizeF(0, 0));
        m_area = m_snapshot->GetUndoTextArea();
        // Only the size of the frame matters to the edit, so its corner is set to (0, 0), as it is
        // for a new layer.
        m_area.moveTopLeft(QPoint(0, 0));
        m_helper = KTImageHelper();
        m_helper.InitHelper(document, index);
        m_helper.SetRenderMode(m_snapshot->GetUndoRenderMode());
        QRectF first, second;
        m_helper.CreatePathWithDeformation(first, second);
        m_caret = 0;
        // No frame is being dragged when an existing text is opened, so leftover drag points are
        // dropped.
        m_dragStart = m_dragEnd = QPoint();
    }
    // The steps of typing are kept apart from the document's history. Clearing them here means
    // that undo within this edit cannot reach back before its start. The pointer is only borrowed:
    // EndEditing sets it to null without deleting it.
    m_editStack = document->GetTextLayout(index);
    if (m_editStack)
        m_editStack->clear();
    // The edit counts as open only once its state is complete, and before the signal goes out, so
    // slots called directly by EditEnter already see it as open.
    m_editing = 1;
    emit EditEnter();
    UpdateCaret(0);
}

// Inserts the layer first, since the setters after it address the layer by its index, then fills
// it and draws it once. It makes no history entry: OnCommit does that if the text is kept.
void TextToolPrivate::CreateTextLayer(uint index, const QString& name, const QFont& font, const QBrush& brush,
                                      const QPoint& position, const VLTextDeformation& warp, int lineSpacing,
                                      int horizontalStretch, int verticalStretch, bool antialias, int blendMode,
                                      const QRect& area)
{
    KTDocumentInterface* document = GetDocument();
    if (!document)
        return;
    document->InsertTextLayer(name, index);
    document->SetLayerBlendMode(index, blendMode);
    document->SetLayerOpacity(index, 1.0);
    document->SetTextPosition(index, position);
    document->SetLayerFont(index, font);
    document->SetLayerTextBrush(index, brush);
    document->SetTextTransformation(index, warp.GetMatrix());
    document->SetDeformationHDistortion(index, warp.GetHorizontalDistortion());
    document->SetDeformationVDistortion(index, warp.GetVerticalDistortion());
    document->SetTextRenderMode(index, antialias ? 2 : 1);
    document->SetDeformationOrientation(index, warp.GetOrientation() != 0);
    document->SetDeformationStyle(index, warp.GetStyle());
    document->SetDeformationBend(index, warp.GetBend());
    document->SetLineSpacing(index, lineSpacing);
    document->SetHorizontalStretch(index, horizontalStretch);
    document->SetVerticalStretch(index, verticalStretch);
    // An empty area is stored as it is and means text without a frame. Any other is fitted to the
    // font first and stored with its corner at (0, 0).
    if (area.isEmpty()) {
        document->SetTextArea(index, area);
    } else {
        QRect fitted = FitAreaToFont(font, area);
        fitted.moveTopLeft(QPoint(0, 0));
        document->SetTextArea(index, fitted);
    }
    m_helper = KTImageHelper();
    m_helper.InitHelper(document, index);
    m_helper.SetRenderMode(document->GetTextRenderMode(index));
    QTransform applied;
    m_helper.drawImage(document, index, QTransform(), applied, false, false, false);
}

// Draws the current text layer again from the document's values, which is why the handlers write
// to the document before calling it. The helper is set up anew each time, since its former layout
// may no longer fit the text.
void TextToolPrivate::RenderTextLayer()
{
    const int layer = GetCurrentLayerIndex();
    KTDocumentInterface* document = GetDocument();
    if (!IsTextLayer(layer))
        return;
    m_helper.InitHelper(document, uint(layer));
    m_helper.SetRenderMode(document->GetTextRenderMode(uint(layer)));
    QTransform applied;
    m_helper.drawImage(document, uint(layer), QTransform(), applied, false, false, false);
    if (m_editing) {
        // The wrapping may have changed, so the caret's position is translated into the new
        // layout. A result of -1 means there is no such position, and the caret is then left where
        // it was.
        const int wrapped = m_helper.GetPositionWithWrap(m_caret);
        if (wrapped != -1)
            UpdateCaret(wrapped);
    }
}

// Needs the snapshot that StartEditing takes when it opens an existing layer. OnCancel calls it
// only with m_editsExisting set, which goes with that snapshot.
void TextToolPrivate::RestoreLayer(uint index)
{
    KTDocumentInterface* document = GetDocument();
    if (!document)
        return;
    const TextLayerChangeCommandData& s = *m_snapshot;
    document->SetDeformationBend(index, s.GetUndoBend());
    document->SetLayerTextBrush(index, s.GetUndoBrush());
    document->SetLayerFont(index, s.GetUndoFont());
    document->SetDeformationHDistortion(index, s.GetUndoHDistortion());
    document->SetDeformationOrientation(index, s.GetUndoOrientation());
    document->SetTextPosition(index, s.GetUndoPosition());
    document->SetTextRenderMode(index, s.GetUndoRenderMode());
    document->SetDeformationStyle(index, s.GetUndoStyle());
    document->SetLayerText(index, s.GetUndoText());
    document->SetTextTransformation(index, s.GetUndoTransformation());
    document->SetDeformationVDistortion(index, s.GetUndoVDistortion());
    document->SetLineSpacing(index, s.GetUndoLineSpacing());
    document->SetHorizontalStretch(index, s.GetUndoHorizontalStretch());
    document->SetVerticalStretch(index, s.GetUndoVerticalStretch());
    document->SetParagraphParams(index, s.GetUndoParagraphParams());
    document->SetTextArea(index, s.GetUndoTextArea());
    // A local helper draws the restored layer once all values are back, so the edit's own m_helper
    // is not changed here.
    KTImageHelper helper;
    helper.InitHelper(document, index);
    helper.SetRenderMode(s.GetUndoRenderMode());
    QTransform applied;
    helper.drawImage(document, index, QTransform(), applied, false, false, false);
}

// The outcome depends on how the edit began and on what text is left. An existing layer yields a
// change step, or a removal step if its text is empty. A new layer yields a creation step, or
// vanishes if it holds nothing but white space. EndEditing follows even when no edit was open or a
// needed object was absent.
void TextToolPrivate::OnCommit()
{
    KTDocumentInterface* document = GetDocument();
    KestUndoStack* stack = GetHistory();
    const int layer = GetCurrentLayerIndex();
    VLDocumentView* view = GetDocumentView() ? GetDocumentView()->GetView() : nullptr;
    if (m_editing && document && stack && view && IsTextLayer(layer)) {
        const uint index = uint(layer);
        const QString text = document->GetLayerText(index);
        if (m_editsExisting) {
            if (!text.isEmpty()) {
                // The command takes over the data it is given, so it gets an object of its own
                // filled from the snapshot. Handing over m_snapshot itself would leave two owners.
                auto data = std::make_unique<TextLayerChangeCommandData>();
                data->SetLayerID(index);
                const TextLayerChangeCommandData& s = *m_snapshot;
                data->SetUndoBend(s.GetUndoBend());
                data->SetUndoBrush(s.GetUndoBrush());
                data->SetUndoFont(s.GetUndoFont());
                data->SetUndoHDistortion(s.GetUndoHDistortion());
                data->SetUndoOrientation(s.GetUndoOrientation());
                data->SetUndoPosition(s.GetUndoPosition());
                data->SetUndoRenderMode(s.GetUndoRenderMode());
                data->SetUndoStyle(s.GetUndoStyle());
                data->SetUndoText(s.GetUndoText());
                data->SetUndoTransformation(s.GetUndoTransformation());
                data->SetUndoVDistortion(s.GetUndoVDistortion());
                data->SetUndoLineSpacing(s.GetUndoLineSpacing());
                data->SetUndoHorizontalStretch(s.GetUndoHorizontalStretch());
                data->SetUndoVerticalStretch(s.GetUndoVerticalStretch());
                data->SetUndoParagraphParams(s.GetUndoParagraphParams());
                data->SetUndoTextArea(s.GetUndoTextArea());
                auto command = std::make_unique<TextLayerChangeCommand>(document);
                command->setText(TextToolText("Change text layer"));
                command->SetIcon(QLatin1String(kTextIconName));
                command->SetCommandData(data.release());
                // The unique pointer guards the command until this point, and release passes it to
                // the stack.
                stack->pushDelayed(command.release());
                stack->commit();
            } else {
                // The number of rows is one less than the layer count and must be read before the
                // removal, to tell whether the last row is the one that goes.
                const int rows = int(document->GetLayerCount()) - 1;
                ChangeCommandHelper::RemoveLayer(stack, document, view->GetLayerSelection(), index,
                                                 TextToolText("Remove text layer"), QLatin1String(kTextIconName));
                const int left = int(document->GetLayerCount()) - 1;
                // With 4 rows, removing layer 4 leaves 3 and selects row 2, the new last one.
                // Removing layer 2 selects row 1, where the following layer has moved up. If no
                // row is left the result is -1, which SelectOnlyRow ignores.
                SelectOnlyRow(int(index) >= rows ? left - 1 : int(index) - 1);
            }
        } else if (QRegularExpression(QStringLiteral("\\A\\s*\\z")).match(text).hasMatch()) {
            // An empty text or one of only spaces and line breaks ends here. No step for the layer
            // has reached the history yet, so it is simply deleted and the former selection
            // returns.
            document->DeleteLayer(index);
            RestoreLayerSelection();
        } else {
            // The layer is already in the document, so the step's data are read back from it and
            // include whatever was changed during the edit. The two pointers free the unfinished
            // objects if something throws before they are handed over.
            std::unique_ptr<NewTextLayerData> data;
            std::unique_ptr<NewTextLayerCommand> command;
            try {
                data = std::make_unique<NewTextLayerData>();
                data->SetMaskCreated(false);
                data->SetLocks(document->GetLayerLocks(index));
                data->SetLayerID(index);
                data->SetBlendMode(uint(document->GetLayerBlendMode(index)));
                data->SetOpacity(document->GetLayerOpacity(index));
                data->SetName(document->GetLayerName(index));
                data->SetFont(document->GetLayerFont(index));
                data->SetPosition(document->GetTextPosition(index));
                data->SetRenderMode(document->GetTextRenderMode(index));
                data->SetBrush(document->GetLayerTextBrush(index));
                data->SetStyle(document->GetDeformationStyle(index));
                data->SetHDistortion(document->GetDeformationHDistortion(index));
                data->SetVDistortion(document->GetDeformationVDistortion(index));
                data->SetBend(document->GetDeformationBend(index));
                data->SetOrientation(document->GetDeformationOrientation(index));
                data->SetTransformation(document->GetTextTransformation(index));
                data->SetLineSpacing(document->GetLineSpacing(index));
                data->SetHorizontalStretch(document->GetHorizontalStretch(index));
                data->SetVerticalStretch(document->GetVerticalStretch(index));
                data->SetParagraphParams(document->GetParagraphParams(index));
                data->SetTextArea(document->GetTextArea(index));
                command = std::make_unique<NewTextLayerCommand>(view->GetModel(), view->GetLayerSelection(), true);
                command->SetSelectionForTextLayer(m_selectionBeforeEdit);
                command->setText(TextToolText("New text layer"));
                command->SetIcon(QLatin1String(kTextIconName));
                command->SetCommandData(data.release());
            } catch (const std::exception& error) {
                VL_LOG(QStringLiteral("[%1:%2] Unexpected exception %3")
                           .arg(QLatin1String(kTextToolSource))
                           .arg(__LINE__)
                           .arg(QString::fromLocal8Bit(error.what())));
                // The exception is only logged here and passes on to the caller, so a half-filled
                // command never reaches the stack.
                throw;
            } catch (...) {
                VL_LOG(QStringLiteral("[%1:%2] Unexpected unknown exception").arg(QLatin1String(kTextToolSource)).arg(__LINE__));
                throw;
            }
            stack->pushDelayed(command.release());
            stack->commit();
        }
    }
    EndEditing();
}

// Undoes the edit without a history entry: an existing layer gets its snapshot back, a new one is
// deleted. While blending is busy the request is ignored and the edit stays open.
void TextToolPrivate::OnCancel()
{
    KTDocumentInterface* document = GetDocument();
    if (!document || IsBlendingBusy())
        return;
    const int layer = GetCurrentLayerIndex();
    if (m_editing && IsTextLayer(layer)) {
        if (m_editsExisting) {
            RestoreLayer(uint(layer));
        } else {
            document->DeleteLayer(uint(layer));
            RestoreLayerSelection();
        }
    }
    // Override cursors form a stack in Qt. This takes off one level, and only if there is one.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    EndEditing();
}

// Shared end of commit and cancel, which can also be reached with no edit open. The former state
// is noted first, so that EditLeave is sent only if an edit really ended.
void TextToolPrivate::EndEditing()
{
    const bool was = m_editing != 0;
    m_editing = 0;
    // The typing steps belong to this edit: the history row covers it, and
    // a later edit must not undo into it.
    if (m_editStack)
        m_editStack->clear();
    m_editStack = nullptr;
    // With m_editing already cleared, the bar again shows the paragraph settings of the whole text
    // instead of the selected lines. This is why the flag is reset before this call.
    UpdateParagraphSettings(GetCurrentLayerIndex(), false);
    ResetSelection();
    m_editedLayer = -1;
    m_editedDocument = nullptr;
    // The signal comes last, when the layer, document and typing stack of the edit have been let
    // go, so its slots find the tool idle.
    if (was)
        emit EditLeave();
}

// Puts the document, view and shortcuts into their editing state. OnEditLeave has to reverse each
// of these steps, so a block added here needs its release there, or it would outlast the edit.
void TextToolPrivate::OnEditEnter()
{
    LockDocument();
    DisableShortcuts();
    VLDocumentView* view = GetDocumentView() ? GetDocumentView()->GetView() : nullptr;
    if (view) {
        view->AllowPanning(false);
        view->BlockLayerOrderOperations(true);
        view->BlockPathOrderOperations(true);
        view->BlockStylizationView(true);
    }
    m_toolbar->SetCommitVisible(true);
    m_toolbar->SetCancelVisible(true);
    // The unique connection type keeps a repeated entry from connecting the slot twice to the same
    // document.
    if (KTDocumentInterface* document = GetDocument())
        connect(document, &KTDocumentInterface::WantToClose, this, &TextToolPrivate::OnWantToClose,
                Qt::UniqueConnection);
    if (view)
        connect(view, &VLDocumentView::ScaleChanged, this, &TextToolPrivate::OnScaleChanged, Qt::UniqueConnection);
    m_hover = true;
    UpdateCursor();
}

void TextToolPrivate::OnEditLeave()
{
    // The frame and its drag state belong to the finished edit. Left in place, a non-empty m_area
    // would be used as the frame of the next new layer.
    m_dragStart = m_dragEnd = QPoint();
    m_resizedHandle = -1;
    m_area = QRect();
    UnlockDocument();
    VLDocumentView* view = GetDocumentView() ? GetDocumentView()->GetView() : nullptr;
    if (view) {
        view->AllowPanning(true);
        view->BlockLayerOrderOperations(false);
        view->BlockPathOrderOperations(false);
        view->BlockStylizationView(false);
    }
    EnableShortcuts();
    m_toolbar->SetCommitVisible(false);
    m_toolbar->SetCancelVisible(false);
    if (KTDocumentInterface* document = GetDocument())
        disconnect(document, &KTDocumentInterface::WantToClose, this, &TextToolPrivate::OnWantToClose);
    if (view)
        disconnect(view, &VLDocumentView::ScaleChanged, this, &TextToolPrivate::OnScaleChanged);
    m_hover = false;
    ClearOverlays();
    UpdateCursor();
}

// ---- recording idle changes ------------------------------------------------------------------

void TextToolPrivate::RecordLayerChange()
{
    // Records a bar change made while no edit is open. Successive changes to one layer share a
    // single record: moving the size from 10 through 12 to 14 makes one step, as long as the
    // stack's index does not move in between.
    KTDocumentInterface* document = GetDocument();
    KestUndoStack* stack = GetHistory();
    const int layer = GetCurrentLayerIndex();
    if (m_editing || !document || !stack || !IsTextLayer(layer))
        return;
    // The last recorded layer is remembered per document. Turning to another layer fails this
    // test, so a new record is made and takes the place of the old entry.
    if (m_recordedLayer.contains(document) && m_recordedLayer.value(document) == layer)
        return;
    ChangeCommandHelper::MakeChangeTextLayerCommand(stack, document, uint(layer), TextToolText("Change text layer"),
                                                    QLatin1String(kTextIconName));
    // Tested only after the command is made. If making it moves the index of a stack that is
    // already watched, OnStackIndexChanged drops the entry and its connections, and they must then
    // be set up again here.
    if (!m_recordedLayer.contains(document)) {
        connect(document, &KTDocumentInterface::AboutToClose, this, &TextToolPrivate::OnDocumentAboutToClose,
                Qt::UniqueConnection);
        connect(stack, &KestUndoStack::indexChanged, this, &TextToolPrivate::OnStackIndexChanged, Qt::UniqueConnection);
    }
    m_recordedLayer.insert(document, layer);
    m_recordedStack.insert(document, stack);
}

// A moved index, as after an undo or a new step, ends the shared record: the entry is forgotten,
// and the next bar change makes a fresh one.
void TextToolPrivate::OnStackIndexChanged(int)
{
    // The slot is told only the index, so the stack is taken from sender(), which is valid only
    // while a signal is being delivered. Do not call this function directly.
    auto* stack = qobject_cast<KestUndoStack*>(sender());
    for (auto it = m_recordedStack.begin(); it != m_recordedStack.end(); ++it) {
        if (it.value() != stack)
            continue;
        KTDocumentInterface* document = it.key();
        disconnect(document, &KTDocumentInterface::AboutToClose, this, &TextToolPrivate::OnDocumentAboutToClose);
        disconnect(stack, &KestUndoStack::indexChanged, this, &TextToolPrivate::OnStackIndexChanged);
        m_recordedLayer.remove(document);
        // Erasing makes the iterator invalid, so the function returns at once instead of going on
        // with the loop.
        m_recordedStack.erase(it);
        return;
    }
}

void TextToolPrivate::OnDocumentAboutToClose(KTDocumentInterface* document)
{
    // The maps are keyed by the document's address. Both entries go before the document does, so
    // that neither a dangling pointer nor a later document at the same address can match them.
    m_recordedLayer.remove(document);
    m_recordedStack.remove(document);
}
