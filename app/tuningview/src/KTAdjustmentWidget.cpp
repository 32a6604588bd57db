/*
 * Gives each adjustment panel its shared frame and preview control: it holds the source image and
 * selection, asks the derived class for a kernel and has the preview engine run it. In a dialog,
 * SetImage and DataChanged both end in StartProcessing, and the engine's signals come back as
 * ImageReady, Finished and progress. Outside a dialog no preview is started and no frame is built,
 * so content, progress bar and check box must be tested before use. A cancel flag shared by these
 * paths blocks new previews until SetCancelProcessing(false) or ClearData lifts it.
 */
#include "KTAdjustmentWidget.h"

#include "private/KTAdjustmentWidget_p.h"

#include <VLApplication.h>
#include <VLDocumentView.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLinearGradient>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>

namespace {

// Translation context of the frame's texts; lookups go by this name and not by the class name, so
// changing it loses their translations.
constexpr const char* kFrameContext = "AdjustmentDialogBase";

} // namespace

KTAdjustmentWidget::KTAdjustmentWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : VLAdjustmentWidget(parent, flags), d(new KTAdjustmentWidgetPrivate)
{
    d->dialog = dialog;
    d->progressTimer.setSingleShot(true);
    // Read once here, so a later change of the timeout reaches only widgets created afterwards.
    d->progressTimer.setInterval(VLApplication::GetProgressTimeout());
    if (dialog) {
        if (objectName().isEmpty())
            setObjectName(QStringLiteral("AdjustmentDialogBase"));
        resize(255, 96);
        setWindowTitle(QCoreApplication::translate(kFrameContext, "Form"));
        auto* outer = new QGridLayout(this);
        outer->setObjectName(QStringLiteral("gridLayout_2"));
        outer->setSpacing(0);
        outer->setContentsMargins(0, 0, 0, 0);
        d->progress = new QProgressBar(this);
        d->progress->setObjectName(QStringLiteral("FILTERPROGRESS"));
        // 16777215 is Qt's "no limit" for a widget's size: the bar takes the full width but stays
        // 2 pixels high.
        d->progress->setMaximumSize(16777215, 2);
        d->progress->setTextVisible(false);
        outer->addWidget(d->progress, 0, 0);
        auto* inner = new QGridLayout;
        inner->setObjectName(QStringLiteral("gridLayout"));
        inner->setContentsMargins(9, 9, 9, 9);
        outer->addLayout(inner, 1, 0);
        d->content = new QWidget(this);
        d->content->setObjectName(QStringLiteral("m_pContent"));
        d->content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        inner->addWidget(d->content, 0, 0, 1, 2);
        inner->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
        d->previewSlider = new QCheckBox(this);
        d->previewSlider->setObjectName(QStringLiteral("m_pPreviewSlider"));
        d->previewSlider->setMinimumSize(20, 40);
        d->previewSlider->setText(QCoreApplication::translate(kFrameContext, "Hide preview slider"));
        inner->addWidget(d->previewSlider, 1, 1);
        d->buttons = new QDialogButtonBox(this);
        d->buttons->setObjectName(QStringLiteral("m_pButtons"));
        d->buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset);
        inner->addWidget(d->buttons, 2, 0, 1, 2);

        connect(d->buttons, &QDialogButtonBox::accepted, this, &KTAdjustmentWidget::Ok);
        connect(d->buttons, &QDialogButtonBox::rejected, this, &KTAdjustmentWidget::Cancel);
        connect(d->buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked, this,
                &KTAdjustmentWidget::OnReset);
        // Connected in dialogs only; elsewhere DataChanged is left to whoever embeds the panel.
        connect(this, &KTAdjustmentWidget::DataChanged, this, &KTAdjustmentWidget::OnDataChanged);
        connect(this, &KTAdjustmentWidget::ProgressRangeChanged, d->progress, &QProgressBar::setRange);
        connect(this, &KTAdjustmentWidget::ProgressValueChanged, d->progress, &QProgressBar::setValue);
        d->progress->setRange(d->progressMin, d->progressMax);
        d->progress->setValue(d->progressValue);
        d->progress->setEnabled(false);

        // A job that runs longer than the progress timeout shows its bar.
        connect(&d->progressTimer, &QTimer::timeout, this, [this] {
            d->progress->setEnabled(true);
            // Makes the bar start empty from the progress already reached: with the value at 30 of
            // 0..100 it now spans 30..100.
            d->progress->setMinimum(d->progress->value());
        });
    }
    connect(this, &KTAdjustmentWidget::ProgressRangeChanged, this, &KTAdjustmentWidget::OnProgressRangeChanged);
    connect(this, &KTAdjustmentWidget::ProgressValueChanged, this, &KTAdjustmentWidget::OnProgressValueChanged);

    // Starting a running single-shot timer begins its interval again, so jobs that follow each
    // other quickly do not show the bar.
    connect(&d->engine, &KTPreviewEngine::ProcessingStarted, this, [this] { d->progressTimer.start(); });
    connect(&d->engine, &KTPreviewEngine::ImageReady, this, [this] {
        d->progressTimer.stop();
        if (d->progress) {
            d->progress->setEnabled(false);
            // Undoes the raised minimum from the timeout before the full range and value are
            // announced.
            d->progress->setMinimum(d->progressMin);
        }
        emit ProgressRangeChanged(0, 100);
        emit ProgressValueChanged(100);
        emit ImageReady();
    });
    // Stops the timer here as well, so a run that ends without an image cannot enable the bar
    // afterwards.
    connect(&d->engine, &KTPreviewEngine::Finished, this, [this](int code) {
        d->progressTimer.stop();
        emit Finished(code);
    });
}

