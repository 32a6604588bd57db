// Reading a document's layers and channels, its size and its order.

#include "KTDocumentRGBA32i.h"

#include "KTBlendingThread.h"
#include "KTDocumentGuard.h"
#include "KTDocumentModelsBridge.h"
#include "KTDocumentParamProxy.h"
#include "KTFillRenderer.h"
#include "GradientFillLayerData.h"
#include "SolidColorFillLayerData.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <cmath>

namespace {

// Calls f(layer) with the layer as its own class under the table's and the
// layer's read locks; the failure value for index 0 (unless allowed) or an
// index outside the table.
template <class R, class F>
R ReadLayer(const KTLayerContainer& container, uint index, R failure, F&& f, bool allowZero = false)
{
    // The table lock is taken before the layer's and both last until the return, so the entry
    // cannot be moved or deleted while f runs. Keep this order: SetDocumentSize takes its locks
    // the same way round.
    QReadLocker table(&container.tableLock);
    // The second test still counts when index 0 is allowed: on an empty table 0 >= 0 holds and the
    // failure value is returned.
    if ((index == 0 && !allowZero) || index >= uint(container.layers.size()))
        return failure;
    const KTLayerEntry& entry = container.layers[int(index)];
    if (!entry.IsValid())
        return failure;
    QReadLocker layer(entry.layer->GetLock());
    // R comes from the type of the failure argument, so f's answer is converted to it: 1.0 makes
    // it double, 0u makes it uint. Starting from the failure value also covers a visit that never
    // calls f.
    R result = failure;
    VisitLayer(entry, [&](auto& typed) { result = f(typed); });
    return result;
}

} // namespace

KTDocumentInterface::NativeFormat KTDocumentRGBA32i::GetNativeFormat() const
{
    return RGBA32i;
}

bool KTDocumentRGBA32i::ReservedQuery1() const
{
    return false;
}

bool KTDocumentRGBA32i::ReservedQuery2() const
{
    return false;
}

uint KTDocumentRGBA32i::GetLayerCount() const
{
    // The count includes the cache layer at entry 0. With that and three layers of the user's it
    // is 4, and the indexes that can be asked for run from 0 to 3.
    QReadLocker table(&m_container.tableLock);
    return uint(m_container.layers.size());
}

uint KTDocumentRGBA32i::GetChannelCount() const
{
    QReadLocker table(&m_container.channelLock);
    return uint(m_container.channels.size());
}

QSize KTDocumentRGBA32i::GetDocumentSize() const
{
    // SetDocumentSize writes width and height under this lock, so one hold gives a pair that
    // belongs together.
    QReadLocker styled(m_container.composite.GetStyledLock());
    return QSize(m_container.width, m_container.height);
}

int KTDocumentRGBA32i::GetWidth() const
{
    // This is a separate hold from the one in GetHeight, so a resize can fall between the two
    // calls. Code that needs a matching pair asks GetDocumentSize once.
    return GetDocumentSize().width();
}

int KTDocumentRGBA32i::GetHeight() const
{
    return GetDocumentSize().height();
}

// An index outside the table answers 0, as the thumbnails and panels that
// ask by kind expect.
int KTDocumentRGBA32i::GetLayerType(uint index) const
{
    // The kind is stored in the table entry, not in the layer, so the table lock is enough.
    // ConvertTextLayerToRaster swaps the whole entry under the write lock.
    QReadLocker table(&m_container.tableLock);
    if (index >= uint(m_container.layers.size()))
        return RasterLayer;
    return m_container.layers[int(index)].kind;
}

int KTDocumentRGBA32i::GetLayerTypeByUID(const QString& uid) const
{
    KT_DOC_TRY
    // One hold of the table lock covers the search and the read.
    QReadLocker table(&m_container.tableLock);
    // The search runs from the highest index down and reaches the cache layer at 0 last.
    for (int i = m_container.layers.size() - 1; i >= 0; --i) {
        const KTLayerEntry& entry = m_container.layers[i];
        if (!entry.layer)
            continue;
        // Released at the end of each round, so the search holds one layer lock at a time on top
        // of the table's.
        QReadLocker layer(entry.layer->GetLock());
        if (entry.layer->uid == uid)
            return entry.kind;
    }
    // An unknown identifier gives the same answer as a real raster layer. A caller that must tell
    // them apart uses FindLayerByUID, which answers -1.
    return RasterLayer;
    KT_DOC_CATCH(RasterLayer)
}

