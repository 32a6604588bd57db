/*
 * Records what a change of image size needs for undo and redo, and writes it to a stream and reads
 * it back. Init has to run while the document still has its old size, because it copies the
 * selection, layers, masks and paths as they are then. Everything sits in one payload, created by
 * Init or Deserialize; without it the getters return neutral values or false. Serialize and
 * Deserialize must keep the same order of fields and the same conditions.
 */
#include "ImageSizeCommandData.h"

#include "KestCommandDataType.h"
#include "KestDataStreaming.h"
#include "KestLoggedExceptions.h"

#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentSelectionLockerForRead.h>
#include <KTPathsListModel.h>

#include <vector>

// One recorded layer. Entries have no layer number of their own: entry n stands for layer n + 1,
// so their order must be kept.
struct ImageSizeCommandData::LayerEntry
{
    int kind = KTDocumentInterface::RasterLayer;
    VLImageRGBA32 image;
    // Init sets this for every kind of layer, but the stream carries it for raster layers only;
    // for others it is (0, 0) after reading back.
    QPoint position;
    bool hasMask = false;
    VLImageRGBA32 mask;
    QPoint maskPosition;
};

struct ImageSizeCommandData::Payload
{
    QSize oldSize;
    QSize newSize;
    double oldDPI = 1.0;
    double newDPI = 1.0;
    // When false only the two DPI values matter, and Init, Serialize and Deserialize all stop
    // after them.
    bool resample = false;
    ResampleType type = NearestNeighbor;
    VLImageRGBA32 selection;
    QPoint selectionPosition;
    // Scales old canvas coordinates to new ones. It is stored in the stream, not computed again
    // from the two sizes.
    QTransform redoTransform;
    std::vector<LayerEntry> layers;
    QList<KTPath> paths;
};

ImageSizeCommandData::ImageSizeCommandData() = default;

ImageSizeCommandData::~ImageSizeCommandData()
{
    ReleaseSerializeData();
}

void ImageSizeCommandData::Init(KTDocumentInterface* document, const QSize& oldSize, double oldDPI,
                                const QSize& newSize, double newDPI, bool resample, ResampleType type)
{
    if (!m_payload)
        m_payload.reset(new Payload);
    Payload& p = *m_payload;
    p.resample = resample;
    p.oldDPI = oldDPI;
    p.newDPI = newDPI;
    // With a null document and a fresh payload, `resample` stays set while both sizes remain -1 by
    // -1, which ImageSizeCommand refuses.
    if (!resample || !document)
        return;
    p.oldSize = oldSize;
    p.newSize = newSize;
    p.type = type;
    {
        // The block ends the lock before the selection's geometry is queried below.
        KTDocumentSelectionLockerForRead locker(document);
        p.selection = document->GetSelectionMask();
    }
    p.selectionPosition = document->GetSelectionGeometry().topLeft();
    // The payload may be left from an earlier Init. Entries kept from it would shift the new ones
    // away from their layer numbers.
    p.layers.clear();
    // Layer 0 is not recorded: a layer count of 3 gives entries 0 and 1, for layers 1 and 2.
    for (uint i = 1; i < document->GetLayerCount(); ++i) {
        // The queries take the layer's lock themselves; only the images are
        // read under the locker.
        LayerEntry entry;
        entry.kind = document->GetLayerType(i);
        entry.position = document->GetLayerRect(i).topLeft();
        entry.hasMask = document->HasLayerMask(i);
        if (entry.hasMask)
            entry.maskPosition = document->GetMaskRect(i).topLeft();
        {
            KTDocumentLayerLockerForRead locker(document, i);
            const VLImageRGBA32* image = document->GetLayerImageForRead(i);
            // Only raster pixels are copied. For other kinds, or when there is no image to read,
            // the entry keeps an empty image.
            if (entry.kind == KTDocumentInterface::RasterLayer && image)
                entry.image = *image;
            const VLImageRGBA32* mask = entry.hasMask ? document->GetLayerMaskForRead(i) : nullptr;
            if (mask)
                entry.mask = *mask;
        }
        p.layers.push_back(std::move(entry));
    }
    // Going from 800 by 600 to 400 by 300 gives a scale of 0.5 both ways. The conversion to double
    // matters, as 400 / 800 in integers would be 0.
    p.redoTransform = QTransform::fromScale(double(newSize.width()) / double(oldSize.width()),
                                            double(newSize.height()) / double(oldSize.height()));
    if (KTPathsListModel* model = document->GetPathListModel())
        p.paths = model->GetPaths();
}

QSize ImageSizeCommandData::GetOldSize() const
{
    return m_payload ? m_payload->oldSize : QSize();
}

QSize ImageSizeCommandData::GetNewSize() const
{
    return m_payload ? m_payload->newSize : QSize();
}

double ImageSizeCommandData::GetOldDPI() const
{
    return m_payload ? m_payload->oldDPI : 1.0;
}

double ImageSizeCommandData::GetNewDPI() const
{
    return m_payload ? m_payload->newDPI : 1.0;
}

bool ImageSizeCommandData::GetResample() const
{
    return m_payload && m_payload->resample;
}

