#pragma once

// The layer table, user channels, composite, locks and settings of the RGBA
// document, with the raw table routines its operations build on. The
// routines only change or read the container: the calling operations emit
// the signals and ask for blending.
//
// Lock order, always: the table lock, then one layer's lock, then that
// layer's technical layer's lock (an adjustment layer's own lock after the
// layer's); the channel lock, then one channel's lock; the scaled-list lock
// after the table lock; the identifier registry's lock inside the table
// lock; the composite lock and the styled lock alone or inside a layer lock.

#include "KTChannelEntry.h"
#include "KTCompositionLayer.h"
#include "KTLayerEntry.h"
#include "KTStyledImage.h"
#include "KTTableEdit.h"

#include "KTDocumentInterface.h"

#include <KTIDContainer.h>
#include <KTRGBA32i.h>
#include <VLImage.h>

#include <QList>
#include <QPoint>
#include <QReadWriteLock>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Whether the two images hold the very same blocks of pixels (the one is a
// copy of the other that neither has written into since).
bool KTSamePixelBlocks(const VLImageRGBA32& a, const VLImageRGBA32& b);

// What a reduced copy was made from: the layer, and the pixels it reduced,
// shared with the layer. A write into the layer's pixels copies every tile
// it touches while the tile is shared, so pixels of the layer other than
// these mean it was painted since the copy was made.
struct KTScaledOrigin
{
    const KTLayer* layer = nullptr;
    KTLayerKind kind = -1;
    QString uid;
    VLImageRGBA32 image;
    VLImageRGBA32 mask;
    // The copy's mask is the reduced one (the mask was on when it was made).
    bool maskReduced = false;
};

class KTLayerContainer
{
public:
    using PixelAverager =
        std::function<void(const KTRGBA32i*, int, int, KTRGBA32i*, int, int, Qt::AspectRatioMode)>;

    // An empty container holding the cache layer (index 0) of size 0 x 0.
    KTLayerContainer();
    // A copy of the source's layers (taken under its table lock, every layer
    // under its own read lock) with fresh identifiers and links rebound into
    // the copy; channels and scaled copies are not carried over.
    explicit KTLayerContainer(const KTLayerContainer& source);
    KTLayerContainer& operator=(const KTLayerContainer&) = delete;
    ~KTLayerContainer();

    // ---- table routines -------------------------------------------------

    // landedAt, when given, receives the index of the new entry.
    bool AppendRasterLayer(const QString& name, const VLImageRGBA32& image, uint* landedAt = nullptr);
    // At index 0 the image becomes the composite and the new cache layer
    // keeps an empty image.
    bool InsertRasterLayer(const QString& name, const VLImageRGBA32& image, QPoint position, int blendMode,
                           double opacity, uint index, uint* landedAt = nullptr);
    bool ReadLayerPixel(uint index, QPoint point, KTRGBA32i& pixel) const;
    // The pixels of rect (document coordinates) row by row into out; the
    // part that lies on the layer's image is written and returned.
    QRect ReadLayerPixels(uint index, const QRect& rect, quint32* out) const;

    // The caller holds the table lock. Layers directly above the base that
    // carry the clipping flag rest on the base.
    static void BindClippingMasksToBase(KTLayerTable& table, uint baseIndex, KTLayer* base);
    // Sets (or, with a null base, clears) the clip link of a clipping
    // layer's image for the kinds that have one.
    static void SetClipLink(const KTLayerEntry& clipping, const KTLayerEntry& base);
    // A fill of its own for a copy of a fill layer that is edited apart from
    // its source (a duplicate, a layer of a copied document): a copy of the
    // colour or gradient instead of the source's shared object.
    static std::shared_ptr<FillLayerDataBase> OwnFillData(const std::shared_ptr<FillLayerDataBase>& fill);
    static KTLayerKind KindOf(const KTLayerTable& table, const KTLayer* layer);
    // Whether the group is somewhere up the layer's parent chain; each link
    // is read under that layer's read lock, unless the caller already holds
    // every layer's lock (layersHeld: an edit of the table).
    static bool DescendsFrom(const KTLayer* layer, const KTGroupLayer* group, bool layersHeld = false);
    // The number of entries after the group whose parent chain reaches it
    // (0 for index 0, an index outside the table or a layer that is not a
    // group). The caller holds the table lock.
    static uint CountGroupMembers(const KTLayerTable& table, uint groupIndex, bool layersHeld = false);

