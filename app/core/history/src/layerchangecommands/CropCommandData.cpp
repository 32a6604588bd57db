/*
 * Stores what a crop needs to be undone and redone: the old canvas size and paths, a record for
 * each affected layer, and the transform, size and flags that redo applies. The setters fill one
 * shared payload, and the templates RecordFor and Find store and look up layer records by index
 * and kind. CropCommand walks GetIndexes and asks for each record with the getter that fits the
 * layer's present kind. Serialize and Deserialize must keep the same field order, since the stream
 * holds bare values one after another.
 */
#include "CropCommandData.h"

#include "DocLayerData.h"
#include "KestCommandDataType.h"
#include "KestDataStreaming.h"
#include "KestLazyPayload.h"
#include "KestLoggedExceptions.h"

#include <map>

struct CropCommandData::Payload
{
    // The paths as they were before the crop. Redo also starts from them and maps them through the
    // transform, so repeated redos do not add up.
    QList<KTPath> undoPaths;
    // Keyed by layer index. The map is ordered, so GetIndexes and Serialize visit the layers in
    // ascending index order, whatever order they were set in.
    std::map<uint, std::unique_ptr<DocLayerData>> records;
    QSize undoCanvasSize;
    QSize redoSize;
    // Maps points of the old canvas onto the new one; redo uses it for layers, masks, texts and
    // paths alike.
    QTransform redoTransform;
    // When true, redo transforms images and masks whole, even beyond the new canvas; when false,
    // only the part on the canvas is rendered.
    bool keep = false;
    // Chooses bicubic sampling in redo; otherwise the nearest neighbor is taken.
    bool smooth = false;
};

CropCommandData::CropCommandData() = default;
CropCommandData::~CropCommandData() = default;

// Returns the record of the wanted kind for a layer, making it if needed. A record of another kind
// is replaced: if layer 3 was set as raster and is then set as text, the raster record is deleted
// and Find<RasterDocData>(3) gives null from then on. A record of the same kind is reused.
template <class Record>
Record& CropCommandData::RecordFor(uint index)
{
    std::unique_ptr<DocLayerData>& slot = EnsurePayload(m_payload).records[index];
    // operator[] has just put an empty slot in the map for a new index, so null is tested before
    // the kind.
    if (!slot || !dynamic_cast<Record*>(slot.get()))
        slot.reset(new Record);
    return static_cast<Record&>(*slot);
}

// Null when there is no payload, no record for the index, or a record of another kind. It uses
// find rather than operator[], so a lookup never leaves an empty slot that Serialize would
// dereference.
template <class Record>
const Record* CropCommandData::Find(uint index) const
{
    if (!m_payload)
        return nullptr;
    auto it = m_payload->records.find(index);
    return it == m_payload->records.end() ? nullptr : dynamic_cast<const Record*>(it->second.get());
}

namespace {

void SetMask(DocLayerData& record, bool hasMask, const QRect& maskRect, const VLImageRGBA32& mask)
{
    record.hasMask = hasMask;
    // Without a mask, a reused record keeps its former rectangle and image; hasMask hides them
    // from GetMask and WriteRecord.
    if (hasMask) {
        record.maskRect = maskRect;
        record.maskImage = mask;
    }
}

// Leaves maskRect and mask untouched when the record has no mask, so the caller must look at
// hasMask first.
void GetMask(const DocLayerData& record, bool& hasMask, QRect& maskRect, VLImageRGBA32& mask)
{
    hasMask = record.hasMask;
    if (hasMask) {
        maskRect = record.maskRect;
        mask = record.maskImage;
    }
}

} // namespace

void CropCommandData::SetUndoCanvasSize(const QSize& size)
{
    EnsurePayload(m_payload).undoCanvasSize = size;
}

bool CropCommandData::GetUndoCanvasSize(QSize& size) const
{
    return ReadPayload(m_payload, &Payload::undoCanvasSize, size);
}

void CropCommandData::SetRedoData(const QTransform& transform, const QSize& size, bool keep, bool smooth)
{
    Payload& p = EnsurePayload(m_payload);
    p.redoTransform = transform;
    p.redoSize = size;
    p.keep = keep;
    p.smooth = smooth;
}