QString KTDocumentRGBA32i::GetLayerUID(uint index) const
{
    KT_DOC_TRY
    return ReadLayer(m_container, index, QString(), [](auto& layer) { return layer.uid; }, true);
    KT_DOC_CATCH(QString())
}

int KTDocumentRGBA32i::FindLayerByUID(const QString& uid) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    // The index is right for as long as the table keeps its order. The lock is gone on return, so
    // a later move, insertion or deletion can leave it pointing at another layer.
    for (int i = m_container.layers.size() - 1; i >= 0; --i) {
        const KTLayerEntry& entry = m_container.layers[i];
        if (!entry.layer)
            continue;
        QReadLocker layer(entry.layer->GetLock());
        if (entry.layer->uid == uid)
            return i;
    }
    return -1;
    KT_DOC_CATCH(-1)
}

QString KTDocumentRGBA32i::GetLayerName(uint index) const
{
    KT_DOC_TRY
    return ReadLayer(m_container, index, QString(), [](auto& layer) { return layer.name; }, true);
    KT_DOC_CATCH(QString())
}

// Index 0 and an index outside the table read as a shown, opaque layer; a
// failure reads as neither. An opacity set but not yet applied by the proxy
// thread is the layer's opacity already (an undo step or the panel reads it
// right after setting it); one the proxy would not apply does not count.
double KTDocumentRGBA32i::GetLayerOpacity(uint index) const
{
    KT_DOC_TRY
    const KTDocumentParamProxy* proxy = m_paramProxy;
    return ReadLayer(m_container, index, 1.0, [proxy](auto& layer) {
        // Asked under the layer's read lock: a value the proxy no longer
        // holds is on the layer by now.
        double pending = 0.0;
        // With 1.0 on the layer and 0.4 pending the answer is 0.4; with NaN pending it stays 1.0.
        // A layer whose own opacity is NaN is answered as it is, without asking the proxy.
        if (proxy && !std::isnan(layer.opacity) && proxy->PendingOpacity(layer.uid, pending) && !std::isnan(pending))
            return pending;
        return layer.opacity;
    });
    KT_DOC_CATCH(0.0)
}

bool KTDocumentRGBA32i::IsLayerVisible(uint index) const
{
    KT_DOC_TRY
    return ReadLayer(m_container, index, true, [](auto& layer) { return (layer.flags & FlagVisible) != 0; });
    KT_DOC_CATCH(false)
}

uint KTDocumentRGBA32i::GetLayerLocks(uint index) const
{
    // The bits are masked but not shifted, so the result is compared with the flag constants
    // themselves. 0 means unlocked, and is also the answer for index 0 or an index outside the
    // table.
    KT_DOC_TRY
    return ReadLayer(m_container, index, 0u, [](auto& layer) { return layer.flags & uint(FlagLockBits); });
    KT_DOC_CATCH(0)
}

int KTDocumentRGBA32i::GetLayerBlendMode(uint index) const
{
    KT_DOC_TRY
    return ReadLayer(m_container, index, 0, [](auto& layer) {
        // This has to be decided at compile time: the lambda is built once per layer class, and a
        // plain if would demand ReportedBlendMode from all of them.
        if constexpr (std::is_same_v<std::decay_t<decltype(layer)>, KTGroupLayer>)
            return layer.ReportedBlendMode();
        else
            return layer.blendMode;
    });
    KT_DOC_CATCH(0)
}

