/*
 * Copies, cuts and projects a document's pixels under its selection, makes new selection masks out
 * of a layer or its mask, and finds the bounding box of the pixels that pass a test. The document
 * operations give an empty image when there is no document; they read the layer's or mask's
 * rectangle first and lock the layer after that. Those that copy or cut clip the selection's
 * geometry to that rectangle and shift the overlap into each image's own coordinates before
 * composing. The scans split an image into pieces, box each piece on its own and merge the boxes,
 * and making a new selection builds on them.
 */
#include "KTSelectionMaskHelper.h"

#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentLayerLockerForWrite.h"
#include "VLDiagnostics.h"

#include <VLCompose.h>
#include <VLCompositionMode.h>
#include <VLParallel.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

// ---- scanning --------------------------------------------------------------
//
// An image is scanned in pieces that each lie in one tile (tiled images) or
// in one band of rows (flat images), so a piece's storage is either all
// there or all absent (absent storage reads as zero pixels). Large areas are
// scanned on the global thread pool; the calling thread takes part.

constexpr int kBandRows = 64;
// From this many pixels on, work is shared out: an area of 512 x 512 reaches the limit, one of 511
// x 512 stays on the calling thread.
constexpr qint64 kParallelPixels = 512 * 512;

// A bounding box with inclusive edges. It starts inside out, so the first Add sets all four edges,
// and right < left marks a box to which nothing was added.
struct Box
{
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;
    int bottom = INT_MIN;

