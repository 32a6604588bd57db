// The working main window: menus and their entries, the facades, document
// windows and their remembered paths, names, the close question, drops,
// Undo and Redo following the active window, the layout across a restart
// and the backups of changed documents.
#include "VLShellTestPrinting.h"
#include "VLTestSupport.h"
#include "VLHistoryWaits.h"
#include "VLTestStrokes.h"
#include "VLDialogTestSupport.h"
#include "EmptyCommandData.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTBatchDocument.h"
#include "KTBatchView.h"
#include "KTDocumentManager.h"
#include "KTDocumentModel.h"
#include "KTDockWidget.h"
#include "KTTitleBar.h"
#include "KTLayersListView.h"
#include "KTPathElement.h"
#include "KTLayerDelegate.h"
#include "LayersWidget.h"
#include "KTChannelsListView.h"
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QStyleOption>
#include <QTabBar>
#include "KTFileIOManager.h"
#include "KTInputLine.h"
#include "KTKernelTesting.h"
#include "KTMainWindow.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KTOperationProgressDlg.h"
#include "KTNewVersionInfo.h"
#include "KTOperationProgressDlg.h"
#include "KTShellDialogs_p.h"
#include "KTShortcut.h"
#include "KToolBoxButton.h"
#include "KToolBoxWidget.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "PathListView.h"
#include "ShortcutBar.h"
#include "ZoomSpinBox.h"
#include "KTPathSelectionModel.h"
#include "KTPathsListModel.h"
#include "VLApplication.h"
#include "VLBackupManager.h"
#include "VLColorWidget.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLEXIFElement.h"
#include "VLImage.h"
#include "VLImageFileManager.h"
#include "VLImageFileWriter.h"
#include "VLMainToolBar.h"
#include "KTExportResolutions.h"
#include "VLExportSettingsDialog.h"
#include "VLMenuManager.h"
#include "KTDocumentsComboBox.h"
#include "VLRecentManager.h"
#include "VLUpdateCheck.h"
#include <VLCrudolibInfo.h>
#include <VLExtendedUpdateDialog.h>
#include "VLUrlOpener.h"
#include "VelmoraMain.h"
#include "VLCommonInfo.h"
#include "VLFeedbackWindow.h"
#include "VLHistoryPanel.h"
#include "VLNavigatorPanel.h"
#include "CameraView.h"
#include "KTInfoDlg.h"
#include "KTDialog.h"
#include "VLIncompleteDocumentInfo.h"
#include "KTDocumentManager.h"
#include "VLCMSManager.h"
#include "VLCMSProfile.h"
#include "VLCustomToolButton.h"
#include "VLNewFileDialog.h"
#include "VLRecentsIconManager.h"
#include "WelcomeScreenWidget.h"
#include "VLStatisticsService.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"
#include <QStackedWidget>

#include <VLTestDocuments.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QMenuBar>
#include "VLMemInfo.h"
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QMap>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QTest>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <VLOversizedImages.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <new>
#include <utility>

#include <sys/stat.h>

namespace {

class NoteCommand : public KestCommand
{
public:
    void UndoExecute(KestCommandData*) override {}
    void RedoExecute(KestCommandData*) override {}
};

QString CodecsPlugin()
{
    return QDir(QCoreApplication::applicationDirPath() + "/../plugins/general").absoluteFilePath("codecs.so");
}

// The image files and the workshop's document I/O tool, whose handlers open
// and save every file.
QStringList FilePlugins()
{
    return {CodecsPlugin(),
            QDir(QCoreApplication::applicationDirPath() + "/../plugins/general").absoluteFilePath("workshop.so")};
}

// Every plug-in of the build, as a program start loads them.
QStringList AllPlugins()
{
    QStringList plugins;
    for (const char* folder : {"/../plugins/brush", "/../plugins/general"}) {
        const QDir dir(QCoreApplication::applicationDirPath() + QLatin1String(folder));
        for (const QString& name : dir.entryList({"*.so"}, QDir::Files, QDir::Name))
            plugins.append(dir.absoluteFilePath(name));
    }
    return plugins;
}

QStringList Texts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    return texts;
}

// File > "Open recent".
QMenu* RecentMenu()
{
    QAction* close = VLMenuManager::GetAction(VLMenuManager::FileMenu, 123);
    auto* file = close ? qobject_cast<QMenu*>(close->parent()) : nullptr;
    QMenu* menu = nullptr;
    for (QAction* action : file ? file->actions() : QList<QAction*>())
        menu = action->menu() && action->text() == "Open recent" ? action->menu() : menu;
    return menu;
}

int g_saveCalls = 0;
bool g_saveAnswer = true;
bool CountingSave(KTDocumentInterface* document, void*)
{
    ++g_saveCalls;
    if (g_saveAnswer)
        document->SetDocumentState(0);
    return g_saveAnswer;
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        KTFileIOManager::SetTemporaryPath(temporary.path());
        QDir(VLBackupManager::UserFolder()).removeRecursively();
        VLRecentManager::InitInstance();
        VLImageFileManager::InitInstance();
        KTDocumentFactory::InitInstance();
        KTKernelTesting::SetEnabled(true);
        Open();
    }
    void TearDown() override
    {
        Close();
        VLApplication::UnloadPlugins();
        VLToolGroupManager::ReleaseInstance();
        KTKernelTesting::SetEnabled(false);
        KTKernelTesting::Reset();
        VLMenuManager::ReleaseInstance();
        for (const char* key : {"MainWindow/State", "MainWindow/PanelState"})
            VLApplication::SetUserValue(QString::fromLatin1(key), QVariant());
        g_saveCalls = 0;
        g_saveAnswer = true;
    }

    // Each window files its menus with a fresh menu manager, as a program
    // start does (the manager holds pointers only).
    void Open()
    {
        VLMenuManager::ReleaseInstance();
        VLMenuManager::InitInstance();
        top = new KTMainWindow(nullptr, {});
        main = top->GetMainWindow();
        top->CreateDocks();
    }
    void Close()
    {
        delete top;
        top = nullptr;
        main = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    KTDocumentInterface* Add(const QString& name, const QString& path = QString())
    {
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        // Its window shows it: the thread composes, but not the empty canvas.
        VLTest::HoldBlendingThenResize(document, QSize(40, 30));
        document->InsertLayer("Layer", 1);
        document->SetDocumentName(name);
        EXPECT_TRUE(main->AddDocument(document, path, QByteArray()));
        return document;
    }
    VLDocumentWidget* WindowOf(KTDocumentInterface* document)
    {
        for (QWidget* window : main->GetDocumentArea()->Documents()) {
            auto* widget = qobject_cast<VLDocumentWidget*>(window);
            if (widget && widget->GetView()->GetModel()->GetDocument() == document)
                return widget;
        }
        return nullptr;
    }
    KestUndoStack* StackOf(KTDocumentInterface* document)
    {
        VLDocumentWidget* widget = WindowOf(document);
        return widget ? widget->GetView()->GetHistory() : nullptr;
    }
    void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The next start after a crash, answering "Load" to its backups.
    void StartAndLoadTheBackups()
    {
        Open();
        VLApplication::LoadPlugins(FilePlugins());
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
        top->CheckBackupFiles();
    }
    VLBackupManager* Backups() { return main->findChild<VLBackupManager*>(); }
    // The document names a backup index lists, sorted; by default the
    // window's own.
    static QStringList NamesOf(const QList<VLBackupManager::Entry>& entries)
    {
        QStringList names;
        for (const VLBackupManager::Entry& entry : entries)
            names.append(entry.name);
        names.sort();
        return names;
    }
    QStringList IndexedNames() { return NamesOf(Backups()->ReadIndex()); }
    // What the instance folders in the user's backup folder keep once the
    // window is gone: the names their indexes list, and their backup files.
    static QStringList NamesLeft()
    {
        QList<VLBackupManager::Entry> entries;
        for (const QString& folder : InstanceFolders())
            entries += VLBackupManager::ReadIndexIn(folder);
        return NamesOf(entries);
    }
    static int FilesLeft()
    {
        int files = 0;
        for (const QString& folder : InstanceFolders())
            files += QDir(folder).entryList({"*.velx"}, QDir::Files).size();
        return files;
    }
    static QStringList InstanceFolders()
    {
        QStringList folders;
        const QDir user(VLBackupManager::UserFolder());
        for (const QString& name : user.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            folders.append(user.filePath(name));
        return folders;
    }

    QTemporaryDir temporary;
    // A folder of the user's own: files of the program's temporary folder
    // never become recent.
    QTemporaryDir photos;
    KTMainWindow* top = nullptr;
    MainWindow* main = nullptr;
};

} // namespace

TEST_F(MainWindowTest, MenusCarryTheirTitlesAndOwnCommandsAndEmptyMenusStayHidden)
{
    QStringList visible;
    for (QAction* action : top->GetMenuBar()->actions()) {
        if (action->isVisible())
            visible.append(action->text());
    }
    EXPECT_EQ(visible, (QStringList{"&File", "&Edit", "&Layer", "&View", "&Window", "&Help"}));
    auto* file = qobject_cast<QMenu*>(VLMenuManager::GetAction(VLMenuManager::FileMenu, 123)->parent());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Texts(file), (QStringList{"New...", "New batch", "Open recent", "File info...", "Close", "Close all", "Exit"}));
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::HelpMenu, 7)->text(), "About Velmora");
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::EditMenu, 100)->text(), "Preferences...");

    // Once the plug-ins are in, the document I/O tool's Open, Place Embedded,
    // Save, Save As, Export and Print fill their places.
    VLApplication::LoadPlugins(FilePlugins());
    top->RestoreLayout();
    EXPECT_EQ(Texts(file), (QStringList{"New...", "Open files", "New batch", "Open recent", "Place Embedded", "&Save",
                                        "Save As", "Export to file", "Print", "File info...", "Close", "Close all",
                                        "Exit"}));
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::ViewMenu, 12)->text(), "Fit on screen");
    EXPECT_TRUE(VLMenuManager::GetAction(VLMenuManager::FileMenu, 1)->isEnabled());
    EXPECT_FALSE(VLMenuManager::GetAction(VLMenuManager::FileMenu, 7)->isEnabled());
    EXPECT_TRUE(VLImageFileManager::GetInstance()->HasOpenHandler());

    // A plug-in's entry shows its menu.
    QAction* crop = VLMenuManager::CreateAction(VLMenuManager::ImageMenu, 30);
    crop->setText("Crop");
    QCoreApplication::processEvents();
    QAction* image = nullptr;
    for (QAction* action : top->GetMenuBar()->actions())
        image = action->text() == "I&mage" ? action : image;
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isVisible());
}

// The user manual speaks of the program as it is: every menu of the bar,
// every tool of the tool box (each group's members too) and every panel of
// the window the program builds with all its plug-ins is named in it.
TEST_F(MainWindowTest, TheUserManualNamesEveryMenuToolAndPanel)
{
    const QStringList plugins = AllPlugins();
    ASSERT_GE(plugins.size(), 6);
    VLApplication::LoadPlugins(plugins);
    top->RestoreLayout();

    QFile file(QStringLiteral(VL_MANUAL_TEXT));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Emphasis and line breaks are the text's dress, not its words.
    QString manual = QString::fromUtf8(file.readAll());
    manual.remove(QLatin1Char('*')).remove(QLatin1Char('`'));
    manual = manual.simplified();

    QStringList names;
    for (QAction* menu : top->GetMenuBar()->actions()) {
        if (menu->isVisible())
            names.append(QString(menu->text()).remove(QLatin1Char('&')));
    }
    EXPECT_GE(names.size(), 10);
    const QList<KToolBoxButton*> buttons = KToolBoxWidget::GetInstance()->GetButtons();
    EXPECT_GE(buttons.size(), 17);
    for (KToolBoxButton* button : buttons) {
        names.append(button->toolTip());
        for (QAction* member : button->menu() ? button->menu()->actions() : QList<QAction*>())
            names.append(member->text());
    }
    for (KTDockWidget* dock : main->findChildren<KTDockWidget*>())
        names.append(dock->windowTitle());
    QStringList missing;
    for (const QString& name : qAsConst(names)) {
        if (!name.isEmpty() && !manual.contains(name.simplified(), Qt::CaseInsensitive) && !missing.contains(name))
            missing.append(name);
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
}

TEST_F(MainWindowTest, FileInfoShowsTheActiveDocumentsCameraData)
{
    QAction* info = VLMenuManager::GetAction(VLMenuManager::FileMenu, 120);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), "File info...");
    EXPECT_FALSE(info->isEnabled());

    KTDocumentInterface* document = Add("photo");
    document->SetExif({VLEXIFElement(9, QStringLiteral("Maker")), VLEXIFElement(10, QStringLiteral("Model 5")),
                       VLEXIFElement(60, QStringLiteral("50/1"))});
    ASSERT_TRUE(info->isEnabled());
    QString maker, model, focal, title;
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        title = dialog->windowTitle();
        maker = dialog->findChild<QLabel*>("m_pCameraMaker")->text();
        model = dialog->findChild<QLabel*>("m_pModel")->text();
        focal = dialog->findChild<QLabel*>("m_pFocalLength")->text();
        return 1;
    });
    info->trigger();
    EXPECT_EQ(KTKernelTesting::PendingAnswers(), 0);
    EXPECT_EQ(title, "File Info");
    EXPECT_EQ(maker, "Maker");
    EXPECT_EQ(model, "Model 5");
    EXPECT_EQ(focal, "50 mm");
    // Accepting writes nothing back.
    EXPECT_EQ(document->GetExif().size(), 3);

    ASSERT_TRUE(main->CloseAllDocuments());
    Settle();
    EXPECT_FALSE(info->isEnabled());
}

// A photo read from a velx file and saved as JPEG: File Info names the
// format of the file it now is, as the documents box does, and the
// program's one version.
TEST_F(MainWindowTest, FileInfoNamesTheFormatOfTheDocumentsFileAndTheProgramsVersion)
{
    KTDocumentInterface* document = Add("photo", photos.filePath("photo.velx"));
    document->SetExif({VLEXIFElement(9, QStringLiteral("Maker")),
                       VLEXIFElement(VLEXIFElement::FileFormatType, QStringLiteral("velx"))});
    ASSERT_TRUE(main->SetDocumentFilePath(document, photos.filePath("photo.jpg"), "JPG"));
    QString format, application;
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        format = dialog->findChild<QLabel*>("m_pFileFormat")->text();
        application = dialog->findChild<QLabel*>("m_pApplication")->text();
        return 1;
    });
    VLMenuManager::GetAction(VLMenuManager::FileMenu, 120)->trigger();
    EXPECT_EQ(format, "jpg");
    EXPECT_EQ(application, "Velmora " + VLProgram::VersionText);
    EXPECT_EQ(VLProgram::VersionText, VLCommonInfo::getAppVersionStr());
    int formats = 0;
    for (const VLEXIFElement& element : document->GetExif())
        formats += element.GetType() == VLEXIFElement::FileFormatType;
    EXPECT_EQ(formats, 1) << "the format is replaced, not added";
    EXPECT_EQ(document->GetExif().first().GetValue().toString(), "Maker") << "the rest is kept";
}

TEST_F(MainWindowTest, FacadesLiveWithTheWindow)
{
    EXPECT_EQ(KTMdiArea::MainWindow(), main);
    ASSERT_NE(KTDocumentManager::Instance(), nullptr);
    EXPECT_EQ(KTDocumentManager::GetDocumentArea(), main->GetDocumentArea());
    Close();
    EXPECT_EQ(KTMdiArea::MainWindow(), nullptr);
    EXPECT_EQ(KTDocumentManager::Instance(), nullptr);
    Open();
}

TEST_F(MainWindowTest, DocumentsRememberTheirPathsAndOnlyRealFilesBecomeRecent)
{
    struct Case
    {
        const char* what;
        QString path;
        bool recent;
        const char* firstRow;
    };
    const QString temporaryFile = temporary.path() + "/inner/t.velx";
    const Case cases[] = {
        {"a file", "/photos/a.velx", true, "Open"},
        {"a file of the temporary folder", temporaryFile, false, "Open"},
        {"no file", QString(), false, "New"},
    };
    for (const Case& c : cases) {
        KTDocumentInterface* document = Add(c.what, c.path);
        EXPECT_EQ(VLRecentManager::GetInstance()->IsRecent(c.path), c.recent) << c.what;
        EXPECT_EQ(StackOf(document)->GetItemMeta(0, 0).toString(), c.firstRow) << c.what;
        EXPECT_EQ(main->GetCurrentDocument(), document) << c.what;
    }
    VLRecentManager::GetInstance()->RemoveFromRecent("/photos/a.velx");
}

// The documents combo box shows each document's picture and follows its
// composition once the changes pause.
TEST_F(MainWindowTest, TheDocumentsListShowsAPictureThatFollowsTheComposition)
{
    KTDocumentInterface* document = Add("picture", "/photos/picture.png");
    auto* list = qobject_cast<KTDocumentsComboBox*>(VLMainToolBar::Instance()->GetDocumentList());
    ASSERT_NE(list, nullptr);
    const QImage first = list->GetThumbnail(list->IndexOf(document));
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(first.width(), 64);

    VLImageRGBA32 red(40, 30, true);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x)
            red.SetPixel(x, y, KTRGBA32i(0xFFFF0000u));
    }
    auto* timer = main->findChild<QTimer*>("ThumbnailTimer");
    ASSERT_NE(timer, nullptr);
    QSignalSpy redrawn(timer, &QTimer::timeout);
    ASSERT_TRUE(document->SetLayerImage(1, red));
    document->BlendAll();
    // The first picture may still be due from the open.
    QImage second;
    while (redrawn.wait(VLTest::Scaled(10000))) {
        second = list->GetThumbnail(list->IndexOf(document));
        if (second.pixel(second.width() / 2, second.height() / 2) == qRgb(255, 0, 0))
            break;
    }
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second.pixel(second.width() / 2, second.height() / 2), qRgb(255, 0, 0));
}

// The list holds exactly the open documents in either mode of the area and
// goes away with the last one (the windowed mode reports no close of its
// own, and the empty list used to stay on the tool bar there).
TEST_F(MainWindowTest, TheDocumentsListFollowsClosesInBothModes)
{
    MdiArea* area = main->GetDocumentArea();
    KTComboBox* list = VLMainToolBar::Instance()->GetDocumentList();
    ASSERT_NE(list, nullptr);
    for (QAction* mode : {area->GetWindowedViewAction(), area->GetTabbedViewAction()}) {
        SCOPED_TRACE(mode->text().toStdString());
        mode->setChecked(true);
        area->PlacePendingDocuments();
        KTDocumentInterface* first = Add("first");
        Add("second");
        EXPECT_EQ(list->Count(), 2);
        EXPECT_FALSE(list->isHidden());
        ASSERT_TRUE(area->CloseDocument(WindowOf(first)));
        Settle();
        ASSERT_EQ(list->Count(), 1);
        EXPECT_EQ(list->GetItemData(0, Qt::DisplayRole).toString(), "second");
        EXPECT_FALSE(list->isHidden());
        ASSERT_TRUE(main->CloseAllDocuments());
        Settle();
        EXPECT_EQ(list->Count(), 0);
        EXPECT_TRUE(list->isHidden());
    }
}

// A closed document's history goes with its window, so its undo files and
// the private undo folder they lie in do not wait for the program's end.
TEST_F(MainWindowTest, ClosingADocumentTakesItsHistoryWithIt)
{
    KTDocumentInterface* first = Add("first");
    KTDocumentInterface* second = Add("second");
    QPointer<KestUndoStack> firstStack = StackOf(first);
    QPointer<KestUndoStack> secondStack = StackOf(second);
    ASSERT_TRUE(firstStack && secondStack);
    ASSERT_TRUE(main->GetDocumentArea()->CloseDocument(WindowOf(first)));
    Settle();
    EXPECT_TRUE(firstStack.isNull());
    EXPECT_FALSE(secondStack.isNull());
    ASSERT_TRUE(main->CloseAllDocuments());
    Settle();
    EXPECT_TRUE(secondStack.isNull());
}

TEST_F(MainWindowTest, UntitledNamesTakeTheSmallestFreeNumber)
{
    KTDocumentManager* manager = KTDocumentManager::Instance();
    Add(manager->GetNewDocumentName());
    KTDocumentInterface* second = Add(manager->GetNewDocumentName());
    Add(manager->GetNewDocumentName());
    EXPECT_EQ(second->GetDocumentName(), "Untitled-2");
    EXPECT_EQ(manager->GetNewDocumentName(), "Untitled-4");
    main->ShowDocument(second);
    ASSERT_TRUE(main->CloseAllDocuments());
    Settle();
    EXPECT_EQ(manager->GetNewDocumentName(), "Untitled-1");
}

TEST_F(MainWindowTest, ResolutionScalingSetInThePreferencesReachesOpenDocuments)
{
    VLApplication::SetUserValue(QStringLiteral("DynamicResolutionScalingEnabled"), true);
    VLApplication::SetUserValue(QStringLiteral("DynamicResolutionScalingValue"), 50);
    KTDocumentInterface* first = Add("first");
    KTDocumentInterface* second = Add("second");
    ASSERT_TRUE(first->IsDynamicResolutionScalingEnabled());
    emit VLApplication::GetInstance()->DynamicResolutionScalingChanged(false, 30);
    for (KTDocumentInterface* document : {first, second}) {
        EXPECT_FALSE(document->IsDynamicResolutionScalingEnabled()) << document->GetDocumentName().toStdString();
        EXPECT_EQ(document->GetDynamicResolutionScalingValue(), 30) << document->GetDocumentName().toStdString();
    }
}

TEST_F(MainWindowTest, TheViewMenuZoomsByTwoToPercentagesAndToFit)
{
    // The zoom entries are the workshop's zoom tool's.
    VLApplication::LoadPlugins(FilePlugins());
    top->RestoreLayout();
    auto* view = qobject_cast<QMenu*>(VLMenuManager::GetAction(VLMenuManager::ViewMenu, 0)->parent());
    ASSERT_NE(view, nullptr);
    const QStringList texts = Texts(view);
    EXPECT_EQ(texts.mid(0, 11), (QStringList{"Zoom in", "Zoom out", "25%", "50%", "100%", "200%", "400%", "600%",
                                            "800%", "1000%", "Fit on screen"}));
    EXPECT_FALSE(VLMenuManager::GetAction(VLMenuManager::ViewMenu, 5)->isEnabled()) << "no document";

    KTDocumentInterface* document = Add("photo");
    document->SetDocumentSize(QSize(4000, 3000));
    auto* widget = qobject_cast<VLDocumentWidget*>(main->GetDocumentArea()->Documents().value(0));
    ASSERT_NE(widget, nullptr);
    VLDocumentView* shown = widget->GetView();
    const auto trigger = [](int order) { VLMenuManager::GetAction(VLMenuManager::ViewMenu, order)->trigger(); };
    const auto key = [this](const char* sequence) {
        for (QAction* action : main->actions()) {
            if (action->shortcut() == QKeySequence(QString::fromLatin1(sequence)))
                return action->trigger(), true;
        }
        return false;
    };
    trigger(5); // 100%
    EXPECT_DOUBLE_EQ(shown->GetScale(), 1.0);
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::ViewMenu, 5)->shortcut(), QKeySequence("Ctrl+1"));
    trigger(0);
    EXPECT_DOUBLE_EQ(shown->GetScale(), 2.0);
    trigger(1);
    trigger(1);
    EXPECT_DOUBLE_EQ(shown->GetScale(), 0.5);
    trigger(10); // 1000%
    EXPECT_DOUBLE_EQ(shown->GetScale(), 10.0);
    ASSERT_TRUE(key("Ctrl+Alt+0"));
    EXPECT_DOUBLE_EQ(shown->GetScale(), 1.0);
    ASSERT_TRUE(key("Ctrl+="));
    EXPECT_DOUBLE_EQ(shown->GetScale(), 2.0);
    trigger(12);
    EXPECT_LT(shown->GetScale(), 1.0) << "a 4000 x 3000 canvas fits smaller";
}

// Two enabled shortcuts on one key make the toolkit fire neither: every key
// of the window, menus, window keys, the document area's and each view's,
// belongs to one enabled command at a time, also with two documents open in
// floating windows and the workshop's tools loaded.
TEST_F(MainWindowTest, NoTwoEnabledCommandsShareAKey)
{
    // The zoom entries are the workshop's zoom tool's.
    VLApplication::LoadPlugins(FilePlugins());
    top->RestoreLayout();
    MdiArea* area = main->GetDocumentArea();
    area->GetWindowedViewAction()->setChecked(true);
    area->PlacePendingDocuments();
    Add("first");
    Add("second");
    top->show();
    QMap<QString, int> owners;
    for (QAction* action : top->findChildren<QAction*>()) {
        if (action->isEnabled() && !action->shortcut().isEmpty())
            ++owners[action->shortcut().toString(QKeySequence::PortableText)];
    }
    // A shortcut object fires only while its widget shows (the tools' option
    // bars keep their keys and show one at a time).
    for (KTShortcut* shortcut : top->findChildren<KTShortcut*>()) {
        auto* widget = qobject_cast<QWidget*>(shortcut->parent());
        if (shortcut->IsEnabled() && (!widget || widget->isVisible()))
            ++owners[shortcut->Key().toString(QKeySequence::PortableText)];
    }
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    for (const char* key : {"Ctrl+1", "Ctrl+0", "Ctrl+=", "Ctrl+Alt+0", "Ctrl+R", "Shift+1", "Shift+2"})
        EXPECT_TRUE(owners.contains(QString::fromLatin1(key))) << key;
}

