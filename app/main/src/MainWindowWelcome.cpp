// The main window's start page and new documents: the welcome screen as the
// second page while no document is open, File > New and the New File
// dialog, and the document made from its settings.
#include "MainWindow.h"

#include "KTBatchDocument.h"
#include "KTDocumentManager.h"

#include "KTDockWidget.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentManager.h"
#include "KTInfoDlg.h"
#include "KTMessageBox.h"
#include "MainWindow_p.h"
#include "MdiArea.h"
#include "VLApplication.h"
#include "VLCMSManager.h"
#include "VLDiagnostics.h"
#include "VLImage.h"
#include "VLMainToolBar.h"
#include "VLNewFileDialog.h"
#include "VLRecentManager.h"
#include "VLCustomToolButton.h"
#include "WelcomeScreenWidget.h"

#include <QAction>
#include <QIcon>
#include <QLineF>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include <utility>

namespace {

// Switches the main window between a start page and the document area, and turns the New File
// dialog's settings into an open document. The start page is built once; going to it saves the
// panel arrangement and hides the panels, and leaving it for the document area brings them back.
// File > New, the page's buttons for a new file and its presets all meet in RunNewFile, which runs
// one shared dialog, checks memory, builds the document and hands it to the window. Each early
// exit from that routine tries to return to the start page, which appears only if no document is
// open.
const QString kNewFileCancel = QStringLiteral("file_new_cancel");

} // namespace

void MainWindowPrivate::CreateNewFileAction()
{
    QAction* action = MakeMenuAction(VLMenuManager::FileMenu, 0, MainWindow::tr("New..."),
                                     QKeySequence(QKeySequence::New));
    if (!action)
        return;
    QObject::connect(action, &QAction::triggered, q, &MainWindow::OnFileNew);
    action->setIcon(QIcon(QStringLiteral("theme:document_new.png")));
    newFileAction = action;
}

void MainWindowPrivate::CreateNewBatchAction()
{
    QAction* action = MakeMenuAction(VLMenuManager::FileMenu, 2, MainWindow::tr("New batch"), QKeySequence());
    if (!action)
        return;
    QObject::connect(action, &QAction::triggered, q, &MainWindow::OnBatchNew);
    // The tool bar's batch button shows the action: without an icon it would
    // show the text clipped to its square.
    action->setIcon(QIcon(QStringLiteral("theme:batch_list.png")));
    newBatchAction = action;
}

// Needs CreateNewFileAction to have run: with no action stored yet it returns and leaves the
// button as it was. As the default action, it gives the button its icon and text, and a click on
// the button triggers it.
void MainWindowPrivate::BindNewFileButton()
{
    VLMainToolBar* bar = VLMainToolBar::Instance();
    QToolButton* button = bar ? bar->GetNewFileButton() : nullptr;
    if (!button || !newFileAction)
        return;
    button->setDefaultAction(newFileAction);
    button->show();
}

// Creates the dialog on first use and returns the same object afterwards, so menu, start page and
// presets share it. The main window is its parent and deletes it.
VLNewFileDialog* MainWindowPrivate::NewFileDialog()
{
    if (!newFileDialog)
        newFileDialog = new VLNewFileDialog(q);
    return newFileDialog;
}

bool MainWindowPrivate::IsWelcomeShown() const
{
    // The null test matters before the page is built: an empty stack's null current widget would
    // equal the null welcomePage and pass for shown.
    return welcomePage && pages->currentWidget() == welcomePage;
}

// The arrangement the panels had is restored whole: shown one by one, the
// panels of an area that was empty for a while would come back squeezed.
void MainWindowPrivate::ShowPanelsAgain()
{
    panelsHeldForWelcome = false;
    if (hiddenForWelcome.isEmpty()) {
        UpdateToolBoxVisibility();
        return;
    }
    // The list holds guarded pointers, so a panel deleted while the start page was up reads as
    // null and is skipped.
    for (const QPointer<KTDockWidget>& dock : qAsConst(hiddenForWelcome)) {
        if (dock)
            dock->show();
    }
    hiddenForWelcome.clear();
    // The exchange takes the saved state out and leaves an empty array, so one saved arrangement
    // is restored at most once.
    if (!panelsBeforeWelcome.isEmpty())
        q->restoreState(std::exchange(panelsBeforeWelcome, QByteArray()));
    UpdateToolBoxVisibility();
}

WelcomeScreenWidget* MainWindow::GetWelcomeScreen() const
{
    return d->welcome;
}

VLNewFileDialog* MainWindow::GetNewFileDialog() const
{
    return d->newFileDialog;
}

