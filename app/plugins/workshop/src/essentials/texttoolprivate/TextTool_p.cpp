#include "TextTool_p.h"

#include "ChangeCommandHelper.h"
#include "ControlNode.h"
#include "IDocumentView.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KToolBoxButton.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "NewTextLayerCommand.h"
#include "NewTextLayerData.h"
#include "PathStrokeItem.h"
#include "TextLayerChangeCommand.h"
#include "TextLayerChangeCommandData.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLIconHelper.h"
#include "VLPixelRatioRound.h"
#include "VLStringHelper.h"
#include "VLTextDeformation.h"
#include "VLTextToolbar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace {

const char kTextToolSource[] = "src\\essentials\\texttoolprivate\\TextTool_p";
const char kTextIconName[] = "VLTextTool:icon";

QString TextToolText(const char* text)
{
    return QCoreApplication::translate("TextToolPrivate", text);
}

std::function<bool(KTDocumentInterface*)>& BlendingProbe()
{
    static std::function<bool(KTDocumentInterface*)> probe;
    return probe;
}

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

const Qt::CursorShape kHandleCursors[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                           Qt::SizeHorCursor,   Qt::SizeHorCursor, Qt::SizeBDiagCursor,
                                           Qt::SizeVerCursor,   Qt::SizeFDiagCursor};

} // namespace

// ---- Debouncer and TextCommand ------------------------------------------------------

Debouncer::Debouncer(std::function<void()> callback, int delay, QObject* parent)
    : QObject(parent), m_callback(std::move(callback)), m_delay(delay)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_callback(); });
}

void Debouncer::Trigger()
{
    m_timer.start(m_delay);
}

void Debouncer::Flush()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    m_callback();
}

TextCommand::TextCommand(QString* text, const QString& before, const QString& after, int* caret, int caretBefore,
                         int caretAfter)
    : m_text(text), m_before(before), m_after(after), m_caret(caret), m_caretBefore(caretBefore),
      m_caretAfter(caretAfter)
{
}

void TextCommand::undo()
{
    *m_text = m_before;
    *m_caret = m_caretBefore;
}

void TextCommand::redo()
{
    *m_text = m_after;
    *m_caret = m_caretAfter;
}

// ---- construction, settings, bar and button -------------------------------------------

TextToolPrivate::TextToolPrivate(QObject* parent)
    : KTViewToolBase(parent, 0), m_snapshot(new TextLayerChangeCommandData)
{
    m_pixelRatio = VLPixelRatioRound::GetPixelRatio();
    if (m_pixelRatio <= 0)
        m_pixelRatio = 1.0;
    m_caretTimer = new QTimer(this);
    m_caretTimer->setInterval(600);
    m_caretTimer->start();
    m_tripleClickTimer = new QTimer(this);
    m_tripleClickTimer->setSingleShot(true);
    connect(this, &TextToolPrivate::EditEnter, this, &TextToolPrivate::OnEditEnter);
    connect(this, &TextToolPrivate::EditLeave, this, &TextToolPrivate::OnEditLeave);
    connect(this, &TextToolPrivate::TextHoverEnter, this, &TextToolPrivate::OnTextHoverEnter);
    connect(this, &TextToolPrivate::TextHoverLeave, this, &TextToolPrivate::OnTextHoverLeave);
    connect(this, &KTViewToolBase::OnDocumentViewChanged, this, &TextToolPrivate::OnDocumentViewChangedSlot);
    m_keyHook = KestAppKeyHook::instance();
    connect(KestAppKeyHook::instance(), &KestAppKeyHook::KeyPressed, this, &TextToolPrivate::KeyPressEvent);
    m_debouncer = new Debouncer([this] { NormalizeTextArea(); }, 10, this);
}

TextToolPrivate::~TextToolPrivate()
{
    ClearOverlays();
    delete m_snapshot;
}

void TextToolPrivate::SetBlendingProbeForTesting(std::function<bool(KTDocumentInterface*)> probe)
{
    BlendingProbe() = std::move(probe);
}

bool TextToolPrivate::IsBlendingBusy() const
{
    KTDocumentInterface* document = GetDocument();
    if (!document)
        return false;
    if (BlendingProbe())
        return BlendingProbe()(document);
    return document->IsInBlending();
}

void TextToolPrivate::SaveSettings()
{
    if (!GetActivateAction() || !m_toolbar)
        return;
    VLApplication::SetUserValue(QStringLiteral("TextTool/Active"), GetActivateAction()->IsChecked());
    VLApplication::SetUserValue(QStringLiteral("TextTool/Font/Family"), m_toolbar->GetFontFamily());
    VLApplication::SetUserValue(QStringLiteral("TextTool/Font/Size"), m_toolbar->GetFontSize());
    VLApplication::SetUserValue(QStringLiteral("TextTool/Font/Style"), m_toolbar->GetFontStyle());
    VLApplication::SetUserValue(QStringLiteral("TextTool/Color"), m_toolbar->GetColor());
    VLApplication::SetUserValue(QStringLiteral("TextTool/Antialiasing"), m_toolbar->IsAntialiasing());
}

void TextToolPrivate::LoadSettings()
{
    VLActivateAction* action = GetActivateAction();
    if (!action || !m_toolbar)
        return;
    const QFont font;
    DisconnectToolbar();
    auto number = [](const QString& key, int def) {
        bool ok = false;
        const int value = VLApplication::GetUserValue(key, def).toInt(&ok);
        return ok ? value : def;
    };
    m_toolbar->SetFontFamily(VLApplication::GetUserValue(QStringLiteral("TextTool/Font/Family"), font.family()).toString());
    m_toolbar->SetFontSize(number(QStringLiteral("TextTool/Font/Size"), font.pointSize()));
    m_toolbar->SetFontStyle(number(QStringLiteral("TextTool/Font/Style"), 0));
    const QVariant colour = VLApplication::GetUserValue(QStringLiteral("TextTool/Color"), QColor(Qt::black));
    m_toolbar->SetColor(colour.canConvert<QColor>() ? colour.value<QColor>() : QColor(colour.toString()));
    m_toolbar->SetAntialiasing(VLApplication::GetUserValue(QStringLiteral("TextTool/Antialiasing"), true).toBool());
    ConnectToolbar();
    const bool active = VLApplication::GetUserValue(QStringLiteral("TextTool/Active"), false).toBool();
    action->SetChecked(active);
    if (m_toolBoxButton)
        m_toolBoxButton->setChecked(active);
    connect(action, &VLActivateAction::Toggled, this, [](bool checked) {
        if (checked)
            VLApplication::SendStatisticsEvent(QStringLiteral("tool_text"));
    });
}

