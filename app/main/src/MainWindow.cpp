#include "MainWindow.h"

#include "KTApplication.h"
#include "KTApplicationDocumentManager.h"
#include "KTDockWidget.h"
#include "KTImageStyleWidget.h"
#include "KTStyleManager.h"
#include "VLStringHelper.h"
#include "KTLayersListView.h"
#include "LayersWidget.h"
#include "KTDocumentUtilizer.h"
#include "KTDocumentsComboBox.h"
#include "KTInfoDlg.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KToolBoxWidget.h"
#include "MainWindow_p.h"
#include "MdiArea.h"
#include "ShortcutBar.h"
#include "VLApplication.h"
#include "VLBackupManager.h"
#include "VLBrushSettings.h"
#include "VLBrushSettingsWidget.h"
#include "VLColorWidget.h"
#include "VLCrashHandlers.h"
#include "VLDiagnostics.h"
#include "VLFileDialog.h"
#include "VLImageFileManager.h"
#include "VLHistoryPanel.h"
#include "VLDocumentView.h"
#include "VLNavigatorPanel.h"
#include "VLMainToolBar.h"
#include "VLRawLibraryUpdate.h"
#include "VLUpdateCheck.h"
#include "VLMenuManager.h"
#include "VLRecentManager.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"
#include "VelmoraMain.h"

#include <VLDeveloperMode.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDesktopWidget>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QToolBar>
#include <QPushButton>
#include <QMouseEvent>
#include <QHoverEvent>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include <utility>

QAction* MakeMenuAction(VLMenuManager::MenuRole role, int order, const QString& text, const QKeySequence& key)
{
    QAction* action = VLMenuManager::CreateAction(role, order);
    if (!action)
        return nullptr;
    action->setText(text);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    return action;
}

namespace {

QSize g_startupScreenSize(1280, 1024);

// Set on a panel that is open but covered by the tab in front of it.
const char* const kBehindTabProperty = "vlBehindTab";

const QString kStateKey = QStringLiteral("MainWindow/State");
const QString kPanelStateKey = QStringLiteral("MainWindow/PanelState");
const QString kColorPanelKey = QStringLiteral("MainWindow/ColorPanelGeometry");
const QString kColorsKey = QStringLiteral("MainWindow/Colors");

// Whether the stored list of closed panels keeps a panel hidden. A panel the
// user cannot close (the tool box) has no working entry in the Window menu:
// a list that names it (hand-edited or damaged) would leave it gone for good.
bool StoredHidden(const QDockWidget* dock, const QStringList& hidden)
{
    return dock->features().testFlag(QDockWidget::DockWidgetClosable) && hidden.contains(dock->objectName());
}

// The closed panels as stored; at a first start the history and the
// navigator, which a new user opens from the Window menu.
QStringList StoredHiddenPanels()
{
    const QVariant stored = VLApplication::GetUserValue(kPanelStateKey);
    if (stored.isNull())
        return {QStringLiteral("m_pHistoryPanel"), QStringLiteral("m_pNavigatorPanel")};
    return stored.toStringList();
}

// The menus the main window makes, with their titles.
struct MenuTitle
{
    VLMenuManager::MenuRole role;
    const char* title;
};
const MenuTitle kMenus[] = {
    {VLMenuManager::FileMenu, QT_TRANSLATE_NOOP("MainWindow", "&File")},
    {VLMenuManager::EditMenu, QT_TRANSLATE_NOOP("MainWindow", "&Edit")},
    {VLMenuManager::ImageMenu, QT_TRANSLATE_NOOP("MainWindow", "I&mage")},
    {VLMenuManager::SelectMenu, QT_TRANSLATE_NOOP("MainWindow", "&Select")},
    {VLMenuManager::AdjustMenu, QT_TRANSLATE_NOOP("MainWindow", "A&djust")},
    {VLMenuManager::FilterMenu, QT_TRANSLATE_NOOP("MainWindow", "Filter")},
    {VLMenuManager::ViewMenu, QT_TRANSLATE_NOOP("MainWindow", "&View")},
    {VLMenuManager::WindowMenu, QT_TRANSLATE_NOOP("MainWindow", "&Window")},
    {VLMenuManager::HelpMenu, QT_TRANSLATE_NOOP("MainWindow", "&Help")},
};

QAction* MenuAction(VLMenuManager::MenuRole role, int order, const QString& text, QObject* receiver,
                    const char* slot, const QKeySequence& key = QKeySequence())
{
    QAction* action = MakeMenuAction(role, order, text, key);
    if (action)
        QObject::connect(action, SIGNAL(triggered()), receiver, slot);
    return action;
}

QAction* Separator(VLMenuManager::MenuRole role, int order)
{
    QAction* action = VLMenuManager::CreateAction(role, order);
    if (action)
        action->setSeparator(true);
    return action;
}

bool AFileDialogIsOpen()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (qobject_cast<QFileDialog*>(window) && window->isVisible())
            return true;
    }
    return false;
}

// A tab row that tells the width each tab asks for.
class TitleRow : public QTabBar
{
public:
    using QTabBar::QTabBar;
    int TabWidth(int index) const { return tabSizeHint(index).width(); }
};

