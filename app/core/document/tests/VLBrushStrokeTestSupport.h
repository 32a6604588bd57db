#pragma once

// A recording brush and recording tracers for the painter's tests: the
// brush is the engine's with fixed answers where a test needs them, and it
// notes every pen sample, size request and dual position it is given; the
// tracer notes each BeginStroke, PaintDab and EndStroke with its thread and
// can hold PaintDab and EndStroke at gates.

#include "IBrushFactory.h"
#include "VLTestSupport.h"
#include "VLApplication.h"
#include "VLBrushImpl.h"
#include "VLBrushPainter.h"
#include "VLBrushPreviewTraceProcessor.h"
#include "VLBrushTraceProcessor.h"
#include "VLDefaultBrushTraceProcessor.h"
#include "VLPluginLoader.h"
#include "VLRoundTip.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <deque>

namespace VLStrokeTest {

// The brush plug-in loaded as the program loads it (the tests run without
// the application object), so the painter finds its brush factory.
inline IBrushFactory* LoadedBrushFactory()
{
    static VLPluginLoader* loader = nullptr;
    if (!loader && !VLApplication::GetBrushFactory()) {
        loader = new VLPluginLoader(QCoreApplication::applicationDirPath(), QString());
        loader->LoadPlugins(QStringList{QStringLiteral(VL_BRISTLES_FILE)});
    }
    return VLApplication::GetBrushFactory();
}

class RecordingBrush : public VLBrushImpl
{
public:
    explicit RecordingBrush(int size = 30, double spacing = 25.0)
        : VLBrushImpl(VLRoundTip::Shared())
    {
        VLBrushBasePart::SetSize(size);
        VLBrushBasePart::SetSpacing(spacing);
        SeedRandom(3);
    }

    // Fixed answers (negative: the engine's).
    double roundness = -1.0;
    bool usesTablet = false;
    std::deque<int> sizes;  // GetCurrentSize answers, in turn; empty: no size dynamics
    int scatter = -1;
    int tipSize = 10, tipSpacing = 50, tipScatter = 0;
    double tipRoundness = 100.0;

    // What the tracer gave the brush.
    mutable QMutex lock;
    QList<double> pressures;
    QList<double> strokePositions;
    QList<QPointF> dualPositions;
    QList<int> setSizes;

    double GetRoundness(bool current) const override
    {
        return roundness >= 0.0 ? roundness : VLBrushBasePart::GetRoundness(current);
    }
    bool UsesTabletProperties() const override { return usesTablet; }
    void SetTabletProperties(const Tablet::TabletProperties* sample) override
    {
        QMutexLocker guard(&lock);
        pressures.append(sample ? sample->pressure : -1.0);
    }
    void SetStrokePosition(double fraction) override
    {
        QMutexLocker guard(&lock);
        strokePositions.append(fraction);
    }
    bool HasSizeDynamics() const override { return !sizes.empty(); }
    int GetCurrentSize() override
    {
        QMutexLocker guard(&lock);
        const int size = sizes.front();
        if (sizes.size() > 1)
            sizes.pop_front();
        return size;
    }
    void SetCurrentSize(int size) override
    {
        QMutexLocker guard(&lock);
        setSizes.append(size);
    }
    int GetScatter(bool current) const override
    {
        return scatter >= 0 ? scatter : VLBrushScatterPart::GetScatter(current);
    }
    int GetTipSize() const override { return tipSize; }
    int GetPreviewTipSize() const override { return tipSize; }
    int GetTipSpacing() const override { return tipSpacing; }
    int GetTipScatter() const override { return tipScatter; }
    double GetRoundness() const override { return tipRoundness; }
    void SetDabPosition(const QPointF& position) override
    {
        QMutexLocker guard(&lock);
        dualPositions.append(position);
    }
};

struct DabCall
{
    IBrush* brush;
    QPointF point;
    int index;
    QThread* thread;
};

struct HandOver
{
    QRect area;
    QThread* thread;
};

// A gate a pool thread waits at while the test holds it.
struct Gate
{
    std::atomic<bool> closed{false};
    QSemaphore entered;
    QSemaphore open;

