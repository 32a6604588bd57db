#include "KTPosterizeWidget.h"

#include "private/KTTuningForms.h"

#include <KTToneTransformations.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QGridLayout>
#include <QSpacerItem>

namespace {

constexpr const char* kPosterizeContext = "PosterizeParamWidget";

} // namespace

KTPosterizeWidget::KTPosterizeWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags)
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kPosterizeContext, 267, 63, "Posterize");
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(KTTuningForms::MakeLabel(content, "label", kPosterizeContext, "Posterize:"), 0, 0);
    m_slider = new VLSlider(Qt::Horizontal, content);
    m_slider->setObjectName(QStringLiteral("m_pPosterizeSlider"));
    m_slider->setRange(2, 255);
    m_slider->setValue(4);
    grid->addWidget(m_slider, 0, 1);
    m_spin = new VLSpinBox(content);
    m_spin->setObjectName(QStringLiteral("m_pPosterizeSpin"));
    m_spin->setRange(2, 255);
    m_spin->setValue(4);
    grid->addWidget(m_spin, 0, 2);
    grid->addItem(new QSpacerItem(120, 16, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0, 1, 3);

    connect(m_slider, &QSlider::valueChanged, m_spin, &QSpinBox::setValue);
    connect(m_spin, QOverload<int>::of(&QSpinBox::valueChanged), m_slider, &VLSlider::setValue);
    connect(m_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &KTPosterizeWidget::OnPosterizeChanged);
}

KTPosterizeWidget::~KTPosterizeWidget() = default;

int KTPosterizeWidget::GetPosterize() const
{
    return m_spin->value();
}

void KTPosterizeWidget::SetPosterize(int levels)
{
    m_silent = true;
    m_spin->setValue(levels);
    m_silent = false;
}

void KTPosterizeWidget::OnPosterizeChanged(int)
{
    if (m_silent)
        return;
    emit AboutUserParamsChanged();
    emit PosterizeChanged();
    emit DataChanged();
}

void KTPosterizeWidget::Reset()
{
    m_spin->setValue(4);
}

KTPreviewEngine::Kernel KTPosterizeWidget::MakeJob() const
{
    return MakeTransformationJob(KTPosterizeTransformation(GetPosterize()));
}

void KTPosterizeWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                     const QRect& rect)
{
    ApplyTransformation(KTPosterizeTransformation(GetPosterize()), image, selection, offset, rect);
}
