/*
 * Turns a left click into one undoable pixel fill. The press handler maps the click to a document
 * pixel and checks the target, then Fill copies all its input into a request, runs the pixel work
 * behind a progress dialog and hands the before and after images to a command. The options live in
 * the tool bar and are read at the click; loading and saving move them between the bar and the
 * user values. m_busy is set for the length of a fill and blocks further clicks and tool changes.
 * The signals connected on attaching a view do one thing, refresh the cursor.
 */
#include "VLFillCanTool.h"

#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentModel.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "PatternSelectWidget.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLCompositionMode.h"
#include "VLDocumentView.h"
#include "VLEngineLog.h"
#include "VLFillCanPixels.h"
#include "VLFillCanToolbar.h"
#include "VLFillProgress.h"
#include "VLIconHelper.h"
#include "VLPixelRatioRound.h"
#include "VLStringHelper.h"
#include "VLToolBarManager.h"
#include "VLToolBoxGroups.h"
#include "VLToolWidgetManager.h"

#include <QIcon>
#include <QMainWindow>
#include <QImage>
#include <QItemSelectionModel>
#include <QPixmap>

#include <cmath>
#include <exception>

namespace {

const char kFillCanLogSource[] = "src\\VLFillCanTool";

// A null view, model or document all come out as null, so callers test only the result.
KTDocumentInterface* DocumentOf(VLDocumentView* view)
{
    return view && view->GetModel() ? view->GetModel()->GetDocument() : nullptr;
}

} // namespace

VLFillCanTool::VLFillCanTool()
    : VLUserInteractionTool(QStringLiteral("{B0000000-0000-0000-0000-000000000010}"), QStringLiteral("FillCan"),
                            QString(), 1)
{
}

VLFillCanTool::~VLFillCanTool()
{
    // The bar was made without a parent, so the tool deletes it, after the manager has let go of
    // it. Without a call to Initialize there is no bar to remove.
    if (m_bar) {
        VLToolBarManager::Remove(m_bar);
        delete m_bar;
    }
}