// The keys themselves, pressed on the window in front: each does its command
// once, on the document in front, and none fires behind a modal dialog.
TEST_F(MainWindowTest, ZoomKeysAndRulersFireOnceOnTheDocumentInFront)
{
    // The zoom entries are the workshop's zoom tool's.
    VLApplication::LoadPlugins(FilePlugins());
    top->RestoreLayout();
    KTDocumentInterface* behind = Add("behind");
    behind->SetDocumentSize(QSize(4000, 3000));
    KTDocumentInterface* front = Add("front");
    front->SetDocumentSize(QSize(500, 300));
    top->show();
    QApplication::setActiveWindow(top);
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    VLDocumentView* shown = WindowOf(front)->GetView();
    VLDocumentView* other = WindowOf(behind)->GetView();
    ASSERT_NE(other, shown);
    const double otherScale = other->GetScale();
    QSignalSpy changes(shown, &VLDocumentView::ScaleChanged);
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(top, key, modifiers); };

    shown->FitSizeToViewPort();
    const double fitted = shown->GetScale();
    ASSERT_NE(fitted, 1.0);
    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double scale; // 0: fitted
    };
    const Case cases[] = {
        {"Ctrl+1", Qt::Key_1, Qt::ControlModifier, 1.0},
        {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, 2.0},
        {"Ctrl++", Qt::Key_Plus, Qt::ControlModifier, 4.0},
        {"Ctrl+-", Qt::Key_Minus, Qt::ControlModifier, 2.0},
        {"Ctrl+0", Qt::Key_0, Qt::ControlModifier, 0},
        {"Ctrl+Alt+0", Qt::Key_0, Qt::ControlModifier | Qt::AltModifier, 1.0},
    };
    for (const Case& c : cases) {
        changes.clear();
        press(c.key, c.modifiers);
        EXPECT_EQ(shown->GetScale(), c.scale == 0 ? fitted : c.scale) << c.name;
        EXPECT_EQ(changes.count(), 1) << c.name;
    }
    EXPECT_EQ(other->GetScale(), otherScale) << "the document behind stays as it was";

    QAction* rulers = main->GetDocumentArea()->GetRulersVisibilityAction();
    const bool rulersShown = rulers->isChecked();
    press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_NE(rulers->isChecked(), rulersShown);
    press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(rulers->isChecked(), rulersShown);

    // Behind a modal dialog no key of the window fires.
    QDialog dialog(top);
    dialog.setModal(true);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    changes.clear();
    for (const Case& c : cases)
        QTest::keyClick(&dialog, c.key, c.modifiers);
    QTest::keyClick(&dialog, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(rulers->isChecked(), rulersShown);
    dialog.hide();
}

// The desktop's task list shows the window's title: the active photo and its
// zoom. Close and Close all are there only while a document is.
TEST_F(MainWindowTest, TheWindowTitleNamesTheActiveDocumentAndItsZoom)
{
    VLApplication::LoadPlugins(FilePlugins()); // the zoom commands are the zoom tool's
    top->RestoreLayout();
    QAction* close = VLMenuManager::GetAction(VLMenuManager::FileMenu, 123);
    QAction* closeAll = VLMenuManager::GetAction(VLMenuManager::FileMenu, 124);
    ASSERT_TRUE(close && closeAll);
    EXPECT_FALSE(close->isEnabled() || closeAll->isEnabled()) << "nothing to close yet";
    KTDocumentInterface* first = Add("first");
    Add("second");
    EXPECT_TRUE(close->isEnabled() && closeAll->isEnabled());
    EXPECT_TRUE(main->windowTitle().startsWith("second @ ")) << main->windowTitle().toStdString();
    EXPECT_TRUE(main->windowTitle().endsWith(" % - Velmora")) << main->windowTitle().toStdString();
    EXPECT_EQ(top->windowTitle(), main->windowTitle());

    main->ShowDocument(first);
    VLMenuManager::GetAction(VLMenuManager::ViewMenu, 5)->trigger(); // 100%
    EXPECT_EQ(main->windowTitle(), "first @ 100 % - Velmora");

    closeAll->trigger();
    Settle();
    EXPECT_EQ(main->windowTitle(), "Velmora");
    EXPECT_FALSE(close->isEnabled() || closeAll->isEnabled());
}

TEST_F(MainWindowTest, CloseAsksForChangedDocumentsAndRefusesLockedOnes)
{
    VLImageFileManager::GetInstance()->Register(&CountingSave, nullptr);
    struct Case
    {
        const char* what;
        int answer;
        bool saveAnswer;
        bool closes;
        int saves;
    };
    const Case cases[] = {
        {"Don't save", KTMessageBox::No, true, true, 0},
        {"Cancel", KTMessageBox::Cancel, true, false, 0},
        {"closed without an answer", 0, true, false, 0},
        {"Save", KTMessageBox::Yes, true, true, 1},
        {"Save that fails", KTMessageBox::Yes, false, false, 1},
    };
    for (const Case& c : cases) {
        KTDocumentInterface* document = Add("photo.velx");
        document->SetDocumentState(3);
        g_saveCalls = 0;
        g_saveAnswer = c.saveAnswer;
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(c.answer);
        EXPECT_EQ(main->CloseAllDocuments(), c.closes) << c.what;
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1) << c.what;
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, "Image \"photo.velx\" has not been saved!");
        EXPECT_EQ(g_saveCalls, c.saves) << c.what;
        if (!c.closes) {
            EXPECT_FALSE(document->IsWantToClose()) << c.what;
            document->SetDocumentState(0);
            ASSERT_TRUE(main->CloseAllDocuments());
        }
        Settle();
    }

    // A locked active document: nothing closes, nothing is asked, and the
    // user is told why.
    KTDocumentInterface* locked = Add("locked.velx");
    locked->SetDocumentState(1);
    ASSERT_TRUE(locked->Lock());
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    QCloseEvent event;
    EXPECT_FALSE(main->HandleClose(&event));
    EXPECT_FALSE(event.isAccepted());
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text,
              "Image \"locked.velx\" is busy. Finish or cancel what is under way in it, then close it again.");
    locked->Unlock();
    locked->SetDocumentState(0);
    VLImageFileManager::GetInstance()->Register(VLImageFileManager::SaveHandler(nullptr), nullptr);
}

// The close question runs an event loop; a second request to close the same
// window meanwhile (the end of the session closes every document) is
// refused, and the first one ends as answered.
TEST_F(MainWindowTest, AWindowAskedAboutRefusesASecondCloseMeanwhile)
{
    for (const bool closes : {true, false}) {
        SCOPED_TRACE(closes ? "Don't save" : "Cancel");
        KTDocumentInterface* document = Add("asked.velx");
        document->SetDocumentState(3);
        bool second = true;
        KTKernelTesting::AnswerMessageBox([&](const KTKernelTesting::MessageBoxCall&) {
            KTKernelTesting::AnswerMessageBox(KTMessageBox::No); // the second question, if asked
            second = main->CloseAllDocuments();
            return closes ? int(KTMessageBox::No) : int(KTMessageBox::Cancel);
        });
        EXPECT_EQ(main->GetDocumentArea()->CloseDocument(WindowOf(document)), closes);
        Settle();
        EXPECT_FALSE(second);
        EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), closes ? 0 : 1);
        if (!closes) {
            EXPECT_FALSE(document->GetLockState());
            document->SetDocumentState(0);
            ASSERT_TRUE(main->CloseAllDocuments());
            Settle();
        }
        KTKernelTesting::Reset();
    }
}

// Memory that runs out during the quit (File > Exit, Ctrl+Q) never ends the
// program past the question about a changed document: a failure before the
// question still lets it be asked; a failure of the question itself keeps
// the window and its document, says what happened, and the next quit asks
// again.
TEST_F(MainWindowTest, MemoryThatRunsOutDuringTheQuitNeverSkipsTheQuestion)
{
    QAction* exit = VLMenuManager::GetAction(VLMenuManager::FileMenu, 127);
    ASSERT_NE(exit, nullptr);
    ASSERT_EQ(exit->text(), "Exit");
    const QString question = "Image \"changed.velx\" has not been saved!";

    KTDocumentInterface* document = Add("changed.velx");
    document->SetDocumentState(3);
    // Something that answers the document's closing (a tool) runs out.
    bool thrown = false;
    QObject::connect(document, &KTDocumentInterface::WantToClose, main, [&thrown] {
        if (!std::exchange(thrown, true))
            throw std::bad_alloc();
    });
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Cancel);
    exit->trigger();
    ASSERT_TRUE(thrown);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, question);
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);

    // The question itself cannot get its memory.
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox([](const KTKernelTesting::MessageBoxCall&) -> int { throw std::bad_alloc(); });
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    EXPECT_FALSE(top->close());
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, question);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(1).text, "Not enough memory to continue. Please close some files.");
    Settle();
    ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);
    EXPECT_EQ(document->GetDocumentState(), 3);

    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    EXPECT_TRUE(top->close());
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, question);
    Settle();
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
}

TEST_F(MainWindowTest, DropsWaitForFileDialogsAndAreRefusedWhileTheAreaIsBlocked)
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(Qt::blue);

    QFileDialog chooser;
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.show();
    main->OnDropImage(image);
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    chooser.hide();

    main->GetDocumentArea()->Block(true);
    main->OnDropImage(image);
    main->OnDropFiles({"/tmp/x.png"});
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, "Files could not be dropped.\nOperation is not allowed.");
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
    main->GetDocumentArea()->Block(false);

    // An image becomes a new untitled document of one layer.
    main->OnDropImage(image);
    ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);
    KTDocumentInterface* document = main->GetCurrentDocument();
    EXPECT_EQ(document->GetDocumentName(), "Untitled-1");
    EXPECT_EQ(document->GetDocumentSize(), QSize(8, 6));
    EXPECT_EQ(document->GetLayerName(1), "Background layer");
}

// A drop is taken up after its event has returned, wherever it lands (the
// document area, or the window around the tool box and the panels): what the
// drop asks or says never runs while the drag's source waits for its end.
TEST_F(MainWindowTest, DropsAreTakenUpAfterTheDropEvent)
{
    const QString refusal = "Files could not be dropped.\nOperation is not allowed.";
    main->GetDocumentArea()->Block(true);
    for (QWidget* target : {static_cast<QWidget*>(main->GetDocumentArea()), static_cast<QWidget*>(top)}) {
        SCOPED_TRACE(target->metaObject()->className());
        KTKernelTesting::Reset();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(photos.path() + "/a.png")});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, refusal);
    }
    main->GetDocumentArea()->Block(false);
}

// A picture or a file dropped on the picture of an open document lands on
// its view, which takes the drag before the area around it: it opens as a
// drop on the empty area does, after the drop event, in both modes.
TEST_F(MainWindowTest, DropsOnTheViewOfAnOpenDocumentOpenToo)
{
    VLApplication::LoadPlugins(FilePlugins());
    top->RestoreLayout();
    MdiArea* area = main->GetDocumentArea();
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    const QString missing = photos.path() + "/missing.png";
    for (QAction* mode : {area->GetTabbedViewAction(), area->GetWindowedViewAction()}) {
        SCOPED_TRACE(mode->text().toStdString());
        mode->setChecked(true);
        area->PlacePendingDocuments();
        KTKernelTesting::Reset();
        KTDocumentInterface* open = Add("open.velx");
        QWidget* picture = WindowOf(open)->GetView()->viewport();
        const int before = area->DocumentsCount();
        const auto drop = [picture](QMimeData& data) {
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(picture, &enter);
            EXPECT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(picture, &drop);
        };
        QMimeData pictureData;
        pictureData.setImageData(image);
        drop(pictureData);
        EXPECT_EQ(area->DocumentsCount(), before) << "taken up after the drop event";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        ASSERT_EQ(area->DocumentsCount(), before + 1);
        EXPECT_EQ(main->GetCurrentDocument()->GetDocumentSize(), QSize(8, 6));

        QMimeData fileData;
        fileData.setUrls({QUrl::fromLocalFile(missing)});
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        drop(fileData);
        EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1) << "the file is looked for";
        EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().at(0).text.endsWith("File does not exist."))
            << KTKernelTesting::MessageBoxCalls().at(0).text.toStdString();
        ASSERT_TRUE(main->CloseAllDocuments());
        Settle();
    }
}

// While the document in front is locked (a file command holds it) the open
// command is off, and a drop is refused as plainly as on a blocked area: the
// locked document stays in front and nothing opens.
TEST_F(MainWindowTest, DropsAreRefusedWhileTheDocumentInFrontIsLocked)
{
    KTDocumentInterface* held = Add("held.velx", "/photos/held.velx");
    ASSERT_TRUE(held->Lock());
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    main->OnDropImage(image);
    main->OnDropFiles({photos.path() + "/a.png"});
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
    for (const auto& call : KTKernelTesting::MessageBoxCalls())
        EXPECT_EQ(call.text, "Files could not be dropped.\nOperation is not allowed.");
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);
    EXPECT_EQ(main->GetCurrentDocument(), held);
    held->Unlock();
    held->SetDocumentState(0);

    KTKernelTesting::Reset();
    main->OnDropImage(image);
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 2);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
}

// Image data that could not be read (bytes a web page called a picture)
// comes as a null image: refused plainly, not dropped without a word.
TEST_F(MainWindowTest, ADroppedPictureThatCannotBeReadIsRefused)
{
    main->OnDropImage(QImage());
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, "The dropped image cannot be opened. Image is broken.");
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
}

TEST_F(MainWindowTest, DroppedImagesPassTheMemoryCheckFirst)
{
    KTDocumentManager::SetMemoryInfoProvider([] {
        VLMemInfo info;
        info.valid = true;
        info.totalPhysical = 1u << 30;
        info.availablePhysical = 1u << 20;
        info.memoryLoad = 90;
        return info;
    });
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::red);
    main->OnDropImage(image);
    KTDocumentManager::SetMemoryInfoProvider(nullptr);
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, "Not enough memory to continue. Please close some files.");
}

// A picture wider or taller than a document may be is refused with the
// open command's message, never made into a document of another size.
TEST_F(MainWindowTest, DroppedImagesLargerThanADocumentAreRefused)
{
    const struct Case
    {
        QSize size;
        bool opens;
    } cases[] = {
        {{30000, 2}, true},
        {{2, 30000}, true},
        {{30001, 2}, false},
        {{2, 30001}, false},
    };
    for (const Case& c : cases) {
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        QImage image(c.size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        main->OnDropImage(image);
        const KTDocumentInterface* document = main->GetCurrentDocument();
        if (c.opens) {
            ASSERT_NE(document, nullptr) << c.size.width() << "x" << c.size.height();
            EXPECT_EQ(document->GetDocumentSize(), c.size);
            EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
        } else {
            EXPECT_EQ(document, nullptr) << c.size.width() << "x" << c.size.height();
            ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
            EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text,
                      "Cannot open the image. Maximum dimentions exceeded.");
        }
        ASSERT_TRUE(main->CloseAllDocuments());
        Settle();
    }
}

TEST_F(MainWindowTest, UndoAndRedoFollowTheActiveWindow)
{
    QAction* undo = VLMenuManager::GetAction(VLMenuManager::EditMenu, 0);
    KTDocumentInterface* first = Add("first");
    KestUndoStack* firstStack = StackOf(first);
    auto* command = new NoteCommand;
    command->SetCommandData(new EmptyCommandData);
    firstStack->push(command);
    EXPECT_TRUE(undo->isEnabled());

    KTDocumentInterface* second = Add("second");
    EXPECT_FALSE(undo->isEnabled());
    main->ShowDocument(first);
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(firstStack->index(), 0);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(StackOf(second)->index(), 0);

    // Work that holds the history has its step still to come, also when it
    // is the document's first (a stroke still being recorded): Undo takes
    // the press and it waits for that step.
    KestUndoStack* secondStack = StackOf(second);
    main->ShowDocument(second);
    ASSERT_FALSE(undo->isEnabled());
    {
        KestHistoryHold work(secondStack);
        EXPECT_TRUE(undo->isEnabled());
        undo->trigger();
        auto* stroke = new NoteCommand;
        stroke->SetCommandData(new EmptyCommandData);
        secondStack->push(stroke);
    }
    ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(secondStack));
    EXPECT_EQ(secondStack->index(), 0) << "the step taken back once it came";
    EXPECT_FALSE(undo->isEnabled());
}

// Between the two steps of a mode switch the documents wait in no mode. An
// end of the session meanwhile found no document to ask about, ended the
// program and took the changed pictures (and their backups) with it.
TEST_F(MainWindowTest, ClosingAllDuringAModeSwitchStillAsksForChangedDocuments)
{
    MdiArea* area = main->GetDocumentArea();
    KTDocumentInterface* changed = Add("changed.velx");
    Add("clean.velx");
    changed->SetDocumentState(2);
    for (QAction* mode : {area->GetWindowedViewAction(), area->GetTabbedViewAction()}) {
        SCOPED_TRACE(mode->text().toStdString());
        mode->setChecked(true);
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Cancel);
        QCloseEvent event;
        EXPECT_FALSE(main->HandleClose(&event));
        EXPECT_FALSE(event.isAccepted());
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, "Image \"changed.velx\" has not been saved!");
        EXPECT_NE(WindowOf(changed), nullptr);
        EXPECT_EQ(main->GetCurrentDocument(), changed) << "the document asked about is in front";
        Settle();
    }
    changed->SetDocumentState(0);
    EXPECT_TRUE(main->CloseAllDocuments());
    Settle();
    EXPECT_EQ(area->DocumentsCount(), 0);
}

TEST_F(MainWindowTest, TheLayoutIsKeptAcrossARestart)
{
    auto* color = main->findChild<KTDockWidget*>("ColorDock");
    ASSERT_NE(color, nullptr);
    color->hide();
    main->SaveLayout();
    Close();
    Open();
    top->RestoreLayout();
    EXPECT_TRUE(main->findChild<KTDockWidget*>("ColorDock")->isHidden());
    EXPECT_FALSE(main->findChild<KTDockWidget*>("ToolPropertiesDock")->isHidden());
}

// The tool box cannot be closed, so its Window menu entry cannot bring it
// back: a stored layout (hand-edited or damaged) that names it among the
// closed panels still starts with it shown once it holds a tool, while the
// panels the user can close stay as stored.
TEST_F(MainWindowTest, AStoredLayoutCannotHideTheToolBox)
{
    VLApplication::SetUserValue("MainWindow/PanelState", QStringList{"ToolBoxDock", "ColorDock"});
    VLApplication::SetUserValue("MainWindow/State", QByteArray("not a window state"));
    Close();
    Open();
    auto* toolBox = main->findChild<KTDockWidget*>("ToolBoxDock");
    ASSERT_NE(toolBox, nullptr);
    KToolBoxWidget::GetInstance()->AddToolButton(new KToolBoxButton);
    EXPECT_FALSE(toolBox->isHidden());
    top->RestoreLayout();
    // The start shows the window after the layout; the menu's marks follow
    // what is shown.
    top->show();
    EXPECT_TRUE(toolBox->isVisible());
    EXPECT_TRUE(toolBox->toggleViewAction()->isChecked());
    EXPECT_TRUE(main->findChild<KTDockWidget*>("ColorDock")->isHidden());
    EXPECT_FALSE(main->findChild<KTDockWidget*>("ToolPropertiesDock")->isHidden());
    VLApplication::SetUserValue("MainWindow/PanelState", QVariant());
    VLApplication::SetUserValue("MainWindow/State", QVariant());
}

// A tool box without a tool would be a strip of a few pixels that the
// Window menu marks as shown: its panel stays hidden, through the default
// and the stored layouts, until the first tool registers, and goes again
// when the last tool does.
TEST_F(MainWindowTest, TheToolBoxShowsOnlyWhileItHoldsATool)
{
    auto* toolBox = main->findChild<KTDockWidget*>("ToolBoxDock");
    ASSERT_NE(toolBox, nullptr);
    main->ApplyDefaultLayout();
    top->RestoreLayout();
    top->show();
    EXPECT_FALSE(toolBox->isVisible());
    EXPECT_FALSE(toolBox->toggleViewAction()->isChecked());

    auto* first = new KToolBoxButton;
    KToolBoxWidget::GetInstance()->AddToolButton(first);
    EXPECT_TRUE(toolBox->isVisible());
    EXPECT_TRUE(toolBox->toggleViewAction()->isChecked());
    auto* second = new KToolBoxButton;
    KToolBoxWidget::GetInstance()->AddToolButton(second);
    delete first;
    EXPECT_TRUE(toolBox->isVisible());
    // A restart's layout with tools keeps the tool box shown.
    main->SaveLayout();
    top->RestoreLayout();
    EXPECT_TRUE(toolBox->isVisible());
    delete second;
    EXPECT_FALSE(toolBox->isVisible());
    EXPECT_FALSE(toolBox->toggleViewAction()->isChecked());
}

// A right press on a button that is not the current one chooses its tool
// and, where the button holds a group of tools, opens the group's menu under
// the button at once: on every button of the tool box every plug-in fills,
// whether a group of several tools or a tool with variants of its own.
TEST_F(MainWindowTest, ARightPressOnAnyToolBoxButtonChoosesItsToolAndOpensItsMenu)
{
    // The tools choose one another through the manager a program start makes.
    VLToolGroupManager::InitInstance();
    const QStringList plugins = AllPlugins();
    ASSERT_GE(plugins.size(), 6);
    VLApplication::LoadPlugins(plugins);
    main->ApplyDefaultLayout();
    top->RestoreLayout();
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    // A picture to work on, so that every tool applies to its layer.
    Add("photo");

    const QList<KToolBoxButton*> buttons = KToolBoxWidget::GetInstance()->GetButtons();
    ASSERT_GE(buttons.size(), 17);
    int menus = 0;
    for (KToolBoxButton* button : buttons) {
        SCOPED_TRACE(button->toolTip().toStdString());
        // Another tool is the current one first.
        KToolBoxButton* other = buttons.at(button == buttons.first() ? 1 : 0);
        QTest::mousePress(other, Qt::LeftButton);
        QTest::mouseRelease(other, Qt::LeftButton);
        ASSERT_TRUE(other->isChecked());
        ASSERT_FALSE(button->isChecked());

        QTest::mousePress(button, Qt::RightButton);
        EXPECT_TRUE(button->isChecked());
        EXPECT_FALSE(other->isChecked());
        QMenu* group = button->menu();
        if (group && group->actions().size() > 1) {
            ++menus;
            EXPECT_TRUE(group->isVisible());
            EXPECT_EQ(group->pos(), button->mapToGlobal(QPoint(0, button->height())));
            group->hide();
        } else {
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
        QTest::mouseRelease(button, Qt::RightButton);
    }
    // The two selection buttons and the groups of the Quick selection,
    // Fill, Healing, Picker and Dodge buttons.
    EXPECT_GE(menus, 7);
}

// Panels share their place as tabs: one brought back from the Window menu
// comes to the front, so the panel the menu marks as shown is the one seen,
// not the tab that covered it; the entry of one covered by another tab
// brings it forward rather than closing a panel the user cannot see.
TEST_F(MainWindowTest, APanelShownFromTheWindowMenuComesToTheFront)
{
    main->ApplyDefaultLayout();
    top->show();
    auto* color = main->findChild<KTDockWidget*>("ColorDock");
    auto* properties = main->findChild<KTDockWidget*>("ToolPropertiesDock");
    ASSERT_TRUE(color && properties);
    if (!main->tabifiedDockWidgets(color).contains(properties))
        main->tabifyDockWidget(color, properties);
    const auto front = [this]() -> QString {
        for (QTabBar* bar : main->findChildren<QTabBar*>()) {
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->tabText(i) == "Tool properties")
                    return bar->tabText(bar->currentIndex());
            }
        }
        return QString();
    };
    for (KTDockWidget* panel : {color, properties}) {
        KTDockWidget* other = panel == color ? properties : color;
        // Open behind the other tab, its entry brings it forward instead of
        // closing it; in front, the entry closes it; closed, it comes back
        // in front.
        other->raise();
        ASSERT_EQ(front().toStdString(), other->windowTitle().toStdString());
        panel->toggleViewAction()->trigger();
        EXPECT_FALSE(panel->isHidden());
        EXPECT_TRUE(panel->toggleViewAction()->isChecked());
        EXPECT_EQ(front().toStdString(), panel->windowTitle().toStdString());
        panel->toggleViewAction()->trigger();
        EXPECT_TRUE(panel->isHidden());
        other->raise();
        panel->toggleViewAction()->trigger();
        EXPECT_TRUE(panel->toggleViewAction()->isChecked());
        EXPECT_EQ(front().toStdString(), panel->windowTitle().toStdString());
    }
    // The layers panel's own F7 entry behaves alike.
    auto* layers = main->findChild<KTDockWidget*>("LayersDock");
    auto* history = main->findChild<KTDockWidget*>("m_pHistoryPanel");
    ASSERT_TRUE(layers && history);
    if (!main->tabifiedDockWidgets(layers).contains(history))
        main->tabifyDockWidget(layers, history);
    history->raise();
    QAction* f7 = LayersWidget::GetInstance()->GetVisibilityAction();
    f7->trigger();
    EXPECT_FALSE(layers->isHidden());
    EXPECT_TRUE(f7->isChecked());
    EXPECT_TRUE(layers->isVisible());
}

