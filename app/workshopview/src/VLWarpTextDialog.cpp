/*
 * Lets the user pick a text warp: a style, an orientation and three percentages, each shown by a
 * slider and a number box that follow each other. The box holds the real value and the slider is a
 * coarser view of it in hundredths. A slider move only sets its box; the box's change then updates
 * the slider and emits DeformationChanged, so both ways of editing meet in BoxChanged. Callers
 * load the controls with SetDeformation and read them with GetDeformation.
 */
#include "VLWarpTextDialog.h"

#include <KTCommonComboBox.h>
#include <VLApplication.h>
#include <VLDoubleSpinBox.h>
#include <VLSlider.h>
#include <VLSpecialStyle.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace {

const char kWarpFormContext[] = "WarpText";

QString WarpFormTr(const char* text)
{
    return QCoreApplication::translate(kWarpFormContext, text);
}

// The slider position of a number: hundredths, truncated toward zero, of the
// number as shown with two decimals.
int WarpSliderPosition(double value)
{
    // Rounding to millionths first removes binary noise before the truncating division. For 0.29,
    // a plain value * 100 gives 28.999... and would truncate to 28; here 290000 / 10000 gives 29.
    // A value of -12.345 gives -1234, as integer division drops the fraction toward zero.
    const qint64 millionths = qRound64(value * 1e6);
    return int(millionths / 10000);
}

} // namespace

VLWarpTextDialog::VLWarpTextDialog(QWidget* parent) : KTDialog(parent)
{
    QWidget* content = Content();
    // A name that the content widget already has is kept.
    if (content->objectName().isEmpty())
        content->setObjectName(QStringLiteral("WarpText"));
    setWindowTitle(WarpFormTr("Warp text"));
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    content->setMinimumSize(480, 170);

    auto* outer = new QGridLayout(content);
    outer->setObjectName(QStringLiteral("gridLayout_2"));

    auto* styleGroup = new QGroupBox(content);
    styleGroup->setObjectName(QStringLiteral("groupBox"));
    auto* styleRow = new QHBoxLayout(styleGroup);
    styleRow->setObjectName(QStringLiteral("horizontalLayout"));
    auto* styleLabel = new QLabel(WarpFormTr("Style:"), styleGroup);
    styleLabel->setObjectName(QStringLiteral("label_4"));
    m_pStyle = new KTCommonComboBox(styleGroup);
    m_pStyle->setObjectName(QStringLiteral("m_pStyle"));
    m_pStyle->setMinimumWidth(100);
    m_pHorizontal = new QRadioButton(WarpFormTr("Horizontal"), styleGroup);
    m_pHorizontal->setObjectName(QStringLiteral("m_pHorizontal"));
    m_pHorizontal->setToolTip(WarpFormTr("Use horizontal deformation"));
    // Set before the signals are connected, so the default raises no DeformationChanged.
    m_pHorizontal->setChecked(true);
    m_pVertical = new QRadioButton(WarpFormTr("Vertical"), styleGroup);
    m_pVertical->setObjectName(QStringLiteral("m_pVertical"));
    m_pVertical->setToolTip(WarpFormTr("Use vertical deformation"));
    styleRow->addWidget(styleLabel);
    styleRow->addWidget(m_pStyle);
    styleRow->addItem(new QSpacerItem(48, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    styleRow->addWidget(m_pHorizontal);
    styleRow->addWidget(m_pVertical);
    outer->addWidget(styleGroup, 0, 0);

    auto* valueGroup = new QGroupBox(content);
    valueGroup->setObjectName(QStringLiteral("groupBox_2"));
    auto* values = new QGridLayout(valueGroup);
    values->setObjectName(QStringLiteral("gridLayout"));
    values->setVerticalSpacing(12);
    int left = 0, top = 0, right = 0;
    // Reads the style's own margins and then replaces just the bottom one; the null pointer skips
    // the value that isn't needed.
    values->getContentsMargins(&left, &top, &right, nullptr);
    values->setContentsMargins(left, top, right, 9);
    // One entry for each slider and box pair. The handlers are overloaded on int for the slider
    // and double for the box, so qOverload<int> has to pick the slider's version.
    const struct
    {
        Pair* pair;
        const char* label;
        const char* labelName;
        const char* sliderName;
        const char* boxName;
        void (VLWarpTextDialog::*sliderSlot)(int);
    } rows[] = {
        {&m_bend, "Bending:", "label", "m_pBendSldr", "m_pBend", qOverload<int>(&VLWarpTextDialog::OnBend)},
        {&m_hDistortion, "Horizontal Distortion:", "label_2", "m_pHDistortionSldr", "m_pHDistortion",
         qOverload<int>(&VLWarpTextDialog::OnHorizontalDistortion)},
        {&m_vDistortion, "Vertical Distortion:", "label_3", "m_pVDistortionSldr", "m_pVDistortion",
         qOverload<int>(&VLWarpTextDialog::OnVerticalDistortion)},
    };
    int line = 0;
    for (const auto& row : rows) {
        auto* label = new QLabel(WarpFormTr(row.label), valueGroup);
        label->setObjectName(QLatin1String(row.labelName));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.pair->slider = new VLSlider(Qt::Horizontal, valueGroup);
        row.pair->slider->setObjectName(QLatin1String(row.sliderName));
        // A hundred times the box's range, so that one slider step is 0.01: position 1250 stands
        // for 12.5. The factor is repeated in WarpSliderPosition and in the int handlers, and all
        // must change together.
        row.pair->slider->setRange(-10000, 10000);
        row.pair->box = new VLDoubleSpinBox(valueGroup);
        row.pair->box->setObjectName(QLatin1String(row.boxName));
        row.pair->box->setRange(-100, 100);
        // Kept in the pair because BoxChanged has to connect the same slot again after each
        // update.
        row.pair->sliderSlot = row.sliderSlot;
        values->addWidget(label, line, 0);
        values->addWidget(row.pair->slider, line, 1);
        values->addWidget(row.pair->box, line, 2);
        ++line;
    }
    m_bend.box->setMinimumWidth(70);
    outer->addWidget(valueGroup, 1, 0);

    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, content);
    m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    outer->addWidget(m_pButtonBox, 2, 0);

    // The order matters, since GetDeformation casts the index straight to a style. Adding the
    // items before OnStyle is connected keeps the first automatic selection silent. These texts
    // use a different translation context from the form's.
    m_pStyle->addItem(QCoreApplication::translate("VLWarpTextDialog", "None"));
    m_pStyle->addItem(QCoreApplication::translate("VLWarpTextDialog", "Flag"));

    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    connect(m_pStyle, qOverload<int>(&QComboBox::currentIndexChanged), this, &VLWarpTextDialog::OnStyle);
    // The two radio buttons share a parent and exclude each other, so a switch either way toggles
    // this one. Connecting both would emit DeformationChanged twice per switch.
    connect(m_pVertical, &QRadioButton::toggled, this, &VLWarpTextDialog::OnVertical);
    connect(m_bend.box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            qOverload<double>(&VLWarpTextDialog::OnBend));
    connect(m_hDistortion.box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            qOverload<double>(&VLWarpTextDialog::OnHorizontalDistortion));
    connect(m_vDistortion.box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            qOverload<double>(&VLWarpTextDialog::OnVerticalDistortion));
    // The connection handle is stored so that BoxChanged can cut exactly this link.
    for (Pair* pair : {&m_bend, &m_hDistortion, &m_vDistortion})
        pair->sliderLink = connect(pair->slider, &QSlider::valueChanged, this, pair->sliderSlot);

    // The form's size, grown to what the rows need in the theme's fonts.
    resize(QSize(480, 223).expandedTo(sizeHint()));

    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("VLWarpTextDialog"), QStringLiteral("WARPTEXTDIALOGSTYLE"),
                                     VLApplication::GetTheme());
}

