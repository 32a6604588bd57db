/*
 * Supplies the burn tool's identity and hands it, with the burn flag set, to the dodge tool's
 * protected constructor; the dodge code does the rest.
 */
#include "VLBurnTool.h"

#include "VLToolBoxGroups.h"

#include <QCoreApplication>

namespace {

VLRetouchTool::Identity BurnIdentity()
{
    VLRetouchTool::Identity identity;
    identity.id = QStringLiteral("{00000000-0000-0000-0000-000000000013}");
    identity.name = QStringLiteral("Burn Tool");
    identity.icon = QStringLiteral("theme:tool-bar-burn.png");
    identity.displayName = QCoreApplication::translate("VLBurnTool", "Burn tool");
    identity.commandText = QCoreApplication::translate("VLBurnTool", "Burn tool");
    identity.commandIconKey = QStringLiteral("VLBurnTool:brush");
    identity.presetFile = QStringLiteral("burntool_brushes.pre");
    identity.historyIcon = QStringLiteral("theme:tool-bar-burn_24.png");
    // Shares a tool box group with dodge, hence a group and place instead of a position and
    // shortcut.
    identity.group = VLToolBoxGroups::ToningGroup;
    identity.place = VLToolBoxGroups::BurnMember;
    return identity;
}

} // namespace

VLBurnTool::VLBurnTool(QObject* parent) : VLDodgeTool(BurnIdentity(), true, parent) {}

// Nothing to release here: VLDodgeTool owns the paint function and its destructor calls
// ReleasePainter.
VLBurnTool::~VLBurnTool() = default;