// The layers panel follows the document in front: its rows come with the
// window's activation and go with the window; the Layer menu stands at its
// place in the bar, and none of its enabled entries lacks an operation.
TEST_F(MainWindowTest, TheLayersPanelFollowsTheActiveDocumentAndItsMenuStandsInPlace)
{
    main->ApplyDefaultLayout();
    top->show();
    auto* dock = main->findChild<KTDockWidget*>("LayersDock");
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Layers"));
    EXPECT_TRUE(dock->isVisible());
    QMenu* windowMenu = nullptr;
    for (QAction* action : top->GetMenuBar()->actions()) {
        if (action->text() == "&Window")
            windowMenu = action->menu();
    }
    ASSERT_NE(windowMenu, nullptr);
    // The Window menu's entry is the panel's checkable F7 action.
    ASSERT_NE(LayersWidget::GetInstance(), nullptr);
    QAction* shown = LayersWidget::GetInstance()->GetVisibilityAction();
    EXPECT_TRUE(windowMenu->actions().contains(shown));
    EXPECT_EQ(shown->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_TRUE(shown->isChecked());
    shown->trigger();
    EXPECT_TRUE(dock->isHidden());
    EXPECT_FALSE(shown->isChecked());
    shown->trigger();
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(shown->isChecked());

    QStringList bar;
    for (QAction* action : top->GetMenuBar()->actions())
        bar << action->text();
    const int layer = bar.indexOf("&Layer");
    ASSERT_GT(layer, 0);
    EXPECT_EQ(bar.at(layer - 1), "I&mage");
    EXPECT_EQ(bar.at(layer + 1), "&Select");

    auto* panel = main->findChild<LayersWidget*>();
    ASSERT_NE(panel, nullptr);
    KTLayersListView* list = panel->GetLayersList();
    EXPECT_EQ(list->model(), nullptr);
    KTDocumentInterface* document = Add("Layered");
    document->InsertLayer("Second", 2);
    QCoreApplication::processEvents();
    VLDocumentWidget* window = WindowOf(document);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(list->GetDocumentView(), window->GetView());
    ASSERT_NE(list->model(), nullptr);
    EXPECT_EQ(list->model()->rowCount(), 2);
    ASSERT_EQ(panel->GetTabs()->count(), 4);
    EXPECT_EQ(panel->GetTabs()->tabText(0), "Layers");
    EXPECT_EQ(panel->GetTabs()->tabText(1), "Channels");
    EXPECT_EQ(panel->GetTabs()->tabText(2), "Paths");
    EXPECT_EQ(panel->GetTabs()->tabText(3), "Clipboard");
    EXPECT_EQ(panel->GetPathList()->model(), document->GetPathListModel());
    EXPECT_EQ(panel->GetPathList()->selectionModel(), window->GetView()->GetPathSelection());
    ASSERT_NE(panel->GetChannelsList()->model(), nullptr);
    EXPECT_EQ(panel->GetChannelsList()->model()->rowCount(), 4);
    // The menu's entries act on the document shown; the step undoes.
    QAction* newLayer = nullptr;
    for (QAction* action : list->GetLayerMenu()->actions())
        if (action->text() == "New layer")
            newLayer = action;
    ASSERT_NE(newLayer, nullptr);
    ASSERT_TRUE(newLayer->isEnabled());
    newLayer->trigger();
    EXPECT_EQ(list->model()->rowCount(), 3);
    window->GetView()->GetHistory()->undo();
    EXPECT_EQ(list->model()->rowCount(), 2);

    // The eye hides the layer in the document shown.
    list->resize(300, 300);
    QCoreApplication::processEvents();
    const QRect row = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.topLeft() + QPoint(8, row.height() / 2));
    EXPECT_FALSE(document->IsLayerVisible(2));

    // A hidden layer is a change to save.
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    ASSERT_TRUE(main->CloseAllDocuments());
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    Settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->model(), nullptr);
    EXPECT_EQ(panel->GetChannelsList()->model(), nullptr);
    EXPECT_EQ(panel->GetPathList()->model(), nullptr);
    EXPECT_EQ(panel->GetDocumentView(), nullptr);
}

// Files dropped on the layers list become layers of the document in front,
// one history row for the drop; a file no reader takes gets one warning
// naming it and the others still come. Another document rebinds the panel
// and its paths.
TEST_F(MainWindowTest, FilesDroppedOnTheLayersPanelBecomeLayersInOneRow)
{
    VLApplication::LoadPlugins(FilePlugins());
    for (const char* name : {"sky.png", "sea.png"}) {
        QImage picture(24, 16, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(temporary.filePath(QLatin1String(name))));
    }
    QFile notes(temporary.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();

    KTDocumentInterface* other = Add("Other");
    KTDocumentInterface* document = Add("Target");
    QCoreApplication::processEvents();
    LayersWidget* panel = LayersWidget::GetInstance();
    ASSERT_NE(panel, nullptr);
    VLDocumentWidget* window = WindowOf(document);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(panel->GetDocumentView(), window->GetView());
    EXPECT_EQ(panel->GetPathList()->model(), document->GetPathListModel());
    KestUndoStack* history = window->GetView()->GetHistory();
    const int rows = history->count();
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    emit panel->DropLayerFiles({temporary.filePath("sky.png"), temporary.filePath("notes.txt"), temporary.filePath("sea.png")});
    QCoreApplication::processEvents();
    Settle();
    EXPECT_EQ(document->GetLayerCount(), 4u);
    EXPECT_EQ(history->count(), rows + 1);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().at(0).text.contains("notes.txt"));
    QStringList names;
    for (uint index = 1; index < document->GetLayerCount(); ++index)
        names << document->GetLayerName(index);
    EXPECT_EQ(names, QStringList({"sea", "sky", "Layer"}));

    // The other document in front: panel and paths follow it.
    VLDocumentWidget* first = WindowOf(other);
    ASSERT_NE(first, nullptr);
    main->GetDocumentArea()->ShowDocument(first);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->GetDocumentView(), first->GetView());
    EXPECT_EQ(panel->GetPathList()->model(), other->GetPathListModel());
    document->SetDocumentState(0);
    ASSERT_TRUE(main->CloseAllDocuments());
    Settle();
}

// The history and the navigator start hidden, come from the Window menu,
// stay as the user left them, follow the document in front and let go of
// the last one closed.
TEST_F(MainWindowTest, TheHistoryAndNavigatorDocksFollowTheDocumentInFront)
{
    main->ApplyDefaultLayout();
    top->RestoreLayout();
    top->show();
    const auto entry = [](const QString& text) -> QAction* {
        for (int order = 0; order < 100; ++order) {
            QAction* action = VLMenuManager::GetAction(VLMenuManager::WindowMenu, order);
            if (action && action->text() == text)
                return action;
        }
        return nullptr;
    };
    for (const char* name : {"m_pHistoryPanel", "m_pNavigatorPanel"}) {
        auto* dock = main->findChild<KTDockWidget*>(name);
        ASSERT_NE(dock, nullptr) << name;
        EXPECT_TRUE(dock->isHidden()) << name << " at a first start";
        EXPECT_EQ(main->dockWidgetArea(dock), Qt::RightDockWidgetArea) << name;
        QAction* toggle = entry(dock->windowTitle());
        ASSERT_NE(toggle, nullptr) << name;
        toggle->trigger();
        EXPECT_FALSE(dock->isHidden()) << name;
    }
    main->SaveLayout();
    Close();
    Open();
    main->ApplyDefaultLayout();
    top->RestoreLayout();
    top->show();
    auto* history = main->findChild<VLHistoryPanel*>();
    auto* navigator = main->findChild<VLNavigatorPanel*>();
    ASSERT_TRUE(history && navigator);
    EXPECT_FALSE(main->findChild<KTDockWidget*>("m_pHistoryPanel")->isHidden()) << "kept across a restart";
    EXPECT_FALSE(main->findChild<KTDockWidget*>("m_pNavigatorPanel")->isHidden()) << "kept across a restart";

    KTDocumentInterface* first = Add("first");
    for (int i = 0; i < 3; ++i) {
        auto* command = new NoteCommand;
        command->SetCommandData(new EmptyCommandData);
        StackOf(first)->push(command);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(history->Count(), 4);
    Add("second");
    QCoreApplication::processEvents();
    EXPECT_EQ(history->Count(), 1);
    main->ShowDocument(first);
    QCoreApplication::processEvents();
    ASSERT_EQ(history->Count(), 4);

    // A click on an early row takes the document back, unless it is locked.
    const auto clickRow = [history](int row) {
        auto* grid = static_cast<QGridLayout*>(history->RowContainer()->layout());
        QWidget* item = grid->itemAtPosition(row, 0)->widget();
        const QPoint at = item->mapTo(history, item->rect().center());
        QTest::mousePress(history, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(history, Qt::LeftButton, Qt::NoModifier, at);
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents();
    };
    ASSERT_TRUE(first->Lock());
    clickRow(1);
    EXPECT_EQ(StackOf(first)->index(), 3) << "a locked document";
    first->Unlock();
    clickRow(1);
    EXPECT_EQ(StackOf(first)->index(), 1);

    auto* zoom = navigator->findChild<QDoubleSpinBox*>("m_pZoomSpn");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->value(), int(WindowOf(first)->GetView()->GetScale() * 100));
    EXPECT_TRUE(main->CloseAllDocuments());
    Settle();
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
    EXPECT_EQ(history->Count(), 0);
    // Zoom edits now reach no view.
    zoom->setValue(300);
    history->OnIndexActivated(0);
    EXPECT_EQ(history->Count(), 0);
}

// At a first start on a common screen each panel of the column gets room:
// the layers panel's top row fits the column's width, and the history shown
// from the Window menu opens a few rows tall, not squeezed under the rest
// (a stored layout brings its own heights).
TEST_F(MainWindowTest, TheDefaultArrangementGivesEachPanelRoom)
{
    top->resize(1920, 1040);
    main->ApplyDefaultLayout();
    top->RestoreLayout();
    top->show();
    QCoreApplication::processEvents();
    auto* layers = main->findChild<KTDockWidget*>("LayersDock");
    auto* history = main->findChild<KTDockWidget*>("m_pHistoryPanel");
    ASSERT_TRUE(layers && history);
    auto* opacity = layers->findChild<QWidget*>("m_pOpacitySpin");
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->visibleRegion().boundingRect(), opacity->rect()) << "the opacity field and its arrows whole";
    EXPECT_TRUE(layers->rect().contains(QRect(opacity->mapTo(layers, QPoint(0, 0)), opacity->size())));

    history->toggleViewAction()->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(history->isVisible());
    // Rows are 24 px icons and their text.
    const int rows = history->widget()->height() / 24;
    EXPECT_GE(rows, 6) << history->widget()->height();
    EXPECT_TRUE(opacity->isVisible());
}

// A tool with no properties panel leaves the Tool properties dock as tall
// as it was, not shrunk to its title; the next panel fills it again.
TEST_F(MainWindowTest, TheToolPropertiesDockKeepsItsRoomForAToolWithoutAPanel)
{
    // A window whose dock holds the tool widget manager's content, as the
    // program's start makes it.
    Close();
    VLToolWidgetManager::InitInstance();
    struct Release
    {
        ~Release() { VLToolWidgetManager::ReleaseInstance(); }
    } release;
    Open();
    top->resize(1920, 1040);
    main->ApplyDefaultLayout();
    top->RestoreLayout();
    top->show();
    auto* dock = main->findChild<KTDockWidget*>("ToolPropertiesDock");
    ASSERT_NE(dock, nullptr);
    auto* panel = new QWidget;
    panel->setMinimumSize(120, 160);
    ASSERT_TRUE(VLToolWidgetManager::Add(panel, QStringLiteral("{panel}")));
    // The window lays its docks out again, as a tool switch makes it do.
    const auto switchTo = [this](QWidget* shown) {
        VLToolWidgetManager::Activate(shown);
        QCoreApplication::processEvents();
        main->layout()->activate();
        QCoreApplication::processEvents();
    };
    switchTo(panel);
    const int withPanel = dock->height();
    ASSERT_GE(withPanel, 160);
    EXPECT_GE(panel->height(), withPanel - 60) << "the panel fills the dock";

    switchTo(nullptr);
    EXPECT_EQ(dock->height(), withPanel) << "a tool without a panel";

    switchTo(panel);
    EXPECT_EQ(dock->height(), withPanel);
    EXPECT_GE(panel->height(), withPanel - 60);
    VLToolWidgetManager::Remove(panel);
    delete panel;
    Close();
}

// The Tool properties dock is titled after the panel the tool widget
// manager shows, follows a switch to another panel, and goes back to its
// own title when no panel is shown.
TEST_F(MainWindowTest, TheToolPropertiesDockTakesTheShownPanelsTitle)
{
    Close();
    VLToolWidgetManager::InitInstance();
    struct Release
    {
        ~Release() { VLToolWidgetManager::ReleaseInstance(); }
    } release;
    Open();
    auto* dock = main->findChild<KTDockWidget*>("ToolPropertiesDock");
    ASSERT_NE(dock, nullptr);
    const QString own = dock->windowTitle();
    QWidget brush;
    brush.setWindowTitle(QStringLiteral("Brush"));
    QWidget eraser;
    eraser.setWindowTitle(QStringLiteral("Eraser"));
    ASSERT_TRUE(VLToolWidgetManager::Add(&brush, QStringLiteral("{brush}")));
    ASSERT_TRUE(VLToolWidgetManager::Add(&eraser, QStringLiteral("{eraser}")));

    VLToolWidgetManager::Activate(&brush);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Brush"));
    EXPECT_EQ(dock->TitleBar()->Text(), QStringLiteral("Brush"));
    VLToolWidgetManager::Activate(&eraser);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Eraser"));
    VLToolWidgetManager::Activate(nullptr);
    EXPECT_EQ(dock->windowTitle(), own);
    VLToolWidgetManager::Activate(&brush);
    VLToolWidgetManager::Remove(&brush);
    EXPECT_EQ(dock->windowTitle(), own) << "the shown panel removed";

    VLToolWidgetManager::Remove(&eraser);
    Close();
}

// At a first start on a 1920 x 1080 screen, in each theme, the column's
// tabs show every panel's title whole, and the layers panel's blend row
// shows the longest mode's name and its opacity label whole: the widths
// come from the theme's font, not from a number that fits one font.
TEST_F(MainWindowTest, TheDefaultColumnShowsEveryTitleAndBlendTextWhole)
{
    const QString styleSheet = qApp->styleSheet();
    const QStringList searchPaths = QDir::searchPaths(QStringLiteral("theme"));
    for (const char* theme : {"Dark", "Light", "Medium"}) {
        Close();
        VLApplication::SetUserValue(QStringLiteral("MainWindow/State"), QVariant());
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/") + QLatin1String(theme)});
        QFile sheet(QStringLiteral(":/%1/velmora.qss").arg(QLatin1String(theme)));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly)) << theme;
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        Open();
        top->resize(1920, 1040);
        main->ApplyDefaultLayout();
        top->RestoreLayout();
        top->show();
        QCoreApplication::processEvents();
        KTDocumentInterface* document = Add(QStringLiteral("a.velx"));
        ASSERT_NE(document, nullptr);
        QCoreApplication::processEvents();

        int rows = 0;
        for (QTabBar* bar : main->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!bar->isVisible())
                continue;
            ++rows;
            for (int i = 0; i < bar->count(); ++i) {
                // The tab bar shortens a title to the text rectangle the
                // style gives its tab.
                QStyleOptionTab option;
                option.initFrom(bar);
                option.shape = bar->shape();
                option.text = bar->tabText(i);
                option.rect = bar->tabRect(i);
                const QRect text = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
                EXPECT_GE(text.width(), bar->fontMetrics().horizontalAdvance(option.text))
                    << theme << ": " << option.text.toStdString();
            }
        }
        EXPECT_GE(rows, 1) << theme;

        auto* layers = main->findChild<KTDockWidget*>("LayersDock");
        ASSERT_NE(layers, nullptr);
        auto* blend = layers->findChild<QComboBox*>("m_pBlendCombo");
        auto* opacity = layers->findChild<QLabel*>("m_pOpacityLabel");
        ASSERT_TRUE(blend && opacity);
        ASSERT_GT(blend->count(), 10) << theme;
        EXPECT_EQ(opacity->text(), QStringLiteral("Opacity:")) << theme;
        EXPECT_GE(opacity->contentsRect().width(), opacity->fontMetrics().horizontalAdvance(opacity->text()))
            << theme;
        QStyleOptionComboBox option;
        option.initFrom(blend);
        option.editable = false;
        option.frame = true;
        option.rect = blend->rect();
        const QRect field = blend->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, blend);
        for (int i = 0; i < blend->count(); ++i)
            EXPECT_GE(field.width(), blend->fontMetrics().horizontalAdvance(blend->itemText(i)))
                << theme << ": " << blend->itemText(i).toStdString();
    }
    qApp->setStyleSheet(styleSheet);
    QDir::setSearchPaths(QStringLiteral("theme"), searchPaths);
}

// The navigator's magnifier follows the pointer over the view in front,
// while the navigator shows.
TEST_F(MainWindowTest, TheMagnifierFollowsThePointerWhileTheNavigatorShows)
{
    main->ApplyDefaultLayout();
    top->RestoreLayout();
    top->show();
    KTDocumentInterface* document = Add("moves");
    document->SetDocumentSize(QSize(400, 300));
    VLDocumentView* view = WindowOf(document)->GetView();
    auto* dock = main->findChild<KTDockWidget*>("m_pNavigatorPanel");
    auto* magnifier = main->findChild<VLNavigatorPanel*>()->findChild<CameraView*>("m_pZoom");
    ASSERT_TRUE(dock && magnifier);
    const auto move = [view](QPoint at) {
        QMouseEvent event(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
        return view->RatioRound(view->ConvertCoordinates(QPointF(at))).toPoint();
    };
    const QPoint before = magnifier->GetLookPoint();
    const QPoint hidden = move(QPoint(30, 20));
    EXPECT_EQ(magnifier->GetLookPoint(), before) << "the navigator is hidden";
    ASSERT_NE(hidden, before);
    dock->show();
    const QPoint shown = move(QPoint(30, 20));
    EXPECT_EQ(magnifier->GetLookPoint(), shown);
    const QPoint further = move(QPoint(60, 45));
    EXPECT_NE(further, shown);
    EXPECT_EQ(magnifier->GetLookPoint(), further);
}

// The colour panel shows the working colours the tools paint with, a colour
// chosen in it becomes the working colour, and the last one chosen is the
// one the next start shows.
TEST_F(MainWindowTest, TheColourPanelIsTheWorkingColoursAndKeepsTheLastChoice)
{
    VLApplication::SetForeground(QColor(10, 20, 30));
    VLApplication::SetBackground(QColor(200, 210, 220));
    Close();
    Open();
    auto* panel = main->findChild<VLColorWidget*>("ColorWidget");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetForeground(), QColor(10, 20, 30));
    EXPECT_EQ(panel->GetBackground(), QColor(200, 210, 220));

    auto* red = panel->findChild<QSpinBox*>("VLColorRed");
    ASSERT_NE(red, nullptr);
    QSignalSpy working(VLApplication::GetInstance(), &VLApplication::ForegroundChanged);
    red->setValue(140); // the user's edit in the panel
    EXPECT_EQ(VLApplication::GetForeground(), QColor(140, 20, 30));
    EXPECT_EQ(working.count(), 1);

    VLApplication::SetBackground(QColor(1, 2, 3)); // a tool sets a working colour
    EXPECT_EQ(panel->GetBackground(), QColor(1, 2, 3));

    main->SaveLayout();
    VLApplication::SetForeground(Qt::black);
    VLApplication::SetBackground(Qt::white);
    Close();
    Open();
    top->RestoreLayout();
    panel = main->findChild<VLColorWidget*>("ColorWidget");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetForeground(), QColor(140, 20, 30));
    EXPECT_EQ(panel->GetBackground(), QColor(1, 2, 3));

    VLApplication::SetUserValue(QStringLiteral("MainWindow/Colors"), QVariant());
    VLApplication::SetForeground(Qt::black);
    VLApplication::SetBackground(Qt::white);
}

// Every working colour is stored as it changes, a write of the settings
// file: a drag in the panel stores the colour it ends on, once, not one for
// every move of the mouse.
TEST_F(MainWindowTest, ADragInTheColourPanelStoresTheWorkingColourOnceWhenItEnds)
{
    auto* panel = main->findChild<VLColorWidget*>("ColorWidget");
    ASSERT_NE(panel, nullptr);
    QWidget* field = panel->findChild<QWidget*>("VLColorField");
    ASSERT_NE(field, nullptr);
    field->resize(200, 170);
    QSignalSpy working(VLApplication::GetInstance(), &VLApplication::ForegroundChanged);
    QTest::mousePress(field, Qt::LeftButton, {}, QPoint(30, 30));
    for (int x = 40; x <= 120; x += 20) {
        QMouseEvent move(QEvent::MouseMove, QPoint(x, 60), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &move);
    }
    EXPECT_EQ(working.count(), 0);
    QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(120, 60));
    EXPECT_EQ(working.count(), 1);
    EXPECT_EQ(VLApplication::GetForeground(), panel->GetForeground());
    EXPECT_NE(panel->GetForeground(), QColor(Qt::black));

    auto* red = panel->findChild<QSpinBox*>("VLColorRed");
    ASSERT_NE(red, nullptr);
    red->setValue(7); // typed: stored at once
    EXPECT_EQ(working.count(), 2);
    EXPECT_EQ(VLApplication::GetForeground().red(), 7);
    VLApplication::SetForeground(Qt::black);
}

// Only a drag with the left button in the square or the strip holds the
// colours back. A press elsewhere in the panel may never see its release: a
// right click opens a menu that takes it, a left press on the selected
// number starts a text drag that does. A colour set after such a press is
// the working colour at once.
TEST_F(MainWindowTest, AColourSetAfterAPressWithoutItsReleaseInThePanelIsTheWorkingColour)
{
    const struct
    {
        const char* part;
        Qt::MouseButton button;
    } presses[] = {{"VLColorRed", Qt::RightButton}, {"VLColorHex", Qt::RightButton},
                   {"VLColorHex", Qt::LeftButton}, {"VLColorField", Qt::RightButton}};
    int red = 10;
    for (const auto& press : presses) {
        Close();
        Open();
        auto* panel = main->findChild<VLColorWidget*>("ColorWidget");
        ASSERT_NE(panel, nullptr);
        auto* part = panel->findChild<QWidget*>(QString::fromLatin1(press.part));
        ASSERT_NE(part, nullptr) << press.part;
        // A spin box takes the mouse in its text field.
        if (QWidget* text = part->findChild<QLineEdit*>())
            part = text;
        QMouseEvent down(QEvent::MouseButtonPress, QPoint(4, 4), press.button, press.button, Qt::NoModifier);
        QApplication::sendEvent(part, &down);
        panel->findChild<QSpinBox*>("VLColorRed")->setValue(++red);
        EXPECT_EQ(VLApplication::GetForeground().red(), red) << press.part << " " << press.button;
    }
    VLApplication::SetForeground(Qt::black);
}

TEST_F(MainWindowTest, HandEditedValuesOfTheLayoutAndTheBackupsKeepSaneOnes)
{
    // A backup period from the file is kept within what the preferences
    // offer (1 to 60 minutes): a huge one must not overflow into a timer
    // that never runs, nor none at all into one that runs all the time.
    const struct
    {
        QVariant stored;
        int minutes;
    } periods[] = {{0, 1}, {-1, 1}, {"soon", 1}, {12, 12}, {40000, 60}, {100000, 60}, {INT_MAX, 60}};
    for (const auto& period : periods) {
        VLApplication::SetUserValue(QStringLiteral("CreateBackupDuration"), period.stored);
        Close();
        Open();
        auto* timer = main->findChild<VLBackupManager*>()->findChild<QTimer*>();
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive()) << period.stored.toString().toStdString();
        EXPECT_EQ(timer->interval(), period.minutes * 60 * 1000) << period.stored.toString().toStdString();
    }
    VLApplication::SetUserValue(QStringLiteral("CreateBackupDuration"), QVariant());

    // Colours of the layout that are no colours leave the user's working
    // colours as they were.
    VLApplication::SetForeground(QColor(10, 20, 30));
    VLApplication::SetBackground(QColor(200, 210, 220));
    VLApplication::SetUserValue(QStringLiteral("MainWindow/Colors"), QVariantList{QStringLiteral("banana"), 7});
    top->RestoreLayout();
    EXPECT_EQ(VLApplication::GetForeground(), QColor(10, 20, 30));
    EXPECT_EQ(VLApplication::GetBackground(), QColor(200, 210, 220));
    VLApplication::SetUserValue(QStringLiteral("MainWindow/Colors"), QVariant());
    VLApplication::SetForeground(Qt::black);
    VLApplication::SetBackground(Qt::white);
}

