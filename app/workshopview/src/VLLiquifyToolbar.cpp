/*
 * Builds the option bar of the liquify brush on top of the shared brush toolbar: brush buttons,
 * size, pressure and warp type. The constructor creates the widgets, hands the brush buttons and
 * the size box to the base class, and finally restores the brush index that the destructor stored.
 * Strength and warp mode live in their widgets, and their setters replace values out of range and
 * log it.
 */
#include "VLLiquifyToolbar.h"

#include "VLBrushBarForm.h"

#include <VLApplication.h>
#include <VLDiagnostics.h>
#include <VLSmallBrushSettings.h>

#include <climits>

namespace {

const char kLiquifyBarContext[] = "LiquifyToolBar";
const char kLiquifyIndexKey[] = "CurrentBrush/LiquifyToolbar";

// The row number in the combo box is cast straight to Liquify::WarpMode by GetWarpMode, so the
// names must stand in the order of that enum. A name too many fails to compile; one too few leaves
// a null pointer at the end of the array.
const char* const kWarpModeNames[Liquify::kWarpModeCount] = {"Forward Warp", "Grow", "Shrink", "Swirl Right",
                                                             "Swirl Left"};

} // namespace

void VLLiquifyToolbar::BuildForm()
{
    using namespace VLBrushBarForm;
    using VLOptionBarForm::Gap;
    using VLOptionBarForm::Separator;
    QHBoxLayout* row = Begin(this, "LiquifyToolBar", kLiquifyBarContext, "Liquify toolbar", QSize(843, 42));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pPictureLabelMain = ToolPicture(this, "theme:toolbar_forward_warp_32.png");
    m_pSelectSmallBrushSettingsBtn = VLBrushBarForm::PopupButton(this);
    m_pSelectBrushBtn =
        VLBrushBarForm::DockButton(this, kLiquifyBarContext, "Click to open Liquify Brush Parameters Window");
    m_pSizeSpin = SizeField(this, "m_pSizeSpin");
    m_pStrengthSpin = Field(this, "m_pStrengthSpin", 1, 100, 40, "%");
    m_pWarpMode = new KTCommonComboBox(this);
    m_pWarpMode->setObjectName(QStringLiteral("m_pWarpMode"));
    m_pWarpMode->setMinimumSize(100, 24);
    m_pWarpMode->setMaxVisibleItems(30);
    m_pWarpMode->setMinimumContentsLength(0);
    m_pWarpMode->setToolTip(QCoreApplication::translate(kLiquifyBarContext, "Warp Types"));
    for (const char* name : kWarpModeNames)
        m_pWarpMode->addItem(QCoreApplication::translate(kLiquifyBarContext, name));
    m_pWarpMode->setCurrentIndex(Liquify::ForwardWarp);

    row->addWidget(m_pPictureLabelMain);
    row->addWidget(Separator(this, "frame_2"));
    row->addItem(Gap());
    row->addWidget(m_pSelectSmallBrushSettingsBtn);
    row->addItem(Gap());
    row->addWidget(m_pSelectBrushBtn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelSize", kLiquifyBarContext, "Size:"));
    row->addWidget(m_pSizeSpin);
    row->addItem(Gap());
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pLabelStrenght", kLiquifyBarContext, "Pressure:"));
    row->addWidget(m_pStrengthSpin);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_3"));
    row->addItem(Gap());
    row->addItem(new QSpacerItem(6, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addWidget(m_pWarpMode);
    row->addItem(Gap());
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_6"));
    row->addItem(VLOptionBarForm::ExpandingGap());
}

// BuildForm has to come first, because every later step passes on or connects a widget it creates.
VLLiquifyToolbar::VLLiquifyToolbar(QWidget* parent) : VLBrushToolbarWidget(parent, true)
{
    BuildForm();
    SetBrushButtons(m_pSelectSmallBrushSettingsBtn, m_pSelectBrushBtn, nullptr, DockButtonHidden);
    GetSmallBrushSettings()->HideHardness();
    // Just the size box is handed to the base class. The strength box is linked separately by the
    // connect below.
    StandardFields fields;
    fields.size = m_pSizeSpin;
    SetStandardFields(fields);
    connect(m_pStrengthSpin, qOverload<int>(&QSpinBox::valueChanged), this, &VLLiquifyToolbar::StrengthChanged);
    SetCurrentBrushIndex(ReadStoredInt(QLatin1String(kLiquifyIndexKey), 0, 0, INT_MAX));
}

// The base class is still intact while this body runs, so the current index can be read. It is
// stored under the key from which the constructor restores it.
VLLiquifyToolbar::~VLLiquifyToolbar()
{
    VLApplication::SetUserValue(QLatin1String(kLiquifyIndexKey), GetCurrentBrushIndex());
}

Liquify::WarpMode VLLiquifyToolbar::GetWarpMode() const
{
    const int index = m_pWarpMode->currentIndex();
    // An empty selection gives index -1, which falls back to ForwardWarp, so the cast is applied
    // only to an index from 0 to kWarpModeCount - 1.
    return index >= 0 && index < Liquify::kWarpModeCount ? static_cast<Liquify::WarpMode>(index)
                                                         : Liquify::ForwardWarp;
}

// A mode out of range is not moved to the nearest one: both -1 and kWarpModeCount end up as
// Forward Warp, with a log entry.
void VLLiquifyToolbar::SetWarpMode(int mode)
{
    if (mode < 0 || mode >= Liquify::kWarpModeCount) {
        VL_LOG(QStringLiteral("Warp mode %1 is not one of 0 to %2: \"Forward Warp\" is used.")
                   .arg(mode)
                   .arg(Liquify::kWarpModeCount - 1));
        mode = Liquify::ForwardWarp;
    }
    m_pWarpMode->setCurrentIndex(mode);
}

int VLLiquifyToolbar::GetStrength() const
{
    return m_pStrengthSpin->value();
}

// Clamps to the range of the spin box: 150 becomes 100 and 0 becomes 1. The spin box would clamp
// by itself, but doing it here first shows that the value was changed, so it can be logged. The
// log text repeats the bounds given in BuildForm, and the two have to be changed together.
void VLLiquifyToolbar::SetStrengthValue(int strength)
{
    const int held = qBound(m_pStrengthSpin->minimum(), strength, m_pStrengthSpin->maximum());
    if (held != strength)
        VL_LOG(QStringLiteral("Liquify strength %1 lies outside 1 to 100: %2 is used.").arg(strength).arg(held));
    m_pStrengthSpin->setValue(held);
}

int VLLiquifyToolbar::GetSize() const
{
    return m_pSizeSpin->value();
}

int VLLiquifyToolbar::GetSpacing() const
{
    return StoredSpacing();
}

// The constructor does not call ConnectSignals; it is called from here, after the panel has been
// set up.
void VLLiquifyToolbar::EnableDynamicProperties()
{
    SetUpPanel(PanelWithoutDynamics());
    ConnectSignals();
}

void VLLiquifyToolbar::ConnectSignals()
{
    VLBrushToolbarWidget::ConnectSignals();
    ConnectBarLinks();
}