// True says only that a payload exists. If just undo data was set, the results are the defaults:
// an identity transform, an invalid size and both flags false.
bool CropCommandData::GetRedoData(QTransform& transform, QSize& size, bool& keep, bool& smooth) const
{
    if (!m_payload)
        return false;
    transform = m_payload->redoTransform;
    size = m_payload->redoSize;
    keep = m_payload->keep;
    smooth = m_payload->smooth;
    return true;
}

void CropCommandData::SetUndoLayerData(uint index, const QRect& layerRect, const VLImageRGBA32& layerImage,
                                       bool hasMask, const QRect& maskRect, const VLImageRGBA32& mask)
{
    RasterDocData& record = RecordFor<RasterDocData>(index);
    record.layerRect = layerRect;
    record.layerImage = layerImage;
    SetMask(record, hasMask, maskRect, mask);
}

void CropCommandData::SetUndoLayerData(uint index, const QRect& layerRect, const QTransform& textTransformation,
                                       const QTransform& second, bool hasMask, const QRect& maskRect,
                                       const VLImageRGBA32& mask)
{
    TextDocData& record = RecordFor<TextDocData>(index);
    record.layerRect = layerRect;
    record.textTransformation = textTransformation;
    record.second = second;
    SetMask(record, hasMask, maskRect, mask);
}

// For a layer of which only the mask is recorded, having neither an image nor a text
// transformation to bring back.
void CropCommandData::SetUndoLayerData(uint index, bool hasMask, const QRect& maskRect, const VLImageRGBA32& mask)
{
    SetMask(RecordFor<AdjustmentDocData>(index), hasMask, maskRect, mask);
}

// The argument types pick the record kind. On false nothing is written to the results, and undo
// takes that as a sign that the layer does not match its record.
bool CropCommandData::GetUndoLayerData(uint index, QRect& layerRect, VLImageRGBA32& layerImage, bool& hasMask,
                                       QRect& maskRect, VLImageRGBA32& mask) const
{
    const RasterDocData* record = Find<RasterDocData>(index);
    if (!record)
        return false;
    layerRect = record->layerRect;
    layerImage = record->layerImage;
    GetMask(*record, hasMask, maskRect, mask);
    return true;
}

bool CropCommandData::GetUndoLayerData(uint index, QRect& layerRect, QTransform& textTransformation,
                                       QTransform& second, bool& hasMask, QRect& maskRect, VLImageRGBA32& mask) const
{
    const TextDocData* record = Find<TextDocData>(index);
    if (!record)
        return false;
    layerRect = record->layerRect;
    textTransformation = record->textTransformation;
    second = record->second;
    GetMask(*record, hasMask, maskRect, mask);
    return true;
}

bool CropCommandData::GetUndoLayerData(uint index, bool& hasMask, QRect& maskRect, VLImageRGBA32& mask) const
{
    const AdjustmentDocData* record = Find<AdjustmentDocData>(index);
    if (!record)
        return false;
    GetMask(*record, hasMask, maskRect, mask);
    return true;
}

// Both redo and undo loop over this list, so a layer without a record is not touched by the crop.
QList<uint> CropCommandData::GetIndexes() const
{
    QList<uint> indexes;
    if (m_payload)
        for (const auto& entry : m_payload->records)
            indexes.append(entry.first);
    return indexes;
}

void CropCommandData::SetUndoPathList(const QList<KTPath>& paths)
{
    EnsurePayload(m_payload).undoPaths = paths;
}

bool CropCommandData::GetUndoPathList(QList<KTPath>& paths) const
{
    return ReadPayload(m_payload, &Payload::undoPaths, paths);
}

