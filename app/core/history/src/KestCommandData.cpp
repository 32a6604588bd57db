/*
 * Defines the virtual destructor through which KestCommand deletes derived data.
 */
#include "KestCommandData.h"

KestCommandData::~KestCommandData() = default;
