/*
 * Keeps a document's layer table, in which index 0 is the cache layer, whose pixels live in the
 * composite, and higher indexes lie further back. Layers refer to their group and clip base by
 * pointer, so copying a container turns these links into indexes and back. Edits of the table go
 * through EditLayers, which gathers the layer locks to take beside tableLock, while readers take
 * the table first and then the lock of one image. A move is planned as a permutation by the
 * BuildMove methods and carried out by ApplyLayerOrder. Reduced copies of the layers are held
 * apart, under their own lock.
 */
#include "KTLayerContainer.h"

#include "KTMappedPageFile.h"
#include "KTPixelAverager.h"

#include <GradientFillLayerData.h>
#include <SolidColorFillLayerData.h>

#include <algorithm>
#include <cmath>

#include <VLApplication.h>
#include <VLDiagnostics.h>
#include <VLPlatformPaths.h>
#include <VLSettingsFileAccess.h>

#include <QDir>
#include <QReadLocker>
#include <QSet>
#include <QSettings>
#include <QWriteLocker>

#include <algorithm>

namespace {

const char* const kCacheLayerName = "cache layer";

// A new raster layer holding the copied properties of a raster source.
KTRasterLayer* CopyRasterProperties(const KTRasterLayer& source)
{
    // The caller owns the result and keeps the source locked while it is read. The uid, the clip
    // base, the parent group and the tool layers are not taken over; the copying constructor sets
    // the first three itself.
    auto* layer = new KTRasterLayer;
    layer->image = source.image;
    layer->position = source.position;
    layer->maskImage = source.maskImage;
    layer->maskPosition = source.maskPosition;
    layer->maskType = source.maskType;
    layer->name = source.name;
    layer->blendMode = source.blendMode;
    layer->opacity = source.opacity;
    layer->flags = source.flags;
    // Labels are user data the document file keeps: a copy carries them.
    layer->colorLabel = source.colorLabel;
    return layer;
}

// Reduces a selection to sorted, unique positions that may move: with size 5, {3, 0, 1, 3, 9}
// becomes {1, 3}. Position 0 is dropped because the cache layer stays where it is. BuildMoveOrder
// needs the sorting for its binary search.
QList<int> CleanSelection(const QList<int>& selection, int size)
{
    QList<int> clean;
    QSet<int> seen;
    for (int index : selection) {
        if (index <= 0 || index >= size || seen.contains(index))
            continue;
        seen.insert(index);
        clean.append(index);
    }
    std::sort(clean.begin(), clean.end());
    return clean;
}

// Takes the selected entries out of order and puts them back as one block beside target, keeping
// their relative order. Selection and target are positions counted before the move. From 0..5 with
// {1, 3} moved after 4, kept is 0, 2, 4, 5 and the block goes in at 3, giving 0, 2, 4, 1, 3, 5.
void BuildMoveOrder(const QList<int>& selection, int target, QList<int>& order, bool after)
{
    const QList<int> sorted = CleanSelection(selection, order.size());
    if (sorted.isEmpty())
        return;
    // Each selected entry taken out ahead of the insertion point shifts that point down by one, so
    // k counts them. With after set, the target counts too if it is itself selected.
    int k = 0;
    for (int index : sorted)
        if (after ? index <= target : index < target)
            ++k;
    QList<int> kept;
    QList<int> moved;
    for (int i = 0; i < order.size(); ++i) {
        if (std::binary_search(sorted.begin(), sorted.end(), i))
            moved.append(order[i]);
        else
            kept.append(order[i]);
    }
    // Nothing may move above the cache layer.
    const int at = std::clamp(after ? target - k + 1 : target - k, 1, int(kept.size()));
    for (int i = 0; i < moved.size(); ++i)
        kept.insert(at + i, moved[i]);
    order = kept;
}

} // namespace

// The cache layer has to be the first one appended, since index 0 is treated as the cache layer
// throughout. The settings come before it because CreateScaledCacheBuffer reads them.
KTLayerContainer::KTLayerContainer()
{
    ReadSettings();
    AppendRasterLayer(QString::fromLatin1(kCacheLayerName), VLImageRGBA32(width, height));
}

