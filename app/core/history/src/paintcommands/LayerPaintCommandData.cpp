/*
 * Holds what is needed to replay or revert one paint change: the pixels before and after, the
 * rectangles they belong to and the layer index. Setters create the payload on demand, and the
 * getters report through their result whether there is one. KestPaintRedo and KestPaintUndo read
 * the record through these getters and give up if one fails. The mask command's records go through
 * the same interface under another type ID.
 */
#include "LayerPaintCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"

#include <VLImage.h>

#include <QRect>

struct LayerPaintCommandData::Payload
{
    VLImageRGBA32 undoImage;
    VLImageRGBA32 redoImage;
    // The image's whole rectangle before the change, to which undo cuts a grown image back. With
    // this at (0, 0) sized 100x100 and redoGeometry at (90, 0) sized 20x20, redo grows the image
    // to 110x100, and undo returns it to 100x100 and restores the 10x20 overlap.
    QRect undoGeometry;
    QRect redoGeometry;
    // The part of undoImage that holds the pixels, in that image's own coordinates; the geometry
    // rectangles are in the document's.
    QRect undoImageRect;
    QRect redoImageRect;
    unsigned int layer = 0;
};

namespace {

// An empty rectangle stands for the whole image: for a 64x32 image it becomes (0, 0) sized 64x32.
// The setters resolve this at once, so the stored rectangle is already explicit.
QRect WholeWhenEmpty(const VLImageRGBA32& image, const QRect& rect)
{
    return rect.isEmpty() ? QRect(0, 0, image.Width(), image.Height()) : rect;
}

} // namespace

LayerPaintCommandData::LayerPaintCommandData() = default;
LayerPaintCommandData::~LayerPaintCommandData() = default;

void LayerPaintCommandData::SetLayerID(unsigned int index)
{
    EnsurePayload(m_payload).layer = index;
}

void LayerPaintCommandData::SetUndoGeometry(const QRect& rect)
{
    EnsurePayload(m_payload).undoGeometry = rect;
}

void LayerPaintCommandData::SetRedoGeometry(const QRect& rect)
{
    EnsurePayload(m_payload).redoGeometry = rect;
}

void LayerPaintCommandData::SetUndoImage(const VLImageRGBA32& image, const QRect& rect)
{
    Payload& payload = EnsurePayload(m_payload);
    payload.undoImage = image;
    payload.undoImageRect = WholeWhenEmpty(image, rect);
}

void LayerPaintCommandData::SetRedoImage(const VLImageRGBA32& image, const QRect& rect)
{
    Payload& payload = EnsurePayload(m_payload);
    payload.redoImage = image;
    payload.redoImageRect = WholeWhenEmpty(image, rect);
}

bool LayerPaintCommandData::GetLayerID(unsigned int& index) const
{
    return ReadPayload(m_payload, &Payload::layer, index);
}

bool LayerPaintCommandData::GetUndoGeometry(QRect& rect) const
{
    return ReadPayload(m_payload, &Payload::undoGeometry, rect);
}

bool LayerPaintCommandData::GetRedoGeometry(QRect& rect) const
{
    return ReadPayload(m_payload, &Payload::redoGeometry, rect);
}

bool LayerPaintCommandData::GetUndoImage(VLImageRGBA32& image, QRect& rect) const
{
    // On false both outputs are left as they were. True means only that a payload exists: if no
    // undo image was set, the caller receives an empty one.
    if (!m_payload)
        return false;
    image = m_payload->undoImage;
    rect = m_payload->undoImageRect;
    return true;
}

bool LayerPaintCommandData::GetRedoImage(VLImageRGBA32& image, QRect& rect) const
{
    if (!m_payload)
        return false;
    image = m_payload->redoImage;
    rect = m_payload->redoImageRect;
    return true;
}

bool LayerPaintCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    const Payload& p = *m_payload;
    // The index is stored as a signed int and cast back in Deserialize, which must read these
    // seven values in the same order.
    return writer->Write(p.undoImage) && writer->Write(p.redoImage) && writer->Write(p.undoGeometry) &&
           writer->Write(p.redoGeometry) && writer->Write(p.undoImageRect) && writer->Write(p.redoImageRect) &&
           writer->Write(int(p.layer));
}

bool LayerPaintCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    int layer = 0;
    const bool ok = reader->Read(p.undoImage) && reader->Read(p.redoImage) && reader->Read(p.undoGeometry) &&
                    reader->Read(p.redoGeometry) && reader->Read(p.undoImageRect) && reader->Read(p.redoImageRect) &&
                    reader->Read(layer);
    // Assigned even after a failure; if the chain stopped before the index, this is 0. The payload
    // then stays partly filled, so callers must go by the result.
    p.layer = unsigned(layer);
    return ok;
}

void LayerPaintCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int LayerPaintCommandData::GetDataType() const
{
    return KestDataType_LayerPaintCommandData;
}