// The width a column of docks needs at first: its widest panel's minimum
// and, for each place the panels share as tabs, every title whole on the
// tab row (measured with the theme's font and padding, on a row shaped as
// the window's dock tabs are).
int ColumnWidth(QMainWindow* window, const QList<QDockWidget*>& docks, int least)
{
    int width = least;
    TitleRow probe(window);
    probe.hide();
    probe.setShape(QTabBar::RoundedSouth);
    probe.setDrawBase(false);
    QList<QDockWidget*> counted;
    for (QDockWidget* dock : docks) {
        if (!dock || counted.contains(dock))
            continue;
        width = std::max(width, dock->minimumSizeHint().width());
        QList<QDockWidget*> place = window->tabifiedDockWidgets(dock);
        if (place.isEmpty())
            continue;
        place.prepend(dock);
        while (probe.count() > 0)
            probe.removeTab(0);
        for (QDockWidget* tab : qAsConst(place)) {
            probe.addTab(tab->windowTitle());
            counted.append(tab);
            width = std::max(width, tab->minimumSizeHint().width());
        }
        probe.ensurePolished();
        int row = 0;
        for (int i = 0; i < probe.count(); ++i)
            row += probe.TabWidth(i);
        width = std::max(width, row);
    }
    return width;
}

} // namespace

QWidget* GetStartupScreen()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) {
        g_startupScreenSize = QSize(1280, 1024);
        return nullptr;
    }
    QDesktopWidget* desktop = QApplication::desktop();
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int index = primary->virtualSiblings().size() > 1 ? 0 : screens.indexOf(primary);
    const QScreen* chosen = screens.value(index, primary);
    g_startupScreenSize = chosen->size();
    // One desktop widget spans every screen here; it is the start dialog's
    // parent whichever screen was chosen.
    return desktop;
}

QSize MainWindow::StartupScreenSize()
{
    return g_startupScreenSize;
}

// ---------------------------------------------------------------------------
// Construction

MainWindow::MainWindow(QMenuBar* menuBar, ShortcutBar* shortcutBar, QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), d(std::make_unique<MainWindowPrivate>(this))
{
    d->menuBar = menuBar;
    d->shortcutBar = shortcutBar;
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(VLProgram::MessageBoxTitle);
    setDockNestingEnabled(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);

    d->pages = new QStackedWidget(this);
    d->pages->setObjectName(QStringLiteral("MainWindowPages"));
    setCentralWidget(d->pages);
    d->area = new MdiArea(d->pages, MdiArea::Tabbed);
    d->pages->addWidget(d->area);
    d->facade = new KTMdiArea(this);
    d->manager = new KTApplicationDocumentManager(d->area, this);

    connect(d->area, &MdiArea::DocumentActivated, this, &MainWindow::OnDocumentActivated);
    connect(d->area, &MdiArea::DocumentAboutClose, this, &MainWindow::OnDocumentAboutClose);
    connect(d->area, &MdiArea::DocumentClosed, this, &MainWindow::OnDocumentClosed);
    // Every drop is taken up once its event has returned (see KTMainWindow).
    connect(d->area, QOverload<const QStringList&>::of(&MdiArea::DropFiles), this, &MainWindow::OnDropFiles,
            Qt::QueuedConnection);
    connect(d->area, QOverload<const QImage&>::of(&MdiArea::DropImage), this, &MainWindow::OnDropImage,
            Qt::QueuedConnection);
    connect(d->area, QOverload<const QStringList&, int>::of(&MdiArea::DropFiles), this,
            [this](const QStringList& names, int) { OnDropFiles(names); }, Qt::QueuedConnection);
    connect(d->area, QOverload<const QImage&, int>::of(&MdiArea::DropImage), this,
            [this](const QImage& image, int) { OnDropImage(image); }, Qt::QueuedConnection);

    d->CreateMenus();
    d->CreateToolBars();

    d->backups = new VLBackupManager(this);
    SetQuitSignalAction([window = QPointer<MainWindow>(this)] {
        if (window)
            window->d->EndOnTerminationSignal();
    });

    if (KTApplication* app = KTApplication::GetInstance())
        connect(app, &KTApplication::IncomingFileNames, this, &MainWindow::OnIncomingFileNames);
    if (VLApplication* app = VLApplication::GetInstance()) {
        connect(app, &VLApplication::PluginsLoadingFinished, this, &MainWindow::OnPluginsLoaded);
        connect(app, &VLApplication::DynamicResolutionScalingChanged, this,
                [this](bool enabled, int value) { d->OnResolutionScalingChanged(enabled, value); });
    }
}

