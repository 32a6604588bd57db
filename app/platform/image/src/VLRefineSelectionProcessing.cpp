/*
 * Reshapes a selection mask held in the alpha channel: smoothing, feathering, contrast and then
 * growing or shrinking, in that order, each step working on the result of the last. Apply copies
 * the alpha levels into a padded 8-bit plane, runs the steps on it and writes the inner part to a
 * new image. RefineBounded turns the parameters into bounded values for both Growth and Apply, so
 * the two agree on how far the mask spreads. The stream operators store and restore the
 * parameters.
 */
#include "VLRefineSelectionProcessing.h"

#include "KTFilterRows.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

struct RefineValues
{
    int smoothRadius = 0;
    int featherReach = 0;
    int contrast = 0;
    int shiftRadius = 0;
    bool dilate = false;
};

RefineValues RefineBounded(const VLRefineSelectionProcessing::Params& p)
{
    RefineValues v;
    const int smooth = std::clamp(p.smooth, 0, VLRefineSelectionProcessing::MaxSmooth);
    // Halved and rounded up, so smooth 1 and 2 give radius 1, and 3 gives 2.
    v.smoothRadius = (smooth + 1) / 2;
    // Infinity and NaN become 0 here, since clamping would let a NaN through to the rounding.
    const double feather = std::isfinite(p.feather) ? std::clamp(p.feather, 0.0, VLRefineSelectionProcessing::MaxFeather) : 0.0;
    v.featherReach = int(std::lround(feather));
    v.contrast = std::clamp(p.contrast, 0, VLRefineSelectionProcessing::MaxContrast);
    const int shift = std::clamp(p.shift, -VLRefineSelectionProcessing::MaxShift, VLRefineSelectionProcessing::MaxShift);
    // A quarter of the shift, with halves rounded up: 1 gives 0 and has no effect, 2 gives 1, 6
    // gives 2.
    v.shiftRadius = int(std::lround(std::abs(shift) / 4.0));
    v.dilate = shift > 0;
    return v;
}

cv::Mat RefineElement(int radius)
{
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1));
}

bool RefineGoingOn(const std::atomic<int>* cancel)
{
    return KTFilterRows::NotCancelled(cancel);
}

} // namespace

// Shrinking adds nothing, because the mask then needs no room beyond what feathering takes.
int VLRefineSelectionProcessing::Growth(const Params& params)
{
    const RefineValues v = RefineBounded(params);
    return v.featherReach + (v.dilate ? v.shiftRadius : 0);
}

