/*
 * Computes the before and after images of one fill without touching the document. A mask of the
 * pixels similar to the seed is found, softened, limited by the selection, coloured with the brush
 * and blended over a copy of the target. From the crop onwards two coordinate systems are in play:
 * B is in the mask's own pixels and O is the mask's origin on the canvas, so B translated by O is
 * the canvas box.
 */
#include "VLFillCanPixels.h"

#include "KTFloodFillHelper.h"
#include "KTImageConvoluteAlpha.h"
#include "VLCompose.h"
#include "VLFillPath.h"

#include <QPainterPath>

#include <algorithm>

namespace {

// Indexed by the blend mode number, so the order of the entries is significant.
const int kBlendOperations[] = {
    VLCompositionMode_SourceOver, VLCompositionMode_Multiply,   VLCompositionMode_Screen,
    VLCompositionMode_Overlay,    VLCompositionMode_Difference, VLCompositionMode_Exclusion,
    VLCompositionMode_Lighten,    VLCompositionMode_Darken,     VLCompositionMode_SoftLight,
    VLCompositionMode_HardLight,  VLCompositionMode_ColorDodge, VLCompositionMode_ColorBurn,
    VLCompositionMode_Plus,
};

} // namespace

KTRGBA32i VLFillCanTolerance(int tolerance, bool ignoreTransparency, bool maskOfOneLayer)
{
    // A tolerance of 32 is 0x20 and gives 0x20202020, or 0xFF202020 with ignored transparency, or
    // 0x20FFFFFF for the mask of one layer.
    const quint32 t = quint32(std::clamp(tolerance, 0, 255));
    if (maskOfOneLayer)
        return KTRGBA32i(t << 24 | 0x00FFFFFFu);
    const quint32 alpha = ignoreTransparency ? 0xFFu : t;
    return KTRGBA32i(alpha << 24 | t << 16 | t << 8 | t);
}

int VLFillCanOperation(int blendMode)
{
    if (blendMode < 0 || blendMode >= int(sizeof(kBlendOperations) / sizeof(kBlendOperations[0])))
        return VLCompositionMode_SourceOver;
    return kBlendOperations[blendMode];
}

VLFillCanResult VLFillCanRun(const VLFillCanRequest& request)
{
    VLFillCanResult result;
    const QRect K(QPoint(0, 0), request.canvas);
    if (K.isEmpty() || !K.contains(request.seed))
        return result;
    const QRect R = request.sampledRect & K;

    VLImageRGBA32 S(K.width(), K.height(), false);
    if (request.sampledBackground != 0u)
        S.Fill(request.sampledBackground);
    if (!R.isEmpty() && !request.sampled.IsNull()) {
        // The same area in the sampled image's own pixels: with sampledRect at (-10, 5), an R
        // starting at (0, 5) is read from (10, 0).
        const QRect inSampled = R.translated(-request.sampledRect.topLeft());
        ComposeSource(request.sampled, inSampled, S, R);
    }
    VLImageRGBA32 M(K.width(), K.height(), false);
    QRect B;
    const KTRGBA32i value(0xFF000000u);
    if (request.contiguous)
        KTFloodFillHelper::FloodFill(S, M, request.seed, request.tolerance, value, &B);
    else
        KTFloodFillHelper::ColorRangeFill(S, M, request.seed, request.tolerance, value, &B);
    // Frees the canvas-sized copy, which no later step needs.
    S = VLImageRGBA32();

    QPoint O(0, 0);
    // A region whose box starts at (40, 30) gives O = (40, 30) and a B starting at (0, 0).
    // Otherwise M stays canvas-sized and O stays zero.
    if (R.contains(request.seed) && !B.isNull() && B != M.GetImageRect()) {
        M = M.Crop(B);
        O = B.topLeft();
        B.moveTo(0, 0);
    } else if (B.isNull()) {
        B = QRect();
    }

    if (request.antialiasing && !B.isEmpty())
        KTImageConvoluteAlpha(M);

    if (!request.selection.IsNull() && !B.isEmpty()) {
        const QRect& G = request.selectionGeometry;
        Compose(request.selection, B.translated(O - G.topLeft()), VLCompositionMode_DestinationIn, M, B, 1.0);
        // Pixels beyond the selection mask's extent are outside the selection, so the box shrinks
        // to it.
        B &= QRect(QPoint(0, 0), request.selection.Size()).translated(G.topLeft() - O);
    }

    if (!B.isEmpty()) {
        QPainterPath path;
        path.addRect(QRectF(M.GetImageRect()));
        // Source-in keeps M's alpha as coverage and replaces its colour with the brush.
        FillPath(M, path, QPainter::CompositionMode_SourceIn, request.brush);
    }

    const QRect L = request.targetRect;
    const QRect box = B.translated(O);
    const QRect T = L & box;
    result.undoGeometry = L;
    result.redoGeometry = box;
    if (!T.isEmpty())
        result.undoImage = request.target.Crop(T.translated(-L.topLeft()));
    // Nothing was filled, so both images stay null.
    if (box.isEmpty())
        return result;
    result.redoImage = VLImageRGBA32(B.width(), B.height(), false);
    if (request.targetBackground != 0u)
        result.redoImage.Fill(request.targetBackground);
    if (!T.isEmpty())
        ComposeSource(result.undoImage, QRect(), result.redoImage, T.translated(-box.topLeft()));
    Compose(M, B, request.operation, result.redoImage, QRect(), request.opacity);
    return result;
}
