#pragma once

// Composition of RGBA images: a source region laid onto a destination region
// with an operation (VLCompositionMode.h), an opacity, and optionally a mask,
// a clip (the base layer of a clipping mask, with the base's own mask) and a
// transformation applied to the source pixels on the fly.
//
// Regions. A null rectangle stands for the whole image. The source and
// destination rectangles are laid top-left on top-left; the work covers the
// part that lies inside both images (VLImage::ClipCopyRegion), and pixels
// outside it are not touched. For a destination pixel at offset o from the
// destination rectangle's top-left, the source, mask, clip and clip-mask
// pixels are those at offset o from the top-left of their own rectangles
// (only the top-left of those rectangles counts).
//
// Masks. A mask's level is its pixels' alpha. Where the mask rectangle runs
// past the mask image (an empty mask image included), the level is 255 when
// the mask type (the reveal flag) is true and 0 when it is false.
//
// Clips. A clipping layer shows only where its base has pixels: the clip
// level is the clip image's alpha (0 beyond the clip image), times the clip
// mask's level as for masks; a null clip mask means the base has no mask.
//
// keepTransparency: the destination's alpha stays exactly as it was; the
// colour becomes that of the operation's result (unchanged where the
// destination is fully transparent).
//
// Work is split by destination tiles over QThreadPool::globalInstance(); the
// calling thread takes part and only waits for helpers that are running, so
// a call from a pool thread cannot starve the pool. The source may be the
// destination itself (or share its tiles).
//
// Each function answers whether the regions met (false: nothing was done).

#include "BaseTransformation.h"
#include "KTRGBA32i.h"
#include "VLCompositionMode.h"
#include "VLImage.h"

#include <QImage>
#include <QPoint>
#include <QRect>

bool Compose(const VLImageRGBA32& source, const QRect& sourceRect, int mode, VLImageRGBA32& dest,
             const QRect& destRect, double opacity = 1.0, bool keepTransparency = false);
// The same onto a QImage (composed in Format_ARGB32; an image of another
// format is converted there and back).
bool Compose(const VLImageRGBA32& source, const QRect& sourceRect, int mode, QImage& dest, const QRect& destRect,
             double opacity = 1.0, bool keepTransparency = false);

// The destination takes the source pixels unchanged.
bool ComposeSource(const VLImageRGBA32& source, const QRect& sourceRect, VLImageRGBA32& dest, const QRect& destRect);

bool ComposeMaskOn(const VLImageRGBA32& source, const QRect& sourceRect, int mode, VLImageRGBA32& dest,
                   const QRect& destRect, double opacity, const VLImageRGBA32& mask, const QRect& maskRect,
                   bool maskType, bool keepTransparency = false);

bool ComposeClippingMaskOn(const VLImageRGBA32& source, const QRect& sourceRect, int mode, VLImageRGBA32& dest,
                           const QRect& destRect, const VLImageRGBA32& clip, const QRect& clipRect,
                           const VLImageRGBA32& clipMask, const QRect& clipMaskRect, bool clipMaskType,
                           double opacity, bool keepTransparency = false);

bool ComposeClippingMaskAndMaskOn(const VLImageRGBA32& source, const QRect& sourceRect, int mode, VLImageRGBA32& dest,
                                  const QRect& destRect, double opacity, const VLImageRGBA32& clip,
                                  const QRect& clipRect, const VLImageRGBA32& clipMask, const QRect& clipMaskRect,
                                  bool clipMaskType, const VLImageRGBA32& mask, const QRect& maskRect, bool maskType,
                                  bool keepTransparency = false);

// The transformation variants: each source pixel passes through the
// transformation before it is composed (a null transformation: none). With
// the destination as the source and equal rectangles this applies an
// adjustment in place.
bool ComposeWithTransformation(const VLImageRGBA32& source, const QRect& sourceRect, int mode, VLImageRGBA32& dest,
                               const QRect& destRect, const BaseTransformation* transformation, double opacity,
                               bool keepTransparency = false);

bool ComposeWithTransformationMaskOn(const VLImageRGBA32& source, const QRect& sourceRect, int mode,
                                     VLImageRGBA32& dest, const QRect& destRect, double opacity,
                                     const VLImageRGBA32& mask, const QRect& maskRect, bool maskType,
                                     const BaseTransformation* transformation, bool keepTransparency = false);