    // The caller holds the table lock for writing. Accepts only an exact
    // permutation of the table's indexes that keeps 0 first; true when an
    // entry moved.
    static bool ApplyLayerOrder(KTLayerTable& table, const QList<int>& order);
    // Index 0, indexes outside the order and repeats are dropped from the
    // selection before the move.
    static void BuildMoveAfterOrder(const QList<int>& selection, int target, QList<int>& order);
    static void BuildMoveBeforeOrder(const QList<int>& selection, int target, QList<int>& order);

    // The index of the layer in the table, searched from the bottom up to 1;
    // 0 when it is not there.
    static uint IndexOf(const KTLayerTable& table, const KTLayer* layer);

    // The lock of every layer but the cache layer (whose locker takes the
    // composite's lock instead); the caller holds the table lock.
    std::vector<QReadWriteLock*> EveryLayerLock() const;
    // The lock of every channel; the caller holds the channel list's lock.
    std::vector<QReadWriteLock*> EveryChannelLock() const;
    // The table held for writing with every layer (everyLayer: an edit that
    // inserts, moves or deletes entries) and the extra locks; the channel
    // list held with every channel. Each counts as a change of structure.
    KTTableEdit EditLayers(bool everyLayer = true, std::vector<QReadWriteLock*> extra = {});
    KTTableEdit EditChannels(bool everyChannel = true);

    // ---- identifiers and caches -----------------------------------------

    // A fresh registered identifier (the registry's lock inside the caller's
    // table lock).
    QString NewLayerID();
    // The scaled cache of an image of that size; none while dynamic
    // resolution scaling is disabled or the buffer cannot be made.
    std::shared_ptr<KTPageFileBuffer> CreateScaledCacheBuffer(int width, int height) const;
    // The scaling percentage kept between 10 and 100.
    static int ClampScalingValue(int percent);
    // Every layer gets new buffers for the current percentage; the old ones
    // are swapped out under each layer's write lock and let go of after it.
    void RebuildScaledCacheBuffers();
    void ClearScaledCaches();

    // ---- composition ----------------------------------------------------
    // (bodies in KTLayerContainerComposition.cpp)

    // Composes the rectangle of the canvas into the composite and answers
    // the rectangle that changed; a null rectangle, one covering the canvas
    // or a composite of another size than the canvas runs the full pass.
    QRect ComposeLayersInRect(const QRect& requested);
    // Composes the whole canvas into a new composite; answers its rectangle.
    QRect ComposeAllLayers();
    // A reduced pass of the records into pass (the canvas's size). While
    // the same layer is changed pass after pass (dragged, painted) and
    // nothing beneath it changes, the layers beneath are composed once and
    // kept: each pass then composes that layer and those above it over the
    // kept image, which gives the very pixels of the whole stack's pass.
    void ComposeReducedPass(const QVector<KTCompositionLayer>& records, const QRect& canvas, bool interactive,
                            VLImageRGBA32& pass);
    // The full pass on the calling thread, stopped (composite unchanged)
    // when *cancel becomes true; false then.
    bool RebuildComposite(const std::atomic<bool>* cancel);
    // The whole stack composed into out (replaced); answers its rectangle.
    QRect FlattenLayers(VLImageRGBA32& out) const;
    // The listed layers composed into out (replaced by an image of the
    // answered canvas rectangle, the union of their rectangles).
    QRect MergeLayers(VLImageRGBA32& out, const QList<uint>& indexes, bool flattenGroups);
    // Snapshot records of the table for a pass (the caller holds the table
    // lock for reading); listed, when given, marks the layers a merge takes;
    // region, when given, limits the pixels kept to those a pass of that
    // canvas rectangle reads.
    QVector<KTCompositionLayer> SnapshotLayers(const QList<uint>* listed = nullptr,
                                               const QRect* region = nullptr) const;
    QVector<KTCompositionLayer> SnapshotTable(const KTLayerTable& table, const QList<uint>* listed,
                                              const QRect* region) const;
    // What a pass of the canvas rectangle region made of groups (layer index
    // and image of the region's size), kept by the groups: a full pass
    // replaces their composed images, a rectangle pass patches them. The
    // caller holds the table lock for reading.
    void KeepGroupImages(const std::vector<std::pair<int, VLImageRGBA32>>& composed, const QRect& region);

