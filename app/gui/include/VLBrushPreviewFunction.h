#pragma once

// The paint functions of the brush previews. A function paints the dabs a
// stroke tracer hands it into a preview canvas (never a document): each dab
// enters a stroke layer, and the stroke layer laid over the canvas as it was
// when the stroke began becomes the canvas. The live function reads a
// brush's present settings and draws its dual brush too; the default
// function reads the settings the brush stores as its defaults.
//
// The tracer calls the function on its worker thread and on pool tasks,
// one dab after another; the owner keeps off the canvas while a stroke runs.
//
// The processor templates plug a function into the document library's
// tracers; a processor does not own its function.

#include "VLBrushPreviewTraceProcessor.h"
#include "VLDefaultBrushTraceProcessor.h"

#include <QImage>
#include <QPointF>
#include <QRect>

class IBrush;

class VLBrushPreviewFunction
{
public:
    VLBrushPreviewFunction();
    virtual ~VLBrushPreviewFunction();

    // The canvas the strokes are painted into (not owned); the dual canvas
    // takes its size.
    void SetTarget(QImage* target);
    // A stroke begins on a transparent canvas.
    void Begin();
    // One dab centred on the position (canvas pixels); an empty rectangle.
    virtual QRect PaintDab(IBrush* brush, const QPointF& position);
    // One dab of the dual brush into the dual canvas; the changed area.
    QRect DrawDualBrush(IBrush* brush, const QPointF& position);
    // The dual canvas combined into the canvas by the dual brush page's mode
    // index; the dual canvas's rectangle.
    QRect CombineDualBrushAndMainBrush(int mode);

    // The transfer state the dabs carry from one to the next, fractions.
    double OpacityNow() const { return m_opacityNow; }
    double OpacityCeiling() const { return m_opacityCeiling; }
    double Flow() const { return m_flow; }
    const QImage& DualCanvas() const { return m_dualCanvas; }

protected:
    // What a dab reads of the brush: the present or the default settings.
    struct DabSource
    {
        QImage dab;
        bool textureOn = false;
        QImage pattern;
        bool airbrushOn = false;
        int intensity = 100;
        bool transferRead = false;
        bool transferBlend = false;
        double transferOpacity = 0.0;
        double transferFlow = 0.0;
        double dabOpacity = 1.0;
        double strokeOpacity = 1.0;
    };

    // The dab with its texture and airbrush applied, the transfer state
    // updated.
    QImage PrepareDab(DabSource& source, const QPointF& position);
    // The dab prepared, into the stroke layer, and the stroke over the
    // background into the canvas.
    QRect PaintWith(DabSource& source, const QPointF& position);
    bool HasTarget() const { return m_target && !m_target->isNull(); }
    // The live settings' part of a dab other than the dab image.
    static void ReadLiveSettings(IBrush* brush, DabSource& source);
    // The pattern turned grey, kept while the brush hands out the same one.
    const QImage& GreyPattern(const QImage& pattern);

private:
    QImage* m_target = nullptr;
    QImage m_dualCanvas;
    QImage m_strokeLayer;
    QImage m_background;
    double m_opacityNow = 0.0;
    double m_opacityCeiling = 0.0;
    double m_flow = 0.0;
    QImage m_greyPattern;
    qint64 m_greyPatternKey = 0;
};

class VLBrushDefaultPreviewFunction : public VLBrushPreviewFunction
{
public:
    QRect PaintDab(IBrush* brush, const QPointF& position) override;
};

// The live preview's tracer with its paint function.
template <class Function>
class VLBrushPreviewTracePaintProcessor : public VLBrushPreviewTraceProcessor
{
public:
    VLBrushPreviewTracePaintProcessor()
        : VLBrushPreviewTraceProcessor(nullptr)
    {
    }
    ~VLBrushPreviewTracePaintProcessor() override { StopWork(); }

    void SetFunction(Function* function) { m_function = function; }

protected:
    void EndStroke(const QRect&) override {}
    void BeginStroke() override
    {
        if (m_function)
            m_function->Begin();
    }
    QRect PaintDab(IBrush* brush, const QPointF& position, int) override
    {
        return m_function ? m_function->PaintDab(brush, position) : QRect();
    }
    QRect DrawDualBrush(IBrush* brush, const QPointF& position) override
    {
        return m_function ? m_function->DrawDualBrush(brush, position) : QRect();
    }
    void CombineDualBrushAndMainBrush(int mode) override
    {
        if (m_function)
            m_function->CombineDualBrushAndMainBrush(mode);
    }

private:
    Function* m_function = nullptr;
};

// The preset list's tracer with its paint function; no dual brush.
template <class Function>
class VLDefaultBrushTracePaintProcessor : public VLDefaultBrushTraceProcessor
{
public:
    VLDefaultBrushTracePaintProcessor()
        : VLDefaultBrushTraceProcessor(nullptr)
    {
    }
    ~VLDefaultBrushTracePaintProcessor() override { StopWork(); }

    void SetFunction(Function* function) { m_function = function; }

protected:
    void EndStroke(const QRect&) override {}
    void BeginStroke() override
    {
        if (m_function)
            m_function->Begin();
    }
    QRect PaintDab(IBrush* brush, const QPointF& position, int) override
    {
        return m_function ? m_function->PaintDab(brush, position) : QRect();
    }

private:
    Function* m_function = nullptr;
};