// The page and its connections are made on the first call only, so a repeated call does not double
// the signals. The two checks at the end run on each call.
void MainWindow::CreateWelcomeScreen()
{
    if (!d->welcome) {
        auto* scroll = new QScrollArea(d->pages);
        scroll->setObjectName(QStringLiteral("WelcomeScreenScrollArea"));
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setFrameShape(QFrame::NoFrame);
        d->welcome = new WelcomeScreenWidget(this);
        // The scroll area takes ownership of the page here. It is the scroll area, not the page
        // inside it, that the stack holds, so welcomePage points to it for the comparison in
        // IsWelcomeShown.
        scroll->setWidget(d->welcome);
        scroll->setMinimumWidth(d->welcome->GetMinimumWidth());
        d->welcomePage = scroll;
        d->pages->addWidget(scroll);
        d->welcome->UpdateRecentFiles();
        // Called for its side effect: GetNewFileDialog does not create the dialog and would return
        // null until something else had.
        d->NewFileDialog();

        WelcomeScreenWidget* page = d->welcome;
        connect(page, &WelcomeScreenWidget::NewFile, this, &MainWindow::OnFileNew);
        connect(page, &WelcomeScreenWidget::TemplatesClicked, this, &MainWindow::OnFileNew);
        connect(page, &WelcomeScreenWidget::OpenFile, this, &MainWindow::OnOpenFile);
        connect(page, &WelcomeScreenWidget::Batch, this, &MainWindow::OnBatchNew);
        connect(page, &WelcomeScreenWidget::RecentFile, this, &MainWindow::OnWelcomeScreenRecentFile);
        const QList<QPair<void (WelcomeScreenWidget::*)(), void (VLNewFileDialog::*)()>> presets = {
            {&WelcomeScreenWidget::PhotoClicked, &VLNewFileDialog::OnPhoto},
            {&WelcomeScreenWidget::DigitalPaintingClicked, &VLNewFileDialog::OnDigitalPainting},
            {&WelcomeScreenWidget::LandscapeClicked, &VLNewFileDialog::OnLandscape},
            {&WelcomeScreenWidget::ProductDesignClicked, &VLNewFileDialog::OnProductDesign},
            {&WelcomeScreenWidget::DesktopClicked, &VLNewFileDialog::OnDesktop},
            {&WelcomeScreenWidget::DCIClicked, &VLNewFileDialog::OnDCI},
        };
        for (const auto& preset : presets) {
            // Copied out of the table because the lambda runs on a later click, when this local
            // list is gone.
            const auto slot = preset.second;
            connect(page, preset.first, this, [this, slot] { d->RunNewFile(slot); });
        }
    }
    if (d->documents.isEmpty())
        WelcomeScreenMode();
    // A user who asked for it sees the information dialog at every start.
    if (KTInfoDlg::IsShownOnStartup())
        OnShowInfo();
}

// Returns at once before the page exists or while a document is open, so callers need not check.
// Called again while the page is up, it just refreshes the recent files: connecting and saving
// twice would double the signals and record the panels as already hidden.
void MainWindow::WelcomeScreenMode()
{
    if (!d->welcome || !d->documents.isEmpty())
        return;
    if (!d->IsWelcomeShown()) {
        if (VLRecentManager* recent = VLRecentManager::GetInstance()) {
            d->welcomeConnections << connect(recent, &VLRecentManager::RecentRemoved, d->welcome,
                                             &WelcomeScreenWidget::OnRemoveRecentButton)
                                  << connect(recent, &VLRecentManager::FavoriteRemovedTotal, d->welcome,
                                             &WelcomeScreenWidget::OnRemoveRecentButton);
        }
        d->panelsBeforeWelcome = saveState();
        d->panelsHeldForWelcome = true;
        for (KTDockWidget* dock : qAsConst(d->docks)) {
            // Unlike isVisible(), isHidden() is false for a panel whose window has not been shown
            // yet, so such panels are remembered too. Panels already hidden are left out of the
            // list.
            if (!dock->isHidden()) {
                d->hiddenForWelcome.append(dock);
                dock->hide();
            }
        }
    }
    d->welcome->UpdateRecentFiles();
    if (d->pages->currentWidget() != d->welcomePage) {
        d->pages->setCurrentWidget(d->welcomePage);
        VL_LOG(QStringLiteral("The start page is shown."));
    }
}

// The switch of page comes last. IsWelcomeShown looks at the current page, so switching first
// would skip the block and leave the panels hidden and the recent-file signals connected.
void MainWindow::MdiAreaMode()
{
    if (d->IsWelcomeShown()) {
        for (const QMetaObject::Connection& connection : qAsConst(d->welcomeConnections))
            disconnect(connection);
        d->welcomeConnections.clear();
        d->ShowPanelsAgain();
        d->welcome->UncheckButtons();
    }
    d->pages->setCurrentWidget(d->area);
}

void MainWindow::MdiAreaModeCancel()
{
    if (d->welcome)
        d->welcome->UncheckButtons();
}

void MainWindow::OnOpenFile()
{
    if (QAction* open = VLMenuManager::GetAction(VLMenuManager::FileMenu, 1))
        open->trigger();
    MdiAreaModeCancel();
}

