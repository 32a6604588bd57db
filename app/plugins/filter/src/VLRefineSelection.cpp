/*
 * Refines the document's selection mask through a dialog, with the document itself showing the
 * preview. Activate opens the dialog, and PrepareWidget hands the current mask and its offset to
 * the widget, which keeps them as the state to go back to. Results are written straight into the
 * document by SetSelection, without an undo step. FinishAccept then records the change once
 * through ApplySelection, or puts the old mask back, as FinishReject does. Both must read the old
 * mask before they clear the widget's data.
 */
#include "VLRefineSelection.h"

#include "KTBlurFilters.h"

#include <KTDocumentInterface.h>
#include <KTMdiArea.h>
#include <KTMessageBox.h>
#include <KestUndoStack.h>
#include <MWSelectionCommand.h>
#include <MWSelectionCommandData.h>
#include <VLApplication.h>
#include <VLDiagnostics.h>
#include <VLDocumentView.h>
#include <VLMenuManager.h>
#include <VLRefineSelectionWidget.h>

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>
#include <QSignalMapper>

#include <exception>

const QString VLRefineSelection::ID = QStringLiteral("{00000000-0000-0000-0000-000000000035}");

namespace {

// The static is built at the first call, so the hook can be set at any time, even while other
// statics are being initialised. An empty function tests as false, and calling one would throw, so
// the caller tests it first.
std::function<void(const MWSelectionCommandData&)>& RefineCommandHook()
{
    static std::function<void(const MWSelectionCommandData&)> hook;
    return hook;
}

// Built on first use like the command hook, and likewise tested before it is called.
std::function<void(unsigned, const QColor&)>& RefineDisplaySink()
{
    static std::function<void(unsigned, const QColor&)> sink;
    return sink;
}

// A variant with nothing to convert gives an empty byte array, which is then what
// SeparableRecordFrom receives.
VLRefineSelectionProcessing::Params RefineParams(const QVariant& value)
{
    return SeparableRecordFrom<VLRefineSelectionProcessing::Params>(value.toByteArray());
}

} // namespace

VLRefineSelection::VLRefineSelection(QObject* parent) : KTFilter(tr("Refine selection"), ID, parent)
{
    // The mapper turns a widget's change signal into the session's id. It has no parent, so the
    // destructor deletes it.
    m_mapper = new QSignalMapper;
    connect(m_mapper, &QSignalMapper::mappedString, this, &VLRefineSelection::OnParamChangedFromUser);
}

VLRefineSelection::~VLRefineSelection()
{
    // The application was given a plain pointer to the action, so it is told to drop it before the
    // action is deleted below.
    if (m_action)
        if (VLApplication* application = VLApplication::GetInstance())
            application->RegisterRefineSelectionAction(nullptr);
    delete m_mapper;
    delete m_action;
}

void VLRefineSelection::SetCommandHook(const std::function<void(const MWSelectionCommandData&)>& hook)
{
    RefineCommandHook() = hook;
}

void VLRefineSelection::SetDisplaySink(const std::function<void(unsigned, const QColor&)>& sink)
{
    RefineDisplaySink() = sink;
}

// The colour is passed on only if valid, so a call without one leaves the view's shield colour as
// it was. The sink is told even when there is no view.
void VLRefineSelection::Display(unsigned mode, const QColor& shield)
{
    if (VLDocumentView* view = CurrentView()) {
        view->SetSelectionMode(mode);
        if (shield.isValid())
            view->SetSelectionShieldColor(shield);
    }
    if (RefineDisplaySink())
        RefineDisplaySink()(mode, shield);
}

QWidget* VLRefineSelection::CreateWidget(const QString& session)
{
    auto* widget = new VLRefineSelectionWidget(session == BaseSession ? KTFilterWidgetBase::DialogForm
                                                                      : KTFilterWidgetBase::PanelForm);
    // The stored values go in before the signal is connected, so filling the widget doesn't count
    // as a change by the user.
    widget->SetValue(RefineParams(GetSessionData(session, 0)));
    connect(widget, &KTFilterWidgetBase::ValueChanged, m_mapper, QOverload<>::of(&QSignalMapper::map));
    m_mapper->setMapping(widget, session);
    SetSessionWidget(session, widget);
    return widget;
}

