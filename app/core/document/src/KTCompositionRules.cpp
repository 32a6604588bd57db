/*
 * Translates a document's integer blend mode into the VLCompositionMode value used for composing.
 * ToComposeMode answers -1 for a number outside its table, and ComposeOperation turns that answer
 * into plain source-over for callers that need a mode they can use directly.
 */
#include "KTCompositionRules.h"

#include <VLCompositionMode.h>

namespace KTCompositionRules {

int ToComposeMode(int blendMode)
{
    switch (blendMode) {
    case 0:
        return VLCompositionMode_SourceOver;
    case 1:
        return VLCompositionMode_Multiply;
    case 2:
        return VLCompositionMode_Screen;
    case 3:
        return VLCompositionMode_Overlay;
    case 4:
        return VLCompositionMode_Difference;
    case 5:
        return VLCompositionMode_Exclusion;
    case 6:
        return VLCompositionMode_Lighten;
    case 7:
        return VLCompositionMode_Darken;
    case 8:
        return VLCompositionMode_SoftLight;
    case 9:
        return VLCompositionMode_HardLight;
    case 10:
        return VLCompositionMode_ColorDodge;
    case 11:
        return VLCompositionMode_ColorBurn;
    case 12:
        return VLCompositionMode_Plus;
    case 32:
        return VLCompositionMode_DestinationOut;
    case 90:
        return VLCompositionMode_Behind;
    default:
        return -1;
    }
}

int ComposeOperation(int blendMode)
{
    const int operation = ToComposeMode(blendMode);
    // Mode 32 comes back as DestinationOut, while 13 has no entry, gives -1 and is composed as
    // SourceOver.
    return operation < 0 ? int(VLCompositionMode_SourceOver) : operation;
}

} // namespace KTCompositionRules
