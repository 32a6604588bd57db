#pragma once

// The stroke tracer: keeps the path and pen samples of the stroke being
// painted, turns them into dabs in passes on the global thread pool and
// hands the changed areas over to its paint target. It lives in the
// painter's worker thread (VLBrushPainter); every request reaches it as a
// queued signal, so requests are handled in order.
//
// Subclasses supply the paint target: BeginStroke prepares it, PaintDab
// paints one dab into the stroke's working image (on the pass's pool
// thread), EndStroke hands the pixels of an area over (on a pool thread,
// possibly while a pass paints further dabs, so the two must be allowed to
// run at the same time). At most one pass and one EndStroke job run at a
// time; areas reported while an EndStroke job runs are united into the
// next one.
//
// A subclass whose PaintDab or EndStroke uses its own members calls
// StopWork() first thing in its destructor, so no pass or job still calls
// into a half-destroyed object.

#include "TabletProperties.h"

#include <QFutureWatcher>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QWaitCondition>

class IBrush;
class QRandomGenerator;

class VLBrushTraceProcessor : public QObject
{
    Q_OBJECT

public:
    // One dab waiting to be combined with the dabs of the other brush: its
    // position before and after scatter and the dab squares at both.
    struct DabRecord
    {
        QPointF position;
        QPointF drawnPosition;
        QRect area;
        QRect drawnArea;
    };

    // The state one pass hands to the next.
    struct TraceProcessData
    {
        double step = 0.0;
        double carry = 0.0;
        int nextElement = 0;
        int lastElement = 0;
        int dabCount = 0;
        QPointF smoothedPosition;
        QPointF smoothingVelocity;
        QPointF lastDabPosition;
        double dualCarry = 0.0;
        QPointF lastDualPosition;
        QList<QRect> combinedAreas;
        QList<DabRecord> dualDabs;
        QList<DabRecord> mainDabs;
        QRect combinedArea;
        // Ours: how many path elements the painting walk has seen, so an
        // element is never painted twice.
        int tracedElements = 0;
    };

    explicit VLBrushTraceProcessor(QObject* parent = nullptr);
    ~VLBrushTraceProcessor() override;

    // Blocks until the stroke is traced and handed over.
    void Wait();
    // Smoothing of the painting tracer: off when not enabled or for 0,
    // otherwise gain and damping from the strength (0..100, clamped). Called
    // only while no stroke is open.
    void CalculateSmoothingParams(bool enabled, int value);
    bool IsSmoothingOn() const { return m_smoothingOn; }
    float SmoothingGain() const { return m_smoothingGain; }
    float SmoothingDamping() const { return m_smoothingDamping; }
    // True when every element was traced and no pass runs or waits.
    bool IsTraceComplete() const;

    // The point moved by a random scatter offset of `scatter` percent of
    // `size`, drawn from `random` (the global generator when null); the
    // point itself when either amount is 0. `second` is not used.
    static QPointF UpdateBrushPos(const QPointF& point, const QPointF& second, int size, int scatter);
    static QPointF UpdateBrushPos(const QPointF& point, int size, int scatter, QRandomGenerator* random);

    // The generator the scatter draws from (null: the global one); set
    // while no stroke is open.
    void SetRandomGenerator(QRandomGenerator* random) { m_random = random; }
    QRandomGenerator* RandomGenerator() const { return m_random; }

    // The area where a dab can change pixels (null: everywhere). Outside it
    // the painting walk moves on without asking the brush or painting. Set
    // while no stroke is open.
    void SetPaintBounds(const QRectF& bounds) { m_paintBounds = bounds; }
    QRectF PaintBounds() const { return m_paintBounds; }

