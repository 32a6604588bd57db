/*
 * Builds the pictures behind drop and inner shadows and stores their parameters in a stream. A
 * shadow starts as a plane of alpha bytes on a rectangle grown around the layer, is then hardened
 * by the spread or choke, and last becomes an image that is blurred. The inner kind runs the same
 * steps on the inverted alpha and yields a grey mask instead of a coloured picture. Rectangles are
 * relative to the layer's top-left corner until the final placement is set, and a cancelled run
 * gives an empty image.
 */
#include "KTShadowProcessing.h"

#include "KTDiffuseGlowProcessing.h"
#include "KTFilterRows.h"
#include "VLConvolution.h"

#include <QLineF>

#include <algorithm>
#include <vector>

namespace {

// The shape's alpha on the grown rectangle, row after row; inverse: 255
// minus it, 255 outside the layer.
std::vector<quint8> ShadowShape(const VLImageRGBA32& layer, const KTShadowShape::LayerMask& mask, const QRect& grown,
                                bool inverse)
{
    std::vector<quint8> shape(std::size_t(grown.width()) * std::size_t(grown.height()), quint8(inverse ? 255 : 0));
    std::vector<KTRGBA32i> row(std::size_t(std::max(1, layer.Width())));
    const bool masked = mask.image && !mask.image->IsEmpty();
    std::vector<KTRGBA32i> maskRow(masked ? std::size_t(mask.image->Width()) : 0);
    for (int y = 0; y < layer.Height(); ++y) {
        layer.ReadLine(y, 0, row.data(), layer.Width() * int(sizeof(KTRGBA32i)));
        const int my = y - mask.offset.y();
        const bool maskRowInside = masked && my >= 0 && my < mask.image->Height();
        if (maskRowInside)
            mask.image->ReadLine(my, 0, maskRow.data(), mask.image->Width() * int(sizeof(KTRGBA32i)));
        // The pointer is shifted so that out[x] takes the layer's own x: with a grown rectangle
        // starting at (-5, -5), layer pixel (0, 0) lands in row 5, column 5. The grown rectangle
        // must hold the whole layer, or these writes leave the plane.
        quint8* out = shape.data() + std::size_t(y - grown.top()) * grown.width() - grown.left();
        for (int x = 0; x < layer.Width(); ++x) {
            int level = 255;
            if (masked) {
                const int mx = x - mask.offset.x();
                level = maskRowInside && mx >= 0 && mx < mask.image->Width() ? maskRow[std::size_t(mx)].a()
                                                                             : (mask.reveal ? 255 : 0);
            }
            // Adding 127 rounds the product to the nearest level: alpha 200 under mask level 128
            // gives 25727 / 255, which is 100.
            const int a = (row[std::size_t(x)].a() * level + 127) / 255;
            out[x] = quint8(inverse ? 255 - a : a);
        }
    }
    return shape;
}

// Spread (or choke): alpha x 100 / (100 - amount), clamped.
void ShadowSpread(std::vector<quint8>& shape, int amount)
{
    amount = std::clamp(amount, 0, 100);
    if (amount == 0)
        return;
    quint8 map[256];
    // At amount 50, alpha 64 becomes 128, and 128 would become 256 and is held to 255. Amount 100
    // would divide by zero, so there any alpha above 0 turns solid.
    for (int a = 0; a < 256; ++a)
        map[a] = quint8(amount >= 100 ? (a > 0 ? 255 : 0) : std::min(255, a * 100 / (100 - amount)));
    for (quint8& a : shape)
        a = map[a];
}

// The plane as an image of the colour (level in every channel when grey)
// blurred by size.
VLImageRGBA32 ShadowImage(const std::vector<quint8>& shape, const QRect& grown, int size, const QColor* color,
                          const std::atomic<int>* cancel)
{
    VLImageRGBA32 image(grown.width(), grown.height(), false);
    // The colour's own alpha is dropped, since the shape supplies the alpha of each pixel.
    const quint32 rgb = color ? (color->rgba() & 0x00FFFFFFu) : 0u;
    std::vector<KTRGBA32i> row(std::size_t(grown.width()));
    for (int y = 0; y < grown.height(); ++y) {
        const quint8* in = shape.data() + std::size_t(y) * grown.width();
        for (int x = 0; x < grown.width(); ++x)
            row[std::size_t(x)] = KTRGBA32i(rgb | (quint32(in[x]) << 24));
        image.WriteLine(y, 0, row.data(), grown.width() * int(sizeof(KTRGBA32i)));
    }
    if (size > 0) {
        // Two one-dimensional passes stand in for a square kernel, the vertical one working on the
        // result of the horizontal one. Size 0 keeps the hard edge.
        const KTGaussianAlpha1D kernel(size);
        const QRect all = image.GetImageRect();
        KTKernelLinePass<VLImageRGBA32, KTImageUtils::Horizontal>(kernel, image, all).Run(cancel, {});
        if (KTFilterRows::NotCancelled(cancel))
            KTKernelLinePass<VLImageRGBA32, KTImageUtils::Vertical>(kernel, image, all).Run(cancel, {});
    }
    if (!color) {
        // A mask: the level in every channel.
        KTFilterRows::ProcessRuns(
            image, image.GetImageRect(),
            [](KTRGBA32i* pixels, int count, int, int) {
                for (int i = 0; i < count; ++i) {
                    const quint32 a = pixels[i].value >> 24;
                    pixels[i].value = (a << 24) | (a << 16) | (a << 8) | a;
                }
            },
            cancel, {});
    }
    // A cancelled pass may have left the image half blurred, so an empty one is returned in its
    // place.
    if (!KTFilterRows::NotCancelled(cancel))
        return VLImageRGBA32();
    image.SetRect(grown);
    return image;
}

int ShadowSize(int size)
{
    // The growth of the rectangle and the blur both take the size from here, so the margin matches
    // the blur even for a stored size out of range.
    return std::clamp(size, 0, int(KTShadowParams::MaxSize));
}

} // namespace

