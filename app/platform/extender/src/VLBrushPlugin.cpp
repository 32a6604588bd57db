/*
 * Brush plug-in defaults: a null icon, and false for a path left unpainted.
 */
#include "VLBrushPlugin.h"

VLBrushPlugin::VLBrushPlugin(QObject* parent) : VLPlugin(parent) {}

VLBrushPlugin::~VLBrushPlugin() = default;

QPixmap VLBrushPlugin::GetIcon() const
{
    return QPixmap();
}

bool VLBrushPlugin::PaintPath(const QPainterPath&)
{
    return false;
}
