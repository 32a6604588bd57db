#pragma once

// Layer masks made from an image. A mask's level is its pixels' alpha (255
// shows the layer, 0 hides it); the makers also write the level as a grey
// colour, (L, L, L, L), so that a mask drawn as an image looks like itself.
// Each writes the first argument from the second; the mask gets the image's
// size, tiling, profile and resolution.

#include "VLImage.h"

// Level 255 everywhere (kept with mask type true).
void CreateRevealAllMask(VLImageRGBA32& mask, const VLImageRGBA32& image);
// Level 0 everywhere (kept with mask type false).
void CreateHideAllMask(VLImageRGBA32& mask, const VLImageRGBA32& image);
// The level is the image's alpha.
void CreateFromTransparancyMask(VLImageRGBA32& mask, const VLImageRGBA32& image);
// The level is the image's brightness (Rec. 601 luma of its colour, weighted
// by its alpha).
void CreateFromSourceMask(VLImageRGBA32& mask, const VLImageRGBA32& image);

// Channel bits of InvertImage.
enum VLImageChannel : int {
    VLImageChannel_Blue = 1,
    VLImageChannel_Green = 2,
    VLImageChannel_Red = 4,
    VLImageChannel_Alpha = 8,
    VLImageChannel_All = 15,
};
// Inverts (255 - value) the channels whose bits are set, in place; 8 inverts
// the levels of a mask or selection.
void InvertImage(VLImageRGBA32& image, int channels);
