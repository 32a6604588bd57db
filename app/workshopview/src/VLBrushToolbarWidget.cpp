/*
 * Keeps a brush toolbar, a small popup of brush settings and the shared brush panel showing the
 * same values. Edits in the bar or popup are emitted as signals and passed to the panel, and the
 * panel's change signals come back to both, ending when a value no longer changes. The links sit
 * in lists that are emptied before they are filled again, so reconnecting doesn't double them. The
 * bar's fields and buttons have to be handed over before the bar links are made, because links for
 * absent controls are skipped. The panel is looked up on demand and may be null. Blend-mode and
 * opacity shortcuts exist between an explicit create and release.
 */
#include "VLBrushToolbarWidget.h"

#include <IBrush.h>
#include <KTDockWidget.h>
#include <KTShortcut.h>
#include <KestAppKeyHook.h>
#include <LayersWidget.h>
#include <VLApplication.h>
#include <VLBrushSettings.h>
#include <VLBrushSettingsWidget.h>
#include <VLDiagnostics.h>
#include <VLIconHelper.h>
#include <VLSmallBrushSettings.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

namespace {

// The position in this table is the mode number. Modes 0 to 11 have a shortcut of their own; mode
// 12, "Addition", has none and is reached through the list or by stepping. Reordering the entries
// means reordering the letters in BrushBarModeKey as well.
const char* const kBrushBarBlendModes[VLBrushToolbarWidget::kBlendModeCount] = {
    "Normal",    "Multiply",   "Screen",      "Overlay",    "Difference", "Exclusion", "Lighten colors",
    "Darken colors", "Soft light", "Hard light", "Color dodge", "Color burn", "Addition"};

// The keys of the blend-mode shortcuts in creation order: previous, next,
// then modes 0 to 11.
QKeySequence BrushBarModeKey(int slot)
{
    // One letter per mode, in the order of kBrushBarBlendModes: slot 4 takes letters[2], Key_S,
    // which belongs to mode 2, "Screen".
    static const Qt::Key letters[12] = {Qt::Key_N, Qt::Key_M, Qt::Key_S, Qt::Key_O, Qt::Key_E, Qt::Key_X,
                                        Qt::Key_G, Qt::Key_K, Qt::Key_F, Qt::Key_H, Qt::Key_D, Qt::Key_B};
    if (slot == 0)
        return QKeySequence(Qt::SHIFT + Qt::Key_Minus);
    if (slot == 1)
        return QKeySequence(Qt::SHIFT + Qt::Key_Plus);
    // Valid for slots 2 to 13 only; a larger slot would read past the end of the letters.
    return QKeySequence(Qt::SHIFT + Qt::ALT + letters[slot - 2]);
}

// A double shown in an int control: truncated towards zero, held to the
// int range first.
int BrushBarTruncated(double value)
{
    // NaN needs its own answer, since converting it to int is undefined.
    if (std::isnan(value))
        return 0;
    // Bounding comes before the cast because a double beyond the int range can't be converted. A
    // value of 99.7 gives 99, and -0.5 gives 0.
    return static_cast<int>(std::trunc(qBound(-2147483647.0, value, 2147483647.0)));
}

} // namespace

VLBrushToolbarWidget::VLBrushToolbarWidget(QWidget* parent, bool) : QWidget(parent)
{
    // The popup gets no parent, so it is a window of its own and no parent widget deletes it; the
    // destructor has to.
    m_popup = new VLSmallBrushSettings(nullptr);
}

VLBrushToolbarWidget::~VLBrushToolbarWidget()
{
    // Also hands the blend keys back to the layers widget if this bar still holds them.
    ReleaseShortcuts();
    RemoveLinks(m_baseLinks);
    RemoveLinks(m_barLinks);
    disconnect(m_antialiasingLink);
    // The filter goes first, so that events sent while the popup is being destroyed don't come
    // back into this object.
    m_popup->removeEventFilter(this);
    delete m_popup;
    m_popup = nullptr;
}

const char* VLBrushToolbarWidget::BlendModeName(int mode)
{
    // A number outside the table gives an empty string and not null, so the result can be used as
    // text without a check.
    return mode >= 0 && mode < kBlendModeCount ? kBrushBarBlendModes[mode] : "";
}