    void Add(int l, int t, int r, int b)
    {
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
    void Merge(const Box& other)
    {
        if (other.right >= other.left)
            Add(other.left, other.top, other.right, other.bottom);
    }
    // QRect's two-corner constructor takes inclusive corners: left 3 and right 5 give a width of
    // 3. An untouched box becomes a null QRect, so its extreme start values never reach QRect's
    // width arithmetic.
    QRect ToRect() const { return right >= left ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect(); }
};

// Cuts the area into pieces that cover it exactly once. The area must be non-empty and lie inside
// the image: the tile indices come from integer division, which would round negative coordinates
// towards zero and pick the wrong tile.
std::vector<QRect> Pieces(const VLImageRGBA32& image, const QRect& area)
{
    std::vector<QRect> pieces;
    if (image.IsTiled()) {
        const int tw = VLImageRGBA32::TileWidth, th = VLImageRGBA32::TileHeight;
        for (int ty = area.top() / th; ty <= area.bottom() / th; ++ty)
            for (int tx = area.left() / tw; tx <= area.right() / tw; ++tx)
                pieces.push_back(QRect(tx * tw, ty * th, tw, th).intersected(area));
    } else {
        // An area of 150 rows from row 0 gives bands at 0, 64 and 128 with 64, 64 and 22 rows; the
        // last height is 149 - 128 + 1, because bottom() is the last row and not one past it.
        for (int y = area.top(); y <= area.bottom(); y += kBandRows)
            pieces.push_back(QRect(area.left(), y, area.width(), std::min(kBandRows, area.bottom() - y + 1)));
    }
    return pieces;
}

// Calls work(i) once for each index. The calls may overlap in time and come in no fixed order, so
// the work must write only to what belongs to its own index. The callers use the results as soon
// as this returns.
template <class Work>
void RunPieces(const std::vector<QRect>& pieces, qint64 pixels, Work work)
{
    if (pieces.size() > 1 && pixels >= kParallelPixels) {
        VLParallelFor(int(pieces.size()), work);
    } else {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            work(int(i));
    }
}

// The box of the pixels of the piece that `counts` accepts (it sees the
// 0xAARRGGBB word).
template <class Counts>
Box ScanPiece(const VLImageRGBA32& image, const QRect& piece, const Counts& counts)
{
    Box box;
    int run = 0;
    // A piece without storage is judged by one test of the zero word and counts as a whole or not
    // at all. The alpha tests reject zero, but a brightness test against white with threshold 10
    // accepts it, since the lightness differs by 255, and then the full piece goes into the box.
    if (!image.ConstRow(piece.left(), piece.top(), &run)) {
        if (counts(0u))
            box.Add(piece.left(), piece.top(), piece.right(), piece.bottom());
        return box;
    }
    const int width = piece.width();
    for (int y = piece.top(); y <= piece.bottom(); ++y) {
        // The piece lies within one tile or one flat row range, so this pointer is good for the
        // piece's whole width.
        const KTRGBA32i* row = image.ConstRow(piece.left(), y, &run);
        // Each row is searched from both ends and the pixels between the two hits are not tested.
        // With accepted pixels at 2 and 5 in a row of 8, first becomes 2 and last stops at 5. The
        // second search needs no further check, because row[first] is already known to pass.
        int first = 0;
        while (first < width && !counts(row[first].value))
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        while (last > first && !counts(row[last].value))
            --last;
        box.Add(piece.left() + first, y, piece.left() + last, y);
    }
    return box;
}

// Finds the box, in the image's own coordinates, of the accepted pixels inside the area. The area
// is clipped to the image first, which also meets what Pieces requires; an area off the image or
// one without accepted pixels gives a null rectangle.
template <class Counts>
QRect ScanBox(const VLImageRGBA32& image, const QRect& area, const Counts& counts)
{
    const QRect a = area.intersected(image.GetImageRect());
    if (a.isEmpty())
        return QRect();
    const std::vector<QRect> pieces = Pieces(image, a);
    // One slot per piece lets the workers write without a lock. The slots are merged on the
    // calling thread after the run, and as merging takes minima and maxima the order of the pieces
    // does not matter.
    std::vector<Box> boxes(pieces.size());
    RunPieces(pieces, qint64(a.width()) * a.height(),
              [&](int i) { boxes[std::size_t(i)] = ScanPiece(image, pieces[std::size_t(i)], counts); });
    Box total;
    for (const Box& box : boxes)
        total.Merge(box);
    return total.ToRect();
}

// Alpha is the top byte, so one comparison of the whole word tests it: 0x01000000 passes, while
// 0x00FFFFFF, full colour with alpha 0, does not.
inline bool AlphaNotZero(quint32 word) { return word > 0x00FFFFFFu; }

// The mean of the largest and the smallest channel, 0 to 255, rounded down; alpha plays no part.
// Red 200, green 100 and blue 50 give (200 + 50) / 2 = 125.
inline int Lightness(quint32 word)
{
    const int r = int((word >> 16) & 0xFF), g = int((word >> 8) & 0xFF), b = int(word & 0xFF);
    return (std::max({r, g, b}) + std::min({r, g, b})) / 2;
}

// ---- layer access ------------------------------------------------------------

bool FormatProcessed(const KTDocumentInterface* document)
{
    // The layer operations that call this return an empty image when it says no. The mask
    // operations and MakeSelectionFrom do not ask.
    const int format = int(document->GetNativeFormat());
    if (format != KTDocumentInterface::RGBA32i) {
        VL_LOG(QString("%1 format is not processed.").arg(format));
        return false;
    }
    return true;
}

// The pixels of a raster, text or adjustment layer, for reading.
const VLImageRGBA32* LayerPixelsForRead(const KTDocumentInterface* document, uint layer, bool logKind = true)
{
    // The caller holds the layer's lock for as long as it uses the returned pointer. Null means
    // another kind of layer or no image, and callers turn both into an empty result.
    switch (document->GetLayerType(layer)) {
    case KTDocumentInterface::RasterLayer:
    case KTDocumentInterface::TextLayer:
        return document->GetLayerImageForRead(layer);
    case KTDocumentInterface::AdjustmentLayer:
        return document->GetAdjustmentLayerCacheImage(layer);
    default:
        if (logKind)
            VL_LOG("Wrong input layer type.");
        return nullptr;
    }
}

// The same, writable, for the cut.
VLImageRGBA32* LayerPixelsForWrite(KTDocumentInterface* document, uint layer)
{
    // For an adjustment layer this returns a different image from the one the reading function
    // uses, so the cut copies from and erases in the same writable image.
    switch (document->GetLayerType(layer)) {
    case KTDocumentInterface::RasterLayer:
    case KTDocumentInterface::TextLayer:
        return document->GetLayerImage(layer);
    case KTDocumentInterface::AdjustmentLayer:
        return document->GetAdjustmentLayerImage(layer);
    default:
        VL_LOG("Wrong input layer type.");
        return nullptr;
    }
}

// Runs an operation body: an exception is logged on its way to the caller.
template <class Body>
auto Logged(const char* file, int line, Body body) -> decltype(body())
{
    // The body's locals, layer lock included, are destroyed before a handler runs, so the logging
    // happens with the layer unlocked. The bare throw passes on the original exception with its
    // type intact.
    try {
        return body();
    } catch (const std::exception& e) {
        VLDiagnostics::Log(file, line, QString("Unexpected exception %1").arg(QString::fromLocal8Bit(e.what())));
        throw;
    } catch (...) {
        VLDiagnostics::Log(file, line, "Unexpected unknown exception");
        throw;
    }
}

// Turns the braced block into a lambda run by Logged. The macro is variadic because braces do not
// keep a comma from splitting macro arguments. The return type is spelled out so that each return
// in the block yields an image, and a return leaves the block, not just an inner scope. __LINE__
// is taken at the place of use, so the log points to the operation.
#define KT_SELECTION_BODY(...) Logged(__FILE__, __LINE__, [&]() -> VLImageRGBA32 __VA_ARGS__)

} // namespace

