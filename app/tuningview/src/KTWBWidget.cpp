/*
 * Corrects white balance and exposure of an image and runs the settings panel for it. The controls
 * write into one record, m_params, and edits are announced by signals; SetValue goes the other
 * way, with the handlers disconnected, so it stays silent. MakeJob and ConvertImage put a copy of
 * that record, the selection and the image into a WBData for Process, the first for previews that
 * can be cancelled, the second for a direct run. Process chains transformations through Step, each
 * fed with the previous result, and in the advanced mode blends the outcome with the original
 * through the row-parallel compose functions.
 */
#include "KTWBWidget.h"

#include "private/KTSliderRows.h"
#include "private/KTTuningRecords.h"

#include <KTAutoCorrections.h>
#include <KTBlend.h>
#include <VLDiagnostics.h>
#include <VLParallel.h>
#include <VLRGBHistogram.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QReadWriteLock>
#include <QSpacerItem>
#include <QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// Goes into the stream ahead of the fields; Read takes no field unless ReadTag accepts it.
constexpr const char* kWBTag = "VLWhiteBalance 1.00000";
// This is not the class name, so the class's own tr() would look the form's strings up under a
// different context.
constexpr const char* kWBContext = "WBWidget";

// One transformation step over the data's image within its selection.
template <class T>
VLImageRGBA32 Step(const T& transformation, const KTWBWidget::WBData& data, const std::atomic<int>* cancel,
                   const KTAdjustmentWidget* progressTo)
{
    // Takes the place of a missing cancel flag. It is a constant zero, so nothing can raise it,
    // and being static it keeps its address for as long as the processing needs it.
    static const std::atomic<int> never{0};
    KTAdjustmentProcessingTemplate<T> processing(cancel ? cancel : &never, transformation);
    // Binding has to come before Run, because Run returns only with the finished image and there
    // would be nothing left to report.
    if (progressTo)
        progressTo->BindProgress(&processing);
    KTAdjustmentProcessing::JobData job;
    job.image = data.image;
    job.selection = data.selection;
    job.rect = data.rect;
    job.offset = data.offset;
    return processing.Run(job);
}

// Runs rows 0..count-1 through row(i, buffers) on the calling thread with
// fewer than three processors to run on, else on h - 1 pool tasks sharing a row
// counter; each task has its own buffers. A wait on a task that has not
// started runs it here, so a call from a pool thread cannot starve.
template <class Row>
void RunRows(int count, int width, int buffers, Row row)
{
    const int h = VLProcessorCount();
    auto work = [&](std::atomic<int>& next) {
        std::vector<KTRGBA32i> lines(std::size_t(width) * std::size_t(buffers));
        // The shared counter hands out each row number once, so no row is done twice and a quick
        // task simply takes more rows. A task leaves at its first number that reaches count; with
        // a count of 0 that is its first one.
        for (int i = next++; i < count; i = next++)
            row(i, lines.data());
    };
    std::atomic<int> next{0};
    // With 8 processors 7 tasks are started and with 3 there are 2. With 1 or 2 processors h - 1
    // would give at most one task, so the pool would bring no gain.
    if (h < 3) {
        work(next);
        return;
    }
    QList<QFuture<void>> tasks;
    for (int t = 0; t < h - 1; ++t)
        tasks << QtConcurrent::run(QThreadPool::globalInstance(), [&] { work(next); });
    // The tasks hold references to work, next and row, which live in this call, so it must not
    // return before the last task has ended.
    for (QFuture<void>& task : tasks)
        task.waitForFinished();
}

