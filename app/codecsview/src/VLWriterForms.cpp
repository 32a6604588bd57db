/*
 * Builds the option forms for the JPEG, PNG and TIFF writers, plus a footer and an outer frame. A
 * setupUi names the form, creates and places what it holds, and calls retranslateUi to put in the
 * texts, which are looked up under the name of the form's class. Ranges and start values are set
 * as the widgets are made. Link joins a slider to a spin box, and the forms do not call it
 * themselves.
 */
#include "VLWriterForms_p.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace VLWriterForms {

namespace {

// A name the caller has already given wins, so style rules or lookups that use it keep working.
void Name(QWidget* form, const char* name)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QString::fromLatin1(name));
}

// The parent goes last because Qt widget constructors take it there: Make<QSlider>(form, name,
// Qt::Horizontal) becomes new QSlider(Qt::Horizontal, form). The parent then owns the widget.
template <class T, class... Args>
T* Make(QWidget* parent, const char* name, Args&&... args)
{
    T* widget = new T(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QFrame* Line(QWidget* parent, const char* name)
{
    QFrame* line = Make<QFrame>(parent, name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Fixed height makes this an exact gap that does not grow with the form. The layout it is added to
// takes ownership.
QSpacerItem* Gap(int height)
{
    return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// The two ends of a scale under its slider: pushed apart, and never closer
// than two word spaces of their font, so a narrow form does not run them
// together.
QHBoxLayout* ScaleEnds(QLabel* low, QLabel* high)
{
    auto* ends = new QHBoxLayout;
    ends->addWidget(low);
    ends->addStretch();
    // The stretch above can shrink to nothing, so this fixed part is what holds the gap. It needs
    // only the label's font and not its text, so it can run before the texts are set.
    ends->addSpacing(2 * low->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    ends->addWidget(high);
    return ends;
}

// A slider as short as its two end labels puts them side by side, where
// they read as one phrase in the middle: the slider keeps room for a gap
// as wide as the wider label between them. Called once the texts are in.
void KeepEndsApart(QSlider* slider, QLabel* low, QLabel* high)
{
    // With labels 50 and 60 pixels wide the slider gets at least 50 + 60 + 60 = 170. The widths
    // are measured at the time of the call, so texts changed later do not alter the minimum.
    const int lowWidth = low->fontMetrics().horizontalAdvance(low->text());
    const int highWidth = high->fontMetrics().horizontalAdvance(high->text());
    slider->setMinimumWidth(lowWidth + highWidth + qMax(lowWidth, highWidth));
}

QString Tr(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

void WriterJPEGBasic::setupUi(QWidget* form)
{
    Name(form, "WriterJPEGBasic");
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // No vertical spacing keeps the end labels close under the slider. Wider gaps have to be added
    // as rows of their own, as with Gap(12) below.
    gridLayout->setVerticalSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 15);
    label = Make<QLabel>(form, "label");
    m_pQualitySlider = Make<QSlider>(form, "m_pQualitySlider", Qt::Horizontal);
    m_pQualitySlider->setRange(1, 100);
    // Slider and box get the same range and start value by hand. Link passes on later changes only
    // and would not bring two different start values together.
    m_pQualitySlider->setValue(75);
    m_pQualitySpinBox = Make<QSpinBox>(form, "m_pQualitySpinBox");
    m_pQualitySpinBox->setRange(1, 100);
    m_pQualitySpinBox->setValue(75);
    label_2 = Make<QLabel>(form, "label_2");
    label_3 = Make<QLabel>(form, "label_3");
    label_3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pProgressiveJPEGCheckBox = Make<QCheckBox>(form, "m_pProgressiveJPEGCheckBox");
    gridLayout->addWidget(label, 0, 0);
    gridLayout->addWidget(m_pQualitySlider, 0, 1);
    gridLayout->addWidget(m_pQualitySpinBox, 0, 2);
    // The end labels share column 1 with the slider, so they line up with its two ends and not
    // with the whole form.
    gridLayout->addLayout(ScaleEnds(label_2, label_3), 1, 1);
    gridLayout->addItem(Gap(12), 2, 0);
    gridLayout->addWidget(m_pProgressiveJPEGCheckBox, 3, 0, 1, 3);
    retranslateUi(form);
    // This has to follow retranslateUi: before it the labels are empty and would measure as zero.
    KeepEndsApart(m_pQualitySlider, label_2, label_3);
}

// The form itself has no text here, so the parameter stays unnamed. Calling this again after a
// language change replaces the texts and leaves the chosen values alone.
void WriterJPEGBasic::retranslateUi(QWidget*)
{
    const char* c = "WriterJPEGBasic";
    label->setText(Tr(c, "Quality:"));
    m_pQualitySpinBox->setSuffix(Tr(c, "%"));
    label_2->setText(Tr(c, "small file"));
    label_3->setText(Tr(c, "large file"));
    m_pProgressiveJPEGCheckBox->setText(Tr(c, "Progressive JPEG"));
}

void WriterJPEGAdvanced::setupUi(QWidget* form)
{
    Name(form, "WriterJPEGAdvanced");
    auto* layout = new QVBoxLayout(form);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    line_2 = Line(form, "line_2");
    m_pOptimizeHuffmanCheckBox = Make<QCheckBox>(form, "m_pOptimizeHuffmanCheckBox");
    m_pIntDCTRadioButton = Make<QRadioButton>(form, "m_pIntDCTRadioButton");
    m_pFastDCTRadioButton = Make<QRadioButton>(form, "m_pFastDCTRadioButton");
    m_pFloatDCTRadioButton = Make<QRadioButton>(form, "m_pFloatDCTRadioButton");
    // The group is a child of the form, so it needs no delete. It makes the three DCT buttons
    // exclude each other independently of other radio buttons that may share their parent. None is
    // checked here, so the group has no checked button until one is set.
    m_pDCTGroup = new QButtonGroup(form);
    m_pDCTGroup->setObjectName(QStringLiteral("m_pDCTGroup"));
    m_pDCTGroup->setExclusive(true);
    m_pDCTGroup->addButton(m_pIntDCTRadioButton);
    m_pDCTGroup->addButton(m_pFastDCTRadioButton);
    m_pDCTGroup->addButton(m_pFloatDCTRadioButton);
    layout->addWidget(line_2);
    layout->addItem(Gap(6));
    layout->addWidget(m_pOptimizeHuffmanCheckBox);
    layout->addItem(Gap(10));
    layout->addWidget(m_pIntDCTRadioButton);
    layout->addWidget(m_pFastDCTRadioButton);
    layout->addWidget(m_pFloatDCTRadioButton);
    layout->addItem(Gap(6));
    retranslateUi(form);
}

void WriterJPEGAdvanced::retranslateUi(QWidget*)
{
    const char* c = "WriterJPEGAdvanced";
    m_pOptimizeHuffmanCheckBox->setText(Tr(c, "Optimize Huffman table"));
    m_pIntDCTRadioButton->setText(Tr(c, "Integer DCT method"));
    m_pFastDCTRadioButton->setText(Tr(c, "Fast integer DCT method"));
    m_pFloatDCTRadioButton->setText(Tr(c, "Floating point DCT method"));
}

void WriterPNGBasic::setupUi(QWidget* form)
{
    Name(form, "WriterPNGBasic");
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setVerticalSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 12);
    label = Make<QLabel>(form, "label");
    label->setMargin(1);
    m_pCompressionSlider = Make<QSlider>(form, "m_pCompressionSlider", Qt::Horizontal);
    m_pCompressionSlider->setRange(0, 9);
    // The default page step of 10 would cross the whole range of 0 to 9 in one jump.
    m_pCompressionSlider->setPageStep(2);
    m_pCompressionSlider->setValue(0);
    m_pCompressionSpinBox = Make<QSpinBox>(form, "m_pCompressionSpinBox");
    m_pCompressionSpinBox->setRange(0, 9);
    m_pCompressionSpinBox->setValue(0);
    label_2 = Make<QLabel>(form, "label_2");
    label_3 = Make<QLabel>(form, "label_3");
    label_3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(label, 0, 0);
    gridLayout->addWidget(m_pCompressionSlider, 0, 1);
    gridLayout->addWidget(m_pCompressionSpinBox, 0, 2);
    gridLayout->addLayout(ScaleEnds(label_2, label_3), 1, 1);
    retranslateUi(form);
    KeepEndsApart(m_pCompressionSlider, label_2, label_3);
}

void WriterPNGBasic::retranslateUi(QWidget*)
{
    const char* c = "WriterPNGBasic";
    label->setText(Tr(c, "Compression:"));
    // The ends are the other way round from the JPEG form: little compression gives a large file,
    // while low quality gives a small one.
    label_2->setText(Tr(c, "large file"));
    label_3->setText(Tr(c, "small file"));
}

void WriterPNGAdvanced::setupUi(QWidget* form)
{
    Name(form, "WriterPNGAdvanced");
    auto* layout = new QVBoxLayout(form);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    line_4 = Line(form, "line_4");
    // Radio buttons without a group exclude their siblings under the same parent. The frame is
    // that parent for the three colour choices and keeps them apart from others on the form.
    frame = Make<QFrame>(form, "frame");
    auto* colours = new QVBoxLayout(frame);
    colours->setContentsMargins(0, 0, 0, 0);
    m_pGrayscale = Make<QRadioButton>(frame, "m_pGrayscale");
    m_pRGB8bit = Make<QRadioButton>(frame, "m_pRGB8bit");
    m_pRGBA8bit = Make<QRadioButton>(frame, "m_pRGBA8bit");
    // One choice is checked from the start, so there is an answer even if the user touches
    // nothing.
    m_pRGBA8bit->setChecked(true);
    colours->addWidget(m_pGrayscale);
    colours->addWidget(m_pRGB8bit);
    colours->addWidget(m_pRGBA8bit);
    m_pICCProfile = Make<QCheckBox>(form, "m_pICCProfile");
    m_pICCProfile->setChecked(true);
    layout->addWidget(line_4);
    layout->addWidget(frame);
    layout->addWidget(m_pICCProfile);
    retranslateUi(form);
}

void WriterPNGAdvanced::retranslateUi(QWidget*)
{
    const char* c = "WriterPNGAdvanced";
    m_pGrayscale->setText(Tr(c, "Grayscale"));
    m_pRGB8bit->setText(Tr(c, "RGB 8-bit"));
    m_pRGBA8bit->setText(Tr(c, "RGB 8-bit+Alpha"));
    m_pICCProfile->setText(Tr(c, "Embed ICC color profile"));
}

void WriterTIFFBasic::setupUi(QWidget* form)
{
    Name(form, "WriterTIFFBasic");
    auto* layout = new QVBoxLayout(form);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    // Gives a frame a column without margins, so its buttons line up with the widgets outside it.
    // The frame owns the layout that is returned.
    auto column = [](QFrame* frame) {
        auto* inner = new QVBoxLayout(frame);
        inner->setContentsMargins(0, 0, 0, 0);
        return inner;
    };
    // Colour and compression need separate frames because radio buttons exclude each other per
    // parent. Under one parent, choosing LZW would uncheck the RGB button.
    frame = Make<QFrame>(form, "frame");
    QVBoxLayout* colours = column(frame);
    m_pGrayScale = Make<QRadioButton>(frame, "m_pGrayScale");
    m_pRGB8Bit = Make<QRadioButton>(frame, "m_pRGB8Bit");
    m_pRGB8Bit->setChecked(true);
    m_pCMYK = Make<QRadioButton>(frame, "m_pCMYK");
    colours->addWidget(m_pGrayScale);
    colours->addWidget(m_pRGB8Bit);
    colours->addWidget(m_pCMYK);
    line = Line(form, "line");
    // The second set of radio buttons, with its own start choice. SetSettings in
    // VLTIFFCompressionWidget replaces that choice when the stored value is in range.
    frame_2 = Make<QFrame>(form, "frame_2");
    QVBoxLayout* compression = column(frame_2);
    m_pUncompressed = Make<QRadioButton>(frame_2, "m_pUncompressed");
    m_pUncompressed->setChecked(true);
    m_pPackBits = Make<QRadioButton>(frame_2, "m_pPackBits");
    m_pLZW = Make<QRadioButton>(frame_2, "m_pLZW");
    compression->addWidget(m_pUncompressed);
    compression->addWidget(m_pPackBits);
    compression->addWidget(m_pLZW);
    line_3 = Line(form, "line_3");
    frame_4 = Make<QFrame>(form, "frame_4");
    QVBoxLayout* profile = column(frame_4);
    m_pICCProfile = Make<QCheckBox>(frame_4, "m_pICCProfile");
    profile->addWidget(m_pICCProfile);
    // The order of these calls sets the order on screen: colour, compression, then profile, with a
    // line between each two.
    layout->addWidget(frame);
    layout->addWidget(line);
    layout->addWidget(frame_2);
    layout->addWidget(line_3);
    layout->addWidget(frame_4);
    retranslateUi(form);
}

void WriterTIFFBasic::retranslateUi(QWidget* form)
{
    const char* c = "WriterTIFFBasic";
    // This form sets a window title as well as the texts of its children, so it uses the parameter
    // and needs a valid form.
    form->setWindowTitle(Tr(c, "TIF"));
    m_pGrayScale->setText(Tr(c, "Grayscale"));
    // The choice writes colour and alpha (four samples, associated alpha),
    // so that a transparent picture saved again keeps its transparency;
    // it says so, as PNG's choice of the same file content does.
    m_pRGB8Bit->setText(Tr(c, "RGB 8-bit+Alpha"));
    m_pCMYK->setText(Tr(c, "CMYK"));
    m_pUncompressed->setText(Tr(c, "Uncompressed"));
    m_pPackBits->setText(Tr(c, "PackBits Compressed"));
    m_pLZW->setText(Tr(c, "LZW Compressed"));
    m_pICCProfile->setText(Tr(c, "Embed ICC color profile"));
}

void WriterFooter::setupUi(QWidget* form)
{
    Name(form, "WriterFooter");
    // The minimum width leaves room for the check box text and the buttons, which share one row.
    form->setMinimumWidth(370);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(15);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    line_4 = Line(form, "line_4");
    m_pDontShow = Make<QCheckBox>(form, "m_pDontShow");
    m_pButtonBox = Make<QDialogButtonBox>(form, "m_pButtonBox");
    m_pButtonBox->setOrientation(Qt::Horizontal);
    // Standard buttons get their texts and their order from Qt and the platform, so retranslateUi
    // handles only the check box.
    m_pButtonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The line spans both columns, above the check box on the left and the buttons on the right.
    gridLayout->addWidget(line_4, 0, 0, 1, 2);
    gridLayout->addWidget(m_pDontShow, 1, 0);
    gridLayout->addWidget(m_pButtonBox, 1, 1);
    retranslateUi(form);
}

void WriterFooter::retranslateUi(QWidget*)
{
    m_pDontShow->setText(Tr("WriterFooter", "Don't ask (use default settings)"));
}

void WriterSettingsMain::setupUi(QWidget* form)
{
    Name(form, "WriterSettingsMain");
    form->resize(336, 320);
    // The layout starts empty and is kept as a member, so the code that uses this form can add its
    // own content.
    m_pLayout = new QGridLayout(form);
    m_pLayout->setObjectName(QStringLiteral("m_pLayout"));
    m_pLayout->setContentsMargins(16, 16, 16, 16);
    retranslateUi(form);
}

void WriterSettingsMain::retranslateUi(QWidget* form)
{
    // Clears the title, so a window that uses this form has to set its own after setupUi.
    form->setWindowTitle(QString());
}

// Each side follows the other without looping, since setValue emits nothing when the value stays
// the same. Dragging to 80 sets the box to 80, and the box's call back to the slider ends there.
// Both need equal ranges, as the pairs in these forms have. Connecting copies no value, so they
// must already agree.
void Link(QSlider* slider, QSpinBox* spinBox)
{
    QObject::connect(slider, &QSlider::valueChanged, spinBox, &QSpinBox::setValue);
    QObject::connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), slider, &QSlider::setValue);
}

} // namespace VLWriterForms