void VLRefineSelection::InitSession(const QString& session)
{
    SetSessionData(session, SeparableRecordBytes(VLRefineSelectionProcessing::Params()), 0);
}

void VLRefineSelection::UpdateWidgetFromSession(const QString& session, int role)
{
    // Role 0 holds the parameter record, the one piece of session data this widget shows.
    if (role != 0)
        return;
    if (auto* widget = qobject_cast<VLRefineSelectionWidget*>(GetSessionWidget(session)))
        widget->SetValue(RefineParams(GetSessionData(session, 0)));
}

void VLRefineSelection::OnParamChangedFromUser(const QString& sessionID)
{
    // The widget's whole record is stored as pending parameters, not just the value that changed.
    if (auto* widget = qobject_cast<VLRefineSelectionWidget*>(GetSessionWidget(sessionID)))
        SetPendingParams(sessionID, SeparableRecordBytes(widget->GetValue()), 0);
}

void VLRefineSelection::CreateActions()
{
    // If no action is made, m_action stays null, and UpdateActionState and the destructor both
    // allow for that.
    m_action = VLMenuManager::CreateAction(VLMenuManager::SelectMenu, 20);
    if (!m_action)
        return;
    m_action->setText(GetName());
    connect(m_action, &QAction::triggered, this, &KTFilter::OnActivateFilter);
    m_action->setEnabled(false);
    if (VLApplication* application = VLApplication::GetInstance())
        application->RegisterRefineSelectionAction(m_action);
    UpdateActionState();
}

void VLRefineSelection::UpdateActionState()
{
    if (m_action)
        m_action->setEnabled(CanApply());
}

// Decides whether the menu entry is enabled. Activate makes its own checks, because it answers a
// missing selection with a message and also looks at the road state.
bool VLRefineSelection::CanApply() const
{
    KTDocumentInterface* document = CurrentDocument();
    return document && !document->GetLockState() && document->HasSelection();
}

quint64 VLRefineSelection::MemoryPixels() const
{
    // The selection mask, since no layer row need be selected.
    KTDocumentInterface* document = CurrentDocument();
    if (!document)
        return 0;
    const VLImageRGBA32& mask = document->GetSelectionMask();
    // Each side is widened before the multiplication: 70000 x 70000 = 4,900,000,000 would not fit
    // in 32 bits.
    return quint64(mask.Width()) * quint64(mask.Height());
}

void VLRefineSelection::Activate()
{
    KTDocumentInterface* document = CurrentDocument();
    // Without a document, with a locked one, or while an earlier run is still under way, nothing
    // happens and the user gets no message.
    if (!document || document->GetLockState() || GetRoadState() != Idle)
        return;
    if (document->HasSelection()) {
        OpenDialog();
        return;
    }
    KTMessageBox::Information(KTMdiArea::MainWindow(), QStringLiteral("Velmora"),
                              tr("Cannot apply %1 to an empty selection.").arg(GetName()), KTMessageBox::Ok,
                              KTMessageBox::Ok);
}

void VLRefineSelection::PrepareWidget()
{
    auto* widget = qobject_cast<VLRefineSelectionWidget*>(BaseWidget());
    KTDocumentInterface* document = CurrentDocument();
    if (widget && document) {
        // Connected before the widget gets its image, so no result from then on is missed. Unique
        // connections keep a widget that is prepared again from delivering each signal twice.
        connect(widget, &KTFilterWidgetBase::ImageReady, this, &KTFilter::OnImageReady, Qt::UniqueConnection);
        widget->SetCanvasSize(document->GetDocumentSize());
        widget->SetSelectionOffset(document->GetSelectionMaskOffset());
        // The mask is handed over as the image, with an empty position; its place in the document
        // travels separately as the selection offset.
        widget->SetImage(document->GetSelectionMask(), nullptr, QPoint(), QRect());
        widget->SetView(CurrentView());
        connect(widget, &VLRefineSelectionWidget::ModeChanged, this, &VLRefineSelection::OnSelectionMode,
                Qt::UniqueConnection);
        connect(widget, &VLRefineSelectionWidget::ShieldColorChanged, this, &VLRefineSelection::OnShieldColor,
                Qt::UniqueConnection);
        UpdateSelectionDisplay();
    }
    SendUsageEvent(QStringLiteral("select_refine_open"), 198);
}

