/*
 * Lays out the option bar of the brush tool and adds flow, anti-aliasing, smoothing and the dual
 * brush state to what the shared base handles. Settings are read from the user values in the
 * constructor and written back in the destructor. A dual brush switches smoothing off, so the
 * user's own smoothing choice is kept apart from the check box and returns when the dual brush
 * goes. Once the panel is linked, its dual brush signals update the state held here.
 */
#include "VLBrushToolbar.h"

#include "VLBrushBarForm.h"

#include <IBrush.h>
#include <VLApplication.h>
#include <VLBrushSettings.h>
#include <VLSmallBrushSettings.h>

#include <QCheckBox>

#include <climits>

namespace {

const char kBrushBarContext[] = "BrushToolBar";

// Each of these keys is read in the constructor and written in the destructor, so both must be
// changed together.
const char kBrushBarIndexKey[] = "CurrentBrush/BrushToolbar";
const char kBrushBarSmoothingKey[] = "SmoothingEnabled";
const char kBrushBarSmoothingValueKey[] = "SmoothingValue";
const char kBrushBarFlowKey[] = "FlowValue";
const char kBrushBarDualEnableKey[] = "DualBrush/Enable";
const char kBrushBarDualIndexKey[] = "DualBrush/Index";

} // namespace

void VLBrushToolbar::BuildForm()
{
    using namespace VLBrushBarForm;
    using VLOptionBarForm::Gap;
    using VLOptionBarForm::Separator;
    QHBoxLayout* row = Begin(this, "BrushToolBar", kBrushBarContext, "Brush toolbar", QSize(976, 42));
    m_pPictureLabelMain = ToolPicture(this, "theme:tool-bar-brush.png");
    m_pSelectSmallBrushSettingsBtn = VLBrushBarForm::PopupButton(this);
    m_pSelectBrushBtn = VLBrushBarForm::DockButton(this, kBrushBarContext, "Brush Parameters Window");
    m_pSizeSpn = SizeField(this, "m_pSizeSpn");
    m_pHardnessSpn = HardnessField(this);
    m_pOpacitySpn = Field(this, "m_pOpacitySpn", -1, 100, 100, "%");
    m_pFlowSpn = Field(this, "m_pFlowSpn", -1, 100, 100, "%");
    m_pBlendCombo = BlendList(this, kBrushBarContext, 170, "Set Painting Mode");
    m_pAntialiasing = new QCheckBox(QCoreApplication::translate(kBrushBarContext, "Anti-aliasing"), this);
    m_pAntialiasing->setObjectName(QStringLiteral("m_pAntialiasing"));
    m_pSmoothingCheckBox = new QCheckBox(QCoreApplication::translate(kBrushBarContext, "Smoothing:"), this);
    m_pSmoothingCheckBox->setObjectName(QStringLiteral("m_pSmoothingCheckBox"));
    // Just a starting state: the constructor overwrites it with the stored value, or with off when
    // nothing is stored.
    m_pSmoothingCheckBox->setChecked(true);
    m_pSmoothingSpn = Field(this, "m_pSmoothingSpn", 0, 100, 50, "%");

    row->addWidget(m_pPictureLabelMain);
    row->addWidget(Separator(this, "frame_3"));
    row->addItem(Gap());
    row->addWidget(m_pSelectSmallBrushSettingsBtn);
    row->addItem(Gap());
    row->addWidget(m_pSelectBrushBtn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelUn", kBrushBarContext, "Size:"));
    row->addWidget(m_pSizeSpn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelHardness", kBrushBarContext, "Hardness:"));
    row->addWidget(m_pHardnessSpn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelPressure", kBrushBarContext, "Opacity:"));
    row->addWidget(m_pOpacitySpn);
    row->addItem(Gap());
    row->addWidget(VLOptionBarForm::Caption(this, "label", kBrushBarContext, "Flow:"));
    row->addWidget(m_pFlowSpn);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_2"));
    row->addItem(Gap());
    row->addWidget(m_pBlendCombo);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_6"));
    row->addItem(Gap());
    row->addWidget(m_pAntialiasing);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_4"));
    row->addItem(Gap());
    row->addWidget(m_pSmoothingCheckBox);
    row->addWidget(m_pSmoothingSpn);
    // The expanding spacer takes the spare width and keeps the fields together on the left.
    row->addItem(new QSpacerItem(13, 13, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

VLBrushToolbar::VLBrushToolbar(QWidget* parent) : VLBrushToolbarWidget(parent, true)
{
    // Has to come first: the calls below pass on or dereference the widgets it creates.
    BuildForm();
    SetBrushButtons(m_pSelectSmallBrushSettingsBtn, m_pSelectBrushBtn, m_pHardnessSpn);
    SetAntialiasingBox(m_pAntialiasing);
    StandardFields fields;
    fields.size = m_pSizeSpn;
    fields.hardness = m_pHardnessSpn;
    fields.opacity = m_pOpacitySpn;
    fields.blendModes = m_pBlendCombo;
    SetStandardFields(fields);
    // Flow is not among the standard fields filled in above, so its signal is linked directly.
    connect(m_pFlowSpn, qOverload<int>(&QSpinBox::valueChanged), this, &VLBrushToolbar::FlowChanged);

    SetCurrentBrushIndex(ReadStoredInt(QLatin1String(kBrushBarIndexKey), 0, 0, INT_MAX));
    m_pSmoothingCheckBox->setChecked(VLApplication::GetUserValue(QLatin1String(kBrushBarSmoothingKey), false).toBool());
    // Holds what the user wants, which differs from what the box shows while a dual brush is on.
    m_smoothingChoice = m_pSmoothingCheckBox->isChecked();
    // Linked to clicked and not to stateChanged, because setChecked does not emit clicked. When
    // SetDualBrushEnabled clears the box, the user's choice is therefore not overwritten.
    connect(m_pSmoothingCheckBox, &QCheckBox::clicked, this,
            [this] { m_smoothingChoice = m_pSmoothingCheckBox->isChecked(); });
    m_pSmoothingSpn->setValue(ReadStoredInt(QLatin1String(kBrushBarSmoothingValueKey), 15, 0, 100));
    m_pSmoothingSpn->setEnabled(m_pSmoothingCheckBox->isChecked());
    // The lower bound is taken from the field itself, so the stored flow and the field share one
    // minimum.
    m_pFlowSpn->setValue(ReadStoredInt(QLatin1String(kBrushBarFlowKey), 100, m_pFlowSpn->minimum(), 100));
    m_dualBrushOn = VLApplication::GetUserValue(QLatin1String(kBrushBarDualEnableKey), false).toBool();
    m_dualBrushIndex = ReadStoredInt(QLatin1String(kBrushBarDualIndexKey), 0, 0, INT_MAX);
    // Runs after the smoothing values are restored, since it saves the box's state as the choice
    // when a dual brush is on.
    SetDualBrushEnabled(m_dualBrushOn);
    // Here stateChanged is the right signal: the number field has to follow the box when code
    // changes it as well as when the user does.
    connect(m_pSmoothingCheckBox, &QCheckBox::stateChanged, this,
            [this] { m_pSmoothingSpn->setEnabled(m_pSmoothingCheckBox->isChecked()); });
}

VLBrushToolbar::~VLBrushToolbar()
{
    VLApplication::SetUserValue(QLatin1String(kBrushBarIndexKey), GetCurrentBrushIndex());
    // The choice is stored and not the box, which reads as off under a dual brush. Otherwise
    // closing with a dual brush on would lose the user's smoothing.
    VLApplication::SetUserValue(QLatin1String(kBrushBarSmoothingKey), m_smoothingChoice);
    VLApplication::SetUserValue(QLatin1String(kBrushBarSmoothingValueKey), m_pSmoothingSpn->value());
    VLApplication::SetUserValue(QLatin1String(kBrushBarFlowKey), m_pFlowSpn->value());
    VLApplication::SetUserValue(QLatin1String(kBrushBarDualEnableKey), m_dualBrushOn);
    VLApplication::SetUserValue(QLatin1String(kBrushBarDualIndexKey), m_dualBrushIndex);
}

int VLBrushToolbar::GetFlow() const
{
    return m_pFlowSpn->value();
}

bool VLBrushToolbar::GetAntialiasing() const
{
    return m_pAntialiasing->isChecked();
}

void VLBrushToolbar::SetAntialiasing(bool on)
{
    m_pAntialiasing->setChecked(on);
}

bool VLBrushToolbar::IsSmoothingEnabled() const
{
    // Gives false while a dual brush is on, whatever the user chose before.
    return m_pSmoothingCheckBox->isChecked();
}

int VLBrushToolbar::GetSmoothingValue() const
{
    return m_pSmoothingSpn->value();
}

// Saves the smoothing choice and locks the controls when switched on, and restores both when
// switched off. Repeated calls with the same value are harmless to the choice.
void VLBrushToolbar::SetDualBrushEnabled(bool on)
{
    m_dualBrushOn = on;
    if (on) {
        // The box is read just while it is enabled. With smoothing chosen, the first call saves
        // true and clears the box; a second call finds it disabled and keeps true instead of
        // reading the cleared box. Switching off then checks it again.
        m_smoothingChoice = m_pSmoothingCheckBox->isEnabled() ? m_pSmoothingCheckBox->isChecked() : m_smoothingChoice;
        m_pSmoothingCheckBox->setChecked(false);
        m_pSmoothingCheckBox->setEnabled(false);
        m_pSmoothingSpn->setEnabled(false);
    } else {
        m_pSmoothingCheckBox->setEnabled(true);
        m_pSmoothingCheckBox->setChecked(m_smoothingChoice);
        // Set explicitly, because stateChanged is not emitted when the box already has the
        // restored state.
        m_pSmoothingSpn->setEnabled(m_smoothingChoice);
    }
}

void VLBrushToolbar::SetDualBrushPatternIndex(int index)
{
    // Just remembered, until the panel is loaded with it or the destructor stores it.
    m_dualBrushIndex = index;
}

void VLBrushToolbar::EnableDynamicProperties()
{
    // The panel's dual brush page takes the bar's state once the pages are
    // on, so the brush tool finds the dual brush as it left it.
    PanelSetup setup{{false, true, true, true, true, true, true, true}, Shown, Shown, Shown, "Opacity:"};
    // Captures the bar and not the two values, so the panel is given the state as it is when the
    // function runs.
    setup.afterPages = [this](VLBrushSettings* panel) { panel->LoadDualBrushSettings(m_dualBrushOn, m_dualBrushIndex); };
    SetUpPanel(setup);
    // Comes after the panel setup, as the links below need a panel to attach to.
    ConnectSignals();
}

void VLBrushToolbar::ConnectSignals()
{
    VLBrushToolbarWidget::ConnectSignals();
    ConnectBarLinks();
    VLBrushSettings* panel = GetBrushes();
    // Without a panel the links of the base and the bar stand, and those to the panel are left
    // out.
    if (!panel)
        return;
    AddLink(connect(panel, &VLBrushSettings::DefaultSettingsChanged, GetSmallBrushSettings(),
                    &VLSmallBrushSettings::RepaintCurrentBrush));
    // Changes made in the panel use the same setter as the constructor, so smoothing is locked and
    // restored in the same way.
    AddLink(connect(panel, &VLBrushSettings::DualBrushEnableChanged, this, &VLBrushToolbar::SetDualBrushEnabled));
    AddLink(connect(panel, &VLBrushSettings::DualBrushPatternChanged, this, &VLBrushToolbar::SetDualBrushPatternIndex));
}

void VLBrushToolbar::UpdateAntialiasing(IBrush* brush)
{
    ShowAntialiasing(brush);
}

void VLBrushToolbar::UpdateAntialiasing()
{
    ShowCurrentAntialiasing();
}
