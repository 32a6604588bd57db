#pragma once

// KTDocumentSelectionLockerForWrite lives with the other lockers.
#include "KTDocumentLockers.h"
