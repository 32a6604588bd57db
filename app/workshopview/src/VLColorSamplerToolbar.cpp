/*
 * Builds the option bar of the colour sampler: a combo box for the sample size and a Clear button.
 * User actions leave through the signals SizeChanged and Clear, while the owner sets the size and
 * decides when Clear can be pressed.
 */
#include "VLColorSamplerToolbar.h"

#include "VLOptionBarForm.h"

#include <KTCommonComboBox.h>

namespace {

const char kSamplerContext[] = "ColorSamplerToolBar";

} // namespace

VLColorSamplerToolbar::VLColorSamplerToolbar(QWidget* parent) : QWidget(parent)
{
    using namespace VLOptionBarForm;
    QHBoxLayout* row = InnerRow(BeginBar(this, "ColorSamplerToolBar", kSamplerContext, "Form", QSize(364, 42)));
    QLabel* caption = Caption(this, "label", kSamplerContext, "Sample size:");
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pSize = new KTCommonComboBox(this);
    m_pSize->setObjectName(QStringLiteral("m_pSize"));
    m_pSize->setMinimumWidth(150);
    // Filled before the connection below, since the first item added moves the index from -1 to 0
    // and would raise SizeChanged.
    AddSampleSizes(m_pSize, kSamplerContext);
    m_pClear = new QToolButton(this);
    m_pClear->setObjectName(QStringLiteral("m_pClear"));
    m_pClear->setFixedWidth(70);
    m_pClear->setMinimumHeight(24);
    m_pClear->setText(QCoreApplication::translate(kSamplerContext, "Clear"));
    // Starts disabled and stays so until the owner calls SetClearEnabled(true).
    m_pClear->setEnabled(false);
    row->addWidget(Picture(this, QStringLiteral("theme:sampler.png")));
    row->addWidget(Separator(this, "frame_4"));
    row->addItem(Gap());
    row->addWidget(caption);
    row->addWidget(m_pSize);
    row->addItem(Gap());
    row->addWidget(m_pClear);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_5"));
    row->addItem(ExpandingGap());
    connect(m_pSize, qOverload<int>(&QComboBox::currentIndexChanged), this, &VLColorSamplerToolbar::SizeChanged);
    connect(m_pClear, &QToolButton::clicked, this, &VLColorSamplerToolbar::Clear);
}

VLColorSamplerToolbar::~VLColorSamplerToolbar() = default;

int VLColorSamplerToolbar::GetSize() const
{
    return m_pSize->currentIndex();
}

// A different index raises SizeChanged just as a choice by the user does; the index already set
// raises nothing.
void VLColorSamplerToolbar::SetSize(int index)
{
    m_pSize->setCurrentIndex(index);
}

void VLColorSamplerToolbar::SetClearEnabled(bool enabled)
{
    m_pClear->setEnabled(enabled);
}