// ---- layer pixels ------------------------------------------------------------

VLImageRGBA32 KTSelectionMaskHelper::GetSelectionRGBA32iImage(uint layer) const
{
    if (!m_document)
        return VLImageRGBA32();
    // The overlap r is in document coordinates and is shifted twice, once for the layer and once
    // for the selection mask. With the layer at (10, 20), an overlap starting at (15, 30) is read
    // from layer pixel (5, 10). The result is as large as the overlap and starts at its corner.
    return KT_SELECTION_BODY({
        // Read before the lock: the layer's lock is not recursive.
        const QRect layerRect = m_document->GetLayerRect(layer);
        KTDocumentLayerLockerForRead lock(m_document, layer);
        if (!FormatProcessed(m_document))
            return VLImageRGBA32();
        const VLImageRGBA32* image = LayerPixelsForRead(m_document, layer);
        if (!image)
            return VLImageRGBA32();
        const QRect r = m_document->GetSelectionGeometry().intersected(layerRect);
        VLImageRGBA32 result(r.width(), r.height(), false);
        if (!r.isEmpty())
            ComposeMaskOn(*image, r.translated(-layerRect.topLeft()), VLCompositionMode_Source, result,
                          result.GetImageRect(), 1.0, m_document->GetSelectionMask(),
                          r.translated(-m_document->GetSelectionMaskOffset()), false, false);
        return result;
    });
}

// Returns what GetSelectionRGBA32iImage would copy and also erases it from the layer. The method
// is const, yet it changes the document's pixels. The copy has to come before the erasing, or the
// result would hold pixels that are already thinned out. DestinationOut scales the layer by the
// inverse of the selection's alpha: 255 removes a pixel, 0 leaves it as it was, and values between
// remove it in part.
VLImageRGBA32 KTSelectionMaskHelper::CutSelectionRGBA32iImage(uint layer) const
{
    if (!m_document)
        return VLImageRGBA32();
    return KT_SELECTION_BODY({
        // Read before the write lock: the layer's lock is not recursive.
        const QRect layerRect = m_document->GetLayerRect(layer);
        KTDocumentLayerLockerForWrite lock(m_document, layer);
        if (!FormatProcessed(m_document))
            return VLImageRGBA32();
        VLImageRGBA32* image = LayerPixelsForWrite(m_document, layer);
        if (!image)
            return VLImageRGBA32();
        const QRect r = m_document->GetSelectionGeometry().intersected(layerRect);
        VLImageRGBA32 result(r.width(), r.height(), false);
        if (r.isEmpty())
            return result;
        const VLImageRGBA32& selection = m_document->GetSelectionMask();
        const QRect inSelection = r.translated(-m_document->GetSelectionMaskOffset());
        const QRect inLayer = r.translated(-layerRect.topLeft());
        ComposeMaskOn(*image, inLayer, VLCompositionMode_Source, result, result.GetImageRect(), 1.0, selection,
                      inSelection, false, false);
        Compose(selection, inSelection, VLCompositionMode_DestinationOut, *image, inLayer, 1.0, false);
        return result;
    });
}

// Copies the full rectangle of the overlap without applying the selection mask, so pixels in the
// corners of a round selection's bounds are included.
VLImageRGBA32 KTSelectionMaskHelper::GetSelectionBoundRGBA32iImage(uint layer) const
{
    if (!m_document)
        return VLImageRGBA32();
    return KT_SELECTION_BODY({
        // Read before the lock: the layer's lock is not recursive.
        const QRect layerRect = m_document->GetLayerRect(layer);
        KTDocumentLayerLockerForRead lock(m_document, layer);
        if (!FormatProcessed(m_document))
            return VLImageRGBA32();
        const VLImageRGBA32* image = LayerPixelsForRead(m_document, layer);
        if (!image)
            return VLImageRGBA32();
        const QRect r = m_document->GetSelectionGeometry().intersected(layerRect);
        VLImageRGBA32 result(r.width(), r.height(), false);
        if (!r.isEmpty())
            ComposeSource(*image, r.translated(-layerRect.topLeft()), result, result.GetImageRect());
        return result;
    });
}

