/*
 * Builds the option bar for selection tools with four combine modes, corner radius, feather and
 * autoscroll. The mode logic is delegated to m_modes: the button slots report each toggle to it,
 * SetState() and SetModifiers() forward to it, and it answers through a callback that emits
 * StateChanged. The other values have no copy in this class; they live in their widgets, whose
 * change signals are passed straight on. The refine button is handed an action through
 * OnRefineRegistered.
 */
#include "VLSelectionToolbar.h"

#include "VLCombineModeButtons.h"
#include "VLOptionBarForm.h"
#include "VLSpinBoxWithSlider.h"

#include <QAction>
#include <QCheckBox>

namespace {

const char kSelectionContext[] = "SelectionToolbar";

} // namespace

void VLSelectionToolbar::BuildForm()
{
    using namespace VLOptionBarForm;
    QGridLayout* grid = BeginBar(this, "SelectionToolbar", kSelectionContext, "Selection toolbar", QSize(867, 40));
    Row row(grid);
    m_pPicture = Picture(this, QStringLiteral("theme:rect_sel.png"));
    m_pReplace = IconButton(this, "m_pReplace", "theme:add_sel.png", kSelectionContext, "Replace");
    m_pUnite = IconButton(this, "m_pUnite", "theme:unite_sel.png", kSelectionContext, "Unite");
    m_pSubtract = IconButton(this, "m_pSubtract", "theme:subtract_sel.png", kSelectionContext, "Subtract");
    m_pIntersect = IconButton(this, "m_pIntersect", "theme:intersect_sel.png", kSelectionContext, "Intersect");
    // Being checkable and auto-exclusive under the same parent, the four buttons act as a radio
    // group, and checking one unchecks the previous one.
    for (QToolButton* button : {m_pReplace, m_pUnite, m_pSubtract, m_pIntersect}) {
        button->setText(QStringLiteral("..."));
        button->setCheckable(true);
        button->setAutoExclusive(true);
    }
    // Replace is checked before m_modes is initialised with the buttons, so no slot of this class
    // runs for it.
    m_pReplace->setChecked(true);
    row << m_pPicture << Separator(this, "frame_4") << Gap() << m_pReplace << Gap() << m_pUnite << Gap() << m_pSubtract
        << Gap() << m_pIntersect << Gap() << Separator(this, "frame_5");

    m_pFeatherLabel_2 = Caption(this, "m_pFeatherLabel_2", kSelectionContext, "Radius:");
    m_pRadius = new VLSpinBoxWithSlider(this);
    m_pRadius->setObjectName(QStringLiteral("m_pRadius"));
    // The spin box clamps to this limit, so SetRadius(150) leaves a radius of 99; the feather
    // limit of 1000 below works the same way.
    m_pRadius->setMaximum(99);
    m_pRadius->setSuffix(QCoreApplication::translate(kSelectionContext, " px"));
    m_pRadius->setToolTip(QCoreApplication::translate(kSelectionContext, "Corner radius"));
    m_pFeatherLabel = Caption(this, "m_pFeatherLabel", kSelectionContext, "Feather:");
    m_pFeather = new VLSpinBoxWithSlider(this);
    m_pFeather->setObjectName(QStringLiteral("m_pFeather"));
    m_pFeather->setMaximum(1000);
    m_pFeather->setSuffix(QCoreApplication::translate(kSelectionContext, " px"));
    m_pAutoscroll = new QCheckBox(QCoreApplication::translate(kSelectionContext, "Autoscroll"), this);
    m_pAutoscroll->setObjectName(QStringLiteral("m_pAutoscroll"));
    m_pAutoscroll->setToolTip(QCoreApplication::translate(kSelectionContext, "Autoscroll during selection"));
    // Kept in a member, unlike the other separators, because HideFeather() has to hide it along
    // with the feather field.
    m_pFeatherSplitter = Separator(this, "m_pFeatherSplitter");
    row << m_pFeatherLabel_2 << m_pRadius << Gap() << m_pFeatherLabel << m_pFeather << Gap() << m_pAutoscroll << Gap()
        << m_pFeatherSplitter;
    row.Skip(2);

    m_pRefineSelection = new QToolButton(this);
    m_pRefineSelection->setObjectName(QStringLiteral("m_pRefineSelection"));
    m_pRefineSelection->setEnabled(false);
    m_pRefineSelection->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Equal minimum and maximum heights pin the button at 24 pixels, while its width still follows
    // the translated text.
    m_pRefineSelection->setMinimumSize(0, 24);
    m_pRefineSelection->setMaximumSize(QWIDGETSIZE_MAX, 24);
    m_pRefineSelection->setText(QCoreApplication::translate(kSelectionContext, "Refine selection"));
    row << Gap() << m_pRefineSelection << ExpandingGap();
}

