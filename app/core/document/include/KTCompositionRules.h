#pragma once

// The blend-mode rules every composition of a document shares: the layer
// blend mode as a composition operation of the image library, and the flag
// tests a pass makes on each layer.

#include <QtGlobal>

namespace KTCompositionRules {

// Layer flags the composition reads.
constexpr uint FlagVisible = 0x10;
constexpr uint FlagHasMask = 0x20;
constexpr uint FlagMaskEnabled = 0x80;
constexpr uint FlagClippingMask = 0x100;
constexpr uint FlagInGroup = 0x200;

// The group-only blend mode of a pass-through group.
constexpr int PassThroughMode = 100;

// The composition operation for a layer blend mode: 0 -> 0, 1 -> 13,
// 2 -> 14, 3 -> 15, 4 -> 22, 5 -> 23, 6 -> 17, 7 -> 16, 8 -> 21, 9 -> 20,
// 10 -> 18, 11 -> 19, 12 -> 12, 32 -> 8, 90 -> 41; any other value -> -1.
int ToComposeMode(int blendMode);

// The operation a pass hands to the image library: ToComposeMode, with a
// blend mode that has no operation composed as normal rather than passed on
// as -1.
int ComposeOperation(int blendMode);

// A mask takes effect only when the layer has one and it is enabled.
inline bool IsMaskOn(uint flags)
{
    return (flags & (FlagHasMask | FlagMaskEnabled)) == (FlagHasMask | FlagMaskEnabled);
}

} // namespace KTCompositionRules
