/*
 * Blurs, sharpens and convolves 32-bit images in place, for VLImageRGBA32 and QImage alike. The
 * ReadRow and WriteRow overloads hide the image type, and RunUnits hands rows, or bands of
 * neighbouring columns, to pool workers. Each worker copies a whole line or band into its own
 * buffer before writing results back, so filtered pixels never feed their neighbours within a
 * pass. Fixed-point kernels run through ConvolveRows and ConvolveColumns; blur accumulators and
 * sharpen kernels run through RunLinePass, with one clone per worker. The cancel flag is looked at
 * between units, so a stopped pass leaves some lines filtered and others not.
 */
#include "VLConvolution.h"

#include "VLParallel.h"
#include "private/VLAdjustKernels_p.h"
#include "private/VLBoxWindowKernels_p.h"
#include "private/VLSharpenKernels_p.h"

#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// ---- rows of either image type -------------------------------------------------------

QSize ImageSize(const VLImageRGBA32& image)
{
    return image.Size();
}

// None for a QImage of another depth than 32 bits (or a null one): an
// empty size, whose rectangle intersects to nothing (that of QSize(), of a
// negative size, intersected to rows and columns -2..0).
QSize ImageSize(const QImage& image)
{
    return image.depth() == 32 ? image.size() : QSize(0, 0);
}

bool ReadRow(const VLImageRGBA32& image, int y, int x, KTRGBA32i* buffer, int count)
{
    return image.ReadLine(y, x, buffer, count * int(sizeof(KTRGBA32i)));
}

bool WriteRow(VLImageRGBA32& image, int y, int x, const KTRGBA32i* buffer, int count)
{
    return image.WriteLine(y, x, buffer, count * int(sizeof(KTRGBA32i)));
}

bool ReadRow(const QImage& image, int y, int x, KTRGBA32i* buffer, int count)
{
    return KTImageUtils::HorizontalDirection::Read(image, y, x, buffer, count * int(sizeof(KTRGBA32i)));
}

bool WriteRow(QImage& image, int y, int x, const KTRGBA32i* buffer, int count)
{
    return KTImageUtils::HorizontalDirection::Write(image, y, x, buffer, count * int(sizeof(KTRGBA32i)));
}

// An invalid region, such as a default QRect(), stands for the whole image, while a valid one that
// misses the image comes back empty. In a 100 x 50 image, a 20 x 20 region at (90, 40) is cut to
// 10 x 10.
QRect ClipRegion(const QSize& size, const QRect& region)
{
    const QRect whole(QPoint(0, 0), size);
    return region.isValid() ? whole.intersected(region) : whole;
}

// A null flag means the pass can't be stopped. Relaxed order is enough, because the flag only ends
// the taking of units and no other data is published through it.
bool Cancelled(const std::atomic<int>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed) != 0;
}

// Runs units first..last on the pool (as many workers as the pool has
// threads, the caller among them): every worker makes its state once
// (make()) and takes units from one counter until none is left or the flag
// is set.
template <class Make>
void RunUnits(int first, int last, const std::atomic<int>* cancel, const Make& make)
{
    if (last < first)
        return;
    // Both ends are inclusive, to suit QRect's top() and bottom(). fetch_add gives each unit to
    // exactly one worker, and the counter simply runs past last when the work is used up. Ten
    // units on a pool of 8 threads get 8 workers; three units get 3.
    std::atomic<int> next{first};
    const int workers = std::max(1, std::min(QThreadPool::globalInstance()->maxThreadCount(), last - first + 1));
    VLParallelFor(workers, [&](int) {
        // Made inside the worker, so its buffers belong to that worker alone and are reused from
        // unit to unit. A unit that has begun is finished even if the flag is set meanwhile.
        auto unit = make();
        for (;;) {
            if (Cancelled(cancel))
                return;
            const int line = next.fetch_add(1);
            if (line > last)
                return;
            unit(line);
        }
    });
}

// Called from the workers, so the callback must stand being run on several threads at once.
void Report(const std::function<void()>& progress, int times)
{
    if (progress)
        for (int i = 0; i < times; ++i)
            progress();
}

// Channel values of count pixels into 32-bit lanes (byte order of the word).
void Expand(const KTRGBA32i* pixels, int count, qint32* lanes)
{
    const auto* bytes = reinterpret_cast<const quint8*>(pixels);
    for (int i = 0; i < count * 4; ++i)
        lanes[i] = bytes[i];
}

// Hands each column of a band (width pixels a row) to line(in, out) and
// writes the results back into the output band.
template <class LineFn>
void GatherColumns(const KTRGBA32i* band, int width, int reads, int writes, std::vector<KTRGBA32i>& in,
                   std::vector<KTRGBA32i>& out, KTRGBA32i* output, const LineFn& line)
{
    // The band is packed at its own width, not at VLConvolutionBandWidth. With width 4 and 5
    // reads, column 2 is made of entries 2, 6, 10, 14 and 18.
    const std::size_t w = std::size_t(width);
    in.resize(std::size_t(reads));
    out.resize(std::size_t(writes));
    for (std::size_t c = 0; c < w; ++c) {
        for (int i = 0; i < reads; ++i)
            in[std::size_t(i)] = band[std::size_t(i) * w + c];
        line(in.data(), out.data());
        for (int k = 0; k < writes; ++k)
            output[std::size_t(k) * w + c] = out[std::size_t(k)];
    }
}

