/*
 * Builds the options bar for spot healing and plugs its widgets into the shared brush toolbar
 * base. The constructor creates the form first, then hands the buttons and the size and hardness
 * fields to the base, and last restores the brush index that the destructor saved. The bar's
 * signals are not connected during construction: that waits for EnableDynamicProperties.
 */
#include "VLSpotHealingToolbar.h"

#include "VLBrushBarForm.h"

#include <VLApplication.h>
#include <VLSmallBrushSettings.h>

#include <climits>

namespace {

const char kSpotHealingBarContext[] = "SpotHealingToolBar";
const char kSpotHealingIndexKey[] = "CurrentBrush/SpotHealingToolbar";

} // namespace

// The member widgets are created here, so this has to run before their pointers are handed to the
// base class. Their place on the bar follows the order of the row calls, not of creation.
void VLSpotHealingToolbar::BuildForm()
{
    using namespace VLBrushBarForm;
    using VLOptionBarForm::Gap;
    using VLOptionBarForm::Separator;
    QHBoxLayout* row =
        Begin(this, "SpotHealingToolBar", kSpotHealingBarContext, "Spot healing toolbar", QSize(318, 42));
    m_pPictureLabelMain = ToolPicture(this, "theme:healing-brush_white.png");
    m_pSelectSmallBrushSettingsBtn = VLBrushBarForm::PopupButton(this);
    m_pSelectSmallBrushSettingsBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pSelectBrushBtn = VLBrushBarForm::DockButton(this, kSpotHealingBarContext,
                                                   "Click to open the Healing Brush Parameters Window");
    m_pSizeSpn = SizeField(this, "m_pSizeSpn");
    m_pHardnessSpn = HardnessField(this);

    row->addWidget(m_pPictureLabelMain);
    row->addWidget(Separator(this, "frame_4"));
    row->addItem(Gap());
    row->addWidget(m_pSelectSmallBrushSettingsBtn);
    row->addItem(Gap());
    row->addWidget(m_pSelectBrushBtn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelFade_2", kSpotHealingBarContext, "Size:"));
    row->addWidget(m_pSizeSpn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelHardness", kSpotHealingBarContext, "Hardness:"));
    row->addWidget(m_pHardnessSpn);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_5"));
    row->addItem(VLOptionBarForm::ExpandingGap());
}

VLSpotHealingToolbar::VLSpotHealingToolbar(QWidget* parent) : VLBrushToolbarWidget(parent, true)
{
    BuildForm();
    SetBrushButtons(m_pSelectSmallBrushSettingsBtn, m_pSelectBrushBtn, m_pHardnessSpn, DockButtonHidden);
    GetSmallBrushSettings()->HideHardness();
    // Fields this bar lacks, such as opacity, stay at the defaults of StandardFields.
    StandardFields fields;
    fields.size = m_pSizeSpn;
    fields.hardness = m_pHardnessSpn;
    SetStandardFields(fields);
    // Picks up the index the destructor wrote under the same key, so key and type have to stay
    // matched.
    SetCurrentBrushIndex(ReadStoredInt(QLatin1String(kSpotHealingIndexKey), 0, 0, INT_MAX));
}

VLSpotHealingToolbar::~VLSpotHealingToolbar()
{
    VLApplication::SetUserValue(QLatin1String(kSpotHealingIndexKey), GetCurrentBrushIndex());
}

void VLSpotHealingToolbar::EnableDynamicProperties()
{
    SetUpPanel(PanelWithoutDynamics());
    ConnectSignals();
}

void VLSpotHealingToolbar::ConnectSignals()
{
    VLBrushToolbarWidget::ConnectSignals();
    ConnectBarLinks();
}