// The source over the destination at the opacity, row by row.
void ComposeOver(const VLImageRGBA32& source, VLImageRGBA32& destination, QRect sourceRect, QRect destinationRect,
                 const KTBlend::KTSourceOver<0>& over, const std::function<void()>& progress)
{
    // An invalid rectangle, such as a default QRect, stands for the whole image.
    if (!sourceRect.isValid())
        sourceRect = source.GetImageRect();
    if (!destinationRect.isValid())
        destinationRect = destination.GetImageRect();
    // Both rectangles are cut to their common size from the top left corner, so a single shift now
    // leads from source pixels to destination pixels.
    const int w = std::min(sourceRect.width(), destinationRect.width());
    const int h = std::min(sourceRect.height(), destinationRect.height());
    sourceRect.setSize(QSize(w, h));
    destinationRect.setSize(QSize(w, h));
    const QRect cutSource = sourceRect.intersected(source.GetImageRect());
    if (cutSource.isEmpty())
        return;
    // Whatever the clip removed at the left or top of the source moves the start in the
    // destination by the same amount.
    QRect cutDestination(destinationRect.topLeft() + (cutSource.topLeft() - sourceRect.topLeft()), cutSource.size());
    const QRect moved = cutDestination;
    cutDestination = cutDestination.intersected(destination.GetImageRect());
    if (cutDestination.isEmpty())
        return;
    // The same correction in the other direction. Take two 100 by 100 images, the source placed at
    // (0, 0) and the destination at (-10, 0). The source clip removes nothing, the destination
    // clip leaves 90 columns starting at 0, which is 10 to the right of moved, so the source is
    // read from column 10.
    const QRect finalSource(cutSource.topLeft() + (cutDestination.topLeft() - moved.topLeft()), cutDestination.size());
    const int width = finalSource.width(), rows = finalSource.height();
    // The tasks work on the same image objects: row reads share the lock, a row write holds it
    // alone. The blending in between touches only the task's own buffers and needs no lock.
    QReadWriteLock lock;
    RunRows(rows, width, 2, [&](int i, KTRGBA32i* lines) {
        KTRGBA32i* s = lines;
        KTRGBA32i* d = lines + width;
        {
            QReadLocker reader(&lock);
            source.ReadLine(finalSource.top() + i, finalSource.left(), s, width * 4);
            destination.ReadLine(cutDestination.top() + i, cutDestination.left(), d, width * 4);
        }
        for (int x = 0; x < width; ++x)
            over(s[x], d[x]);
        {
            QWriteLocker writer(&lock);
            destination.WriteLine(cutDestination.top() + i, cutDestination.left(), d, width * 4);
        }
        // Runs on whichever thread finished the row and outside the lock, so the callback has to
        // cope with simultaneous calls.
        progress();
    });
}

// The source over a copy of each destination pixel, mixed back by the mask.
void ComposeOverBySelection(const VLImageRGBA32& source, VLImageRGBA32& destination, const VLImageRGBA32& mask,
                            QRect sourceRect, QRect destinationRect, QRect maskRect,
                            const KTBlend::KTSourceOver<0>& over, const std::function<void()>& progress)
{
    // Unlike in ComposeOver, a null rectangle is not widened to the whole image: its intersection
    // is empty and the function returns without touching the destination.
    sourceRect = sourceRect.intersected(source.GetImageRect());
    destinationRect = destinationRect.intersected(destination.GetImageRect());
    maskRect = maskRect.intersected(mask.GetImageRect());
    const int width = std::min({sourceRect.width(), destinationRect.width(), maskRect.width()});
    const int rows = std::min({sourceRect.height(), destinationRect.height(), maskRect.height()});
    if (width <= 0 || rows <= 0)
        return;
    const KTBlend::KTSourceBySelection bySelection;
    QReadWriteLock lock;
    RunRows(rows, width, 3, [&](int i, KTRGBA32i* lines) {
        KTRGBA32i* s = lines;
        KTRGBA32i* d = lines + width;
        KTRGBA32i* m = lines + 2 * width;
        {
            QReadLocker reader(&lock);
            source.ReadLine(sourceRect.top() + i, sourceRect.left(), s, width * 4);
            destination.ReadLine(destinationRect.top() + i, destinationRect.left(), d, width * 4);
            mask.ReadLine(maskRect.top() + i, maskRect.left(), m, width * 4);
        }
        for (int x = 0; x < width; ++x) {
            // The opacity blend overwrites its second argument, so it gets a copy. The untouched
            // pixel in d[x] is still needed for the mix by the mask, and d[x] then takes the
            // result that is written back.
            KTRGBA32i blended = d[x];
            over(s[x], blended);
            bySelection(blended, d[x], m[x]);
        }
        {
            QWriteLocker writer(&lock);
            destination.WriteLine(destinationRect.top() + i, destinationRect.left(), d, width * 4);
        }
        progress();
    });
}

} // namespace

// ---- the record ---------------------------------------------------------------