// Whether every pixel is opaque: then the weighed sums are the plain ones,
// bit for bit, and the cheaper plain loop runs.
bool AllOpaque(const KTRGBA32i* pixels, int count)
{
    // ANDing keeps the top byte at 255 only while each alpha is 255: a single alpha of 254 clears
    // its lowest bit for good. No pixels at all count as opaque.
    quint32 alpha = 0xFF000000u;
    for (int i = 0; i < count; ++i)
        alpha &= pixels[i].value;
    return (alpha & 0xFF000000u) == 0xFF000000u;
}

// One tap of 16384 in the middle, the rest 0.
bool IsIdentityKernel(const VLKernel& kernel)
{
    // An empty kernel would pass this test too; Run turns it away before asking.
    const std::size_t centre = kernel.size() / 2;
    for (std::size_t i = 0; i < kernel.size(); ++i)
        if (kernel[i] != (i == centre ? 16384 : 0))
            return false;
    return true;
}

// ---- the fixed-point passes ------------------------------------------------------------

// Weighed by alpha, lines (bands) that hold a pixel that is not opaque
// weigh their lanes and take the weighed loop; the others the plain one,
// whose pixels are the same there.
template <class Image>
void ConvolveRows(Image& image, const QRect& region, const VLKernel& kernel, bool weighed,
                  const std::atomic<int>* cancel, const std::function<void()>& progress)
{
    // The reach on either side of the middle tap. The lane buffer holds the n pixels of the region
    // with r more at each end, four lanes to a pixel.
    const int r = int(kernel.size() / 2);
    const int n = region.width();
    const VLAdjustRowTable& rows = VLAdjustRows();
    RunUnits(region.top(), region.bottom(), cancel, [&] {
        // The returned lambda outlives this one's locals, so the buffers are captured by value as
        // shared pointers. What it takes by reference belongs to ConvolveRows, which stays alive
        // during the pass.
        auto lanes = std::make_shared<std::vector<qint32>>(std::size_t(n + 2 * r) * 4, 0);
        auto line = std::make_shared<std::vector<KTRGBA32i>>(std::size_t(n));
        return [&, lanes, line](int y) {
            qint32* in = lanes->data();
            KTRGBA32i* pixels = line->data();
            ReadRow(image, y, region.left(), pixels, n);
            Expand(pixels, n, in + std::size_t(r) * 4);
            const bool weigh = weighed && !AllOpaque(pixels, n);
            if (weigh)
                rows.weighLanes(in + std::size_t(r) * 4, n);
            // Pads both ends with the region's edge pixel, after weighing, so that the copies are
            // weighed too. With n = 100 and r = 3, slots 0 to 2 repeat slot 3 and slots 103 to 105
            // repeat slot 102. Pixels outside the region are never read, even where the image has
            // some.
            for (int i = 0; i < r; ++i) {
                std::memcpy(in + std::size_t(i) * 4, in + std::size_t(r) * 4, 4 * sizeof(qint32));
                std::memcpy(in + std::size_t(r + n + i) * 4, in + std::size_t(r + n - 1) * 4, 4 * sizeof(qint32));
            }
            (weigh ? rows.convolveWeighted : rows.convolve)(in, 4, kernel.data(), int(kernel.size()), n * 4,
                                                            reinterpret_cast<quint8*>(pixels));
            WriteRow(image, y, region.left(), pixels, n);
            Report(progress, 1);
        };
    });
}

template <class Image>
void ConvolveColumns(Image& image, const QRect& region, const VLKernel& kernel, bool weighed,
                     const std::atomic<int>* cancel, const std::function<void()>& progress)
{
    const int r = int(kernel.size() / 2);
    const int n = region.height();
    // Rounded up, so a region one column wider than a band makes two bands, the second a single
    // column wide.
    const int bands = (region.width() + VLConvolutionBandWidth - 1) / VLConvolutionBandWidth;
    const VLAdjustRowTable& rows = VLAdjustRows();
    RunUnits(0, bands - 1, cancel, [&] {
        auto lanes =
            std::make_shared<std::vector<qint32>>(std::size_t(n + 2 * r) * VLConvolutionBandWidth * 4, 0);
        auto row = std::make_shared<std::vector<KTRGBA32i>>(std::size_t(VLConvolutionBandWidth));
        return [&, lanes, row](int band) {
            const int x = region.left() + band * VLConvolutionBandWidth;
            // The last band may be narrower. Its stride follows w, so its rows lie closer together
            // in a buffer sized for a full band.
            const int w = std::min(VLConvolutionBandWidth, region.right() + 1 - x);
            const std::size_t stride = std::size_t(w) * 4;
            qint32* in = lanes->data();
            KTRGBA32i* pixels = row->data();
            bool opaque = true;
            // Every row of the band is read before any is written, as the rows below still need
            // the unfiltered ones above. Once a pixel that is not opaque is found, the alpha test
            // is skipped for the remaining rows.
            for (int i = 0; i < n; ++i) {
                ReadRow(image, region.top() + i, x, pixels, w);
                Expand(pixels, w, in + std::size_t(r + i) * stride);
                opaque = opaque && AllOpaque(pixels, w);
            }
            const bool weigh = weighed && !opaque;
            if (weigh)
                rows.weighLanes(in + std::size_t(r) * stride, n * w);
            // Chosen once for the whole band: a single translucent pixel puts all its columns on
            // the weighed loop.
            const auto convolve = weigh ? rows.convolveWeighted : rows.convolve;
            for (int i = 0; i < r; ++i) {
                std::memcpy(in + std::size_t(i) * stride, in + std::size_t(r) * stride, stride * sizeof(qint32));
                std::memcpy(in + std::size_t(r + n + i) * stride, in + std::size_t(r + n - 1) * stride,
                            stride * sizeof(qint32));
            }
            for (int i = 0; i < n; ++i) {
                // Neighbouring taps lie a full row of lanes apart here, where ConvolveRows steps
                // by 4. One call yields a complete output row of w pixels.
                convolve(in + std::size_t(i) * stride, qint64(stride), kernel.data(), int(kernel.size()), w * 4,
                         reinterpret_cast<quint8*>(pixels));
                WriteRow(image, region.top() + i, x, pixels, w);
            }
            // A band counts as its w columns, which keeps the progress total in step with
            // LineCount.
            Report(progress, w);
        };
    });
}