// The batch belongs to this method until AddBatchDocument returns true; on refusal it is deleted
// here and the start page's buttons are unchecked.
void MainWindow::OnBatchNew()
{
    auto* batch = new KTBatchDocument;
    if (KTDocumentManager* manager = KTDocumentManager::Instance())
        batch->SetDocumentName(manager->GetNewDocumentName());
    batch->SetModificationState(0);
    if (!AddBatchDocument(batch, QString())) {
        delete batch;
        MdiAreaModeCancel();
    }
}

// A name in neither the favorites nor the recent list is ignored, so an entry dropped from both
// opens nothing.
void MainWindow::OnWelcomeScreenRecentFile(QString fileName)
{
    VLRecentManager* recent = VLRecentManager::GetInstance();
    if (!recent || (!recent->IsFavorite(fileName) && !recent->IsRecent(fileName)))
        return;
    OpenFiles({fileName});
}

void MainWindow::OnFileNew()
{
    d->RunNewFile(nullptr);
}

// A preset is a dialog method called before the dialog opens; OnFileNew passes null, which leaves
// the dialog as it stands.
void MainWindowPrivate::RunNewFile(void (VLNewFileDialog::*preset)())
{
    VLNewFileDialog* dialog = NewFileDialog();
    if (preset)
        (dialog->*preset)();
    dialog->CheckClipboard();
    const auto backToStart = [this] {
        q->MdiAreaModeCancel();
        q->WelcomeScreenMode();
    };
    if (dialog->Exec(true) != 1) {
        VLApplication::SendStatisticsEvent(kNewFileCancel);
        backToStart();
        return;
    }
    const QSize size(dialog->GetWidth(), dialog->GetHeight());
    // Negative sides count as 0, and both are widened before multiplying: 50000 x 50000 is
    // 2,500,000,000, too much for a 32-bit int. At 12 bytes a pixel, 4000 x 3000 asks for
    // 144,000,000 bytes.
    const quint64 bytes = quint64(qMax(size.width(), 0)) * quint64(qMax(size.height(), 0)) * 12u;
    if (KTDocumentManager* manager = KTDocumentManager::Instance(); manager && !manager->CheckAvailableMemory(bytes)) {
        KTMessageBox::Critical(q, MainWindow::tr("Warning"),
                               MainWindow::tr("Not enough memory to continue. Please close some files."),
                               KTMessageBox::Close, KTMessageBox::Close);
        VLApplication::SendStatisticsEvent(kNewFileCancel);
        backToStart();
        return;
    }
    KTDocumentFactory* factory = KTDocumentFactory::Instance();
    KTDocumentInterface* document = factory ? factory->Create(KTDocumentInterface::RGBA32i) : nullptr;
    if (!document) {
        backToStart();
        return;
    }
    document->SetDocumentSize(size);
    document->SetDPI(dialog->GetResolution());
    if (VLCMSManager* cms = VLCMSManager::GetInstance())
        document->SetICCProfile(cms->GetRGBProfile(dialog->GetColorProfileIndex()));
    // One tile of the colour, shared by every slot until painted on.
    const QColor color = dialog->GetContentColor();
    VLImageRGBA32 background(size.width(), size.height(), true);
    background.Fill(KTRGBA32i(color.red(), color.green(), color.blue(), color.alpha()));
    document->InsertLayerWithImage(MainWindow::tr("Background layer"), background, QPoint(0, 0), 0, 1.0, 1);
    if (dialog->HasGuides()) {
        const double title = dialog->GetTitleArea();
        const double action = dialog->GetActionArea();
        const QColor guide(QStringLiteral("#FF00FF"));
        const double w = size.width();
        const double h = size.height();
        // Each margin is a fraction of the side and is mirrored. With a title area of 0.1 and an
        // action area of 0.05, a height of 1000 gets lines at 100, 900, 50 and 950; the next loop
        // does the same across the width.
        for (const double fraction : {title, 1 - title, action, 1 - action})
            document->CreateGuide(guide, QLineF(0, fraction * h, w, fraction * h), Qt::Horizontal);
        for (const double fraction : {title, 1 - title, action, 1 - action})
            document->CreateGuide(guide, QLineF(fraction * w, 0, fraction * w, h), Qt::Vertical);
    }
    const QString name = dialog->GetDocumentName();
    // Trimming serves the test only: a name of spaces gets a generated one, while any other name
    // keeps its outer spaces.
    document->SetDocumentName(name.trimmed().isEmpty() ? q->GetNewDocumentName() : name);
    // A refused document goes back to the factory that made it. The factory cannot be null here,
    // since a document was created.
    if (!q->AddDocument(document, QString(), QByteArray())) {
        factory->Release(document);
        backToStart();
        return;
    }
    VL_LOG(QStringLiteral("A new document of %1 x %2 pixels at %3 ppi.")
               .arg(size.width())
               .arg(size.height())
               .arg(dialog->GetResolution()));
}
