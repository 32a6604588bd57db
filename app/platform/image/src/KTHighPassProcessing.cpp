#include "KTHighPassProcessing.h"

#include "KTBlend.h"
#include "KTFilterRows.h"
#include "VLCompose.h"
#include "VLCompositionMode.h"
#include "VLConvolution.h"
#include "VLIterativeProcess.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

constexpr int kHighPassModes[KTHighPassProcessing::ModeCount] = {
    VLCompositionMode_SourceOver, VLCompositionMode_Overlay,  VLCompositionMode_SoftLight,
    VLCompositionMode_HardLight,  VLCompositionMode_Multiply, VLCompositionMode_Screen,
};

QRect HighPassArea(const QSize& image, const QRect& rect, int reach)
{
    if (!rect.isValid())
        return QRect();
    const QRect all(QPoint(0, 0), image);
    return rect.adjusted(-reach, -reach, reach, reach).intersected(all).intersected(all);
}

// The detail of a pixel: source - blurred + offset per colour channel,
// clamped, opaque (the detail changes the picture's colour, never its
// coverage; see Apply).
class HighPassDetail
{
public:
    explicit HighPassDetail(int offset) : m_subtract(offset) {}
    void operator()(const KTRGBA32i& source, KTRGBA32i& blurred) const
    {
        m_subtract(source, blurred);
        blurred.value |= 0xFF000000u;
    }

private:
    KTBlend::KTSubtractRGBSrcByDst m_subtract;
};

// The alphas of a rectangle, kept aside while it is composed opaque.
struct HighPassAlphas
{
    QRect rect;
    std::vector<quint8> levels;
    bool opaque = true;

    quint8& At(int x, int y)
    {
        return levels[std::size_t(y - rect.top()) * std::size_t(rect.width()) + std::size_t(x - rect.left())];
    }
};

// Whether every pixel of the rectangle is opaque (a photo's usual case,
// which then needs no alphas kept), read without writing a tile.
bool HighPassOpaque(const VLImageRGBA32& image, const QRect& rect)
{
    std::atomic<bool> opaque{true};
    VLIterativeRows(
        rect.height(), [&] { return !opaque.load(std::memory_order_relaxed); },
        [&](int i) {
            const int y = rect.top() + i;
            for (int x = rect.left(); x <= rect.right();) {
                int run = 0;
                const KTRGBA32i* pixels = image.ConstRow(x, y, &run);
                run = std::min(run, rect.right() - x + 1);
                if (!pixels || !std::all_of(pixels, pixels + run, [](KTRGBA32i p) { return p.a() == 255; })) {
                    opaque = false;
                    return;
                }
                x += run;
            }
        },
        {});
    return opaque;
}

bool HighPassOpaque(const QImage& image, const QRect& rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* pixels = reinterpret_cast<const KTRGBA32i*>(image.constScanLine(y)) + rect.left();
        if (!std::all_of(pixels, pixels + rect.width(), [](KTRGBA32i p) { return p.a() == 255; }))
            return false;
    }
    return true;
}

// Keeps the rectangle's alphas aside and makes it opaque.
template <class Image>
void TakeAlphas(Image& image, HighPassAlphas& alphas)
{
    alphas.opaque = HighPassOpaque(image, alphas.rect);
    if (alphas.opaque)
        return;
    alphas.levels.assign(std::size_t(alphas.rect.width()) * std::size_t(alphas.rect.height()), 255);
    KTFilterRows::ProcessRuns(
        image, alphas.rect,
        [&](KTRGBA32i* pixels, int count, int x, int y) {
            for (int i = 0; i < count; ++i) {
                alphas.At(x + i, y) = quint8(pixels[i].value >> 24);
                pixels[i].value |= 0xFF000000u;
            }
        },
        nullptr, {});
}

// Back to the kept alphas; a pixel that was transparent is all zero again.
template <class Image>
void GiveAlphasBack(Image& image, HighPassAlphas& alphas)
{
    if (alphas.opaque)
        return;
    KTFilterRows::ProcessRuns(
        image, alphas.rect,
        [&](KTRGBA32i* pixels, int count, int x, int y) {
            for (int i = 0; i < count; ++i) {
                const quint32 a = alphas.At(x + i, y);
                pixels[i].value = a == 0 ? 0u : (pixels[i].value & 0x00FFFFFFu) | (a << 24);
            }
        },
        nullptr, {});
}

int HighPassLines(const QRect& area)
{
    return area.isEmpty() ? 0 : area.width() + area.height();
}