void TextToolPrivate::OnMousePress(QGraphicsSceneMouseEvent*) {}
void TextToolPrivate::OnMouseRelease(QGraphicsSceneMouseEvent*) {}

QWidget* TextToolPrivate::GetToolBar() const
{
    return m_toolbar;
}

KToolBoxButton* TextToolPrivate::GetToolBoxButton() const
{
    return m_toolBoxButton;
}

int TextToolPrivate::GetToolBoxPosition() const
{
    return 14;
}

KToolBoxButton* TextToolPrivate::CreateToolBoxButton()
{
    m_toolBoxButton = new KToolBoxButton;
    m_toolBoxButton->setObjectName(QStringLiteral("Text tool"));
    connect(m_toolBoxButton, &KToolBoxButton::RMousePressed, this, &KTViewToolBase::ToolBoxButtonPressed);
    m_toolBoxButton->SetShortcut(QKeySequence(Qt::Key_T));
    // The button keeps its default action without owning it, and the tool
    // has no parent: the action is the button's child and goes with it.
    auto* action = new QAction(VLIconHelper::DisabledIcon(QStringLiteral("theme:tool-bar-text.png")),
                               TextToolText("Text tool"), m_toolBoxButton);
    action->setCheckable(true);
    action->setChecked(true);
    m_toolBoxButton->setDefaultAction(action);
    m_toolBoxButton->setCheckable(true);
    m_toolBoxButton->setChecked(false);
    KestCommand::SetIcon(QLatin1String(kTextIconName),
                         QImage(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:tool-bar-text_24.png"))));
    return m_toolBoxButton;
}

QWidget* TextToolPrivate::CreateToolBar()
{
    m_toolbar = new VLTextToolbar;
    connect(m_toolbar, &VLTextToolbar::Commit, this, &TextToolPrivate::OnCommit);
    connect(m_toolbar, &VLTextToolbar::Cancel, this, &TextToolPrivate::OnCancel);
    connect(m_toolbar, &VLTextToolbar::ReturnFocus, this, &TextToolPrivate::OnReturnFocus);
    m_toolbar->SetCommitVisible(false);
    m_toolbar->SetCancelVisible(false);
    m_toolbar->SetWarpEnabled(false);
    m_toolbar->SetTextSettingsMenuEnabled(false);
    ConnectToolbar();
    return m_toolbar;
}

QCursor TextToolPrivate::GetCursor() const
{
    if (m_hover)
        return QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:edit_text_cursor.png"))), 12, 12);
    if (m_editing)
        return QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:text_cursor_editing.png"))), 7,
                       12);
    return QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:text_cursor.png"))), 0, 0);
}

int TextToolPrivate::AskToLeave(const QString& leaveText)
{
    KTMessageBox box(KTMdiArea::MainWindow());
    box.setWindowTitle(TextToolText("Velmora"));
    box.SetText(TextToolText("You are about to leave text editing without applying it.\nHow do you want to proceed?"));
    box.AddButton(TextToolText("Apply changes"), KTMessageBox::Yes);
    box.AddButton(leaveText, KTMessageBox::No);
    box.AddButton(TextToolText("Return back"), KTMessageBox::Cancel);
    box.SetDefaultButton(KTMessageBox::Yes);
    box.SetIcon(KTMessageBox::QuestionIcon);
    return box.Exec();
}

bool TextToolPrivate::CanActivate(bool)
{
    if (!m_editing)
        return true;
    const int answer = AskToLeave(TextToolText("Leave without changes"));
    if (answer == KTMessageBox::Yes)
        OnCommit();
    else if (answer == KTMessageBox::No)
        OnCancel();
    // A cancel that could not run (the blending thread is busy) keeps the
    // edit: the tool stays.
    return !m_editing;
}

void TextToolPrivate::OnWantToClose(KTDocumentInterface*)
{
    if (!IsActive()) {
        VL_LOG(QStringLiteral("[%1:%2] %3").arg(QLatin1String(kTextToolSource)).arg(__LINE__).arg(QStringLiteral("Error to call slot.")));
        return;
    }
    if (!m_editing)
        return;
    const int answer = AskToLeave(TextToolText("Do not apply changes"));
    if (answer == KTMessageBox::Yes)
        OnCommit();
    else if (answer == KTMessageBox::No)
        OnCancel();
}

// ---- view, selection and layer changes --------------------------------------------------

bool TextToolPrivate::IsTextLayer(int index) const
{
    KTDocumentInterface* document = GetDocument();
    return document && index > 0 && uint(index) < document->GetLayerCount() &&
           document->GetLayerType(uint(index)) == KTDocumentInterface::TextLayer;
}

void TextToolPrivate::EnableLayerButtons()
{
    if (!m_toolbar)
        return;
    const bool text = IsTextLayer(GetCurrentLayerIndex());
    m_toolbar->SetWarpEnabled(text);
    m_toolbar->SetTextSettingsMenuEnabled(text);
}

void TextToolPrivate::OnDocumentViewChangedSlot(IDocumentView* previous, IDocumentView* current)
{
    for (const QMetaObject::Connection& link : m_viewLinks)
        disconnect(link);
    m_viewLinks.clear();
    Q_UNUSED(previous);
    if (!current)
        return;
    VLDocumentView* view = current->GetView();
    if (view && view->GetLayerSelection())
        m_viewLinks << connect(view->GetLayerSelection(), &QItemSelectionModel::selectionChanged, this,
                               &TextToolPrivate::OnSelectionChanged);
    if (!m_editing) {
        LoadToolbarFromLayer();
        EnableLayerButtons();
    }
    if (KTDocumentInterface* document = current->GetDocument()) {
        m_viewLinks << connect(document, &KTDocumentInterface::LayerFontChanged, this, &TextToolPrivate::OnTextLayerChanged);
        m_viewLinks << connect(document, &KTDocumentInterface::LayerBrushChanged, this, &TextToolPrivate::OnTextLayerChanged);
        m_viewLinks << connect(document, &KTDocumentInterface::LayerDataChanged, this, &TextToolPrivate::OnTextLayerChanged);
        m_viewLinks << connect(document, &KTDocumentInterface::LayerTextDeformationChanged, this,
                               &TextToolPrivate::OnTextLayerChanged);
    }
}

void TextToolPrivate::OnSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    if (m_editing)
        return;
    LoadToolbarFromLayer();
    EnableLayerButtons();
}