    // ---- scaled copies (bodies in KTLayerContainerScaling.cpp) ------------
    // Builds (force) or keeps or drops the scaled copies of the layers, as
    // the hold flag and the factor say; copies that are kept take the
    // layers' current parameters (RefreshScaledCopies). The caller holds the
    // table lock for reading. factor is the scaling factor the caller read
    // once for its pass: the view may zoom meanwhile, and every copy of the
    // pass is made at that one factor.
    void RebuildLayerScaledCaches(bool force, float factor);
    // The reduced copy of the layer at index by the factor (the caller holds
    // the table lock for reading); an empty entry for none. origin, when
    // given, receives what the copy was made from.
    KTLayerEntry MakeScaledLayerCopy(int index, float factor, KTScaledOrigin* origin = nullptr) const;
    // Gives every reduced copy the current parameters of its layer
    // (visibility and the other flags, opacity, blend mode, mask type, group
    // mode, an adjustment's session data) and its clip base and group; a
    // copy whose layer has other pixels or another mask to show than the
    // copy was made from, or that stands for another layer, is made again.
    // The caller holds the table lock for reading and the scaled-list lock
    // for writing; the list runs parallel to the table.
    void RefreshScaledCopies(float factor);
    // The canvas of a reduced pass at the factor; empty when the factor
    // leaves the canvas without pixels (a tiny image, a small factor).
    QSize ScaledCanvasSize(float factor) const;
    // The image reduced by the factor, over the slot's mapped buffer when
    // it has room (the image then keeps the buffer alive).
    VLImageRGBA32 MakeScaledLayerImage(const VLImageRGBA32& source, const std::shared_ptr<KTPageFileBuffer>& slot,
                                       float factor) const;
    static int Scaled(int value, float factor);
    bool ReadInteractiveEdit() const;
    // The style model hears how many layers are still to blend, and that
    // the composite changed.
    std::function<void(int)> LayersCountReporter() const;
    void TellStyleOfChange(const QRect& rect);

    // ---- fields ---------------------------------------------------------

    KTLayerTable layers;
    KTLayerTable scaledLayers;
    // Parallel to scaledLayers, under the same lock.
    QVector<KTScaledOrigin> scaledOrigins;
    QList<KTChannelEntry*> channels;
    int width = 0;
    int height = 0;
    mutable QReadWriteLock tableLock{QReadWriteLock::NonRecursive};
    mutable QReadWriteLock channelLock{QReadWriteLock::NonRecursive};
    mutable QReadWriteLock scaledListLock{QReadWriteLock::NonRecursive};
    KTIDContainer ids;
    KTStyledImage composite;
    mutable QReadWriteLock interactiveEditLock{QReadWriteLock::NonRecursive};
    bool interactiveEdit = false;
    // Raised by every edit of the layer table, the channel list or the
    // canvas size, while the edit holds the table.
    std::atomic<quint64> structureGeneration{0};
    bool debugOutput = false;
    // The scaling switches are set on the main thread while passes read
    // them on pool threads.
    std::atomic<bool> scalingEnabled{true};
    std::atomic<float> scalingFactor{0.1f};
    std::atomic<int> scalingValue{50};
    std::atomic<bool> scalingActive{false};
    bool scalingMark = false;
    std::atomic<bool> scalingHold{false};
    // The factor the scaled copies were last built with.
    float scalingBuiltFactor = 0.0f;
    // What ComposeReducedPass keeps between passes: the records of the last
    // pass (to find the layer that changed) and the composite of the layers
    // beneath index, with the records it was composed from. They hold the
    // reduced images they name, so a block compared by its address is
    // never another's. Dropped with the scaled copies.
    struct ReducedBelow
    {
        QVector<KTCompositionLayer> last;
        int index = -1;
        QVector<KTCompositionLayer> records;
        VLImageRGBA32 image;
    };
    std::mutex reducedBelowLock;
    ReducedBelow reducedBelow;
    // How many passes started from a kept composite (read by the tests).
    std::atomic<int> reducedBelowReused{0};
    PixelAverager pixelAverager;

private:
    void ReadSettings();
    // The reduced copies of the layers at the indexes, made in parallel;
    // copies and origins are indexed like the table.
    void MakeScaledCopies(const QVector<int>& indexes, float factor, QVector<KTLayerEntry>& copies,
                          QVector<KTScaledOrigin>& origins) const;
    // Points the copies' clip bases and parent groups at the copies of the
    // real ones. The scaled-list lock is held for writing.
    void LinkScaledCopies();
    // ClearScaledCaches with the scaled-list lock held for writing.
    void DeleteScaledCopies();
};
