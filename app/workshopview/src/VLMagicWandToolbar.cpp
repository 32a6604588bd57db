/*
 * Builds the option bar of the magic wand: four combine modes, a tolerance, three switches and a
 * refine button. The mode buttons report to VLCombineModeButtons, which keeps the mode and calls
 * back so that StateChanged can be emitted. The other values are kept by their widgets, which the
 * getters and setters address directly. The constructor builds the form before it connects
 * anything, so the initial values raise no signals of this class.
 */
#include "VLMagicWandToolbar.h"

#include "VLCombineModeButtons.h"
#include "VLOptionBarForm.h"
#include "VLSpinBoxWithSlider.h"

#include <QAction>
#include <QCheckBox>

namespace {

const char kMagicWandContext[] = "MagicWandToolbar";

// Makes a switch that starts checked and does not take the keyboard focus. Callers that need
// another focus behaviour change it afterwards, as BuildForm does for the soft edges box.
QCheckBox* WandSwitch(QWidget* parent, const char* name, const char* text)
{
    auto* box = new QCheckBox(QCoreApplication::translate(kMagicWandContext, text), parent);
    box->setObjectName(QLatin1String(name));
    box->setFocusPolicy(Qt::NoFocus);
    box->setChecked(true);
    return box;
}

} // namespace

void VLMagicWandToolbar::BuildForm()
{
    using namespace VLOptionBarForm;
    QGridLayout* grid = BeginBar(this, "MagicWandToolbar", kMagicWandContext, "Magic wand toolbar", QSize(731, 40));
    Row row(grid);
    m_pPicture = Picture(this, QStringLiteral("theme:tool-bar-wand.png"));
    m_pReplace = IconButton(this, "m_pReplace", "theme:add_sel.png", kMagicWandContext, "Replace", QIcon::On);
    m_pUnite = IconButton(this, "m_pUnite", "theme:unite_sel.png", kMagicWandContext, "Unite", QIcon::On);
    m_pSubtract = IconButton(this, "m_pSubtract", "theme:subtract_sel.png", kMagicWandContext, "Subtract", QIcon::On);
    m_pIntersect =
        IconButton(this, "m_pIntersect", "theme:intersect_sel.png", kMagicWandContext, "Intersect", QIcon::On);
    // Auto-exclusive buttons of one parent act as a group: checking one unchecks the others, and a
    // click on the checked one leaves it checked. The check boxes share the parent but are not
    // auto-exclusive, so they stay out of the group.
    for (QToolButton* button : {m_pReplace, m_pUnite, m_pSubtract, m_pIntersect}) {
        button->setText(QStringLiteral("..."));
        button->setCheckable(true);
        button->setAutoExclusive(true);
    }
    // Gives the group its starting choice. The handlers are linked later, in the constructor, so
    // OnReplace does not hear of this.
    m_pReplace->setChecked(true);
    row << m_pPicture << Separator(this, "frame_4") << Gap() << m_pReplace << Gap() << m_pUnite << Gap() << m_pSubtract
        << Gap() << m_pIntersect << Gap() << Separator(this, "frame_5");

    m_pToleranceLabel = Caption(this, "m_pToleranceLabel", kMagicWandContext, "Tolerance: ");
    m_pToleranceLabel->setLayoutDirection(Qt::LeftToRight);
    m_pToleranceLabel->setStyleSheet(QStringLiteral("padding:0px;"));
    m_pToleranceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pTolerance = new VLSpinBoxWithSlider(this);
    m_pTolerance->setObjectName(QStringLiteral("m_pTolerance"));
    // The spin box clamps to this limit, so SetTolerance(300) leaves 255.
    m_pTolerance->setMaximum(255);
    m_pAllLayers = WandSwitch(this, "m_pAllLayers", "Sample all layers");
    m_pContiguous = WandSwitch(this, "m_pContiguous", "Contiguous");
    m_pSoftEdgesCB = WandSwitch(this, "m_pSoftEdgesCB", "");
    m_pSoftEdgesCB->setText(QString());
    // Undoes the NoFocus set by WandSwitch, so this box can be reached with the keyboard, unlike
    // the other two switches.
    m_pSoftEdgesCB->setFocusPolicy(Qt::StrongFocus);
    m_pSoftEdges = Caption(this, "m_pSoftEdges", kMagicWandContext, "Soft edges");
    row << m_pToleranceLabel << m_pTolerance << Gap() << m_pAllLayers << Gap() << m_pContiguous << Gap()
        << m_pSoftEdgesCB << m_pSoftEdges << Gap() << Separator(this, "m_pFeatherSplitter") << Gap();

    m_pRefineSelection = new QToolButton(this);
    m_pRefineSelection->setObjectName(QStringLiteral("m_pRefineSelection"));
    // Starts disabled; OnRefineRegistered later passes the button and the registered action to
    // SetRefineAction.
    m_pRefineSelection->setEnabled(false);
    m_pRefineSelection->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pRefineSelection->setMinimumSize(0, 24);
    // Height is fixed at 24 by equal minimum and maximum, while the width has no upper limit of
    // its own.
    m_pRefineSelection->setMaximumSize(QWIDGETSIZE_MAX, 24);
    m_pRefineSelection->setText(QCoreApplication::translate(kMagicWandContext, "Refine selection"));
    row << m_pRefineSelection << ExpandingGap();
}