void TextToolPrivate::OnTextLayerChanged(uint layer)
{
    // The tool's own changes: the bar holds their values already, and a
    // reload in the middle would put the layer's old ones back.
    if (m_applyingBar)
        return;
    if (m_editing)
        UpdateParagraphSettings(int(layer), true);
    else
        LoadToolbarFromLayer();
}

void TextToolPrivate::OnTextHoverEnter()
{
    UpdateCursor();
}

void TextToolPrivate::OnTextHoverLeave()
{
    UpdateCursor();
}

void TextToolPrivate::OnReturnFocus()
{
    VLDocumentView* view = GetDocumentView() ? GetDocumentView()->GetView() : nullptr;
    if (!m_editing || !view)
        return;
    view->activateWindow();
    view->setFocus(Qt::OtherFocusReason);
}

// ---- mouse gestures -----------------------------------------------------------------

QRectF TextToolPrivate::GetLayerHitRect(uint index) const
{
    KTDocumentInterface* document = GetDocument();
    VLDocumentView* view = GetDocumentView() ? GetDocumentView()->GetView() : nullptr;
    if (!document)
        return QRectF();
    const double scale = view && view->GetScale() > 0 ? view->GetScale() : 1.0;
    const double margin = 5.0 / scale;
    return QRectF(document->GetLayerRect(index)).adjusted(-margin, -margin, margin, margin);
}

void TextToolPrivate::HandleMousePress(const QPoint& point, bool shift)
{
    m_buttonDown = true;
    m_dragStart = m_editing ? QPoint() : point;
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    KTDocumentInterface* document = GetDocument();
    if (!GetLayerHitRect(uint(layer)).contains(point))
        return;
    if (!m_editing) {
        m_area = document->GetTextArea(uint(layer));
        StartEditing(point, false);
    } else if (m_tripleClickTimer->isActive()) {
        SelectLineAt(point);
        UpdateParagraphSettings(layer, true);
        return;
    }
    const int hit = m_helper.FindSelectedChar(Origin(), point);
    if (hit >= 0) {
        const int buffer = m_helper.GetPositionWithoutWrap(hit, WrappedText());
        m_caret = std::max(0, std::min(buffer, m_text.size()));
        UpdateCaret(hit);
        if (shift) {
            int anchor = m_wrappedSelectionStart;
            if (hit < anchor)
                anchor = m_wrappedSelectionEnd;
            const QString wrapped = WrappedText();
            DrawSelection(m_helper.GetPositionWithoutWrap(anchor, wrapped), m_caret, anchor, hit);
        } else {
            m_anchor = m_caret;
            m_wrappedAnchor = hit;
            m_selectionStart = m_selectionEnd = m_caret;
            m_wrappedSelectionStart = m_wrappedSelectionEnd = hit;
            m_helper.SetStartEndPositions(m_caret, m_caret);
        }
    }
    UpdateParagraphSettings(layer, m_editing);
}

void TextToolPrivate::HandleMouseMove(const QPoint& point)
{
    if (m_editing) {
        m_dragStart = m_dragEnd = QPoint();
        if (m_handleUnderPointer >= 0) {
            ResizeTextArea(point);
            return;
        }
    } else {
        if (m_area.isEmpty() && m_dragEnd.isNull()) {
            LockDocument();
            DisableShortcuts();
            if (VLDocumentView* view = GetDocumentView() ? GetDocumentView()->GetView() : nullptr) {
                view->AllowPanning(false);
                view->BlockLayerOrderOperations(true);
                view->BlockPathOrderOperations(true);
                view->BlockStylizationView(true);
            }
        }
        m_dragEnd = point;
        DrawTextFrame(true, false);
    }
    const int layer = GetCurrentLayerIndex();
    if (!m_editing || !IsTextLayer(layer) || !GetLayerHitRect(uint(layer)).contains(point) || m_anchor < 0)
        return;
    const int hit = m_helper.FindSelectedChar(Origin(), point);
    if (hit < 0)
        return;
    m_caret = std::max(0, std::min(m_helper.GetPositionWithoutWrap(hit, WrappedText()), m_text.size()));
    UpdateCaret(hit);
    if (m_caret != m_anchor) {
        DrawSelection(m_anchor, m_caret, m_wrappedAnchor, hit);
        m_noSelection = false;
        UpdateParagraphSettings(layer, true);
    }
}

void TextToolPrivate::HandleMouseRelease()
{
    if (!m_editing && GetDocument()) {
        const QPoint at = m_dragEnd.isNull() ? m_dragStart : m_dragEnd;
        const bool dragged = !m_area.isEmpty();
        StartEditing(dragged ? at : m_dragStart, dragged);
    }
    // A resize still waiting for its normalisation gets it before the
    // area is moved back to (0, 0).
    if (m_editing && m_debouncer->IsPending())
        m_debouncer->Flush();
    m_buttonDown = false;
    m_anchor = -1;
    m_resizedHandle = -1;
    m_area.moveTopLeft(QPoint(0, 0));
}

