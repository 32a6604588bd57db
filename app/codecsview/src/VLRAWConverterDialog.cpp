/*
 * Lets the user tune how a camera image is developed and previews the result. Changed controls
 * lead to OnDataChanged, which copies the form into the processor and runs it on a pool thread;
 * OnProcessingFinished then shows the image, or starts over when something changed meanwhile.
 * m_runState keeps this to one run at a time. Boxes, sliders and preset lists set one another, so
 * their handlers are disconnected or blocked while code writes to them. The grey-card area is
 * dragged on the preview's scene through an event filter and is kept in preview pixels.
 */
#include "VLRAWConverterDialog.h"

#include "VLRAWConverterForm_p.h"
#include "VLRAWProcessor.h"

#include <CustomGeometryPaint.h>
#include <HistogramWidget.h>
#include <KTCommonComboBox.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForWrite.h>
#include <RectangleItem.h>
#include <VLDiagnostics.h>
#include <VLDocumentView.h>

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QtConcurrentRun>

#include <cmath>

namespace {

constexpr double kEpsilon = 2.220446049250313e-16; // 2^-52

// A slider's position for a value: value x factor, truncated toward zero
// after adding 2^-52.
int SliderValue(double value, int factor)
{
    // With a factor of 10, 4.5 gives 45; with a factor of 1000, 1.2345 gives 1234, the rest being
    // dropped.
    return int(value * factor + kEpsilon);
}

// The grey-card frame's marching stripes: an 8 x 8 pattern of diagonal
// black runs, moved down a row every 200 ms.
class VLGreyCardPainter : public QObject, public CustomGeometryPaint
{
public:
    // The item is only pointed to, not owned, and is read at every paint and every timer tick.
    explicit VLGreyCardPainter(RectangleItem* item) : m_item(item), m_pattern(8, 8, QImage::Format_ARGB32)
    {
        m_pattern.fill(Qt::white);
        // Row j has five black pixels starting at column j and wrapping at 8, so row 6 is black in
        // columns 6, 7, 0, 1 and 2. The shift of one column per row makes the diagonal.
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 5; ++k)
                m_pattern.setPixel((j + k) % 8, j, qRgb(0, 0, 0));
        m_timer = startTimer(200, Qt::CoarseTimer);
    }
    void Paint(QPainter* painter) override
    {
        const QPainterPath path = m_item->path();
        if (path.isEmpty())
            return;
        QPen pen(QBrush(m_pattern), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        // A cosmetic pen keeps its width of one pixel on screen however far the view is zoomed.
        pen.setCosmetic(true);
        painter->strokePath(path, pen);
    }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() != m_timer)
            return;
        // The rows are moved within one image, so they are read from a copy; otherwise row 0 would
        // overwrite row 1 before that was moved on, and all rows would end up alike. After eight
        // ticks, 1.6 seconds, the pattern is back where it began.
        const QImage before = m_pattern.copy();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                m_pattern.setPixel(x, (y + 1) % 8, before.pixel(x, y));
        m_item->update();
    }

private:
    RectangleItem* m_item;
    QImage m_pattern;
    int m_timer;
};

} // namespace

