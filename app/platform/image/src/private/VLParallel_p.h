#pragma once

// The pool helper is public (VLParallel.h): the document's screens split
// their rows with it too.
#include "VLParallel.h"
