/*
 * Lets the user edit a KTBatchOutputSettings::Transformation through a form of spin boxes,
 * sliders, radio buttons, colour swatches and a pop-up texture list. The constructor builds the
 * form, fills the popup and connects the signals; SetTransformation then stores the given values
 * and loads them into the widgets through OnResetAll. Edits end in DataChanged, which also turns
 * on the Reset All button, and GetTransformation assembles a new settings value from the widgets
 * whenever it is asked. The widget pointers, the chosen colours and the opening values live in the
 * private object d, which the slots share. OK and Cancel go straight to KTDialog, so a caller has
 * to look at the dialog result before taking the values.
 */
#include "KTOutputTransformationDialog.h"

#include "KTAngleSlider.h"
#include "KTCommonComboBox.h"
#include "PatternSelectWidget.h"
#include "VLApplication.h"
#include "VLColorDialog.h"
#include "VLFileDialog.h"
#include "VLIconHelper.h"
#include "VLImageFileManager.h"
#include "VLSlider.h"
#include "VLSpecialStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>

#include <cmath>

namespace {

// The form's texts are looked up under this translation context, which is also the form's object
// name. The titles of the colour and file dialogs use tr() and so belong to the dialog class's own
// context.
const char kTransformFormContext[] = "OutputTransformationWidget";

// Takes the untranslated source text, so tables can hold plain literals and be translated when the
// widgets are built.
QString TransformTr(const char* text)
{
    return QCoreApplication::translate(kTransformFormContext, text);
}

// Pairs the text of a combo box row with the number that the settings store for that blend mode.
struct TransformBlend
{
    const char* text;
    unsigned value;
};

// The order here is the row order in both blend combo boxes, and a row index is turned into a
// stored value by position. Row 1, "Multiply", is stored as 13, and a stored 22 selects row 4,
// "Difference". Rows can be moved freely as long as BlendModeToIndex and GetTransformation both
// keep using this table, but changing a value changes the meaning of settings already stored.
// "Normal" with value 0 has to stay first, because unknown values fall back to row 0.
const TransformBlend kTransformBlends[] = {
    { "Normal", 0 },        { "Multiply", 13 },       { "Screen", 14 },        { "Overlay", 15 },
    { "Difference", 22 },   { "Exclusion", 23 },      { "Lighten colors", 17 }, { "Darken colors", 16 },
    { "Soft light", 21 },   { "Hard light", 20 },     { "Color dodge", 18 },    { "Color burn", 19 },
    { "Addition", 12 },
};
constexpr int kTransformBlendCount = int(sizeof(kTransformBlends) / sizeof(kTransformBlends[0]));

QLabel* TransformRowLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(90);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Creates a spin box ready for use; the suffix is display text and does not take part in value().
QSpinBox* TransformSpin(const char* name, int low, int high, int value, int width, const QString& suffix, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    // The range has to come before the value. A new QSpinBox runs from 0 to 99 and setValue
    // clamps, so the custom width of 800 would end up as 99 if the two calls were swapped.
    spin->setRange(low, high);
    spin->setValue(value);
    spin->setSuffix(suffix);
    // The given width, or what the theme needs for the largest value.
    spin->setFixedWidth(std::max(width, spin->sizeHint().width()));
    return spin;
}

VLSlider* TransformSlider(const char* name, int low, int high, int value, QWidget* parent)
{
    auto* slider = new VLSlider(Qt::Horizontal, parent);
    slider->setObjectName(QLatin1String(name));
    slider->setRange(low, high);
    slider->setValue(value);
    return slider;
}

// The dial covers -180 to 180, one step more than the angle spin boxes, which start at -179.
KTAngleSlider* TransformDial(const char* name, QWidget* parent)
{
    auto* dial = new KTAngleSlider(parent);
    dial->setObjectName(QLatin1String(name));
    dial->setRange(-180, 180);
    dial->setFixedSize(36, 36);
    return dial;
}

// The slider and the spin box follow each other both ways.
void TransformLink(QAbstractSlider* slider, QSpinBox* spin)
{
    // The two connections do not loop for ever, because a spin box emits valueChanged only when
    // its value really changes. Moving the slider to 40 sets the spin box to 40, which sets the
    // slider to 40 again, and a further setValue(40) on the spin box stays silent.
    QObject::connect(slider, &QAbstractSlider::valueChanged, spin, &QSpinBox::setValue);
    QObject::connect(spin, qOverload<int>(&QSpinBox::valueChanged), slider, [slider](int value) {
        // QAbstractSlider::setValue is not virtual, so a call through the base pointer would
        // bypass a setValue that VLSlider declares itself. The cast picks the call by the real
        // type; the angle dials take the other branch.
        if (auto* vl = qobject_cast<VLSlider*>(slider))
            vl->setValue(value);
        else
            slider->setValue(value);
    });
}

KTCommonComboBox* TransformBlendCombo(const char* name, QWidget* parent)
{
    auto* combo = new KTCommonComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setMaxVisibleItems(30);
    // Adds the rows in table order, which is what makes currentIndex() usable as an index into
    // kTransformBlends.
    for (const TransformBlend& blend : kTransformBlends)
        combo->addItem(TransformTr(blend.text));
    return combo;
}

QPushButton* TransformSquareButton(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    return button;
}

// Creates a titled box with its own grid and hands the grid back through the last parameter; the
// box owns it. The box starts disabled, so it has to be listed in the groups member, or the
// Transformation check box will never enable it.
QGroupBox* TransformGroup(const QString& title, bool looseRows, QWidget* parent, QGridLayout** grid)
{
    auto* group = new QGroupBox(title, parent);
    *grid = new QGridLayout(group);
    (*grid)->setHorizontalSpacing(4);
    if (looseRows)
        (*grid)->setVerticalSpacing(9);
    // Only the top margin is replaced; the other three stay as the style set them.
    QMargins margins = (*grid)->contentsMargins();
    margins.setTop(12);
    (*grid)->setContentsMargins(margins);
    // Matches the Transformation check box, which starts unchecked. The toggled signal reports
    // changes only, so the two must agree from the beginning.
    group->setEnabled(false);
    return group;
}

// Converts a stored fraction into whole percent and shows NaN as 100. Rounding matters: 0.29 * 100
// comes out just under 29 in binary floating point, so a plain cast would give 28 and the value
// would drift after being saved and loaded. Values outside 0 to 1 are not limited here but by the
// range of the spin box that receives them, so 1.5 gives 150 and is shown as 100.
int TransformPercent(double fraction)
{
    return std::isnan(fraction) ? 100 : int(std::lround(fraction * 100));
}

} // namespace

