#pragma once

// Paints one brush stroke at a time without blocking its caller. The
// caller starts a stroke (Begin), feeds it points with pen samples (MoveTo,
// LineTo) or whole paths (Path), ends it (End) and is told by PaintFinished
// when every dab is painted and every changed area handed over. The
// requests cross to the tracer (VLBrushTraceProcessor) in the painter's
// worker thread as queued signals, in the order they were made. Each stroke
// gets a serial at Begin that its tracer hands back with its completion, so
// a stroke is finished by its own completion only.
//
// The painter owns every tracer it is given: a replaced tracer is deleted
// once its thread has stopped, so callers never delete a tracer they handed
// over. The brush is the painter's own copy, made and released through the
// program's brush factory.

#include "TabletProperties.h"

#include <QMetaType>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>

class IBrush;
class QThread;
class VLBrushTraceProcessor;

class VLBrushPainter : public QObject
{
    Q_OBJECT

public:
    enum State { Idle = 0, Painting = 1, Finishing = 2 };

    explicit VLBrushPainter(QObject* parent = nullptr);
    ~VLBrushPainter() override;

    void Begin();
    void MoveTo(const QPointF& point, const Tablet::TabletProperties& sample);
    void LineTo(const QPointF& point, const Tablet::TabletProperties& sample);
    void Path(const QPainterPath& path);
    void End();
    // Lets the smoothed pen catch up with the last point, painting the dabs
    // that fall due on the way; nothing with smoothing off.
    void Settle();
    // One dab at `point` with the next dab index; spacing and carry stay as
    // they are.
    void Dab(const QPointF& point, const Tablet::TabletProperties& sample);

    // Refused (with a log line) while a stroke is open or finishing.
    void SetBrush(const IBrush* brush);
    // Only while idle; a null tracer stops and deletes the current one. A
    // tracer whose thread the system cannot make is deleted at once, and
    // the painter is left without one (GetTraceProcessor null).
    void SetTraceProcessor(VLBrushTraceProcessor* tracer);
    // For tests: how the tracer's thread is started (null: QThread::start);
    // one that leaves the thread not running stands for a system that
    // could not make it.
    using ThreadStart = void (*)(QThread* thread);
    static void SetThreadStartForTesting(ThreadStart start);
    void CalculateSmoothingParams(bool enabled, int value) const;
    // While finishing: blocks until the stroke is complete, then idle and
    // PaintFinished on the calling thread.
    void WaitForFinished();

    int GetState() const { return m_state; }
    IBrush* GetBrush() const { return m_brush; }
    VLBrushTraceProcessor* GetTraceProcessor() const { return m_tracer; }

public slots:
    // The tracer's completion of the stroke begun with serial `stroke`.
    void OnFinished(quint64 stroke);

signals:
    void PaintFinished();
    void ErrorPaint(QString message);

    void InternalMoveTo(QPointF point, Tablet::TabletProperties sample);
    void InternalLineTo(QPointF point, Tablet::TabletProperties sample);
    // By value: a path still queued when the painter goes is freed with
    // its request.
    void InternalPath(QPainterPath path);
    void InternalClear(quint64 stroke);
    void InternalBrush(void* brush);
    void InternalEnd();
    void InternalSettle();
    void InternalDab(QPointF point, Tablet::TabletProperties sample);

private:
    void StopThread();

    static ThreadStart s_startThread;

    IBrush* m_brush = nullptr;
    int m_state = Idle;
    QThread* m_thread = nullptr;
    QPointer<VLBrushTraceProcessor> m_tracer;
    // The serial of the stroke last begun, counted over the painter's life
    // whatever tracer paints: a completion queued for an earlier stroke (one
    // WaitForFinished took, or one of a replaced tracer) never matches it.
    quint64 m_stroke = 0;
};

Q_DECLARE_METATYPE(QPainterPath)