KTWBWidget::Params KTWBWidget::Params::Clamped() const
{
    // Limits the strengths and the temperature; mode and the two flags pass unchanged, so code
    // that switches on mode has to cope with any number. A temperature of 150 becomes 100, a
    // strength of -5 becomes 0.
    Params p = *this;
    p.autoStrength = std::clamp<qint32>(autoStrength, 0, 100);
    p.overexposureStrength = std::clamp<qint32>(overexposureStrength, 0, 100);
    p.underexposureStrength = std::clamp<qint32>(underexposureStrength, 0, 100);
    p.temperature = std::clamp<qint32>(temperature, -100, 100);
    p.temperatureStrength = std::clamp<qint32>(temperatureStrength, 0, 100);
    return p;
}

// Gives the strength that belongs to the current mode. An unknown mode has none and yields 0.
int KTWBWidget::Params::Power() const
{
    switch (mode) {
    case 0:
        return autoStrength;
    case 1:
        return overexposureStrength;
    case 2:
        return underexposureStrength;
    default:
        return 0;
    }
}

// A field added to the record has to be added here too, or two records that differ only in it
// would pass as equal.
bool KTWBWidget::Params::operator==(const Params& o) const
{
    return advanced == o.advanced && autoStrength == o.autoStrength &&
           overexposureStrength == o.overexposureStrength && underexposureStrength == o.underexposureStrength &&
           mode == o.mode && useTemperature == o.useTemperature && temperature == o.temperature &&
           temperatureStrength == o.temperatureStrength;
}

// The fields carry no names in the stream, so Read has to take them in this order and with the
// same types.
bool KTWBWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kWBTag))
        return false;
    stream << advanced << autoStrength << overexposureStrength << underexposureStrength << mode << useTemperature
           << temperature << temperatureStrength;
    return stream.status() == QDataStream::Ok;
}

bool KTWBWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kWBTag))
        return false;
    // Filled aside and copied over only after everything has been read, so a stream that ends
    // early leaves this record as it was.
    Params read;
    stream >> read.advanced >> read.autoStrength >> read.overexposureStrength >> read.underexposureStrength >>
        read.mode >> read.useTemperature >> read.temperature >> read.temperatureStrength;
    // QDataStream does not throw on short input but records it in its status, so one test after
    // the chain covers all the fields.
    if (stream.status() != QDataStream::Ok)
        return false;
    *this = read.Clamped();
    return true;
}

// A failure is only logged here; code that has to react to it must call Write and look at the
// result.
QDataStream& operator<<(QDataStream& stream, const KTWBWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write WB data error."));
    return stream;
}

// After a failed read the record holds the defaults, not the settings it had before the call.
QDataStream& operator>>(QDataStream& stream, KTWBWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read WB data error."));
        params = KTWBWidget::Params();
    }
    return stream;
}

// ---- the form -------------------------------------------------------------------