// Holds the pointers to the form's widgets plus the few values that no widget can hold. The
// widgets belong to their Qt parents, so deleting this object frees none of them. The pointers
// stay null until BuildForm has run.
class KTOutputTransformationDialogPrivate
{
public:
    QCheckBox* m_pUseTransformation = nullptr;
    // The boxes that the Transformation check box enables and disables together.
    QList<QGroupBox*> groups;
    KTAngleSlider* m_pAlignmentAngleSldr = nullptr;
    QSpinBox* m_pAlignmentAngle = nullptr;
    QSpinBox* m_pTopMargin = nullptr;
    QSpinBox* m_pLeftMargin = nullptr;
    QSpinBox* m_pRightMargin = nullptr;
    QSpinBox* m_pBottomMargin = nullptr;
    QRadioButton* m_pColor = nullptr;
    QRadioButton* m_pPattern = nullptr;
    QRadioButton* m_pImage = nullptr;
    // Makes the three background radio buttons exclusive.
    QButtonGroup* m_pBackgroundModeGroup = nullptr;
    QPushButton* m_pSelectBackgroundColor = nullptr;
    QPushButton* m_pSelectPattern = nullptr;
    QLineEdit* m_pFileName = nullptr;
    QPushButton* m_pSelectImage = nullptr;
    VLSlider* m_pOpacitySlider = nullptr;
    QSpinBox* m_pOpacitySpn = nullptr;
    KTCommonComboBox* m_pBlendCombo = nullptr;
    VLSlider* m_pBackgroundOpacitySldr = nullptr;
    QSpinBox* m_pBackgroundOpacity = nullptr;
    QGroupBox* m_pShadowGroup = nullptr;
    KTAngleSlider* m_pShadowAngleSldr = nullptr;
    QSpinBox* m_pShadowAngleSpn = nullptr;
    QPushButton* m_pSelectShadowColor = nullptr;
    VLSlider* m_pShadowOpacitySldr = nullptr;
    QSpinBox* m_pShadowOpacity = nullptr;
    VLSlider* m_pShadowDistanceSldr = nullptr;
    QSpinBox* m_pShadowDistance = nullptr;
    VLSlider* m_pShadowSizeSldr = nullptr;
    QSpinBox* m_pShadowSize = nullptr;
    KTCommonComboBox* m_pShadowBlending = nullptr;
    QRadioButton* m_pSizeFromPicture = nullptr;
    QRadioButton* m_pSizeCustom = nullptr;
    QLabel* widthLabel = nullptr;
    QSpinBox* m_pCustomWidth = nullptr;
    QLabel* heightLabel = nullptr;
    QSpinBox* m_pCustomHeight = nullptr;
    QPushButton* m_pResetAll = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;

    // A child of the dialog but a window of its own. It is created by the dialog's constructor,
    // not by BuildForm, and deleted by the dialog's destructor.
    PatternSelectWidget* popup = nullptr;
    // The values last passed to SetTransformation and the target of Reset All. Edits in the form
    // do not touch it.
    KTBatchOutputSettings::Transformation opening;
    // The colour buttons show just a filled icon, so these two members hold the real values that
    // GetTransformation returns. Whoever changes one must also call SetSwatch and emit
    // DataChanged, since no widget signals a colour change.
    QColor shadowColor;
    QColor backgroundColor;

    void BuildForm(QWidget* form);
    // Fills a pixmap of the button's current icon size with the colour. The icon is a snapshot, so
    // it has to be set again after each colour change.
    static void SetSwatch(QPushButton* button, const QColor& color)
    {
        QPixmap swatch(button->iconSize());
        swatch.fill(color);
        button->setIcon(QIcon(swatch));
    }
};

