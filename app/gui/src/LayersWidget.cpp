/*
 * Builds the panel with the Layers, Channels, Paths and Clipboard tabs and ties it to one document
 * view at a time. The constructor lays out the form, then wires signals, fills the blend combo and
 * makes the shortcuts, each step using widgets from the steps before it. setDocumentView drops the
 * old view's connections through Connect, stores the new view and connects again; Model, Document
 * and History look up their results from that stored view. Blending and stylizing signals are
 * gathered by a 300 ms timer before the warning icon changes. Blend-mode keys arrive through the
 * application key hook and are ignored while another part holds a claim.
 */
#include "LayersWidget.h"

#include "KTChannelsListView.h"
#include "KTElidedTextLabel.h"
#include "KTLayersListView.h"
#include "KTMdiArea.h"
#include "KTShortcut.h"
#include "KestAppKeyHook.h"
#include "PathListView.h"
#include "VLDocumentView.h"
#include "VLGUI.h"
#include "VLTextFit.h"

#include <KTChannelModel.h>
#include <KTCommonComboBox.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTPathsListModel.h>
#include <KTStyleProxy.h>
#include <KTWidget.h>
#include <KestUndoStack.h>
#include <VLApplication.h>
#include <VLDiagnostics.h>
#include <VLSpinBoxWithSlider.h>

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMetaEnum>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor, not only by InitInstance, and cleared by the destructor of the panel it
// points to.
LayersWidget* LayersWidget::m_pInstance = nullptr;
// A count rather than a flag, so several claimers can overlap. While it is above zero
// OnShortcutActivated leaves the blend mode alone.
int LayersWidget::s_blendKeyClaims = 0;

