/*
 * Builds the threshold panel, where one level is shown by a slider under a histogram and by a spin
 * box. m_level is the value that counts, and Params is made from it on request. A user's change
 * always ends in OnLevelChanged(int), which stores the level, moves the slider and emits the
 * signals. ShowLevel sets both controls from code and raises m_silent meanwhile, so the same slots
 * stay connected but do nothing.
 */
#include "KTThresholdWidget.h"

#include "private/KTTuningForms.h"
#include "private/KTTuningRecords.h"

#include <HistogramWidget.h>
#include <KTToneTransformations.h>
#include <KestCustomSlider.h>
#include <VLDiagnostics.h>
#include <VLSpinBox.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>

namespace {

constexpr const char* kThresholdTag = "VLThreshold 1.00000";
constexpr const char* kThresholdContext = "Threshold";

// Level 0 becomes 1 and 300 becomes 255. The spin box has the same range, while the slider's scale
// starts at 0.
qint32 ClampedLevel(qint32 level)
{
    return KTTuningForms::Clamped<qint32>(level, 1, 255);
}

} // namespace

bool KTThresholdWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kThresholdTag))
        return false;
    stream << level;
    return stream.status() == QDataStream::Ok;
}

bool KTThresholdWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kThresholdTag))
        return false;
    // The value goes through a local, so a short stream leaves level as it was; operator>> then
    // sets the defaults.
    qint32 value = 0;
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        return false;
    level = ClampedLevel(value);
    return true;
}

QDataStream& operator<<(QDataStream& stream, const KTThresholdWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write threshold data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTThresholdWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read threshold data error."));
        params = KTThresholdWidget::Params();
    }
    return stream;
}

KTThresholdWidget::KTThresholdWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kThresholdContext, 387, 165, "Threshold");
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    QLabel* label = KTTuningForms::MakeLabel(content, "label", kThresholdContext, "Threshold level:");
    row->addWidget(label);
    m_spin = new VLSpinBox(content);
    m_spin->setObjectName(QStringLiteral("m_pThresholdLevel"));
    m_spin->setRange(1, 255);
    row->addWidget(m_spin);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(row, 0, 0);
    m_histogram = new HistogramWidget(content);
    m_histogram->setObjectName(QStringLiteral("m_pHistogramm"));
    m_histogram->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_histogram->setMinimumSize(0, 100);
    grid->addWidget(m_histogram, 1, 0);
    m_slider = new KestCustomSlider(content);
    m_slider->setObjectName(QStringLiteral("m_pSlider"));
    m_slider->setMinimumSize(0, 10);
    grid->addWidget(m_slider, 2, 0);

    m_slider->SetRange(0, 255);
    // The later calls to ChangeValue and GetValue name this handle as 0, so it has to stay the
    // first control added.
    const int handle = m_slider->AddControl(0, 255, 0);
    m_slider->SetBrush(uint(handle), QBrush(Qt::black));
    connect(this, &KTAdjustmentWidget::SourceChanged, this, &KTThresholdWidget::OnSourceChanged);
    // OnLevelChanged has two overloads: the slider reports a handle and a value, the spin box only
    // a value. QOverload picks the right one for each.
    connect(m_slider, &KestCustomSlider::ValueChanged, this,
            QOverload<unsigned int, int>::of(&KTThresholdWidget::OnLevelChanged));
    m_histogram->SetChannel(HistogramWidget::ShowLuminance);
    connect(m_spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            QOverload<int>::of(&KTThresholdWidget::OnLevelChanged));
    // ShowLevel emits nothing itself, so the signals follow by hand, as in Reset.
    ShowLevel(128);
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

KTThresholdWidget::~KTThresholdWidget()
{
    // The histogram counts on the pool from the shared copy: it stops
    // reading before the copy goes.
    delete m_histogram;
    // Deleting a child also removes it from its parent, so Qt does not delete it again when the
    // rest of the panel goes.
    m_histogram = nullptr;
}

// The flag must be up before the first control moves: setting the box calls OnLevelChanged(int),
// which would otherwise announce a change that came from code.
void KTThresholdWidget::ShowLevel(int level)
{
    m_silent = true;
    m_level = ClampedLevel(level);
    m_slider->ChangeValue(0, m_level);
    m_spin->setValue(m_level);
    m_silent = false;
}

KTThresholdWidget::Params KTThresholdWidget::GetValue() const
{
    Params params;
    params.level = m_level;
    return params;
}

// Silent, and clamped by ShowLevel: after a level of 0, GetValue returns 1.
void KTThresholdWidget::SetValue(const Params& params)
{
    ShowLevel(params.level);
}

// The slider is moved here too, because the change may have come from typing in the box.
void KTThresholdWidget::OnLevelChanged(int value)
{
    if (m_silent)
        return;
    m_level = ClampedLevel(value);
    m_slider->ChangeValue(0, m_level);
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

// Passes the value to the spin box, whose own signal then does the storing and announcing.
// Dragging from 5 to 0 makes the box settle on 1, and OnLevelChanged(int) moves the handle to 1.
void KTThresholdWidget::OnLevelChanged(unsigned int, int value)
{
    m_spin->setValue(value);
    // A handle dragged below the spin box's range while the box already
    // shows its lowest level goes back to that level.
    if (m_slider->GetValue(0) != m_spin->value() && !m_silent)
        m_slider->ChangeValue(0, m_spin->value());
}

// Announces even if the level was already 128.
void KTThresholdWidget::Reset()
{
    ShowLevel(128);
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KTThresholdWidget::OnSourceChanged()
{
    FeedSource(SourceImage());
}

KTPreviewEngine::Kernel KTThresholdWidget::MakeJob() const
{
    // The level is taken when the job is made, and ConvertImage uses the same transformation for
    // the final image.
    return MakeTransformationJob(KTThresholdRGB32(m_level));
}

void KTThresholdWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                     const QRect& rect)
{
    ApplyTransformation(KTThresholdRGB32(m_level), image, selection, offset, rect);
}
