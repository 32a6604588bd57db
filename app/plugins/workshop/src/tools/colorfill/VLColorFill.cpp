/*
 * Inserts solid and gradient fill layers and edits existing ones through one shared session. A new
 * layer goes into the document at once, then takes the same path as an existing one:
 * OnActivateFillLayer opens a dialog, locks the document and holds the history. Dialog changes are
 * rendered on a pool thread, one render at a time, with m_renderRunning and m_changePending
 * folding together those that come too fast. OK turns the result into one command; Cancel deletes
 * the new layer or puts the old values back. Both wait for the render, then call FinishEdit to
 * lift the locks.
 */
#include "VLColorFill.h"

#include "ColorFillLayerChangeCommand.h"
#include "ColorFillLayerChangeCommandData.h"
#include "GradientFillLayerChangeCommand.h"
#include "GradientFillLayerChangeCommandData.h"
#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForWrite.h"
#include "KTDocumentModel.h"
#include "KTDocumentViewAdapter.h"
#include "KTFillRenderer.h"
#include "KTMdiArea.h"
#include "KToolBoxWidget.h"
#include "KestUndoStack.h"
#include "LayersWidget.h"
#include "NewGradientFillLayerData.h"
#include "NewLayerCommand.h"
#include "NewSolidColorFillLayerData.h"
#include "SolidColorFillLayerData.h"
#include "VLActivateAction.h"
#include "VLActivateActionByMember.h"
#include "VLApplication.h"
#include "VLColorDialog.h"
#include "KTDialog.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLGradient.h"
#include "VLGradientFillGeometry.h"
#include "VLLayerNames.h"
#include "VLMenuManager.h"
#include "VLPixelRatioRound.h"
#include "VLPointerEvents.h"
#include "VLStringHelper.h"
#include "VLToolGroupManager.h"

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QtConcurrentRun>

#include <utility>

namespace {

QString ColorFillTr(const char* text)
{
    return QCoreApplication::translate("VLColorFill", text);
}

// g_renderHook runs on the pool thread before a render, g_waitHook on the interface thread when
// WaitForRender is really about to wait. Neither is guarded by a lock, so they have to be set
// while no render runs.
std::function<void()> g_renderHook;
std::function<void()> g_waitHook;

// Pool thread: the finished preview becomes the layer's image (the layer
// shares its tiles), then the layer's part, inside the selection rectangle
// when there is a selection, goes to the blending thread.
void ApplyImageToLayer(KTDocumentInterface* document, uint index, const VLImageRGBA32& image)
{
    {
        // The braces end the write lock before blending is asked for.
        KTDocumentLayerLockerForWrite locker(document, index);
        if (VLImageRGBA32* target = document->GetLayerImage(index))
            *target = image;
    }
    QRect rect = document->GetLayerRect(index);
    // A layer of 100 by 100 at the origin and a selection of 50 by 50 at (80, 80) leave 20 by 20
    // to blend. When they do not meet, the image is still replaced but nothing is blended.
    if (document->HasSelection())
        rect &= document->GetSelectionGeometry();
    if (!rect.isEmpty())
        document->BlendRect(rect);
}

} // namespace

VLColorFill::VLColorFill(QObject* parent)
    : VLGeneralTool(QStringLiteral("{00000000-0000-0000-0000-000000000112}"), QStringLiteral("Color fill layer menu"),
                    QString(), 1, parent)
{
}

VLColorFill::~VLColorFill()
{
    // The render task works on a bare document pointer, so it has to end before the tool goes.
    if (m_renderWatcher)
        m_renderWatcher->waitForFinished();
    delete m_colorDialog.data();
    delete m_gradientDialog.data();
    delete m_solidEntry.data();
    delete m_gradientEntry.data();
    delete m_panelSeparator.data();
    delete m_separator.data();
    delete m_menu.data();
}