namespace {

// The constructor reads the adjustment window's geometry under this key and the destructor writes
// it back. Changing the text drops the positions users have stored.
const char kAdjustmentGeometryKey[] = "LayersWidget/AdjustmentPanelGeometry";

// The caller must hand the spacer to a layout at once: the layout then owns and deletes it, and
// nothing else here does. It stretches sideways only, so it pushes its neighbours apart without
// adding height.
QSpacerItem* HorizontalSpacer(int width, int height)
{
    return new QSpacerItem(width, height, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

// ---------------------------------------------------------------------------
// The one panel

void LayersWidget::InitInstance(QWidget* parent)
{
    // A panel constructed directly has already registered itself, so this makes no second one and
    // the new parent is ignored.
    if (!m_pInstance)
        m_pInstance = new LayersWidget(parent);
}

// Null before a panel is made and after it is destroyed, so callers have to check the result.
LayersWidget* LayersWidget::GetInstance()
{
    return m_pInstance;
}

// Can be called with no panel, since deleting null does nothing. The destructor runs in full
// before the pointer is cleared here, so code called from it can still reach the panel through
// GetInstance for most of its body.
void LayersWidget::ReleaseInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

// Each claim needs one matching ReleaseBlendKeys. With two claims and one release the count is 1
// and the keys stay off for this panel. The count is static, so claims can be made before the
// panel exists and survive its replacement.
void LayersWidget::ClaimBlendKeys()
{
    ++s_blendKeyClaims;
}

void LayersWidget::ReleaseBlendKeys()
{
    // Stops at zero, so a surplus release cannot push the count to -1 and make the next claim come
    // out as 0, which would leave the keys active despite the claim.
    if (s_blendKeyClaims > 0)
        --s_blendKeyClaims;
}

LayersWidget::LayersWidget(QWidget* parent) : QWidget(parent)
{
    // Registered first, because InitInstance assigns the pointer only after the constructor
    // returns. Code that runs while the form is being built can then already find the panel
    // through GetInstance.
    m_pInstance = this;
    m_pVisibilityAction = new QAction(tr("Layers panel"), this);
    m_pVisibilityAction->setObjectName(QStringLiteral("LayersPanelVisibility"));
    m_pVisibilityAction->setShortcut(QKeySequence(Qt::Key_F7));

    // Qt::Tool makes this a separate floating window, but it is still a child object of the panel
    // and is destroyed with it.
    m_pAdjustmentPanel = new KTWidget(this, Qt::Tool);
    m_pAdjustmentPanel->setObjectName(QStringLiteral("m_pAdjustmentPanel"));
    m_pAdjustmentPanel->hide();
    m_pAdjustmentPanel->setMinimumWidth(372);
    // The default is an empty rectangle, so with nothing stored, or a stored size without width or
    // height, the window keeps its default placement.
    const QRect stored = VLApplication::GetUserValue(QLatin1String(kAdjustmentGeometryKey), QRect()).toRect();
    if (!stored.isEmpty())
        m_pAdjustmentPanel->setGeometry(stored);
    m_pAdjustmentPanelLayout = new QGridLayout(m_pAdjustmentPanel->Content());
    m_pAdjustmentPanelLayout->setSpacing(0);
    m_pAdjustmentPanelLayout->setContentsMargins(0, 0, 0, 0);

    m_pAdjustmentLayerMenu = new QMenu(this);
    // Has to come before the connections and filters below: it creates the tab widget, lists and
    // buttons they refer to.
    BuildForm();
    m_pBlendingState->hide();
    // Filters are installed only after BuildForm because eventFilter asks m_pClipboardList for its
    // viewport whenever no earlier branch matches. An event arriving before the Clipboard tab
    // exists would find no list there.
    m_pTabWidget->installEventFilter(this);
    m_pLockTransparent->setShortcut(QKeySequence(Qt::Key_Slash));

    // Queued, so the files are handled once control is back in the event loop and not inside the
    // list's own drop handling. The other list signals run their slots directly.
    connect(m_pLayersListView, &KTLayersListView::DropFiles, this, &LayersWidget::DropLayerFiles, Qt::QueuedConnection);
    connect(m_pLayersListView, &KTLayersListView::SelectedZero, this, &LayersWidget::OnSelectedZero);
    connect(m_pLayersListView, &KTLayersListView::SelectedOne, this, &LayersWidget::OnSelectedOne);
    connect(m_pLayersListView, &KTLayersListView::Selected2Above, this, &LayersWidget::OnSelected2Above);
    connect(m_pLayersListView, &KTLayersListView::LayerFocusChanged, this, &LayersWidget::LayerFocusChanged);
    connect(m_pLayersListView, &KTLayersListView::EditColorFillLayer, this, &LayersWidget::EditColorFillLayer);
    connect(m_pLayersListView, &KTLayersListView::LoadImageToLayer, this, &LayersWidget::LoadImageToLayer);
    connect(m_pLayersListView, &KTLayersListView::LoadImageToMask, this, &LayersWidget::LoadImageToMask);
    connect(m_pLayersListView, &KTLayersListView::EditAdjustment, this, &LayersWidget::OnEditAdjustment);
    setAcceptDrops(true);

    // The lambda drops the checked flag that clicked carries, so it cannot end up as an argument
    // of OnAddLayer.
    connect(m_pNewLayer, &QToolButton::clicked, m_pLayersListView, [this] { m_pLayersListView->OnAddLayer(); });
    connect(m_pCreateMask, &QToolButton::clicked, this, [this] {
        // The document is looked up at click time, not captured, because the bound view can change
        // between clicks. With no document the choice falls to the same argument as with no
        // selection.
        KTDocumentInterface* document = Document();
        m_pLayersListView->OnCreateMask(document && document->HasSelection() ? 5 : 1);
    });
    connect(m_pLoadMaskAsSelection, &QToolButton::clicked, m_pLayersListView,
            &KTLayersListView::OnCreateSelectionFromMask);
    connect(m_pNewAdjustmentLayer, &QToolButton::clicked, this, &LayersWidget::OnShowAdjustmentMenu);
    connect(m_pDeleteLayer, &QToolButton::clicked, m_pLayersListView, &KTLayersListView::OnDeleteLayer);
    connect(m_pNewGroup, &QToolButton::clicked, m_pLayersListView,
            &KTLayersListView::OnCreateGroupFromLayersSilent);

    FillBlendCombo();
    connect(m_pDeletePath, &QToolButton::clicked, this, &LayersWidget::DeleteCurrentPath);
    connect(m_pMakeNewPath, &QToolButton::clicked, this, &LayersWidget::NewPath);
    connect(m_pLoadAsSelection, &QToolButton::clicked, this, &LayersWidget::MakeSelectionFromPath);
    connect(m_pStrokeWithBrush, &QToolButton::clicked, this, &LayersWidget::OnStrokeWithBrush);
    connect(m_pFillWithForeground, &QToolButton::clicked, this, &LayersWidget::FillPathWithForeground);
    MakePathListElementMenu();
    m_pPathList->installEventFilter(this);

    LayerCurrentIndexChanged(QModelIndex());
    MakeBlendShortcuts();

    m_pAdjustmentPanel->installEventFilter(this);
    // The list takes no focus, and its wheel events go to the viewport rather than to the list
    // itself, which is why the filter sits on the viewport.
    m_pClipboardList->setFocusPolicy(Qt::NoFocus);
    m_pClipboardList->viewport()->installEventFilter(this);

    // Runs before the toggled connection below, so a change it makes to the check box is not taken
    // for a click by the user and does not reach OnStyleToggled.
    HideDocumentStyle();
    connect(m_pStyleEnable, &QCheckBox::toggled, this, &LayersWidget::OnStyleToggled);
    m_pStyleName->installEventFilter(this);
    m_pStyledThumbnail->installEventFilter(this);
    // Unbound from the start, so binding null at once changes nothing.
    SetToInitState();
}

LayersWidget::~LayersWidget()
{
    // The children (a view among them, in a gallery or a test) go after this
    // body: nothing they or their documents signal may reach the panel then.
    disconnect(m_pLayersListView, nullptr, this, nullptr);
    if (m_pDocumentView)
        m_pDocumentView->removeAction(m_pDeleteAction);
    // Works from the stored bound pointers, so it also undoes the document, model and history
    // connections when the view has already gone and m_pDocumentView is null.
    Connect(m_pDocumentView, false);
    if (m_pathSelection)
        disconnect(m_pathSelection, nullptr, this, nullptr);
    // Deleted here rather than with the other children, so Backspace can no longer trigger the
    // delete action during the rest of the teardown.
    delete m_pBackspaceShortcut;
    m_pBackspaceShortcut = nullptr;
    // The geometry has to be read now: the window is a child and is destroyed after this body.
    // Removing the filter keeps its last events away from a half-destroyed panel.
    if (m_pAdjustmentPanel) {
        VLApplication::SetUserValue(QLatin1String(kAdjustmentGeometryKey), m_pAdjustmentPanel->geometry());
        m_pAdjustmentPanel->removeEventFilter(this);
    }
    // The adjustment widget belongs to its session, not to the panel.
    ReleaseAdjustmentWidget();
    delete m_pPathElementMenu;
    m_pPathElementMenu = nullptr;
    delete m_pAdjustmentLayerMenu;
    m_pAdjustmentLayerMenu = nullptr;
    m_pathElementActions.clear();
    // The main window owns the Layer via Copy action but not its handler.
    delete m_pLayerViaCopyAction.data();
    // Clears the pointer only if it still names this panel. When a second panel was constructed
    // later, the pointer names that one and has to survive this destructor.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

// ---------------------------------------------------------------------------
// The form

QToolButton* LayersWidget::MakeButton(QWidget* parent, const char* name, const QString& tip, const char* icon,
                                      const char* disabledIcon, bool fixed)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    button->setMinimumSize(24, 24);
    if (fixed)
        button->setMaximumSize(24, 24);
    // Without a picture for the disabled state Qt derives a greyed one from the normal picture,
    // which is what the lock buttons rely on.
    QIcon pictures{QString(QLatin1String(icon))};
    if (disabledIcon)
        pictures.addFile(QLatin1String(disabledIcon), QSize(), QIcon::Disabled);
    button->setIcon(pictures);
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::NoFocus);
    button->setEnabled(false);
    return button;
}

// Creates the widgets, while most of the signal wiring is left to the constructor. The four page
// builders fill member pointers that later code uses unchecked, so each of them must run here.
// Their order gives the starting order of the tabs.
void LayersWidget::BuildForm()
{
    setObjectName(QStringLiteral("LayersWidget"));
    setWindowTitle(tr("Form"));
    resize(762, 975);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_3"));
    grid->setSpacing(0);
    grid->setContentsMargins(6, 0, 6, 6);
    m_pTabWidget = new QTabWidget(this);
    m_pTabWidget->setObjectName(QStringLiteral("m_pTabWidget"));
    // No minimum of its own: the pages' minimums (the blend row's texts in
    // the theme's font) make the panel's.
    m_pTabWidget->setFocusPolicy(Qt::NoFocus);
    // The user can drag tabs around, so a tab's index does not identify its page for long. Compare
    // page widgets such as m_pPathsWidget instead of index numbers.
    m_pTabWidget->setMovable(true);
    grid->addWidget(m_pTabWidget, 0, 0);
    BuildLayersTab();
    BuildChannelsTab();
    BuildPathsTab();
    BuildClipboardTab();
    m_pTabWidget->setCurrentIndex(0);
}

// The page has three rows: the settings grid on top, the layers list in the middle and the button
// row below. The settings grid is eight columns wide, 0 to 7, and the column numbers and spans in
// this method depend on one another.
void LayersWidget::BuildLayersTab()
{
    m_pLayersWidget = new QWidget(m_pTabWidget);
    m_pLayersWidget->setObjectName(QStringLiteral("m_pLayersWidget"));
    auto* page = new QGridLayout(m_pLayersWidget);
    page->setObjectName(QStringLiteral("gridLayout_2"));
    {
        // Narrow side margins: the dock starts narrow.
        const QMargins margins = page->contentsMargins();
        page->setContentsMargins(3, margins.top(), 3, margins.bottom());
    }

    auto* top = new QGridLayout;
    top->setObjectName(QStringLiteral("gridLayout"));
    top->setContentsMargins(0, 9, 0, 0);
    // The blend row has a layout of its own: in the grid the lock buttons
    // under the combo would hold it wide. Its label, combo and field keep
    // their texts whole, so the row's minimum is the panel's.
    auto* blendRow = new QHBoxLayout;
    blendRow->setObjectName(QStringLiteral("m_pBlendRowLayout"));
    blendRow->setSpacing(3);
    auto* typeLabel = new QLabel(tr("Type:"), m_pLayersWidget);
    typeLabel->setObjectName(QStringLiteral("label"));
    typeLabel->setMinimumWidth(35);
    typeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    blendRow->addWidget(typeLabel);
    m_pBlendCombo = new KTCommonComboBox(m_pLayersWidget);
    m_pBlendCombo->setObjectName(QStringLiteral("m_pBlendCombo"));
    m_pBlendCombo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pBlendCombo->setFocusPolicy(Qt::NoFocus);
    m_pBlendCombo->setMaxVisibleItems(30);
    // As wide as its longest mode's name in the theme's font: the panel (and
    // the dock's starting width) follows, so no name is cut.
    m_pBlendCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_pBlendCombo->setIconSize(QSize(0, 0));
    VLTextFit::KeepComboItemsWhole(m_pBlendCombo);
    blendRow->addWidget(m_pBlendCombo, 1);
    auto* opacityFrame = new QFrame(m_pLayersWidget);
    opacityFrame->setObjectName(QStringLiteral("m_pOpacityLabelFrame"));
    opacityFrame->setFrameShape(QFrame::NoFrame);
    auto* opacityLayout = new QGridLayout(opacityFrame);
    opacityLayout->setObjectName(QStringLiteral("m_pOpacityLabelLayout"));
    opacityLayout->setSpacing(0);
    opacityLayout->setContentsMargins(0, 0, 0, 0);
    // The label keeps its whole text: its minimum is the text's width.
    m_pOpacityLabel = new QLabel(tr("Opacity:"), opacityFrame);
    m_pOpacityLabel->setObjectName(QStringLiteral("m_pOpacityLabel"));
    m_pOpacityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    opacityLayout->addWidget(m_pOpacityLabel, 0, 0);
    blendRow->addWidget(opacityFrame);
    m_pOpacitySpin = new VLSpinBoxWithSlider(m_pLayersWidget);
    m_pOpacitySpin->setObjectName(QStringLiteral("m_pOpacitySpin"));
    m_pOpacitySpin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pOpacitySpin->setFocusPolicy(Qt::NoFocus);
    m_pOpacitySpin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_pOpacitySpin->setMaximum(100);
    m_pOpacitySpin->setSuffix(QStringLiteral("%"));
    // Its size hint follows the theme's font and padding, so "100%" and
    // the arrows always fit.
    blendRow->addWidget(m_pOpacitySpin);
    // Spans all eight columns of the grid, so the blend row's width is not tied to that of the
    // lock buttons in the row below.
    top->addLayout(blendRow, 0, 0, 1, 8);

    auto* lockLabel = new QLabel(tr("Lock: "), m_pLayersWidget);
    lockLabel->setObjectName(QStringLiteral("m_pLockLabel"));
    lockLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    lockLabel->setMinimumWidth(35);
    lockLabel->setTextFormat(Qt::RichText);
    lockLabel->setMargin(2);
    top->addWidget(lockLabel, 1, 0);
    // Each entry holds the address of a member pointer, so the loop below can both create the
    // button and store it where the rest of the class finds it. QT_TR_NOOP only marks the tip for
    // translation; tr() in the loop does the lookup at run time.
    const struct
    {
        const char* name;
        const char* tip;
        const char* icon;
        QToolButton** button;
    } locks[] = {
        {"m_pLockTransparent", QT_TR_NOOP("Lock transparent pixels"), "theme:locktransparent.png", &m_pLockTransparent},
        {"m_pLockImage", QT_TR_NOOP("Lock image pixels"), "theme:lockpixels.png", &m_pLockImage},
        {"m_pLockPosition", QT_TR_NOOP("Lock position"), "theme:lockposition.png", &m_pLockPosition},
        {"m_pLockAll", QT_TR_NOOP("Lock all"), "theme:lockall.png", &m_pLockAll},
    };
    // Column 0 holds the lock label, so the four buttons take columns 1 to 4. The spacer after the
    // loop starts at 5 and spans three columns, up to 7. A fifth lock button would land on the
    // spacer and needs that position moved as well.
    int column = 1;
    for (const auto& lock : locks) {
        QToolButton* button = MakeButton(m_pLayersWidget, lock.name, tr(lock.tip), lock.icon, nullptr, true);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoFillBackground(false);
        *lock.button = button;
        top->addWidget(button, 1, column++);
    }
    top->addItem(HorizontalSpacer(40, 20), 1, 5, 1, 3);
    // Room to spare goes to the last column: the lock buttons stay by their
    // label and the style texts get the width.
    top->setColumnStretch(7, 1);

    auto* styleSwitch = new QHBoxLayout;
    styleSwitch->setObjectName(QStringLiteral("horizontalLayout_4"));
    styleSwitch->addItem(HorizontalSpacer(0, 20));
    m_pStyleEnable = new QCheckBox(m_pLayersWidget);
    m_pStyleEnable->setObjectName(QStringLiteral("m_pStyleEnable"));
    m_pStyleEnable->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    styleSwitch->addWidget(m_pStyleEnable);
    styleSwitch->addItem(HorizontalSpacer(0, 20));
    top->addLayout(styleSwitch, 2, 0);
    auto* styleArea = new QHBoxLayout;
    styleArea->setObjectName(QStringLiteral("horizontalLayout_3"));
    // This label and the style name below act as buttons: eventFilter turns a left press on either
    // into a trigger of the style window action, hence the pointing hand on both.
    m_pStyledThumbnail = new QLabel(m_pLayersWidget);
    m_pStyledThumbnail->setObjectName(QStringLiteral("m_pStyledThumbnail"));
    m_pStyledThumbnail->setToolTip(tr("Image Style Window"));
    m_pStyledThumbnail->setMinimumSize(0, 0);
    m_pStyledThumbnail->setMaximumSize(48, 48);
    m_pStyledThumbnail->setCursor(Qt::PointingHandCursor);
    styleArea->addWidget(m_pStyledThumbnail);
    auto* styleTexts = new QVBoxLayout;
    styleTexts->setObjectName(QStringLiteral("verticalLayout_2"));
    styleTexts->setSpacing(0);
    styleTexts->setContentsMargins(0, 0, -1, 0);
    // Elided, so a long style name does not hold the panel wide.
    m_pStyleTopLabel = new KTElidedTextLabel(m_pLayersWidget);
    m_pStyleTopLabel->setUnelidedText(tr("Image style"));
    m_pStyleTopLabel->setObjectName(QStringLiteral("m_pStyleTopLabel"));
    m_pStyleTopLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    styleTexts->addWidget(m_pStyleTopLabel);
    m_pStyleName = new KTElidedTextLabel(m_pLayersWidget);
    m_pStyleName->setUnelidedText(tr("Style name"));
    m_pStyleName->setObjectName(QStringLiteral("m_pStyleName"));
    m_pStyleName->setToolTip(tr("Image Style Window"));
    QFont bold = m_pStyleName->font();
    bold.setWeight(75);
    m_pStyleName->setFont(bold);
    m_pStyleName->setCursor(Qt::PointingHandCursor);
    m_pStyleName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    styleTexts->addWidget(m_pStyleName);
    styleArea->addLayout(styleTexts);
    m_pBlendingState = new QLabel(m_pLayersWidget);
    m_pBlendingState->setObjectName(QStringLiteral("m_pBlendingState"));
    m_pBlendingState->setToolTip(tr("Composition is not actual"));
    m_pBlendingState->setFixedSize(24, 24);
    m_pBlendingState->setPixmap(QPixmap(QStringLiteral("theme:warningicon.png")));
    m_pBlendingState->setScaledContents(true);
    styleArea->addWidget(m_pBlendingState);
    top->addLayout(styleArea, 2, 1, 1, 7);
    page->addLayout(top, 0, 0);

    auto* itemsArea = new QWidget(m_pLayersWidget);
    itemsArea->setObjectName(QStringLiteral("m_pItemsViewAreaWidget"));
    auto* itemsLayout = new QGridLayout(itemsArea);
    itemsLayout->setSpacing(0);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayersListView = new KTLayersListView(itemsArea);
    m_pLayersListView->setObjectName(QStringLiteral("LayersList"));
    m_pLayersListView->setDragEnabled(true);
    m_pLayersListView->setAcceptDrops(true);
    m_pLayersListView->setDropIndicatorShown(true);
    m_pLayersListView->setFocusPolicy(Qt::NoFocus);
    // Starts the list unbound, matching the panel, which has no view until setDocumentView is
    // called.
    m_pLayersListView->SetDocumentView(nullptr);
    itemsLayout->addWidget(m_pLayersListView, 0, 0);
    page->addWidget(itemsArea, 1, 0);

    auto* bottom = new QGridLayout;
    bottom->setObjectName(QStringLiteral("gridLayout_8"));
    bottom->setHorizontalSpacing(9);
    bottom->setVerticalSpacing(1);
    // These buttons come out of MakeButton disabled. setDocumentView switches new layer, new
    // adjustment layer and new group with the view; the other three are not touched there.
    m_pLoadMaskAsSelection = MakeButton(m_pLayersWidget, "m_pLoadMaskAsSelection", tr("Load the mask as a selection"),
                                        "theme:loadpathasselection.png", "theme:loadpathasselection_disabled.png", true);
    m_pNewLayer = MakeButton(m_pLayersWidget, "m_pNewLayer", tr("Create New Layer"), "theme:layer_add.png",
                             "theme:layer_add_disabled.png", false);
    m_pNewAdjustmentLayer = MakeButton(m_pLayersWidget, "m_pNewAdjustmentLayer", tr("Create New Adjustment Layer"),
                                       "theme:adjustment_add.png", "theme:adjustment_add_disabled.png", false);
    m_pNewGroup = MakeButton(m_pLayersWidget, "m_pNewGroup", tr("Group from Layers"), "theme:group_closed_32.png",
                             "theme:group_closed_32_disabled.png", false);
    m_pCreateMask = MakeButton(m_pLayersWidget, "m_pCreateMask", tr("Create Layer Mask"), "theme:saveaschannel.png",
                               "theme:saveaschannel_disabled.png", false);
    m_pDeleteLayer = MakeButton(m_pLayersWidget, "m_pDeleteLayer", tr("Remove Layer"), "theme:deletecurrentpath.png",
                                "theme:deletecurrentpath_disabled.png", false);
    // The new-layer button keeps the default icon size, the adjustment and
    // group buttons the default focus and icon size too.
    for (QToolButton* button : {m_pNewLayer, m_pNewAdjustmentLayer, m_pNewGroup})
        button->setIconSize(QSize());
    // Overrides the NoFocus policy from MakeButton for these two. The new-layer button keeps
    // NoFocus, so clicking it leaves the keyboard focus where it was.
    m_pNewAdjustmentLayer->setFocusPolicy(Qt::StrongFocus);
    m_pNewGroup->setFocusPolicy(Qt::StrongFocus);
    // The six buttons take columns 0 to 5 in the order of the list, and the spacer in column 7
    // takes up the width left over. Reordering the list is enough to reorder the row.
    column = 0;
    for (QToolButton* button :
         {m_pLoadMaskAsSelection, m_pNewLayer, m_pNewAdjustmentLayer, m_pNewGroup, m_pCreateMask, m_pDeleteLayer})
        bottom->addWidget(button, 0, column++);
    bottom->addItem(HorizontalSpacer(248, 1), 0, 7);
    page->addLayout(bottom, 2, 0);
    m_pTabWidget->addTab(m_pLayersWidget, tr("Layers"));
}

// Unlike the Layers and Paths pages, this one wires its buttons itself, straight to the channels
// list. The panel is not in between, so it has no slots for these clicks.
void LayersWidget::BuildChannelsTab()
{
    m_pChannelsWidget = new QWidget(m_pTabWidget);
    m_pChannelsWidget->setObjectName(QStringLiteral("m_pChannelsWidget"));
    auto* page = new QGridLayout(m_pChannelsWidget);
    page->setObjectName(QStringLiteral("gridLayout_4"));
    // A value of -1 leaves that margin to the style; only the top margin is set, to 24.
    page->setContentsMargins(-1, 24, -1, -1);
    auto* area = new QWidget(m_pChannelsWidget);
    area->setObjectName(QStringLiteral("m_pChannelsViewAreaWidget"));
    auto* areaLayout = new QGridLayout(area);
    areaLayout->setSpacing(0);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_pChannelsListView = new KTChannelsListView(area);
    m_pChannelsListView->setObjectName(QStringLiteral("ChannelsList"));
    m_pChannelsListView->setFocusPolicy(Qt::NoFocus);
    areaLayout->addWidget(m_pChannelsListView, 0, 0);
    page->addWidget(area, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_5"));
    buttons->setSpacing(9);
    // Pairs the list's slot that a button runs with the list's signal that allows it. A new
    // channel button needs both: without the allow signal it would stay disabled, as MakeButton
    // leaves it.
    const struct
    {
        const char* name;
        const char* tip;
        const char* icon;
        const char* disabledIcon;
        void (KTChannelsListView::*slot)();
        void (KTChannelsListView::*allow)(bool);
    } channelButtons[] = {
        {"m_pLoadChannelAsSelection", QT_TR_NOOP("Load the channel as a selection"), "theme:loadpathasselection.png",
         "theme:loadpathasselection_disabled.png", &KTChannelsListView::OnLoadChannelAsSelection,
         &KTChannelsListView::LoadAsSelectionAllow},
        {"m_pSaveSelectionAsChannel", QT_TR_NOOP("Save the selection as a channel"), "theme:saveaschannel.png",
         "theme:saveaschannel_disabled.png", &KTChannelsListView::OnSaveSelectionAsChannel,
         &KTChannelsListView::SaveAsChannelAllow},
        {"m_pNewChannel", QT_TR_NOOP("Add a channel"), "theme:layer_add.png", "theme:layer_add_disabled.png",
         &KTChannelsListView::OnNewChannel, &KTChannelsListView::NewLayerAllow},
        {"m_pDeleteCurrentChannel", QT_TR_NOOP("Delete the selected channel"), "theme:deletecurrentpath.png",
         "theme:deletecurrentpath_disabled.png", &KTChannelsListView::OnDeleteCurrentChannel,
         &KTChannelsListView::DeleteAllow},
    };
    for (const auto& entry : channelButtons) {
        QToolButton* button = MakeButton(m_pChannelsWidget, entry.name, tr(entry.tip), entry.icon, entry.disabledIcon, true);
        buttons->addWidget(button);
        connect(button, &QToolButton::clicked, m_pChannelsListView, entry.slot);
        // The enabled state follows the list's signal alone, so no code here has to work out when
        // a channel action is possible.
        connect(m_pChannelsListView, entry.allow, button, &QWidget::setEnabled);
        m_channelButtons << button;
    }
    buttons->addItem(HorizontalSpacer(169, 20));
    page->addLayout(buttons, 1, 0);
    m_pTabWidget->addTab(m_pChannelsWidget, tr("Channels"));
}

// Only creates the widgets. The constructor connects the five buttons, builds the context menu and
// installs the filter that opens it over the list.
void LayersWidget::BuildPathsTab()
{
    m_pPathsWidget = new QWidget(m_pTabWidget);
    m_pPathsWidget->setObjectName(QStringLiteral("m_pPathsWidget"));
    auto* page = new QGridLayout(m_pPathsWidget);
    page->setObjectName(QStringLiteral("gridLayout_10"));
    page->setContentsMargins(-1, 24, -1, -1);
    auto* pathLayout = new QVBoxLayout;
    pathLayout->setObjectName(QStringLiteral("m_pPathLayout"));
    m_pPathList = new PathListView(m_pPathsWidget);
    m_pPathList->setObjectName(QStringLiteral("m_pPathList"));
    m_pPathList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pPathList->setFocusPolicy(Qt::NoFocus);
    pathLayout->addWidget(m_pPathList);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(9);
    m_pFillWithForeground = MakeButton(m_pPathsWidget, "m_pFillWithForeground", tr("Fill the path with the foreground color"),
                                       "theme:fillpath.png", "theme:fillpath_disabled.png", true);
    m_pStrokeWithBrush = MakeButton(m_pPathsWidget, "m_pStrokeWithBrush", tr("Stroke the path with the brush"),
                                    "theme:strokepath.png", "theme:strokepath_disabled.png", true);
    m_pLoadAsSelection = MakeButton(m_pPathsWidget, "m_pLoadAsSelection", tr("Load the path as a selection"),
                                    "theme:makeselection.png", "theme:makeselection_disabled.png", true);
    m_pMakeNewPath = MakeButton(m_pPathsWidget, "m_pMakeNewPath", tr("Create a new path"), "theme:createnewpath.png",
                                "theme:createnewpath_disabled.png", true);
    m_pDeletePath = MakeButton(m_pPathsWidget, "m_pDeletePath", tr("Delete the selected path"),
                               "theme:deletecurrentpath.png", "theme:deletecurrentpath_disabled.png", true);
    for (QToolButton* button : {m_pFillWithForeground, m_pStrokeWithBrush, m_pLoadAsSelection, m_pMakeNewPath, m_pDeletePath})
        buttons->addWidget(button);
    buttons->addItem(HorizontalSpacer(40, 20));
    pathLayout->addLayout(buttons);
    page->addLayout(pathLayout, 0, 0);
    m_pTabWidget->addTab(m_pPathsWidget, tr("Paths"));
}

// Creates the clipboard list and its buttons. The list scrolls by the wheel handling in
// eventFilter, not by its own.
void LayersWidget::BuildClipboardTab()
{
    m_pClipboardWidget = new QWidget(m_pTabWidget);
    m_pClipboardWidget->setObjectName(QStringLiteral("m_pClipboardWidget"));
    auto* page = new QGridLayout(m_pClipboardWidget);
    page->setObjectName(QStringLiteral("gridLayout_6"));
    page->setContentsMargins(9, 24, -1, -1);
    m_pClipboardList = new QListView(m_pClipboardWidget);
    m_pClipboardList->setObjectName(QStringLiteral("m_pClipboardList"));
    m_pClipboardList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pClipboardList->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_pClipboardList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pClipboardList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pClipboardList->setIconSize(QSize(32, 32));
    page->addWidget(m_pClipboardList, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(9);
    m_pPasteToActiveBtn = MakeButton(m_pClipboardWidget, "m_pPasteToActiveBtn", tr("Paste to the current image"),
                                     "theme:layers.png", "theme:layers_disabled.png", true);
    m_pPasteToNewBtn = MakeButton(m_pClipboardWidget, "m_pPasteToNewBtn", tr("Paste as a new image"),
                                  "theme:picture.png", "theme:picture_disabled.png", true);
    m_pCopyToSystemClipboard = MakeButton(m_pClipboardWidget, "m_pCopyToSystemClipboard",
                                          tr("Copy an item to the system clipboard"), "theme:layers.png",
                                          "theme:layers_disabled.png", true);
    m_pDeleteBufferBtn = MakeButton(m_pClipboardWidget, "m_pDeleteBufferBtn", tr("Remove"),
                                    "theme:deletecurrentpath.png", "theme:deletecurrentpath_disabled.png", true);
    for (QToolButton* button : {m_pPasteToActiveBtn, m_pPasteToNewBtn, m_pCopyToSystemClipboard, m_pDeleteBufferBtn}) {
        // MakeButton leaves buttons disabled, so these are switched on here. They work without a
        // bound view, and setDocumentView does not touch them.
        button->setEnabled(true);
        buttons->addWidget(button);
    }
    buttons->addItem(HorizontalSpacer(40, 20));
    page->addLayout(buttons, 1, 0);
    m_pTabWidget->addTab(m_pClipboardWidget, tr("Clipboard"));
}

void LayersWidget::FillBlendCombo()
{
    // Names and enum values are matched by position alone, so GetSupportedBlendingModes must list
    // the modes in the order the enum declares them. A name inserted in only one of the two would
    // shift each later name onto the wrong value.
    const QMetaEnum modes = QMetaEnum::fromType<VLGUI::BlendingMode>();
    const QStringList names = VLGUI::GetSupportedBlendingModes();
    for (int i = 0; i < names.size(); ++i) {
        // Names beyond the enum's last key are logged and left out. With 3 keys and 4 names the
        // combo gets 3 items and one message is logged. Only names at the end can be skipped, so a
        // combo position still equals the position in the names list, which the blend shortcuts
        // count on.
        if (i < modes.keyCount())
            m_pBlendCombo->addItem(QIcon(), names.at(i), modes.value(i));
        else
            VL_LOG(QStringLiteral("Error to get blending mode."));
    }
}

// ---------------------------------------------------------------------------
// Binding

KTDocumentModel* LayersWidget::Model() const
{
    // Looked up on each call instead of cached, so the result follows the current view. It is null
    // with no view bound, and Document and History pass that null on; callers have to check.
    return m_pDocumentView ? m_pDocumentView->GetModel() : nullptr;
}

KTDocumentInterface* LayersWidget::Document() const
{
    KTDocumentModel* model = Model();
    return model ? model->GetDocument() : nullptr;
}

KestUndoStack* LayersWidget::History() const
{
    return m_pDocumentView ? m_pDocumentView->GetHistory() : nullptr;
}

// Returns an empty list when the layers list has no selection model, so callers can loop over the
// result without a check.
QModelIndexList LayersWidget::SelectedLayers() const
{
    QItemSelectionModel* selection = m_pLayersListView->selectionModel();
    return selection ? selection->selectedIndexes() : QModelIndexList();
}

VLDocumentView* LayersWidget::GetDocumentView() const
{
    return m_pDocumentView;
}

QWidget* LayersWidget::GetAdjustmentPanel() const
{
    return m_pAdjustmentPanel;
}

// Switching off works from the stored m_bound pointers instead of asking the view again, because
// the view may by then be gone or return other objects than the ones connected. Switching on needs
// a view that is not null, and an earlier switch-off: the connections are not unique, so binding
// twice would run each slot twice per signal.
void LayersWidget::Connect(VLDocumentView* view, bool on)
{
    if (!on) {
        if (view)
            disconnect(view, &QObject::destroyed, this, &LayersWidget::DocumentViewDestroyed);
        // The null signal and slot are wildcards: they cut whatever this object still has
        // connected to the panel, so a connection added further down needs no line of its own
        // here.
        if (m_boundHistory)
            disconnect(m_boundHistory, nullptr, this, nullptr);
        if (m_boundDocument) {
            disconnect(m_boundDocument, nullptr, this, nullptr);
            // The wildcard above covers only the panel as receiver. This connection ends at the
            // channels list, so it needs its own disconnect; otherwise a resize of the old
            // document would set the canvas size of the new one.
            disconnect(m_boundDocument, &KTDocumentInterface::SizeChanged, m_pChannelsListView,
                       &KTChannelsListView::OnSetCanvasSize);
        }
        if (m_boundModel)
            disconnect(m_boundModel, nullptr, this, nullptr);
        // The style proxy is connected in setDocumentView, not in this method's other half, but it
        // is released here with the rest.
        if (m_boundStyleProxy)
            disconnect(m_boundStyleProxy, nullptr, this, nullptr);
        m_boundHistory = nullptr;
        m_boundDocument = nullptr;
        m_boundModel = nullptr;
        m_boundStyleProxy = nullptr;
        return;
    }
    connect(view, &QObject::destroyed, this, &LayersWidget::DocumentViewDestroyed);
    // The history is remembered as well as connected, so that switching off reaches the same
    // object later.
    m_boundHistory = view->GetHistory();
    if (m_boundHistory)
        connect(m_boundHistory, &KestUndoStack::indexChanged, this, &LayersWidget::OnHistoryIndexChanged);
    m_boundModel = view->GetModel();
    m_boundDocument = m_boundModel ? m_boundModel->GetDocument() : nullptr;
    if (KTDocumentInterface* document = m_boundDocument) {
        connect(document, &KTDocumentInterface::LayerMaskCreated, this, &LayersWidget::OnMaskExist);
        connect(document, &KTDocumentInterface::LayerMaskDeleted, this, &LayersWidget::OnMaskEmpty);
        connect(document, &KTDocumentInterface::Locked, this, &LayersWidget::OnDocumentLocked);
        connect(document, &KTDocumentInterface::Unlocked, this, &LayersWidget::OnDocumentUnlocked);
        connect(document, &KTDocumentInterface::SizeChanged, m_pChannelsListView, &KTChannelsListView::OnSetCanvasSize);
        connect(document, &KTDocumentInterface::OpacityChanged, this, &LayersWidget::OnOpacityChanged);
        connect(document, &KTDocumentInterface::BlendModeChanged, this, &LayersWidget::OnBlendModeChanged);
        connect(document, &KTDocumentInterface::InBlending, this, &LayersWidget::OnInBlending);
        connect(document, &KTDocumentInterface::Stylizing, this, &LayersWidget::OnStylizing);
    }
    if (KTDocumentModel* model = m_boundModel) {
        connect(model, &KTDocumentModel::MaskSelectedChanged, this, &LayersWidget::OnMaskSelected);
        connect(model, &KTDocumentModel::StyledThumbnailChanged, this, &LayersWidget::OnStyledThumbnailChanged);
    }
}

// Binds the panel to a view, or unbinds it on null. The order matters: release the old view, store
// the new one, connect to it, show its present state, and tell the layers list last. Passing the
// view already bound returns at once, so this cannot be used to refresh the panel.
void LayersWidget::setDocumentView(VLDocumentView* view)
{
    if (view == m_pDocumentView)
        return;
    m_lastDelayedType = -1;
    if (VLDocumentView* old = m_pDocumentView) {
        // The delete action was added to the view when it was bound. Left there, a Delete key
        // press in the old view would act on the document the panel shows now.
        old->removeAction(m_pDeleteAction);
        Connect(old, false);
        for (QToolButton* button : {m_pNewLayer, m_pNewAdjustmentLayer, m_pNewGroup})
            button->setEnabled(false);
        m_pChannelsListView->setModel(nullptr);
    } else {
        // With no stored view there may still be bound objects, for instance after
        // DocumentViewDestroyed cleared the pointer. This drops those connections without touching
        // the dead view.
        Connect(nullptr, false);
    }
    // Stored before anything below runs, because Document() and the Show methods reach the
    // document through this pointer and would otherwise find the old one.
    m_pDocumentView = view;
    if (view) {
        for (QToolButton* button : {m_pNewLayer, m_pNewAdjustmentLayer, m_pNewGroup})
            button->setEnabled(true);
        KTDocumentInterface* document = Document();
        // A Qt item view creates a new selection model in setModel and does not delete the one
        // before, so the leftover from the time without a model is removed here. deleteLater keeps
        // it alive until control returns to the event loop, in case it is still in use further up
        // the call stack.
        if (!m_pChannelsListView->model() && m_pChannelsListView->selectionModel())
            m_pChannelsListView->selectionModel()->deleteLater();
        m_pChannelsListView->setModel(document ? document->GetChannelModel() : nullptr);
        m_pChannelsListView->SetHistory(view->GetHistory());
        view->addAction(m_pDeleteAction);
        Connect(view, true);
        if (document) {
            // SizeChanged reports only later changes, so the present size is passed on by hand.
            // The style and warning calls that follow do the same for their signals.
            m_pChannelsListView->OnSetCanvasSize(document->GetDocumentSize());
            ShowDocumentStyle();
            ShowBlendingWarning(document->IsStyleEnabled());
            // The proxy may be null, and then style name changes are not followed. It is stored in
            // m_boundStyleProxy so that Connect can release it on the next switch.
            if (KTStyleProxy* proxy = document->GetStyleProxy()) {
                m_boundStyleProxy = proxy;
                connect(proxy, &KTStyleProxy::StyleNameChanged, this, &LayersWidget::OnStyleNameChanged);
                ShowDocumentStyle();
            }
        }
    } else {
        m_pChannelsListView->SetHistory(nullptr);
        SetToInitState();
        HideDocumentStyle();
    }
    // The action carries the Delete key in the panel, the main window and the view, so it is
    // turned off as long as nothing is bound.
    m_pDeleteAction->setEnabled(view != nullptr);
    // Comes after the view is stored and connected, so whatever the list signals while it switches
    // over finds the new document through Document().
    m_pLayersListView->SetDocumentView(view);
    TellMaskEditTarget();
}

// Called from the view's destructor, when only its QObject part is left, so the view's own methods
// must not be called here. Only the pointer is cleared; the next setDocumentView with another view
// releases the bound objects.
void LayersWidget::DocumentViewDestroyed(QObject*)
{
    m_pDocumentView = nullptr;
}

const QAction* LayersWidget::GetLayerViaCopyAction() const
{
    return m_pLayerViaCopyAction;
}

const QAction* LayersWidget::GetInvertMaskAction() const
{
    return m_pLayersListView->GetInvertMaskAction();
}

QMenu* LayersWidget::GetFiltersMenu() const
{
    return m_pLayersListView->GetFiltersMenu();
}

bool LayersWidget::GetMetaDataDropState() const
{
    return m_pLayersListView->GetMetaDataDropState();
}

// The flag kept here and the state of the list have to agree, so change both through this method.
// BlockPathOrderOperations does the same for the paths.
void LayersWidget::BlockLayerOrderOperations(bool block)
{
    m_layerOrderBlocked = block;
    m_pLayersListView->OnBlockChange(block);
}

void LayersWidget::BlockPathOrderOperations(bool block)
{
    m_pathOrderBlocked = block;
    m_pPathList->OnBlockOrderOperations(block);
}

void LayersWidget::BlockStylization(bool block)
{
    OnBlockStylization(block);
}

// ---------------------------------------------------------------------------
// The blending-state warning, show and hide, the event filter

void LayersWidget::ShowBlendingWarning(bool styleOn)
{
    KTDocumentInterface* document = Document();
    if (!document)
        return;
    m_pBlendingState->setVisible(styleOn ? document->IsStylizing() : document->IsInBlending());
}

// Records only the latest value and starts the timer unless it is already running. If blending
// goes on and off again within 300 ms, the tick sees only the final off and the icon does not
// flicker.
void LayersWidget::OnInBlending(bool blending)
{
    m_bInBlending = blending;
    m_bInBlendingChanged = true;
    if (m_blendingTimerId == -1)
        m_blendingTimerId = startTimer(300, Qt::CoarseTimer);
}

// Shares the one timer with OnInBlending. Each signal has its own changed flag, so the tick can
// tell which of the two values is new.
void LayersWidget::OnStylizing(bool stylizing)
{
    m_bStylizing = stylizing;
    if (m_blendingTimerId == -1)
        m_blendingTimerId = startTimer(300, Qt::CoarseTimer);
    m_bStylizingChanged = true;
}

// One tick shows the newest values, and a tick with nothing new stops the timer. A change at 0 ms
// is shown at about 300 ms; if nothing follows, the tick at about 600 ms ends the timer. A change
// at 400 ms starts no second timer and is shown at 600 ms.
void LayersWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_blendingTimerId) {
        QWidget::timerEvent(event);
        return;
    }
    if (!m_bInBlendingChanged && !m_bStylizingChanged) {
        killTimer(m_blendingTimerId);
        // -1 marks the timer as stopped. Without this reset the two slots would think it is still
        // running and the icon would not change again.
        m_blendingTimerId = -1;
        return;
    }
    // With the style on the stylizing flag tells whether the picture is
    // current, with it off the blending flag.
    if (m_pStyleEnable->isChecked() && m_bStylizingChanged)
        m_pBlendingState->setVisible(m_bStylizing);
    else if (!m_pStyleEnable->isChecked() && m_bInBlendingChanged)
        m_pBlendingState->setVisible(m_bInBlending);
    // Both flags are cleared although only one value can have been shown, or the timer would keep
    // running for the value that does not count at the moment. The values themselves stay in
    // m_bInBlending and m_bStylizing.
    m_bInBlendingChanged = false;
    m_bStylizingChanged = false;
}

void LayersWidget::showEvent(QShowEvent* event)
{
    // Signals are blocked so that following the panel's visibility is not reported as the user
    // toggling the action. The earlier blocking state is put back instead of plain false, so a
    // block set further out stays in force.
    const bool blocked = m_pVisibilityAction->blockSignals(true);
    m_pVisibilityAction->setChecked(true);
    m_pVisibilityAction->blockSignals(blocked);
    event->accept();
}

void LayersWidget::hideEvent(QHideEvent* event)
{
    const bool blocked = m_pVisibilityAction->blockSignals(true);
    m_pVisibilityAction->setChecked(false);
    m_pVisibilityAction->blockSignals(blocked);
    event->accept();
}

// Handles events of several watched widgets in one chain, where the first matching branch wins.
// Returning true stops the event; the branches that only react fall through to the base class, and
// the watched widget still gets the event.
bool LayersWidget::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_pPathList && event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        // Opens the menu only over an actual path: the list must hold a paths model and the
        // position must hit an item. The event's position is relative to the list while indexAt
        // expects viewport coordinates, hence the mapping; without it the hit would be off by the
        // frame width.
        if (qobject_cast<KTPathsListModel*>(m_pPathList->model()) && m_pPathList->selectionModel()
            && m_pPathList->indexAt(m_pPathList->viewport()->mapFrom(m_pPathList, menuEvent->pos())).isValid())
            m_pPathElementMenu->popup(menuEvent->globalPos());
    } else if (object == m_pTabWidget && event->type() == QEvent::KeyPress) {
        // Returning true keeps Tab from moving the focus inside the tab widget. Ignoring the event
        // as well lets Qt offer the key to the parent widget, so a handler further up can still
        // use it.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
            event->ignore();
            return true;
        }
    } else if (object == m_pAdjustmentPanel && event->type() == QEvent::Close) {
        // A Close event comes from closing the window, not from a plain hide(). So the panel can
        // hide the window for a while and keep the flag, but once it is closed the flag is off.
        m_bReopenAdjustmentPanel = false;
    } else if ((object == m_pStyleName || object == m_pStyledThumbnail) && event->type() == QEvent::MouseButtonPress) {
        // The thumbnail's enabled state decides for the name label too, so both stop reacting
        // together. The action may be null, and then the click does nothing.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_pStyleVisibilityAction
            && m_pStyledThumbnail->isEnabled())
            m_pStyleVisibilityAction->trigger();
    } else if (object == m_pClipboardList->viewport() && event->type() == QEvent::Wheel) {
        QScrollBar* bar = m_pClipboardList->verticalScrollBar();
        // Moves by one scroll bar step per wheel event, however large the delta: 120 and 240 both
        // move up by one. The scroll bar keeps the value inside its range, so no check is needed
        // at the ends. Returning true below stops the list from scrolling a second time by its own
        // amount.
        bar->setValue(bar->value() + (static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? -1 : 1));
        return true;
    }
    return QWidget::eventFilter(object, event);
}

