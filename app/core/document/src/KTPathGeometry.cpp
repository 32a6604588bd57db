// The free functions on element lists: drawing a list as a painter path and
// back, finding the nearest point of a drawn list, splitting a segment, and
// moving, transforming and translating anchors.

#include "KTPathElement.h"

#include <QVector2D>

#include <cmath>

// An element's type describes the segment that ends at it, so each step looks at a pair of
// neighbours. The first element just sets the starting point, whatever its type.
QPainterPath ConvertFrom(const QList<KTPathElement>& elements)
{
    QPainterPath path;
    if (elements.isEmpty())
        return path;
    path.moveTo(elements.first().GetCenterPoint());
    for (int i = 1; i < elements.size(); ++i) {
        const KTPathElement& prev = elements.at(i - 1);
        const KTPathElement& cur = elements.at(i);
        // A move or line anchor contributes no out handle, even if one is stored in it.
        const bool prevStraight =
            prev.GetType() == KTPathElement::MoveToElement || prev.GetType() == KTPathElement::LineToElement;
        switch (cur.GetType()) {
        case KTPathElement::MoveToElement:
        case KTPathElement::CurveStartElement:
            path.moveTo(cur.GetCenterPoint());
            break;
        // A line that leaves a curve anchor is still bent by that anchor's out handle. Its second
        // control point sits on the end anchor, since a line end has no in handle.
        case KTPathElement::LineToElement:
            if (prevStraight)
                path.lineTo(cur.GetCenterPoint());
            else
                path.cubicTo(prev.GetOutPoint(), cur.GetCenterPoint(), cur.GetCenterPoint());
            break;
        case KTPathElement::CurveToElement:
            path.cubicTo(prevStraight ? prev.GetCenterPoint() : prev.GetOutPoint(), cur.GetInPoint(),
                         cur.GetCenterPoint());
            break;
        default:
            break;
        }
    }
    return path;
}

// QPainterPath stores a cubic as one CurveToElement and two CurveToDataElements, so points are
// gathered in pending until the next element shows that the curve is complete. A move to 0,0 and a
// cubic 1,2 3,2 4,0 give two anchors: 0,0 with out handle 1,2, and 4,0 with in handle 3,2.
QList<KTPathElement> ConvertTo(const QPainterPath& path)
{
    QList<KTPathElement> result;
    QList<QPointF> pending;
    bool hasPending = false;
    auto flush = [&]() {
        if (!hasPending)
            return;
        hasPending = false;
        if (pending.size() == 3) {
            if (!result.isEmpty()) {
                // The first control point belongs to the anchor where the curve begins, which is
                // already in the result.
                result.last().SetOutPoint(pending.at(0));
                result.last().SetType(KTPathElement::CurveToElement);
            }
            // The out handle rests on the anchor until a following curve replaces it.
            result.append(KTPathElement(pending.at(2), pending.at(1), pending.at(2), KTPathElement::CurveToElement,
                                        false));
        } else if (pending.size() == 2) {
            result.append(KTPathElement(pending.at(1), pending.at(0), pending.at(1), KTPathElement::CurveToElement,
                                        false));
        }
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p(e.x, e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            flush();
            result.append(KTPathElement(p, KTPathElement::MoveToElement));
            break;
        case QPainterPath::LineToElement:
            flush();
            result.append(KTPathElement(p, KTPathElement::LineToElement));
            break;
        case QPainterPath::CurveToElement:
            flush();
            pending.clear();
            pending.append(p);
            hasPending = true;
            break;
        case QPainterPath::CurveToDataElement:
            pending.append(p);
            break;
        }
    }
    // A curve at the very end has no later element to complete it.
    flush();
    return result;
}

