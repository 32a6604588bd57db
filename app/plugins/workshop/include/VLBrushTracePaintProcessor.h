#pragma once

// The stroke tracer of a paint function: the painter's tracer hands the
// stroke's begin, its dabs and its changed areas to the paint function
// (not owned; it outlives the processor, see VLBrushToolGeneral). The
// calls run on the painter's threads.

#include "VLBrushTraceProcessor.h"

template <class PF> class VLBrushTracePaintProcessor : public VLBrushTraceProcessor
{
public:
    explicit VLBrushTracePaintProcessor(PF* function, QObject* parent = nullptr)
        : VLBrushTraceProcessor(parent), m_function(function)
    {
    }
    ~VLBrushTracePaintProcessor() override { StopWork(); }

    PF* GetPaintFunction() const { return m_function; }

protected:
    void EndStroke(const QRect& area) override
    {
        if (m_function)
            m_function->End(area);
    }
    void BeginStroke() override
    {
        if (m_function)
            m_function->Begin();
    }
    QRect PaintDab(IBrush* brush, const QPointF& point, int index) override
    {
        return m_function ? m_function->PaintDab(brush, point, index) : QRect();
    }

private:
    PF* m_function;
};
