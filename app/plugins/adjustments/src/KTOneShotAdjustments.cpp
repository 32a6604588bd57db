#include "KTOneShotAdjustments.h"

#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentLayerLockerForWrite.h>
#include <KTDocumentModel.h>
#include <KTMdiArea.h>
#include <KTOperationProgressDlg.h>
#include <KestUndoStack.h>
#include <LayerMaskInvertCommand.h>
#include <LayerMaskPaintCommand.h>
#include <LayerMaskPaintCommandData.h>
#include <VLApplication.h>
#include <VLCompose.h>
#include <VLDocumentView.h>
#include <VLUID.h>

#include <QAction>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QKeySequence>
#include <QTimer>
#include <QMainWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

// How often the progress window reads the run's counters, in milliseconds.
constexpr int kProgressInterval = 40;

std::function<void(QWidget*)>& ProgressHook()
{
    static std::function<void(QWidget*)> hook;
    return hook;
}

// A new flat mask image of a size holding the value of the mask type
// outside its pixels: alpha 255 for a revealing type, 0 otherwise.
VLImageRGBA32 MaskField(const QSize& size, bool type)
{
    VLImageRGBA32 image(size.width(), size.height(), false);
    image.Fill(type ? 0xff000000u : 0u);
    return image;
}

// The override cursor for the short steps of the mask road, restored on
// every exit.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// ---- the one-shot run ------------------------------------------------------------

KTOneShotAdjustmentBase::~KTOneShotAdjustmentBase()
{
    delete m_action;
}

void KTOneShotAdjustmentBase::InitSession(const QString& session)
{
    SetSessionData(session, 1, 0);
}

void KTOneShotAdjustmentBase::UpdateActionState()
{
    if (m_action)
        m_action->setEnabled(CanApply());
}

void KTOneShotAdjustmentBase::SetProgressHook(const std::function<void(QWidget*)>& hook)
{
    ProgressHook() = hook;
}

bool KTOneShotAdjustmentBase::RunOneShot(KTAdjustmentProcessing& processing, std::atomic<bool>& cancel,
                                         const std::function<VLImageRGBA32()>& run, VLImageRGBA32* result)
{
    KTOperationProgressDlg dialog(KTMdiArea::MainWindow());
    dialog.SetProgressLabel(GetName() + QLatin1Char(':'));
    // The bar follows the run's counters a few times a second: a queued
    // signal for every row would post thousands of events from the pool
    // threads, which costs the run more than its pixels do.
    QTimer poll;
    poll.setInterval(kProgressInterval);
    connect(&poll, &QTimer::timeout, &dialog, [&processing, &dialog] {
        if (processing.Range() != dialog.GetProgressMax())
            dialog.SetProgressRange(0, processing.Range());
        dialog.SetProgressPos(processing.Progress());
    });
    poll.start();
    // The run holds the document: undo and the other shortcuts would change
    // what the result then overwrites.
    BeginOperation();
    QFutureWatcher<VLImageRGBA32> watcher;
    // The window closes when the run ends, also when it had no rows to
    // count (its bar would never reach the end).
    connect(&watcher, &QFutureWatcher<VLImageRGBA32>::finished, &dialog, &KTDialog::Accept);
    const QFuture<VLImageRGBA32> future = QtConcurrent::run(QThreadPool::globalInstance(), run);
    watcher.setFuture(future);
    if (const auto& hook = ProgressHook())
        hook(&dialog);
    if (dialog.Exec(true) == 0)
        cancel.store(true);
    watcher.waitForFinished();
    EndOperation();
    const bool done = !cancel.load();
    if (done)
        *result = future.result();
    watcher.setFuture(QFuture<VLImageRGBA32>());
    return done;
}