namespace KTShadowShape {

QRect GrownRect(const QSize& layer, const QRect& bounds, int size)
{
    const QRect own(QPoint(0, 0), layer);
    const int s = ShadowSize(size);
    // A 100 x 50 layer with size 10 gives 120 x 70 from (-10, -10). Valid bounds cut that down,
    // but the union puts the layer's own area back, because ShadowShape writes every layer pixel.
    // Invalid bounds mean no limit.
    QRect grown = own.adjusted(-s, -s, s, s);
    if (bounds.isValid())
        grown = grown.intersected(bounds).united(own);
    return grown;
}

VLImageRGBA32 DropShadow(const VLImageRGBA32& layer, const LayerMask& mask, const QRect& bounds, int size,
                         int spread, const QColor& color, const std::atomic<int>* cancel)
{
    if (layer.IsEmpty())
        return VLImageRGBA32();
    const QRect grown = GrownRect(layer.Size(), bounds, size);
    std::vector<quint8> shape = ShadowShape(layer, mask, grown, false);
    // The spread comes before the blur, so it widens the solid part and the blur still softens the
    // edge.
    ShadowSpread(shape, spread);
    return ShadowImage(shape, grown, ShadowSize(size), &color, cancel);
}

VLImageRGBA32 InnerShadowMask(const VLImageRGBA32& layer, const LayerMask& mask, const QRect& bounds, int size,
                              int choke, const std::atomic<int>* cancel)
{
    if (layer.IsEmpty())
        return VLImageRGBA32();
    const QRect grown = GrownRect(layer.Size(), bounds, size);
    // Inverted, the area around the layer is solid, and the blur carries it inwards over the
    // layer's edges.
    std::vector<quint8> shape = ShadowShape(layer, mask, grown, true);
    ShadowSpread(shape, choke);
    return ShadowImage(shape, grown, ShadowSize(size), nullptr, cancel);
}

VLImageRGBA32 InnerShadowRaster(const VLImageRGBA32& layer, const LayerMask& mask, const QColor& color)
{
    if (layer.IsEmpty())
        return VLImageRGBA32();
    const QRect own = layer.GetImageRect();
    const std::vector<quint8> shape = ShadowShape(layer, mask, own, false);
    // Size 0 leaves out both growth and blur, so the raster matches the layer pixel for pixel and
    // can take over the layer's own rectangle below.
    VLImageRGBA32 image = ShadowImage(shape, own, 0, &color, nullptr);
    image.SetRect(layer.GetRect());
    return image;
}

QPoint Displacement(int angle, int distance)
{
    // A record may store any int, but the line keeps only the distance's
    // magnitude: the least int is 2^31 long, past what a pixel coordinate
    // holds. Held to the dialog's range, as the dialog shows a stored
    // distance, the end is a whole pixel well within int.
    const int length = std::clamp(distance, 0, int(KTShadowParams::MaxDistance));
    // Whole turns off first: every stored angle is then one of -359..359
    // degrees, and angles a turn apart give the same pixels.
    QLineF line(QPointF(0, 0), QPointF(double(length), 0));
    // QLineF turns counter-clockwise with y pointing down, so the half turn puts the shadow
    // opposite the angle: at distance 10, angle 0 gives (-10, 0) and angle 90 gives (0, 10).
    line.setAngle(double(angle % 360) - 180.0);
    return line.p2().toPoint();
}

} // namespace KTShadowShape

namespace {

void WriteShadow(QDataStream& stream, const KTShadowParams& p, const char* tag)
{
    KTFilterRecord::WriteHead(stream, tag);
    // This order is the stored format, and ReadShadow must take the fields in the same one.
    stream << p.angle << p.distance << p.opacity << p.blendMode << p.size << p.spread << p.color;
}

void ReadShadow(QDataStream& stream, KTShadowParams& params, const char* tag)
{
    params = KTShadowParams();
    if (!KTFilterRecord::ReadHead(stream, tag))
        return;
    // The fields go into a local first, so a record that breaks off midway leaves the defaults and
    // not a mixture.
    KTShadowParams read;
    stream >> read.angle >> read.distance >> read.opacity >> read.blendMode >> read.size >> read.spread >> read.color;
    if (stream.status() == QDataStream::Ok)
        params = read;
}

} // namespace

QDataStream& operator<<(QDataStream& stream, const KTDropShadowProcessing::Params& params)
{
    WriteShadow(stream, params, "KTDropShadow");
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTDropShadowProcessing::Params& params)
{
    ReadShadow(stream, params, "KTDropShadow");
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const KTInnerShadowProcessing::Params& params)
{
    WriteShadow(stream, params, "KTInnerShadow");
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTInnerShadowProcessing::Params& params)
{
    ReadShadow(stream, params, "KTInnerShadow");
    return stream;
}
