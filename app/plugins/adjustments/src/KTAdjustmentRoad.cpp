// The dialog road of an adjustment: from the menu action through the
// dialog with its live preview in the layer to one paint command on OK, or
// the layer put back on Cancel; the document following, the enabling and
// the usage events.

#include "KTApplyLastAdjustment.h"
#include "KTImageAdjustment.h"

#include <KTAdjustmentWidget.h>
#include <KTCurvesWidget.h>
#include <KTDialog.h>
#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentLayerLockerForWrite.h>
#include <KTDocumentModel.h>
#include <KTMdiArea.h>
#include <KTMessageBox.h>
#include <KestAppKeyHook.h>
#include <KestUndoStack.h>
#include <LayerPaintCommand.h>
#include <LayerPaintCommandData.h>
#include <LayersWidget.h>
#include <VLActivateAction.h>
#include <VLApplication.h>
#include <VLDiagnostics.h>
#include <VLDocumentView.h>
#include <VLDocumentWidget.h>
#include <VLToolGroupManager.h>
#include <VLUID.h>

#include <QGridLayout>
#include <QMainWindow>
#include <QHash>
#include <QItemSelectionModel>
#include <QLayout>

#include <cmath>
#include <exception>

namespace {

// Function-local, so the sink is built on first use; the reference lets SetStatisticsSink replace
// what SendStatistics reads.
KTImageAdjustment::StatisticsSink& Sink()
{
    static KTImageAdjustment::StatisticsSink sink;
    return sink;
}

// The layer locks that keep an adjustment off a layer's pixels:
// transparent pixels, image pixels, everything.
constexpr uint PixelLocks = 1u | 2u | 8u;

} // namespace

// ---- the followed document --------------------------------------------------

VLDocumentWidget* KTImageAdjustment::CurrentWindow() const
{
    // The cast gives null for no window and for a window of another kind. CurrentView,
    // CurrentModel and CurrentDocument build on this and pass the null on, so a caller tests only
    // the last link it needs.
    return qobject_cast<VLDocumentWidget*>(m_window.data());
}

VLDocumentView* KTImageAdjustment::CurrentView() const
{
    VLDocumentWidget* window = CurrentWindow();
    return window ? window->GetView() : nullptr;
}

KTDocumentModel* KTImageAdjustment::CurrentModel() const
{
    VLDocumentView* view = CurrentView();
    return view ? view->GetModel() : nullptr;
}

KTDocumentInterface* KTImageAdjustment::CurrentDocument() const
{
    KTDocumentModel* model = CurrentModel();
    return model ? model->GetDocument() : nullptr;
}

// Gives the row an adjustment works on, or -1 unless exactly one row is selected. While the road
// runs it answers with the row taken at the start, so a changed selection cannot send the preview
// or the paint command to another layer. A row is one below its layer index: row 0 is layer 1, and
// layer 0 is out of reach.
int KTImageAdjustment::SelectedRow() const
{
    if (m_state != Idle)
        return m_roadRow;
    VLDocumentView* view = CurrentView();
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection)
        return -1;
    const QModelIndexList rows = selection->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

// For steps that cannot go on without a view, a document and a layer selection. The caller passes
// its own file and line, so the failure is reported against that step and not against this helper.
KTDocumentInterface* KTImageAdjustment::RequireDocument(const char* file, int line) const
{
    VLDocumentView* view = CurrentView();
    KTDocumentInterface* document = CurrentDocument();
    if (!view || !document || !view->GetLayerSelection())
        AssertFailed(file, line);
    return document;
}

uint KTImageAdjustment::RequireLayer(const char* file, int line) const
{
    KTDocumentInterface* document = RequireDocument(file, line);
    const int row = SelectedRow();
    // Also catches a row past the end: with 3 layers rows 0 and 1 are valid, while row 2 would
    // mean layer 3.
    if (row < 0 || uint(row + 1) >= document->GetLayerCount())
        AssertFailed(file, line);
    return uint(row + 1);
}

void KTImageAdjustment::OnDocumentActivated(QWidget* window)
{
    if (m_state != Idle || m_operation) {
        // An open road stays bound to its window, document and layer; the
        // newest activation is followed once the road is idle again.
        m_activationWaiting = true;
        m_waitingWindow = window;
        return;
    }
    Follow(qobject_cast<VLDocumentWidget*>(window));
}

