/*
 * Lays dabs along a path at intervals set by the brush's size, roundness and spacing, and emits
 * the area of each as it is painted. The dab count travels in the state passed in and returned, so
 * a caller can carry it from one path to the next.
 */
#include "VLDefaultBrushTraceProcessor.h"

#include "VLStrokeRules.h"

#include <cmath>

VLDefaultBrushTraceProcessor::VLDefaultBrushTraceProcessor(QObject* parent)
    : VLBrushTraceProcessor(parent)
{
    CalculateSmoothingParams(false, 0);
}

VLBrushTraceProcessor::TraceProcessData VLDefaultBrushTraceProcessor::Processing(QPainterPath path,
                                                                                 TraceProcessData state,
                                                                                 QList<Tablet::TabletProperties>*)
{
    const double length = path.length();
    // The negated comparison also turns away a NaN length; the state returns unchanged.
    if (!Brush() || !(length > 0.0))
        return state;
    const VLStrokeBrushParts parts(Brush());
    const double spacing = VLStrokeSpacingFraction(parts.brush->GetStrokeSpacing());
    const double roundness = parts.brush->GetStrokeRoundness() * 0.01;
    const int largest = std::max(parts.brush->GetStrokeSize(), 1);
    const int smallest = std::max(parts.brush->GetStrokeMinimumSize(), 1);
    const bool taper = parts.shape && parts.shape->IsEnabled() && parts.shape->IsStrokeTaperEnabled();
    const bool scatterOn = parts.scatter && parts.scatter->IsStrokeEnabled();
    double step = VLStrokeStep(largest, roundness, spacing);

    // Each call starts with a dab at the path's start; distance left over at the end is not
    // carried in the state.
    for (double x = 0.0; x < length; x += step) {
        const double fraction = x / length;
        // Without a taper the scatter scales with the stroke size.
        int size = largest;
        if (taper) {
            // With sizes 20 and 4, the dab is 4 at the start and 20 halfway; the step follows it.
            size = int(std::floor(std::sin(fraction * M_PI) * (largest - smallest) + smallest));
            step = VLStrokeStep(size, roundness, spacing);
        }
        parts.brush->SetStrokePosition(fraction);
        QPointF point = path.pointAtPercent(fraction);
        // Dab number 0 stays on the path unscattered.
        if (scatterOn && state.dabCount != 0)
            point = Scatter(point, size, parts.scatter->GetScatter(true));
        emit Invalidate(PaintDab(parts.brush, point, state.dabCount++));
    }
    return state;
}