template <class Image>
void TransformRows(Image& image, const QRect& rect, const BaseTransformation& transformation)
{
    // Unlike ClipRegion, this takes a default QRect() as nothing to do, not as the whole image.
    const QRect area = rect.intersected(QRect(QPoint(0, 0), ImageSize(image)));
    if (area.isEmpty())
        return;
    const int w = area.width();
    // No cancel flag is passed, so a transformation always covers the whole area. The premultiply
    // and return steps around a convolution depend on this: if one stopped halfway, some pixels
    // would stay premultiplied. ProcessRow is called on one shared const object from several
    // workers at once.
    RunUnits(area.top(), area.bottom(), nullptr, [&] {
        auto row = std::make_shared<std::vector<KTRGBA32i>>(std::size_t(w));
        return [&, row](int y) {
            ReadRow(image, y, area.left(), row->data(), w);
            transformation.ProcessRow(row->data(), w);
            WriteRow(image, y, area.left(), row->data(), w);
        };
    });
}

// ---- the line passes with a handler per line ----------------------------------------------

// Runs a handler over every line of the bounds: Line(input, output) for
// rows, Columns(band, width, output) for bands of columns read from rows and
// written back.
template <class Image, class MakeHandler>
void RunLinePass(Image& image, KTImageUtils::Direction direction, const KTLinePassBounds& bounds,
                 const std::atomic<int>* cancel, const std::function<void()>& progress, const MakeHandler& makeHandler)
{
    if (bounds.IsEmpty())
        return;
    // The input is wider than the output: it takes in the neighbours the handler needs on both
    // sides, as far as the image has them.
    const int reads = bounds.ReadCount();
    const int writes = bounds.WriteCount();
    if (direction == KTImageUtils::Horizontal) {
        RunUnits(bounds.firstLine, bounds.lastLine, cancel, [&] {
            auto input = std::make_shared<std::vector<KTRGBA32i>>(std::size_t(reads));
            auto output = std::make_shared<std::vector<KTRGBA32i>>(std::size_t(writes));
            // One handler per worker, so whatever running state it holds is never shared between
            // threads.
            auto handler = std::make_shared<decltype(makeHandler())>(makeHandler());
            return [&, input, output, handler](int y) {
                ReadRow(image, y, bounds.readStart, input->data(), reads);
                handler->Line(input->data(), output->data());
                WriteRow(image, y, bounds.firstOutput, output->data(), writes);
                Report(progress, 1);
            };
        });
        return;
    }
    const int columns = bounds.lastLine - bounds.firstLine + 1;
    const int bands = (columns + VLConvolutionBandWidth - 1) / VLConvolutionBandWidth;
    RunUnits(0, bands - 1, cancel, [&] {
        const std::size_t band = VLConvolutionBandWidth;
        auto in = std::make_shared<std::vector<KTRGBA32i>>(std::size_t(reads) * band);
        auto out = std::make_shared<std::vector<KTRGBA32i>>(std::size_t(writes) * band);
        auto handler = std::make_shared<decltype(makeHandler())>(makeHandler());
        return [&, in, out, handler](int index) {
            const int x = bounds.firstLine + index * VLConvolutionBandWidth;
            const int w = std::min(VLConvolutionBandWidth, bounds.lastLine + 1 - x);
            // Fills the band row by row, packed at w pixels. Reading rows instead of single
            // columns fetches w neighbouring pixels in each call, and the handler gets all of them
            // together.
            for (int i = 0; i < reads; ++i)
                ReadRow(image, bounds.readStart + i, x, in->data() + std::size_t(i) * std::size_t(w), w);
            handler->Columns(in->data(), w, out->data());
            for (int k = 0; k < writes; ++k)
                WriteRow(image, bounds.firstOutput + k, x, out->data() + std::size_t(k) * std::size_t(w), w);
            Report(progress, w);
        };
    });
}

} // namespace

// ---- kernels -------------------------------------------------------------------------------

VLKernel VLBlur::CreateGaussianKernel(double radius)
{
    // Zero, negative, infinite and NaN radii all give the single-tap kernel that changes nothing.
    if (!std::isfinite(radius) || radius <= 0.0)
        return VLKernel{16384};
    // Three radii to each side, capped at MaxReach while still a double, so a huge radius can't
    // overflow the int.
    const int reach = int(std::min(std::ceil(3.0 * radius), double(MaxReach)));
    std::vector<double> weights(std::size_t(2 * reach + 1));
    double sum = 0.0;
    for (int k = -reach; k <= reach; ++k) {
        const double w = std::exp(-double(k) * double(k) / (2.0 * radius * radius));
        weights[std::size_t(k + reach)] = w;
        sum += w;
    }
    VLKernel taps(weights.size());
    int total = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        taps[i] = qint16(std::lround(weights[i] / sum * 16384.0));
        total += taps[i];
    }
    // The rounding error goes into the middle tap, so the taps add up to exactly 16384 and a flat
    // area keeps its value. Radius 1 gives 73, 885, 3966, 6538, 3966, 885, 73, which sum to 16386;
    // the middle one drops to 6536.
    taps[std::size_t(reach)] = qint16(taps[std::size_t(reach)] + (16384 - total));
    return taps;
}