void TextToolPrivate::UpdateHover(const QPoint& point)
{
    const int layer = GetCurrentLayerIndex();
    if (IsTextLayer(layer)) {
        const bool inside = GetLayerHitRect(uint(layer)).contains(point);
        if (inside != m_hover) {
            m_hover = inside;
            emit inside ? TextHoverEnter() : TextHoverLeave();
        }
    } else if (m_hover) {
        m_hover = false;
        emit TextHoverLeave();
    }
}

// ---- starting, committing and cancelling ----------------------------------------------------

void TextToolPrivate::SelectOnlyRow(int row)
{
    VLDocumentView* view = GetDocumentView() ? GetDocumentView()->GetView() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection || row < 0)
        return;
    const bool wasConnected = disconnect(selection, &QItemSelectionModel::selectionChanged, this,
                                   &TextToolPrivate::OnSelectionChanged);
    selection->clearSelection();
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
    for (unsigned index : m_selectionBeforeEdit)
        selection->select(selection->model()->index(int(index) - 1, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (wasConnected)
        m_viewLinks << connect(selection, &QItemSelectionModel::selectionChanged, this,
                               &TextToolPrivate::OnSelectionChanged);
}

void TextToolPrivate::StartEditing(const QPoint& point, bool forceNew)
{
    KTDocumentInterface* document = GetDocument();
    if (!document)
        return;
    m_selectionBeforeEdit.clear();
    for (int index : GetSelectedLayerIndexes())
        m_selectionBeforeEdit << unsigned(index);
    if (KestUndoStack* stack = GetHistory())
        stack->commit();

    const int current = GetCurrentLayerIndex();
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
        SelectOnlyRow(int(index) - 1);
        const QTransform present = document->GetTextTransformation(index).toTransform();
        const QTransform move = QTransform::fromTranslate(position.x(), position.y());
        document->SetTextTransformation(index, QMatrix4x4(present.isIdentity() ? move : present * move));
        m_area.moveTopLeft(QPoint(0, 0));
        if (!m_area.isEmpty())
            m_area = document->GetTextArea(index);
        m_helper = KTImageHelper();
        m_helper.InitHelper(document, index);
        m_helper.SetRenderMode(document->GetTextRenderMode(index));
        m_textOrigin = QRectF(position, QSizeF(0, 0));
        DisconnectToolbar();
        m_toolbar->SetDeformation(GetLayerDeformation(int(index)));
        ConnectToolbar();
        m_toolbar->SetWarpEnabled(true);
        m_toolbar->SetTextSettingsMenuEnabled(true);
    } else {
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
        m_area.moveTopLeft(QPoint(0, 0));
        m_helper = KTImageHelper();
        m_helper.InitHelper(document, index);
        m_helper.SetRenderMode(m_snapshot->GetUndoRenderMode());
        QRectF first, second;
        m_helper.CreatePathWithDeformation(first, second);
        m_caret = 0;
        m_dragStart = m_dragEnd = QPoint();
    }
    m_editStack = document->GetTextLayout(index);
    if (m_editStack)
        m_editStack->clear();
    m_editing = 1;
    emit EditEnter();
    UpdateCaret(0);
}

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
        const int wrapped = m_helper.GetPositionWithWrap(m_caret);
        if (wrapped != -1)
            UpdateCaret(wrapped);
    }
}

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
    KTImageHelper helper;
    helper.InitHelper(document, index);
    helper.SetRenderMode(s.GetUndoRenderMode());
    QTransform applied;
    helper.drawImage(document, index, QTransform(), applied, false, false, false);
}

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
                stack->pushDelayed(command.release());
                stack->commit();
            } else {
                const int rows = int(document->GetLayerCount()) - 1;
                ChangeCommandHelper::RemoveLayer(stack, document, view->GetLayerSelection(), index,
                                                 TextToolText("Remove text layer"), QLatin1String(kTextIconName));
                const int left = int(document->GetLayerCount()) - 1;
                SelectOnlyRow(int(index) >= rows ? left - 1 : int(index) - 1);
            }
        } else if (QRegularExpression(QStringLiteral("\\A\\s*\\z")).match(text).hasMatch()) {
            document->DeleteLayer(index);
            RestoreLayerSelection();
        } else {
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
    if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    EndEditing();
}

void TextToolPrivate::EndEditing()
{
    const bool was = m_editing != 0;
    m_editing = 0;
    // The typing steps belong to this edit: the history row covers it, and
    // a later edit must not undo into it.
    if (m_editStack)
        m_editStack->clear();
    m_editStack = nullptr;
    UpdateParagraphSettings(GetCurrentLayerIndex(), false);
    ResetSelection();
    m_editedLayer = -1;
    m_editedDocument = nullptr;
    if (was)
        emit EditLeave();
}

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
    KTDocumentInterface* document = GetDocument();
    KestUndoStack* stack = GetHistory();
    const int layer = GetCurrentLayerIndex();
    if (m_editing || !document || !stack || !IsTextLayer(layer))
        return;
    if (m_recordedLayer.contains(document) && m_recordedLayer.value(document) == layer)
        return;
    ChangeCommandHelper::MakeChangeTextLayerCommand(stack, document, uint(layer), TextToolText("Change text layer"),
                                                    QLatin1String(kTextIconName));
    if (!m_recordedLayer.contains(document)) {
        connect(document, &KTDocumentInterface::AboutToClose, this, &TextToolPrivate::OnDocumentAboutToClose,
                Qt::UniqueConnection);
        connect(stack, &KestUndoStack::indexChanged, this, &TextToolPrivate::OnStackIndexChanged, Qt::UniqueConnection);
    }
    m_recordedLayer.insert(document, layer);
    m_recordedStack.insert(document, stack);
}

