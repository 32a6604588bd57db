/*
 * Collects the points, pen samples and requests of a stroke on the tracer's own thread and traces
 * them in passes on the thread pool. Each pass works on copies and returns a new TraceProcessData,
 * which becomes m_state before the next pass starts, so passes run one after another and carry on
 * where the last one stopped. Painted areas come back through Invalidate and are handed to
 * EndStroke in a second pool job. CompleteStroke runs when no further pass is wanted after the
 * end; it waits for the hand-over, then wakes Wait and emits Complete.
 */
#include "VLBrushTraceProcessor.h"

#include "VLDiagnostics.h"

#include <QMutexLocker>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QtConcurrent>

#include <cmath>

namespace {

bool TracerPointIsFinite(const QPointF& point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

// The first `count` elements of a path, as one polyline of their points.
QPainterPath TracerPathPrefix(const QPainterPath& path, int count)
{
    QPainterPath prefix;
    for (int i = 0; i < count && i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (i == 0 || element.isMoveTo())
            prefix.moveTo(element);
        else
            prefix.lineTo(element);
    }
    return prefix;
}

} // namespace

// Both watchers are children of the tracer, so moveToThread takes them along and their signals
// arrive on the tracer's thread.
VLBrushTraceProcessor::VLBrushTraceProcessor(QObject* parent)
    : QObject(parent)
    , m_resultWatcher(new QFutureWatcher<TraceProcessData>(this))
    , m_handOverWatcher(new QFutureWatcher<void>(this))
{
    // Minus one stands for a path without elements, as in Processing.
    m_state.lastElement = -1;
    connect(m_handOverWatcher, &QFutureWatcher<void>::finished, this, &VLBrushTraceProcessor::OnInvalidateFinished);
    connect(m_resultWatcher, &QFutureWatcher<TraceProcessData>::resultReadyAt, this,
            &VLBrushTraceProcessor::OnProcessingReady);
    connect(m_resultWatcher, &QFutureWatcher<TraceProcessData>::finished, this,
            &VLBrushTraceProcessor::OnProcessingFinished);
    // Dabs are painted in a pool thread; queueing brings their areas to the tracer's thread, where
    // the hand-over flags are read and written.
    connect(this, &VLBrushTraceProcessor::Invalidate, this, &VLBrushTraceProcessor::OnInvalidate,
            Qt::QueuedConnection);
}

VLBrushTraceProcessor::~VLBrushTraceProcessor()
{
    // The pool jobs hold a plain pointer to this object, so both must have ended before its
    // members go.
    StopWork();
    delete m_resultWatcher;
    delete m_handOverWatcher;
}

void VLBrushTraceProcessor::StopWork()
{
    m_passRequested = false;
    m_requests.clear();
    if (m_passRunning) {
        m_resultWatcher->waitForFinished();
        // Waiting delivers no signals, so OnProcessingFinished may not have run yet and the flag
        // is cleared by hand.
        m_passRunning = false;
    }
    if (m_handOverRunning) {
        m_handOverWatcher->waitForFinished();
        m_handOverRunning = false;
    }
}

// Blocks until CompleteStroke sets the flag. It must be called from another thread than the
// tracer's, since CompleteStroke runs there and could not get its turn.
void VLBrushTraceProcessor::Wait()
{
    QMutexLocker lock(&m_completionMutex);
    while (!m_complete)
        m_completionCondition.wait(&m_completionMutex);
}

// A higher value makes the smoothed pen trail more: 50 gives gain 0.06 and damping 0.475, 100
// gives 0.02 and 0.2. The damping multiplies the velocity, so a smaller number brakes harder.
void VLBrushTraceProcessor::CalculateSmoothingParams(bool enabled, int value)
{
    if (!enabled || value == 0) {
        m_smoothingOn = false;
        m_smoothingGain = 0.0f;
        m_smoothingDamping = 0.0f;
        return;
    }
    m_smoothingOn = true;
    const float x = float(qBound(0, value, 100)) / 100.0f;
    m_smoothingGain = (1.0f - x) * 0.08f + 0.02f;
    m_smoothingDamping = qBound(0.2f, 0.75f - 0.55f * x, 0.75f);
}

bool VLBrushTraceProcessor::IsTraceComplete() const
{
    return m_state.nextElement == m_state.lastElement && !Busy();
}

QPointF VLBrushTraceProcessor::UpdateBrushPos(const QPointF& point, const QPointF& /*second*/, int size, int scatter)
{
    return UpdateBrushPos(point, size, scatter, nullptr);
}

// Moves the point by whole pixels in x and y, each drawn separately. Scatter 50 gives k = 25 and u
// from -25 to 24; at size 40 that is an offset from -10 to 9, as the division by 100 drops the
// fraction.
QPointF VLBrushTraceProcessor::UpdateBrushPos(const QPointF& point, int size, int scatter, QRandomGenerator* random)
{
    if (scatter == 0 || size == 0)
        return point;
    QRandomGenerator* generator = random ? random : QRandomGenerator::global();
    const qint64 k = scatter < 2 ? 1 : scatter / 2;
    const auto offset = [&]() {
        const quint64 value = generator->generate();
        // The multiply and shift map a 32-bit random number onto 0 to 2k - 1 without a modulo.
        const qint64 u = qint64((value * quint64(2 * k)) >> 32) - k;
        return double(u * size / 100);
    };
    // x is drawn before y; swapping them would change the result for a given generator state.
    const double dx = offset();
    const double dy = offset();
    return QPointF(point.x() + dx, point.y() + dy);
}

QPointF VLBrushTraceProcessor::Scatter(const QPointF& point, int size, int scatter) const
{
    return UpdateBrushPos(point, size, scatter, m_random);
}

// Pulls the smoothed pen towards the real one like a damped spring and returns true when a dab is
// due, that is, when it is at least one step from the last dab. The caller then has to draw and
// update lastDabPosition, from which the next distance is measured.
bool VLBrushTraceProcessor::SmoothTowards(TraceProcessData& state, const QPointF& pen, double step) const
{
    // Step 10 with gain 0.06 gives k = 10 * 0.2 * 0.06 = 0.12; the floor of 0.01 keeps the pen
    // moving at small steps.
    float k = std::min(float(step * 0.2) * m_smoothingGain, 1.0f);
    k = std::max(k, 0.01f);
    const float dx = float(pen.x() - state.smoothedPosition.x());
    const float dy = float(pen.y() - state.smoothedPosition.y());
    state.smoothingVelocity += QPointF(dx * k, dy * k);
    state.smoothingVelocity *= m_smoothingDamping;
    state.smoothedPosition += state.smoothingVelocity;
    const float vx = float(state.smoothedPosition.x() - state.lastDabPosition.x());
    const float vy = float(state.smoothedPosition.y() - state.lastDabPosition.y());
    const float length = std::hypot(vx, vy);
    if (length < step)
        return false;
    // The overshoot is taken back, so the dab sits one step from the last, and is kept as
    // velocity. With step 10 and length 13 the pen retreats by 3 and the velocity becomes 3 long.
    const float excess = length - float(step);
    if (excess > 0.0f && length > 0.0f) {
        state.smoothingVelocity = QPointF(vx / length * excess, vy / length * excess);
        state.smoothedPosition -= state.smoothingVelocity;
    }
    return true;
}

// Nothing is drawn here; the preview pass calls this for its dual dabs, while the painting walk
// combines its own in Combine.
QRect VLBrushTraceProcessor::DrawDualBrush(IBrush*, const QPointF&)
{
    return QRect();
}

void VLBrushTraceProcessor::CombineDualBrushAndMainBrush(int) {}

// ---- requests -------------------------------------------------------------

void VLBrushTraceProcessor::OnBrush(void* brush)
{
    // The cast is right only for a pointer that was an IBrush* when it became void*. With null,
    // Processing still counts elements but paints none.
    m_brush = static_cast<IBrush*>(brush);
}

void VLBrushTraceProcessor::OnMoveTo(const QPointF& point, const Tablet::TabletProperties& sample)
{
    if (!TracerPointIsFinite(point)) {
        VL_LOG(QStringLiteral("A stroke point that is not finite was dropped."));
        return;
    }
    const int before = m_path.elementCount();
    m_path.moveTo(point);
    // A move right after a move replaces that element: its sample goes with it.
    if (m_path.elementCount() > before)
        m_samples.append(sample);
    else if (!m_samples.isEmpty())
        m_samples.last() = sample;
    StartTraceProcessing();
}

void VLBrushTraceProcessor::OnLineTo(const QPointF& point, const Tablet::TabletProperties& sample)
{
    if (!TracerPointIsFinite(point)) {
        VL_LOG(QStringLiteral("A stroke point that is not finite was dropped."));
        return;
    }
    const int before = m_path.elementCount();
    m_path.lineTo(point);
    // QPainterPath ignores a line to the point it is already at. The sample is then dropped too,
    // because samples are looked up by element index.
    if (m_path.elementCount() == before)
        return;
    m_samples.append(sample);
    StartTraceProcessing();
}

void VLBrushTraceProcessor::OnPath(const QPainterPath& path)
{
    bool dropped = false;
    // Curves come out flattened into line points. No pen samples are added for them.
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    for (const QPolygonF& polygon : polygons) {
        QPolygonF finite;
        finite.reserve(polygon.size());
        for (const QPointF& point : polygon) {
            if (TracerPointIsFinite(point))
                finite.append(point);
            else
                dropped = true;
        }
        if (!finite.isEmpty())
            m_path.addPolygon(finite);
    }
    if (dropped)
        VL_LOG(QStringLiteral("Stroke points that are not finite were dropped."));
    StartTraceProcessing();
}

void VLBrushTraceProcessor::OnClear(quint64 stroke)
{
    m_stroke = stroke;
    m_path = QPainterPath();
    m_samples.clear();
    m_state = TraceProcessData();
    m_state.lastElement = -1;
    m_requests.clear();
    m_endRequested = false;
    m_passRequested = false;
    ClearComplete();
    BeginStroke();
}

void VLBrushTraceProcessor::OnEnd()
{
    // From the first end on, later ends, settles and dabs of this stroke are ignored.
    if (m_endRequested)
        return;
    m_endRequested = true;
    // The smoothed pen trails the real one: it catches up before the end.
    if (m_smoothingOn && m_smoothingGain > 0.0f && m_path.elementCount() > 0) {
        // Queued directly, since OnSettle refuses once the end is requested. OnProcessingFinished
        // completes the stroke after that pass.
        Enqueue(Request{Request::Settle, m_path.elementCount(), QPointF(), {}});
        return;
    }
    // When work is still running, its finish completes the stroke; an empty stroke completes right
    // here, so a waiter is released.
    if (!Busy())
        CompleteStroke();
}

void VLBrushTraceProcessor::OnSettle()
{
    if (m_endRequested)
        return;
    Enqueue(Request{Request::Settle, m_path.elementCount(), QPointF(), {}});
}

void VLBrushTraceProcessor::OnDab(const QPointF& point, const Tablet::TabletProperties& sample)
{
    if (m_endRequested)
        return;
    if (!TracerPointIsFinite(point)) {
        VL_LOG(QStringLiteral("A dab point that is not finite was dropped."));
        return;
    }
    // The element count fixes the dab's place in the stroke: with 3 elements so far, it is painted
    // after those 3 and before the fourth.
    Enqueue(Request{Request::Dab, m_path.elementCount(), point, sample});
}

void VLBrushTraceProcessor::Enqueue(const Request& request)
{
    m_requests.append(request);
    StartTraceProcessing();
}

// ---- passes ---------------------------------------------------------------

void VLBrushTraceProcessor::StartTraceProcessing()
{
    // Points that arrive during a pass share one follow-up pass, however many they are.
    if (m_passRunning) {
        m_passRequested = true;
        return;
    }
    const QPainterPath path = m_path;
    const TraceProcessData state = m_state;
    // The pass gets its own copy of the samples: this thread appends to the
    // list while the pass reads it.
    const QList<Tablet::TabletProperties> samples = m_samples;
    const QList<Request> requests = m_requests;
    // The running pass has taken these requests; clearing the list makes each run once.
    m_requests.clear();
    m_resultWatcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [this, path, state, samples, requests]() {
        return RunPass(path, state, samples, requests);
    }));
    // The watcher reports through events on this thread, so the flag is set before
    // OnProcessingFinished can run.
    m_passRunning = true;
    m_passRequested = false;
}