void VLColorFill::Initialize()
{
    VLGeneralTool::Initialize();
    if (m_menu)
        return;
    // Has a check of its own because a menu that could not be made leaves m_menu null, and a
    // second Initialize then comes past the check above.
    if (!m_activateAction) {
        m_activateAction = CreateActivateAction();
        VLToolGroupManager::Add(m_activateAction, QString());
    }
    // Positions 16 and 17 come after the 15 that VLAdjustmentLayerMenu asks for in the same menu.
    m_separator = VLMenuManager::CreateAction(VLMenuManager::LayerMenu, 16);
    if (m_separator)
        m_separator->setSeparator(true);
    m_menu = VLMenuManager::CreateMenu(VLMenuManager::LayerMenu, 17);
    if (!m_menu)
        return;
    m_menu->setTitle(ColorFillTr("New fill layer"));
    m_menu->setEnabled(false);
    m_solidEntry = m_menu->addAction(ColorFillTr("Solid Color"));
    m_solidEntry->setEnabled(false);
    connect(m_solidEntry.data(), &QAction::triggered, this, &VLColorFill::OnNewSolidColorFillLayerCreate);
    m_gradientEntry = m_menu->addAction(ColorFillTr("Gradient"));
    m_gradientEntry->setEnabled(false);
    connect(m_gradientEntry.data(), &QAction::triggered, this, &VLColorFill::OnNewGradientFillLayerCreate);
    if (LayersWidget* layers = LayersWidget::GetInstance()) {
        if (QMenu* panelMenu = layers->GetAdjustmentLayerMenu()) {
            // The panel shows the same action objects as the Layer menu, so one connection and one
            // setEnabled serve both places.
            panelMenu->addAction(m_solidEntry);
            panelMenu->addAction(m_gradientEntry);
            m_panelSeparator = panelMenu->addSeparator();
        }
        connect(layers, &LayersWidget::EditColorFillLayer, this, &VLColorFill::OnActivateFillLayer);
    }
    UpdateState();
}

// Runs at the end of LockForEdit and FinishEdit too: the edit's own lock on the document counts
// here like any other, which greys out the entries for the length of the edit.
void VLColorFill::UpdateState()
{
    if (!m_menu)
        return;
    VLDocumentView* view = CurrentView();
    KTDocumentInterface* document = view ? view->GetModel()->GetDocument() : nullptr;
    const bool on = document && !document->GetLockState();
    m_menu->setEnabled(on);
    if (m_solidEntry)
        m_solidEntry->setEnabled(on);
    if (m_gradientEntry)
        m_gradientEntry->setEnabled(on);
}

// A view that is returned has a model and a document, which is why callers go through
// GetModel()->GetDocument() without checking again.
VLDocumentView* VLColorFill::CurrentView() const
{
    VLDocumentWidget* widget = GetDocumentWidget();
    VLDocumentView* view = widget ? widget->GetView() : nullptr;
    return view && view->GetModel() && view->GetModel()->GetDocument() ? view : nullptr;
}

VLActivateAction* VLColorFill::CreateActivateAction()
{
    // The action is a child of the tool and dies with it.
    return new VLActivateActionByMember<VLColorFill>(this, &VLColorFill::IsRenderIdle);
}

void VLColorFill::SetRenderHookForTesting(std::function<void()> hook)
{
    g_renderHook = std::move(hook);
}

void VLColorFill::SetWaitHookForTesting(std::function<void()> hook)
{
    g_waitHook = std::move(hook);
}

// Only asks: no tool in effect, or one that allows a change, means yes. StepAsideActiveTool makes
// the switch later, once the layer to edit is known.
bool VLColorFill::TakeOverFromActiveTool()
{
    VLActivateAction* active = VLToolGroupManager::GetImplicitAction();
    return !active || active->IsAllowChange();
}

// The tool in effect stops working on the view for the length of the edit;
// when the own action is let go at its end, the user's tool is in effect
// again.
void VLColorFill::StepAsideActiveTool()
{
    VLActivateAction* active = VLToolGroupManager::GetImplicitAction();
    if (active && active != m_activateAction)
        active->SetImplicitChecked(false);
    if (m_activateAction)
        m_activateAction->SetImplicitChecked(true);
}

// ---- new layer and the edit ------------------------------------------------------

void VLColorFill::OnNewSolidColorFillLayerCreate()
{
    VLDocumentView* view = CurrentView();
    if (!view || IsEditing() || !TakeOverFromActiveTool() || view->GetModel()->GetDocument()->GetLockState())
        return;
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    const QColor colour = VLApplication::GetInstance() ? VLApplication::GetForeground() : QColor(Qt::transparent);
    // 0 is a solid fill and 1 a gradient. It is set before Insert because, for a new layer,
    // OnActivateFillLayer does not ask the document for the type.
    m_fillType = 0;
    Insert(view, MakeUniqueLayerName(document, ColorFillTr("Color Fill")), 0, new SolidColorFillLayerData(colour));
}