bool KTDocumentRGBA32i::HasLayerMask(uint index) const
{
    // Having a mask and having it enabled are separate bits. A mask that is switched off still
    // answers true here and false from IsMaskEnabled.
    KT_DOC_TRY
    return ReadLayer(m_container, index, false, [](auto& layer) { return (layer.flags & FlagHasMask) != 0; });
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::IsMaskLinked(uint index) const
{
    KT_DOC_TRY
    return ReadLayer(m_container, index, false, [](auto& layer) { return (layer.flags & FlagMaskLinked) != 0; });
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::IsMaskEnabled(uint index) const
{
    KT_DOC_TRY
    return ReadLayer(m_container, index, false, [](auto& layer) { return (layer.flags & FlagMaskEnabled) != 0; });
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::IsClippingMask(uint index) const
{
    KT_DOC_TRY
    return ReadLayer(m_container, index, false, [](auto& layer) { return (layer.flags & FlagClippingMask) != 0; });
    KT_DOC_CATCH(false)
}

QColor KTDocumentRGBA32i::GetLayerColor(uint index) const
{
    KT_DOC_TRY
    return ReadLayer(m_container, index, QColor(Qt::transparent), [](auto& layer) { return layer.colorLabel; });
    KT_DOC_CATCH(QColor(Qt::transparent))
}

bool KTDocumentRGBA32i::GetMaskType(uint index, bool& maskType) const
{
    KT_DOC_TRY
    bool found = false;
    // maskType is written only once a layer has been reached. When the method returns false, the
    // caller's variable keeps the value it had.
    ReadLayer(m_container, index, false, [&](auto& layer) {
        maskType = layer.maskType;
        found = true;
        return true;
    });
    return found;
    KT_DOC_CATCH(false)
}

QRect KTDocumentRGBA32i::GetLayerRect(uint index) const
{
    KT_DOC_TRY
    const QRect canvas(0, 0, m_container.width, m_container.height);
    // Handled apart because ReadLayer refuses index 0. The composite covers the whole canvas; an
    // empty table gives an empty rectangle.
    if (index == 0) {
        QReadLocker table(&m_container.tableLock);
        return index < uint(m_container.layers.size()) ? canvas : QRect();
    }
    return ReadLayer(m_container, index, QRect(), [&](auto& layer) {
        using Layer = std::decay_t<decltype(layer)>;
        // Raster and text layers have an extent of their own: position (10, 20) with a 100 x 50
        // image gives a rectangle from (10, 20) to (109, 69). Groups, adjustments and fills act on
        // the whole canvas, whatever their position fields hold.
        if constexpr (std::is_same_v<Layer, KTRasterLayer> || std::is_same_v<Layer, KTTextLayer>)
            return QRect(layer.position, layer.image.Size());
        else
            return canvas;
    });
    KT_DOC_CATCH(QRect())
}

// Index 0 answers the cache layer's own mask rectangle.
QRect KTDocumentRGBA32i::GetMaskRect(uint index) const
{
    KT_DOC_TRY
    return ReadLayer(
        m_container, index, QRect(),
        [](auto& layer) {
            if constexpr (std::is_same_v<std::decay_t<decltype(layer)>, KTAdjustmentLayer>) {
                // An adjustment layer's images have a second lock, taken inside the layer's own.
                // SetDocumentSize nests them in the same order; reversing it in one place could
                // deadlock the two.
                QReadLocker image(layer.GetAdjustmentLock());
                return QRect(layer.maskPosition, layer.maskImage.Size());
            } else {
                return QRect(layer.maskPosition, layer.maskImage.Size());
            }
        },
        true);
    KT_DOC_CATCH(QRect())
}

const VLImageRGBA32* KTDocumentRGBA32i::GetLayerImageForRead(uint index) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (index >= uint(m_container.layers.size()))
        return nullptr;
    // Index 0 gives the composite picture, not the image stored in the cache layer at entry 0. In
    // each case the pointer leads into live data, not to a copy, so it lasts no longer than its
    // owner.
    if (index == 0)
        return &m_container.composite.composite;
    const KTLayerEntry& entry = m_container.layers[int(index)];
    if (KTRasterLayer* raster = entry.AsRaster())
        return &raster->image;
    if (KTTextLayer* text = entry.AsText())
        return &text->image;
    if (KTAdjustmentLayer* adjustment = entry.AsAdjustment())
        return &adjustment->image;
    if (KTColorFillLayer* fill = entry.AsColorFill())
        return &fill->image;
    // Groups end up here, as they have no image of their own, so callers must be ready for null
    // even with a valid index.
    return nullptr;
    KT_DOC_CATCH(nullptr)
}

const VLImageRGBA32* KTDocumentRGBA32i::GetLayerMaskForRead(uint index) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (index == 0 || index >= uint(m_container.layers.size()))
        return nullptr;
    const VLImageRGBA32* mask = nullptr;
    // The flags are not looked at: a layer without a mask still gives a non-null pointer to its
    // mask image. Ask HasLayerMask to learn whether there is a mask.
    VisitLayer(m_container.layers[int(index)], [&mask](auto& layer) { mask = &layer.maskImage; });
    return mask;
    KT_DOC_CATCH(nullptr)
}

bool KTDocumentRGBA32i::GetLayerPixel(uint index, const QPoint& point, KTRGBA32i& out) const
{
    KT_DOC_TRY
    return m_container.ReadLayerPixel(index, point, out);
    KT_DOC_CATCH(false)
}

QRect KTDocumentRGBA32i::GetLayerPixels(uint index, const QRect& rect, quint32* out) const
{
    KT_DOC_TRY
    return m_container.ReadLayerPixels(index, rect, out);
    KT_DOC_CATCH(QRect())
}

VLImageRGBA32 KTDocumentRGBA32i::MakeEmptyImage() const
{
    return VLImageRGBA32();
}

QUndoStack* KTDocumentRGBA32i::GetTextLayout(uint index) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.tableLock);
    if (index == 0 || index >= uint(m_container.layers.size()))
        return nullptr;
    KTTextLayer* text = m_container.layers[int(index)].AsText();
    // The stack handed out is the one the text layer points to, and a layer of another kind gives
    // null.
    return text ? text->undoStack : nullptr;
    KT_DOC_CATCH(nullptr)
}

