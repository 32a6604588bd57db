/*
 * Runs a picture kernel on a pool thread and hands the result back to the object's own thread,
 * with one run in flight at most. SetSource and Restart arm a short timer; when it fires, StartRun
 * gives a worker its own copies of the input, or the current run is cancelled and marked to be
 * repeated. The worker posts OnRunDone, which starts the repeat, or stores a completed image and
 * emits ImageReady. A caller that needs the end of the work uses WaitForFinished and then listens
 * for Finished.
 */
#include "KTPreviewEngine.h"

#include "KTOperationProgressDlg.h"

#include <KTBlend.h>
#include <VLParallel.h>

#include <QMetaObject>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <vector>

namespace {

QMutex& PreviewRunHookMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<void()>& PreviewRunHook()
{
    static std::function<void()> hook;
    return hook;
}

// A copy, so the hook may be replaced while a run is inside it.
std::function<void()> CurrentPreviewRunHook()
{
    QMutexLocker lock(&PreviewRunHookMutex());
    return PreviewRunHook();
}

// Mixes the processed rows into the source by the selection: the mask's
// alpha at (x, y) - maskOffset decides; outside the mask the source stays.
void MixPreviewBySelection(const VLImageRGBA32& source, VLImageRGBA32& processed, const VLImageRGBA32& mask,
                           const QPoint& maskOffset)
{
    const int width = source.Width();
    VLParallelFor(source.Height(), [&](int y) {
        const std::size_t count = std::size_t(width);
        std::vector<KTRGBA32i> src(count);
        std::vector<KTRGBA32i> out(count);
        std::vector<KTRGBA32i> sel(count, KTRGBA32i(0u));
        source.ReadLine(y, 0, src.data(), int(width * sizeof(KTRGBA32i)));
        processed.ReadLine(y, 0, out.data(), int(width * sizeof(KTRGBA32i)));
        const int my = y - maskOffset.y();
        if (my >= 0 && my < mask.Height()) {
            // Only the overlap of row and mask is read; the rest of sel stays zero. With width 10,
            // offset -3 and mask width 8, first is 0 and last is 5, and reading starts at mask
            // column 3.
            const int first = std::max(0, maskOffset.x());
            const int last = std::min(width, maskOffset.x() + mask.Width());
            if (first < last)
                mask.ReadLine(my, first - maskOffset.x(), sel.data() + first,
                              int((last - first) * sizeof(KTRGBA32i)));
        }
        const KTBlend::KTSourceBySelection mix;
        for (int x = 0; x < width; ++x) {
            KTRGBA32i kept = src[std::size_t(x)];
            mix(out[std::size_t(x)], kept, sel[std::size_t(x)]);
            out[std::size_t(x)] = kept;
        }
        processed.WriteLine(y, 0, out.data(), int(width * sizeof(KTRGBA32i)));
    });
}

} // namespace

// Shared by the engine and the worker through shared_ptr, so it lives until both let go. Once
// started, the worker alone writes the image until OnRunDone is posted; cancel is atomic, and done
// is guarded by the mutex.
struct KTPreviewEngine::Run
{
    std::atomic<int> cancel{0};
    VLImageRGBA32 image;
    QMutex mutex;
    QWaitCondition ended;
    bool done = false;
};

KTPreviewEngine::KTPreviewEngine(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(RestartDelay);
    connect(&m_timer, &QTimer::timeout, this, &KTPreviewEngine::OnTimer);
    m_progressTimer.setSingleShot(true);
    m_progressTimer.setInterval(ProgressTimeout);
    connect(&m_progressTimer, &QTimer::timeout, this, &KTPreviewEngine::OnProgressTimer);
}

KTPreviewEngine::~KTPreviewEngine()
{
    m_lineHold.Reset();
    delete m_progressDialog.data();
    if (std::shared_ptr<Run> run = m_running) {
        // The worker uses the engine when it posts its result, so the destructor has to block
        // until done is set. Raising cancel first lets a kernel that checks the flag return early.
        run->cancel.store(1);
        QMutexLocker lock(&run->mutex);
        while (!run->done)
            run->ended.wait(&run->mutex);
    }
}

void KTPreviewEngine::SetRunHook(const std::function<void()>& hook)
{
    QMutexLocker lock(&PreviewRunHookMutex());
    PreviewRunHook() = hook;
}

void KTPreviewEngine::SetKernel(const Kernel& kernel)
{
    m_kernel = kernel;
}

void KTPreviewEngine::SetSource(const VLImageRGBA32& source, const VLImageRGBA32* mask, const QPoint& maskOffset,
                                const QRect& selectedArea)
{
    m_source = source;
    m_hasMask = mask != nullptr;
    m_mask = mask ? *mask : VLImageRGBA32();
    m_maskOffset = maskOffset;
    m_selectedArea = selectedArea;
    m_hasResult = false;
    // A new source is new work: a run cancelled for the old one (Clear)
    // gives way to a run for this one once it ends.
    m_cancelAsked = false;
    Restart();
}

void KTPreviewEngine::Restart()
{
    if (m_source.IsEmpty() || !m_kernel)
        return;
    // Starting an active timer begins its delay anew, so a burst of changes leads to one run.
    m_timer.start();
}

