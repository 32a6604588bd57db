// The Adjust menu's roads in the gallery: the Hue Saturation dialog over the
// split preview of a document window, the Adjust menu open as the plug-in
// fills it (Last adjustment named after an applied Hue Saturation) and the
// progress window of an Invert.

#include "ImageAdjustmentPlugin.h"
#include "KTApplyLastAdjustment.h"
#include "KTHueSaturation.h"
#include "KTOneShotAdjustments.h"

#include <KTDialog.h>
#include <KTBlackAndWhiteWidget.h>
#include <KTColorBalanceWidget.h>
#include <KTCurvesWidget.h>
#include <KTHueSaturationWidget.h>
#include <KTLevelsWidget.h>
#include <KTWBWidget.h>
#include <VLSpinBox.h>
#include <VLSlider.h>
#include <VLUID.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentManager.h>
#include <VLNullDocumentManager.h>
#include <KTOperationProgressDlg.h>
#include <MdiArea.h>
#include <VLAdjustmentManager.h>
#include <VLDocumentView.h>
#include <VLDocumentWidget.h>
#include <VLGallery.h>
#include <VLMenuManager.h>
#include <VLToolGroupManager.h>

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <QSlider>
#include <QTimer>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

using GalleryDocumentManager = VLNullDocumentManager;

// The plug-in loaded once for the whole gallery, as the program loads it.
struct GalleryPlugin
{
    // The order matters: the singletons come first, then the Adjust menu and the document manager,
    // and root.Initialize() last, so that the plug-in finds them all when it fills the menu.
    GalleryPlugin()
    {
        KTDocumentFactory::InitInstance();
        VLAdjustmentManager::InitInstance();
        VLToolGroupManager::InitInstance();
        VLMenuManager::InitInstance();
        menu = VLMenuManager::CreateMenu(VLMenuManager::AdjustMenu, QStringLiteral("Adjust"));
        area = new MdiArea(nullptr, MdiArea::Tabbed);
        manager = new GalleryDocumentManager(area);
        root.Initialize();
        // Picks out the two adjustments that the gallery names directly. BuildAdjustMenu() hands
        // on hue and BuildInvertProgress() calls invert, so both rely on the plug-in having them.
        for (VLPlugin* plugin : root.GetPlugins()) {
            if (auto* h = qobject_cast<KTHueSaturation*>(plugin))
                hue = h;
            if (auto* i = qobject_cast<KTInvert*>(plugin))
                invert = i;
        }
    }
    // Tells every adjustment of the plug-in which document window is the active one; null means
    // that there is none. Plug-ins of other kinds are passed over.
    void Follow(VLDocumentWidget* window)
    {
        for (VLPlugin* plugin : root.GetPlugins())
            if (auto* adjustment = qobject_cast<KTImageAdjustment*>(plugin))
                adjustment->OnDocumentActivated(window);
    }
    ImageAdjustmentPlugin root;
    QMenu* menu = nullptr;
    MdiArea* area = nullptr;
    GalleryDocumentManager* manager = nullptr;
    KTHueSaturation* hue = nullptr;
    KTInvert* invert = nullptr;
};

GalleryPlugin& AdjustGalleryPlugin()
{
    // Built at the first call, not at program start, because its widgets need a running
    // QApplication. It is never deleted, so no widget of it is destroyed after the application
    // object at exit.
    static GalleryPlugin* plugin = new GalleryPlugin;
    return *plugin;
}