// ---- channels -------------------------------------------------------------

QString KTDocumentRGBA32i::GetChannelName(uint channel) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.channelLock);
    // The channel table holds pointers that may be null, so the slot is tested after the range
    // check. Channel 0 is an ordinary channel here, unlike layer 0.
    if (channel >= uint(m_container.channels.size()) || !m_container.channels[int(channel)])
        return QString();
    return m_container.channels[int(channel)]->name;
    KT_DOC_CATCH(QString())
}

QRect KTDocumentRGBA32i::GetChannelRect(uint channel) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.channelLock);
    if (channel >= uint(m_container.channels.size()) || !m_container.channels[int(channel)])
        return QRect();
    const KTChannelEntry* entry = m_container.channels[int(channel)];
    // The channel's own lock keeps position and image size from the same moment. It is taken
    // inside the table's lock, as with layers.
    QReadLocker locker(entry->GetLock());
    return QRect(entry->position, entry->image.Size());
    KT_DOC_CATCH(QRect())
}

const VLImageRGBA32* KTDocumentRGBA32i::GetChannelImageForRead(uint channel) const
{
    KT_DOC_TRY
    QReadLocker table(&m_container.channelLock);
    if (channel >= uint(m_container.channels.size()) || !m_container.channels[int(channel)])
        return nullptr;
    return &m_container.channels[int(channel)]->image;
    KT_DOC_CATCH(nullptr)
}

VLImageRGBA32* KTDocumentRGBA32i::GetChannelImage(uint channel)
{
    KT_DOC_TRY
    QReadLocker table(&m_container.channelLock);
    if (channel >= uint(m_container.channels.size()) || !m_container.channels[int(channel)])
        return nullptr;
    // The lock covers the lookup, not the caller's later writing. The image still belongs to the
    // channel and goes with it in DeleteChannel.
    return &m_container.channels[int(channel)]->image;
    KT_DOC_CATCH(nullptr)
}

bool KTDocumentRGBA32i::DeleteChannel(uint channel)
{
    // The inner block ends the table edit before the signal goes out. The leaving channel's lock
    // is released from the edit before the channel is deleted, since the edit must not touch it
    // afterwards. An empty slot is removed too and counts as a deletion.
    KT_DOC_TRY
    {
        KTTableEdit edit = m_container.EditChannels();
        if (channel >= uint(m_container.channels.size()))
            return false;
        KTChannelEntry* leaving = m_container.channels.takeAt(int(channel));
        if (leaving)
            edit.Release(leaving->GetLock());
        delete leaving;
    }
    // Later channels have moved down by now: after channel 2 is deleted, the former channel 3
    // answers as 2.
    EmitChannelDeleted(channel);
    return true;
    KT_DOC_CATCH(false)
}

// ---- size -----------------------------------------------------------------

