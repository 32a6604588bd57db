/*
 * Builds the fill tool's option bar, with its pattern popup and keyboard shortcuts. The widgets
 * hold the settings: getters read them, setters write them, and their change signals are passed on
 * as the bar's own. The checkable pattern button and the popup follow each other through
 * OnShowPatterns and eventFilter. Blend mode and opacity shortcuts exist only between
 * CreateShortcuts and ReleaseShortcuts, which also claim the blend keys from LayersWidget and give
 * them back.
 */
#include "VLFillCanToolbar.h"

#include "VLOptionBarForm.h"

#include <KTCommonComboBox.h>
#include <KTShortcut.h>
#include <KestAppKeyHook.h>
#include <LayersWidget.h>
#include <PatternSelectWidget.h>
#include <VLIconHelper.h>
#include <VLSpinBoxWithSlider.h>

#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>

namespace {

const char kFillCanContext[] = "FillCanToolbar";

// The position is the blend mode number used by GetBlendMode and SetBlendMode, and it also pairs
// each mode with its letter below. Shift+Alt+K, for example, is entry 7, "Darken colors". An entry
// inserted in the middle would shift both the numbers and the letters.
const char* const kBlendModes[13] = {"Normal",     "Multiply",       "Screen",        "Overlay",    "Difference",
                                     "Exclusion",  "Lighten colors", "Darken colors", "Soft light", "Hard light",
                                     "Color dodge", "Color burn",    "Addition"};
// The letters of modes 0 to 11 with Shift+Alt; "Addition" has none.
const Qt::Key kBlendLetters[12] = {Qt::Key_N, Qt::Key_M, Qt::Key_S, Qt::Key_O, Qt::Key_E, Qt::Key_X,
                                   Qt::Key_G, Qt::Key_K, Qt::Key_F, Qt::Key_H, Qt::Key_D, Qt::Key_B};

QLabel* FieldCaption(QWidget* parent, const char* name, const char* text)
{
    QLabel* label = VLOptionBarForm::Caption(parent, name, kFillCanContext, text);
    label->setFixedHeight(24);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

VLSpinBoxWithSlider* FillField(QWidget* parent, const char* name, int maximum, int value)
{
    auto* field = new VLSpinBoxWithSlider(parent);
    field->setObjectName(QLatin1String(name));
    // The range has to be set before the value: QSpinBox starts with 0 to 99 and would cut an
    // opacity of 100 to 99.
    field->setRange(0, maximum);
    field->setValue(value);
    return field;
}

QCheckBox* FillSwitch(QWidget* parent, const char* name, const char* text)
{
    auto* box = new QCheckBox(QCoreApplication::translate(kFillCanContext, text), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

KTCommonComboBox* FillList(QWidget* parent, const char* name, int minimumWidth)
{
    auto* list = new KTCommonComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setMinimumSize(minimumWidth, 24);
    list->setMaximumHeight(22);
    return list;
}

} // namespace

void VLFillCanToolbar::BuildForm()
{
    using namespace VLOptionBarForm;
    QGridLayout* grid = BeginBar(this, "FillCanToolbar", kFillCanContext, "Fillcan tool", QSize(959, 42));
    grid->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    int top = 0;
    int bottom = 0;
    // Top and bottom margins are read and handed back unchanged, so only left and right are forced
    // to 0.
    row->getContentsMargins(nullptr, &top, nullptr, &bottom);
    row->setContentsMargins(0, top, 0, bottom);
    grid->addLayout(row, 0, 0);

    m_pPicture = Picture(this, QStringLiteral("theme:tool-bar-bucket.png"));
    m_pTolerance = FillField(this, "m_pTolerance", 255, 32);
    m_pOpacity = FillField(this, "m_pOpacity", 100, 100);
    m_pOpacity->setSuffix(QStringLiteral(" %"));
    m_pSelectPattern = new QToolButton(this);
    m_pSelectPattern->setObjectName(QStringLiteral("m_pSelectPattern"));
    m_pSelectPattern->setFixedSize(24, 24);
    // The checked state stands for "popup open"; its toggled signal drives OnShowPatterns.
    m_pSelectPattern->setCheckable(true);
    m_pSelectPattern->setToolTip(QCoreApplication::translate(kFillCanContext, "Click to select a fill pattern"));
    m_pFillMode = FillList(this, "m_pFillMode", 100);
    m_pFillMode->addItem(QCoreApplication::translate(kFillCanContext, "Color"));
    m_pFillMode->addItem(QCoreApplication::translate(kFillCanContext, "Pattern"));
    m_pFillMode->setCurrentIndex(0);
    m_pBlendMode = FillList(this, "m_pBlendMode", 130);
    for (const char* mode : kBlendModes)
        m_pBlendMode->addItem(QCoreApplication::translate(kFillCanContext, mode));
    m_pBlendMode->setCurrentIndex(0);
    // More than the 13 modes, so the list opens without scrolling.
    m_pBlendMode->setMaxVisibleItems(30);
    m_pIgnore = FillSwitch(this, "m_pIgnore", "Ignore transparency");
    m_pAntialiasing = FillSwitch(this, "m_pAntialiasing", "Anti-aliasing");
    m_pContiguous = FillSwitch(this, "m_pContiguous", "Contiguous");
    m_pAllLayers = FillSwitch(this, "m_pAllLayers", "All layers");

    row->addWidget(m_pPicture);
    row->addWidget(Separator(this, "frame_4"));
    row->addItem(Gap());
    row->addWidget(FieldCaption(this, "m_pPictureFuzzinessLbl", "Tolerance:"));
    row->addWidget(m_pTolerance);
    row->addItem(Gap());
    row->addWidget(FieldCaption(this, "m_pPictureOpacityLbl", "Opacity:"));
    row->addWidget(m_pOpacity);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_3"));
    row->addItem(Gap());
    row->addWidget(m_pSelectPattern);
    row->addItem(Gap());
    row->addWidget(m_pFillMode);
    row->addItem(Gap());
    row->addWidget(m_pBlendMode);
    row->addItem(Gap());
    row->addWidget(Separator(this, "frame_2"));
    row->addItem(Gap());
    row->addWidget(m_pIgnore);
    row->addItem(Gap());
    row->addWidget(m_pAntialiasing);
    row->addItem(Gap());
    row->addWidget(m_pContiguous);
    row->addItem(Gap());
    row->addWidget(m_pAllLayers);
    row->addItem(Gap());
    row->addItem(ExpandingGap());
}

VLFillCanToolbar::VLFillCanToolbar(QWidget* parent) : QWidget(parent)
{
    // Default values are set in here, before the connects below, so building the bar sends none of
    // its change signals.
    BuildForm();
    m_pPatterns = new PatternSelectWidget(this);
    m_pPatterns->hide();

    connect(m_pTolerance, qOverload<int>(&QSpinBox::valueChanged), this, &VLFillCanToolbar::ToleranceChanged);
    connect(m_pOpacity, qOverload<int>(&QSpinBox::valueChanged), this, &VLFillCanToolbar::OpacityChanged);
    connect(m_pBlendMode, qOverload<int>(&QComboBox::currentIndexChanged), this, &VLFillCanToolbar::BlendModeChanged);
    connect(m_pFillMode, qOverload<int>(&QComboBox::currentIndexChanged), this, &VLFillCanToolbar::FillModeChanged);
    connect(m_pIgnore, &QCheckBox::toggled, this, &VLFillCanToolbar::IgnoreTransparencyChanged);
    connect(m_pAntialiasing, &QCheckBox::toggled, this, &VLFillCanToolbar::AntialiasingChanged);
    connect(m_pAllLayers, &QCheckBox::toggled, this, &VLFillCanToolbar::AllLayersChanged);
    connect(m_pContiguous, &QCheckBox::toggled, this, &VLFillCanToolbar::ContiguousChanged);
    connect(m_pSelectPattern, &QToolButton::toggled, this, &VLFillCanToolbar::OnShowPatterns);
    connect(m_pPatterns, &PatternSelectWidget::ItemSelected, this, &VLFillCanToolbar::OnPatternChanged);

    // Puts the popup's current pattern on the button at start, as ItemSelected reports only later
    // choices. If there is no image for the current index, the button stays without an icon.
    QImage first;
    if (m_pPatterns->GetItemImage(m_pPatterns->CurrentIndex(), first))
        OnPatternChanged(m_pPatterns->CurrentIndex());
}

VLFillCanToolbar::~VLFillCanToolbar()
{
    // The filter goes first, so that events sent while the popup is being destroyed do not reach
    // eventFilter, which uses the popup and the button.
    m_pPatterns->removeEventFilter(this);
    delete m_pPatterns;
    m_pPatterns = nullptr;
    // Needed here as well as in CreateShortcuts, because it gives the blend keys back to
    // LayersWidget when the bar goes away.
    ReleaseShortcuts();
}

int VLFillCanToolbar::GetBlendMode() const
{
    return m_pBlendMode->currentIndex();
}

int VLFillCanToolbar::GetFillMode() const
{
    return m_pFillMode->currentIndex();
}

int VLFillCanToolbar::GetOpacity() const
{
    return m_pOpacity->value();
}

int VLFillCanToolbar::GetTolerance() const
{
    return m_pTolerance->value();
}

bool VLFillCanToolbar::IsAllLayers() const
{
    return m_pAllLayers->isChecked();
}

bool VLFillCanToolbar::IsAntialiasing() const
{
    return m_pAntialiasing->isChecked();
}

bool VLFillCanToolbar::IsContiguous() const
{
    return m_pContiguous->isChecked();
}

bool VLFillCanToolbar::IsIgnoreTransparency() const
{
    return m_pIgnore->isChecked();
}

// The bar keeps ownership and deletes the popup in its destructor, so the pointer must not be
// deleted or kept beyond the bar's life.
PatternSelectWidget* VLFillCanToolbar::GetPatterns() const
{
    return m_pPatterns;
}

// A number outside the list leaves no mode selected, and GetBlendMode then returns -1.
void VLFillCanToolbar::SetBlendMode(int mode)
{
    m_pBlendMode->setCurrentIndex(mode);
}

void VLFillCanToolbar::SetFillMode(int mode)
{
    m_pFillMode->setCurrentIndex(mode);
}

// Cut to 0 to 255 by the field, so 300 becomes 255.
void VLFillCanToolbar::SetTolerance(int value)
{
    m_pTolerance->setValue(value);
}

void VLFillCanToolbar::SetOpacity(int value)
{
    m_pOpacity->setValue(value);
}

void VLFillCanToolbar::SetAntialiasing(bool on)
{
    m_pAntialiasing->setChecked(on);
}

void VLFillCanToolbar::SetAllLayers(bool on)
{
    m_pAllLayers->setChecked(on);
}

void VLFillCanToolbar::SetContiguous(bool on)
{
    m_pContiguous->setChecked(on);
}

void VLFillCanToolbar::SetIgnoreTransparency(bool on)
{
    m_pIgnore->setChecked(on);
}

// Wraps at the end: after 12, "Addition", comes 0, "Normal". With nothing selected, -1 + 1 also
// gives 0. A disabled list is left alone.
void VLFillCanToolbar::NextBlendMode()
{
    if (!m_pBlendMode->isEnabled())
        return;
    const int next = m_pBlendMode->currentIndex() + 1;
    m_pBlendMode->setCurrentIndex(next < m_pBlendMode->count() ? next : 0);
}

void VLFillCanToolbar::PreviousBlendMode()
{
    if (!m_pBlendMode->isEnabled())
        return;
    const int previous = m_pBlendMode->currentIndex() - 1;
    // From 0 the step gives -1, which wraps to 12, the last entry.
    m_pBlendMode->setCurrentIndex(previous < 0 ? m_pBlendMode->count() - 1 : previous);
}

void VLFillCanToolbar::CreateShortcuts()
{
    // Makes a repeated call harmless, as the old shortcuts go before new ones are made. It must
    // come before ClaimBlendKeys, or the release inside it would undo the new claim.
    ReleaseShortcuts();
    LayersWidget::ClaimBlendKeys();
    m_pPreviousMode = new KTShortcut(this, QKeySequence(Qt::SHIFT + Qt::Key_Minus));
    m_pNextMode = new KTShortcut(this, QKeySequence(Qt::SHIFT + Qt::Key_Plus));
    for (int mode = 0; mode < 12; ++mode)
        m_pModeShortcuts[mode] = new KTShortcut(this, QKeySequence(Qt::SHIFT + Qt::ALT + kBlendLetters[mode]));
    KestAppKeyHook* hook = KestAppKeyHook::instance();
    // Both hook signals lead to the same slot, so a key also takes effect when the hook reports it
    // as ambiguous.
    connect(hook, &KestAppKeyHook::ShortcutActivatedAmbiguously, this, &VLFillCanToolbar::OnShortcutActivated);
    connect(hook, &KestAppKeyHook::ShortcutActivated, this, &VLFillCanToolbar::OnShortcutActivated);
    for (int digit = 0; digit <= 9; ++digit) {
        auto* shortcut = new KTShortcut(this, QKeySequence(Qt::Key_0 + digit));
        connect(shortcut, &KTShortcut::Activated, this, &VLFillCanToolbar::OnOpacityShortcut);
        // Appended in the order 0 to 9, so the position in the list equals the digit;
        // OnOpacityShortcut depends on that.
        m_opacityShortcuts << shortcut;
    }
}

void VLFillCanToolbar::ReleaseShortcuts()
{
    // Has to be noted before the pointers are cleared. It tells whether CreateShortcuts claimed
    // the blend keys, so that they are given back once per claim and not on a release with nothing
    // to free.
    const bool existed = m_pNextMode != nullptr;
    delete m_pPreviousMode;
    m_pPreviousMode = nullptr;
    delete m_pNextMode;
    m_pNextMode = nullptr;
    // Taken by reference so that the array entries themselves become null, which lets a second
    // release run without deleting anything twice.
    for (KTShortcut*& shortcut : m_pModeShortcuts) {
        delete shortcut;
        shortcut = nullptr;
    }
    KestAppKeyHook* hook = KestAppKeyHook::instance();
    disconnect(hook, &KestAppKeyHook::ShortcutActivatedAmbiguously, this, &VLFillCanToolbar::OnShortcutActivated);
    disconnect(hook, &KestAppKeyHook::ShortcutActivated, this, &VLFillCanToolbar::OnShortcutActivated);
    qDeleteAll(m_opacityShortcuts);
    m_opacityShortcuts.clear();
    if (existed)
        LayersWidget::ReleaseBlendKeys();
}

void VLFillCanToolbar::OnShortcutActivated(const QKeySequence& key, int)
{
    // The next, previous and letter shortcuts are created and released together, so this one
    // pointer vouches for all of them in the comparisons below.
    if (!m_pNextMode)
        return;
    if (key == m_pNextMode->Key()) {
        NextBlendMode();
        return;
    }
    if (key == m_pPreviousMode->Key()) {
        PreviousBlendMode();
        return;
    }
    for (int mode = 0; mode < 12; ++mode) {
        if (key == m_pModeShortcuts[mode]->Key()) {
            m_pBlendMode->setCurrentIndex(mode);
            return;
        }
    }
}

void VLFillCanToolbar::OnOpacityShortcut()
{
    // The digit is found from the sending shortcut, so this works only as a slot. Called directly,
    // sender() is null, the search gives -1 and nothing changes.
    const int digit = m_opacityShortcuts.indexOf(qobject_cast<KTShortcut*>(sender()));
    if (digit < 0)
        return;
    // Key 3 sets 30 percent and key 9 sets 90; 0 stands for 100, as no other digit reaches it.
    m_pOpacity->setValue(digit == 0 ? 100 : 10 * digit);
}

void VLFillCanToolbar::OnShowPatterns(bool checked)
{
    if (checked) {
        const QPoint corner = m_pSelectPattern->mapToGlobal(QPoint(0, 0));
        // The popup opens one pixel below the button, left edges aligned: with the button's corner
        // at (100, 50) and its height of 24, it lands at (100, 75).
        m_pPatterns->move(corner.x(), corner.y() + m_pSelectPattern->height() + 1);
        m_pPatterns->show();
        m_pPatterns->raise();
        // The popup has to be the active window, since eventFilter closes it on the
        // WindowDeactivate that follows a click elsewhere.
        m_pPatterns->activateWindow();
        m_pPatterns->setFocus(Qt::OtherFocusReason);
        m_pPatterns->installEventFilter(this);
    } else {
        // Removed before hiding, so the Hide event caused here does not come back through
        // eventFilter.
        m_pPatterns->removeEventFilter(this);
        m_pPatterns->hide();
    }
}

bool VLFillCanToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pPatterns || !m_pPatterns)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Hide) {
        // The popup was hidden by something other than the button. Unchecking the button brings it
        // back in step and, through OnShowPatterns(false), removes this filter.
        if (m_pSelectPattern->isChecked())
            m_pSelectPattern->setChecked(false);
    } else if (event->type() == QEvent::WindowDeactivate) {
        // A click on the checked button also deactivates the popup. Hiding it then would uncheck
        // the button, and the same click would check it again and reopen the popup. So with the
        // cursor over the button the popup is left for the click to close.
        const QPoint cursor = m_pSelectPattern->mapFromGlobal(QCursor::pos());
        if (!m_pSelectPattern->rect().contains(cursor) || !m_pSelectPattern->isChecked())
            m_pPatterns->hide();
    }
    // The event is only observed, so the popup still handles it itself.
    return false;
}

void VLFillCanToolbar::OnPatternChanged(int index)
{
    QImage image;
    // If the index has no usable image, the button keeps the icon it had.
    if (m_pPatterns->GetItemImage(index, image) && !image.isNull())
        m_pSelectPattern->setIcon(VLIconHelper::DisabledIcon(QPixmap::fromImage(image)));
}
