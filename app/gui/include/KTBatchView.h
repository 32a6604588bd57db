#pragma once

// The view of one batch document in the document area, beside the document
// windows. Its window title is its document's name: taking a document and
// every rename of it set the title and emit TitleUpdated. Close is the
// view's request to its container (a tab or a sub-window) to close it,
// through the same close question as a document window.
//
// Two pages: the editing page (input, preview, effects, output, Run) and
// the processing page, which follows a run of the batch program (progress,
// console, Pause, Resume, Close, Stop) and writes the run's log file.
//
// The view owns the document it shows and deletes it with itself; a
// document replaced by SetDocument is left to the caller.

#include <QDateTime>
#include <QImage>
#include <QItemSelection>
#include <QSharedPointer>
#include <QWidget>

#include <functional>
#include <memory>

class KTBatchDocument;
class KTBatchViewPrivate;

class KTBatchView : public QWidget
{
    Q_OBJECT

public:
    enum BatchState { Editing = 0, Processing = 1 };

    explicit KTBatchView(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTBatchView() override;

    BatchState GetCurrentState() const;
    KTBatchDocument* GetDocument() const;
    void SetDocument(KTBatchDocument* document);
    // Writes the document to its file (asks for one when it has none);
    // false, with a message, when nothing was written.
    bool Save();
    void StopProcessing();
    void SyncStyle();
    void UpdateStyle();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // For tests: the clock that names log files and stamps their records.
    static void SetClockForTesting(std::function<QDateTime()> clock);

signals:
    void TitleUpdated(const QString& title);
    // Asks the container to close the view; the view never emits it itself.
    void Close();

protected:
    void timerEvent(QTimerEvent* event) override;

public slots:
    void OnBatchSave();
    void OnBatchSaveAs();
    void OnBatchLoad();
    void OnBatchClear();
    void OnRun();

private slots:
    void OnDocumentNameChanged(const QString& name);
    void OnDocumentStateChanged(int state);
    void OnInputChanged();
    void OnInputSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnInputRemove();
    void OnInputRefresh();
    void OnInputThumbnailReady(void* key);
    void OnOutputPathChanged();
    void OnOutputTransformationChanged();
    void OnOutputCropChanged();
    void OnCurrentStyleChanged();
    void OnAddEffect();
    void OnRemoveEffect();
    void OnEffectSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void UpdateStyleListHeight();
    void OnNewStyleRegistered(const QString& uid);
    void OnStyleUnregistered(const QString& uid);
    void OnPreviewHasLoaded(const QImage& image);
    void UpdateCurrentStyleButton(QSharedPointer<QImage> image);
    void UpdateDefaultCurrentStyleButton(QSharedPointer<QImage> image);
    void SetPreviewForStyleButton(const QModelIndex& index);

    void OnConnected();
    void OnDisconnected();
    void OnFinished();
    void OnPaused();
    void OnResumed();
    void OnCancelled();
    void OnAborted();
    void OnProgressRangeChanged(int minimum, int maximum);
    void OnProgress(int value);
    void OnFileInProgress(const QString& path);
    void OnFileProcessed(const QString& input, const QString& output);
    void OnLogMessage(const QString& text);
    void OnProcessError(const QString& input, const QString& output, int action, int code);
    void OnInputQuestion();
    void OnOutputQuestion();
    void OnProcessingQuestion();
    void OnNamingQuestion();
    void OnWriteToFormatQuestion();
    void OnProcessingClose();
    void OnProcessingPause();
    void OnProcessingResume();
    void OnProcessingStop();

private:
    friend class KTBatchViewPrivate;
    friend class KTBatchViewTesting;
    std::unique_ptr<KTBatchViewPrivate> d;
};