// The copy the blur and the subtraction work on, in the image's storage.
VLImageRGBA32 HighPassCopy(const VLImageRGBA32& image)
{
    return image.Clone(image.IsTiled());
}

QImage HighPassCopy(const QImage& image)
{
    return image;
}

void ComposeHighPass(const VLImageRGBA32& copy, const QRect& rect, int mode, VLImageRGBA32& image, double opacity)
{
    Compose(copy, rect, mode, image, rect, opacity, false);
}

// Only the rectangle is drawn: the copy outside it holds blurred pixels
// that are no part of the result.
void ComposeHighPass(const QImage& copy, const QRect& rect, int mode, QImage& image, double opacity)
{
    if (image.isNull())
        return;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode(mode));
    painter.setOpacity(opacity);
    painter.setClipRect(rect);
    painter.drawImage(QPoint(0, 0), copy);
}

} // namespace

int KTHighPassProcessing::ModeCode(int index)
{
    return index >= 0 && index < ModeCount ? kHighPassModes[index] : VLCompositionMode_Overlay;
}

int KTHighPassProcessing::Reach(double radius)
{
    return int(VLBlur::CreateGaussianKernel(radius).size() / 2);
}

QRect KTHighPassProcessing::Area(const QSize& image, const QRect& rect, double radius)
{
    return HighPassArea(image, rect, Reach(radius));
}

int KTHighPassProcessing::ProgressRange(const QSize& image, const QRect& rect, double radius)
{
    const int lines = HighPassLines(Area(image, rect, radius));
    const QRect all(QPoint(0, 0), image);
    const int rows = rect.isValid() ? rect.intersected(all).height() : 0;
    return lines + rows + std::max(1, (lines + rows) / 100);
}

template <class Image>
bool KTHighPassProcessing::Apply(Image& image, const QRect& rect, double radius, int mode, int opacity,
                                 const std::atomic<int>* cancel, const KTBlurProgress& progress)
{
    const QSize size = KTFilterRows::ImageSize(image);
    if (!rect.isValid() || size.isEmpty())
        return KTFilterRows::NotCancelled(cancel);
    const VLKernel kernel = VLBlur::CreateGaussianKernel(radius);
    const QRect area = HighPassArea(size, rect, int(kernel.size() / 2));
    Image copy = HighPassCopy(image);
    // A shared QImage copy detaches here, before the workers write into it.
    KTFilterRows::PrepareForRows(copy);
    if (!area.isEmpty()) {
        VLIterativeConvolutionFast2D<Image> blur(kernel, copy, area);
        blur.SetPremultiply(true);
        blur.Run(cancel, progress);
    }
    if (!KTFilterRows::NotCancelled(cancel))
        return false;
    // The source pixel minus the blurred one, written into the copy.
    KTFilterRows::ComposeRows(image, rect, copy, rect, HighPassDetail(Offset), cancel, progress);
    if (!KTFilterRows::NotCancelled(cancel))
        return false;
    const QRect job = rect.intersected(QRect(QPoint(0, 0), size));
    if (!job.isEmpty()) {
        // The detail blends into the picture's colour as it would on an
        // opaque picture, and every pixel keeps its alpha: composed as
        // layers, the detail's grey showed through wherever the picture was
        // partly transparent, and the transparent pixels' black, less the
        // blurred colour, made a dark halo around every shape.
        HighPassAlphas alphas;
        alphas.rect = job;
        TakeAlphas(image, alphas);
        ComposeHighPass(copy, job, mode, image, opacity * 0.01);
        GiveAlphasBack(image, alphas);
    }
    if (progress)
        progress();
    return KTFilterRows::NotCancelled(cancel);
}

template bool KTHighPassProcessing::Apply(VLImageRGBA32&, const QRect&, double, int, int, const std::atomic<int>*,
                                          const KTBlurProgress&);
template bool KTHighPassProcessing::Apply(QImage&, const QRect&, double, int, int, const std::atomic<int>*,
                                          const KTBlurProgress&);

QDataStream& operator<<(QDataStream& stream, const KTHighPassProcessing::Params& params)
{
    KTFilterRecord::WriteHead(stream, "KTHighPass");
    return stream << params.radius << params.mode << params.opacity;
}

QDataStream& operator>>(QDataStream& stream, KTHighPassProcessing::Params& params)
{
    params = KTHighPassProcessing::Params();
    if (!KTFilterRecord::ReadHead(stream, "KTHighPass"))
        return stream;
    KTHighPassProcessing::Params read;
    stream >> read.radius >> read.mode >> read.opacity;
    if (stream.status() == QDataStream::Ok)
        params = read;
    return stream;
}
