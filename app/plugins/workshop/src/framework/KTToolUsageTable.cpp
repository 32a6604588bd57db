/*
 * Turns a tool's name into a statistics event and a number, and sends them when the tool is
 * activated. Activations before SetUIReady(true) are dropped, not queued.
 */
#include "KTToolUsageTable.h"

#include "VLApplication.h"

#include <map>

namespace {

struct UsageTableRow
{
    const char* tool;
    const char* event;
    int number;
};

const UsageTableRow kUsageRows[] = {
    {"Spot Healing Tool", "tool_heal", 127},
    {"Healing Brush Tool", "tool_healing_brush", 127},
    {"RedEye", "tool_red_eye", 127},
    {"Crop Tool", "tool_crop", 1},
};

bool g_usageReady = false;

} // namespace

KTToolUsageTable::Row KTToolUsageTable::Lookup(const QString& toolName)
{
    // A listed name must match exactly, including case; it then overrides the derived name below.
    for (const UsageTableRow& row : kUsageRows) {
        if (toolName == QLatin1String(row.tool))
            return {QString::fromLatin1(row.event), row.number};
    }
    // Other names are derived: "Magic Wand Tool" loses its last five characters, is lowered to
    // "magic wand" and gives "tool_magic_wand" with the number 1.
    QString base = toolName;
    if (base.endsWith(QLatin1String(" Tool"), Qt::CaseInsensitive))
        base.chop(5);
    base = base.trimmed().toLower();
    base.replace(QLatin1Char(' '), QLatin1Char('_'));
    return {QStringLiteral("tool_") + base, 1};
}

void KTToolUsageTable::SetUIReady(bool ready)
{
    g_usageReady = ready;
}

bool KTToolUsageTable::IsUIReady()
{
    return g_usageReady;
}

void KTToolUsageTable::SendActivation(const QString& toolName, const QString& modeName)
{
    if (!g_usageReady)
        return;
    const Row row = Lookup(toolName);
    if (modeName.isEmpty())
        VLApplication::SendStatisticsEvent(row.event, row.number);
    else
        VLApplication::SendStatisticsEvent(row.event, row.number, {{QStringLiteral("type"), modeName}});
}
