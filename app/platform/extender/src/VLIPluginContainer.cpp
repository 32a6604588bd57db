/*
 * Gives the OnUIReady notice an empty body, so reacting to it is optional.
 */
#include "VLIPluginContainer.h"

void VLIPluginContainer::OnUIReady() {}

VLIPluginContainer::~VLIPluginContainer() = default;
