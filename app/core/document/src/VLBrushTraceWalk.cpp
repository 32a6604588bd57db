// The painting walk of the stroke tracer: the path element by element from
// where the previous pass stopped, dabs one step apart with the remainder
// carried across pieces and passes, pen samples interpolated per dab, size
// dynamics, smoothing, scatter and the dual brush.

#include "VLBrushTraceProcessor.h"

#include "VLStrokeRules.h"

#include <QLineF>

#include <cmath>

// A walk lives for one call of Processing, RunSettle or RunDab and writes through m_state into the
// caller's state. What must outlast the call belongs there; members such as m_size and m_skipped
// start afresh with each walk. The tracer's brush must not be null, as the constructor reads it at
// once.
class VLPaintingWalk
{
public:
    using TraceProcessData = VLBrushTraceProcessor::TraceProcessData;
    using DabRecord = VLBrushTraceProcessor::DabRecord;

    VLPaintingWalk(VLBrushTraceProcessor& tracer, TraceProcessData& state, const QList<Tablet::TabletProperties>& samples)
        : m_tracer(tracer)
        , m_state(state)
        , m_samples(samples)
        , m_parts(tracer.m_brush)
    {
        IBrush* brush = m_parts.brush;
        m_spacing = VLStrokeSpacingFraction(brush->GetSpacing());
        m_roundness = brush->GetRoundness(true) * 0.01;
        m_size = std::max(brush->GetSize(), 1);
        m_scatterOn = m_parts.scatter && m_parts.scatter->IsEnabled();
        m_sizeDynamics = m_parts.shape && m_parts.shape->HasSizeDynamics();
        // Interpolation runs between two samples, so a single one is not enough.
        m_tablet = brush->UsesTabletProperties() && samples.size() > 1;
        m_dualOn = m_parts.dual && m_parts.dual->IsEnabled();
        if (m_dualOn) {
            m_dualSize = std::max(m_parts.dual->GetTipSize(), 1);
            m_dualStep = std::max(m_dualSize * VLStrokeSpacingFraction(m_parts.dual->GetTipSpacing())
                                      * m_parts.dual->GetRoundness() * 0.01,
                                  1.0);
        }
        m_smoothing = tracer.m_smoothingOn && tracer.m_smoothingGain > 0.0f;
        m_bounds = tracer.m_paintBounds;
        // A step left by an earlier pass is kept, so size dynamics carry on with the spacing of
        // the last dab.
        if (m_state.step <= 0.0)
            m_state.step = VLStrokeStep(m_size, m_roundness, m_spacing);
    }

    void OnePoint(const QPointF& point)
    {
        m_state.smoothedPosition = m_state.lastDabPosition = m_state.lastDualPosition = point;
        // The first dab takes the pen sample of its element (a one-point
        // stroke has one sample, which the interpolation needs two of).
        if (m_parts.brush->UsesTabletProperties() && !m_samples.isEmpty())
            m_parts.brush->SetTabletProperties(&m_samples[SampleIndex(m_state.nextElement)]);
        if (m_sizeDynamics)
            NewSize(m_parts.shape->GetCurrentSize());
        // The positions above are set even for a point outside the bounds, which gets no dab.
        if (!Inside(point))
            return;
        if (m_dualOn) {
            m_parts.dual->SetDabPosition(point);
            const QRect dual = VLStrokeDabArea(point, m_dualSize);
            m_state.dualDabs.append(DabRecord{point, point, dual, dual});
            // Noting the overlap here keeps Combine from painting this first pair a second time.
            m_state.combinedAreas.append(VLStrokeDabArea(point, m_size) & dual);
        }
        Paint(point);
        if (m_dualOn) {
            const QRect main = VLStrokeDabArea(point, m_size);
            m_state.mainDabs.append(DabRecord{point, point, main, main});
        }
    }

    // Traces the line from element index to the next one. Both walks have their own carry, so main
    // and dual dabs keep separate spacing.
    void Piece(int index, const QPointF& a, const QPointF& b)
    {
        if (index == 0)
            m_state.smoothedPosition = m_state.lastDabPosition = m_state.lastDualPosition = a;
        // The sample starts at that of the first element and is moved towards the second by
        // MainDab.
        if (m_tablet) {
            m_running = m_samples[SampleIndex(index)];
            m_nextSample = m_samples[SampleIndex(index + 1)];
        }
        // The dual dabs are laid down first, and Combine comes after both walks, when the two
        // record lists hold this piece.
        if (m_dualOn)
            Walk(a, b, m_state.dualCarry, [this]() { return m_dualStep; },
                 [this](const QPointF& point, double) { DualDab(point); });
        // The step is read through a function because MainDab can change it from one dab to the
        // next.
        Walk(a, b, m_state.carry, [this]() { return m_state.step; },
             [this](const QPointF& point, double t) { MainDab(point, t); });
        if (m_dualOn)
            Combine();
    }

