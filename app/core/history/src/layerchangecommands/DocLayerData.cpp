/*
 * Defines the destructor through which CropCommandData's layer records are deleted.
 */
#include "DocLayerData.h"

DocLayerData::~DocLayerData() = default;