MainWindow::~MainWindow()
{
    VL_LOG(QStringLiteral("Destroy"));
    // What the user made in this run is on disk before anything is torn
    // down: a fault further on must not take it along.
    if (VLRecentManager* recents = VLRecentManager::GetInstance())
        recents->Save();
    if (KTStyleManager* styles = KTStyleManager::Instance())
        styles->SaveIfLoaded();
    d->backups->Stop();
    VLApplication::FlushData();
    VLFileDialog::SetPreviewSource({});
    VLImageFileManager::ReleaseReadersPool();
    // Windows first: their views hand documents to the disposer while the
    // plug-ins that made their data are still loaded.
    for (const VLOpenDocument& open : qAsConst(d->documents)) {
        if (open.window)
            delete open.window.data();
    }
    d->documents.clear();
    // Tools find no layers panel from here on.
    if (d->layersDock)
        d->layersDock->SetWidget(nullptr);
    LayersWidget::ReleaseInstance();
    d->layersPanel = nullptr;
    // The style panel's presets each hold a session of their effects, in
    // the effects' plug-ins: the panel goes while that code is in.
    if (d->styleDock)
        d->styleDock->SetWidget(nullptr);
    delete d->stylePanel;
    d->stylePanel = nullptr;
    // The disposer releases what it still holds now, while that code is in.
    KTDocumentUtilizer::ReleaseInstance();
    // The brush settings panel stays for the tools to empty as they unload,
    // but its preview's copy of a brush goes back to the brush factory now,
    // which unloads with the plug-ins.
    if (VLBrushSettingsWidget* brushSettings = VLBrushSettingsWidget::GetInstance())
        brushSettings->GetBrushes()->ReleasePreviewBrush();
    VLApplication::UnloadPlugins();
    // The tools empty the brush settings panel while they unload.
    VLBrushSettingsWidget::ReleaseInstance();
    // The managers own the tool contents the window showed.
    for (QWidget* content : {VLToolBarManager::GeneralContent(), VLToolWidgetManager::GeneralContent()}) {
        if (content)
            content->setParent(nullptr);
    }
    if (d->toolBoxDock)
        d->toolBoxDock->SetWidget(nullptr);
    KToolBoxWidget::ReleaseInstance();
    VLMainToolBar::ReleaseInstance();
    VL_LOG(QStringLiteral("Destroyed"));
}

void MainWindowPrivate::CreateMenus()
{
    for (const MenuTitle& entry : kMenus) {
        QMenu* menu = VLMenuManager::CreateMenu(entry.role, MainWindow::tr(entry.title));
        if (!menu)
            continue;
        menu->setParent(q, menu->windowFlags());
        menu->installEventFilter(q);
        menus.append(menu);
    }
    CreateOwnActions();
    VLMenuManager::Setup(menuBar);
    UpdateMenuVisibility();
}

void MainWindowPrivate::CreateOwnActions()
{
    using M = VLMenuManager;
    recentMenu = M::CreateMenu(M::FileMenu, 3);
    if (recentMenu) {
        recentMenu->setTitle(MainWindow::tr("Open recent"));
        QObject::connect(recentMenu, &QMenu::aboutToShow, q, &MainWindow::OnRecentMenuAboutToShow);
    }
    CreateNewFileAction();
    CreateNewBatchAction();
    fileInfoAction = MenuAction(M::FileMenu, 120, MainWindow::tr("File info..."), q, SLOT(OnFileInfo()),
                                QKeySequence());
    Separator(M::FileMenu, 122);
    closeAction = MenuAction(M::FileMenu, 123, MainWindow::tr("Close"), q, SLOT(OnCloseDocument()),
                             QKeySequence(QKeySequence::Close));
    closeAllAction = MenuAction(M::FileMenu, 124, MainWindow::tr("Close all"), q, SLOT(OnCloseAllDocuments()),
                                QKeySequence(QStringLiteral("Ctrl+Alt+W")));
    // Nothing to close until a document comes (each activation updates them).
    for (QAction* action : {fileInfoAction, closeAction, closeAllAction}) {
        if (action)
            action->setEnabled(false);
    }
    Separator(M::FileMenu, 126);
    MenuAction(M::FileMenu, 127, MainWindow::tr("Exit"), q, SLOT(OnExit()), QKeySequence(QStringLiteral("Ctrl+Q")));

    undoAction = MenuAction(M::EditMenu, 0, MainWindow::tr("Undo"), q, SLOT(OnDocumentStateChanged()),
                            QKeySequence(QKeySequence::Undo));
    redoAction = MenuAction(M::EditMenu, 1, MainWindow::tr("Redo"), q, SLOT(OnDocumentStateChanged()),
                            QKeySequence(QKeySequence::Redo));
    for (QAction* action : {undoAction, redoAction}) {
        if (action) {
            QObject::disconnect(action, SIGNAL(triggered()), q, SLOT(OnDocumentStateChanged()));
            action->setEnabled(false);
        }
    }
    Separator(M::EditMenu, 99);
    MenuAction(M::EditMenu, 100, MainWindow::tr("Preferences..."), q, SLOT(showPreferences()),
               QKeySequence(QStringLiteral("Ctrl+K")));

    if (QAction* rulers = area->GetRulersVisibilityAction()) {
        rulers->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
        rulers->setShortcutContext(Qt::ApplicationShortcut);
        M::CreateAction(M::ViewMenu, 20, rulers);
    }
    M::CreateAction(M::WindowMenu, 0, area->GetTabbedViewAction());
    M::CreateAction(M::WindowMenu, 1, area->GetWindowedViewAction());
    Separator(M::WindowMenu, 9);

    MenuAction(M::HelpMenu, 0, MainWindow::tr("User manual"), q, SLOT(showHelp()), QKeySequence::HelpContents);
    MenuAction(M::HelpMenu, 1, MainWindow::tr("Information"), q, SLOT(OnShowInfo()));
    MenuAction(M::HelpMenu, 2, MainWindow::tr("System report"), q, SLOT(OnSendReport()));
    Separator(M::HelpMenu, 3);
    MenuAction(M::HelpMenu, 4, MainWindow::tr("Check for update"), q, SLOT(OnCheckForUpdate()));
    // Without a feedback service there is nowhere to send to.
    if (VLUpdateCheck::FeedbackServiceUrl().isValid())
        MenuAction(M::HelpMenu, 5, MainWindow::tr("Send feedback"), q, SLOT(OnShowFeedback()));
    Separator(M::HelpMenu, 6);
    MenuAction(M::HelpMenu, 7, MainWindow::tr("About Velmora"), q, SLOT(showAboutDlg()));
}

