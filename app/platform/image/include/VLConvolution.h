#pragma once

// The separable filters' engines, over the tiled image and over QImage
// (32 bits a pixel):
//
// - VLIterativeConvolutionFast1D / 2D: a kernel of Q14 taps (16384 = 1.0)
//   along every row and then every column of a region, in place, all four
//   channels; sums start at 8192, shift right by 14 and clamp to 0..255;
//   the region's edge pixels are repeated beyond it. Optionally the colour
//   is premultiplied by alpha around the passes, or weighed by alpha within
//   each pass (see SetWeighByAlpha).
// - KTBlurLinePass: a running window (an accumulator) along the lines.
// - KTKernelLinePass: a short kernel object along the lines.
//
// Lines are handed to the workers of the global pool one at a time from an
// atomic counter; every worker has its own buffers. Columns are read and
// written through the image's rows in bands of BandWidth columns, so a tile
// is read once per band, whatever the storage. A cancel flag, when given,
// is read before every line (every band of the vertical passes); lines done
// stay done.

#include "BaseTransformation.h"
#include "KTRGBA32i.h"
#include "VLImage.h"

#include <QImage>
#include <QRect>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using VLKernel = std::vector<qint16>;

class VLBlur
{
public:
    // No kernel reaches further than this (an even Q14 share of 16384 over
    // more taps would round to 0).
    static constexpr int MaxReach = 8191;

    // A Gaussian of standard deviation radius pixels: taps reach
    // ceil(3 x radius) each side (at most MaxReach), rounded to Q14, the
    // remainder to 16384 on the centre tap. A radius that is not finite or
    // not positive gives the one-tap identity [16384].
    static VLKernel CreateGaussianKernel(double radius);
    // 2 x value + 1 equal taps summing to 16384 (the remainder on the
    // centre); value below 1 gives [16384], above MaxReach counts as MaxReach.
    static VLKernel CreateSimpleBoxKernel(int value);

    // Colour x alpha: v becomes (v x a + 127) / 255; alpha kept.
    class PremultiplyAlpha : public VLRowTransformation<PremultiplyAlpha>
    {
    public:
        void Apply(KTRGBA32i& pixel) const;
    };
    // Back to straight colour: alpha 0 gives the all-zero pixel, else v
    // becomes (v x 255 + a / 2) / a (at most 255); alpha kept.
    class ReturnAlpha : public VLRowTransformation<ReturnAlpha>
    {
    public:
        void Apply(KTRGBA32i& pixel) const;
    };

    // Applies a row transformation over the rectangle (clipped to the
    // image), rows shared on the pool.
    static void Transform(VLImageRGBA32& image, const QRect& rect, const BaseTransformation& transformation);
    static void Transform(QImage& image, const QRect& rect, const BaseTransformation& transformation);
};

namespace KTImageUtils {

enum Direction
{
    Horizontal = 0,
    Vertical = 1,
};

// The lines of a 32-bit QImage along rows: Read and Write move count pixels
// of row `line` from column `position`; false (nothing moved) outside the
// image or for another depth. A run past the edge is cut there.
class HorizontalDirection
{
public:
    static bool Read(const QImage& image, int line, int position, KTRGBA32i* buffer, int bytes);
    static bool Write(QImage& image, int line, int position, const KTRGBA32i* buffer, int bytes);
};

// The same along columns: column `line` from row `position`.
class VerticalDirection
{
public:
    static bool Read(const QImage& image, int line, int position, KTRGBA32i* buffer, int bytes);
    static bool Write(QImage& image, int line, int position, const KTRGBA32i* buffer, int bytes);
};

} // namespace KTImageUtils

// Columns of a vertical pass are processed in bands this wide.
constexpr int VLConvolutionBandWidth = 32;

// One pass of the fixed-point convolution over a region of the image.
template <class Image, KTImageUtils::Direction D>
class VLIterativeConvolutionFast1D : public BaseTransformation
{
public:
    // region: clipped to the image; an invalid one means the whole image.
    VLIterativeConvolutionFast1D(const VLKernel& kernel, Image& image, const QRect& region);

    QRect GetRegion() const { return m_region; }
    int GetRadius() const { return int(m_kernel.size() / 2); }
    // The lines of the pass: rows (horizontal) or columns (vertical).
    int LineCount() const;
    void SetPremultiply(bool on) { m_premultiply = on; }
    bool GetPremultiply() const { return m_premultiply; }
    // Each output colour the mean of the colours under the taps weighed by
    // tap x alpha, rounded half up and stored straight (alpha 0 gives the
    // all-zero pixel), alpha the plain sum: transparent pixels lend no
    // colour, and no 8-bit premultiplied value loses the colour of faint
    // pixels. For non-negative taps summing to 16384 (the Gaussian's); an
    // opaque region gives the unweighed pass's pixels bit for bit.
    void SetWeighByAlpha(bool on) { m_weighByAlpha = on; }
    bool GetWeighByAlpha() const { return m_weighByAlpha; }
    // progress is called once per finished line, from any worker.
    void Run(const std::atomic<int>* cancel, const std::function<void()>& progress) const;

private:
    VLKernel m_kernel;
    Image& m_image;
    QRect m_region;
    bool m_premultiply = false;
    bool m_weighByAlpha = false;
};

