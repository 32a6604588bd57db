/*
 * Builds the widget tree of a RAW conversion form in code: a splitter with the document preview on
 * the left and a column of controls on the right, above a row of buttons. Widgets are created
 * without a parent and are taken over by the layout, splitter or tab widget they are added to.
 * Sliders with an integer box are tied to it through Join, while pairs with a decimal box work on
 * different scales and are only laid out here. The white balance radio buttons switch their
 * dependent inputs on and off through signals.
 */
#include "VLRAWConverterForm_p.h"

#include <HistogramWidget.h>
#include <KTCommonComboBox.h>
#include <KTDocumentInterface.h>
#include <VLDocumentView.h>

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The context string is part of the key for each translation, so it has to match the one in the
// translation data. A text with no entry under it comes back unchanged.
QString Tr(const char* text)
{
    return QCoreApplication::translate("RAWConvertor", text);
}

// Returns the pointer it was given, so a widget can be created, named and stored in one
// expression. It needs nothing but setObjectName, so layouts can pass through it too.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QFrame* Line()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Setting the range also clamps the value. A new slider stands at 0, so a range of 1000 to 5000
// leaves it at 1000.
QSlider* Slider(const char* name, int minimum, int maximum)
{
    auto* slider = Named(new QSlider(Qt::Horizontal), name);
    slider->setRange(minimum, maximum);
    return slider;
}

QSpinBox* IntBox(const char* name, int minimum, int maximum)
{
    auto* box = Named(new QSpinBox, name);
    box->setRange(minimum, maximum);
    return box;
}

// Decimals are set before the range because QDoubleSpinBox rounds its bounds to the current
// precision, which is two places by default. The bounds used below are whole numbers, but a bound
// such as 0.001 would depend on this order.
QDoubleSpinBox* DoubleBox(const char* name, int decimals, double minimum, double maximum, double step)
{
    auto* box = Named(new QDoubleSpinBox, name);
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    return box;
}

// The minimum width keeps sliders next to short texts from starting too far left. A longer
// translated text can still widen its column.
QLabel* RowLabel(const char* text)
{
    auto* label = new QLabel(Tr(text));
    label->setMinimumWidth(75);
    return label;
}

// A slider and a spin box joined both ways.
void Join(QSlider* slider, QSpinBox* box)
{
    // The two connections do not loop, because setValue emits valueChanged only on a real change.
    // Moving the slider to 40 sets the box to 40, the box sets the slider to 40 again, and there
    // it stops. Both sides need the same range, or the narrower one would clamp the value and push
    // it back.
    QObject::connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
    QObject::connect(box, qOverload<int>(&QSpinBox::valueChanged), slider, &QSlider::setValue);
}

} // namespace