// A menu without a command of its own stays out of the menu bar until a
// plug-in or panel adds one.
void MainWindowPrivate::UpdateMenuVisibility()
{
    for (QMenu* menu : qAsConst(menus)) {
        bool any = false;
        for (QAction* action : menu->actions())
            any = any || !action->isSeparator();
        menu->menuAction()->setVisible(any);
    }
}

void MainWindowPrivate::StoreHeldColours()
{
    const QColor foreground = std::exchange(heldForeground, QColor());
    const QColor background = std::exchange(heldBackground, QColor());
    if (maskColours) {
        if (foreground.isValid())
            VLApplication::SetMaskForeground(foreground);
        if (background.isValid())
            VLApplication::SetMaskBackground(background);
        return;
    }
    if (foreground.isValid())
        VLApplication::SetForeground(foreground);
    if (background.isValid())
        VLApplication::SetBackground(background);
}

namespace {

// A mask holds one level per pixel: a colour picked for it counts as its
// grey.
QColor MaskLevel(const QColor& color)
{
    const int level = qGray(color.rgb());
    return QColor(level, level, level);
}

} // namespace

void MainWindowPrivate::ShowColoursOfTarget(bool mask)
{
    if (mask == maskColours)
        return;
    // What a drag held belongs to the target it began on.
    StoreHeldColours();
    maskColours = mask;
    ShowStoredColours();
}

void MainWindowPrivate::ShowStoredColours()
{
    if (!colorPanel)
        return;
    if (maskColours)
        colorPanel->SetDefaultColors(Qt::white, Qt::black);
    else
        colorPanel->SetDefaultColors(Qt::black, Qt::white);
    colorPanel->SetForeground(maskColours ? VLApplication::GetMaskForeground() : VLApplication::GetForeground());
    colorPanel->SetBackground(maskColours ? VLApplication::GetMaskBackground() : VLApplication::GetBackground());
}

void MainWindowPrivate::CreateToolBars()
{
    VLMainToolBar::InitInstance(MainWindow::tr("Main tool bar"), q);
    VLMainToolBar* mainBar = VLMainToolBar::Instance();
    q->addToolBar(Qt::TopToolBarArea, mainBar);
    auto* list = new KTDocumentsComboBox(mainBar);
    list->SetPopupTitle(MainWindow::tr("Documents"));
    list->SetPopupTitleBarVisible(false);
    list->SetFooterBarVisible(false);
    mainBar->SetDocumentList(list);
    list->hide();
    QObject::connect(list, &KTComboBox::CurrentIndexChanged, q, [this, list](int index) {
        KTDocumentInterface* document
            = static_cast<KTDocumentInterface*>(list->GetItemData(index, Qt::UserRole + 2).value<void*>());
        if (VLOpenDocument* open = Find(document))
            area->ShowDocument(open->window);
    });
    if (shortcutBar)
        mainBar->SetupShortcutBar(shortcutBar);
    BindNewFileButton();
    if (QToolButton* batchButton = mainBar->GetNewBatchButton(); batchButton && newBatchAction) {
        batchButton->setDefaultAction(newBatchAction);
        batchButton->show();
    }
    // Buttons that no command drives yet stay hidden.
    for (QToolButton* button : {mainBar->GetNewFileButton(), mainBar->GetOpenFileButton(),
                                mainBar->GetSaveFileButton(), mainBar->GetNewBatchButton(),
                                mainBar->GetImageStylesButton()}) {
        if (button && !button->defaultAction())
            button->hide();
    }
    // Nothing to export until the file commands and a document come.
    mainBar->GetExportSettingsButton()->setEnabled(false);

    q->addToolBarBreak(Qt::TopToolBarArea);
    toolOptionsBar = new QToolBar(MainWindow::tr("Tool options"), q);
    toolOptionsBar->setObjectName(QStringLiteral("ToolOptionsBar"));
    toolOptionsBar->setMovable(false);
    if (QWidget* options = VLToolBarManager::GeneralContent())
        toolOptionsBar->addWidget(options);
    q->addToolBar(Qt::TopToolBarArea, toolOptionsBar);

    KToolBoxWidget::InitInstance(q);
    toolBoxDock = new KTDockWidget(MainWindow::tr("Tool box"), q);
    toolBoxDock->setObjectName(QStringLiteral("ToolBoxDock"));
    toolBoxDock->SetWidget(KToolBoxWidget::GetInstance());
    toolBoxDock->setFeatures(QDockWidget::DockWidgetMovable);
    // The tool box needs no caption: its buttons say what it is.
    toolBoxDock->setTitleBarWidget(new QWidget(toolBoxDock));
    q->addDockWidget(Qt::LeftDockWidgetArea, toolBoxDock);
    docks.append(toolBoxDock);
    QObject::connect(KToolBoxWidget::GetInstance(), &KToolBoxWidget::ButtonsChanged, q,
                     [this] { UpdateToolBoxVisibility(); });
    UpdateToolBoxVisibility();
}