// Creates all widgets with their default values, lays them out and makes the connections that stay
// inside the form. The connections to the dialog's slots follow in the constructor, so nothing
// done here emits DataChanged.
void KTOutputTransformationDialogPrivate::BuildForm(QWidget* form)
{
    form->setObjectName(QLatin1String(kTransformFormContext));
    form->setWindowTitle(TransformTr("Transformation options"));
    form->resize(674, 545);
    // Outer grid of two columns: the check box in row 0, alignment and background in row 1, the
    // two blending boxes in row 2, shadow and size in row 3, the buttons in row 5. Row 4 is shared
    // by the lower part of the shadow box and a spacer.
    auto* grid = new QGridLayout(form);
    m_pUseTransformation = new QCheckBox(TransformTr("Transformation"), form);
    m_pUseTransformation->setObjectName(QStringLiteral("m_pUseTransformation"));
    grid->addWidget(m_pUseTransformation, 0, 0);

    // Each TransformGroup call points this at the grid of the new box, so widgets must be added
    // before the next box is created.
    QGridLayout* g = nullptr;
    // Image Alignment
    QGroupBox* alignment = TransformGroup(TransformTr("Image Alignment"), true, form, &g);
    g->addWidget(TransformRowLabel(TransformTr("Angle:"), alignment), 0, 0);
    m_pAlignmentAngleSldr = TransformDial("m_pAlignmentAngleSldr", alignment);
    auto* dialRow = new QHBoxLayout;
    dialRow->addSpacing(7);
    dialRow->addWidget(m_pAlignmentAngleSldr);
    dialRow->addSpacing(7);
    g->addLayout(dialRow, 0, 1);
    // From -179 to 180 each whole degree has one name, as -180 and 180 are the same direction. If
    // the dial is turned to -180, the spin box clamps that to -179.
    m_pAlignmentAngle = TransformSpin("m_pAlignmentAngle", -179, 180, 0, 50, QStringLiteral("\u00b0"), alignment);
    m_pAlignmentAngle->setToolTip(TransformTr("Set Angle"));
    g->addWidget(m_pAlignmentAngle, 0, 2);
    g->addWidget(TransformRowLabel(TransformTr("Margins:"), alignment), 1, 0);
    // Places the four margin boxes like the edges they stand for, with the middle cell left empty.
    auto* cross = new QGridLayout;
    cross->setSpacing(0);
    m_pTopMargin = TransformSpin("m_pTopMargin", 0, 999, 0, 50, QString(), alignment);
    m_pTopMargin->setToolTip(TransformTr("Set Top Margin"));
    m_pLeftMargin = TransformSpin("m_pLeftMargin", 0, 999, 0, 50, QString(), alignment);
    m_pLeftMargin->setToolTip(TransformTr("Set Left Margin"));
    m_pRightMargin = TransformSpin("m_pRightMargin", 0, 999, 0, 50, QString(), alignment);
    m_pRightMargin->setToolTip(TransformTr("Set Right Margin"));
    m_pBottomMargin = TransformSpin("m_pBottomMargin", 0, 999, 0, 50, QString(), alignment);
    m_pBottomMargin->setToolTip(TransformTr("Set Bottom Margin"));
    cross->addWidget(m_pTopMargin, 0, 1);
    cross->addWidget(m_pLeftMargin, 1, 0);
    cross->addWidget(m_pRightMargin, 1, 2);
    cross->addWidget(m_pBottomMargin, 2, 1);
    g->addLayout(cross, 1, 1, 1, 2);
    grid->addWidget(alignment, 1, 0);

    // Background
    QGroupBox* background = TransformGroup(TransformTr("Background"), true, form, &g);
    m_pColor = new QRadioButton(TransformTr("Color:"), background);
    m_pColor->setObjectName(QStringLiteral("m_pColor"));
    m_pColor->setFixedWidth(90);
    m_pColor->setChecked(true);
    m_pPattern = new QRadioButton(TransformTr("Pattern:"), background);
    m_pPattern->setObjectName(QStringLiteral("m_pPattern"));
    m_pImage = new QRadioButton(TransformTr("Image:"), background);
    m_pImage->setObjectName(QStringLiteral("m_pImage"));
    m_pBackgroundModeGroup = new QButtonGroup(form);
    m_pBackgroundModeGroup->setObjectName(QStringLiteral("m_pBackgroundModeGroup"));
    m_pBackgroundModeGroup->addButton(m_pColor);
    m_pBackgroundModeGroup->addButton(m_pPattern);
    m_pBackgroundModeGroup->addButton(m_pImage);
    m_pSelectBackgroundColor = TransformSquareButton("m_pSelectBackgroundColor", background);
    m_pSelectPattern = TransformSquareButton("m_pSelectPattern", background);
    // The checked state stands for "the pattern list is open": toggling the button shows or hides
    // the popup, and the event filter unchecks it when the popup goes away in another manner.
    m_pSelectPattern->setCheckable(true);
    // Colour is the preselected mode, so the controls of the other two modes start disabled. Qt
    // keeps a widget that was disabled explicitly off even when its parent box is enabled, so
    // these stay off until their radio button is chosen.
    m_pSelectPattern->setEnabled(false);
    m_pFileName = new QLineEdit(background);
    m_pFileName->setObjectName(QStringLiteral("m_pFileName"));
    // The path can be changed through OnSelectImage and OnResetAll but not by typing.
    m_pFileName->setReadOnly(true);
    m_pFileName->setEnabled(false);
    m_pSelectImage = TransformSquareButton("m_pSelectImage", background);
    m_pSelectImage->setText(QStringLiteral("..."));
    // Three dots fit the 24 pixels only without the theme's padding.
    m_pSelectImage->setStyleSheet(QStringLiteral("padding: 0px;"));
    m_pSelectImage->setIconSize(QSize(16, 16));
    m_pSelectImage->setEnabled(false);
    const QList<QPair<QRadioButton*, QPushButton*>> rows = { { m_pColor, m_pSelectBackgroundColor },
                                                             { m_pPattern, m_pSelectPattern },
                                                             { m_pImage, m_pSelectImage } };
    // The radio button takes columns 0 and 1 and the small button column 3. Column 2 stays free
    // for the file name, which is added to the image row below.
    for (int row = 0; row < rows.size(); ++row) {
        g->addWidget(rows[row].first, row, 0, 1, 2);
        auto* cell = new QHBoxLayout;
        cell->addSpacing(29);
        cell->addWidget(rows[row].second);
        g->addLayout(cell, row, 3);
    }
    g->addWidget(m_pFileName, 2, 2);
    grid->addWidget(background, 1, 1);

    // Image Blending
    QGroupBox* blending = TransformGroup(TransformTr("Image Blending"), false, form, &g);
    g->addWidget(TransformRowLabel(TransformTr("Opacity:"), blending), 0, 0);
    m_pOpacitySlider = TransformSlider("m_pOpacitySlider", 0, 100, 100, blending);
    m_pOpacitySlider->setMinimumWidth(100);
    g->addWidget(m_pOpacitySlider, 0, 1);
    m_pOpacitySpn = TransformSpin("m_pOpacitySpn", 0, 100, 100, 60, QStringLiteral("%"), blending);
    g->addWidget(m_pOpacitySpn, 0, 2);
    g->addWidget(TransformRowLabel(TransformTr("Mode:"), blending), 1, 0);
    m_pBlendCombo = TransformBlendCombo("m_pBlendCombo", blending);
    g->addWidget(m_pBlendCombo, 1, 1, 1, 2);
    grid->addWidget(blending, 2, 0);

    // Background Blending
    QGroupBox* backgroundBlending = TransformGroup(TransformTr("Background Blending"), true, form, &g);
    g->addWidget(TransformRowLabel(TransformTr("Opacity:"), backgroundBlending), 0, 0);
    m_pBackgroundOpacitySldr = TransformSlider("m_pBackgroundOpacitySldr", 0, 100, 100, backgroundBlending);
    g->addWidget(m_pBackgroundOpacitySldr, 0, 1);
    m_pBackgroundOpacity = TransformSpin("m_pBackgroundOpacity", 0, 100, 100, 60, QStringLiteral("%"), backgroundBlending);
    g->addWidget(m_pBackgroundOpacity, 0, 2);
    g->addItem(new QSpacerItem(298, 24, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0, 1, 3);
    grid->addWidget(backgroundBlending, 2, 1);

    // Image Shadow
    m_pShadowGroup = TransformGroup(TransformTr("Image Shadow"), false, form, &g);
    m_pShadowGroup->setObjectName(QStringLiteral("m_pShadowGroup"));
    // The box's own check mark is the shadow on/off value. It is separate from the enabled state,
    // which follows the Transformation check box, so switching the transformation off does not
    // lose the shadow choice.
    m_pShadowGroup->setCheckable(true);
    m_pShadowGroup->setChecked(true);
    g->addWidget(TransformRowLabel(TransformTr("Angle:"), m_pShadowGroup), 0, 0);
    m_pShadowAngleSldr = TransformDial("m_pShadowAngleSldr", m_pShadowGroup);
    auto* shadowDial = new QHBoxLayout;
    shadowDial->addSpacing(7);
    shadowDial->addWidget(m_pShadowAngleSldr);
    shadowDial->addSpacing(7);
    shadowDial->addStretch();
    g->addLayout(shadowDial, 0, 1);
    m_pShadowAngleSpn = TransformSpin("m_pShadowAngleSpn", -179, 180, 0, 50, QStringLiteral("\u00b0"), m_pShadowGroup);
    g->addWidget(m_pShadowAngleSpn, 0, 2);
    m_pSelectShadowColor = new QPushButton(m_pShadowGroup);
    m_pSelectShadowColor->setObjectName(QStringLiteral("m_pSelectShadowColor"));
    m_pSelectShadowColor->setFixedWidth(24);
    m_pSelectShadowColor->setMinimumHeight(24);
    auto* colourCell = new QHBoxLayout;
    colourCell->addSpacing(32);
    colourCell->addWidget(m_pSelectShadowColor);
    g->addLayout(colourCell, 0, 3);
    // Describes one slider and spin box pair. The double pointers let the loop below store the new
    // widgets in the members. The two maximums are separate because the distance slider reaches
    // 10000 while its spin box ends at 9999; the spin box clamps, and its value is the one that is
    // read.
    struct Row { const char* label; VLSlider** slider; const char* sliderName; QSpinBox** spin; const char* spinName;
                 int high; int spinHigh; int value; const char* suffix; };
    const Row sliders[] = {
        { "Opacity:", &m_pShadowOpacitySldr, "m_pShadowOpacitySldr", &m_pShadowOpacity, "m_pShadowOpacity", 100, 100,
          100, "%" },
        { "Distance:", &m_pShadowDistanceSldr, "m_pShadowDistanceSldr", &m_pShadowDistance, "m_pShadowDistance",
          10000, 9999, 0, "px" },
        { "Size:", &m_pShadowSizeSldr, "m_pShadowSizeSldr", &m_pShadowSize, "m_pShadowSize", 250, 250, 0, "px" },
    };
    // Row 0 already holds the angle. The three pairs take rows 1 to 3, which leaves row at 4 for
    // the blend mode.
    int row = 1;
    for (const Row& r : sliders) {
        g->addWidget(TransformRowLabel(TransformTr(r.label), m_pShadowGroup), row, 0);
        *r.slider = TransformSlider(r.sliderName, 0, r.high, r.value, m_pShadowGroup);
        g->addWidget(*r.slider, row, 1);
        *r.spin = TransformSpin(r.spinName, 0, r.spinHigh, r.value, 60, QLatin1String(r.suffix), m_pShadowGroup);
        g->addWidget(*r.spin, row, 2);
        ++row;
    }
    g->addWidget(TransformRowLabel(TransformTr("Mode:"), m_pShadowGroup), row, 0);
    m_pShadowBlending = TransformBlendCombo("m_pShadowBlending", m_pShadowGroup);
    g->addWidget(m_pShadowBlending, row, 1, 1, 2);
    grid->addWidget(m_pShadowGroup, 3, 0, 2, 1);

    // Background Size
    QGroupBox* size = TransformGroup(TransformTr("Background Size"), true, form, &g);
    m_pSizeFromPicture = new QRadioButton(TransformTr("From Image"), size);
    m_pSizeFromPicture->setObjectName(QStringLiteral("m_pSizeFromPicture"));
    m_pSizeFromPicture->setFixedWidth(std::max(90, m_pSizeFromPicture->sizeHint().width()));
    m_pSizeFromPicture->setChecked(true);
    // These two radio buttons need no button group: Qt makes radio buttons with the same parent
    // exclusive by default.
    m_pSizeCustom = new QRadioButton(TransformTr("Custom:"), size);
    m_pSizeCustom->setObjectName(QStringLiteral("m_pSizeCustom"));
    m_pSizeCustom->setFixedWidth(std::max(90, m_pSizeFromPicture->sizeHint().width()));
    g->addWidget(m_pSizeFromPicture, 0, 0);
    g->addWidget(m_pSizeCustom, 1, 0);
    widthLabel = new QLabel(TransformTr("width:"), size);
    // The lower limit of 1 keeps the custom size from being empty: a stored width or height of 0
    // or less is shown, and read back, as 1.
    m_pCustomWidth = TransformSpin("m_pCustomWidth", 1, 10000, 800, 80, QStringLiteral(" px"), size);
    heightLabel = new QLabel(TransformTr("height:"), size);
    m_pCustomHeight = TransformSpin("m_pCustomHeight", 1, 10000, 600, 80, QStringLiteral(" px"), size);
    // Matches "From Image" being preselected; the links at the end of this method enable the four
    // when "Custom" is chosen.
    for (QWidget* w : { static_cast<QWidget*>(widthLabel), static_cast<QWidget*>(m_pCustomWidth),
                        static_cast<QWidget*>(heightLabel), static_cast<QWidget*>(m_pCustomHeight) })
        w->setEnabled(false);
    g->addWidget(widthLabel, 1, 1);
    g->addWidget(m_pCustomWidth, 1, 2);
    g->addWidget(heightLabel, 1, 3);
    g->addWidget(m_pCustomHeight, 1, 4);
    grid->addWidget(size, 3, 1);
    grid->addItem(new QSpacerItem(308, 105, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 1);

    auto* buttons = new QHBoxLayout;
    m_pResetAll = new QPushButton(TransformTr("Reset All"), form);
    m_pResetAll->setObjectName(QStringLiteral("m_pResetAll"));
    m_pOk = new QPushButton(TransformTr("OK"), form);
    m_pOk->setObjectName(QStringLiteral("m_pOk"));
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(TransformTr("Cancel"), form);
    m_pCancel->setObjectName(QStringLiteral("m_pCancel"));
    for (QPushButton* b : { m_pResetAll, m_pOk, m_pCancel })
        b->setFixedWidth(90);
    buttons->addWidget(m_pResetAll);
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addSpacing(6);
    buttons->addWidget(m_pCancel);
    grid->addLayout(buttons, 5, 0, 1, 2);

    // Must name every box made by TransformGroup, since this list is what the Transformation check
    // box acts on.
    groups = { alignment, background, blending, backgroundBlending, m_pShadowGroup, size };
    QWidget* order[] = { m_pOk, m_pCancel, m_pShadowGroup, m_pResetAll, m_pBlendCombo, m_pOpacitySpn,
                         m_pOpacitySlider, m_pColor, m_pPattern, m_pImage, m_pSelectBackgroundColor,
                         m_pSelectPattern, m_pFileName, m_pSelectImage, m_pShadowOpacity, m_pShadowOpacitySldr,
                         m_pShadowBlending, m_pShadowAngleSpn, m_pShadowSize, m_pShadowDistance,
                         m_pShadowDistanceSldr, m_pShadowSizeSldr, m_pAlignmentAngle, m_pTopMargin, m_pLeftMargin,
                         m_pRightMargin, m_pBottomMargin };
    // A call places its second widget right after its first in the tab chain, so the pairs have to
    // be set from front to back: OK to Cancel, then Cancel to the shadow box, and so on.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // Links inside the form.
    for (QGroupBox* group : qAsConst(groups))
        QObject::connect(m_pUseTransformation, &QCheckBox::toggled, group, &QWidget::setEnabled);
    TransformLink(m_pAlignmentAngleSldr, m_pAlignmentAngle);
    TransformLink(m_pOpacitySlider, m_pOpacitySpn);
    TransformLink(m_pBackgroundOpacitySldr, m_pBackgroundOpacity);
    TransformLink(m_pShadowAngleSldr, m_pShadowAngleSpn);
    TransformLink(m_pShadowOpacitySldr, m_pShadowOpacity);
    TransformLink(m_pShadowDistanceSldr, m_pShadowDistance);
    TransformLink(m_pShadowSizeSldr, m_pShadowSize);
    QObject::connect(m_pColor, &QRadioButton::toggled, m_pSelectBackgroundColor, &QWidget::setEnabled);
    QObject::connect(m_pPattern, &QRadioButton::toggled, m_pSelectPattern, &QWidget::setEnabled);
    QObject::connect(m_pImage, &QRadioButton::toggled, m_pFileName, &QWidget::setEnabled);
    QObject::connect(m_pImage, &QRadioButton::toggled, m_pSelectImage, &QWidget::setEnabled);
    for (QWidget* w : { static_cast<QWidget*>(widthLabel), static_cast<QWidget*>(m_pCustomWidth),
                        static_cast<QWidget*>(heightLabel), static_cast<QWidget*>(m_pCustomHeight) })
        QObject::connect(m_pSizeCustom, &QRadioButton::toggled, w, &QWidget::setEnabled);
}

// The order of the steps counts: the form has to exist before anything else uses d, and the
// connection that enables Reset All comes last, so that the signals emitted during setup leave the
// button disabled.
KTOutputTransformationDialog::KTOutputTransformationDialog(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags)
    , d(new KTOutputTransformationDialogPrivate)
{
    d->BuildForm(Content());
    setWindowTitle(TransformTr("Transformation options"));
    // SetFixedSize keeps the dialog at its size hint, so the user cannot resize it.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(d->m_pOk, &QPushButton::clicked, this, &KTDialog::Accept);
    connect(d->m_pCancel, &QPushButton::clicked, this, &KTDialog::Reject);

    d->popup = new PatternSelectWidget(this);
    // Qt::Tool turns the child into a separate top-level window. That lets it reach beyond the
    // dialog, be placed in screen coordinates and receive the WindowDeactivate event that the
    // event filter waits for.
    d->popup->setWindowFlags(d->popup->windowFlags() | Qt::Tool);
    d->popup->resize(d->popup->sizeHint());
    d->popup->hide();
    QDir textures(QDir::toNativeSeparators(VLApplication::GetResourcePath() + QStringLiteral("/textures")));
    // Sorting by name makes the fill order independent of the order in which the file system lists
    // the files. A missing folder gives an empty list and an empty popup.
    for (const QFileInfo& file : textures.entryInfoList(QDir::Files, QDir::Name))
        d->popup->AddItem(file.absoluteFilePath(), file.fileName());
    connect(d->popup, &PatternSelectWidget::ItemSelected, this, &KTOutputTransformationDialog::OnPatternChanged);
    connect(d->popup, &PatternSelectWidget::ItemDoubleClicked, this,
            &KTOutputTransformationDialog::OnPatternChanged);
    connect(d->m_pSelectPattern, &QPushButton::toggled, this, &KTOutputTransformationDialog::OnShowPatternList);
    d->popup->SelectItem(VLApplication::GetTexturePatternIndex());
    // Called directly so that the button gets its icon for the starting pattern, whether or not
    // selecting the item emitted a signal.
    OnPatternChanged(d->popup->CurrentIndex());
    d->popup->installEventFilter(this);

    connect(d->m_pSelectBackgroundColor, &QPushButton::clicked, this,
            &KTOutputTransformationDialog::OnSelectBackgroundColor);
    connect(d->m_pSelectShadowColor, &QPushButton::clicked, this, &KTOutputTransformationDialog::OnSelectShadowColor);
    connect(d->m_pSelectImage, &QPushButton::clicked, this, &KTOutputTransformationDialog::OnSelectImage);
    // Just the spin boxes are connected here. Moving a slider or dial reaches this slot through
    // its spin box, so one movement is not reported twice. The links made in BuildForm were
    // connected earlier and therefore run first, so the slider already agrees with its spin box
    // when DataChanged goes out.
    for (QSpinBox* spin : { d->m_pAlignmentAngle, d->m_pLeftMargin, d->m_pTopMargin, d->m_pRightMargin,
                            d->m_pBottomMargin, d->m_pOpacitySpn, d->m_pShadowAngleSpn, d->m_pShadowDistance,
                            d->m_pShadowOpacity, d->m_pShadowSize, d->m_pBackgroundOpacity })
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, &KTOutputTransformationDialog::OnIntValueChanged);
    for (QComboBox* combo : { d->m_pBlendCombo, d->m_pShadowBlending })
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &KTOutputTransformationDialog::OnIntValueChanged);
    connect(d->m_pShadowGroup, &QGroupBox::toggled, this, &KTOutputTransformationDialog::OnShadowEnabled);
    for (QRadioButton* radio : { d->m_pColor, d->m_pPattern, d->m_pImage })
        connect(radio, &QRadioButton::toggled, this, &KTOutputTransformationDialog::OnBackgroundType);
    connect(d->m_pUseTransformation, &QCheckBox::toggled, this, &KTOutputTransformationDialog::OnUseTransformation);
    connect(d->m_pResetAll, &QPushButton::clicked, this, &KTOutputTransformationDialog::OnResetAll);
    connect(d->m_pSizeCustom, &QRadioButton::toggled, this, &KTOutputTransformationDialog::OnCustomSizeTypeChanged);
    connect(d->m_pCustomWidth, qOverload<int>(&QSpinBox::valueChanged), this,
            &KTOutputTransformationDialog::OnCustomWithChanged);
    connect(d->m_pCustomHeight, qOverload<int>(&QSpinBox::valueChanged), this,
            &KTOutputTransformationDialog::OnCustomHeightChanged);

    // Has to precede the first user edit and follow the setup above; from the next connection on,
    // any DataChanged enables the button again.
    d->m_pResetAll->setEnabled(false);
    connect(this, &KTOutputTransformationDialog::DataChanged, this, &KTOutputTransformationDialog::OnDataChanged);
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("KTOutputTransformationDialog"),
                                     QStringLiteral("TRANSFORMATIONDIALOGSTYLE"), VLApplication::GetTheme());
}