// Sets the controls to their starting values before connecting any handler, so that filling the
// form starts no run. The processor and whatever it refers to must outlive the dialog, which keeps
// only a reference.
VLRAWConverterDialog::VLRAWConverterDialog(VLRAWProcessor& processor, QWidget* parent)
    : KTDialog(parent), m_form(new VLRAWConverterForm()), m_processor(processor), m_frame(new RectangleItem(false))
{
    m_blackLevel = m_processor.GetBlackLevel();
    m_scaleFactor = m_processor.GetScaleFactor();
    // The cast turns a negative level into a very large number, so one comparison covers both
    // ends: -1 becomes 4294967295 and is refused.
    if (unsigned(m_blackLevel) > 65535u) {
        VL_LOG(QStringLiteral("Camera black level is out of range."));
        m_blackLevel = 0;
    }
    if (!m_processor.GetCameraMultipliers(m_camera[0], m_camera[1], m_camera[2])) {
        VL_LOG(QStringLiteral("Multipliers contains out of range value."));
        // Neutral factors take the place of unusable ones, because m_camera fills the boxes here
        // and is handed out again by the first entry of the preset list.
        m_camera[0] = m_camera[1] = m_camera[2] = 1.0;
    }
    m_watcher = new QFutureWatcher<void>(this);
    m_form->Build(Content());
    setWindowTitle(tr("Open an image"));

    // Presets go in after the list's first entry, and the key is stored as item data since it
    // differs from the position: key 0 sits at index 1. SetWBFromPreset relies on this layout and
    // on two fixed entries staying at the end.
    for (int key = 0; key < m_processor.GetPresetCount(); ++key)
        m_form->m_pCustomWBPreset->insertItem(key + 1, m_processor.GetPresetName(key), key);

    auto* overlay = new QGridLayout(m_form->m_pDocumentView);
    m_busy = new QLabel;
    m_busy->setPixmap(QPixmap(QStringLiteral("theme:warningicon.png")));
    m_busy->setScaledContents(true);
    m_busy->setMaximumSize(32, 32);
    m_busy->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_busy->hide();
    overlay->addWidget(m_busy, 0, 0);
    // The two stretching spacers, right of the icon and below it, hold it in the preview's top
    // left corner.
    overlay->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    overlay->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    m_previewWidth = m_processor.GetOutputWidth();
    m_previewHeight = m_processor.GetOutputHeight();
    // The whole preview is the grey card until the user drags a smaller area.
    m_greyCard = ImageRect();
    PlaceFrame(m_greyCard);
    m_frame->setFlag(QGraphicsItem::ItemIsMovable, false);
    m_frame->setFlag(QGraphicsItem::ItemIsSelectable, false);
    QPen pen(Qt::black, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    m_frame->setPen(pen);
    m_frame->setAnimated(40, 6, new VLGreyCardPainter(m_frame));
    m_frame->hide();

    m_form->m_pRedWB->setValue(m_camera[0]);
    m_form->m_pGreenWB->setValue(m_camera[1]);
    m_form->m_pBlueWB->setValue(m_camera[2]);
    m_form->m_pRedWBSlider->setValue(SliderValue(m_camera[0], 1000));
    m_form->m_pGreenWBSlider->setValue(SliderValue(m_camera[1], 1000));
    m_form->m_pBlueWBSlider->setValue(SliderValue(m_camera[2], 1000));
    // The last entry stands for free values; choosing it changes no multiplier.
    m_form->m_pCustomWBPreset->setCurrentIndex(m_form->m_pCustomWBPreset->count() - 1);
    m_form->m_pGammaG->setValue(2.222);
    m_form->m_pGammaS->setValue(4.5);
    m_form->m_pGammaGSlider->setValue(2222);
    m_form->m_pGammaSSlider->setValue(45);
    m_form->m_pGammaPreset->setCurrentIndex(GammaBT709);

    // From here on a change to a connected control can start a run, so starting values belong
    // above this point.
    connect(m_form->m_pOpen, &QPushButton::clicked, this, &VLRAWConverterDialog::Accept);
    connect(m_form->m_pCancel, &QPushButton::clicked, this, &VLRAWConverterDialog::Reject);
    connect(m_form->m_pReset, &QPushButton::clicked, this, &VLRAWConverterDialog::OnReset);
    connect(m_form->m_pBrightness, qOverload<int>(&QSpinBox::valueChanged), this,
            &VLRAWConverterDialog::OnBrightness);
    connect(m_form->m_pAsShot, &QRadioButton::toggled, this, &VLRAWConverterDialog::OnWhiteBalanceAsShot);
    connect(m_form->m_pAuto, &QRadioButton::toggled, this, &VLRAWConverterDialog::OnWhiteBalanceAuto);
    connect(m_form->m_pGreyCard, &QRadioButton::toggled, this, &VLRAWConverterDialog::OnWhiteBalanceGreyCard);
    connect(m_form->m_pCustomBalance, &QRadioButton::toggled, this, &VLRAWConverterDialog::OnCustomBalance);
    connect(m_form->m_pGammaPreset, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VLRAWConverterDialog::OnGammaPreset);
    connect(m_form->m_pGammaG, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &VLRAWConverterDialog::OnGammaG);
    connect(m_form->m_pGammaGSlider, &QSlider::valueChanged, this, &VLRAWConverterDialog::OnGammaGSlider);
    connect(m_form->m_pGammaS, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &VLRAWConverterDialog::OnGammaS);
    connect(m_form->m_pGammaSSlider, &QSlider::valueChanged, this, &VLRAWConverterDialog::OnGammaSSlider);
    connect(m_form->m_pWaveletNoise, qOverload<int>(&QSpinBox::valueChanged), this, &VLRAWConverterDialog::OnWavelet);
    connect(m_form->m_pAberrationRM, qOverload<int>(&QSpinBox::valueChanged), this,
            &VLRAWConverterDialog::OnAberrationRM);
    connect(m_form->m_pAberrationBM, qOverload<int>(&QSpinBox::valueChanged), this,
            &VLRAWConverterDialog::OnAberrationBM);
    connect(m_form->m_pAberations, &QGroupBox::toggled, this, &VLRAWConverterDialog::OnAberrations);
    connect(m_watcher, &QFutureWatcher<void>::finished, this, &VLRAWConverterDialog::OnProcessingFinished);

    if (KTDocumentFactory* factory = KTDocumentFactory::Instance())
        m_document = factory->Create(KTDocumentInterface::RGBA32i);
    if (m_document) {
        connect(m_document, &KTDocumentInterface::CompositionChanged, this,
                &VLRAWConverterDialog::OnCompositionChanged);
        // While styles are on the histogram counts the styled composite,
        // which is made after the composite: counted again once it is.
        connect(m_document, &KTDocumentInterface::StyledCompositionChanged, this,
                &VLRAWConverterDialog::OnCompositionChanged);
        // The layer starts without a size, which is how UpdateView recognises the first preview.
        m_document->CreateBackgroundLayer(VLImageRGBA32());
        m_form->m_pDocumentView->SetDocument(m_document);
        m_form->m_pHistogram->SetDocument(m_document);
    }
    resize(sizeHint());
    // No run is started here: this shows the image the processor already holds, provided its
    // status is 0.
    UpdateView();
    m_form->m_pDocumentView->scene()->addItem(m_frame);
    UpdateGreyCardInfo();
}

// The order matters: the task is ended first because it works on the processor in another thread,
// then the widgets let go of the document before it is released, and the form structure they are
// reached through goes last.
VLRAWConverterDialog::~VLRAWConverterDialog()
{
    WaitForTask();
    // WaitForTask connects the watcher again after waiting, so the connection is cut once more
    // here.
    disconnect(m_watcher, nullptr, this, nullptr);
    // Deleting a child takes it off its parent's list, so the dialog's base class does not delete
    // it a second time.
    delete m_watcher;
    // The scene is still set when the dialog closes in grey-card mode, and its filter must not
    // point to a dialog that is gone.
    if (m_scene)
        m_scene->removeEventFilter(this);
    // A scene deletes the items it still holds; an item deleted first removes itself from the
    // scene, so it is deleted just once.
    delete m_frame;
    m_form->m_pHistogram->SetDocument(nullptr);
    m_form->m_pDocumentView->SetDocument(nullptr);
    if (m_document && KTDocumentFactory::Instance())
        KTDocumentFactory::Instance()->Release(m_document);
    delete m_form;
}

// Blocks until the running task ends, without letting OnProcessingFinished react to that end.
// Returns at once when bit 1 of m_runState shows that no task is running.
void VLRAWConverterDialog::WaitForTask()
{
    if (!(m_runState & 1))
        return;
    // Disconnected for the wait, so that the ended task neither updates the view nor starts a
    // follow-up run.
    disconnect(m_watcher, &QFutureWatcher<void>::finished, this, &VLRAWConverterDialog::OnProcessingFinished);
    m_watcher->waitForFinished();
    // The task's end is already on its way to the watcher as posted events:
    // dropped, so that the ended task is not handled later either.
    QCoreApplication::removePostedEvents(m_watcher, QEvent::FutureCallOut);
    connect(m_watcher, &QFutureWatcher<void>::finished, this, &VLRAWConverterDialog::OnProcessingFinished);
}

// After a result of 1, hands the form's current values to the processor, including those changed
// while the last task ran and not yet passed on. It starts no run itself.
void VLRAWConverterDialog::WaitForFinished()
{
    WaitForTask();
    if (Result() == 1)
        SetupProcessor();
}

// Rounds to the given number of decimals and drops trailing zeros. For 2.8 with 3 decimals, scaled
// is 2800, whole is 2 and fraction is 800; 800 divides by 10 and by 100 but not by 1000, so one
// decimal is shown: "2.8". For 50 the fraction is 0 and no decimals are shown.
QString VLRAWConverterDialog::NumberToString(double value, int decimals)
{
    const double p = std::pow(10.0, decimals);
    const qint64 P = qint64(p + kEpsilon);
    qint64 scaled, whole;
    if (value > 0) {
        scaled = qint64(p * value + 0.5);
        whole = qint64(value + kEpsilon);
    } else {
        // Negative values are rounded away from zero by subtracting the half, since the cast
        // truncates toward zero.
        scaled = qint64(p * value - 0.5);
        whole = qint64(value - kEpsilon);
    }
    // Both terms carry the value's sign, so the absolute value is needed: -2.5 with one decimal
    // gives |-25 + 20| = 5.
    const qint64 fraction = std::llabs(scaled - whole * P);
    int shown = 0;
    qint64 unit = 10;
    for (int k = decimals; k >= 1; --k, unit *= 10) {
        if (fraction % unit != 0) {
            shown = k;
            break;
        }
    }
    return QString::number(double(scaled) / p, 'f', shown);
}

// Maps the brightness setting to a factor with a different slope on each side of 0: 0 gives 1.0,
// 50 gives 3.0, 100 gives 5.0, and -100 gives 0.0001, so the factor is still above zero there.
double VLRAWConverterDialog::Brightness(int exposure)
{
    return exposure >= 0 ? 1.0 + 0.04 * exposure : 1.0 + 0.009999 * exposure;
}

QRect VLRAWConverterDialog::ImageRect() const
{
    return QRect(0, 0, m_previewWidth, m_previewHeight);
}

// The one place where a run is started. Bit 1 of m_runState means a task is running, bit 2 that
// something changed since it began. Changes made during a run only set bit 2, so five of them lead
// to one further run, which takes the form's values as they are by then.
void VLRAWConverterDialog::OnDataChanged()
{
    if (m_runState & 1) {
        m_runState |= 2;
        return;
    }
    // Reached only with no task running, so the processor's parameters are not changed under a
    // working Run.
    SetupProcessor();
    m_busy->show();
    // Cleared before the run, so that the status read when it ends is that of this run and not of
    // an earlier one.
    m_processor.ResetStatus();
    // The task captures the processor alone, not the dialog: widgets may only be touched from the
    // GUI thread.
    VLRAWProcessor* processor = &m_processor;
    m_watcher->setFuture(QtConcurrent::run([processor] { processor->Run(); }));
    // The watcher reports the end through the event loop, so OnProcessingFinished cannot come
    // before this line even if the task is very quick.
    m_runState = 1;
}

// Copies every development parameter from the form to the processor. The form is the only source,
// so a new control needs a line here as well as a handler that calls OnDataChanged.
void VLRAWConverterDialog::SetupProcessor()
{
    m_processor.SetMultipliers(m_form->m_pRedWB->value(), m_form->m_pGreenWB->value(), m_form->m_pBlueWB->value());
    // The area is kept in preview pixels and scaled for the processor: with a factor of 2, a left
    // edge of 10 and a width of 30 become 20 and 60.
    m_processor.SetGreyCardRect(QRect(m_greyCard.left() * m_scaleFactor, m_greyCard.top() * m_scaleFactor,
                                      m_greyCard.width() * m_scaleFactor, m_greyCard.height() * m_scaleFactor));
    // Remembered because the user may pick another mode while the task runs; OnProcessingFinished
    // compares the two.
    m_lastWhiteBalance = m_form->m_pAsShot->isChecked()   ? VLRAWProcessor::WhiteBalanceAsShot
                         : m_form->m_pAuto->isChecked()     ? VLRAWProcessor::WhiteBalanceAuto
                         : m_form->m_pGreyCard->isChecked() ? VLRAWProcessor::WhiteBalanceGreyCard
                                                            : VLRAWProcessor::WhiteBalanceCustom;
    m_processor.SetWhiteBalanceMode(m_lastWhiteBalance);
    m_processor.SetBrightness(Brightness(m_form->m_pBrightness->value()));
    m_processor.SetGamma(m_form->m_pGammaG->value());
    m_processor.SetSlope(m_form->m_pGammaS->value());
    // A setting of 0 switches the reduction off. The threshold rises by 9 for each step: 0 gives
    // 100 and 50 gives 550.
    m_processor.SetNoiseReduction(m_form->m_pWaveletNoise->value() != 0);
    m_processor.SetNoiseThreshold(100 + 9 * m_form->m_pWaveletNoise->value());
    const bool aberrations = m_form->m_pAberations->isChecked();
    // A box value of 50 gives 1.0005 and -50 gives 0.9995. With the group unchecked both factors
    // are 1.0, while the boxes keep their numbers.
    m_processor.SetAberrationRM(aberrations ? 1 + 0.00001 * m_form->m_pAberrationRM->value() : 1.0);
    m_processor.SetAberrationBM(aberrations ? 1 + 0.00001 * m_form->m_pAberrationBM->value() : 1.0);
}

// Runs on the dialog's thread once a task has ended. Writes the multipliers the processor applied
// back to the form, then either starts the run that was asked for meanwhile or shows the image.
void VLRAWConverterDialog::OnProcessingFinished()
{
    const int status = m_processor.GetStatus();
    // Lack of memory closes the dialog the way the Cancel button does; other failures keep it open
    // with the previous preview.
    if (status == VLRAWProcessor::StatusOutOfMemory) {
        Reject();
        return;
    }
    // Applied multipliers are taken over only if the mode they were worked out for is still
    // selected. Custom mode is left out on purpose of this test, since there the boxes are the
    // input and must not be overwritten.
    const bool stillChecked = (m_lastWhiteBalance == VLRAWProcessor::WhiteBalanceAsShot && m_form->m_pAsShot->isChecked()) ||
                              (m_lastWhiteBalance == VLRAWProcessor::WhiteBalanceAuto && m_form->m_pAuto->isChecked()) ||
                              (m_lastWhiteBalance == VLRAWProcessor::WhiteBalanceGreyCard &&
                               m_form->m_pGreyCard->isChecked());
    double applied[3];
    if (status == 0 && stillChecked && m_processor.GetAppliedMultipliers(applied[0], applied[1], applied[2])) {
        QDoubleSpinBox* boxes[] = {m_form->m_pRedWB, m_form->m_pGreenWB, m_form->m_pBlueWB};
        QSlider* sliders[] = {m_form->m_pRedWBSlider, m_form->m_pGreenWBSlider, m_form->m_pBlueWBSlider};
        for (int i = 0; i < 3; ++i) {
            const QSignalBlocker blockBox(boxes[i]), blockSlider(sliders[i]);
            boxes[i]->setValue(applied[i]);
            sliders[i]->setValue(SliderValue(applied[i], 1000));
        }
        // The applied values are a balance of their own: "Custom".
        const QSignalBlocker blockList(m_form->m_pCustomWBPreset);
        m_form->m_pCustomWBPreset->setCurrentIndex(m_form->m_pCustomWBPreset->count() - 1);
    }
    // Read before the state is cleared. The state has to be 0 when OnDataChanged is called, or it
    // would merely set bit 2 again and no task would start.
    const bool again = m_runState & 2;
    m_runState = 0;
    if (again) {
        // The image just made is already out of date, so it is not shown, and the busy icon stays
        // until the next run ends.
        OnDataChanged();
        return;
    }
    m_busy->hide();
    if (status == 0)
        UpdateView();
}

// Copies the processor's image into layer 1 and has the document blend it. On the first image it
// also sizes the document and fills in the file's details.
void VLRAWConverterDialog::UpdateView()
{
    if (m_processor.GetStatus() != 0 || !m_document)
        return;
    bool first = false;
    // Both callers, the constructor and OnProcessingFinished, get here with no task running, so
    // Run is not at work while the image is copied.
    const VLImage<KTRGBA32i, 128, 128>& developed = m_processor.GetImage();
    {
        KTDocumentLayerLockerForWrite lock(m_document, 1);
        if (VLImageRGBA32* layer = m_document->GetLayerImage(1)) {
            first = layer->Width() <= 0 || layer->Height() <= 0;
            *layer = developed;
        }
    }
    if (first) {
        // The document's size is set once the layer's lock is let go: the
        // document reads its layers while it resizes.
        m_document->SetDocumentSize(developed.Size());
        // The view laid its canvas out for the empty document: again, for
        // the preview's size.
        m_form->m_pDocumentView->SetDocument(m_document);
        m_form->m_pDocumentView->FitSizeToViewPort();
        // A figure the file does not give leaves its label blank.
        const auto fill = [](QLabel* label, const QString& value) {
            // The placeholder is replaced within the label's text: "f/[value]" with "2.8" becomes
            // "f/2.8". It is then gone, so a second call would find nothing to replace; this is
            // done for the first image only.
            if (value.isEmpty()) {
                label->clear();
                return;
            }
            QString text = label->text();
            const int at = text.indexOf(QLatin1String("[value]"));
            if (at >= 0)
                label->setText(text.replace(at, 7, value));
        };
        const auto figure = [](double value, int decimals) {
            // Zero, negative, infinite and not-a-number figures all give an empty string, which
            // clears the label.
            return value > 0 && std::isfinite(value) ? NumberToString(value, decimals) : QString();
        };
        fill(m_form->m_pVendor, m_processor.GetVendor());
        fill(m_form->m_pModel, m_processor.GetModel());
        fill(m_form->m_pAperture, figure(m_processor.GetAperture(), 3));
        const double shutter = m_processor.GetShutter();
        // A fraction of a second reads as one over a whole number when it is
        // one (within the file's rounding); other times in seconds.
        const double reciprocal = shutter > 0 ? std::round(1 / shutter) : 0;
        const QString seconds = figure(shutter, 3);
        // 0.004 s has the reciprocal 250, and 250 x 0.004 is 1, so 250 is shown. For 0.4 s, 2.5
        // rounds to 3 and 3 x 0.4 is 1.2, too far from 1, so it reads as 0.4 s.
        if (shutter > 0 && shutter < 1 && std::abs(reciprocal * shutter - 1) < 0.01)
            fill(m_form->m_pShutter, NumberToString(reciprocal, 0));
        else if (seconds.isEmpty())
            m_form->m_pShutter->clear();
        else
            m_form->m_pShutter->setText(tr("   %1 s").arg(seconds));
        fill(m_form->m_pFocalLength, figure(m_processor.GetFocalLength(), 3));
        fill(m_form->m_pISO, figure(m_processor.GetISO(), 3));
        fill(m_form->m_pImageWidth, QString::number(m_processor.GetFullWidth()));
        fill(m_form->m_pImageHeight, QString::number(m_processor.GetFullHeight()));
    }
    m_document->BlendRect(QRect());
}

// The changed area is ignored, as the histogram is rebuilt on either of the document's two
// signals.
void VLRAWConverterDialog::OnCompositionChanged(QRect)
{
    m_form->m_pHistogram->RebuildHistogramm();
}

// Sets the boxes and sliders from an entry of the preset list. In a list of 6, index 0 is the
// camera's balance, 1 to 3 are presets, 4 is all ones, and 5 leaves the values as they are.
// Callers disconnect the multiplier handlers first; otherwise setting a box would move the list to
// its last entry.
void VLRAWConverterDialog::SetWBFromPreset(int index)
{
    KTCommonComboBox* list = m_form->m_pCustomWBPreset;
    const int count = list->count();
    double m[3] = {m_form->m_pRedWB->value(), m_form->m_pGreenWB->value(), m_form->m_pBlueWB->value()};
    if (index == 0) {
        std::copy(m_camera, m_camera + 3, m);
    } else if (index > 0 && index < count - 2) {
        if (!m_processor.GetPresetMultipliers(list->itemData(index).toInt(), m[0], m[1], m[2])) {
            VL_LOG(QStringLiteral("Read preset data error."));
            // The boxes are read again in case the failed call has already written to some of the
            // three values.
            m[0] = m_form->m_pRedWB->value(), m[1] = m_form->m_pGreenWB->value(), m[2] = m_form->m_pBlueWB->value();
        }
    } else if (index == count - 2) {
        m[0] = m[1] = m[2] = 1.0;
    }
    m_form->m_pRedWB->setValue(m[0]);
    m_form->m_pGreenWB->setValue(m[1]);
    m_form->m_pBlueWB->setValue(m[2]);
    // Read back from the box rather than from m, because a spin box clamps and rounds what it is
    // given.
    m_form->m_pRedWBSlider->setValue(SliderValue(m_form->m_pRedWB->value(), 1000));
    m_form->m_pGreenWBSlider->setValue(SliderValue(m_form->m_pGreenWB->value(), 1000));
    m_form->m_pBlueWBSlider->setValue(SliderValue(m_form->m_pBlueWB->value(), 1000));
}

// Connects boxes and sliders both ways. Unique connections allow repeated calls without a handler
// running twice for one change.
void VLRAWConverterDialog::EnableMultipliers()
{
    connect(m_form->m_pRedWB, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &VLRAWConverterDialog::OnRedWB,
            Qt::UniqueConnection);
    connect(m_form->m_pGreenWB, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &VLRAWConverterDialog::OnGreenWB, Qt::UniqueConnection);
    connect(m_form->m_pBlueWB, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &VLRAWConverterDialog::OnBlueWB, Qt::UniqueConnection);
    connect(m_form->m_pRedWBSlider, &QSlider::valueChanged, this, &VLRAWConverterDialog::OnRedWBSlider,
            Qt::UniqueConnection);
    connect(m_form->m_pGreenWBSlider, &QSlider::valueChanged, this, &VLRAWConverterDialog::OnGreenWBSlider,
            Qt::UniqueConnection);
    connect(m_form->m_pBlueWBSlider, &QSlider::valueChanged, this, &VLRAWConverterDialog::OnBlueWBSlider,
            Qt::UniqueConnection);
}

// Cuts every connection from these six widgets to the dialog, whatever the signal; their
// connections to other objects stay.
void VLRAWConverterDialog::DisableMultipliers()
{
    disconnect(m_form->m_pRedWB, nullptr, this, nullptr);
    disconnect(m_form->m_pGreenWB, nullptr, this, nullptr);
    disconnect(m_form->m_pBlueWB, nullptr, this, nullptr);
    disconnect(m_form->m_pRedWBSlider, nullptr, this, nullptr);
    disconnect(m_form->m_pGreenWBSlider, nullptr, this, nullptr);
    disconnect(m_form->m_pBlueWBSlider, nullptr, this, nullptr);
}

// The preset list and the multipliers are only listened to while custom balance is selected, so in
// the other modes they merely display values.
void VLRAWConverterDialog::EnableCustomWB()
{
    connect(m_form->m_pCustomWBPreset, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VLRAWConverterDialog::OnWBPreset, Qt::UniqueConnection);
    EnableMultipliers();
}

void VLRAWConverterDialog::DisableCustomWB()
{
    disconnect(m_form->m_pCustomWBPreset, nullptr, this, nullptr);
    DisableMultipliers();
}

void VLRAWConverterDialog::OnWBPreset(int index)
{
    DisableMultipliers();
    SetWBFromPreset(index);
    EnableMultipliers();
    // The last entry changed no multiplier, so there is nothing to develop again.
    if (index != m_form->m_pCustomWBPreset->count() - 1)
        OnDataChanged();
}

void VLRAWConverterDialog::OnCustomBalance(bool on)
{
    if (!on) {
        DisableCustomWB();
        return;
    }
    OnDataChanged();
    EnableCustomWB();
    const int index = m_form->m_pCustomWBPreset->currentIndex();
    DisableMultipliers();
    SetWBFromPreset(index);
    EnableMultipliers();
    // The call above has already left a task running, so this one only marks it for a further run,
    // which then uses the preset's multipliers.
    if (index != m_form->m_pCustomWBPreset->count() - 1)
        OnDataChanged();
}

// Common part of the three box handlers: moves the matching slider, marks the balance as custom
// and asks for a run. Channels 0, 1 and 2 are red, green and blue.
void VLRAWConverterDialog::OnMultiplier(int channel, double value)
{
    QSlider* sliders[] = {m_form->m_pRedWBSlider, m_form->m_pGreenWBSlider, m_form->m_pBlueWBSlider};
    using Slot = void (VLRAWConverterDialog::*)(int);
    const Slot handlers[] = {&VLRAWConverterDialog::OnRedWBSlider, &VLRAWConverterDialog::OnGreenWBSlider,
                          &VLRAWConverterDialog::OnBlueWBSlider};
    // A slider has steps of 0.001. With its handler connected, a box value of 1.2346 would move it
    // to 1235 and come back as 1.235, replacing what the user entered.
    disconnect(sliders[channel], &QSlider::valueChanged, this, handlers[channel]);
    KTCommonComboBox* list = m_form->m_pCustomWBPreset;
    if (list->currentIndex() != list->count() - 1) {
        const bool connected = m_form->m_pCustomBalance->isChecked();
        // Moving the list to its last entry is a consequence of the edit, not a choice of preset,
        // so OnWBPreset must not run. It is connected again only if it was connected before.
        if (connected)
            disconnect(list, qOverload<int>(&QComboBox::currentIndexChanged), this, &VLRAWConverterDialog::OnWBPreset);
        list->setCurrentIndex(list->count() - 1);
        if (connected)
            connect(list, qOverload<int>(&QComboBox::currentIndexChanged), this, &VLRAWConverterDialog::OnWBPreset,
                    Qt::UniqueConnection);
    }
    sliders[channel]->setValue(int(std::lround(value * 1000)));
    connect(sliders[channel], &QSlider::valueChanged, this, handlers[channel], Qt::UniqueConnection);
    OnDataChanged();
}

void VLRAWConverterDialog::OnRedWB(double value)
{
    OnMultiplier(0, value);
}

void VLRAWConverterDialog::OnGreenWB(double value)
{
    OnMultiplier(1, value);
}

void VLRAWConverterDialog::OnBlueWB(double value)
{
    OnMultiplier(2, value);
}

void VLRAWConverterDialog::OnRedWBSlider(int value)
{
    // Only the box is set; its own signal leads through OnMultiplier to the run. Position 1500
    // gives 1.5.
    m_form->m_pRedWB->setValue(value * 0.001);
}

void VLRAWConverterDialog::OnGreenWBSlider(int value)
{
    m_form->m_pGreenWB->setValue(value * 0.001);
}

void VLRAWConverterDialog::OnBlueWBSlider(int value)
{
    m_form->m_pBlueWB->setValue(value * 0.001);
}

void VLRAWConverterDialog::OnBrightness(int)
{
    OnDataChanged();
}

// Rows are picked by the preset's number, so the table must keep the order of GammaPreset and
// needs a row for each value before GammaCustom. Other values leave the boxes alone and only bring
// the sliders into line with them.
void VLRAWConverterDialog::SetGammaFromPreset(GammaPreset preset)
{
    static const double table[][2] = {{1.0, 1.0}, {2.2, 0.0}, {1.8, 0.0}, {2.4, 12.9}, {2.222, 4.5}};
    if (preset >= GammaDefault && preset < GammaCustom) {
        m_form->m_pGammaG->setValue(table[preset][0]);
        m_form->m_pGammaS->setValue(table[preset][1]);
    }
    // Blocked so that the sliders' rounded positions are not written back over the boxes.
    const QSignalBlocker blockG(m_form->m_pGammaGSlider), blockS(m_form->m_pGammaSSlider);
    m_form->m_pGammaGSlider->setValue(SliderValue(m_form->m_pGammaG->value(), 1000));
    m_form->m_pGammaSSlider->setValue(SliderValue(m_form->m_pGammaS->value(), 10));
}

void VLRAWConverterDialog::OnGammaPreset(int index)
{
    // With these handlers connected, setting the boxes would switch the list to GammaCustom and
    // ask for runs of its own; this way a preset stays selected and asks for one run.
    disconnect(m_form->m_pGammaG, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
               &VLRAWConverterDialog::OnGammaG);
    disconnect(m_form->m_pGammaS, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
               &VLRAWConverterDialog::OnGammaS);
    SetGammaFromPreset(GammaPreset(index));
    connect(m_form->m_pGammaG, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &VLRAWConverterDialog::OnGammaG, Qt::UniqueConnection);
    connect(m_form->m_pGammaS, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &VLRAWConverterDialog::OnGammaS, Qt::UniqueConnection);
    if (index != GammaCustom)
        OnDataChanged();
}

// An edited value no longer belongs to a preset, so the list goes to GammaCustom, with its signal
// blocked to keep OnGammaPreset out. The slider's handler is disconnected meanwhile, because the
// slider would otherwise set this box again.
void VLRAWConverterDialog::OnGammaG(double value)
{
    disconnect(m_form->m_pGammaGSlider, &QSlider::valueChanged, this, &VLRAWConverterDialog::OnGammaGSlider);
    if (m_form->m_pGammaPreset->currentIndex() != GammaCustom) {
        const QSignalBlocker block(m_form->m_pGammaPreset);
        m_form->m_pGammaPreset->setCurrentIndex(GammaCustom);
    }
    m_form->m_pGammaGSlider->setValue(SliderValue(value, 1000));
    connect(m_form->m_pGammaGSlider, &QSlider::valueChanged, this, &VLRAWConverterDialog::OnGammaGSlider,
            Qt::UniqueConnection);
    OnDataChanged();
}

void VLRAWConverterDialog::OnGammaS(double value)
{
    disconnect(m_form->m_pGammaSSlider, &QSlider::valueChanged, this, &VLRAWConverterDialog::OnGammaSSlider);
    if (m_form->m_pGammaPreset->currentIndex() != GammaCustom) {
        const QSignalBlocker block(m_form->m_pGammaPreset);
        m_form->m_pGammaPreset->setCurrentIndex(GammaCustom);
    }
    // This slider counts tenths, not thousandths: 4.5 is position 45.
    m_form->m_pGammaSSlider->setValue(SliderValue(value, 10));
    connect(m_form->m_pGammaSSlider, &QSlider::valueChanged, this, &VLRAWConverterDialog::OnGammaSSlider,
            Qt::UniqueConnection);
    OnDataChanged();
}

void VLRAWConverterDialog::OnGammaGSlider(int value)
{
    m_form->m_pGammaG->setValue(value * 0.001);
}

void VLRAWConverterDialog::OnGammaSSlider(int value)
{
    m_form->m_pGammaS->setValue(value * 0.1);
}

void VLRAWConverterDialog::OnWavelet(int)
{
    OnDataChanged();
}

void VLRAWConverterDialog::OnAberrations(bool)
{
    OnDataChanged();
}

void VLRAWConverterDialog::OnAberrationRM(int)
{
    OnDataChanged();
}

void VLRAWConverterDialog::OnAberrationBM(int)
{
    OnDataChanged();
}

void VLRAWConverterDialog::OnWhiteBalanceAsShot(bool on)
{
    // Changing the mode makes both the old and the new button report, so only the one switched on
    // asks for a run.
    if (on)
        OnDataChanged();
}

void VLRAWConverterDialog::OnWhiteBalanceAuto(bool on)
{
    if (on)
        OnDataChanged();
}

// Dragging is possible only in this mode: the scene's events are filtered from here until another
// mode is chosen.
void VLRAWConverterDialog::OnWhiteBalanceGreyCard(bool on)
{
    if (on) {
        OnDataChanged();
        m_frame->show();
        m_frame->startAnimate();
        // Kept so that the filter is later removed from the very scene it was installed on.
        m_scene = m_form->m_pDocumentView->scene();
        m_scene->installEventFilter(this);
    } else {
        HideFrame();
        if (m_scene)
            m_scene->removeEventFilter(this);
        m_scene = nullptr;
    }
    UpdateGreyCardInfo();
}

// Shows the area in the same scaled coordinates that SetupProcessor passes to the processor.
void VLRAWConverterDialog::UpdateGreyCardInfo()
{
    m_form->m_pGreyCardX->setValue(m_greyCard.left() * m_scaleFactor);
    m_form->m_pGreyCardY->setValue(m_greyCard.top() * m_scaleFactor);
    m_form->m_pGreyCardW->setValue(m_greyCard.width() * m_scaleFactor);
    m_form->m_pGreyCardH->setValue(m_greyCard.height() * m_scaleFactor);
}

// Works through the controls' own handlers: the first value that really changes starts a run,
// later ones mark it for another, and that last run sees the fully reset form. Controls already at
// their starting value send no signal.
void VLRAWConverterDialog::OnReset()
{
    m_form->m_pWaveletNoise->setValue(0);
    m_form->m_pAsShot->setChecked(true);
    m_greyCard = ImageRect();
    UpdateGreyCardInfo();
    // Only placed, not shown: the mode is as-shot by now, and its frame is hidden.
    PlaceFrame(m_greyCard);
    m_form->m_pAberrationRM->setValue(0);
    m_form->m_pAberrationBM->setValue(0);
    m_form->m_pAberations->setChecked(false);
    m_form->m_pGammaPreset->setCurrentIndex(GammaBT709);
    m_form->m_pBrightness->setValue(0);
}

// Takes the corners in any order and counts both end pixels. From x 2.4 to 10.6 the edges round to
// 2 and 11, giving a width of 10; two equal points give a rectangle of 1 x 1, never an empty one.
QRect VLRAWConverterDialog::CreateRectangle(const QPointF& a, const QPointF& b)
{
    const int x0 = qRound(std::min(a.x(), b.x())), x1 = qRound(std::max(a.x(), b.x()));
    const int y0 = qRound(std::min(a.y(), b.y())), y1 = qRound(std::max(a.y(), b.y()));
    return QRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

QPointF VLRAWConverterDialog::ToImage(const QPointF& scenePoint) const
{
    // Scene units are document pixels divided by the view's pixel ratio.
    return scenePoint * m_form->m_pDocumentView->GetPixelRatio();
}

// The reverse of ToImage: at a pixel ratio of 2, a rectangle 100 pixels wide takes 50 scene units.
void VLRAWConverterDialog::PlaceFrame(const QRect& rect)
{
    const double ratio = m_form->m_pDocumentView->GetPixelRatio();
    m_frame->setRect(QRectF(rect.x() / ratio, rect.y() / ratio, rect.width() / ratio, rect.height() / ratio));
}

void VLRAWConverterDialog::ShowFrame(const QRect& rect)
{
    PlaceFrame(rect);
    m_frame->show();
    m_frame->startAnimate();
}

void VLRAWConverterDialog::HideFrame()
{
    m_frame->stopAnimate();
    m_frame->hide();
}

// Begins a drag. A single point already makes one pixel, so the intersection is empty only for a
// press outside the image; a press inside leaves the old frame in place until the mouse moves.
void VLRAWConverterDialog::ScenePress(const QPointF& point)
{
    m_dragState = 1;
    m_dragStart = point;
    if (CreateRectangle(m_dragStart, point).intersected(ImageRect()).isEmpty())
        HideFrame();
}

void VLRAWConverterDialog::SceneMove(const QPointF& point)
{
    // The button may still be held after event() has called off the drag; such moves are ignored.
    if (!m_dragState)
        return;
    // Clipped to the image: in a preview 600 wide, a drag from x 590 to 620 covers 31 pixels, of
    // which 10 are kept.
    const QRect rect = CreateRectangle(m_dragStart, point).intersected(ImageRect());
    if (rect.isEmpty())
        HideFrame();
    else
        ShowFrame(rect);
}

// Ends the drag, and is the only step of it that changes m_greyCard. An area wholly outside the
// image brings the previous frame back, and an unchanged area asks for no run.
void VLRAWConverterDialog::SceneRelease(const QPointF& point)
{
    if (!m_dragState)
        return;
    const QRect rect = CreateRectangle(m_dragStart, point).intersected(ImageRect());
    m_dragState = 0;
    if (rect.isEmpty()) {
        ShowFrame(m_greyCard);
        return;
    }
    ShowFrame(rect);
    if (rect != m_greyCard) {
        m_greyCard = rect;
        UpdateGreyCardInfo();
        OnDataChanged();
    }
}

// Turns left-button events of the preview's scene into a drag and consumes them, so the scene does
// not handle them as well. Other buttons and events go on to the base class.
bool VLRAWConverterDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_scene && m_scene &&
        (type == QEvent::GraphicsSceneMousePress || type == QEvent::GraphicsSceneMouseRelease ||
         type == QEvent::GraphicsSceneMouseMove)) {
        auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
        switch (type) {
        case QEvent::GraphicsSceneMousePress:
            if (mouse->button() == Qt::LeftButton) {
                ScenePress(ToImage(mouse->scenePos()));
                return true;
            }
            break;
        case QEvent::GraphicsSceneMouseRelease:
            if (mouse->button() == Qt::LeftButton) {
                SceneRelease(ToImage(mouse->scenePos()));
                return true;
            }
            break;
        case QEvent::GraphicsSceneMouseMove:
            // A move is not caused by a button, so the set of buttons held down is tested here
            // instead of button().
            if (mouse->buttons() & Qt::LeftButton) {
                SceneMove(ToImage(mouse->scenePos()));
                return true;
            }
            break;
        default:
            break;
        }
    }
    return KTDialog::eventFilter(watched, event);
}

bool VLRAWConverterDialog::event(QEvent* event)
{
    // When the window loses focus during a drag, the release may never arrive, so the drag is
    // dropped and the frame returns to the last accepted area.
    if (event->type() == QEvent::WindowDeactivate && m_dragState) {
        m_dragState = 0;
        ShowFrame(m_greyCard);
    }
    return KTDialog::event(event);
}

// Fits the preview at once and again from the event loop. The view is the timer's receiver, so the
// second call is dropped if the view has been destroyed by then.
void VLRAWConverterDialog::showEvent(QShowEvent* event)
{
    KTDialog::showEvent(event);
    m_form->m_pDocumentView->FitSizeToViewPort();
    // Once the shown dialog's layout has given the preview its size.
    QTimer::singleShot(0, m_form->m_pDocumentView, &VLDocumentView::FitSizeToViewPort);
}