// Builds a container with layers, ids and links of its own. Parents can be linked in the first
// loop, because a group stands before its members; clip bases stand after their masks and so need
// a second loop once the layers exist.
KTLayerContainer::KTLayerContainer(const KTLayerContainer& source)
    : width(source.width)
    , height(source.height)
{
    {
        QReadLocker sourceLock(&source.composite.compositeLock);
        composite.composite = source.composite.composite;
    }
    {
        QReadLocker styled(source.composite.GetStyledLock());
        composite.styledComposite = source.composite.styledComposite;
        composite.styleActive = source.composite.styleActive;
    }
    ReadSettings();

    QReadLocker sourceTable(&source.tableLock);
    const KTLayerTable& from = source.layers;
    // Runs parallel to the new table: for each copied layer, the source index of its clip base, or
    // 0 for none.
    QList<uint> clipBases;
    clipBases.reserve(from.size());
    for (int i = 0; i < from.size(); ++i) {
        const KTLayerEntry& entry = from[i];
        KTLayerEntry copy;
        uint clipBaseIndex = 0;
        uint parentIndex = 0;
        {
            QReadLocker layerLock(entry.layer->GetLock());
            if (KTRasterLayer* raster = entry.AsRaster()) {
                copy.kind = KTLayerKindRaster;
                copy.layer = CopyRasterProperties(*raster);
            } else {
                copy = CopyLayerEntry(entry);
                // Gives the copied fill layer its own fill data, so a change to a solid or
                // gradient fill in one container does not show in the other.
                if (KTColorFillLayer* fill = copy.AsColorFill())
                    fill->fillData = OwnFillData(fill->fillData);
            }
            if (i > 0) {
                // The pointers lead to the source's layers and mean nothing in the copy, so their
                // indexes are noted while the source layer is locked.
                clipBaseIndex = IndexOf(from, entry.layer->clipBase);
                parentIndex = IndexOf(from, entry.layer->parentGroup);
            }
        }
        if (!copy.layer)
            continue;
        if (i == 0) {
            QReadLocker compositeLock(&source.composite.compositeLock);
            composite.composite = source.composite.composite;
        }
        copy.layer->uid = NewLayerID();
        // The caches belong to the source's entries; the copy makes its own.
        copy.layer->scaledContentCache.reset();
        copy.layer->scaledMaskCache.reset();
        copy.layer->clipBase = nullptr;
        copy.layer->parentGroup = nullptr;
        layers.append(copy);
        clipBases.append(clipBaseIndex);

        if (i == 0)
            continue;
        QWriteLocker layerLock(copy.layer->GetLock());
        KTGroupLayer* parent = parentIndex > 0 && parentIndex < uint(layers.size()) ? layers[parentIndex].AsGroup()
                                                                                    : nullptr;
        // Besides the link, a member without a colour label, which is one set to transparent,
        // takes the label of its group. Groups keep their own. Without a parent the in-group flag
        // is cleared, so flag and pointer agree.
        if (parent) {
            copy.layer->parentGroup = parent;
            copy.layer->flags |= KTDocumentInterface::FlagInGroup;
            if (copy.kind != KTLayerKindGroup && copy.layer->colorLabel == QColor(Qt::transparent))
                copy.layer->colorLabel = parent->colorLabel;
        } else {
            copy.layer->flags &= ~uint(KTDocumentInterface::FlagInGroup);
        }
    }
    for (int i = 1; i < layers.size() && i < clipBases.size(); ++i) {
        const uint base = clipBases[i];
        if (base == 0 || base >= uint(layers.size()))
            continue;
        // The clip link uses the addresses of the base's image and position, so it is made anew
        // here with the copied base.
        QWriteLocker layerLock(layers[i].layer->GetLock());
        layers[i].layer->clipBase = layers[base].layer;
        layers[i].layer->flags |= KTDocumentInterface::FlagClippingMask;
        SetClipLink(layers[i], layers[base]);
    }
}

// The table stays locked to the end, and ClearScaledCaches takes the list lock inside it. That is
// the order in which ComposeAllLayers takes the two.
KTLayerContainer::~KTLayerContainer()
{
    QWriteLocker table(&tableLock);
    for (KTLayerEntry& entry : layers) {
        if (entry.layer) {
            entry.layer->scaledContentCache.reset();
            entry.layer->scaledMaskCache.reset();
        }
        DeleteLayerEntry(entry);
    }
    layers.clear();
    {
        QWriteLocker channelTable(&channelLock);
        qDeleteAll(channels);
        channels.clear();
    }
    ClearScaledCaches();
}