int VLBrushToolbarWidget::ReadStoredInt(const QString& key, int def, int minimum, int maximum)
{
    // Two fallbacks apply, both logged: a value that isn't a number gives def, which is not
    // checked against the limits, and a number outside the limits is moved to the nearer one. With
    // limits 1 to 100, a stored 250 is read as 100.
    const QVariant stored = VLApplication::GetUserValue(key, def);
    bool ok = false;
    const int value = stored.toInt(&ok);
    if (!ok) {
        VL_LOG(QStringLiteral("The stored value of \"%1\" is not a number: %2 is used.").arg(key).arg(def));
        return def;
    }
    if (value < minimum || value > maximum) {
        const int held = qBound(minimum, value, maximum);
        VL_LOG(QStringLiteral("The stored value of \"%1\" (%2) lies outside %3 to %4: %5 is used.")
                   .arg(key)
                   .arg(value)
                   .arg(minimum)
                   .arg(maximum)
                   .arg(held));
        return held;
    }
    return value;
}

void VLBrushToolbarWidget::EnableDynamicProperties()
{
    ConnectSignals();
}

void VLBrushToolbarWidget::ConnectSignals()
{
    // Dropping the old links first makes repeated calls harmless. When there is no panel, the bar
    // is left with no base links at all.
    RemoveLinks(m_baseLinks);
    VLBrushSettings* panel = GetBrushes();
    if (!panel)
        return;
    VLSmallBrushSettings* popup = m_popup;
    QList<QMetaObject::Connection>& l = m_baseLinks;
    using P = VLBrushSettings;
    using S = VLSmallBrushSettings;
    using B = VLBrushToolbarWidget;
    // Both directions are linked, so an edit here returns as the panel's change signal. It stops
    // at this end because a spin box set to the value it already has emits nothing; spacing, which
    // has no spin box, is stopped in StoreSpacing.
    l << connect(this, &B::OpacityChanged, panel, &P::SetOpacity);
    l << connect(panel, &P::OpacityChanged, this, &B::SetOpacity);
    l << connect(this, &B::SizeChanged, panel, &P::SetSize);
    l << connect(panel, &P::SizeChanged, this, &B::SetSize);
    l << connect(this, &B::SpacingChanged, panel, &P::SetSpacing);
    l << connect(panel, &P::SpacingChanged, this, &B::SetSpacing);
    // The popup talks to the panel and not to the bar. A size changed in the popup reaches the
    // bar's field through the panel's SizeChanged.
    l << connect(popup, &S::SizeChanged, panel, &P::SetSize);
    l << connect(popup, &S::HardnessChanged, panel, &P::SetHardness);
    l << connect(popup, &S::SpacingChanged, panel, &P::SetSpacing);
    l << connect(popup, &S::RoundnessChanged, panel, &P::SetRoundness);
    l << connect(popup, &S::AngleChanged, panel, &P::SetAngle);
    l << connect(panel, &P::SizeChanged, popup, &S::SetSize);
    l << connect(panel, &P::HardnessChanged, popup, &S::SetHardness);
    l << connect(panel, &P::SpacingChanged, popup, &S::SetSpacing);
    l << connect(panel, &P::RoundnessChanged, popup, &S::SetRoundness);
    l << connect(panel, &P::AngleChanged, popup, &S::SetAngle);
    // This one runs from the panel only: the popup shows whether hardness applies but doesn't
    // decide it.
    l << connect(panel, &P::HardnessEnabled, popup, &S::SetHardnessEnabled);
}

void VLBrushToolbarWidget::DisconnectSignals()
{
    // Cuts the links kept in the two lists and the antialiasing link. The connections made in
    // SetStandardFields and SetBrushButtons stay, so fields still emit the bar's signals and the
    // buttons still open the popup and the dock.
    RemoveLinks(m_baseLinks);
    RemoveLinks(m_barLinks);
    disconnect(m_antialiasingLink);
    // ShowAntialiasing reads an empty handle as "not linked" and then doesn't link the box again.
    m_antialiasingLink = QMetaObject::Connection();
}

void VLBrushToolbarWidget::RemoveLinks(QList<QMetaObject::Connection>& links)
{
    for (const QMetaObject::Connection& link : links)
        QObject::disconnect(link);
    links.clear();
}

