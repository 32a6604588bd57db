// The panels of the docks and tools: the history with a redo tail, the
// navigator's three tabs following a view, the magnifier at 8 with a grid.

#include "VLColorSamplePanel.h"
#include "VLHistoryPanel.h"
#include "VLNavigatorPanel.h"
#include "VLZoomPanel.h"

#include <KTColorSampleModel.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KestCommand.h>
#include <KestUndoStack.h>
#include <VLConvertImage.h>
#include <VLDocumentView.h>
#include <VLGallery.h>

#include <QTabWidget>
#include <QThreadPool>
#include <QVBoxLayout>

#include <atomic>

namespace {

// Builds a document with one picture layer and ties its life to the owner: callers never release
// it themselves, and it must not be used once the owner is gone.
KTDocumentInterface* PanelsSampleDocument(QObject* owner, int width, int height, int seed)
{
    KTDocumentFactory::InitInstance();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->StopBlending();
    document->SetDocumentSize(QSize(width, height));
    document->InsertLayerWithImage(QStringLiteral("Picture"), ConvertImage(VLGallery::SamplePicture(width, height, seed)),
                                   QPoint(0, 0), 0, 1.0, 1);
    // Nothing ever sets this flag, so the rebuild is not cancelled from here.
    std::atomic<bool> cancelled{false};
    document->RebuildComposition(cancelled);
    // A widget deletes its children before destroyed is emitted, so a view that is a child of the
    // owner is gone before its document is released.
    QObject::connect(owner, &QObject::destroyed, [document] { KTDocumentFactory::Instance()->Release(document); });
    return document;
}

QPixmap PanelsShootAfterRenders(QWidget* widget, const VLGallery::Look&)
{
    // Handling the result of one job on the GUI thread can start another, so waiting for the pool
    // and settling take turns. The number of rounds is fixed; there is no test for idleness.
    for (int round = 0; round < 6; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        VLGallery::Settle();
    }
    return widget->grab();
}

// A history entry that is only a name. Undo and redo do nothing, so the index can be moved freely
// without touching the document.
class GalleryStep : public KestCommand
{
public:
    explicit GalleryStep(const QString& text) { setText(text); }
    void RedoExecute(KestCommandData*) override {}
    void UndoExecute(KestCommandData*) override {}
};

// A panel over a view of a sample document that stays off screen; the view
// goes with the panel.
template <typename Panel>
Panel* PanelOverView(VLDocumentView** viewOut)
{
    auto* panel = new Panel;
    auto* view = new VLDocumentView(panel);
    // The window flag keeps the view out of the panel's own area while the panel stays its parent.
    // A plain child would be laid over the panel and show up in the grab.
    view->setWindowFlags(Qt::Window);
    view->resize(300, 200);
    view->SetDocument(PanelsSampleDocument(panel, 640, 420, 5));
    view->GetHistory()->SetInitialMeta(QStringLiteral("Open"), QStringLiteral("default"));
    *viewOut = view;
    return panel;
}

QWidget* HistoryWithRedoTail()
{
    VLDocumentView* view = nullptr;
    auto* panel = PanelOverView<VLHistoryPanel>(&view);
    for (const char* step : {"Brush", "Eraser", "Fill", "Layer opacity", "Move", "Brush", "Gradient"})
        view->GetHistory()->push(new GalleryStep(QString::fromLatin1(step)));
    // Of the seven steps, the first four ("Brush" to "Layer opacity") count as done, and "Move",
    // "Brush" and "Gradient" are left to redo.
    view->GetHistory()->setIndex(4);
    panel->DocumentActivated(view);
    panel->EnableActions(true);
    panel->resize(220, 300);
    return panel;
}

QWidget* NavigatorAt(int tab)
{
    VLDocumentView* view = nullptr;
    auto* panel = PanelOverView<VLNavigatorPanel>(&view);
    // (320, 210) is the centre of the 640 by 420 picture. At 0.5 the picture measures 320 by 210,
    // slightly more than the 300 by 200 view, so the view does not quite cover it.
    view->SetFactor(0.5, QPointF(320, 210));
    panel->SetSourceView(view);
    panel->SetLookAt(QPoint(300, 200));
    panel->findChild<QTabWidget*>(QStringLiteral("m_pTabWidget"))->setCurrentIndex(tab);
    panel->resize(320, 300);
    return panel;
}

QWidget* MagnifierAtEight()
{
    auto* panel = new VLZoomPanel;
    panel->SetDocument(PanelsSampleDocument(panel, 320, 200, 3));
    panel->SetZoomValue(8);
    panel->SetGridType(1);
    // The point lies well inside the 320 by 200 picture. At 8 times, a panel 303 wide has room for
    // fewer than 38 picture pixels across.
    panel->SetLookPosition(QPoint(68, 84));
    panel->resize(303, 240);
    return panel;
}

// Samplers in RGB and CMYK, one outside the picture, the second selected.
QWidget* ColorSamples()
{
    auto* panel = new VLColorSamplePanel;
    KTDocumentInterface* document = PanelsSampleDocument(panel, 320, 200, 3);
    KTColorSampleModel* model = document->GetColorSamples();
    model->InsertPoint(0, QPoint(40, 30), QColor());
    model->InsertPoint(1, QPoint(160, 100), QColor());
    model->InsertPoint(2, QPoint(300, 180), QColor());
    // The format is set by row, so the third sampler has to be inserted before this call.
    model->SetDisplayFormat(2, KTColorSampleModel::SampleCMYK);
    // x = 400 lies beyond the picture's width of 320, which gives the sampler without a pixel
    // under it.
    model->InsertPoint(3, QPoint(400, 20), QColor());
    panel->SetModel(model);
    // Rows count from 0 and come with the model, so the selection follows SetModel.
    panel->SelectRow(1);
    panel->resize(303, 200);
    return panel;
}

// The navigator entries differ only in the tab index wrapped in their lambdas. Every entry uses
// the waiting shot, since a plain grab could come before background rendering is done.
const VLGallery::Registrar kPanelsGallery(QStringLiteral("panels"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("history-redo-tail"), HistoryWithRedoTail, PanelsShootAfterRenders, 120},
        {QStringLiteral("navigator-thumbnail"), [] { return NavigatorAt(0); }, PanelsShootAfterRenders, 200},
        {QStringLiteral("navigator-magnifier"), [] { return NavigatorAt(1); }, PanelsShootAfterRenders, 200},
        {QStringLiteral("navigator-histogram"), [] { return NavigatorAt(2); }, PanelsShootAfterRenders, 200},
        {QStringLiteral("magnifier-grid"), MagnifierAtEight, PanelsShootAfterRenders, 120},
        {QStringLiteral("color-samples"), ColorSamples, PanelsShootAfterRenders, 120},
    };
});

} // namespace