void TextToolPrivate::OnStackIndexChanged(int)
{
    auto* stack = qobject_cast<KestUndoStack*>(sender());
    for (auto it = m_recordedStack.begin(); it != m_recordedStack.end(); ++it) {
        if (it.value() != stack)
            continue;
        KTDocumentInterface* document = it.key();
        disconnect(document, &KTDocumentInterface::AboutToClose, this, &TextToolPrivate::OnDocumentAboutToClose);
        disconnect(stack, &KestUndoStack::indexChanged, this, &TextToolPrivate::OnStackIndexChanged);
        m_recordedLayer.remove(document);
        m_recordedStack.erase(it);
        return;
    }
}

void TextToolPrivate::OnDocumentAboutToClose(KTDocumentInterface* document)
{
    m_recordedLayer.remove(document);
    m_recordedStack.remove(document);
}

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
    // An accepted override keeps the key from the application's shortcuts.
    const bool handled = ApplyShortcutOverride(event);
    if (handled)
        event->accept();
    return handled;
}

bool TextToolPrivate::ApplyShortcutOverride(QKeyEvent* event)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->matches(QKeySequence::SelectAll)) {
        const QString wrapped = WrappedText();
        m_caret = m_text.size();
        UpdateCaret(wrapped.size());
        DrawSelection(0, m_text.size(), 0, wrapped.size());
        return true;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        if (!clipboard)
            return true;
        const int from = std::max(0, std::min(m_selectionStart, m_selectionEnd));
        clipboard->setText(m_text.mid(from, std::abs(m_selectionEnd - m_selectionStart)), QClipboard::Clipboard);
        if (event->matches(QKeySequence::Cut) && HasSelectedText())
            DeleteSelectionOr(true, false);
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        return true;
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        const bool undo = event->matches(QKeySequence::Undo);
        if (m_editStack && (undo ? m_editStack->canUndo() : m_editStack->canRedo()))
            undo ? m_editStack->undo() : m_editStack->redo();
        m_noSelection = true;
        WriteBuffer();
        ResetSelection();
        UpdateCaret(std::max(0, m_helper.GetPositionWithWrap(m_caret)));
        return true;
    }
    if (event->key() == Qt::Key_Delete) {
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

// ---- the frame -----------------------------------------------------------------------------

QTransform TextToolPrivate::StretchedTransform(int layer) const
{
    KTDocumentInterface* document = GetDocument();
    const bool text = IsTextLayer(layer);
    const double hs = text ? document->GetHorizontalStretch(uint(layer)) * 0.01 : 1.0;
    const double vs = text ? document->GetVerticalStretch(uint(layer)) * 0.01 : 1.0;
    return QTransform::fromScale(hs, vs) * m_helper.GetTransform().toTransform();
}

void TextToolPrivate::DrawTextFrame(bool clearFirst, bool skipOutline)
{
    if (clearFirst)
        ClearOverlays();
    if (!GetScene())
        return;
    const int layer = GetCurrentLayerIndex();
    if (m_editing && IsTextLayer(layer))
        m_area = FitAreaToFont(GetDocument()->GetLayerFont(uint(layer)), m_area);
    QTransform t = m_helper.GetTransform().toTransform();
    const bool warped = m_editing && m_helper.GetStyle() != 0;
    if (!skipOutline) {
        QPainterPath outline;
        if (m_editing || (m_dragStart.isNull() && m_dragEnd.isNull())) {
            QRect r = m_area;
            if (m_handleUnderPointer < 0)
                r.moveTopLeft(QPoint(0, 0));
            outline = m_helper.GetTextArea(m_area.topLeft(), r);
        } else {
            m_area = QRect(std::min(m_dragStart.x(), m_dragEnd.x()), std::min(m_dragStart.y(), m_dragEnd.y()),
                           std::abs(m_dragEnd.x() - m_dragStart.x()), std::abs(m_dragEnd.y() - m_dragStart.y()));
            outline.addRect(m_area);
            t = QTransform();
        }
        AddOverlay(outline, warped ? 1 : 3);
    }
    if (warped || !m_editing)
        return;
    DrawFrameHandles(StretchedTransform(layer));
}

void TextToolPrivate::DrawFrameHandles(const QTransform& transform)
{
    ClearFrameHandles();
    QGraphicsScene* scene = GetScene();
    if (!scene)
        return;
    for (ControlNode* node : CreateFrameHandles(m_area, m_pixelRatio, transform, m_helper.IsTextOutsideArea())) {
        m_handleItems.append(node);
        scene->addItem(node);
    }
}

QList<ControlNode*> TextToolPrivate::CreateFrameHandles(const QRect& rect, double ratio, const QTransform& transform,
                                                        bool overflow) const
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const QPointF points[8] = {{x, y},         {x + w * 0.5, y},     {x + w, y},         {x, y + h * 0.5},
                               {x + w, y + h * 0.5}, {x, y + h}, {x + w * 0.5, y + h}, {x + w, y + h}};
    QList<ControlNode*> nodes;
    for (int position = 0; position < 8; ++position) {
        auto* node = new ControlNode;
        if (position == 7 && overflow) {
            node->setRect(QRectF(0, 0, 11, 11));
            node->setOverflowMark(true);
        } else {
            node->setRect(QRectF(-3.5, -3.5, 7, 7));
        }
        node->useShapeAsBoundRect(true);
        node->setNodeColors(Qt::white, Qt::white, Qt::white);
        node->useInverseColor(true);
        node->setPos(transform.map(points[position]) / ratio);
        node->setFlag(QGraphicsItem::ItemIsMovable, false);
        node->setFlag(QGraphicsItem::ItemIsSelectable, false);
        node->setProperty("nodePosition", position);
        nodes.append(node);
    }
    return nodes;
}

void TextToolPrivate::ClearFrameHandles()
{
    for (QGraphicsItem* item : qAsConst(m_handleItems)) {
        if (item->scene())
            item->scene()->removeItem(item);
        delete item;
    }
    m_handleItems.clear();
}

