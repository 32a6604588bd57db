/*
 * Gives mask paint records their own type ID, which KestPaintRedo and KestPaintUndo require for
 * the Mask target.
 */
#include "LayerMaskPaintCommandData.h"

#include "KestCommandDataType.h"

unsigned int LayerMaskPaintCommandData::GetDataType() const
{
    return KestDataType_LayerMaskPaintCommandData;
}