TEST_F(MainWindowTest, ChangedDocumentsAreBackedUpAndOfferedAfterACrash)
{
    VLApplication::LoadPlugins(FilePlugins());
    VLImageFileWriter* writer = VLImageFileManager::GetInstance()->CreateWriter("velx");
    ASSERT_NE(writer, nullptr);
    VLImageFileManager::GetInstance()->ReleaseWriter(writer);
    auto* backups = main->findChild<VLBackupManager*>();
    ASSERT_NE(backups, nullptr);
    QSignalSpy processing(backups, &VLBackupManager::BackupProcessing);
    QSignalSpy finished(backups, &VLBackupManager::BackupFinished);

    KTDocumentInterface* changed = Add("changed.velx", "/photos/changed.velx");
    KTDocumentInterface* saved = Add("saved.velx", "/photos/saved.velx");
    Q_UNUSED(saved)
    changed->SetDocumentState(2);
    backups->BackupNow(true);
    EXPECT_EQ(processing.size(), 1);
    EXPECT_EQ(finished.size(), 1);
    QDir folder(backups->Folder());
    EXPECT_EQ(folder.entryList({"*.velx"}, QDir::Files).size(), 1);
    EXPECT_TRUE(folder.entryList({"*.partial"}, QDir::Files).isEmpty());

    // Nothing changed since: no round at all.
    backups->BackupNow(true);
    EXPECT_EQ(processing.size(), 1);

    // A crash: the window goes without closing its documents. A half file
    // that a crash mid-write left is never offered.
    QFile partial(folder.filePath("{deadbeef}.velx.partial"));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.close();
    Close();
    ASSERT_EQ(VLBackupManager::ReadIndexIn(folder.path()).size(), 1);
    // The window unloaded the plug-ins: the next start loads them again.
    Open();
    VLApplication::LoadPlugins(FilePlugins());
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    top->CheckBackupFiles();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1) << KTKernelTesting::MessageBoxCalls().last().text.toStdString();
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text,
              "You have unsaved files from the previous session. Load backup files?");
    ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);
    KTDocumentInterface* reloaded = main->GetCurrentDocument();
    EXPECT_EQ(reloaded->GetDocumentName(), "changed.velx");
    EXPECT_NE(reloaded->GetDocumentState(), 0);
    QString path;
    QByteArray format;
    ASSERT_TRUE(main->GetDocumentFilePath(reloaded, path, format));
    EXPECT_EQ(path, "/photos/changed.velx");
    EXPECT_FALSE(QFile::exists(partial.fileName()));

    // The reloaded document is backed up again; closing its window deletes
    // its backup, and a clean exit leaves none.
    backups = main->findChild<VLBackupManager*>();
    backups->BackupNow(true);
    EXPECT_EQ(QDir(backups->Folder()).entryList({"*.velx"}, QDir::Files).size(), 1);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    QCloseEvent event;
    EXPECT_TRUE(main->HandleClose(&event));
    EXPECT_FALSE(QDir(VLBackupManager::UserFolder()).exists());
}

// A window closed without saving while a round still writes its document
// waits for that write, and then neither the file nor its entry in the index
// stays: after a crash the next start must not offer a picture the user
// chose to drop. The round's end is taken by the close itself (no event is
// handled in between), whether the document had a backup before or not.
TEST_F(MainWindowTest, ADocumentClosedDuringABackupRoundLeavesNoBackup)
{
    VLApplication::LoadPlugins(FilePlugins());
    auto* backups = main->findChild<VLBackupManager*>();
    ASSERT_NE(backups, nullptr);
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "an earlier backup" : "the first backup");
        KTDocumentInterface* dropped = Add("dropped.velx", "/photos/dropped.velx");
        KTDocumentInterface* kept = Add("kept.velx", "/photos/kept.velx");
        const QString droppedId = dropped->GetDocumentIdentifier();
        const QString keptId = kept->GetDocumentIdentifier();
        dropped->SetDocumentState(2);
        kept->SetDocumentState(2);
        if (earlier) {
            backups->BackupNow(true);
            dropped->SetDocumentState(3);
            kept->SetDocumentState(3);
        }
        backups->BackupNow(false);
        KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
        ASSERT_TRUE(main->GetDocumentArea()->CloseDocument(WindowOf(dropped)));
        Settle();
        EXPECT_EQ(IndexedNames().join(' '), "kept.velx");
        EXPECT_FALSE(QFile::exists(QDir(backups->Folder()).filePath(droppedId + ".velx")));
        EXPECT_TRUE(QFile::exists(QDir(backups->Folder()).filePath(keptId + ".velx")));
        // The round's own notice comes later and changes nothing.
        QCoreApplication::processEvents();
        EXPECT_EQ(backups->ReadIndex().size(), 1);
        KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
        ASSERT_TRUE(main->CloseAllDocuments());
        Settle();
        QDir(backups->Folder()).removeRecursively();
    }
}

// The temporary folder may be shared by every user of the machine: the
// backups go to a folder of this user's own, closed to others, and a folder
// of that name that is a link (planted by someone else) is never written,
// offered or emptied.
TEST_F(MainWindowTest, BackupsStayInAFolderOfTheUsersOwn)
{
    VLApplication::LoadPlugins(FilePlugins());
    auto* backups = main->findChild<VLBackupManager*>();
    ASSERT_NE(backups, nullptr);
    KTDocumentInterface* changed = Add("changed.velx", "/photos/changed.velx");
    changed->SetDocumentState(2);
    backups->BackupNow(true);
    const QString folder = VLBackupManager::UserFolder();
    ASSERT_EQ(QDir(backups->Folder()).entryList({"*.velx"}, QDir::Files).size(), 1);
    for (const QString& closed : {folder, backups->Folder()}) {
        EXPECT_EQ(QFileInfo(closed).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                     QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions());
    }
    ASSERT_TRUE(QDir(folder).removeRecursively());

    // Someone else's link in its place, to a folder with an index and a file.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QFile index(elsewhere.filePath("backups.json"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(R"([{"id":"planted","name":"planted.velx","path":"","format":"","state":1}])");
    index.close();
    QFile planted(elsewhere.filePath("planted.velx"));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.close();
    const QStringList before = QDir(elsewhere.path()).entryList(QDir::Files);
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));

    EXPECT_TRUE(backups->ReadIndex().isEmpty());
    top->CheckBackupFiles();
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    changed->SetDocumentState(3);
    backups->BackupNow(true);
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), before);
    // A clean exit empties the backup folder, never the link's target.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    QCloseEvent event;
    EXPECT_TRUE(main->HandleClose(&event));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), before);
    QFile::remove(folder);
}

// A temporary folder chosen in the preferences is used from the next start
// on: a run that crashed after the choice wrote its backups where it had
// started, here the system's folder. The next start offers them with those
// of its own folder and takes them over.
TEST_F(MainWindowTest, BackupsOfARunStartedInTheSystemsTemporaryFolderAreOfferedAfterAChange)
{
    const QString chosen = temporary.path();
    ASSERT_NE(QDir(QDir::tempPath()), QDir(chosen));
    const auto crashAfterABackup = [this](const QString& name) {
        VLApplication::LoadPlugins(FilePlugins());
        Add(name, "/photos/" + name)->SetDocumentState(2);
        Backups()->BackupNow(true);
        ASSERT_EQ(QDir(Backups()->Folder()).entryList({"*.velx"}, QDir::Files).size(), 1);
        Close();
    };
    // A crash in the chosen folder, then a run from the system's folder.
    crashAfterABackup("earlier.velx");
    KTFileIOManager::SetTemporaryPath(QDir::tempPath());
    const QString systems = VLBackupManager::UserFolder();
    QDir(systems).removeRecursively();
    Open();
    crashAfterABackup("later.velx");

    KTFileIOManager::SetTemporaryPath(chosen);
    Open();
    VLApplication::LoadPlugins(FilePlugins());
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    top->CheckBackupFiles();
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 2);
    EXPECT_EQ(IndexedNames(), QStringList({"earlier.velx", "later.velx"}));
    EXPECT_EQ(QDir(Backups()->Folder()).entryList({"*.velx"}, QDir::Files).size(), 2);
    EXPECT_FALSE(QDir(systems).exists());
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    QCloseEvent event;
    EXPECT_TRUE(main->HandleClose(&event));
    EXPECT_FALSE(QDir(VLBackupManager::UserFolder()).exists());
    QDir(systems).removeRecursively();
}

// The question about the previous session's backups closed without an
// answer (Escape, the title bar) does no harm: nothing is loaded, the
// backups stay, even past a clean exit, and the next start asks again.
// Only "Discard" deletes them.
TEST_F(MainWindowTest, BackupQuestionClosedWithoutAnAnswerKeepsTheBackups)
{
    VLApplication::LoadPlugins(FilePlugins());
    KTDocumentInterface* changed = Add("changed.velx", "/photos/changed.velx");
    changed->SetDocumentState(2);
    Backups()->BackupNow(true);
    ASSERT_TRUE(QFile::exists(QDir(Backups()->Folder()).filePath(changed->GetDocumentIdentifier() + ".velx")));
    Close();

    for (const int answer : {0, int(KTMessageBox::No)}) {
        SCOPED_TRACE(answer);
        Open();
        VLApplication::LoadPlugins(FilePlugins());
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(answer);
        top->CheckBackupFiles();
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
        EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
        QCloseEvent event;
        EXPECT_TRUE(main->HandleClose(&event));
        Close();
        EXPECT_EQ(FilesLeft(), answer == 0 ? 1 : 0);
        EXPECT_EQ(NamesLeft(), answer == 0 ? QStringList({"changed.velx"}) : QStringList());
    }
    QDir(VLBackupManager::UserFolder()).removeRecursively();
}

// A backup that cannot be read back (cut short here) stays in the folder
// for a later start and is named in a warning; the others reopen.
TEST_F(MainWindowTest, ABackupThatCannotBeReloadedIsKeptAndReported)
{
    VLApplication::LoadPlugins(FilePlugins());
    auto* backups = main->findChild<VLBackupManager*>();
    ASSERT_NE(backups, nullptr);
    KTDocumentInterface* good = Add("good.velx", "/photos/good.velx");
    KTDocumentInterface* cut = Add("cut.velx", "/photos/cut.velx");
    good->SetDocumentState(2);
    cut->SetDocumentState(2);
    backups->BackupNow(true);
    const QString cutName = cut->GetDocumentIdentifier() + ".velx";
    const QString cutFile = QDir(backups->Folder()).filePath(cutName);
    ASSERT_TRUE(QFile::exists(cutFile));
    Close();
    QFile file(cutFile);
    ASSERT_TRUE(file.resize(file.size() / 2));

    Open();
    VLApplication::LoadPlugins(FilePlugins());
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    top->CheckBackupFiles();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(1).text,
              "These backups could not be loaded and were kept:\ncut.velx");
    ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);
    EXPECT_EQ(main->GetCurrentDocument()->GetDocumentName(), "good.velx");
    const QString kept = Backups()->Folder();
    EXPECT_TRUE(QFile::exists(QDir(kept).filePath(cutName)));
    // The reopened one keeps its backup until a later round replaces it.
    EXPECT_EQ(IndexedNames(), QStringList({"cut.velx", "good.velx"}));
    // A clean exit deletes the backups of this session's documents, but the
    // one the message said was kept stays, listed, for a later start.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    QCloseEvent event;
    EXPECT_TRUE(main->HandleClose(&event));
    EXPECT_EQ(NamesLeft(), QStringList({"cut.velx"}));
    QStringList left = QDir(kept).entryList(QDir::Files | QDir::Hidden);
    QStringList expected = {".lock", cutName, "backups.json"};
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    QDir(VLBackupManager::UserFolder()).removeRecursively();
}

// At the moment a new backup is complete and takes the place of the
// previous one, the previous one is still there: a crash at any point of a
// round leaves one of the two to offer.
QStringList g_backupsAtReplace;
void NoteBackupAtReplace(const QString& backup)
{
    if (QFile::exists(backup))
        g_backupsAtReplace.append(backup);
}

TEST_F(MainWindowTest, ANewBackupTakesThePreviousOnesPlaceInOneStep)
{
    VLApplication::LoadPlugins(FilePlugins());
    auto* backups = main->findChild<VLBackupManager*>();
    ASSERT_NE(backups, nullptr);
    KTDocumentInterface* changed = Add("changed.velx", "/photos/changed.velx");
    changed->SetDocumentState(1);
    backups->BackupNow(true);
    const QString backup = QDir(backups->Folder()).filePath(changed->GetDocumentIdentifier() + ".velx");
    ASSERT_TRUE(QFile::exists(backup));
    g_backupsAtReplace.clear();
    VLBackupManager::SetReplaceHook(NoteBackupAtReplace);
    changed->SetDocumentState(2);
    backups->BackupNow(true);
    VLBackupManager::SetReplaceHook(nullptr);
    EXPECT_EQ(g_backupsAtReplace, QStringList{backup});
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_TRUE(QDir(backups->Folder()).entryList({"*.partial"}, QDir::Files).isEmpty());
}

// A crash in the middle of a round, while the second document is written:
// the first one's new backup is in place by then, and the next start must
// offer it although the round never came to its end.
QString g_crashCopy;
int g_replaces = 0;
void CopyTheFolderAtTheSecondReplace(const QString& backup)
{
    if (++g_replaces != 2)
        return;
    const QDir folder = QFileInfo(backup).dir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        QFile::copy(folder.filePath(name), QDir(g_crashCopy).filePath(name));
}

TEST_F(MainWindowTest, ACrashDuringARoundLeavesTheBackupsWrittenBeforeItOffered)
{
    VLApplication::LoadPlugins(FilePlugins());
    auto* backups = main->findChild<VLBackupManager*>();
    ASSERT_NE(backups, nullptr);
    QTemporaryDir crash;
    ASSERT_TRUE(crash.isValid());
    g_crashCopy = crash.path();
    g_replaces = 0;
    KTDocumentInterface* first = Add("first.velx", "/photos/first.velx");
    KTDocumentInterface* second = Add("second.velx", "/photos/second.velx");
    first->SetDocumentState(2);
    second->SetDocumentState(2);
    VLBackupManager::SetReplaceHook(CopyTheFolderAtTheSecondReplace);
    backups->BackupNow(true);
    VLBackupManager::SetReplaceHook(nullptr);
    ASSERT_EQ(g_replaces, 2);
    const QString folder = backups->Folder();
    Close();

    // The next start finds the folder as the crash left it.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString& name : QDir(crash.path()).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(crash.filePath(name), QDir(folder).filePath(name)));
    StartAndLoadTheBackups();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);
    EXPECT_EQ(main->GetCurrentDocument()->GetDocumentName(), "first.velx");
    QString path;
    QByteArray format;
    ASSERT_TRUE(main->GetDocumentFilePath(main->GetCurrentDocument(), path, format));
    EXPECT_EQ(path, "/photos/first.velx");
    EXPECT_NE(main->GetCurrentDocument()->GetDocumentState(), 0);
    EXPECT_EQ(IndexedNames(), QStringList({"first.velx"}));
}

// Two instances of one user (two desktop sessions) share the user's backup
// folder. A clean exit of one leaves the other's backups alone, and a start
// offers the backups of an instance that ended without a clean exit, never
// those of one that runs.
TEST_F(MainWindowTest, InstancesOfOneUserKeepTheirBackupsApart)
{
    VLApplication::LoadPlugins(FilePlugins());
    VLBackupManager* ours = Backups();
    ASSERT_NE(ours, nullptr);
    KTDocumentInterface* mine = Add("mine.velx", "/photos/mine.velx");
    mine->SetDocumentState(2);
    ours->BackupNow(true);

    auto other = std::make_unique<VLBackupManager>(main);
    KTDocumentInterface* theirs = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    theirs->SetDocumentSize(QSize(40, 30));
    theirs->InsertLayer("Layer", 1);
    theirs->SetDocumentName("theirs.velx");
    other->Watch(theirs);
    theirs->SetDocumentState(2);
    other->BackupNow(true);
    const QString theirBackup = QDir(other->Folder()).filePath(theirs->GetDocumentIdentifier() + ".velx");
    ASSERT_TRUE(QFile::exists(theirBackup));
    ASSERT_NE(ours->Folder(), other->Folder());
    EXPECT_EQ(QFileInfo(ours->Folder()).dir(), QFileInfo(other->Folder()).dir());

    // Our clean exit: only our backups go.
    ours->RemoveAll();
    EXPECT_EQ(FilesLeft(), 1);
    EXPECT_TRUE(QFile::exists(theirBackup));
    EXPECT_EQ(NamesOf(other->ReadIndex()), QStringList({"theirs.velx"}));

    // A start while the other instance runs offers nothing; once it ended
    // without a clean exit, its backup is offered and taken over.
    auto start = std::make_unique<VLBackupManager>(main);
    start->OfferReload();
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    EXPECT_TRUE(QFile::exists(theirBackup));
    other->Unwatch(theirs);
    KTDocumentFactory::Instance()->Release(theirs);
    other.reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    start->OfferReload();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text,
              "You have unsaved files from the previous session. Load backup files?");
    ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 2);
    EXPECT_EQ(main->GetCurrentDocument()->GetDocumentName(), "theirs.velx");
    EXPECT_FALSE(QFile::exists(theirBackup));
    EXPECT_EQ(NamesOf(start->ReadIndex()), QStringList({"theirs.velx"}));
    EXPECT_EQ(InstanceFolders(), QStringList({start->Folder()}));
    start.reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    QCloseEvent event;
    EXPECT_TRUE(main->HandleClose(&event));
    QDir(VLBackupManager::UserFolder()).removeRecursively();
}

// Backups that an earlier version kept in the user's backup folder itself
// (no instance folders) are offered after a crash all the same, and taken
// into the new instance's folder.
TEST_F(MainWindowTest, BackupsKeptInTheUsersFolderItselfAreOfferedAndTakenOver)
{
    VLApplication::LoadPlugins(FilePlugins());
    Add("earlier.velx", "/photos/earlier.velx")->SetDocumentState(2);
    Backups()->BackupNow(true);
    const QString instance = Backups()->Folder();
    Close();
    const QDir user(VLBackupManager::UserFolder());
    for (const QString& name : QDir(instance).entryList({"*.velx", "backups.json"}, QDir::Files))
        ASSERT_TRUE(QFile::rename(QDir(instance).filePath(name), user.filePath(name)));
    ASSERT_TRUE(QDir(instance).removeRecursively());

    StartAndLoadTheBackups();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);
    EXPECT_EQ(main->GetCurrentDocument()->GetDocumentName(), "earlier.velx");
    EXPECT_TRUE(user.entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(InstanceFolders(), QStringList({Backups()->Folder()}));
    EXPECT_EQ(IndexedNames(), QStringList({"earlier.velx"}));
    EXPECT_EQ(FilesLeft(), 1);
}

// Whether a document changed since its backup does not hang on its state
// value: an undo and another change bring back a value the backup had, with
// other pixels.
TEST_F(MainWindowTest, AChangeAfterAnUndoIsBackedUpAgain)
{
    VLApplication::LoadPlugins(FilePlugins());
    auto* backups = main->findChild<VLBackupManager*>();
    ASSERT_NE(backups, nullptr);
    QSignalSpy rounds(backups, &VLBackupManager::BackupProcessing);
    KTDocumentInterface* changed = Add("changed.velx", "/photos/changed.velx");
    const struct
    {
        const char* what;
        QList<int> states;
        int rounds;
    } steps[] = {
        {"two changes", {1, 2}, 1},
        {"nothing since", {}, 1},
        {"an undo and another change", {1, 2}, 2},
        {"an undo alone", {1}, 3},
    };
    for (const auto& step : steps) {
        for (int state : step.states)
            changed->SetDocumentState(state);
        backups->BackupNow(true);
        EXPECT_EQ(rounds.size(), step.rounds) << step.what;
    }
}

// A document saved keeps no backup: it holds nothing unsaved, and after a
// crash it would be offered as unsaved work older than the file. A save
// that fails keeps it, and a round that was writing while the save
// committed leaves none either.
TEST_F(MainWindowTest, ASavedDocumentKeepsNoBackup)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    auto* backups = main->findChild<VLBackupManager*>();
    ASSERT_NE(backups, nullptr);
    QAction* save = VLMenuManager::GetAction(VLMenuManager::FileMenu, 6);
    ASSERT_NE(save, nullptr);
    const QString gone = temporary.path() + "/gone/changed.velx";
    KTDocumentInterface* changed = Add("changed.velx", gone);
    const QString backup = QDir(backups->Folder()).filePath(changed->GetDocumentIdentifier() + ".velx");
    changed->SetDocumentState(2);
    backups->BackupNow(true);
    ASSERT_TRUE(QFile::exists(backup));

    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    save->trigger();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(changed->GetDocumentState(), 2);
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_EQ(backups->ReadIndex().size(), 1);

    const QString path = temporary.path() + "/changed.velx";
    ASSERT_TRUE(main->SetDocumentFilePath(changed, path, QByteArray()));
    save->trigger();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(changed->GetDocumentState(), 0);
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_TRUE(backups->ReadIndex().isEmpty());

    changed->SetDocumentState(1);
    backups->BackupNow(false);
    changed->SetDocumentState(0);
    backups->Stop();
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_TRUE(backups->ReadIndex().isEmpty());
}