void TextToolPrivate::UpdateHandleHover(const QPointF& scenePos)
{
    if (!IsTextLayer(GetCurrentLayerIndex()) || !GetScene())
        return;
    ControlNode* node = nullptr;
    for (QGraphicsItem* item : GetScene()->items(scenePos)) {
        node = dynamic_cast<ControlNode*>(item);
        if (node && m_handleItems.contains(item))
            break;
        node = nullptr;
    }
    if (node) {
        const int position = node->property("nodePosition").toInt();
        const Qt::CursorShape shape = position >= 0 && position < 8 ? kHandleCursors[position] : Qt::ArrowCursor;
        const QCursor* present = QGuiApplication::overrideCursor();
        if (!present || present->shape() != shape) {
            if (present)
                QGuiApplication::changeOverrideCursor(QCursor(shape));
            else
                QGuiApplication::setOverrideCursor(QCursor(shape));
        }
        m_handleUnderPointer = position;
    } else {
        if (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        m_handleUnderPointer = -1;
    }
}

void TextToolPrivate::ResizeTextArea(const QPoint& point)
{
    const int layer = GetCurrentLayerIndex();
    if (!GetDocument() || !IsTextLayer(layer))
        return;
    bool invertible = false;
    const QTransform inverse = StretchedTransform(layer).inverted(&invertible);
    if (!invertible)
        return;
    const QPoint q = inverse.map(QPointF(point)).toPoint();
    m_resizedHandle = m_handleUnderPointer;
    switch (m_resizedHandle) {
    case 0: m_area.setTopLeft(q); break;
    case 1: m_area.setTop(q.y()); break;
    case 2: m_area.setTopRight(q); break;
    case 3: m_area.setLeft(q.x()); break;
    case 4: m_area.setRight(q.x()); break;
    case 5: m_area.setBottomLeft(q); break;
    case 6: m_area.setBottom(q.y()); break;
    case 7: m_area.setBottomRight(q); break;
    default: break;
    }
    m_debouncer->Trigger();
    UpdateCaret(m_wrappedCaret);
}

QRect TextToolPrivate::FitAreaToFont(const QFont& font, QRect rect) const
{
    const QFontMetrics metrics(font);
    const int a = metrics.horizontalAdvance(QLatin1Char('W'));
    const int b = metrics.ascent();
    const bool left = m_resizedHandle == 0 || m_resizedHandle == 3 || m_resizedHandle == 5;
    const bool top = m_resizedHandle == 0 || m_resizedHandle == 1 || m_resizedHandle == 2;
    // A handle dragged past the opposite edge turns the rectangle over.
    if (rect.width() < a) {
        if (left)
            rect.setLeft(rect.right() - a);
        else
            rect.setWidth(a);
    }
    if (rect.height() < b) {
        if (top)
            rect.setTop(rect.bottom() - b);
        else
            rect.setHeight(b);
    }
    return rect;
}

void TextToolPrivate::NormalizeTextArea()
{
    KTDocumentInterface* document = GetDocument();
    const int layer = GetCurrentLayerIndex();
    if (m_area.isEmpty() || !IsTextLayer(layer))
        return;
    const QRect stored = document->GetTextArea(uint(layer));
    if (stored.isEmpty() || stored == m_area)
        return;
    const QTransform t = m_helper.GetTransform().toTransform();
    const double hs = document->GetHorizontalStretch(uint(layer)) * 0.01;
    const double vs = document->GetVerticalStretch(uint(layer)) * 0.01;
    const QTransform m = QTransform::fromScale(hs, vs) * t;
    const QTransform l(t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), 0, 0, t.m33());
    const QPointF p1 = m.map(QPointF(m_area.x() + m_area.width(), m_area.y() + m_area.height()));
    const QPointF p2 = l.map(QPointF(m_area.width() * hs, m_area.height() * vs));
    const QPointF o = p1 - p2;
    const QTransform moved(t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), o.x(), o.y(), t.m33());
    const QPoint origin(int(o.x()), int(o.y()));
    m_textOrigin = QRectF(origin, QSizeF(0, 0));
    m_helper.SetTransform(QMatrix4x4(moved));
    m_area.moveTopLeft(QPoint(0, 0));
    document->SuspendBlending(true, false);
    document->SetTextTransformation(uint(layer), QMatrix4x4(moved));
    document->SetLayerPosition(uint(layer), origin);
    document->SetTextPosition(uint(layer), origin);
    document->SuspendBlending(false, false);
    document->SetTextArea(uint(layer), m_area);
    RenderTextLayer();
}

void TextToolPrivate::OnScaleChanged()
{
    if (!m_area.isEmpty())
        DrawTextFrame(false, true);
}

// ---- the option bar ---------------------------------------------------------------------------

QFont TextToolPrivate::GetToolbarFont() const
{
    QFont font;
    font.setFamily(m_toolbar->GetFontFamily());
    font.setPointSize(std::max(1, m_toolbar->GetFontSize()));
    const int style = m_toolbar->GetFontStyle();
    font.setWeight(style & 1 ? 75 : 50);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setLetterSpacing(QFont::AbsoluteSpacing, m_toolbar->GetLetterSpacing());
    return font;
}

void TextToolPrivate::ApplyToolbarFont()
{
    KTDocumentInterface* document = GetDocument();
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    const QFont font = GetToolbarFont();
    document->SetLayerFont(uint(layer), font);
    document->SetTextRenderMode(uint(layer), m_toolbar->IsAntialiasing() ? 2 : 1);
    QRect area = document->GetTextArea(uint(layer));
    if (!area.isNull()) {
        area = FitAreaToFont(font, area);
        area.moveTopLeft(QPoint(0, 0));
        document->SetTextArea(uint(layer), area);
        if (m_editing)
            m_area = area;
    }
}

void TextToolPrivate::FontHandler()
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    RecordLayerChange();
    ApplyToolbarFont();
    RenderTextLayer();
}

void TextToolPrivate::OnFontStyle(int)
{
    FontHandler();
}

void TextToolPrivate::OnFamilyChanged(QString)
{
    FontHandler();
}

void TextToolPrivate::OnAntialiasing(bool)
{
    FontHandler();
}

void TextToolPrivate::OnFontSize(int)
{
    FontHandler();
}

