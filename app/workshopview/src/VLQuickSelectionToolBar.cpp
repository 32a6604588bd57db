/*
 * Builds the option bar for a selection brush with add and subtract modes, and keeps two facts
 * apart: the mode picked with the buttons (m_state) and the keyboard modifiers now held
 * (m_modifiers). Effective() merges the two, and GetState() and the StateChanged signal are based
 * on that merged value. Button clicks arrive through OnAdd and OnSubtract, while modifier changes
 * arrive through SetModifiers, which moves the check marks without touching the picked mode. The
 * brush index is read from the user settings on construction and written back on destruction.
 * While the signals are connected, three controls of the brush settings panel are hidden.
 */
#include "VLQuickSelectionToolBar.h"

#include "VLBrushBarForm.h"
#include "VLCombineModeButtons.h"

#include <VLApplication.h>
#include <VLBrushSettings.h>
#include <VLDiagnostics.h>
#include <VLSmallBrushSettings.h>

#include <QAction>
#include <QCheckBox>

#include <climits>

namespace {

const char kQuickSelectionContext[] = "QuickSelectionToolBar";
// The constructor reads the brush index under this key and the destructor writes it there, so both
// have to keep using the same string.
const char kQuickSelectionIndexKey[] = "CurrentBrush/QuickSelectionToolBar";

// Auto-exclusive buttons under one parent behave like a radio group, so checking one unchecks the
// other. That makes a single click fire toggled on both buttons, which is why OnAdd and OnSubtract
// ignore the unchecked half.
QToolButton* QuickSelectionModeButton(QWidget* bar, const char* name, const char* icon, const char* toolTip)
{
    QToolButton* button = VLOptionBarForm::IconButton(bar, name, icon, kQuickSelectionContext, toolTip);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    return button;
}

} // namespace

