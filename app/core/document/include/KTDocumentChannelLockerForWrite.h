#pragma once

// KTDocumentChannelLockerForWrite lives with the other lockers.
#include "KTDocumentLockers.h"