// Both passes, horizontal first, premultiplied once around them when asked.
template <class Image>
class VLIterativeConvolutionFast2D : public BaseTransformation
{
public:
    VLIterativeConvolutionFast2D(const VLKernel& kernel, Image& image, const QRect& region);

    QRect GetRegion() const { return m_horizontal.GetRegion(); }
    // 0 for an empty region, else its width plus its height.
    int LineCount() const;
    void SetPremultiply(bool on) { m_premultiply = on; }
    // Both passes weigh colour by alpha (see the one-pass object).
    void SetWeighByAlpha(bool on)
    {
        m_horizontal.SetWeighByAlpha(on);
        m_vertical.SetWeighByAlpha(on);
    }
    void Run(const std::atomic<int>* cancel, const std::function<void()>& progress) const;

private:
    Image& m_image;
    VLIterativeConvolutionFast1D<Image, KTImageUtils::Horizontal> m_horizontal;
    VLIterativeConvolutionFast1D<Image, KTImageUtils::Vertical> m_vertical;
    bool m_premultiply = false;
};

// The bounds of a line pass (rows of the horizontal pass, columns of the
// vertical one) over a rectangle grown by a reach: positions read start ..
// read end are read (first output - reach - 1 and last output + reach,
// clipped to the image), first output .. last output written.
struct KTLinePassBounds
{
    QRect rect;
    int firstLine = 0;
    int lastLine = -1;
    int firstOutput = 0;
    int lastOutput = -1;
    int readStart = 0;
    int readEnd = -1;

    KTLinePassBounds() = default;
    KTLinePassBounds(const QSize& image, const QRect& rect, KTImageUtils::Direction direction, int reach);
    int ReadCount() const { return readEnd - readStart + 1; }
    int WriteCount() const { return lastOutput - firstOutput + 1; }
    bool IsEmpty() const { return rect.isEmpty(); }
};

// The running window of a box blur: sums of the samples in the window.
class KTRGBABlurAccumulatorBase
{
public:
    explicit KTRGBABlurAccumulatorBase(int radius) : m_radius(std::clamp(radius, 0, VLBlur::MaxReach)) {}
    virtual ~KTRGBABlurAccumulatorBase() = default;

    int GetRadius() const { return m_radius; }
    virtual std::unique_ptr<KTRGBABlurAccumulatorBase> Clone() const = 0;
    // The window along one line: input holds positions read start .. read
    // end, output receives first .. last output; a window position outside
    // the read range takes the nearest end of it.
    virtual void ProcessLine(const KTRGBA32i* input, KTRGBA32i* output, const KTLinePassBounds& bounds) = 0;
    // The same window down width columns at once: band holds the read rows
    // of the columns (width pixels a row), output the written rows; the
    // result is ProcessLine's for every column. By default each column is
    // gathered and handed to ProcessLine.
    virtual void ProcessColumns(const KTRGBA32i* band, int width, KTRGBA32i* output,
                                const KTLinePassBounds& bounds);

protected:
    int m_radius;
    std::vector<KTRGBA32i> m_columnIn;
    std::vector<KTRGBA32i> m_columnOut;
};

// Sums colour premultiplied by alpha: Store writes the average alpha and
// the straight colour of the premultiplied average.
class KTRGBABlurAccumulatorPremul : public KTRGBABlurAccumulatorBase
{
public:
    explicit KTRGBABlurAccumulatorPremul(int radius);

    std::unique_ptr<KTRGBABlurAccumulatorBase> Clone() const override;
    void ProcessLine(const KTRGBA32i* input, KTRGBA32i* output, const KTLinePassBounds& bounds) override;

    void ProcessColumns(const KTRGBA32i* band, int width, KTRGBA32i* output,
                        const KTLinePassBounds& bounds) override;

    // The window's sums: alpha, and colour x alpha.
    struct Sums
    {
        qint32 a = 0;
        qint32 r = 0;
        qint32 g = 0;
        qint32 b = 0;
    };
    static void Add(Sums& sums, KTRGBA32i p)
    {
        const qint32 a = p.a();
        sums.a += a;
        sums.r += p.r() * a;
        sums.g += p.g() * a;
        sums.b += p.b() * a;
    }
    static void Remove(Sums& sums, KTRGBA32i p)
    {
        const qint32 a = p.a();
        sums.a -= a;
        sums.r -= p.r() * a;
        sums.g -= p.g() * a;
        sums.b -= p.b() * a;
    }
    // The average alpha and the straight colour of the premultiplied
    // average, rounded.
    void Store(const Sums& sums, KTRGBA32i& out) const;

private:
    double m_inverseCount;
    // 1.0 / a for every alpha sum a the window can reach, shared by the
    // clones (empty for windows too wide to be worth it): the same
    // reciprocal the division gives, read instead of computed per pixel.
    std::shared_ptr<const std::vector<double>> m_reciprocals;
    std::vector<Sums> m_columnSums;
    // The vector loops' column sums (four ints a column).
    std::vector<qint32> m_vectorSums;
};