// A document window showing a photograph-like layer, its row selected;
// with cast, the photograph has a cool blue cast (for the automatic
// corrections).
VLDocumentWidget* DocumentWindow(bool cast = false)
{
    // Needs KTDocumentFactory::InitInstance() to have run, which happens in GalleryPlugin's
    // constructor.
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    const QImage picture = VLGallery::SamplePicture(480, 320, 7).convertToFormat(QImage::Format_ARGB32);
    VLImageRGBA32 layer(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // The mask sets the alpha byte to 255, so every pixel of the layer is opaque whatever
            // the sample picture holds.
            KTRGBA32i p(quint32(picture.pixel(x, y)) | 0xff000000u);
            if (cast)
                p = KTRGBA32i(p.r() * 3 / 4, p.g() * 7 / 8, std::min(255, p.b() + 50), 255);
            layer.SetPixel(x, y, p);
        }
    document->SetDocumentSize(layer.Size());
    document->InsertLayerWithImage(QStringLiteral("Photo"), layer, QPoint(0, 0), 0, 1.0, 1);
    auto* window = new VLDocumentWidget;
    window->resize(760, 480);
    // The document goes into the view before the selection is touched, as the row selected below
    // belongs to the layer inserted above.
    window->GetView()->SetDocument(document);
    QItemSelectionModel* selection = window->GetView()->GetLayerSelection();
    selection->select(selection->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return window;
}

// The adjustment of an identifier among the plug-in's.
KTImageAdjustment* GalleryAdjustment(const QString& id)
{
    // Gives null for an identifier the plug-in does not have. The callers use the result directly,
    // so an entry may name just those adjustments that the plug-in provides.
    for (VLPlugin* plugin : AdjustGalleryPlugin().root.GetPlugins())
        if (auto* adjustment = qobject_cast<KTImageAdjustment*>(plugin); adjustment && adjustment->GetID() == id)
            return adjustment;
    return nullptr;
}

// The document window the dialog of the adjustment opens over.
std::function<QWidget*()> BuildDialog(const QString& id, bool cast = false)
{
    // The window is built later, when the gallery runs this function, so id and cast are captured
    // by value.
    return [id, cast] {
        // Called for its effect: it brings up the plug-in and the document factory, which
        // DocumentWindow() uses on the next line.
        AdjustGalleryPlugin();
        VLDocumentWidget* window = DocumentWindow(cast);
        window->show();
        AdjustGalleryPlugin().Follow(window);
        // Runs when the window goes. ShootDialog() rejects its own dialog, so the test for Open
        // catches one still open at that point. The dialog is closed before the adjustments are
        // told that no document is active. By the time destroyed is emitted the window is no
        // longer a VLDocumentWidget, so the handler does not touch it.
        QObject::connect(window, &QObject::destroyed, [id] {
            KTImageAdjustment* adjustment = GalleryAdjustment(id);
            if (adjustment->GetRoadState() == KTImageAdjustment::Open)
                adjustment->GetDialog()->Reject();
            AdjustGalleryPlugin().Follow(nullptr);
        });
        return window;
    };
}

// Opens the adjustment's dialog from its menu entry, changes a setting as
// a user would (tweak), waits for the preview in the layer, so the split
// shows both sides, and shoots the dialog over the window.
std::function<QPixmap(QWidget*, const VLGallery::Look&)> ShootDialog(
    const QString& id, const std::function<void(KTAdjustmentWidget*)>& tweak)
{
    // Both captures are copies, because the function outlives the call that makes it. The window
    // has to come from BuildDialog(), which has made it the active document.
    return [id, tweak](QWidget* window, const VLGallery::Look& look) {
        KTImageAdjustment* adjustment = GalleryAdjustment(id);
        VLGallery::Settle();
        adjustment->OnActivateAdjustment();
        // If the session has no widget of this type, the tweak and the waiting are skipped and the
        // dialog is shot as it opened.
        auto* widget = qobject_cast<KTAdjustmentWidget*>(adjustment->GetSessionWidget(KTImageAdjustment::BaseSession));
        if (widget) {
            tweak(widget);
            KTPreviewEngine* engine = widget->GetEngine();
            QElapsedTimer clock;
            clock.start();
            // Waits until the engine is done, but for ten seconds at most, so a preview that never
            // ends costs a poor picture and not a hanging gallery.
            while (engine->IsProcessing() && clock.elapsed() < 10000) {
                // The engine delays its work by a timer after a change. Firing timeout by hand
                // starts the work without waiting for the interval.
                if (engine->RestartTimer()->isActive())
                    QMetaObject::invokeMethod(engine->RestartTimer(), "timeout");
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            // The document composes the written preview on its blending thread.
            clock.restart();
            // Nothing is asked here about the state of the blending, so the loop takes its full
            // 700 ms. Handling events meanwhile lets the results of the other thread arrive and
            // the window repaint.
            while (clock.elapsed() < 700)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        VLGallery::Settle();
        // The picture has to be taken before Reject(), while the dialog and its preview are still
        // there.
        const QPixmap picture = VLGallery::ComposeWithPopup(window, adjustment->GetDialog(), look);
        // The widget is used once more below, so Reject() has to leave the session widget alive.
        adjustment->GetDialog()->Reject();
        // The next opening starts from the defaults.
        if (widget)
            widget->OnReset();
        return picture;
    };
}

// Takes the first slider that findChildren() lists, which depends on the order of the children in
// the widget. QList::value() gives null for an empty list, so a widget without sliders is left as
// it is. setValue() holds the number within the slider's range.
void MoveFirstSlider(KTAdjustmentWidget* widget, int value)
{
    if (QSlider* slider = widget->findChildren<QSlider*>().value(0))
        slider->setValue(value);
}

// Changes the entries at index 0 and leaves the rest of the parameters at their defaults. The
// widget has to be a KTLevelsWidget, since the result of the cast is used directly.
void TweakLevels(KTAdjustmentWidget* widget)
{
    auto* levels = qobject_cast<KTLevelsWidget*>(widget);
    KTLevelsWidget::Params params;
    params.inputs[0][0] = 30;
    params.inputs[0][1] = 220;
    params.gammas[0] = 1.3;
    levels->SetValue(params);
    // The values were set by code, so both signals are emitted by hand to announce them as a
    // user's edit would.
    emit levels->ValueChanged();
    emit levels->DataChanged();
}

void TweakCurves(KTAdjustmentWidget* widget)
{
    auto* curves = qobject_cast<KTCurvesWidget*>(widget);
    KTCurvesWidget::Params params;
    // The end points stay in the corners; 70 goes down to 40 and 180 up to 215, an S shape that
    // adds contrast and is easy to see in the split preview.
    params.curves[0] = {QPoint(0, 0), QPoint(70, 40), QPoint(180, 215), QPoint(255, 255)};
    curves->SetValue(params);
    emit curves->ValueChanged();
    emit curves->DataChanged();
}

void TweakColorBalance(KTAdjustmentWidget* widget)
{
    auto* balance = qobject_cast<KTColorBalanceWidget*>(widget);
    // Needs no signals by hand, unlike the levels and the curves: QSlider::setValue() emits
    // valueChanged itself. The slider between these two keeps its value.
    balance->Slider(0)->setValue(45);
    balance->Slider(2)->setValue(-30);
}

QWidget* BuildAdjustMenu()
{
    GalleryPlugin& plugin = AdjustGalleryPlugin();
    // Set before the menu is shown, so that its entry for the last adjustment already carries the
    // name.
    Adjustment::KTApplyLast::Instance()->SetLastAdjustment(plugin.hue);
    // As over one selected raster layer: every entry enabled.
    for (QAction* action : plugin.menu->actions())
        action->setEnabled(!action->isSeparator());
    auto* window = new QMainWindow;
    window->resize(520, 480);
    // addMenu() does not take the menu over. It stays with the plug-in, outlives this window and
    // can be put into the next one.
    window->menuBar()->addMenu(plugin.menu);
    window->setCentralWidget(new QWidget);
    // The menu may still be open as a popup when its window goes, so it is hidden then.
    QObject::connect(window, &QObject::destroyed, [] { AdjustGalleryPlugin().menu->hide(); });
    return window;
}

QPixmap ShootAdjustMenu(QWidget* window, const VLGallery::Look& look)
{
    QMenu* menu = AdjustGalleryPlugin().menu;
    // popup() returns at once where exec() would wait for a choice, so the picture can be taken
    // with the menu open. The menu hangs just below the menu bar. The cast relies on the window
    // coming from BuildAdjustMenu().
    menu->popup(window->mapToGlobal(QPoint(8, static_cast<QMainWindow*>(window)->menuBar()->height())));
    VLGallery::Settle();
    return VLGallery::ComposeWithPopup(window, menu, look);
}

QWidget* BuildInvertProgress()
{
    auto* dialog = new KTOperationProgressDlg;
    dialog->SetProgressLabel(AdjustGalleryPlugin().invert->GetName() + QLatin1Char(':'));
    // The range is set first so that the position falls within it: 1500 of 4000 draws the bar at
    // 37.5 percent.
    dialog->SetProgressRange(0, 4000);
    dialog->SetProgressPos(1500);
    return dialog;
}

// Created at program start, before there is an application object. Making the entries just builds
// functions; the plug-in and the windows come up when one of them is run. The entries that correct
// colours ask for the blue cast, so that their effect shows. The progress window has no shooting
// function of its own.
VLGallery::Registrar g_adjustGallery(QStringLiteral("adjustments"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("hue-saturation-over-preview"), BuildDialog(VLUID::ADJ_HUE_SATURATION),
         ShootDialog(VLUID::ADJ_HUE_SATURATION, [](KTAdjustmentWidget* w) { MoveFirstSlider(w, 150); }), 300},
        {QStringLiteral("levels-over-preview"), BuildDialog(VLUID::ADJ_LEVELS),
         ShootDialog(VLUID::ADJ_LEVELS, TweakLevels), 300},
        {QStringLiteral("curves-over-preview"), BuildDialog(VLUID::ADJ_CURVES),
         ShootDialog(VLUID::ADJ_CURVES, TweakCurves), 300},
        {QStringLiteral("color-balance-over-preview"), BuildDialog(VLUID::ADJ_COLOR_BALANCE),
         ShootDialog(VLUID::ADJ_COLOR_BALANCE, TweakColorBalance), 300},
        {QStringLiteral("colorize-over-preview"), BuildDialog(VLUID::ADJ_COLORIZE),
         ShootDialog(VLUID::ADJ_COLORIZE, [](KTAdjustmentWidget* w) { MoveFirstSlider(w, 60); }), 300},
        {QStringLiteral("tint-over-preview"), BuildDialog(VLUID::ADJ_TINT),
         ShootDialog(VLUID::ADJ_TINT, [](KTAdjustmentWidget* w) { MoveFirstSlider(w, 90); }), 300},
        {QStringLiteral("photo-filter-over-preview"), BuildDialog(VLUID::ADJ_PHOTO_FILTER),
         ShootDialog(VLUID::ADJ_PHOTO_FILTER, [](KTAdjustmentWidget* w) { MoveFirstSlider(w, 80); }), 300},
        {QStringLiteral("black-and-white-over-preview"), BuildDialog(VLUID::ADJ_BLACK_AND_WHITE),
         ShootDialog(VLUID::ADJ_BLACK_AND_WHITE,
                     [](KTAdjustmentWidget* w) { qobject_cast<KTBlackAndWhiteWidget*>(w)->ModeButton(3)->setChecked(true); }),
         300},
        {QStringLiteral("brightness-contrast-over-preview"), BuildDialog(VLUID::ADJ_BRIGHTNESS_CONTRAST),
         ShootDialog(VLUID::ADJ_BRIGHTNESS_CONTRAST, [](KTAdjustmentWidget* w) { MoveFirstSlider(w, 40); }), 300},
        {QStringLiteral("color-temperature-over-preview"), BuildDialog(VLUID::ADJ_COLOR_TEMPERATURE, true),
         ShootDialog(VLUID::ADJ_COLOR_TEMPERATURE, [](KTAdjustmentWidget* w) { MoveFirstSlider(w, 3800); }), 300},
        {QStringLiteral("white-balance-over-preview"), BuildDialog(VLUID::ADJ_WHITE_BALANCE, true),
         ShootDialog(VLUID::ADJ_WHITE_BALANCE,
                     [](KTAdjustmentWidget* w) {
                         // Both setters emit their own change signals, so the preview starts
                         // without further help. The cast result is used directly, so this tweak
                         // belongs to the white balance entry alone.
                         auto* wb = qobject_cast<KTWBWidget*>(w);
                         wb->PowerBox()->setValue(80);
                         wb->AdvancedBox()->setChecked(true);
                     }),
         300},
        {QStringLiteral("color-enhancer-over-preview"), BuildDialog(VLUID::ADJ_COLOR_ENHANCER, true),
         ShootDialog(VLUID::ADJ_COLOR_ENHANCER, [](KTAdjustmentWidget* w) { MoveFirstSlider(w, 80); }), 300},
        {QStringLiteral("adjust-menu"), BuildAdjustMenu, ShootAdjustMenu, 200},
        {QStringLiteral("invert-progress"), BuildInvertProgress, {}, 40},
    };
});

} // namespace