KTWBWidget::KTWBWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags) : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kWBContext, 438, 322, "Picture corection");
    // Hides the class's tr() within the constructor and uses kWBContext. The English text is the
    // lookup key, so changing a string here also cuts it off from its translation.
    auto tr = [](const char* text) { return QCoreApplication::translate(kWBContext, text); };
    auto* top = new QGridLayout(content);
    top->setObjectName(QStringLiteral("gridLayout_3"));
    top->setContentsMargins(0, 6, 0, 6);

    auto* main = new QGroupBox(tr("Main"), content);
    main->setObjectName(QStringLiteral("groupBox"));
    auto* mainGrid = new QGridLayout(main);
    mainGrid->setObjectName(QStringLiteral("gridLayout_2"));
    m_auto = new QRadioButton(tr("Auto correction"), main);
    m_auto->setObjectName(QStringLiteral("m_pAuto"));
    // The three radio buttons share one parent, and Qt then lets only one of them be checked:
    // checking another one clears this.
    m_auto->setChecked(true);
    mainGrid->addWidget(m_auto, 0, 0);
    auto* advancedRow = new QHBoxLayout;
    advancedRow->setObjectName(QStringLiteral("horizontalLayout"));
    advancedRow->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_enchanced = new QCheckBox(tr("Advanced correction"), main);
    m_enchanced->setObjectName(QStringLiteral("m_pEnchanced"));
    advancedRow->addWidget(m_enchanced);
    mainGrid->addLayout(advancedRow, 1, 0);
    mainGrid->addItem(new QSpacerItem(148, 3, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0);
    m_overexposure = new QRadioButton(tr("Overexposure correction"), main);
    m_overexposure->setObjectName(QStringLiteral("m_pOverexposure"));
    mainGrid->addWidget(m_overexposure, 3, 0);
    mainGrid->addItem(new QSpacerItem(138, 3, QSizePolicy::Minimum, QSizePolicy::Fixed), 4, 0);
    m_underexposure = new QRadioButton(tr("Underexposure correction"), main);
    m_underexposure->setObjectName(QStringLiteral("m_pUnderexposure"));
    mainGrid->addWidget(m_underexposure, 5, 0);
    mainGrid->addItem(new QSpacerItem(138, 6, QSizePolicy::Minimum, QSizePolicy::Fixed), 6, 0);
    auto* powerRow = new QHBoxLayout;
    powerRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    powerRow->addItem(new QSpacerItem(16, 18, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* powerLabel = new QLabel(tr("Power of correction:"), main);
    powerLabel->setObjectName(QStringLiteral("label_9"));
    powerLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    powerRow->addWidget(powerLabel);
    m_powerSlider = new VLSlider(Qt::Horizontal, main);
    m_powerSlider->setObjectName(QStringLiteral("m_pWBStrength"));
    m_powerSlider->setRange(0, 100);
    powerRow->addWidget(m_powerSlider);
    m_power = new VLSpinBox(main);
    m_power->setObjectName(QStringLiteral("spinBox"));
    m_power->setRange(0, 100);
    powerRow->addWidget(m_power);
    mainGrid->addLayout(powerRow, 7, 0);
    top->addWidget(main, 0, 0);

    m_temperatureContent = new QGroupBox(tr("Advanced"), content);
    m_temperatureContent->setObjectName(QStringLiteral("m_pTemperatureContent"));
    // Qt disables the contents of a checkable group box while it is unchecked, so the temperature
    // rows can be used only when the box is ticked.
    m_temperatureContent->setCheckable(true);
    m_temperatureContent->setChecked(false);
    auto* tempGrid = new QGridLayout(m_temperatureContent);
    tempGrid->setObjectName(QStringLiteral("gridLayout"));
    tempGrid->setVerticalSpacing(3);
    m_temperature = KTTuningForms::AddSliderRow(tempGrid, m_temperatureContent, 0, kWBContext, "label_8",
                                                "Temperature:", "TemperatureSlider", "m_pTemperature", -100, 100);
    tempGrid->addItem(new QSpacerItem(272, 3, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 1);
    m_tempStrength = KTTuningForms::AddSliderRow(tempGrid, m_temperatureContent, 2, kWBContext, "label_6",
                                                 "Strength:", "slider_2", "m_pTempStrength", 0, 100);
    m_temperature->setToolTip(QString());
    top->addWidget(m_temperatureContent, 1, 0);
    top->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

    // Slider and box set each other. This ends by itself, because setting a value that is already
    // there emits nothing.
    connect(m_powerSlider, &QSlider::valueChanged, m_power, &QSpinBox::setValue);
    connect(m_power, QOverload<int>::of(&QSpinBox::valueChanged), m_powerSlider, &QSlider::setValue);
    // Like the two links above, this one is not stored for Disconnect, so the check box is enabled
    // or disabled correctly even while SetValue fills the form.
    connect(m_auto, &QAbstractButton::toggled, m_enchanced, &QWidget::setEnabled);
    // Has to come last: it sets the controls created above and connects the handlers for the first
    // time.
    SetValue(Params());
}

KTWBWidget::~KTWBWidget() = default;

// Adds a full set of connections without looking for an old one. Disconnect has to run first, or
// one edit would call its handler twice.
void KTWBWidget::Connect()
{
    // Kept apart from m_connections so that ShowModePower can cut it alone. Only the slider is
    // listened to: a number typed into m_power arrives through the slider, so an edit is reported
    // once.
    m_powerConnection = connect(m_powerSlider, &QSlider::valueChanged, this, &KTWBWidget::OnWBStrengthChanged);
    m_connections << connect(m_auto, &QAbstractButton::toggled, this, &KTWBWidget::OnAuto);
    m_connections << connect(m_enchanced, &QAbstractButton::toggled, this, &KTWBWidget::OnEnchanced);
    m_connections << connect(m_overexposure, &QAbstractButton::toggled, this, &KTWBWidget::OnOverexposure);
    m_connections << connect(m_underexposure, &QAbstractButton::toggled, this, &KTWBWidget::OnUnderexposure);
    m_connections << connect(m_temperatureContent, &QGroupBox::toggled, this, &KTWBWidget::OnUseTemperature);
    m_connections << connect(m_temperature, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTWBWidget::OnTemperature);
    m_connections << connect(m_tempStrength, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTWBWidget::OnTemperatureStrength);
}

// Also works before the first Connect: the list is empty then, and disconnecting an empty handle
// does nothing.
void KTWBWidget::Disconnect()
{
    disconnect(m_powerConnection);
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

KTWBWidget::Params KTWBWidget::GetValue() const
{
    return m_params;
}

// Fills the form without announcing anything; a caller that wants listeners told has to do so
// itself, as Reset does.
void KTWBWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params.Clamped();
    m_temperature->setValue(m_params.temperature);
    m_tempStrength->setValue(m_params.temperatureStrength);
    switch (m_params.mode) {
    case 0:
        m_auto->setChecked(true);
        break;
    case 1:
        m_overexposure->setChecked(true);
        break;
    case 2:
        m_underexposure->setChecked(true);
        break;
    default:
        break;
    }
    // With a mode outside 0 to 2 the radio buttons and the slider stay as they are, while m_params
    // keeps the number it was given.
    if (m_params.mode >= 0 && m_params.mode <= 2)
        m_powerSlider->setValue(m_params.Power());
    m_enchanced->setChecked(m_params.advanced);
    m_temperatureContent->setChecked(m_params.useTemperature);
    Connect();
}

// Call it after m_params has been updated: directly connected listeners run inside the emits, and
// GetValue gives them what the record holds at that moment.
void KTWBWidget::Announce()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

// Moves the slider with its handler cut, so the move is not taken for an edit. With 40 stored for
// mode 0 and 70 for mode 1, choosing mode 1 moves the slider from 40 to 70 and leaves the single
// announcement to ChooseMode.
void KTWBWidget::ShowModePower()
{
    disconnect(m_powerConnection);
    m_powerSlider->setValue(m_params.Power());
    m_powerConnection = connect(m_powerSlider, &QSlider::valueChanged, this, &KTWBWidget::OnWBStrengthChanged);
}

void KTWBWidget::ChooseMode(int mode)
{
    // Must precede ShowModePower, which picks the strength by this mode.
    m_params.mode = mode;
    ShowModePower();
    Announce();
}

// A switch toggles two radio buttons, one off and one on. Only the one going on acts, so the
// switch is announced once.
void KTWBWidget::OnAuto(bool checked)
{
    if (checked)
        ChooseMode(0);
}

void KTWBWidget::OnOverexposure(bool checked)
{
    if (checked)
        ChooseMode(1);
}

void KTWBWidget::OnUnderexposure(bool checked)
{
    if (checked)
        ChooseMode(2);
}

// Stores the value under the current mode only, so a mode shows its own strength again when the
// user comes back to it.
void KTWBWidget::OnWBStrengthChanged(int value)
{
    switch (m_params.mode) {
    case 0:
        m_params.autoStrength = value;
        break;
    case 1:
        m_params.overexposureStrength = value;
        break;
    case 2:
        m_params.underexposureStrength = value;
        break;
    default:
        break;
    }
    Announce();
}

// The flag survives a change to another mode, but Process looks at it only in mode 0.
void KTWBWidget::OnEnchanced(bool checked)
{
    m_params.advanced = checked;
    Announce();
}

// Only the flag changes; temperature and strength keep their values for the next time the box is
// ticked.
void KTWBWidget::OnUseTemperature(bool checked)
{
    m_params.useTemperature = checked;
    Announce();
}

void KTWBWidget::OnTemperature(int value)
{
    m_params.temperature = value;
    Announce();
}

void KTWBWidget::OnTemperatureStrength(int value)
{
    m_params.temperatureStrength = value;
    Announce();
}

void KTWBWidget::Reset()
{
    SetValue(Params());
    Announce();
}

// ---- the pipeline ----------------------------------------------------------------

VLImageRGBA32 KTWBWidget::ApplyAutolevels(const WBData& data, const std::atomic<int>* cancel,
                                          const KTAdjustmentWidget* progressTo)
{
    // Counts the whole image even if there is a selection, and at this point the image has already
    // been through the white balance step.
    const VLRGBHistogram histogram = VLRGBHistogram::Count(data.image);
    int inputs[4][2];
    // The pixel count is multiplied in 64 bits: 50000 by 50000 gives 2.5 billion, more than an int
    // can hold.
    KTAutoLevelsInputs(histogram.counts, qint64(data.image.Width()) * data.image.Height(), inputs);
    // With full output ranges and gammas of 1.0, the input limits found above are what shapes the
    // result.
    const int outputs[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    const double gammas[4] = {1.0, 1.0, 1.0, 1.0};
    return Step(KTIterativeLevelsTransformation(KTLevelsTransformation(inputs, outputs, gammas, 100)), data, cancel,
                progressTo);
}

// Takes data by value because data.image serves as the running result from step to step; p refers
// to the parameters in that same copy.
VLImageRGBA32 KTWBWidget::Process(WBData data, const std::atomic<int>* cancel, const KTAdjustmentWidget* progressTo)
{
    const Params& p = data.params;
    if (p.mode == 0 && p.advanced) {
        // Keeps the image from before the correction. It becomes the lower layer of the blend and
        // receives the result.
        VLImageRGBA32 saved = data.image;
        // The correction runs at 100 whatever autoStrength says. That setting enters later as the
        // opacity, so it decides how much of the full correction shows.
        data.image = Step(VLIterativeWBTransformation(VLWBTransformation(data.image, 0, 100)), data, cancel,
                          progressTo);
        data.image = ApplyAutolevels(data, cancel, progressTo);
        const KTBlend::KTSourceOver<0> over(AdvancedOpacity(p.autoStrength));
        // Rows finish on several threads; the atomic increment gives each a number of its own,
        // from 1 up to the row count.
        std::atomic<int> rows{0};
        auto* widget = const_cast<KTAdjustmentWidget*>(progressTo);
        const std::function<void()> progress = [&rows, widget] {
            const int value = ++rows;
            // The method is found by its name at run time, so the compiler will not notice if it
            // is renamed. The queued call is delivered in the widget's thread, not in the pool
            // thread that did the row.
            if (widget)
                QMetaObject::invokeMethod(widget, "ProgressValueChanged", Qt::QueuedConnection, Q_ARG(int, value));
        };
        if (data.rect.isEmpty()) {
            const QRect whole(0, 0, saved.Width(), saved.Height());
            ComposeOver(data.image, saved, whole, whole, over, progress);
        } else {
            // data.rect lies in the mask, and the offset leads from there into the image. A
            // rectangle at (10, 20) with offset (5, -3) is read at (10, 20) in the mask and
            // blended at (15, 17) in both images.
            const QRect moved = data.rect.translated(data.offset);
            ComposeOverBySelection(data.image, saved, data.selection, moved, moved, data.rect, over, progress);
        }
        data.image = saved;
    } else {
        data.image = Step(VLIterativeWBTransformation(VLWBTransformation(data.image, p.mode, p.Power())), data, cancel,
                          progressTo);
    }
    // Follows both branches, so the tint is laid over the corrected image and is not weakened by
    // the opacity of the blend.
    if (p.useTemperature) {
        const KTRGBA32i colour = KTTemperatureCorrection::GetTemperatureColor(TintKelvin(p.temperature));
        data.image = Step(KTIterativePhotoFilterTransformation(KTPhotoFilterTransformation(colour, p.temperatureStrength)),
                          data, cancel, progressTo);
    }
    return data.image;
}

// The kernel carries the parameters as they are now; later edits need a new kernel. The widget
// pointer serves only for reporting progress.
KTPreviewEngine::Kernel KTWBWidget::MakeJob() const
{
    WBData data;
    data.selection = GetSelection();
    data.rect = GetSelectionBoundingRect();
    data.offset = GetSelectionOffset();
    data.params = m_params;
    const KTAdjustmentWidget* self = this;
    return [self, data](VLImageRGBA32& image, const QRect&, const std::atomic<int>* cancel) {
        // The captured data is constant inside the lambda, so each run sets its image in a copy of
        // its own.
        WBData run = data;
        run.image = image;
        image = Process(run, cancel, self);
        // The flag is read without a null test, so the engine has to pass one. A raised flag gives
        // false, as the image may then be only partly processed.
        return cancel->load() == 0;
    };
}

// Uses the selection passed in, not the widget's own, together with the panel's current
// parameters, and works in the calling thread until done.
void KTWBWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                              const QRect& rect)
{
    WBData data;
    data.image = image;
    data.selection = selection;
    data.rect = rect;
    data.offset = offset;
    data.params = m_params;
    image = Process(data, nullptr);
}