void VLRefineSelection::ReleaseWidget()
{
    KTFilter::ReleaseWidget();
    // Puts the view back into the mode that also serves the Ants choice, whatever the dialog had
    // set.
    Display(1);
}

void VLRefineSelection::OnSelectionMode()
{
    UpdateSelectionDisplay();
}

void VLRefineSelection::OnShieldColor()
{
    UpdateSelectionDisplay();
}

// Maps the widget's choice to the view's mode: 1 for Ants, 2 with a shield colour for the other
// three. A value outside these leaves the display unchanged.
void VLRefineSelection::UpdateSelectionDisplay()
{
    auto* widget = qobject_cast<VLRefineSelectionWidget*>(BaseWidget());
    if (!widget)
        return;
    switch (widget->SelectionMode()) {
    case VLRefineSelectionWidget::Ants:
        Display(1);
        break;
    case VLRefineSelectionWidget::OnBlack:
        Display(2, Qt::black);
        break;
    case VLRefineSelectionWidget::OnWhite:
        Display(2, Qt::white);
        break;
    case VLRefineSelectionWidget::OnCustom:
        Display(2, widget->GetCustomColor());
        break;
    default:
        break;
    }
}

void VLRefineSelection::ShowResult()
{
    // When a signal led here, its sender is taken as the widget; otherwise the base session's
    // widget is used. A sender of another type ends the call without a fallback.
    auto* widget = qobject_cast<VLRefineSelectionWidget*>(sender() ? sender() : BaseWidget());
    if (!widget)
        return;
    const VLRefineSelectionProcessing::VLRefineSelectionResult result = widget->GetProcessingResult();
    SetSelection(result.image, result.offset);
}

void VLRefineSelection::SetSelection(const VLImageRGBA32& image, const QPoint& offset)
{
    KTDocumentInterface* document = CurrentDocument();
    if (!document)
        return;
    VLImageRGBA32 mask = image;
    // The mask's own rectangle is moved to the origin, as its place in the document is given by
    // offset alone.
    mask.SetRect(QRect(QPoint(0, 0), mask.Size()));
    document->SetSelectionMask(mask, offset);
    document->EndEditSelection();
    // Asked only after the new mask is in place: if refining left nothing selected, the mask is
    // replaced by an empty one at (0, 0), so no blank mask with a size and offset remains.
    if (!document->HasSelection())
        document->SetSelectionMask(VLImageRGBA32(), QPoint(0, 0));
}