bool KTDocumentRGBA32i::SetDocumentSize(const QSize& size)
{
    // Both sides may run from 1 to 30000 inclusive. False also means that the size is already the
    // current one, so it is not always an error. The canvas changes first under the table's write
    // lock, then the layers one by one under its read lock.
    KT_DOC_TRY
    // A refused size changes nothing, the paths model's space included.
    if (size.width() < 1 || size.height() < 1 || size.width() > 30000 || size.height() > 30000 ||
        size == GetDocumentSize())
        return false;
    // GetDocumentSize has let go of the styled lock by now. Were it still held for reading, the
    // edit below would wait forever to write under it.
    KTDocumentModelsBridge::SetPathsSpaceSize(GetPathListModel(), size);
    {
        // Passes read the canvas size under the table lock, the document's
        // readers under the styled lock: it changes under both.
        const KTTableEdit edit = m_container.EditLayers(false, {m_container.composite.GetStyledLock()});
        // Size and styled composite change in one hold, so a reader under the styled lock cannot
        // meet the new size with the old picture.
        m_container.width = size.width();
        m_container.height = size.height();
        m_container.composite.styledComposite = VLImageRGBA32(size.width(), size.height(), false);
    }
    QReadLocker table(&m_container.tableLock);
    for (int i = 0; i < m_container.layers.size(); ++i) {
        // Raster layers above entry 0, text layers and groups match no branch below. Their pixels
        // and positions stay, so a 100 x 50 layer is still 100 x 50 on the new canvas.
        const KTLayerEntry& entry = m_container.layers[i];
        if (i == 0) {
            if (KTRasterLayer* cache = entry.AsRaster()) {
                QWriteLocker layer(cache->GetLock());
                cache->image = VLImageRGBA32(size.width(), size.height());
            }
        } else if (KTAdjustmentLayer* adjustment = entry.AsAdjustment()) {
            QWriteLocker layer(adjustment->GetLock());
            QWriteLocker image(adjustment->GetAdjustmentLock());
            adjustment->image = VLImageRGBA32(size.width(), size.height(), false);
        } else if (KTColorFillLayer* fill = entry.AsColorFill()) {
            VLImageRGBA32 image;
            {
                // The fill is rendered into a local image under the read lock, so other readers
                // are not held up. The block must end before the write lock is taken: a read lock
                // cannot be turned into a write lock, and the thread would wait for itself.
                QReadLocker layer(fill->GetLock());
                if (fill->fillType == 0) {
                    auto* solid = dynamic_cast<SolidColorFillLayerData*>(fill->fillData.get());
                    // A fill marked as solid but without solid colour data becomes transparent at
                    // the new size.
                    image = KTFillRenderer::RenderSolid(size, solid ? solid->color : QColor(Qt::transparent));
                } else if (auto* gradient = dynamic_cast<GradientFillLayerData*>(fill->fillData.get())) {
                    image = KTFillRenderer::RenderGradient(size, *gradient);
                } else {
                    // With neither a solid nor a gradient to render, the layer keeps the image it
                    // has; the read lock is released on the way to the next layer.
                    continue;
                }
            }
            QWriteLocker layer(fill->GetLock());
            fill->image = image;
        }
    }
    // The layers resized under the table's read lock count as a second change.
    ++m_container.structureGeneration;
    // Unlocked by hand because the locker would otherwise last to the end of the method, and a
    // receiver that edits the layer table on this thread would block on it.
    table.unlock();
    EmitSizeChanged(size);
    RequestBlend();
    return true;
    KT_DOC_CATCH(false)
}

// ---- order ----------------------------------------------------------------

bool KTDocumentRGBA32i::SetLayersSequence(const QList<uint>& sequence)
{
    KT_DOC_TRY
    QList<int> order;
    order.reserve(sequence.size());
    // The values are passed on unchecked; ApplyLayerOrder decides whether they form an order it
    // accepts. If it refuses, neither signal nor blending request follows.
    for (uint index : sequence)
        order.append(int(index));
    {
        const KTTableEdit edit = m_container.EditLayers();
        if (!KTLayerContainer::ApplyLayerOrder(m_container.layers, order))
            return false;
    }
    EmitLayersSequenceChanged(sequence);
    RequestBlend();
    return true;
    KT_DOC_CATCH(false)
}

namespace {

bool MoveLayers(KTLayerContainer& container, uint target, const QList<uint>& layers, bool after,
                QList<uint>& sequence)
{
    // Held until the return, so the order is worked out and applied on the same table. The callers
    // emit their signal afterwards, outside the lock.
    const KTTableEdit edit = container.EditLayers();
    const int count = container.layers.size();
    // With the cache layer alone there is nothing to move, and the clamp below would get an upper
    // bound of 0 under a lower bound of 1, which std::clamp does not allow.
    if (count < 2)
        return false;
    // The target is capped while still unsigned, so a huge value cannot turn negative in the cast.
    // With five entries, 0 becomes 1, 3 stays 3, and 9 becomes 5 and then 4. Entry 0 is thus never
    // the target.
    const int t = std::clamp(int(std::min<uint>(target, uint(count))), 1, count - 1);
    QList<int> order;
    for (int i = 0; i < count; ++i)
        order.append(i);
    QList<int> selection;
    // Unlike the target, a stray index is not pulled into the table: with five entries 7 becomes
    // 5, one past the end, so it is not mistaken for the last layer.
    for (uint index : layers)
        selection.append(int(std::min<uint>(index, uint(count))));
    if (after)
        KTLayerContainer::BuildMoveAfterOrder(selection, t, order);
    else
        KTLayerContainer::BuildMoveBeforeOrder(selection, t, order);
    if (!KTLayerContainer::ApplyLayerOrder(container.layers, order))
        return false;
    // Filled only after the order has been applied. It lists old indexes in their new order, entry
    // 0 included, which is the form SetLayersSequence takes.
    sequence.clear();
    for (int index : order)
        sequence.append(uint(index));
    return true;
}

} // namespace

