#pragma once

#include <memory>

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include "VLMenuManager.h"

class KTBatchView;
class KTApplicationDocumentManager;
class KTBatchDocument;
class KTDockWidget;
class KTImageStyleWidget;
class LayersWidget;
class KTDocumentInterface;
class KTMdiArea;
class KestUndoStack;
class MainWindow;
class MdiArea;
class QAction;
class QMenu;
class QMenuBar;
class QStackedWidget;
class QToolBar;
class ShortcutBar;
class VLBackupManager;
class VLColorWidget;
class VLDocumentView;
class VLDocumentWidget;
class VLFeedbackWindow;
class VLHistoryPanel;
class VLNavigatorPanel;
class VLUpdateCheck;
class VLNewFileDialog;
class WelcomeScreenWidget;

// A command at its menu place, with its text and an application-wide key;
// none when the place is taken.
QAction* MakeMenuAction(VLMenuManager::MenuRole role, int order, const QString& text,
                        const QKeySequence& key = QKeySequence());

// What the main window remembers of each open document window.
struct VLOpenDocument
{
    QPointer<QWidget> window;
    KTDocumentInterface* document = nullptr;
    KTBatchDocument* batch = nullptr;
    QString filePath;
    QByteArray format;
    QString identifier;
};

class KestUndoStack;

class MainWindowPrivate
{
public:
    explicit MainWindowPrivate(MainWindow* owner) : q(owner) {}

    void CreateMenus();
    void CreateOwnActions();
    void UpdateMenuVisibility();
    void UpdateToolBoxVisibility();
    void StoreHeldColours();
    // The panel shows and sets the paint colours, or the mask colours as
    // grey levels while a mask is the edit target.
    void ShowColoursOfTarget(bool mask);
    void ShowStoredColours();
    void CreateToolBars();
    void RebindUndoRedo(VLDocumentView* view);
    // The history (and navigator) follow the active view; null lets go.
    void FollowInPanels(VLDocumentView* view, const VLOpenDocument* open);
    void PanelsFollowLockOf(KTDocumentInterface* document);
    void AddToRecentFiles(const QString& path);
    VLOpenDocument* Find(KTDocumentInterface* document);
    VLOpenDocument* FindBatch(KTBatchDocument* batch);
    VLOpenDocument* FindWindow(QWidget* window);
    bool CloseWindow(QWidget* window);
    bool IsActiveDocumentLocked() const;
    bool DropsRefused();
    void LoadImageInto(bool mask);
    // Each file its readers open becomes a raster layer above the selected
    // one, all of one drop in one history row; each file that cannot be
    // taken gets one warning naming it.
    void DropLayerFiles(const QStringList& fileNames);
    // The stored dynamic resolution scaling, or the given one, for a
    // document and its view.
    void ApplyResolutionScaling(KTDocumentInterface* document, VLDocumentView* view) const;
    static void ApplyResolutionScaling(KTDocumentInterface* document, VLDocumentView* view, bool enabled, int value);
    // A change made in the preferences reaches every open document.
    void OnResolutionScalingChanged(bool enabled, int value);
    bool AskToSave(QWidget* window, VLOpenDocument* open);

    // A close of a document that is busy itself (its history held by work,
    // or steps of it waiting), and a quit while anything is busy, waits in
    // the program's line of commands, with the busy cursor, and is asked for
    // again at its turn: the question then comes as it would have, and
    // takes with it only what the line gives it. A close of a document not
    // busy itself is carried out at once, whatever other documents do. One
    // asked while a tool's session keeps the document locked without work
    // under way is refused with a message, since nothing would end it by
    // itself.
    enum CloseRequest
    {
        CloseOneWindow,
        CloseAllWindows,
        QuitProgram,
    };
    // Whether the document of the window may be asked about now; otherwise
    // the request waits or is refused as above.
    bool TakesCloseNow(QWidget* window, KTDocumentInterface* document);
    void WaitToClose(QWidget* window);
    void RunWaitingClose(const int* ticket);
    // The request being served: set by the close, close-all and quit roads
    // for the questions they ask.
    CloseRequest closeRequest = CloseOneWindow;
    struct WaitingClose
    {
        QPointer<QWidget> window;
        CloseRequest request = CloseOneWindow;
        // Alive while the request waits in line; a request the line drops
        // (a question before it took the keys) takes it with it.
        std::weak_ptr<int> ticket;
        bool Waiting() const { return !ticket.expired(); }
    };
    // In the order asked; each its own command in the line.
    QList<WaitingClose> waitingCloses;
    bool AskToCloseBatch(KTBatchView* view);
    // A termination signal: the changed documents are backed up, the backups
    // kept for the next start, and every window closes without a question.
    void EndOnTerminationSignal();
    bool terminating = false;
    // Blocks the area and tells the open commands (LockOpenFile).
    void BlockArea(bool blocked);

