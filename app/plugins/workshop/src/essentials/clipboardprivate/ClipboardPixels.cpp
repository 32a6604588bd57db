/*
 * Computes the pixel results of copy, paste and cut as new images, leaving the layer itself
 * untouched. Rectangles arrive in shared document coordinates, and each function clips them to the
 * layer and shifts them into the local coordinates of each image. Paste and cut can also hand back
 * the old pixels through before.
 */
#include "ClipboardPixels.h"

#include "VLCompose.h"

namespace {

// The layer's pixels under the rectangle & layerRect, as an image of that size.
VLImageRGBA32 Under(const VLImageRGBA32* layer, const QRect& layerRect, const QRect& rect)
{
    // The result has the size of the overlap, not of rect: a rect 10 wide with 4 columns on the
    // layer gives an image 4 wide.
    const QRect I = rect & layerRect;
    VLImageRGBA32 image(I.width(), I.height());
    if (layer && !I.isEmpty())
        ComposeSource(*layer, I.translated(-layerRect.topLeft()), image, image.GetImageRect());
    return image;
}

} // namespace

VLImageRGBA32 ClipboardCopyPixels(const VLImageRGBA32& source, const QRect& sourceRect, const VLImageRGBA32& selection,
                                  const QRect& S, const VLImageRGBA32* mask, const QRect& maskRect, bool maskType)
{
    VLImageRGBA32 copied(S.width(), S.height());
    VLImageRGBA32 weights = selection;
    if (mask && !mask->IsEmpty()) {
        // Pixels the layer's mask hides leave the selection.
        VLImageRGBA32 shown(selection.Width(), selection.Height());
        // The shift turns selection coordinates into mask coordinates: with S at (30,20) and
        // maskRect at (10,10), selection pixel (0,0) meets mask pixel (20,10).
        ComposeMaskOn(selection, selection.GetImageRect(), VLCompositionMode_Source, shown, shown.GetImageRect(), 1.0,
                      *mask, selection.GetImageRect().translated(S.topLeft() - maskRect.topLeft()), maskType);
        weights = shown;
    }
    const QRect I = S & sourceRect;
    // The same overlap is expressed twice, relative to the source for reading and relative to S
    // for writing and weighting.
    if (!I.isEmpty())
        ComposeMaskOn(source, I.translated(-sourceRect.topLeft()), VLCompositionMode_SourceOver, copied,
                      I.translated(-S.topLeft()), 1.0, weights, I.translated(-S.topLeft()), false);
    return copied;
}

VLImageRGBA32 ClipboardPastePixels(const VLImageRGBA32* layer, const QRect& layerRect, const VLImageRGBA32& picture,
                                   const QRect& T, const VLImageRGBA32* selection, bool keepTransparent,
                                   VLImageRGBA32* before)
{
    const QRect I = T & layerRect;
    // Since old covers just the overlap, it is put back at the overlap's place within T below.
    const VLImageRGBA32 old = Under(layer, layerRect, T);
    if (before)
        *before = old;
    VLImageRGBA32 after(T.width(), T.height());
    if (!I.isEmpty())
        ComposeSource(old, old.GetImageRect(), after, I.translated(-T.topLeft()));
    // This takes precedence over a selection, which is then ignored.
    if (keepTransparent) {
        // A snapshot serves as the mask, because after changes while the picture is drawn into it.
        const VLImageRGBA32 had = after;
        ComposeMaskOn(picture, picture.GetImageRect(), VLCompositionMode_SourceOver, after, after.GetImageRect(), 1.0,
                      had, after.GetImageRect(), false);
    } else if (selection) {
        ComposeMaskOn(picture, picture.GetImageRect(), VLCompositionMode_SourceOver, after, after.GetImageRect(), 1.0,
                      *selection, after.GetImageRect(), false);
    } else {
        Compose(picture, picture.GetImageRect(), VLCompositionMode_SourceOver, after, after.GetImageRect());
    }
    return after;
}

VLImageRGBA32 ClipboardCutPixels(const VLImageRGBA32* layer, const QRect& layerRect, const VLImageRGBA32& selection,
                                 const QRect& S, VLImageRGBA32* before)
{
    const QRect I = S & layerRect;
    const VLImageRGBA32 old = Under(layer, layerRect, S);
    if (before)
        *before = old;
    VLImageRGBA32 after(S.width(), S.height());
    // By now before is already filled in, so the caller gets it on this path too.
    if (I.isEmpty())
        return after;
    // Opaque where nothing is selected, the unselected share where a pixel
    // is partly selected.
    VLImageRGBA32 kept(S.width(), S.height());
    kept.Fill(KTRGBA32i(0xFFFFFFFFu));
    // Removes the selection's share from the opaque fill: a selection alpha of 64 out of 255
    // leaves 191.
    Compose(selection, QRect(), VLCompositionMode_DestinationOut, kept, QRect());
    ComposeMaskOn(old, old.GetImageRect(), VLCompositionMode_SourceOver, after, I.translated(-S.topLeft()), 1.0, kept,
                  I.translated(-S.topLeft()), false);
    return after;
}