// ---- layer mask pixels ---------------------------------------------------------

VLImageRGBA32 KTSelectionMaskHelper::GetSelectionMaskGrayScale(uint layer) const
{
    if (!m_document)
        return VLImageRGBA32();
    // Works in the mask's own rectangle, which is asked for separately from the layer's. A layer
    // without a mask gives an empty image, as a missing document does.
    return KT_SELECTION_BODY({
        // Read before the lock: the layer's lock is not recursive.
        const QRect maskRect = m_document->GetMaskRect(layer);
        KTDocumentLayerLockerForRead lock(m_document, layer);
        const VLImageRGBA32* mask = m_document->GetLayerMaskForRead(layer);
        if (!mask)
            return VLImageRGBA32();
        const QRect r = m_document->GetSelectionGeometry().intersected(maskRect);
        VLImageRGBA32 result(r.width(), r.height(), false);
        if (!r.isEmpty())
            ComposeMaskOn(*mask, r.translated(-maskRect.topLeft()), VLCompositionMode_MaskToGrey, result,
                          result.GetImageRect(), 1.0, m_document->GetSelectionMask(),
                          r.translated(-m_document->GetSelectionMaskOffset()), false, false);
        return result;
    });
}

// Like GetSelectionMaskGrayScale, but for the whole bounding rectangle of the overlap: the
// selection's shape and soft edges are not applied.
VLImageRGBA32 KTSelectionMaskHelper::GetSelectionBoundMaskGrayScale(uint layer) const
{
    if (!m_document)
        return VLImageRGBA32();
    return KT_SELECTION_BODY({
        // Read before the lock: the layer's lock is not recursive.
        const QRect maskRect = m_document->GetMaskRect(layer);
        KTDocumentLayerLockerForRead lock(m_document, layer);
        const VLImageRGBA32* mask = m_document->GetLayerMaskForRead(layer);
        if (!mask)
            return VLImageRGBA32();
        const QRect r = m_document->GetSelectionGeometry().intersected(maskRect);
        VLImageRGBA32 result(r.width(), r.height(), false);
        if (!r.isEmpty())
            Compose(*mask, r.translated(-maskRect.topLeft()), VLCompositionMode_MaskToGrey, result,
                    result.GetImageRect(), 1.0, false);
        return result;
    });
}

// Returns the selected part of the layer mask as grey and then paints the fill value over it. The
// grey copy is made first, since the painting overwrites its source. DestinationIn scales the fill
// image by the selection's alpha, so an opaque fill under selection alpha 128 is left with alpha
// 128 and unselected pixels are left with none, before MaskPaint puts it on the mask.
VLImageRGBA32 KTSelectionMaskHelper::CutSelectionMaskGrayScale(uint layer, KTRGBA32i fill) const
{
    if (!m_document)
        return VLImageRGBA32();
    return KT_SELECTION_BODY({
        // Read before the write lock: the layer's lock is not recursive.
        const QRect maskRect = m_document->GetMaskRect(layer);
        KTDocumentLayerLockerForWrite lock(m_document, layer);
        VLImageRGBA32* mask = m_document->GetLayerMask(layer);
        if (!mask)
            return VLImageRGBA32();
        const QRect r = m_document->GetSelectionGeometry().intersected(maskRect);
        VLImageRGBA32 result(r.width(), r.height(), false);
        if (r.isEmpty())
            return result;
        const VLImageRGBA32& selection = m_document->GetSelectionMask();
        const QRect inSelection = r.translated(-m_document->GetSelectionMaskOffset());
        const QRect inMask = r.translated(-maskRect.topLeft());
        ComposeMaskOn(*mask, inMask, VLCompositionMode_MaskToGrey, result, result.GetImageRect(), 1.0, selection,
                      inSelection, false, false);
        // The fill value where the selection is; only the overlap with the
        // mask can reach the mask, so the fill image covers just that.
        VLImageRGBA32 fillImage(r.width(), r.height(), true);
        fillImage.Fill(fill);
        Compose(selection, inSelection, VLCompositionMode_DestinationIn, fillImage, fillImage.GetImageRect(), 1.0,
                false);
        Compose(fillImage, fillImage.GetImageRect(), VLCompositionMode_MaskPaint, *mask, inMask, 1.0, false);
        return result;
    });
}

// ---- projection ----------------------------------------------------------------

