#pragma once

// The stroke tracer of the brush settings' stroke preview: every pass walks
// the whole path by arc-length fraction at the preview size, then the dual
// brush along the same path, and combines the two. It emits no Invalidate:
// the preview shows its image when the stroke is done. It does not smooth.

#include "VLBrushTraceProcessor.h"

class VLBrushPreviewTraceProcessor : public VLBrushTraceProcessor
{
    Q_OBJECT

public:
    explicit VLBrushPreviewTraceProcessor(QObject* parent = nullptr);

protected:
    TraceProcessData Processing(QPainterPath path, TraceProcessData state,
                                QList<Tablet::TabletProperties>* samples) override;
};
