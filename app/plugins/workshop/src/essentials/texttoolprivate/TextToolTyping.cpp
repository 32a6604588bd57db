// Typing in the text tool (TextToolPrivate): the overlays of the caret and
// the selection, the text buffer and its undo steps, the keys, and the event
// filter that routes them.

#include "TextTool_p.h"

#include "KTDocumentInterface.h"
#include "PathStrokeItem.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// Typed and pasted text as the buffer takes it: line breaks as "\n" (a
// "\r\n" pair as one), tabs kept, other control characters and halves of
// surrogate pairs that stand alone dropped, so no caret can land inside a
// character.
QString CleanTypedText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                clean.append(c);
                clean.append(text.at(++i));
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        if (c == QLatin1Char('\r')) {
            clean.append(QLatin1Char('\n'));
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || c.category() != QChar::Other_Control)
            clean.append(c);
    }
    return clean;
}

int CountBreaks(const QString& text, int before)
{
    return text.leftRef(std::max(0, std::min(before, text.size()))).count(QLatin1Char('\n'));
}

int MoveInDocument(const QString& text, int position, QTextCursor::MoveOperation operation)
{
    QTextDocument document;
    document.setPlainText(text);
    QTextCursor cursor(&document);
    cursor.setPosition(std::max(0, std::min(position, text.size())));
    cursor.movePosition(operation);
    return cursor.position();
}

// A line of a QTextDocument is a block here: the text has no layout width,
// so start and end of a line are those of its paragraph.
int LineEdge(const QString& text, int position, bool end)
{
    QTextDocument document;
    document.setPlainText(text);
    QTextCursor cursor(&document);
    cursor.setPosition(std::max(0, std::min(position, text.size())));
    cursor.movePosition(end ? QTextCursor::EndOfBlock : QTextCursor::StartOfBlock);
    return cursor.position();
}

bool IsOpenPopupOrDialog()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (qobject_cast<QDialog*>(window))
            return true;
        for (QWidget* parent = window->parentWidget(); parent; parent = parent->parentWidget()) {
            if (qobject_cast<QComboBox*>(parent) || parent->inherits("VLSpinBoxWithSlider"))
                return parent->isVisible();
        }
    }
    return false;
}

} // namespace

// ---- the overlays, caret and selection -------------------------------------------------------

QString TextToolPrivate::WrappedText()
{
    // The engine lays the wrapped text out on request only.
    return m_helper.MakeWrappedText(m_text);
}

QPoint TextToolPrivate::Origin() const
{
    return m_textOrigin.topLeft().toPoint();
}

QPainterPath TextToolPrivate::ToScene(const QPainterPath& path) const
{
    return QTransform::fromScale(1.0 / m_pixelRatio, 1.0 / m_pixelRatio).map(path);
}

void TextToolPrivate::AddOverlay(const QPainterPath& path, int type)
{
    QGraphicsScene* scene = GetScene();
    if (!scene)
        return;
    auto* item = new PathStrokeItem(ToScene(path));
    item->useInverseColor(true);
    item->setType(type);
    m_overlayItems.append(item);
    scene->addItem(item);
}

void TextToolPrivate::UpdateCaret(int wrappedPosition)
{
    m_wrappedCaret = wrappedPosition;
    ClearOverlays();
    QRect area = m_area.normalized();
    if (!area.isEmpty() || m_resizedHandle >= 0)
        DrawTextFrame(false, false);
    if (!GetScene())
        return;
    const int before = m_overlayItems.size();
    AddOverlay(m_helper.GetVerticalLine(Origin(), m_wrappedCaret, 10), 1);
    if (m_overlayItems.size() > before) {
        QGraphicsItem* caret = m_overlayItems.last();
        auto* blink = static_cast<PathStrokeItem*>(caret);
        m_blink = connect(m_caretTimer, &QTimer::timeout, this,
                          [blink] { blink->setOpacity(blink->opacity() > 0 ? 0 : 1); });
    }
    AddOverlay(m_helper.GetCenteringMark(Origin()), 2);
    AddOverlay(m_helper.GetUnderLine(Origin()), 1);
}