VLImageRGBA32 KTSelectionMaskHelper::ProjectSelectionOnLayer(uint layer) const
{
    if (!m_document)
        return VLImageRGBA32();
    // The result has the layer's size, whatever the selection covers. The selection is placed
    // relative to the layer's corner: with the layer at (10, 20) and the selection at (4, 25) it
    // lands at (-6, 5), so its first six columns lie outside the result.
    return KT_SELECTION_BODY({
        // Read before the lock: the layer's lock is not recursive.
        const QRect layerRect = m_document->GetLayerRect(layer);
        KTDocumentLayerLockerForRead lock(m_document, layer);
        if (!FormatProcessed(m_document))
            return VLImageRGBA32();
        if (layerRect.isEmpty())
            return VLImageRGBA32();
        VLImageRGBA32 result(layerRect.width(), layerRect.height(), false);
        const VLImageRGBA32& selection = m_document->GetSelectionMask();
        ComposeSource(selection, selection.GetImageRect(), result,
                      m_document->GetSelectionGeometry().translated(-layerRect.topLeft()));
        return result;
    });
}

// Projects the selection on the union of the layer's rectangle and the part of the selection
// inside the canvas; the layer itself is not clipped to the canvas. On a 100 x 100 canvas, a 40 x
// 40 selection at (80, 80) counts as 20 x 20, and with a 50 x 50 layer at (0, 0) the result is 100
// x 100. Its pixel (0, 0) is the union's corner, which is not returned, so a caller that places
// the image has to know it.
VLImageRGBA32 KTSelectionMaskHelper::ProjectSelectionOnRect(uint layer) const
{
    if (!m_document)
        return VLImageRGBA32();
    return KT_SELECTION_BODY({
        // Read before the lock: the layer's lock is not recursive.
        const QRect layerRect = m_document->GetLayerRect(layer);
        KTDocumentLayerLockerForRead lock(m_document, layer);
        if (!FormatProcessed(m_document))
            return VLImageRGBA32();
        const VLImageRGBA32& selection = m_document->GetSelectionMask();
        const bool hasSelection = m_document->HasSelection() && !selection.IsEmpty();
        if (layerRect.isEmpty() && !hasSelection)
            return VLImageRGBA32();
        const QRect canvas(QPoint(0, 0), m_document->GetDocumentSize());
        const QRect u = canvas.intersected(m_document->GetSelectionGeometry()).united(layerRect);
        VLImageRGBA32 result(u.width(), u.height(), false);
        ComposeSource(selection, u.translated(-m_document->GetSelectionMaskOffset()), result, result.GetImageRect());
        return result;
    });
}

// ---- new selection masks --------------------------------------------------------

VLImageRGBA32 KTSelectionMaskHelper::MakeSelectionMaskFromAlpha(uint layer, QRect& rect) const
{
    // Takes the layer's own pixels. A layer that is not raster, text or adjustment gives an empty
    // image without a log entry.
    return MakeSelectionFrom(layer, rect, false);
}

VLImageRGBA32 KTSelectionMaskHelper::MakeSelectionFromMaskData(uint layer, QRect& rect) const
{
    return MakeSelectionFrom(layer, rect, true);
}

// Makes an alpha-only image of the painted part of a layer or its mask; for a mask, too, alpha
// counts and not grey. The caller's rect stays untouched when there is no document or source
// image, becomes empty when nothing is painted, and otherwise holds the box in document
// coordinates: a box at (3, 4) in a layer at (100, 50) gives (103, 54).
VLImageRGBA32 KTSelectionMaskHelper::MakeSelectionFrom(uint layer, QRect& rect, bool fromMask) const
{
    if (!m_document)
        return VLImageRGBA32();
    return KT_SELECTION_BODY({
        // A copy that shares the source's tiles is taken under the layer
        // lock; writers copy a shared tile before they change it, so the
        // rest runs on the copy without the lock.
        VLImageRGBA32 source;
        // Read before the lock: the layer's lock is not recursive.
        const QPoint offset =
            fromMask ? m_document->GetMaskRect(layer).topLeft() : m_document->GetLayerRect(layer).topLeft();
        {
            KTDocumentLayerLockerForRead lock(m_document, layer);
            const VLImageRGBA32* image = fromMask ? m_document->GetLayerMaskForRead(layer)
                                                  : LayerPixelsForRead(m_document, layer, false);
            if (!image)
                return VLImageRGBA32();
            source = *image;
        }
        // The painted box is found on the source whatever its storage (a
        // tiled source used to give an empty box here), and only the box is
        // copied out, flat.
        const QRect box = GetSelectionBoundRect(source);
        rect = box;
        if (box.isEmpty())
            return VLImageRGBA32();
        VLImageRGBA32 result = source.CopyRegion(box);
        TransformToAlphaMask(result);
        rect = box.translated(offset);
        return result;
    });
}

