#include "VLGroupDialog.h"

#include <KTResource.h>

#include <QCoreApplication>

namespace {

struct GroupColorEntry
{
    KTResource::ConstRole role;
    const char* name;
    QColor builtIn;
};

const GroupColorEntry kGroupColors[] = {
    {KTResource::LayerColorNoColor, QT_TRANSLATE_NOOP("VLGroupDialog", "No color"), QColor(0, 0, 0, 0)},
    {KTResource::LayerColorRed, QT_TRANSLATE_NOOP("VLGroupDialog", "Red"), QColor(210, 108, 139)},
    {KTResource::LayerColorOrange, QT_TRANSLATE_NOOP("VLGroupDialog", "Orange"), QColor(220, 143, 139)},
    {KTResource::LayerColorYellow, QT_TRANSLATE_NOOP("VLGroupDialog", "Yellow"), QColor(226, 188, 148)},
    {KTResource::LayerColorGreen, QT_TRANSLATE_NOOP("VLGroupDialog", "Green"), QColor(138, 182, 158)},
    {KTResource::LayerColorBlue, QT_TRANSLATE_NOOP("VLGroupDialog", "Blue"), QColor(141, 148, 216)},
    {KTResource::LayerColorViolet, QT_TRANSLATE_NOOP("VLGroupDialog", "Violet"), QColor(138, 116, 212)},
    {KTResource::LayerColorMagenta, QT_TRANSLATE_NOOP("VLGroupDialog", "Magenta"), QColor(194, 113, 208)},
};

} // namespace

QPair<QString, QColor> VLGroupDialog::GetGroupColor(Color color)
{
    const int value = int(color);
    if (value < 0 || value >= int(sizeof(kGroupColors) / sizeof(kGroupColors[0])))
        return {QString(), QColor(Qt::transparent)};
    const GroupColorEntry& entry = kGroupColors[value];
    const QVariant themed = KTResource::GetData(entry.role);
    QColor colour = themed.isValid() ? themed.value<QColor>() : entry.builtIn;
    if (!colour.isValid())
        colour = entry.builtIn;
    return {QCoreApplication::translate("VLGroupDialog", entry.name), colour};
}