// Run this once on a widget that has no layout yet, since a widget holds only one. The member
// pointers assigned here can be used only afterwards. The widgets end up in the parent tree under
// content and are deleted along with it.
void VLRAWConverterForm::Build(QWidget* content)
{
    content->setObjectName(QStringLiteral("RAWConvertor"));
    content->resize(863, 692);
    auto* grid = Named(new QGridLayout(content), "gridLayout_3");

    m_pSplitter = Named(new QSplitter(Qt::Horizontal), "m_pSplitter");
    m_pDocumentView = Named(new VLDocumentView, "m_pDocumentView");
    m_pSplitter->addWidget(m_pDocumentView);
    auto* controls = Named(new QWidget, "layoutWidget");
    m_pSplitter->addWidget(controls);
    // With stretch 1 against 0, extra width from a resize goes to the preview and the controls
    // keep theirs.
    m_pSplitter->setStretchFactor(0, 1);
    m_pSplitter->setStretchFactor(1, 0);
    // The span of 5 covers the columns of the button row below: expanding gap, Reset, fixed gap
    // and the two closing buttons. Another button there needs a wider span here.
    grid->addWidget(m_pSplitter, 0, 0, 1, 5);

    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    m_pReset = Named(new QPushButton(Tr("Reset")), "m_pReset");
    grid->addWidget(m_pReset, 1, 1);
    grid->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 2);
    m_pOpen = Named(new QPushButton(Tr("Open ")), "m_pOpen");
    // As the default button it answers the Enter key when the form sits in a dialog, unless
    // another auto-default button has the focus.
    m_pOpen->setAutoDefault(true);
    m_pOpen->setDefault(true);
    grid->addWidget(m_pOpen, 1, 3);
    m_pCancel = Named(new QPushButton(Tr("Don't open")), "m_pCancel");
    grid->addWidget(m_pCancel, 1, 4);
    for (QPushButton* button : {m_pReset, m_pOpen, m_pCancel})
        button->setMinimumWidth(100);

    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    m_pHistogram = Named(new HistogramWidget, "m_pHistogram");
    m_pHistogram->setMinimumHeight(100);
    column->addWidget(m_pHistogram);
    column->addWidget(Line());

    auto* info = Named(new QGridLayout, "gridLayout_8");
    auto* camera = new QLabel(Tr("Camera:"));
    auto* image = new QLabel(Tr("Image:"));
    camera->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    image->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    info->addWidget(camera, 0, 0);
    info->addWidget(image, 1, 0);
    auto* cameraRow = new QHBoxLayout;
    // These texts carry the unit or prefix of their field, such as "mm" or "f /". Code that
    // replaces a whole text has to supply that part again.
    m_pVendor = Named(new QLabel(Tr("   [value]")), "m_pVendor");
    m_pModel = Named(new QLabel(Tr("   [value]")), "m_pModel");
    m_pFocalLength = Named(new QLabel(Tr("   [value] mm")), "m_pFocalLength");
    m_pAperture = Named(new QLabel(Tr("   f / [value]")), "m_pAperture");
    m_pShutter = Named(new QLabel(Tr("   1 / [value] s")), "m_pShutter");
    m_pISO = Named(new QLabel(Tr("   ISO [value]")), "m_pISO");
    for (QLabel* label : {m_pVendor, m_pModel, m_pFocalLength, m_pAperture, m_pShutter, m_pISO})
        cameraRow->addWidget(label);
    // The stretch takes the spare width, so the values stay together on the left.
    cameraRow->addStretch();
    info->addLayout(cameraRow, 0, 1);
    auto* imageRow = new QHBoxLayout;
    m_pImageWidth = Named(new QLabel(Tr("   [value]")), "m_pImageWidth");
    m_pImageHeight = Named(new QLabel(Tr("[value]")), "m_pImageHeight");
    imageRow->addWidget(m_pImageWidth);
    imageRow->addWidget(new QLabel(Tr(" x ")));
    imageRow->addWidget(m_pImageHeight);
    imageRow->addStretch();
    info->addLayout(imageRow, 1, 1);
    column->addLayout(info);
    column->addWidget(Line());

    m_pGroups = Named(new QTabWidget, "m_pGroups");
    column->addWidget(m_pGroups);

    // General: white balance and adjustments.
    auto* general = new QWidget;
    auto* generalColumn = new QVBoxLayout(general);
    m_pBalanceGroup = Named(new QGroupBox(Tr("White balance")), "m_pBalanceGroup");
    auto* balance = new QGridLayout(m_pBalanceGroup);
    // Only the top and bottom margins change. Left and right are read back from the layout, so the
    // style's own values stay in force.
    balance->setContentsMargins(balance->contentsMargins().left(), 15, balance->contentsMargins().right(), 12);
    m_pAsShot = Named(new QRadioButton(Tr("As Shot")), "m_pAsShot");
    // The toggled signal reports changes only, so it says nothing about this starting choice. The
    // inputs of the other choices are therefore disabled by hand below.
    m_pAsShot->setChecked(true);
    m_pAuto = Named(new QRadioButton(Tr("Auto")), "m_pAuto");
    m_pGreyCard = Named(new QRadioButton(Tr("Grey Card:")), "m_pGreyCard");
    m_pCustomBalance = Named(new QRadioButton(Tr("Custom:")), "m_pCustomBalance");
    // The position in this array is the grid row. Grey Card has to stay in row 2 and Custom in row
    // 3, because their inputs are placed in column 1 of those rows.
    QRadioButton* const radios[] = {m_pAsShot, m_pAuto, m_pGreyCard, m_pCustomBalance};
    for (int row = 0; row < 4; ++row) {
        radios[row]->setMinimumWidth(110);
        // Adding the buttons to this layout makes m_pBalanceGroup their common parent, and that is
        // what makes the four exclude each other.
        balance->addWidget(radios[row], row, 0);
    }
    const QString cardTip = Tr("Click or click & drag\nover the image preview\nto locate the Grey Card...");
    m_pGreyCard->setToolTip(cardTip);
    auto* cardRow = new QHBoxLayout;
    // The card's full-size rectangle: up to the largest side a photo opens
    // with.
    const int side = int(KTDocumentInterface::MAX_DOC_DIMENSION);
    // X and Y may be 0, but width and height start at 1, so the boxes can never describe an empty
    // card.
    m_pGreyCardX = IntBox("m_pGreyCardX", 0, side);
    m_pGreyCardY = IntBox("m_pGreyCardY", 0, side);
    m_pGreyCardW = IntBox("m_pGreyCardW", 1, side);
    m_pGreyCardH = IntBox("m_pGreyCardH", 1, side);
    const std::pair<const char*, QSpinBox*> card[] = {
        {"  X: ", m_pGreyCardX}, {"   Y: ", m_pGreyCardY}, {"   W: ", m_pGreyCardW}, {"   H: ", m_pGreyCardH}};
    for (const auto& c : card) {
        auto* label = new QLabel(Tr(c.first));
        label->setToolTip(cardTip);
        label->setEnabled(false);
        QObject::connect(m_pGreyCard, &QRadioButton::toggled, label, &QWidget::setEnabled);
        c.second->setToolTip(cardTip);
        // Read-only stops typing, not setValue, so the numbers can still be filled in from code.
        c.second->setReadOnly(true);
        c.second->setButtonSymbols(QAbstractSpinBox::NoButtons);
        c.second->setMinimumHeight(20);
        c.second->setEnabled(false);
        // The signal passes the radio button's new checked state straight to setEnabled, so no
        // slot of the form is needed.
        QObject::connect(m_pGreyCard, &QRadioButton::toggled, c.second, &QWidget::setEnabled);
        cardRow->addWidget(label);
        cardRow->addWidget(c.second);
    }
    balance->addLayout(cardRow, 2, 1);
    m_pCustomWBPreset = Named(new KTCommonComboBox, "m_pCustomWBPreset");
    m_pCustomWBPreset->addItems({Tr("As Shot"), Tr("Flat"), Tr("Custom")});
    balance->addWidget(m_pCustomWBPreset, 3, 1);
    // A QSlider holds integers only, so these count in thousandths of the boxes below: a
    // multiplier of 2.500 is slider position 2500. Join would copy the number unscaled, so it does
    // not fit these pairs, and a connection between them has to convert by 1000.
    m_pRedWBSlider = Slider("m_pRedWBSlider", 1000, 5000);
    m_pGreenWBSlider = Slider("m_pGreenWBSlider", 1000, 5000);
    m_pBlueWBSlider = Slider("m_pBlueWBSlider", 1000, 5000);
    // The limits of 1 and 5 are the same ones that VLRAWProcessor::NormalizeMultipliers tests for.
    m_pRedWB = DoubleBox("m_pRedWB", 3, 1.0, 5.0, 0.001);
    m_pGreenWB = DoubleBox("m_pGreenWB", 3, 1.0, 5.0, 0.001);
    m_pBlueWB = DoubleBox("m_pBlueWB", 3, 1.0, 5.0, 0.001);
    const std::tuple<const char*, QSlider*, QDoubleSpinBox*> channels[] = {
        {" R: ", m_pRedWBSlider, m_pRedWB}, {" G: ", m_pGreenWBSlider, m_pGreenWB}, {" B: ", m_pBlueWBSlider, m_pBlueWB}};
    QList<QWidget*> custom{m_pCustomWBPreset};
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(Tr(std::get<0>(channels[i])));
        row->addWidget(label);
        row->addWidget(std::get<1>(channels[i]));
        row->addWidget(std::get<2>(channels[i]));
        // The radio buttons fill rows 0 to 3, so the red, green and blue rows follow in 4, 5 and
        // 6.
        balance->addLayout(row, 4 + i, 1);
        custom << std::get<1>(channels[i]) << std::get<2>(channels[i]);
    }
    // The preset list and the channel inputs start disabled, in step with the unchecked Custom
    // button, and follow it from then on.
    for (QWidget* widget : custom) {
        widget->setEnabled(false);
        QObject::connect(m_pCustomBalance, &QRadioButton::toggled, widget, &QWidget::setEnabled);
    }
    generalColumn->addWidget(m_pBalanceGroup);

    m_pAdjustmentsGroup = Named(new QGroupBox(Tr("Adjustments")), "m_pAdjustmentsGroup");
    auto* adjustments = new QGridLayout(m_pAdjustmentsGroup);
    horizontalSlider = Slider("horizontalSlider", -100, 100);
    m_pBrightness = IntBox("m_pBrightness", -100, 100);
    Join(horizontalSlider, m_pBrightness);
    adjustments->addWidget(RowLabel("Exposure:"), 0, 0);
    adjustments->addWidget(horizontalSlider, 0, 1);
    adjustments->addWidget(m_pBrightness, 0, 2);
    m_pGammaPreset = Named(new KTCommonComboBox, "m_pGammaPreset");
    m_pGammaPreset->addItems(
        {Tr("Default"), Tr("Adobe RGB"), Tr("ProPhoto RGB"), Tr("sRGB"), Tr("BT.709"), Tr("Custom")});
    adjustments->addWidget(RowLabel("Gamma Preset:"), 1, 0);
    adjustments->addWidget(m_pGammaPreset, 1, 1, 1, 2);
    // This slider counts in thousandths too, so one box step of 0.2 equals 200 slider units.
    m_pGammaGSlider = Slider("m_pGammaGSlider", 1000, 5000);
    m_pGammaG = DoubleBox("m_pGammaG", 3, 1.0, 5.0, 0.2);
    adjustments->addWidget(RowLabel("Gamma:"), 2, 0);
    adjustments->addWidget(m_pGammaGSlider, 2, 1);
    adjustments->addWidget(m_pGammaG, 2, 2);
    // The scale differs from the gamma pair: this slider counts in tenths, so a slope of 4.5 is
    // position 45.
    m_pGammaSSlider = Slider("m_pGammaSSlider", 0, 150);
    m_pGammaS = DoubleBox("m_pGammaS", 1, 0.0, 15.0, 1.0);
    adjustments->addWidget(RowLabel("Slope:"), 3, 0);
    adjustments->addWidget(m_pGammaSSlider, 3, 1);
    adjustments->addWidget(m_pGammaS, 3, 2);
    generalColumn->addWidget(m_pAdjustmentsGroup);
    generalColumn->addStretch();
    m_pGroups->addTab(general, Tr("General"));

    // Advanced: noise reduction and chromatic aberration.
    auto* advanced = new QWidget;
    auto* advancedColumn = new QVBoxLayout(advanced);
    auto* noise = Named(new QGroupBox(Tr("Noise reduction")), "groupBox");
    auto* noiseRow = new QHBoxLayout(noise);
    m_pNoiseThresholdSlider = Slider("m_pNoiseThresholdSlider", 0, 100);
    m_pWaveletNoise = IntBox("m_pWaveletNoise", 0, 100);
    Join(m_pNoiseThresholdSlider, m_pWaveletNoise);
    noiseRow->addWidget(RowLabel("Wavelet:"));
    noiseRow->addWidget(m_pNoiseThresholdSlider);
    noiseRow->addWidget(m_pWaveletNoise);
    advancedColumn->addWidget(noise);
    m_pAberations = Named(new QGroupBox(Tr("Chromatic aberrations")), "m_pAberations");
    m_pAberations->setCheckable(true);
    // Qt disables the children of an unchecked checkable group, including those added later. The
    // controls below stay inactive until the title box is ticked, with no connections of their
    // own.
    m_pAberations->setChecked(false);
    auto* aberrations = new QGridLayout(m_pAberations);
    horizontalSlider_3 = Slider("horizontalSlider_3", -100, 100);
    m_pAberrationRM = IntBox("m_pAberrationRM", -100, 100);
    horizontalSlider_4 = Slider("horizontalSlider_4", -100, 100);
    m_pAberrationBM = IntBox("m_pAberrationBM", -100, 100);
    Join(horizontalSlider_3, m_pAberrationRM);
    Join(horizontalSlider_4, m_pAberrationBM);
    const std::tuple<const char*, QSlider*, QSpinBox*> pairs[] = {{"Red", horizontalSlider_3, m_pAberrationRM},
                                                                  {"Blue", horizontalSlider_4, m_pAberrationBM}};
    // Each colour takes two grid rows, the labels above and the slider with its box beneath. Red
    // uses rows 0 and 1, Blue rows 2 and 3.
    for (int i = 0; i < 2; ++i) {
        auto* labels = new QHBoxLayout;
        labels->addWidget(new QLabel(Tr(std::get<0>(pairs[i]))));
        labels->addStretch();
        labels->addWidget(new QLabel(Tr("Magenta")));
        aberrations->addLayout(labels, i * 2, 0);
        aberrations->addWidget(std::get<1>(pairs[i]), i * 2 + 1, 0);
        aberrations->addWidget(std::get<2>(pairs[i]), i * 2 + 1, 1);
    }
    advancedColumn->addWidget(m_pAberations);
    advancedColumn->addStretch();
    m_pGroups->addTab(advanced, Tr("Advanced"));
    m_pGroups->setCurrentIndex(0);

    // This comes last because setTabOrder works only on widgets in the same window, which holds
    // once the layouts and tabs are attached to content. The sliders are not part of the chain.
    QWidget* order[] = {m_pGreyCardX, m_pGreyCardY, m_pGreyCardW,      m_pGreyCardH, m_pRedWB,        m_pGreenWB,
                        m_pBlueWB,    m_pBrightness, m_pGammaG,        m_pGammaS,    m_pWaveletNoise, m_pAberrationRM,
                        m_pAberrationBM, m_pReset,   m_pOpen,          m_pCancel};
    // Each pass links a widget to the one before it, so the loop starts at 1 and the 16 entries
    // give 15 links.
    for (size_t i = 1; i < sizeof order / sizeof *order; ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