// ---- scans ----------------------------------------------------------------------

QRect KTSelectionMaskHelper::GetSelectionBoundRect(const VLImageRGBA32& image)
{
    return ScanBox(image, image.GetImageRect(), AlphaNotZero);
}

QRect KTSelectionMaskHelper::MakeImageTransparencyBorder(const VLImageRGBA32& image, unsigned threshold)
{
    // The comparison is strict: threshold 0 gives the same box as GetSelectionBoundRect, and
    // threshold 255 accepts nothing.
    return ScanBox(image, image.GetImageRect(), [threshold](quint32 word) { return (word >> 24) > threshold; });
}

QRect KTSelectionMaskHelper::MakeImageBrightnessBorder(const VLImageRGBA32& image, unsigned threshold,
                                                       const KTRGBA32i& colour)
{
    // The reference is worked out once, before the scan. Against white (255) with threshold 20,
    // lightness 235 differs by exactly 20 and is left out, while 234 counts.
    const int reference = Lightness(colour.value);
    return ScanBox(image, image.GetImageRect(), [threshold, reference](quint32 word) {
        return unsigned(std::abs(Lightness(word) - reference)) > threshold;
    });
}

// Shrinks rect to the painted pixels inside it. When there are none, the part of rect on the image
// comes back unshrunk, so an empty result means that rect misses the image, not that nothing is
// painted there.
QRect KTSelectionMaskHelper::CrossSelection(const VLImageRGBA32& image, QRect rect)
{
    const QRect w = image.GetImageRect().intersected(rect);
    if (w.isEmpty())
        return w;
    const QRect box = ScanBox(image, w, AlphaNotZero);
    return box.isEmpty() ? w : box.intersected(rect);
}

// Clears the colour bits in place and keeps alpha: 0x80FF3020 becomes 0x80000000. The returned box
// of non-zero alpha can be taken before the change, because the change leaves alpha alone.
QRect KTSelectionMaskHelper::TransformToAlphaMask(VLImageRGBA32& image)
{
    const QRect box = GetSelectionBoundRect(image);
    if (image.IsEmpty())
        return box;
    if (!image.IsTiled()) {
        if (!image.ConstBits())
            return box;  // never written: all zero already
        // Bits is called once, before the bands are handed out, so the workers share a ready
        // pointer.
        KTRGBA32i* bits = image.Bits();
        const std::vector<QRect> bands = Pieces(image, image.GetImageRect());
        RunPieces(bands, qint64(image.Width()) * image.Height(), [&](int i) {
            const QRect& band = bands[std::size_t(i)];
            // Each band spans the full width, so its rows form one unbroken run of pixels. The
            // index is computed as size_t because row times width can pass the range of int: 50000
            // x 50000 is 2.5 billion.
            KTRGBA32i* p = bits + std::size_t(band.top()) * image.Width();
            KTRGBA32i* end = p + std::size_t(band.height()) * image.Width();
            for (; p != end; ++p)
                p->value &= 0xFF000000u;
        });
        return box;
    }
    // Tile by tile; absent tiles are zero and stay absent.
    std::vector<QPoint> tiles;
    for (int ty = 0; ty < image.TilesDown(); ++ty)
        for (int tx = 0; tx < image.TilesAcross(); ++tx)
            if (image.HasTile(tx, ty))
                tiles.push_back(QPoint(tx, ty));
    // Each call writes to a different tile, which is what allows the calls to run side by side.
    // The whole tile is cleared, including any part beyond the image's edge.
    auto work = [&](int i) {
        const QPoint& t = tiles[std::size_t(i)];
        KTRGBA32i* tile = image.TileForWrite(t.x(), t.y());
        for (int p = 0; p < VLImageRGBA32::TilePixels; ++p)
            tile[p].value &= 0xFF000000u;
    };
    // The limit is compared with the pixels of the tiles that exist, so a huge image with few
    // painted tiles is still done on the calling thread.
    if (qint64(tiles.size()) * VLImageRGBA32::TilePixels >= kParallelPixels)
        VLParallelFor(int(tiles.size()), work);
    else
        for (int i = 0; i < int(tiles.size()); ++i)
            work(i);
    return box;
}
