#include "GenericRGBABlendFunction.h"

// The one home of the type's virtual table, so every library that holds a
// composer casts and deletes it as the same type.
KTBlend::GenericRGBABlendFunction::~GenericRGBABlendFunction() = default;