// Each change the panels make without an undo step that the file keeps
// (a layer hidden, each lock, a mask unlinked and linked again, a group
// collapsed, a path and an alpha channel renamed) enables Save, makes the
// close and the quit question ask and is backed up; Save writes it and ends
// all three. The same change again, then an undo of a step made before the
// save, still asks, also once a redo brings the history's count back to the
// saved point.
TEST_F(MainWindowTest, ChangesWithoutAnUndoStepAreSavedAskedAboutAndBackedUp)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    QAction* save = VLMenuManager::GetAction(VLMenuManager::FileMenu, 6);
    ASSERT_NE(save, nullptr);
    VLBackupManager* backups = Backups();
    ASSERT_NE(backups, nullptr);

    // Rows: Group, Member inside it, Masked with its mask, Back; one path,
    // one alpha channel.
    const QString path = photos.filePath("layers.velx");
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    VLTest::HoldBlendingThenResize(document, QSize(40, 30));
    VLImageRGBA32 white(40, 30);
    white.Fill(0xFFFFFFFFu);
    for (const char* name : {"Back", "Masked", "Member"})
        ASSERT_TRUE(document->InsertLayerWithImage(QLatin1String(name), white, QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(document->CreateLayerMask(2, white, false));
    ASSERT_TRUE(document->CreateGroupFromLayers("Group", 0, Qt::red, 1.0, {1}, 1));
    ASSERT_TRUE(document->AddChannel("Alpha 1", white));
    document->GetPathListModel()->PushBackPath(KTPath(), "Path 1");
    document->SetDocumentName("layers.velx");
    ASSERT_TRUE(main->AddDocument(document, path, QByteArray()));
    QCoreApplication::processEvents();
    LayersWidget* panel = LayersWidget::GetInstance();
    ASSERT_NE(panel, nullptr);
    VLDocumentWidget* window = WindowOf(document);
    ASSERT_NE(window, nullptr);
    KestUndoStack* history = window->GetView()->GetHistory();
    KTLayersListView* list = panel->GetLayersList();
    ASSERT_EQ(list->model()->rowCount(), 4);
    list->resize(300, 400);
    QCoreApplication::processEvents();

    const auto at = [list](int row, QRect (KTLayerDelegate::*part)(const QRect&, const QModelIndex&) const) {
        const QModelIndex index = list->model()->index(row, 0);
        const QRect rect = list->visualRect(index);
        const QRect r = QRect(QPoint(), rect.size()).adjusted(1, 1, -1, -1);
        return rect.topLeft() + (list->GetDelegate()->*part)(r, index).center();
    };
    const auto click = [list](const QPoint& point) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QCoreApplication::processEvents();
    };
    const auto lock = [panel, list](const char* button) {
        list->selectionModel()->clearSelection();
        list->selectionModel()->select(list->model()->index(3, 0), QItemSelectionModel::Select);
        QCoreApplication::processEvents();
        panel->findChild<QToolButton*>(QLatin1String(button))->click();
    };
    // A name typed into a list's own editor.
    const auto rename = [](QAbstractItemView* view, int row, const QString& name, const QString& other) {
        const QModelIndex index = view->model()->index(row, 0);
        view->edit(index);
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(index.data().toString() == name ? other : name);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"hide a layer", [&] { click(list->visualRect(list->model()->index(3, 0)).topLeft() + QPoint(8, 10)); }},
        {"lock transparent pixels", [&] { lock("m_pLockTransparent"); }},
        {"lock image pixels", [&] { lock("m_pLockImage"); }},
        {"lock the position", [&] { lock("m_pLockPosition"); }},
        {"lock all", [&] { lock("m_pLockAll"); }},
        {"unlink the mask", [&] { click(at(2, &KTLayerDelegate::LinkRect)); }},
        {"collapse the group", [&] { click(at(0, &KTLayerDelegate::GroupArrowRect)); }},
        {"rename the path", [&] { rename(panel->GetPathList(), 0, "Outline", "Path 1"); }},
        {"rename the channel", [&] { rename(panel->GetChannelsList(), 4, "Cut-out", "Alpha 1"); }},
    };
    const QString question = "Image \"layers.velx\" has not been saved!";
    // Asked, answered Cancel: the window stays.
    const auto asks = [&](bool quit) {
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Cancel);
        const bool closed = quit ? top->close() : main->GetDocumentArea()->CloseDocument(window);
        Settle();
        return !closed && KTKernelTesting::MessageBoxCalls().size() == 1 &&
               KTKernelTesting::MessageBoxCalls().at(0).text == question;
    };
    const auto written = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A step, then a save.
        list->GetDelegate()->SetLayerName(4, document, QStringLiteral("Back ") + QLatin1String(c.what));
        save->trigger();
        ASSERT_FALSE(save->isEnabled());
        const QByteArray before = written();
        ASSERT_FALSE(before.isEmpty());

        c.change();
        EXPECT_TRUE(save->isEnabled());
        ASSERT_TRUE(asks(false)) << "the close question";
        ASSERT_TRUE(asks(true)) << "the quit question";
        backups->BackupNow(true);
        EXPECT_EQ(IndexedNames(), QStringList{"layers.velx"});
        save->trigger();
        EXPECT_FALSE(save->isEnabled());
        EXPECT_NE(written(), before) << "Save wrote the change";
        EXPECT_TRUE(IndexedNames().isEmpty()) << "nothing unsaved to back up";

        c.change(); // and back
        history->undo();
        ASSERT_TRUE(asks(false)) << "after the step's undo";
        history->redo();
        EXPECT_EQ(document->GetDocumentState(), 0);
        EXPECT_TRUE(save->isEnabled());
        ASSERT_TRUE(asks(false)) << "the count at the saved point, the change unsaved";
        save->trigger();
        EXPECT_EQ(written(), before) << "as it was";
    }
    KTKernelTesting::Reset();
    EXPECT_TRUE(main->CloseAllDocuments());
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    Settle();
}

// Close, close all and quit asked while work under way holds a document's
// history wait for that work with the busy cursor and are asked for once it
// is done, so the question comes as it would have; asked while a tool's
// session keeps the document locked with nothing under way, they are
// refused with a message instead of vanishing.
TEST_F(MainWindowTest, CloseAndQuitAskedWhileBusyWaitForTheWorkOrSayWhy)
{
    struct Case
    {
        const char* name;
        int order; // on the File menu
    };
    const Case cases[] = {{"Close", 123}, {"Close all", 124}, {"Exit", 127}};
    const QString question = "Image \"busy.velx\" has not been saved!";
    const QString busy = "Image \"busy.velx\" is busy. Finish or cancel what is under way in it, then close it again.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAction* action = VLMenuManager::GetAction(VLMenuManager::FileMenu, c.order);
        ASSERT_NE(action, nullptr);
        KTDocumentInterface* document = Add("busy.velx", "/photos/busy.velx");
        document->SetDocumentState(1);
        KestUndoStack* history = StackOf(document);
        ASSERT_NE(history, nullptr);
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Cancel);
        {
            KestHistoryHold work(history);
            action->trigger();
            QCoreApplication::processEvents();
            EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty()) << "nothing asked while the work goes on";
            EXPECT_NE(WindowOf(document), nullptr);
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
            // Pressed again meanwhile: still one request.
            action->trigger();
        }
        ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(history));
        QCoreApplication::processEvents();
        Settle();
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1) << "asked once the work is done";
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, question);
        EXPECT_NE(WindowOf(document), nullptr) << "answered Cancel";
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

        // A tool's session, or a dialog the user ends (its hold is no work
        // that ends by itself): refused at once, and said so.
        for (const bool session : {false, true}) {
            KTKernelTesting::Reset();
            KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
            ASSERT_TRUE(document->Lock());
            KestHistoryHold dialog(session ? history : nullptr, KestUndoStack::SessionHold);
            action->trigger();
            QCoreApplication::processEvents();
            Settle();
            ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1) << "refused, and said so";
            EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, busy);
            EXPECT_NE(WindowOf(document), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            document->Unlock();
        }

        document->SetDocumentState(0);
        KTKernelTesting::Reset();
        EXPECT_TRUE(main->CloseAllDocuments());
        Settle();
    }
}

namespace {

// A stroke as the window system brings it, without the turn of the event
// loop that QTest's own strokes take after each event (one would let the
// fill's run end between the strokes).
void Stroke(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers);
}

// Edit > Fill > Foreground on the document in front with its progress window
// run for real (the testing seam would end it at once), `typing` typing into
// the program while it runs. False when nothing was typed during a run.
bool FillWhileTyping(const std::function<void(QWidget* progress)>& typing)
{
    QAction* undo = VLMenuManager::GetAction(VLMenuManager::EditMenu, 0);
    auto* edit = undo ? qobject_cast<QMenu*>(undo->parent()) : nullptr;
    QAction* foreground = nullptr;
    for (QAction* entry : edit ? edit->actions() : QList<QAction*>()) {
        if (entry->menu() && entry->text() == "&Fill") {
            for (QAction* fill : entry->menu()->actions())
                foreground = fill->text() == "Foreground" ? fill : foreground;
        }
    }
    if (!foreground || !foreground->isEnabled())
        return false;
    bool typed = false;
    QObject during;
    // Queued before the run starts, so its loop delivers it while the run
    // goes on: the fill's end comes from its worker, after it.
    QMetaObject::invokeMethod(
        &during,
        [&] {
            QWidget* progress = QApplication::activeModalWidget();
            if (!qobject_cast<KTOperationProgressDlg*>(progress))
                return;
            typing(progress);
            typed = true;
        },
        Qt::QueuedConnection);
    KTKernelTesting::SetEnabled(false);
    foreground->trigger();
    KTKernelTesting::SetEnabled(true);
    return typed;
}

} // namespace

// Shortcuts typed during a fill's progress window are carried out once the
// fill's step is in: Ctrl+= zooms in, Ctrl+S (off until the fill changed the
// document) writes the filled picture, Ctrl+Shift+S saves it under the name
// chosen, whether typed into the progress window or into the main window it
// blocks.
TEST_F(MainWindowTest, ShortcutsTypedDuringAFillsProgressAreCarriedOutOnceItsStepIsIn)
{
    VLApplication::LoadPlugins(FilePlugins());
    top->RestoreLayout();
    const QString path = temporary.path() + "/filled.png";
    const QString copy = temporary.path() + "/copy.velx";
    KTDocumentInterface* document = Add("filled.png", path);
    VLDocumentView* view = WindowOf(document)->GetView();
    view->GetLayerSelection()->select(view->GetModel()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    top->show();
    QApplication::setActiveWindow(top);
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    const struct Restore
    {
        QColor colour;
        ~Restore() { VLApplication::SetForeground(colour); }
    } restore{VLApplication::GetForeground()};
    VLApplication::SetForeground(QColor(0, 200, 0));
    QAction* save = VLMenuManager::GetAction(VLMenuManager::FileMenu, 6);
    ASSERT_NE(save, nullptr);
    ASSERT_FALSE(save->isEnabled()) << "nothing to save before the fill";
    const double scale = view->GetScale();
    KTKernelTesting::AnswerFileDialog({copy});

    ASSERT_TRUE(FillWhileTyping([this](QWidget* progress) {
        Stroke(progress->windowHandle(), Qt::Key_Equal, Qt::ControlModifier);
        Stroke(top->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        Stroke(progress->windowHandle(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    }));
    EXPECT_EQ(StackOf(document)->undoText(), "Fill with foreground");
    EXPECT_FALSE(QFile::exists(path)) << "kept until the work is done";
    QCoreApplication::processEvents();
    Settle();
    EXPECT_DOUBLE_EQ(view->GetScale(), scale * 2);
    const QImage written(path);
    ASSERT_FALSE(written.isNull()) << "Ctrl+S wrote the picture";
    EXPECT_EQ(written.pixel(20, 15), qRgba(0, 200, 0, 255)) << "with the fill in it";
    ASSERT_EQ(KTKernelTesting::FileDialogCalls().size(), 1) << "Ctrl+Shift+S asked where";
    EXPECT_GT(QFileInfo(copy).size(), 0);
    EXPECT_EQ(document->GetDocumentName(), "copy.velx");
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
}

// Ctrl+Tab then Close's key (Ctrl+W on a Linux desktop) typed during the fill
// of the document in front switch to the other document first and close
// that one, unchanged, without a question; the filled one stays.
TEST_F(MainWindowTest, SwitchAndCloseTypedDuringAFillCloseTheOtherDocument)
{
    VLApplication::LoadPlugins(FilePlugins());
    top->RestoreLayout();
    KTDocumentInterface* other = Add("other.velx", "/photos/other.velx");
    KTDocumentInterface* filled = Add("filled.velx", "/photos/filled.velx");
    VLDocumentView* view = WindowOf(filled)->GetView();
    view->GetLayerSelection()->select(view->GetModel()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    top->show();
    QApplication::setActiveWindow(top);
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    ASSERT_EQ(main->GetCurrentDocument(), filled);
    ASSERT_EQ(other->GetDocumentState(), 0);
    // The desktop's key for it: the offscreen one has Ctrl+F4.
    const QKeySequence close = VLMenuManager::GetAction(VLMenuManager::FileMenu, 123)->shortcut();
    ASSERT_EQ(close.count(), 1);
    const auto closeKey = Qt::Key(close[0] & ~int(Qt::KeyboardModifierMask));
    const auto closeModifiers = Qt::KeyboardModifiers(close[0] & int(Qt::KeyboardModifierMask));
    KTKernelTesting::Reset();

    ASSERT_TRUE(FillWhileTyping([&](QWidget* progress) {
        Stroke(progress->windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
        Stroke(progress->windowHandle(), closeKey, closeModifiers);
    }));
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 2) << "kept until the work is done";
    QCoreApplication::processEvents();
    Settle();
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty()) << "nothing asked";
    ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);
    EXPECT_EQ(main->GetCurrentDocument(), filled);
    EXPECT_EQ(StackOf(filled)->undoText(), "Fill with foreground");
    filled->SetDocumentState(0);
}

// A reopened backup stays until the document is backed up again, saved or
// closed: a second crash before the next round finds it again.
TEST_F(MainWindowTest, AReopenedBackupOutlivesASecondCrash)
{
    VLApplication::LoadPlugins(FilePlugins());
    KTDocumentInterface* changed = Add("changed.velx", "/photos/changed.velx");
    changed->SetDocumentState(2);
    main->findChild<VLBackupManager*>()->BackupNow(true);
    for (int start = 0; start < 2; ++start) {
        Close();
        Open();
        VLApplication::LoadPlugins(FilePlugins());
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
        top->CheckBackupFiles();
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1) << start;
        ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 1) << start;
        EXPECT_EQ(main->GetCurrentDocument()->GetDocumentName(), "changed.velx");
        EXPECT_NE(main->GetCurrentDocument()->GetDocumentState(), 0);
    }
    // Nothing changed since it was reopened: no round writes it again.
    QSignalSpy rounds(main->findChild<VLBackupManager*>(), &VLBackupManager::BackupProcessing);
    main->findChild<VLBackupManager*>()->BackupNow(true);
    EXPECT_TRUE(rounds.isEmpty());
    QDir(VLBackupManager::UserFolder()).removeRecursively();
}

// A window closed while a round still writes its document's backup leaves
// neither the backup nor its entry in the index.
TEST_F(MainWindowTest, AWindowClosedWhileItsBackupIsWrittenLeavesNone)
{
    VLApplication::LoadPlugins(FilePlugins());
    auto* backups = main->findChild<VLBackupManager*>();
    ASSERT_NE(backups, nullptr);
    KTDocumentInterface* changed = Add("changed.velx", "/photos/changed.velx");
    const QString backup = QDir(backups->Folder()).filePath(changed->GetDocumentIdentifier() + ".velx");
    changed->SetDocumentState(2);
    backups->BackupNow(false);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    ASSERT_TRUE(main->CloseAllDocuments());
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_TRUE(backups->ReadIndex().isEmpty());
}

// The interim File commands over the real image-file plug-in: a photo
// chosen with Open files becomes a document window; Save As writes it back
// as a PNG with the same pixels and as a layered file, and the document then
// takes the new name; Save after a change writes in place without asking;
// a dropped JPEG opens beside it.
TEST_F(MainWindowTest, APhotoOpensAndSavesThroughTheFileCommands)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    QAction* open = VLMenuManager::GetAction(VLMenuManager::FileMenu, 1);
    QAction* save = VLMenuManager::GetAction(VLMenuManager::FileMenu, 6);
    QAction* saveAs = VLMenuManager::GetAction(VLMenuManager::FileMenu, 7);
    ASSERT_TRUE(open && save && saveAs);
    EXPECT_EQ(open->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_FALSE(saveAs->isEnabled());

    QImage photo(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) % 256, 255));
    }
    const QString photoPath = temporary.path() + "/photo.png";
    ASSERT_TRUE(photo.save(photoPath));
    KTKernelTesting::AnswerFileDialog({photoPath});
    open->trigger();
    Settle();
    ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);
    KTDocumentInterface* document = main->GetCurrentDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetDocumentName(), "photo.png");
    EXPECT_EQ(document->GetDocumentSize(), photo.size());
    EXPECT_EQ(StackOf(document)->GetItemMeta(0, 0).toString(), "Open");
    EXPECT_TRUE(saveAs->isEnabled());
    EXPECT_FALSE(save->isEnabled());

    // A change that the blending thread has not composed yet (held back
    // here) is in the saved file all the same.
    document->SuspendBlending(true, true);
    QImage changed = photo;
    changed.invertPixels();
    VLImageRGBA32 image(changed.width(), changed.height(), true);
    for (int y = 0; y < changed.height(); ++y) {
        for (int x = 0; x < changed.width(); ++x)
            image.SetPixel(x, y, KTRGBA32i(changed.pixel(x, y)));
    }
    ASSERT_TRUE(document->SetLayerImage(1, image));
    // Save As asks for the format's settings (the PNG dialog, accepted as
    // it opens); Save below writes with the stored ones and asks nothing.
    VLApplication::SetPNGCompressionVisible(true);
    const QString copyPath = temporary.path() + "/copy.png";
    KTKernelTesting::AnswerFileDialog({copyPath});
    QString settingsTitle;
    KTKernelTesting::AnswerDialog([&settingsTitle](KTDialog* dialog) {
        settingsTitle = dialog->windowTitle();
        return 1;
    });
    const int runs = KTKernelTesting::DialogRuns();
    saveAs->trigger();
    EXPECT_EQ(KTKernelTesting::DialogRuns(), runs + 1);
    EXPECT_EQ(settingsTitle, "PNG compression settings");
    document->SuspendBlending(false, true);
    EXPECT_EQ(QImage(copyPath).convertToFormat(QImage::Format_ARGB32), changed);
    EXPECT_EQ(document->GetDocumentName(), "copy.png");
    EXPECT_EQ(document->GetDocumentState(), 0);

    const QString layeredPath = temporary.path() + "/copy.velx";
    KTKernelTesting::AnswerFileDialog({layeredPath});
    saveAs->trigger();
    EXPECT_GT(QFileInfo(layeredPath).size(), 0);
    EXPECT_EQ(document->GetDocumentName(), "copy.velx");

    // Reopening the layered copy shows the open window again.
    KTKernelTesting::AnswerFileDialog({layeredPath});
    open->trigger();
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);

    // A change, then Save: the same file, no dialog, the state clean.
    QFile::remove(layeredPath);
    document->SetDocumentState(2);
    ASSERT_TRUE(save->isEnabled());
    const int dialogs = KTKernelTesting::FileDialogCalls().size();
    const int settingsRuns = KTKernelTesting::DialogRuns();
    save->trigger();
    EXPECT_EQ(KTKernelTesting::FileDialogCalls().size(), dialogs);
    EXPECT_EQ(KTKernelTesting::DialogRuns(), settingsRuns);
    EXPECT_GT(QFileInfo(layeredPath).size(), 0);
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());

    // A JPEG dropped on the window opens beside it and becomes current.
    const QString jpegPath = temporary.path() + "/dropped.jpg";
    ASSERT_TRUE(photo.save(jpegPath, "JPEG", 95));
    main->OnDropFiles({jpegPath});
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 2);
    ASSERT_NE(main->GetCurrentDocument(), nullptr);
    EXPECT_EQ(main->GetCurrentDocument()->GetDocumentName(), "dropped.jpg");
    EXPECT_EQ(main->GetCurrentDocument()->GetDocumentSize(), photo.size());

    // A pipe and a folder under a picture's name are refused at once; the
    // pipe would otherwise hold the reader until something wrote into it.
    const QString pipe = temporary.path() + "/pipe.jpg";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir(temporary.path()).mkdir("folder.jpg"));
    for (const QString& path : {pipe, temporary.path() + "/folder.jpg"}) {
        KTKernelTesting::Reset();
        main->OnDropFiles({path});
        EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 2);
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1) << path.toStdString();
        EXPECT_TRUE(KTKernelTesting::MessageBoxCalls()[0].text.endsWith("cannot be opened. Unsupported file format."));
    }
}

// A file that cannot hold the document's layers does not count as its save:
// after Save (the flattening accepted) or Save As into such a format the
// document stays changed, so closing it still asks and its backup stays. A
// layered file saves it.
TEST_F(MainWindowTest, ASaveThatFlattensLayersLeavesTheDocumentChanged)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    QAction* save = VLMenuManager::GetAction(VLMenuManager::FileMenu, 6);
    QAction* saveAs = VLMenuManager::GetAction(VLMenuManager::FileMenu, 7);
    ASSERT_TRUE(save && saveAs);
    const QString flat = temporary.path() + "/layers.png";
    KTDocumentInterface* document = Add("layers.png", flat);
    ASSERT_TRUE(document->InsertLayer("Top", 1));
    document->SetDocumentState(2);
    const int layers = document->GetLayerCount();
    // Asked first: "Don't save" writes nothing and leaves the document as it was.
    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        EXPECT_NE(qobject_cast<VLIncompleteDocumentInfo*>(dialog), nullptr);
        return 0;
    });
    save->trigger();
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 1);
    EXPECT_FALSE(QFile::exists(flat));
    EXPECT_EQ(document->GetDocumentState(), 2);
    const struct
    {
        const char* what;
        QAction* action;
        QString file;
        bool saved;
    } cases[] = {
        {"Save, flattened", save, flat, false},
        {"Save As a flat format", saveAs, temporary.path() + "/layers.bmp", false},
        {"Save As the layered format", saveAs, temporary.path() + "/layers.velx", true},
    };
    for (const auto& c : cases) {
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerDialog(1);
        if (c.action == saveAs)
            KTKernelTesting::AnswerFileDialog({c.file});
        c.action->trigger();
        EXPECT_TRUE(QFile::exists(c.file)) << c.what;
        EXPECT_EQ(document->GetDocumentName(), QFileInfo(c.file).fileName()) << c.what;
        EXPECT_EQ(document->GetDocumentState() == 0, c.saved) << c.what;
        EXPECT_EQ(document->GetLayerCount(), layers) << c.what;
    }
}

// The incomplete-document prompt in the real save: "Don't ask again" with
// "Don't save" is not remembered; with "Save as" every later save of a
// layered document into a flat format goes to the layered format unasked,
// and the preference page's warning switch is off.
TEST_F(MainWindowTest, TheIncompleteDocumentPromptRemembersSaveAs)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    QAction* save = VLMenuManager::GetAction(VLMenuManager::FileMenu, 6);
    ASSERT_NE(save, nullptr);
    VLApplication::SetWarnAboutLayerInfo(true);
    const QString flat = temporary.path() + "/three.jpg";
    KTDocumentInterface* document = Add("three.jpg", flat);
    ASSERT_TRUE(document->InsertLayer("Second", 1));
    ASSERT_TRUE(document->InsertLayer("Third", 1));
    ASSERT_GE(document->GetLayerCount(), 3);
    document->SetDocumentState(2);
    const auto answerDontAsk = [](int result) {
        KTKernelTesting::AnswerDialog([result](KTDialog* dialog) {
            auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("m_pDontAsk"));
            EXPECT_NE(box, nullptr);
            if (box)
                box->setChecked(true);
            return result;
        });
    };
    answerDontAsk(0);
    save->trigger();
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 1);
    EXPECT_FALSE(QFile::exists(flat));
    EXPECT_TRUE(VLApplication::WarnAboutLayerInfo());

    KTKernelTesting::Reset();
    answerDontAsk(2);
    const QString layered = temporary.path() + "/three.velx";
    KTKernelTesting::AnswerFileDialog({layered});
    save->trigger();
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 1);
    EXPECT_TRUE(QFile::exists(layered));
    EXPECT_FALSE(VLApplication::WarnAboutLayerInfo());
    EXPECT_EQ(VLApplication::GetUserValue(QStringLiteral("DocumentIO/IncompleteInfo")).toInt(), 2);

    // The next flat save goes to the layered format without the prompt.
    KTKernelTesting::Reset();
    KTDocumentInterface* other = Add("other.png", temporary.path() + "/other.png");
    ASSERT_TRUE(other->InsertLayer("Top", 1));
    other->SetDocumentState(2);
    const QString otherLayered = temporary.path() + "/other.velx";
    KTKernelTesting::AnswerFileDialog({otherLayered});
    save->trigger();
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0);
    EXPECT_TRUE(QFile::exists(otherLayered));
    EXPECT_FALSE(QFile::exists(temporary.path() + "/other.png"));
    VLApplication::SetWarnAboutLayerInfo(true);
    VLApplication::SetUserValue(QStringLiteral("DocumentIO/IncompleteInfo"), QVariant());
}

// The tool bar's quick export: the settings accepted, a flat copy goes in
// the chosen format to the file the user names (the format's suffix added),
// and the document keeps its name, path and state. A cancelled dialog
// writes nothing; a write that fails says so in the export's own words.
TEST_F(MainWindowTest, TheQuickExportWritesAFlatCopy)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    QAction* exportAction = VLMenuManager::GetAction(VLMenuManager::FileMenu, 8);
    ASSERT_NE(exportAction, nullptr);
    EXPECT_EQ(exportAction->text(), "Export to file");
    EXPECT_FALSE(exportAction->isEnabled());

    QImage photo(29, 17, QImage::Format_ARGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgba(x * 9, y * 13, 200, 255));
    }
    const QString photoPath = temporary.path() + "/harbour.velx.png";
    ASSERT_TRUE(photo.save(photoPath));
    main->OnDropFiles({photoPath});
    KTDocumentInterface* document = main->GetCurrentDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(exportAction->isEnabled());
    document->SetDocumentState(2);

    VLMainToolBar* bar = VLMainToolBar::Instance();
    VLExportSettingsDialog::ExportIndexes png;
    png.formatIndex = 1;
    bar->GetExportSettingsDialog()->RestoreIndexes(png);
    QDir(temporary.path()).mkdir("shared");
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerDialog(1);
    KTKernelTesting::AnswerFileDialog({temporary.path() + "/shared/harbour"});
    bar->GetExportSettingsButton()->click();
    Settle();
    ASSERT_EQ(KTKernelTesting::FileDialogCalls().size(), 1);
    const KTKernelTesting::FileDialogCall call = KTKernelTesting::FileDialogCalls().at(0);
    EXPECT_EQ(call.caption, "Save file");
    EXPECT_TRUE(call.filter.endsWith("(*.png)")) << call.filter.toStdString();
    EXPECT_EQ(call.proposedName, "harbour.velx.png");
    const QString exported = temporary.path() + "/shared/harbour.png";
    EXPECT_EQ(QImage(exported).convertToFormat(QImage::Format_ARGB32), photo);
    EXPECT_EQ(VLApplication::GetPathExport(), temporary.path() + "/shared");
    EXPECT_EQ(document->GetDocumentName(), "harbour.velx.png");
    EXPECT_EQ(document->GetDocumentState(), 2);
    QString path;
    QByteArray options;
    ASSERT_TRUE(main->GetDocumentFilePath(document, path, options));
    EXPECT_EQ(path, photoPath);
    EXPECT_FALSE(VLRecentManager::GetInstance()->IsRecent(exported));
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());

    // Cancelled: nothing written, nothing said.
    QFile::remove(exported);
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerFileDialog({});
    exportAction->trigger();
    EXPECT_FALSE(QFile::exists(exported));
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());

    // A folder that does not exist.
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerFileDialog({temporary.path() + "/gone/harbour.png"});
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    exportAction->trigger();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().at(0).text.endsWith("cannot be exported. Unexpected write error."));
    EXPECT_EQ(document->GetDocumentState(), 2);
}

