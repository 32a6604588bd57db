/*
 * Builds an option bar that holds a crop width and height in pixels, with buttons to clear them,
 * swap them or take them from the image. The two spin boxes are the only store of the size: the
 * getters read them, and the setters, Clear and Swap write them, so a changed number is reported
 * through WidthChanged and HeightChanged whoever changed it. BuildForm has to run before the
 * connects in the constructor, because it creates the widgets they use.
 */
#include "VLCropToolbarStart.h"

#include "VLOptionBarForm.h"

#include <VLSpinBoxWithSlider.h>

#include <QHBoxLayout>

namespace {

const char kCropStartContext[] = "CropToolBarStart";

QLabel* CropStartCaption(QWidget* parent, const char* name, const char* text)
{
    QLabel* label = VLOptionBarForm::Caption(parent, name, kCropStartContext, text);
    label->setFixedHeight(24);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The range set here also bounds SetWidth and SetHeight, since QSpinBox::setValue cuts a number to
// the range: 12000 ends up as 10000.
VLSpinBoxWithSlider* CropSizeField(QWidget* parent, const char* name)
{
    auto* field = new VLSpinBoxWithSlider(parent);
    field->setObjectName(QLatin1String(name));
    field->setRange(0, 10000);
    field->setSingleStep(1);
    field->setValue(0);
    field->setSuffix(QStringLiteral(" px"));
    return field;
}

QToolButton* CropStartTextButton(QWidget* parent, const char* name, const char* text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    // Minimum and maximum height are both 24, which fixes the height, while the width starts at 80
    // and can grow for a longer translated text.
    button->setMinimumSize(80, 24);
    button->setMaximumHeight(24);
    button->setText(QCoreApplication::translate(kCropStartContext, text));
    return button;
}

} // namespace

void VLCropToolbarStart::BuildForm()
{
    using namespace VLOptionBarForm;
    QGridLayout* grid = BeginBar(this, "CropToolBarStart", kCropStartContext, "Crop", QSize(518, 42));
    QHBoxLayout* row = InnerRow(grid);
    row->setSpacing(2);

    m_pPictureLabelMain = Picture(this, QStringLiteral("theme:crop_tool.png"));
    m_pPictureLabelMain->setObjectName(QStringLiteral("m_pPictureLabelMain"));
    m_pWidth = CropSizeField(this, "m_pWidth");
    m_pHeight = CropSizeField(this, "m_pHeight");
    m_pHeight->setToolTip(QCoreApplication::translate(kCropStartContext, "Set the crop height"));
    m_pSwap = IconButton(this, "m_pSwap", "theme:switch_arrows.png", kCropStartContext, "Swap width and height");
    m_pSwap->setIcon(QIcon(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:switch_arrows.png"))));
    m_pClear = CropStartTextButton(this, "m_pClear", "Clear");
    m_pFromImage = CropStartTextButton(this, "m_pFromImage", "From Image");
    m_pFromImage->setToolTip(QCoreApplication::translate(kCropStartContext, "Use values from the image"));
    // Stays greyed out until EnableFromImage(true) is called.
    m_pFromImage->setEnabled(false);

    row->addWidget(m_pPictureLabelMain);
    row->addWidget(Separator(this, "frame_4"));
    row->addItem(Gap());
    row->addWidget(CropStartCaption(this, "label", "Width:"));
    row->addWidget(m_pWidth);
    row->addItem(Gap());
    row->addWidget(m_pSwap);
    row->addWidget(CropStartCaption(this, "label_2", "Height:"));
    row->addWidget(m_pHeight);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_5"));
    row->addItem(Gap());
    row->addWidget(m_pClear);
    row->addItem(Gap());
    row->addWidget(m_pFromImage);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_8"));
    row->addItem(ExpandingGap());

    // Tab goes from width straight to height and then to the swap button, although the row places
    // that button between the two fields.
    setTabOrder(m_pWidth, m_pHeight);
    setTabOrder(m_pHeight, m_pSwap);
    setTabOrder(m_pSwap, m_pClear);
    setTabOrder(m_pClear, m_pFromImage);
}

VLCropToolbarStart::VLCropToolbarStart(QWidget* parent) : QWidget(parent)
{
    BuildForm();
    connect(m_pWidth, qOverload<int>(&QSpinBox::valueChanged), this, &VLCropToolbarStart::WidthChanged);
    connect(m_pHeight, qOverload<int>(&QSpinBox::valueChanged), this, &VLCropToolbarStart::HeightChanged);
    connect(m_pFromImage, &QToolButton::clicked, this, &VLCropToolbarStart::FromImage);
    connect(m_pClear, &QToolButton::clicked, this, &VLCropToolbarStart::Clear);
    connect(m_pSwap, &QToolButton::clicked, this, &VLCropToolbarStart::Swap);
}

VLCropToolbarStart::~VLCropToolbarStart() = default;

int VLCropToolbarStart::GetWidth() const
{
    return m_pWidth->value();
}

int VLCropToolbarStart::GetHeight() const
{
    return m_pHeight->value();
}

// A negative width becomes 0. Setting the number already shown emits no WidthChanged.
void VLCropToolbarStart::SetWidth(int width)
{
    m_pWidth->setValue(qMax(0, width));
}

void VLCropToolbarStart::SetHeight(int height)
{
    m_pHeight->setValue(qMax(0, height));
}

void VLCropToolbarStart::EnableFromImage(bool enable)
{
    m_pFromImage->setEnabled(enable);
}

// Width and height are reset one after the other, so a listener to WidthChanged still sees the old
// height.
void VLCropToolbarStart::Clear()
{
    m_pWidth->setValue(0);
    m_pHeight->setValue(0);
}

void VLCropToolbarStart::Swap()
{
    // Both numbers are read before either is written, as SetWidth overwrites the first. With 300 x
    // 200 the fields pass through 200 x 200 before reaching 200 x 300, and each step sends its own
    // signal; equal numbers send none.
    const int width = m_pWidth->value();
    const int height = m_pHeight->value();
    SetWidth(height);
    SetHeight(width);
}
