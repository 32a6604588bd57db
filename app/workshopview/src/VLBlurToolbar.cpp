/*
 * Lays out the option bar of the blur brush and hands its fields to the shared brush toolbar base,
 * which is given the size, hardness, opacity and blend mode fields to work with. The brush index
 * is read from the user settings on construction and written back on destruction. The panel is set
 * up later, through EnableDynamicProperties, which then makes the signal links.
 */
#include "VLBlurToolbar.h"

#include "VLBrushBarForm.h"

#include <VLApplication.h>

#include <climits>

namespace {

const char kBlurBarContext[] = "BlurToolBar";
const char kBlurIndexKey[] = "CurrentBrush/BlurToolbar";

} // namespace

// Creates the fields first and then places them in the row from left to right. Everything later in
// the constructor relies on these pointers being set.
void VLBlurToolbar::BuildForm()
{
    using namespace VLBrushBarForm;
    using VLOptionBarForm::Gap;
    using VLOptionBarForm::Separator;
    QHBoxLayout* row = Begin(this, "BlurToolBar", kBlurBarContext, "Blur brush toolbar", QSize(633, 42));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pPictureLabelMain = ToolPicture(this, "theme:tool-bar-blurbrush.png");
    m_pSelectSmallBrushSettingsBtn = VLBrushBarForm::PopupButton(this);
    m_pSelectBrushBtn = VLBrushBarForm::DockButton(this, kBlurBarContext, "Click to open Blur Brush Parameters Window");
    m_pSizeSpin = SizeField(this, "m_pSizeSpin");
    m_pHardnessSpn = HardnessField(this);
    m_pOpacitySpin = Field(this, "m_pOpacitySpin", -1, 100, 100, "%");
    m_pBlendCombo = BlendList(this, kBlurBarContext, 150, "Painting mode");
    m_pBlendCombo->setFixedHeight(24);

    row->addWidget(m_pPictureLabelMain);
    row->addWidget(Separator(this, "frame_2"));
    row->addItem(Gap());
    row->addWidget(m_pSelectSmallBrushSettingsBtn);
    row->addItem(Gap());
    row->addWidget(m_pSelectBrushBtn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelSize", kBlurBarContext, "Size:"));
    row->addWidget(m_pSizeSpin);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelHardness", kBlurBarContext, "Hardness:"));
    row->addWidget(m_pHardnessSpn);
    row->addItem(Gap());
    // The opacity field is captioned as strength here; EnableDynamicProperties passes the same
    // caption to the panel.
    row->addWidget(Caption(this, "m_pPictureLabelOpacity", kBlurBarContext, "Strength:"));
    row->addWidget(m_pOpacitySpin);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_3"));
    row->addItem(Gap());
    row->addWidget(m_pBlendCombo);
    row->addItem(Gap());
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_6"));
}

VLBlurToolbar::VLBlurToolbar(QWidget* parent) : VLBrushToolbarWidget(parent, true)
{
    // Must run before the base is given the buttons and fields, which are null until then.
    BuildForm();
    SetBrushButtons(m_pSelectSmallBrushSettingsBtn, m_pSelectBrushBtn, m_pHardnessSpn, KeepButtonNames);
    StandardFields fields;
    fields.size = m_pSizeSpin;
    fields.hardness = m_pHardnessSpn;
    fields.opacity = m_pOpacitySpin;
    fields.blendModes = m_pBlendCombo;
    SetStandardFields(fields);
    SetCurrentBrushIndex(ReadStoredInt(QLatin1String(kBlurIndexKey), 0, 0, INT_MAX));
}

VLBlurToolbar::~VLBlurToolbar()
{
    // Still possible here, because the base part, which holds the index, is destroyed after this
    // body.
    VLApplication::SetUserValue(QLatin1String(kBlurIndexKey), GetCurrentBrushIndex());
}

void VLBlurToolbar::EnableDynamicProperties()
{
    SetUpPanel({{false, true, true, false, false, false, false, false}, Unchanged, Shown, Shown, "Strength:"});
    ConnectSignals();
}

void VLBlurToolbar::ConnectSignals()
{
    // The base class makes its links first, then the bar's own are added.
    VLBrushToolbarWidget::ConnectSignals();
    ConnectBarLinks();
}
