/*
 * Builds the brush settings panel: a list of eight pages beside a stack that shows the chosen one,
 * with a preview and a row of buttons below. The pages share one current brush, m_brush, which
 * SetCurrentBrush hands to them. Edits made on a page come back through BrushParameterChanged to
 * UpdateBrushPreview, while changes made elsewhere enter through BrushParamsChanged, which has the
 * pages read the brush again. List row, stack index and PageType value are the same number, so the
 * pages have to be added in order. A tick in the list switches a page on or off, and a page can
 * also set its own tick through OnEnabledDynamics.
 */
#include "VLBrushSettings.h"

#include "BrushPreview.h"
#include "IBrush.h"
#include "VLAirbrush.h"
#include "VLBrushTipShape.h"
#include "VLColorDynamics.h"
#include "VLDualBrush.h"
#include "VLFileDialog.h"
#include "VLScattering.h"
#include "VLShapeDynamics.h"
#include "VLTexture.h"
#include "VLTransfer.h"

#include <VLDeveloperMode.h>
#include <VLIconHelper.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Plain pointers to the widgets that BuildForm creates; they are null until it has run. The panel
// owns the widgets as their Qt parent, so deleting this struct frees none of them.
struct VLBrushSettingsForm
{
    QListWidget* m_pListWidget = nullptr;
    QStackedWidget* m_pStackedWidget = nullptr;
    BrushPreview* m_pPreviewWidget = nullptr;
    QToolButton* m_pSaveDefaultBrushes = nullptr;
    QToolButton* m_pLoadDefaultBrushes = nullptr;
    QToolButton* m_pSaveAsDefaultSettings = nullptr;
    QToolButton* m_pImportBrush = nullptr;
    QToolButton* m_pNewBrush = nullptr;
    QToolButton* m_pRestoreDefaultSettings = nullptr;
    QToolButton* m_pDeletePreset = nullptr;
};

namespace {

// Indexed by PageType, so the order here is the order of the list and the stack: "Texture" at
// index 3 is also list row 3 and stack index 3. The titles double as keys, since list entries are
// matched to pages by text; they must stay distinct, also when translated.
const char* const kSettingsPageTitles[] = {"Brush Tip Shape", "Shape Dynamics", "Scattering",  "Texture",
                                   "Dual Brush",      "Color Dynamics", "Airbrush",    "Transfer"};
// Has to equal the number of titles above, because the page loops use it as their bound when they
// index that array.
const int kSettingsPageCount = 8;

// Creates one 24 by 24 button in row 0 of the grid, owned by the panel. A null icon gives a button
// with the text "..." instead. The tool tip is passed untranslated and looked up here in the
// VLBrushSettings context.
QToolButton* SettingsButton(QWidget* panel, QGridLayout* row, int column, const char* name, const char* icon,
                            const char* toolTip, bool autoRaise)
{
    auto* button = new QToolButton(panel);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setIconSize(QSize(16, 16));
    if (icon)
        button->setIcon(QIcon(QLatin1String(icon)));
    else
        button->setText(QStringLiteral("..."));
    button->setToolTip(VLBrushSettings::tr(toolTip));
    if (autoRaise)
        button->setProperty("AutoRaise", true);
    row->addWidget(button, 0, column);
    return button;
}

} // namespace