    // The tracer's view of the stroke (its own thread).
    const QPainterPath& StrokePath() const { return m_path; }
    const QList<Tablet::TabletProperties>& Samples() const { return m_samples; }
    TraceProcessData TraceState() const { return m_state; }
    IBrush* Brush() const { return m_brush; }

signals:
    // The stroke begun with serial `stroke` (OnClear) is traced and handed
    // over.
    void Complete(quint64 stroke);
    void ErrorPaint(QString message);
    void Invalidate(QRect area);

public slots:
    void OnBrush(void* brush);
    void OnMoveTo(const QPointF& point, const Tablet::TabletProperties& sample);
    void OnLineTo(const QPointF& point, const Tablet::TabletProperties& sample);
    void OnPath(const QPainterPath& path);
    // Opens the stroke with the painter's serial for it.
    void OnClear(quint64 stroke);
    void OnEnd();
    // Lets the smoothed pen catch up with the last point.
    void OnSettle();
    // One dab at `point` with the next dab index; spacing and carry stay.
    void OnDab(const QPointF& point, const Tablet::TabletProperties& sample);

protected:
    virtual void StartTraceProcessing();
    virtual TraceProcessData Processing(QPainterPath path, TraceProcessData state,
                                        QList<Tablet::TabletProperties>* samples);
    virtual void EndStroke(const QRect& area) = 0;
    virtual void BeginStroke() = 0;
    virtual QRect PaintDab(IBrush* brush, const QPointF& point, int index) = 0;
    virtual QRect DrawDualBrush(IBrush* brush, const QPointF& point);
    virtual void CombineDualBrushAndMainBrush(int mode);

    // Waits for the running pass and EndStroke job; pending areas are not
    // handed over. Subclass destructors call it first.
    void StopWork();

    // The smoothing rule, one step toward `pen`: true when a dab falls due,
    // at state.smoothedPosition, exactly `step` from the last dab.
    bool SmoothTowards(TraceProcessData& state, const QPointF& pen, double step) const;
    // The scatter offset of the tracer's generator.
    QPointF Scatter(const QPointF& point, int size, int scatter) const;

private slots:
    void OnProcessingReady(int index);
    void OnProcessingFinished();
    void OnInvalidate(const QRect& area);
    void OnInvalidateFinished();

private:
    friend class VLPaintingWalk;
    friend class VLBrushPainter;

    // A request that runs in a pass, after the elements that came before it.
    struct Request
    {
        enum Kind { Settle, Dab } kind;
        int elements;
        QPointF point;
        Tablet::TabletProperties sample;
    };

    TraceProcessData RunPass(const QPainterPath& path, TraceProcessData state,
                             QList<Tablet::TabletProperties> samples, const QList<Request>& requests);
    void RunSettle(TraceProcessData& state, const QPointF& pen, const QList<Tablet::TabletProperties>& samples);
    void RunDab(TraceProcessData& state, const Request& request, const QList<Tablet::TabletProperties>& samples);
    void CompleteStroke();
    void ClearComplete();
    void Enqueue(const Request& request);
    bool Busy() const { return m_passRunning || m_passRequested; }

    IBrush* m_brush = nullptr;
    QFutureWatcher<TraceProcessData>* m_resultWatcher = nullptr;
    QFutureWatcher<void>* m_handOverWatcher = nullptr;
    QPainterPath m_path;
    QList<Tablet::TabletProperties> m_samples;
    bool m_passRunning = false;
    bool m_passRequested = false;
    TraceProcessData m_state;
    bool m_endRequested = true;
    bool m_handOverRunning = false;
    bool m_handOverPending = false;
    QRect m_pendingArea;
    mutable QMutex m_completionMutex;
    QWaitCondition m_completionCondition;
    bool m_complete = false;
    // The serial of the open stroke, handed back with its completion.
    quint64 m_stroke = 0;
    bool m_smoothingOn = true;
    float m_smoothingGain = 0.0f;
    float m_smoothingDamping = 0.0f;
    // Ours: requests waiting for the next pass, the scatter generator and
    // the paint bounds.
    QList<Request> m_requests;
    QRandomGenerator* m_random = nullptr;
    QRectF m_paintBounds;
};
