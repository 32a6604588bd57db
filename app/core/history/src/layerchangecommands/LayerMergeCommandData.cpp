/*
 * Holds the layers a merge touches and composes the flagged ones into a single image. Layers are
 * recorded from the document while it still has them and kept sorted by index. The image is made
 * from the recorded images on the first request for the merged layer, then kept and written out
 * with the records.
 */
#include "LayerMergeCommandData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"
#include "LayerDataItem.h"

#include <KTCompositionRules.h>
#include <KTDocumentInterface.h>
#include <VLCompose.h>

#include <QVector>

#include <algorithm>
#include <limits>

struct LayerMergeCommandData::Payload
{
    QVector<LayerDataItem> records;
    bool premerged = false;
    LayerDataItem merged;
};

namespace {

QRect PixelRect(const LayerDataItem& item)
{
    return QRect(item.layerOffset, item.layerImage.Size());
}

} // namespace

LayerMergeCommandData::LayerMergeCommandData(QItemSelectionModel* selectionModel)
    : SelectionData(selectionModel, -1)
{
}

LayerMergeCommandData::~LayerMergeCommandData() = default;

int LayerMergeCommandData::CompositionMode(unsigned int blendMode)
{
    // A value too large for an int gets -1 instead of wrapping to a negative number in the cast.
    return blendMode > unsigned(std::numeric_limits<int>::max()) ? -1
                                                                  : KTCompositionRules::ToComposeMode(int(blendMode));
}

void LayerMergeCommandData::Record(unsigned int index, KTDocumentInterface* document, bool merge)
{
    Payload& payload = EnsurePayload(m_payload);
    LayerDataItem item;
    InitLayerDataItem(index, document, item);
    item.mergeFlag = merge;
    payload.records.append(item);
    // Stable, so a layer's delete and merge records, which share an index, keep the order they
    // were added in.
    std::stable_sort(payload.records.begin(), payload.records.end());
}

void LayerMergeCommandData::DeleteLayer(unsigned int index, KTDocumentInterface* document)
{
    Record(index, document, false);
}

void LayerMergeCommandData::MergeLayer(unsigned int index, KTDocumentInterface* document)
{
    Record(index, document, true);
}

int LayerMergeCommandData::GetLayerCount() const
{
    return m_payload ? m_payload->records.size() : 0;
}

bool LayerMergeCommandData::GetLayerInfo(LayerDataItem& item, int i) const
{
    if (!m_payload || i < 0 || i >= m_payload->records.size())
        return false;
    item = m_payload->records[i];
    return true;
}

bool LayerMergeCommandData::GetMergedLayerInfo(LayerDataItem& item)
{
    if (!m_payload)
        return false;
    // With nothing to compose this leaves premerged unset, and the caller still gets true with a
    // default item, which LayerMergeCommand tells by its kind.
    if (!m_payload->premerged)
        PremergeImage();
    item = m_payload->merged;
    return true;
}

void LayerMergeCommandData::PremergeImage()
{
    if (!m_payload)
        return;
    Payload& payload = *m_payload;
    QRect bounds;
    // The union of the flagged layers: 20 by 20 pixels at (10, 10) and 10 by 10 at (25, 5) give 25
    // by 25 at (10, 5).
    for (const LayerDataItem& item : qAsConst(payload.records))
        if (item.mergeFlag)
            bounds |= PixelRect(item);
    if (!bounds.isValid())
        return;
    VLImageRGBA32 result(bounds.width(), bounds.height());
    const QRect canvas(QPoint(0, 0), bounds.size());
    // The lowest layer first, as the document composes its own.
    for (int i = payload.records.size() - 1; i >= 0; --i) {
        const LayerDataItem& item = payload.records[i];
        if (!item.mergeFlag)
            continue;
        // Offsets become relative to the bounds: of those two layers the second lands at (15, 0),
        // and its source rectangle starts at (0, 0).
        const QPoint at = item.layerOffset - bounds.topLeft();
        const QRect dest = canvas & PixelRect(item).translated(-bounds.topLeft());
        if (dest.isEmpty())
            continue;
        const QRect source = dest.translated(-at);
        const int mode = CompositionMode(item.blendMode);
        if (item.hasMask && item.maskEnabled) {
            // The mask pixel under a destination pixel: the mask lies at its
            // own offset on the canvas.
            const QRect mask(dest.topLeft() - (item.maskOffset - bounds.topLeft()), dest.size());
            // A mask at (20, 5) for that second layer is read from (5, 0) on.
            ComposeMaskOn(item.layerImage, source, mode, result, dest, item.opacity, item.maskImage, mask,
                          item.maskType, false);
        } else {
            Compose(item.layerImage, source, mode, result, dest, item.opacity, false);
        }
    }
    LayerDataItem& merged = payload.merged;
    merged = LayerDataItem();
    merged.kind = KTDocumentInterface::RasterLayer;
    merged.layerImage = result;
    // The lowest recorded index, of flagged and unflagged records alike; the list is not empty
    // here, since the bounds came from one of them.
    merged.index = payload.records.first().index;
    merged.layerOffset = bounds.topLeft();
    merged.visible = true;
    merged.name = QStringLiteral("Merged Layer");
    payload.premerged = true;
}

bool LayerMergeCommandData::Serialize(IWriter* writer)
{
    if (!m_payload || !writer)
        return false;
    const Payload& p = *m_payload;
    // Count, records, the flag as 1 or 0, then the composed layer if there is one; Deserialize
    // reads in the same order.
    bool ok = writer->Write(unsigned(p.records.size()));
    for (auto it = p.records.cbegin(); ok && it != p.records.cend(); ++it)
        ok = WriteLayerDataItem(writer, *it);
    ok = ok && writer->Write(p.premerged ? 1 : 0);
    if (ok && p.premerged)
        ok = WriteLayerDataItem(writer, p.merged);
    return ok;
}

bool LayerMergeCommandData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // The old payload goes first, so a failed read leaves what was read so far and not the former
    // records.
    m_payload.reset(new Payload);
    Payload& p = *m_payload;
    int count = 0;
    if (!reader->ReadCount(count, kLayerRecordBytes))
        return false;
    for (int i = 0; i < count; ++i) {
        LayerDataItem item;
        // Undo puts the records back lowest first: a record out of order
        // would put its layer elsewhere.
        if (!ReadLayerDataItem(reader, item) || item.index == 0 ||
            (!p.records.isEmpty() && item.index < p.records.last().index))
            return false;
        // Equal indices pass, as one layer can have both a delete and a merge record.
        p.records.append(item);
    }
    int premerged = 0;
    if (!reader->Read(premerged))
        return false;
    p.premerged = premerged > 0;
    return !p.premerged || ReadLayerDataItem(reader, p.merged);
}

void LayerMergeCommandData::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int LayerMergeCommandData::GetDataType() const
{
    return KestDataType_LayerMergeCommandData;
}