bool KTDocumentRGBA32i::MoveLayersBefore(uint target, const QList<uint>& layers)
{
    KT_DOC_TRY
    QList<uint> sequence;
    if (!MoveLayers(m_container, target, layers, false, sequence))
        return false;
    EmitLayersSequenceChanged(sequence);
    RequestBlend();
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::MoveLayersAfter(uint target, const QList<uint>& layers)
{
    KT_DOC_TRY
    QList<uint> sequence;
    if (!MoveLayers(m_container, target, layers, true, sequence))
        return false;
    EmitLayersSequenceChanged(sequence);
    RequestBlend();
    return true;
    KT_DOC_CATCH(false)
}

void KTDocumentRGBA32i::CheckGroup(const QList<uint>& layers, QList<uint>& newSeq, QList<int>& rows)
{
    // This method does not change the table itself. newSeq and rows go in by reference, so the
    // emit can fill them for the caller.
    EmitCheckGroup(layers, newSeq, rows);
    RequestBlend();
}

// ---- scaling state --------------------------------------------------------

void KTDocumentRGBA32i::SetDynamicResolutionScalingEnabled(bool enabled)
{
    m_container.scalingEnabled = enabled;
}

void KTDocumentRGBA32i::SetDynamicResolutionScalingFactor(float factor)
{
    // Code that holds the blending mutex sees one factor throughout, as this setter waits for it.
    // The setters for the active and hold states do the same.
    std::lock_guard<std::mutex> guard(m_blendingMutex);
    m_container.scalingFactor = factor;
}

void KTDocumentRGBA32i::SetDynamicResolutionScalingActive(bool active)
{
    std::lock_guard<std::mutex> guard(m_blendingMutex);
    m_container.scalingActive = active;
}

bool KTDocumentRGBA32i::IsDynamicResolutionScalingActive() const
{
    return m_container.scalingActive;
}

bool KTDocumentRGBA32i::IsDynamicResolutionScalingEnabled() const
{
    return m_container.scalingEnabled;
}

float KTDocumentRGBA32i::GetDynamicResolutionScalingFactor() const
{
    return m_container.scalingFactor;
}

int KTDocumentRGBA32i::GetDynamicResolutionScalingValue() const
{
    return m_container.scalingValue;
}

void KTDocumentRGBA32i::SetDynamicResolutionScalingHold(bool hold)
{
    std::lock_guard<std::mutex> guard(m_blendingMutex);
    m_container.scalingHold = hold;
}

bool KTDocumentRGBA32i::GetDynamicResolutionScalingHold() const
{
    return m_container.scalingHold;
}

void KTDocumentRGBA32i::SetDynamicResolutionScalingMark(bool mark)
{
    m_container.scalingMark = mark;
}

quint64 KTDocumentRGBA32i::GetStructureGeneration() const
{
    // Compare two readings for being different, not for how far apart they are: a single change of
    // document size counts more than once.
    return m_container.structureGeneration.load();
}

// ---- models ---------------------------------------------------------------

KTChannelModel* KTDocumentRGBA32i::GetChannelModel() const
{
    return m_channelModel;
}

KTStyleProxy* KTDocumentRGBA32i::GetStyleProxy() const
{
    // The lock covers reading the pointer, not the use of the proxy after the return.
    QReadLocker styled(m_container.composite.GetStyledLock());
    return m_container.composite.styleProxy;
}

bool KTDocumentRGBA32i::IsStyleEnabled() const
{
    // This and GetStyleProxy are separate holds of the lock, so the style can change between the
    // two calls.
    QReadLocker styled(m_container.composite.GetStyledLock());
    return m_container.composite.styleActive;
}
