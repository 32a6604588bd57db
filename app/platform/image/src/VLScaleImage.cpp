/*
 * Maps each target pixel centre back to source position (i + 0.5 + offset) / scale on either axis
 * and fills the target from there: the nearest source pixel at scale 1 and above, the area average
 * below it. The target rectangle whose centres land on the source is found first; target pixels
 * outside it are not drawn. Column lookups are worked out once and shared read-only by the row
 * bands, while row lookups are made per row inside them. The public overloads all end in the one
 * taking a transform pointer, where null leaves colours alone.
 */
#include "VLScaleImage.h"

#include "VLParallelRows.h"
#include "VLSampling.h"

#include <cmath>
#include <vector>

namespace {

using RGBA = VLImage<KTRGBA32i, 128, 128>;

// The source pixels one target column (or row) covers: a run of source
// indices and the share of each, for the averaging below scale 1.
struct Span
{
    // weights[k] belongs to source index first + k, and total is the sum of the weights.
    int first = 0;
    std::vector<float> weights;
    float total = 0.0f;
};

// The target indices [begin, end) whose centres fall inside [0, size) of the
// source along one axis.
bool InsideRange(double offset, double scale, int sourceSize, int targetSize, int* begin, int* end)
{
    // centre c = (i + 0.5 + offset) / scale must satisfy 0 <= c < size.
    const double low = std::ceil(-offset - 0.5);
    // With 100 source pixels, scale 0.5 and offset -10, low is ceil(9.5) = 10 and high is
    // ceil(59.5) = 60, so targets 10 to 59 are drawn.
    const double high = std::ceil(sourceSize * scale - offset - 0.5); // first index outside
    const double b = std::max(0.0, low);
    const double e = std::min(double(targetSize), high);
    if (!(b < e))
        return false;
    *begin = int(b);
    *end = int(e);
    // Guard the edges against rounding of the division.
    while (*begin < *end && (*begin + 0.5 + offset) / scale < 0.0)
        ++*begin;
    while (*end > *begin && (*end - 1 + 0.5 + offset) / scale >= sourceSize)
        --*end;
    return *begin < *end;
}

// At scale 3 and offset 0, targets 0, 1 and 2 give source 0, and target 3 (3.5 / 3) gives 1. The
// clamp keeps a rounded result inside the source.
int CentreIndex(int i, double offset, double scale, int size)
{
    const int s = int(std::floor((i + 0.5 + offset) / scale));
    return std::min(std::max(s, 0), size - 1);
}

// At scale 0.4 and offset 0, target 1 covers 2.5 to 5.0: first is 2, the weights are 0.5, 1, 1 and
// total is 2.5. A footprint cut at the source's border gets a smaller total.
Span AreaSpan(int i, double offset, double scale, int size)
{
    const double a = std::max(0.0, (i + offset) / scale);
    const double b = std::min(double(size), (i + 1 + offset) / scale);
    Span span;
    span.first = std::min(size - 1, int(std::floor(a)));
    // The end b is exclusive: a footprint ending exactly at 5.0 stops at pixel 4.
    const int last = std::max(span.first, std::min(size - 1, int(std::ceil(b)) - 1));
    for (int p = span.first; p <= last; ++p) {
        const float w = float(std::min(b, double(p + 1)) - std::max(a, double(p)));
        span.weights.push_back(std::max(0.0f, w));
        span.total += span.weights.back();
    }
    if (span.total <= 0.0f) { // a footprint thinner than rounding: its centre pixel
        span.weights.assign(1, 1.0f);
        span.total = 1.0f;
    }
    return span;
}

} // namespace

bool ScaleImage(const RGBA& source, const QPointF& offset, double scale, QImage& target)
{
    return ScaleImage(source, offset, scale, target, nullptr);
}

bool ScaleImage(const RGBA& source, const QPointF& offset, double scale, QImage& target,
                const KTColorTransformBase& transform)
{
    return ScaleImage(source, offset, scale, target, &transform);
}

