/*
 * Extends the mask warp data with the text transforms from before and after a layer warp. Both
 * classes share one payload, reached through Ensure() for writing and GetPayload() for reading.
 */
#include "WarpLayerCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestWarpPayload.h"

void WarpLayerCommandData::SetUndoTextTransform(const QTransform& transform)
{
    Ensure().undoTextTransform = transform;
}

void WarpLayerCommandData::SetRedoTextTransform(const QTransform& transform)
{
    Ensure().redoTextTransform = transform;
}

bool WarpLayerCommandData::GetUndoTextTransform(QTransform& transform) const
{
    if (!GetPayload())
        return false;
    transform = GetPayload()->undoTextTransform;
    return true;
}

bool WarpLayerCommandData::GetRedoTextTransform(QTransform& transform) const
{
    if (!GetPayload())
        return false;
    transform = GetPayload()->redoTextTransform;
    return true;
}

// The mask data's five values, then the two text transforms.
bool WarpLayerCommandData::Serialize(IWriter* writer)
{
    // The base call must stay first: it returns false for a null writer or a missing payload, and
    // && then keeps GetPayload() from being dereferenced.
    return WarpMaskCommandData::Serialize(writer) && writer->Write(GetPayload()->undoTextTransform) &&
           writer->Write(GetPayload()->redoTextTransform);
}

bool WarpLayerCommandData::Deserialize(IReader* reader)
{
    // The base call also makes the fresh payload that the two transforms are read into.
    return WarpMaskCommandData::Deserialize(reader) && reader->Read(GetPayload()->undoTextTransform) &&
           reader->Read(GetPayload()->redoTextTransform);
}

unsigned int WarpLayerCommandData::GetDataType() const
{
    return KestDataType_WarpLayerCommandData;
}
