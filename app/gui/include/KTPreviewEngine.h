#pragma once

// The processing behind a settings widget's live preview: a kernel runs over
// a copy of the source image on the global pool, restarted a short pause
// after the last change, one run in flight at a time; a run overtaken by a
// newer change is cancelled and its result dropped. Each result is the whole
// source at full size, mixed into the source by the selection when there is
// one. Everything but the kernel runs on the GUI thread.

#include "KTOperationProgressDlg.h"

#include <KTInputLine.h>
#include <KTRGBA32i.h>
#include <VLImage.h>

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>



class KTPreviewEngine : public QObject
{
    Q_OBJECT

public:
    // Processes the rectangle of the image in place; false when cancelled.
    // Called on a pool thread: it must not touch widgets.
    using Kernel = std::function<bool(VLImageRGBA32& image, const QRect& rect, const std::atomic<int>* cancel)>;

    // The pause after a change before a run starts.
    static constexpr int RestartDelay = 50;
    // How long a caller waits for a run before the progress dialog shows;
    // its Cancel cancels the run (Finished(0)).
    static constexpr int ProgressTimeout = 500;

    explicit KTPreviewEngine(QObject* parent = nullptr);
    ~KTPreviewEngine() override;

    void SetKernel(const Kernel& kernel);
    // The source and, when mask is not null, the selection mask (its alpha),
    // its offset from the source's origin and the selected area in mask
    // coordinates. Starts a run after the pause.
    void SetSource(const VLImageRGBA32& source, const VLImageRGBA32* mask, const QPoint& maskOffset,
                   const QRect& selectedArea);
    // A parameter changed: a new run after the pause.
    void Restart();

    bool IsProcessing() const;
    bool HasResult() const { return m_hasResult; }
    // True when nothing is running or waiting. Otherwise (a waiting change
    // starts at once) Finished(int) follows once the run ends: 1 with its
    // result, 0 when cancel was asked here or by CancelProcessing.
    bool WaitForFinished(bool cancel);
    void CancelProcessing();
    // The progress dialog's label ("Processing..." unless set).
    void SetProgressLabel(const QString& label) { m_progressLabel = label; }

    const VLImageRGBA32& Source() const { return m_source; }
    const VLImageRGBA32& Result() const { return m_result; }
    void Clear();

    // The pause timer, for tests that drive it through its signal.
    QTimer* RestartTimer() { return &m_timer; }
    QTimer* ProgressTimer() { return &m_progressTimer; }
    KTOperationProgressDlg* ProgressDialog() const { return m_progressDialog; }

    // Runs on the pool thread before every kernel run (tests slow the
    // engine down with a gate); empty for none.
    static void SetRunHook(const std::function<void()>& hook);

signals:
    void ImageReady();
    void Finished(int code);
    void ProcessingStarted();

private slots:
    void OnTimer();
    void OnProgressTimer();

private:
    struct Run;
    void StartRun();
    void OnRunDone(const std::shared_ptr<Run>& run, bool completed);
    void CloseProgress();

    Kernel m_kernel;
    VLImageRGBA32 m_source;
    VLImageRGBA32 m_mask;
    bool m_hasMask = false;
    QPoint m_maskOffset;
    QRect m_selectedArea;
    VLImageRGBA32 m_result;
    bool m_hasResult = false;
    QTimer m_timer;
    QTimer m_progressTimer;
    QPointer<KTOperationProgressDlg> m_progressDialog;
    // The program's commands wait while a caller waits for a run.
    KTInputLineHold m_lineHold;
    std::shared_ptr<Run> m_running;
    bool m_rerun = false;
    bool m_waiting = false;
    bool m_cancelAsked = false;
    QString m_progressLabel;
};