namespace {

// Writes the kind, the fields of that kind, the mask flag, and the mask only if there is one. An
// adjustment record has no fields of its own. ReadRecord must follow any change made here.
bool WriteRecord(IWriter* writer, const DocLayerData& record)
{
    // The kind comes first because the reader must know which record to create before it can read
    // the rest.
    bool ok = writer->Write(record.kind);
    if (auto* raster = dynamic_cast<const RasterDocData*>(&record))
        ok = ok && writer->Write(raster->layerImage) && writer->Write(raster->layerRect);
    else if (auto* text = dynamic_cast<const TextDocData*>(&record))
        ok = ok && writer->Write(text->textTransformation) && writer->Write(text->second) &&
             writer->Write(text->layerRect);
    ok = ok && writer->Write(int(record.hasMask));
    if (ok && record.hasMask)
        ok = writer->Write(record.maskImage) && writer->Write(record.maskRect);
    return ok;
}

// Null when the record cannot be read whole or its kind is unknown.
std::unique_ptr<DocLayerData> ReadRecord(IReader* reader)
{
    int kind = 0;
    if (!reader->Read(kind))
        return nullptr;
    std::unique_ptr<DocLayerData> record;
    bool ok = true;
    switch (kind) {
    case DocLayerData::RasterKind: {
        auto* raster = new RasterDocData;
        // The record owns the object at once, so a failed read below frees it; the raw pointer
        // only gives access to the fields of the kind.
        record.reset(raster);
        ok = reader->Read(raster->layerImage) && reader->Read(raster->layerRect);
        break;
    }
    case DocLayerData::TextKind: {
        auto* text = new TextDocData;
        record.reset(text);
        ok = reader->Read(text->textTransformation) && reader->Read(text->second) && reader->Read(text->layerRect);
        break;
    }
    case DocLayerData::AdjustmentKind:
        record.reset(new AdjustmentDocData);
        break;
    default:
        // The length of an unknown kind is not known either, so it cannot be skipped.
        return nullptr;
    }
    int hasMask = 0;
    ok = ok && reader->Read(hasMask);
    record->hasMask = hasMask != 0;
    if (ok && record->hasMask)
        ok = reader->Read(record->maskImage) && reader->Read(record->maskRect);
    if (!ok)
        return nullptr;
    return record;
}

} // namespace

// Writes sizes, transform, flags and record count, then each record followed by its index, then
// the paths. With layers 2 and 5 the middle part is: 2 (the count), record, 2, record, 5.
bool CropCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    const Payload& p = *m_payload;
    bool ok = writer->Write(p.undoCanvasSize) && writer->Write(p.redoSize) && writer->Write(p.redoTransform) &&
              writer->Write(int(p.keep)) && writer->Write(int(p.smooth)) && writer->Write(int(p.records.size()));
    // A record that could not be written makes the whole file worthless:
    // what follows would be read at the wrong place.
    ok = ok && KestLogAndPassOn(__FILE__, __LINE__, [&] {
        for (const auto& entry : p.records) {
            if (!WriteRecord(writer, *entry.second)) {
                KEST_LOG_DEBUG(QStringLiteral("Error"));
                return false;
            }
            if (!writer->Write(entry.first))
                return false;
        }
        return true;
    });
    return ok && KestWriteList(writer, p.undoPaths);
}

bool CropCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // The former contents are dropped before the first read. A failed read leaves a partly filled
    // payload, so the data may be used only after a true result.
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    int keep = 0, smooth = 0, count = 0;
    if (!reader->Read(p.undoCanvasSize) || !reader->Read(p.redoSize) || !reader->Read(p.redoTransform) ||
        !reader->Read(keep) || !reader->Read(smooth) || !reader->Read(count) || count < 0)
        return false;
    p.keep = keep != 0;
    p.smooth = smooth != 0;
    // Reading stops at the first bad record: the values after it would be
    // read at the wrong place.
    const bool records = KestLogAndPassOn(__FILE__, __LINE__, [&] {
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<DocLayerData> record = ReadRecord(reader);
            uint index = 0;
            if (!record) {
                KEST_LOG_DEBUG(QStringLiteral("Error"));
                return false;
            }
            if (!reader->Read(index))
                return false;
            // The index is read after its record, so the record is stored only now. If an index
            // occurs twice, the later record replaces the earlier one.
            p.records[index] = std::move(record);
        }
        return true;
    });
    if (!records)
        return false;
    return KestReadList(reader, p.undoPaths);
}

void CropCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

// CropCommand compares this value before it casts the data to this class.
unsigned int CropCommandData::GetDataType() const
{
    return KestDataType_CropCommandData;
}