// The main tool bar's Export button exports the document in front, as the
// File menu's Export does: off while there is none (its OK would do
// nothing), also before the file commands exist, and on while one is open.
TEST_F(MainWindowTest, TheExportButtonIsOnOnlyWithADocument)
{
    QPushButton* button = VLMainToolBar::Instance()->GetExportSettingsButton();
    EXPECT_FALSE(button->isEnabled()) << "before the plug-ins";
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    EXPECT_FALSE(button->isEnabled()) << "no document";
    Add("first");
    Add("second");
    EXPECT_TRUE(button->isEnabled()) << "documents";
    VLMenuManager::GetAction(VLMenuManager::FileMenu, 123)->trigger();
    Settle();
    EXPECT_TRUE(button->isEnabled()) << "one left";
    VLMenuManager::GetAction(VLMenuManager::FileMenu, 123)->trigger();
    Settle();
    ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
    EXPECT_FALSE(button->isEnabled()) << "all closed";
}

// The quick export writes what its settings say: the chosen format, which a
// name typed with another format's suffix does not change, in the chosen
// dimensions; the document stays as it was.
TEST_F(MainWindowTest, TheQuickExportWritesTheTypedFormatWithTheExportDimensions)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    QImage photo(40, 20, QImage::Format_ARGB32);
    photo.fill(qRgba(30, 90, 200, 255));
    const QString photoPath = temporary.path() + "/pier.png";
    ASSERT_TRUE(photo.save(photoPath));
    main->OnDropFiles({photoPath});
    KTDocumentInterface* document = main->GetCurrentDocument();
    ASSERT_NE(document, nullptr);
    document->SetDocumentState(2);

    const QSize bound(10, 10);
    int preset = KTExportResolutions::GetList().indexOf(bound);
    const bool added = preset < 0;
    if (added)
        preset = KTExportResolutions::Add(bound);
    VLMainToolBar* bar = VLMainToolBar::Instance();
    // A name typed with a writable suffix is written in that format, as the
    // user typed it; one without gets the export format's. The export's
    // dimensions go to the writer with the suffix written: the formats whose
    // writer takes them (JPEG, PNG, BMP) come out at 10 x 5, the others as
    // they are.
    const QSize bounded(10, 5), whole(40, 20);
    struct Case
    {
        int format; // row of the format list: JPG, PNG, BMP
        const char* typed;
        const char* written;
        const char* kind; // as a picture reader names it; empty: none reads it
        QSize size;
    } const cases[] = {
        {1, "pier", "pier.png", "png", bounded},
        {1, "pier.tif", "pier.tif", "tiff", whole},
        {1, "pier.velx", "pier.velx", "", QSize()},
        {0, "pier.jpeg", "pier.jpeg", "jpeg", bounded},
        {0, "pier.png", "pier.png", "png", bounded},
        {0, "PIER.JFIF", "PIER.JFIF", "jpeg", bounded},
        {2, "pier.ppm", "pier.ppm", "ppm", whole},
        {2, "pier.xpm", "pier.xpm", "xpm", whole},
        {2, "pier.bmp", "pier.bmp", "bmp", bounded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QDir folder(temporary.path() + "/out");
        folder.removeRecursively();
        ASSERT_TRUE(folder.mkpath("."));
        VLExportSettingsDialog::ExportIndexes indexes;
        indexes.resolutionIndex = preset + 1;
        indexes.formatIndex = c.format;
        bar->GetExportSettingsDialog()->RestoreIndexes(indexes);
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerDialog(1);
        KTKernelTesting::AnswerFileDialog({folder.filePath(c.typed)});
        bar->GetExportSettingsButton()->click();
        Settle();
        EXPECT_EQ(folder.entryList(QDir::Files), QStringList{c.written});
        if (*c.kind) {
            QImageReader reader(folder.filePath(c.written));
            EXPECT_EQ(reader.format(), QByteArray(c.kind));
            EXPECT_EQ(reader.size(), c.size);
        }
        EXPECT_EQ(document->GetDocumentState(), 2);
        EXPECT_EQ(document->GetDocumentName(), "pier.png");
        EXPECT_EQ(document->GetDocumentSize(), QSize(40, 20));
    }
    if (added)
        KTExportResolutions::Remove(KTExportResolutions::GetList().indexOf(bound));
}

namespace {

QImage TestPhoto(int width, int height)
{
    QImage photo(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            photo.setPixel(x, y, qRgba(x * 5, y * 9, (x + y) % 256, 255));
    }
    return photo;
}

// The entry of the write filter that the Save As dialog offers for a group.
QString WriteFilterOf(const QString& groupName)
{
    for (const QString& entry : VLImageFileManager::GetFilterForWrite().split(";;")) {
        if (entry.startsWith(groupName + " ("))
            return entry;
    }
    return QString();
}

// The format the file's bytes are in, whatever its name says.
QByteArray FormatOf(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.format();
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the body in a folder and goes back to the previous one however the
// body ends.
struct InFolder
{
    explicit InFolder(const QString& folder) : previous(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~InFolder() { QDir::setCurrent(previous); }
    const QString previous;
};

} // namespace

// Whatever a file is called and whatever stands under its name, opening it
// gives the picture's own document or one message that says why not, never
// an empty document; a file that is open already, by whatever spelling of
// its path, shows its window instead of a second one.
TEST_F(MainWindowTest, AnyFileNameOpensItsPictureOrSaysWhyNot)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    const QDir folder(temporary.path());
    const QImage photo = TestPhoto(31, 19);
    const QString spaced = folder.filePath("with spaces.png");
    const QString accents = QString::fromUtf8("čeština ünï.png");
    const QString emoji = QString::fromUtf8("sunrise 🌄.png");
    for (const QString& name : {QString("with spaces.png"), accents, emoji, QString("-dash.png"),
                                QString("png named.jpg"), QString("noextension")})
        ASSERT_TRUE(photo.save(folder.filePath(name), "PNG")) << name.toStdString();
    const QByteArray head = Bytes(spaced).left(60);
    for (const auto& [name, bytes] : {std::pair<QString, QByteArray>{"empty.png", {}}, {"cut.png", head}}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ASSERT_TRUE(QFile::link(folder.filePath("gone.png"), folder.filePath("dangling.png")));
    ASSERT_TRUE(QFile::link(spaced, folder.filePath("link.png")));
    // Larger than documents may be, by the file's header: a PNG past the image
    // library's own limit and a JPEG within it.
    for (const auto& [name, bytes] : {std::pair<QString, QByteArray>{"huge.png", VLTest::OversizedPng(100000, 100000)},
                                      {"huge.jpg", VLTest::OversizedJpeg(65000, 65000)}}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_FALSE(bytes.isEmpty());
        file.write(bytes);
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("pipe.png")).constData(), 0600), 0);
    ASSERT_TRUE(folder.mkdir("folder.png"));

    struct Case
    {
        const char* what;
        QString path;
        QString opened;  // the new document's name; empty: none
        QString message; // what the one message says; empty: none
    };
    const Case cases[] = {
        {"spaces", spaced, "with spaces.png", {}},
        {"accents", folder.filePath(accents), accents, {}},
        {"an emoji", folder.filePath(emoji), emoji, {}},
        {"a leading dash", folder.filePath("-dash.png"), "-dash.png", {}},
        {"a PNG named .jpg", folder.filePath("png named.jpg"), "png named.jpg", {}},
        {"no extension", folder.filePath("noextension"), {}, "cannot be opened. Unsupported file format."},
        {"missing", folder.filePath("missing.png"), {}, "File does not exist."},
        {"missing, named like markup", folder.filePath("Tom & Jerry <1>.png"), {}, "File does not exist."},
        {"a dangling link", folder.filePath("dangling.png"), {}, "File does not exist."},
        {"zero bytes", folder.filePath("empty.png"), {}, "cannot be opened."},
        {"cut short", folder.filePath("cut.png"), {}, "cannot be opened."},
        // The only message without the file's name.
        {"a PNG too large", folder.filePath("huge.png"), {}, "Cannot open the image. Maximum dimentions exceeded."},
        {"a JPEG too large", folder.filePath("huge.jpg"), {}, "Cannot open the image. Maximum dimentions exceeded."},
        // Never read: a pipe would hold the reader until something wrote.
        {"a pipe", folder.filePath("pipe.png"), {}, "cannot be opened. Unsupported file format."},
        {"a folder", folder.filePath("folder.png"), {}, "cannot be opened. Unsupported file format."},
        {"a device", "/dev/null", {}, "cannot be opened. Unsupported file format."},
        {"open already, through a link", folder.filePath("link.png"), {}, {}},
        {"open already, by a relative path", "with spaces.png", {}, {}},
        {"open already, by an untidy path", folder.path() + "/./with spaces.png", {}, {}},
    };
    const InFolder inFolder(folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        const int before = main->GetDocumentArea()->DocumentsCount();
        top->OpenFiles({c.path});
        Settle();
        KTDocumentInterface* current = main->GetCurrentDocument();
        if (!c.opened.isEmpty()) {
            ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), before + 1);
            EXPECT_EQ(current->GetDocumentName(), c.opened);
            EXPECT_EQ(current->GetDocumentSize(), photo.size());
        } else {
            EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), before);
        }
        if (c.message.isEmpty()) {
            EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
        } else {
            ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
            // The box shows plain text: the path as it is, long ones with
            // soft hyphens where a line may break.
            const QString text = KTKernelTesting::MessageBoxCalls()[0].text;
            EXPECT_TRUE(text.contains(c.message)) << text.toStdString();
            if (!c.message.startsWith("Cannot open the image.")) {
                EXPECT_TRUE(QString(text).remove(QChar::SoftHyphen).contains(c.path)) << text.toStdString();
            }
        }
        if (c.opened.isEmpty() && c.message.isEmpty()) {
            ASSERT_NE(current, nullptr);
            EXPECT_EQ(current->GetDocumentName(), "with spaces.png");
        }
    }
}

// A warning raised while no document window is open belongs to the
// program's window, not to a hidden stand-in: the window system has it as
// that window's dialog and it opens centred over it. It runs for real here,
// and is closed by its button.
TEST_F(MainWindowTest, AWarningBeforeAnyDocumentOpensOverTheProgramWindow)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    top->setGeometry(80, 60, 1000, 700);
    top->show();
    QApplication::setActiveWindow(top);
    ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
    KTKernelTesting::SetEnabled(false);
    QString text;
    QWindow* transient = nullptr;
    QRect geometry;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<KTMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        watch.stop();
        text = box->GetText();
        transient = box->windowHandle()->transientParent();
        geometry = box->frameGeometry();
        box->Button(KTMessageBox::Close)->click();
    });
    watch.start();
    top->OpenFiles({QDir(temporary.path()).filePath("missing.png")});
    watch.stop();
    KTKernelTesting::SetEnabled(true);
    EXPECT_TRUE(text.contains("File does not exist.")) << text.toStdString();
    ASSERT_NE(transient, nullptr);
    EXPECT_EQ(transient, top->windowHandle());
    EXPECT_LE((geometry.center() - top->frameGeometry().center()).manhattanLength(), 1);
}

// Save As writes the format of a typed extension that a writer knows,
// whatever its case; a name without one, or with one that no writer knows,
// gets the chosen filter's. The document then takes the written file's name
// and path, counts as saved and heads the recent files.
TEST_F(MainWindowTest, SaveAsWritesTheTypedFormatOrTheChosenFilters)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    QAction* saveAs = VLMenuManager::GetAction(VLMenuManager::FileMenu, 7);
    ASSERT_NE(saveAs, nullptr);
    const bool pngAsks = VLApplication::IsPNGCompressionVisible();
    const bool jpgAsks = VLApplication::IsJPGCompressionVisible();
    VLApplication::SetPNGCompressionVisible(false);
    VLApplication::SetJPGCompressionVisible(false);
    const QString png = WriteFilterOf("PNG files");
    const QString jpeg = WriteFilterOf("JPEG files");
    ASSERT_FALSE(png.isEmpty() || jpeg.isEmpty());
    KTDocumentInterface* document = Add("photo");
    const QDir folder(photos.path());
    struct Case
    {
        const char* what;
        QString typed;
        QString filter;
        QString written;
        QByteArray format;
    };
    const Case cases[] = {
        {"no extension", "photo", png, "photo.png", "png"},
        {"an extension in capitals", "photo.PNG", png, "photo.PNG", "png"},
        {"another format than the filter's", "photo.jpg", png, "photo.jpg", "jpeg"},
        {"an extension no writer knows", "cover.jp", jpeg, "cover.jp.jpg", "jpeg"},
        {"a word of the filter after a dot", "notes.files", png, "notes.files.png", "png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KTKernelTesting::Reset();
        document->SetDocumentState(2);
        KTKernelTesting::AnswerFileDialog({folder.filePath(c.typed)}, c.filter);
        saveAs->trigger();
        const QString written = folder.filePath(c.written);
        EXPECT_EQ(FormatOf(written), c.format);
        EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
        EXPECT_EQ(document->GetDocumentName(), c.written);
        EXPECT_EQ(document->GetDocumentState(), 0);
        QString path;
        QByteArray options;
        ASSERT_TRUE(main->GetDocumentFilePath(document, path, options));
        EXPECT_EQ(path, written);
        EXPECT_EQ(VLRecentManager::GetInstance()->GetRecents().value(0), written);
        EXPECT_EQ(main->windowTitle().section(" @ ", 0, 0), c.written);
    }
    VLApplication::SetPNGCompressionVisible(pngAsks);
    VLApplication::SetJPGCompressionVisible(jpgAsks);
}

// Save As never gives the file of another open window to a second one, and
// Export never writes a copy over a window's file: the user hears why and
// chooses again, and that file keeps its picture. Save As over the
// document's own file writes as asked.
TEST_F(MainWindowTest, TheFileOfAnOpenWindowIsNotSavedOrExportedOver)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    QAction* saveAs = VLMenuManager::GetAction(VLMenuManager::FileMenu, 7);
    ASSERT_NE(saveAs, nullptr);
    const QDir folder(temporary.path());
    const QString first = folder.filePath("first.bmp");
    const QString second = folder.filePath("second.bmp");
    ASSERT_TRUE(TestPhoto(20, 10).save(first));
    ASSERT_TRUE(TestPhoto(12, 8).save(second));
    ASSERT_TRUE(QFile::link(first, folder.filePath("first link.bmp")));
    top->OpenFiles({first, second});
    ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 2);
    KTDocumentInterface* document = main->GetCurrentDocument();
    ASSERT_EQ(document->GetDocumentName(), "second.bmp");
    document->SetDocumentState(2);
    const QByteArray kept = Bytes(first);

    for (const QString& other : {first, folder.filePath("first link.bmp")}) {
        SCOPED_TRACE(other.toStdString());
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerFileDialog({other});
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes); // the dialog's "replace?"
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        KTKernelTesting::AnswerFileDialog({});
        saveAs->trigger();
        EXPECT_EQ(Bytes(first), kept);
        EXPECT_EQ(KTKernelTesting::FileDialogCalls().size(), 2);
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
        EXPECT_TRUE(KTKernelTesting::MessageBoxCalls()[1].text.endsWith("It is open in another window."))
            << KTKernelTesting::MessageBoxCalls()[1].text.toStdString();
        EXPECT_EQ(document->GetDocumentName(), "second.bmp");
        EXPECT_EQ(document->GetDocumentState(), 2);
    }

    KTKernelTesting::Reset();
    KTKernelTesting::AnswerFileDialog({second});
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    saveAs->trigger();
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_EQ(FormatOf(second), "bmp");

    // The quick export in PNG, suggesting the document's own file.
    const QString third = folder.filePath("third.png");
    ASSERT_TRUE(TestPhoto(16, 9).save(third));
    top->OpenFiles({third});
    const QByteArray thirdBytes = Bytes(third);
    VLMainToolBar* bar = VLMainToolBar::Instance();
    VLExportSettingsDialog::ExportIndexes png;
    png.formatIndex = 1;
    bar->GetExportSettingsDialog()->RestoreIndexes(png);
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerDialog(1);
    KTKernelTesting::AnswerFileDialog({third});
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    KTKernelTesting::AnswerFileDialog({});
    bar->GetExportSettingsButton()->click();
    Settle();
    EXPECT_EQ(Bytes(third), thirdBytes);
    EXPECT_EQ(KTKernelTesting::FileDialogCalls().size(), 2);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls()[1].text.endsWith("cannot be exported. It is open in a window."))
        << KTKernelTesting::MessageBoxCalls()[1].text.toStdString();
}

// Save of a document read from a format that nothing here writes (PSD,
// camera RAW) asks where to save it, offering the remembered format and the
// file's own name; the file it came from is never touched.
TEST_F(MainWindowTest, SaveOfAFileNoWriterTakesAsksWhereToSave)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    QAction* save = VLMenuManager::GetAction(VLMenuManager::FileMenu, 6);
    ASSERT_NE(save, nullptr);
    VLApplication::SetUserValue("SaveAs/suffix", "png");
    for (const QString& name : {QString("scan.psd"), QString("shot.cr2")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = temporary.path() + "/" + name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("as it came");
        file.close();
        KTDocumentInterface* document = Add(name, path);
        document->SetDocumentState(2);
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerFileDialog({});
        save->trigger();
        ASSERT_EQ(KTKernelTesting::FileDialogCalls().size(), 1);
        const KTKernelTesting::FileDialogCall call = KTKernelTesting::FileDialogCalls().at(0);
        EXPECT_EQ(call.kind, KTKernelTesting::SaveFileName);
        EXPECT_EQ(call.proposedName, QFileInfo(name).completeBaseName());
        EXPECT_TRUE(call.selectedFilter.startsWith("PNG files")) << call.selectedFilter.toStdString();
        EXPECT_EQ(Bytes(path), "as it came");
        EXPECT_EQ(document->GetDocumentState(), 2);
    }
}

// Open recent lists as many recent files as the user asked for, newest
// first, each by its path as it is (an "&" is no shortcut mark); a file that
// has gone is reported and leaves the list, and a file opened again moves to
// the front.
TEST_F(MainWindowTest, OpenRecentListsTheUsersNumberOfFilesNewestFirst)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    VLRecentManager* recent = VLRecentManager::GetInstance();
    for (const QString& path : recent->GetFavorites() + recent->GetRecents())
        recent->RemoveFromRecent(path);
    const int limit = recent->GetRecentsNumber();
    recent->SetRecentsNumber(3);
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        files.append(photos.path() + QString("/recent & %1.bmp").arg(i));
        ASSERT_TRUE(TestPhoto(8, 6).save(files.last()));
    }
    top->OpenFiles(files);
    ASSERT_TRUE(main->CloseAllDocuments());
    Settle();
    QMenu* menu = RecentMenu();
    ASSERT_NE(menu, nullptr);
    // The file names as the menu shows them: a single "&" marks the next
    // character as the entry's key and is not shown, "&&" shows one. Only
    // the names are compared: the folder lies in the build tree, and a deep
    // one is shortened in the middle to fit the screen (the test below).
    const auto shown = [menu] {
        emit menu->aboutToShow();
        QStringList paths;
        for (const QString& text : Texts(menu)) {
            QString path;
            for (int i = 0; i < text.size(); ++i) {
                if (text.at(i) == '&' && ++i == text.size())
                    break;
                path.append(text.at(i));
            }
            paths.append(path.mid(path.lastIndexOf('/') + 1));
        }
        return paths;
    };
    const auto names = [&files](std::initializer_list<int> indexes) {
        QStringList result;
        for (int i : indexes)
            result.append(QFileInfo(files[i]).fileName());
        return result;
    };
    EXPECT_EQ(shown(), names({4, 3, 2}));

    QFile::remove(files[4]);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    menu->actions().at(0)->trigger();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls()[0].text.endsWith("does not exist."));
    EXPECT_FALSE(recent->IsRecent(files[4]));
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);

    EXPECT_EQ(shown(), names({3, 2, 1}));
    menu->actions().at(2)->trigger();
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);
    EXPECT_EQ(shown(), names({1, 3, 2}));
    recent->SetRecentsNumber(limit);
}

// A path too long for the screen keeps its start and its file name in view
// (two long paths of one folder must not look alike), and its entry still
// opens the file by its full path.
TEST_F(MainWindowTest, OpenRecentShowsTheNameOfAPathTooLongForTheScreen)
{
    VLRecentManager* recent = VLRecentManager::GetInstance();
    for (const QString& path : recent->GetFavorites() + recent->GetRecents())
        recent->RemoveFromRecent(path);
    const QString folder = "/home/" + QString(80, QChar(0x00E9)) + "/" + QString(400, 'x');
    const QStringList paths{folder + "/first & photo.png", folder + "/second photo.png"};
    for (const QString& path : paths)
        recent->PushRecent(path);
    QMenu* menu = RecentMenu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_LE(menu->sizeHint().width(), menu->screen()->availableGeometry().width());
    const char* names[] = {"second photo.png", "first && photo.png"};
    for (int i = 0; i < 2; ++i) {
        const QString text = actions.at(i)->text();
        EXPECT_TRUE(text.startsWith("/home/")) << text.toStdString();
        EXPECT_TRUE(text.endsWith(names[i])) << text.toStdString();
    }

    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    actions.at(1)->trigger();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, "File \"" + paths[0] + "\" does not exist.");
    EXPECT_FALSE(recent->IsRecent(paths[0]));
    EXPECT_TRUE(recent->IsRecent(paths[1]));
    recent->RemoveFromRecent(paths[1]);
}

// The Help and Edit commands run the shell's dialogs and act on how each
// ended: the licence or the notices after About, the preferences, the
// manual or a link after Information. The user manual is the one the build
// made, English whatever the language, and each opening is a usage event.
TEST_F(MainWindowTest, HelpCommandsRunTheShellDialogsAndActOnTheirEndings)
{
    const QString manual = QUrl::fromLocalFile(VLApplication::GetResourcePath() + "/help/en.lproj/help.pdf").toString();
    struct Case
    {
        const char* what;
        VLMenuManager::MenuRole role;
        int order;
        int answer;
        QString link;
        QStringList dialogs;
        QStringList opened;
    };
    const Case cases[] = {
        {"about, closed", VLMenuManager::HelpMenu, 7, 0, {}, {"AboutDlg"}, {}},
        {"about, licence", VLMenuManager::HelpMenu, 7, 11, {}, {"AboutDlg", "KTLicenseDlg"}, {}},
        {"about, notices", VLMenuManager::HelpMenu, 7, 12, {}, {"AboutDlg", "KTLegalNoticesDlg"}, {}},
        {"information, preferences", VLMenuManager::HelpMenu, 1, -1, "preferences", {"KTInfoDlg", "SettingsDialog"}, {}},
        {"information, a link", VLMenuManager::HelpMenu, 1, -1, "https://example.org/page", {"KTInfoDlg"},
         {"https://example.org/page"}},
        {"information, the manual", VLMenuManager::HelpMenu, 1, -1, "manual", {"KTInfoDlg"}, {manual}},
        {"user manual", VLMenuManager::HelpMenu, 0, 0, {}, {}, {manual}},
        {"system report", VLMenuManager::HelpMenu, 2, 0, {}, {"KTSystemReportDlg"}, {}},
        {"preferences", VLMenuManager::EditMenu, 100, 0, {}, {"SettingsDialog"}, {}},
    };
    QStringList opened;
    VLUrlOpener::SetHandler([&opened](const QUrl& url) {
        opened.append(url.toString());
        return true;
    });
    auto events = std::make_shared<VLDialogTest::RecordingService>(QStringLiteral("help_"));
    VLStatisticsService::Install(events);
    for (const Case& c : cases) {
        KTKernelTesting::Reset();
        opened.clear();
        QStringList dialogs;
        const auto record = [&dialogs](KTDialog* dialog) {
            dialogs.append(QString::fromLatin1(dialog->metaObject()->className()));
            return 0;
        };
        KTKernelTesting::AnswerDialog([&, record](KTDialog* dialog) {
            record(dialog);
            if (!c.link.isEmpty()) {
                // The dialog ends itself from its link; the run answers it.
                auto* info = qobject_cast<KTInfoDlg*>(dialog);
                info->OnLink(QUrl(c.link));
                return info->Result();
            }
            return c.answer;
        });
        KTKernelTesting::AnswerDialog(record);
        QAction* action = VLMenuManager::GetAction(c.role, c.order);
        ASSERT_NE(action, nullptr) << c.what;
        action->trigger();
        EXPECT_EQ(dialogs, c.dialogs) << c.what;
        EXPECT_EQ(opened, c.opened) << c.what;
        EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty()) << c.what;
    }
    VLUrlOpener::SetHandler({});
    ASSERT_TRUE(events->WaitFor(2));
    EXPECT_EQ(events->Events(), QStringList({"help_manual", "help_manual"}));
    VLStatisticsService::Install(nullptr);
}