VLWarpTextDialog::~VLWarpTextDialog() = default;

// Moves the slider to match the box without letting it answer. With the link in place, the slider
// would write its truncated position back into the box and lose any finer digits. Cutting one
// connection, rather than blocking signals, leaves the slider's other listeners working. The pair
// is taken by reference because the new handle must be stored for the next call.
void VLWarpTextDialog::BoxChanged(Pair& pair, double value)
{
    disconnect(pair.sliderLink);
    pair.slider->setValue(WarpSliderPosition(value));
    pair.sliderLink = connect(pair.slider, &QSlider::valueChanged, this, pair.sliderSlot);
    emit DeformationChanged();
}

// The index isn't passed on; listeners fetch the full state through GetDeformation.
void VLWarpTextDialog::OnStyle(int)
{
    emit DeformationChanged();
}

void VLWarpTextDialog::OnVertical(bool)
{
    emit DeformationChanged();
}

void VLWarpTextDialog::OnBend(double value)
{
    BoxChanged(m_bend, value);
}

// Doesn't emit by itself. Position 1250 sets the box to 12.5, and the box's signal then runs the
// double overload; if the box already holds that value, nothing follows.
void VLWarpTextDialog::OnBend(int position)
{
    m_bend.box->setValue(position * 0.01);
}

void VLWarpTextDialog::OnHorizontalDistortion(double value)
{
    BoxChanged(m_hDistortion, value);
}

void VLWarpTextDialog::OnHorizontalDistortion(int position)
{
    m_hDistortion.box->setValue(position * 0.01);
}

void VLWarpTextDialog::OnVerticalDistortion(double value)
{
    BoxChanged(m_vDistortion, value);
}

void VLWarpTextDialog::OnVerticalDistortion(int position)
{
    m_vDistortion.box->setValue(position * 0.01);
}

// Reads the boxes, not the sliders, as the sliders are cut to hundredths. With no style selected
// the index is -1 and is cast as it stands.
VLTextDeformation VLWarpTextDialog::GetDeformation() const
{
    VLTextDeformation deformation;
    deformation.SetBend(m_bend.box->value());
    deformation.SetHorizontalDistortion(m_hDistortion.box->value());
    deformation.SetVerticalDistortion(m_vDistortion.box->value());
    deformation.SetOrientation(m_pVertical->isChecked() ? VLTextDeformation::Vertical : VLTextDeformation::Horizontal);
    deformation.SetStyle(VLTextDeformation::Style(m_pStyle->currentIndex()));
    return deformation;
}

// The signals stay connected, so DeformationChanged is emitted for each control that changes, and
// a listener may read a mix of old and new values until the last one is set. The boxes clamp
// numbers to -100..100.
void VLWarpTextDialog::SetDeformation(const VLTextDeformation& deformation)
{
    m_bend.box->setValue(deformation.GetBend());
    m_vDistortion.box->setValue(deformation.GetVerticalDistortion());
    m_hDistortion.box->setValue(deformation.GetHorizontalDistortion());
    // Any other orientation leaves the radio buttons as they were.
    if (deformation.GetOrientation() == VLTextDeformation::Vertical)
        m_pVertical->setChecked(true);
    else if (deformation.GetOrientation() == VLTextDeformation::Horizontal)
        m_pHorizontal->setChecked(true);
    // A style without an entry clears the selection: with two entries, 1 selects "Flag" and 2
    // becomes -1.
    const int style = deformation.GetStyle();
    m_pStyle->setCurrentIndex(style >= 0 && style < m_pStyle->count() ? style : -1);
}