VLBrushTraceProcessor::TraceProcessData VLBrushTraceProcessor::RunPass(const QPainterPath& path, TraceProcessData state,
                                                                       QList<Tablet::TabletProperties> samples,
                                                                       const QList<Request>& requests)
{
    // Requests run after the elements that came before them.
    for (const Request& request : requests) {
        // With 2 of 5 elements traced and a dab at 3, the pass traces a prefix of 3, paints the
        // dab, then traces the full path.
        if (request.elements > state.tracedElements)
            state = Processing(request.elements < path.elementCount() ? TracerPathPrefix(path, request.elements) : path,
                               state, &samples);
        // A settle without elements has no pen position to move to and is passed over.
        if (request.kind == Request::Dab)
            RunDab(state, request, samples);
        else if (request.elements > 0)
            RunSettle(state, path.elementAt(request.elements - 1), samples);
    }
    if (requests.isEmpty() || path.elementCount() > state.tracedElements)
        state = Processing(path, state, &samples);
    return state;
}

void VLBrushTraceProcessor::OnProcessingReady(int index)
{
    m_state = m_resultWatcher->resultAt(index);
}

void VLBrushTraceProcessor::OnProcessingFinished()
{
    m_passRunning = false;
    // This comes before the end check, so points and requests that arrived during the pass are
    // traced before the stroke completes.
    if (m_passRequested) {
        StartTraceProcessing();
        return;
    }
    if (m_endRequested)
        CompleteStroke();
}