// ---------------------------------------------------------------------------
// Shortcuts

void LayersWidget::MakeBlendShortcuts()
{
    // The order carries meaning: entry 0 steps back, entry 1 steps forward, and entry i from 2 on
    // selects combo position i - 2. Shift+Alt+M is entry 3 and so selects position 1. Inserting a
    // key in the middle shifts every key after it to another mode.
    const int keys[] = {
        Qt::SHIFT + Qt::Key_Minus,       Qt::SHIFT + Qt::Key_Plus,        Qt::SHIFT + Qt::ALT + Qt::Key_N,
        Qt::SHIFT + Qt::ALT + Qt::Key_M, Qt::SHIFT + Qt::ALT + Qt::Key_S, Qt::SHIFT + Qt::ALT + Qt::Key_O,
        Qt::SHIFT + Qt::ALT + Qt::Key_E, Qt::SHIFT + Qt::ALT + Qt::Key_X, Qt::SHIFT + Qt::ALT + Qt::Key_G,
        Qt::SHIFT + Qt::ALT + Qt::Key_K, Qt::SHIFT + Qt::ALT + Qt::Key_F, Qt::SHIFT + Qt::ALT + Qt::Key_H,
        Qt::SHIFT + Qt::ALT + Qt::Key_D, Qt::SHIFT + Qt::ALT + Qt::Key_B,
    };
    for (int key : keys) {
        // These shortcuts have no connection of their own. They are kept in the list so that
        // OnShortcutActivated can match the hook's signal against them by key and id.
        auto* shortcut = new KTShortcut(this, QKeySequence());
        shortcut->SetKey(QKeySequence(key));
        m_blendShortcuts << shortcut;
    }

    m_pDeleteAction = new QAction(this);
    m_pDeleteAction->setObjectName(QStringLiteral("LayersPanelDelete"));
    m_pDeleteAction->setShortcut(QKeySequence::Delete);
    // With this context the key works only while the focus is inside a widget that carries the
    // action: the panel, the main window if there is one, and the view that setDocumentView adds
    // it to.
    m_pDeleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_pDeleteAction);
    connect(m_pDeleteAction, &QAction::triggered, this, &LayersWidget::OnDelete);
    m_pDeleteAction->setEnabled(false);

    // A second key for the same action. It goes through the action's trigger, so Delete and
    // Backspace end in the same OnDelete call.
    m_pBackspaceShortcut = new KTShortcut(this, QKeySequence(Qt::Key_Backspace));
    m_pBackspaceShortcut->SetShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_pBackspaceShortcut, &KTShortcut::Activated, m_pDeleteAction, &QAction::trigger);

    QMainWindow* mainWindow = KTMdiArea::MainWindow();
    // Parented to the main window, so it would outlive the panel; the destructor therefore deletes
    // it explicitly. Without a main window the parent is null and that delete is its only owner.
    m_pLayerViaCopyAction = new QAction(tr("Layer via Copy"), mainWindow);
    m_pLayerViaCopyAction->setObjectName(QStringLiteral("LayerViaCopy"));
    m_pLayerViaCopyAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_J));
    m_pLayerViaCopyAction->setShortcutContext(Qt::ApplicationShortcut);
    // A QAction's shortcut works only once the action is on some widget. Adding it to the panel
    // keeps Ctrl+J alive even without a main window.
    addAction(m_pLayerViaCopyAction);
    if (mainWindow) {
        mainWindow->addAction(m_pDeleteAction);
        mainWindow->addAction(m_pLayerViaCopyAction);
    }
    connect(m_pLayerViaCopyAction, &QAction::triggered, this, &LayersWidget::OnNewLayerBySelection);
    connect(KestAppKeyHook::instance(), &KestAppKeyHook::ShortcutActivated, this, &LayersWidget::OnShortcutActivated);
}

