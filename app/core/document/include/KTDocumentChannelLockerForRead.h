#pragma once

// KTDocumentChannelLockerForRead lives with the other lockers.
#include "KTDocumentLockers.h"