void KTLayerContainer::ReadSettings()
{
    const QString userIni = QDir(VLPlatformPaths::UserDataFolder()).filePath(QStringLiteral("user.ini"));
    debugOutput = false;
    if (VLSettingsFileAccess::SettingsFileUsable(userIni)) {
        QSettings settings(userIni, QSettings::IniFormat);
        VLSettingsFileAccess::ReadAllSections(settings);
        // Compared as text: a missing key reads as "0" and leaves the output off, while any other
        // text, "false" included, turns it on.
        debugOutput = settings.value(QStringLiteral("Debug/Output"), QStringLiteral("0")).toString() != QLatin1String("0");
    }
    VL_LOG(QStringLiteral("Debug output: %1").arg(debugOutput ? 1 : 0));
    scalingEnabled = VLApplication::GetUserValue(VLApplication::DynamicResolutionScalingEnabled, true).toBool();
    // The averaging routine of the reduced copies, chosen once.
    if (!pixelAverager)
        pixelAverager = ResolvePixelAverager();
    // The stored value comes from a file the user may edit.
    scalingValue = ClampScalingValue(VLApplication::GetUserValue(VLApplication::DynamicResolutionScalingValue, 50).toInt());
}

QString KTLayerContainer::NewLayerID()
{
    ids.Lock();
    const QString id = ids.CreateAndRegisterID();
    ids.Unlock();
    return id;
}

// Sizes the buffer to the scaling percentage of the given size, rounding each side to the nearest
// pixel: 1920 by 1080 at 25 percent gives 480 by 270.
std::shared_ptr<KTPageFileBuffer> KTLayerContainer::CreateScaledCacheBuffer(int width, int height) const
{
    // A layer goes without a buffer while scaling is disabled or when the
    // file cannot be made; every reader of the caches accepts that.
    if (!scalingEnabled)
        return nullptr;
    const int value = ClampScalingValue(scalingValue);
    return KTMappedPageFile::Create(int(std::lround(width * value * 0.01)), int(std::lround(height * value * 0.01)));
}

int KTLayerContainer::ClampScalingValue(int percent)
{
    return std::clamp(percent, 10, 100);
}

void KTLayerContainer::ClearScaledCaches()
{
    QWriteLocker list(&scaledListLock);
    DeleteScaledCopies();
}

// Expects scaledListLock to be held for writing, as ClearScaledCaches does. The copies and their
// origins are emptied together.
void KTLayerContainer::DeleteScaledCopies()
{
    for (KTLayerEntry& entry : scaledLayers)
        DeleteLayerEntry(entry);
    scaledLayers.clear();
    scaledOrigins.clear();
    // The kept composite stands for the copies that go here.
    ReducedBelow kept;
    {
        std::lock_guard<std::mutex> guard(reducedBelowLock);
        // Swapping moves the kept images out under the mutex; they are released when kept leaves
        // the function, after the mutex is free, so a pass waiting for it is not held up by the
        // freeing.
        std::swap(kept, reducedBelow);
    }
}

// The new layer lands at the back of the stack. Its index goes to landedAt when that is not null.
bool KTLayerContainer::AppendRasterLayer(const QString& name, const VLImageRGBA32& image, uint* landedAt)
{
    // Appending moves no index: the table alone.
    const KTTableEdit table = EditLayers(false);
    auto* layer = new KTRasterLayer;
    layer->name = name;
    layer->image = image;
    layer->uid = NewLayerID();
    layer->scaledContentCache = CreateScaledCacheBuffer(image.Width(), image.Height());
    layers.append({KTLayerKindRaster, layer});
    if (landedAt)
        *landedAt = uint(layers.size() - 1);
    return true;
}

