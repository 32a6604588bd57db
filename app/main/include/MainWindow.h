#pragma once

// The working main window inside the program's top-level window: the menus,
// the main tool bar with the shortcut bar and the open-documents list, the
// tool box, tool option bar and tool properties, the colour panels, the
// document area with its document windows, and the document operations that
// the program's document manager forwards here (add, show, name and locate
// documents). It opens files from the command line, a second process,
// drops and the File menu, asks before closing changed documents, keeps
// backups of changed documents and the recent files list, and runs the
// shell's dialogs.

#include <QByteArray>
#include <QImage>
#include <QMainWindow>
#include <QSize>
#include <QStringList>

#include <memory>

class KTBatchDocument;
class KTDocumentInterface;
class MainWindowPrivate;
class MdiArea;
class QCloseEvent;
class QMenuBar;
class ShortcutBar;
class VLDocumentWidget;
class VLNewFileDialog;
class WelcomeScreenWidget;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(QMenuBar* menuBar, ShortcutBar* shortcutBar, QWidget* parent = nullptr,
               Qt::WindowFlags flags = {});
    ~MainWindow() override;

    // The size GetStartupScreen recorded (1280 x 1024 without a desktop).
    static QSize StartupScreenSize();

    // The start sequence's steps, in the order it calls them.
    virtual void CreateDocks();
    virtual void RestoreLayout();
    virtual void ConnectShortcutBar();
    virtual void OpenFiles(const QStringList& fileNames);
    virtual void ApplyDefaultLayout();
    virtual void CreateWelcomeScreen();
    virtual void CheckBackupFiles();
    virtual void CheckForNewVersion();
    void SaveLayout();

    // Closes every document window in turn; false (and the event ignored)
    // when one refuses or the active document is locked.
    bool HandleClose(QCloseEvent* event);
    bool CloseAllDocuments();

    // The document manager's operations.
    bool AddDocument(KTDocumentInterface* document, const QString& filePath, const QByteArray& format);
    bool AddBatchDocument(KTBatchDocument* document, const QString& filePath);
    bool SetDocumentFilePath(KTDocumentInterface* document, const QString& filePath, const QByteArray& format);
    bool SetBatchFilePath(KTBatchDocument* document, const QString& filePath);
    bool GetDocumentFilePath(KTDocumentInterface* document, QString& filePath, QByteArray& format);
    bool GetBatchFilePath(KTBatchDocument* document, QString& filePath);
    KTDocumentInterface* GetCurrentDocument();
    KTBatchDocument* GetCurrentBatchDocument();
    QString GetNewDocumentName();
    void ShowDocument(KTDocumentInterface* document);

    MdiArea* GetDocumentArea() const;
    ShortcutBar* GetShortcutBar() const;
    // The document window of the active tab, null for none.
    VLDocumentWidget* GetCurrentDocumentWidget() const;
    // The start page and the New File dialog, null until made.
    WelcomeScreenWidget* GetWelcomeScreen() const;
    VLNewFileDialog* GetNewFileDialog() const;

public slots:
    void OnIncomingFileNames(QStringList fileNames);
    void OnDropFiles(QStringList fileNames);
    void OnDropImage(QImage image);

    void showPreferences();
    void showAboutDlg();
    void OnShowInfo();
    // File info of the active document window's document.
    void OnFileInfo();
    void showHelp();
    void OnSendReport();
    void OnShowFeedback();
    void OnLoadImageToLayer();
    void OnLoadImageToMask();
    void OnDropLayerFiles(const QStringList& fileNames);

    // The start page and new documents.
    void OnFileNew();
    void OnOpenFile();
    void OnBatchNew();
    void OnWelcomeScreenRecentFile(QString fileName);
    void WelcomeScreenMode();
    void MdiAreaMode();
    void MdiAreaModeCancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void OnDocumentActivated(QWidget* widget);
    void OnDocumentAboutClose(QWidget* widget, bool& accept);
    void OnDocumentClosed();
    void OnPluginsLoaded();
    void OnCloseDocument();
    void OnCloseAllDocuments();
    void OnExit();
    void OnRecentMenuAboutToShow();
    void OnCheckForUpdate();
    void OnDocumentStateChanged();

private:
    friend class MainWindowPrivate;
    std::unique_ptr<MainWindowPrivate> d;
};

// The desktop's screen widget on which the program opens: the primary
// screen, screen 0 when the primary screen has virtual siblings, null
// without screens. Records that screen's size for MainWindow.
QWidget* GetStartupScreen();
