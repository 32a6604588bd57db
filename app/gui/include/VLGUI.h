#pragma once

// The layer blend modes as documents store them, in menu order, with their
// translated names: the layers panel and the layer dialogs fill their blend
// mode lists from here. Both enums are published by name through the
// meta-object system ("BlendingMode", "GroupBlendingMode"), and the value of
// BlendingMode's key i is i.

#include <QObject>
#include <QStringList>

namespace VLGUI {
Q_NAMESPACE

enum BlendingMode {
    BM_NORMAL = 0,
    BM_MULTIPLY = 1,
    BM_SCREEN = 2,
    BM_OVERLAY = 3,
    BM_DIFFERENCE = 4,
    BM_EXCLUSION = 5,
    BM_LIGHTEN_COLOURS = 6,
    BM_DARKEN_COLOURS = 7,
    BM_SOFT_LIGHT = 8,
    BM_HARD_LIGHT = 9,
    BM_COLOUR_DODGE = 10,
    BM_COLOUR_BURN = 11,
    BM_ADDITION = 12
};
Q_ENUM_NS(BlendingMode)

// Offered for group layers only.
enum GroupBlendingMode { BM_PASSTHGROUGH = 100 };
Q_ENUM_NS(GroupBlendingMode)

// The thirteen names, the name at index i naming BlendingMode value i,
// translated in the context "QObject".
QStringList GetSupportedBlendingModes();
QString GetTranslatedPassThroughMode();

} // namespace VLGUI
