/*
 * Builds the eraser option bar and keeps its brush index in user settings, read at construction
 * and written at destruction. Size, hardness, opacity and the anti-aliasing box are created here
 * and then handed to VLBrushToolbarWidget, whose methods do the shared work.
 * EnableDynamicProperties sets up the panel and connects the signals as a separate step after
 * construction.
 */
#include "VLEraserToolbar.h"

#include "VLBrushBarForm.h"

#include <VLApplication.h>

#include <QCheckBox>

#include <climits>

namespace {

const char kEraserBarContext[] = "EraserToolBar";
// One fixed key serves all bars of this class, so with two of them alive the one destroyed last
// decides the stored index.
const char kEraserIndexKey[] = "CurrentBrush/EraserToolbar";

} // namespace

void VLEraserToolbar::BuildForm()
{
    using namespace VLBrushBarForm;
    using VLOptionBarForm::Gap;
    using VLOptionBarForm::Separator;
    QHBoxLayout* row = Begin(this, "EraserToolBar", kEraserBarContext, "Eraser toolbar", QSize(521, 42));
    m_pPictureLabelMain = ToolPicture(this, "theme:eraser.png");
    m_pSelectSmallBrushSettingsBtn = VLBrushBarForm::PopupButton(this);
    m_pSelectBrushBtn =
        VLBrushBarForm::DockButton(this, kEraserBarContext, "Click to open the Eraser Parameters Window");
    m_pSizeSpn = SizeField(this, "m_pSizeSpn");
    m_pHardnessSpn = HardnessField(this);
    m_pOpacitySpn = Field(this, "m_pOpacitySpn", -1, 100, 100, "%");
    m_pAntialiasing = new QCheckBox(QCoreApplication::translate(kEraserBarContext, "Anti-aliasing"), this);
    m_pAntialiasing->setObjectName(QStringLiteral("m_pAntialiasing"));

    row->addWidget(m_pPictureLabelMain);
    row->addWidget(Separator(this, "frame_4"));
    row->addItem(Gap());
    row->addWidget(m_pSelectSmallBrushSettingsBtn);
    row->addItem(Gap());
    row->addWidget(m_pSelectBrushBtn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelFade_2", kEraserBarContext, "Size:"));
    row->addWidget(m_pSizeSpn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelHardness", kEraserBarContext, "Hardness:"));
    row->addWidget(m_pHardnessSpn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelPressure", kEraserBarContext, "Opacity:"));
    row->addWidget(m_pOpacitySpn);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_5"));
    row->addItem(Gap(0));
    row->addWidget(m_pAntialiasing);
    row->addItem(VLOptionBarForm::ExpandingGap());
}

VLEraserToolbar::VLEraserToolbar(QWidget* parent) : VLBrushToolbarWidget(parent, false)
{
    // Creates the widgets that the calls below hand to the base class, so it cannot move down.
    BuildForm();
    SetBrushButtons(m_pSelectSmallBrushSettingsBtn, m_pSelectBrushBtn, m_pHardnessSpn);
    SetAntialiasingBox(m_pAntialiasing);
    StandardFields fields;
    fields.size = m_pSizeSpn;
    fields.hardness = m_pHardnessSpn;
    // Opacity is registered as a standard field next to size and hardness, so the base class gets
    // all three of this bar's number fields.
    fields.opacity = m_pOpacitySpn;
    SetStandardFields(fields);
    SetCurrentBrushIndex(ReadStoredInt(QLatin1String(kEraserIndexKey), 0, 0, INT_MAX));
}

VLEraserToolbar::~VLEraserToolbar()
{
    // Runs while the base part still exists, so the index can be read from it.
    VLApplication::SetUserValue(QLatin1String(kEraserIndexKey), GetCurrentBrushIndex());
}

bool VLEraserToolbar::GetAntialiasing() const
{
    return m_pAntialiasing->isChecked();
}

void VLEraserToolbar::SetAntialiasing(bool on)
{
    // The box emits toggled only if its state really changes.
    m_pAntialiasing->setChecked(on);
}

void VLEraserToolbar::EnableDynamicProperties()
{
    SetUpPanel({{false, true, true, false, false, false, true, true}, Hidden, Shown, Shown, "Opacity:"});
    ConnectSignals();
}

// Base connections are made first, then the links of the bar. The qualified call is needed, since
// a plain ConnectSignals() would call this method again.
void VLEraserToolbar::ConnectSignals()
{
    VLBrushToolbarWidget::ConnectSignals();
    ConnectBarLinks();
}

// Passes the given brush to the base class; the overload without an argument leaves it to the base
// class to work from the current state.
void VLEraserToolbar::UpdateAntialiasing(IBrush* brush)
{
    ShowAntialiasing(brush);
}

void VLEraserToolbar::UpdateAntialiasing()
{
    ShowCurrentAntialiasing();
}