template <class T>
void KTOneShotAdjustmentBase::RunLayerRoad()
{
    const uint layer = RequireLayer(__FILE__, __LINE__);
    // The progress window's loop carries out what is queued, steps waiting
    // for the history among them: from the copy of the pixels to the push
    // the history stays where the copy was taken.
    const KestHistoryHold hold(CurrentView()->GetHistory());
    KTDocumentInterface* document = CurrentDocument();
    const QRect layerRect = document->GetLayerRect(layer);
    const bool selected = document->HasSelection();
    const QRect bounds = selected ? document->GetSelectionBoundingRect() : layerRect;
    if (bounds.intersected(layerRect).isEmpty()) {
        ShowEmptyAreaMessage();
        return;
    }
    SendStatistics(1);
    KTAdjustmentProcessing::JobData data;
    {
        KTDocumentLayerLockerForRead lock(document, layer);
        const VLImageRGBA32* image = document->GetLayerImage(layer);
        if (!image)
            AssertFailed(__FILE__, __LINE__);
        // Blocks are shared copy on write: the run writes into its own.
        data.image = *image;
    }
    if (selected) {
        const QRect geometry = document->GetSelectionGeometry();
        data.selection = document->GetSelectionMask();
        data.offset = geometry.topLeft() - layerRect.topLeft();
        data.rect = bounds.translated(-geometry.topLeft());
    }
    std::atomic<bool> cancel{false};
    KTAdjustmentProcessingTemplate<KTIterativeAdjustmentTransformation<T>> processing(
        &cancel, KTIterativeAdjustmentTransformation<T>());
    VLImageRGBA32 result;
    if (!RunOneShot(processing, cancel, [&processing, data] { return processing.Run(data); }, &result))
        return;
    VLImageRGBA32 prior;
    {
        KTDocumentLayerLockerForWrite lock(document, layer);
        VLImageRGBA32* image = document->GetLayerImage(layer);
        if (!image)
            AssertFailed(__FILE__, __LINE__);
        prior = *image;
        const QRect rect = image->GetRect();
        *image = result;
        image->SetRect(rect);
    }
    document->BlendRect(selected ? bounds : layerRect);
    // The pushed step's first run tells the layer's listeners (thumbnails,
    // frames) of the change; telling them here as well would make each of
    // them go over the whole layer twice.
    if (!PushPaintCommand(prior))
        document->LayerDataChangedExternal(layer);
    RememberAsLast();
}

// ---- Invert -----------------------------------------------------------------------

KTInvert::KTInvert(QObject* parent) : KTOneShotAdjustment(tr("Invert"), VLUID::ADJ_INVERT, parent) {}

bool KTInvert::CanApply() const
{
    KTDocumentInterface* document = CurrentDocument();
    if (!document || document->GetLockState())
        return false;
    const int row = SelectedRow();
    if (row < 0 || uint(row + 1) >= document->GetLayerCount())
        return false;
    if (CurrentModel()->GetMaskSelected(row))
        return true;
    return KTOneShotAdjustment::CanApply();
}

void KTInvert::CreateActions()
{
    m_action = CreateMenuAction(20, GetName(), QKeySequence(Qt::CTRL | Qt::Key_I), 19);
    if (m_action) {
        disconnect(m_action, &QAction::triggered, this, &KTImageAdjustment::OnActivateAdjustment);
        connect(m_action, &QAction::triggered, this, &KTInvert::OnInvertAction);
    }
}

void KTInvert::ApplyLast()
{
    OnInvertAction();
}

void KTInvert::OnInvertAction()
{
    try {
        RequireLayer(__FILE__, __LINE__);
        if (CurrentModel()->GetMaskSelected(SelectedRow())) {
            InvertMask();
            return;
        }
        VLApplication::FlushData();
        RunLayerRoad<KTInvertTransformation>();
    } catch (const std::exception&) {
        // Abandoned by a failed assertion (logged); the run's guard has
        // unlocked the document.
    }
}

void KTInvert::OnInvertMask()
{
    try {
        InvertMask();
    } catch (const std::exception&) {
    }
}

