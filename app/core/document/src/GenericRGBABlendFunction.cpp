/*
 * Gives the blend function's defaulted destructor its one out-of-line definition.
 */
#include "GenericRGBABlendFunction.h"

KTBlend::GenericRGBABlendFunction::~GenericRGBABlendFunction() = default;