// Locked because the painter calls this from its own thread when a stroke begins.
void VLBrushTraceProcessor::ClearComplete()
{
    QMutexLocker lock(&m_completionMutex);
    m_complete = false;
}

void VLBrushTraceProcessor::CompleteStroke()
{
    {
        QMutexLocker lock(&m_completionMutex);
        if (m_complete)
            return;
    }
    if (m_handOverRunning) {
        m_handOverWatcher->waitForFinished();
        // The flag has to be down before OnInvalidate below, or the pending area would only be
        // merged again instead of started.
        m_handOverRunning = false;
    }
    if (m_handOverPending) {
        OnInvalidate(m_pendingArea);
        m_handOverWatcher->waitForFinished();
        m_handOverRunning = false;
    }
    QMutexLocker lock(&m_completionMutex);
    m_complete = true;
    m_completionCondition.wakeAll();
    // Emitted with the mutex held, so a thread leaving Wait goes on only after the signal has been
    // sent.
    emit Complete(m_stroke);
}

// ---- hand-over ------------------------------------------------------------

void VLBrushTraceProcessor::OnInvalidate(const QRect& area)
{
    if (area.isEmpty())
        return;
    // One hand-over runs at a time; areas arriving meanwhile merge into their bounding rectangle,
    // so x 0 to 10 and x 20 to 30 become 0 to 30.
    if (m_handOverRunning) {
        m_pendingArea = m_pendingArea.isEmpty() ? area : m_pendingArea.united(area);
        m_handOverPending = true;
        return;
    }
    m_handOverWatcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [this, area]() { EndStroke(area); }));
    m_handOverPending = false;
    // The area may be a reference to m_pendingArea itself; the job took its copy above, so the
    // reset comes last.
    m_pendingArea = QRect();
    m_handOverRunning = true;
}

void VLBrushTraceProcessor::OnInvalidateFinished()
{
    m_handOverRunning = false;
    if (m_handOverPending)
        OnInvalidate(m_pendingArea);
}
