/*
 * Builds the option bar of the colour picker: two combo boxes the user sets, plus text labels and
 * a colour swatch that the owner fills. The constructor creates the widgets, lines them up and
 * links both combo boxes to the bar's own signals; after that the setters just hand a text or an
 * index to the matching widget. The bar computes no colours and keeps no copy of the values, so
 * the getters read the combo boxes directly.
 */
#include "VLColorPickerToolbar.h"

#include "VLOptionBarForm.h"

#include <KTCommonComboBox.h>

#include <QImage>

namespace {

const char kPickerContext[] = "ColorPickerToolBar";

// Right-aligned, so that the caption sits close to the field that follows it in the row.
QLabel* PickerCaption(QWidget* parent, const char* name, const char* text)
{
    QLabel* label = VLOptionBarForm::Caption(parent, name, kPickerContext, text);
    label->setFixedHeight(24);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The fixed width keeps the bar from shifting as the digits change while the pointer moves; a text
// wider than 40 pixels is cut off.
QLabel* PickerReadout(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedSize(40, 24);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

VLColorPickerToolbar::VLColorPickerToolbar(QWidget* parent) : QWidget(parent)
{
    using namespace VLOptionBarForm;
    QGridLayout* grid = BeginBar(this, "ColorPickerToolBar", kPickerContext, "Form", QSize(977, 40));
    QLabel* picture = Picture(this, QStringLiteral("theme:picker.png"));
    picture->setMargin(0);
    m_pSampleSize = new KTCommonComboBox(this);
    m_pSampleSize->setObjectName(QStringLiteral("m_pSampleSize"));
    m_pSampleSize->setMinimumSize(150, 24);
    m_pSampleSize->setFixedHeight(24);
    AddSampleSizes(m_pSampleSize, kPickerContext);
    m_pSampleMode = new KTCommonComboBox(this);
    m_pSampleMode->setObjectName(QStringLiteral("m_pSampleMode"));
    m_pSampleMode->setMinimumSize(140, 24);
    m_pSampleMode->addItem(QCoreApplication::translate(kPickerContext, "Current Layer"));
    m_pSampleMode->addItem(QCoreApplication::translate(kPickerContext, "All layers"));
    // Index 0 is the current layer and index 1 all layers. Set before the signals are connected,
    // so the start value is not announced through ModeChanged.
    m_pSampleMode->setCurrentIndex(1);
    m_captions[0] = PickerCaption(this, "m_pDelimXYLbl0", "X:");
    m_captions[1] = PickerCaption(this, "m_pDelimXYLbl1", "Y:");
    m_captions[2] = PickerCaption(this, "m_pDelimRGBLbl0", "R:");
    m_captions[3] = PickerCaption(this, "m_pDelimRGBLbl1", "G:");
    m_captions[4] = PickerCaption(this, "m_pDelimRGBLbl2", "B:");
    m_captions[5] = PickerCaption(this, "m_pDelimRGBLbl3", "Opacity:");
    m_pXPos = PickerReadout(this, "m_pXPos");
    m_pYPos = PickerReadout(this, "m_pYPos");
    m_pR = PickerReadout(this, "m_pR");
    m_pG = PickerReadout(this, "m_pG");
    m_pB = PickerReadout(this, "m_pB");
    m_pOpacity = PickerReadout(this, "m_pOpacity");
    m_pColor = new QLabel(this);
    m_pColor->setObjectName(QStringLiteral("m_pColor"));
    m_pColor->setFixedSize(30, 24);

    Row row(grid);
    // The order of this chain is the order of the widgets in the bar.
    row << picture << Separator(this, "frame_2") << Gap() << PickerCaption(this, "label", "Sample size:")
        << m_pSampleSize << Gap() << PickerCaption(this, "label_2", "Sample:") << m_pSampleMode << Gap()
        << Separator(this, "frame_3") << Gap() << m_captions[0] << m_pXPos << Gap() << m_captions[1] << m_pYPos
        << Gap() << Separator(this, "frame_4") << Gap() << m_captions[2] << m_pR << Gap() << m_captions[3] << m_pG
        << Gap() << m_captions[4] << m_pB << m_captions[5] << m_pOpacity << Gap() << m_pColor << Gap()
        << Separator(this, "frame_5") << ExpandingGap();
    // Linked last, after the lists are filled: a combo box moves from index -1 to 0 with its first
    // item, and that must not look like a choice by the user.
    connect(m_pSampleSize, qOverload<int>(&QComboBox::currentIndexChanged), this, &VLColorPickerToolbar::SizeChanged);
    connect(m_pSampleMode, qOverload<int>(&QComboBox::currentIndexChanged), this, &VLColorPickerToolbar::ModeChanged);
}

VLColorPickerToolbar::~VLColorPickerToolbar() = default;

int VLColorPickerToolbar::GetSize() const
{
    return m_pSampleSize->currentIndex();
}

// Returns the position in the list filled by the constructor, so the order of the items there is
// part of the contract with the callers.
int VLColorPickerToolbar::GetMode() const
{
    return m_pSampleMode->currentIndex();
}

// Goes through the linked combo box, so a new index also raises SizeChanged, while setting the
// index it already has raises nothing. SetMode works the same way with ModeChanged.
void VLColorPickerToolbar::SetSize(int index)
{
    m_pSampleSize->setCurrentIndex(index);
}

void VLColorPickerToolbar::SetMode(int index)
{
    m_pSampleMode->setCurrentIndex(index);
}

void VLColorPickerToolbar::SetX(const QString& text)
{
    m_pXPos->setText(text);
}

void VLColorPickerToolbar::SetY(const QString& text)
{
    m_pYPos->setText(text);
}

void VLColorPickerToolbar::SetRed(const QString& text)
{
    m_pR->setText(text);
}

void VLColorPickerToolbar::SetGreen(const QString& text)
{
    m_pG->setText(text);
}

void VLColorPickerToolbar::SetBlue(const QString& text)
{
    m_pB->setText(text);
}

void VLColorPickerToolbar::SetOpacity(const QString& text)
{
    m_pOpacity->setText(text);
}

// Fills an image as large as the label, fixed at 30 x 24, with the one colour and shows it as the
// label's pixmap.
void VLColorPickerToolbar::SetColor(const QColor& color)
{
    // An image keeps the alpha on every platform; a pixmap may not.
    QImage swatch(m_pColor->size(), QImage::Format_ARGB32);
    swatch.fill(color);
    m_pColor->setPixmap(QPixmap::fromImage(swatch));
}

// Covers the six captions from "X:" to "Opacity:". The readouts beside them and the two captions
// of the combo boxes stay as they are.
void VLColorPickerToolbar::SetDelimsVisible(bool visible)
{
    for (QLabel* caption : m_captions)
        caption->setVisible(visible);
}