KTAdjustmentWidget::~KTAdjustmentWidget()
{
    // The engine's destructor waits for the cancelled job.
    d->engine.CancelProcessing();
}

// Moves the preview check box from the old view to the new one; null only detaches. Without a
// check box, that is outside dialogs, the view is just remembered.
void KTAdjustmentWidget::SetView(VLDocumentView* view)
{
    if (!view) {
        if (d->view && d->previewSlider)
            disconnect(d->previewSlider, nullptr, d->view, nullptr);
        d->view = nullptr;
        return;
    }
    if (d->view && d->previewSlider)
        disconnect(d->previewSlider, nullptr, d->view, nullptr);
    d->view = view;
    if (!d->previewSlider)
        return;
    const bool hide = VLApplication::GetUserValue(VLApplication::PreviewSplitter, false).toBool();
    d->previewSlider->setChecked(hide);
    // Applied by hand because the box is connected only afterwards, and toggled is not emitted
    // when the state stays the same.
    view->HideSplitter(hide);
    connect(d->previewSlider, &QCheckBox::toggled, view, &VLDocumentView::HideSplitter);
}

// A derived class that does not override this leaves the image unchanged.
void KTAdjustmentWidget::ConvertImage(VLImageRGBA32&, const VLImageRGBA32&, const QPoint&, const QRect&) {}

void KTAdjustmentWidget::SetupActivation(int, int) {}

void KTAdjustmentWidget::SetImage(const VLImageRGBA32& source, const VLImageRGBA32& selection, const QPoint& offset,
                                  const QRect& boundingRect)
{
    d->source = source;
    d->selection = selection;
    d->offset = offset;
    d->boundingRect = boundingRect;
    // Forces the next StartProcessing to hand over the new image; a mere restart would run on the
    // previous one.
    d->engineHasSource = false;
    ++d->sourceGeneration;
    StartProcessing();
    // Emitted after the preview was started, so slots find the new source in place, but the kernel
    // was made before they ran.
    emit SourceChanged();
}

VLImageRGBA32 KTAdjustmentWidget::SourceImage() const
{
    return d->source;
}

// An empty image until the engine has a result.
VLImageRGBA32 KTAdjustmentWidget::AdjustedImage() const
{
    return d->engine.HasResult() ? d->engine.Result() : VLImageRGBA32();
}

void KTAdjustmentWidget::ClearData()
{
    d->engine.Clear();
    d->engineHasSource = false;
    // Emptied before Reset, so that a DataChanged raised by the reset starts no preview.
    d->source = VLImageRGBA32();
    ++d->sourceGeneration;
    d->cancel = false;
    Reset();
    emit SourceChanged();
}

bool KTAdjustmentWidget::WaitForProcessingFinished(bool cancel)
{
    d->engine.SetProgressLabel(GetWidgetName() + QLatin1Char(':'));
    // Only a running job sets the flag; an idle widget stays able to start previews after a
    // cancelling wait.
    if (cancel && d->engine.IsProcessing())
        d->cancel = true;
    return d->engine.WaitForFinished(cancel);
}

// Clearing the flag restarts nothing by itself; the next DataChanged or SetImage does.
void KTAdjustmentWidget::SetCancelProcessing(bool cancel)
{
    if (cancel)
        CancelProcessing();
    else
        d->cancel = false;
}

bool KTAdjustmentWidget::IsCancelProcessing() const
{
    return d->cancel;
}

