#pragma once

// The data of the mask invert command, which keeps its layers in the command
// itself: it records nothing, as EmptyCommandData.

#include "EmptyCommandData.h"

class MaskInvertFake : public EmptyCommandData
{
};
