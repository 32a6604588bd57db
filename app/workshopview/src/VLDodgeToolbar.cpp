/*
 * Builds the dodge brush option bar and remembers its brush index between sessions. The
 * constructor creates the widgets, hands the shared ones to VLBrushToolbarWidget and restores the
 * index from user settings; the destructor stores it again. The settings name decides which key is
 * used, so bars with different names keep separate choices. Range and exposure live in their
 * widgets and are not stored here. The panel and the signals are set up separately, by
 * EnableDynamicProperties.
 */
#include "VLDodgeToolbar.h"

#include "VLBrushBarForm.h"

#include <VLApplication.h>

#include <climits>

namespace {

const char kDodgeBarContext[] = "DodgeToolBar";

// "DodgeToolbar" gives "CurrentBrush/DodgeToolbar". Reading and writing both go through this
// function, so the two cannot drift apart.
QString DodgeIndexKey(const QString& settingsName)
{
    return QStringLiteral("CurrentBrush/") + settingsName;
}

} // namespace

void VLDodgeToolbar::BuildForm()
{
    using namespace VLBrushBarForm;
    using VLOptionBarForm::Gap;
    using VLOptionBarForm::Separator;
    QHBoxLayout* row = Begin(this, "DodgeToolBar", kDodgeBarContext, "Dodge brush toolbar", QSize(598, 42));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pPictureLabelMain = ToolPicture(this, "theme:tool-bar-dodge.png");
    m_pSelectSmallBrushSettingsBtn = VLBrushBarForm::PopupButton(this);
    m_pSelectBrushBtn = VLBrushBarForm::DockButton(this, kDodgeBarContext, "Click to open Brush Parameters Window");
    m_pSizeSpin = SizeField(this, "m_pSizeSpin");
    m_pHardnessSpn = HardnessField(this);
    m_pRange = new KTCommonComboBox(this);
    m_pRange->setObjectName(QStringLiteral("m_pRange"));
    m_pRange->setMinimumWidth(100);
    m_pRange->setToolTip(QCoreApplication::translate(kDodgeBarContext, "Painting mode"));
    // The position in this list is the number GetRange and SetRange work with: 0 is Shadows, 1
    // Midtones, 2 Highlights. Reordering the entries changes what callers get.
    for (const char* range : {"Shadows", "Midtones", "Highlights"})
        m_pRange->addItem(QCoreApplication::translate(kDodgeBarContext, range));
    m_pRange->setCurrentIndex(2);
    QLabel* exposureLabel = Caption(this, "m_pExposureLabel", kDodgeBarContext, "Exposure:");
    exposureLabel->setToolTip(QCoreApplication::translate(kDodgeBarContext, "Exposure"));
    m_pExposure = Field(this, "m_pExposure", -1, 100, 50, "%");
    m_pExposure->setToolTip(QCoreApplication::translate(kDodgeBarContext, "Set exposure for stroke"));

    row->addWidget(m_pPictureLabelMain);
    row->addWidget(Separator(this, "frame_2"));
    row->addItem(Gap());
    row->addWidget(m_pSelectSmallBrushSettingsBtn);
    row->addItem(Gap());
    row->addWidget(m_pSelectBrushBtn);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelSize", kDodgeBarContext, "Size:"));
    row->addWidget(m_pSizeSpin);
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pPictureLabelHardness", kDodgeBarContext, "Hardness:"));
    row->addWidget(m_pHardnessSpn);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_4"));
    row->addItem(Gap());
    row->addWidget(Caption(this, "m_pRangeLabel", kDodgeBarContext, "Range:"));
    row->addWidget(m_pRange);
    row->addItem(Gap());
    row->addWidget(exposureLabel);
    row->addWidget(m_pExposure);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_6"));
    row->addItem(Gap());
    row->addItem(VLOptionBarForm::ExpandingGap());
}

VLDodgeToolbar::VLDodgeToolbar(QWidget* parent)
    : VLBrushToolbarWidget(parent, true), m_settingsName(QStringLiteral("DodgeToolbar"))
{
    // The form comes first because the calls below pass on the widget pointers it fills in.
    BuildForm();
    SetBrushButtons(m_pSelectSmallBrushSettingsBtn, m_pSelectBrushBtn, m_pHardnessSpn);
    StandardFields fields;
    fields.size = m_pSizeSpin;
    fields.hardness = m_pHardnessSpn;
    SetStandardFields(fields);
    SetCurrentBrushIndex(ReadStoredInt(DodgeIndexKey(m_settingsName), 0, 0, INT_MAX));
}

VLDodgeToolbar::~VLDodgeToolbar()
{
    // The body runs before members and base class are destroyed, so both the name and the current
    // index can still be read.
    VLApplication::SetUserValue(DodgeIndexKey(m_settingsName), GetCurrentBrushIndex());
}

// An empty or unchanged name is ignored. Switching writes nothing under the old key; a later save
// goes to the new one, for example "CurrentBrush/Burn" for the name "Burn".
void VLDodgeToolbar::SetSettingsName(const QString& name)
{
    if (name.isEmpty() || name == m_settingsName)
        return;
    m_settingsName = name;
    // Until a bar has a key of its own, the shared key read by the
    // constructor holds its last choice: that index stays, and the
    // destructor writes it under the bar's own key from then on.
    if (!VLApplication::GetUserValue(DodgeIndexKey(m_settingsName)).isValid())
        return;
    SetCurrentBrushIndex(ReadStoredInt(DodgeIndexKey(m_settingsName), 0, 0, INT_MAX));
}

int VLDodgeToolbar::GetExposure() const
{
    return m_pExposure->value();
}

void VLDodgeToolbar::SetExposure(int exposure)
{
    m_pExposure->setValue(exposure);
}

int VLDodgeToolbar::GetRange() const
{
    return m_pRange->currentIndex();
}

void VLDodgeToolbar::SetRange(int range)
{
    // With three entries, 0 to 2 are accepted; 3 or -5 becomes -1, which leaves no entry selected,
    // and GetRange then returns -1.
    m_pRange->setCurrentIndex(range >= 0 && range < m_pRange->count() ? range : -1);
}

void VLDodgeToolbar::SetIcon(const QString& path)
{
    // A path that cannot be loaded gives a null pixmap, which leaves the label without a picture.
    m_pPictureLabelMain->setPixmap(QPixmap(path));
}

// The constructor does not call this, so the bar's owner has to. The flags are matched by
// position, so their order matters.
void VLDodgeToolbar::EnableDynamicProperties()
{
    SetUpPanel({{false, true, true, false, false, false, false, true}, Unchanged, Hidden, Shown, nullptr});
    ConnectSignals();
}

void VLDodgeToolbar::ConnectSignals()
{
    // The class name in front selects the base version; without it the method would call itself
    // forever.
    VLBrushToolbarWidget::ConnectSignals();
    ConnectBarLinks();
}