// The filter is removed and the popup deleted while d still exists, because hiding or destroying
// the popup can send events and eventFilter reads d. Left to the base class, the popup would
// outlive d. Deleting it here is no double delete, as a QObject removes itself from its parent.
// The form's widgets are freed later by their parents.
KTOutputTransformationDialog::~KTOutputTransformationDialog()
{
    d->popup->removeEventFilter(this);
    delete d->popup;
    d->popup = nullptr;
    delete d;
}

// Finds the combo box row for a stored blend value. A value that is not in the table selects row
// 0, "Normal", and is then read back as 0.
int KTOutputTransformationDialog::BlendModeToIndex(unsigned mode)
{
    for (int i = 0; i < kTransformBlendCount; ++i)
        if (kTransformBlends[i].value == mode)
            return i;
    return 0;
}

// Makes the given values both the current ones and the ones Reset All returns to. Loading them
// emits DataChanged several times, so a listener that is already connected is called during this
// call.
void KTOutputTransformationDialog::SetTransformation(const KTBatchOutputSettings::Transformation& transformation)
{
    d->opening = transformation;
    OnResetAll();
}

// Reads the widgets as they are now, independent of OK or Cancel. Numbers come from the spin
// boxes, not from the sliders, and are therefore within the spin box ranges: an angle loaded as
// 270 returns as 180. Percentages become fractions again, so 29 gives 0.29.
KTBatchOutputSettings::Transformation KTOutputTransformationDialog::GetTransformation() const
{
    KTBatchOutputSettings::Transformation t;
    // currentIndex() is -1 when nothing is selected; the range check turns that into 0, "Normal",
    // instead of reading outside the table.
    const auto blend = [](const QComboBox* combo) {
        const int index = combo->currentIndex();
        return index >= 0 && index < kTransformBlendCount ? kTransformBlends[index].value : 0u;
    };
    t.state = d->m_pUseTransformation->isChecked();
    t.angle = d->m_pAlignmentAngle->value();
    // QMargins takes left, top, right, bottom. All four are plain integers, so a swapped pair
    // would still compile.
    t.margins = QMargins(d->m_pLeftMargin->value(), d->m_pTopMargin->value(), d->m_pRightMargin->value(),
                         d->m_pBottomMargin->value());
    t.blending = blend(d->m_pBlendCombo);
    t.opacity = d->m_pOpacitySpn->value() * 0.01;
    t.shadowEnabled = d->m_pShadowGroup->isChecked();
    t.shadowColor = d->shadowColor;
    t.shadowMode = blend(d->m_pShadowBlending);
    t.shadowOpacity = d->m_pShadowOpacity->value() * 0.01;
    t.shadowAngle = d->m_pShadowAngleSpn->value();
    t.shadowDistance = d->m_pShadowDistance->value();
    t.shadowSize = d->m_pShadowSize->value();
    t.backgroundType = d->m_pColor->isChecked()     ? KTBatchOutputSettings::Color
                       : d->m_pPattern->isChecked() ? KTBatchOutputSettings::Pattern
                       : d->m_pImage->isChecked()   ? KTBatchOutputSettings::Image
                                                    : KTBatchOutputSettings::Color;
    t.backgroundOpacity = d->m_pBackgroundOpacity->value() * 0.01;
    t.backgroundPattern = d->popup->CurrentIndex();
    t.backgroundPatternOffset = d->popup->PatternOffset();
    t.backgroundImage = d->m_pFileName->text();
    t.backgroundColor = d->backgroundColor;
    t.customOutput = d->m_pSizeCustom->isChecked();
    t.customSize = QSize(d->m_pCustomWidth->value(), d->m_pCustomHeight->value());
    // The image is passed on as a path only; picture data that came in with the opening values is
    // not handed back.
    t.imageData = QImage();
    return t;
}