void VLQuickSelectionToolBar::BuildForm()
{
    using namespace VLBrushBarForm;
    using VLOptionBarForm::Gap;
    using VLOptionBarForm::Separator;
    QHBoxLayout* row =
        Begin(this, "QuickSelectionToolBar", kQuickSelectionContext, "Quick selection toolbar", QSize(669, 42));
    // A spacing of -1 makes Qt take the spacing from the parent layout or the style rather than
    // from a fixed number.
    row->setSpacing(-1);
    m_pPictureLabelMain = ToolPicture(this, "theme:quick_selection.png");
    m_pSelectSmallBrushSettingsBtn = VLBrushBarForm::PopupButton(this);
    m_pSelectBrushBtn = VLBrushBarForm::DockButton(this, kQuickSelectionContext, "");
    m_pSelectBrushBtn->setToolTip(QString());
    m_pSelectBrushBtn->setText(QStringLiteral("..."));
    m_pAdd = QuickSelectionModeButton(this, "m_pAdd", "theme:quick_selection_add.png", "Add to Selection");
    // This runs before LinkModeButtons(true), so OnAdd is not called for it; the constructor reads
    // the check mark afterwards to set m_state.
    m_pAdd->setChecked(true);
    m_pSubtract =
        QuickSelectionModeButton(this, "m_pSubtract", "theme:quick_selection_subtract.png", "Subtract from Selection");
    m_pSizeSpn = SizeField(this, "m_pSizeSpn");
    m_pSizeSpn->setValue(10);
    m_pToleranceSpn = new VLSpinBoxWithSlider(this);
    m_pToleranceSpn->setObjectName(QStringLiteral("m_pToleranceSpn"));
    m_pToleranceSpn->setMinimum(0);
    m_pToleranceSpn->setValue(15);
    m_pSoftEdgesCB = new QCheckBox(this);
    m_pSoftEdgesCB->setObjectName(QStringLiteral("m_pSoftEdgesCB"));
    m_pSoftEdgesCB->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pSoftEdgesCB->setChecked(true);
    m_pRefineSelection = new QToolButton(this);
    m_pRefineSelection->setObjectName(QStringLiteral("m_pRefineSelection"));
    m_pRefineSelection->setMinimumWidth(0);
    m_pRefineSelection->setFixedHeight(24);
    m_pRefineSelection->setText(QCoreApplication::translate(kQuickSelectionContext, "Refine selection"));
    m_pRefineSelection->setEnabled(false);

    row->addWidget(m_pPictureLabelMain);
    row->addWidget(Separator(this, "frame"));
    row->addItem(Gap());
    row->addWidget(m_pSelectSmallBrushSettingsBtn);
    row->addItem(Gap());
    row->addWidget(m_pSelectBrushBtn);
    row->addItem(Gap());
    row->addWidget(m_pAdd);
    row->addItem(Gap());
    row->addWidget(m_pSubtract);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pSize", kQuickSelectionContext, "Size:"));
    row->addWidget(m_pSizeSpn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pTolerance", kQuickSelectionContext, "Tolerance:"));
    row->addWidget(m_pToleranceSpn);
    row->addItem(Gap());
    row->addWidget(m_pSoftEdgesCB);
    row->addWidget(VLOptionBarForm::Caption(this, "m_pSoftEdges", kQuickSelectionContext, "Soft Edges"));
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_2"));
    row->addItem(Gap());
    row->addWidget(m_pRefineSelection);
    // The expanding spacer takes up the spare width, which keeps the controls packed to the left
    // when the bar is wider than they need.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

VLQuickSelectionToolBar::VLQuickSelectionToolBar(QWidget* parent) : VLBrushToolbarWidget(parent, false)
{
    // The form has to exist first, since the rest of the constructor reads, connects or passes on
    // the widgets it creates.
    BuildForm();
    m_state = m_pAdd->isChecked() ? AddMode : SubtractMode;
    LinkModeButtons(true);
    GetSmallBrushSettings()->HideHardness();
    GetSmallBrushSettings()->HideSpacing();
    SetBrushButtons(m_pSelectSmallBrushSettingsBtn, m_pSelectBrushBtn, nullptr, DockButtonHidden);
    StandardFields fields;
    fields.size = m_pSizeSpn;
    fields.keepsSpacing = false;
    SetStandardFields(fields);
    // Connected after BuildForm() has set the starting value of 15, so construction does not emit
    // ToleranceChanged.
    connect(m_pToleranceSpn, qOverload<int>(&QSpinBox::valueChanged), this, &VLQuickSelectionToolBar::ToleranceChanged);
    VLCombineModeButtons::FollowRefineAction(this, &VLQuickSelectionToolBar::OnRefineRegistered);
    SetCurrentBrushIndex(ReadStoredInt(QLatin1String(kQuickSelectionIndexKey), 0, 0, INT_MAX));
}

VLQuickSelectionToolBar::~VLQuickSelectionToolBar()
{
    // The base class part is still alive while this body runs, so its brush index can still be
    // read.
    VLApplication::SetUserValue(QLatin1String(kQuickSelectionIndexKey), GetCurrentBrushIndex());
}

// Alt forces SubtractMode whatever button was picked. The test is for equality, so Alt together
// with another modifier leaves the picked mode in force.
VLQuickSelectionToolBar::State VLQuickSelectionToolBar::Effective() const
{
    return m_modifiers == AltKey ? SubtractMode : m_state;
}

VLQuickSelectionToolBar::State VLQuickSelectionToolBar::GetState() const
{
    return Effective();
}

void VLQuickSelectionToolBar::SetState(int state)
{
    // The comparison is with the picked mode, not with the effective one that Alt may be
    // overriding.
    if (state == m_state)
        return;
    const State before = Effective();
    if (state == AddMode) {
        m_pAdd->setChecked(true);
        m_pSubtract->setChecked(false);
        m_state = AddMode;
    } else if (state == SubtractMode) {
        m_pAdd->setChecked(false);
        m_pSubtract->setChecked(true);
        m_state = SubtractMode;
    } else {
        // A value outside the two modes is logged and dropped before any button or m_state has
        // changed.
        VL_LOG(QStringLiteral("Quick selection state %1 is neither 0 nor 1: the state is kept.").arg(state));
        return;
    }
    if (before != state)
        emit StateChanged(Effective());
}

// Shows the effective mode on the buttons while a modifier is held and leaves m_state alone. With
// AddMode picked, pressing Alt checks the subtract button and emits StateChanged(SubtractMode);
// releasing it goes back to AddMode and emits again. With SubtractMode picked, Alt changes nothing
// and no signal is sent.
void VLQuickSelectionToolBar::SetModifiers(KeyModifiers modifiers)
{
    if (modifiers == m_modifiers)
        return;
    const State before = Effective();
    m_modifiers = modifiers;
    // With the handlers still linked, the setChecked calls below would run OnAdd or OnSubtract and
    // overwrite the picked mode with the temporary one.
    LinkModeButtons(false);
    const State now = Effective();
    (now == SubtractMode ? m_pSubtract : m_pAdd)->setChecked(true);
    (now == SubtractMode ? m_pAdd : m_pSubtract)->setChecked(false);
    LinkModeButtons(true);
    if (now != before)
        emit StateChanged(now);
}

// Calls have to alternate between linking and unlinking: a second connect in a row would make each
// toggle run its handler twice.
void VLQuickSelectionToolBar::LinkModeButtons(bool link)
{
    if (link) {
        connect(m_pAdd, &QToolButton::toggled, this, &VLQuickSelectionToolBar::OnAdd);
        connect(m_pSubtract, &QToolButton::toggled, this, &VLQuickSelectionToolBar::OnSubtract);
    } else {
        disconnect(m_pAdd, &QToolButton::toggled, this, &VLQuickSelectionToolBar::OnAdd);
        disconnect(m_pSubtract, &QToolButton::toggled, this, &VLQuickSelectionToolBar::OnSubtract);
    }
}

void VLQuickSelectionToolBar::OnAdd(bool checked)
{
    if (!checked)
        return;
    const State stored = m_state;
    m_state = AddMode;
    // A click made while Alt is held is stored for later but not announced, because the effective
    // mode stays SubtractMode.
    if (m_modifiers != AltKey && stored != AddMode)
        emit StateChanged(AddMode);
}

void VLQuickSelectionToolBar::OnSubtract(bool checked)
{
    if (!checked)
        return;
    const State stored = m_state;
    m_state = SubtractMode;
    if (m_modifiers != AltKey && stored != SubtractMode)
        emit StateChanged(SubtractMode);
}

void VLQuickSelectionToolBar::OnRefineRegistered(QAction* pAction)
{
    VLCombineModeButtons::SetRefineAction(m_pRefineSelection, pAction,
                                          QCoreApplication::translate(kQuickSelectionContext, "Refine selection"));
}

int VLQuickSelectionToolBar::GetSize() const
{
    return m_pSizeSpn->value();
}

int VLQuickSelectionToolBar::GetTolerance() const
{
    return m_pToleranceSpn->value();
}

void VLQuickSelectionToolBar::SetTolerance(int tolerance)
{
    // The spin box would clamp by itself; doing it here as well lets the correction be logged.
    // With the minimum of 0, a tolerance of -5 is logged and becomes 0.
    const int held = qBound(m_pToleranceSpn->minimum(), tolerance, m_pToleranceSpn->maximum());
    if (held != tolerance)
        VL_LOG(QStringLiteral("Quick selection tolerance %1 lies outside %2 to %3: %4 is used.")
                   .arg(tolerance)
                   .arg(m_pToleranceSpn->minimum())
                   .arg(m_pToleranceSpn->maximum())
                   .arg(held));
    m_pToleranceSpn->setValue(held);
}

bool VLQuickSelectionToolBar::GetSoftEdges() const
{
    return m_pSoftEdgesCB->isChecked();
}

void VLQuickSelectionToolBar::SetSoftEdges(bool on)
{
    m_pSoftEdgesCB->setChecked(on);
}

void VLQuickSelectionToolBar::EnableDynamicProperties()
{
    // The panel is set up before ConnectSignals() links the bar and hides the panel controls.
    SetUpPanel({{}, Unchanged, Unchanged, Unchanged, nullptr});
    ConnectSignals();
}

void VLQuickSelectionToolBar::ConnectSignals()
{
    VLBrushToolbarWidget::ConnectSignals();
    ConnectBarLinks();
    ShowPanelControls(false);
}

void VLQuickSelectionToolBar::DisconnectSignals()
{
    // Undoes the hiding done by ConnectSignals(), so the opacity, hardness and spacing controls
    // are visible again once this bar lets go of the panel.
    VLBrushToolbarWidget::DisconnectSignals();
    ShowPanelControls(true);
}

void VLQuickSelectionToolBar::ShowPanelControls(bool visible)
{
    // There may be no panel, in which case there is nothing to show or hide.
    if (VLBrushSettings* panel = GetBrushes()) {
        panel->SetOpacityVisibility(visible);
        panel->SetHardnessVisibility(visible);
        panel->SetSpacingVisibility(visible);
    }
}