bool KTLayerContainer::InsertRasterLayer(const QString& name, const VLImageRGBA32& image, QPoint position,
                                         int blendMode, double opacity, uint index, uint* landedAt)
{
    // Inserting shifts the layers behind the new one, so every layer lock is taken as well. At
    // index 0 the composite is written too, and its lock joins the list.
    const KTTableEdit table =
        EditLayers(true, index == 0 ? std::vector<QReadWriteLock*>{&composite.compositeLock}
                                    : std::vector<QReadWriteLock*>());
    auto* layer = new KTRasterLayer;
    layer->name = name;
    // The pixels of index 0 are read from the composite, so the image goes there and the layer's
    // own image is left as constructed.
    if (index != 0)
        layer->image = image;
    else
        composite.composite = image;
    layer->position = position;
    layer->blendMode = blendMode;
    layer->opacity = opacity;
    layer->uid = NewLayerID();
    layer->scaledContentCache = CreateScaledCacheBuffer(layer->image.Width(), layer->image.Height());
    const int at = std::min(int(index), int(layers.size()));
    layers.insert(at, {KTLayerKindRaster, layer});
    if (landedAt)
        *landedAt = uint(at);
    return true;
}

namespace {

// Calls read(image, position) with the image of the layer at index under
// the locks that guard it (the composite's for 0); false when there is none.
template <class Read>
bool ReadLayerImage(const KTLayerContainer& container, uint index, Read read)
{
    // Held until read returns, so the layer can neither be removed nor change its index meanwhile.
    // The image reference is good only during the call.
    QReadLocker table(&container.tableLock);
    if (index >= uint(container.layers.size()))
        return false;
    if (index == 0) {
        QReadLocker styledLock(container.composite.GetStyledLock());
        if (container.composite.styleActive)
            return read(container.composite.styledComposite, QPoint());
        // The styled lock is let go before the composite's is taken, so the two are not held
        // together here.
        styledLock.unlock();
        QReadLocker compositeLock(&container.composite.compositeLock);
        return read(container.composite.composite, QPoint());
    }
    const KTLayerEntry& entry = container.layers[int(index)];
    if (KTRasterLayer* raster = entry.AsRaster()) {
        QReadLocker layerLock(raster->GetLock());
        return read(raster->image, raster->position);
    }
    if (KTTextLayer* text = entry.AsText()) {
        QReadLocker layerLock(text->GetLock());
        return read(text->image, text->position);
    }
    if (KTAdjustmentLayer* adjustment = entry.AsAdjustment()) {
        QReadLocker layerLock(adjustment->GetLock());
        QReadLocker imageLock(adjustment->GetAdjustmentLock());
        return read(adjustment->image, QPoint());
    }
    // Groups and colour fills end up here, and their pixels count as not readable.
    return false;
}

} // namespace

bool KTLayerContainer::ReadLayerPixel(uint index, QPoint point, KTRGBA32i& pixel) const
{
    // Every pixel is read in place under the lock that guards its image: a
    // copy of the image would copy its whole tile table for one pixel.
    return ReadLayerImage(*this, index, [&](const VLImageRGBA32& image, QPoint position) {
        // From canvas to image coordinates: for a layer at (10, 20), the point (12, 25) is pixel
        // (2, 5). Outside the image the result is false and pixel stays as it was.
        const QPoint at = point - position;
        if (!image.GetImageRect().contains(at))
            return false;
        pixel = image.GetPixel(at.x(), at.y());
        return true;
    });
}

// Reads the part of rect that the layer covers into out, which must hold rect.width() times
// rect.height() values. Places outside the returned canvas rectangle are left untouched, so the
// caller has to heed it or fill out beforehand.
QRect KTLayerContainer::ReadLayerPixels(uint index, const QRect& rect, quint32* out) const
{
    QRect written;
    if (rect.isEmpty() || !out)
        return written;
    // The colour averagers read whole squares: one lock for all their rows.
    ReadLayerImage(*this, index, [&](const VLImageRGBA32& image, QPoint position) {
        const QRect on = rect.translated(-position) & image.GetImageRect() & QRect(QPoint(), image.Size());
        if (on.isEmpty())
            return false;
        for (int y = on.top(); y <= on.bottom(); ++y) {
            // Rows of out are rect.width() apart. For a 4 by 4 rect at (8, 18) and a layer at (10,
            // 20), image pixel (0, 0) goes to 2 * 4 + 2 = 10. The qint64 keeps the product from
            // overflowing an int.
            quint32* row = out + qint64(y + position.y() - rect.top()) * rect.width() + (on.left() + position.x() - rect.left());
            image.ReadLine(y, on.left(), reinterpret_cast<KTRGBA32i*>(row), on.width() * int(sizeof(KTRGBA32i)));
        }
        written = on.translated(position);
        return true;
    });
    return written;
}