    MainWindow* q;
    QMenuBar* menuBar = nullptr;
    QPointer<ShortcutBar> shortcutBar;
    QStackedWidget* pages = nullptr;
    MdiArea* area = nullptr;
    KTMdiArea* facade = nullptr;
    KTApplicationDocumentManager* manager = nullptr;
    QWidget* welcomePage = nullptr;
    WelcomeScreenWidget* welcome = nullptr;
    VLNewFileDialog* newFileDialog = nullptr;
    // The panels the start page hid, shown again with the document area.
    QList<QPointer<KTDockWidget>> hiddenForWelcome;
    QByteArray panelsBeforeWelcome;
    // From the start page's hiding of the panels until they come back: tools
    // that come or go meanwhile may hide the tool box, never show it.
    bool panelsHeldForWelcome = false;
    QList<QMetaObject::Connection> welcomeConnections;
    void CreateNewFileAction();
    void BindNewFileButton();
    QAction* newFileAction = nullptr;
    // File > "New batch" (order 2, no shortcut) and the New batch button.
    void CreateNewBatchAction();
    QAction* newBatchAction = nullptr;
    VLNewFileDialog* NewFileDialog();
    bool IsWelcomeShown() const;
    void ShowPanelsAgain();
    // Runs the New File dialog once a preset (or none) is chosen.
    void RunNewFile(void (VLNewFileDialog::*preset)());

    QList<VLOpenDocument> documents;
    // The windows whose close question is up.
    QSet<QWidget*> asking;
    QPointer<QWidget> currentWindow;
    // The active document's title follows into the window's, so the desktop's
    // task list names the photo.
    QMetaObject::Connection titleFollower;
    void ShowTitle(const QString& documentTitle);
    QPointer<KestUndoStack> boundStack;
    QList<QMetaObject::Connection> stackConnections;

    QToolBar* toolOptionsBar = nullptr;
    KTDockWidget* toolBoxDock = nullptr;
    KTDockWidget* toolPropertiesDock = nullptr;
    KTDockWidget* colorDock = nullptr;
    // The right column's first width, given to it when the window shows.
    int columnWidth = 0;
    KTDockWidget* layersDock = nullptr;
    LayersWidget* layersPanel = nullptr;
    KTDockWidget* historyDock = nullptr;
    VLHistoryPanel* historyPanel = nullptr;
    KTDockWidget* navigatorDock = nullptr;
    VLNavigatorPanel* navigatorPanel = nullptr;
    KTDockWidget* styleDock = nullptr;
    KTImageStyleWidget* stylePanel = nullptr;
    QPointer<VLDocumentView> followedView;
    // While the left button is down in the colour panel's square or strip (a
    // drag), the colours it sets wait for the button to come up: each
    // working colour stored is a write of the settings file.
    QList<QObject*> colorDragParts;
    bool colorPanelPressed = false;
    QColor heldForeground;
    QColor heldBackground;
    QPointer<VLColorWidget> colorPanel;
    bool maskColours = false;
    KTDockWidget* colorPickerDock = nullptr;
    QList<KTDockWidget*> docks;

    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* fileInfoAction = nullptr;
    QAction* closeAction = nullptr;
    QAction* closeAllAction = nullptr;
    QMenu* recentMenu = nullptr;
    QList<QMenu*> menus;

    VLBackupManager* backups = nullptr;
    QPointer<VLFeedbackWindow> feedback;
    bool updateCheckConnected = false;
    // The user asked from the Help menu: the outcome is shown whatever it is.
    bool updateAskedByUser = false;
    // A new-version page is up: a further answer shows no second one.
    bool newVersionShown = false;
    VLUpdateCheck* updateCheck = nullptr;
    bool docksCreated = false;
    bool pluginsLoaded = false;
};
