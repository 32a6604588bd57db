// The filters in the gallery: the dialogs of Add noise, the blurs, Sharpen,
// Smoothen, the shadows, High pass, Vignette, Diffuse glow and Refine selection as the filters build them, and the main window's Filter menu open as the plug-in fills it (Last
// filter named after an accepted Add noise, Add noise enabled).

#include "KTAddNoiseFilter.h"
#include "KTApplyLast.h"
#include "KTBlurFilters.h"
#include "KTImageFilter.h"
#include "VLRefineSelection.h"

#include <KTDialog.h>
#include <KTDocumentManager.h>
#include <VLNullDocumentManager.h>
#include <MdiArea.h>
#include <VLAdjustmentManager.h>
#include <VLGallery.h>
#include <VLMenuManager.h>
#include <VLToolGroupManager.h>
#include <VLUID.h>

#include <QAction>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

using GalleryDocumentManager = VLNullDocumentManager;

// The plug-in loaded once for the whole gallery, as the program loads it.
struct GalleryPlugin
{
    // The three manager singletons and the Filter menu are made before root.Initialize(), because
    // the filters place their actions through VLMenuManager. The plug-in list is read only after
    // that call.
    GalleryPlugin()
    {
        VLAdjustmentManager::InitInstance();
        VLToolGroupManager::InitInstance();
        VLMenuManager::InitInstance();
        menu = VLMenuManager::CreateMenu(VLMenuManager::FilterMenu, QStringLiteral("Filter"));
        area = new MdiArea(nullptr, MdiArea::Tabbed);
        manager = new GalleryDocumentManager(area);
        root.Initialize();
        for (VLPlugin* plugin : root.GetPlugins()) {
            // KTAddNoiseFilter is itself a KTFilter, so this object passes both casts and ends up
            // in noise as well as in filters.
            if (auto* filter = qobject_cast<KTAddNoiseFilter*>(plugin))
                noise = filter;
            if (auto* filter = qobject_cast<KTFilter*>(plugin))
                filters.insert(filter->GetID(), filter);
        }
    }
    // As a member, root is constructed before the constructor's body runs, so before the
    // InitInstance() calls. Work that needs the managers has to wait for Initialize().
    KTImageFilter root;
    QMenu* menu = nullptr;
    MdiArea* area = nullptr;
    GalleryDocumentManager* manager = nullptr;
    KTAddNoiseFilter* noise = nullptr;
    QHash<QString, KTFilter*> filters;
};

GalleryPlugin& FilterGalleryPlugin()
{
    // Made on the first call, which must come after the QApplication exists because widgets are
    // created. Holding a pointer means that no destructor runs at exit, when the application
    // object may be gone already.
    static GalleryPlugin* plugin = new GalleryPlugin;
    return *plugin;
}

// The dialog lives with the filter: the gallery shows a stand-in frame that
// takes the dialog's content for the picture and gives it back after.
QWidget* BuildFilterDialog(const QString& id)
{
    // The id must belong to a loaded filter: QHash::value() gives a null pointer for an unknown
    // key.
    KTDialog* dialog = FilterGalleryPlugin().filters.value(id)->GetBaseDialog();
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("GalleryFrame"));
    // The dialog outlives the frame, so it is hidden when the frame goes. With the dialog as
    // context, Qt drops the connection if the dialog is destroyed first.
    QObject::connect(frame, &QObject::destroyed, dialog, [dialog] { dialog->hide(); });
    dialog->adjustSize();
    dialog->Show();
    // Taken after adjustSize() and Show(), so that the frame gets the dialog's final size.
    frame->resize(dialog->size());
    // ShootFilterDialog receives only the frame and finds the dialog through this property. It is
    // stored as QObject*, a type QVariant handles without registration, and cast back there.
    frame->setProperty("dialog", QVariant::fromValue<QObject*>(dialog));
    return frame;
}

// The picture is grabbed from the dialog itself; the frame only leads to it and is never drawn
// here.
QPixmap ShootFilterDialog(QWidget* frame, const VLGallery::Look&)
{
    auto* dialog = qobject_cast<QWidget*>(frame->property("dialog").value<QObject*>());
    VLGallery::Settle();
    return dialog->grab();
}

