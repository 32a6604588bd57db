/*
 * Paints a preview stroke in one go along the whole path: main dabs first, then, if the brush has
 * an enabled dual tip, that tip's dabs and one call that combines the two. The base class runs it
 * through Processing in a pool thread. Pen samples are ignored, and of the state only dabCount
 * moves on, so a further pass walks the path from its start again.
 */
#include "VLBrushPreviewTraceProcessor.h"

#include "VLStrokeRules.h"

VLBrushPreviewTraceProcessor::VLBrushPreviewTraceProcessor(QObject* parent)
    : VLBrushTraceProcessor(parent)
{
    // With the gain at zero, OnEnd queues no settle request for this walk.
    CalculateSmoothingParams(false, 0);
}

VLBrushTraceProcessor::TraceProcessData VLBrushPreviewTraceProcessor::Processing(QPainterPath path,
                                                                                 TraceProcessData state,
                                                                                 QList<Tablet::TabletProperties>*)
{
    const double length = path.length();
    // Put this way round, the length test turns away NaN as well as zero.
    if (!Brush() || !(length > 0.0))
        return state;
    const VLStrokeBrushParts parts(Brush());
    const double spacing = VLStrokeSpacingFraction(parts.brush->GetSpacing());
    const double roundness = parts.brush->GetRoundness(true) * 0.01;
    int size = std::max(parts.brush->GetPreviewSize(), 1);
    double step = VLStrokeStep(size, roundness, spacing);
    const bool scatterOn = parts.scatter && parts.scatter->IsEnabled();
    const bool sizeDynamics = parts.shape && parts.shape->HasPreviewSizeDynamics();

    for (double x = 0.0; x < length; x += step) {
        const double fraction = x / length;
        parts.brush->SetStrokePosition(fraction);
        // The step is renewed inside the loop, so the advance to the next dab already follows the
        // size of this one.
        if (sizeDynamics) {
            size = std::max(parts.shape->GetPreviewCurrentSize(), 1);
            step = VLStrokeStep(size, roundness, spacing);
        }
        QPointF point = path.pointAtPercent(fraction);
        if (scatterOn && state.dabCount != 0)
            point = Scatter(point, size, parts.scatter->GetScatter(true));
        PaintDab(parts.brush, point, state.dabCount++);
    }

    if (parts.dual && parts.dual->IsEnabled()) {
        const int dualSize = std::max(parts.dual->GetPreviewTipSize(), 1);
        // Tip size 20, spacing fraction 0.25 and roundness 100 give 20 * 0.25 * 100 * 0.01 = 5
        // pixels; the floor of 1 keeps the loop moving.
        const double dualStep = std::max(
            dualSize * VLStrokeSpacingFraction(parts.dual->GetTipSpacing()) * parts.dual->GetRoundness() * 0.01, 1.0);
        const int amount = parts.dual->GetTipScatter();
        for (double x = 0.0; x < length; x += dualStep) {
            QPointF point = path.pointAtPercent(x / length);
            if (amount > 0)
                point = Scatter(point, dualSize, amount);
            DrawDualBrush(parts.brush, point);
        }
        CombineDualBrushAndMainBrush(parts.dual->GetCombineMode());
    }
    return state;
}