VLImageRGBA32 VLRefineSelectionProcessing::Apply(const VLImageRGBA32& mask, const QRect& canvas, const Params& params,
                                                 const std::atomic<int>* cancel)
{
    if (mask.IsEmpty())
        return VLImageRGBA32();
    const RefineValues v = RefineBounded(params);
    const int growth = Growth(params);
    const QRect own = mask.GetImageRect();
    QRect grown = own.adjusted(-growth, -growth, growth, growth);
    if (canvas.isValid())
        grown = grown.intersected(canvas).united(own.intersected(canvas));
    if (grown.isEmpty())
        return VLImageRGBA32();

    // The levels as one plane of the grown rectangle with a margin of
    // unselected pixels, so that the morphology sees the mask's
    // surroundings as they are (a closing dilates beyond the mask first).
    const int margin = 2 * v.smoothRadius + v.shiftRadius + 1;
    // With smoothRadius 2 and shiftRadius 2 the margin is 7 pixels on each side.
    const QRect work = grown.adjusted(-margin, -margin, margin, margin);
    cv::Mat padded(work.height(), work.width(), CV_8U, cv::Scalar(0));
    // This can be empty when only the growth reaches into the canvas; the loop then copies no rows
    // and the plane stays unselected.
    const QRect inside = own.intersected(grown);
    std::vector<KTRGBA32i> row(std::size_t(std::max(1, inside.width())));
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        mask.ReadLine(y, inside.left(), row.data(), inside.width() * int(sizeof(KTRGBA32i)));
        uchar* out = padded.ptr<uchar>(y - work.top()) + (inside.left() - work.left());
        for (int x = 0; x < inside.width(); ++x)
            out[x] = uchar(row[std::size_t(x)].a());
    }
    cv::Mat plane = padded;
    if (v.smoothRadius > 0 && RefineGoingOn(cancel)) {
        const cv::Mat element = RefineElement(v.smoothRadius);
        // Opening comes first and removes specks smaller than the element; closing then fills gaps
        // of that size.
        cv::morphologyEx(plane, plane, cv::MORPH_OPEN, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
        cv::morphologyEx(plane, plane, cv::MORPH_CLOSE, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    }
    if (v.featherReach > 0 && RefineGoingOn(cancel)) {
        // The kernel must have an odd size, and with sigma at a third of the reach it covers three
        // sigma to either side.
        const int k = 2 * v.featherReach + 1;
        cv::GaussianBlur(plane, plane, cv::Size(k, k), v.featherReach / 3.0, v.featherReach / 3.0,
                         cv::BORDER_CONSTANT);
    }
    if (v.contrast > 0 && RefineGoingOn(cancel)) {
        cv::Mat table(1, 256, CV_8U);
        for (int i = 0; i < 256; ++i) {
            // Levels are stretched about 128: at contrast 50 the slope is 2, so 100 becomes 72 and
            // 160 becomes 192. From 100 on it is a plain threshold, which also avoids dividing by
            // zero.
            const double value = v.contrast >= 100 ? (i >= 128 ? 255.0 : 0.0)
                                                   : 128.0 + (i - 128) * 100.0 / (100.0 - v.contrast);
            table.at<uchar>(0, i) = uchar(std::clamp(int(std::lround(value)), 0, 255));
        }
        cv::LUT(plane, table, plane);
    }
    if (v.shiftRadius > 0 && RefineGoingOn(cancel)) {
        const cv::Mat element = RefineElement(v.shiftRadius);
        if (v.dilate)
            cv::dilate(plane, plane, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
        else
            cv::erode(plane, plane, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    }
    // A cancelled run may have skipped steps, so the plane is dropped and an empty image returned.
    if (!RefineGoingOn(cancel))
        return VLImageRGBA32();

    plane = plane(cv::Rect(margin, margin, grown.width(), grown.height()));
    VLImageRGBA32 result(grown.width(), grown.height(), mask.IsTiled());
    result.TakeAttributes(mask);
    std::vector<KTRGBA32i> out(std::size_t(grown.width()));
    for (int y = 0; y < grown.height(); ++y) {
        const uchar* in = plane.ptr<uchar>(y);
        bool any = false;
        for (int x = 0; x < grown.width(); ++x) {
            // The level goes back into alpha, with the colour left at zero.
            out[std::size_t(x)] = KTRGBA32i(quint32(in[x]) << 24);
            any = any || in[x] != 0;
        }
        if (any)
            result.WriteLine(y, 0, out.data(), grown.width() * int(sizeof(KTRGBA32i)));
    }
    // Rows were written counting from 0; only now is the image placed at its position.
    result.SetRect(grown);
    return result;
}

QDataStream& operator<<(QDataStream& stream, const VLRefineSelectionProcessing::Params& params)
{
    KTFilterRecord::WriteHead(stream, "VLRefineSelection");
    return stream << params.smooth << params.feather << params.contrast << params.shift;
}

QDataStream& operator>>(QDataStream& stream, VLRefineSelectionProcessing::Params& params)
{
    // Defaults are set first, so a foreign head or a stream that breaks off leaves them instead of
    // half-read values.
    params = VLRefineSelectionProcessing::Params();
    if (!KTFilterRecord::ReadHead(stream, "VLRefineSelection"))
        return stream;
    VLRefineSelectionProcessing::Params read;
    stream >> read.smooth >> read.feather >> read.contrast >> read.shift;
    if (stream.status() == QDataStream::Ok)
        params = read;
    return stream;
}