// Gives -1 for a layer that is not in the table; SetClipLink then treats it as a base that cannot
// be linked to.
KTLayerKind KTLayerContainer::KindOf(const KTLayerTable& table, const KTLayer* layer)
{
    for (const KTLayerEntry& entry : table)
        if (entry.layer == layer)
            return entry.kind;
    return -1;
}

// Climbs the parent pointers, so nested groups count, but a layer is not its own descendant. Pass
// layersHeld when the layer locks are already taken for writing: locking one again for reading on
// the same thread would deadlock.
bool KTLayerContainer::DescendsFrom(const KTLayer* layer, const KTGroupLayer* group, bool layersHeld)
{
    const KTLayer* current = layer;
    while (current) {
        const KTGroupLayer* parent;
        if (layersHeld) {
            parent = current->parentGroup;
        } else {
            QReadLocker locker(current->GetLock());
            parent = current->parentGroup;
        }
        if (!parent)
            return false;
        if (parent == group)
            return true;
        current = parent;
    }
    return false;
}

// Relies on the members standing directly behind their group, nested ones included, and stops at
// the first outsider. With group A at 1, a layer of A at 2, group B of A at 3, a layer of B at 4
// and a free layer at 5, A has 3 members and B has 1.
uint KTLayerContainer::CountGroupMembers(const KTLayerTable& table, uint groupIndex, bool layersHeld)
{
    if (groupIndex == 0 || groupIndex >= uint(table.size()))
        return 0;
    const KTGroupLayer* group = table[int(groupIndex)].AsGroup();
    if (!group)
        return 0;
    uint count = 0;
    for (int i = int(groupIndex) + 1; i < table.size(); ++i) {
        if (!DescendsFrom(table[i].layer, group, layersHeld))
            break;
        ++count;
    }
    return count;
}

std::shared_ptr<FillLayerDataBase> KTLayerContainer::OwnFillData(const std::shared_ptr<FillLayerDataBase>& fill)
{
    if (auto* solid = dynamic_cast<const SolidColorFillLayerData*>(fill.get()))
        return std::make_shared<SolidColorFillLayerData>(*solid);
    if (auto* gradient = dynamic_cast<const GradientFillLayerData*>(fill.get()))
        return std::make_shared<GradientFillLayerData>(*gradient);
    // Other kinds of fill data stay shared with the source, and null stays null.
    return fill;
}

// Brings the image's clip link in line with its base. Only raster, text and colour fill images
// carry one; a group or adjustment as base clears the link, though clipBase may still name it. The
// clipping layer should be locked for writing.
void KTLayerContainer::SetClipLink(const KTLayerEntry& clipping, const KTLayerEntry& base)
{
    auto hasClipLink = [](KTLayerKind kind) {
        return kind == KTLayerKindRaster || kind == KTLayerKindText || kind == KTLayerKindColorFill;
    };
    if (!hasClipLink(clipping.kind))
        return;
    VLImageRGBA32* image = nullptr;
    if (KTRasterLayer* raster = clipping.AsRaster())
        image = &raster->image;
    else if (KTTextLayer* text = clipping.AsText())
        image = &text->image;
    else if (KTColorFillLayer* fill = clipping.AsColorFill())
        image = &fill->image;
    if (!base.layer || !hasClipLink(base.kind)) {
        image->ClearClipLink();
        return;
    }
    if (KTRasterLayer* raster = base.AsRaster())
        image->SetClipLink(&raster->image, &raster->position, true);
    else if (KTTextLayer* text = base.AsText())
        image->SetClipLink(&text->image, &text->position, true);
    else if (KTColorFillLayer* fill = base.AsColorFill())
        image->SetClipLink(&fill->image, &fill->position, true);
}

// Binds the unbroken run of clipping masks directly in front of baseIndex: with masks at 2 and 3
// and a plain layer at 1, a baseIndex of 4 binds 3 and 2 and stops at 1. A null base unbinds the
// run. Each layer is locked here, so the caller must not hold those locks.
void KTLayerContainer::BindClippingMasksToBase(KTLayerTable& table, uint baseIndex, KTLayer* base)
{
    // From past the end nothing is walked.
    if (baseIndex > uint(table.size()))
        return;
    const KTLayerEntry baseEntry{KindOf(table, base), base};
    for (int i = int(baseIndex) - 1; i >= 1; --i) {
        KTLayerEntry& entry = table[i];
        QWriteLocker layerLock(entry.layer->GetLock());
        if (!(entry.layer->flags & KTDocumentInterface::FlagClippingMask))
            break;
        entry.layer->clipBase = base;
        SetClipLink(entry, baseEntry);
    }
}