VLBrushSettings::VLBrushSettings(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_form(new VLBrushSettingsForm())
{
    // BuildForm must come first: everything below dereferences the form's pointers, which are null
    // before it.
    VLBrushSettingsForm& f = *m_form;
    BuildForm();
    // BuildForm has already given these two buttons their icons by plain path; the icons from
    // VLIconHelper replace them.
    f.m_pSaveAsDefaultSettings->setIcon(VLIconHelper::DisabledIcon(QStringLiteral("theme:document_save.png")));
    f.m_pDeletePreset->setIcon(VLIconHelper::DisabledIcon(QStringLiteral("theme:recyclebin_empty.png")));

    // Read once, so the two debug buttons keep the visibility and connections they get here even
    // if the mode changes later. EnableDeleteForBrush, by contrast, asks again each time.
    const bool developer = VLDeveloperMode::IsOn();
    f.m_pSaveDefaultBrushes->setVisible(developer);
    f.m_pLoadDefaultBrushes->setVisible(developer);
    if (developer) {
        connect(f.m_pLoadDefaultBrushes, &QToolButton::clicked, this, &VLBrushSettings::OnLoadDefaultBrushes);
        connect(f.m_pSaveDefaultBrushes, &QToolButton::clicked, this, &VLBrushSettings::SaveDefaultBrushes);
    }

    // Runs before the list is connected, so the check states AddPage sets do not reach
    // OnSetEnablePage while later pages are still null.
    for (int page = 0; page < kSettingsPageCount; ++page)
        AddPage(static_cast<PageType>(page));

    // Qt calls slots in the order they were connected. The stack has to switch first, because
    // OnCurrentRowChanged takes the stack's current widget to be the page of the new row.
    connect(f.m_pListWidget, &QListWidget::currentRowChanged, f.m_pStackedWidget, &QStackedWidget::setCurrentIndex);
    connect(f.m_pListWidget, &QListWidget::currentRowChanged, this, &VLBrushSettings::OnCurrentRowChanged);
    connect(f.m_pListWidget, &QListWidget::itemChanged, this, &VLBrushSettings::OnSetEnablePage);
    // No row is current until now, so this emits currentRowChanged and brings stack and buttons in
    // line with the tip shape page.
    f.m_pListWidget->setCurrentRow(0);

    m_importMenu = new QMenu(this);
    m_importFromDocument = m_importMenu->addAction(tr("Import from document"));
    m_importFromClipboard = m_importMenu->addAction(tr("Import from clipboard"));
    m_importFromFile = m_importMenu->addAction(tr("Import from file"));
    connect(m_importFromDocument, &QAction::triggered, this, &VLBrushSettings::ImportFromDocument);
    connect(m_importFromClipboard, &QAction::triggered, this, &VLBrushSettings::ImportFromClipboard);
    connect(m_importFromFile, &QAction::triggered, this, &VLBrushSettings::OnImportFromFile);

    // The lambda reads m_brush at the time of the click, so the signal carries the brush that is
    // current then, or null if there is none.
    connect(f.m_pNewBrush, &QToolButton::clicked, this, [this] { emit NewBrush(m_brush); });
    connect(f.m_pImportBrush, &QToolButton::clicked, this, [this] {
        // The button is 24 pixels high and QRect counts its bottom edge as y = 23, so adding 1
        // opens the menu at y = 24.
        QToolButton* button = m_form->m_pImportBrush;
        // Its top-left one pixel below the button's bottom edge.
        m_importMenu->popup(button->mapToGlobal(button->rect().bottomLeft() + QPoint(0, 1)));
    });
    connect(f.m_pSaveAsDefaultSettings, &QToolButton::clicked, this, &VLBrushSettings::SaveAsDefaultSettings);
    // The button is not checkable, so the flag passed on is false.
    connect(f.m_pDeletePreset, &QToolButton::clicked, this, [this](bool checked) { emit DeletePreset(checked); });
    connect(f.m_pRestoreDefaultSettings, &QToolButton::clicked, this, &VLBrushSettings::RestoreDefaultSettings);

    connect(m_tipShape, &VLBrushTipShape::BrushParameterChanged, this, &VLBrushSettings::UpdateBrushPreview);
    // The element type is spelled out because the three pages have different classes and need
    // converting to their common base. The tip shape and dual brush pages are connected through
    // their own classes instead.
    for (VLBrushPage* page : std::initializer_list<VLBrushPage*>{m_shapeDynamics, m_scattering, m_texture}) {
        connect(page, &VLBrushPage::BrushParameterChanged, this, &VLBrushSettings::UpdateBrushPreview);
    }
    connect(m_dualBrush, &VLDualBrush::BrushParameterChanged, this, &VLBrushSettings::UpdateBrushPreview);
    for (VLBrushPage* page : std::initializer_list<VLBrushPage*>{m_colorDynamics, m_airbrush, m_transfer}) {
        connect(page, &VLBrushPage::BrushParameterChanged, this, &VLBrushSettings::UpdateBrushPreview);
    }

    // The tip shape page's value signals are passed straight on as the panel's own, so outside
    // listeners need not know the page.
    connect(m_tipShape, &VLBrushTipShape::OpacityChanged, this, &VLBrushSettings::OpacityChanged);
    connect(m_tipShape, &VLBrushTipShape::SizeChanged, this, &VLBrushSettings::SizeChanged);
    connect(m_tipShape, &VLBrushTipShape::SpacingChanged, this, &VLBrushSettings::SpacingChanged);
    connect(m_tipShape, &VLBrushTipShape::HardnessChanged, this, &VLBrushSettings::HardnessChanged);
    connect(m_tipShape, &VLBrushTipShape::RoundnessChanged, this, &VLBrushSettings::RoundnessChanged);
    connect(m_tipShape, &VLBrushTipShape::AngleChanged, this, &VLBrushSettings::AngleChanged);
    connect(m_tipShape, &VLBrushTipShape::HardnessEnabled, this, &VLBrushSettings::HardnessEnabled);
    // A brush picked on the tip shape page takes the same route as one set from outside.
    // SetCurrentBrush then passes it back to that page, and its test for an unchanged brush ends
    // the loop.
    connect(m_tipShape, &VLBrushTipShape::SignalSetCurrentBrush, this, &VLBrushSettings::SetCurrentBrush);
    connect(m_dualBrush, &VLDualBrush::DualBrushEnableChanged, this, &VLBrushSettings::DualBrushEnableChanged);
    connect(m_dualBrush, &VLDualBrush::DualBrushPatternChanged, this, &VLBrushSettings::DualBrushPatternChanged);
}

VLBrushSettings::~VLBrushSettings()
{
    // Only the struct goes here; the widgets are deleted afterwards by the QWidget destructor, as
    // children of the panel.
    delete m_form;
}

// Lays out three rows from top to bottom: list and stack, preview, buttons. The list and stack
// stay empty, as AddPage fills them later. It must run once, before any other method uses m_form's
// widgets.
void VLBrushSettings::BuildForm()
{
    VLBrushSettingsForm& f = *m_form;
    setObjectName(QStringLiteral("BrushSettings"));
    resize(574, 509);
    setWindowTitle(tr("Brush Settings"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    grid->addLayout(column, 0, 0);

    auto* pages = new QHBoxLayout;
    pages->setObjectName(QStringLiteral("horizontalLayout"));
    pages->setSpacing(0);
    f.m_pListWidget = new QListWidget(this);
    f.m_pListWidget->setObjectName(QStringLiteral("m_pListWidget"));
    f.m_pListWidget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    // Clicking an entry leaves the keyboard focus where it was.
    f.m_pListWidget->setFocusPolicy(Qt::NoFocus);
    f.m_pListWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.m_pListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.m_pListWidget->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    f.m_pListWidget->setResizeMode(QListView::Fixed);
    pages->addWidget(f.m_pListWidget);
    f.m_pStackedWidget = new QStackedWidget(this);
    f.m_pStackedWidget->setObjectName(QStringLiteral("m_pStackedWidget"));
    f.m_pStackedWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    f.m_pStackedWidget->setLineWidth(0);
    pages->addWidget(f.m_pStackedWidget);
    // List and stack share the width 1 to 4: of 500 spare pixels the list is meant to get 100 and
    // the stack 400, within their size limits.
    pages->setStretch(0, 1);
    pages->setStretch(1, 4);
    column->addLayout(pages);

    auto* previewRow = new QHBoxLayout;
    previewRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    previewRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.m_pPreviewWidget = new BrushPreview(this);
    f.m_pPreviewWidget->setObjectName(QStringLiteral("m_pPreviewWidget"));
    f.m_pPreviewWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Minimum and maximum width are both 540, so the preview keeps its width and the expanding
    // spacers on either side centre it when the panel grows.
    f.m_pPreviewWidget->setMinimumSize(540, 90);
    f.m_pPreviewWidget->setMaximumWidth(540);
    previewRow->addWidget(f.m_pPreviewWidget);
    previewRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(previewRow);

    auto* buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout_2"));
    buttons->setHorizontalSpacing(9);
    buttons->setVerticalSpacing(1);
    const QMargins margins = buttons->contentsMargins();
    buttons->setContentsMargins(margins.left(), margins.top(), 0, margins.bottom());
    // The expanding spacer in column 0 takes the spare width and pushes the buttons to the right
    // edge, where the margin was set to 0. Column 4 is left empty.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    f.m_pSaveDefaultBrushes = SettingsButton(this, buttons, 1, "m_pSaveDefaultBrushes", nullptr,
                                             "Save Default Brushes (debug only)", false);
    f.m_pLoadDefaultBrushes = SettingsButton(this, buttons, 2, "m_pLoadDefaultBrushes", nullptr,
                                             "Load Default Brushes (debug only)", false);
    f.m_pSaveAsDefaultSettings = SettingsButton(this, buttons, 3, "m_pSaveAsDefaultSettings",
                                                "theme:document_save.png", "Save as default settings", true);
    f.m_pImportBrush = SettingsButton(this, buttons, 5, "m_pImportBrush", "theme:document_import.png",
                                      "Import a new brush", true);
    f.m_pNewBrush = SettingsButton(this, buttons, 6, "m_pNewBrush", "theme:document_new.png",
                                   "Save the current brush as a new one", true);
    f.m_pRestoreDefaultSettings = SettingsButton(this, buttons, 7, "m_pRestoreDefaultSettings",
                                                 "theme:restore_settings_16.png", "Restore default settings", false);
    f.m_pDeletePreset = SettingsButton(this, buttons, 8, "m_pDeletePreset", "theme:recyclebin_empty.png",
                                       "Delete the current brush", true);
    column->addLayout(buttons);
}

// Translates at each call, so comparisons with an entry's text hold only while the text set in
// AddPage matches the current translation. The page must be from 0 to 7, as the array is indexed
// directly.
QString VLBrushSettings::PageTitle(int page) const
{
    return tr(kSettingsPageTitles[page]);
}

// Gives null for a page that has not been created and for a number outside the enumeration.
// AddPage relies on the first case to tell whether a page exists.
QWidget* VLBrushSettings::PageWidget(int page) const
{
    switch (page) {
    case BrushTipShape: return m_tipShape;
    case ShapeDynamics: return m_shapeDynamics;
    case Scattering: return m_scattering;
    case Texture: return m_texture;
    case DualBrush: return m_dualBrush;
    case ColorDynamics: return m_colorDynamics;
    case Airbrush: return m_airbrush;
    case Transfer: return m_transfer;
    default: return nullptr;
    }
}

BrushPreview* VLBrushSettings::GetPreview() const
{
    return m_form->m_pPreviewWidget;
}

// Creates a page inside a titled container, then adds the container to the stack and an entry to
// the list. Both are appended, so pages must be added in PageType order for row and stack index to
// match the page number. A page that already exists, or a number out of range, is ignored.
void VLBrushSettings::AddPage(PageType page)
{
    if (page < 0 || page >= kSettingsPageCount || PageWidget(page))
        return;
    VLBrushSettingsForm& f = *m_form;
    // Created without a parent; the stack takes ownership in addWidget below.
    auto* container = new QWidget;
    container->setStyleSheet(QStringLiteral("border: none;"));
    auto* layout = new QGridLayout(container);
    auto* title = new QLabel(container);
    title->setObjectName(QStringLiteral("SETTINGSPAGETITLE"));
    layout->addWidget(title, 0, 0);
    auto* box = new QGroupBox(container);
    auto* boxLayout = new QGridLayout(box);
    layout->addWidget(box, 1, 0);
    QWidget* widget = nullptr;
    switch (page) {
    // Each case sets the member as well as the local pointer, so that PageWidget finds the page
    // from here on.
    case BrushTipShape: widget = m_tipShape = new VLBrushTipShape(box); break;
    case ShapeDynamics: widget = m_shapeDynamics = new VLShapeDynamics(box); break;
    case Scattering: widget = m_scattering = new VLScattering(box); break;
    case Texture: widget = m_texture = new VLTexture(box); break;
    case DualBrush: widget = m_dualBrush = new VLDualBrush(box); break;
    case ColorDynamics: widget = m_colorDynamics = new VLColorDynamics(box); break;
    case Airbrush: widget = m_airbrush = new VLAirbrush(box); break;
    case Transfer: widget = m_transfer = new VLTransfer(box); break;
    }
    boxLayout->addWidget(widget, 0, 0);
    title->setText(PageTitle(page));
    f.m_pStackedWidget->addWidget(container);
    auto* entry = new QListWidgetItem(PageTitle(page), f.m_pListWidget);
    // The tip shape page cannot be switched off: its entry gets no check state and so shows no
    // check box, and its container stays enabled.
    if (page == BrushTipShape)
        return;
    entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    // Optional pages start unticked with their container disabled. The two have to agree, since
    // OnCurrentRowChanged later derives the container's state from the tick.
    entry->setCheckState(Qt::Unchecked);
    container->setEnabled(false);
    // The page number is captured by value, so one slot can serve the seven optional pages.
    const auto report = [this, page](bool on) { OnEnabledDynamics(page, on); };
    if (page == DualBrush)
        connect(m_dualBrush, &VLDualBrush::EnabledDynamics, this, report);
    else
        connect(static_cast<VLBrushPage*>(widget), &VLBrushPage::EnabledDynamics, this, report);
}

// Runs when a page reports whether its dynamics are on, and carries that to the container and the
// tick. If page 3 reports true, container 3 is enabled and entry 3 ticked, then the list returns
// to row 0.
void VLBrushSettings::OnEnabledDynamics(int page, bool on)
{
    VLBrushSettingsForm& f = *m_form;
    if (QWidget* container = f.m_pStackedWidget->widget(page))
        container->setEnabled(on);
    if (QListWidgetItem* entry = f.m_pListWidget->item(page)) {
        // The tick follows what was read: reading a brush writes nothing
        // back into it.
        const QSignalBlocker quiet(f.m_pListWidget);
        entry->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // The blocker's scope has ended, so a change of row is signalled and the stack follows to the
    // tip shape page.
    f.m_pListWidget->setCurrentRow(0);
}

// Sets how much of the newly shown page can be used, going by its tick. Row -1, which the list
// sends when nothing is current, has no entry and is ignored.
void VLBrushSettings::OnCurrentRowChanged(int row)
{
    VLBrushSettingsForm& f = *m_form;
    QListWidgetItem* entry = f.m_pListWidget->item(row);
    if (!entry)
        return;
    QWidget* container = f.m_pStackedWidget->currentWidget();
    if (entry->text() == PageTitle(BrushTipShape)) {
        // The stack as a whole may have been disabled by an unticked page, and a disabled parent
        // disables its children, so it is enabled again along with the container.
        f.m_pStackedWidget->setEnabled(true);
        if (container)
            container->setEnabled(true);
        EnableDeleteForBrush();
        return;
    }
    const bool on = entry->checkState() == Qt::Checked;
    f.m_pStackedWidget->setEnabled(on);
    if (container)
        container->setEnabled(on);
    // Deleting is offered only while the tip shape page is showing, where the brush is chosen.
    f.m_pDeletePreset->setEnabled(false);
}

// In developer mode a brush can always be deleted; otherwise only one whose default brush index is
// -1. A brush with index 0, for example, leaves the button disabled. With no brush outside
// developer mode the button keeps its state.
void VLBrushSettings::EnableDeleteForBrush()
{
    if (VLDeveloperMode::IsOn())
        m_form->m_pDeletePreset->setEnabled(true);
    else if (m_brush)
        m_form->m_pDeletePreset->setEnabled(m_brush->GetDefaultBrushIndex() == -1);
}

// Handles a changed list entry, in practice mostly a tick set by the user, and passes the new
// state to the matching page. OnEnabledDynamics blocks the list's signals to keep its own tick
// changes from arriving here.
void VLBrushSettings::OnSetEnablePage(QListWidgetItem* item)
{
    VLBrushSettingsForm& f = *m_form;
    if (!item || item->text() == PageTitle(BrushTipShape))
        return;
    const bool on = item->checkState() == Qt::Checked;
    if (item == f.m_pListWidget->currentItem()) {
        if (QWidget* container = f.m_pStackedWidget->currentWidget())
            container->setEnabled(on);
        f.m_pStackedWidget->setEnabled(on);
    } else {
        // Ticking an entry also shows its page. The row change runs OnCurrentRowChanged, which
        // sets the enabled state from the new tick, so it need not be set here.
        f.m_pListWidget->setCurrentItem(item);
    }
    for (int page = ShapeDynamics; page < kSettingsPageCount; ++page) {
        if (item->text() != PageTitle(page))
            continue;
        if (page == DualBrush)
            m_dualBrush->SetEnabled(on && m_dualBrush->IsOffered());
        else
            static_cast<VLBrushPage*>(PageWidget(page))->SetEnabled(on);
        break;
    }
}

// Makes a page available or not, apart from whether it is ticked. It acts on the page widget
// inside the container, so controls are usable only when stack, container and page are all
// enabled.
void VLBrushSettings::EnableDynamicProperty(PageType page, bool enable)
{
    QWidget* widget = PageWidget(page);
    if (!widget)
        return;
    if (page == DualBrush)
        m_dualBrush->SetOffered(enable);
    else
        widget->setEnabled(enable);
    if (QListWidgetItem* entry = m_form->m_pListWidget->item(page)) {
        const Qt::ItemFlags three = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
        // Changing flags makes the list emit itemChanged, which runs OnSetEnablePage. SetOffered
        // therefore has to come before this, so that the IsOffered test there sees the new value.
        // Flags other than these three are kept.
        entry->setFlags(enable ? (entry->flags() | three) : (entry->flags() & ~three));
    }
}

// The entry's flag, as set by EnableDynamicProperty, is the record of availability; the tick plays
// no part. A page without an entry counts as not enabled.
bool VLBrushSettings::IsDynamicPropertyEnabled(PageType page)
{
    QListWidgetItem* entry = m_form->m_pListWidget->item(page);
    return entry && (entry->flags() & Qt::ItemIsEnabled);
}

// Without a current row the list gives -1, which is cast as it is and matches no page.
VLBrushSettings::PageType VLBrushSettings::GetCurrentRow()
{
    return static_cast<PageType>(m_form->m_pListWidget->currentRow());
}

void VLBrushSettings::SetCurrentRow(PageType page)
{
    m_form->m_pListWidget->setCurrentRow(page);
}

void VLBrushSettings::LoadDualBrushSettings(bool enable, int index)
{
    m_dualBrush->LoadDualBrushSettings(enable, index);
    // The list's signals are not blocked here: if the tick changes, OnSetEnablePage runs, shows
    // the dual brush page and sets its enabled state. Loading comes first, so that happens with
    // the new settings in place.
    if (QListWidgetItem* entry = m_form->m_pListWidget->item(DualBrush))
        entry->setCheckState(enable ? Qt::Checked : Qt::Unchecked);
}

// Adds to the tip shape page first, then tells listeners, then the dual brush page; RemoveBrush
// goes the opposite way. The current brush is not set here, and the result is true in every case.
bool VLBrushSettings::AddBrush(IBrush* brush)
{
    m_tipShape->AddBrush(brush);
    if (brush)
        m_form->m_pSaveAsDefaultSettings->setEnabled(brush->CanSaveAsDefaultSettings());
    emit BrushAdded(brush);
    m_dualBrush->AddBrush(brush);
    return true;
}

void VLBrushSettings::RemoveBrush(IBrush* brush)
{
    m_dualBrush->RemoveBrush(brush);
    emit BrushRemoved(brush);
    m_tipShape->RemoveBrush(brush);
    // The caller destroys the brush next: no page may keep it, whether or
    // not the grid had it selected.
    if (brush && brush == m_brush)
        SetCurrentBrush(nullptr);
    // The brush must still be alive here, as it is asked once more after the pages have dropped
    // it.
    if (brush)
        m_form->m_pSaveAsDefaultSettings->setEnabled(brush->CanSaveAsDefaultSettings());
}

void VLBrushSettings::Clear()
{
    // Listeners are told first, while the pages still hold their brushes.
    emit ClearBrushSet();
    m_tipShape->Clear();
    m_dualBrush->Clear();
}

void VLBrushSettings::SetOnlySelectionBrush(IBrush* brush)
{
    m_tipShape->SetOnlySelection(brush);
}

// Needs a current brush, as m_brush is used without a test; callers check for one first.
void VLBrushSettings::EnableDefaultButtons()
{
    m_form->m_pSaveAsDefaultSettings->setEnabled(m_brush->CanSaveAsDefaultSettings());
    m_form->m_pRestoreDefaultSettings->setEnabled(m_brush->CanRestoreDefaultSettings());
}

// Returns false if the brush is already current, true if it changed, also when it changed to null.
// Listeners are told in a fixed order after the pages and preview have the brush.
bool VLBrushSettings::SetCurrentBrush(IBrush* pBrush)
{
    if (pBrush == m_brush)
        return false;
    // Set before the pages are told, so a page that signals the same brush back meets the test
    // above and does not start another round.
    m_brush = pBrush;
    m_tipShape->SetCurrentBrush(pBrush);
    m_shapeDynamics->SetCurrentBrush(pBrush);
    m_scattering->SetCurrentBrush(pBrush);
    m_texture->SetCurrentBrush(pBrush);
    m_dualBrush->SetCurrentBrush(pBrush);
    m_colorDynamics->SetCurrentBrush(pBrush);
    m_airbrush->SetCurrentBrush(pBrush);
    m_transfer->SetCurrentBrush(pBrush);
    // With null the pages are cleared, but the preview, the buttons and the signals below are left
    // alone.
    if (!pBrush)
        return true;
    m_form->m_pPreviewWidget->SetBrush(pBrush);
    EnableDefaultButtons();
    if (!pBrush->GetDefaultSettingsFlag())
        emit DefaultSettingsChanged();
    emit BrushParameterChanged(pBrush);
    emit CurrentBrushChanged(pBrush);
    emit SignalSetCurrentBrush(pBrush);
    // Listeners may have changed or replaced the brush.
    if (m_brush) {
        EnableDefaultButtons();
        EnableDeleteForBrush();
    }
    return true;
}

// Has each page load its controls from the brush again without changing which brush is current.
void VLBrushSettings::ReadPages(IBrush* brush)
{
    m_tipShape->ReadBrushData(brush);
    m_shapeDynamics->ReadBrushData(brush);
    m_scattering->ReadBrushData(brush);
    m_texture->ReadBrushData(brush);
    m_dualBrush->ReadBrushData(brush);
    m_colorDynamics->ReadBrushData(brush);
    m_airbrush->ReadBrushData(brush);
    m_transfer->ReadBrushData(brush);
}

// For changes made to the current brush outside the pages. Another brush, or null, is ignored,
// because the pages show only the current one.
void VLBrushSettings::BrushParamsChanged(IBrush* brush)
{
    if (!brush || brush != m_brush)
        return;
    ReadPages(brush);
    m_form->m_pPreviewWidget->SetBrush(brush);
    EnableDefaultButtons();
    if (!brush->GetDefaultSettingsFlag())
        emit DefaultSettingsChanged();
    emit BrushParameterChanged(brush);
}

// For edits made on a page, so the pages are not read again, unlike in BrushParamsChanged. The
// brush comes from the signal and may be null: the preview and the signal still get it, but the
// buttons keep their state.
void VLBrushSettings::UpdateBrushPreview(IBrush* pBrush)
{
    m_form->m_pPreviewWidget->SetBrush(pBrush);
    if (pBrush) {
        m_form->m_pSaveAsDefaultSettings->setEnabled(pBrush->CanSaveAsDefaultSettings());
        m_form->m_pRestoreDefaultSettings->setEnabled(pBrush->CanRestoreDefaultSettings());
        if (!pBrush->GetDefaultSettingsFlag())
            emit DefaultSettingsChanged();
    }
    emit BrushParameterChanged(pBrush);
}

// SetCurrentBrush returns before it reaches the preview when given null, so the preview is told to
// let go of its brush by this separate call.
void VLBrushSettings::ReleasePreviewBrush()
{
    m_form->m_pPreviewWidget->LetGoOfBrush();
}

void VLBrushSettings::SaveAsDefaultSettings()
{
    if (!m_brush)
        return;
    m_brush->SaveAsDefaultSettings();
    m_brush->SetDefaultSettingsFlag(true);
    // The settings now equal the defaults, so there is nothing to save or restore until the next
    // edit. The parameters themselves did not change, so BrushParameterChanged is not sent.
    m_form->m_pSaveAsDefaultSettings->setEnabled(false);
    m_form->m_pRestoreDefaultSettings->setEnabled(false);
    emit DefaultSettingsChanged();
}

void VLBrushSettings::RestoreDefaultSettings()
{
    if (!m_brush)
        return;
    m_brush->RestoreDefaultSettings();
    m_form->m_pSaveAsDefaultSettings->setEnabled(false);
    m_form->m_pRestoreDefaultSettings->setEnabled(false);
    // The brush's values have changed under the pages, so they are read again and listeners told.
    // This also sets both buttons anew from the brush's own answers.
    BrushParamsChanged(m_brush);
}

// Tells the panel it is blocked while the file dialog is open and unblocked afterwards. The two
// events form a pair, so a return between them would leave the panel blocked. The result is empty
// if no file was chosen.
QStringList VLBrushSettings::AskForBrushFiles()
{
    QEvent blocked(QEvent::WindowBlocked);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QApplication::sendEvent(this, &blocked);
    const QStringList files = VLFileDialog::GetOpenFileNames(tr("Select image file"), QDir::currentPath(),
                                                             tr("Image Files (*.png *.jpg *.bmp *.abr)"));
    QEvent unblocked(QEvent::WindowUnblocked);
    QApplication::sendEvent(this, &unblocked);
    return files;
}

void VLBrushSettings::OnImportFromFile()
{
    const QStringList files = AskForBrushFiles();
    if (!files.isEmpty())
        emit ImportFromFiles(files);
}

void VLBrushSettings::OnLoadDefaultBrushes()
{
    // The button is connected only in developer mode; testing again covers direct calls and a mode
    // that was turned off since.
    if (!VLDeveloperMode::IsOn())
        return;
    const QStringList files = AskForBrushFiles();
    if (!files.isEmpty())
        emit LoadDefaultBrushes(files);
}

// These calls pass straight to the tip shape page. Resulting changes return through the signals
// connected in the constructor.
void VLBrushSettings::NextBrush() { m_tipShape->NextBrush(); }
void VLBrushSettings::PreviousBrush() { m_tipShape->PreviousBrush(); }
void VLBrushSettings::FirstBrush() { m_tipShape->FirstBrush(); }
void VLBrushSettings::LastBrush() { m_tipShape->LastBrush(); }
void VLBrushSettings::IncreaseBrush() { m_tipShape->IncreaseBrush(); }
void VLBrushSettings::ShrinkBrush() { m_tipShape->ShrinkBrush(); }
void VLBrushSettings::Increase25Brush() { m_tipShape->Increase25Brush(); }
void VLBrushSettings::Shrink25Brush() { m_tipShape->Shrink25Brush(); }
void VLBrushSettings::SetOpacity(int opacity) { m_tipShape->SetOpacity(opacity); }
void VLBrushSettings::SetSize(int size) { m_tipShape->SetSize(size); }
void VLBrushSettings::SetHardness(int hardness) { m_tipShape->SetHardness(hardness); }
void VLBrushSettings::SetSpacing(int spacing) { m_tipShape->SetSpacing(spacing); }
void VLBrushSettings::SetAntialiasing(bool on) { m_tipShape->SetAntialiasing(on); }
void VLBrushSettings::SetRoundness(int roundness) { m_tipShape->SetRoundness(roundness); }
void VLBrushSettings::SetAngle(int angle) { m_tipShape->SetAngle(angle); }

void VLBrushSettings::SetHardnessVisibility(bool visible) { m_tipShape->SetHardnessVisibility(visible); }
void VLBrushSettings::SetSpacingVisibility(bool visible) { m_tipShape->SetSpacingVisibility(visible); }
void VLBrushSettings::SetOpacityVisibility(bool visible) { m_tipShape->SetOpacityVisibility(visible); }
void VLBrushSettings::SetOpacityLabelText(const QString& text) { m_tipShape->SetOpacityLabelText(text); }
// Flow belongs to the transfer page, unlike the other visibility settings here.
void VLBrushSettings::SetFlowVisibility(bool visible) { m_transfer->SetFlowVisibility(visible); }
void VLBrushSettings::EnableImportFromDocument(bool enable) { m_importFromDocument->setEnabled(enable); }
void VLBrushSettings::EnableImportFromClipboard(bool enable) { m_importFromClipboard->setEnabled(enable); }
void VLBrushSettings::EnableImportFromFile(bool enable) { m_importFromFile->setEnabled(enable); }
// Holds only until the next brush change or edit, when the button is set again from the brush's
// own answer.
void VLBrushSettings::EnableSave(bool enable) { m_form->m_pSaveAsDefaultSettings->setEnabled(enable); }
void VLBrushSettings::EnableRestore(bool enable) { m_form->m_pRestoreDefaultSettings->setEnabled(enable); }
