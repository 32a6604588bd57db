// The destructors of the brush interfaces, out of line so that their type
// information lives in this one library: the brush plug-in, the core and the
// tools then cast between the interfaces of one brush object.
#include "IBrush.h"
#include "IBrushAirbrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushDabSource.h"
#include "IBrushDualBrush.h"
#include "IBrushScatter.h"
#include "IBrushShapeDynamics.h"
#include "IBrushTexture.h"
#include "IBrushTransfer.h"

IBrush::~IBrush() = default;
IBrushShapeDynamics::~IBrushShapeDynamics() = default;
IBrushScatter::~IBrushScatter() = default;
IBrushTexture::~IBrushTexture() = default;
IBrushDualBrush::~IBrushDualBrush() = default;
IBrushColorDynamics::~IBrushColorDynamics() = default;
IBrushTransfer::~IBrushTransfer() = default;
IBrushAirbrush::~IBrushAirbrush() = default;
IBrushDabSource::~IBrushDabSource() = default;
