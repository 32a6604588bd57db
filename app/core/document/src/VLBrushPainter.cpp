#include "VLBrushPainter.h"

#include "IBrushFactory.h"
#include "VLApplication.h"
#include "VLBrushTraceProcessor.h"
#include "VLDiagnostics.h"

#include <QThread>

VLBrushPainter::ThreadStart VLBrushPainter::s_startThread = [](QThread* thread) {
    thread->start(QThread::InheritPriority);
};

void VLBrushPainter::SetThreadStartForTesting(ThreadStart start)
{
    s_startThread = start ? start : [](QThread* thread) { thread->start(QThread::InheritPriority); };
}

VLBrushPainter::VLBrushPainter(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<Tablet::TabletProperties>("Tablet::TabletProperties");
    qRegisterMetaType<QPainterPath>("QPainterPath");
}

VLBrushPainter::~VLBrushPainter()
{
    StopThread();
    if (IBrushFactory* factory = VLApplication::GetBrushFactory(); factory && m_brush)
        factory->ReleaseBrush(m_brush);
    m_brush = nullptr;
}

void VLBrushPainter::StopThread()
{
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    // The thread's end deletes its tracer; one that never ran there goes now.
    delete m_tracer.data();
    m_tracer = nullptr;
}

void VLBrushPainter::Begin()
{
    if (m_state != Idle || !m_tracer)
        return;
    m_state = Painting;
    // The stroke is open from here, so WaitForFinished never takes the
    // completion of the stroke before.
    m_tracer->ClearComplete();
    emit InternalClear(++m_stroke);
}

void VLBrushPainter::MoveTo(const QPointF& point, const Tablet::TabletProperties& sample)
{
    if (m_state == Painting)
        emit InternalMoveTo(point, sample);
}

void VLBrushPainter::LineTo(const QPointF& point, const Tablet::TabletProperties& sample)
{
    if (m_state == Painting)
        emit InternalLineTo(point, sample);
}

void VLBrushPainter::Path(const QPainterPath& path)
{
    if (m_state == Painting)
        emit InternalPath(path);
}

void VLBrushPainter::End()
{
    if (m_state != Painting)
        return;
    m_state = Finishing;
    emit InternalEnd();
}

void VLBrushPainter::Settle()
{
    if (m_state == Painting)
        emit InternalSettle();
}

void VLBrushPainter::Dab(const QPointF& point, const Tablet::TabletProperties& sample)
{
    if (m_state == Painting)
        emit InternalDab(point, sample);
}

void VLBrushPainter::SetBrush(const IBrush* brush)
{
    if (m_state != Idle) {
        VL_LOG(QStringLiteral("Unable to set brush while processing."));
        return;
    }
    IBrushFactory* factory = VLApplication::GetBrushFactory();
    if (!factory)
        return;
    if (m_brush)
        factory->ReleaseBrush(m_brush);
    m_brush = brush ? factory->CreateCopy(brush) : nullptr;
    emit InternalBrush(m_brush);
}

void VLBrushPainter::SetTraceProcessor(VLBrushTraceProcessor* tracer)
{
    if (tracer == m_tracer || m_state != Idle)
        return;
    if (m_tracer) {
        disconnect(this, nullptr, m_tracer, nullptr);
        disconnect(m_tracer, nullptr, this, nullptr);
    }
    StopThread();
    if (!tracer)
        return;

    m_thread = new QThread;
    s_startThread(m_thread);
    // A thread counts as running from the call that starts it, and stops
    // counting when the system could not make it (the address space used
    // up): the painter then has no tracer and paints nothing (waiting
    // here for it to run spun for ever).
    if (!m_thread->isRunning()) {
        VL_LOG(QStringLiteral("The brush painter's thread could not be started."));
        delete m_thread;
        m_thread = nullptr;
        delete tracer;
        return;
    }

    m_tracer = tracer;
    const auto queued = Qt::QueuedConnection;
    connect(this, &VLBrushPainter::InternalBrush, tracer, &VLBrushTraceProcessor::OnBrush, queued);
    connect(this, &VLBrushPainter::InternalMoveTo, tracer, &VLBrushTraceProcessor::OnMoveTo, queued);
    connect(this, &VLBrushPainter::InternalLineTo, tracer, &VLBrushTraceProcessor::OnLineTo, queued);
    connect(this, &VLBrushPainter::InternalPath, tracer, &VLBrushTraceProcessor::OnPath, queued);
    connect(this, &VLBrushPainter::InternalClear, tracer, &VLBrushTraceProcessor::OnClear, queued);
    connect(this, &VLBrushPainter::InternalEnd, tracer, &VLBrushTraceProcessor::OnEnd, queued);
    connect(this, &VLBrushPainter::InternalSettle, tracer, &VLBrushTraceProcessor::OnSettle, queued);
    connect(this, &VLBrushPainter::InternalDab, tracer, &VLBrushTraceProcessor::OnDab, queued);
    connect(tracer, &VLBrushTraceProcessor::ErrorPaint, this, &VLBrushPainter::ErrorPaint, queued);
    connect(tracer, &QObject::destroyed, m_thread, &QThread::quit, queued);
    connect(tracer, &VLBrushTraceProcessor::Complete, this, &VLBrushPainter::OnFinished, queued);

    // The painter owns the tracer from here on.
    tracer->setParent(nullptr);
    tracer->OnBrush(m_brush);
    tracer->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, tracer, &QObject::deleteLater);
}

void VLBrushPainter::CalculateSmoothingParams(bool enabled, int value) const
{
    if (m_tracer)
        m_tracer->CalculateSmoothingParams(enabled, value);
}

void VLBrushPainter::WaitForFinished()
{
    if (!m_tracer || m_state != Finishing)
        return;
    m_tracer->Wait();
    if (m_state != Finishing)
        return;
    m_state = Idle;
    emit PaintFinished();
}

void VLBrushPainter::OnFinished(quint64 stroke)
{
    // A completion still queued for a stroke WaitForFinished took, or for
    // one of a tracer replaced since (it arrives without a sender, and a new
    // tracer may have the old one's address), carries an earlier serial.
    if (stroke != m_stroke || m_state != Finishing)
        return;
    m_state = Idle;
    emit PaintFinished();
}