void TextToolPrivate::OnFontSettingsChanged()
{
    FontHandler();
}

void TextToolPrivate::OnTextColor(QColor color)
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    RecordLayerChange();
    GetDocument()->SetLayerTextBrush(uint(layer), QBrush(color));
    RenderTextLayer();
    if (VLDocumentView* view = GetDocumentView() ? GetDocumentView()->GetView() : nullptr)
        view->setFocus(Qt::OtherFocusReason);
}

void TextToolPrivate::ApplyDeformation(const VLTextDeformation& warp)
{
    KTDocumentInterface* document = GetDocument();
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    document->SetDeformationStyle(uint(layer), warp.GetStyle());
    document->SetDeformationOrientation(uint(layer), warp.GetOrientation() != 0);
    document->SetDeformationBend(uint(layer), warp.GetBend());
    document->SetDeformationHDistortion(uint(layer), warp.GetHorizontalDistortion());
    document->SetDeformationVDistortion(uint(layer), warp.GetVerticalDistortion());
}

VLTextDeformation TextToolPrivate::GetLayerDeformation(int layer) const
{
    VLTextDeformation warp;
    if (!IsTextLayer(layer))
        return warp;
    KTDocumentInterface* document = GetDocument();
    warp.SetStyle(VLTextDeformation::Style(document->GetDeformationStyle(uint(layer))));
    warp.SetOrientation(document->GetDeformationOrientation(uint(layer)) ? VLTextDeformation::Vertical
                                                                         : VLTextDeformation::Horizontal);
    warp.SetBend(document->GetDeformationBend(uint(layer)));
    warp.SetHorizontalDistortion(document->GetDeformationHDistortion(uint(layer)));
    warp.SetVerticalDistortion(document->GetDeformationVDistortion(uint(layer)));
    warp.SetMatrix(document->GetTextTransformation(uint(layer)));
    return warp;
}

void TextToolPrivate::OnDeformationChanged()
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    if (!IsTextLayer(GetCurrentLayerIndex()))
        return;
    RecordLayerChange();
    ApplyDeformation(m_toolbar->GetDeformation());
    RenderTextLayer();
}

void TextToolPrivate::OnDeformationCorrected()
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    if (!IsTextLayer(GetCurrentLayerIndex()))
        return;
    ApplyDeformation(m_toolbar->GetDeformation());
    RenderTextLayer();
}

void TextToolPrivate::OnLineSpacingChanged()
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    RecordLayerChange();
    GetDocument()->SetLineSpacing(uint(layer), m_toolbar->GetLineSpacing());
    RenderTextLayer();
}

void TextToolPrivate::OnHorizontalStretchChanged()
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    RecordLayerChange();
    GetDocument()->SetHorizontalStretch(uint(layer), m_toolbar->GetHorizontalStretch());
    RenderTextLayer();
}

void TextToolPrivate::OnVerticalStretchChanged()
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    RecordLayerChange();
    GetDocument()->SetVerticalStretch(uint(layer), m_toolbar->GetVerticalStretch());
    RenderTextLayer();
}

QList<int> TextToolPrivate::GetTargetParagraphs() const
{
    QList<int> lines;
    if (m_editing) {
        for (int line : m_helper.GetSelectedLines())
            lines << line;
        std::sort(lines.begin(), lines.end());
    } else {
        for (int line = 0; line < m_helper.GetLinesCount(); ++line)
            lines << line;
    }
    return lines;
}

bool TextToolPrivate::IsTextInsideArea()
{
    if (m_area.isEmpty() && m_editing)
        return true;
    KTDocumentInterface* document = GetDocument();
    const int layer = GetCurrentLayerIndex();
    if (!document || !IsTextLayer(layer))
        return false;
    if (document->GetTextArea(uint(layer)).isEmpty())
        return true;
    m_helper.InitHelper(document, uint(layer));
    m_helper.SetRenderMode(document->GetTextRenderMode(uint(layer)));
    const QRectF rect = m_helper.GetTextRect();
    return rect.x() >= 0 && rect.y() >= 0;
}

void TextToolPrivate::ParagraphHandler(const std::function<void(KTDocumentInterface*, uint, const QList<int>&)>& change)
{
    const QScopedValueRollback<bool> applying(m_applyingBar, true);
    KTDocumentInterface* document = GetDocument();
    const int layer = GetCurrentLayerIndex();
    if (!IsTextLayer(layer))
        return;
    RecordLayerChange();
    if (!m_editing) {
        m_helper.InitHelper(document, uint(layer));
        m_helper.SetRenderMode(document->GetTextRenderMode(uint(layer)));
    }
    const QList<TextParagraphParams> saved = document->GetParagraphParams(uint(layer));
    change(document, uint(layer), GetTargetParagraphs());
    if (!IsTextInsideArea()) {
        document->SetParagraphParams(uint(layer), saved);
        m_helper.InitHelper(document, uint(layer));
        m_helper.SetRenderMode(document->GetTextRenderMode(uint(layer)));
        return;
    }
    RenderTextLayer();
    if (m_editing && (m_selectionStart != 0 || m_selectionEnd != 0))
        DrawSelection(m_selectionStart, m_caret, m_wrappedSelectionStart, m_wrappedCaret);
}

void TextToolPrivate::OnAlignmentModeChanged(int mode)
{
    ParagraphHandler([mode](KTDocumentInterface* d, uint l, const QList<int>& p) { d->SetParagraphAlignment(l, p, mode); });
}

void TextToolPrivate::OnLeftIndentChanged(int value)
{
    ParagraphHandler([value](KTDocumentInterface* d, uint l, const QList<int>& p) { d->SetLeftIndent(l, p, value); });
}

void TextToolPrivate::OnRightIndentChanged(int value)
{
    ParagraphHandler([value](KTDocumentInterface* d, uint l, const QList<int>& p) { d->SetRightIndent(l, p, value); });
}