VLKernel VLBlur::CreateSimpleBoxKernel(int value)
{
    if (value < 1)
        return VLKernel{16384};
    const int reach = std::min(value, MaxReach);
    const int count = 2 * reach + 1;
    // Integer division leaves a remainder, which the middle tap takes so that the sum stays 16384.
    // Value 2 gives five taps of 3276, and the middle one becomes 3280.
    VLKernel taps(std::size_t(count), qint16(16384 / count));
    taps[std::size_t(reach)] = qint16(taps[std::size_t(reach)] + 16384 % count);
    return taps;
}

// Scales the colour by alpha and keeps alpha itself, rounding to the nearest step: 200 at alpha
// 128 becomes (25600 + 127) / 255 = 100.
void VLBlur::PremultiplyAlpha::Apply(KTRGBA32i& pixel) const
{
    const quint32 a = quint32(pixel.a());
    const quint32 r = (quint32(pixel.r()) * a + 127) / 255;
    const quint32 g = (quint32(pixel.g()) * a + 127) / 255;
    const quint32 b = (quint32(pixel.b()) * a + 127) / 255;
    pixel.value = (a << 24) | (r << 16) | (g << 8) | b;
}

void VLBlur::ReturnAlpha::Apply(KTRGBA32i& pixel) const
{
    const quint32 a = quint32(pixel.a());
    // Nothing can be divided by a zero alpha, so such a pixel becomes all zero and its colour is
    // lost.
    if (a == 0) {
        pixel.value = 0;
        return;
    }
    const quint32 half = a / 2;
    // Undoes PremultiplyAlpha up to rounding: 100 at alpha 128 returns as (25500 + 64) / 128 =
    // 199, not the 200 it may have come from. The limit catches a colour above its alpha: 12 at
    // alpha 10 would give 306.
    const quint32 r = std::min<quint32>(255, (quint32(pixel.r()) * 255 + half) / a);
    const quint32 g = std::min<quint32>(255, (quint32(pixel.g()) * 255 + half) / a);
    const quint32 b = std::min<quint32>(255, (quint32(pixel.b()) * 255 + half) / a);
    pixel.value = (a << 24) | (r << 16) | (g << 8) | b;
}

void VLBlur::Transform(VLImageRGBA32& image, const QRect& rect, const BaseTransformation& transformation)
{
    TransformRows(image, rect, transformation);
}

void VLBlur::Transform(QImage& image, const QRect& rect, const BaseTransformation& transformation)
{
    TransformRows(image, rect, transformation);
}

// ---- QImage lines ----------------------------------------------------------------------------

namespace KTImageUtils {

// Only the starting pixel has to lie inside the image. A request running past the end of the line
// is cut short and still returns true, leaving the rest of the buffer as it was: at position 90 of
// a 100-pixel line, 80 bytes ask for 20 pixels and copy 10.
bool HorizontalDirection::Read(const QImage& image, int line, int position, KTRGBA32i* buffer, int bytes)
{
    if (image.depth() != 32 || line < 0 || line >= image.height() || position < 0 || position >= image.width() ||
        !buffer || bytes < 0)
        return false;
    const int count = std::min(bytes / 4, image.width() - position);
    std::memcpy(static_cast<void*>(buffer), image.constScanLine(line) + std::size_t(position) * 4,
                std::size_t(count) * 4);
    return true;
}

// Cuts a long line off like Read. scanLine() detaches a QImage that shares its data, so other
// copies keep their pixels.
bool HorizontalDirection::Write(QImage& image, int line, int position, const KTRGBA32i* buffer, int bytes)
{
    if (image.depth() != 32 || line < 0 || line >= image.height() || position < 0 || position >= image.width() ||
        !buffer || bytes < 0)
        return false;
    const int count = std::min(bytes / 4, image.width() - position);
    std::memcpy(image.scanLine(line) + std::size_t(position) * 4, buffer, std::size_t(count) * 4);
    return true;
}

// Here line is a column and position a row, so the limits swap, and the pixels are gathered one
// from each scan line.
bool VerticalDirection::Read(const QImage& image, int line, int position, KTRGBA32i* buffer, int bytes)
{
    if (image.depth() != 32 || line < 0 || line >= image.width() || position < 0 || position >= image.height() ||
        !buffer || bytes < 0)
        return false;
    const int count = std::min(bytes / 4, image.height() - position);
    for (int i = 0; i < count; ++i)
        std::memcpy(static_cast<void*>(buffer + i), image.constScanLine(position + i) + std::size_t(line) * 4, 4);
    return true;
}

bool VerticalDirection::Write(QImage& image, int line, int position, const KTRGBA32i* buffer, int bytes)
{
    if (image.depth() != 32 || line < 0 || line >= image.width() || position < 0 || position >= image.height() ||
        !buffer || bytes < 0)
        return false;
    const int count = std::min(bytes / 4, image.height() - position);
    for (int i = 0; i < count; ++i)
        std::memcpy(image.scanLine(position + i) + std::size_t(line) * 4, buffer + i, 4);
    return true;
}

} // namespace KTImageUtils

// ---- the convolution passes ------------------------------------------------------------------