// Writes the opening values into the widgets. The change signals fire along the way, so a listener
// that calls GetTransformation from DataChanged can meet a mix of new values and ones not yet
// loaded. Linked sliders follow their spin boxes and need no lines of their own.
void KTOutputTransformationDialog::OnResetAll()
{
    const KTBatchOutputSettings::Transformation& t = d->opening;
    d->m_pUseTransformation->setChecked(t.state);
    d->m_pAlignmentAngle->setValue(t.angle);
    d->m_pOpacitySpn->setValue(TransformPercent(t.opacity));
    d->m_pBlendCombo->setCurrentIndex(BlendModeToIndex(t.blending));
    d->m_pLeftMargin->setValue(t.margins.left());
    d->m_pRightMargin->setValue(t.margins.right());
    d->m_pTopMargin->setValue(t.margins.top());
    d->m_pBottomMargin->setValue(t.margins.bottom());
    d->m_pShadowBlending->setCurrentIndex(BlendModeToIndex(t.shadowMode));
    d->m_pShadowOpacity->setValue(TransformPercent(t.shadowOpacity));
    d->m_pShadowAngleSpn->setValue(t.shadowAngle);
    // The colour members and swatches change without a widget signal, hence the DataChanged
    // emitted by hand.
    d->shadowColor = t.shadowColor;
    d->SetSwatch(d->m_pSelectShadowColor, d->shadowColor);
    emit DataChanged();
    d->m_pShadowDistance->setValue(t.shadowDistance);
    d->m_pShadowSize->setValue(t.shadowSize);
    d->m_pShadowGroup->setChecked(t.shadowEnabled);
    d->backgroundColor = t.backgroundColor;
    d->SetSwatch(d->m_pSelectBackgroundColor, d->backgroundColor);
    emit DataChanged();
    d->popup->SelectItem(t.backgroundPattern);
    d->popup->SetPatternOffset(t.backgroundPatternOffset);
    d->m_pFileName->setText(t.backgroundImage);
    // The checked button of an exclusive group ignores setChecked(false); it is unchecked when
    // another one is checked. The order of these three lines therefore does not matter, and a type
    // that matches none of them leaves the present choice standing.
    d->m_pColor->setChecked(t.backgroundType == KTBatchOutputSettings::Color);
    d->m_pPattern->setChecked(t.backgroundType == KTBatchOutputSettings::Pattern);
    d->m_pImage->setChecked(t.backgroundType == KTBatchOutputSettings::Image);
    emit DataChanged();
    d->m_pBackgroundOpacity->setValue(TransformPercent(t.backgroundOpacity));
    // Both calls are needed. Going from custom to picture size, setChecked(false) on the checked
    // button has no effect, and it is the second call that switches the pair over.
    d->m_pSizeCustom->setChecked(t.customOutput);
    d->m_pSizeFromPicture->setChecked(!t.customOutput);
    d->m_pCustomWidth->setValue(t.customSize.width());
    d->m_pCustomHeight->setValue(t.customSize.height());
    // Must stay the last step: the signals emitted above run OnDataChanged, which enables the
    // button.
    d->m_pResetAll->setEnabled(false);
}

