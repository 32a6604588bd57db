// The main window with the History and Navigator docks shown beside an open
// picture whose history has a redo tail.
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDockWidget.h"
#include "KTMainWindow.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "MainWindow.h"
#include "VLConvertImage.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLGallery.h"
#include "VLImageFileManager.h"
#include "VLMenuManager.h"
#include "VLRecentManager.h"
#include "MdiArea.h"

#include <QThreadPool>

#include <atomic>

namespace {

// Builds a main window around one sample picture with a partly undone history, and registers it as
// a gallery entry. BuildMainWindowWithDocks brings up the managers first, then the window and its
// docks, then the document and its history steps. ShootMainWindowWithDocks later fits the picture
// to the view and lets background work finish before it grabs the window. The history steps carry
// only a text; their redo and undo do nothing, so moving through them leaves the picture alone.
class DocksGalleryStep : public KestCommand
{
public:
    explicit DocksGalleryStep(const QString& text) { setText(text); }
    void RedoExecute(KestCommandData*) override {}
    void UndoExecute(KestCommandData*) override {}
};

QWidget* BuildMainWindowWithDocks()
{
    // The check keeps a manager that already exists in this process.
    if (!VLRecentManager::GetInstance())
        VLRecentManager::InitInstance();
    if (!VLImageFileManager::GetInstance())
        VLImageFileManager::InitInstance();
    KTDocumentFactory::InitInstance();
    // Unlike the two managers above, this one is dropped and made anew for every build.
    VLMenuManager::ReleaseInstance();
    VLMenuManager::InitInstance();
    auto* top = new KTMainWindow(nullptr, {});
    top->resize(1200, 760);
    MainWindow* main = top->GetMainWindow();
    top->CreateDocks();
    main->ApplyDefaultLayout();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->SetDocumentSize(QSize(900, 600));
    document->InsertLayerWithImage(QStringLiteral("Picture"), ConvertImage(VLGallery::SamplePicture(900, 600, 7)),
                                   QPoint(0, 0), 0, 1.0, 1);
    document->SetDocumentName(QStringLiteral("harbour.velx"));
    main->AddDocument(document, QString(), QByteArray());
    if (auto* window = qobject_cast<VLDocumentWidget*>(main->GetDocumentArea()->CurrentDocument())) {
        KestUndoStack* history = window->GetView()->GetHistory();
        for (const char* step : {"Brush", "Levels", "Crop", "Eraser", "Brush"})
            history->push(new DocksGalleryStep(QString::fromLatin1(step)));
        // On a stack that began empty, Brush, Levels and Crop stay done, while Eraser and the
        // second Brush form the redo tail.
        history->setIndex(3);
    }
    for (const char* name : {"m_pNavigatorPanel", "m_pHistoryPanel"}) {
        if (auto* dock = main->findChild<KTDockWidget*>(QLatin1String(name))) {
            dock->show();
            dock->raise();
        }
    }
    // Both in sight: the history taken out of the navigator's tabs and put
    // below it.
    if (auto* history = main->findChild<KTDockWidget*>(QStringLiteral("m_pHistoryPanel")))
        main->addDockWidget(Qt::RightDockWidgetArea, history, Qt::Vertical);
    return top;
}

QPixmap ShootMainWindowWithDocks(QWidget* window, const VLGallery::Look&)
{
    VLGallery::Settle();
    if (auto* document = window->findChild<VLDocumentWidget*>())
        document->GetView()->FitSizeToViewPort();
    // Finished pool work can post events, and handling those can start more work, so waiting and
    // settling take turns.
    for (int round = 0; round < 6; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        VLGallery::Settle();
    }
    return window->grab();
}

// A static object, so the entry is registered before main runs.
VLGallery::Registrar mainWindowDocksRegistrar(QStringLiteral("mainwindowdocks"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("main-window-history-navigator"), BuildMainWindowWithDocks, ShootMainWindowWithDocks, 400},
    };
});

} // namespace
