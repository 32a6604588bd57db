/*
 * Builds the healing brush option bar and ties its controls to the shared brush toolbar base
 * class. The constructor first creates the widgets, then hands the buttons and the standard fields
 * to the base, and last picks the brush index kept in the user settings. The destructor writes
 * that index back, so the choice carries over from one toolbar to the next. The one control
 * handled here rather than by the base is the "Clone all layers" check box.
 */
#include "VLHealingBrushToolbar.h"

#include "VLBrushBarForm.h"

#include <VLApplication.h>

#include <QCheckBox>

#include <climits>

namespace {

// Translations are looked up under this context, so changing the string detaches the existing
// ones.
const char kHealingBarContext[] = "HealingBrushToolBar";
// The constructor reads and the destructor writes under this one key; the two must stay the same.
const char kHealingIndexKey[] = "CurrentBrush/HealingBrushToolbar";

} // namespace

// Fills the member pointers that the constructor passes on, so it has to run before
// SetBrushButtons and SetStandardFields.
void VLHealingBrushToolbar::BuildForm()
{
    using namespace VLBrushBarForm;
    using VLOptionBarForm::Gap;
    using VLOptionBarForm::Separator;
    QHBoxLayout* row =
        Begin(this, "HealingBrushToolBar", kHealingBarContext, "Healing brush toolbar", QSize(792, 42));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pPictureLabelMain = ToolPicture(this, "theme:healing-brush_white.png");
    m_pSelectSmallBrushSettingsBtn = VLBrushBarForm::PopupButton(this);
    m_pSelectBrushBtn =
        VLBrushBarForm::DockButton(this, kHealingBarContext, "Click to open Healing Brush Parameters Window");
    m_pSizeSpn = SizeField(this, "m_pSizeSpn");
    m_pHardnessSpn = HardnessField(this);
    m_pOpacitySpn = Field(this, "m_pOpacitySpn", -1, 100, 100, "%");
    m_pBlendCombo = BlendList(this, kHealingBarContext, 150, "Painting mode");
    m_pBlendCombo->setFixedHeight(24);
    // The leading space is part of the source text and so of the translation lookup.
    m_pCloneAllLayers = new QCheckBox(QCoreApplication::translate(kHealingBarContext, " Clone all layers"), this);
    m_pCloneAllLayers->setObjectName(QStringLiteral("m_pCloneAllLayers"));
    // Set before the constructor connects toggled, so this initial tick does not reach AllLayers.
    m_pCloneAllLayers->setChecked(true);
    m_pCloneAllLayers->setFixedHeight(24);

    row->addWidget(m_pPictureLabelMain);
    row->addWidget(Separator(this, "frame_4"));
    row->addItem(Gap());
    row->addWidget(m_pSelectSmallBrushSettingsBtn);
    row->addItem(Gap());
    row->addWidget(m_pSelectBrushBtn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelSize", kHealingBarContext, "Size:"));
    row->addWidget(m_pSizeSpn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelHardness", kHealingBarContext, "Hardness:"));
    row->addWidget(m_pHardnessSpn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelOpacity", kHealingBarContext, "Opacity:"));
    row->addWidget(m_pOpacitySpn);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_3"));
    row->addItem(Gap());
    row->addWidget(m_pBlendCombo);
    row->addItem(Gap());
    row->addWidget(m_pCloneAllLayers);
    row->addItem(Gap());
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_7"));
}

VLHealingBrushToolbar::VLHealingBrushToolbar(QWidget* parent) : VLBrushToolbarWidget(parent, true)
{
    BuildForm();
    SetBrushButtons(m_pSelectSmallBrushSettingsBtn, m_pSelectBrushBtn, m_pHardnessSpn, DockButtonHidden);
    connect(m_pCloneAllLayers, &QCheckBox::toggled, this, &VLHealingBrushToolbar::AllLayers);
    StandardFields fields;
    fields.size = m_pSizeSpn;
    fields.hardness = m_pHardnessSpn;
    fields.opacity = m_pOpacitySpn;
    fields.blendModes = m_pBlendCombo;
    SetStandardFields(fields);
    SetCurrentBrushIndex(ReadStoredInt(QLatin1String(kHealingIndexKey), 0, 0, INT_MAX));
}

VLHealingBrushToolbar::~VLHealingBrushToolbar()
{
    // The base part of the object still exists while this body runs, so the index can still be
    // asked for.
    VLApplication::SetUserValue(QLatin1String(kHealingIndexKey), GetCurrentBrushIndex());
}

bool VLHealingBrushToolbar::IsAllLayers() const
{
    return m_pCloneAllLayers->isChecked();
}

void VLHealingBrushToolbar::SetAllLayers(bool on)
{
    // QCheckBox emits toggled only when the state really changes, so setting the same value again
    // does not trigger AllLayers.
    m_pCloneAllLayers->setChecked(on);
}

void VLHealingBrushToolbar::EnableDynamicProperties()
{
    SetUpPanel({{}, Unchanged, Shown, Shown, "Opacity:"});
    ConnectSignals();
}

void VLHealingBrushToolbar::ConnectSignals()
{
    VLBrushToolbarWidget::ConnectSignals();
    ConnectBarLinks();
}

void VLHealingBrushToolbar::OnCurrentBrushChanged(IBrush* brush)
{
    // Without a brush neither the base class nor the listeners of CurrentBrushChanged hear of the
    // call.
    if (!brush)
        return;
    VLBrushToolbarWidget::OnCurrentBrushChanged(brush);
    // Sent after the base class has handled the brush, so listeners run once its work is done.
    emit CurrentBrushChanged();
}
