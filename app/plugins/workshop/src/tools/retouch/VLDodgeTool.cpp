/*
 * Runs both toning tools, with m_burn telling them apart in two places: the bar's title, icon and
 * settings name, and the type of paint function made. Range and exposure travel from the settings
 * to the bar on load, and from the bar to the paint function in PreparePaintFunction. CanPaint
 * narrows the base's answer to raster layers with no mask selected.
 */
#include "VLDodgeTool.h"

#include "KTDocumentInterface.h"
#include "VLApplication.h"
#include "VLDodgeToolbar.h"
#include "VLToolBoxGroups.h"

#include <QCoreApplication>

namespace {

VLRetouchTool::Identity DodgeIdentity()
{
    VLRetouchTool::Identity identity;
    identity.id = QStringLiteral("{00000000-0000-0000-0000-000000000012}");
    identity.name = QStringLiteral("Dodge Tool");
    identity.icon = QStringLiteral("theme:tool-bar-dodge.png");
    identity.displayName = QCoreApplication::translate("VLDodgeTool", "Dodge tool");
    identity.commandText = QCoreApplication::translate("VLDodgeTool", "Dodge tool");
    identity.commandIconKey = QStringLiteral("VLDodgeTool:brush");
    identity.presetFile = QStringLiteral("dodgetool_brushes.pre");
    identity.historyIcon = QStringLiteral("theme:tool-bar-dodge_24.png");
    identity.group = VLToolBoxGroups::ToningGroup;
    identity.place = VLToolBoxGroups::DodgeMember;
    return identity;
}

} // namespace

VLDodgeTool::VLDodgeTool(QObject* parent) : VLDodgeTool(DodgeIdentity(), false, parent) {}

VLDodgeTool::VLDodgeTool(const Identity& identity, bool burn, QObject* parent)
    : VLRetouchTool(identity, parent), m_burn(burn)
{
}

VLDodgeTool::~VLDodgeTool()
{
    ReleasePainter();
}

void VLDodgeTool::LoadSettings()
{
    VLRetouchTool::LoadSettings();
    auto* bar = qobject_cast<VLDodgeToolbar*>(GetBrushToolBar());
    if (!bar)
        return;
    const int range = ReadIntSetting(SettingKey(QStringLiteral("range")), 2);
    // A stored range outside 0 to 2 falls back to 2 instead of the nearest end, while exposure is
    // clamped: a range of -1 becomes 2, an exposure of 130 becomes 100.
    bar->SetRange(range >= 0 && range <= 2 ? range : 2);
    bar->SetExposure(std::clamp(ReadIntSetting(SettingKey(QStringLiteral("exposure")), 50), 0, 100));
}

void VLDodgeTool::SaveSettings()
{
    VLRetouchTool::SaveSettings();
    auto* bar = qobject_cast<VLDodgeToolbar*>(GetBrushToolBar());
    if (!bar)
        return;
    VLApplication::SetUserValue(SettingKey(QStringLiteral("range")), bar->GetRange());
    VLApplication::SetUserValue(SettingKey(QStringLiteral("exposure")), bar->GetExposure());
}

VLBrushToolbarWidget* VLDodgeTool::CreateToolBar()
{
    auto* bar = new VLDodgeToolbar;
    if (m_burn) {
        bar->setWindowTitle(QCoreApplication::translate("VLBurnTool", "Burn brush toolbar"));
        bar->SetIcon(QStringLiteral("theme:tool-bar-burn.png"));
        bar->SetSettingsName(QStringLiteral("BurnToolbar"));
    }
    return bar;
}

bool VLDodgeTool::CanPaint(const QPointF& point)
{
    // The base lets a layer that is not raster be painted through its mask;
    // these tools never paint into masks.
    if (!VLRetouchTool::CanPaint(point) || IsMaskSelected())
        return false;
    KTDocumentInterface* document = CurrentDocument();
    return document && document->GetLayerType(uint(GetCurrentLayerIndex())) == 0;
}

VLBrushTraceProcessor* VLDodgeTool::CreateTraceProcessor()
{
    if (m_burn) {
        // MakeProcessor goes by the pointer's type, so a burn function needs a pointer of its own
        // type first. The move then hands ownership to the member, and the object keeps its
        // address, so a processor that refers to it is not disturbed.
        std::unique_ptr<VLBurnPaintFunction> burn;
        VLBrushTraceProcessor* processor = MakeProcessor(burn);
        m_function = std::move(burn);
        return processor;
    }
    return MakeProcessor(m_function);
}

void VLDodgeTool::DeletePaintFunction()
{
    DropPaintFunction(m_function);
}

bool VLDodgeTool::PreparePaintFunction(const QPointF&)
{
    if (!m_function)
        return false;
    auto* bar = qobject_cast<VLDodgeToolbar*>(GetBrushToolBar());
    KTDocumentInterface* document = CurrentDocument();
    const int layer = GetCurrentLayerIndex();
    m_function->SetDocument(document);
    // Source and target are the same document and layer: the tool works on the layer's own pixels.
    m_function->SetSourceDocument(document);
    m_function->SetLayerIndex(layer);
    m_function->SetSourceLayer(layer);
    m_function->SetMaskSelected(IsMaskSelected());
    // Opacity is fixed; the bar's exposure acts through the strength. Without a bar, 50 and 2
    // match the defaults of LoadSettings.
    m_function->SetOpacity(100);
    m_function->SetStrength(bar ? bar->GetExposure() : 50);
    m_function->SetRange(bar ? bar->GetRange() : 2);
    return true;
}
