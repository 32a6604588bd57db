/*
 * Supplies the blur variant of VLRetouchTool: its identity, its option bar and the settings of its
 * paint function. CreateTraceProcessor passes m_function to MakeProcessor, PreparePaintFunction
 * fills it from the bar and the current layer, and DeletePaintFunction drops it.
 */
#include "VLBlurTool.h"

#include "VLApplication.h"
#include "VLBlurToolbar.h"

#include <QCoreApplication>

namespace {

VLRetouchTool::Identity BlurIdentity()
{
    VLRetouchTool::Identity identity;
    identity.id = QStringLiteral("{00000000-0000-0000-0000-000000000009}");
    identity.name = QStringLiteral("Blur Tool");
    identity.icon = QStringLiteral("theme:tool-bar-blurbrush.png");
    identity.displayName = QCoreApplication::translate("VLBlurTool", "Blur tool");
    identity.commandText = QCoreApplication::translate("VLBlurTool", "Blur tool");
    identity.commandIconKey = QStringLiteral("VLBlurTool:brush");
    identity.presetFile = QStringLiteral("blurtool_brushes.pre");
    identity.historyIcon = QStringLiteral("theme:tool-bar-blurbrush_24.png");
    identity.position = 9;
    identity.shortcut = QKeySequence(Qt::Key_Y);
    return identity;
}

} // namespace

VLBlurTool::VLBlurTool(QObject* parent) : VLRetouchTool(BlurIdentity(), parent) {}

VLBlurTool::~VLBlurTool()
{
    // Called here because virtual calls from the base destructor no longer reach this class's
    // overrides.
    ReleasePainter();
}

void VLBlurTool::LoadSettings()
{
    VLRetouchTool::LoadSettings();
    // The blend mode is 0 when none is stored.
    if (VLBrushToolbarWidget* bar = GetBrushToolBar())
        bar->SetBlendMode(ReadIntSetting(SettingKey(QStringLiteral("mode")), 0));
}

void VLBlurTool::SaveSettings()
{
    VLRetouchTool::SaveSettings();
    if (auto* bar = qobject_cast<VLBlurToolbar*>(GetBrushToolBar()))
        VLApplication::SetUserValue(SettingKey(QStringLiteral("mode")), bar->GetBlendMode());
}

VLBrushToolbarWidget* VLBlurTool::CreateToolBar()
{
    return new VLBlurToolbar;
}

VLBrushTraceProcessor* VLBlurTool::CreateTraceProcessor()
{
    return MakeProcessor(m_function);
}

void VLBlurTool::DeletePaintFunction()
{
    DropPaintFunction(m_function);
}

int VLBlurTool::StrengthOf(int percent)
{
    // Maps 0 to 100 onto 0 to 255. Multiplying first matters in integer arithmetic: 50 gives 12750
    // / 100 = 127, while 50 / 100 would already be 0.
    return percent * 255 / 100;
}

bool VLBlurTool::PreparePaintFunction(const QPointF&)
{
    if (!m_function)
        return false;
    auto* bar = qobject_cast<VLBlurToolbar*>(GetBrushToolBar());
    KTDocumentInterface* document = CurrentDocument();
    const int layer = GetCurrentLayerIndex();
    m_function->SetBlendMode(VLBrushBlendOperation(bar ? bar->GetBlendMode() : 0));
    m_function->SetDocument(document);
    // Source and target are the same document and layer, so the blur works on the layer's own
    // pixels.
    m_function->SetSourceDocument(document);
    m_function->SetLayerIndex(layer);
    m_function->SetSourceLayer(layer);
    m_function->SetMaskSelected(IsMaskSelected());
    // Opacity stays at 100; the bar's opacity value sets the strength instead, and without a bar
    // that is the full 255.
    m_function->SetOpacity(100);
    m_function->SetStrength(StrengthOf(bar ? bar->GetOpacity() : 100));
    return true;
}