void VLBrushToolbarWidget::AddLink(const QMetaObject::Connection& link)
{
    m_barLinks << link;
}

void VLBrushToolbarWidget::ConnectBarLinks()
{
    // Needs m_hardness and m_antialiasingBox to be set already: their links are made only if the
    // controls exist at this moment, and setting them later calls for another run.
    RemoveLinks(m_barLinks);
    VLBrushSettings* panel = GetBrushes();
    if (!panel)
        return;
    using P = VLBrushSettings;
    using S = VLSmallBrushSettings;
    using B = VLBrushToolbarWidget;
    AddLink(connect(panel, &P::SignalSetCurrentBrush, m_popup, &S::BrushSelected));
    AddLink(connect(m_popup, &S::SelectBrush, panel, &P::SetCurrentBrush));
    AddLink(connect(panel, &P::BrushRemoved, m_popup, &S::BrushRemoved));
    AddLink(connect(panel, &P::CurrentBrushChanged, this, &B::OnCurrentBrushChanged));
    // A changed parameter is handled like a newly chosen brush, because it may alter the icon or
    // which controls apply.
    AddLink(connect(panel, &P::BrushParameterChanged, this, &B::OnCurrentBrushChanged));
    if (m_hardness) {
        AddLink(connect(this, &B::HardnessChanged, panel, &P::SetHardness));
        AddLink(connect(panel, &P::HardnessChanged, this, &B::SetHardness));
    }
    if (m_antialiasingBox)
        LinkAntialiasing();
}

void VLBrushToolbarWidget::LinkAntialiasing()
{
    // Without this, a second call would make each toggle reach the panel twice. Callers have
    // checked that the box exists.
    disconnect(m_antialiasingLink);
    if (VLBrushSettings* panel = GetBrushes())
        m_antialiasingLink = connect(m_antialiasingBox, &QCheckBox::toggled, panel, &VLBrushSettings::SetAntialiasing);
}

void VLBrushToolbarWidget::ShowAntialiasing(IBrush* brush)
{
    if (!m_antialiasingBox || !GetBrushes() || !brush)
        return;
    // The link is cut while the box is set, so that showing a brush's state isn't sent to the
    // panel as an edit by the user. It is restored only if it was there before, which keeps a
    // disconnected bar disconnected.
    const bool linked = static_cast<bool>(m_antialiasingLink);
    disconnect(m_antialiasingLink);
    m_antialiasingLink = QMetaObject::Connection();
    m_antialiasingBox->setChecked(brush->GetAntialiasing());
    if (linked)
        LinkAntialiasing();
}

void VLBrushToolbarWidget::ShowCurrentAntialiasing()
{
    if (VLBrushSettings* panel = GetBrushes())
        ShowAntialiasing(panel->GetCurrentBrush());
}

void VLBrushToolbarWidget::UpdateAntialiasing(IBrush*) {}

void VLBrushToolbarWidget::UpdateAntialiasing() {}

bool VLBrushToolbarWidget::IsSmoothingEnabled() const
{
    return false;
}

int VLBrushToolbarWidget::GetSmoothingValue() const
{
    return 0;
}

void VLBrushToolbarWidget::SetStandardFields(const StandardFields& fields)
{
    // Each field may be null. Its signal is then never emitted from here, its getter returns 0 and
    // its setter does nothing.
    m_fields = fields;
    m_hasStandardFields = true;
    using B = VLBrushToolbarWidget;
    const auto changed = qOverload<int>(&QSpinBox::valueChanged);
    if (fields.size)
        connect(fields.size, changed, this, &B::SizeChanged);
    if (fields.opacity)
        connect(fields.opacity, changed, this, &B::OpacityChanged);
    if (fields.hardness)
        connect(fields.hardness, changed, this, &B::HardnessChanged);
}

int VLBrushToolbarWidget::GetSize() const
{
    return m_fields.size ? m_fields.size->value() : 0;
}

int VLBrushToolbarWidget::GetHardness() const
{
    return m_fields.hardness ? m_fields.hardness->value() : 0;
}

int VLBrushToolbarWidget::GetOpacity() const
{
    return m_fields.opacity ? m_fields.opacity->value() : 0;
}