// Serves both a selection and a double click in the popup. If no picture can be had for the index,
// the button keeps its old icon, but DataChanged is emitted all the same.
void KTOutputTransformationDialog::OnPatternChanged(int index)
{
    QImage image;
    if (d->popup->GetItemImage(index, image) && !image.isNull())
        d->m_pSelectPattern->setIcon(VLIconHelper::DisabledIcon(QPixmap::fromImage(image)));
    emit DataChanged();
}

void KTOutputTransformationDialog::OnShowPatternList(bool show)
{
    // When the popup was hidden first and the event filter unchecked the button, this hides an
    // already hidden window, which does nothing.
    if (!show) {
        d->popup->hide();
        return;
    }
    // Screen position one pixel below the button: with its corner at (200, 300) and a height of
    // 24, the popup opens at (200, 325).
    const QPoint at = d->m_pSelectPattern->mapToGlobal(QPoint(0, 0)) + QPoint(0, d->m_pSelectPattern->height() + 1);
    d->popup->move(at);
    d->popup->show();
    d->popup->setFocus();
}

void KTOutputTransformationDialog::OnSelectBackgroundColor()
{
    VLColorDialog dialog(this);
    dialog.setWindowTitle(tr("Select a background color"));
    dialog.SetColor(d->backgroundColor);
    // Any result other than 1 leaves the colour, the swatch and the Reset All button as they were.
    if (dialog.Exec() != 1)
        return;
    d->backgroundColor = dialog.GetColor();
    d->SetSwatch(d->m_pSelectBackgroundColor, d->backgroundColor);
    emit DataChanged();
}

