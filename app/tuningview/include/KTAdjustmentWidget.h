#pragma once

// The base of every adjustment's settings widget. In dialog mode it is the
// body of an adjustment dialog: it builds the frame around the subclass's
// controls (progress bar, content, the preview switch, OK, Cancel, Reset)
// and previews the current parameters on the source image with the preview
// engine (one job at a time on the global pool, restarted a pause after the
// last change, stale results dropped). In panel mode it only edits the
// parameters (adjustment layers): no frame, no preview.
//
// A subclass builds its controls on GetUIContent(), emits
// AboutUserParamsChanged(), its own value signal and DataChanged() when the
// user changes a parameter, and answers MakeJob(): the preview job for the
// current parameters, which carries its own copy of everything it reads.

#include <KTAdjustmentProcessing.h>
#include <KTPreviewEngine.h>
#include <VLAdjustmentWidget.h>
#include <VLImage.h>

#include <QPoint>
#include <QPointer>
#include <QRect>

#include <memory>

class QLinearGradient;
class QSlider;
class QTimer;
class VLDocumentView;
class KTAdjustmentWidgetPrivate;

class KTAdjustmentWidget : public VLAdjustmentWidget
{
    Q_OBJECT

public:
    explicit KTAdjustmentWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Cancels a running job and waits for it: a job never outlives its widget.
    ~KTAdjustmentWidget() override;

    // Binds the preview switch to the view's split preview (the switch starts
    // from the user value "PreviewSplitter"); null unbinds it.
    virtual void SetView(VLDocumentView* view);
    // Applies the current parameters to image on the calling thread, within
    // the selection when rect (mask coordinates) is not empty.
    virtual void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                              const QRect& rect);
    // Called before SetImage with the size of the image about to be shown.
    virtual void SetupActivation(int width, int height);

    // The source, the selection mask, its offset in the source and its
    // bounding rectangle in mask coordinates (empty: no selection). In dialog
    // mode a preview follows.
    void SetImage(const VLImageRGBA32& source, const VLImageRGBA32& selection, const QPoint& offset,
                  const QRect& boundingRect);
    VLImageRGBA32 SourceImage() const;
    VLImageRGBA32 AdjustedImage() const;
    // Drops source and result (the selection stays), clears the cancel flag
    // and resets the controls.
    void ClearData();

    // True when no job runs. Otherwise Finished(int) follows once: 1 when the
    // job ended, 0 when it was cancelled (here or in the wait dialog). A
    // second call while a wait is pending answers false too.
    bool WaitForProcessingFinished(bool cancel);
    void SetCancelProcessing(bool cancel);
    bool IsCancelProcessing() const;

    // A horizontal slider's groove drawn as the gradient's stops.
    static void SetGrooveGradient(QSlider* slider, const QLinearGradient& gradient);
    // The style sheet SetGrooveGradient gives.
    static QString GrooveGradientSheet(const QLinearGradient& gradient);

    // Seams for tests: the engine (its pause and wait timers) and the timer
    // after which a long job shows its progress.
    KTPreviewEngine* GetEngine() const;
    QTimer* ProgressTimer() const;

    // Forwards a processing object's range and progress to this widget's
    // progress signals (queued); any thread.
    void BindProgress(KTAdjustmentProcessing* processing) const;

public slots:
    void OnReset();

signals:
    void Ok();
    void Cancel();
    void ImageReady();
    void Finished(int code);
    void ProgressRangeChanged(int minimum, int maximum);
    void ProgressValueChanged(int value);
    void DataChanged();
    void SourceChanged();

protected:
    const VLImageRGBA32& GetSelection() const;
    QRect GetSelectionBoundingRect() const;
    QPoint GetSelectionOffset() const;
    QWidget* GetUIContent() const;
    bool IsDialog() const;
    // Counts the sources given (SetImage, ClearData); it moves before the
    // first preview of a new source starts.
    int SourceGeneration() const;

    // The controls back to their defaults, announced as user changes.
    virtual void Reset() = 0;
    // The preview job for the current parameters (built on the GUI thread,
    // run on a pool thread).
    virtual KTPreviewEngine::Kernel MakeJob() const = 0;
    // The name the wait dialog shows (followed by ":").
    virtual QString GetWidgetName() const;
    virtual void ClearInternal();
    virtual void CancelProcessing();

    // A job that runs the transformation over its image through the
    // processing template, the selection copied now, its progress reported
    // through this widget's progress signals.
    template <class T>
    KTPreviewEngine::Kernel MakeTransformationJob(const T& transformation) const;
    // ConvertImage's body for a transformation.
    template <class T>
    static void ApplyTransformation(const T& transformation, VLImageRGBA32& image, const VLImageRGBA32& selection,
                                    const QPoint& offset, const QRect& rect);

private slots:
    void OnDataChanged();
    void OnProgressRangeChanged(int minimum, int maximum);
    void OnProgressValueChanged(int value);

private:
    void StartProcessing();

    std::unique_ptr<KTAdjustmentWidgetPrivate> d;
};

template <class T>
KTPreviewEngine::Kernel KTAdjustmentWidget::MakeTransformationJob(const T& transformation) const
{
    const VLImageRGBA32 selection = GetSelection();
    const QRect rect = GetSelectionBoundingRect();
    const QPoint offset = GetSelectionOffset();
    const KTAdjustmentWidget* self = this;
    return [self, transformation, selection, rect, offset](VLImageRGBA32& image, const QRect&,
                                                           const std::atomic<int>* cancel) {
        KTAdjustmentProcessingTemplate<KTIterativeAdjustmentTransformation<T>> processing(cancel, transformation);
        self->BindProgress(&processing);
        KTAdjustmentProcessing::JobData data;
        data.image = image;
        data.selection = selection;
        data.rect = rect;
        data.offset = offset;
        image = processing.Run(data);
        return cancel->load() == 0;
    };
}

template <class T>
void KTAdjustmentWidget::ApplyTransformation(const T& transformation, VLImageRGBA32& image,
                                             const VLImageRGBA32& selection, const QPoint& offset, const QRect& rect)
{
    KTAdjustmentProcessingTemplate<KTIterativeAdjustmentTransformation<T>> processing(
        static_cast<const std::atomic<bool>*>(nullptr), transformation);
    KTAdjustmentProcessing::JobData data;
    data.image = image;
    data.selection = selection;
    data.rect = rect;
    data.offset = offset;
    image = processing.Run(data);
}