// Expects the table to be held. Entry 0 is left out, since its pixels are guarded by the
// composite's locks; an edit that writes them passes compositeLock as extra, as InsertRasterLayer
// does.
std::vector<QReadWriteLock*> KTLayerContainer::EveryLayerLock() const
{
    std::vector<QReadWriteLock*> locks;
    locks.reserve(size_t(layers.size()));
    for (int i = 1; i < layers.size(); ++i)
        if (layers[i].layer)
            locks.push_back(layers[i].layer->GetLock());
    return locks;
}

std::vector<QReadWriteLock*> KTLayerContainer::EveryChannelLock() const
{
    std::vector<QReadWriteLock*> locks;
    locks.reserve(size_t(channels.size()));
    for (const KTChannelEntry* channel : channels)
        if (channel)
            locks.push_back(channel->GetLock());
    return locks;
}

KTTableEdit KTLayerContainer::EditLayers(bool everyLayer, std::vector<QReadWriteLock*> extra)
{
    // The locks are listed when KTTableEdit runs the callable, not before. The callable owns
    // extra, so it does not depend on the argument's lifetime.
    return KTTableEdit(tableLock, [this, everyLayer, extra = std::move(extra)] {
        ++structureGeneration;
        std::vector<QReadWriteLock*> locks = everyLayer ? EveryLayerLock() : std::vector<QReadWriteLock*>();
        locks.insert(locks.end(), extra.begin(), extra.end());
        return locks;
    });
}

KTTableEdit KTLayerContainer::EditChannels(bool everyChannel)
{
    return KTTableEdit(channelLock, [this, everyChannel] {
        // The same counter that EditLayers raises, so a change of it can mean layers or channels.
        ++structureGeneration;
        return everyChannel ? EveryChannelLock() : std::vector<QReadWriteLock*>();
    });
}

// 0 stands for no such layer: a null pointer, a layer missing from the table and the cache layer
// all give it. Callers therefore test for an index above 0.
uint KTLayerContainer::IndexOf(const KTLayerTable& table, const KTLayer* layer)
{
    if (!layer)
        return 0;
    for (int i = table.size() - 1; i >= 1; --i)
        if (table[i].layer == layer)
            return uint(i);
    return 0;
}

// Puts the entry from old position order[i] at i: {0, 2, 1} swaps the last two of three. The order
// is checked in full before the first write, so a rejected one leaves the table as it was. False
// also comes back when the order changes nothing.
bool KTLayerContainer::ApplyLayerOrder(KTLayerTable& table, const QList<int>& order)
{
    if (order.size() != table.size() || order.isEmpty() || order.first() != 0)
        return false;
    // Only a permutation keeps every layer owned by exactly one entry.
    QVector<bool> seen(order.size(), false);
    for (int index : order) {
        if (index < 0 || index >= order.size() || seen[index])
            return false;
        seen[index] = true;
    }
    // Reading from a copy is needed because an entry written early may still be the source of a
    // later one.
    const KTLayerTable copy = table;
    bool moved = false;
    for (int i = 0; i < order.size(); ++i) {
        if (order[i] != i) {
            table[i] = copy[order[i]];
            moved = true;
        }
    }
    return moved;
}

// The order must hold the current arrangement on entry, for example 0 to n - 1, and is rewritten
// in place; a selection with nothing movable leaves it alone.
void KTLayerContainer::BuildMoveAfterOrder(const QList<int>& selection, int target, QList<int>& order)
{
    BuildMoveOrder(selection, target, order, true);
}

// Differs from the move after only in where the block lands: {1, 3} moved before 4 in 0..5 gives
// 0, 2, 1, 3, 4, 5. A target of 0 still puts the block at position 1.
void KTLayerContainer::BuildMoveBeforeOrder(const QList<int>& selection, int target, QList<int>& order)
{
    BuildMoveOrder(selection, target, order, false);
}
