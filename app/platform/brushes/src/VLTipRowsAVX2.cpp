// The AVX2 build of the computed tips' row loops (compiled with -mavx2 and
// no fused multiply-add, so it gives the plain build's levels).
#include "VLTipRows_p.h"

#include <algorithm>
#include <cmath>

#define VL_TIP_ROWS_NS VLTipRowsAVX2
#include "VLTipRows.inc"