void TextToolPrivate::OnFirstLineLeftIndentChanged(int value)
{
    ParagraphHandler(
        [value](KTDocumentInterface* d, uint l, const QList<int>& p) { d->SetFirstLineLeftIndent(l, p, value); });
}

void TextToolPrivate::OnSpaceBeforeParagraphChanged(int value)
{
    ParagraphHandler(
        [value](KTDocumentInterface* d, uint l, const QList<int>& p) { d->SetSpaceBeforeParagraph(l, p, value); });
}

void TextToolPrivate::OnSpaceAfterParagraphChanged(int value)
{
    ParagraphHandler(
        [value](KTDocumentInterface* d, uint l, const QList<int>& p) { d->SetSpaceAfterParagraph(l, p, value); });
}

void TextToolPrivate::UpdateParagraphSettings(int layer, bool selectedOnly)
{
    if (!m_toolbar || !IsTextLayer(layer))
        return;
    QList<TextParagraphParams> records = GetDocument()->GetParagraphParams(uint(layer));
    QList<int> lines;
    if (selectedOnly && m_editing) {
        for (int line : m_helper.GetSelectedLines())
            lines << line;
    } else {
        for (int line = 0; line < m_helper.GetLinesCount(); ++line)
            lines << line;
    }
    std::sort(lines.begin(), lines.end());
    while (!lines.isEmpty() && lines.last() >= records.size())
        records.append(TextParagraphParams());
    m_toolbar->SetParagraphParams(lines, records);
}

void TextToolPrivate::LoadToolbarFromLayer()
{
    const int layer = GetCurrentLayerIndex();
    if (!m_toolbar || !IsTextLayer(layer))
        return;
    KTDocumentInterface* document = GetDocument();
    DisconnectToolbar();
    const QFont font = document->GetLayerFont(uint(layer));
    m_toolbar->SetFontFamily(font.family());
    m_toolbar->SetFontSize(font.pointSize());
    m_toolbar->SetColor(document->GetLayerTextBrush(uint(layer)).color());
    m_toolbar->SetFontStyle((font.weight() > 57 ? 1 : 0) | (font.style() != QFont::StyleNormal ? 2 : 0) |
                            (font.underline() ? 4 : 0));
    m_toolbar->SetAntialiasing(document->GetTextRenderMode(uint(layer)) != 1);
    m_toolbar->SetDeformation(GetLayerDeformation(layer));
    m_toolbar->SetLineSpacing(document->GetLineSpacing(uint(layer)));
    m_toolbar->SetLetterSpacing(int(font.letterSpacing()));
    m_toolbar->SetHorizontalStretch(document->GetHorizontalStretch(uint(layer)));
    m_toolbar->SetVerticalStretch(document->GetVerticalStretch(uint(layer)));
    if (!m_editing) {
        m_helper.InitHelper(document, uint(layer));
        m_helper.SetRenderMode(document->GetTextRenderMode(uint(layer)));
    }
    UpdateParagraphSettings(layer, m_editing);
    ConnectToolbar();
}

void TextToolPrivate::ConnectToolbar()
{
    if (!m_toolbar || !m_toolbarLinks.isEmpty())
        return;
    VLTextToolbar* bar = m_toolbar;
    m_toolbarLinks << connect(bar, &VLTextToolbar::FontFamilyChanged, this, &TextToolPrivate::OnFamilyChanged)
                   << connect(bar, &VLTextToolbar::FontSizeChanged, this, &TextToolPrivate::OnFontSize)
                   << connect(bar, &VLTextToolbar::FontStyleChanged, this, &TextToolPrivate::OnFontStyle)
                   << connect(bar, &VLTextToolbar::AntialiasingChanged, this, &TextToolPrivate::OnAntialiasing)
                   << connect(bar, &VLTextToolbar::LetterSpacingChanged, this, &TextToolPrivate::OnFontSettingsChanged)
                   << connect(bar, &VLTextToolbar::ColorChanged, this, &TextToolPrivate::OnTextColor)
                   << connect(bar, &VLTextToolbar::DeformationChanged, this, &TextToolPrivate::OnDeformationChanged)
                   << connect(bar, &VLTextToolbar::DeformationCorrected, this, &TextToolPrivate::OnDeformationCorrected)
                   << connect(bar, &VLTextToolbar::LineSpacingChanged, this, &TextToolPrivate::OnLineSpacingChanged)
                   << connect(bar, &VLTextToolbar::HorizontalStretchChanged, this,
                              &TextToolPrivate::OnHorizontalStretchChanged)
                   << connect(bar, &VLTextToolbar::VerticalStretchChanged, this,
                              &TextToolPrivate::OnVerticalStretchChanged)
                   << connect(bar, &VLTextToolbar::AlignmentModeChanged, this, &TextToolPrivate::OnAlignmentModeChanged)
                   << connect(bar, &VLTextToolbar::LeftIndentChanged, this, &TextToolPrivate::OnLeftIndentChanged)
                   << connect(bar, &VLTextToolbar::RightIndentChanged, this, &TextToolPrivate::OnRightIndentChanged)
                   << connect(bar, &VLTextToolbar::FirstLineLeftIndentChanged, this,
                              &TextToolPrivate::OnFirstLineLeftIndentChanged)
                   << connect(bar, &VLTextToolbar::SpaceBeforeParagraphChanged, this,
                              &TextToolPrivate::OnSpaceBeforeParagraphChanged)
                   << connect(bar, &VLTextToolbar::SpaceAfterParagraphChanged, this,
                              &TextToolPrivate::OnSpaceAfterParagraphChanged);
    // The bar never reports its anti-aliasing switch itself: the switch's
    // own toggle drives the handler.
    if (auto* aliasing = bar->findChild<QCheckBox*>(QStringLiteral("m_pAliasing")))
        m_toolbarLinks << connect(aliasing, &QCheckBox::toggled, this, &TextToolPrivate::OnAntialiasing);
}

void TextToolPrivate::DisconnectToolbar()
{
    for (const QMetaObject::Connection& link : m_toolbarLinks)
        disconnect(link);
    m_toolbarLinks.clear();
}