// Without a tool the tool box would be a strip of a few pixels that the
// Window menu marks as shown: its panel shows only while it holds a button,
// and not over the start page, which brings it back with the other panels.
void MainWindowPrivate::UpdateToolBoxVisibility()
{
    const KToolBoxWidget* box = KToolBoxWidget::GetInstance();
    const bool holdsTools = box && !box->GetButtons().isEmpty();
    if (toolBoxDock && (!holdsTools || !panelsHeldForWelcome))
        toolBoxDock->setVisible(holdsTools);
}

// ---------------------------------------------------------------------------
// The start sequence's steps

void MainWindow::CreateDocks()
{
    if (d->docksCreated)
        return;
    d->docksCreated = true;

    d->toolPropertiesDock = new KTDockWidget(tr("Tool properties"), this);
    d->toolPropertiesDock->setObjectName(QStringLiteral("ToolPropertiesDock"));
    if (QWidget* properties = VLToolWidgetManager::GeneralContent()) {
        // The content is as tall as the panel it shows, and of no height
        // for a tool without one: in a holder that fills the rest, the dock
        // keeps its room whichever tool is in effect.
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("ToolPropertiesHolder"));
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(properties, 1);
        column->addStretch(0);
        d->toolPropertiesDock->SetWidget(holder);
        // The dock is titled after the panel of the tool in effect, and is
        // the Tool properties dock again while no panel is shown. The dock
        // holds the connection, so it ends with the dock.
        if (VLToolWidgetManager* manager = VLToolWidgetManager::GetInstance()) {
            KTDockWidget* dock = d->toolPropertiesDock;
            const QString own = dock->windowTitle();
            const auto follow = [dock, own] {
                QWidget* content = VLToolWidgetManager::GeneralContent();
                const QString title = content && !VLToolWidgetManager::IsGeneralContentEmpty()
                    ? content->windowTitle()
                    : QString();
                dock->setWindowTitle(title.isEmpty() ? own : title);
            };
            connect(manager, &VLToolWidgetManager::ContentChanged, dock, follow);
            follow();
        }
    }
    addDockWidget(Qt::RightDockWidgetArea, d->toolPropertiesDock);

    auto* colors = new VLColorWidget;
    colors->setObjectName(QStringLiteral("ColorWidget"));
    // The panel shows and sets the working colours the tools paint with and
    // the layout keeps; each side passes on only a real change, so the two
    // settle after one round.
    colors->SetForeground(VLApplication::GetForeground());
    colors->SetBackground(VLApplication::GetBackground());
    // A drag runs through the square and the strip alone. The number fields
    // are left out: their menus and text drags take the release of the
    // press that started them, which would hold the colours back for good.
    for (const char* name : {"VLColorField", "VLHueStrip"}) {
        if (QWidget* part = colors->findChild<QWidget*>(QLatin1String(name))) {
            part->installEventFilter(this);
            d->colorDragParts.append(part);
        }
    }
    d->colorPanel = colors;
    // On a mask the panel holds grey levels only: a colour picked there
    // turns into its grey at once, in the panel as in what is stored.
    connect(colors, &VLColorWidget::ForegroundChanged, this, [this, colors](const QColor& color) {
        if (d->maskColours && color != MaskLevel(color)) {
            colors->SetForeground(MaskLevel(color));
            return;
        }
        d->heldForeground = color;
        if (!d->colorPanelPressed)
            d->StoreHeldColours();
    });
    connect(colors, &VLColorWidget::BackgroundChanged, this, [this, colors](const QColor& color) {
        if (d->maskColours && color != MaskLevel(color)) {
            colors->SetBackground(MaskLevel(color));
            return;
        }
        d->heldBackground = color;
        if (!d->colorPanelPressed)
            d->StoreHeldColours();
    });
    if (VLApplication* app = VLApplication::GetInstance()) {
        connect(app, &VLApplication::ForegroundChanged, colors, [this, colors] {
            if (!d->maskColours)
                colors->SetForeground(VLApplication::GetForeground());
        });
        connect(app, &VLApplication::BackgroundChanged, colors, [this, colors] {
            if (!d->maskColours)
                colors->SetBackground(VLApplication::GetBackground());
        });
        connect(app, &VLApplication::MaskForegroundChanged, colors, [this, colors] {
            if (d->maskColours)
                colors->SetForeground(VLApplication::GetMaskForeground());
        });
        connect(app, &VLApplication::MaskBackgroundChanged, colors, [this, colors] {
            if (d->maskColours)
                colors->SetBackground(VLApplication::GetMaskBackground());
        });
    }
    d->colorDock = new KTDockWidget(tr("Color"), this);
    d->colorDock->setObjectName(QStringLiteral("ColorDock"));
    d->colorDock->SetWidget(colors);
    addDockWidget(Qt::RightDockWidgetArea, d->colorDock);

    auto* pickerPanel = new KTWidget(nullptr, Qt::Tool);
    pickerPanel->setObjectName(QStringLiteral("ColorPickerPanel"));
    pickerPanel->setWindowTitle(tr("Color picker"));
    pickerPanel->hide();
    pickerPanel->setParent(this, pickerPanel->windowFlags());

    if (KTApplication* app = KTApplication::GetInstance()) {
        app->SetColorWidget(colors);
        app->SetColorPickerPanel(pickerPanel);
    }
    // The layers panel: its list makes the "&Layer" menu, which joins the
    // bar at its role's place and is counted with the window's own menus.
    // The one layers panel, unbound until a document window is in front; its
    // F7 action is the dock's entry of the Window menu. Nothing in the window
    // follows the panel's layer focus.
    LayersWidget::InitInstance(this);
    d->layersPanel = LayersWidget::GetInstance();
    d->layersPanel->setDocumentView(nullptr);
    d->layersPanel->setPathsModel(nullptr, nullptr);
    d->layersDock = new KTDockWidget(tr("Layers"), this);
    d->layersDock->setObjectName(QStringLiteral("LayersDock"));
    d->layersDock->SetWidget(d->layersPanel);
    addDockWidget(Qt::RightDockWidgetArea, d->layersDock);
    connect(d->layersPanel, &LayersWidget::MaskEditTargetChanged, this,
            [this](bool mask) { d->ShowColoursOfTarget(mask); });
    connect(d->layersPanel, &LayersWidget::LoadImageToLayer, this, &MainWindow::OnLoadImageToLayer);
    connect(d->layersPanel, &LayersWidget::LoadImageToMask, this, &MainWindow::OnLoadImageToMask);
    connect(d->layersPanel, &LayersWidget::DropLayerFiles, this, &MainWindow::OnDropLayerFiles);
    connect(d->layersPanel, &LayersWidget::LayerFocusChanged, this, [](bool) {});
    QAction* layersShown = d->layersPanel->GetVisibilityAction();
    layersShown->setCheckable(true);
    layersShown->setChecked(true);
    connect(layersShown, &QAction::triggered, d->layersDock, &QWidget::setVisible);
    if (QMenu* layerMenu = d->layersPanel->GetLayersList()->GetLayerMenu(); layerMenu && !d->menus.contains(layerMenu)) {
        layerMenu->setParent(this, layerMenu->windowFlags());
        layerMenu->installEventFilter(this);
        d->menus.append(layerMenu);
    }

    d->historyPanel = new VLHistoryPanel;
    d->historyDock = new KTDockWidget(tr("History"), this);
    d->historyDock->setObjectName(QStringLiteral("m_pHistoryPanel"));
    d->historyDock->SetWidget(d->historyPanel);
    d->historyDock->setGeometry(d->historyPanel->GetDefaultGeometry());
    addDockWidget(Qt::RightDockWidgetArea, d->historyDock);

    d->navigatorPanel = new VLNavigatorPanel;
    d->navigatorDock = new KTDockWidget(tr("Navigator"), this);
    d->navigatorDock->setObjectName(QStringLiteral("m_pNavigatorPanel"));
    d->navigatorDock->SetWidget(d->navigatorPanel);
    d->navigatorDock->setGeometry(d->navigatorPanel->GetDefaultGeometry());
    addDockWidget(Qt::RightDockWidgetArea, d->navigatorDock);

    // The image style panel follows the document in front by itself; the
    // main tool bar's Image styles button shows and hides it.
    d->stylePanel = new KTImageStyleWidget;
    d->styleDock = new KTDockWidget(tr("Image style"), this);
    d->styleDock->setObjectName(QStringLiteral("m_pStylePanel"));
    d->styleDock->SetWidget(d->stylePanel);
    addDockWidget(Qt::RightDockWidgetArea, d->styleDock);
    if (VLMainToolBar* mainBar = VLMainToolBar::Instance()) {
        // The button keeps its own look; it and the Window-menu entry
        // follow each other through the dock's toggle action.
        if (QToolButton* button = mainBar->GetImageStylesButton()) {
            if (button->icon().isNull())
                button->setIcon(QIcon(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:adjustment-layer.png"))));
            button->setToolTip(tr("Image styles"));
            button->setCheckable(true);
            button->setChecked(!d->styleDock->isHidden());
            connect(button, &QToolButton::clicked, d->styleDock, [this](bool on) {
                d->styleDock->setVisible(on);
                if (on)
                    d->styleDock->raise();
            });
            connect(d->styleDock->toggleViewAction(), &QAction::toggled, button, &QToolButton::setChecked);
            button->show();
        }
    }

    d->docks << d->toolPropertiesDock << d->colorDock << d->layersDock << d->styleDock << d->historyDock
             << d->navigatorDock;

    using M = VLMenuManager;
    int order = 10;
    for (KTDockWidget* dock : qAsConst(d->docks)) {
        QAction* entry = dock == d->layersDock ? d->layersPanel->GetVisibilityAction() : dock->toggleViewAction();
        M::CreateAction(M::WindowMenu, order++, entry);
        // A panel that shares its place as a tab would come back behind the
        // tab in front: the panel asked for is the one shown. One that is
        // open behind another tab is brought forward, not closed: the entry
        // hid it before this runs, so whether it was behind is kept from its
        // last change of visibility.
        connect(dock, &QDockWidget::visibilityChanged, dock, [this, dock](bool visible) {
            if (visible)
                dock->setProperty(kBehindTabProperty, false);
            else if (!dock->isHidden())
                dock->setProperty(kBehindTabProperty,
                                  !dock->isFloating() && !tabifiedDockWidgets(dock).isEmpty());
        });
        connect(entry, &QAction::triggered, dock, [dock](bool shown) {
            if (!shown && dock->property(kBehindTabProperty).toBool())
                dock->show();
            if (shown || dock->isVisible())
                dock->raise();
        });
    }
    d->UpdateMenuVisibility();

    // Panels the user closed stay closed.
    const QStringList hidden = StoredHiddenPanels();
    for (KTDockWidget* dock : qAsConst(d->docks)) {
        if (StoredHidden(dock, hidden))
            dock->hide();
    }

    // The brush settings panel exists before any tool: the brush tools fill
    // it when they are initialised. Its floating dock starts hidden and
    // follows the Window menu after the window's own panels.
    VLDeveloperMode::SetOn(VLApplication::GetUserValue(QLatin1String(VLDeveloperMode::kUserValueKey), false).toBool());
    VLBrushSettingsWidget::InitInstance(this);
    if (KTDockWidget* brushDock = VLBrushSettingsWidget::GetInstance()->GetBrushesPanel())
        M::CreateAction(M::WindowMenu, order, brushDock->toggleViewAction());
}

void MainWindow::ApplyDefaultLayout()
{
    if (!VLApplication::GetUserValue(kStateKey).isNull())
        return;
    const QScreen* screen = this->screen();
    const bool wide = screen && screen->size().width() > 1920;
    addDockWidget(Qt::LeftDockWidgetArea, d->toolBoxDock);
    d->UpdateToolBoxVisibility();
    if (d->toolPropertiesDock && d->colorDock) {
        addDockWidget(Qt::RightDockWidgetArea, d->colorDock);
        if (wide) {
            addDockWidget(Qt::RightDockWidgetArea, d->toolPropertiesDock);
            splitDockWidget(d->colorDock, d->toolPropertiesDock, Qt::Vertical);
        } else {
            tabifyDockWidget(d->colorDock, d->toolPropertiesDock);
            d->colorDock->raise();
        }
        d->colorDock->show();
        d->toolPropertiesDock->show();
        if (d->layersDock) {
            addDockWidget(Qt::RightDockWidgetArea, d->layersDock);
            splitDockWidget(wide ? d->toolPropertiesDock : d->colorDock, d->layersDock, Qt::Vertical);
            d->layersDock->show();
            // The image style panel shares the layers' place, behind them.
            if (d->styleDock) {
                tabifyDockWidget(d->layersDock, d->styleDock);
                d->styleDock->show();
                d->layersDock->raise();
            }
        }
        // Docks take a width only once the window is laid out: the column
        // gets it when the window shows.
        d->columnWidth = ColumnWidth(this, {d->colorDock, d->toolPropertiesDock, d->layersDock, d->styleDock},
                                     wide ? 320 : 260);
    }
    // The navigator and the history share a place below the colours,
    // hidden until the Window menu shows them.
    if (d->colorDock && d->historyDock && d->navigatorDock) {
        // Below whatever the colours share their place with (a split of a
        // tabbed dock would only add another tab).
        addDockWidget(Qt::RightDockWidgetArea, d->navigatorDock, Qt::Vertical);
        tabifyDockWidget(d->navigatorDock, d->historyDock);
        d->navigatorDock->hide();
        d->historyDock->hide();
    }
}


void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (d->columnWidth > 0 && d->colorDock) {
        const int width = d->columnWidth;
        d->columnWidth = 0;
        resizeDocks({d->colorDock}, {width}, Qt::Horizontal);
    }
}

