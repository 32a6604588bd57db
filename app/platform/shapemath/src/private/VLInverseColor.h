#pragma once

// Drawing in inverse colour: white drawn with an exclusive-or raster
// operation turns every pixel under it into its inverse, so a handle or an
// outline stays visible over any picture. Targets without raster
// operations use the difference blend, which inverts the same way under
// white; a target with neither draws plainly. Antialiasing is switched off:
// a partly covered pixel cannot be partly inverted, and each pixel must be
// drawn exactly once (twice would invert it back), so callers fill outlines
// made with QPainterPathStroker instead of stroking overlapping lines.

#include <QPainter>
#include <QPaintEngine>

namespace VLInverseColor {

// Sets the painter up for inverse drawing; false when the target can do
// neither, and the painter is left as it was.
inline bool Begin(QPainter* painter)
{
    const QPaintEngine* engine = painter->paintEngine();
    if (!engine)
        return false;
    if (engine->hasFeature(QPaintEngine::RasterOpModes)) {
        painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    } else if (engine->hasFeature(QPaintEngine::BlendModes)) {
        painter->setCompositionMode(QPainter::CompositionMode_Difference);
    } else {
        return false;
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, false);
    return true;
}

// The colour that inverts under Begin's modes.
inline QColor Ink()
{
    return QColor(255, 255, 255);
}

} // namespace VLInverseColor