VLMagicWandToolbar::VLMagicWandToolbar(QWidget* parent) : QWidget(parent), m_modes(new VLCombineModeButtons)
{
    BuildForm();
    // The buttons and the handlers below form parallel arrays: entry 2 is the subtract button in
    // one and OnSubract in the other. Reordering one without the other would report the wrong
    // mode.
    QToolButton* const buttons[4] = {m_pReplace, m_pUnite, m_pSubtract, m_pIntersect};
    static void (VLMagicWandToolbar::*const handlers[4])(bool) = {&VLMagicWandToolbar::OnReplace, &VLMagicWandToolbar::OnUnite,
                                                              &VLMagicWandToolbar::OnSubract, &VLMagicWandToolbar::OnIntersect};
    m_modes->Init(buttons, VLCombineModeButtons::Linker(this, buttons, handlers),
                  [this](int state) { emit StateChanged(state); });
    connect(m_pTolerance, qOverload<int>(&QSpinBox::valueChanged), this, &VLMagicWandToolbar::ToleranceChanged);
    connect(m_pAllLayers, &QCheckBox::toggled, this, &VLMagicWandToolbar::AllLayersChanged);
    connect(m_pContiguous, &QCheckBox::toggled, this, &VLMagicWandToolbar::ContiguousChanged);
    // Must follow BuildForm, since OnRefineRegistered works on m_pRefineSelection.
    VLCombineModeButtons::FollowRefineAction(this, &VLMagicWandToolbar::OnRefineRegistered);
}

VLMagicWandToolbar::~VLMagicWandToolbar() = default;

// Reads Effective() from the mode object, whereas GetClearState reads Chosen(). Callers have to
// pick the one they mean, as the two are separate queries.
VLMagicWandToolbar::State VLMagicWandToolbar::GetState() const
{
    return State(m_modes->Effective());
}

VLMagicWandToolbar::State VLMagicWandToolbar::GetClearState() const
{
    return State(m_modes->Chosen());
}

int VLMagicWandToolbar::GetTolerance() const
{
    return m_pTolerance->value();
}

bool VLMagicWandToolbar::IsSampleAllLayers() const
{
    return m_pAllLayers->isChecked();
}

bool VLMagicWandToolbar::IsContiguous() const
{
    return m_pContiguous->isChecked();
}

bool VLMagicWandToolbar::GetSoftEdges() const
{
    return m_pSoftEdgesCB->isChecked();
}

// No signal of this class is connected to this box in the constructor, so setting it raises
// neither AllLayersChanged nor ContiguousChanged nor StateChanged.
void VLMagicWandToolbar::SetSoftEdges(bool on)
{
    m_pSoftEdgesCB->setChecked(on);
}

void VLMagicWandToolbar::SetIcon(const QString& name)
{
    m_pPicture->setPixmap(QPixmap(VLStringHelper::DPIAdjustImageName(name)));
}

void VLMagicWandToolbar::SetModifiers(QFlags<KeyModifier> modifiers)
{
    m_modes->SetModifiers(int(modifiers));
}

// The number is passed on without a range check here.
void VLMagicWandToolbar::SetState(int state)
{
    m_modes->SetState(state);
}

// A call from code behaves like an edit by the user: ToleranceChanged follows if the held value
// really changes, and nothing follows if it stays the same. The same goes for the two setters
// below and their switches.
void VLMagicWandToolbar::SetTolerance(int value)
{
    m_pTolerance->setValue(value);
}

void VLMagicWandToolbar::SetSampleAllLayers(bool on)
{
    m_pAllLayers->setChecked(on);
}

void VLMagicWandToolbar::SetContiguous(bool on)
{
    m_pContiguous->setChecked(on);
}

// The four handlers differ only in the mode they add to the button's new state. That mode must
// belong to the button with which the handler is paired in the constructor.
void VLMagicWandToolbar::OnReplace(bool on)
{
    m_modes->Toggled(Replace, on);
}

void VLMagicWandToolbar::OnUnite(bool on)
{
    m_modes->Toggled(Unite, on);
}

void VLMagicWandToolbar::OnSubract(bool on)
{
    m_modes->Toggled(Subtract, on);
}

void VLMagicWandToolbar::OnIntersect(bool on)
{
    m_modes->Toggled(Intersect, on);
}

// Passes the same caption that BuildForm gave the button, translated anew at the time of the call.
void VLMagicWandToolbar::OnRefineRegistered(QAction* pAction)
{
    VLCombineModeButtons::SetRefineAction(m_pRefineSelection, pAction,
                                          QCoreApplication::translate(kMagicWandContext, "Refine selection"));
}
