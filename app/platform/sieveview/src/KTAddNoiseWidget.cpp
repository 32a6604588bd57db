/*
 * Builds the noise controls and turns their state into a processing kernel. An edit by the user
 * reaches OnControlChanged, which passes it to the base class; SetValue writes the controls with
 * m_loading set and then reports once through ParamsLoaded. MakeKernel reads the same controls
 * through GetValue, so no second copy of the parameters has to be kept in step.
 */
#include "KTAddNoiseWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

KTAddNoiseWidget::KTAddNoiseWidget(Form form, QWidget* parent) : KTFilterWidget(form, parent)
{
    QGridLayout* grid = ControlsLayout();
    m_amountSlider = new QSlider(Qt::Horizontal, this);
    m_amountSlider->setObjectName(QStringLiteral("AmountSlider"));
    m_amountSlider->setRange(KTAddNoiseProcessing::MinAmount, KTAddNoiseProcessing::MaxAmount);
    m_amount = new QSpinBox(this);
    m_amount->setObjectName(QStringLiteral("Amount"));
    m_amount->setRange(KTAddNoiseProcessing::MinAmount, KTAddNoiseProcessing::MaxAmount);
    m_amount->setSuffix(QStringLiteral(" %"));
    m_distribution = new QComboBox(this);
    m_distribution->setObjectName(QStringLiteral("Distribution"));
    m_distribution->addItem(tr("Uniform"), int(KTAddNoiseProcessing::Uniform));
    m_distribution->addItem(tr("Gaussian"), int(KTAddNoiseProcessing::Gaussian));
    m_monochromatic = new QCheckBox(tr("Monochromatic"), this);
    m_monochromatic->setObjectName(QStringLiteral("Monochromatic"));
    m_seed = new QSpinBox(this);
    m_seed->setObjectName(QStringLiteral("Seed"));
    m_seed->setRange(0, 99999);

    grid->addWidget(new QLabel(tr("Amount:"), this), 0, 0);
    grid->addWidget(m_amountSlider, 0, 1);
    grid->addWidget(m_amount, 0, 2);
    grid->addWidget(new QLabel(tr("Distribution:"), this), 1, 0);
    grid->addWidget(m_distribution, 1, 1, 1, 2);
    grid->addWidget(m_monochromatic, 2, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Seed:"), this), 3, 0);
    grid->addWidget(m_seed, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    // Slider and spin box drive each other. The loop ends because neither signals when it is set
    // to the value it already has. Only the spin box is connected to OnControlChanged, so one move
    // of the slider reports one change, not two.
    connect(m_amountSlider, &QSlider::valueChanged, m_amount, &QSpinBox::setValue);
    connect(m_amount, QOverload<int>::of(&QSpinBox::valueChanged), m_amountSlider, &QSlider::setValue);
    connect(m_amount, QOverload<int>::of(&QSpinBox::valueChanged), this, &KTAddNoiseWidget::OnControlChanged);
    connect(m_distribution, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KTAddNoiseWidget::OnControlChanged);
    connect(m_monochromatic, &QCheckBox::toggled, this, &KTAddNoiseWidget::OnControlChanged);
    connect(m_seed, QOverload<int>::of(&QSpinBox::valueChanged), this, &KTAddNoiseWidget::OnControlChanged);
    // Comes after the controls and connections exist, since SetValue dereferences each control and
    // relies on the spin box to move the slider.
    SetValue(KTAddNoiseProcessing::Params());
}

KTAddNoiseWidget::~KTAddNoiseWidget() = default;

KTAddNoiseProcessing::Params KTAddNoiseWidget::GetValue() const
{
    KTAddNoiseProcessing::Params params;
    params.amount = m_amount->value();
    // Reads the distribution code stored with the entry, not its index, so the order of the list
    // does not matter.
    params.distribution = m_distribution->currentData().toInt();
    params.monochromatic = m_monochromatic->isChecked();
    params.seed = quint32(m_seed->value());
    return params;
}

void KTAddNoiseWidget::SetValue(const KTAddNoiseProcessing::Params& params)
{
    m_loading = true;
    m_amount->setValue(params.amount);
    // findData gives -1 for a code the list does not hold; the first entry, Uniform, is then shown
    // and is what GetValue returns from then on.
    m_distribution->setCurrentIndex(std::max(0, m_distribution->findData(params.distribution)));
    m_monochromatic->setChecked(params.monochromatic);
    // The seed is limited while still unsigned. A seed of 4000000000 becomes 99999 here; converted
    // to int first it would turn negative and end up as 0.
    m_seed->setValue(int(std::min<quint32>(params.seed, quint32(m_seed->maximum()))));
    m_loading = false;
    ParamsLoaded();
}

// Only puts the controls back. Unlike SetValue it does not call ParamsLoaded, so it announces
// nothing itself.
void KTAddNoiseWidget::Reset()
{
    m_loading = true;
    const KTAddNoiseProcessing::Params defaults;
    m_amount->setValue(defaults.amount);
    m_distribution->setCurrentIndex(m_distribution->findData(defaults.distribution));
    m_monochromatic->setChecked(defaults.monochromatic);
    m_seed->setValue(int(defaults.seed));
    m_loading = false;
}

void KTAddNoiseWidget::OnControlChanged()
{
    if (!m_loading)
        UserParamsChanged();
}

KTPreviewEngine::Kernel KTAddNoiseWidget::MakeKernel() const
{
    // The kernel owns a copy of the parameters and touches no control when it runs; later edits
    // need a new kernel.
    const KTAddNoiseProcessing::Params params = GetValue();
    return [params](VLImageRGBA32& image, const QRect& rect, const std::atomic<int>* cancel) {
        return KTAddNoiseProcessing::Apply(image, rect, params, cancel);
    };
}
