/*
 * Supplies the brush tool's identity, bar and paint function, and gathers what a stroke paints
 * with. PreparePaintFunction copies the document, layer and mask choice, the bar's values, the
 * colours and the preset's texture and colour dynamics into m_function, which CreateTraceProcessor
 * fills and DeletePaintFunction drops. It answers false while there is no function or no preset.
 * Only the blend mode is loaded and saved here; the base is called first for the rest.
 */
#include "VLBrushTool.h"

#include "IBrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushTexture.h"
#include "IBrushTransfer.h"
#include "VLApplication.h"
#include "VLBrushToolbar.h"

#include <QCoreApplication>
#include <QLinearGradient>

namespace {

VLRetouchTool::Identity BrushIdentity()
{
    VLRetouchTool::Identity identity;
    identity.id = QStringLiteral("{00000000-0000-0000-0000-000000000005}");
    identity.name = QStringLiteral("Brush Tool");
    identity.icon = QStringLiteral("theme:tool-bar-brush.png");
    identity.displayName = QCoreApplication::translate("VLBrushTool", "Brush tool");
    identity.commandText = QCoreApplication::translate("VLBrushTool", "Brush tool");
    identity.commandIconKey = QStringLiteral("VLBrushTool:brush");
    identity.presetFile = QStringLiteral("brushtool_brushes.pre");
    identity.historyIcon = QStringLiteral("theme:tool-bar-brush_24.png");
    identity.position = 5;
    identity.shortcut = QKeySequence(Qt::Key_B);
    return identity;
}

} // namespace

VLBrushTool::VLBrushTool(QObject* parent) : VLRetouchTool(BrushIdentity(), parent) {}

VLBrushTool::~VLBrushTool()
{
    // Must run in this body: m_function is destroyed before the base's destructor starts, so
    // releasing the painter there would come too late.
    ReleasePainter();
}

void VLBrushTool::LoadSettings()
{
    VLRetouchTool::LoadSettings();
    if (VLBrushToolbarWidget* bar = GetBrushToolBar())
        bar->SetBlendMode(ReadIntSetting(SettingKey(QStringLiteral("mode")), 0));
}

void VLBrushTool::SaveSettings()
{
    VLRetouchTool::SaveSettings();
    // Without a bar nothing is written, so the stored mode stays as it was.
    if (auto* bar = qobject_cast<VLBrushToolbar*>(GetBrushToolBar()))
        VLApplication::SetUserValue(SettingKey(QStringLiteral("mode")), bar->GetBlendMode());
}

VLBrushToolbarWidget* VLBrushTool::CreateToolBar()
{
    return new VLBrushToolbar;
}

VLBrushTraceProcessor* VLBrushTool::CreateTraceProcessor()
{
    return MakeProcessor(m_function);
}

void VLBrushTool::DeletePaintFunction()
{
    DropPaintFunction(m_function);
}

bool VLBrushTool::PreparePaintFunction(const QPointF&)
{
    VLBrushPaintFunction* function = m_function.get();
    if (!function)
        return false;
    auto* bar = qobject_cast<VLBrushToolbar*>(GetBrushToolBar());
    const bool mask = IsMaskSelected();
    function->SetDocument(CurrentDocument());
    function->SetLayerIndex(GetCurrentLayerIndex());
    function->SetMaskSelected(mask);
    function->SetOpacity(bar ? bar->GetOpacity() : 100);
    function->SetFlow(bar ? bar->GetFlow() : 100);
    function->SetBlendMode(VLBrushBlendOperation(bar ? bar->GetBlendMode() : 0));

    IBrush* brush = GetCurrentPreset();
    if (!brush)
        return false;
    if (auto* transfer = dynamic_cast<IBrushTransfer*>(brush))
        function->SetTransferEnabled(transfer->IsEnabled());

    const QColor foreground = mask ? VLApplication::GetMaskForeground() : VLApplication::GetForeground();
    const QColor background = mask ? VLApplication::GetMaskBackground() : VLApplication::GetBackground();
    function->SetForegroundColor(foreground);
    function->SetBackgroundColor(background);
    QColor colour = foreground;
    // Recorded before colour dynamics can change the colour, so the recent colours get the picked
    // foreground and not a jittered one.
    if (VLApplication* application = VLApplication::GetInstance())
        application->SetRecentColor(colour);
    QLinearGradient gradient;
    gradient.setColorAt(0.0, foreground);
    gradient.setColorAt(1.0, background);
    function->SetGradient(gradient);

    auto* texture = dynamic_cast<IBrushTexture*>(brush);
    // 0 means no enabled texture, 1 a texture with IsUseColor off, 2 one with it on. A null
    // texture gives 0, so the pattern is asked for only from a real one.
    const int textureMode = texture && texture->IsEnabled() ? (texture->IsUseColor() ? 2 : 1) : 0;
    function->SetTextureMode(textureMode);
    function->SetTextureImage(textureMode ? texture->GetPatternImage() : QImage());

    auto* dynamics = dynamic_cast<IBrushColorDynamics*>(brush);
    int dynamicsMode = 0;
    // A gradient wins over jitter. Jitter per tip is left to the paint function as mode 1;
    // otherwise the colour is drawn once here and the mode stays 0, so SetColor below passes on
    // the jittered colour. Texture mode 1 skips all of this.
    if (dynamics && dynamics->IsEnabled() && textureMode != 1) {
        if (dynamics->IsUseGradient())
            dynamicsMode = 2;
        else if (dynamics->IsApplyPerTip() && dynamics->IsJitterActive())
            dynamicsMode = 1;
        else if (dynamics->IsJitterActive())
            colour = dynamics->MakeColor(colour, foreground, background);
    }
    function->SetColorDynamicsMode(dynamicsMode);
    if (textureMode != 1 && dynamicsMode == 0)
        function->SetColor(colour);
    return true;
}