    // The smoothing rule with `pen` standing still, until the smoothed pen
    // is within half a pixel of it.
    void Settle(const QPointF& pen)
    {
        if (!m_smoothing)
            return;
        if (m_parts.brush->UsesTabletProperties() && !m_samples.isEmpty())
            m_parts.brush->SetTabletProperties(&m_samples.last());
        // The count bounds the loop if the pen does not get close enough.
        for (int i = 0; i < 1000; ++i) {
            if (QLineF(m_state.smoothedPosition, pen).length() < 0.5)
                break;
            if (m_tracer.SmoothTowards(m_state, pen, m_state.step))
                SmoothedDab();
        }
        if (m_dualOn)
            Combine();
    }

    void Dab(const QPointF& point, const Tablet::TabletProperties& sample)
    {
        if (!Inside(point))
            return;
        if (m_parts.brush->UsesTabletProperties())
            m_parts.brush->SetTabletProperties(&sample);
        // The size does not go to NewSize, so a single dab leaves the step of the stroke alone.
        if (m_sizeDynamics)
            m_parts.shape->GetCurrentSize();
        Paint(point);
    }

private:
    // Clamps to the list, so with 3 samples element 5 uses sample 2. The list must not be empty;
    // callers check that first.
    int SampleIndex(int element) const { return qBound(0, element, m_samples.size() - 1); }

    // Null bounds mean no limit.
    bool Inside(const QPointF& point) const { return m_bounds.isNull() || m_bounds.contains(point); }

    void NewSize(int size)
    {
        m_size = std::max(size, 1);
        m_state.step = VLStrokeStep(m_size, m_roundness, m_spacing);
    }