template <class Image, KTImageUtils::Direction D>
VLIterativeConvolutionFast1D<Image, D>::VLIterativeConvolutionFast1D(const VLKernel& kernel, Image& image,
                                                                     const QRect& region)
    : m_kernel(kernel), m_image(image), m_region(ClipRegion(ImageSize(image), region))
{
}

// Equals the number of progress calls of a full pass. A Run that returns early, for an empty
// kernel or a weighed identity, makes none.
template <class Image, KTImageUtils::Direction D>
int VLIterativeConvolutionFast1D<Image, D>::LineCount() const
{
    if (m_region.isEmpty())
        return 0;
    return D == KTImageUtils::Horizontal ? m_region.height() : m_region.width();
}

template <class Image, KTImageUtils::Direction D>
void VLIterativeConvolutionFast1D<Image, D>::Run(const std::atomic<int>* cancel,
                                                 const std::function<void()>& progress) const
{
    if (m_region.isEmpty() || m_kernel.empty())
        return;
    // Weighed, the identity would still clear the colour of transparent
    // pixels; it leaves every pixel as it is.
    if (m_weighByAlpha && IsIdentityKernel(m_kernel))
        return;
    // These two steps enclose the convolution and ignore the flag, so even a cancelled pass gets
    // its alpha returned over the whole region.
    if (m_premultiply)
        TransformRows(m_image, m_region, VLBlur::PremultiplyAlpha());
    if (D == KTImageUtils::Horizontal)
        ConvolveRows(m_image, m_region, m_kernel, m_weighByAlpha, cancel, progress);
    else
        ConvolveColumns(m_image, m_region, m_kernel, m_weighByAlpha, cancel, progress);
    if (m_premultiply)
        TransformRows(m_image, m_region, VLBlur::ReturnAlpha());
}

template <class Image>
VLIterativeConvolutionFast2D<Image>::VLIterativeConvolutionFast2D(const VLKernel& kernel, Image& image,
                                                                  const QRect& region)
    : m_image(image), m_horizontal(kernel, image, region), m_vertical(kernel, image, region)
{
}

// The horizontal pass reports once per row and the vertical one once per column, hence height plus
// width.
template <class Image>
int VLIterativeConvolutionFast2D<Image>::LineCount() const
{
    const QRect region = GetRegion();
    return region.isEmpty() ? 0 : region.width() + region.height();
}

template <class Image>
void VLIterativeConvolutionFast2D<Image>::Run(const std::atomic<int>* cancel,
                                              const std::function<void()>& progress) const
{
    const QRect region = GetRegion();
    if (region.isEmpty())
        return;
    // With m_premultiply set, the colours are scaled once before both passes and returned once
    // after them, so this pair's rounding isn't repeated between the passes.
    if (m_premultiply)
        TransformRows(m_image, region, VLBlur::PremultiplyAlpha());
    // The second pass filters the result of the first, so it must not start before all rows are
    // done. If the flag is set and stays set, the vertical pass takes no units at all.
    m_horizontal.Run(cancel, progress);
    m_vertical.Run(cancel, progress);
    if (m_premultiply)
        TransformRows(m_image, region, VLBlur::ReturnAlpha());
}

// The member templates are defined in this source file, so only the combinations instantiated here
// can be linked. Another image type needs its own lines.
template class VLIterativeConvolutionFast1D<VLImageRGBA32, KTImageUtils::Horizontal>;
template class VLIterativeConvolutionFast1D<VLImageRGBA32, KTImageUtils::Vertical>;
template class VLIterativeConvolutionFast1D<QImage, KTImageUtils::Horizontal>;
template class VLIterativeConvolutionFast1D<QImage, KTImageUtils::Vertical>;
template class VLIterativeConvolutionFast2D<VLImageRGBA32>;
template class VLIterativeConvolutionFast2D<QImage>;

// ---- line passes -------------------------------------------------------------------------------

KTLinePassBounds::KTLinePassBounds(const QSize& image, const QRect& given, KTImageUtils::Direction direction,
                                   int reach)
{
    rect = ClipRegion(image, given);
    if (rect.isEmpty())
        return;
    // A line runs along the direction of the pass: rows for Horizontal, columns for Vertical. The
    // first and last line count across it, and the output and read ranges lie along it, all
    // inclusive.
    const bool rows = direction == KTImageUtils::Horizontal;
    firstLine = rows ? rect.top() : rect.left();
    lastLine = rows ? rect.bottom() : rect.right();
    firstOutput = rows ? rect.left() : rect.top();
    lastOutput = rows ? rect.right() : rect.bottom();
    const int length = rows ? image.width() : image.height();
    // The read range goes beyond the rectangle but stays inside the image, so real neighbours
    // outside the rectangle count. Outputs 10 to 19 with reach 3 in a line of 100 read 6 to 22.
    // The upper end is added in 64 bits, so a very large reach can't overflow.
    readStart = std::max(0, firstOutput - reach - 1);
    readEnd = int(std::min<qint64>(length - 1, qint64(lastOutput) + reach));
}

namespace {

// Windows up to this radius read their reciprocals from a table (1 MB at
// most); wider ones are rare and divide.
constexpr int kReciprocalTableReach = 256;

} // namespace

KTRGBABlurAccumulatorPremul::KTRGBABlurAccumulatorPremul(int radius)
    : KTRGBABlurAccumulatorBase(radius), m_inverseCount(1.0 / double(2 * m_radius + 1))
{
    if (m_radius <= kReciprocalTableReach) {
        // Indexed by a window's alpha sum, which is at most 255 times its 2 * radius + 1 pixels.
        // Radius 256 needs 255 * 513 + 1 = 130816 entries. Entry 0 is only a filler, since a zero
        // sum is stored before the table is consulted.
        auto table = std::make_shared<std::vector<double>>(std::size_t(255 * (2 * m_radius + 1) + 1));
        (*table)[0] = 0.0;
        for (std::size_t a = 1; a < table->size(); ++a)
            (*table)[a] = 1.0 / double(a);
        m_reciprocals = std::move(table);
    }
}