void TextToolPrivate::ClearOverlays()
{
    // The blink ends with the caret item.
    disconnect(m_blink);
    for (QGraphicsItem* item : qAsConst(m_overlayItems)) {
        if (item->scene())
            item->scene()->removeItem(item);
        delete item;
    }
    m_overlayItems.clear();
    ClearFrameHandles();
    if (m_noSelection) {
        m_selectionStart = m_selectionEnd = m_caret;
        m_wrappedSelectionStart = m_wrappedSelectionEnd = m_wrappedCaret;
        m_helper.SetStartEndPositions(m_caret, m_caret);
    }
}

void TextToolPrivate::ResetSelection()
{
    m_selectionStart = m_selectionEnd = m_caret;
    m_wrappedSelectionStart = m_wrappedSelectionEnd = m_wrappedCaret;
    m_helper.SetStartEndPositions(m_caret, m_caret);
}

void TextToolPrivate::DrawSelection(int start, int end, int wrappedStart, int wrappedEnd)
{
    if (!GetScene())
        return;
    const QPainterPath path = m_helper.GetSelectionRect(Origin(), wrappedStart, wrappedEnd);
    m_selectionStart = start;
    m_selectionEnd = end;
    m_wrappedSelectionStart = wrappedStart;
    m_wrappedSelectionEnd = wrappedEnd;
    m_helper.SetStartEndPositions(std::min(start, end), std::max(start, end));
    AddOverlay(path, 2);
}

bool TextToolPrivate::HasSelectedText() const
{
    return m_selectionStart != m_selectionEnd;
}

void TextToolPrivate::RemoveSelectedText()
{
    const int from = std::max(0, std::min(std::min(m_selectionStart, m_selectionEnd), m_text.size()));
    const int to = std::max(0, std::min(std::max(m_selectionStart, m_selectionEnd), m_text.size()));
    m_text.remove(from, to - from);
    m_caret = from;
    m_selectionStart = m_selectionEnd = m_caret;
    m_wrappedSelectionStart = m_wrappedSelectionEnd = m_wrappedCaret;
    m_helper.SetStartEndPositions(m_caret, m_caret);
}

void TextToolPrivate::WriteBuffer()
{
    const int layer = GetCurrentLayerIndex();
    if (IsTextLayer(layer))
        GetDocument()->SetLayerText(uint(layer), m_text);
    RenderTextLayer();
}

void TextToolPrivate::RecordStep(const QString& before, int caretBefore)
{
    if (m_editStack)
        m_editStack->push(new TextCommand(&m_text, before, m_text, &m_caret, caretBefore, m_caret));
}

bool TextToolPrivate::InsertTypedText(const QString& typed)
{
    const QString text = CleanTypedText(typed);
    if (text.isEmpty() && !HasSelectedText())
        return true;
    const QString before = m_text;
    const int caretBefore = m_caret;
    if (HasSelectedText())
        RemoveSelectedText();
    if (m_caret < 0 || m_caret > m_text.size()) {
        m_text.append(text);
        m_caret = m_text.size();
    } else {
        m_text.insert(m_caret, text);
        m_caret += text.size();
    }
    m_noSelection = true;
    WriteBuffer();
    UpdateParagraphSettings(GetCurrentLayerIndex(), true);
    RecordStep(before, caretBefore);
    return true;
}

bool TextToolPrivate::DeleteBackward(int count)
{
    const QString before = m_text;
    const int caretBefore = m_caret;
    const int q = std::min(m_caret, m_text.size());
    if (q >= count && count > 0) {
        m_caret = q - count;
        m_text.remove(m_caret, count);
    }
    WriteBuffer();
    RecordStep(before, caretBefore);
    return true;
}

bool TextToolPrivate::DeleteForward(int count)
{
    const QString before = m_text;
    const int caretBefore = m_caret;
    if (m_caret >= 0 && m_caret <= m_text.size() && count > 0)
        m_text.remove(m_caret, count);
    WriteBuffer();
    RecordStep(before, caretBefore);
    return true;
}