// Receives the hook's activations for the whole application, including keys that are not this
// panel's; those match no entry and are ignored. Key and id must both match, because another
// shortcut object may use the same key.
void LayersWidget::OnShortcutActivated(const QKeySequence& key, int id)
{
    for (int i = 0; i < m_blendShortcuts.size(); ++i) {
        const KTShortcut* shortcut = m_blendShortcuts.at(i);
        if (shortcut->Key() != key || shortcut->ID() != id)
            continue;
        // setCurrentIndex works on a disabled combo too, so the enabled state has to be checked
        // here. Otherwise a key could change the mode while the combo is closed to the user.
        if (!m_pBlendCombo->isEnabled() || s_blendKeyClaims > 0)
            return;
        if (i == 0)
            CycleBlendModeBackward();
        else if (i == 1)
            CycleBlendModeForward();
        else
            SetBlendMode(i - 2);
        return;
    }
}

// Setting the position that is already current emits no change signal. A position past the last
// item leaves the combo with no current item, so callers keep it inside the range.
void LayersWidget::SetBlendMode(int position)
{
    m_pBlendCombo->setCurrentIndex(position);
}

void LayersWidget::CycleBlendModeForward()
{
    const int count = m_pBlendCombo->count();
    if (count > 0)
        SetBlendMode((m_pBlendCombo->currentIndex() + 1) % count);
}

void LayersWidget::CycleBlendModeBackward()
{
    const int count = m_pBlendCombo->count();
    if (count > 0)
        SetBlendMode(m_pBlendCombo->currentIndex() <= 0 ? count - 1 : m_pBlendCombo->currentIndex() - 1);
}