void KTOutputTransformationDialog::OnSelectShadowColor()
{
    VLColorDialog dialog(this);
    dialog.setWindowTitle(tr("Select a shadow color"));
    dialog.SetColor(d->shadowColor);
    if (dialog.Exec() != 1)
        return;
    d->shadowColor = dialog.GetColor();
    d->SetSwatch(d->m_pSelectShadowColor, d->shadowColor);
    emit DataChanged();
}

// Picks the background file and stores its path; the picture is not opened here. With no readable
// formats, no dialog is shown.
void KTOutputTransformationDialog::OnSelectImage()
{
    const QString filter = VLImageFileManager::GetFilterForRead();
    if (filter.isEmpty())
        return;
    const QString current = d->m_pFileName->text();
    // Starts in the folder of the current image, or in the application's open path when none is
    // set.
    const QString start = current.isEmpty() ? VLApplication::GetPathOpen() : QFileInfo(current).absolutePath();
    const QString file = VLFileDialog::GetOpenFileName(tr("Select an image"), start, filter);
    // An empty result keeps the former path and emits nothing.
    if (file.isEmpty())
        return;
    d->m_pFileName->setText(file);
    emit DataChanged();
}

// Changing the mode toggles two radio buttons, one off and one on. Reacting just to the one
// switched on gives a single DataChanged per change.
void KTOutputTransformationDialog::OnBackgroundType(bool checked)
{
    if (checked)
        emit DataChanged();
}