std::unique_ptr<KTRGBABlurAccumulatorBase> KTRGBABlurAccumulatorPremul::Clone() const
{
    // The clone copies the shared pointer, not the table, so the workers read one set of
    // reciprocals.
    return std::make_unique<KTRGBABlurAccumulatorPremul>(*this);
}

namespace {

// Store's formula, inlined into the window loops (an exported member is
// called through the procedure table otherwise).
VLBoxWindowKernels::Window MakeWindow(int radius, double inverseCount, const KTLinePassBounds& bounds,
                                      const double* reciprocals)
{
    VLBoxWindowKernels::Window window;
    window.radius = radius;
    window.inverseCount = inverseCount;
    window.reciprocals = reciprocals;
    window.start = bounds.readStart;
    window.end = bounds.readEnd;
    window.first = bounds.firstOutput;
    window.last = bounds.lastOutput;
    return window;
}

inline void StorePremulSums(const KTRGBABlurAccumulatorPremul::Sums& sums, double inverseCount, KTRGBA32i& out,
                            const double* reciprocals = nullptr)
{
    // Covers a window without any alpha, which would otherwise divide by zero or look up entry 0.
    if (sums.a <= 0) {
        out.value = 0;
        return;
    }
    // The colour sums are divided by the alpha sum, while alpha is divided by the pixel count. At
    // radius 1, sums of 255 for alpha and 51000 for red store alpha 85 and red 200.
    const double inverse = reciprocals ? reciprocals[sums.a] : 1.0 / double(sums.a);
    const quint32 a = quint32(double(sums.a) * inverseCount + 0.5);
    const quint32 r = quint32(double(sums.r) * inverse + 0.5);
    const quint32 g = quint32(double(sums.g) * inverse + 0.5);
    const quint32 b = quint32(double(sums.b) * inverse + 0.5);
    out.value = (std::min<quint32>(a, 255) << 24) | (std::min<quint32>(r, 255) << 16) |
                (std::min<quint32>(g, 255) << 8) | std::min<quint32>(b, 255);
}

} // namespace

void KTRGBABlurAccumulatorPremul::Store(const Sums& sums, KTRGBA32i& out) const
{
    // Without a table this divides; the table holds the same 1.0 / a, so both ways store the same
    // pixel.
    StorePremulSums(sums, m_inverseCount, out);
}

void KTRGBABlurAccumulatorPremul::ProcessLine(const KTRGBA32i* input, KTRGBA32i* output,
                                              const KTLinePassBounds& bounds)
{
    const int start = bounds.readStart;
    const int end = bounds.readEnd;
    const int radius = m_radius;
    const double* reciprocals = m_reciprocals ? m_reciprocals->data() : nullptr;
    // True means the kernel routine has written the whole line. Otherwise the loop below does the
    // work.
    if (VLBoxWindowKernels::PremulLine(input, output, MakeWindow(radius, m_inverseCount, bounds, reciprocals)))
        return;
    Sums sums;
    // Sums the window of the first output in full; positions beyond the read range repeat its end
    // pixel. Subtracting start turns a position in the image into an index into the buffer.
    for (int i = -radius; i <= radius; ++i)
        Add(sums, input[std::clamp(bounds.firstOutput + i, start, end) - start]);
    StorePremulSums(sums, m_inverseCount, output[0], reciprocals);
    int k = 1;
    for (int x = bounds.firstOutput + 1; x <= bounds.lastOutput; ++x, ++k) {
        // Moves the window by one pixel, so the cost per output doesn't grow with the radius. With
        // radius 2, going to x = 10 drops pixel 7 and adds pixel 12. Both are clamped like the
        // first window, so whatever was added is later removed equally often. Input and output
        // must not overlap, as pixels behind x are still needed.
        Remove(sums, input[std::max(x - radius - 1, start) - start]);
        Add(sums, input[std::min(x + radius, end) - start]);
        StorePremulSums(sums, m_inverseCount, output[k], reciprocals);
    }
}

void KTRGBABlurAccumulatorPremul::ProcessColumns(const KTRGBA32i* band, int width, KTRGBA32i* output,
                                                 const KTLinePassBounds& bounds)
{
    const int start = bounds.readStart;
    const int end = bounds.readEnd;
    const int radius = m_radius;
    const double* reciprocals = m_reciprocals ? m_reciprocals->data() : nullptr;
    if (VLBoxWindowKernels::PremulColumns(band, width, output, MakeWindow(radius, m_inverseCount, bounds, reciprocals), m_vectorSums))
        return;
    const std::size_t w = std::size_t(width);
    // One running sum per column. The vector is kept between bands, so it has to be zeroed here,
    // or the previous band would leak into this one.
    m_columnSums.assign(w, Sums());
    Sums* sums = m_columnSums.data();
    for (int i = -radius; i <= radius; ++i) {
        const KTRGBA32i* row = band + std::size_t(std::clamp(bounds.firstOutput + i, start, end) - start) * w;
        for (std::size_t c = 0; c < w; ++c)
            Add(sums[c], row[c]);
    }
    for (std::size_t c = 0; c < w; ++c)
        StorePremulSums(sums[c], m_inverseCount, output[c], reciprocals);
    std::size_t k = 1;
    for (int x = bounds.firstOutput + 1; x <= bounds.lastOutput; ++x, ++k) {
        // The same sliding window as in ProcessLine, but moved for a whole row of columns at a
        // time, so the band is walked in memory order.
        const KTRGBA32i* leaving = band + std::size_t(std::max(x - radius - 1, start) - start) * w;
        const KTRGBA32i* entering = band + std::size_t(std::min(x + radius, end) - start) * w;
        KTRGBA32i* out = output + k * w;
        for (std::size_t c = 0; c < w; ++c) {
            Remove(sums[c], leaving[c]);
            Add(sums[c], entering[c]);
            StorePremulSums(sums[c], m_inverseCount, out[c], reciprocals);
        }
    }
}

