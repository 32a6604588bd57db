#pragma once

// Combines a document's selection mask with one layer: copies of the
// selected pixels of a layer or of its mask (copy, cut, the transform
// tools), cutting them out, projecting the selection onto a layer's
// rectangle, new selection masks from a layer's alpha or mask, and bounding
// boxes of painted pixels.
//
// A cheap value made on the stack for each use. Every layer operation holds
// the layer's lock for its run (the Cut operations for writing); the
// selection mask is read without the selection lock, so callers must not
// change the selection meanwhile. The images the Get, Cut, Project and Make
// operations return are flat (one buffer, row after row); a null image is
// the failure result.
//
// The static scans read flat and tiled images alike, tile by tile on the
// global thread pool for large areas.

#include <KTRGBA32i.h>
#include <VLImage.h>

#include <QRect>

class KTDocumentInterface;

class KTSelectionMaskHelper
{
public:
    explicit KTSelectionMaskHelper(KTDocumentInterface* document = nullptr) : m_document(document) {}

    // ---- layer pixels (RGBA documents; raster, text and adjustment layers)

    // The layer's pixels inside the selection, weighted by it.
    VLImageRGBA32 GetSelectionRGBA32iImage(uint layer) const;
    // The same image; the selected pixels are then removed from the layer.
    VLImageRGBA32 CutSelectionRGBA32iImage(uint layer) const;
    // The layer's pixels under the selection's rectangle, unweighted.
    VLImageRGBA32 GetSelectionBoundRGBA32iImage(uint layer) const;

    // ---- layer mask pixels -------------------------------------------------

    VLImageRGBA32 GetSelectionMaskGrayScale(uint layer) const;
    VLImageRGBA32 GetSelectionBoundMaskGrayScale(uint layer) const;
    // GetSelectionMaskGrayScale's image; then the selected part of the mask
    // is painted towards the fill value (the user's mask background).
    VLImageRGBA32 CutSelectionMaskGrayScale(uint layer, KTRGBA32i fill) const;

    // ---- projection of the selection --------------------------------------

    // The selection laid onto an image of the layer rectangle's size.
    VLImageRGBA32 ProjectSelectionOnLayer(uint layer) const;
    // The selection over (canvas ∩ selection) ∪ layer rectangle.
    VLImageRGBA32 ProjectSelectionOnRect(uint layer) const;

    // ---- new selection masks (rect: the result's place on the canvas) ----

    // The layer's alpha as a mask cut to its painted pixels.
    VLImageRGBA32 MakeSelectionMaskFromAlpha(uint layer, QRect& rect) const;
    // The layer mask's alpha, cut the same way.
    VLImageRGBA32 MakeSelectionFromMaskData(uint layer, QRect& rect) const;

    // ---- scans ---------------------------------------------------------------

    // Box of the pixels whose alpha is not 0; QRect() when none.
    static QRect GetSelectionBoundRect(const VLImageRGBA32& image);
    // Box of the pixels whose alpha is above the threshold.
    static QRect MakeImageTransparencyBorder(const VLImageRGBA32& image, unsigned threshold);
    // Box of the pixels whose lightness ((max + min) / 2 of the colour bytes)
    // differs from the colour's by more than the threshold.
    static QRect MakeImageBrightnessBorder(const VLImageRGBA32& image, unsigned threshold, const KTRGBA32i& colour);
    // Box of the painted pixels of (image ∩ rect), cut to rect; the clipped
    // rectangle itself when nothing there is painted.
    static QRect CrossSelection(const VLImageRGBA32& image, QRect rect);
    // Every pixel keeps its alpha alone (colour 0); the box of the pixels
    // whose alpha is not 0.
    static QRect TransformToAlphaMask(VLImageRGBA32& image);

private:
    VLImageRGBA32 MakeSelectionFrom(uint layer, QRect& rect, bool fromMask) const;

    KTDocumentInterface* m_document = nullptr;
};