void MainWindow::CheckBackupFiles()
{
    d->backups->OfferReload();
}

void MainWindow::RestoreLayout()
{
    OnPluginsLoaded();
    const QByteArray state = VLApplication::GetUserValue(kStateKey).toByteArray();
    if (!state.isEmpty())
        restoreState(state);
    const QStringList hidden = StoredHiddenPanels();
    for (KTDockWidget* dock : qAsConst(d->docks))
        dock->setVisible(!StoredHidden(dock, hidden));
    d->UpdateToolBoxVisibility();
    if (KTApplication* app = KTApplication::GetInstance()) {
        // An entry edited into something that is no colour keeps the
        // working colour stored on its own.
        const QVariantList colors = VLApplication::GetUserValue(kColorsKey).toList();
        if (colors.size() == 2) {
            const QColor foreground = colors.at(0).value<QColor>();
            const QColor background = colors.at(1).value<QColor>();
            if (foreground.isValid())
                VLApplication::SetForeground(foreground);
            if (background.isValid())
                VLApplication::SetBackground(background);
        }
        if (KTWidget* picker = app->GetColorPickerPanel()) {
            const QRect geometry = VLApplication::GetUserValue(kColorPanelKey).toRect();
            if (geometry.isValid())
                picker->setGeometry(geometry);
        }
    }
    VLApplication::UIReady();
    VLToolGroupManager::CheckActivatedTools();
}

