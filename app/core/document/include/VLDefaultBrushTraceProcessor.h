#pragma once

// The stroke tracer of the brush list's thumbnails: every pass walks the
// whole path by arc-length fraction at the thumbnail stroke's size, tapered
// along the stroke (a sine from the minimum size at both ends to the full
// size in the middle) when the brush asks for it, with an Invalidate per
// dab. It does not smooth.

#include "VLBrushTraceProcessor.h"

class VLDefaultBrushTraceProcessor : public VLBrushTraceProcessor
{
    Q_OBJECT

public:
    explicit VLDefaultBrushTraceProcessor(QObject* parent = nullptr);

protected:
    TraceProcessData Processing(QPainterPath path, TraceProcessData state,
                                QList<Tablet::TabletProperties>* samples) override;
};
