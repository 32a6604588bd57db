// The brush tool and the crop tool in the real main window: the tool box
// with the crop tool's button at its place and checked; the brush tool with
// its presets, the bar's compact popup open on the tool's brush list, and
// the properties dock showing the tool's brush panel (the stroke preview of
// the current brush).
#include "BrushGallerySupport.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTMainWindow.h"
#include "MainWindow.h"
#include "VLActivateAction.h"
#include "VLBrushToolGeneral.h"
#include "VLBrushToolbarWidget.h"
#include "VLConvertImage.h"
#include "VLGallery.h"
#include "VLGalleryToolTables.h"
#include "VLSmallBrushSettings.h"
#include "VLToolGroupManager.h"
#include "VLUserInteractionTool.h"
#include "VLWorkshop.h"

#include <QThreadPool>
#include <QToolButton>

#include <atomic>

namespace {

VLWorkshop* g_linksWorkshop = nullptr;

// The brush and crop rows of the workshop's own table, with the move tool
// and the eraser as neighbours in the tool box.
const std::vector<VLGeneralToolRow>& LinksRows()
{
    static const std::vector<VLGeneralToolRow> rows =
        WorkshopRowsNamed({"Move tool", "Crop tool", "Brush Tool", "Eraser Tool"});
    return rows;
}

const std::vector<VLBasicToolRow>& LinksBasicRows()
{
    static const std::vector<VLBasicToolRow> rows;
    return rows;
}

VLUserInteractionTool* LinksTool(const QString& name)
{
    if (!g_linksWorkshop)
        return nullptr;
    for (VLGeneralTool* tool : g_linksWorkshop->GetTools())
        if (tool->GetName() == name)
            return qobject_cast<VLUserInteractionTool*>(tool);
    return nullptr;
}

QWidget* BuildLinksWindow()
{
    BrushGalleryFactory();
    KTMainWindow* top = BuildWorkshopWindow(LinksRows(), LinksBasicRows(), &g_linksWorkshop);
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->SetDocumentSize(QSize(640, 420));
    document->InsertLayerWithImage(QStringLiteral("Picture"), ConvertImage(VLGallery::SamplePicture(640, 420, 5)),
                                   QPoint(0, 0), 0, 1.0, 1);
    std::atomic<bool> cancelled{false};
    document->RebuildComposition(cancelled);
    document->SetDocumentName(QStringLiteral("meadow.velx"));
    top->GetMainWindow()->AddDocument(document, QString(), QByteArray());
    // Presets of every size the list shows, owned by the tool from here.
    if (auto* brush = qobject_cast<VLBrushToolGeneral*>(LinksTool(QStringLiteral("Brush Tool")))) {
        IBrushFactory* factory = BrushGalleryFactory();
        QList<IBrush*> presets;
        for (int size : {12, 30, 60, 100}) {
            IBrush* preset = factory ? factory->CreateBrush(size == 30 ? VLUID::BRUSH_SOFTROUND : VLUID::BRUSH_ROUND)
                                     : nullptr;
            if (!preset)
                continue;
            preset->SetSize(size);
            presets << preset;
        }
        brush->SetPresets(presets);
        if (VLBrushToolbarWidget* bar = brush->GetBrushToolBar())
            bar->SetCurrentBrushIndex(1);
    }
    return top;
}

void SettleLinks()
{
    for (int round = 0; round < 4; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        VLGallery::Settle();
    }
}

QPixmap ShootBrushPopup(QWidget* window, const VLGallery::Look& look)
{
    VLGallery::Settle();
    auto* brush = qobject_cast<VLBrushToolGeneral*>(LinksTool(QStringLiteral("Brush Tool")));
    VLBrushToolbarWidget* bar = brush ? brush->GetBrushToolBar() : nullptr;
    if (!bar || !VLToolGroupManager::Activate(brush->GetActivateAction())) {
        const QPixmap shot = window->grab();
        ReleaseWorkshopWindow(g_linksWorkshop);
        return shot;
    }
    RaiseToolProperties(window);
    SettleLinks();
    QToolButton* button = nullptr;
    for (QToolButton* candidate : bar->findChildren<QToolButton*>(QStringLiteral("BRUSHSETTINGS")))
        if (candidate->text() == QStringLiteral("..."))
            button = candidate;
    if (button)
        button->setChecked(true);
    VLSmallBrushSettings* popup = bar->GetSmallBrushSettings();
    VLGallery::Settle();
    if (popup)
        WaitForPresetRows(popup->BrushesList());
    SettleLinks();
    const QPixmap shot = popup && popup->isVisible() ? VLGallery::ComposeWithPopup(window, popup, look) : window->grab();
    if (button)
        button->setChecked(false);
    ReleaseWorkshopWindow(g_linksWorkshop);
    return shot;
}

QPixmap ShootCrop(QWidget* window, const VLGallery::Look&)
{
    VLGallery::Settle();
    if (VLUserInteractionTool* crop = LinksTool(QStringLiteral("Crop tool")))
        VLToolGroupManager::Activate(crop->GetActivateAction());
    VLGallery::Settle();
    const QPixmap shot = window->grab();
    ReleaseWorkshopWindow(g_linksWorkshop);
    return shot;
}

VLGallery::Registrar brushLinksEntries(QStringLiteral("brush-links"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("brush-tool-compact-popup-and-panel"), BuildLinksWindow, ShootBrushPopup, 400},
        {QStringLiteral("crop-tool-button"), BuildLinksWindow, ShootCrop, 400},
    };
});

} // namespace