QWidget* BuildFilterMenu()
{
    GalleryPlugin& plugin = FilterGalleryPlugin();
    // Names the first entry "Last filter (Add noise)". When the menu is built again with the same
    // filter, this call returns early and the text stays.
    Filter::KTApplyLast::Instance()->SetLastFilter(plugin.noise);
    // Set by hand, past CanApply(). A later UpdateActionState() of the filter would overwrite it.
    plugin.noise->GetAction()->setEnabled(true);
    auto* window = new QMainWindow;
    window->resize(520, 360);
    // QMenuBar::addMenu() takes no ownership of an existing menu, so the menu survives this window
    // and can go into the next one.
    window->menuBar()->addMenu(plugin.menu);
    window->setCentralWidget(new QWidget);
    // An open menu is a window of its own and would stay on the screen after the main window is
    // destroyed.
    QObject::connect(window, &QObject::destroyed, [] { FilterGalleryPlugin().menu->hide(); });
    return window;
}

QPixmap ShootFilterMenu(QWidget* window, const VLGallery::Look& look)
{
    QMenu* menu = FilterGalleryPlugin().menu;
    // popup() wants global coordinates. The point lies 8 pixels from the left edge, just under the
    // menu bar: a window at (100, 100) with a bar 22 high gives (108, 122). The cast relies on the
    // window coming from BuildFilterMenu.
    menu->popup(window->mapToGlobal(QPoint(8, static_cast<QMainWindow*>(window)->menuBar()->height())));
    VLGallery::Settle();
    return VLGallery::ComposeWithPopup(window, menu, look);
}

// The entries hold only functions, so registering them during static initialization loads no
// plug-in and makes no widget. FilterGalleryPlugin() is first reached when one of the builders
// runs.
VLGallery::Registrar g_filterGallery(QStringLiteral("filters"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("add-noise-dialog"), [] { return BuildFilterDialog(VLUID::FILTER_ADD_NOISE); },
         ShootFilterDialog, 120},
        {QStringLiteral("box-blur-dialog"), [] { return BuildFilterDialog(VLUID::FILTER_BOX_BLUR); },
         ShootFilterDialog, 120},
        {QStringLiteral("gaussian-blur-dialog"), [] { return BuildFilterDialog(VLUID::FILTER_GAUSSIAN_BLUR); },
         ShootFilterDialog, 120},
        {QStringLiteral("smoothen-dialog"), [] { return BuildFilterDialog(VLUID::FILTER_SMOOTHEN); },
         ShootFilterDialog, 120},
        {QStringLiteral("sharpen-dialog"), [] { return BuildFilterDialog(VLUID::FILTER_SHARPEN); },
         ShootFilterDialog, 120},
        {QStringLiteral("drop-shadow-dialog"), [] { return BuildFilterDialog(VLUID::FILTER_DROP_SHADOW); },
         ShootFilterDialog, 120},
        {QStringLiteral("inner-shadow-dialog"), [] { return BuildFilterDialog(VLUID::FILTER_INNER_SHADOW); },
         ShootFilterDialog, 120},
        {QStringLiteral("high-pass-dialog"), [] { return BuildFilterDialog(VLUID::FILTER_HIGH_PASS); },
         ShootFilterDialog, 120},
        {QStringLiteral("vignette-dialog"), [] { return BuildFilterDialog(VLUID::FILTER_VIGNETTE); },
         ShootFilterDialog, 120},
        {QStringLiteral("diffuse-glow-dialog"), [] { return BuildFilterDialog(VLUID::FILTER_DIFFUSE_GLOW); },
         ShootFilterDialog, 120},
        {QStringLiteral("refine-selection-dialog"), [] { return BuildFilterDialog(VLRefineSelection::ID); },
         ShootFilterDialog, 120},
        {QStringLiteral("filter-menu"), BuildFilterMenu, ShootFilterMenu, 120},
    };
});

} // namespace