void VLColorFill::OnNewGradientFillLayerCreate()
{
    VLDocumentView* view = CurrentView();
    if (!view || IsEditing() || !TakeOverFromActiveTool() || view->GetModel()->GetDocument()->GetLockState())
        return;
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    // Made this early so that its starting values fill the new layer's record.
    // ShowGradientFillDialog later finds the dialog and goes on with it.
    m_gradientDialog = new VLGradientFillDialog(KTMdiArea::MainWindow());
    auto* record = new GradientFillLayerData;
    ReadGradientDialog(*record);
    m_fillType = 1;
    Insert(view, MakeUniqueLayerName(document, ColorFillTr("Gradient Fill")), 1, record);
}

void VLColorFill::Insert(VLDocumentView* view, const QString& name, int fillType, FillLayerDataBase* record)
{
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    // Current layer 3 gives t = 3 and row 2. With none (-1), t is 1 and the row selected below is
    // 0.
    const int i = GetCurrentLayerIndex();
    const int g = GetGroupOfRow(i - 1);
    const uint t = i == -1 ? 1u : uint(i);
    // If the count is 5 here, the insertion makes it 6. Cancel puts 5 back, and OK does so just
    // before its push.
    m_stateBefore = document->GetDocumentState();
    // The layer comes in now and its step only with OK: the history stays
    // where it is until then (LockForEdit goes on holding it).
    m_historyHold.Reset(view->GetHistory(), KestUndoStack::SessionHold);
    // Blending stays off until opacity, mask, group and selection are set, so BlendAll draws the
    // finished layer once. The failure path below has to turn it on again as well.
    document->SuspendBlending(true, false);
    if (!document->InsertFillLayer(name, t, fillType, record)) {
        m_historyHold.Reset();
        document->SuspendBlending(false, false);
        VL_LOG(QStringLiteral("The colour fill layer could not be inserted."));
        // No edit will follow that could close the dialog made for the gradient.
        delete m_gradientDialog.data();
        return;
    }
    document->SetLayerOpacity(t, 1.0);
    document->SetLayerLocks(t, 0);
    if (document->HasSelection()) {
        document->CreateLayerMask(t, document->GetSelectionMask(), false);
        document->SetMaskEnabled(t, true);
        document->SetMaskLinked(t, false);
        document->SetMaskPosition(t, document->GetSelectionGeometry().topLeft());
    }
    if (document->IsClippingMask(t))
        document->CreateClippingMasks({t});
    // A negative group is raised to 0, since the cast to uint would turn it into a huge number.
    document->SetLayerGroup(t, uint(qMax(0, g)), false);
    document->UpdateClippingMasks({t});
    document->SetLayerColor(t, QColor(Qt::transparent));
    QItemSelectionModel* selection = view->GetLayerSelection();
    // The new layer's row has to be selected first: OnActivateFillLayer takes the layer to edit
    // from GetCurrentLayerIndex.
    selection->clearSelection();
    selection->select(view->GetModel()->index(i == -1 ? 0 : i - 1, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    document->SetDocumentState(document->GetDocumentState() + 1);
    document->SuspendBlending(false, false);
    document->BlendAll();
    // Set before the call, so that the activation skips the questions already answered for a new
    // layer: whether an edit runs, what the fill type is, and whether the active tool agrees.
    m_creating = true;
    OnActivateFillLayer();
}

void VLColorFill::OnActivateFillLayer()
{
    VLDocumentView* view = CurrentView();
    if (!view || (!m_creating && IsEditing()))
        return;
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    const int i = GetCurrentLayerIndex();
    int fillType = -1;
    if (!m_creating) {
        // An existing layer must have an index of at least 1 and a fill; a fill type of -1 is
        // turned away like a failed lookup.
        if (i < 1 || !document->GetFillType(uint(i), fillType) || fillType == -1) {
            VL_LOG(QStringLiteral("Unable to activate coplor fill layer. Wrong layer id."));
            return;
        }
        if (!TakeOverFromActiveTool())
            return;
        m_fillType = fillType;
    }
    m_editedIndex = i;
    StepAsideActiveTool();
    if (m_fillType == 1)
        ShowGradientFillDialog();
    else
        ShowColorFillDialog();
    // Each edit gets its own watcher, deleted by FinishEdit. Until it exists StartGradientRender
    // and OnColorFillLayerChanged start nothing, so filling and showing the dialog causes no
    // render.
    m_renderWatcher = new QFutureWatcher<void>(this);
    connect(m_renderWatcher, &QFutureWatcherBase::finished, this, &VLColorFill::OnProcessingFinished);
}

// Copies the dialog's settings and derives the geometry from them for the size of layer 0, which
// is also the size the renders use. Without a dialog the record keeps its values.
void VLColorFill::ReadGradientDialog(GradientFillLayerData& record) const
{
    if (!m_gradientDialog)
        return;
    record.gradientStops = m_gradientDialog->GetGradient();
    record.gradientStyle = m_gradientDialog->GetGradientStyle();
    record.gradientAngle = m_gradientDialog->GetAngle();
    record.gradientScale = int(m_gradientDialog->GetScale());
    record.gradientReverse = m_gradientDialog->IsReverse();
    record.gradientDrawOutside = m_gradientDialog->IsDrawOutside();
    VLDocumentView* view = CurrentView();
    if (view)
        ComputeGradientGeometry(record, view->GetModel()->GetDocument()->GetLayerRect(0).size());
}

void VLColorFill::ShowGradientFillDialog()
{
    VLDocumentView* view = CurrentView();
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    FillLayerDataBase* data = nullptr;
    auto* record = document->GetFillData(uint(m_editedIndex), data) ? dynamic_cast<GradientFillLayerData*>(data)
                                                                      : nullptr;
    if (record) {
        // This copy is what Cancel puts back and what the change command keeps as the previous
        // data; record points into the document and changes with each dialog step.
        m_previousGradient = *record;
        m_confirmedStops = record->gradientStops;
    }
    // True for an existing layer: its stops enter the dialog as a user gradient, with the current
    // index at -1. For a new layer the dialog is already there and the record came from it.
    if (!m_gradientDialog) {
        m_gradientDialog = new VLGradientFillDialog(KTMdiArea::MainWindow());
        m_gradientDialog->SetCurrentIndex(-1);
        if (record)
            m_gradientDialog->SetUserGradient(FromGradientStops(record->gradientStops));
        m_gradientDialog->UpdateStoredData();
    }
    m_gradientDialog->setWindowTitle(ColorFillTr("Gradient Fill"));
    if (record) {
        m_gradientDialog->SetGradientStyle(record->gradientStyle);
        m_gradientDialog->SetAngle(record->gradientAngle);
        m_gradientDialog->SetScale(record->gradientScale);
        m_gradientDialog->SetReverse(record->gradientReverse);
        m_gradientDialog->SetDrawOutside(record->gradientDrawOutside);
        m_confirmedStops = record->gradientStops;
    }
    // Connected after the values are set, so that setting them does not count as a change by the
    // user.
    VLGradientFillDialog* dialog = m_gradientDialog;
    connect(dialog, &VLGradientFillDialog::GradientChanged, this, &VLColorFill::OnGradientFillLayerChanged);
    connect(dialog, &VLGradientFillDialog::StyleChanged, this, &VLColorFill::OnGradientFillLayerChanged);
    connect(dialog, &VLGradientFillDialog::ReverseChanged, this, &VLColorFill::OnGradientFillLayerChanged);
    connect(dialog, &VLGradientFillDialog::AngleChanged, this, &VLColorFill::OnGradientAngleChanged);
    connect(dialog, &VLGradientFillDialog::ScaleChanged, this, &VLColorFill::OnGradientScaleChanged);
    connect(dialog, &VLGradientFillDialog::DrawOutsideChanged, this, &VLColorFill::OnGradientDrawOutsideChanged);
    connect(dialog, &VLGradientFillDialog::GrdaientEditorAccepted, this, &VLColorFill::OnGradientEditorAccepted);
    connect(dialog, &VLGradientFillDialog::GrdaientEditorRejected, this, &VLColorFill::OnGradientEditorRejected);
    connect(dialog, &KTDialog::Rejected, this, &VLColorFill::OnDiscardChanges);
    connect(dialog, &KTDialog::Accepted, this, &VLColorFill::OnCommitChanges);
    dialog->Show();
    view->SetOverrideCursor(QCursor(Qt::ArrowCursor));
    m_editedView = view;
    LockForEdit(view);
}

// The edited layer's record follows the dialog (with the derived geometry)
// on the interface thread, under the layer's write lock, so it always holds
// what the preview shows; the render tasks work on copies of their own.
bool VLColorFill::StoreGradientDialog(const Stops* stops)
{
    if (!m_gradientDialog || !m_editedView)
        return false;
    KTDocumentInterface* document = m_editedView->GetModel()->GetDocument();
    const uint i = uint(m_editedIndex);
    FillLayerDataBase* data = nullptr;
    auto* record = document->GetFillData(i, data) ? dynamic_cast<GradientFillLayerData*>(data) : nullptr;
    if (!record) {
        VL_LOG(QStringLiteral("Wrong color fill layer id. Unable to init data from document."));
        return false;
    }
    GradientFillLayerData values;
    ReadGradientDialog(values);
    // OnGradientEditorRejected passes the confirmed stops here, since the dialog may still hold
    // the ones that were cancelled.
    if (stops)
        values.gradientStops = *stops;
    // Taken only now, when the values are complete, so the lock covers just the copy.
    KTDocumentLayerLockerForWrite locker(document, i);
    *record = values;
    return true;
}

void VLColorFill::StartGradientRender(const Stops* stops)
{
    // Changes during a render are not queued: three of them leave one flag, and
    // OnProcessingFinished then starts one render with the dialog's latest values.
    if (m_renderRunning) {
        m_changePending = true;
        return;
    }
    if (!m_renderWatcher || !m_gradientDialog || !m_editedView)
        return;
    KTDocumentInterface* document = m_editedView->GetModel()->GetDocument();
    GradientFillLayerData record;
    ReadGradientDialog(record);
    if (stops)
        record.gradientStops = *stops;
    m_renderRunning = true;
    m_changePending = false;
    // The task gets copies, so later dialog changes cannot reach a running render. The document is
    // passed as a bare pointer, which is why the edit's end waits for the task.
    const uint index = uint(m_editedIndex);
    const QSize size = document->GetLayerRect(0).size();
    m_renderWatcher->setFuture(
        QtConcurrent::run([document, index, size, record] { RenderGradientFill(document, index, size, record); }));
}

void VLColorFill::OnGradientFillLayerChanged()
{
    if (StoreGradientDialog())
        StartGradientRender();
}

// A circular gradient takes no angle, an angle gradient neither scale nor
// the parts outside: the value is stored and the pixels stay.
void VLColorFill::OnGradientAngleChanged()
{
    if (StoreGradientDialog() && m_gradientDialog->GetGradientStyle() != VLGradientFillDialog::Circular)
        StartGradientRender();
}

void VLColorFill::OnGradientScaleChanged()
{
    if (StoreGradientDialog() && m_gradientDialog->GetGradientStyle() != VLGradientFillDialog::Angle)
        StartGradientRender();
}

void VLColorFill::OnGradientDrawOutsideChanged()
{
    if (StoreGradientDialog() && m_gradientDialog->GetGradientStyle() != VLGradientFillDialog::Angle)
        StartGradientRender();
}

void VLColorFill::OnGradientEditorAccepted()
{
    if (!m_gradientDialog)
        return;
    WaitForRender();
    // From here on these stops are what a cancelled editor goes back to.
    m_confirmedStops = m_gradientDialog->GetGradient();
}

// The editor was cancelled: the layer shows the stops last confirmed again.
void VLColorFill::OnGradientEditorRejected()
{
    if (!m_renderWatcher)
        return;
    WaitForRender();
    if (!StoreGradientDialog(&m_confirmedStops))
        return;
    // The finished signal of the render just waited for may not have been handled yet, so the flag
    // is cleared by hand. Otherwise StartGradientRender would only mark a pending change, and that
    // later render would use the dialog's stops in place of the confirmed ones.
    m_renderRunning = false;
    StartGradientRender(&m_confirmedStops);
}

// Runs on the pool thread and works from its arguments, as RenderGradientFill does; no member of
// the tool is touched from there.
void VLColorFill::RenderColorFill(KTDocumentInterface* document, uint index, const QSize& size,
                                  const QColor& colour)
{
    if (g_renderHook)
        g_renderHook();
    ApplyImageToLayer(document, index, KTFillRenderer::RenderSolid(size, colour));
}

void VLColorFill::RenderGradientFill(KTDocumentInterface* document, uint index, const QSize& size,
                                     const GradientFillLayerData& record)
{
    if (g_renderHook)
        g_renderHook();
    ApplyImageToLayer(document, index, KTFillRenderer::RenderGradient(size, record));
}

// Blocks the interface thread until the render is done. m_renderRunning stays as it was: the
// finished signal clears it, or the caller does.
void VLColorFill::WaitForRender()
{
    if (!m_renderWatcher || m_renderWatcher->future().isFinished())
        return;
    if (g_waitHook)
        g_waitHook();
    m_renderWatcher->waitForFinished();
}

void VLColorFill::OnProcessingFinished()
{
    // A finish heard late, from a render that an editor's reject replaced,
    // while the render now watched still runs.
    if (!m_renderWatcher || !m_renderWatcher->future().isFinished())
        return;
    const bool pending = m_changePending;
    // The running flag has to be false before the handler is called again, or the handler would
    // only mark the change as pending once more.
    m_renderRunning = false;
    if (!pending)
        return;
    if (m_colorDialog)
        OnColorFillLayerChanged(m_colorDialog->GetColor());
    else if (m_gradientDialog)
        OnGradientFillLayerChanged();
}

void VLColorFill::LockForEdit(VLDocumentView* view)
{
    // The dialog's changes show in the layer at once and are recorded by
    // OK: a step moved meanwhile would move under them (the layers'
    // indexes too, for a layer not yet recorded).
    m_historyHold.Reset(view->GetHistory(), KestUndoStack::SessionHold);
    view->GetModel()->GetDocument()->Lock();
    if (KToolBoxWidget* box = KToolBoxWidget::GetInstance())
        box->SetLockState(true);
    UpdateState();
}

void VLColorFill::ShowColorFillDialog()
{
    VLDocumentView* view = CurrentView();
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    delete m_colorDialog.data();
    m_colorDialog = new VLColorDialog(KTMdiArea::MainWindow());
    m_colorDialog->setWindowTitle(ColorFillTr("Select a color"));
    m_colorDialog->UseOnlyOneControlColor();
    // m_previousColor is the dialog's first colour, what Cancel returns to and the old colour in
    // the change command. The foreground colour stands in when the document gives none.
    if (!document->GetFillColor(uint(m_editedIndex), m_previousColor))
        m_previousColor = VLApplication::GetInstance() ? VLApplication::GetForeground() : QColor(Qt::transparent);
    m_colorDialog->SetColor(m_previousColor);
    m_colorDialog->SetRecentColor(m_previousColor);
    connect(m_colorDialog.data(), &VLColorDialog::ColorChanged, this, &VLColorFill::OnColorFillLayerChanged);
    connect(m_colorDialog.data(), &KTDialog::Rejected, this, &VLColorFill::OnDiscardChanges);
    connect(m_colorDialog.data(), &KTDialog::Accepted, this, &VLColorFill::OnCommitChanges);
    m_colorDialog->Show();
    m_editedView = view;
    m_editedAdapter = GetCurrentAdapter();
    m_editedScene = view->scene();
    // The numbers 2 and 14 are the cursor's hot spot in the image, the point that picks the
    // colour.
    view->SetOverrideCursor(
        QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:picker_cursor.png"))), 2, 14));
    // eventFilter needs both: colour picking listens to the scene, and pointer input is held back
    // on scene and view while a backup runs.
    if (m_editedScene)
        m_editedScene->installEventFilter(this);
    view->installEventFilter(this);
    LockForEdit(view);
}

// The colour passed in is not used; it is read from the dialog when the render starts, so a
// delayed render shows the latest one.
void VLColorFill::OnColorFillLayerChanged(const QColor&)
{
    if (m_renderRunning) {
        m_changePending = true;
        return;
    }
    if (!m_renderWatcher || !m_colorDialog || !m_editedView)
        return;
    KTDocumentInterface* document = m_editedView->GetModel()->GetDocument();
    m_renderRunning = true;
    m_changePending = false;
    const uint index = uint(m_editedIndex);
    const QSize size = document->GetLayerRect(0).size();
    const QColor colour = m_colorDialog->GetColor();
    // One shared tile of the colour whatever the canvas size.
    m_renderWatcher->setFuture(
        QtConcurrent::run([document, index, size, colour] { RenderColorFill(document, index, size, colour); }));
}

// Takes one of four ways, new or changed and gradient or solid, and builds the matching command
// while the dialog and the lock still exist. The push follows FinishEdit.
void VLColorFill::OnCommitChanges()
{
    // The edit ends before the push; the history moves after it.
    const KestHistoryHold hold = std::move(m_historyHold);
    WaitForRender();
    if ((!m_colorDialog && !m_gradientDialog) || !m_editedView) {
        FinishEdit();
        return;
    }
    // Kept in locals because FinishEdit clears the members before the push.
    VLDocumentView* view = m_editedView;
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    const uint i = uint(m_editedIndex);
    const QColor colour = m_colorDialog ? m_colorDialog->GetColor() : QColor();
    GradientFillLayerData gradient;
    ReadGradientDialog(gradient);
    KestCommand* command = nullptr;
    if (m_gradientDialog) {
        FillLayerDataBase* data = nullptr;
        if (document->GetFillData(i, data))
            if (auto* record = dynamic_cast<GradientFillLayerData*>(data)) {
                // The layer shows the committed record before the push.
                *record = gradient;
                document->UpdateGradientFill(i);
            }
    }
    if (m_creating && m_gradientDialog) {
        auto* data = new NewGradientFillLayerData;
        data->SetGradientStyle(gradient.gradientStyle);
        data->SetGradientAngle(gradient.gradientAngle);
        data->SetGradientScale(gradient.gradientScale);
        data->SetGradientReverse(gradient.gradientReverse);
        data->SetGradientDrawOutside(gradient.gradientDrawOutside);
        data->SetGradientStops(gradient.gradientStops);
        data->SetBaseLine(gradient.baseLine);
        data->SetAdditionalValue(gradient.additionalValue);
        data->SetLayerID(i);
        data->SetBlendMode(0);
        data->SetGroup(uint(GetGroupOfRow(int(i) - 1)));
        data->SetOpacity(1.0);
        data->SetLocks(0);
        // Repeats the mask settings that Insert gave the layer, so that the command describes the
        // layer as it stands.
        if (document->HasSelection()) {
            data->SetMaskCreated(true);
            data->SetMaskEnabled(true);
            data->SetMaskLinked(false);
            data->SetMaskType(false);
            data->SetMaskPos(document->GetSelectionGeometry().topLeft());
            data->SetMask(document->GetSelectionMask());
        } else {
            data->SetMaskCreated(false);
        }
        // The layer's present name is used; asking MakeUniqueLayerName again would count this
        // layer too and turn "Gradient Fill 1" into "Gradient Fill 2".
        data->SetName(document->GetLayerName(i));
        command = new NewLayerCommand(view->GetModel(), view->GetLayerSelection(), false);
        command->SetCommandData(data);
        command->setText(ColorFillTr("New Gradient Fill Layer"));
    } else if (m_gradientDialog) {
        auto* data = new GradientFillLayerChangeCommandData;
        data->SetLayerID(i);
        data->SetPrevData(m_previousGradient);
        data->SetNewData(gradient);
        command = new GradientFillLayerChangeCommand(document);
        command->SetCommandData(data);
        command->setText(ColorFillTr("Modify Gradient Fill Layer"));
    } else if (m_creating) {
        // The layer shows the committed colour before the push, so its
        // pixels are the record's render.
        document->SetFillColor(i, colour);
        auto* data = new NewSolidColorFillLayerData;
        data->SetLayerID(i);
        data->SetBlendMode(0);
        data->SetGroup(uint(GetGroupOfRow(int(i) - 1)));
        data->SetOpacity(1.0);
        data->SetLocks(0);
        data->SetColor(colour);
        if (document->HasSelection()) {
            data->SetMaskCreated(true);
            data->SetMaskEnabled(true);
            data->SetMaskLinked(false);
            data->SetMaskType(false);
            data->SetMaskPos(document->GetSelectionGeometry().topLeft());
            data->SetMask(document->GetSelectionMask());
        } else {
            data->SetMaskCreated(false);
        }
        data->SetName(document->GetLayerName(i));
        command = new NewLayerCommand(view->GetModel(), view->GetLayerSelection(), false);
        command->SetCommandData(data);
        command->setText(ColorFillTr("New Color Fill Layer"));
    } else {
        auto* data = new ColorFillLayerChangeCommandData;
        data->SetLayerID(i);
        data->SetPrevColor(m_previousColor);
        data->SetNewColor(colour);
        command = new ColorFillLayerChangeCommand(document);
        command->SetCommandData(data);
        command->setText(ColorFillTr("Modify Color Fill Layer"));
    }
    // The push comes after the document is unlocked: a locked document
    // takes no change.
    FinishEdit();
    // The insertion counted one change already; the push counts it.
    if (m_creating)
        document->SetDocumentState(m_stateBefore);
    if (KestUndoStack* history = view->GetHistory()) {
        history->push(command);
    } else {
        command->redo();
        delete command;
    }
    // m_creating is still needed here and is cleared only after the push, unlike the members that
    // FinishEdit resets.
    if (m_creating) {
        if (m_fillType == 0)
            document->SetFillColor(i, colour);
        document->LayerDataChangedExternal(i);
    }
    m_creating = false;
}

void VLColorFill::OnDiscardChanges()
{
    // The layer goes or gets back what it had after the edit's end; the
    // history moves after that.
    const KestHistoryHold hold = std::move(m_historyHold);
    WaitForRender();
    // Read before FinishEdit, which sets the member to null. The wait above keeps a late render
    // from painting over what is restored below.
    VLDocumentView* view = m_editedView;
    const bool creating = m_creating;
    const uint i = uint(m_editedIndex);
    FinishEdit();
    m_creating = false;
    if (!view)
        return;
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    if (creating) {
        document->DeleteLayer(i);
        QItemSelectionModel* selection = view->GetLayerSelection();
        selection->clearSelection();
        // Index i belongs to row i - 1: with the layer at 3 removed, row 2 is selected.
        selection->select(view->GetModel()->index(int(i) - 1, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        document->SetDocumentState(m_stateBefore);
    } else if (m_fillType == 1) {
        FillLayerDataBase* data = nullptr;
        if (document->GetFillData(i, data))
            if (auto* record = dynamic_cast<GradientFillLayerData*>(data)) {
                *record = m_previousGradient;
                document->UpdateGradientFill(i);
                document->LayerDataChangedExternal(i);
            }
    } else {
        document->SetFillColor(i, m_previousColor);
    }
}

// The steps check for their objects first, so this also works when the dialog or the view is
// already gone. It leaves m_creating alone for its callers to clear.
void VLColorFill::FinishEdit()
{
    if (m_renderWatcher) {
        WaitForRender();
        // Deleting a watcher does not stop its task, hence the wait. It also drops a finished
        // signal still to come, so a pending change starts no new render.
        delete m_renderWatcher;
        m_renderWatcher = nullptr;
    }
    if (m_colorDialog) {
        // Disconnected first, so that hiding cannot bring Rejected or Accepted back here.
        // deleteLater is needed because this can run inside a signal of that same dialog.
        m_colorDialog->disconnect(this);
        m_colorDialog->hide();
        m_colorDialog->deleteLater();
        m_colorDialog = nullptr;
    }
    if (m_gradientDialog) {
        m_gradientDialog->disconnect(this);
        m_gradientDialog->hide();
        m_gradientDialog->deleteLater();
        m_gradientDialog = nullptr;
    }
    if (m_editedScene)
        m_editedScene->removeEventFilter(this);
    if (m_editedView) {
        m_editedView->removeEventFilter(this);
        m_editedView->GetModel()->GetDocument()->Unlock();
    }
    if (KToolBoxWidget* box = KToolBoxWidget::GetInstance())
        box->SetLockState(false);
    m_editedScene = nullptr;
    m_editedView = nullptr;
    m_editedAdapter = nullptr;
    m_renderRunning = m_changePending = false;
    // Releases a hold that is still here. OnCommitChanges and OnDiscardChanges have moved theirs
    // to a local, which keeps the history still until they return.
    m_historyHold.Reset();
    if (m_activateAction)
        m_activateAction->SetImplicitChecked(false);
    UpdateState();
}

// ---- colour picking ------------------------------------------------------------------

bool VLColorFill::eventFilter(QObject* watched, QEvent* event)
{
    // A backup round that began before the edit is heard too: the adapter
    // follows the document's backup signals all the time.
    if (m_colorDialog && (watched == m_editedScene || watched == m_editedView) && m_editedAdapter &&
        m_editedAdapter->IsBackupRunning() && IsPointerInputEvent(event->type()))
        return true;
    // Picking waits while a render runs: the press then goes to the base class.
    if (m_renderRunning || !m_colorDialog || event->type() != QEvent::GraphicsSceneMousePress ||
        watched != m_editedScene)
        return VLGeneralTool::eventFilter(watched, event);
    auto* press = static_cast<QGraphicsSceneMouseEvent*>(event);
    if (press->button() != Qt::LeftButton)
        return false;
    KTDocumentInterface* document = m_editedView->GetModel()->GetDocument();
    // Scene units times the pixel ratio give image pixels, rounded: at a ratio of 2 the point
    // (10.4, 20) becomes (21, 40).
    const QPoint p = (press->scenePos() * VLPixelRatioRound::GetPixelRatio()).toPoint();
    // A press outside the canvas picks nothing but is still consumed.
    if (!document->GetLayerRect(0).contains(p))
        return true;
    KTRGBA32i pixel;
    // The dialog gets an opaque colour: the alpha of the pixel is not passed on.
    if (document->GetLayerPixel(0, p, pixel))
        m_colorDialog->SetColor(QColor(int(pixel.r()), int(pixel.g()), int(pixel.b())));
    return true;
}
