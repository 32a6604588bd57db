// The text tool (TextToolPrivate): its construction, settings, option bar and
// tool-box button, the view, selection and layer changes, and the mouse
// gestures. The editing session, the typing, the frame and the option bar's
// settings have files of their own.

#include "TextTool_p.h"

#include "IDocumentView.h"
#include "KTDocumentInterface.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KToolBoxButton.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "TextLayerChangeCommandData.h"
#include "TextToolSupport.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLIconHelper.h"
#include "VLPixelRatioRound.h"
#include "VLStringHelper.h"
#include "VLTextToolbar.h"

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QMainWindow>

#include <algorithm>

namespace {

std::function<bool(KTDocumentInterface*)>& BlendingProbe()
{
    static std::function<bool(KTDocumentInterface*)> probe;
    return probe;
}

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