// Builds the style sheet from the gradient's stops; alpha is dropped. Red at 0 and blue at 1 give
// "stop: 0 rgb(255, 0, 0), stop: 1 rgb(0, 0, 255)".
QString KTAdjustmentWidget::GrooveGradientSheet(const QLinearGradient& gradient)
{
    QString stops;
    for (const QGradientStop& stop : gradient.stops())
        stops += QStringLiteral("stop: %1 rgb(%2, %3, %4), ")
                     .arg(QString::number(stop.first, 'g', QLocale::FloatingPointShortest))
                     .arg(stop.second.red())
                     .arg(stop.second.green())
                     .arg(stop.second.blue());
    // Removes the ", " left after the last stop.
    if (!stops.isEmpty())
        stops.chop(2);
    return QStringLiteral("QSlider::groove:horizontal{border: 0px solid;height: 4px;border-radius: 2px;background: "
                          "qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, %1);}")
        .arg(stops);
}

void KTAdjustmentWidget::SetGrooveGradient(QSlider* slider, const QLinearGradient& gradient)
{
    // Replaces the slider's whole style sheet, including rules set on it earlier.
    if (slider)
        slider->setStyleSheet(GrooveGradientSheet(gradient));
}

KTPreviewEngine* KTAdjustmentWidget::GetEngine() const
{
    return &d->engine;
}

QTimer* KTAdjustmentWidget::ProgressTimer() const
{
    return &d->progressTimer;
}

void KTAdjustmentWidget::OnReset()
{
    Reset();
}

const VLImageRGBA32& KTAdjustmentWidget::GetSelection() const
{
    return d->selection;
}

QRect KTAdjustmentWidget::GetSelectionBoundingRect() const
{
    return d->boundingRect;
}

QPoint KTAdjustmentWidget::GetSelectionOffset() const
{
    return d->offset;
}

// The place for a derived class's controls: the framed content in a dialog, otherwise the widget
// itself.
QWidget* KTAdjustmentWidget::GetUIContent() const
{
    return d->content ? d->content : const_cast<KTAdjustmentWidget*>(this);
}

bool KTAdjustmentWidget::IsDialog() const
{
    return d->dialog;
}

QString KTAdjustmentWidget::GetWidgetName() const
{
    // In a dialog the name is the content's window title, not that of the frame.
    return d->content ? d->content->windowTitle() : windowTitle();
}

void KTAdjustmentWidget::ClearInternal() {}

// Grows with each SetImage and ClearData, so a value remembered earlier shows whether the source
// has changed since.
int KTAdjustmentWidget::SourceGeneration() const
{
    return d->sourceGeneration;
}

void KTAdjustmentWidget::CancelProcessing()
{
    // The flag outlives the cancelled job: later setting changes start no preview until it is
    // cleared.
    d->cancel = true;
    d->engine.CancelProcessing();
}

void KTAdjustmentWidget::OnDataChanged()
{
    StartProcessing();
}

void KTAdjustmentWidget::StartProcessing()
{
    // Previews belong to dialogs; an empty source or a cancelled widget
    // starts nothing.
    if (!d->dialog || d->cancel || d->source.Width() <= 0 || d->source.Height() <= 0)
        return;
    // The kernel is made anew from the current settings on each start, before the engine is given
    // the source or restarted.
    d->engine.SetKernel(MakeJob());
    if (!d->engineHasSource) {
        // The engine gets the image without selection, offset or rectangle; derived classes read
        // those through the getters.
        d->engine.SetSource(d->source, nullptr, QPoint(), QRect());
        d->engineHasSource = true;
    } else {
        d->engine.Restart();
    }
}

void KTAdjustmentWidget::OnProgressRangeChanged(int minimum, int maximum)
{
    d->progressMin = minimum;
    d->progressMax = maximum;
}

void KTAdjustmentWidget::OnProgressValueChanged(int value)
{
    d->progressValue = value;
}

// Const so that const methods such as MakeJob can call it; the cast is needed because the widget's
// signals are the receivers.
void KTAdjustmentWidget::BindProgress(KTAdjustmentProcessing* processing) const
{
    auto* self = const_cast<KTAdjustmentWidget*>(this);
    // Queued, so the widget's signals are emitted in its own thread even when the processing
    // reports from a worker thread.
    connect(processing, &KTAdjustmentProcessing::RangeChanged, self, &KTAdjustmentWidget::ProgressRangeChanged,
            Qt::QueuedConnection);
    connect(processing, &KTAdjustmentProcessing::ProgressChanged, self, &KTAdjustmentWidget::ProgressValueChanged,
            Qt::QueuedConnection);
}