    // The part [u0, u1] of the piece a -> b inside the bounds; false when
    // none is.
    bool Clip(const QPointF& a, const QPointF& b, double& u0, double& u1) const
    {
        // Each of the four edges narrows the range: a negative p means the line enters across that
        // edge, a positive one that it leaves. From (0, 0) to (100, 0) with bounds from x = 20 to
        // 60 around it, u0 becomes 0.2 and u1 0.6.
        u0 = 0.0;
        u1 = 1.0;
        if (m_bounds.isNull())
            return true;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x() - m_bounds.left(), m_bounds.right() - a.x(), a.y() - m_bounds.top(),
                             m_bounds.bottom() - a.y()};
        for (int i = 0; i < 4; ++i) {
            // The line runs parallel to this edge: it is wholly outside or not limited by it.
            if (p[i] == 0.0) {
                if (q[i] < 0.0)
                    return false;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0.0)
                u0 = std::max(u0, t);
            else
                u1 = std::min(u1, t);
        }
        return u0 <= u1;
    }

    // Walking `length` pixels without placing a dab: the carry as the walk
    // would leave it.
    void SkipCarry(double& carry, double length, double step)
    {
        m_skipped = true;
        // With step 10, carry 4 and length 27 the dabs would fall at 6, 16 and 26, so 1 is carried
        // on. If length were 3, no dab would be due and the carry would grow to 7.
        const double need = step - carry;
        carry = need > length ? carry + length : std::fmod(length - need, step);
    }

    // Calls dabAt at every step along a -> b and leaves the unused rest in carry. With step 10 and
    // no carry, a piece of 25 gets dabs at 10 and 20 and carries 5, so the next piece starts with
    // a dab 5 pixels in.
    template <class StepOf, class DabAt>
    void Walk(const QPointF& a, const QPointF& b, double& carry, StepOf stepOf, DabAt dabAt)
    {
        const double length = float(QLineF(a, b).length());
        if (!(length > 0.0))
            return;
        double u0 = 0.0, u1 = 1.0;
        if (!Clip(a, b, u0, u1)) {
            SkipCarry(carry, length, std::max(stepOf(), 1.0));
            return;
        }
        double position = 0.0;
        // The stretch before the bounds counts for the spacing, so dabs inside fall where they
        // would without bounds.
        if (u0 > 0.0) {
            position = u0 * length;
            SkipCarry(carry, position, std::max(stepOf(), 1.0));
        }
        const double end = u1 * length;
        double samplePosition = 0.0;
        for (;;) {
            const double remaining = length - position;
            // The comparison with b also ends the walk when rounding leaves a tiny remainder.
            const QPointF p = a + (b - a) * (position / length);
            if (remaining <= 0.0 || p == b)
                return;
            // The floor of one pixel guarantees progress, whatever step the brush yields.
            const double step = std::max(stepOf(), 1.0);
            const double need = step - carry;
            double advance = 0.0;
            // When the step has shrunk below the carry, the dab is due at once, with no advance.
            // The carry is then zero, so this cannot repeat endlessly.
            if (need > 0.0) {
                if (need > remaining) {
                    carry += remaining;
                    return;
                }
                advance = need;
            }
            if (position + advance > end) {
                // The coming dabs of this piece lie outside the bounds.
                SkipCarry(carry, remaining, step);
                return;
            }
            // Cleared only now, since SkipCarry above still needs the old carry.
            carry = 0.0;
            position += advance;
            // The share is measured from the previous dab, because MainDab moves the running
            // sample itself. For length 20 and dabs at 5 and 10, t is 0.25 and then 5 / 15;
            // pressure going from 0 to 1 thus reads 0.25 and 0.5. The divisor is positive because
            // some length still remained.
            const double t = (position - samplePosition) / (length - samplePosition);
            samplePosition = position;
            dabAt(a + (b - a) * (position / length), t);
        }
    }

    void MainDab(const QPointF& point, double t)
    {
        if (m_tablet) {
            m_running.pressure = m_running.pressure * (1.0 - t) + t * m_nextSample.pressure;
            m_running.xTilt = int(m_running.xTilt * (1.0 - t) + t * m_nextSample.xTilt);
            m_running.yTilt = int(m_running.yTilt * (1.0 - t) + t * m_nextSample.yTilt);
            m_parts.brush->SetTabletProperties(&m_running);
        }
        // The new size also sets the step to the following dab.
        if (m_sizeDynamics)
            NewSize(m_parts.shape->GetCurrentSize());
        if (m_skipped) {
            // Back inside the bounds: the smoothed pen starts over here.
            m_skipped = false;
            m_state.smoothedPosition = m_state.lastDabPosition = point;
            m_state.smoothingVelocity = QPointF();
        }
        if (!m_smoothing) {
            // Dual strokes only record the dab here; Combine decides whether it is painted.
            const QPointF drawn = Scattered(point);
            if (m_dualOn)
                Record(m_state.mainDabs, point, drawn, m_size);
            else
                Paint(drawn);
            m_state.lastDabPosition = drawn;
            return;
        }
        // Each evenly spaced point serves as a pen position for the smoothing, and not each one
        // yields a dab.
        if (m_tracer.SmoothTowards(m_state, point, m_state.step))
            SmoothedDab();
    }

    void SmoothedDab()
    {
        // The smoothed pen trails, so it can be outside the bounds while its target is inside;
        // without a dual tip that is checked here, before scatter.
        const QPointF position = m_state.smoothedPosition;
        const QPointF drawn = Scattered(position);
        if (m_dualOn)
            Record(m_state.mainDabs, position, drawn, m_size);
        else if (Inside(position))
            Paint(drawn);
        // The position without scatter is kept, because SmoothTowards measures the next step from
        // it.
        m_state.lastDabPosition = position;
    }

    void DualDab(const QPointF& point)
    {
        const int amount = m_parts.dual->GetTipScatter();
        // Until a dab has been painted, the dual tip is not scattered either, so the stroke starts
        // under the pen.
        const QPointF drawn = amount > 0 && m_state.dabCount != 0 ? m_tracer.Scatter(point, m_dualSize, amount) : point;
        m_state.lastDualPosition = drawn;
        Record(m_state.dualDabs, point, drawn, m_dualSize);
    }

    QPointF Scattered(const QPointF& point) const
    {
        if (!m_scatterOn || m_state.dabCount == 0)
            return point;
        return m_tracer.Scatter(point, m_size, m_parts.scatter->GetScatter(true));
    }

    static void Record(QList<DabRecord>& list, const QPointF& point, const QPointF& drawn, int size)
    {
        // Both areas are needed: Combine intersects the scattered ones and ages records by the
        // unscattered ones.
        list.append(DabRecord{point, drawn, VLStrokeDabArea(point, size), VLStrokeDabArea(drawn, size)});
    }

    QRect Paint(const QPointF& point)
    {
        // The counter rises with each dab painted, not with those only recorded, and PaintDab gets
        // the number before the increase.
        const QRect area = m_tracer.PaintDab(m_parts.brush, point, m_state.dabCount++);
        emit m_tracer.Invalidate(area);
        return area;
    }

    // Main dabs are painted only where they meet dual dabs, each overlap
    // once per stroke.
    void Combine()
    {
        QRect painted;
        for (const DabRecord& main : qAsConst(m_state.mainDabs)) {
            for (const DabRecord& dual : qAsConst(m_state.dualDabs)) {
                const QRect overlap = main.drawnArea & dual.drawnArea;
                // Records stay in the lists across pieces, so the same pairs come up again; an
                // overlap equal to one already listed is passed over.
                if (overlap.isEmpty() || m_state.combinedAreas.contains(overlap))
                    continue;
                m_state.combinedAreas.append(overlap);
                m_parts.dual->SetDabPosition(dual.drawnPosition);
                // The recorded width is used because m_size may already belong to a later dab.
                if (m_parts.shape)
                    m_parts.shape->SetCurrentSize(main.area.width());
                painted |= Paint(main.drawnPosition);
            }
        }
        // With nothing painted, the records and the previous area wait for the next piece.
        if (painted.isEmpty())
            return;
        const QRect previous = m_state.combinedArea;
        const auto stale = [&](const DabRecord& record) {
            // A record goes once it touched the last combined area but not the new one. If the
            // area moves from x 0 to 20 on to 30 to 50, a record at 5 to 15 is dropped, while one
            // at 60 to 70 stays for dabs to come.
            return !record.area.intersects(painted) && record.area.intersects(previous);
        };
        m_state.mainDabs.erase(std::remove_if(m_state.mainDabs.begin(), m_state.mainDabs.end(), stale),
                               m_state.mainDabs.end());
        m_state.dualDabs.erase(std::remove_if(m_state.dualDabs.begin(), m_state.dualDabs.end(), stale),
                               m_state.dualDabs.end());
        m_state.combinedArea = painted;
    }

    VLBrushTraceProcessor& m_tracer;
    TraceProcessData& m_state;
    const QList<Tablet::TabletProperties>& m_samples;
    VLStrokeBrushParts m_parts;
    double m_spacing = 0.01;
    double m_roundness = 1.0;
    int m_size = 1;
    bool m_scatterOn = false;
    bool m_sizeDynamics = false;
    bool m_tablet = false;
    bool m_dualOn = false;
    int m_dualSize = 1;
    double m_dualStep = 1.0;
    bool m_smoothing = false;
    bool m_skipped = false;
    QRectF m_bounds;
    // The pen sample at the latest main dab, moved towards m_nextSample within a piece.
    Tablet::TabletProperties m_running;
    Tablet::TabletProperties m_nextSample;
};