void MainWindow::SaveLayout()
{
    if (!d->docksCreated)
        return;
    // The panels the start page hides are the user's layout all the same:
    // their arrangement from before is stored (a hide may be a minimise,
    // after which the start page shows on).
    const bool onStartPage = !d->hiddenForWelcome.isEmpty() && !d->panelsBeforeWelcome.isEmpty();
    VLApplication::SetUserValue(kStateKey, onStartPage ? d->panelsBeforeWelcome : saveState());
    QStringList hidden;
    for (KTDockWidget* dock : qAsConst(d->docks)) {
        if (dock->isHidden() && !(onStartPage && d->hiddenForWelcome.contains(dock)))
            hidden.append(dock->objectName());
    }
    VLApplication::SetUserValue(kPanelStateKey, hidden);
    d->colorPanelPressed = false;
    d->StoreHeldColours();
    VLApplication::SetUserValue(kColorsKey, QVariantList{VLApplication::GetForeground(), VLApplication::GetBackground()});
    if (KTApplication* app = KTApplication::GetInstance()) {
        if (KTWidget* picker = app->GetColorPickerPanel())
            VLApplication::SetUserValue(kColorPanelKey, picker->geometry());
    }
}

void MainWindow::ConnectShortcutBar()
{
    if (!d->shortcutBar)
        return;
    ShortcutBar* bar = d->shortcutBar;
    connect(bar, &ShortcutBar::ZoomInClicked, this, [] {
        if (QAction* action = VLMenuManager::GetAction(VLMenuManager::ViewMenu, 0))
            action->trigger();
    }, Qt::UniqueConnection);
    connect(bar, &ShortcutBar::ZoomOutClicked, this, [] {
        if (QAction* action = VLMenuManager::GetAction(VLMenuManager::ViewMenu, 1))
            action->trigger();
    }, Qt::UniqueConnection);
    connect(bar, &ShortcutBar::SizeClicked, this, [] {
        if (QAction* action = VLMenuManager::GetAction(VLMenuManager::ImageMenu, 7))
            action->trigger();
    }, Qt::UniqueConnection);
    connect(bar, &ShortcutBar::FeedbackClicked, this, &MainWindow::OnShowFeedback, Qt::UniqueConnection);
    bar->GetFeedbackButton()->setVisible(VLUpdateCheck::FeedbackServiceUrl().isValid());
}

