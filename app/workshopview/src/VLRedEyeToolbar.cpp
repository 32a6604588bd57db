/*
 * Lays out a one-row bar with a picture, a caption and a single decimal spin box, whose value is
 * the only state and is read and written directly by the two accessors.
 */
#include "VLRedEyeToolbar.h"

#include "VLOptionBarForm.h"

#include <QDoubleSpinBox>

namespace {

const char kRedEyeContext[] = "RedEye";

} // namespace

VLRedEyeToolbar::VLRedEyeToolbar(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    using namespace VLOptionBarForm;
    QHBoxLayout* row = InnerRow(BeginBar(this, "RedEye", kRedEyeContext, "Red eye toolbar", QSize(149, 42)));
    QLabel* picture = Picture(this, QStringLiteral("theme:red-eyes-icon.png"));
    picture->setObjectName(QStringLiteral("m_pPictureLabelMain"));
    row->addWidget(picture);
    row->addWidget(Separator(this, "frame_4"));
    row->addItem(Gap());
    row->addWidget(Caption(this, "label", kRedEyeContext, "Level:"));
    m_pIntensity = new QDoubleSpinBox(this);
    m_pIntensity->setObjectName(QStringLiteral("m_pIntensity"));
    // The lower bound is above zero, so GetIntensity() cannot return 0.
    m_pIntensity->setRange(0.01, 10.0);
    m_pIntensity->setSingleStep(0.1);
    m_pIntensity->setValue(1.0);
    row->addWidget(m_pIntensity);
    row->addItem(Gap());
    row->addItem(ExpandingGap());
}

VLRedEyeToolbar::~VLRedEyeToolbar() = default;

double VLRedEyeToolbar::GetIntensity() const
{
    return m_pIntensity->value();
}

// The spin box clamps the level to its range and rounds it to two decimals, Qt's default: 0 is
// held as 0.01 and 12.5 as 10.0.
void VLRedEyeToolbar::SetIntensity(double level)
{
    m_pIntensity->setValue(level);
}