// Moves the signal connections from the old document to the new one. The old ones go first,
// because CurrentView works from m_window and the old objects are out of reach once that is
// overwritten. A null window passes the early return, so following nothing still drops the
// connections and updates the action.
void KTImageAdjustment::Follow(VLDocumentWidget* window)
{
    if (window && window == CurrentWindow())
        return;
    if (VLDocumentView* view = CurrentView()) {
        if (QItemSelectionModel* selection = view->GetLayerSelection())
            disconnect(selection, nullptr, this, nullptr);
        if (KTDocumentModel* model = view->GetModel())
            disconnect(model, nullptr, this, nullptr);
        if (KTDocumentInterface* document = CurrentDocument())
            disconnect(document, nullptr, this, nullptr);
    }
    m_window = window;
    if (VLDocumentView* view = CurrentView()) {
        if (QItemSelectionModel* selection = view->GetLayerSelection())
            connect(selection, &QItemSelectionModel::selectionChanged, this,
                    &KTImageAdjustment::OnCurrentLayerSelChanged);
        if (KTDocumentModel* model = view->GetModel()) {
            connect(model, &KTDocumentModel::LayerSelectedChanged, this, &KTImageAdjustment::OnLayerSelectionChanged);
            connect(model, &KTDocumentModel::MaskSelectedChanged, this, &KTImageAdjustment::OnMaskSelectionChanged);
        }
        if (KTDocumentInterface* document = CurrentDocument()) {
            connect(document, &KTDocumentInterface::LocksChanged, this, &KTImageAdjustment::OnLayerLocksChanged);
            connect(document, &KTDocumentInterface::Locked, this, &KTImageAdjustment::OnDocumentLocked);
            connect(document, &KTDocumentInterface::Unlocked, this, &KTImageAdjustment::OnDocumentUnlocked);
        }
    }
    // The connections report later changes only, so the state the new document is already in has
    // to be read once here.
    UpdateActionState();
}

void KTImageAdjustment::OnCurrentLayerSelChanged() { UpdateActionState(); }
void KTImageAdjustment::OnLayerSelectionChanged(bool) { UpdateActionState(); }
void KTImageAdjustment::OnMaskSelectionChanged(bool) { UpdateActionState(); }
void KTImageAdjustment::OnLayerLocksChanged(uint, uint) { UpdateActionState(); }
void KTImageAdjustment::OnDocumentLocked() { UpdateActionState(); }
void KTImageAdjustment::OnDocumentUnlocked() { UpdateActionState(); }

// A locked document refuses, which also covers the road's own lock while its dialog is up. The
// layer must be of type 0 and its mask not selected. PixelLocks is 11, so a layer with only lock 4
// passes (4 & 11 is 0), while locks 5 refuse it (5 & 11 is 1). An empty layer passes here and is
// turned away in OnActivateAdjustment.
bool KTImageAdjustment::CanApply() const
{
    KTDocumentInterface* document = CurrentDocument();
    if (!document || document->GetLockState())
        return false;
    const int row = SelectedRow();
    if (row < 0 || uint(row + 1) >= document->GetLayerCount())
        return false;
    const uint layer = uint(row + 1);
    if (document->GetLayerType(layer) != 0 || CurrentModel()->GetMaskSelected(row))
        return false;
    return (document->GetLayerLocks(layer) & PixelLocks) == 0;
}

// ---- the dialog --------------------------------------------------------------