// A kernel object of a line pass: bound to a worker's buffers, it computes
// output elements from the input line.
class KTKernelBase
{
public:
    virtual ~KTKernelBase() = default;
    virtual std::unique_ptr<KTKernelBase> Clone() const = 0;
    // How far the kernel reaches on each side of the output pixel.
    virtual int GetRadius() const = 0;
    // True when the kernel leaves every pixel as it is.
    virtual bool IsIdentity() const = 0;
    void SetSource(const KTRGBA32i* source, int count)
    {
        m_source = source;
        m_sourceCount = count;
    }
    void SetDestination(KTRGBA32i* destination, int count)
    {
        m_destination = destination;
        m_destinationCount = count;
    }
    // The index in the source of the pixel under output element 0.
    void SetSourceOffset(int offset) { m_offset = offset; }
    // Computes every output element of the bound destination.
    virtual void ProcessLine() = 0;
    // The same kernel down width columns at once: band holds `reads` rows of
    // the columns (width pixels a row), output receives `writes` rows; the
    // result is ProcessLine's for every column (the source offset applies
    // to the rows). By default each column is gathered and handed to
    // ProcessLine.
    virtual void ProcessColumns(const KTRGBA32i* band, int width, int reads, int writes, KTRGBA32i* output);

protected:
    std::vector<KTRGBA32i> m_columnIn;
    std::vector<KTRGBA32i> m_columnOut;
    const KTRGBA32i* m_source = nullptr;
    int m_sourceCount = 0;
    KTRGBA32i* m_destination = nullptr;
    int m_destinationCount = 0;
    int m_offset = 0;
};

// Taps -a, 1 + 2a, -a with a = strength / 100 on the colour, each side tap
// weighed by its pixel's alpha: c + a (al (c - l) + ar (c - r)) / 255 in
// exact integers, rounded half up and clamped; alpha kept; a tap beyond the
// source takes its nearest end. Between opaque pixels that is (1 + 2a) c -
// a (l + r); a transparent neighbour, whose colour is black, pulls nothing
// (taken as it stands it brightened every edge on transparency). Strengths
// are clamped to 0..MaxStrength; 0 (or less) is the identity.
class KTSimpleSharpenKernel1D : public KTKernelBase
{
public:
    static constexpr int MaxStrength = 100000;

    explicit KTSimpleSharpenKernel1D(int strength);

    std::unique_ptr<KTKernelBase> Clone() const override;
    int GetRadius() const override { return 1; }
    bool IsIdentity() const override { return m_side == 0; }
    void ProcessLine() override;
    // Straight down the rows of the band, no column gathered.
    void ProcessColumns(const KTRGBA32i* band, int width, int reads, int writes, KTRGBA32i* output) override;
    // Output element i from the bound source; the reference of the row
    // loops.
    void operator()(int i);

private:
    qint64 m_side = 0;
};

// A line pass with an accumulator (box blur) or a kernel object (sharpen).
template <class Image, KTImageUtils::Direction D>
class KTBlurLinePass
{
public:
    KTBlurLinePass(const KTRGBABlurAccumulatorBase& accumulator, Image& image, const QRect& rect);
    const KTLinePassBounds& Bounds() const { return m_bounds; }
    int LineCount() const { return m_bounds.IsEmpty() ? 0 : m_bounds.lastLine - m_bounds.firstLine + 1; }
    void Run(const std::atomic<int>* cancel, const std::function<void()>& progress) const;

private:
    const KTRGBABlurAccumulatorBase& m_accumulator;
    Image& m_image;
    KTLinePassBounds m_bounds;
};

template <class Image, KTImageUtils::Direction D>
class KTKernelLinePass
{
public:
    KTKernelLinePass(const KTKernelBase& kernel, Image& image, const QRect& rect);
    const KTLinePassBounds& Bounds() const { return m_bounds; }
    int LineCount() const { return m_bounds.IsEmpty() ? 0 : m_bounds.lastLine - m_bounds.firstLine + 1; }
    void Run(const std::atomic<int>* cancel, const std::function<void()>& progress) const;

private:
    std::unique_ptr<KTKernelBase> m_kernel;
    Image& m_image;
    KTLinePassBounds m_bounds;
};

// The name of the convolution loop in use ("plain", "SSE4", "AVX2", "AVX3").
const char* VLConvolutionBuildName();
