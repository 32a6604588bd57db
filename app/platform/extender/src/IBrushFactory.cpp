#include "IBrushFactory.h"

// Defined here so that the type information the core casts to lives in one
// library shared by the core and the brush plug-in.
IBrushFactory::~IBrushFactory() = default;