VLSelectionToolbar::VLSelectionToolbar(QWidget* parent) : QWidget(parent), m_modes(new VLCombineModeButtons)
{
    // Must come first: the button array below copies the pointers that BuildForm() fills in.
    BuildForm();
    // Buttons and handlers are paired by position, so both arrays must keep the order replace,
    // unite, subtract, intersect. Swapping entries in just one of them would make a button report
    // another button's mode.
    QToolButton* const buttons[4] = {m_pReplace, m_pUnite, m_pSubtract, m_pIntersect};
    static void (VLSelectionToolbar::*const handlers[4])(bool) = {&VLSelectionToolbar::OnReplace, &VLSelectionToolbar::OnUnite,
                                                              &VLSelectionToolbar::OnSubract, &VLSelectionToolbar::OnIntersect};
    m_modes->Init(buttons, VLCombineModeButtons::Linker(this, buttons, handlers),
                  [this](int state) { emit StateChanged(state); });
    // Connected after the form has its starting values, so construction sends no change signals.
    // Later calls to the setters do send them whenever the value really changes.
    connect(m_pFeather, qOverload<int>(&QSpinBox::valueChanged), this, &VLSelectionToolbar::FeatherChanged);
    connect(m_pRadius, qOverload<int>(&QSpinBox::valueChanged), this, &VLSelectionToolbar::RadiusChanged);
    connect(m_pAutoscroll, &QCheckBox::toggled, this, &VLSelectionToolbar::AutoscrollChanged);
    VLCombineModeButtons::FollowRefineAction(this, &VLSelectionToolbar::OnRefineRegistered);
}

VLSelectionToolbar::~VLSelectionToolbar() = default;

VLSelectionToolbar::State VLSelectionToolbar::GetState() const
{
    return State(m_modes->Effective());
}

// Asks m_modes for the chosen mode, where GetState() asks for the effective one; callers have to
// pick the one they mean.
VLSelectionToolbar::State VLSelectionToolbar::GetClearState() const
{
    return State(m_modes->Chosen());
}

int VLSelectionToolbar::GetFeather() const
{
    return m_pFeather->value();
}

int VLSelectionToolbar::GetRadius() const
{
    return m_pRadius->value();
}

bool VLSelectionToolbar::IsAutoscroll() const
{
    return m_pAutoscroll->isChecked();
}

void VLSelectionToolbar::SetIcon(const QString& name)
{
    m_pPicture->setPixmap(QPixmap(VLStringHelper::DPIAdjustImageName(name)));
}

void VLSelectionToolbar::SetModifiers(QFlags<KeyModifier> modifiers)
{
    m_modes->SetModifiers(int(modifiers));
}

// Only visibility changes: the feather value is kept, and GetFeather() still returns it while the
// field is hidden. Radius and autoscroll stay as they are.
void VLSelectionToolbar::HideFeather(bool hide)
{
    m_pFeather->setVisible(!hide);
    m_pFeatherLabel->setVisible(!hide);
    m_pFeatherSplitter->setVisible(!hide);
}

void VLSelectionToolbar::SetFeather(int value)
{
    m_pFeather->setValue(value);
}

void VLSelectionToolbar::SetRadius(int value)
{
    m_pRadius->setValue(value);
}

void VLSelectionToolbar::SetState(int state)
{
    m_modes->SetState(state);
}

void VLSelectionToolbar::SetAutoscroll(bool on)
{
    m_pAutoscroll->setChecked(on);
}

// Like the three slots after it, this runs for unchecking too. One click therefore reports two
// toggles to m_modes, one for the button released and one for the button pressed, told apart by
// the flag.
void VLSelectionToolbar::OnReplace(bool on)
{
    m_modes->Toggled(Replace, on);
}

void VLSelectionToolbar::OnUnite(bool on)
{
    m_modes->Toggled(Unite, on);
}

void VLSelectionToolbar::OnSubract(bool on)
{
    m_modes->Toggled(Subtract, on);
}

void VLSelectionToolbar::OnIntersect(bool on)
{
    m_modes->Toggled(Intersect, on);
}

// Uses m_pRefineSelection, so the constructor registers this handler only after BuildForm() has
// created the button.
void VLSelectionToolbar::OnRefineRegistered(QAction* pAction)
{
    VLCombineModeButtons::SetRefineAction(m_pRefineSelection, pAction,
                                          QCoreApplication::translate(kSelectionContext, "Refine selection"));
}