ImageSizeCommandData::ResampleType ImageSizeCommandData::GetResampleType() const
{
    return m_payload ? m_payload->type : NearestNeighbor;
}

QTransform ImageSizeCommandData::GetRedoTransform() const
{
    return m_payload ? m_payload->redoTransform : QTransform();
}

// Without a payload the result is an empty image and `position` keeps the caller's value.
VLImageRGBA32 ImageSizeCommandData::GetSelection(QPoint& position) const
{
    if (!m_payload)
        return VLImageRGBA32();
    position = m_payload->selectionPosition;
    return m_payload->selection;
}

int ImageSizeCommandData::GetLayersCount() const
{
    return m_payload ? int(m_payload->layers.size()) : 0;
}

int ImageSizeCommandData::GetPathCount() const
{
    return m_payload ? m_payload->paths.size() : 0;
}

// Copies one entry out. On false none of the output arguments has been touched, so callers must
// test the result before using them.
bool ImageSizeCommandData::GetLayerData(uint entry, VLImageRGBA32& image, VLImageRGBA32& mask, QPoint& position,
                                        QPoint& maskPosition, bool& hasMask) const
{
    if (!m_payload || entry >= m_payload->layers.size())
        return false;
    const LayerEntry& layer = m_payload->layers[entry];
    // Deserialize takes the kind as it finds it in the stream, so a value outside the known range
    // is turned away here.
    if (layer.kind < KTDocumentInterface::RasterLayer || layer.kind > KTDocumentInterface::ColorFillLayer)
        return false;
    image = layer.image;
    mask = layer.mask;
    position = layer.position;
    maskPosition = layer.maskPosition;
    hasMask = layer.hasMask;
    return true;
}

bool ImageSizeCommandData::GetPath(uint index, KTPath& path) const
{
    if (!m_payload || index >= uint(m_payload->paths.size()))
        return false;
    path = m_payload->paths.at(int(index));
    return true;
}

bool ImageSizeCommandData::Serialize(IWriter* writer)
{
    if (!writer || !m_payload)
        return false;
    const Payload& p = *m_payload;
    return KestLogAndFail(__FILE__, __LINE__, [&] {
        // Each && stops at the first write that fails, so nothing more is written after it.
        bool ok = writer->Write(int(p.resample)) && writer->Write(p.oldDPI) && writer->Write(p.newDPI);
        if (!p.resample)
            return ok;
        ok = ok && writer->Write(int(p.type)) && writer->Write(p.oldSize) && writer->Write(p.newSize) &&
             writer->Write(p.redoTransform) && writer->Write(int(p.layers.size()));
        for (auto it = p.layers.cbegin(); ok && it != p.layers.cend(); ++it) {
            // The kind goes first because the reader needs it to know whether an image and a
            // position follow; the mask flag does the same for the mask and its position.
            ok = writer->Write(it->kind);
            if (ok && it->kind == KTDocumentInterface::RasterLayer)
                ok = writer->Write(it->image) && writer->Write(it->position);
            ok = ok && writer->Write(int(it->hasMask));
            if (ok && it->hasMask)
                ok = writer->Write(it->mask) && writer->Write(it->maskPosition);
        }
        return ok && KestWriteList(writer, p.paths) && writer->Write(p.selection) &&
               writer->Write(p.selectionPosition);
    });
}

bool ImageSizeCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // Reading starts from a fresh payload, so fields the stream leaves out have their defaults and
    // no layers or paths remain from before.
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    return KestLogAndFail(__FILE__, __LINE__, [&] {
        int resample = 0;
        if (!reader->Read(resample) || !reader->Read(p.oldDPI) || !reader->Read(p.newDPI))
            return false;
        p.resample = resample != 0;
        if (!p.resample)
            return true;
        int type = 0, count = 0;
        // A negative count has to be refused here, since the loop below would run zero times and
        // take it for an empty list.
        if (!reader->Read(type) || !reader->Read(p.oldSize) || !reader->Read(p.newSize) ||
            !reader->Read(p.redoTransform) || !reader->Read(count) || count < 0)
            return false;
        p.type = ResampleType(type);
        for (int i = 0; i < count; ++i) {
            LayerEntry entry;
            int hasMask = 0;
            if (!reader->Read(entry.kind))
                return false;
            // Mirrors the condition in Serialize; reading an image for another kind would put
            // every later field out of step.
            if (entry.kind == KTDocumentInterface::RasterLayer &&
                (!reader->Read(entry.image) || !reader->Read(entry.position)))
                return false;
            if (!reader->Read(hasMask))
                return false;
            entry.hasMask = hasMask != 0;
            if (entry.hasMask && (!reader->Read(entry.mask) || !reader->Read(entry.maskPosition)))
                return false;
            p.layers.push_back(std::move(entry));
        }
        return KestReadList(reader, p.paths) && reader->Read(p.selection) && reader->Read(p.selectionPosition);
    });
}

void ImageSizeCommandData::ReleaseSerializeData()
{
    // From here on the getters answer as for an object never filled, and Serialize returns false.
    m_payload.reset();
}

unsigned int ImageSizeCommandData::GetDataType() const
{
    return KestDataType_ImageSizeCommandData;
}
