#pragma once

// KTDocumentLayerLockerForWrite lives with the other lockers.
#include "KTDocumentLockers.h"