int VLBrushToolbarWidget::GetBlendMode() const
{
    // A list without a selection has index -1, which is reported as mode 0.
    return m_fields.blendModes ? qMax(0, m_fields.blendModes->currentIndex()) : 0;
}

void VLBrushToolbarWidget::SetHardnessValue(int value)
{
    // The spin box holds the value to its own range and, if it changed, emits HardnessChanged
    // through the connection from SetStandardFields. The opacity and size setters work the same
    // way.
    if (m_fields.hardness)
        m_fields.hardness->setValue(value);
}

void VLBrushToolbarWidget::SetOpacityValue(int value)
{
    if (m_fields.opacity)
        m_fields.opacity->setValue(value);
}

void VLBrushToolbarWidget::SetSizeValue(int value)
{
    if (m_fields.size)
        m_fields.size->setValue(value);
}

void VLBrushToolbarWidget::SetSpacingValue(int value)
{
    // Spacing has no field in the bar, so the value is kept in m_spacing, and only for bars whose
    // fields ask for it with keepsSpacing.
    if (m_hasStandardFields && m_fields.keepsSpacing)
        StoreSpacing(value);
}

void VLBrushToolbarWidget::SetNextBlendMode()
{
    if (m_fields.blendModes)
        StepBlendList(m_fields.blendModes, 1);
}

void VLBrushToolbarWidget::SetPreviousBlendMode()
{
    if (m_fields.blendModes)
        StepBlendList(m_fields.blendModes, -1);
}

void VLBrushToolbarWidget::SetBlendModeValue(int value)
{
    if (m_fields.blendModes)
        SelectBlendMode(m_fields.blendModes, value);
}

VLBrushSettings* VLBrushToolbarWidget::GetBrushes() const
{
    // Asked for anew on each call and not cached. The result is null while there is no dock
    // instance, so callers have to check it.
    VLBrushSettingsWidget* dock = VLBrushSettingsWidget::GetInstance();
    return dock ? dock->GetBrushes() : nullptr;
}

VLSmallBrushSettings* VLBrushToolbarWidget::GetSmallBrushSettings() const
{
    return m_popup;
}

int VLBrushToolbarWidget::GetCurrentBrushIndex() const
{
    return m_currentBrushIndex;
}

void VLBrushToolbarWidget::SetCurrentBrushIndex(int index)
{
    m_currentBrushIndex = index;
}

void VLBrushToolbarWidget::CreateShortcuts()
{
    // A second call replaces the earlier set. It also keeps each ClaimBlendKeys paired with one
    // ReleaseBlendKeys.
    ReleaseShortcuts();
    LayersWidget::ClaimBlendKeys();
    // Slots 0 and 1 step backwards and forwards, and slots 2 to 13 choose modes 0 to 11.
    // OnShortcutActivated relies on this layout.
    for (int slot = 0; slot < 14; ++slot)
        m_modeShortcuts[slot] = new KTShortcut(this, BrushBarModeKey(slot));
    KestAppKeyHook* hook = KestAppKeyHook::instance();
    // The mode shortcuts have no connections of their own; the hook reports a key sequence and
    // OnShortcutActivated compares it with theirs. The ambiguous signal is taken too, so a
    // sequence that something else also uses still works here.
    connect(hook, &KestAppKeyHook::ShortcutActivated, this, &VLBrushToolbarWidget::OnShortcutActivated);
    connect(hook, &KestAppKeyHook::ShortcutActivatedAmbiguously, this, &VLBrushToolbarWidget::OnShortcutActivated);
    // Appended in the order 0 to 9, so that the position in the list is the digit;
    // OnOpacityShortcut depends on it.
    for (int digit = 0; digit <= 9; ++digit) {
        auto* shortcut = new KTShortcut(this, QKeySequence(Qt::Key_0 + digit));
        connect(shortcut, &KTShortcut::Activated, this, &VLBrushToolbarWidget::OnOpacityShortcut);
        m_opacityShortcuts << shortcut;
    }
}