bool ComposeWithTransformationClippingMaskOn(const VLImageRGBA32& source, const QRect& sourceRect, int mode,
                                             VLImageRGBA32& dest, const QRect& destRect, const VLImageRGBA32& clip,
                                             const QRect& clipRect, const VLImageRGBA32& clipMask,
                                             const QRect& clipMaskRect, bool clipMaskType, double opacity,
                                             const BaseTransformation* transformation, bool keepTransparency = false);

bool ComposeWithTransformationClippingMaskAndMaskOn(const VLImageRGBA32& source, const QRect& sourceRect, int mode,
                                                    VLImageRGBA32& dest, const QRect& destRect, double opacity,
                                                    const VLImageRGBA32& clip, const QRect& clipRect,
                                                    const VLImageRGBA32& clipMask, const QRect& clipMaskRect,
                                                    bool clipMaskType, const VLImageRGBA32& mask,
                                                    const QRect& maskRect, bool maskType,
                                                    const BaseTransformation* transformation,
                                                    bool keepTransparency = false);

// The whole source drawn into the target with its top-left at offset.
bool DrawImage(VLImageRGBA32& target, int mode, const QPoint& offset, const VLImageRGBA32& source, double opacity = 1.0,
               bool keepTransparency = false);

// Combines a dual brush's canvas into a brush canvas: the target's alpha (the
// brush's coverage) becomes B(target alpha, dual alpha) with the separable
// blend function of the mode (13 multiply, 16 darken, 15 overlay, 19 colour
// burn, 50 linear burn, 54 hard mix, 56 the brush colour dodge; any other
// code, -1 included, as normal: the dual alpha). Colours stay. Both images
// are Format_ARGB32 (others are converted); rectangles as for Compose.
bool ComposeDualBrush(const QImage& dual, const QRect& dualRect, QImage& target, const QRect& targetRect, int mode);

// All pixels of a flat image into another image of the same size; false when
// the sizes differ.
bool CopyFlatImageData(const VLImageRGBA32& source, VLImageRGBA32& target);

// A whole stack at once: every layer composed, in order, onto the
// destination, each destination tile visited once (the tile stays in cache
// across the layers). The same result, pixel for pixel, as calling for each
// layer in turn Compose, ComposeMaskOn, ComposeClippingMaskOn or
// ComposeClippingMaskAndMaskOn (as its mask and clip say) with the
// destination rectangle (destOffset, source rectangle's size). A layer that
// reads the destination (as source, mask or clip) reads it as it was before
// the stack: let it open a stack of its own. An adjustment step is the one
// exception (see transformation below).
struct VLComposeLayer
{
    const VLImageRGBA32* image = nullptr;
    QRect sourceRect;   // null: the whole image
    QPoint destOffset;  // where the source rectangle's top-left lands
    int mode = VLCompositionMode_SourceOver;
    double opacity = 1.0;
    // The layer's mask (null: none) with its rectangle and reveal flag, as
    // ComposeMaskOn takes them.
    const VLImageRGBA32* mask = nullptr;
    QRect maskRect;
    bool maskType = true;
    // The base of a clipping mask (null: not clipped) and the base's own
    // mask (null or empty: none), as ComposeClippingMaskOn takes them.
    const VLImageRGBA32* clip = nullptr;
    QRect clipRect;
    const VLImageRGBA32* clipMask = nullptr;
    QRect clipMaskRect;
    bool clipMaskType = false;
    // An adjustment step: image is the destination itself (sourceRect null,
    // destOffset (0, 0)), and each tile's pixels as the layers before the
    // step left them are put through the transformation and composed back
    // over themselves with the mode, opacity and mask, as
    // ComposeWithTransformation(MaskOn) on the destination after the layers
    // before it would, while the tile is still in cache. capture, when set
    // (an image of the destination's size), receives each tile as it was
    // before the step; tiles the destination does not hold stay absent there.
    const BaseTransformation* transformation = nullptr;
    VLImageRGBA32* capture = nullptr;
    // Transparent destination pixels stay transparent for this layer (as the
    // stack's own flag does for all).
    bool keepTransparency = false;
};
bool ComposeStack(const VLComposeLayer* layers, int count, VLImageRGBA32& dest, bool keepTransparency = false);

// Which build of the composition loops runs: the AVX2 build when use is true
// and the processor has AVX2 (and VL_COMPOSE_PLAIN does not force the plain
// build), else the plain one. Called once at start-up; compositions already
// running finish with the build they started with. Answers whether the AVX2
// build is now in use.
bool loadAVX2Functions(bool use);