void TextToolPrivate::DeleteSelectionOr(bool forward, bool word)
{
    if (HasSelectedText()) {
        const int length = std::abs(m_selectionEnd - m_selectionStart);
        m_caret = m_selectionStart;
        if (m_selectionStart < m_selectionEnd)
            DeleteForward(length);
        else
            DeleteBackward(length);
    } else if (word) {
        const int edge = MoveInDocument(m_text, m_caret, forward ? QTextCursor::WordRight : QTextCursor::WordLeft);
        if (forward)
            DeleteForward(std::max(0, edge - m_caret));
        else
            DeleteBackward(std::max(0, m_caret - edge));
    } else {
        // A surrogate pair goes as one character.
        int count = 1;
        if (forward && m_caret + 1 < m_text.size() && m_text.at(m_caret).isHighSurrogate())
            count = 2;
        if (!forward && m_caret >= 2 && m_text.at(m_caret - 1).isLowSurrogate())
            count = 2;
        forward ? DeleteForward(count) : DeleteBackward(count);
    }
    m_noSelection = true;
    m_wrappedCaret = std::max(0, m_helper.GetPositionWithWrap(m_caret));
    ResetSelection();
    UpdateCaret(m_wrappedCaret);
}

void TextToolPrivate::Paste()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    const QString before = m_text;
    const int caretBefore = m_caret;
    if (HasSelectedText()) {
        RemoveSelectedText();
        ResetSelection();
    }
    const QString text = CleanTypedText(clipboard->text(QClipboard::Clipboard));
    if (m_caret < 0 || m_caret > m_text.size()) {
        m_text.append(text);
        m_caret = m_text.size();
    } else {
        m_text.insert(m_caret, text);
        m_caret += text.size();
    }
    m_noSelection = true;
    WriteBuffer();
    RecordStep(before, caretBefore);
}

void TextToolPrivate::ExtendSelection(int caretBefore, int wrappedBefore)
{
    if (m_selectionStart != 0 || m_selectionEnd != 0)
        DrawSelection(m_selectionStart, m_caret, m_wrappedSelectionStart, m_wrappedCaret);
    else
        DrawSelection(caretBefore, m_caret, wrappedBefore, m_wrappedCaret);
    m_noSelection = false;
}

void TextToolPrivate::MoveCaretByWord(bool forward)
{
    m_caret = MoveInDocument(m_text, m_caret, forward ? QTextCursor::WordRight : QTextCursor::WordLeft);
    m_wrappedCaret = std::max(0, m_helper.GetPositionWithWrap(m_caret));
}

void TextToolPrivate::MoveCaretByChar(bool forward)
{
    const QString wrapped = WrappedText();
    int step = 1;
    if (forward && m_caret + 1 < m_text.size() && m_text.at(m_caret).isHighSurrogate())
        step = 2;
    if (!forward && m_caret >= 2 && m_text.at(m_caret - 1).isLowSurrogate())
        step = 2;
    m_caret += forward ? step : -step;
    m_wrappedCaret += forward ? step : -step;
    m_caret = std::max(0, std::min(m_caret, m_text.size()));
    m_wrappedCaret = std::max(0, std::min(m_wrappedCaret, wrapped.size()));
    // A soft wrap exists only in the wrapped text: crossing it moves the
    // drawn caret alone.
    const int k = std::abs(m_wrappedCaret - m_caret);
    const int w = CountBreaks(wrapped, m_wrappedCaret) - CountBreaks(m_text, m_caret);
    if (!forward && w < k)
        m_caret += 1;
    if (forward && k < w)
        m_caret -= 1;
    m_caret = std::max(0, std::min(m_caret, m_text.size()));
}

void TextToolPrivate::MoveCaretByLine(bool down)
{
    const QString wrapped = WrappedText();
    const int l = LineEdge(wrapped, m_wrappedCaret, false);
    const int column = m_wrappedCaret - l;
    QTextDocument document;
    document.setPlainText(wrapped);
    QTextCursor cursor(&document);
    cursor.setPosition(std::max(0, std::min(l, wrapped.size())));
    cursor.movePosition(down ? QTextCursor::NextBlock : QTextCursor::PreviousBlock);
    cursor.movePosition(QTextCursor::StartOfBlock);
    const int o = cursor.position();
    cursor.movePosition(QTextCursor::EndOfBlock);
    const int r = cursor.position();
    m_wrappedCaret = o + std::min(r - o, column);
    m_caret = std::max(0, std::min(m_helper.GetPositionWithoutWrap(m_wrappedCaret, wrapped), m_text.size()));
}