void VLBrushToolbarWidget::ReleaseShortcuts()
{
    // Has to be read before the loop clears slot 0. The destructor and CreateShortcuts also call
    // this method when nothing was created, and then there is no claim to give back.
    const bool existed = HasShortcuts();
    // Taken by reference so that the array entry itself becomes null and HasShortcuts answers
    // false afterwards.
    for (KTShortcut*& shortcut : m_modeShortcuts) {
        delete shortcut;
        shortcut = nullptr;
    }
    KestAppKeyHook* hook = KestAppKeyHook::instance();
    disconnect(hook, &KestAppKeyHook::ShortcutActivated, this, &VLBrushToolbarWidget::OnShortcutActivated);
    disconnect(hook, &KestAppKeyHook::ShortcutActivatedAmbiguously, this, &VLBrushToolbarWidget::OnShortcutActivated);
    qDeleteAll(m_opacityShortcuts);
    m_opacityShortcuts.clear();
    if (existed)
        LayersWidget::ReleaseBlendKeys();
}

bool VLBrushToolbarWidget::HasShortcuts() const
{
    // Slot 0 can stand for the whole set, since all slots are filled and cleared together.
    return m_modeShortcuts[0] != nullptr;
}

void VLBrushToolbarWidget::OnShortcutActivated(const QKeySequence& key, int)
{
    // The comparisons below dereference the slots, which are null without a set.
    if (!HasShortcuts())
        return;
    if (key == m_modeShortcuts[1]->Key()) {
        SetNextBlendMode();
        return;
    }
    if (key == m_modeShortcuts[0]->Key()) {
        SetPreviousBlendMode();
        return;
    }
    // Mode shortcuts begin at slot 2: Shift+Alt+S matches slot 4 and so selects mode 2.
    for (int mode = 0; mode < 12; ++mode) {
        if (key == m_modeShortcuts[mode + 2]->Key()) {
            SetBlendModeValue(mode);
            return;
        }
    }
}

void VLBrushToolbarWidget::OnOpacityShortcut()
{
    // The sender's place in the list is the digit pressed. A call from anything else gives -1 and
    // is ignored.
    const int digit = m_opacityShortcuts.indexOf(qobject_cast<KTShortcut*>(sender()));
    if (digit < 0)
        return;
    // Digit 7 sets 70, and 0 stands for 100, so an opacity of 0 can't be reached by shortcut.
    SetOpacityValue(digit == 0 ? 100 : 10 * digit);
}

void VLBrushToolbarWidget::UpdateSmallBrushSettings()
{
    VLBrushSettings* panel = GetBrushes();
    IBrush* brush = panel ? panel->GetCurrentBrush() : nullptr;
    if (!brush)
        return;
    // The panel reports a size only when its field changes: a brush of the
    // size the previous tool's brush had would leave this bar's field at
    // whatever it showed before (its minimum on a first activation).
    SetSizeValue(brush->GetSize());
    m_popup->SetSize(brush->GetSize());
    // The brush holds these values as doubles while the popup takes ints, so a spacing of 25.9 is
    // shown as 25.
    m_popup->SetHardness(BrushBarTruncated(brush->GetHardness()));
    m_popup->SetHardnessEnabled(brush->HasHardness());
    m_popup->SetSpacing(BrushBarTruncated(brush->GetSpacing()));
    m_popup->SetRoundness(BrushBarTruncated(brush->GetRoundness(true)));
    m_popup->SetAngle(BrushBarTruncated(brush->GetAngle()));
    UpdateAntialiasing();
}

void VLBrushToolbarWidget::NextBlendMode()
{
    // This and the following setters are thin entry points, several of them targets of the panel's
    // signals; the work and the null checks are in the methods ending in Value and in the two
    // stepping methods.
    SetNextBlendMode();
}

void VLBrushToolbarWidget::PreviousBlendMode()
{
    SetPreviousBlendMode();
}

void VLBrushToolbarWidget::SetHardness(int hardness)
{
    SetHardnessValue(hardness);
}

void VLBrushToolbarWidget::SetOpacity(int opacity)
{
    SetOpacityValue(opacity);
}

void VLBrushToolbarWidget::SetSize(int size)
{
    SetSizeValue(size);
}

void VLBrushToolbarWidget::SetSpacing(int spacing)
{
    SetSpacingValue(spacing);
}

void VLBrushToolbarWidget::SetBlendMode(int mode)
{
    SetBlendModeValue(mode);
}

void VLBrushToolbarWidget::SetBrushIconByTheme(QToolButton* button, IBrush* brush)
{
    if (button && brush)
        button->setIcon(brush->GetIcon());
}

