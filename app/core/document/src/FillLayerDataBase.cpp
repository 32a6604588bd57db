/*
 * Gives FillLayerDataBase's defaulted destructor its one out-of-line definition.
 */
#include "FillLayerDataBase.h"

FillLayerDataBase::~FillLayerDataBase() = default;