    void Pass()
    {
        if (!closed.load())
            return;
        entered.release();
        open.acquire();
    }
    void Release()
    {
        closed = false;
        open.release(1000);
    }
};

template <class Tracer>
class RecordingTracer : public Tracer
{
public:
    RecordingTracer()
    {
        // Runs on the pass's thread right after the tracer's own queued
        // hand-over was posted.
        QObject::connect(this, &VLBrushTraceProcessor::Invalidate, this,
                         [this](QRect) { invalidated.release(); }, Qt::DirectConnection);
    }
    ~RecordingTracer() override { this->StopWork(); }

    mutable QMutex lock;
    int beginStrokes = 0;
    QThread* beginThread = nullptr;
    QList<DabCall> dabs;
    QList<QPointF> dualDabs;
    QList<int> combineModes;
    QList<HandOver> handOvers;
    Gate paintGate;
    Gate handOverGate;
    QSemaphore invalidated;
    // The side of the square PaintDab reports as changed.
    int reportedSide = 4;

    QList<DabCall> Dabs() const
    {
        QMutexLocker guard(&lock);
        return dabs;
    }
    QList<QPointF> DabPoints() const
    {
        QList<QPointF> points;
        for (const DabCall& dab : Dabs())
            points.append(dab.point);
        return points;
    }
    QList<HandOver> HandOvers() const
    {
        QMutexLocker guard(&lock);
        return handOvers;
    }

    // Runs on the tracer's thread once every event posted to it so far is
    // handled.
    void Barrier() { QMetaObject::invokeMethod(this, [] {}, Qt::BlockingQueuedConnection); }

protected:
    void BeginStroke() override
    {
        QMutexLocker guard(&lock);
        ++beginStrokes;
        beginThread = QThread::currentThread();
    }
    QRect PaintDab(IBrush* brush, const QPointF& point, int index) override
    {
        paintGate.Pass();
        QMutexLocker guard(&lock);
        dabs.append(DabCall{brush, point, index, QThread::currentThread()});
        const int half = reportedSide / 2;
        return QRect(qRound(point.x()) - half, qRound(point.y()) - half, reportedSide, reportedSide);
    }
    QRect DrawDualBrush(IBrush*, const QPointF& point) override
    {
        QMutexLocker guard(&lock);
        dualDabs.append(point);
        return QRect(point.toPoint(), QSize(1, 1));
    }
    void CombineDualBrushAndMainBrush(int mode) override
    {
        QMutexLocker guard(&lock);
        combineModes.append(mode);
    }
    void EndStroke(const QRect& area) override
    {
        handOverGate.Pass();
        QMutexLocker guard(&lock);
        handOvers.append(HandOver{area, QThread::currentThread()});
    }
};

using PaintingTracer = RecordingTracer<VLBrushTraceProcessor>;
using PreviewTracer = RecordingTracer<VLBrushPreviewTraceProcessor>;
using ThumbnailTracer = RecordingTracer<VLDefaultBrushTraceProcessor>;

inline Tablet::TabletProperties Pen(double pressure = 1.0, int xTilt = 0, int yTilt = 0)
{
    Tablet::TabletProperties sample;
    sample.pressure = pressure;
    sample.xTilt = xTilt;
    sample.yTilt = yTilt;
    return sample;
}

// A painter with a recording tracer of the given kind whose passes paint
// with `brush` (handed to the tracer as the painter's copy would be).
template <class Tracer>
struct PainterRig
{
    explicit PainterRig(IBrush* brush, bool smoothing = false, int strength = 0)
        : tracer(new Tracer)
        , finished(&painter, &VLBrushPainter::PaintFinished)
    {
        painter.SetTraceProcessor(tracer);
        painter.CalculateSmoothingParams(smoothing, strength);
        emit painter.InternalBrush(brush);
    }

    // Ends the stroke and waits for PaintFinished.
    bool Finish()
    {
        const int before = finished.count();
        painter.End();
        return finished.count() > before || finished.wait(VLTest::Scaled(10000));
    }

    VLBrushPainter painter;
    Tracer* tracer;
    QSignalSpy finished;
};

} // namespace VLStrokeTest