void VLBrushToolbarWidget::StoreSpacing(int spacing)
{
    // This comparison ends the spacing loop: the signal goes to the panel, whose own
    // SpacingChanged comes back here with the same number and stops.
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    emit SpacingChanged(spacing);
}

void VLBrushToolbarWidget::StepBlendList(QComboBox* list, int step)
{
    // A disabled list must not be changed by a shortcut, and an empty one would make the modulo
    // below divide by zero.
    if (!list->isEnabled() || list->count() == 0)
        return;
    const int count = list->count();
    const int current = qMax(0, list->currentIndex());
    // Adding count keeps the left side from going negative, so stepping wraps at both ends. With
    // 13 entries, one step back from 0 gives (0 - 1 + 13) % 13 = 12, and one step on from 12 gives
    // 0.
    list->setCurrentIndex((current + step + count) % count);
}

void VLBrushToolbarWidget::SelectBlendMode(QComboBox* list, int mode)
{
    if (!list->isEnabled())
        return;
    if (mode < 0 || mode >= list->count()) {
        VL_LOG(QStringLiteral("Blend mode %1 is not one of 0 to %2: \"Normal\" is used.")
                   .arg(mode)
                   .arg(list->count() - 1));
        mode = 0;
    }
    list->setCurrentIndex(mode);
}

void VLBrushToolbarWidget::SetBrushButtons(QToolButton* popupButton, QToolButton* dockButton, QSpinBox* hardness,
                                           int options)
{
    // popupButton is required, while dockButton and hardness may be null. The hardness box is kept
    // for ConnectBarLinks and OnCurrentBrushChanged, so this call comes before both.
    m_popupButton = popupButton;
    m_dockButton = dockButton;
    m_hardness = hardness;
    const bool rename = !(options & KeepButtonNames);
    if (dockButton) {
        // A hidden dock button gets no connections, so changing its checked state has no effect on
        // the dock.
        if (options & DockButtonHidden) {
            dockButton->hide();
        } else {
            VLBrushSettingsWidget* settings = VLBrushSettingsWidget::GetInstance();
            if (KTDockWidget* dock = settings ? settings->GetBrushesPanel() : nullptr)
                connect(dock, &QDockWidget::visibilityChanged, this, &VLBrushToolbarWidget::OnVisibilityPanelChanged);
            connect(dockButton, &QToolButton::toggled, this, &VLBrushToolbarWidget::OnShowSettingsMenu);
        }
        dockButton->setIcon(VLIconHelper::DisabledIcon(QStringLiteral("theme:brush_settings_24.png")));
        if (rename)
            dockButton->setObjectName(QStringLiteral("BRUSHSETTINGS"));
    }
    connect(popupButton, &QToolButton::toggled, this, &VLBrushToolbarWidget::OnShowSmallSettingsMenu);
    if (rename)
        popupButton->setObjectName(QStringLiteral("BRUSHSETTINGS"));
}

VLBrushSettings* VLBrushToolbarWidget::SetUpPanel(const PanelSetup& setup)
{
    VLBrushSettings* panel = GetBrushes();
    if (panel) {
        // Read before the pages are switched on and off, so it is the row chosen earlier whatever
        // the switching does to the selection.
        const VLBrushSettings::PageType remembered = panel->GetCurrentRow();
        for (int page = VLBrushSettings::ShapeDynamics; page <= VLBrushSettings::Transfer; ++page)
            panel->EnableDynamicProperty(static_cast<VLBrushSettings::PageType>(page), setup.pages[page]);
        // Runs after the loop, so it can overrule single pages, but before the visibility
        // settings, which therefore have the last word.
        if (setup.afterPages)
            setup.afterPages(panel);
        // Three states are needed here: Unchanged leaves the panel as the previous user of it set
        // it, while the other two force a state.
        if (setup.flow != Unchanged)
            panel->SetFlowVisibility(setup.flow == Shown);
        if (setup.opacity != Unchanged)
            panel->SetOpacityVisibility(setup.opacity == Shown);
        if (setup.hardness != Unchanged)
            panel->SetHardnessVisibility(setup.hardness == Shown);
        if (setup.opacityLabel)
            panel->SetOpacityLabelText(QCoreApplication::translate("BrushToolbarWidget", setup.opacityLabel));
        // The earlier page is kept only if it is still enabled under the new setup. A negative row
        // means nothing was selected and must not be passed on as a page.
        const bool keep = remembered >= 0 && panel->IsDynamicPropertyEnabled(remembered);
        panel->SetCurrentRow(keep ? remembered : VLBrushSettings::BrushTipShape);
    }
    VLBrushSettingsWidget* settings = VLBrushSettingsWidget::GetInstance();
    KTDockWidget* dock = settings ? settings->GetBrushesPanel() : nullptr;
    // Brings the button in line with a dock that is already open. If the button is connected, this
    // calls OnShowSettingsMenu, which shows a visible dock again and changes nothing.
    if (dock && m_dockButton && dock->isVisible() && !m_dockButton->isChecked())
        m_dockButton->setChecked(true);
    return panel;
}