void TextToolPrivate::KeyPressEvent(int key)
{
    if (!m_editing)
        return;
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return;
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const int caretBefore = m_caret;
    const int wrappedBefore = m_wrappedCaret;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        MoveCaretByLine(key == Qt::Key_Down);
        UpdateCaret(m_wrappedCaret);
        if (shift)
            ExtendSelection(caretBefore, wrappedBefore);
        else
            m_noSelection = true;
        return;
    }
    const bool forward = key == Qt::Key_Right;
    if (forward ? m_caret >= m_text.size() : m_caret <= 0) {
        if (!shift) {
            m_noSelection = true;
            UpdateCaret(m_wrappedCaret);
        }
        return;
    }
    if (ctrl) {
        MoveCaretByWord(forward);
        UpdateCaret(m_wrappedCaret);
        if (shift)
            ExtendSelection(caretBefore, wrappedBefore);
        return;
    }
    MoveCaretByChar(forward);
    if (shift) {
        UpdateCaret(m_wrappedCaret);
        ExtendSelection(caretBefore, wrappedBefore);
    } else {
        m_noSelection = true;
        UpdateCaret(m_wrappedCaret);
    }
}

void TextToolPrivate::SelectWordAt(const QPoint& point)
{
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer) || !GetLayerHitRect(uint(layer)).contains(point))
        return;
    const int hit = m_helper.FindSelectedChar(Origin(), point);
    if (hit < 0)
        return;
    const int e = std::max(0, std::min(m_helper.GetPositionWithoutWrap(hit, WrappedText()), m_text.size()));
    m_selectionStart = MoveInDocument(m_text, e, QTextCursor::StartOfWord);
    m_selectionEnd = MoveInDocument(m_text, e, QTextCursor::EndOfWord);
    m_caret = e;
    m_wrappedCaret = m_helper.GetPositionWithWrap(e);
    m_wrappedSelectionStart = m_helper.GetPositionWithWrap(m_selectionStart);
    m_wrappedSelectionEnd = m_helper.GetPositionWithWrap(m_selectionEnd);
    m_noSelection = false;
    const int start = m_selectionStart, end = m_selectionEnd;
    const int wstart = m_wrappedSelectionStart, wend = m_wrappedSelectionEnd;
    m_caret = end;
    UpdateCaret(wend);
    DrawSelection(start, end, wstart, wend);
}

void TextToolPrivate::SelectLineAt(const QPoint& point)
{
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer) || !GetLayerHitRect(uint(layer)).contains(point))
        return;
    const int hit = m_helper.FindSelectedChar(Origin(), point);
    if (hit < 0)
        return;
    const QString wrapped = WrappedText();
    const int wstart = LineEdge(wrapped, hit, false);
    const int wend = LineEdge(wrapped, hit, true);
    const int start = m_helper.GetPositionWithoutWrap(wstart, wrapped);
    const int end = m_helper.GetPositionWithoutWrap(wend, wrapped);
    m_noSelection = false;
    m_caret = std::max(0, std::min(end, m_text.size()));
    UpdateCaret(wend);
    DrawSelection(start, end, wstart, wend);
}

// ---- the event filter ---------------------------------------------------------------------

bool TextToolPrivate::HandleKeyPress(QKeyEvent* event)
{
    // The keys their override claimed come first: where Alt+Backspace is an
    // undo, it undoes and deletes nothing.
    if (ApplyEditKey(event))
        return true;
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (modifiers == Qt::ControlModifier)
            OnCommit();
        else
            InsertTypedText(QStringLiteral("\n"));
        return true;
    }
    if (key == Qt::Key_Escape) {
        OnCancel();
        return true;
    }
    if (key == Qt::Key_Backspace) {
        DeleteSelectionOr(false, modifiers & Qt::ControlModifier);
        return true;
    }
    if (key == Qt::Key_End || key == Qt::Key_Home) {
        const int caretBefore = m_caret;
        const int wrappedBefore = m_wrappedCaret;
        if (key == Qt::Key_End && m_caret <= m_text.size())
            m_caret = LineEdge(m_text, m_caret, true);
        if (key == Qt::Key_Home && m_caret >= 0)
            m_caret = LineEdge(m_text, m_caret, false);
        m_wrappedCaret = std::max(0, m_helper.GetPositionWithWrap(m_caret));
        UpdateCaret(m_wrappedCaret);
        if (modifiers == Qt::ShiftModifier) {
            ExtendSelection(caretBefore, wrappedBefore);
        } else {
            m_noSelection = true;
            ResetSelection();
        }
        return true;
    }
    if (key >= 32 && key <= 0xFFFFFF && modifiers != Qt::ControlModifier)
        InsertTypedText(event->text());
    return true;
}