VLBrushTraceProcessor::TraceProcessData VLBrushTraceProcessor::Processing(QPainterPath path, TraceProcessData state,
                                                                          QList<Tablet::TabletProperties>* samples)
{
    const int count = path.elementCount();
    if (count == 0) {
        state.lastElement = -1;
        return state;
    }
    // The counters below advance without a brush too, so elements traced then are not painted
    // later.
    if (m_brush) {
        VLPaintingWalk walk(*this, state, *samples);
        // A lone point is painted once: a later pass over the same single element finds
        // tracedElements at 1.
        if (count == 1) {
            if (state.tracedElements == 0)
                walk.OnePoint(path.elementAt(0));
        } else {
            // Starts at the last element reached: nextElement 2 with 5 elements walks pieces 2 and
            // 3 and leaves nextElement at 4.
            for (int i = std::max(state.nextElement, 0); i + 1 < count; ++i)
                walk.Piece(i, path.elementAt(i), path.elementAt(i + 1));
        }
    }
    // After a single point the index stays put, so the piece from that point to the next one is
    // still walked.
    if (count > 1)
        state.nextElement = count - 1;
    state.lastElement = count - 1;
    state.tracedElements = count;
    return state;
}

void VLBrushTraceProcessor::RunSettle(TraceProcessData& state, const QPointF& pen,
                                      const QList<Tablet::TabletProperties>& samples)
{
    if (!m_brush)
        return;
    // The walk changes the caller's state in place, so the pass goes on from the settled pen.
    VLPaintingWalk walk(*this, state, samples);
    walk.Settle(pen);
}

void VLBrushTraceProcessor::RunDab(TraceProcessData& state, const Request& request,
                                   const QList<Tablet::TabletProperties>& samples)
{
    if (!m_brush)
        return;
    // A dab leaves the element counters alone, and the path continues as if it had not been
    // interrupted.
    VLPaintingWalk walk(*this, state, samples);
    walk.Dab(request.point, request.sample);
}