// The support address of the information page on a desktop without a mail
// program: the user is told where to write instead of nothing happening.
TEST_F(MainWindowTest, TheInformationMailLinkWithoutAMailProgramNamesTheAddress)
{
    const QString link = "mailto:" + KTShellDialogs::SupportAddress();
    ASSERT_GT(link.size(), 7);
    for (const bool mailProgram : {true, false}) {
        KTKernelTesting::Reset();
        QStringList opened;
        VLUrlOpener::SetHandler([&](const QUrl& url) {
            opened.append(url.toString());
            return mailProgram;
        });
        KTKernelTesting::AnswerDialog([&link](KTDialog* dialog) {
            auto* info = qobject_cast<KTInfoDlg*>(dialog);
            EXPECT_NE(info, nullptr);
            if (info)
                info->OnLink(QUrl(link));
            return info ? info->Result() : 0;
        });
        VLMenuManager::GetAction(VLMenuManager::HelpMenu, 1)->trigger();
        EXPECT_EQ(opened, QStringList({link}));
        const auto boxes = KTKernelTesting::MessageBoxCalls();
        if (mailProgram) {
            EXPECT_TRUE(boxes.isEmpty());
        } else {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].text.contains(KTShellDialogs::SupportAddress())) << qPrintable(boxes[0].text);
        }
    }
    VLUrlOpener::SetHandler({});
}

// "Show on start" in the information dialog shows it when the window comes up;
// unticked there, it stays away at the next start.
TEST_F(MainWindowTest, TheInformationDialogWelcomesAUserWhoAskedForIt)
{
    for (const bool shown : {false, true}) {
        VLApplication::SetUserValue("InfoDlg/ShowOnStartup", shown);
        KTKernelTesting::Reset();
        QStringList dialogs;
        KTKernelTesting::AnswerDialog([&dialogs](KTDialog* dialog) {
            dialogs.append(QString::fromLatin1(dialog->metaObject()->className()));
            dialog->findChild<QCheckBox*>()->setChecked(false);
            return 0;
        });
        main->CreateWelcomeScreen();
        EXPECT_EQ(dialogs, shown ? QStringList{"KTInfoDlg"} : QStringList{}) << shown;
    }
    EXPECT_FALSE(VLApplication::GetUserValue("InfoDlg/ShowOnStartup").toBool());
    VLApplication::SetUserValue("InfoDlg/ShowOnStartup", QVariant());
}

// Feedback needs a service: without an https one there is no entry and no
// button; with one, the command shows one feedback window, however often.
TEST_F(MainWindowTest, FeedbackIsOfferedOnlyWithAnHttpsService)
{
    for (const char* url : {"", "http://feedback.example.org/"}) {
        VLApplication::SetAppicationValue("Services/FeedbackUrl", QString::fromLatin1(url));
        Close();
        Open();
        EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::HelpMenu, 5), nullptr) << url;
    }
    VLApplication::SetAppicationValue("Services/FeedbackUrl", QStringLiteral("https://feedback.example.org/"));
    Close();
    Open();
    QAction* feedback = VLMenuManager::GetAction(VLMenuManager::HelpMenu, 5);
    ASSERT_NE(feedback, nullptr);
    feedback->trigger();
    feedback->trigger();
    EXPECT_EQ(main->findChildren<VLFeedbackWindow*>().size(), 1);
    VLApplication::SetAppicationValue("Services/FeedbackUrl", QVariant());
}

// An image file loaded into the current layer, then into its mask, each
// one undo step that undo takes back.
TEST_F(MainWindowTest, AnImageFileLoadsIntoTheLayerAndItsMaskAsOneStepEach)
{
    VLApplication::LoadPlugins(FilePlugins());
    KTDocumentInterface* document = Add("target", "/photos/target.velx");
    KestUndoStack* stack = StackOf(document);
    QImage picture(12, 9, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 40, 40, 255));
    const QString file = temporary.path() + "/picture.png";
    ASSERT_TRUE(picture.save(file));

    const QRect before = document->GetLayerRect(1);
    KTKernelTesting::AnswerFileDialog({file});
    main->OnLoadImageToLayer();
    ASSERT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->GetItemMeta(1, 0).toString(), "Load image to layer");
    EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 12, 9));
    KTRGBA32i pixel;
    ASSERT_TRUE(document->GetLayerPixel(1, QPoint(3, 3), pixel));
    EXPECT_EQ(quint32(pixel), 0xFFC82828u);

    KTKernelTesting::AnswerFileDialog({file});
    main->OnLoadImageToMask();
    ASSERT_EQ(stack->count(), 3);
    EXPECT_EQ(stack->GetItemMeta(2, 0).toString(), "Load image to mask");
    EXPECT_TRUE(document->HasLayerMask(1));
    stack->undo();
    EXPECT_FALSE(document->HasLayerMask(1));
    stack->undo();
    EXPECT_EQ(document->GetLayerRect(1), before);

    // Cancelling the file dialog changes nothing.
    main->OnLoadImageToLayer();
    EXPECT_EQ(stack->count(), 3);
    EXPECT_EQ(stack->index(), 0);
}

// A picture goes only into a layer that can take it: a group has no pixels of
// its own, a text layer's are made from its text, and locked pixels stay as
// they are. Such a layer is not asked a file for and its history and saved
// state stay as they were; a lock on the transparent pixels only does not
// keep a picture out.
TEST_F(MainWindowTest, ALoadedImageGoesOnlyIntoALayerThatCanTakeIt)
{
    VLApplication::LoadPlugins(FilePlugins());
    QImage picture(12, 9, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 40, 40, 255));
    const QString file = temporary.path() + "/picture.png";
    ASSERT_TRUE(picture.save(file));
    struct Case
    {
        const char* what;
        std::function<void(KTDocumentInterface*)> prepare;
        bool mask;
        bool loads;
    };
    const Case cases[] = {
        {"a text layer", [](KTDocumentInterface* d) { d->InsertTextLayer("Text", 1); }, false, false},
        {"a group",
         [](KTDocumentInterface* d) { EXPECT_TRUE(d->CreateGroupFromLayers("Group", 0, QColor(), 1.0, {1}, 1)); },
         false, false},
        {"locked pixels", [](KTDocumentInterface* d) { d->SetLayerLocks(1, KTDocumentInterface::FlagLockImagePixels); },
         false, false},
        {"locked entirely", [](KTDocumentInterface* d) { d->SetLayerLocks(1, KTDocumentInterface::FlagLockAll); },
         false, false},
        {"the mask of a layer locked entirely",
         [](KTDocumentInterface* d) { d->SetLayerLocks(1, KTDocumentInterface::FlagLockAll); }, true, false},
        {"locked transparent pixels",
         [](KTDocumentInterface* d) { d->SetLayerLocks(1, KTDocumentInterface::FlagLockTransparentPixels); }, false,
         true},
        {"the mask of a layer with locked pixels",
         [](KTDocumentInterface* d) { d->SetLayerLocks(1, KTDocumentInterface::FlagLockImagePixels); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KTDocumentInterface* document = Add("target", "/photos/target.velx");
        c.prepare(document);
        KTDocumentModel* model = WindowOf(document)->GetView()->GetModel();
        for (int row = 0; row + 1 < int(document->GetLayerCount()); ++row)
            model->SetLayerSelected(row, row == 0);
        document->SetDocumentState(0);
        const QRect before = document->GetLayerRect(1);
        KestUndoStack* stack = StackOf(document);
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerFileDialog({file});
        if (c.mask)
            main->OnLoadImageToMask();
        else
            main->OnLoadImageToLayer();
        EXPECT_EQ(KTKernelTesting::FileDialogCalls().size(), c.loads ? 1 : 0);
        EXPECT_EQ(stack->count(), c.loads ? 2 : 1);
        EXPECT_EQ(document->GetDocumentState(), c.loads ? 1 : 0);
        if (c.mask)
            EXPECT_EQ(document->HasLayerMask(1), c.loads);
        else
            EXPECT_EQ(document->GetLayerRect(1), c.loads ? QRect(0, 0, 12, 9) : before);
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
        EXPECT_TRUE(main->CloseAllDocuments());
        Settle();
    }
}

// A save writes on a worker behind its progress window, and a picture to
// load is read so behind the load dialog; their event loops handle what comes
// meanwhile, such as the end of the session, which closes every document.
// A close asked while a document is being written waits in the program's
// line until its file is complete and is carried out then; a document
// closed while a picture is read for it is gone, and the picture goes
// nowhere.
TEST_F(MainWindowTest, ADocumentClosedWhileItsFileWorkRunsIsNeverUsedAfterwards)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    QImage picture(12, 9, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 40, 40, 255));
    const QString pictureFile = temporary.path() + "/picture.png";
    ASSERT_TRUE(picture.save(pictureFile));
    const QString target = temporary.path() + "/busy.velx";
    struct Case
    {
        const char* what;
        std::function<void()> run;
        bool refused;
        // The work holds the history: the close waits for its step and is
        // carried out then.
        bool waits;
        // The close waits for the file to be written whole.
        bool writes = false;
    };
    const Case cases[] = {
        {"Save", [] { VLMenuManager::GetAction(VLMenuManager::FileMenu, 6)->trigger(); }, false, false, true},
        {"Save As",
         [&target] {
             KTKernelTesting::AnswerFileDialog({target});
             VLMenuManager::GetAction(VLMenuManager::FileMenu, 7)->trigger();
         },
         false, false, true},
        {"Load image to layer",
         [this, &pictureFile] {
             KTKernelTesting::AnswerFileDialog({pictureFile});
             main->OnLoadImageToLayer();
         },
         false, true},
        {"Load image to mask",
         [this, &pictureFile] {
             KTKernelTesting::AnswerFileDialog({pictureFile});
             main->OnLoadImageToMask();
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(target);
        KTDocumentInterface* document = Add("busy.velx", target);
        document->SetDocumentState(2);
        const QPointer<KestUndoStack> history = StackOf(document);
        // The first event the operation's own loop handles.
        bool asked = false;
        bool closed = false;
        QTimer::singleShot(0, main, [&] {
            asked = true;
            KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
            closed = main->CloseAllDocuments();
        });
        c.run();
        Settle();
        EXPECT_TRUE(asked);
        EXPECT_EQ(closed, !c.refused && !c.waits && !c.writes);
        if (c.writes) {
            // Closed on the line's turn once its file was whole and saved:
            // no question.
            QCoreApplication::sendPostedEvents();
            Settle();
            EXPECT_GT(QFileInfo(target).size(), 0);
            EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
            EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
        }
        if (c.waits) {
            EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 1) << "open until the load's step is in";
            ASSERT_TRUE(!history || VLTest::WaitUntilHistoryIdle(history));
            QCoreApplication::processEvents();
            Settle();
        }
        if (c.refused) {
            ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);
            EXPECT_GT(QFileInfo(target).size(), 0);
            EXPECT_EQ(document->GetDocumentState(), 0);
            EXPECT_FALSE(document->GetLockState());
            EXPECT_TRUE(main->CloseAllDocuments());
            Settle();
        }
        EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
        KTKernelTesting::Reset();
    }
}

// The picture is read behind the load dialog, whose loop carries out what is
// queued: an undo that waited while other work held the history, let go
// just before the load began, waits for the load's step and then takes it
// back. The layer the load was given stays its target and the row before
// the load stays.
TEST_F(MainWindowTest, AnUndoThatComesDuringTheReadWaitsForTheLoadsStep)
{
    VLApplication::LoadPlugins(FilePlugins());
    QImage dropped(12, 9, QImage::Format_ARGB32);
    dropped.fill(qRgba(200, 40, 40, 255));
    const QString droppedFile = temporary.path() + "/dropped.png";
    ASSERT_TRUE(dropped.save(droppedFile));
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(qRgba(30, 60, 220, 255));
    const QString pictureFile = temporary.path() + "/picture.png";
    ASSERT_TRUE(picture.save(pictureFile));
    for (const bool mask : {false, true}) {
        SCOPED_TRACE(mask ? "Load image to mask" : "Load image to layer");
        KTDocumentInterface* document = Add("target", "/photos/target.velx");
        KestUndoStack* stack = StackOf(document);
        main->OnDropLayerFiles({droppedFile});
        ASSERT_EQ(document->GetLayerCount(), 3u);
        ASSERT_EQ(document->GetLayerRect(1), QRect(0, 0, 12, 9));
        const QRect below = document->GetLayerRect(2);
        KTDocumentModel* model = WindowOf(document)->GetView()->GetModel();
        for (int row = 0; row + 1 < int(document->GetLayerCount()); ++row)
            model->SetLayerSelected(row, row == 0);
        {
            const KestHistoryHold earlier(stack);
            stack->undo();
        }
        ASSERT_TRUE(stack->IsBusy());
        KTKernelTesting::AnswerFileDialog({pictureFile});
        if (mask)
            main->OnLoadImageToMask();
        else
            main->OnLoadImageToLayer();
        ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(stack));

        EXPECT_EQ(stack->count(), 3);
        EXPECT_EQ(stack->GetItemMeta(1, 0).toString(), "Add layers");
        EXPECT_EQ(stack->GetItemMeta(2, 0).toString(), mask ? "Load image to mask" : "Load image to layer");
        EXPECT_EQ(stack->index(), 1);
        ASSERT_EQ(document->GetLayerCount(), 3u);
        EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 12, 9));
        EXPECT_FALSE(document->HasLayerMask(1));
        stack->redo();
        KTRGBA32i pixel;
        if (mask) {
            EXPECT_TRUE(document->HasLayerMask(1));
        } else {
            EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 8, 6));
            ASSERT_TRUE(document->GetLayerPixel(1, QPoint(3, 3), pixel));
            EXPECT_EQ(quint32(pixel), 0xFF1E3CDCu);
        }
        EXPECT_EQ(document->GetLayerRect(2), below) << "the layer below is not the target";
        EXPECT_FALSE(document->HasLayerMask(2));
        stack->setIndex(0);
        EXPECT_EQ(document->GetLayerCount(), 2u);
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
        EXPECT_TRUE(main->CloseAllDocuments());
        Settle();
    }
}

// The questions before a write (flatten the layers? replace the file?) run
// event loops too, in which the document may be asked to close: the close
// waits in the program's line until the command ends, the command writes as
// answered, and the close is carried out after it.
TEST_F(MainWindowTest, ADocumentAskedAboutBeforeItsWriteClosesOnlyOnceItIsWritten)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    VLMainToolBar* bar = VLMainToolBar::Instance();
    VLExportSettingsDialog::ExportIndexes png;
    png.formatIndex = 1;
    bar->GetExportSettingsDialog()->RestoreIndexes(png);
    const auto command = [](int order) {
        return [order] { VLMenuManager::GetAction(VLMenuManager::FileMenu, order)->trigger(); };
    };
    struct Case
    {
        const char* what;
        const char* documentFile;
        const char* written;
        bool replaces; // "over" is chosen, and the file it completes to is there
        std::function<void()> run;
        int answer;
    };
    const Case cases[] = {
        {"Save, flattened", "flat.png", "flat.png", false, command(6), 1},
        {"Save As, replacing", "busy.velx", "over.velx", true, command(7), KTMessageBox::Yes},
        {"Export, replacing", "busy.velx", "over.png", true,
         [bar] {
             KTKernelTesting::AnswerDialog(1); // the export settings, accepted
             bar->GetExportSettingsButton()->click();
         },
         KTMessageBox::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KTDocumentInterface* document = Add(c.documentFile, temporary.path() + '/' + c.documentFile);
        document->InsertLayer("Second", 2);
        document->SetDocumentState(2);
        const QString written = temporary.path() + '/' + c.written;
        QFile::remove(written);
        if (c.replaces) {
            QFile file(written);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
            file.close();
            KTKernelTesting::AnswerFileDialog({temporary.path() + "/over"});
        }
        bool asked = false;
        bool closed = true;
        const auto question = [&] {
            asked = true;
            KTKernelTesting::AnswerMessageBox(KTMessageBox::No); // "not saved", if asked
            closed = main->CloseAllDocuments();
            return c.answer;
        };
        // The flattening is asked by the incomplete-document prompt, the
        // replacing by a message box.
        if (c.replaces)
            KTKernelTesting::AnswerMessageBox([&](const KTKernelTesting::MessageBoxCall&) { return question(); });
        else
            KTKernelTesting::AnswerDialog([&](KTDialog*) { return question(); });
        c.run();
        Settle();
        EXPECT_TRUE(asked);
        EXPECT_FALSE(closed);
        ASSERT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);
        EXPECT_FALSE(document->GetLockState());
        EXPECT_GT(QFileInfo(written).size(), 3);
        // On the line's turn: a flattened copy leaves the document changed,
        // so its question is answered "not saved".
        QCoreApplication::sendPostedEvents();
        Settle();
        EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
        KTKernelTesting::Reset();
    }
}

// Asked from the Help menu, the check always answers the user: no service, the
// latest version, or a service that could not be reached. A port nothing listens
// on refuses at once, so the failed post comes back without a network.
TEST_F(MainWindowTest, CheckForUpdateFromTheMenuAlwaysAnswers)
{
    QAction* check = VLMenuManager::GetAction(VLMenuManager::HelpMenu, 4);
    ASSERT_NE(check, nullptr);
    check->trigger();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text,
              "No update service is set up for this installation of Velmora.");

    KTKernelTesting::Reset();
    VLApplication::SetAppicationValue("Services/UpdateUrl", "https://127.0.0.1:1/update");
    check->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(KTKernelTesting::MessageBoxCalls().size(), 1, VLTest::Scaled(30000));
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text,
              "The update service could not be reached. Please try again later.");

    // The service's word that nothing is newer, before the post in flight fails:
    // one answer per question.
    KTKernelTesting::Reset();
    check->trigger();
    auto* service = main->findChild<VLUpdateCheck*>();
    ASSERT_NE(service, nullptr);
    emit service->NoNewVersion(true);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, "Velmora 3.8.1 is the latest version.");

    // The start-up check says nothing when nothing is newer.
    KTKernelTesting::Reset();
    emit service->NoNewVersion(false);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    VLApplication::SetAppicationValue("Services/UpdateUrl", QVariant());
}

// With a download location for the RAW library, the check first asks about
// it: a full build fetches the offered version behind the progress dialog
// (cancelled here), a basic build is asked at once. Without one the step is
// skipped (above).
TEST_F(MainWindowTest, CheckForUpdateRunsTheRawLibraryStepWithALocationSet)
{
    VLExtendedUpdateTesting::ResetFlags();
    VLCrudolibInfo::setCrudolibFullUrl(QStringLiteral("http://127.0.0.1:1/raw"));
    KTKernelTesting::AnswerDialog(0);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    QAction* check = VLMenuManager::GetAction(VLMenuManager::HelpMenu, 4);
    ASSERT_NE(check, nullptr);
    check->trigger();
    const auto calls = KTKernelTesting::MessageBoxCalls();
    ASSERT_FALSE(calls.isEmpty());
    if (VLCrudolibInfo::isFullVersion()) {
        EXPECT_EQ(KTKernelTesting::DialogRuns(), 1);
    } else {
        EXPECT_EQ(calls[0].title, QStringLiteral("Check for update"));
        EXPECT_FALSE(calls[0].buttons.contains(KTMessageBox::DontAskAgain));
    }
    EXPECT_EQ(calls.last().text, "No update service is set up for this installation of Velmora.");
    VLCrudolibInfo::setCrudolibFullUrl(QString());
    KTKernelTesting::Reset();
}

// A newer version shows its page without "Remind me later" (nothing would
// remind), and the usage event of an update is sent only when the download
// link was opened: a page closed unopened is no update.
TEST_F(MainWindowTest, TheNewVersionPageCountsOnlyAnOpenedDownload)
{
    VLApplication::SetAppicationValue("Services/UpdateUrl", "https://127.0.0.1:1/update");
    QAction* check = VLMenuManager::GetAction(VLMenuManager::HelpMenu, 4);
    ASSERT_NE(check, nullptr);
    check->trigger();
    auto* service = main->findChild<VLUpdateCheck*>();
    ASSERT_NE(service, nullptr);
    VLUpdateCheck::Answer answer;
    ASSERT_TRUE(VLUpdateCheck::Parse(R"({"major": 3, "minor": 9, "download": "https://example.org/get"})", &answer));

    QStringList opened;
    VLUrlOpener::SetHandler([&opened](const QUrl& url) {
        opened.append(url.toString());
        return true;
    });
    auto events = std::make_shared<VLDialogTest::RecordingService>(QStringLiteral("app_"));
    VLStatisticsService::Install(events);
    for (const bool download : {true, false}) {
        KTKernelTesting::Reset();
        bool remindShown = true;
        KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
            auto* page = qobject_cast<KTNewVersionInfo*>(dialog);
            EXPECT_NE(page, nullptr);
            if (!page)
                return 0;
            remindShown = !page->findChild<QPushButton*>("m_pRemindLater")->isHidden();
            if (download)
                page->OnLink(QUrl("https://example.org/get"));
            return 0;
        });
        emit service->NewVersion(answer);
        EXPECT_FALSE(remindShown);
    }
    EXPECT_EQ(opened, QStringList({"https://example.org/get"}));
    // Events arrive in the order they were sent: a marker after the two pages.
    VLApplication::SendStatisticsEvent(QStringLiteral("app_marker"));
    ASSERT_TRUE(events->WaitFor(2));
    EXPECT_EQ(events->Events(), QStringList({"app_update", "app_marker"}));
    VLStatisticsService::Install(nullptr);
    VLUrlOpener::SetHandler({});
    VLApplication::SetAppicationValue("Services/UpdateUrl", QVariant());
}

// Two questions in flight (the start's check and the Help menu's, or two
// clicks before the service answers) bring two answers: the second one that
// arrives while the first page is up shows no second page over it.
TEST_F(MainWindowTest, ASecondAnswerWhileTheNewVersionPageIsUpShowsNoSecondPage)
{
    VLApplication::SetAppicationValue("Services/UpdateUrl", "https://127.0.0.1:1/update");
    QAction* check = VLMenuManager::GetAction(VLMenuManager::HelpMenu, 4);
    ASSERT_NE(check, nullptr);
    check->trigger();
    check->trigger();
    auto* service = main->findChild<VLUpdateCheck*>();
    ASSERT_NE(service, nullptr);
    VLUpdateCheck::Answer answer;
    ASSERT_TRUE(VLUpdateCheck::Parse(R"({"major": 3, "minor": 9, "download": "https://example.org/get"})", &answer));

    KTKernelTesting::Reset();
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        EXPECT_NE(qobject_cast<KTNewVersionInfo*>(dialog), nullptr);
        emit service->NewVersion(answer);
        return 0;
    });
    emit service->NewVersion(answer);
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 1);
    EXPECT_EQ(KTKernelTesting::UnansweredRuns(), 0);

    // Once the page is closed, a later answer shows its page again.
    emit service->NewVersion(answer);
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 2);
    KTKernelTesting::Reset();
    VLApplication::SetAppicationValue("Services/UpdateUrl", QVariant());
}