QString KTImageAdjustment::CreateBaseSession()
{
    // A refused id ends the call before anything is built; the empty string tells the caller so.
    if (!m_ids.RegisterID(BaseSession)) {
        VL_LOG(QStringLiteral("The base session is not created."));
        return QString();
    }
    InsertSession(BaseSession);
    InitSession(BaseSession);
    CreateWidget(BaseSession);
    // BaseWidget looks the widget up by session, so it answers only after CreateWidget. Without a
    // widget m_dialog stays null, which RememberAsLast and ApplyLast read as an adjustment with no
    // settings to keep.
    if (auto* widget = BaseWidget()) {
        m_dialog = new KTDialog;
        m_dialog->setWindowTitle(m_name);
        m_dialog->setObjectName(QStringLiteral("DIALOGSTYLE"));
        auto* layout = new QGridLayout(m_dialog->Content());
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the widget a child of the dialog's content, so it lives and dies with
        // the dialog.
        layout->addWidget(widget, 0, 0);
        connect(widget, &KTAdjustmentWidget::Ok, m_dialog, &KTDialog::Accept);
        connect(widget, &KTAdjustmentWidget::Cancel, m_dialog, &KTDialog::Reject);
        // The fixed constraint holds the dialog at its layout's size hint: it follows its contents
        // and cannot be resized by hand.
        if (m_id == VLUID::ADJ_WHITE_BALANCE && m_dialog->layout())
            m_dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
    return BaseSession;
}

KTDialog* KTImageAdjustment::GetDialog() const
{
    return m_dialog;
}

KTAdjustmentWidget* KTImageAdjustment::BaseWidget() const
{
    return qobject_cast<KTAdjustmentWidget*>(GetSessionWidget(BaseSession));
}

void KTImageAdjustment::ShowEmptyAreaMessage() const
{
    KTMessageBox::Information(KTMdiArea::MainWindow(), tr("Velmora"),
                              tr("Cannot apply %1 to an empty area.").arg(m_name), KTMessageBox::Close,
                              KTMessageBox::Close);
}

// Also called by ApplyLast. Past the idle test, only an unlocked document with one selected layer
// whose rect is not empty reaches StartDialog; the other cases end in the message. Standard
// exceptions are caught here because they must not escape into Qt's signal delivery.
void KTImageAdjustment::OnActivateAdjustment()
{
    try {
        KTDocumentInterface* document = CurrentDocument();
        if (!CurrentView() || !document)
            AssertFailed(__FILE__, __LINE__);
        if (m_state != Idle)
            return;
        if (!document->GetLockState()) {
            const int row = SelectedRow();
            if (row >= 0) {
                VLApplication::FlushData();
                if (!document->GetLayerRect(uint(row + 1)).isEmpty()) {
                    StartDialog();
                    return;
                }
            }
        }
        ShowEmptyAreaMessage();
    } catch (const std::exception&) {
        // The road was abandoned by a failed assertion (already logged).
        EndRoad(true);
    }
}

// Returns with the dialog up; OnAccepted or OnRejected carries the road on. The early returns come
// before the road is bound, so they leave m_state at Idle, which is how ApplyLast learns that no
// dialog was opened.
void KTImageAdjustment::StartDialog()
{
    if (m_activateAction->IsChecked() || m_activateAction->IsImplicitlyChecked())
        return;
    // Another implicitly active action has to let go first. If it does not allow a change, nothing
    // has been altered yet and there is nothing to undo.
    if (VLActivateAction* implicit = VLToolGroupManager::GetImplicitAction()) {
        if (implicit != m_activateAction) {
            if (!implicit->IsAllowChange()) {
                VL_LOG(QStringLiteral("Error to activate."));
                return;
            }
            implicit->SetImplicitChecked(false);
        }
        m_activateAction->SetImplicitChecked(true);
    }
    // From here the road is bound to this window, document and layer.
    m_roadRow = SelectedRow();
    // Set only after m_roadRow: once the state is not Idle, SelectedRow returns m_roadRow, which
    // would still be the -1 that EndRoad left there.
    m_state = Open;
    // Raised before the first step that can throw, so that EndRoad(true) ends the dialog and takes
    // back the changes made below to the view and the layers panel.
    m_dialogShown = true;
    VLDocumentView* view = CurrentView();
    RequireDocument(__FILE__, __LINE__);
    // While the dialog is open the user decides its end: a step then is
    // refused (it would move under the preview in the layer).
    m_historyHold.Reset(view->GetHistory(), KestUndoStack::SessionHold);
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(true);
    view->CreatePreview();
    view->SetOverrideCursor(QCursor(Qt::ArrowCursor));
    view->EnableViewModeSwitching(false);
    if (!m_dialog)
        AssertFailed(__FILE__, __LINE__);
    connect(m_dialog, &KTDialog::Accepted, this, &KTImageAdjustment::OnAccepted, Qt::UniqueConnection);
    connect(m_dialog, &KTDialog::Rejected, this, &KTImageAdjustment::OnRejected, Qt::UniqueConnection);
    // A tool window of its own over the view's top right corner, clear of
    // the preview's split line in the middle of the canvas. It is not made
    // a child of the view: a view closed while the dialog is up would take
    // the dialog and the session's widget with it.
    m_dialog->setParent(nullptr, m_dialog->windowFlags() | Qt::Tool);
    // The size is settled before the move because the corner depends on the dialog's width. In a
    // view 800 wide a dialog 300 wide starts at 800 - 300 - 16 = 484. In a view 200 wide that
    // would be -116, so the view's left edge is taken instead.
    m_dialog->adjustSize();
    const QPoint corner = view->mapToGlobal(QPoint(view->width() - m_dialog->width() - 16, 16));
    m_dialog->move(QPoint(std::max(corner.x(), view->mapToGlobal(QPoint(0, 0)).x()), corner.y()));
    // Changing the parent hides a widget, so showing it has to come after setParent.
    m_dialog->Show();
    m_dialog->activateWindow();
    m_dialog->setFocus(Qt::OtherFocusReason);
    // Locked before the widget gets its image, since from then on its results are written into the
    // layer.
    LockDocument();
    SetupWidgetImage();
    // Sent last, so an opening that failed on the way is not counted.
    SendStatistics(0);
}

// Chooses the pixels the preview runs on and hands them to the widget: the layer's own image, or
// its scaled cache when the view is zoomed out far enough. The read lock is held to the end of the
// method because source points into the document's image.
void KTImageAdjustment::SetupWidgetImage()
{
    KTAdjustmentWidget* widget = BaseWidget();
    if (!widget)
        return;
    connect(widget, &KTAdjustmentWidget::ImageReady, this, &KTImageAdjustment::OnImageReady, Qt::UniqueConnection);
    const uint layer = RequireLayer(__FILE__, __LINE__);
    KTDocumentInterface* document = CurrentDocument();
    VLDocumentView* view = CurrentView();
    KTDocumentLayerLockerForRead lock(document, layer);
    const VLImageRGBA32* source = document->GetLayerImage(layer);
    if (!source)
        AssertFailed(__FILE__, __LINE__);
    double scale = 1.0;
    m_scalingActive = false;
    if (document->IsDynamicResolutionScalingEnabled() && !document->HasSelection()) {
        const double zoom = view->GetScale();
        // Rounds the zoom up to the next 10 percent, with 10 as the floor: 0.37 gives 40, 0.05
        // gives 10. With a document value of 50 the cache is used at 40 percent but not at 60,
        // where it would be coarser than the document allows.
        const int percent = zoom <= 0.1 ? 10 : int(std::ceil(zoom * 10.0)) * 10;
        const bool active = document->GetDynamicResolutionScalingValue() >= percent;
        view->SetDynamicResolutionScalingActive(active);
        view->SetDynamicResolutionScalingValue(float(percent) / 100.0f);
        document->SetDynamicResolutionScalingActive(active);
        document->SetDynamicResolutionScalingFactor(float(percent) / 100.0f);
        // The caches are rebuilt before the pointer is fetched. m_scalingActive is set only when
        // this layer has a cache; TakePriorImage relies on it to know that the full-size pixels
        // have not been adjusted yet.
        if (active) {
            emit document->UseDocumentSizeForUpdateContent(true);
            document->RebuildScaledCaches();
            if (const VLImageRGBA32* cache = document->GetLayerScaledCache(layer)) {
                source = cache;
                scale = double(percent) / 100.0;
                m_scalingActive = true;
            }
        }
    }
    widget->SetupActivation(source->Width(), source->Height());
    const QRect layerRect = document->GetLayerRect(layer);
    if (auto* curves = qobject_cast<KTCurvesWidget*>(widget))
        curves->SetSourceGeometry(layerRect.topLeft(), scale);
    if (document->HasSelection()) {
        const QRect geometry = document->GetSelectionGeometry();
        // The mask offset is counted from the layer's corner and the bounding rect from the
        // mask's. With the layer at (10, 20), the mask at (30, 50) and the bounds starting at (35,
        // 60), the offset is (20, 30) and the rect starts at (5, 10).
        widget->SetImage(*source, document->GetSelectionMask(), geometry.topLeft() - layerRect.topLeft(),
                         document->GetSelectionBoundingRect().translated(-geometry.topLeft()));
    } else {
        widget->SetImage(*source, VLImageRGBA32(), QPoint(), QRect());
    }
    widget->SetView(view);
}

// Carries each preview result into the layer. Called directly and not by a signal, it has no
// sender and falls back to the base widget. A result that comes in when the road is idle is
// dropped, as it would paint over the final pixels.
void KTImageAdjustment::OnImageReady()
{
    auto* widget = qobject_cast<KTAdjustmentWidget*>(sender());
    if (!widget)
        widget = BaseWidget();
    if (!widget || m_state == Idle)
        return;
    try {
        WriteResultToLayer(widget->AdjustedImage());
    } catch (const std::exception&) {
        EndRoad(true);
    }
}

// Puts an image back where the preview's source came from, the scaled cache or the layer itself.
// The preview, the accepted result and the source restored on Cancel all pass through here, so the
// image must have the resolution of that source.
void KTImageAdjustment::WriteResultToLayer(const VLImageRGBA32& image)
{
    const uint layer = RequireLayer(__FILE__, __LINE__);
    KTDocumentInterface* document = CurrentDocument();
    const bool scaled = document->IsDynamicResolutionScalingActive() && !document->HasSelection();
    {
        KTDocumentLayerLockerForWrite lock(document, layer);
        VLImageRGBA32* target = scaled ? document->GetLayerScaledCache(layer) : document->GetLayerImage(layer);
        if (!target)
            AssertFailed(__FILE__, __LINE__);
        // Assigning the image replaces the rect as well. The target's own rect is kept and set
        // again, so the layer does not move in the document.
        const QRect rect = target->GetRect();
        *target = image;
        target->SetRect(rect);
    }
    // The inner block has released the write lock by now, so the blending started below can read
    // the layer.
    document->LayerDataChangedExternal(layer);
    const QRect layerRect = document->GetLayerRect(layer);
    if (document->HasSelection()) {
        // With a selection only its overlap with the layer is blended; without an overlap there is
        // nothing to redraw.
        const QRect area = document->GetSelectionBoundingRect().intersected(layerRect);
        if (area.isEmpty())
            return;
        document->BlendRect(area);
    } else {
        document->BlendRect(scaled ? QRect() : layerRect);
    }
}

// EndDialog goes first: it cuts ImageReady, so no late preview can write into the layer while
// Apply gathers the pixels for undo and redo.
void KTImageAdjustment::OnAccepted()
{
    try {
        EndDialog();
        Apply();
    } catch (const std::exception&) {
        EndRoad(true);
    }
}

void KTImageAdjustment::OnRejected()
{
    try {
        EndDialog();
        Restore();
    } catch (const std::exception&) {
        EndRoad(true);
    }
}

// Takes back what StartDialog set up but leaves m_state alone, so the road stays bound to its row
// until EndRoad. m_dialogShown lets it run once per opening, which is why EndRoad(true) may call
// it after OnAccepted already has.
void KTImageAdjustment::EndDialog()
{
    if (!m_dialogShown || m_activateAction->IsChecked())
        return;
    m_dialogShown = false;
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(false);
    if (VLDocumentView* view = CurrentView()) {
        view->RemovePreview();
        view->EnableViewModeSwitching(true);
        view->RestoreOverrideCursor();
    }
    if (m_dialog) {
        disconnect(m_dialog, &KTDialog::Accepted, this, &KTImageAdjustment::OnAccepted);
        disconnect(m_dialog, &KTDialog::Rejected, this, &KTImageAdjustment::OnRejected);
        m_dialog->hide();
    }
    if (KTAdjustmentWidget* widget = BaseWidget()) {
        widget->SetView(nullptr);
        disconnect(widget, &KTAdjustmentWidget::ImageReady, this, &KTImageAdjustment::OnImageReady);
    }
    // The lock is given up even though the road goes on: Apply and Restore either finish at once
    // or take it again through BeginOperation.
    UnlockDocument();
    // Raised just for the unchecking below and lowered straight after it.
    m_allowChange = true;
    m_activateAction->SetImplicitChecked(false);
    m_allowChange = false;
}

// Returns the pixels from before the adjustment, for undo, and leaves the adjusted full-size
// pixels in the layer, for redo. Without scaling the preview has already written those, and the
// widget's source image is the prior state.
VLImageRGBA32 KTImageAdjustment::TakePriorImage()
{
    KTAdjustmentWidget* widget = BaseWidget();
    if (!m_scalingActive)
        return widget->SourceImage();
    // The preview ran on the scaled cache: the full-size layer gets the
    // adjustment now, processed as a copy outside the lock (the blending
    // thread may read the layer meanwhile) and installed under the write
    // lock.
    const uint layer = RequireLayer(__FILE__, __LINE__);
    KTDocumentInterface* document = CurrentDocument();
    VLImageRGBA32 prior;
    {
        KTDocumentLayerLockerForRead lock(document, layer);
        const VLImageRGBA32* image = document->GetLayerImage(layer);
        if (!image)
            AssertFailed(__FILE__, __LINE__);
        prior = *image;
    }
    VLImageRGBA32 result = prior;
    // No mask is needed: the scaled cache is used only without a selection, so the whole image is
    // converted.
    widget->ConvertImage(result, VLImageRGBA32(), QPoint(), QRect());
    {
        KTDocumentLayerLockerForWrite lock(document, layer);
        VLImageRGBA32* image = document->GetLayerImage(layer);
        if (!image)
            AssertFailed(__FILE__, __LINE__);
        const QRect rect = image->GetRect();
        *image = result;
        image->SetRect(rect);
    }
    document->LayerDataChangedExternal(layer);
    return prior;
}

// Pushes the command at once when processing is done, and otherwise leaves the rest to
// OnAcceptFinished. Both ways store the settings, push the command, clear the widget's data and
// end the road.
void KTImageAdjustment::Apply()
{
    KTAdjustmentWidget* widget = BaseWidget();
    if (!widget) {
        EndRoad();
        return;
    }
    RequireDocument(__FILE__, __LINE__);
    if (widget->WaitForProcessingFinished(false)) {
        RememberAsLast();
        // The argument is evaluated first, so a full-size result is already in the layer when
        // PushPaintCommand reads it for redo.
        PushPaintCommand(TakePriorImage());
        // Cleared only after the command is built, because the source image is part of the
        // widget's data.
        widget->ClearData();
        SendStatistics(1);
        EndRoad();
    } else {
        FinishLater(FinishingApply, &KTImageAdjustment::OnAcceptFinished);
    }
}

// Writes the source back to where the preview ran. With scaling that is the cache alone, since the
// full-size layer is not touched before TakePriorImage.
void KTImageAdjustment::Restore()
{
    KTAdjustmentWidget* widget = BaseWidget();
    if (!widget) {
        EndRoad();
        return;
    }
    if (widget->WaitForProcessingFinished(true)) {
        WriteResultToLayer(widget->SourceImage());
        widget->ClearData();
        SendStatistics(2);
        EndRoad();
    } else {
        FinishLater(FinishingCancel, &KTImageAdjustment::OnRejectFinished);
    }
}

void KTImageAdjustment::FinishLater(RoadState state, void (KTImageAdjustment::*finished)(int))
{
    // The run still under way ends the road when it finishes; until then
    // the document and the shortcuts stay out of the user's reach.
    m_state = state;
    // From here the road ends by itself: a step asked for meanwhile waits
    // for the adjustment's step (or the source put back) and then moves.
    if (VLDocumentView* view = CurrentView())
        m_historyHold.Reset(view->GetHistory(), KestUndoStack::WorkHold);
    // Both slots disconnect themselves on entry, so the Finished of a later run does not end the
    // next road.
    connect(BaseWidget(), &KTAdjustmentWidget::Finished, this, finished, Qt::UniqueConnection);
    // EndDialog has unlocked the document, so it is locked again here for as long as the run
    // lasts.
    BeginOperation();
}

// A run that ends with ok at 0 has no result to keep: the source goes back, no command is pushed
// and the event sent is that of a cancel.
void KTImageAdjustment::OnAcceptFinished(int ok)
{
    KTAdjustmentWidget* widget = BaseWidget();
    if (!widget)
        return;
    disconnect(widget, &KTAdjustmentWidget::Finished, this, &KTImageAdjustment::OnAcceptFinished);
    try {
        if (ok) {
            RememberAsLast();
            // ImageReady was cut in EndDialog, so this result has not reached the layer. It has to
            // be there before PushPaintCommand takes the layer's pixels for redo.
            WriteResultToLayer(widget->AdjustedImage());
            PushPaintCommand(TakePriorImage());
            SendStatistics(1);
        } else {
            WriteResultToLayer(widget->SourceImage());
            SendStatistics(2);
        }
        widget->ClearData();
    } catch (const std::exception&) {
        EndRoad(true);
        return;
    }
    EndRoad();
}

// The argument is ignored: after Cancel the source goes back whether the run succeeded or not.
void KTImageAdjustment::OnRejectFinished(int)
{
    KTAdjustmentWidget* widget = BaseWidget();
    if (!widget)
        return;
    disconnect(widget, &KTAdjustmentWidget::Finished, this, &KTImageAdjustment::OnRejectFinished);
    try {
        WriteResultToLayer(widget->SourceImage());
        widget->ClearData();
        SendStatistics(2);
    } catch (const std::exception&) {
        EndRoad(true);
        return;
    }
    EndRoad();
}

// Asks the document and not m_scalingActive, so scaling is also ended where it was switched on but
// the layer had no cache. The flags go off before BlendAll, so the last blend no longer runs in
// scaled mode.
void KTImageAdjustment::ResetDynamicScaling()
{
    KTDocumentInterface* document = CurrentDocument();
    VLDocumentView* view = CurrentView();
    if (!document || !document->IsDynamicResolutionScalingActive())
        return;
    if (view)
        view->SetDynamicResolutionScalingActive(false);
    document->SetDynamicResolutionScalingActive(false);
    emit document->UseDocumentSizeForUpdateContent(false);
    document->SetDynamicResolutionScalingHold(false);
    document->BlendAll();
}

// Locks only a document that is not locked yet, and remembers it only then, so UnlockDocument does
// not release a lock taken elsewhere. A second call under the road's own lock changes nothing.
void KTImageAdjustment::LockDocument()
{
    KTDocumentInterface* document = CurrentDocument();
    if (document && !document->GetLockState()) {
        document->Lock();
        m_lockedDocument = document;
    }
}

void KTImageAdjustment::UnlockDocument()
{
    if (m_lockedDocument && m_lockedDocument->GetLockState())
        m_lockedDocument->Unlock();
    m_lockedDocument = nullptr;
}

void KTImageAdjustment::BeginOperation()
{
    m_operation = true;
    LockDocument();
    if (KestAppKeyHook* hook = KestAppKeyHook::instance())
        hook->DisableAllRegisteredShortcuts();
}

// EndRoad calls this for roads without a BeginOperation too. The waiting activation is followed
// only in the Idle state, so m_state has to be set before the call; otherwise the action would
// stay with the old window.
void KTImageAdjustment::EndOperation()
{
    UnlockDocument();
    if (KestAppKeyHook* hook = KestAppKeyHook::instance())
        hook->EnableAllRegisteredShortcuts();
    m_operation = false;
    if (m_state == Idle && m_activationWaiting) {
        m_activationWaiting = false;
        Follow(qobject_cast<VLDocumentWidget*>(m_waitingWindow.data()));
    }
}

void KTImageAdjustment::EndRoad(bool abandoned)
{
    // Every exit of the road, an abandoned one too: a dialog still up is
    // ended, a source the layer no longer shows goes back, the document is
    // unlocked and the shortcuts are on again.
    if (m_state == Idle && !m_dialogShown) {
        // Reached when a slot failed before the road was bound, for example without a document:
        // there is nothing to put back.
        m_historyHold.Reset();
        UpdateActionState();
        return;
    }
    if (abandoned) {
        // The clean-up steps that may throw have their own try, so a second failure cannot skip
        // the unlocking further down.
        try {
            EndDialog();
        } catch (const std::exception&) {
        }
    }
    if (m_state != Idle) {
        if (KTAdjustmentWidget* widget = BaseWidget()) {
            if (abandoned) {
                // The run is waited for before the source goes back and the data is cleared, so
                // that it does not go on working with them.
                widget->WaitForProcessingFinished(true);
                try {
                    // The source is empty when the opening failed before SetImage; writing it
                    // would wipe the layer.
                    if (!widget->SourceImage().IsEmpty())
                        WriteResultToLayer(widget->SourceImage());
                } catch (const std::exception&) {
                }
            }
            disconnect(widget, &KTAdjustmentWidget::Finished, this, nullptr);
            if (abandoned)
                widget->ClearData();
        }
    }
    // Follows the write-back above, which needs the scaling flag to choose between cache and
    // layer, and a state other than Idle to find the road's row.
    ResetDynamicScaling();
    m_scalingActive = false;
    m_state = Idle;
    m_roadRow = -1;
    EndOperation();
    // Steps asked for meanwhile now move over the road's own step.
    m_historyHold.Reset();
    UpdateActionState();
}

// Makes the undo step from prior and the layer's present pixels, so the layer must already hold
// the final result. With a selection only the overlapping part is stored for each side, which
// keeps the step small.
bool KTImageAdjustment::PushPaintCommand(const VLImageRGBA32& prior)
{
    const uint layer = RequireLayer(__FILE__, __LINE__);
    KTDocumentInterface* document = CurrentDocument();
    VLDocumentView* view = CurrentView();
    auto* data = new LayerPaintCommandData;
    LayerPaintCommand* command = nullptr;
    try {
        data->SetLayerID(layer);
        {
            KTDocumentLayerLockerForRead lock(document, layer);
            const VLImageRGBA32* current = document->GetLayerImage(layer);
            if (!current)
                AssertFailed(__FILE__, __LINE__);
            const QRect layerRect = document->GetLayerRect(layer);
            data->SetUndoGeometry(layerRect);
            if (document->HasSelection()) {
                // For a layer at (10, 20) sized 100 x 80 and selection bounds from (50, 60) sized
                // 200 x 200, area is 60 x 40 at (50, 60). inLayer is the same size at (40, 40),
                // counted from the layer's corner, and part starts at (0, 0). Without an overlap
                // both images are empty.
                const QRect area = document->GetSelectionBoundingRect().intersected(layerRect);
                const QRect inLayer = area.translated(-layerRect.topLeft());
                const QRect part(QPoint(0, 0), area.size());
                data->SetUndoImage(area.isEmpty() ? VLImageRGBA32() : prior.CopyRegion(inLayer), part);
                data->SetRedoImage(area.isEmpty() ? VLImageRGBA32() : current->CopyRegion(inLayer), part);
                data->SetRedoGeometry(area);
            } else {
                data->SetRedoGeometry(layerRect);
                data->SetUndoImage(prior, QRect());
                data->SetRedoImage(*current, QRect());
            }
        }
        command = new LayerPaintCommand(document, false);
        command->SetCommandData(data);
        // The command has the data now; clearing the pointer keeps the handlers below from
        // deleting it as well.
        data = nullptr;
        command->setText(m_name);
        KestUndoStack* stack = view ? view->GetHistory() : nullptr;
        if (!stack) {
            delete command;
            return false;
        }
        stack->push(command);
        return true;
    } catch (const std::exception& error) {
        // A standard exception, a failed assertion in the block included, ends here as false; the
        // handler after this one cleans up and passes the rest on. Deleting a null pointer does
        // nothing, so both can run at whatever point the building stopped.
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
        delete command;
        delete data;
        return false;
    } catch (...) {
        VL_LOG(QStringLiteral("Unexpected unknown exception"));
        delete command;
        delete data;
        throw;
    }
}

// ---- last adjustment -----------------------------------------------------------

void KTImageAdjustment::RememberAsLast()
{
    Adjustment::KTApplyLast* last = Adjustment::KTApplyLast::Instance();
    if (!last)
        return;
    // Kept as they were applied, so moving the controls later, or a dialog that is then cancelled,
    // does not change what ApplyLast repeats.
    if (m_dialog)
        m_lastBlob = GetSessionBlob(BaseSession);
    last->SetLastAdjustment(this);
}

void KTImageAdjustment::OnApplyLast()
{
    ApplyLast();
}

// Repeats the adjustment by loading the kept settings and sending them down the normal dialog
// road, with OK given by the code. One repeat that goes through therefore sends three events: 183
// for the repeat, then 180 and 181 for the opening and the apply.
void KTImageAdjustment::ApplyLast()
{
    SendStatistics(3);
    if (!m_dialog)
        return;
    SetSessionBlob(BaseSession, m_lastBlob);
    // Controls moved since the apply come back even where the session
    // already holds the applied values.
    for (int role : GetSessionRoles(BaseSession).keys())
        UpdateWidgetFromSession(BaseSession, role);
    OnActivateAdjustment();
    // OnActivateAdjustment may turn the layer away, and the state tells whether the dialog came
    // up. If the preview is still running after OK, Apply hands over to FinishLater as it does for
    // a user's click.
    if (m_state == Open)
        m_dialog->Accept();
}

// ---- usage events ------------------------------------------------------------

QString KTImageAdjustment::EnglishName(const QString& id)
{
    // Not passed through tr(), so the events carry the same names in every interface language. An
    // id without an entry gives an empty string, which SendStatistics treats as a failed
    // assertion; a new adjustment that sends events needs its line here.
    static const QHash<QString, QString> names = {
        {VLUID::ADJ_BLACK_AND_WHITE, QStringLiteral("Black and White")},
        {VLUID::ADJ_BRIGHTNESS_CONTRAST, QStringLiteral("Brightness Contrast")},
        {VLUID::ADJ_COLOR_BALANCE, QStringLiteral("Color Balance")},
        {VLUID::ADJ_COLOR_ENHANCER, QStringLiteral("Color enhancer")},
        {VLUID::ADJ_COLORIZE, QStringLiteral("Colorize")},
        {VLUID::ADJ_CURVES, QStringLiteral("Curves")},
        {VLUID::ADJ_DESATURATE, QStringLiteral("Desaturate")},
        {VLUID::ADJ_EXPOSURE, QStringLiteral("Exposure")},
        {VLUID::ADJ_GAMMA_CORRECTION, QStringLiteral("Gamma Correction")},
        {VLUID::ADJ_HUE_SATURATION, QStringLiteral("Hue Saturation")},
        {VLUID::ADJ_INVERT, QStringLiteral("Invert")},
        {VLUID::ADJ_LEVELS, QStringLiteral("Levels")},
        {VLUID::ADJ_PHOTO_FILTER, QStringLiteral("Photo filter")},
        {VLUID::ADJ_POSTERIZE, QStringLiteral("Posterize")},
        {VLUID::ADJ_COLOR_REPLACEMENT, QStringLiteral("Color Replacement")},
        {VLUID::ADJ_SIGN, QStringLiteral("Sign")},
        {VLUID::ADJ_COLOR_TEMPERATURE, QStringLiteral("Color temperature")},
        {VLUID::ADJ_THRESHOLD, QStringLiteral("Threshold")},
        {VLUID::ADJ_TINT, QStringLiteral("Tint")},
        {VLUID::ADJ_WATERMARK, QStringLiteral("Watermark")},
        {VLUID::ADJ_WHITE_BALANCE, QStringLiteral("White Balance")},
        {VLUID::ADJ_SELECTIVE_COLORS, QStringLiteral("Selective Color")},
        {VLUID::ADJ_FILL_COLOR, QStringLiteral("Fill color")},
    };
    return names.value(id);
}

// kind is the index into the table: 2 gives "adjustment_cancel" with code 182. It is checked
// before the table is read, and a value outside 0 to 3 fails the assertion.
void KTImageAdjustment::SendStatistics(int kind) const
{
    struct Event
    {
        const char* name;
        int code;
    };
    static const Event events[] = {{"adjustment_open", 180}, {"adjustment_apply", 181},
                                   {"adjustment_cancel", 182}, {"adjustment_last", 183}};
    const QString type = EnglishName(m_id);
    if (type.isEmpty() || kind < 0 || kind > 3)
        AssertFailed(__FILE__, __LINE__);
    const QString name = QString::fromLatin1(events[kind].name);
    // A sink that is set takes the event instead of the application; an empty one lets it through
    // to VLApplication.
    if (const StatisticsSink& sink = Sink()) {
        sink(name, events[kind].code, type);
        return;
    }
    VLApplication::SendStatisticsEvent(name, events[kind].code, {{QStringLiteral("type"), type}});
}

void KTImageAdjustment::SetStatisticsSink(const StatisticsSink& sink)
{
    Sink() = sink;
}
