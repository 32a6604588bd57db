// The AVX2 build of the same loops; this file is compiled with -mavx2 (see
// CMakeLists.txt) and used only when the processor has AVX2.
#include "VLComposeKernels_p.h"

#define VL_KERNEL_NS VLComposeKernelsAVX2
#include "VLComposeKernels.inc"