// The fallback for accumulators without a column routine of their own: each column is copied out
// and given to ProcessLine. The scratch vectors are members, so one accumulator must not serve two
// threads at once.
void KTRGBABlurAccumulatorBase::ProcessColumns(const KTRGBA32i* band, int width, KTRGBA32i* output,
                                               const KTLinePassBounds& bounds)
{
    GatherColumns(band, width, bounds.ReadCount(), bounds.WriteCount(), m_columnIn, m_columnOut, output,
                  [&](const KTRGBA32i* in, KTRGBA32i* out) { ProcessLine(in, out, bounds); });
}

KTSimpleSharpenKernel1D::KTSimpleSharpenKernel1D(int strength)
{
    // Negative strengths become 0, at which SharpenPixel adds nothing and the pixel stays as it
    // was.
    m_side = std::clamp(strength, 0, MaxStrength);
}

std::unique_ptr<KTKernelBase> KTSimpleSharpenKernel1D::Clone() const
{
    return std::make_unique<KTSimpleSharpenKernel1D>(*this);
}

namespace {

// One sharpened pixel: c + s x (al (c - l) + ar (c - r)) / 25500, rounded
// half up (the floor of the sum plus 12750 over 25500), clamped, alpha
// kept. Each neighbour pulls by its alpha, so a transparent one, whose
// colour is black, pulls nothing; between opaque pixels it is (100 + 2 s) c
// - s (l + r) in hundredths rounded half up, bit for bit. 64 bits hold
// every strength up to MaxStrength.
inline quint32 SharpenPixel(quint32 c, quint32 l, quint32 r, qint64 side)
{
    const qint64 al = qint64(l >> 24);
    const qint64 ar = qint64(r >> 24);
    const auto channel = [&](int shift) {
        const qint64 cc = qint64((c >> shift) & 0xFF);
        const qint64 pull = al * (cc - qint64((l >> shift) & 0xFF)) + ar * (cc - qint64((r >> shift) & 0xFF));
        // With opaque pixels, c = 100, both neighbours 90 and side 50, pull is 5100 and num
        // 267750, so step is 10 and the result 110. With c = 90 and neighbours of 100, num is
        // -242250, step is -10 and the result 80.
        const qint64 num = side * pull + 12750;
        // Floor division: the quotient of a negative sum rounds down.
        const qint64 step = num >= 0 ? num / 25500 : -((-num + 25499) / 25500);
        return quint32(std::clamp<qint64>(cc + step, 0, 255)) << shift;
    };
    return (c & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

} // namespace

void KTSimpleSharpenKernel1D::operator()(int i)
{
    // i counts outputs, j source pixels. At either end of the source a pixel stands in for its
    // missing neighbour; being equal to the centre, it pulls nothing.
    const int j = m_offset + i;
    const KTRGBA32i c = m_source[j];
    const KTRGBA32i l = m_source[std::max(j - 1, 0)];
    const KTRGBA32i r = m_source[std::min(j + 1, m_sourceCount - 1)];
    m_destination[i].value = SharpenPixel(c.value, l.value, r.value, m_side);
}

namespace {

// out[i] from left[i], centre[i] and right[i].
void SharpenRow(const KTRGBA32i* left, const KTRGBA32i* centre, const KTRGBA32i* right, KTRGBA32i* out, int count,
                qint64 side)
{
    // Row returns true if it has written the pixels; otherwise they are computed one at a time.
    if (VLSharpenKernels::Row(left, centre, right, out, count, side))
        return;
    for (int i = 0; i < count; ++i)
        out[i].value = SharpenPixel(centre[i].value, left[i].value, right[i].value, side);
}

} // namespace

void KTSimpleSharpenKernel1D::ProcessLine()
{
    if (IsIdentity()) {
        std::memcpy(static_cast<void*>(m_destination), m_source + m_offset,
                    std::size_t(m_destinationCount) * sizeof(KTRGBA32i));
        return;
    }
    // Only the ends take their taps clamped; the run between reads three
    // neighbours straight.
    const int first = std::clamp(1 - m_offset, 0, m_destinationCount);
    // With offset 0 and 100 pixels on both sides, first is 1 and last 99, so one pixel at each end
    // is handled singly. With offset 3 and 106 source pixels, the run covers all 100 outputs. The
    // lower limit first keeps the count from going negative on very short lines.
    const int last = std::clamp(m_sourceCount - 1 - m_offset, first, m_destinationCount);
    for (int i = 0; i < first; ++i)
        (*this)(i);
    const KTRGBA32i* centre = m_source + m_offset + first;
    SharpenRow(centre - 1, centre, centre + 1, m_destination + first, last - first, m_side);
    for (int i = last; i < m_destinationCount; ++i)
        (*this)(i);
}

void KTSimpleSharpenKernel1D::ProcessColumns(const KTRGBA32i* band, int width, int reads, int writes,
                                             KTRGBA32i* output)
{
    const std::size_t w = std::size_t(width);
    for (int k = 0; k < writes; ++k) {
        // SetSource isn't called on this path, so the source length comes from reads, but m_offset
        // must already be set. The rows above and below act as left and right neighbours, clamped
        // at the band's ends as in operator().
        const int j = m_offset + k;
        const KTRGBA32i* centre = band + std::size_t(j) * w;
        KTRGBA32i* out = output + std::size_t(k) * w;
        if (IsIdentity()) {
            std::memcpy(static_cast<void*>(out), centre, w * sizeof(KTRGBA32i));
            continue;
        }
        SharpenRow(band + std::size_t(std::max(j - 1, 0)) * w, centre,
                   band + std::size_t(std::min(j + 1, reads - 1)) * w, out, width, m_side);
    }
}

void KTKernelBase::ProcessColumns(const KTRGBA32i* band, int width, int reads, int writes, KTRGBA32i* output)
{
    GatherColumns(band, width, reads, writes, m_columnIn, m_columnOut, output, [this, reads, writes](const KTRGBA32i* in, KTRGBA32i* out) {
        // ProcessLine works on whatever the two setters last stored, so both must come first for
        // each column.
        SetSource(in, reads);
        SetDestination(out, writes);
        ProcessLine();
    });
}

namespace {

// A worker's own accumulator over the lines of a pass.
struct BlurLineHandler
{
    std::shared_ptr<KTRGBABlurAccumulatorBase> accumulator;
    // Borrowed from the pass that is running, which has to outlive the handler.
    const KTLinePassBounds* bounds;

    void Line(const KTRGBA32i* in, KTRGBA32i* out) { accumulator->ProcessLine(in, out, *bounds); }
    void Columns(const KTRGBA32i* band, int width, KTRGBA32i* out)
    {
        accumulator->ProcessColumns(band, width, out, *bounds);
    }
};

// A worker's own kernel over the lines of a pass.
struct KernelLineHandler
{
    std::shared_ptr<KTKernelBase> kernel;
    const KTLinePassBounds* bounds;

    void Line(const KTRGBA32i* input, KTRGBA32i* output)
    {
        // The counts are those of the pass and the same for each line. The source offset is not
        // set here; Run sets it once when it makes the handler.
        kernel->SetSource(input, bounds->ReadCount());
        kernel->SetDestination(output, bounds->WriteCount());
        kernel->ProcessLine();
    }
    void Columns(const KTRGBA32i* band, int width, KTRGBA32i* output)
    {
        kernel->ProcessColumns(band, width, bounds->ReadCount(), bounds->WriteCount(), output);
    }
};

} // namespace

template <class Image, KTImageUtils::Direction D>
KTBlurLinePass<Image, D>::KTBlurLinePass(const KTRGBABlurAccumulatorBase& accumulator, Image& image,
                                         const QRect& rect)
    : m_accumulator(accumulator), m_image(image), m_bounds(ImageSize(image), rect, D, accumulator.GetRadius())
{
}

template <class Image, KTImageUtils::Direction D>
void KTBlurLinePass<Image, D>::Run(const std::atomic<int>* cancel, const std::function<void()>& progress) const
{
    const KTLinePassBounds& bounds = m_bounds;
    // Cloning takes place in each worker as it starts, so running sums and scratch columns are
    // never shared. The reach of the bounds comes from the accumulator's radius, given at
    // construction.
    RunLinePass(m_image, D, bounds, cancel, progress, [&] { return BlurLineHandler{m_accumulator.Clone(), &bounds}; });
}

template <class Image, KTImageUtils::Direction D>
KTKernelLinePass<Image, D>::KTKernelLinePass(const KTKernelBase& kernel, Image& image, const QRect& rect)
    : m_kernel(kernel.Clone()), m_image(image), m_bounds(ImageSize(image), rect, D, kernel.GetRadius())
{
}

template <class Image, KTImageUtils::Direction D>
void KTKernelLinePass<Image, D>::Run(const std::atomic<int>* cancel, const std::function<void()>& progress) const
{
    const KTLinePassBounds& bounds = m_bounds;
    RunLinePass(m_image, D, bounds, cancel, progress, [&] {
        KernelLineHandler handler{m_kernel->Clone(), &bounds};
        // Tells the kernel where the first output lies in its input. A rectangle starting at 10
        // with reach 1 reads from 8, so the offset is 2; one starting at the image's edge has
        // offset 0.
        handler.kernel->SetSourceOffset(bounds.firstOutput - bounds.readStart);
        return handler;
    });
}

template class KTBlurLinePass<VLImageRGBA32, KTImageUtils::Horizontal>;
template class KTBlurLinePass<VLImageRGBA32, KTImageUtils::Vertical>;
template class KTBlurLinePass<QImage, KTImageUtils::Horizontal>;
template class KTBlurLinePass<QImage, KTImageUtils::Vertical>;
template class KTKernelLinePass<VLImageRGBA32, KTImageUtils::Horizontal>;
template class KTKernelLinePass<VLImageRGBA32, KTImageUtils::Vertical>;
template class KTKernelLinePass<QImage, KTImageUtils::Horizontal>;
template class KTKernelLinePass<QImage, KTImageUtils::Vertical>;

const char* VLConvolutionBuildName()
{
    // The fixed-point passes take their row functions from VLAdjustRows(), so the name is asked of
    // the same module.
    return VLAdjustBuildName();
}
