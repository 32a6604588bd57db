/*
 * Builds the options bar of the stamp tool: brush buttons, size, hardness, opacity, a blend list
 * and two check boxes. The constructor lays out the widgets, passes the standard ones to the brush
 * toolbar base and restores the brush index saved by the destructor. The two check boxes hold
 * their own state, so the getters and setters work on them directly and their toggles go out as
 * the Aligned and AllLayers signals. The remaining links wait for EnableDynamicProperties.
 */
#include "VLStampToolbar.h"

#include "VLBrushBarForm.h"

#include <VLApplication.h>

#include <QCheckBox>

#include <climits>

namespace {

const char kStampBarContext[] = "StampToolBar";
const char kStampIndexKey[] = "CurrentBrush/StampToolbar";

// Both options start checked. The constructor connects them only after BuildForm, so this initial
// check sends no signal.
QCheckBox* StampOption(QWidget* bar, const char* name, const char* text)
{
    // The text is looked up in kStampBarContext at run time; the literals passed in are the lookup
    // keys, so editing one detaches it from its translation.
    auto* box = new QCheckBox(QCoreApplication::translate(kStampBarContext, text), bar);
    box->setObjectName(QLatin1String(name));
    box->setChecked(true);
    box->setFixedHeight(24);
    return box;
}

} // namespace

void VLStampToolbar::BuildForm()
{
    using namespace VLBrushBarForm;
    using VLOptionBarForm::Gap;
    using VLOptionBarForm::Separator;
    QHBoxLayout* row = Begin(this, "StampToolBar", kStampBarContext, "Stamp toolbar", QSize(800, 42));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pPictureLabelMain = ToolPicture(this, "theme:tool-bar-stamp.png");
    m_pSelectSmallBrushSettingsBtn = VLBrushBarForm::PopupButton(this);
    m_pSelectBrushBtn = VLBrushBarForm::DockButton(this, kStampBarContext, "Click to open Stamp Parameters Window");
    m_pSizeSpn = SizeField(this, "m_pSizeSpn");
    m_pHardnessSpn = HardnessField(this);
    m_pOpacitySpn = Field(this, "m_pOpacitySpn", -1, 100, 100, "%");
    m_pBlendCombo = BlendList(this, kStampBarContext, 150, "Painting mode");
    m_pBlendCombo->setFixedHeight(24);
    m_pCloneAllLayers = StampOption(this, "m_pCloneAllLayers", " Clone all layers");
    m_pAlignedSample = StampOption(this, "m_pAlignedSample", "Aligned");
    m_pAlignedSample->setToolTip(QCoreApplication::translate(kStampBarContext, "Use same offset for each stroke"));

    row->addWidget(m_pPictureLabelMain);
    row->addWidget(Separator(this, "frame_4"));
    row->addItem(Gap());
    row->addWidget(m_pSelectSmallBrushSettingsBtn);
    row->addItem(Gap());
    row->addWidget(m_pSelectBrushBtn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelSize", kStampBarContext, "Size:"));
    row->addWidget(m_pSizeSpn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelHardness", kStampBarContext, "Hardness:"));
    row->addWidget(m_pHardnessSpn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelOpacity", kStampBarContext, "Opacity:"));
    row->addWidget(m_pOpacitySpn);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_3"));
    row->addItem(Gap());
    row->addWidget(m_pBlendCombo);
    row->addItem(Gap());
    row->addWidget(m_pCloneAllLayers);
    row->addItem(Gap());
    row->addWidget(m_pAlignedSample);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_7"));
    row->addItem(Gap());
    row->addItem(VLOptionBarForm::ExpandingGap());
}

VLStampToolbar::VLStampToolbar(QWidget* parent) : VLBrushToolbarWidget(parent, true)
{
    BuildForm();
    // Uses pointers that BuildForm filled, as do the connections and fields below.
    SetBrushButtons(m_pSelectSmallBrushSettingsBtn, m_pSelectBrushBtn, m_pHardnessSpn);
    connect(m_pAlignedSample, &QCheckBox::toggled, this, &VLStampToolbar::Aligned);
    connect(m_pCloneAllLayers, &QCheckBox::toggled, this, &VLStampToolbar::AllLayers);
    StandardFields fields;
    fields.size = m_pSizeSpn;
    fields.hardness = m_pHardnessSpn;
    fields.opacity = m_pOpacitySpn;
    fields.blendModes = m_pBlendCombo;
    SetStandardFields(fields);
    SetCurrentBrushIndex(ReadStoredInt(QLatin1String(kStampIndexKey), 0, 0, INT_MAX));
}

// The index is read while the base part still exists; the constructor of the next bar reads the
// stored value back.
VLStampToolbar::~VLStampToolbar()
{
    VLApplication::SetUserValue(QLatin1String(kStampIndexKey), GetCurrentBrushIndex());
}

bool VLStampToolbar::IsAligned() const
{
    return m_pAlignedSample->isChecked();
}

// A check box emits toggled only when its state flips, so setting the current value again sends no
// Aligned signal.
void VLStampToolbar::SetAligned(bool on)
{
    m_pAlignedSample->setChecked(on);
}

bool VLStampToolbar::IsAllLayers() const
{
    return m_pCloneAllLayers->isChecked();
}

// Like SetAligned, this reaches AllLayers listeners through the box, and only on a real change.
void VLStampToolbar::SetAllLayers(bool on)
{
    m_pCloneAllLayers->setChecked(on);
}

void VLStampToolbar::EnableDynamicProperties()
{
    SetUpPanel({{false, true, true, false, false, false, true, true}, Hidden, Shown, Shown, "Opacity:"});
    ConnectSignals();
}

void VLStampToolbar::ConnectSignals()
{
    VLBrushToolbarWidget::ConnectSignals();
    ConnectBarLinks();
}
