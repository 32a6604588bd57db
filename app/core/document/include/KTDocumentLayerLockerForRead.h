#pragma once

// KTDocumentLayerLockerForRead lives with the other lockers.
#include "KTDocumentLockers.h"