TEST(VLUpdateCheck, AsksOnlyAnHttpsServiceAndKeepsOnlyHttpsLinks)
{
    struct Address
    {
        const char* value;
        bool asked;
    };
    for (const Address& a : {Address{"", false}, Address{"http://127.0.0.1:9/update", false},
                             Address{"ftp://example.org/u", false}, Address{"https://updates.example.org/v", true}}) {
        VLApplication::SetAppicationValue("Services/UpdateUrl", QString::fromLatin1(a.value));
        EXPECT_EQ(!VLUpdateCheck::ServiceUrl().isEmpty(), a.asked) << a.value;
    }
    VLApplication::SetAppicationValue("Services/UpdateUrl", QVariant());

    VLUpdateCheck::Answer answer;
    ASSERT_TRUE(VLUpdateCheck::Parse(
        R"json({"major": 3, "minor": 9, "download": "javascript:alert(1)", "notes": "https://example.org/n"})json", &answer));
    EXPECT_EQ(answer.VersionText(), "3.9");
    EXPECT_TRUE(answer.download.isEmpty());
    EXPECT_EQ(answer.notes, QUrl("https://example.org/n"));
    EXPECT_TRUE(VLUpdateCheck::IsNewer(answer, "3.8.1"));
    EXPECT_FALSE(VLUpdateCheck::IsNewer(answer, "3.9.0"));
    EXPECT_FALSE(VLUpdateCheck::IsNewer(answer, "4.0"));
    for (const char* bad : {"", "[]", "{\"major\": \"3\", \"minor\": 9}", "{\"major\": -1, \"minor\": 2}", "{"})
        EXPECT_FALSE(VLUpdateCheck::Parse(bad, &answer)) << bad;

    const struct
    {
        const char* reply;
        VLUpdateCheck::Outcome outcome;
    } judged[] = {{R"({"major": 3, "minor": 9})", VLUpdateCheck::Newer},
                  {R"({"major": 3, "minor": 8})", VLUpdateCheck::Latest},
                  {R"({"major": 2, "minor": 99})", VLUpdateCheck::Latest},
                  {R"({"major": 3, "minor": 10})", VLUpdateCheck::Newer},
                  {"", VLUpdateCheck::NoAnswer},
                  {"<html>Bad gateway</html>", VLUpdateCheck::NoAnswer},
                  {R"({"major": 3, "minor": 8)", VLUpdateCheck::NoAnswer},
                  // Numbers that are no version: never taken for 0.0, "the latest".
                  {R"({"major": 1e10, "minor": 0})", VLUpdateCheck::NoAnswer},
                  {R"({"major": 4294967299, "minor": 0})", VLUpdateCheck::NoAnswer},
                  {R"({"major": 3, "minor": 9.5})", VLUpdateCheck::NoAnswer},
                  {R"({"major": 3, "minor": null})", VLUpdateCheck::NoAnswer},
                  {R"({"major": true, "minor": 9})", VLUpdateCheck::NoAnswer}};
    for (const auto& j : judged)
        EXPECT_EQ(VLUpdateCheck::Judge(j.reply, "3.8.1", &answer), j.outcome) << j.reply;

    // Each number compares as a number; a running build with a mark after
    // its numbers comes before the release of those numbers.
    const struct
    {
        int major, minor;
        const char* running;
        bool newer;
    } compared[] = {{1, 10, "1.9", true},     {1, 9, "1.10", false},     {1, 10, "1.10.0", false},
                    {3, 9, "3.9-beta2", true}, {3, 9, "3.9.0-rc1", true}, {3, 8, "3.9-beta2", false},
                    {3, 9, "3.9.1-rc1", false}, {3, 1, "3.9-beta2", false}};
    for (const auto& c : compared) {
        answer.major = c.major;
        answer.minor = c.minor;
        EXPECT_EQ(VLUpdateCheck::IsNewer(answer, c.running), c.newer) << c.major << "." << c.minor << " " << c.running;
    }
}


// Quitting with a changed document whose file cannot be written, answered
// with Save: the program stays, the document stays open and changed, and the
// message says why, a folder that is gone being no full disk.
TEST_F(MainWindowTest, AFailedSaveOnQuittingKeepsTheDocumentAndSaysWhy)
{
    VLApplication::LoadPlugins(FilePlugins());
    main->RestoreLayout();
    ASSERT_TRUE(QDir(temporary.path()).mkdir("taken.velx"));
    const QString paths[] = {temporary.path() + "/gone/missing.velx", temporary.path() + "/taken.velx"};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        KTDocumentInterface* document = Add(QFileInfo(path).fileName(), path);
        document->SetDocumentState(2);
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
        QCloseEvent event;
        EXPECT_FALSE(main->HandleClose(&event));
        EXPECT_FALSE(event.isAccepted());
        Settle();
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
        EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().at(1).text.endsWith("cannot be saved. Unexpected write error."))
            << KTKernelTesting::MessageBoxCalls().at(1).text.toStdString();
        EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);
        EXPECT_EQ(document->GetDocumentState(), 2);
        EXPECT_FALSE(document->IsWantToClose());
        document->SetDocumentState(0);
        ASSERT_TRUE(main->CloseAllDocuments());
        Settle();
    }
}

// ---------------------------------------------------------------------------
// The start page and new documents

class MainWindowNewFileTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        QFile::remove(VLNewFileDialog::UserTemplatesPath());
        MainWindowTest::SetUp();
        for (const QString& path : VLRecentManager::GetInstance()->GetRecents())
            VLRecentManager::GetInstance()->Remove(path);
        main->CreateWelcomeScreen();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        QFile::remove(VLNewFileDialog::UserTemplatesPath());
    }
    QWidget* Page() { return main->findChild<QStackedWidget*>("MainWindowPages")->currentWidget(); }
    bool WelcomeShown() { return Page() && Page()->objectName() == "WelcomeScreenScrollArea"; }
    VLDocumentWidget* Current() { return main->GetCurrentDocumentWidget(); }
};

TEST_F(MainWindowNewFileTest, TheStartPageShowsWhileNoDocumentIsOpen)
{
    EXPECT_TRUE(WelcomeShown());
    EXPECT_FALSE(main->findChild<KTDockWidget*>("ColorDock")->isVisibleTo(main));
    // The layout stored meanwhile (the window minimised) keeps the panels
    // the start page hid, and the start page keeps them hidden.
    main->SaveLayout();
    EXPECT_FALSE(VLApplication::GetUserValue("MainWindow/PanelState").toStringList().contains("ColorDock"));
    EXPECT_FALSE(main->findChild<KTDockWidget*>("ColorDock")->isVisibleTo(main));
    KTDocumentInterface* document = Add("one");
    EXPECT_FALSE(WelcomeShown());
    EXPECT_TRUE(main->findChild<KTDockWidget*>("ColorDock")->isVisibleTo(main));
    document->SetDocumentState(0);
    ASSERT_TRUE(main->CloseAllDocuments());
    Settle();
    EXPECT_TRUE(WelcomeShown());
    // File > New and the tool bar's button run the dialog.
    QAction* newFile = VLMenuManager::GetAction(VLMenuManager::FileMenu, 0);
    ASSERT_NE(newFile, nullptr);
    EXPECT_EQ(newFile->text(), "New...");
    EXPECT_EQ(newFile->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(VLMainToolBar::Instance()->GetNewFileButton()->defaultAction(), newFile);
    // Every command the tool bar's square buttons show draws as an icon.
    for (QToolButton* button : {VLMainToolBar::Instance()->GetNewFileButton(),
                                VLMainToolBar::Instance()->GetNewBatchButton()}) {
        ASSERT_NE(button->defaultAction(), nullptr) << qPrintable(button->objectName());
        EXPECT_FALSE(button->icon().isNull()) << qPrintable(button->objectName());
        EXPECT_FALSE(button->icon().pixmap(QSize(32, 32)).isNull()) << qPrintable(button->objectName());
    }
}

// Tools come and go while the start page shows (the tool groups rebuilt,
// the plug-ins unloaded at the end): the tool box stays out of sight with
// the other panels and comes back with them.
TEST_F(MainWindowNewFileTest, TheStartPageKeepsTheToolBoxHiddenWhileToolsComeAndGo)
{
    auto* toolBox = main->findChild<KTDockWidget*>("ToolBoxDock");
    ASSERT_NE(toolBox, nullptr);
    top->show();
    ASSERT_TRUE(WelcomeShown());
    auto* first = new KToolBoxButton;
    KToolBoxWidget::GetInstance()->AddToolButton(first);
    auto* second = new KToolBoxButton;
    KToolBoxWidget::GetInstance()->AddToolButton(second);
    EXPECT_TRUE(toolBox->isHidden());
    delete first;
    EXPECT_TRUE(toolBox->isHidden());

    KTDocumentInterface* document = Add("one");
    EXPECT_FALSE(WelcomeShown());
    EXPECT_TRUE(toolBox->isVisible());
    document->SetDocumentState(0);
    ASSERT_TRUE(main->CloseAllDocuments());
    Settle();
    ASSERT_TRUE(WelcomeShown());
    EXPECT_TRUE(toolBox->isHidden());
    // The last tool goes on the start page: the next document finds no tool
    // box to show.
    delete second;
    Add("two")->SetDocumentState(0);
    EXPECT_FALSE(WelcomeShown());
    EXPECT_TRUE(toolBox->isHidden());
    EXPECT_TRUE(main->CloseAllDocuments());
    Settle();
}

TEST_F(MainWindowNewFileTest, AnAcceptedDialogMakesTheDocument)
{
    QStringList dialogs;
    KTKernelTesting::AnswerDialog([&dialogs](KTDialog* dialog) {
        dialogs << dialog->metaObject()->className();
        return 1;
    });
    // The DCI preset of the start page: 4096 x 2160 with guides.
    main->GetWelcomeScreen()->DCIClicked();
    EXPECT_EQ(dialogs, QStringList{"VLNewFileDialog"});
    ASSERT_NE(Current(), nullptr);
    KTDocumentInterface* document = Current()->GetView()->GetModel()->GetDocument();
    EXPECT_EQ(document->GetDocumentSize(), QSize(4096, 2160));
    EXPECT_EQ(document->GetDocumentName(), "DCI 4K");
    // Above the document's own cache layer, one layer of the content colour.
    ASSERT_EQ(document->GetLayerCount(), 2u);
    EXPECT_EQ(document->GetLayerName(1), "Background layer");
    const QMap<int, GuideItem*>* guides = document->GetGuidesRef();
    const int guideCount = guides ? guides->size() : document->GetGuides().size();
    EXPECT_EQ(guideCount, 8);
    if (VLCMSManager* cms = VLCMSManager::GetInstance()) {
        EXPECT_EQ(document->GetICCProfile().GetInfo(), cms->GetRGBProfile(cms->GetWorkingRGBIndex()).GetInfo());
    }
    EXPECT_FALSE(WelcomeShown());
}

// The start page's "Batch Processing" tile opens a new batch as File > New
// batch does: a clicked tile, no signal sent by the test.
TEST_F(MainWindowNewFileTest, TheBatchTileOpensANewBatch)
{
    ASSERT_GE(main->GetWelcomeScreen()->Buttons().size(), 3);
    VLCustomToolButton* tile = main->GetWelcomeScreen()->Buttons().at(2);
    EXPECT_TRUE(tile->isEnabled());
    tile->click();
    KTBatchDocument* batch = KTDocumentManager::Instance()->GetCurrentBatchDocument();
    ASSERT_NE(batch, nullptr);
    auto* view = main->findChild<KTBatchView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), batch);
    EXPECT_FALSE(WelcomeShown());
    EXPECT_TRUE(main->CloseAllDocuments());
    Settle();
}

TEST_F(MainWindowNewFileTest, ARefusedOrCancelledDialogGoesBackToTheStartPage)
{
    auto events = std::make_shared<VLDialogTest::RecordingService>(QStringLiteral("file_new"));
    VLStatisticsService::Install(events);
    KTKernelTesting::AnswerDialog(0);
    main->OnFileNew();
    KTDocumentManager::SetMemoryInfoProvider([] {
        VLMemInfo info;
        info.valid = true;
        info.totalPhysical = 1u << 30;
        info.availablePhysical = 1u << 20;
        info.memoryLoad = 90;
        return info;
    });
    KTKernelTesting::AnswerDialog(1);
    main->OnFileNew();
    KTDocumentManager::SetMemoryInfoProvider(nullptr);
    EXPECT_TRUE(events->WaitFor(2));
    VLStatisticsService::Install(nullptr);
    EXPECT_EQ(events->Events(), (QStringList{"file_new_cancel", "file_new_cancel"}));
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).title, "Warning");
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, "Not enough memory to continue. Please close some files.");
    EXPECT_TRUE(WelcomeShown());
    for (VLCustomToolButton* button : main->GetWelcomeScreen()->Buttons())
        EXPECT_FALSE(button->isChecked());
}

TEST_F(MainWindowNewFileTest, ARecentFileOpensFromTheStartPageOnlyWhileListed)
{
    VLApplication::LoadPlugins(FilePlugins());
    top->RestoreLayout();
    ASSERT_TRUE(photos.isValid());
    const QString path = photos.filePath("recent.png");
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(path));
    main->OnWelcomeScreenRecentFile(path);
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
    VLRecentManager::GetInstance()->PushRecent(path);
    main->OnWelcomeScreenRecentFile(path);
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 1);
    EXPECT_FALSE(WelcomeShown());
    // A thumbnail of a large picture is cached fitted into 165 x 123 (the
    // readers pool lends the readers, as the start makes it).
    VLImageFileManager::InitReadersPool();
    const QString large = photos.filePath("large.png");
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(large));
    EXPECT_EQ(VLRecentsIconManager::MakeThumbnail(large).size(), QSize(164, 123));
    VLImageFileManager::ReleaseReadersPool();
    // One that vanished: the open command's message, and the start page.
    KTDocumentInterface* open = Current()->GetView()->GetModel()->GetDocument();
    open->SetDocumentState(0);
    ASSERT_TRUE(main->CloseAllDocuments());
    Settle();
    QFile::remove(path);
    main->OnWelcomeScreenRecentFile(path);
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
    EXPECT_TRUE(WelcomeShown());
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
}

// A close of a document that is not busy itself is carried out at once,
// whatever another document does: the close boxes of two saved documents
// clicked while a stroke finishes in a third close both. The busy document's
// own close waits for its stroke's step and is carried out then.
TEST_F(MainWindowTest, ClosingDocumentsThatAreNotBusyThemselvesNeitherWaitsNorSwallowsTheNext)
{
    VLApplication::LoadPlugins(FilePlugins());
    top->RestoreLayout();
    KTDocumentInterface* busy = Add("busy.velx", temporary.path() + "/busy.velx");
    KTDocumentInterface* first = Add("first.velx", temporary.path() + "/first.velx");
    KTDocumentInterface* second = Add("second.velx", temporary.path() + "/second.velx");
    main->ShowDocument(busy);
    KestUndoStack* history = StackOf(busy);
    ASSERT_NE(history, nullptr);
    VLImageRGBA32 grey(40, 30);
    grey.Fill(KTRGBA32i(0xFF808080u));
    busy->SetLayerImage(1, grey);
    VLTest::PushStroke(busy, history, QRect(2, 2, 6, 6));
    busy->SetDocumentState(0);
    {
        KestHistoryHold finishing(history);
        main->GetDocumentArea()->CloseDocument(WindowOf(first));
        main->GetDocumentArea()->CloseDocument(WindowOf(second));
        Settle();
        EXPECT_EQ(WindowOf(first), nullptr) << "closed at once";
        EXPECT_EQ(WindowOf(second), nullptr) << "closed at once";
        main->GetDocumentArea()->CloseDocument(WindowOf(busy));
        Settle();
        EXPECT_NE(WindowOf(busy), nullptr) << "waits for its stroke";
    }
    ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(history));
    QCoreApplication::processEvents();
    Settle();
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), 0);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Keys typed while the program is busy, as a user types them into the window
// (or into the progress window in front of it), are carried out once the
// work is done, in the order they were typed, each as it would have been had
// it come then: a close before undos asks its question first, over the
// history as it stood, and the undos typed after it go to the question; a
// redo between two undos takes its place; a save writes what the document
// holds once the step is in; a switch to another document comes before the
// close typed after it.
TEST_F(MainWindowTest, KeysTypedWhileBusyAreCarriedOutInTheOrderTyped)
{
    VLApplication::LoadPlugins(FilePlugins());
    top->RestoreLayout();
    top->show();
    QApplication::setActiveWindow(top);
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));

    // The platform's own keys of each (Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y, ...).
    struct Key
    {
        Key(Qt::Key k, Qt::KeyboardModifiers m) : key(k), modifiers(m) {}
        explicit Key(QKeySequence::StandardKey standard)
        {
            const int first = QKeySequence(standard)[0];
            key = Qt::Key(first & ~int(Qt::KeyboardModifierMask));
            modifiers = Qt::KeyboardModifiers(first & int(Qt::KeyboardModifierMask));
        }
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key undo(QKeySequence::Undo);
    const Key redo(QKeySequence::Redo);
    const Key close(QKeySequence::Close);
    const Key save(QKeySequence::Save);
    const Key next(QKeySequence::NextChild);
    const Key saveAs(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    const Key selectAll(Qt::Key_A, Qt::ControlModifier);
    // Edit > Undo clicked with the mouse, among the keys.
    const Key clickUndo(Qt::Key_unknown, Qt::NoModifier);
    // The close box of the other document clicked.
    const Key closeOther(Qt::Key_F35, Qt::NoModifier);
    KTDocumentInterface* other = nullptr;
    // Into the window in front: the progress window while one runs.
    const auto type = [this, &other](const std::vector<Key>& keys) {
        for (const Key& key : keys) {
            if (key.key == Qt::Key_unknown) {
                VLMenuManager::GetAction(VLMenuManager::EditMenu, 0)->trigger();
                continue;
            }
            if (key.key == Qt::Key_F35) {
                if (other && WindowOf(other))
                    main->GetDocumentArea()->CloseDocument(WindowOf(other));
                continue;
            }
            QWidget* front = QApplication::activeModalWidget();
            QTest::keyClick(front ? front : top, key.key, key.modifiers);
        }
    };

    enum Work
    {
        // A stroke still being recorded: its history is held until its step.
        Stroke,
        // Edit > Fill > Foreground (Alt+Backspace), run behind its modal
        // progress window.
        Fill,
    };
    struct Case
    {
        const char* name;
        Work work;
        std::vector<Key> keys;
        // A second, unchanged document open behind the busy one.
        bool other;
        // The rows from row 1 and the index once everything is done; the
        // question asked, if any, and the index it found.
        QStringList rows;
        int index;
        int askedAt; // -1: nothing asked
        // Documents left open, and whether the picture was written (with
        // the fill, or as it was before it).
        int open;
        bool saved;
        // Typed right as the work ends, in the same turn as its step.
        std::vector<Key> after = {};
        // The zoom field has the window's keyboard before the work.
        bool field = false;
        // Typed while a file chosen by a command in line is written.
        std::vector<Key> duringWrite = {};
    };
    const Key fillKey{Qt::Key_Backspace, Qt::AltModifier};
    const QString filled = QStringLiteral("Fill with foreground");
    const struct Restore
    {
        QColor colour;
        ~Restore() { VLApplication::SetForeground(colour); }
    } restore{VLApplication::GetForeground()};
    VLApplication::SetForeground(QColor(0, 200, 0));
    const Case cases[] = {
        {"Ctrl+Z, Ctrl+Shift+Z, Ctrl+Z while a stroke finishes: one undo", Stroke, {undo, redo, undo}, false,
         {"Brush tool", "Brush tool"}, 1, -1, 1, false},
        {"Ctrl+W, Ctrl+Z, Ctrl+Z while a stroke finishes: the question first", Stroke, {close, undo, undo}, false,
         {"Brush tool", "Brush tool"}, 2, 2, 1, false},
        {"Ctrl+W, then Edit > Undo clicked, while a stroke finishes: the question first, which takes the undo",
         Stroke, {close, clickUndo}, false, {"Brush tool", "Brush tool"}, 2, 2, 1, false},
        {"Ctrl+W, Ctrl+Z, Ctrl+Z during a fill's progress window: the question first", Fill, {close, undo, undo},
         false, {"Brush tool", filled}, 2, 2, 1, false},
        {"Ctrl+Z, Ctrl+Shift+Z, Ctrl+Z during a fill's progress window: one undo", Fill, {undo, redo, undo}, false,
         {"Brush tool", filled}, 1, -1, 1, false},
        {"Ctrl+S during a fill's progress window: saved with the fill", Fill, {save}, false, {"Brush tool", filled},
         2, -1, 1, true},
        {"Ctrl+Tab, Ctrl+W during a fill's progress window: the other document closes", Fill, {next, close}, true,
         {"Brush tool", filled}, 2, -1, 1, false},
        {"Ctrl+Z while a stroke finishes, a fill asked for as its step comes: the undo first", Stroke, {undo},
         false, {"Brush tool", filled}, 2, -1, 1, false, {fillKey}},
        {"Edit > Undo clicked, then Ctrl+S, during a fill's progress window: saved without the fill", Fill,
         {clickUndo, save}, false, {"Brush tool", filled}, 1, -1, 1, true},
        {"Ctrl+Z, then Alt+Backspace while a stroke finishes: the fill after the undo", Stroke, {undo, fillKey},
         false, {"Brush tool", filled}, 2, -1, 1, false},
        {"Ctrl+A, Ctrl+Z into the progress window while the zoom field has the keyboard: the field's alone", Fill,
         {selectAll, undo}, false, {"Brush tool", filled}, 2, -1, 1, false, {}, true},
        {"Ctrl+Shift+S during a fill's progress window, Ctrl+W during its write: written, then closed", Fill,
         {saveAs}, false, {}, 2, -1, 0, true, {}, false, {close}},
        {"the other, saved document's close box while a stroke finishes, then Ctrl+Z: both carried out", Stroke,
         {closeOther, undo}, true, {"Brush tool", "Brush tool"}, 1, -1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTKernelTesting::Reset();
        const QString path = temporary.path() + "/busy.png";
        QFile::remove(path);
        KTDocumentInterface* busy = Add("busy.png", path);
        VLImageRGBA32 grey(40, 30);
        grey.Fill(KTRGBA32i(0xFF808080u));
        busy->SetLayerImage(1, grey);
        other = c.other ? Add("other.velx", temporary.path() + "/other.velx") : nullptr;
        main->ShowDocument(busy);
        const QPointer<QWidget> busyWindow = WindowOf(busy);
        KestUndoStack* history = StackOf(busy);
        ASSERT_NE(history, nullptr);
        VLTest::PushStroke(busy, history, QRect(2, 2, 6, 6));
        int askedAt = -1;
        KTKernelTesting::AnswerMessageBox([&](const KTKernelTesting::MessageBoxCall&) {
            askedAt = history->index();
            return int(KTMessageBox::Cancel);
        });

        QSpinBox* zoom = main->GetShortcutBar()->GetZoomField();
        if (c.field) {
            zoom->setFocus();
            ASSERT_EQ(top->focusWidget(), zoom);
        }
        // Once the file chooser of a command in line was answered, the write
        // behind it runs its own loop: typed there.
        QTimer writing;
        writing.setInterval(0);
        QObject::connect(&writing, &QTimer::timeout, main, [&] {
            if (KTKernelTesting::FileDialogCalls().isEmpty() || !KTInputLine::MustWait())
                return;
            writing.stop();
            type(c.duringWrite);
        });
        if (!c.duringWrite.empty()) {
            // The file chooser, then the question whether to flatten for
            // the flat format.
            KTKernelTesting::AnswerFileDialog({path});
            KTKernelTesting::AnswerDialog(1);
            writing.start();
        }

        if (c.work == Stroke) {
            KestHistoryHold finishing(history);
            type(c.keys);
            VLTest::PushStroke(busy, history, QRect(10, 2, 6, 6));
            finishing.Reset();
            type(c.after);
        } else {
            // Typed in the first turn of the progress window's own loop.
            // The progress window runs for real, modally; the questions
            // after it are answered by the script again.
            bool inProgress = false;
            KTKernelTesting::SetEnabled(false);
            QTimer::singleShot(0, main, [&] {
                KTKernelTesting::SetEnabled(true);
                inProgress = qobject_cast<KTOperationProgressDlg*>(QApplication::activeModalWidget()) != nullptr;
                type(c.keys);
            });
            QTest::keyClick(top, Qt::Key_Backspace, Qt::AltModifier);
            KTKernelTesting::SetEnabled(true);
            EXPECT_TRUE(inProgress) << "typed while the progress window runs";
        }
        if (busyWindow) {
            ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(history));
        }
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        Settle();
        EXPECT_FALSE(writing.isActive()) << "typed during the write";

        if (c.open == 0) {
            EXPECT_EQ(WindowOf(busy), nullptr) << "closed once written";
        } else {
            ASSERT_NE(WindowOf(busy), nullptr) << "the busy document stays open";
            EXPECT_EQ(VLTest::HistoryRows(history, 1), c.rows);
            EXPECT_EQ(history->index(), c.index);
            if (c.field) {
                const QLineEdit* text = zoom->findChild<QLineEdit*>();
                ASSERT_NE(text, nullptr);
                EXPECT_FALSE(zoom->cleanText().isEmpty());
                EXPECT_EQ(text->selectedText(), zoom->cleanText()) << "Ctrl+A selected the field's number";
            }
        }
        EXPECT_EQ(askedAt, c.askedAt);
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), c.askedAt < 0 ? 0 : 1);
        EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), c.open);
        if (other) {
            EXPECT_EQ(WindowOf(other), nullptr);
        }
        // Written once the fill's step was in: the fill's colour all over.
        const QImage written(path);
        EXPECT_EQ(!written.isNull(), c.saved);
        if (c.saved) {
            // The fill's colour all over, or the picture the user saw once
            // the fill was undone: grey with the stroke.
            const bool withFill = c.index == 2;
            EXPECT_EQ(written.pixel(30, 20), withFill ? qRgba(0, 200, 0, 255) : qRgba(128, 128, 128, 255));
            if (c.open > 0) {
                EXPECT_EQ(busy->GetDocumentState(), 0);
            }
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

        KTKernelTesting::Reset();
        for (KTDocumentInterface* document : {busy, other}) {
            if (document && WindowOf(document))
                document->SetDocumentState(0);
        }
        other = nullptr;
        EXPECT_TRUE(main->CloseAllDocuments());
        Settle();
    }
}
