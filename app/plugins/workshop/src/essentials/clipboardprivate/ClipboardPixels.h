#pragma once

// The pixel work of the clipboard's copy, cut and paste, on the image
// library alone (the tool takes the document's locks around it). Rectangles
// are canvas rectangles; every image made here is tiled and composed tile by
// tile on the global thread pool.

#include <VLImage.h>

#include <QRect>

// The selected pixels of a layer: an image of the selection's size S,
// transparent where the layer has no pixels, each pixel weighted by the
// selection mask (S-sized, aligned with S) and, when given, by the layer's
// mask at maskRect (of type maskType).
VLImageRGBA32 ClipboardCopyPixels(const VLImageRGBA32& source, const QRect& sourceRect, const VLImageRGBA32& selection,
                                  const QRect& S, const VLImageRGBA32* mask, const QRect& maskRect, bool maskType);

// The layer's pixels under T (transparent beyond the layer) with the picture
// laid over them from T's top-left: through the selection mask when one is
// given (T is then the selection's rectangle), or only where the layer had
// pixels with keepTransparent. before receives the layer's old pixels under
// T & layerRect.
VLImageRGBA32 ClipboardPastePixels(const VLImageRGBA32* layer, const QRect& layerRect, const VLImageRGBA32& picture,
                                   const QRect& T, const VLImageRGBA32* selection, bool keepTransparent,
                                   VLImageRGBA32* before);

// The layer's pixels under S with the selected share taken out (the cut's
// new pixels); before as above.
VLImageRGBA32 ClipboardCutPixels(const VLImageRGBA32* layer, const QRect& layerRect, const VLImageRGBA32& selection,
                                 const QRect& S, VLImageRGBA32* before);
