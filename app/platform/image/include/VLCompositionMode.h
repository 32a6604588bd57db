#pragma once

// Codes of the composition operations (Compose and its kin take them as int,
// so a layer's mapped blend mode passes straight through). Codes 0 to 23
// mean what the same numbers mean in QPainter::CompositionMode; the separable
// blend modes follow the W3C Compositing and Blending formulas. Any code not
// listed here, -1 included, composes as VLCompositionMode_SourceOver.
//
// All operations read and write straight-alpha pixels (see KTRGBA32i.h). The
// coverage of a pixel is opacity x mask level x clip level (each 0..1); for
// every operation the result is the operation's full-coverage result mixed
// with the unchanged destination by the coverage, which for the source-over
// family equals scaling the source alpha (QPainter's constant-alpha rule).
enum VLCompositionMode : int {
    VLCompositionMode_SourceOver = 0,
    VLCompositionMode_DestinationOver = 1,
    VLCompositionMode_Clear = 2,
    VLCompositionMode_Source = 3,
    VLCompositionMode_Destination = 4,
    VLCompositionMode_SourceIn = 5,
    VLCompositionMode_DestinationIn = 6,
    VLCompositionMode_SourceOut = 7,
    VLCompositionMode_DestinationOut = 8,
    VLCompositionMode_SourceAtop = 9,
    VLCompositionMode_DestinationAtop = 10,
    VLCompositionMode_Xor = 11,
    VLCompositionMode_Plus = 12,
    VLCompositionMode_Multiply = 13,
    VLCompositionMode_Screen = 14,
    VLCompositionMode_Overlay = 15,
    VLCompositionMode_Darken = 16,
    VLCompositionMode_Lighten = 17,
    VLCompositionMode_ColorDodge = 18,
    VLCompositionMode_ColorBurn = 19,
    VLCompositionMode_HardLight = 20,
    VLCompositionMode_SoftLight = 21,
    VLCompositionMode_Difference = 22,
    VLCompositionMode_Exclusion = 23,

    // The result is the destination where the coverage is full and the
    // source where it is none (mixed in between): a technical layer's
    // content, already in the destination, is kept only inside the
    // selection; the rest gets the source (the layer's own pixels) back.
    VLCompositionMode_KeepInsideSelection = 38,
    // Mask to grey: the source's alpha (a mask level) as an opaque grey
    // pixel, laid like Source.
    VLCompositionMode_MaskToGrey = 39,
    // Copy: the source pixels as they are, laid like Source.
    VLCompositionMode_Copy = 40,
    // Behind: the source goes under the destination (blend mode 90).
    VLCompositionMode_Behind = 41,
    // Restricting a processed copy to a selection, in two steps: 43 keeps
    // the processed copy (destination) only as far as the selection (source)
    // covers it; 42 then lays that copy onto the unprocessed image, which
    // keeps its own pixels where the selection was empty. Exact wherever the
    // processing kept each pixel's alpha.
    VLCompositionMode_SelectionRestrictApply = 42,
    VLCompositionMode_SelectionRestrictPrepare = 43,
    // Selection arithmetic on alpha levels (the colour stays the
    // destination's): union max(d, s), intersection min(d, s), subtraction
    // d x (1 - s).
    VLCompositionMode_SelectionUnion = 44,
    VLCompositionMode_SelectionIntersect = 45,
    VLCompositionMode_SelectionSubtract = 46,
    // Mask painting: the source's grey level (luma of its colour) moves the
    // destination mask level, weighted by the source alpha and the coverage.
    // The destination colour stays.
    VLCompositionMode_MaskPaint = 47,
    VLCompositionMode_LinearBurn = 50,
    VLCompositionMode_HardMix = 54,
    // Keep inside selection, for weighing partly selected pixels (same
    // arithmetic as 38).
    VLCompositionMode_SelectionWeigh = 55,
    // Colour dodge as brushes use it: a white source gives white even over
    // black.
    VLCompositionMode_BrushColorDodge = 56,
    // Floating cut content over its layer: normal compositing.
    VLCompositionMode_Floating = 57,

    // One past the highest code the library knows.
    VLCompositionMode_Count = 58
};