bool TextToolPrivate::HandleShortcutOverride(QKeyEvent* event)
{
    // The override only claims the key, so that no shortcut of the
    // application answers it; the key press that follows does the work.
    // The line of commands sends overrides of its own to ask whether the
    // canvas takes a key, before it hands the press on or keeps it: work
    // done here would be done twice (a second cut puts the emptied
    // selection on the clipboard).
    if (EditKeyOf(event) == EditKey::None)
        return false;
    event->accept();
    return true;
}

TextToolPrivate::EditKey TextToolPrivate::EditKeyOf(const QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll))
        return EditKey::SelectAll;
    if (event->matches(QKeySequence::Copy))
        return EditKey::Copy;
    if (event->matches(QKeySequence::Cut))
        return EditKey::Cut;
    if (event->matches(QKeySequence::Paste))
        return EditKey::Paste;
    if (event->matches(QKeySequence::Undo))
        return EditKey::Undo;
    if (event->matches(QKeySequence::Redo))
        return EditKey::Redo;
    if (event->key() == Qt::Key_Delete)
        return EditKey::Delete;
    return EditKey::None;
}

bool TextToolPrivate::ApplyEditKey(const QKeyEvent* event)
{
    const EditKey key = EditKeyOf(event);
    switch (key) {
    case EditKey::None:
        return false;
    case EditKey::SelectAll: {
        const QString wrapped = WrappedText();
        m_caret = m_text.size();
        UpdateCaret(wrapped.size());
        DrawSelection(0, m_text.size(), 0, wrapped.size());
        return true;
    }
    case EditKey::Copy:
    case EditKey::Cut: {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return true;
        const int from = std::max(0, std::min(m_selectionStart, m_selectionEnd));
        clipboard->setText(m_text.mid(from, std::abs(m_selectionEnd - m_selectionStart)), QClipboard::Clipboard);
        if (key == EditKey::Cut && HasSelectedText())
            DeleteSelectionOr(true, false);
        return true;
    }
    case EditKey::Paste:
        Paste();
        return true;
    case EditKey::Undo:
    case EditKey::Redo: {
        const bool undo = key == EditKey::Undo;
        if (m_editStack && (undo ? m_editStack->canUndo() : m_editStack->canRedo()))
            undo ? m_editStack->undo() : m_editStack->redo();
        m_noSelection = true;
        WriteBuffer();
        ResetSelection();
        UpdateCaret(std::max(0, m_helper.GetPositionWithWrap(m_caret)));
        return true;
    }
    case EditKey::Delete:
        DeleteSelectionOr(true, event->modifiers() & Qt::ControlModifier);
        return true;
    }
    return false;
}

bool TextToolPrivate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != GetScene())
        return KTViewToolBase::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: {
        if (!m_editing)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool closing = key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (closing && IsOpenPopupOrDialog())
            return false;
        if (event->type() == QEvent::KeyPress)
            return HandleKeyPress(key);
        return HandleShortcutOverride(key);
    }
    case QEvent::InputMethod: {
        if (!m_editing)
            return false;
        auto* input = static_cast<QInputMethodEvent*>(event);
        if (!input->commitString().isEmpty())
            InsertTypedText(input->commitString());
        return true;
    }
    case QEvent::GraphicsSceneMousePress: {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            HandleMousePress((mouse->scenePos() * m_pixelRatio).toPoint(), mouse->modifiers() == Qt::ShiftModifier);
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease: {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_buttonDown)
            HandleMouseRelease();
        return true;
    }
    case QEvent::GraphicsSceneMouseMove: {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        const QPoint point = (mouse->scenePos() * m_pixelRatio).toPoint();
        UpdateHover(point);
        if (!m_buttonDown)
            UpdateHandleHover(mouse->scenePos());
        else if (mouse->buttons() & Qt::LeftButton)
            HandleMouseMove(point);
        return KTViewToolBase::eventFilter(watched, event);
    }
    case QEvent::GraphicsSceneMouseDoubleClick: {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (m_editing && (mouse->buttons() & Qt::LeftButton)) {
            SelectWordAt((mouse->scenePos() * m_pixelRatio).toPoint());
            m_tripleClickTimer->start(500);
        }
        return KTViewToolBase::eventFilter(watched, event);
    }
    default:
        return KTViewToolBase::eventFilter(watched, event);
    }
}
