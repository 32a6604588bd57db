#include "VLHealingBrushTool.h"

#include "KTDocumentInterface.h"
#include "KTMessageBox.h"
#include "KestAppKeyHook.h"
#include "VLApplication.h"
#include "VLHealingBrushToolbar.h"
#include "VLToolBoxGroups.h"

#include <QCoreApplication>

namespace {

VLRetouchTool::Identity HealingBrushIdentity()
{
    VLRetouchTool::Identity identity;
    identity.id = QStringLiteral("{00000000-0000-0000-0000-000000000014}");
    identity.name = QStringLiteral("Healing Brush Tool");
    identity.icon = QStringLiteral("theme:healing-brush_white.png");
    identity.displayName = QCoreApplication::translate("VLHealingBrushTool", "Healing: Healing brush");
    identity.commandText = QCoreApplication::translate("VLHealingBrushTool", "Healing brush");
    identity.commandIconKey = QStringLiteral("VLSpotHealingTool:brush");
    identity.presetFile = QStringLiteral("healingbrush_brushes.pre");
    identity.historyIcon = QStringLiteral("theme:healing-brush_white_24.png");
    identity.group = VLToolBoxGroups::HealingGroup;
    identity.place = VLToolBoxGroups::HealingBrushMember;
    return identity;
}

} // namespace

VLHealingBrushTool::VLHealingBrushTool(QObject* parent) : VLStampTool(HealingBrushIdentity(), parent) {}

VLHealingBrushTool::~VLHealingBrushTool() = default;

QString VLHealingBrushTool::GetModeName() const
{
    return QStringLiteral("Healing_brush");
}

void VLHealingBrushTool::LoadSettings()
{
    VLRetouchTool::LoadSettings();
    auto* bar = qobject_cast<VLHealingBrushToolbar*>(GetBrushToolBar());
    if (!bar)
        return;
    bar->SetBlendMode(ReadIntSetting(SettingKey(QStringLiteral("mode")), 0));
    bar->SetAllLayers(ReadBoolSetting(SettingKey(QStringLiteral("alllayers")), true));
}

void VLHealingBrushTool::SaveSettings()
{
    VLRetouchTool::SaveSettings();
    auto* bar = qobject_cast<VLHealingBrushToolbar*>(GetBrushToolBar());
    if (!bar)
        return;
    VLApplication::SetUserValue(SettingKey(QStringLiteral("mode")), bar->GetBlendMode());
    VLApplication::SetUserValue(SettingKey(QStringLiteral("alllayers")), bar->IsAllLayers());
}

VLBrushToolbarWidget* VLHealingBrushTool::CreateToolBar()
{
    return new VLHealingBrushToolbar;
}

VLStampPaintFunction* VLHealingBrushTool::NewPaintFunction() const
{
    return new VLHealingPaintFunction;
}

bool VLHealingBrushTool::AllLayers() const
{
    auto* bar = qobject_cast<VLHealingBrushToolbar*>(GetBrushToolBar());
    return bar ? bar->IsAllLayers() : true;
}

int VLHealingBrushTool::BarBlendMode() const
{
    auto* bar = qobject_cast<VLHealingBrushToolbar*>(GetBrushToolBar());
    return bar ? bar->GetBlendMode() : 0;
}

int VLHealingBrushTool::BarOpacity() const
{
    auto* bar = qobject_cast<VLHealingBrushToolbar*>(GetBrushToolBar());
    return bar ? bar->GetOpacity() : 100;
}

bool VLHealingBrushTool::CheckSource()
{
    const QString name = PickKeyName();
    if (!GetSourceDocument()) {
        PostMessage(tr("Source area is not defined! Use '%1-Click' to define it.").arg(name, 0, QLatin1Char(' ')),
                    KTMessageBox::NoButton);
        return false;
    }
    if (GetSourceLayer() == -1) {
        if (AllLayers())
            PostMessage(tr("Source area is not defined! Use 'Alt-Click' to define it."), KTMessageBox::Close);
        else
            PostMessage(tr("Could not use the healing brush because the source layer is moved or deleted. Use "
                           "\"%1-click\" to define source area")
                            .arg(name, 0, QLatin1Char(' ')),
                        KTMessageBox::Close);
        return false;
    }
    return true;
}

void VLHealingBrushTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                                      const Tablet::TabletProperties& tablet)
{
    if (KestAppKeyHook::KeyState(PickKey()) && GetCurrentLayerIndex() < 1)
        return;
    VLStampTool::OnMousePress(pos, button, buttons, tablet);
}