void KTInvert::InvertMask()
{
    VLApplication::FlushData();
    const uint layer = RequireLayer(__FILE__, __LINE__);
    // As on the layer road: the mask's copy and its step see one history.
    const KestHistoryHold hold(CurrentView()->GetHistory());
    KTDocumentInterface* document = CurrentDocument();
    if (!document->HasLayerMask(layer))
        return;
    const QRect maskRect = document->GetMaskRect(layer);
    bool type = true;
    document->GetMaskType(layer, type);
    std::atomic<bool> cancel{false};
    KTAdjustmentProcessingTemplate<KTIterativeAdjustmentTransformation<KTInvertAlphaTransformation>> processing(
        &cancel, KTIterativeAdjustmentTransformation<KTInvertAlphaTransformation>());
    KTAdjustmentProcessing::JobData data;
    VLImageRGBA32 result;
    const auto run = [&processing, &data] { return processing.Run(data); };

    if (!document->HasSelection()) {
        SendStatistics(1);
        if (maskRect.isEmpty()) {
            // Only the type: one step that flips it.
            auto* command = new LayerMaskInvertCommand(document);
            command->addLayerId(layer);
            command->setText(GetName());
            if (KestUndoStack* stack = CurrentView()->GetHistory()) {
                stack->push(command);
            } else {
                command->redo();
                delete command;
            }
            RememberAsLast();
            return;
        }
        VLImageRGBA32 prior;
        {
            // Under the read lock: the blending thread may read the mask.
            KTDocumentLayerLockerForRead lock(document, layer);
            const VLImageRGBA32* mask = document->GetLayerMask(layer);
            if (!mask)
                AssertFailed(__FILE__, __LINE__);
            prior = *mask;
        }
        data.image = prior;
        if (!RunOneShot(processing, cancel, run, &result))
            return;
        PushMaskCommand(maskRect, maskRect, prior, result, true);
        RememberAsLast();
        return;
    }

    const QRect geometry = document->GetSelectionGeometry();
    const QRect clip = geometry.intersected(QRect(QPoint(0, 0), document->GetDocumentSize()));
    if (clip.isEmpty()) {
        ShowEmptyAreaMessage();
        return;
    }
    SendStatistics(1);
    data.selection = document->GetSelectionMask();
    data.offset = geometry.topLeft() - clip.topLeft();
    data.rect = QRect(QPoint(0, 0), geometry.size());
    data.image = MaskField(clip.size(), type);
    {
        WaitCursor cursor;
        KTDocumentLayerLockerForRead lock(document, layer);
        const VLImageRGBA32* mask = document->GetLayerMask(layer);
        if (!mask)
            AssertFailed(__FILE__, __LINE__);
        if (!maskRect.isEmpty())
            ComposeSource(*mask, clip.translated(-maskRect.topLeft()), data.image, QRect(QPoint(0, 0), clip.size()));
    }
    if (!RunOneShot(processing, cancel, run, &result))
        return;
    WaitCursor cursor;
    const QRect newRect = maskRect.isEmpty() ? clip : clip.united(maskRect);
    VLImageRGBA32 prior;
    {
        KTDocumentLayerLockerForWrite lock(document, layer);
        const VLImageRGBA32* mask = document->GetLayerMask(layer);
        if (!mask)
            AssertFailed(__FILE__, __LINE__);
        prior = *mask;
    }
    VLImageRGBA32 mask;
    if (newRect == maskRect) {
        mask = prior.Clone(false);
    } else {
        mask = MaskField(newRect.size(), type);
        if (!maskRect.isEmpty() && !prior.IsEmpty())
            ComposeSource(prior, QRect(QPoint(0, 0), prior.Size()), mask,
                          QRect(maskRect.topLeft() - newRect.topLeft(), prior.Size()));
    }
    ComposeSource(result, QRect(QPoint(0, 0), clip.size()), mask, QRect(clip.topLeft() - newRect.topLeft(), clip.size()));
    PushMaskCommand(newRect, maskRect, prior, mask, false);
    RememberAsLast();
}

void KTInvert::PushMaskCommand(const QRect& redoGeometry, const QRect& undoGeometry, const VLImageRGBA32& undoImage,
                               const VLImageRGBA32& redoImage, bool withInvert)
{
    const uint layer = RequireLayer(__FILE__, __LINE__);
    KTDocumentInterface* document = CurrentDocument();
    KestUndoStack* stack = CurrentView()->GetHistory();
    if (!stack)
        AssertFailed(__FILE__, __LINE__);
    auto* data = new LayerMaskPaintCommandData;
    data->SetLayerID(layer);
    data->SetRedoGeometry(redoGeometry);
    data->SetUndoGeometry(undoGeometry);
    data->SetUndoImage(undoImage, QRect(QPoint(0, 0), undoImage.Size()));
    data->SetRedoImage(redoImage, QRect(QPoint(0, 0), redoImage.Size()));
    // The mask is not changed yet: the first redo writes the new pixels.
    auto* paint = new LayerMaskPaintCommand(document, true);
    paint->SetCommandData(data);
    if (!withInvert) {
        paint->setText(GetName());
        stack->push(paint);
        return;
    }
    auto* invert = new LayerMaskInvertCommand(document);
    invert->addLayerId(layer);
    stack->beginMacro(GetName(), QStringLiteral("default"));
    stack->push(paint);
    stack->push(invert);
    stack->endMacro();
}

// ---- Desaturate ---------------------------------------------------------------------

KTDesaturate::KTDesaturate(QObject* parent) : KTOneShotAdjustment(tr("Desaturate"), VLUID::ADJ_DESATURATE, parent)
{
}

void KTDesaturate::CreateActions()
{
    m_action = CreateMenuAction(18, GetName(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    if (m_action) {
        disconnect(m_action, &QAction::triggered, this, &KTImageAdjustment::OnActivateAdjustment);
        connect(m_action, &QAction::triggered, this, &KTDesaturate::OnDesaturateAction);
    }
}

void KTDesaturate::ApplyLast()
{
    OnDesaturateAction();
}

void KTDesaturate::OnDesaturateAction()
{
    try {
        RunLayerRoad<KTDesaturateTransformation>();
    } catch (const std::exception&) {
    }
}