bool KTPreviewEngine::IsProcessing() const
{
    return m_running != nullptr || m_timer.isActive();
}

void KTPreviewEngine::OnTimer()
{
    m_timer.stop();
    if (m_running) {
        // One run in flight: the running one is overtaken.
        m_running->cancel.store(1);
        m_rerun = true;
        return;
    }
    StartRun();
}

void KTPreviewEngine::StartRun()
{
    auto run = std::make_shared<Run>();
    run->image = m_source;
    m_running = run;
    m_rerun = false;
    const Kernel kernel = m_kernel;
    const bool hasMask = m_hasMask;
    const VLImageRGBA32 source = m_source;
    const VLImageRGBA32 mask = m_mask;
    const QPoint offset = m_maskOffset;
    QRect area = run->image.GetImageRect();
    // The selected area is in mask coordinates and is moved into the image. In a 100x100 image, an
    // area of 20x20 at (0, 0) with offset (90, 0) is cut to 10x20.
    if (hasMask)
        area = area.intersected(m_selectedArea.translated(offset));
    emit ProcessingStarted();
    QThreadPool::globalInstance()->start([this, run, kernel, hasMask, source, mask, offset, area] {
        bool completed = false;
        try {
            if (const std::function<void()> hook = CurrentPreviewRunHook())
                hook();
            // An empty area counts as completed without calling the kernel, and the image stays
            // the source.
            completed = run->cancel.load() == 0 && (area.isEmpty() || kernel(run->image, area, &run->cancel));
            if (completed && hasMask)
                MixPreviewBySelection(source, run->image, mask, offset);
            completed = completed && run->cancel.load() == 0;
        } catch (...) {
            // An exception must not skip the lines below, or the destructor would wait forever.
            completed = false;
        }
        // Has to be posted before done is set: until then the destructor is held back and the
        // engine still exists. If the engine is destroyed afterwards, Qt drops the queued call.
        QMetaObject::invokeMethod(this, [this, run, completed] { OnRunDone(run, completed); }, Qt::QueuedConnection);
        QMutexLocker lock(&run->mutex);
        run->done = true;
        run->ended.wakeAll();
    });
}

void KTPreviewEngine::OnRunDone(const std::shared_ptr<Run>& run, bool completed)
{
    if (run != m_running)
        return;
    m_running.reset();
    // A repeat takes precedence over the result of the overtaken run. m_waiting stays set, so
    // Finished comes only after the last run.
    if (m_rerun && !m_cancelAsked) {
        StartRun();
        return;
    }
    if (completed) {
        m_result = run->image;
        m_hasResult = true;
        emit ImageReady();
    }
    const bool cancelled = m_cancelAsked || !completed;
    m_cancelAsked = false;
    if (m_waiting) {
        m_waiting = false;
        CloseProgress();
        emit Finished(cancelled ? 0 : 1);
    }
}

void KTPreviewEngine::OnProgressTimer()
{
    if (!m_waiting || m_progressDialog)
        return;
    auto* dialog = new KTOperationProgressDlg;
    dialog->SetAutoAccept(false);
    dialog->SetProgressRange(0, 0);
    dialog->SetProgressLabel(m_progressLabel.isEmpty() ? tr("Processing...") : m_progressLabel);
    dialog->SetCancelButtonVisible(true);
    connect(dialog, &KTDialog::Rejected, this, &KTPreviewEngine::CancelProcessing);
    m_progressDialog = dialog;
    dialog->Show();
}

void KTPreviewEngine::CloseProgress()
{
    m_progressTimer.stop();
    // The commands that came meanwhile are carried out after the caller's
    // work once the run has ended (its step), when nothing else holds the
    // program's line.
    m_lineHold.Reset();
    if (KTOperationProgressDlg* dialog = m_progressDialog) {
        m_progressDialog = nullptr;
        // Disconnected first, so that closing the dialog can't come back as CancelProcessing.
        disconnect(dialog, nullptr, this, nullptr);
        dialog->hide();
        dialog->deleteLater();
    }
}

// Returns true when no run is left to wait for, which does not say that a result exists. False
// means that Finished follows, with 1 for success and 0 for a cancelled or failed run. A delay
// still pending is settled at once: dropped with cancel, otherwise turned into a run.
bool KTPreviewEngine::WaitForFinished(bool cancel)
{
    if (m_timer.isActive()) {
        m_timer.stop();
        if (cancel)
            m_rerun = false;
        else if (!m_running)
            StartRun();
        else {
            m_running->cancel.store(1);
            m_rerun = true;
        }
    }
    if (!m_running)
        return true;
    if (cancel)
        CancelProcessing();
    m_waiting = true;
    // The commands that come before the dialog does wait in the program's
    // line too: the caller holds the document meanwhile, which turns them
    // off.
    m_lineHold.Take();
    m_progressTimer.start();
    return false;
}

void KTPreviewEngine::CancelProcessing()
{
    m_timer.stop();
    m_rerun = false;
    if (m_running) {
        m_cancelAsked = true;
        m_running->cancel.store(1);
    }
}

void KTPreviewEngine::Clear()
{
    CancelProcessing();
    m_source = VLImageRGBA32();
    m_mask = VLImageRGBA32();
    m_hasMask = false;
    m_result = VLImageRGBA32();
    m_hasResult = false;
}