// Expects the document to hold the new selection already: that becomes the redo state, while
// previous and offset become the undo state. Calling it before SetSelection would record the old
// mask on both sides.
void VLRefineSelection::ApplySelection(const VLImageRGBA32& previous, const QPoint& offset)
{
    KTDocumentInterface* document = CurrentDocument();
    VLDocumentView* view = CurrentView();
    if (!document)
        return;
    auto* data = new MWSelectionCommandData;
    MWSelectionCommand* command = nullptr;
    const auto restore = [&] {
        // No step could be made: the selection from before goes back.
        SetSelection(previous, offset);
    };
    try {
        data->SetNoUndoSelection(false);
        data->SetUndoSel(offset, previous);
        if (document->HasSelection())
            data->SetRedoSel(document->GetSelectionMaskOffset(), document->GetSelectionMask(),
                             SelectionCommandData::Replace);
        else
            data->SetRedoSel(QPoint(0, 0), VLImageRGBA32(), SelectionCommandData::Replace);
        // Runs while data still belongs to this method, so if the hook throws, the handlers below
        // delete data and put the old selection back.
        if (RefineCommandHook())
            RefineCommandHook()(*data);
        KestUndoStack* history = view ? view->GetHistory() : nullptr;
        if (history) {
            command = new MWSelectionCommand(document, false);
            command->SetCommandData(data);
            // The command has taken over the data; clearing the pointer keeps the handlers below
            // from deleting it a second time.
            data = nullptr;
            command->setText(GetName());
            history->push(command);
        } else {
            // Without a history there is no undo step, yet the new selection stays in the
            // document.
            delete data;
            data = nullptr;
        }
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        if (!document->HasSelection()) {
            // The wait cursor is taken off before the message box opens, here and in the next
            // branch, so it doesn't cover the box while the user has to answer.
            QGuiApplication::restoreOverrideCursor();
            KTMessageBox::Warning(KTMdiArea::MainWindow(), QStringLiteral("Velmora"), tr("Warning. No pixels selected."),
                                  KTMessageBox::Ok, KTMessageBox::Ok);
        } else if (!document->HasAboveSelected(127)) {
            // The step has been handled by now, so a faint selection stays as it is; the box just
            // explains why no edges will be seen.
            QGuiApplication::restoreOverrideCursor();
            KTMessageBox::Warning(KTMdiArea::MainWindow(), QStringLiteral("Velmora"),
                                  tr("Warning. No pixels are more than 50% selected.\nThe selection edges will not be "
                                     "visible."),
                                  KTMessageBox::Ok, KTMessageBox::Ok);
        } else {
            QGuiApplication::restoreOverrideCursor();
        }
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
        delete data;
        restore();
        KTMessageBox::Warning(KTMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot select pixels. Unexpected error occurred."), KTMessageBox::Ok,
                              KTMessageBox::Ok);
    } catch (...) {
        VL_LOG(QStringLiteral("Unexpected unknown exception"));
        delete data;
        restore();
        KTMessageBox::Warning(KTMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot select pixels. Unexpected error occurred.\nApplication will stop!"),
                              KTMessageBox::Ok, KTMessageBox::Ok);
        // An exception of unknown type is passed on after the selection is back, whereas a
        // std::exception ends here with a message. The call below is then skipped, but restoring
        // through SetSelection has already ended the edit.
        throw;
    }
    document->EndEditSelection();
}

void VLRefineSelection::FinishAccept(int code)
{
    auto* widget = qobject_cast<VLRefineSelectionWidget*>(BaseWidget());
    if (!widget)
        return;
    disconnect(widget, &KTFilterWidgetBase::Finished, this, &KTFilter::OnAcceptFinished);
    // Copied out first, because the document has held preview results since the dialog opened and
    // ClearData comes further down.
    const VLImageRGBA32 source = widget->SourceImage();
    const QPoint offset = widget->GetSelectionOffset();
    // A code of 0 means there is no result to keep, so the old mask goes back and the run is
    // reported as cancelled.
    if (code != 0) {
        const VLRefineSelectionProcessing::VLRefineSelectionResult result = widget->GetProcessingResult();
        // Written once more before recording, so the redo state is the widget's final result and
        // not an earlier preview.
        SetSelection(result.image, result.offset);
        ApplySelection(source, offset);
        SendUsageEvent(QStringLiteral("select_refine_apply"), 199);
    } else {
        SetSelection(source, offset);
        SendUsageEvent(QStringLiteral("select_refine_cancel"), 200);
    }
    widget->ClearData();
    EndRoad();
}

// The code doesn't matter here: however the processing ended, the mask from before the dialog
// returns and no undo step is made.
void VLRefineSelection::FinishReject(int)
{
    auto* widget = qobject_cast<VLRefineSelectionWidget*>(BaseWidget());
    if (!widget)
        return;
    disconnect(widget, &KTFilterWidgetBase::Finished, this, &KTFilter::OnRejectFinished);
    SetSelection(widget->SourceImage(), widget->GetSelectionOffset());
    widget->ClearData();
    EndRoad();
    SendUsageEvent(QStringLiteral("select_refine_cancel"), 200);
}
