// The brush tools' option bars, each after its tool's activation with a
// round brush of 24 px current (the popup button shows the brush), the
// brush bar with its compact settings open under the button, the brush
// panel's stroke preview, and the retouch and quick selection bars (the
// latter also with Alt held and with a refine action given).

#include "BrushGallerySupport.h"

#include "VLBlurToolbar.h"
#include "VLBrushPanel.h"
#include "VLBrushToolbar.h"
#include "VLDodgeToolbar.h"
#include "VLEraserToolbar.h"
#include "VLHealingBrushToolbar.h"
#include "VLLiquifyToolbar.h"
#include "VLQuickSelectionToolBar.h"
#include "VLSpotHealingToolbar.h"
#include "VLStampToolbar.h"

#include <BrushGeneralPreviewList.h>
#include <BrushPreview.h>
#include <VLBrushPainter.h>
#include <VLBrushTraceProcessor.h>
#include <VLBrushSettings.h>
#include <VLBrushSettingsWidget.h>
#include <VLGallery.h>
#include <VLSmallBrushSettings.h>
#include <VLStringHelper.h>

#include <QAction>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>

namespace {

// The panel in its dock, made once as the main window makes it.
VLBrushSettings* BrushBarsPanel()
{
    // The instance is shared by all the bars made here, which is why each activation starts by
    // clearing the panel.
    if (!VLBrushSettingsWidget::GetInstance())
        VLBrushSettingsWidget::InitInstance(nullptr);
    return VLBrushSettingsWidget::GetInstance()->GetBrushes();
}

// The owning tool's activation with its presets, then its leaving: the bar
// keeps what it showed.
QWidget* ActivatedBrushBar(VLBrushToolbarWidget* bar)
{
    VLBrushSettings* panel = BrushBarsPanel();
    panel->Clear();
    bar->GetSmallBrushSettings()->Clear();
    QList<IBrush*> presets;
    // The order matters: 24 comes first because presets.first() becomes the current brush. The
    // list ends up as round 24, soft round 9, round 45 and round 70.
    for (int size : {24, 9, 45, 70})
        presets << BrushGalleryBrush(bar, size, size == 9 ? VLUID::BRUSH_SOFTROUND : VLUID::BRUSH_ROUND);
    for (IBrush* preset : presets) {
        // The same brush pointers go into the shared panel and into the bar's own compact list; no
        // copies are made here.
        panel->AddBrush(preset);
        bar->GetSmallBrushSettings()->AddBrush(preset);
    }
    bar->EnableDynamicProperties();
    panel->SetCurrentBrush(presets.first());
    bar->UpdateSmallBrushSettings();
    // Comes after the current brush is set and the compact settings are updated, so the bar has
    // taken both over before its links are cut.
    bar->DisconnectSignals();
    // The panel outlives the bar, so it has to let go of this bar's brushes. QObject emits
    // destroyed before it deletes its children, so brushes owned by the bar would still exist
    // while the panel drops them. The current brush is reset before the list is emptied. With
    // panel as the context object, the connection also ends if the panel goes first.
    QObject::connect(bar, &QObject::destroyed, panel, [panel] {
        panel->SetCurrentBrush(nullptr);
        panel->Clear();
    });
    bar->resize(1000, 42);
    return bar;
}

QWidget* BrushBar()
{
    // The tool's own values are set before the activation, as in the other makers that set values,
    // except for the tolerance of the refine variant.
    auto* bar = new VLBrushToolbar;
    bar->SetBlendMode(1);
    bar->SetOpacity(80);
    return ActivatedBrushBar(bar);
}

QWidget* DodgeBar()
{
    auto* bar = new VLDodgeToolbar;
    bar->SetRange(1);
    return ActivatedBrushBar(bar);
}

QWidget* BurnBar()
{
    // Burn has no class of its own here: it is the dodge bar with another settings name, title and
    // icon. These are set before the activation, so the bar already has its burn identity when the
    // presets arrive.
    auto* bar = new VLDodgeToolbar;
    bar->SetSettingsName(QStringLiteral("BurnToolbar"));
    bar->setWindowTitle(QStringLiteral("Burn brush toolbar"));
    bar->SetIcon(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:tool-bar-burn.png")));
    return ActivatedBrushBar(bar);
}

QWidget* StampBar()
{
    auto* bar = new VLStampToolbar;
    bar->SetAligned(false);
    return ActivatedBrushBar(bar);
}

QWidget* LiquifyBar()
{
    auto* bar = new VLLiquifyToolbar;
    bar->SetStrengthValue(65);
    bar->SetWarpMode(Liquify::SwirlRight);
    return ActivatedBrushBar(bar);
}

QWidget* QuickSelectionAltBar()
{
    auto* bar = new VLQuickSelectionToolBar;
    // The modifier state is given to the bar directly, so the shot does not depend on a real key
    // press or on keyboard focus.
    bar->SetModifiers(VLQuickSelectionToolBar::AltKey);
    return ActivatedBrushBar(bar);
}

// The gallery runs without the application core, so the button takes the
// action as the bar gives it a registered one.
QWidget* QuickSelectionRefineBar()
{
    auto* bar = new VLQuickSelectionToolBar;
    auto* refine = new QAction(QStringLiteral("Refine Edge"), bar);
    // The button is found by object name and used at once, so that name must match the bar's form.
    // The action is a child of the bar and goes with it.
    bar->findChild<QToolButton*>(QStringLiteral("m_pRefineSelection"))->setDefaultAction(refine);
    bar->SetTolerance(32);
    return ActivatedBrushBar(bar);
}

// Returns when the preview stops painting or after 200 turns of at most 100 ms, about 20 seconds
// in all; running out of turns is not reported, and the shot is then taken as things stand.
void WaitForBrushPanelPreview(BrushPreview* preview)
{
    for (int i = 0; i < 200 && preview->IsPainting(); ++i) {
        QEventLoop loop;
        QObject::connect(preview->Painter(), &VLBrushPainter::PaintFinished, &loop, &QEventLoop::quit);
        // Needed in case the painter finishes between the IsPainting check and the connection: the
        // signal would then be missed and the loop would never quit. The loop condition is checked
        // again after each turn, so an early wake-up does no harm.
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QPixmap ShootBrushBarPopup(QWidget* window, const VLGallery::Look& look)
{
    // The cast is unchecked, so this function may only be paired with makers that return a
    // VLBrushToolbarWidget, as BrushBar does.
    auto* bar = static_cast<VLBrushToolbarWidget*>(window);
    QToolButton* button = nullptr;
    // Several buttons can share this object name, so the text "..." picks out the one that opens
    // the compact settings. A bar using this function must have such a button.
    for (QToolButton* candidate : bar->findChildren<QToolButton*>(QStringLiteral("BRUSHSETTINGS")))
        if (candidate->text() == QStringLiteral("..."))
            button = candidate;
    button->setChecked(true);
    VLGallery::Settle();
    // The preset rows need a wait of their own between the two settles: the first lets the popup
    // open, the second lets the finished rows be laid out and drawn.
    WaitForPresetRows(bar->GetSmallBrushSettings()->BrushesList());
    VLGallery::Settle();
    const QPixmap shot = VLGallery::ComposeWithPopup(window, bar->GetSmallBrushSettings(), look);
    // Unchecked only after the picture is composed, since the popup has to be open for the shot.
    button->setChecked(false);
    return shot;
}

QWidget* BrushToolPanel()
{
    auto* panel = new VLBrushPanel;
    IBrush* brush = BrushGalleryBrush(panel, 20);
    brush->SetSpacing(15);
    panel->SetBrush(brush);
    panel->resize(266, 114);
    return panel;
}

// The stroke preview is painted asynchronously, so a plain grab could catch it half done. The look
// is not used, as there is no popup to compose.
QPixmap ShootBrushPanel(QWidget* widget, const VLGallery::Look&)
{
    VLGallery::Settle();
    WaitForBrushPanelPreview(static_cast<VLBrushPanel*>(widget)->GetPreview());
    VLGallery::Settle();
    return widget->grab();
}

// Each entry pairs a name with a maker and, where the plain widget is not enough, a shot function;
// {} leaves that out. BrushBar serves two entries, once plain and once with its popup.
const VLGallery::Registrar kBrushBarsGallery(QStringLiteral("brushbars"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("brush-toolbar"), BrushBar, {}, 40},
        {QStringLiteral("brush-toolbar-popup"), BrushBar, ShootBrushBarPopup, 200},
        {QStringLiteral("eraser-toolbar"), [] { return ActivatedBrushBar(new VLEraserToolbar); }, {}, 40},
        {QStringLiteral("dodge-toolbar"), DodgeBar, {}, 40},
        {QStringLiteral("burn-toolbar"), BurnBar, {}, 40},
        {QStringLiteral("stamp-toolbar"), StampBar, {}, 40},
        {QStringLiteral("brush-panel"), BrushToolPanel, ShootBrushPanel, 90},
        {QStringLiteral("healing-brush-toolbar"), [] { return ActivatedBrushBar(new VLHealingBrushToolbar); }, {}, 40},
        {QStringLiteral("spot-healing-toolbar"), [] { return ActivatedBrushBar(new VLSpotHealingToolbar); }, {}, 40},
        {QStringLiteral("blur-toolbar"), [] { return ActivatedBrushBar(new VLBlurToolbar); }, {}, 40},
        {QStringLiteral("liquify-toolbar"), LiquifyBar, {}, 40},
        {QStringLiteral("quick-selection-toolbar"), [] { return ActivatedBrushBar(new VLQuickSelectionToolBar); }, {},
         40},
        {QStringLiteral("quick-selection-toolbar-alt"), QuickSelectionAltBar, {}, 40},
        {QStringLiteral("quick-selection-toolbar-refine"), QuickSelectionRefineBar, {}, 40},
    };
});

} // namespace