void VLBrushToolbarWidget::OnShowSettingsMenu(bool checked)
{
    VLBrushSettingsWidget* settings = VLBrushSettingsWidget::GetInstance();
    KTDockWidget* dock = settings ? settings->GetBrushesPanel() : nullptr;
    if (!dock)
        return;
    if (checked)
        dock->show();
    else
        dock->hide();
}

void VLBrushToolbarWidget::OnVisibilityPanelChanged(bool visible)
{
    // Only closing is followed here; an open dock is matched to the button in SetUpPanel. The
    // checked test avoids a needless toggle when the button itself closed the dock.
    if (!visible && m_dockButton && m_dockButton->isChecked())
        m_dockButton->setChecked(false);
}

void VLBrushToolbarWidget::OnShowSmallSettingsMenu(bool checked)
{
    if (checked) {
        // The popup is a window of its own, so its position is in screen coordinates. A button at
        // y 100 with a height of 24 puts the popup at y 125, one pixel below it.
        const QPoint corner = m_popupButton->mapToGlobal(QPoint(0, 0));
        m_popup->move(corner.x(), corner.y() + m_popupButton->height() + 1);
        m_popup->show();
        m_popup->raise();
        // The popup has to become the active window, because losing activation is what closes it
        // in eventFilter.
        m_popup->activateWindow();
        m_popup->setFocus(Qt::OtherFocusReason);
        m_popup->installEventFilter(this);
    } else {
        // The filter is removed before hiding, so this hide isn't reported back as one that came
        // from elsewhere.
        m_popup->removeEventFilter(this);
        m_popup->hide();
    }
}

bool VLBrushToolbarWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_popup || qobject_cast<VLSmallBrushSettings*>(watched) != m_popup)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Hide:
        // The popup was hidden without the button, so the button is released. That runs
        // OnShowSmallSettingsMenu(false), which removes the filter.
        if (m_popupButton && m_popupButton->isChecked())
            m_popupButton->setChecked(false);
        break;
    case QEvent::WindowBlocked:
        // A modal dialog is blocking the popup. It also takes the activation away, and this flag
        // keeps the popup open meanwhile.
        m_popupBlocked = true;
        break;
    case QEvent::WindowUnblocked:
        m_popupBlocked = false;
        break;
    case QEvent::WindowDeactivate:
        if (!m_popupBlocked && m_popupButton) {
            const QPoint cursor = m_popupButton->mapFromGlobal(QCursor::pos());
            // With the cursor on the checked button, the popup is left for the button's own click
            // to close. Hiding it here would uncheck the button first, and the click would then
            // open the popup again.
            if (!m_popupButton->rect().contains(cursor) || !m_popupButton->isChecked())
                m_popup->hide();
        }
        break;
    default:
        break;
    }
    // The events are only observed, so the popup still handles them itself.
    return false;
}

void VLBrushToolbarWidget::OnCurrentBrushChanged(IBrush* brush)
{
    // Without a brush the icon and the enabled states stay as they were.
    if (!brush)
        return;
    SetBrushIconByTheme(m_popupButton, brush);
    if (m_hardness)
        m_hardness->setEnabled(brush->HasHardness());
    if (m_antialiasingBox) {
        m_antialiasingBox->setEnabled(brush->HasAntialiasing());
        UpdateAntialiasing(brush);
    }
}