// Shared by the spin boxes and the blend combo boxes. The number is ignored, because listeners
// fetch the whole state through GetTransformation.
void KTOutputTransformationDialog::OnIntValueChanged(int)
{
    emit DataChanged();
}

void KTOutputTransformationDialog::OnShadowEnabled(bool)
{
    emit DataChanged();
}

void KTOutputTransformationDialog::OnUseTransformation(bool)
{
    emit DataChanged();
}

// Connected to the custom button alone: the two size buttons exclude each other, so its toggled
// signal fires in both directions.
void KTOutputTransformationDialog::OnCustomSizeTypeChanged(bool)
{
    emit DataChanged();
}

void KTOutputTransformationDialog::OnCustomWithChanged(int)
{
    emit DataChanged();
}

void KTOutputTransformationDialog::OnCustomHeightChanged(int)
{
    emit DataChanged();
}

// Does not compare with the opening values. Changing an angle from 10 to 11 and back to 10 leaves
// Reset All enabled.
void KTOutputTransformationDialog::OnDataChanged()
{
    d->m_pResetAll->setEnabled(true);
}

// Keeps the pattern button and the popup in step and closes the popup when the user turns to
// another window. It does not swallow events itself; they go on to the base class. The checks on d
// and the popup come first because the code below uses both.
bool KTOutputTransformationDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (d && d->popup && watched == d->popup) {
        // Unchecking runs OnShowPatternList(false). If the button itself closed the popup, it is
        // already unchecked and nothing more happens.
        if (event->type() == QEvent::Hide && d->m_pSelectPattern->isChecked()) {
            d->m_pSelectPattern->setChecked(false);
        } else if (event->type() == QEvent::WindowDeactivate) {
            // Pressing the button takes the activation from the popup before the click is
            // complete. Hiding the popup at that point would uncheck the button, and the rest of
            // the click would check it again and reopen the list.
            const bool onButton = d->m_pSelectPattern->rect().contains(d->m_pSelectPattern->mapFromGlobal(QCursor::pos()));
            // A click on the checked button unchecks it and so hides the
            // popup itself.
            if (!(onButton && d->m_pSelectPattern->isChecked()))
                d->popup->hide();
        }
    }
    return KTWidget::eventFilter(watched, event);
}
