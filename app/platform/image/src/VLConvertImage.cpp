/*
 * Converts whole images or a rectangle between the 32-bit VLImage and QImage, and between that
 * VLImage and the CMYKA, HSLA, RGBA64i and RGBA64f images. The VLImage pairs go through
 * ConvertAll, which builds a fresh result and lets ConvertRows apply a per-pixel function to bands
 * of rows. The QImage pairs copy whole rows of 32-bit words with ReadLine and WriteLine instead.
 * In both routes VLParallelRows splits the rows, and a flat destination buffer is fetched before
 * the split, so workers only fill rows of their own.
 */
#include "VLConvertImage.h"

#include "VLParallelRows.h"
#include "VLPixelConversion.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using RGBA = VLImage<KTRGBA32i, 128, 128>;

// Turns dots per inch into the dots per metre QImage keeps: 96 dpi gives 3779.5, stored as 3780,
// and 3780 / 39.37 rounds back to 96.
constexpr double kInchesPerMetre = 39.37007874015748;

// Every target row of [first, last) from the source, pixel by pixel through
// convert. Rows are read in runs of the source's tiles and written in runs of
// the target's, so any two tile layouts meet. Absent source tiles read as 0.
template <class S, int SW, int SH, class D, int DW, int DH, class F>
void ConvertRows(const VLImage<S, SW, SH>& source, VLImage<D, DW, DH>& target, int first, int last, F convert)
{
    const int width = source.Width();
    const S zero{};
    for (int y = first; y < last; ++y) {
        int x = 0;
        while (x < width) {
            // Both run lengths come from the images and drive the loops, so each must be at least
            // 1 while x is below width, even where the source row pointer is null. With a target
            // run of 128 and source runs of 100, the first copy takes 100 pixels and the next one
            // 28.
            int outRun = 0;
            D* out = target.RowForWrite(x, y, &outRun);
            int done = 0;
            while (done < outRun) {
                int inRun = 0;
                const S* in = source.ConstRow(x + done, y, &inRun);
                const int n = std::min(inRun, outRun - done);
                for (int i = 0; i < n; ++i)
                    out[done + i] = convert(in ? in[i] : zero);
                done += n;
            }
            x += outRun;
        }
    }
}

// An empty source empties the target and returns false. Otherwise the target is only replaced once
// every band is done.
template <class S, int SW, int SH, class D, int DW, int DH, class F>
bool ConvertAll(const VLImage<S, SW, SH>& source, VLImage<D, DW, DH>& target, F convert)
{
    if (source.IsEmpty()) {
        target = VLImage<D, DW, DH>();
        return false;
    }
    VLImage<D, DW, DH> result(source.Width(), source.Height(), source.IsTiled());
    result.TakeAttributes(source);
    result.SetRect(source.GetRect());
    if (!result.IsTiled())
        result.Bits(); // the flat buffer is made once, before the bands share it out
    // Two bands meeting inside one target tile would both ask RowForWrite for it, hence the tile
    // height as last argument for a tiled result.
    VLParallelRows::Run(
        source.Height(), source.Width(),
        [&](int first, int last) { ConvertRows(source, result, first, last, convert); },
        result.IsTiled() ? DH : 1);
    target = result;
    return true;
}

int DpiOf(const QImage& image)
{
    const int dpm = image.dotsPerMeterX();
    return dpm > 0 ? int(std::lround(dpm / kInchesPerMetre)) : 96;
}

} // namespace

QImage ConvertImage(const RGBA& image)
{
    return ConvertImage(image, image.GetImageRect());
}

QImage ConvertImage(const RGBA& image, const QRect& rect)
{
    // A rectangle reaching past the image is cut down to it; one wholly outside yields a null
    // QImage.
    const QRect area = rect.intersected(image.GetImageRect());
    if (area.isEmpty())
        return QImage();
    QImage result(area.size(), QImage::Format_ARGB32);
    if (result.isNull())
        return QImage(); // out of memory
    const int dpm = int(std::lround(image.GetDPIX() * kInchesPerMetre));
    if (dpm > 0) {
        result.setDotsPerMeterX(dpm);
        result.setDotsPerMeterY(int(std::lround(image.GetDPIY() * kInchesPerMetre)));
    }
    // bits() detaches the QImage, so it is called once here and the workers write through the raw
    // pointer.
    uchar* bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    VLParallelRows::Run(area.height(), area.width(), [&](int first, int last) {
        for (int row = first; row < last; ++row) {
            auto* line = reinterpret_cast<KTRGBA32i*>(bits + stride * row);
            image.ReadLine(area.top() + row, area.left(), line, area.width() * int(sizeof(KTRGBA32i)));
        }
    });
    return result;
}

RGBA ConvertImage(const QImage& image, bool tiled)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return RGBA();
    // Rows are copied below as raw words, so any other format, premultiplied ones included, is
    // converted first.
    const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        return RGBA();
    RGBA result(argb.width(), argb.height(), tiled);
    result.SetDPI(DpiOf(argb), argb.dotsPerMeterY() > 0 ? std::lround(argb.dotsPerMeterY() / kInchesPerMetre) : 96);
    if (!tiled)
        result.Bits();
    const int width = argb.width();
    VLParallelRows::Run(
        argb.height(), width,
        [&](int first, int last) {
            for (int row = first; row < last; ++row)
                result.WriteLine(row, 0, reinterpret_cast<const KTRGBA32i*>(argb.constScanLine(row)),
                                 width * int(sizeof(KTRGBA32i)));
        },
        tiled ? RGBA::TileHeight : 1);
    return result;
}

bool ConvertImage(const QImage& source, RGBA& target)
{
    // The target comes out tiled, and is left empty when the source is null or can't be converted.
    target = ConvertImage(source, true);
    return !target.IsEmpty();
}

bool ConvertImage(const RGBA& source, QImage& target)
{
    target = ConvertImage(source);
    return !target.isNull();
}

bool ConvertImage(const RGBA& source, VLImageCMYKA& target)
{
    return ConvertAll(source, target, [](const KTRGBA32i& p) { return VLPixelConversion::ToCMYKA(p); });
}

bool ConvertImage(const VLImageCMYKA& source, RGBA& target)
{
    return ConvertAll(source, target, [](const KTCMYKA& p) { return VLPixelConversion::FromCMYKA(p); });
}

bool ConvertImage(const RGBA& source, VLImageHSLA& target)
{
    return ConvertAll(source, target, [](const KTRGBA32i& p) { return VLPixelConversion::ToHSLA(p); });
}

bool ConvertImage(const VLImageHSLA& source, RGBA& target)
{
    return ConvertAll(source, target, [](const KTHSLA& p) { return VLPixelConversion::FromHSLA(p); });
}

bool ConvertImage(const RGBA& source, VLImageRGBA64i& target)
{
    return ConvertAll(source, target, [](const KTRGBA32i& p) { return VLPixelConversion::ToRGBA64i(p); });
}

bool ConvertImage(const VLImageRGBA64i& source, RGBA& target)
{
    return ConvertAll(source, target, [](const KTRGBA64i& p) { return VLPixelConversion::FromRGBA64i(p); });
}

bool ConvertImage(const RGBA& source, VLImageRGBA64f& target)
{
    return ConvertAll(source, target, [](const KTRGBA32i& p) { return VLPixelConversion::ToRGBA64f(p); });
}

bool ConvertImage(const VLImageRGBA64f& source, RGBA& target)
{
    return ConvertAll(source, target, [](const KTRGBA64f& p) { return VLPixelConversion::FromRGBA64f(p); });
}