void VLFillCanTool::Initialize()
{
    VLUserInteractionTool::Initialize();
    // The pixel (3, 17) of the picture is the hot spot, the point whose position counts as the
    // click.
    m_cursor = QCursor(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:bucket_cursor.png"))), 3, 17);
    m_bar = new VLFillCanToolbar(nullptr);
    m_bar->setWindowTitle(tr("Fillcan tool"));
    RegisterToolUI(m_bar, nullptr);
    // Fill puts this same icon name on its command, so the two strings have to stay equal.
    KestCommand::SetIcon(QStringLiteral("VLFillCanTool:icon"),
                         QImage(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:tool-bar-bucket_24.png"))));
    VLToolBoxGroups::Bind(VLToolBoxGroups::FillGroup, VLToolBoxGroups::PaintBucketMember, GetActivateAction(),
                          tr("Fill can tool"), VLIconHelper::DisabledIcon(QStringLiteral("theme:tool-bar-bucket.png")));
}

// ---- settings -------------------------------------------------------------------

void VLFillCanTool::LoadSettings()
{
    // The active flag belongs to the action and not to the bar, so it is restored even when there
    // is no bar.
    const bool active = VLApplication::GetUserValue(QStringLiteral("FillCanTool/Active"), false).toBool();
    if (VLActivateAction* action = GetActivateAction())
        action->SetChecked(active);
    if (!m_bar)
        return;
    m_bar->SetAllLayers(VLApplication::GetUserValue(QStringLiteral("FillCanTool/AllLayers"), false).toBool());
    m_bar->SetAntialiasing(VLApplication::GetUserValue(QStringLiteral("FillCanTool/Antialiasing"), true).toBool());
    m_bar->SetContiguous(VLApplication::GetUserValue(QStringLiteral("FillCanTool/Contiguous"), false).toBool());
    // Stored numbers are clamped before they reach the bar: a stored blend mode of 40 becomes 12
    // and one of -3 becomes 0.
    m_bar->SetBlendMode(qBound(0, ReadIntSetting(QStringLiteral("FillCanTool/BlendMode"), 0), 12));
    m_bar->SetFillMode(qBound(0, ReadIntSetting(QStringLiteral("FillCanTool/FillMode"), 0), 1));
    m_bar->SetIgnoreTransparency(
        VLApplication::GetUserValue(QStringLiteral("FillCanTool/IgnoreTransparency"), false).toBool());
    m_bar->SetOpacity(qBound(0, ReadIntSetting(QStringLiteral("FillCanTool/Opacity"), 100), 100));
    m_bar->SetTolerance(qBound(0, ReadIntSetting(QStringLiteral("FillCanTool/Tolerance"), 32), 255));
    // A negative stored index selects item 0.
    if (PatternSelectWidget* patterns = m_bar->GetPatterns())
        patterns->SelectItem(qMax(0, ReadIntSetting(QStringLiteral("FillCanTool/Texture"), 0)));
}

void VLFillCanTool::SaveSettings()
{
    VLActivateAction* action = GetActivateAction();
    // A missing action is stored as not active.
    VLApplication::SetUserValue(QStringLiteral("FillCanTool/Active"), bool(action && action->IsChecked()));
    // Without a bar the stored options keep their earlier values instead of being overwritten with
    // defaults.
    if (!m_bar)
        return;
    VLApplication::SetUserValue(QStringLiteral("FillCanTool/AllLayers"), m_bar->IsAllLayers());
    VLApplication::SetUserValue(QStringLiteral("FillCanTool/Antialiasing"), m_bar->IsAntialiasing());
    VLApplication::SetUserValue(QStringLiteral("FillCanTool/Contiguous"), m_bar->IsContiguous());
    VLApplication::SetUserValue(QStringLiteral("FillCanTool/BlendMode"), m_bar->GetBlendMode());
    VLApplication::SetUserValue(QStringLiteral("FillCanTool/FillMode"), m_bar->GetFillMode());
    VLApplication::SetUserValue(QStringLiteral("FillCanTool/IgnoreTransparency"), m_bar->IsIgnoreTransparency());
    VLApplication::SetUserValue(QStringLiteral("FillCanTool/Opacity"), m_bar->GetOpacity());
    VLApplication::SetUserValue(QStringLiteral("FillCanTool/Tolerance"), m_bar->GetTolerance());
    if (PatternSelectWidget* patterns = m_bar->GetPatterns())
        VLApplication::SetUserValue(QStringLiteral("FillCanTool/Texture"), patterns->CurrentIndex());
}

// ---- the tool's frame -------------------------------------------------------------

void VLFillCanTool::OnViewAttached(VLDocumentView* view)
{
    VLUserInteractionTool::OnViewAttached(view);
    if (!view)
        return;
    // The unique connections here keep a second attach of the same view from doubling them, so
    // each slot still runs once per signal.
    if (KTDocumentInterface* document = DocumentOf(view))
        connect(document, &KTDocumentInterface::LocksChanged, this, &VLFillCanTool::OnLocksChanged,
                Qt::UniqueConnection);
    if (KTDocumentModel* model = view->GetModel()) {
        connect(model, &KTDocumentModel::MaskSelectedChanged, this, &VLFillCanTool::OnMaskSelected,
                Qt::UniqueConnection);
        connect(model, &KTDocumentModel::LayerSelectedChanged, this, &VLFillCanTool::OnLayerSelected,
                Qt::UniqueConnection);
    }
    if (QItemSelectionModel* selection = view->GetLayerSelection())
        connect(selection, &QItemSelectionModel::selectionChanged, this, &VLFillCanTool::OnLayerSelectionChanged,
                Qt::UniqueConnection);
    // The shortcuts exist from attach to detach; OnViewDetached releases them.
    if (m_bar)
        m_bar->CreateShortcuts();
}

void VLFillCanTool::OnViewDetached(VLDocumentView* view)
{
    // Undoes the connections of OnViewAttached one by one. A null view skips this part, but the
    // shortcuts are still released and the base class is still told.
    if (view) {
        if (KTDocumentInterface* document = DocumentOf(view))
            disconnect(document, &KTDocumentInterface::LocksChanged, this, &VLFillCanTool::OnLocksChanged);
        if (KTDocumentModel* model = view->GetModel()) {
            disconnect(model, &KTDocumentModel::MaskSelectedChanged, this, &VLFillCanTool::OnMaskSelected);
            disconnect(model, &KTDocumentModel::LayerSelectedChanged, this, &VLFillCanTool::OnLayerSelected);
        }
        if (QItemSelectionModel* selection = view->GetLayerSelection())
            disconnect(selection, &QItemSelectionModel::selectionChanged, this,
                       &VLFillCanTool::OnLayerSelectionChanged);
    }
    if (m_bar)
        m_bar->ReleaseShortcuts();
    VLUserInteractionTool::OnViewDetached(view);
}

void VLFillCanTool::ShowToolUI(bool show)
{
    // Only showing does anything here; a call with false leaves the active bar as it is.
    if (!show)
        return;
    // The tool registered a bar but no widget, so the widget manager is given null.
    VLToolWidgetManager::Activate(nullptr);
    VLToolBarManager::Activate(m_bar);
}

void VLFillCanTool::UpdateCursor(const QPointF&)
{
    // The position plays no part: the cursor depends on the target alone, which is why the slots
    // below can pass an empty point. Both refusals, locked and not raster, show the forbidden
    // cursor.
    if (VLDocumentView* view = GetDocumentView())
        view->SetOverrideCursor(CheckTarget() == TargetFillable ? m_cursor : QCursor(Qt::ForbiddenCursor));
}

void VLFillCanTool::OnLayerSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    UpdateCursor(QPointF());
}

void VLFillCanTool::OnLocksChanged(uint, uint)
{
    UpdateCursor(QPointF());
}

void VLFillCanTool::OnMaskSelected(bool)
{
    UpdateCursor(QPointF());
}

void VLFillCanTool::OnLayerSelected(bool)
{
    UpdateCursor(QPointF());
}

// Takes the model's row, which counts from 0, while layer indexes count from 1; callers therefore
// pass the index minus one.
bool VLFillCanTool::MaskIsTarget(int row) const
{
    VLDocumentView* view = GetDocumentView();
    return view && view->GetModel() && view->GetModel()->GetMaskSelected(row);
}

// Gives the one answer that both the cursor and the click use, so the two cannot disagree about a
// target.
int VLFillCanTool::CheckTarget() const
{
    KTDocumentInterface* document = DocumentOf(GetDocumentView());
    const int i = GetCurrentLayerIndex();
    // No document or no current layer also counts as fillable, so the bucket cursor stays.
    // OnMousePress has its own tests for these cases and does nothing then.
    if (!document || i < 1)
        return TargetFillable;
    const uint locks = document->GetLayerLocks(uint(i));
    // The mask is tested before the layer type, so the mask of a layer that is not raster can be
    // filled. Only bit 8 stops a mask: with locks equal to 2 the mask is fillable while the layer
    // itself is locked.
    if (MaskIsTarget(i - 1))
        return (locks & 8) ? TargetLocked : TargetFillable;
    // The type comes before the locks, so a locked layer that is not raster is reported as not
    // raster.
    if (document->GetLayerType(uint(i)) != KTDocumentInterface::RasterLayer)
        return TargetNotRaster;
    return (locks & (2 | 8)) ? TargetLocked : TargetFillable;
}

// ---- the fill ----------------------------------------------------------------------

void VLFillCanTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons,
                                 const Tablet::TabletProperties&)
{
    // The progress dialog runs an event loop, so a press can arrive while a fill is under way; it
    // is dropped.
    if (button != Qt::LeftButton || m_busy)
        return;
    VLDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = DocumentOf(view);
    if (!document || !m_bar)
        return;
    const QPointF mapped = VLPixelRatioRound::MapFromCanvas(pos);
    // Floor and not a plain cast: a click at -0.4 would be cut to 0 and hit the first pixel, while
    // floor gives -1, which the bounds test below rejects.
    const QPoint seed(int(std::floor(mapped.x())), int(std::floor(mapped.y())));
    // Clicks outside the canvas end here silently, before a locked target could raise its warning.
    if (!QRect(QPoint(0, 0), document->GetDocumentSize()).contains(seed))
        return;
    const int check = CheckTarget();
    if (check != TargetFillable) {
        KTMessageBox::Warning(view, tr("Velmora"),
                              check == TargetLocked ? tr("Cannot fill. Layer is locked.")
                                                    : tr("Cannot rasterize. Pixel data are not editable."),
                              KTMessageBox::Close, KTMessageBox::Close);
        return;
    }
    const int i = GetCurrentLayerIndex();
    // CheckTarget answers fillable without a current layer, so that case has to be stopped here
    // before the index is used.
    if (i < 1)
        return;
    // The mask has precedence over the layer. If neither the mask nor the layer is selected, the
    // click does nothing.
    if (MaskIsTarget(i - 1)) {
        Fill(seed, true);
    } else if (view->GetModel()->GetLayerSelected(i - 1)) {
        Fill(seed, false);
    }
}

// Relies on the checks of OnMousePress: a document, a bar and a layer index of at least 1. It runs
// in three stages, copying the input, computing on a worker, then building and pushing the
// command.
void VLFillCanTool::Fill(const QPoint& seed, bool mask)
{
    VLDocumentView* view = GetDocumentView();
    KTDocumentInterface* document = DocumentOf(view);
    const uint index = uint(GetCurrentLayerIndex());
    // The step records the pixels copied below: the history stays where it
    // is until it is pushed, also while the progress dialog's loop runs.
    const KestHistoryHold hold(view->GetHistory());
    // Each return below clears this again. A path that left it set would block every later click
    // and tool change.
    m_busy = 1;
    const QColor colour = mask ? VLApplication::GetMaskForeground() : VLApplication::GetForeground();
    // The colour is noted as recent before the fill runs, also when a pattern is used or the fill
    // is then abandoned.
    if (VLApplication* application = VLApplication::GetInstance())
        application->SetRecentColor(colour);
    QBrush brush(colour);
    // The plain colour brush above stays in use when the fill mode is 0, when there is no pattern
    // list or when the chosen pattern has no image.
    if (m_bar->GetFillMode() == 1 && m_bar->GetPatterns()) {
        const QImage pattern = m_bar->GetPatterns()->GetPattern();
        if (!pattern.isNull())
            brush = QBrush(pattern);
    }

    const bool allLayers = m_bar->IsAllLayers();
    // The index sampled for resembling pixels, which may differ from the one painted. With all
    // layers on and layer 3 current, the comparison reads index 0, the composite, and the paint
    // goes to 3.
    const uint s = allLayers ? 0u : index;
    VLFillCanRequest request;
    request.canvas = document->GetDocumentSize();
    request.seed = seed;
    request.contiguous = m_bar->IsContiguous();
    request.antialiasing = m_bar->IsAntialiasing();
    // Percent to a fraction: 50 becomes 0.5.
    request.opacity = m_bar->GetOpacity() * 0.01;
    request.brush = brush;
    // The last argument is true only when the sampled pixels are themselves a mask; a mask fill
    // that samples the composite passes false.
    request.tolerance = VLFillCanTolerance(m_bar->GetTolerance(), m_bar->IsIgnoreTransparency(), mask && s != 0);
    if (document->HasSelection()) {
        request.selection = document->GetSelectionMask();
        request.selectionGeometry = document->GetSelectionGeometry();
    }
    // The pixels are copied here (their tiles shared copy on write), so the
    // worker reads nothing of the document.
    {
        // The two read locks are taken one after the other and not nested, since s and index are
        // often the same layer.
        KTDocumentLayerLockerForRead lock(document, s);
        if (mask && s != 0) {
            bool sampledType = false;
            document->GetMaskType(s, sampledType);
            // The mask's type decides the background handed to the worker: opaque black when set,
            // fully transparent when not.
            request.sampledBackground = KTRGBA32i(sampledType ? 0xFF000000u : 0u);
            request.sampledRect = document->GetMaskRect(s);
            // Without a mask image the sampled image stays as constructed, and the worker has just
            // the background and the rectangle to go by.
            if (document->HasLayerMask(s))
                if (const VLImageRGBA32* image = document->GetLayerMask(s))
                    request.sampled = *image;
        } else {
            request.sampledRect = document->GetLayerRect(s);
            if (const VLImageRGBA32* image = document->GetLayerImageForRead(s))
                request.sampled = *image;
        }
    }
    {
        KTDocumentLayerLockerForRead lock(document, index);
        // The target is the current layer or its mask in every case, also when the composite was
        // sampled above.
        if (mask) {
            bool maskType = false;
            document->GetMaskType(index, maskType);
            request.targetBackground = KTRGBA32i(maskType ? 0xFF000000u : 0u);
            request.targetRect = document->GetMaskRect(index);
            // A mask does not use the bar's blend mode; only a layer fill reads it.
            request.operation = VLCompositionMode_MaskPaint;
            if (document->HasLayerMask(index))
                if (const VLImageRGBA32* image = document->GetLayerMask(index))
                    request.target = *image;
        } else {
            request.targetRect = document->GetLayerRect(index);
            request.operation = VLFillCanOperation(m_bar->GetBlendMode());
            if (const VLImageRGBA32* image = document->GetLayerImageForRead(index))
                request.target = *image;
        }
    }

    // The worker writes to these two through references, so they are declared before the dialog
    // and outlive it.
    VLFillCanResult result;
    bool failed = false;
    VLFillProgress progress(KTMdiArea::MainWindow(), [&] {
        // Nothing may leave the worker function as an exception; the flag carries the failure back
        // to this thread.
        try {
            result = VLFillCanRun(request);
        } catch (const std::exception& error) {
            VLLogUnexpected(kFillCanLogSource, __LINE__, error);
            failed = true;
        } catch (...) {
            VLLogUnexpectedUnknown(kFillCanLogSource, __LINE__);
            failed = true;
        }
    });
    progress.SetProgressLabel(tr("Fill can:"));
    progress.Execute();
    // The document still has its old pixels here, so giving up needs no rollback.
    if (!progress.Finish() || failed) {
        m_busy = 0;
        return;
    }

    // Declared outside the try block so that both handlers can delete a half-built command.
    KestCommand* command = nullptr;
    try {
        // The data class and the command class below are chosen by the same flag and have to
        // match.
        LayerPaintCommandData* data = mask ? new LayerMaskPaintCommandData : new LayerPaintCommandData;
        data->SetUndoImage(result.undoImage, QRect());
        data->SetLayerID(index);
        data->SetUndoGeometry(result.undoGeometry);
        data->SetRedoGeometry(result.redoGeometry);
        data->SetRedoImage(result.redoImage, QRect());
        // Nothing has been written to the document yet: the new pixels get there through the
        // command's redo.
        if (mask)
            command = new LayerMaskPaintCommand(document, true);
        else
            command = new LayerPaintCommand(document, true);
        command->SetCommandData(data);
        command->setText(tr("Fill can tool"));
        command->SetIcon(QStringLiteral("VLFillCanTool:icon"));
    } catch (const std::exception& error) {
        VLLogUnexpected(kFillCanLogSource, __LINE__, error);
        delete command;
        m_busy = 0;
        return;
    } catch (...) {
        // Unlike a standard exception, an unknown one is passed on after the clean-up, so m_busy
        // has to be cleared before the throw.
        VLLogUnexpectedUnknown(kFillCanLogSource, __LINE__);
        delete command;
        m_busy = 0;
        throw;
    }
    // With a history the command is handed over. Without one it is run once and deleted, so the
    // fill takes effect but cannot be undone.
    if (KestUndoStack* history = view->GetHistory()) {
        history->push(command);
    } else {
        command->redo();
        delete command;
    }
    m_busy = 0;
}