bool ScaleImage(const RGBA& source, const QPointF& offset, double scale, QImage& target,
                const KTColorTransformBase* transform)
{
    // Written as !(scale > 0.0) so that NaN is refused along with zero and negatives.
    if (source.IsEmpty() || target.isNull() || !(scale > 0.0) || !std::isfinite(scale) || !std::isfinite(offset.x())
        || !std::isfinite(offset.y()))
        return false;
    int x0, x1, y0, y1;
    if (!InsideRange(offset.x(), scale, source.Width(), target.width(), &x0, &x1)
        || !InsideRange(offset.y(), scale, source.Height(), target.height(), &y0, &y1))
        return false;

    // Rows are written below as 32-bit ARGB values, so any other format is converted for the work
    // and back at the end.
    const QImage::Format original = target.format();
    if (original != QImage::Format_ARGB32)
        target = target.convertToFormat(QImage::Format_ARGB32);
    if (target.isNull())
        return false;
    target.bits(); // detach once, before the rows are shared out
    if (transform && transform->IsIdentity())
        transform = nullptr;

    const int columns = x1 - x0;
    const bool average = scale < 1.0;
    std::vector<int> centre;
    std::vector<Span> spans;
    int readFirst, readLast; // source columns any target column reads
    if (average) {
        spans.reserve(size_t(columns));
        for (int x = x0; x < x1; ++x)
            spans.push_back(AreaSpan(x, offset.x(), scale, source.Width()));
        // Source positions grow with x as scale is positive, so the first and last columns bound
        // all reads. InsideRange has ensured there is at least one column.
        readFirst = spans.front().first;
        readLast = spans.back().first + int(spans.back().weights.size()) - 1;
    } else {
        centre.reserve(size_t(columns));
        for (int x = x0; x < x1; ++x)
            centre.push_back(CentreIndex(x, offset.x(), scale, source.Width()));
        readFirst = centre.front();
        readLast = centre.back();
    }
    const int readCount = readLast - readFirst + 1;

    QImage& image = target;
    // The second argument estimates the source pixels read per target row: at scale 0.25, four
    // source rows of readCount pixels.
    VLParallelRows::Run(y1 - y0, qint64(readCount) * (average ? std::max(1, int(1.0 / scale)) : 1),
                        [&](int first, int last) {
        // These buffers belong to one band and are reused for its rows, so bands share no scratch
        // memory.
        std::vector<KTRGBA32i> line(static_cast<size_t>(readCount));
        std::vector<VLSampling::Sum> sums(average ? static_cast<size_t>(columns) : 0);
        for (int row = first; row < last; ++row) {
            const int y = y0 + row;
            auto* out = reinterpret_cast<quint32*>(image.scanLine(y)) + x0;
            if (!average) {
                source.ReadLine(CentreIndex(y, offset.y(), scale, source.Height()), readFirst, line.data(),
                                readCount * int(sizeof(KTRGBA32i)));
                for (int i = 0; i < columns; ++i)
                    out[i] = line[size_t(centre[size_t(i)] - readFirst)];
            } else {
                const Span rows = AreaSpan(y, offset.y(), scale, source.Height());
                std::fill(sums.begin(), sums.end(), VLSampling::Sum());
                for (size_t r = 0; r < rows.weights.size(); ++r) {
                    source.ReadLine(rows.first + int(r), readFirst, line.data(), readCount * int(sizeof(KTRGBA32i)));
                    const float wy = rows.weights[r];
                    // A source pixel's weight is its column share times its row share, 0.5 x 0.5 =
                    // 0.25 at a corner.
                    for (int i = 0; i < columns; ++i) {
                        const Span& span = spans[size_t(i)];
                        const KTRGBA32i* px = line.data() + (span.first - readFirst);
                        for (size_t k = 0; k < span.weights.size(); ++k)
                            sums[size_t(i)].Add(px[k], span.weights[k] * wy);
                    }
                }
                // The product of the two totals equals the sum of all the weights added, 2.5 x 2.5
                // = 6.25 for example.
                for (int i = 0; i < columns; ++i)
                    out[i] = sums[size_t(i)].Pixel(spans[size_t(i)].total * rows.total);
            }
            // Colours are transformed after scaling, in place and only over the drawn columns.
            if (transform)
                transform->Process(out, columns);
        }
    });
    if (original != QImage::Format_ARGB32)
        target = target.convertToFormat(original);
    return true;
}
