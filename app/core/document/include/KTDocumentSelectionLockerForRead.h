#pragma once

// KTDocumentSelectionLockerForRead lives with the other lockers.
#include "KTDocumentLockers.h"