namespace {

// Nearest point on a cubic by root finding on the derivative of the squared
// distance, written as a degree-5 bezier over the abscissae 0, 0.2 .. 1.
constexpr int kDegree = 3;
// The cubic has degree 3 and its derivative degree 2, so their product has degree 5.
constexpr int kWDegree = 5;
constexpr int kMaxDepth = 64;
const double kEpsilon = std::ldexp(1.0, -kMaxDepth - 1);

struct Point2
{
    double x;
    double y;
};

// De Casteljau's scheme: each row interpolates between neighbours of the row before, and the last
// single value is the point at t. The first entries of the rows are the control points of the left
// part, the last entries those of the right. For values 0, 0, 1, 1 at t 0.5 the rows are 0, 0.5,
// 1, then 0.25, 0.75, then 0.5. The table limits degree to kWDegree.
Point2 Bezier(const Point2* v, int degree, double t, Point2* left = nullptr, Point2* right = nullptr)
{
    Point2 temp[kWDegree + 1][kWDegree + 1];
    for (int j = 0; j <= degree; ++j)
        temp[0][j] = v[j];
    for (int i = 1; i <= degree; ++i)
        for (int j = 0; j <= degree - i; ++j) {
            temp[i][j].x = (1.0 - t) * temp[i - 1][j].x + t * temp[i - 1][j + 1].x;
            temp[i][j].y = (1.0 - t) * temp[i - 1][j].y + t * temp[i - 1][j + 1].y;
        }
    if (left)
        for (int j = 0; j <= degree; ++j)
            left[j] = temp[j][0];
    if (right)
        for (int j = 0; j <= degree; ++j)
            right[j] = temp[degree - j][j];
    return temp[degree][0];
}

// Builds the function whose zeros are the parameters where the line from p meets the curve at a
// right angle. c holds the vectors from p to the control points, d those of the derivative, and cd
// their dot products.
void ToBezierForm(const Point2& p, const Point2* v, Point2* w)
{
    // Weights for multiplying a quadratic by a cubic in Bezier form: C(2,j) * C(3,i) / C(5,i+j).
    // Row 1, column 2 is 2 * 3 / 10 = 0.6.
    static const double z[kDegree][kDegree + 1] = {
        {1.0, 0.6, 0.3, 0.1},
        {0.4, 0.6, 0.6, 0.4},
        {0.1, 0.3, 0.6, 1.0},
    };
    Point2 c[kDegree + 1];
    Point2 d[kDegree];
    for (int i = 0; i <= kDegree; ++i)
        c[i] = {v[i].x - p.x, v[i].y - p.y};
    for (int i = 0; i < kDegree; ++i)
        d[i] = {(v[i + 1].x - v[i].x) * 3.0, (v[i + 1].y - v[i].y) * 3.0};
    double cd[kDegree][kDegree + 1];
    for (int row = 0; row < kDegree; ++row)
        for (int column = 0; column <= kDegree; ++column)
            cd[row][column] = d[row].x * c[column].x + d[row].y * c[column].y;
    // Evenly spaced abscissae make x equal to the curve parameter, so a crossing of y = 0 can be
    // read directly as t.
    for (int i = 0; i <= kWDegree; ++i)
        w[i] = {double(i) / kWDegree, 0.0};
    const int n = kDegree;
    const int m = kDegree - 1;
    for (int k = 0; k <= n + m; ++k) {
        // The bounds keep both indices inside the table: for k = 4, i runs from 2 to 3 and j from
        // 2 down to 1.
        const int lb = std::max(0, k - m);
        const int ub = std::min(k, n);
        for (int i = lb; i <= ub; ++i) {
            const int j = k - i;
            w[i + j].y += cd[j][i] * z[j][i];
        }
    }
}

// Zero counts as positive, so touching the axis from above is not a change of sign.
int Sign(double a) { return a < 0 ? -1 : 1; }

// A Bezier curve crosses the axis no more often than its control polygon does, so a count of 0
// rules out a crossing. Heights 1, -1, -2, 3 count 2.
int CrossingCount(const Point2* v, int degree)
{
    int count = 0;
    int oldSign = Sign(v[0].y);
    for (int i = 1; i <= degree; ++i) {
        const int sign = Sign(v[i].y);
        if (sign != oldSign)
            ++count;
        oldSign = sign;
    }
    return count;
}

// Measures how far the control points stray from the chord a*x + b*y + c = 0, expressed as the
// width of the interval in which the curve can cross the axis.
bool FlatEnough(const Point2* v, int degree)
{
    const double a = v[0].y - v[degree].y;
    const double b = v[degree].x - v[0].x;
    const double c = v[0].x * v[degree].y - v[degree].x * v[0].y;
    double above = 0.0, below = 0.0;
    for (int i = 1; i < degree; ++i) {
        const double value = a * v[i].x + b * v[i].y + c;
        if (value > above)
            above = value;
        else if (value < below)
            below = value;
    }
    // Where the lines parallel to the chord through the extreme control
    // points cross y = 0.
    const double intercept1 = -(c - above) / a;
    const double intercept2 = -(c - below) / a;
    // End points of equal height make a zero, and the divisions then give no finite value; such a
    // piece counts as not flat.
    if (!std::isfinite(intercept1) || !std::isfinite(intercept2))
        return false;
    return std::fabs(intercept1 - intercept2) < kEpsilon;
}

// Where the chord meets y = 0. The end heights have to differ: from 0,-1 to 1,3 the result is (1 *
// -1 - 4 * 0) / -4 = 0.25.
double XIntercept(const Point2* v, int degree)
{
    const double xnm = v[degree].x - v[0].x;
    const double ynm = v[degree].y - v[0].y;
    const double det = -ynm;
    const double s = (xnm * v[0].y - ynm * v[0].x) / det;
    return s;
}

// Writes the roots to t, which needs room for kWDegree + 1 values, and returns their count. A
// piece with one crossing is solved through its chord once flat; other pieces with crossings are
// halved.
int FindRoots(const Point2* w, int degree, double* t, int depth)
{
    switch (CrossingCount(w, degree)) {
    case 0:
        return 0;
    case 1:
        if (depth >= kMaxDepth) {
            // At this depth the interval is so narrow that its middle serves as the root.
            t[0] = (w[0].x + w[degree].x) / 2.0;
            return 1;
        }
        if (FlatEnough(w, degree)) {
            t[0] = XIntercept(w, degree);
            return 1;
        }
        break;
    default:
        break;
    }
    Point2 left[kWDegree + 1];
    Point2 right[kWDegree + 1];
    double leftT[kWDegree + 1];
    double rightT[kWDegree + 1];
    // The halves keep the x values of the original curve, so their roots are already in the
    // caller's parameter and need no rescaling.
    Bezier(w, degree, 0.5, left, right);
    const int leftCount = FindRoots(left, degree, leftT, depth + 1);
    const int rightCount = FindRoots(right, degree, rightT, depth + 1);
    // A quintic has at most five roots; the halves cannot report more.
    int count = 0;
    for (int i = 0; i < leftCount && count <= kWDegree; ++i)
        t[count++] = leftT[i];
    for (int i = 0; i < rightCount && count <= kWDegree; ++i)
        t[count++] = rightT[i];
    return count;
}

double SquaredDistance(const Point2& a, const Point2& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The roots cover the inside of the curve. Both ends are compared as well, since an end can be
// nearest without the derivative being zero there. Strict comparisons let the start win a tie.
Point2 NearestOnCubic(const Point2& p, const Point2* v, double* tOut)
{
    Point2 w[kWDegree + 1];
    ToBezierForm(p, v, w);
    double candidates[kWDegree + 1];
    const int count = FindRoots(w, kWDegree, candidates, 0);
    double best = SquaredDistance(p, v[0]);
    double t = 0.0;
    for (int i = 0; i < count; ++i) {
        const double d = SquaredDistance(p, Bezier(v, kDegree, candidates[i]));
        if (d < best) {
            best = d;
            t = candidates[i];
        }
    }
    if (SquaredDistance(p, v[kDegree]) < best)
        t = 1.0;
    *tOut = t;
    return Bezier(v, kDegree, t);
}

Point2 ToPoint2(const QPointF& p) { return {p.x(), p.y()}; }

bool IsContourStart(KTPathElement::ElementType type)
{
    return type == KTPathElement::MoveToElement || type == KTPathElement::CurveStartElement;
}

bool IsStraight(KTPathElement::ElementType type)
{
    return type == KTPathElement::MoveToElement || type == KTPathElement::LineToElement;
}

} // namespace

// Returns the nearest point and, where asked, the index of the segment's first element and the
// parameter on it. Without any segment the index is -1, and the point is the lone anchor or 0,0
// for an empty list.
QPointF NearestPoint(const QPointF& p, const QList<KTPathElement>& elements, int* segment, double* t)
{
    QPointF bestPoint(0, 0);
    int bestSegment = -1;
    double bestT = 0.0;
    if (elements.size() == 1)
        bestPoint = elements.first().GetCenterPoint();
    float bestDistance = 0.0f;
    const Point2 target = ToPoint2(p);
    for (int i = 0; i + 1 < elements.size(); ++i) {
        const KTPathElement& start = elements.at(i);
        const KTPathElement& end = elements.at(i + 1);
        // A contour start is not joined to the element before it, so this pair is a gap and not a
        // segment.
        if (IsContourStart(end.GetType()))
            continue;
        // Handles are ignored for straight elements just as ConvertFrom does, so the search
        // follows the curve that is drawn.
        const Point2 v[4] = {
            ToPoint2(start.GetCenterPoint()),
            ToPoint2(IsStraight(start.GetType()) ? start.GetCenterPoint() : start.GetOutPoint()),
            ToPoint2(end.GetType() == KTPathElement::LineToElement ? end.GetCenterPoint() : end.GetInPoint()),
            ToPoint2(end.GetCenterPoint()),
        };
        double curveT = 0.0;
        const Point2 q = NearestOnCubic(target, v, &curveT);
        const QPointF point(q.x, q.y);
        const float distance = QVector2D(point - p).length();
        // The first segment is always taken; after that a tie stays with the earlier one.
        if (bestSegment < 0 || distance < bestDistance) {
            bestDistance = distance;
            bestPoint = point;
            bestSegment = i;
            bestT = curveT;
        }
    }
    if (segment)
        *segment = bestSegment;
    if (t)
        *t = bestT;
    return bestPoint;
}

// Splits the segment nearest to p and returns the new anchor's index, or -1 if there is no segment
// or the nearest point is already an anchor.
int InsertPoint(const QPointF& p, QList<KTPathElement>& elements)
{
    int s = -1;
    double t = 0.0;
    const QPointF q = NearestPoint(p, elements, &s, &t);
    if (s < 0)
        return -1;
    KTPathElement& start = elements[s];
    KTPathElement& end = elements[s + 1];
    if (q == start.GetCenterPoint() || q == end.GetCenterPoint())
        return -1;
    const QPointF p0 = start.GetCenterPoint();
    const QPointF p1 = start.GetOutPoint();
    const QPointF p2 = end.GetInPoint();
    const QPointF p3 = end.GetCenterPoint();
    // De Casteljau again, kept in steps because the intermediate points become handles. With 0,0
    // 0,4 4,4 4,0 at t 0.5, q0 is 0,2 and q2 is 4,2, r0 is 1,3 and r1 is 3,3, around the new
    // anchor 2,3.
    const QPointF q0 = p0 + (p1 - p0) * t;
    const QPointF q1 = p1 + (p2 - p1) * t;
    const QPointF q2 = p2 + (p3 - p2) * t;
    const QPointF r0 = q0 + (q1 - q0) * t;
    const QPointF r1 = q1 + (q2 - q1) * t;
    const bool straight = IsStraight(start.GetType()) && end.GetType() == KTPathElement::LineToElement;
    // Both neighbours are changed before the insertion, which may move the list's storage and
    // leave these references dangling.
    start.SetOutPoint(q0);
    end.SetInPoint(q2);
    elements.insert(s + 1, KTPathElement(q, r0, r1,
                                         straight ? KTPathElement::LineToElement : KTPathElement::CurveToElement,
                                         false));
    return s + 1;
}

// An index out of range or an inactive anchor is ignored without notice.
void MovePoint(QList<KTPathElement>& elements, int index, const QPointF& to)
{
    if (index >= 0 && index < elements.size() && elements.at(index).IsActive())
        elements[index].MovePoint(to);
}

void TransformPath(QList<KTPathElement>& elements, const QTransform& t)
{
    for (KTPathElement& element : elements)
        element.Transfrom(t);
}

// Changes active anchors only, unlike TransformPath, which changes them all.
void TransformPoints(QList<KTPathElement>& elements, const QTransform& t)
{
    for (KTPathElement& element : elements)
        element.TransfromPoints(t);
}

void TranslatePath(QList<KTPathElement>& elements, const QPointF& d)
{
    for (KTPathElement& element : elements)
        element.Translate(d);
}

void TranslatePoints(QList<KTPathElement>& elements, const QPointF& d)
{
    for (KTPathElement& element : elements)
        element.TranslatePoints(d);
}
