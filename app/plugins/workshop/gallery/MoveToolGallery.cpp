// The move tool in the gallery, in the real main window: the tool box's
// first button and the option bar over a document of two pictures, both
// chosen, so the bar's align buttons stand enabled; and the transformation
// frame ("Show Transformation Controls") around the one chosen picture.
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTMainWindow.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "MoveTool.h"
#include "VLConvertImage.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLEssentials.h"
#include "VLGalleryToolTables.h"
#include "VLGallery.h"
#include "VLImageFileManager.h"
#include "VLMenuManager.h"
#include "VLMoveToolbar.h"
#include "VLRecentManager.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"
#include "VLWorkshop.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMainWindow>

namespace {

// Builds a window with one tool and a document of two layers, then takes it in one of two states.
// BuildMoveWindow fills both globals through the row lambda and BuildWorkshopWindow; Shoot reads
// them, sets the layer selection, grabs the window and clears them. The flag passed by ShootMove
// and ShootFrame is all that separates the two entries. Build and shot must come in pairs, as the
// globals hold one window's state at a time.
MoveTool* g_moveTool = nullptr;
VLWorkshop* g_moveWorkshop = nullptr;

const std::vector<VLGeneralToolRow>& MoveRows()
{
    // The lambda records the tool as it hands it over, so Shoot can reach its option bar without
    // searching the workshop.
    static const std::vector<VLGeneralToolRow> rows = {
        {"Move tool", []() -> VLGeneralTool* { return g_moveTool = new MoveTool; }},
    };
    return rows;
}

// An empty table that lives as long as the program, so a reference to it stays valid.
const std::vector<VLBasicToolRow>& NoBasicRows()
{
    static const std::vector<VLBasicToolRow> rows;
    return rows;
}

QWidget* BuildMoveWindow()
{
    KTMainWindow* top = BuildWorkshopWindow(MoveRows(), NoBasicRows(), &g_moveWorkshop);
    MainWindow* main = top->GetMainWindow();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->SetDocumentSize(QSize(640, 420));
    // The pictures overlap on purpose of their positions: this one covers x 40 to 400 and y 40 to
    // 280, the next x 220 to 420 and y 160 to 300, so they share x 220 to 400 and y 160 to 280.
    document->InsertLayerWithImage(QStringLiteral("Harbour"), ConvertImage(VLGallery::SamplePicture(360, 240, 9)),
                                   QPoint(40, 40), 0, 1.0, 1);
    document->InsertLayerWithImage(QStringLiteral("Boat"), ConvertImage(VLGallery::SamplePicture(200, 140, 4)),
                                   QPoint(220, 160), 0, 1.0, 1);
    document->SetDocumentName(QStringLiteral("harbour.velx"));
    main->AddDocument(document, QString(), QByteArray());
    return top;
}

QPixmap Shoot(QWidget* window, bool frame)
{
    VLGallery::Settle();
    auto* top = static_cast<KTMainWindow*>(window);
    auto* widget = qobject_cast<VLDocumentWidget*>(top->GetMainWindow()->GetDocumentArea()->CurrentDocument());
    VLDocumentView* view = widget ? widget->GetView() : nullptr;
    // Without a view or a tool the staging is skipped, but the window is still grabbed and
    // released.
    if (view && g_moveTool) {
        view->SetFactor(1.0, QPointF(0, 0));
        QItemSelectionModel* selection = view->GetLayerSelection();
        // Starts from nothing, since a layer already selected would otherwise add to the choice
        // below.
        selection->clearSelection();
        if (!frame)
            selection->select(view->GetModel()->index(0, 0), QItemSelectionModel::Select);
        // Row 1 is selected in both cases; row 0 joins it only for the bar's picture, so the frame
        // surrounds a single layer.
        selection->select(view->GetModel()->index(1, 0), QItemSelectionModel::Select);
        if (frame && g_moveTool->GetToolBarWidget())
            g_moveTool->GetToolBarWidget()->ShowFrame(true);
    }
    VLGallery::Settle();
    const QPixmap shot = window->grab();
    // The global is dropped along with the workshop, so a later shot cannot mistake this tool for
    // its own.
    g_moveTool = nullptr;
    ReleaseWorkshopWindow(g_moveWorkshop);
    return shot;
}

QPixmap ShootMove(QWidget* window, const VLGallery::Look&)
{
    return Shoot(window, false);
}

QPixmap ShootFrame(QWidget* window, const VLGallery::Look&)
{
    return Shoot(window, true);
}

VLGallery::Registrar moveEntries(QStringLiteral("move"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("move-tool-bar"), BuildMoveWindow, ShootMove, 400},
        {QStringLiteral("move-tool-frame"), BuildMoveWindow, ShootFrame, 400},
    };
});

} // namespace