void MainWindow::OpenFiles(const QStringList& fileNames)
{
    MdiAreaMode();
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    if (!files || fileNames.isEmpty()) {
        if (d->documents.isEmpty())
            WelcomeScreenMode();
        return;
    }
    files->Open(fileNames);
    // Nothing opened: the start page again.
    if (d->documents.isEmpty())
        WelcomeScreenMode();
}

void MainWindow::OnIncomingFileNames(QStringList fileNames)
{
    if (isMinimized())
        showNormal();
    window()->raise();
    window()->activateWindow();
    OpenFiles(fileNames);
}

// Drops wait while a file chooser runs (its own drops belong to it) and
// are refused while the area is blocked by a modal operation or the
// document in front is locked, when the open command is off as well.
bool MainWindowPrivate::DropsRefused()
{
    if (AFileDialogIsOpen())
        return true;
    if (area->IsBlocked() || IsActiveDocumentLocked()) {
        KTMessageBox::Warning(q, MainWindow::tr("Warning"),
                              MainWindow::tr("Files could not be dropped.\nOperation is not allowed."),
                              KTMessageBox::Close, KTMessageBox::Close);
        return true;
    }
    return false;
}

void MainWindow::OnDropFiles(QStringList fileNames)
{
    if (d->DropsRefused())
        return;
    OpenFiles(fileNames);
}

// The start-up check speaks only of a newer version; asked from the menu,
// the user also hears when there is none, or when the service is not there.
void MainWindow::OnCheckForUpdate()
{
    // The RAW library first, when the deployment offers it.
    VLRawLibraryUpdate::CheckFromMenu();
    if (VLUpdateCheck::ServiceUrl().isEmpty()) {
        KTMessageBox::Information(this, VLProgram::MessageBoxTitle,
                                  tr("No update service is set up for this installation of Velmora."),
                                  KTMessageBox::Close, KTMessageBox::Close);
        return;
    }
    d->updateAskedByUser = true;
    CheckForNewVersion();
}

// Runs once, after the plug-ins are in: from the loader's announcement or,
// when the start sequence gets here first, from RestoreLayout.
void MainWindow::OnPluginsLoaded()
{
    if (d->pluginsLoaded)
        return;
    d->pluginsLoaded = true;
    d->UpdateMenuVisibility();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::MouseButtonRelease) &&
        d->colorDragParts.contains(watched)) {
        // Only the left button drags; the others pick nothing there.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (type != QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            d->colorPanelPressed = true;
        } else if (type == QEvent::MouseButtonRelease && !(mouse->buttons() & Qt::LeftButton)) {
            d->colorPanelPressed = false;
            d->StoreHeldColours();
        }
    }
    // The magnifier of the navigator follows the pointer over the active
    // view while the navigator shows.
    if ((type == QEvent::MouseMove || type == QEvent::HoverMove) && d->navigatorDock && d->followedView &&
        watched == d->followedView->viewport() && d->navigatorDock->isVisible()) {
        const QPointF at = type == QEvent::MouseMove ? static_cast<QMouseEvent*>(event)->localPos()
                                                     : QPointF(static_cast<QHoverEvent*>(event)->posF());
        const Qt::MouseButtons buttons =
            type == QEvent::MouseMove ? static_cast<QMouseEvent*>(event)->buttons() : QApplication::mouseButtons();
        d->navigatorPanel->OnMouseMove(d->followedView->RatioRound(d->followedView->ConvertCoordinates(at)), buttons);
    }
    if ((event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)
        && d->menus.contains(qobject_cast<QMenu*>(watched)))
        QMetaObject::invokeMethod(this, [this] { d->UpdateMenuVisibility(); }, Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::OnExit()
{
    window()->close();
}

MdiArea* MainWindow::GetDocumentArea() const
{
    return d->area;
}

ShortcutBar* MainWindow::GetShortcutBar() const
{
    return d->shortcutBar;
}
