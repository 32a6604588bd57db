#include "VLResizeImage.h"

#include "VLColorLog.h"
#include "VLParallelRows.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <new>
#include <vector>

namespace {

using RGBA = VLImage<KTRGBA32i, 128, 128>;

// 16 bits a channel, colours premultiplied by alpha: the filters then weigh
// colours by coverage, and the extra bits keep dark, faint pixels from
// losing their colour. Full alpha is 255 x scale: 65535 for the box, which
// never overshoots; less for Lanczos, whose ringing overshoots an opaque
// edge: at 65535 the filter cut the alpha there but not the colour, and the
// colour over the cut alpha came out lighter (a mid-grey shape on
// transparency, enlarged, got an edge 17 levels lighter). The headroom
// costs colour steps of 1.5 levels at alpha 1, within the rounding of
// colour weighed by alpha.
constexpr quint32 kBoxScale = 257;
constexpr quint32 kLanczosScale = 171;

inline void ToPremultiplied16(KTRGBA32i p, cv::Vec4w& out, quint32 scale)
{
    const quint32 a = quint32(p.a());
    auto c = [a, scale](int v) { return quint16((quint32(v) * a * scale + 127u) / 255u); };
    out = cv::Vec4w(c(p.b()), c(p.g()), c(p.r()), quint16(a * scale));
}

// Straight again by the filtered alpha as it came (an overshoot divides the
// colour that overshot with it), the alpha then kept to 255.
inline KTRGBA32i FromPremultiplied16(const cv::Vec4w& v, quint32 scale)
{
    const int a16 = v[3];
    const int full = int(255 * scale);
    const int a = std::min((a16 * 255 + full / 2) / full, 255);
    if (a == 0)
        return KTRGBA32i(0u);
    auto c = [a16](int value) { return int(std::min<qint64>((qint64(value) * 255 + a16 / 2) / a16, 255)); };
    return KTRGBA32i(c(v[2]), c(v[1]), c(v[0]), a);
}

// The same size: every pixel as it is, a transparent one without colour
// (what the filters give).
void CopyPixels(const RGBA& source, RGBA& destination)
{
    VLParallelRows::Run(
        source.Height(), source.Width(),
        [&](int first, int last) {
            std::vector<KTRGBA32i> line(static_cast<size_t>(source.Width()));
            for (int y = first; y < last; ++y) {
                source.ReadLine(y, 0, line.data(), source.Width() * int(sizeof(KTRGBA32i)));
                for (KTRGBA32i& p : line)
                    if (p.a() == 0)
                        p = KTRGBA32i(0u);
                destination.WriteLine(y, 0, line.data(), destination.Width() * int(sizeof(KTRGBA32i)));
            }
        },
        destination.IsTiled() ? RGBA::TileHeight : 1);
}

} // namespace

bool VLResizeImage(const RGBA& source, RGBA& destination, int type)
{
    if (type != VLResizeBox && type != VLResizeLanczos)
        return false;
    return VLResizeImage(source, destination, VLResizeType(type));
}

bool VLResizeImage(const RGBA& source, RGBA& destination, VLResizeType type)
{
    if (source.IsEmpty() || destination.IsEmpty() || (type != VLResizeBox && type != VLResizeLanczos))
        return false;
    try {
        if (source.Size() == destination.Size()) {
            if (!destination.IsTiled())
                destination.Bits();
            CopyPixels(source, destination);
            return true;
        }
        const quint32 scale = type == VLResizeBox ? kBoxScale : kLanczosScale;
        // The whole picture goes through the filter at once, so the result
        // has no seams where tiles meet.
        cv::Mat in(source.Height(), source.Width(), CV_16UC4);
        VLParallelRows::Run(source.Height(), source.Width(), [&](int first, int last) {
            std::vector<KTRGBA32i> line(static_cast<size_t>(source.Width()));
            for (int y = first; y < last; ++y) {
                source.ReadLine(y, 0, line.data(), source.Width() * int(sizeof(KTRGBA32i)));
                auto* row = in.ptr<cv::Vec4w>(y);
                for (int x = 0; x < source.Width(); ++x)
                    ToPremultiplied16(line[size_t(x)], row[x], scale);
            }
        });
        cv::Mat out;
        cv::resize(in, out, cv::Size(destination.Width(), destination.Height()), 0, 0,
                   type == VLResizeBox ? cv::INTER_AREA : cv::INTER_LANCZOS4);
        in.release();
        if (!destination.IsTiled())
            destination.Bits();
        VLParallelRows::Run(
            destination.Height(), destination.Width(),
            [&](int first, int last) {
                std::vector<KTRGBA32i> line(static_cast<size_t>(destination.Width()));
                for (int y = first; y < last; ++y) {
                    const auto* row = out.ptr<cv::Vec4w>(y);
                    for (int x = 0; x < destination.Width(); ++x)
                        line[size_t(x)] = FromPremultiplied16(row[x], scale);
                    destination.WriteLine(y, 0, line.data(), destination.Width() * int(sizeof(KTRGBA32i)));
                }
            },
            destination.IsTiled() ? RGBA::TileHeight : 1);
        return true;
    } catch (const std::bad_alloc&) {
        VL_COLOR_LOG(QStringLiteral("Not enough memory to resize a %1 x %2 image")
                         .arg(source.Width())
                         .arg(source.Height()));
    } catch (const cv::Exception& e) {
        VL_COLOR_LOG(QStringLiteral("Resizing failed: %1").arg(QString::fromUtf8(e.what())));
    } catch (const std::exception& e) {
        // Also what a pool thread ran out of, passed on by the thread pool.
        VL_COLOR_LOG(QStringLiteral("Resizing failed: %1").arg(QString::fromUtf8(e.what())));
    }
    return false;
}
