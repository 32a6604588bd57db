// The plain build of the computed tips' row loops (any x86-64 processor).
#include "VLTipRows_p.h"

#include <algorithm>
#include <cmath>

#define VL_TIP_ROWS_NS VLTipRowsGeneric
#include "VLTipRows.inc"
