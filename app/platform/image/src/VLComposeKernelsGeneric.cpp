// The plain build of the composition loops (any x86-64 processor).
#include "VLComposeKernels_p.h"
#include "VLCompositionMode.h"

#define VL_KERNEL_NS VLComposeKernelsGeneric
#include "VLComposeKernels.inc"
